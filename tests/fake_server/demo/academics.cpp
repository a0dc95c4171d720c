// Attendance, calendar and leave, exams and results, homework and complaints, and the
// timetable. Calendar events, remark codes and homework are kept per server, so that changes
// show; the rest answers from the roster.
#include "roster.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <memory>

namespace zorvane::demo {

namespace {

// One instance is made per installAcademics call and held by a shared_ptr that the route handlers
// capture, so it lives as long as they do and is gone with them. Reads often lay these stored
// values over answers computed from the roster, so an empty map means "nothing saved yet", not "no
// data".
struct AcademicsState {
    // An event with campusId 0 belongs to every campus. Edits replace an event whole and move it
    // to the end of the list.
    QList<Json> events;
    QList<Json> remarkCodes;
    QList<Json> homework;
    QList<Json> examNames;
    QList<Json> helds;
    // A sheet is found here only after a save; until then the date sheet is computed by
    // datesheet() from the class alone.
    QMap<QString, Json> datesheets;  // "held/class/section/campus" to its saved lines
    // One counter serves events, remark codes, homework, exam names, exams held and own leaves. It
    // starts well above the seeded ids of 1 to 3, and it only goes up, so the id of a deleted
    // entry does not come back.
    int nextId = 100;
    // Values are {"absent", "marks"}. An entry whose marks are null still counts as saved and
    // hides the roster's computed mark.
    QMap<QString, Json> marks;    // see markKey
    QMap<QString, Json> remarks;  // see remarkKey
    // Attendance saved by the office: student type by (admission, date), staff type by
    // (staff member, date), and the staff out on short leave now.
    QMap<QPair<int, QString>, int> studentMarks;
    // The date in the key is the request's text, unparsed. A read finds a saved mark only when it
    // sends the date in the same form as the save did.
    QMap<QPair<int, QString>, int> staffMarks;
    // Membership means the person is out. No date is kept, so someone who goes out stays out until
    // the next save for them.
    QSet<int> outNow;
    // Leave applications: the parents' with the office's decisions, and the office user's own.
    QList<Json> studentLeaves;
    // Here "status" is true once approved and null while undecided, unlike studentLeaves, where it
    // is a word such as "Pending".
    QList<Json> ownLeaves;
};

// The ids must run from 1 to 4 in this order: the class summary counts type 1 as present, 2 as
// absent, 3 as leave and 4 as late by position.
const Json studentTypes = Json::array({{{"id", 1}, {"name", "Present"}},
                                       {{"id", 2}, {"name", "Absent"}},
                                       {{"id", 3}, {"name", "Leave"}},
                                       {{"id", 4}, {"name", "Late"}}});
// Id 4 means something else here than in studentTypes, so the two lists cannot be swapped. The
// staff attendance list turns a saved id back into its name through this array.
const Json staffTypes = Json::array({{{"id", 1}, {"name", "Present"}},
                                     {{"id", 2}, {"name", "Absent"}},
                                     {{"id", 3}, {"name", "Leave"}},
                                     {{"id", 4}, {"name", "Short Leave"}}});

// The double braces make a JSON object with the single key "items", since nlohmann reads a list of
// pairs that start with a string as an object.
Json items(const Json& list)
{
    return {{"items", list}};
}

FakeReply rows(const Json& list)
{
    return FakeReply::json(200, items(list));
}

// Expelled students are left out, so class lists, mark sheets and attendance counts that go
// through here agree on who is in the class. The pointers refer to the roster's own elements and
// are good only while that list stays in place and unchanged. An unknown class-section gives an
// empty list.
QList<const DemoStudent*> studentsOf(int classSectionId)
{
    QList<const DemoStudent*> out;
    for (const DemoStudent& s : studentList())
        if (s.classSectionId == classSectionId && !s.expelled)
            out.append(&s);
    return out;
}

QString classLabel(const DemoClassSection& cs)
{
    return className(cs.classId) + " - " + sectionName(cs.sectionId);
}

// Returns null for an unknown id, which includes the 0 that toInt() gives for text that is not a
// number. Callers have to test the result.
const DemoStaff* staffById(int id)
{
    for (const DemoStaff& s : staffList())
        if (s.id == id)
            return &s;
    return nullptr;
}

// Who teaches a subject of a class-section, as the demo's timetable has it.
const DemoStaff& teacherOf(const DemoClassSection& cs, int subjectId)
{
    // Picks from the staff of the same campus by (class-section id + subject id) modulo their
    // number, so the choice is stable between calls. With 4 staff, class-section 102 and subject 3
    // give 105 % 4 = 1, the second in the list. The campus must have at least one staff member, as
    // the modulo divides by that count.
    QList<const DemoStaff*> teachers;
    for (const DemoStaff& s : staffList())
        if (s.campusId == cs.campusId)
            teachers.append(&s);
    return *teachers[(cs.id + subjectId) % teachers.size()];
}

// A student's marks in a subject: the same on every load.
double marksOf(int admissionId, int subjectId)
{
    // For ids that are not negative the result lies between 40 and 97. Admission 1 in subject 3
    // gives 13 + 21 = 34, and 34 % 58 leaves 34, so the mark is 74.
    return 40.0 + (admissionId * 13 + subjectId * 7) % 58;
}

// Looks the code up as a staff id when "staff" is true and as a registration number otherwise. An
// unknown code is a normal answer with "found" false, not an HTTP error. Nothing is written to the
// attendance maps, so a scan does not change the attendance lists.
Json scanAnswer(const Json& body)
{
    const QString code = QString::fromStdString(body.value("code", "")).trimmed();
    const std::string time = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    if (body.value("staff", false)) {
        // A staff code is the staff member's id as text, the same value the staff attendance list
        // sends as "code". Text that is not a number becomes 0.
        const DemoStaff* staff = staffById(code.toInt());
        if (!staff)
            return {{"found", false}, {"code", code.toStdString()}, {"status", "No employee has this code."}};
        return {{"found", true}, {"code", code.toStdString()}, {"name", staff->name}, {"designation", staff->designation},
                {"campus", campusName(staff->campusId).toStdString()}, {"status", "Present"}, {"time", time}};
    }
    const DemoStudent* s = studentByRegNo(code);
    if (!s)
        return {{"found", false}, {"code", code.toStdString()}, {"status", "No student has this registration number."}};
    // The roster must hold the class-section of every student it lists, because cs is used below
    // without a null test.
    const DemoClassSection* cs = classSection(s->classSectionId);
    return {{"found", true}, {"code", code.toStdString()}, {"registrationNo", s->registrationNo}, {"name", s->name},
            {"fatherName", s->fatherName}, {"address", s->address}, {"campus", campusName(cs->campusId).toStdString()},
            {"className", className(cs->classId).toStdString()}, {"section", sectionName(cs->sectionId).toStdString()},
            {"status", "Present"}, {"time", time}};
}

// Dates are worked out from monthStart at each call, so the demo's exams stay close to the current
// date. The first runs to its start plus 9 days, ten days counting both ends, and the second to
// its start plus 4. There is no campusId here, which is what makes heldAtCampus accept them
// everywhere.
Json heldList()
{
    return Json::array({
        {{"id", 1}, {"examId", 1}, {"examName", "Mid Term"}, {"entryDate", monthStart(-2).toStdString()},
         {"startDate", monthStart(-2).toStdString()}, {"endDate", QDate::fromString(monthStart(-2), Qt::ISODate).addDays(9).toString(Qt::ISODate).toStdString()}},
        {{"id", 2}, {"examId", 3}, {"examName", "Monthly Test"}, {"entryDate", monthStart(0).toStdString()},
         {"startDate", monthStart(0).toStdString()}, {"endDate", QDate::fromString(monthStart(0), Qt::ISODate).addDays(4).toString(Qt::ISODate).toStdString()}},
    });
}

// Supplies the grading rules for the seeded exams, which heldList leaves out. It looks at the
// built-in list, not at the stored one, so it knows nothing of exams created or edited later. An
// unknown id gives a JSON null.
Json heldDetail(int id)
{
    for (const Json& held : heldList())
        if (held["id"] == id)
            return {{"id", id}, {"examId", held["examId"]}, {"month", held["entryDate"]},
                    {"rules", {{"aPlus", 90.0}, {"a", 80.0}, {"bPlus", 70.0}, {"b", 60.0}, {"c", 50.0}, {"d", 40.0},
                               {"e", 33.0}, {"atLeastPercentage", 40.0}, {"coreFail", 1}, {"coreWithNoneCoreFail", 0},
                               {"noneCoreFail", 0}}}};
    return nullptr;
}

// Exams held of the first demo months carry no campus and show at every campus.
bool heldAtCampus(const Json& held, int campusId)
{
    // A missing key and a stored campusId of 0 are different cases: without the key the exam shows
    // everywhere, while a stored 0 matches only a request for campus 0.
    return !held.contains("campusId") || held.value("campusId", 0) == campusId;
}

QString monthName(const std::string& isoDate)
{
    // Cutting to ten characters drops a time part, so "2024-03-04T09:00:00" is read as 2024-03-04
    // and gives "March, 2024". The C locale keeps the month names in English whatever the machine
    // is set to. Text that is no date gives an empty string.
    const QDate date = QDate::fromString(QString::fromStdString(isoDate).left(10), Qt::ISODate);
    return date.isValid() ? QLocale::c().monthName(date.month()) + QStringLiteral(", ") + QString::number(date.year())
                          : QString();
}

// Takes exam, month and rules of a create or an edit into a stored exam held.
void applyHeld(Json& held, const Json& body, const QList<Json>& examNames)
{
    // The id and campusId are left alone, so a create has to set them before calling this and an
    // edit keeps them.
    held["examId"] = body.value("examId", 0);
    // Cleared first, so an examId that is not among the names leaves an empty name and not the one
    // from before the edit.
    held["examName"] = "";
    for (const Json& exam : examNames)
        if (exam["id"] == held["examId"])
            held["examName"] = exam["name"];
    // A month of "2024-05-01" sets entry and start to that day and the end to 2024-05-10. If the
    // text is missing or no valid date, the QDate is invalid, stays invalid through addDays, and
    // the three dates become empty strings.
    const QDate month = QDate::fromString(QString::fromStdString(body.value("month", "")), Qt::ISODate);
    held["entryDate"] = month.toString(Qt::ISODate).toStdString();
    held["startDate"] = month.toString(Qt::ISODate).toStdString();
    held["endDate"] = month.addDays(9).toString(Qt::ISODate).toStdString();
    // Rules are replaced as a whole and not merged: an edit without "rules" leaves an empty
    // object.
    held["rules"] = body.value("rules", Json::object());
}

// The read and the save of a date sheet both build their key here. Held exam 2, class 1, section 3
// and campus 1 give "2/1/3/1"; the order of the parts matters, as they are all plain numbers.
QString datesheetKey(int held, int classId, int sectionId, int campusId)
{
    return QStringLiteral("%1/%2/%3/%4").arg(held).arg(classId).arg(sectionId).arg(campusId);
}

// Marks and remarks as the office saved them, over the roster's marks. Keys: "held/admission/
// subject" for marks, "held/admission" for remarks.
QString markKey(int held, int admissionId, int subjectId)
{
    // Admission 7 in subject 3 of held exam 1 gives "1/7/3". Saving, reading and clearing a mark
    // have to go through this function to meet at the same entry.
    return QStringLiteral("%1/%2/%3").arg(held).arg(admissionId).arg(subjectId);
}

QString remarkKey(int held, int admissionId)
{
    return QStringLiteral("%1/%2").arg(held).arg(admissionId);
}

// {"absent", "marks"} of a student in a subject.
Json markOf(const AcademicsState& state, int held, int admissionId, int subjectId)
{
    // A saved entry wins even when its marks are null, which is how an absence or a cleared mark
    // stays visible. Only a key that was never saved falls back to the computed mark, with
    // "absent" false.
    const auto saved = state.marks.constFind(markKey(held, admissionId, subjectId));
    if (saved != state.marks.constEnd())
        return *saved;
    return {{"absent", false}, {"marks", marksOf(admissionId, subjectId)}};
}

// The stored remarks of a student, or null. The first student of the roster has remarks
// until the office changes them.
Json remarkOf(const AcademicsState& state, int held, int admissionId)
{
    // Saved remarks replace the built-in ones entirely. That loses nothing, because keepRemarks
    // starts from what this function returns and then stores the full set.
    const auto saved = state.remarks.constFind(remarkKey(held, admissionId));
    if (saved != state.remarks.constEnd())
        return *saved;
    // The empty test has to come first, as first() needs a list with an element. The built-in
    // remarks apply to that student under whatever exam id is asked for.
    if (!studentList().isEmpty() && admissionId == studentList().first().id)
        return {{"attendance", "Regular"}, {"confid", "Good"}, {"coTeamWork", "Good"}, {"discpline", "Very Good"},
                {"manners", "Very Good"}, {"neatness", "Good"}, {"oralExp", "Good"}, {"phyFit", "Good"},
                {"punctuality", "Good"}, {"socBeh", "Good"}, {"remarks", "A cheerful, hard-working pupil."}};
    return nullptr;
}

// Covers one subject for a whole class-section. Students without a saved mark appear with the
// computed one, so the sheet has a row for each student who is not expelled.
Json marksSheet(const AcademicsState& state, int held, int classSectionId, int subjectId)
{
    Json students = Json::array();
    for (const DemoStudent* s : studentsOf(classSectionId)) {
        const Json mark = markOf(state, held, s->id, subjectId);
        students.push_back({{"admissionId", s->id}, {"registrationNo", s->registrationNo}, {"name", s->name},
                            {"fatherName", s->fatherName}, {"absent", mark["absent"]}, {"marks", mark["marks"]}});
    }
    return {{"maxMarks", 100}, {"items", students}};
}

Json studentResult(const AcademicsState& state, int held, const DemoStudent& s)
{
    Json results = Json::array();
    // Only core subjects enter a result, for every class. The date sheet has a different rule and
    // adds the other subjects from class 4 on.
    for (const DemoSubject& subject : subjects())
        if (subject.core) {
            const Json mark = markOf(state, held, s.id, subject.id);
            // The id packs admission and subject together, and the save of a result takes them
            // apart again by subtraction. Admission 7 and subject 3 give 73, and 73 - 7 * 10 = 3.
            // Changing this formula means changing the PUT of results/student too.
            results.push_back({{"id", s.id * 10 + subject.id}, {"subject", subject.name}, {"marks", mark["marks"]},
                               {"absent", mark["absent"]}, {"totalMarks", 100}});
        }
    return {{"admissionId", s.id}, {"registrationNo", s.registrationNo}, {"name", s.name}, {"results", results},
            {"remark", remarkOf(state, held, s.id)}};
}

// A student without remarks keeps a row with a null "remark", so the list shows the whole
// class-section and not just the students who have remarks.
Json remarksSheet(const AcademicsState& state, int held, int classSectionId)
{
    Json list = Json::array();
    for (const DemoStudent* s : studentsOf(classSectionId))
        list.push_back({{"admissionId", s->id}, {"registrationNo", s->registrationNo}, {"name", s->name},
                        {"remark", remarkOf(state, held, s->id)}});
    return list;
}

// Keeps one saved mark: {"absent": true} or {"marks": number}.
void keepMark(AcademicsState& state, int held, int admissionId, int subjectId, const Json& entry)
{
    // An absent student is stored with null marks, and any number sent along is dropped. A present
    // student whose entry has no "marks" is also stored with null. The whole entry is overwritten,
    // so no earlier mark shows through.
    const bool absent = entry.value("absent", false);
    state.marks[markKey(held, admissionId, subjectId)] =
        Json{{"absent", absent}, {"marks", absent ? Json() : entry.value("marks", Json())}};
}

// Keeps the saved remark keys of one student over what is stored.
void keepRemarks(AcademicsState& state, int held, int admissionId, const Json& fields)
{
    // Starting from remarkOf, and not from the map alone, carries the built-in remarks of the
    // first student into the first save. If only "punctuality" is sent, the other fields keep
    // their values.
    Json remark = remarkOf(state, held, admissionId);
    if (!remark.is_object())
        remark = Json::object();
    // Keys are taken over as they come. "admissionId" is passed over because the class sheet sends
    // it in the same object as the remark fields, and it would otherwise be stored as a remark.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it.key() != "admissionId")
            remark[it.key()] = it.value();
    state.remarks[remarkKey(held, admissionId)] = remark;
}

// The computed sheet has one exam a day from monthStart(1) on, in subject order. It depends on the
// class alone, so exam, section and campus make no difference until a sheet is saved.
Json datesheet(int classId)
{
    Json list = Json::array();
    QDate day = QDate::fromString(monthStart(1), Qt::ISODate);
    for (const DemoSubject& subject : subjects()) {
        // Classes below 4 get core subjects only. The skip comes before the day is moved on, so a
        // left-out subject leaves no gap in the dates.
        if (!subject.core && classId < 4)
            continue;
        // The id is class times 100 plus subject, so class 2 and subject 3 give 203. The save of a
        // date sheet rebuilds ids by the same formula.
        list.push_back({{"id", classId * 100 + subject.id}, {"subjectId", subject.id}, {"subject", subject.name},
                        {"date", day.toString(Qt::ISODate).toStdString()}, {"timeFrom", "09:00"}, {"toTime", "11:00"},
                        {"totalMarks", 100}});
        day = day.addDays(1);
    }
    return list;
}

// The timetable as the office keeps it: who teaches each class-section and subject, the
// periods saved by hand or from a proposal, and each campus's configuration.
struct DemoTimetable {
    // Holds only assignments made by request; a class-section not listed here gets its teacher
    // from teacherOf.
    QMap<int, int> classTeachers;                // class-section to staff member
    QMap<QPair<int, int>, int> subjectTeachers;  // (class-section, subject) to staff member
    // Seeded periods use class-section id times 100 plus subject id as their key, and later ones
    // take nextPeriodId. The two ranges must not meet, since an insert under a key in use replaces
    // that period.
    QMap<int, Json> periods;                     // id to {classSectionId, subjectId, staffId, pno, timeFrom, timeTo}
    // Stores the request body as it came, which then replaces the defaults of config() completely.
    QMap<int, Json> configs;                     // campus to its configuration
    int nextPeriodId = 5000;

