// Students, classes and parents: the class-sections and sessions, the student list and
// records (kept per server, so that saving, expelling and deleting show), parents and
// families, the search by phone number and the online applications.
#include "roster.h"

#include <QDate>

#include <memory>

namespace zorvane::demo {

namespace {

// One instance is made per server in installStudents and held by shared pointer in the route
// handlers, so an edit made by one request is seen by the next.
struct StudentsState {
    QList<Json> records;  // full student records, as GET "students/<id>" answers them
    QList<Json> applications;
    // Students added by POST get 100, 101 and so on. hasRecords takes an id below 100 as the mark
    // of a seeded student, so the seeded ids must stay under this start.
    int nextId = 100;
    QHash<QString, QByteArray> pictures;  // "<id>/<kind>" to the uploaded bytes
};

// The names of the record's class-section, kept beside its id.
void placeIn(Json& record, int classSectionId)
{
    // An unknown id gives a null pointer here. The record then keeps the id it was given, but its
    // class and section ids become 0 and its names become empty text, so nothing of an earlier
    // placement lingers.
    const DemoClassSection* cs = classSection(classSectionId);
    record["classSectionId"] = classSectionId;
    record["classId"] = cs ? cs->classId : 0;
    record["sectionId"] = cs ? cs->sectionId : 0;
    record["campusName"] = cs ? campusName(cs->campusId).toStdString() : "";
    record["className"] = cs ? className(cs->classId).toStdString() : "";
    record["sectionName"] = cs ? sectionName(cs->sectionId).toStdString() : "";
}

// The newest admissions came in over the last days; the others at the start of the session.
QString admissionDateOf(const DemoStudent& s)
{
    // Offsets in days rather than fixed dates, so these admissions stay recent whenever the demo
    // runs.
    static const QHash<QString, int> daysAgo{
        {"GVS-2041", 1}, {"GVS-2040", 2}, {"GVS-2039", 3}, {"GVS-2038", 5}, {"GVS-2037", 8}};
    const auto it = daysAgo.constFind(QString::fromLatin1(s.registrationNo));
    // The table is built once, but the date is worked out on each call.
    if (it == daysAgo.constEnd())
        return QStringLiteral("2023-04-03T00:00:00");
    // The offset is negated to count back from today: GVS-2038 has 5, so on the 20th it reads as
    // the 15th at midnight.
    return QDate::currentDate().addDays(-*it).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

// Builds the full record from the short roster entry. The fields the roster lacks get the same
// fixed values for each student, so the form finds its keys filled.
Json recordOf(const DemoStudent& s)
{
    // The cnic doubles as the family key: siblings, family and parentRows all group records by
    // comparing it.
    Json record{
        {"id", s.id},
        {"registrationNo", s.registrationNo},
        {"name", s.name},
        {"gender", s.gender},
        {"domicile", "Punjab"},
        {"missingDocuments", ""},
        {"studentCnic", ""},
        {"nationality", "Pakistani"},
        {"motherTongue", "Urdu"},
        {"liveWith", "Parents"},
        {"religion", "Islam"},
        {"games", "Cricket"},
        {"lastInstitution", ""},
        {"remarks", ""},
        {"dob", std::string(s.dob) + "T00:00:00"},
        {"admissionDate", admissionDateOf(s).toStdString()},
        {"sessionId", 2},
        {"session", 2},  // the form reads the session under this key
        {"feeFree", false},
        {"freeReason", ""},
        {"exemptLateFee", false},
        {"discounts", Json::array()},
        {"transport", nullptr},
        {"previousEducation", nullptr},
        {"fatherName", s.fatherName},
        {"fatherAlive", true},
        {"cnic", s.cnic},
        {"fatherQualification", "Graduate"},
        {"fatherProfession", "Business"},
        {"fatherNatureOfJob", ""},
        {"fatherDepartment", ""},
        {"motherName", s.motherName},
        {"motherQualification", ""},
        {"motherProfession", "Housewife"},
        {"guardianName", s.fatherName},
        {"stdRelation", "Father"},
        {"postalAddress", s.address},
        {"address", s.address},
        {"officeTelephone", ""},
        {"residenceTelephone", ""},
        {"email", ""},
        {"mobiles", Json::array({{{"number", s.mobile}, {"holder", s.fatherName}, {"relation", "Father"}, {"isDefault", true}}})},
        {"isExpelled", s.expelled},
    };
    // Comes last because placeIn writes the class, section and campus keys into the finished
    // object.
    placeIn(record, s.classSectionId);
    return record;
}

// Cuts a full record down to the short row used by the student list, the siblings and the family's
// children.
Json rowOf(const Json& record)
{
    // The id is read without a default, so a record must have one before it gets here. The other
    // keys may be missing, as they can be in a record saved from a partial form.
    return {{"id", record["id"]},
            {"registrationNo", record.value("registrationNo", "")},
            {"name", record.value("name", "")},
            {"fatherName", record.value("fatherName", "")},
            {"gender", record.value("gender", "")},
            {"dob", record.value("dob", Json())},
            {"className", record.value("className", "")},
            {"sectionName", record.value("sectionName", "")},
            {"isExpelled", record.value("isExpelled", false)}};
}

// The pointer aims into the list itself, so writes through it change the stored record. Appending
// to or removing from the list can invalidate it, so use it before any such step.
Json* findRecord(StudentsState& state, int id)
{
    // Going through the list as non-const detaches it from copies handed out by the book's
    // students function, so later edits don't reach those copies.
    for (Json& record : state.records)
        if (record.value("id", 0) == id)
            return &record;
    // Callers pass 0 for an id that is not an integer, which ends here as long as no student has
    // id 0.
    return nullptr;
}

FakeReply studentNotFound()
{
    return DemoSchool::error(404, QStringLiteral("That could not be found. It may have been removed."));
}

// Answers with the message in a list under the field's key, for example {"errors": {"name": ["Name
// is required."]}}, so that a form can show it beside that field.
FakeReply fieldError(const char* key, const char* text)
{
    return FakeReply::json(422, Json{{"errors", {{key, Json::array({text})}}}});
}

// ---- Classes, sections and subjects: kept per server, so the classes page shows its changes ----

struct ClassesKept {
    // One shape serves classes, sections and subjects. The core flag is read for subjects only, so
    // the other two leave it false.
    struct Named {
        int id;
        QString name;
        bool core = false;
    };
    // Says that one class learns one subject at one campus. The link has its own id, since
    // removing it must not touch the subject or its links elsewhere.
    struct SubjectLink {
        int id;
        int classId;
        int campusId;
        int subjectId;
    };
    QList<Named> classes;
    QList<Named> sections;
    QList<Named> subjects;
    QList<DemoClassSection> classSections;
    QList<SubjectLink> subjectLinks;
    // One counter numbers new classes, sections, subjects, class-sections and links alike, so ids
    // added at run time don't clash with each other across the lists.
    int nextId = 1000;

    // Copies the shared roster into lists of this server's own, which the class routes then
    // change.
    ClassesKept()
    {
        for (const DemoClass& c : classList())
            classes.append({c.id, QString::fromUtf8(c.name)});
        for (const DemoSection& section : sectionList())
            sections.append({section.id, QString::fromUtf8(section.name)});
        // The demo:: prefix is needed because the member named subjects hides the free function
        // inside this struct; the same holds for classSections below.
        for (const DemoSubject& subject : demo::subjects())
            this->subjects.append({subject.id, QString::fromUtf8(subject.name), subject.core});
        // This is a copy, so adding or removing a class-section changes only this object. placeIn,
        // studentRows and promotedPlace go on asking the roster functions instead.
        classSections = demo::classSections();
        // Every class learns the core subjects at every campus; the higher classes add the others.
        for (const Campus& campus : campuses())
            for (const Named& c : classes)
                for (const Named& subject : this->subjects)
                    if (subject.core || c.id >= 4)
                        subjectLinks.append({c.id * 100 + campus.id * 10 + subject.id, c.id, campus.id, subject.id});
    }

    // Maps the first part of an endpoint path to its list. The result is null for any other word;
    // the handlers dereference it unchecked because they are registered for just these three
    // words.
    QList<Named>* namesOf(const QString& path)
    {
        if (path == "classes")
            return &classes;
        if (path == "sections")
            return &sections;
        if (path == "subjects")
            return &subjects;
        return nullptr;
    }
    // Gives an empty string for an id that is not in the list, so a class-section whose section is
    // unknown still gets a row, only without that name.
    static QString nameIn(const QList<Named>& list, int id)
    {
        for (const Named& named : list)
            if (named.id == id)
                return named.name;
        return {};
    }
};

// The names are looked up on each call rather than stored, so a renamed class or section shows at
// once in the lookups.
Json classSectionJson(const ClassesKept& kept, const DemoClassSection& cs)
{
    return {{"id", cs.id},
            {"classId", cs.classId},
            {"sectionId", cs.sectionId},
            {"campusId", cs.campusId},
            {"className", ClassesKept::nameIn(kept.classes, cs.classId).toStdString()},
            {"sectionName", ClassesKept::nameIn(kept.sections, cs.sectionId).toStdString()}};
}

Json classLookups(const ClassesKept& kept)
{
    Json sections = Json::array();
    // The kept list is used here, so sections added or removed through the classes page are
    // reflected in the lookups.
    for (const DemoClassSection& cs : kept.classSections)
        sections.push_back(classSectionJson(kept, cs));
    Json sessionList = Json::array();
    for (const DemoSession& s : sessions())
        sessionList.push_back({{"id", s.id}, {"from", s.from}, {"to", s.to}, {"current", s.current}});
    return {{"classSections", sections}, {"sessions", sessionList}};
}

// Splits the subjects into those the class has at this campus and those it could still add. Each
// subject lands in exactly one of the two lists.
Json classSubjects(const ClassesKept& kept, int classId, int campusId)
{
    Json existing = Json::array();
    Json available = Json::array();
    for (const ClassesKept::Named& subject : kept.subjects) {
        // All three ids must agree: the same subject linked to this class at another campus still
        // counts as available here.
        const auto link = std::find_if(kept.subjectLinks.begin(), kept.subjectLinks.end(), [&](const auto& l) {
            return l.classId == classId && l.campusId == campusId && l.subjectId == subject.id;
        });
        // The two lists carry different ids on purpose. An existing entry gives the link's id,
        // which DELETE expects, while an available one gives the subject's id, which POST expects.
        if (link != kept.subjectLinks.end())
            existing.push_back({{"id", link->id}, {"name", subject.name.toStdString()}});
        else
            available.push_back({{"id", subject.id}, {"name", subject.name.toStdString()}});
    }
    return {{"existing", existing}, {"available", available}};
}

// Handles the changes below "classes/". In a DELETE the word comes second, as in
// classes/sections/12, and in a POST it comes third, as in classes/3/sections, so the checks look
// at different parts.
FakeReply changeClasses(ClassesKept& kept, const RecordedRequest& request)
{
    const QStringList parts = endpointParts(request);  // classes, <id or "sections"/"subjects">, ...
    const Json body = bodyOf(request);
    // Gives 0 when the key is missing or its value is null, text or a fraction, so the handlers
    // below needn't check the type themselves.
    const auto numberIn = [&body](const char* key) {
        const Json value = body.value(key, Json());
        return value.is_number_integer() ? value.get<int>() : 0;
    };
    if (request.method == "DELETE" && parts.size() == 3 && parts[1] == "sections") {
        // An id that matches nothing removes nothing and still gets the same empty answer, so
        // repeating a delete does no harm.
        kept.classSections.removeIf([&](const DemoClassSection& cs) { return cs.id == parts[2].toInt(); });
        return emptyReply();
    }
    if (request.method == "DELETE" && parts.size() == 3 && parts[1] == "subjects") {
        // The path carries the link's id, not the subject's, so only this class at this campus
        // loses the subject.
        kept.subjectLinks.removeIf([&](const ClassesKept::SubjectLink& l) { return l.id == parts[2].toInt(); });
        return emptyReply();
    }
    // value() gives an empty string when the path is too short, and toInt() turns that or a word
    // into 0, so reading this before the size checks is fine.
    const int classId = parts.value(1).toInt();
    if (request.method == "POST" && parts.size() == 3 && parts[2] == "sections") {
        // Without a campus in the header the section goes to the first campus, so the campus list
        // must not be empty.
        const int campusId = campusHeader(request).value_or(campuses().first().id);
        // The fields are filled by position: id, campus, class, section. Reordering the struct
        // would swap ids without a compile error, as they are plain integers here.
        kept.classSections.append({kept.nextId++, campusId, classId, numberIn("sectionId")});
        return emptyReply();
    }
    if (request.method == "POST" && parts.size() == 3 && parts[2] == "subjects") {
        // Unlike a new class-section, a new subject link takes its campus from the body rather
        // than from the header.
        kept.subjectLinks.append({kept.nextId++, classId, numberIn("campusId"), numberIn("subjectId")});
        return emptyReply();
    }
    return studentNotFound();
}

// A small spreadsheet (stored, uncompressed) with the import's column headings.
quint32 sheetCrc(const QByteArray& data)
{
    // The CRC-32 that ZIP asks for starts with all bits set and is inverted at the end;
    // spreadsheet readers check each entry against it.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The cast matters where char is signed: a byte above 127 would otherwise be widened with
        // ones and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones when the bit is 1 and zero
        // when it is 0, so the polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the ZIP container by hand: a local header and the data for each entry, then the central
// directory, then the end record. Nothing is compressed, so no ZIP library is needed.
QByteArray sampleSheet()
{
    // The parts refer to one another: the root relationships name the workbook, whose sheet uses
    // rId1, which the workbook's relationships resolve to sheet1.xml. The headings are inline
    // strings, so no shared-strings part is needed. Renaming a part means changing each reference
    // to it.
    const QList<std::pair<QByteArray, QByteArray>> files{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Students" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)"
         R"(<c r="A1" t="inlineStr"><is><t>Registration No</t></is></c>)"
         R"(<c r="B1" t="inlineStr"><is><t>Name</t></is></c>)"
         R"(<c r="C1" t="inlineStr"><is><t>Father Name</t></is></c>)"
         R"(<c r="D1" t="inlineStr"><is><t>Class</t></is></c>)"
         R"(<c r="E1" t="inlineStr"><is><t>Section</t></is></c>)"
         R"(</row></sheetData></worksheet>)"},
    };
    // ZIP stores its numbers low byte first, so the bytes are written one by one instead of
    // copying the integer from memory. For example 0x0102 becomes 02 01.
    const auto u16 = [](QByteArray& out, quint16 value) { out.append(char(value & 0xFF)).append(char(value >> 8)); };
    const auto u32 = [&u16](QByteArray& out, quint32 value) {
        u16(out, quint16(value & 0xFFFF));
        u16(out, quint16(value >> 16));
    };
    QByteArray zip;
    // Grows beside the archive, because each directory entry repeats the sizes and CRC of its
    // local header and adds the place where that header begins.
    QByteArray directory;
    for (const auto& [name, data] : files) {
        // Must be taken before the header is appended. The first entry is at 0; the second is at
        // 49 plus the first one's data size, since the fixed header has 30 bytes and the name
        // "[Content_Types].xml" has 19.
        const quint32 offset = quint32(zip.size());
        const quint32 crc = sheetCrc(data);
        u32(zip, 0x04034b50);
        // The fields are the version needed (2.0), flags, method 0 for stored, time and date. The
        // date 0x21 is 1 January 1980: month 1 shifted left by 5 plus day 1, with the year counted
        // from 1980.
        u16(zip, 20), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0x21);
        // The size is written twice, as compressed and uncompressed size, which are equal for a
        // stored entry.
        u32(zip, crc), u32(zip, quint32(data.size())), u32(zip, quint32(data.size()));
        // The second number is the length of the extra field; with 0 the data begins right after
        // the name.
        u16(zip, quint16(name.size())), u16(zip, 0);
        zip.append(name).append(data);
        u32(directory, 0x02014b50);
        // The directory entry has one more leading field than the local header, the version that
        // made it. The rest must agree with the local header.
        u16(directory, 20), u16(directory, 20), u16(directory, 0), u16(directory, 0), u16(directory, 0),
            u16(directory, 0x21);
        u32(directory, crc), u32(directory, quint32(data.size())), u32(directory, quint32(data.size()));
        // After the name length come the lengths of the extra field and the comment, the disk
        // number and the internal attributes, all zero here.
        u16(directory, quint16(name.size())), u16(directory, 0), u16(directory, 0), u16(directory, 0),
            u16(directory, 0);
        // The external attributes come first, then the offset of the local header saved above.
        u32(directory, 0), u32(directory, offset);
        directory.append(name);
    }
    // Must be read before the directory is appended, as the end record has to point to where the
    // directory begins and not to its end.
    const quint32 directoryOffset = quint32(zip.size());
    zip.append(directory);
    u32(zip, 0x06054b50);
    // Two disk numbers, then the entry count for this disk and for the whole archive. With one
    // disk both counts equal the number of files, here 5.
    u16(zip, 0), u16(zip, 0), u16(zip, quint16(files.size())), u16(zip, quint16(files.size()));
    // The closing zero is the length of the archive comment, so the file ends right here.
    u32(zip, quint32(directory.size())), u32(zip, directoryOffset), u16(zip, 0);
    return zip;
}

// The choices of the student form. The fee types 1, 4 and 5 and driver 1 are also used by the
// first student's discounts and transport in installStudents, so change them together.
Json studentFormLookups()
{
    // A fee group has one entry for each class and campus it serves, so its id repeats: Junior has
    // id 1 for both class 1 and class 2.
    return {
        {"feeTypes", Json::array({{{"id", 1}, {"name", "Tuition Fee"}},
                                  {{"id", 4}, {"name", "Transport Fee"}},
                                  {{"id", 5}, {"name", "Computer Lab"}}})},
        {"drivers", Json::array({{{"id", 1}, {"name", "Muhammad Aslam"}, {"campusId", 1}},
                                 {{"id", 2}, {"name", "Ghulam Rasool"}, {"campusId", 1}},
                                 {{"id", 3}, {"name", "Shahid Iqbal"}, {"campusId", 2}}})},
        {"feeGroups", Json::array({{{"id", 1}, {"name", "Junior"}, {"classId", 1}, {"campusId", 1}},
                                   {{"id", 1}, {"name", "Junior"}, {"classId", 2}, {"campusId", 1}},
                                   {{"id", 2}, {"name", "Senior"}, {"classId", 4}, {"campusId", 1}},
                                   {{"id", 2}, {"name", "Senior"}, {"classId", 5}, {"campusId", 2}}})},
    };
}

// Counts the students of each class-section on every call, so saving, expelling, promoting or
// deleting a student shows without any stored totals. Without a campus the sections of all
// campuses are listed.
Json classesOverview(const StudentsState& state, const ClassesKept& kept, std::optional<int> campus)
{
    Json items = Json::array();
    for (const ClassesKept::Named& c : kept.classes) {
        Json sections = Json::array();
        int classStudents = 0;
        for (const DemoClassSection& cs : kept.classSections) {
            // Only sections are filtered by campus. A class with none there still appears, with no
            // sections and 0 students.
            if (cs.classId != c.id || (campus && cs.campusId != *campus))
                continue;
            int count = 0;
            // The whole condition is a bool that adds 1 or 0. Expelled students keep their
            // class-section but don't count towards its strength.
            for (const Json& record : state.records)
                count += record.value("classSectionId", 0) == cs.id && !record.value("isExpelled", false);
            classStudents += count;
            sections.push_back({{"id", cs.id},
                                {"sectionId", cs.sectionId},
                                {"name", ClassesKept::nameIn(kept.sections, cs.sectionId).toStdString()},
                                {"students", count}});
        }
        // The class total is the sum of the sections listed, so with a campus chosen it covers
        // that campus only.
        items.push_back({{"id", c.id}, {"name", c.name.toStdString()}, {"students", classStudents}, {"maxStrength", 40}, {"sections", sections}});
    }
    // Lists each known section name, whether or not a class uses it, so that one can be offered to
    // a class that lacks it.
    Json all = Json::array();
    for (const ClassesKept::Named& s : kept.sections)
        all.push_back({{"id", s.id}, {"name", s.name.toStdString()}});
    return {{"items", items}, {"allSections", all}};
}

// Applies the list's filters one after another and keeps the stored order; sorting and paging are
// left to pageOf in the route.
QList<Json> studentRows(const StudentsState& state, const RecordedRequest& request)
{
    // A missing id comes back as -1, and the tests below apply a filter only above 0, so 0 also
    // means no filter.
    const int classId = queryInt(request, "classId", -1);
    const int sectionId = queryInt(request, "sectionId", -1);
    const int sessionId = queryInt(request, "sessionId", -1);
    // Only the exact text "true" brings the expelled students in; anything else leaves them out.
    const bool withExpelled = queryText(request, "includeExpelled") == "true";
    const std::optional<int> campus = campusHeader(request);
    QList<Json> rows;
    for (const Json& record : state.records) {
        // Null for a student whose class-section is unknown. Such a student is dropped when a
        // class or section is asked for, but passes the campus filter below, having no campus to
        // compare.
        const DemoClassSection* cs = classSection(record.value("classSectionId", 0));
        if (classId > 0 && (!cs || cs->classId != classId))
            continue;
        if (sectionId > 0 && (!cs || cs->sectionId != sectionId))
            continue;
        if (campus && cs && cs->campusId != *campus)
            continue;
        if (!withExpelled && record.value("isExpelled", false))
            continue;
        if (sessionId > 0 && record.value("sessionId", 0) != sessionId)
            continue;
        rows.append(rowOf(record));
    }
    return rows;
}

// Gathers the children who share one cnic. Nothing is stored for a family, so moving a student to
// another cnic moves the child at the next request.
Json family(const StudentsState& state, const QString& cnic)
{
    Json children = Json::array();
    Json mobiles = Json::array();
    std::string father;
    for (const Json& record : state.records) {
        if (QString::fromStdString(record.value("cnic", "")) != cnic)
            continue;
        children.push_back(rowOf(record));
        // Set anew for each child, so with differing spellings the last record's name is the one
        // shown.
        father = record.value("fatherName", "");
        for (const Json& mobile : record.value("mobiles", Json::array())) {
            const Json entry{{"mobileNo", mobile.value("number", "")},
                             {"mobileHolder", mobile.value("holder", "")},
                             {"relation", mobile.value("relation", "")}};
            // The whole entry is compared, so siblings with the same contact list it once, while
            // the same number with another holder or relation is listed again.
            if (std::find(mobiles.begin(), mobiles.end(), entry) == mobiles.end())
                mobiles.push_back(entry);
        }
    }
    // Null tells the route that no student has this cnic, and it answers 404.
    if (children.empty())
        return nullptr;
    return {{"cnic", cnic.toStdString()}, {"fatherName", father}, {"children", children}, {"mobiles", mobiles}};
}

// Groups the records by cnic into one row per parent, in the order in which each first appears.
// Three records with the same cnic give one row with children 3 and the id of the first as
// firstStudentId.
QList<Json> parentRows(const StudentsState& state)
{
    QList<Json> rows;
    for (const Json& record : state.records) {
        const std::string cnic = record.value("cnic", "");
        auto it = std::find_if(rows.begin(), rows.end(), [&](const Json& row) { return row["cnic"] == cnic; });
        if (it == rows.end())
            rows.append(Json{{"cnic", cnic}, {"fatherName", record.value("fatherName", "")}, {"children", 1},
                         {"firstStudentId", record["id"]}});
        else
            (*it)["children"] = (*it)["children"].get<int>() + 1;
    }
    return rows;
}

// Strips everything but digits, so that "0300-9876543" and "0300 9876543" both become
// "03009876543" and compare equal.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Finds students by part of a phone number. Both sides are reduced to digits first, so the search
// "300-98" finds "0300-9876543".
Json contactSearch(const StudentsState& state, const QString& mobile)
{
    const QString wanted = digitsOf(mobile);
    Json items = Json::array();
    for (const Json& record : state.records) {
        bool found = false;
        // The empty check is needed because every string contains the empty one: a search without
        // digits would otherwise return each student who has a mobile.
        for (const Json& m : record.value("mobiles", Json::array()))
            found = found || (!wanted.isEmpty() && digitsOf(QString::fromStdString(m.value("number", ""))).contains(wanted));
        if (!found)
            continue;
        Json row{{"id", record["id"]}};
        // The keys have the same names in record and row. One that is missing from a record saved
        // from the form becomes empty text.
        for (const char* key : {"registrationNo", "name", "fatherName", "cnic", "postalAddress", "className",
                                "sectionName", "campusName", "officeTelephone", "residenceTelephone"})
            row[key] = record.value(key, "");
        row["mobiles"] = record.value("mobiles", Json::array());
        items.push_back(row);
    }
    return {{"found", "Students"}, {"items", items}};
}

// Makes up four months of fees from the record's class alone, so the figures stay the same between
// calls within a month.
Json studentFees(const Json& record)
{
    Json items = Json::array();
    // The same limit of class 4 is used by hasRecords, and the constructor of ClassesKept gives
    // the extra subjects from there on.
    const double tuition = record.value("classId", 0) >= 4 ? 6500.0 : 4500.0;
    // Runs from three months back to month 0. The earlier three are paid in full and the last is
    // open, so class 4 shows 6500 received three times and then a balance of 6500.
    for (int i = -3; i <= 0; ++i) {
        const bool paid = i < 0;
        items.push_back({{"month", monthStart(i).toStdString()},
                         {"total", tuition},
                         {"received", paid ? tuition : 0.0},
                         {"balance", paid ? 0.0 : tuition},
                         {"receivedDate", paid ? Json(QDate::fromString(monthStart(i), Qt::ISODate).addDays(6).toString(Qt::ISODate).toStdString()) : Json()}});
    }
    return {{"items", items}};
}

// Derives marks from the student and subject ids instead of chance, so a student's results are the
// same each time they are opened.
Json studentResults(const Json& record)
{
    Json items = Json::array();
    const int seed = record.value("id", 1);
    for (const DemoSubject& subject : subjects()) {
        if (!subject.core)
            continue;
        // The remainder lies between 0 and 49 for positive ids, so marks run from 45 to 94.
        // Student 3 in subject 2 gets (21 + 22) % 50 = 43, which makes 88.
        const double obtained = 45.0 + (seed * 7 + subject.id * 11) % 50;
        // The total is 100, so the marks serve as the percentage unchanged.
        items.push_back({{"exam", "Mid Term"},
                         {"subject", subject.name},
                         {"totalMarks", 100},
                         {"obtainedMarks", obtained},
                         {"percentage", obtained},
                         {"status", obtained >= 40 ? "Pass" : "Fail"}});
    }
    return {{"items", items}};
}

// Needs a record that placeIn has already filled, since it copies the class, section and campus
// names. They are kept as text, so moving the student later doesn't alter what was written here.
Json expelRecord(const Json& record)
{
    // The same offset as in the expel route: student 7 gets expel record 507, the id by which a
    // later correction finds it.
    return {{"id", record.value("id", 0) + 500},
            {"date", "2024-02-15"},
            {"character", "Good"},
            {"expellType", "School Leaving Certificate"},
            {"reason", "Family moved to another city"},
            {"slcNo", "SLC-118"},
            {"conduct", "Satisfactory"},
            {"lastClass", record.value("className", "")},
            {"lastSection", record.value("sectionName", "")},
            {"lastCampus", record.value("campusName", "")}};
}

// The parts of a saved record that the form sends, with the class-section's names beside.
void save(Json& record, const Json& body)
{
    // Lays the sent keys over the record. Keys the form leaves out keep their old values, and a
    // list such as the mobiles is replaced as a whole.
    for (const auto& [key, value] : body.items())
        record[key] = value;
    // The session is held under two keys, and this copies the saved one to the one the form reads.
    record["session"] = record.value("sessionId", Json());
    // Must follow the merge, so that it uses the new class-section and replaces any class or
    // section names that came in the body.
    placeIn(record, record.value("classSectionId", 0));
}

// Where a promoted student lands: the same section of the new class on the campus (the
// student's own, or the one chosen), else that class's first section there, else its first
// section anywhere; none when the class has no section at all.
const DemoClassSection* promotedPlace(const Json& record, int classId, int campusId)
{
    // May be null for a student without a known place. The same-section match is then skipped and
    // the fallbacks decide.
    const DemoClassSection* now = classSection(record.value("classSectionId", 0));
    const int campus = campusId > 0 ? campusId : (now ? now->campusId : 0);
    const DemoClassSection* first = nullptr;
    const DemoClassSection* anywhere = nullptr;
    // The result points into the list that classSections() gives, so that list has to outlive the
    // call.
    for (const DemoClassSection& cs : classSections()) {
        if (cs.classId != classId)
            continue;
        // Remembered before the campus test, so it holds the class's first section on whichever
        // campus that is.
        if (!anywhere)
            anywhere = &cs;
        if (cs.campusId != campus)
            continue;
        // An exact match ends the search even if another section of the campus came earlier. A
        // student in section 2 goes to section 2 of the new class, though its section 1 is listed
        // first.
        if (now && cs.sectionId == now->sectionId)
            return &cs;
        if (!first)
            first = &cs;
    }
    return first ? first : anywhere;
}

// The demo's own students of the higher classes have fee records, so a bulk delete keeps them.
bool hasRecords(const Json& record)
{
    // Ids from 100 on belong to students added while the server runs, as nextId starts there, so
    // those can be bulk deleted whatever their class.
    return record.value("id", 0) < 100 && record.value("classId", 0) >= 4;
}

// Answers the requests below "students/". The two paths with a fixed word in second place are
// handled first, because everything after them needs a student's id there.
FakeReply studentRoute(StudentsState& state, const RecordedRequest& request)
{
    const QStringList parts = endpointParts(request);  // students, <id>, ...
    const QByteArray& method = request.method;
    if (parts.size() == 3 && parts[1] == "applications" && method == "DELETE") {
        const int id = parts[2].toInt();
        // Takes the id of the application, not of a student, and answers the same when it is
        // already gone.
        state.applications.removeIf([&](const Json& a) { return a.value("id", 0) == id; });
        return emptyReply();
    }
    if (parts.size() == 3 && parts[1] == "expel" && method == "PUT") {
        // The expel record keeps the correction; the student's page shows it.
        for (Json& student : state.records) {
            // contains() has to come first: the [] operator on a non-const object would add a null
            // "expel" to each student it looked at.
            if (!student.contains("expel") || !student["expel"].is_object())
                continue;
            Json& expel = student["expel"];
            // The path carries the expel record's own id, which is the student's id plus 500 for
            // the records made here.
            if (expel.value("id", 0) != parts[2].toInt())
                continue;
            const Json body = bodyOf(request);
            for (const auto& [key, value] : body.items())
                expel[key] = value;
            return emptyReply();
        }
        return studentNotFound();
    }
    // The flag tells a real number from a word that toInt() would turn into 0, so students/abc is
    // answered as not found.
    bool isId = false;
    const int id = parts.value(1).toInt(&isId);
    Json* record = isId ? findRecord(state, id) : nullptr;
    if (!record)
        return studentNotFound();
    // What follows the id, joined again: students/7 gives an empty tail and
    // students/7/documents/form gives "documents/form".
    const QString tail = parts.mid(2).join(u'/');

    if (method == "GET") {
        if (tail.isEmpty())
            return FakeReply::json(200, *record);
        if (tail == "siblings") {
            // Siblings are the other records with the same cnic. The student's own id is left out.
            Json items = Json::array();
            for (const Json& other : state.records)
                if (other["cnic"] == (*record)["cnic"] && other["id"] != (*record)["id"])
                    items.push_back(rowOf(other));
            return FakeReply::json(200, Json{{"items", items}});
        }
        if (tail == "history")
            return FakeReply::json(200, Json{{"items", Json::array({{{"date", record->value("admissionDate", "")},
                                                                      {"conduct", "Admitted to " + record->value("className", "")}}})}});
        if (tail == "fees")
            return FakeReply::json(200, studentFees(*record));
        if (tail == "results")
            return FakeReply::json(200, studentResults(*record));
        if (tail == "expel") {
            const Json& expel = record->value("expel", Json());
            // Both the flag and the record are required, so a student who was readmitted or never
            // expelled answers 404.
            return record->value("isExpelled", false) && expel.is_object() ? FakeReply::json(200, expel) : studentNotFound();
        }
        if (tail == "photo" || tail.startsWith("documents/")) {
            // The kind is "photo" or the text after "documents/". The upload below cuts it the
            // same way, and the two must agree for a picture to be found again.
            const QString kind = tail == "photo" ? tail : tail.mid(QStringLiteral("documents/").size());
            const auto found = state.pictures.constFind(QString::number(id) + u'/' + kind);
            if (found == state.pictures.constEnd())
                return FakeReply::empty(404);  // nothing uploaded yet
            return FakeReply::bytes(200, *found, "application/octet-stream");
        }
        return studentNotFound();
    }
    if (method == "PUT" && tail.isEmpty()) {
        // Checked before anything is written, so a blank name or one of spaces only leaves the
        // record as it was.
        if (QString::fromStdString(bodyOf(request).value("name", "")).trimmed().isEmpty())
            return fieldError("name", "Name is required.");
        save(*record, bodyOf(request));
        return emptyReply();
    }
    if (method == "PUT" && tail == "parent") {
        (*record)["cnic"] = bodyOf(request).value("cnic", "");
        return emptyReply();
    }
    if (method == "DELETE" && tail.isEmpty()) {
        // Compares by the id and not by the record pointer, which is no longer valid once the list
        // has shrunk.
        state.records.removeIf([&](const Json& r) { return r.value("id", 0) == id; });
        return emptyReply();
    }
    if (method == "POST" && tail == "expel") {
        // The expel record is built first and then set together with the flag, since reading it
        // back needs both. The student stays in the list and is hidden by the filter in
        // studentRows.
        Json expel = Json::object();
        expel["id"] = id + 500;
        const Json body = bodyOf(request);
        for (const auto& [key, value] : body.items())
            expel[key] = value;
        (*record)["isExpelled"] = true;
        (*record)["expel"] = expel;
        return emptyReply();
    }
    if (method == "POST" && tail == "readmit") {
        (*record)["isExpelled"] = false;
        // The record goes along with the flag, so a later expulsion starts afresh.
        record->erase("expel");
        // Without a class-section in the body the student returns to the one held before, which
        // expelling leaves in place.
        placeIn(*record, bodyOf(request).value("classSectionId", record->value("classSectionId", 0)));
        return emptyReply();
    }
    if (method == "POST" && (tail == "photo" || tail.startsWith("documents/"))) {
        const QString kind = tail == "photo" ? tail : tail.mid(QStringLiteral("documents/").size());
        // A request without a "file" part stores nothing. A second upload of the same kind
        // replaces the first.
        if (const auto* file = request.part("file"))
            state.pictures.insert(QString::number(id) + u'/' + kind, file->body);
        return emptyReply();
    }
    return studentNotFound();
}

}  // namespace

// Fills this server's own students and classes, then registers the routes. The handlers copy the
// shared pointers, so the data lives on after this function returns.
void installStudents(DemoSchool& school)
{
    auto state = std::make_shared<StudentsState>();
    for (const DemoStudent& s : studentList()) {
        // The record goes in first because expelRecord reads the names that recordOf has put in
        // it.
        state->records.append(recordOf(s));
        if (s.expelled)
            state->records.last()["expel"] = expelRecord(state->records.last());
    }
    if (!state->records.isEmpty()) {
        // One student who rides the school van and has fee discounts.
        Json& rider = state->records.first();
        rider["transport"] = Json{{"driverId", 1}, {"tripNumber", "2"}, {"pickTime", "07:15"}, {"fare", 2500.0},
                                  {"pickPoint", "Main Boulevard stop"}, {"started", "2023-09-05T00:00:00"},
                                  {"closed", nullptr}};
        rider["discounts"] = Json::array({{{"feeTypeId", 1}, {"discount", 500}, {"inAmount", true}},
                                          {{"feeTypeId", 4}, {"discount", 0}, {"inAmount", false}},
                                          {{"feeTypeId", 5}, {"discount", 10}, {"inAmount", false}}});
    }
    // Dated 2 and 5 days before today, so the applications look recent whenever the server starts.
    state->applications = {
        {{"id", 1}, {"name", "Ali Hassan"}, {"fatherName", "Hassan Raza"}, {"phone", "0300-9876543"},
         {"address", "House 8, Township"}, {"className", "Nursery"}, {"classId", 1},
         {"date", QDate::currentDate().addDays(-2).toString(Qt::ISODate).toStdString()}},
        {{"id", 2}, {"name", "Minahil Zafar"}, {"fatherName", "Zafar Iqbal"}, {"phone", "0321-5550001"},
         {"address", "House 21, Wapda Town"}, {"className", "Grade 3"}, {"classId", 3},
         {"date", QDate::currentDate().addDays(-5).toString(Qt::ISODate).toStdString()}},
    };

    auto kept = std::make_shared<ClassesKept>();
    // Reads the records at the time of the call, so the other users of the book see edits made
    // since the server started. They get a copy and can't change the list.
    school.book().students = [state] { return state->records; };
    // Asks the kept list, so a class-section added on the classes page has a campus here and a
    // removed one gives no value.
    school.book().campusOfSection = [kept](int classSectionId) -> std::optional<int> {
        for (const DemoClassSection& cs : kept->classSections)
            if (cs.id == classSectionId)
                return cs.campusId;
        return std::nullopt;
    };
    route(school, "GET", "lookups/classes",
          [kept](const RecordedRequest&) { return FakeReply::json(200, classLookups(*kept)); });
    route(school, "GET", "lookups/student-form",
                   [](const RecordedRequest&) { return FakeReply::json(200, studentFormLookups()); });

    // Classes, sections and subjects.
    route(school, "GET", "classes", [state, kept](const RecordedRequest& request) {
        return FakeReply::json(200, classesOverview(*state, *kept, campusHeader(request)));
    });
    // The three kinds of names share their add and rename handlers; only the list they work on
    // differs.
    for (const QByteArray& names : {QByteArray("classes"), QByteArray("sections"), QByteArray("subjects")}) {
        // The word is captured by value, because the loop's array is gone by the time a request
        // arrives.
        route(school, "POST", names, [kept, names](const RecordedRequest& request) {
            const Json body = bodyOf(request);
            const QString name = QString::fromStdString(body.value("name", "")).trimmed();
            if (name.isEmpty())
                return fieldError("name", "Name is required.");
            // The number is taken only once the name has passed, and a missing core flag means
            // false.
            kept->namesOf(QString::fromLatin1(names))
                ->append({kept->nextId++, name, body.value("isCoreSubject", false)});
            return emptyReply();
        });
        onAdminPrefix(school, "PUT", names + '/', [kept](const RecordedRequest& request) {
            const QStringList parts = endpointParts(request);
            const QString name = QString::fromStdString(bodyOf(request).value("name", "")).trimmed();
            if (name.isEmpty())
                return fieldError("name", "Name is required.");
            // The list is chosen by the first part of the path, so this handler needs no captured
            // word: sections/2 renames the section with id 2.
            for (ClassesKept::Named& named : *kept->namesOf(parts.value(0)))
                if (named.id == parts.value(1).toInt()) {
                    named.name = name;
                    return emptyReply();
                }
            return studentNotFound();
        });
    }
    onAdminPrefix(school, "GET", "classes/", [kept](const RecordedRequest& request) {
        const QStringList parts = endpointParts(request);
        if (parts.size() == 3 && parts[2] == "subjects") {
            // Falls back to the first campus, like a new class-section without a campus header.
            const int campusId = queryInt(request, "campusId", campuses().first().id);
            return FakeReply::json(200, classSubjects(*kept, parts[1].toInt(), campusId));
        }
        return studentNotFound();
    });
    // changeClasses tells the two methods apart itself, so both get the same handler.
    for (const QByteArray method : {"POST", "DELETE"})
        onAdminPrefix(school, method, "classes/",
                      [kept](const RecordedRequest& request) { return changeClasses(*kept, request); });

    // Students.
    route(school, "GET", "students", [state](const RecordedRequest& request) {
        // Translates the sort names of the request into the row's keys where the two differ, for
        // example "regno" into registrationNo.
        static const QHash<QString, QString> sortMembers{
            {"regno", "registrationNo"}, {"father", "fatherName"}, {"class", "className"}};
        return FakeReply::json(200, pageOf(request, studentRows(*state, request), sortMembers));
    });
    route(school, "POST", "students", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        if (QString::fromStdString(body.value("name", "")).trimmed().isEmpty())
            return fieldError("name", "Name is required.");
        // Made after the name check, so a refused form uses up no id. The first student added gets
        // 100.
        Json record{{"id", state->nextId++}, {"isExpelled", false}};
        save(record, body);
        state->records.append(record);
        return FakeReply::json(200, Json{{"id", record["id"]}});
    });
    route(school, "GET", "students/applications", [state](const RecordedRequest& request) {
        // A copy, so that filtering by class takes rows out of the answer and not out of the kept
        // applications.
        QList<Json> rows = state->applications;
        const int classId = queryInt(request, "classId", -1);
        if (classId > 0)
            rows.removeIf([&](const Json& a) { return a.value("classId", 0) != classId; });
        return FakeReply::json(200, pageOf(request, rows));
    });
    route(school, "GET", "students/by-contact", [state](const RecordedRequest& request) {
        return FakeReply::json(200, contactSearch(*state, queryText(request, "mobile")));
    });
    route(school, "GET", "students/import/sample", [](const RecordedRequest&) {
        return FakeReply::bytes(200, sampleSheet(), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    });
    route(school, "POST", "students/import", [](const RecordedRequest&) {
        return messageReply(QStringLiteral("The demo school keeps its own students: nothing was imported."));
    });
    route(school, "POST", "students/promote", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const int classId = body.value("classId", 0);
        const int sessionId = body.value("sessionId", 0);
        const int campusId = body.value("campusId", 0);
        // An unknown class has no name, so this stops the whole request before any student is
        // moved.
        if (className(classId).isEmpty())
            return DemoSchool::error(400, QStringLiteral("Choose the class to promote to."));
        int promoted = 0;
        for (const Json& id : body.value("studentIds", Json::array())) {
            // An entry that is not an integer becomes 0, finds no student and is passed over.
            Json* record = findRecord(*state, id.is_number_integer() ? id.get<int>() : 0);
            const DemoClassSection* place = record ? promotedPlace(*record, classId, campusId) : nullptr;
            // Covers both an unknown student and a class without any section. Neither is counted,
            // so the number in the message may be smaller than the number of ids sent.
            if (!place)
                continue;
            // Goes through placeIn so that the names change along with the ids.
            placeIn(*record, place->id);
            (*record)["sessionId"] = sessionId;
            ++promoted;
        }
        return messageReply(QStringLiteral("%1 students promoted.").arg(promoted));
    });
    route(school, "POST", "students/change-section", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // Unknown students are skipped without a word, and the others are still moved.
        for (const Json& id : body.value("studentIds", Json::array()))
            if (Json* record = findRecord(*state, id.is_number_integer() ? id.get<int>() : 0))
                placeIn(*record, body.value("classSectionId", 0));
        return emptyReply();
    });
    route(school, "POST", "students/bulk-delete", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // The exact word in capitals is required, and it is checked before any record is touched.
        if (body.value("confirm", "") != "DELETE")
            return fieldError("confirm", "Type DELETE to confirm.");
        int deleted = 0;
        Json skipped = Json::array();
        for (const Json& id : body.value("studentIds", Json::array())) {
            const int studentId = id.is_number_integer() ? id.get<int>() : 0;
            const Json* record = findRecord(*state, studentId);
            if (!record) {
                // The id is returned as it was sent, even if it was no integer. An id listed twice
                // is deleted the first time and reported here the second time.
                skipped.push_back({{"id", id}, {"reason", "No such student."}});
                continue;
            }
            if (hasRecords(*record)) {
                skipped.push_back({{"id", id}, {"reason", "Has fee records."}});
                continue;
            }
            // The record pointer must not be used after this line, which is why the id was kept
            // apart.
            state->records.removeIf([&](const Json& r) { return r.value("id", 0) == studentId; });
            ++deleted;
        }
        return FakeReply::json(200, Json{{"deleted", deleted}, {"skipped", skipped}});
    });
    // One handler for all four methods, since studentRoute looks at the method along with the
    // path.
    for (const QByteArray method : {"GET", "PUT", "POST", "DELETE"})
        onAdminPrefix(school, method, "students/", [state](const RecordedRequest& request) {
            return studentRoute(*state, request);
        });

    // Parents and families.
    route(school, "GET", "parents", [state](const RecordedRequest& request) {
        static const QHash<QString, QString> sortMembers{{"father", "fatherName"}};
        return FakeReply::json(200, pageOf(request, parentRows(*state), sortMembers));
    });
    onAdminPrefix(school, "GET", "parents/", [state](const RecordedRequest& request) {
        // The second part of the path is the cnic. It is compared as exact text, so dashes have to
        // match those in the records.
        const Json answer = family(*state, endpointParts(request).value(1));
        return answer.is_null() ? studentNotFound() : FakeReply::json(200, answer);
    });
}

}  // namespace zorvane::demo