    // Subject 0 stands in for "no subject" when the default class teacher is picked. The default
    // is worked out even when an assignment exists, since it is passed as an argument, so the
    // campus needs staff in either case.
    int classTeacher(const DemoClassSection& cs) const { return classTeachers.value(cs.id, teacherOf(cs, 0).id); }
    int subjectTeacher(const DemoClassSection& cs, int subjectId) const
    {
        // An assignment of staff id 0 is still an assignment: it is returned as 0, and staffName
        // then gives an empty name, with no return to the default teacher.
        return subjectTeachers.value({cs.id, subjectId}, teacherOf(cs, subjectId).id);
    }
    // Walks the periods in id order and returns the first match, or null. The pointer leads into
    // the map so that keepPeriod can change the entry in place; use it before the map is changed
    // again.
    Json* periodOf(int classSectionId, int subjectId)
    {
        for (Json& p : periods)
            if (p["classSectionId"] == classSectionId && p["subjectId"] == subjectId)
                return &p;
        return nullptr;
    }
    // The defaults are not merged with a saved configuration. A campus whose saved body lacks
    // "perDayPeriod" gets an answer without it, and readers such as autoProposal then apply their
    // own fallback.
    Json config(int campusId) const
    {
        return configs.value(campusId, Json{{"schoolStartTime", "08:00"}, {"durationOfPeriod", 40}, {"perDayPeriod", 7},
                                            {"otherPeriods", Json::array({{{"periodNo", 4}, {"description", "Break"},
                                                                            {"duration", 20}}})}});
    }
};

// The first class-section has its periods saved, all but its last subject.
void seedTimetable(DemoTimetable& t)
{
    // Needs at least one class-section in the roster, as first() has no answer for an empty list.
    const DemoClassSection& cs = classSections().first();
    int period = 0;
    for (const DemoSubject& subject : subjects()) {
        // Compares addresses, not contents, so it relies on subjects() handing out the same list
        // each time. Leaving the last subject out gives the manual timetable one row without a
        // saved period.
        if (&subject == &subjects().last())
            break;
        // Here "period" still counts from 0, while the stored number counts from 1 because the
        // increment follows. The third subject has period 2, so it starts 2 * 40 minutes after
        // 8:00, at 09:20, and is stored as number 3.
        const QTime from = QTime(8, 0).addSecs(period * 40 * 60);
        ++period;
        // The teacher is copied into the period when it is seeded. Assigning another subject
        // teacher later does not change the staffId stored here.
        t.periods.insert(cs.id * 100 + subject.id,
                         Json{{"classSectionId", cs.id}, {"subjectId", subject.id}, {"staffId", t.subjectTeacher(cs, subject.id)},
                              {"pno", period}, {"timeFrom", from.toString("hh:mm AP").toStdString()},
                              {"timeTo", from.addSecs(40 * 60).toString("hh:mm AP").toStdString()}});
    }
}

// An unknown id, including an assignment of 0, gives an empty string, so callers need no null test
// of their own.
QString staffName(int id)
{
    const DemoStaff* s = staffById(id);
    return s ? QString::fromUtf8(s->name) : QString();
}

// Lists core and other subjects alike, each with its assigned teacher or, failing that, the
// default one from teacherOf.
Json teachingSubjects(const DemoTimetable& t, const DemoClassSection& cs)
{
    Json list = Json::array();
    for (const DemoSubject& subject : subjects()) {
        const int staff = t.subjectTeacher(cs, subject.id);
        list.push_back({{"subjectId", subject.id}, {"subjectName", subject.name}, {"startDate", "2024-04-01"},
                        {"staffId", staff}, {"teacher", staffName(staff).toStdString()}});
    }
    return list;
}

// The subjects of a class-section with their saved periods; a subject without one has id 0.
// Names carry the teacher in brackets, as the server writes them.
Json manualTimetable(DemoTimetable& t, const DemoClassSection& cs)
{
    Json list = Json::array();
    for (const DemoSubject& subject : subjects()) {
        const int staff = t.subjectTeacher(cs, subject.id);
        // Both values go into one arg() call, which fills the two places in a single pass. With
        // two chained calls, a "%2" inside a subject name would be taken for a place to fill.
        const std::string name = QStringLiteral("%1 [%2]").arg(QString::fromUtf8(subject.name), staffName(staff)).toStdString();
        const Json* p = t.periodOf(cs.id, subject.id);
        // The row starts out in its unsaved form, with id 0 and blank number and times. The
        // teacher is the current assignment and stays so even when a saved period carries another
        // staffId.
        Json row{{"id", 0}, {"subjectId", subject.id}, {"subjectName", name}, {"staffId", staff}, {"pno", ""},
                 {"timeFrom", ""}, {"timeTo", ""}};
        if (p) {
            // Periods do not hold their own id, so it is looked up by value. An equal value has
            // the same class-section and subject, and both searches run in key order, so this
            // finds the very entry periodOf returned.
            row["id"] = t.periods.key(*p);
            row["pno"] = (*p)["pno"];
            row["timeFrom"] = (*p)["timeFrom"];
            row["timeTo"] = (*p)["timeTo"];
        }
        list.push_back(row);
    }
    return list;
}

// Answers for the whole school, without a campus filter, in order of period id. Start, end and
// subject go out under the keys "reminderTime", "endTime" and "reminderValue".
Json savedPeriods(const DemoTimetable& t)
{
    Json list = Json::array();
    for (const Json& p : t.periods) {
        const DemoClassSection* cs = classSection(p["classSectionId"].get<int>());
        // Stays empty when no subject has the stored id, so such a period is still listed, without
        // a subject name.
        QString subject;
        for (const DemoSubject& s : subjects())
            if (s.id == p["subjectId"])
                subject = QString::fromUtf8(s.name);
        list.push_back({{"pno", p["pno"]}, {"className", className(cs ? cs->classId : 0).toStdString()},
                        {"sectionName", sectionName(cs ? cs->sectionId : 0).toStdString()},
                        {"reminderTime", p["timeFrom"]}, {"endTime", p["timeTo"]}, {"reminderValue", subject.toStdString()}});
    }
    return list;
}

// A proposal for every class-section of the campus: the subjects one after another from the
// first period's start, with the other periods put in at their numbers.
Json autoProposal(const DemoTimetable& t, const Json& config)
{
    // Works purely from the configuration it is given, not from the saved one, and stores nothing.
    // The caller can change the values and ask again, then send the rows it likes to auto-save.
    const int campus = config.value("campusId", 1);
    const QTime start = QTime::fromString(QString::fromStdString(config.value("schoolStartTime", "08:00")), "HH:mm");
    const int length = config.value("durationOfPeriod", 40);
    // Zero or a missing value means no limit, so every subject gets a lesson.
    const int perDay = config.value("perDayPeriod", 0);
    const Json others = config.value("otherPeriods", Json::array());
    Json list = Json::array();
    for (const DemoClassSection& cs : classSections()) {
        if (cs.campusId != campus)
            continue;
        // A start time that cannot be read as "HH:mm" falls back to 8:00. The clock starts afresh
        // for each class-section, so they all begin together.
        QTime at = start.isValid() ? start : QTime(8, 0);
        int period = 0;
        int lessons = 0;
        for (const DemoSubject& subject : subjects()) {
            // The limit counts lessons, not breaks. With 7 a day and one break, a class-section
            // with enough subjects gets 8 rows.
            if (perDay > 0 && lessons >= perDay)
                break;
            ++period;
            // With a start at 08:00, 40-minute periods and a 20-minute break at number 4, three
            // lessons run to 10:00, the break takes number 4 until 10:20, and the next lesson is
            // number 5 from 10:20 to 11:00. The list is gone through once, so breaks at 4 and 5
            // both fit here only if 4 is listed first. A number after the last lesson is not
            // reached.
            for (const Json& other : others) {
                if (other.value("periodNo", 0) != period)
                    continue;
                const QTime end = at.addSecs(other.value("duration", 0) * 60);
                // The null subjectId marks a row that is no lesson, and auto-save skips rows on
                // that ground.
                list.push_back({{"campusId", cs.campusId}, {"classId", cs.classId}, {"sectionId", cs.sectionId},
                                {"className", className(cs.classId).toStdString()},
                                {"sectionName", sectionName(cs.sectionId).toStdString()}, {"subjectId", nullptr},
                                {"subjectName", other.value("description", "")}, {"staffId", nullptr}, {"period", period},
                                {"timeFrom", at.toString("HH:mm").toStdString()}, {"timeTo", end.toString("HH:mm").toStdString()},
                                {"isOther", true}});
                at = end;
                ++period;
            }
            const int staff = t.subjectTeacher(cs, subject.id);
            const QTime end = at.addSecs(length * 60);
            // Campus, class and section ids go out with each row because auto-save has only the
            // rows to find the class-section by.
            list.push_back({{"campusId", cs.campusId}, {"classId", cs.classId}, {"sectionId", cs.sectionId},
                            {"className", className(cs.classId).toStdString()},
                            {"sectionName", sectionName(cs.sectionId).toStdString()}, {"subjectId", subject.id},
                            {"subjectName", subject.name}, {"staffId", staff}, {"staffName", staffName(staff).toStdString()},
                            {"period", period}, {"timeFrom", at.toString("HH:mm").toStdString()},
                            {"timeTo", end.toString("HH:mm").toStdString()}, {"isOther", false}});
            at = end;
            ++lessons;
        }
    }
    return list;
}

// Keeps a period of a class-section: the one with this id, else the subject's, else a new one.
void keepPeriod(DemoTimetable& t, int classSectionId, int id, const Json& row)
{
    // The subject is used for finding or creating a period, not for changing one. A period found
    // by its id keeps the class-section and subject it already has.
    const int subjectId = row.value("subjectId", 0);
    // The contains() test matters because operator[] on a QMap would insert an empty period for an
    // unknown id. Id 0, used for rows not saved yet and for proposals, finds nothing and leads to
    // the search by subject. So saving the same subject twice updates one period and does not add
    // a second.
    Json* p = t.periods.contains(id) ? &t.periods[id] : t.periodOf(classSectionId, subjectId);
    if (!p)
        p = &t.periods.insert(t.nextPeriodId++, Json{{"classSectionId", classSectionId}, {"subjectId", subjectId}}).value();
    (*p)["staffId"] = row.value("staffId", Json());
    (*p)["pno"] = row.contains("pno") ? row["pno"] : row.value("period", Json());
    (*p)["timeFrom"] = row.value("timeFrom", Json());
    (*p)["timeTo"] = row.value("timeTo", Json());
}

// Wants an exact match of the three ids, as saves have to name one definite class-section. Returns
// null when there is none.
const DemoClassSection* classSectionFor(int campusId, int classId, int sectionId)
{
    for (const DemoClassSection& cs : classSections())
        if (cs.campusId == campusId && cs.classId == classId && cs.sectionId == sectionId)
            return &cs;
    return nullptr;
}

// The class-section of a request's "classId", "sectionId" and "campusId"; the first of the
// class when no section is given.
const DemoClassSection* classSectionOf(const RecordedRequest& request)
{
    const int classId = queryInt(request, "classId");
    // A missing section arrives as -1, and anything not above 0 means "any section". The first
    // class-section with the right class and campus is then taken, in roster order.
    const int sectionId = queryInt(request, "sectionId", -1);
    const int campusId = queryInt(request, "campusId");
    for (const DemoClassSection& cs : classSections())
        if (cs.classId == classId && cs.campusId == campusId && (sectionId <= 0 || cs.sectionId == sectionId))
            return &cs;
    return nullptr;
}

}  // namespace

// Fills the shared state first and then registers the handlers, which capture the shared_ptr by
// value and so keep the state alive after this function returns. Calling it for another school
// gives that one a separate state.
void installAcademics(DemoSchool& school)
{
    auto state = std::make_shared<AcademicsState>();
    // Read once at installation. The seeded events and homework are set around this day and do not
    // move if the server keeps running past midnight.
    const QDate today = QDate::currentDate();
    // The three entries cover the cases the calendar has to show: one campus, every campus
    // (campusId 0) and several days. Only the last one has an "end".
    state->events = {
        {{"id", 1}, {"campusId", 1}, {"start", today.addDays(3).toString(Qt::ISODate).toStdString()},
         {"title", "Parent-teacher meeting"}, {"color", "#1e88e5"}, {"isHoliday", false}},
        {{"id", 2}, {"campusId", 0}, {"start", today.addDays(10).toString(Qt::ISODate).toStdString()},
         {"title", "Public holiday"}, {"color", "#e53935"}, {"isHoliday", true}},
        {{"id", 3}, {"campusId", 1}, {"start", today.addDays(5).toString(Qt::ISODate).toStdString()},
         {"end", today.addDays(7).toString(Qt::ISODate).toStdString()}, {"title", "Sports week"}, {"color", "green"},
         {"isHoliday", false}},
    };
    // One application is still open and one is decided, so the status filter has something to tell
    // apart from the start.
    state->studentLeaves = {
        {{"id", 1}, {"studentName", "Ayesha Khan"}, {"regNo", "GVS-2041"}, {"fromDate", monthStart(0).toStdString()},
         {"toDate", monthStart(0).toStdString()}, {"days", 1}, {"reason", "Fever"},
         {"appliedOn", QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate).toStdString()},
         {"status", "Pending"}, {"reviewComment", ""}},
        {{"id", 2}, {"studentName", "Bilal Hussain"}, {"regNo", "GVS-2038"}, {"fromDate", "2024-03-04"},
         {"toDate", "2024-03-06"}, {"days", 3}, {"reason", "Family wedding"}, {"appliedOn", "2024-03-01T09:15:00"},
         {"status", "Approved"}, {"reviewComment", "Approved by the class teacher."}},
    };
    state->ownLeaves = {{{"id", 1}, {"dateFrom", "2024-02-12"}, {"dateTo", "2024-02-13"},
                         {"description", "Medical appointment"}, {"status", true}, {"comments", "Get well soon."}}};
    state->examNames = {{{"id", 1}, {"name", "Mid Term"}}, {{"id", 2}, {"name", "Final Term"}}, {{"id", 3}, {"name", "Monthly Test"}}};
    for (Json held : heldList()) {
        // The rules are added here because heldList leaves them out. The ids come from that same
        // list, so heldDetail finds each of them.
        held["rules"] = heldDetail(held.value("id", 0))["rules"];
        state->helds.append(held);
    }
    // "id" and "code" are separate numbers that happen to agree in these three entries. Deleting
    // goes by "id".
    state->remarkCodes = {{{"id", 1}, {"code", 1}, {"remarks", "Excellent work, keep it up."}},
                          {{"id", 2}, {"code", 2}, {"remarks", "Good effort; more practice needed."}},
                          {{"id", 3}, {"code", 3}, {"remarks", "Needs attention in class."}}};
    state->homework = {{{"id", 1}, {"classSectionId", 102}, {"subjectId", 3}, {"campusName", "Main Campus"},
                        {"className", "Grade 1 - A"}, {"subject", "Mathematics"},
                        {"date", today.toString(Qt::ISODate).toStdString()},
                        {"dueDate", today.addDays(2).toString(Qt::ISODate).toStdString()},
                        {"description", "Exercise 4.2, questions 1 to 10."}}};

    // Attendance.
    route(school, "GET", "lookups/attendance-types", [](const RecordedRequest&) { return rows(studentTypes); });
    route(school, "GET", "lookups/staff-attendance-types", [](const RecordedRequest&) { return rows(staffTypes); });
    route(school, "POST", "attendance/scan", [](const RecordedRequest& request) {
        return FakeReply::json(200, scanAnswer(bodyOf(request)));
    });
    // Gives each student the saved type for the date, or a made-up default when none is saved.
    route(school, "GET", "attendance/class", [state](const RecordedRequest& request) {
        const QString date = queryText(request, "date");
        Json list = Json::array();
        for (const DemoStudent* s : studentsOf(queryInt(request, "classSectionId"))) {
            const auto saved = state->studentMarks.constFind({s->id, date});
            // Without a saved type, a student whose id divides by 5 has none (null) and the rest
            // are present: id 10 gives null, id 11 gives 1. The class summary below uses the same
            // rule, so change both together.
            const Json type = saved != state->studentMarks.constEnd() ? Json(*saved)
                                                                       : (s->id % 5 == 0 ? Json() : Json(1));
            list.push_back({{"admissionId", s->id}, {"registrationNo", s->registrationNo}, {"name", s->name},
                            {"fatherName", s->fatherName}, {"typeId", type}});
        }
        return rows(list);
    });
    route(school, "PUT", "attendance/class", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const QString date = QString::fromStdString(body.value("date", std::string()));
        // Overwrites the saved type of the listed students for this date and leaves others as they
        // are. An entry without "typeId" is saved as 0, which the class summary counts as no
        // attendance.
        for (const Json& entry : body.value("entries", Json::array()))
            state->studentMarks[{entry.value("admissionId", 0), date}] = entry.value("typeId", 0);
        return emptyReply();
    });
    route(school, "GET", "attendance/selected-classes", [state](const RecordedRequest& request) {
        const QString date = queryText(request, "date");
        Json list = Json::array();
        for (const DemoClassSection& cs : classSections()) {
            if (cs.campusId != queryInt(request, "campusId"))
                continue;
            // The fifth place takes whatever is not a type from 1 to 4, so the five counts add up
            // to the total.
            int counts[5] = {};  // present, absent, leave, late, none
            for (const DemoStudent* s : studentsOf(cs.id)) {
                // Same default as the class list, with 0 in place of null. Type 2 goes to
                // counts[1], while 0 or an unknown 7 goes to counts[4].
                const int type = state->studentMarks.value({s->id, date}, s->id % 5 == 0 ? 0 : 1);
                ++counts[type >= 1 && type <= 4 ? type - 1 : 4];
            }
            const int total = int(studentsOf(cs.id).size());
            list.push_back({{"id", cs.id}, {"className", className(cs.classId).toStdString()},
                            {"sectionName", sectionName(cs.sectionId).toStdString()}, {"total", total},
                            {"present", counts[0]}, {"absent", counts[1]}, {"leave", counts[2]}, {"late", counts[3]},
                            {"noAttendance", counts[4]}});
        }
        return rows(list);
    });
    route(school, "POST", "attendance/selected-classes", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const QString date = QString::fromStdString(body.value("date", std::string()));
        const int type = body.value("typeId", 0);
        // Gives one type to whole class-sections at once and also overwrites what was saved for
        // single students on that date.
        for (const Json& id : body.value("classSectionIds", Json::array()))
            for (const DemoStudent* s : studentsOf(id.get<int>()))
                state->studentMarks[{s->id, date}] = type;
        return emptyReply();
    });
    route(school, "GET", "attendance/staff", [state](const RecordedRequest& request) {
        const QString date = queryText(request, "date");
        Json list = Json::array();
        for (const DemoStaff& s : staffList()) {
            if (s.campusId != queryInt(request, "campusId"))
                continue;
            // Employee 4 is on leave by default, so the list shows more than one status before
            // anything is saved. A saved type replaces this, unless its id is not in staffTypes,
            // in which case the default stays.
            QString status = s.id == 4 ? QStringLiteral("Leave") : QStringLiteral("Present");
            const auto saved = state->staffMarks.constFind({s.id, date});
            if (saved != state->staffMarks.constEnd())
                for (const Json& type : staffTypes)
                    if (type.value("id", 0) == *saved)
                        status = QString::fromStdString(type.value("name", std::string()));
            list.push_back({{"id", s.id}, {"code", QString::number(s.id).toStdString()}, {"name", s.name},
                            {"designation", s.designation}, {"status", status.toStdString()}});
        }
        return rows(list);
    });
    route(school, "PUT", "attendance/staff", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const QString date = QString::fromStdString(body.value("date", std::string()));
        // One type applies to all the listed staff. Only staff attendance is written; being out on
        // short leave is tracked separately in outNow.
        for (const Json& id : body.value("staffIds", Json::array()))
            state->staffMarks[{id.get<int>(), date}] = body.value("typeId", 0);
        return emptyReply();
    });
    route(school, "GET", "attendance/short-leave/staff", [](const RecordedRequest& request) {
        Json list = Json::array();
        for (const DemoStaff& s : staffList())
            if (s.campusId == queryInt(request, "campusId"))
                list.push_back({{"id", s.id}, {"name", s.name}});
        return rows(list);
    });
    onAdminPrefix(school, "GET", "attendance/short-leave/", [state](const RecordedRequest& request) {
        // The id is the last part of the path. Text that is not a number becomes 0, finds no one
        // and ends in the 404 below.
        const DemoStaff* s = staffById(endpointParts(request).last().toInt());
        if (!s)
            return DemoSchool::error(404, QStringLiteral("No employee has this id."));
        return FakeReply::json(200, Json{{"name", s->name}, {"fatherName", "-"}, {"cnic", "35202-0000000-0"},
                                         {"address", campusName(s->campusId).toStdString()},
                                         {"designation", s->designation}, {"outToday", state->outNow.contains(s->id)}});
    });
    // Each save flips the staff member between out and in.
    onAdminPrefix(school, "POST", "attendance/short-leave/", [state](const RecordedRequest& request) {
        const DemoStaff* s = staffById(endpointParts(request).last().toInt());
        if (!s)
            return DemoSchool::error(404, QStringLiteral("No employee has this id."));
        // QSet::remove returns true only if the id was there, so this tests and clears in one
        // step. The first save answers "out", the second "in", the third "out" again.
        if (state->outNow.remove(s->id))
            return messageReply(QStringLiteral("Time in recorded."));
        state->outNow.insert(s->id);
        return messageReply(QStringLiteral("Time out recorded."));
    });

    // Calendar, holidays and leave applications.
    route(school, "GET", "schedules/events", [state](const RecordedRequest& request) {
        const int campus = queryInt(request, "campusId");
        Json list = Json::array();
        for (const Json& event : state->events)
            if (event.value("campusId", 0) == 0 || event.value("campusId", 0) == campus)
                list.push_back(event);
        return rows(list);
    });
    route(school, "POST", "schedules/events", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const int id = body.value("id", 0);
        // An id above 0 means an edit, and otherwise the next free id is taken. The event is built
        // anew from the body, so a field left out of an edit falls back to its default and does
        // not keep its old value. The request's "from" and "to" are stored as "start" and "end".
        Json event{{"id", id > 0 ? id : state->nextId++}, {"campusId", body.value("campusId", 0)},
                   {"start", body.value("from", "")}, {"title", body.value("title", "")},
                   {"color", body.value("color", "#1e88e5")}, {"isHoliday", body.value("isHoliday", false)}};
        // A multi-day entry keeps its last day.
        if (body.contains("to") && body["to"].is_string())
            event["end"] = body["to"];
        // Removing before adding makes one path serve both cases: a new id removes nothing, and an
        // edited event is replaced and not doubled.
        state->events.removeIf([&](const Json& e) { return e["id"] == event["id"]; });
        state->events.append(event);
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "schedules/events/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        // An id that is not in the list removes nothing and still gets the normal reply, so
        // deleting twice is harmless.
        state->events.removeIf([&](const Json& e) { return e.value("id", 0) == id; });
        return emptyReply();
    });
    route(school, "GET", "schedules/holiday", [](const RecordedRequest&) {
        return FakeReply::json(200, Json{{"session", "2024-2025"}});
    });
    // Only acknowledges the request; the events list stays as it is.
    route(school, "POST", "schedules/holiday", [](const RecordedRequest&) { return messageReply(QStringLiteral("Holidays saved.")); });
    route(school, "GET", "student-leaves", [state](const RecordedRequest& request) {
        const std::string status = queryText(request, "status").toStdString();
        Json list = Json::array();
        for (const Json& leave : state->studentLeaves)
            if (status.empty() || status == "All" || leave["status"] == status)
                list.push_back(leave);
        return rows(list);
    });
    // A decision is kept: the list shows it with its comment.
    onAdminPrefix(school, "POST", "student-leaves/", [state](const RecordedRequest& request) {
        const QStringList parts = endpointParts(request);
        // The path ends in one more part after the id, so the id is the second from last. With
        // fewer than two parts it becomes 0, which no application has, and the answer is the 404.
        const int id = parts.size() >= 2 ? parts.at(parts.size() - 2).toInt() : 0;
        const Json body = bodyOf(request);
        for (Json& leave : state->studentLeaves)
            if (leave.value("id", 0) == id) {
                // Without "approve" in the body the decision is a rejection. An application that
                // was already decided can be decided again, and the last answer stands.
                leave["status"] = body.value("approve", false) ? "Approved" : "Rejected";
                leave["reviewComment"] = body.value("comment", "");
                return emptyReply();
            }
        return DemoSchool::error(404, QStringLiteral("No leave application has this id."));
    });
    // The office user's account is linked to an employee; applications are kept, undecided.
    route(school, "GET", "teacher/applications", [state](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& application : state->ownLeaves)
            list.push_back(application);
        return FakeReply::json(200, Json{{"linked", true}, {"items", list}});
    });
    route(school, "POST", "teacher/applications", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // A null status marks the application as undecided. No route here decides these, so a new
        // one stays that way.
        state->ownLeaves.append(Json{{"id", state->nextId++}, {"dateFrom", body.value("dateFrom", "")},
                                     {"dateTo", body.value("dateTo", "")}, {"description", body.value("description", "")},
                                     {"status", nullptr}, {"comments", ""}});
        return emptyReply();
    });

    // Exams held, exam names, date sheets, remark codes.
    route(school, "GET", "exams", [state](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& exam : state->examNames)
            list.push_back(exam);
        // This answer has its list under "exams" and not under "items", so rows() does not fit.
        return FakeReply::json(200, Json{{"exams", list}});
    });
    route(school, "POST", "exams/names", [state](const RecordedRequest& request) {
        // A name added here can be used at once for an exam held, since applyHeld looks names up
        // in this list.
        state->examNames.append(Json{{"id", state->nextId++}, {"name", bodyOf(request).value("examName", "")}});
        return emptyReply();
    });
    route(school, "GET", "exams/held-list", [state](const RecordedRequest& request) {
        Json list = Json::array();
        for (const Json& held : state->helds)
            if (heldAtCampus(held, queryInt(request, "campusId")))
                list.push_back(held);
        return rows(list);
    });
    route(school, "GET", "exams/held-months", [state](const RecordedRequest& request) {
        Json list = Json::array();
        // Gives the months in which one exam was held. The id is that of the exam held, not of the
        // exam name, and the label comes from monthName.
        for (const Json& held : state->helds)
            if (held.value("examId", 0) == queryInt(request, "examId") && heldAtCampus(held, queryInt(request, "campusId")))
                list.push_back({{"id", held["id"]}, {"name", monthName(held.value("entryDate", "")).toStdString()}});
        return rows(list);
    });
    route(school, "GET", "lookups/subjects", [](const RecordedRequest& request) {
        Json list = Json::array();
        // Takes the subjects from the computed date sheet, so the rule that classes below 4 have
        // core subjects only applies here as well.
        for (const Json& line : datesheet(queryInt(request, "classId")))
            list.push_back({{"subjectId", line["subjectId"]}, {"name", line["subject"]}});
        return rows(list);
    });
    route(school, "POST", "exams/held", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // The id and campus are set before applyHeld, which does not touch them. As campusId is
        // always stored here, an exam created this way shows at its own campus and not at all of
        // them.
        Json held{{"id", state->nextId++}, {"campusId", body.value("campusId", 0)}};
        applyHeld(held, body, state->examNames);
        state->helds.append(held);
        return emptyReply();
    });
    onAdminPrefix(school, "GET", "exams/held/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        // Reads the stored exams, so edits show. The entry date goes out as "month", the same key
        // a later PUT reads it from.
        for (const Json& held : state->helds)
            if (held.value("id", 0) == id)
                return FakeReply::json(200, Json{{"id", id}, {"examId", held["examId"]}, {"month", held["entryDate"]},
                                                 {"rules", held.value("rules", Json::object())}});
        return DemoSchool::error(404, QStringLiteral("That exam could not be found."));
    });
    onAdminPrefix(school, "PUT", "exams/held/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        // An unknown id changes nothing and gets the same reply as a successful edit.
        for (Json& held : state->helds)
            if (held.value("id", 0) == id)
                applyHeld(held, bodyOf(request), state->examNames);
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "exams/held/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        // Marks, remarks and date sheets saved under this exam stay in the state. They cannot turn
        // up under a later exam, because ids are not used twice.
        state->helds.removeIf([&](const Json& h) { return h.value("id", 0) == id; });
        return emptyReply();
    });
    route(school, "GET", "exams/datesheet", [state](const RecordedRequest& request) {
        const QString key = datesheetKey(queryInt(request, "examHeldId"), queryInt(request, "classId"),
                                         queryInt(request, "sectionId"), queryInt(request, "campusId"));
        // Returns the saved sheet for exactly this exam, class, section and campus, or else the
        // computed one for the class.
        return rows(state->datesheets.value(key, datesheet(queryInt(request, "classId"))));
    });
    route(school, "PUT", "exams/datesheet", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const int classId = body.value("classId", 0);
        Json saved = Json::array();
        for (const Json& entry : body.value("entries", Json::array())) {
            // Starts from a copy of the entry, so dates, times and other fields are kept as sent.
            // Id and subject name are then set by the server's own rules.
            Json line = entry;
            const int subjectId = entry.value("subjectId", 0);
            line["id"] = classId * 100 + subjectId;
            // Looks the name up among the class's computed lines. A subject that is not on them
            // keeps whatever "subject" the entry brought, if any.
            for (const Json& known : datesheet(classId))
                if (known["subjectId"] == subjectId)
                    line["subject"] = known["subject"];
            saved.push_back(line);
        }
        // Replaces the earlier sheet as a whole, so a line missing from the request is gone
        // afterwards.
        state->datesheets.insert(datesheetKey(body.value("examHeldId", 0), classId, body.value("sectionId", 0),
                                              body.value("campusId", 0)),
                                 saved);
        return messageReply(QStringLiteral("Date sheet saved."));
    });
    onAdminPrefix(school, "DELETE", "exams/datesheet/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        for (Json& lines : state->datesheets)
            for (Json& line : lines)
                if (line.value("id", 0) == id)
                    line["id"] = 0;
        return emptyReply();
    });
    route(school, "GET", "exams/remark-config", [state](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& code : state->remarkCodes)
            list.push_back(code);
        return rows(list);
    });
    route(school, "POST", "exams/remark-config", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // Text of nothing but spaces counts as empty, though the text is stored untrimmed
        // otherwise. The test also ensures that body["remarks"] below exists, which the const
        // operator[] needs.
        if (QString::fromStdString(body.value("remarks", "")).trimmed().isEmpty())
            return FakeReply::json(422, Json{{"errors", {{"remarks", Json::array({"This field is required"})}}}});
        state->remarkCodes.append(Json{{"id", state->nextId++}, {"code", body.value("code", 0)}, {"remarks", body["remarks"]}});
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "exams/remark-config/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        state->remarkCodes.removeIf([&](const Json& c) { return c.value("id", 0) == id; });
        return emptyReply();
    });
    route(school, "GET", "lookups/remark-presets", [](const RecordedRequest&) {
        return rows(Json::array({{{"id", 1}, {"text", "Excellent"}}, {{"id", 2}, {"text", "Very Good"}},
                                 {{"id", 3}, {"text", "Good"}}, {{"id", 4}, {"text", "Fair"}},
                                 {{"id", 5}, {"text", "Needs Improvement"}}}));
    });
    route(school, "GET", "exams/result-missing", [](const RecordedRequest& request) {
        // Every third student of the class has no marks yet.
        Json list = Json::array();
        for (const DemoStudent& s : studentList()) {
            // Matches by class and campus and not by section, so the answer spans the sections of
            // the class. The label names the section of each student.
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (cs && cs->classId == queryInt(request, "classId") && cs->campusId == queryInt(request, "campusId")
                && s.id % 3 == 0)
                list.push_back({{"registrationNo", s.registrationNo}, {"studentName", s.name},
                                {"campusName", campusName(cs->campusId).toStdString()},
                                {"className", classLabel(*cs).toStdString()}});
        }
        return rows(list);
    });

    // Results.
    route(school, "GET", "results/student", [state](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo").trimmed());
        if (!s)
            return DemoSchool::error(404, QStringLiteral("No student has this registration number."));
        // An exam id that was never created is no error: the answer then holds the computed marks.
        return FakeReply::json(200, studentResult(*state, queryInt(request, "examHeldId"), *s));
    });
    route(school, "PUT", "results/student", [state](const RecordedRequest& request) {
        // Marks and remarks are saved independently: a body with only one of them leaves the other
        // as it was. For admission 7, a resultId of 73 saves the mark for subject 3.
        const Json body = bodyOf(request);
        const int held = body.value("examHeldId", 0);
        const int admissionId = body.value("admissionId", 0);
        // A result id is the admission id times ten plus the subject id.
        for (const Json& entry : body.value("marks", Json::array()))
            keepMark(*state, held, admissionId, entry.value("resultId", 0) - admissionId * 10, entry);
        if (body.contains("remarks") && body["remarks"].is_object())
            keepRemarks(*state, held, admissionId, body["remarks"]);
        return messageReply(QStringLiteral("Result saved."));
    });
    route(school, "GET", "results/marks", [state](const RecordedRequest& request) {
        return FakeReply::json(200, marksSheet(*state, queryInt(request, "examHeldId"), queryInt(request, "classSectionId"),
                                               queryInt(request, "subjectId")));
    });
    route(school, "PUT", "results/marks", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // Exam and subject come from the body and hold for all entries, while each entry brings
        // its own student and mark.
        for (const Json& entry : body.value("entries", Json::array()))
            keepMark(*state, body.value("examHeldId", 0), entry.value("admissionId", 0), body.value("subjectId", 0), entry);
        return messageReply(QStringLiteral("Marks saved."));
    });
    route(school, "DELETE", "results/marks", [state](const RecordedRequest& request) {
        // Stores an empty mark and does not remove the entry. Without an entry markOf would fall
        // back to the computed number, and the deleted mark would seem to come back.
        state->marks[markKey(queryInt(request, "examHeldId"), queryInt(request, "admissionId"),
                             queryInt(request, "subjectId"))] = Json{{"absent", false}, {"marks", nullptr}};
        return emptyReply();
    });
    route(school, "GET", "results/remarks", [state](const RecordedRequest& request) {
        return rows(remarksSheet(*state, queryInt(request, "examHeldId"), queryInt(request, "classSectionId")));
    });
    route(school, "PUT", "results/remarks", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // The entry itself is passed as the remark fields, which is why keepRemarks has to pass
        // over "admissionId".
        for (const Json& entry : body.value("entries", Json::array()))
            keepRemarks(*state, body.value("examHeldId", 0), entry.value("admissionId", 0), entry);
        return messageReply(QStringLiteral("Remarks saved."));
    });

    // Homework and complaints.
    route(school, "GET", "homework", [state](const RecordedRequest& request) {
        const int classSectionId = queryInt(request, "classSectionId");
        const int subjectId = queryInt(request, "subjectId");
        QList<Json> list;
        // Needs both ids in every stored entry, as the const operator[] must not meet a missing
        // key.
        for (const Json& h : state->homework)
            if (h["classSectionId"] == classSectionId && h["subjectId"] == subjectId)
                list.append(h);
        return FakeReply::json(200, pageOf(request, list));
    });
    route(school, "POST", "homework", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // The class-section must exist because campus and class names are taken from it. An
        // unknown subject is accepted and gives an empty name.
        const DemoClassSection* cs = classSection(body.value("classSectionId", 0));
        if (!cs)
            return FakeReply::json(422, Json{{"errors", {{"classSectionId", Json::array({"Choose a class."})}}}});
        QString subject;
        for (const DemoSubject& s : subjects())
            if (s.id == body.value("subjectId", 0))
                subject = QString::fromUtf8(s.name);
        Json homework{{"id", state->nextId++}, {"campusName", campusName(cs->campusId).toStdString()},
                      {"className", classLabel(*cs).toStdString()}, {"subject", subject.toStdString()}};
        // Adds the body last, so its keys win over those set above. It is also the only thing that
        // brings classSectionId and subjectId into the entry, and the homework lists filter on
        // both.
        homework.update(body);
        state->homework.append(homework);
        return FakeReply::json(200, Json{{"id", homework["id"]}});
    });
    onAdminPrefix(school, "PUT", "homework/", [state](const RecordedRequest& request) {
        // The path is "homework/<id>", so part 1 is the id. If it is missing, value(1) gives an
        // empty string and toInt() 0, and nothing is changed.
        const int id = endpointParts(request).value(1).toInt();
        // Merges the body into the entry, so fields that are not sent keep their values. The class
        // and subject names are not worked out again from new ids.
        for (Json& h : state->homework)
            if (h.value("id", 0) == id)
                h.update(bodyOf(request));
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "homework/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).value(1).toInt();
        state->homework.removeIf([&](const Json& h) { return h.value("id", 0) == id; });
        return emptyReply();
    });
    onAdminPrefix(school, "POST", "homework/", [](const RecordedRequest&) { return emptyReply(); });  // attachments
    // Same filter as the homework list, but the answer has all matches at once and does not go
    // through pageOf.
    route(school, "GET", "homework/evaluate", [state](const RecordedRequest& request) {
        Json list = Json::array();
        for (const Json& h : state->homework)
            if (h["classSectionId"] == queryInt(request, "classSectionId") && h["subjectId"] == queryInt(request, "subjectId"))
                list.push_back(h);
        return rows(list);
    });
    route(school, "GET", "complaints/student", [](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo"));
        if (!s)
            return DemoSchool::error(404, QStringLiteral("No student has this registration number."));
        const DemoClassSection* cs = classSection(s->classSectionId);
        return FakeReply::json(200, Json{{"registrationNo", s->registrationNo}, {"name", s->name},
                                         {"fatherName", s->fatherName}, {"className", className(cs->classId).toStdString()},
                                         {"section", sectionName(cs->sectionId).toStdString()},
                                         {"campus", campusName(cs->campusId).toStdString()}, {"address", s->address}});
    });
    // Checks that the student exists and acknowledges; the complaint itself is not stored.
    route(school, "POST", "complaints", [](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        if (!studentByRegNo(QString::fromStdString(body.value("registrationNo", ""))))
            return FakeReply::json(422, Json{{"errors", {{"registrationNo", Json::array({"No student has this registration number."})}}}});
        return emptyReply();
    });

    // Timetable: assignments, periods and configurations are kept.
    auto timetable = std::make_shared<DemoTimetable>();
    // Has to run before the first timetable request, so that the first class-section already shows
    // saved periods.
    seedTimetable(*timetable);
    route(school, "GET", "timetable/class-teachers", [timetable](const RecordedRequest& request) {
        Json list = Json::array();
        for (const DemoClassSection& cs : classSections()) {
            if (cs.classId != queryInt(request, "classId") || cs.campusId != queryInt(request, "campusId"))
                continue;
            const int staff = timetable->classTeacher(cs);
            list.push_back({{"classSectionId", cs.id}, {"sectionName", sectionName(cs.sectionId).toStdString()},
                            {"staffId", staff}, {"teacher", staffName(staff).toStdString()}});
        }
        return rows(list);
    });
    onAdminPrefix(school, "PUT", "timetable/class-teachers/", [timetable](const RecordedRequest& request) {
        // The path is "timetable/class-teachers/<id>", so the class-section id is part 2. A body
        // without "staffId" stores 0, and the list then shows an empty teacher name.
        timetable->classTeachers.insert(endpointParts(request).value(2).toInt(), bodyOf(request).value("staffId", 0));
        return emptyReply();
    });
    route(school, "GET", "timetable/staff", [](const RecordedRequest& request) {
        Json list = Json::array();
        for (const DemoStaff& s : staffList())
            if (s.campusId == queryInt(request, "campusId"))
                list.push_back({{"id", s.id}, {"name", s.name}});
        return rows(list);
    });
    route(school, "GET", "timetable/teaching-subjects", [timetable](const RecordedRequest& request) {
        // A class that does not exist at the campus gives an empty list and not an error; the
        // manual timetable below does the same.
        const DemoClassSection* cs = classSectionOf(request);
        return rows(cs ? teachingSubjects(*timetable, *cs) : Json::array());
    });
    route(school, "PUT", "timetable/teaching-subjects", [timetable](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // The assignment affects subject rows and later proposals, but not the staffId inside
        // periods already saved. An unknown class-section is passed over and gets the same reply.
        if (const DemoClassSection* cs = classSectionFor(body.value("campusId", 0), body.value("classId", 0), body.value("sectionId", 0)))
            timetable->subjectTeachers.insert({cs->id, body.value("subjectId", 0)}, body.value("staffId", 0));
        return emptyReply();
    });
    route(school, "GET", "timetable/manual", [timetable](const RecordedRequest& request) {
        const DemoClassSection* cs = classSectionOf(request);
        return rows(cs ? manualTimetable(*timetable, *cs) : Json::array());
    });
    route(school, "PUT", "timetable/manual", [timetable](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // Found before any row is stored, so an unknown class-section saves nothing at all.
        const DemoClassSection* cs = classSectionFor(body.value("campusId", 0), body.value("classId", 0), body.value("sectionId", 0));
        if (!cs)
            return DemoSchool::error(422, QStringLiteral("No such class-section."));
        // Each row sent is kept, even one with a blank number and times. Rows without a period
        // have id 0, so keepPeriod creates one for them.
        for (const Json& row : body.value("rows", Json::array()))
            keepPeriod(*timetable, cs->id, row.value("id", 0), row);
        return messageReply(QStringLiteral("Timetable saved."));
    });
    route(school, "GET", "timetable/saved", [timetable](const RecordedRequest&) { return rows(savedPeriods(*timetable)); });
    onAdminPrefix(school, "DELETE", "timetable/", [timetable](const RecordedRequest& request) {
        // The path is "timetable/<id>", so the period id is part 1. After this the subject appears
        // in the manual timetable with id 0 again, unless another period is saved for it.
        timetable->periods.remove(endpointParts(request).value(1).toInt());
        return emptyReply();
    });
    route(school, "GET", "timetable/config", [timetable](const RecordedRequest& request) {
        return FakeReply::json(200, timetable->config(queryInt(request, "campusId")));
    });
    route(school, "PUT", "timetable/config", [timetable](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        timetable->configs.insert(body.value("campusId", 0), body);
        return emptyReply();
    });
    route(school, "POST", "timetable/auto-preview", [timetable](const RecordedRequest& request) {
        return rows(autoProposal(*timetable, bodyOf(request)));
    });
    route(school, "POST", "timetable/auto-save", [timetable](const RecordedRequest& request) {
        // value() returns its own copy of the rows, and the loop keeps that copy alive, so it does
        // not matter that the parsed body is gone by then.
        for (const Json& row : bodyOf(request).value("rows", Json::array())) {
            // Breaks have a null subjectId and are not stored. The lessons after them keep the
            // period numbers and times that make room for the break.
            if (!row.value("subjectId", Json()).is_number())
                continue;
            // Id 0 makes keepPeriod go by class-section and subject, so accepting a proposal
            // overwrites the periods those subjects already have. Subjects that are not in the
            // rows keep theirs.
            if (const DemoClassSection* cs = classSectionFor(row.value("campusId", 0), row.value("classId", 0), row.value("sectionId", 0)))
                keepPeriod(*timetable, cs->id, 0, row);
        }
        return messageReply(QStringLiteral("Timetable saved."));
    });
}

}  // namespace zorvane::demo
