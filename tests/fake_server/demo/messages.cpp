// Text messages: the students, staff and public pages, attendance, results, date sheets,
// issued and received fees, complaints, history and subscriptions. (Notices are in finance.cpp.)
#include "record_store.h"
#include "roster.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>

namespace zorvane::demo {

namespace {

// A student of the school as the message pages list them.
struct Pupil {
    // Also the seed for the demo's made-up values: attendance ids, marks and payment days are
    // computed from it, so the same student gets the same figures on each request.
    int id;
    int campusId;
    int classId;
    int sectionId;
    // Borrowed from the student list, as are name and mobile; that text must outlive this record.
    // className is a QString because it is put together here.
    const char* regNo;
    const char* name;
    QString className;
    const char* mobile;
};

// The students on the rolls (expelled ones get no messages).
const QList<Pupil>& pupils()
{
    // Built once, on the first call, and never changed afterwards. That is why other functions may
    // hand out pointers to its elements, and also why a later change to the student list would not
    // show up here.
    static const QList<Pupil> list = [] {
        QList<Pupil> out;
        for (const DemoStudent& s : studentList()) {
            // A student whose class section is unknown is left out, because the campus, class and
            // section are read through this pointer.
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (!cs || s.expelled)
                continue;
            out.append({s.id, cs->campusId, cs->classId, cs->sectionId, s.registrationNo, s.name,
                        className(cs->classId) + u' ' + sectionName(cs->sectionId), s.mobile});
        }
        return out;
    }();
    return list;
}

// The defaults are what a student has until a subscription is saved: everything on except
// issuedFee. The save handler fills the fields by position, so their order matters there.
struct Subscription {
    bool attendance = true;
    bool result = true;
    bool receiveFee = true;
    bool issuedFee = false;
};

// The state shared by the message handlers: sent messages, public contacts and the saved
// subscriptions by student id. A student without an entry in subscriptions has the defaults.
struct Outbox {
    std::shared_ptr<RecordStore> history;
    std::shared_ptr<RecordStore> contacts;
    QHash<qint64, Subscription> subscriptions;
};

// The students of a campus, class and section; -1 or a missing key takes all.
QList<const Pupil*> pupilsOf(const RecordedRequest& request)
{
    const auto campus = queryId(request, "campusId");
    // A missing class or section becomes -1, and the tests below filter only on values above zero,
    // so 0 also takes all.
    const qint64 classId = queryId(request, "classId").value_or(-1);
    const qint64 sectionId = queryId(request, "sectionId").value_or(-1);
    QList<const Pupil*> found;
    for (const Pupil& p : pupils()) {
        if ((campus && *campus != p.campusId) || (classId > 0 && classId != p.classId)
            || (sectionId > 0 && sectionId != p.sectionId))
            continue;
        found.append(&p);
    }
    return found;
}

// Finds a student by registration number, ignoring case and outer spaces, and returns null when
// there is none. The pointer refers to the static list, so the caller must not delete it.
const Pupil* pupilByRegNo(const QString& regNo)
{
    for (const Pupil& p : pupils())
        if (regNo.trimmed().compare(QLatin1String(p.regNo), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The common part of most student rows. Each call makes a new object, so handlers can add their
// own keys to it without changing the student.
Json pupilRow(const Pupil& p)
{
    // The message pages read the same values under these names too.
    return Json{{"studentId", p.id},      {"regNo", p.regNo},          {"name", p.name},
                {"className", p.className.toStdString()}, {"mobile", p.mobile},
                {"registrationNo", p.regNo}, {"studentName", p.name}, {"mobileno", p.mobile}};
}

// Queues one message per recipient into the history and answers how many went out.
FakeReply queue(Outbox& outbox, const QList<std::pair<QString, QString>>& recipients, const QString& text, const QString& kind)
{
    // Checked before anything is stored, so a refused request leaves the history as it was.
    // Callers drop recipients they cannot find, so a request naming only unknown students ends
    // here too, while a mixed one goes out to the known ones.
    if (recipients.isEmpty())
        return DemoSchool::error(400, QStringLiteral("Choose at least one recipient."));
    // Taken once so that the whole batch shares one time. The ISO form puts the date in the first
    // ten characters, which the history's date filter relies on.
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    // One record per list entry, with no merging: a student named twice gets two records, and the
    // reply counts both.
    for (const auto& [name, mobile] : recipients)
        outbox.history->add(Json{{"date", now},
                                 {"name", name.toStdString()},
                                 // The sent messages page reads the name under this key too.
                                 {"studentName", name.toStdString()},
                                 {"mobile", mobile.toStdString()},
                                 {"kind", kind.toStdString()},
                                 {"message", text.toStdString()},
                                 {"status", "Queued"}});
    return message(QStringLiteral("%1 message(s) queued for sending.").arg(recipients.size()));
}

// Turns registration numbers into name and mobile pairs, skipping entries that are not strings or
// match no student. The lookup ignores case but the test against except does not: it compares the
// stored number, so the caller must supply the set in the stored spelling.
QList<std::pair<QString, QString>> byRegNos(const Json& list, const QSet<QString>& except = {})
{
    QList<std::pair<QString, QString>> recipients;
    for (const Json& regNo : list)
        if (regNo.is_string())
            if (const Pupil* p = pupilByRegNo(QString::fromStdString(regNo.get<std::string>())))
                if (!except.contains(QLatin1String(p->regNo)))
                    recipients.append({QString::fromLatin1(p->name), QString::fromLatin1(p->mobile)});
    return recipients;
}

// Reads a text value, giving an empty string when the key is missing or holds another type. Asking
// value() for a string directly would throw on a number. The body itself must be an object, since
// value() throws on anything else.
QString textOf(const Json& body, const char* key)
{
    const Json value = body.value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

// Registers the message handlers on the school. Most GET handlers build their rows from the
// student list and the query, and the sending POST handlers turn ids or registration numbers into
// recipients and pass them to queue(), whose records then appear in the history.
void installMessages(DemoSchool& school)
{
    // Each handler that needs the outbox captures its own copy of this pointer, so the outbox
    // outlives this function and all of them see the same data.
    auto outbox = std::make_shared<Outbox>();
    // Starts the history with one message dated a day before start-up, so the sent messages page
    // has something to show before anything is sent.
    outbox->history = std::make_shared<RecordStore>(
        QList<Json>{{{"date", QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate).toStdString()},
                     {"name", "Ayesha Khan"},
                     {"studentName", "Ayesha Khan"},
                     {"mobile", "0300-5550101"},
                     {"kind", "Attendance"},
                     {"message", "Ayesha Khan was absent today."},
                     {"status", "Delivered"}}},
        QList<const char*>{"name", "mobile", "message"});
    // The group texts matter: the contact list compares its groupType filter with them exactly,
    // including case.
    outbox->contacts = std::make_shared<RecordStore>(
        QList<Json>{{{"name", "City Stationers"}, {"mobileNo", "0321-7654321"}, {"address", "Mall Road"}, {"group", "Vendors"},
                     {"remark", ""}},
                    {{"name", "Rescue 1122"}, {"mobileNo", "1122"}, {"address", ""}, {"group", "Emergency"}, {"remark", ""}}},
        QList<const char*>{"name"}, QList<const char*>{"name", "mobileNo"});

    school.onAdmin("GET", "messages/students", [](const RecordedRequest& request) {
        const QString regNo = request.queryValue("regNo").value_or(QString()).trimmed();
        const QString mobile = request.queryValue("mobile").value_or(QString()).trimmed();
        QList<Json> rows;
        for (const Pupil* p : pupilsOf(request)) {
            // Both filters match any part of the value and an empty one lets everything through.
            // They run before pageOf, so pages are cut from the filtered rows.
            if ((!regNo.isEmpty() && !QString::fromLatin1(p->regNo).contains(regNo, Qt::CaseInsensitive))
                || (!mobile.isEmpty() && !QString::fromLatin1(p->mobile).contains(mobile)))
                continue;
            rows.append(pupilRow(*p));
        }
        return ok(pageOf(rows, request));
    });
    school.onAdmin("POST", "messages/by-student", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // The trimmed text is used only for this test; the message is queued with its spaces as
        // typed. The test comes first, so a blank message is reported even when no recipient was
        // chosen.
        if (textOf(*body, "message").trimmed().isEmpty())
            return fieldError(QStringLiteral("message"), QStringLiteral("Write the message."));
        return queue(*outbox, byRegNos(body->value("regNos", Json::array())), textOf(*body, "message"),
                     QStringLiteral("Students"));
    });
    school.onAdmin("GET", "messages/history", [outbox](const RecordedRequest& request) {
        const QString from = request.queryValue("fromDate").value_or(QString());
        const QString to = request.queryValue("toDate").value_or(QString());
        QList<Json> rows;
        for (const Json& m : outbox->history->matching(request.queryValue("search").value_or(QString()))) {
            // Only the yyyy-MM-dd part is compared. In that form text order is date order, and
            // both bounds are inclusive: with the time left on, a message sent at 08:05 on the
            // last day would sort after toDate and be lost.
            const QString day = QString::fromStdString(m.value("date", std::string())).left(10);
            if ((from.isEmpty() || day >= from) && (to.isEmpty() || day <= to))
                rows.prepend(m);  // newest first
        }
        return ok(pageOf(rows, request));
    });

    school.onAdmin("GET", "messages/attendance", [](const RecordedRequest& request) {
        QList<Json> rows;
        // Counts positions in the filtered list, not ids: seven students give the ones at 0, 3 and
        // 6. A different filter can therefore mark different students absent.
        int n = 0;
        for (const Pupil* p : pupilsOf(request)) {
            if (n++ % 3 != 0)
                continue;  // every third student is absent in the demo
            Json row = pupilRow(*p);
            // The id is the student id plus 9000, so student 12 gets 9012. The POST handler below
            // finds the student by the same sum, so change both together.
            row["attendanceId"] = 9000 + p->id;
            row["status"] = "Absent";
            row["attendanceType"] = "Absent";
            row["attendanceDate"] = QDateTime(QDate::currentDate(), QTime(8, 5)).toString(Qt::ISODate).toStdString();
            rows.append(row);
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "messages/attendance", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        QList<std::pair<QString, QString>> recipients;
        // Ids that are not integers or match no student are skipped. The type is tested before
        // get, which would throw on a string. The lookup covers the whole student list, not just
        // the rows the GET handler marked absent.
        for (const Json& id : body->value("attendanceIds", Json::array()))
            for (const Pupil& p : pupils())
                if (id.is_number_integer() && id.get<qint64>() == 9000 + p.id)
                    recipients.append({QString::fromLatin1(p.name), QString::fromLatin1(p.mobile)});
        return queue(*outbox, recipients, QStringLiteral("Your child was absent today."), QStringLiteral("Attendance"));
    });

    school.onAdmin("GET", "messages/result-table", [](const RecordedRequest& request) {
        // Only the exact text true switches the column on; a missing key or a value such as 1
        // leaves it off.
        const bool positions = request.queryValue("showPosition") == QStringLiteral("true");
        // Rows are plain arrays matched to these headings by position, so a new column must go in
        // the same place in both.
        Json columns = Json::array({"Reg. No.", "Name", "English", "Mathematics", "Science", "Total", "%"});
        if (positions)
            columns.push_back("Position");
        Json rows = Json::array();
        int position = 1;
        for (const Pupil* p : pupilsOf(request)) {
            // Marks are computed from the id, so they stay the same between requests. The
            // remainders keep English within 60 to 97, maths within 55 to 98 and science within 58
            // to 97. Student 5 gets 95, 66 and 83.
            const int english = 60 + (p->id * 7) % 38;
            const int maths = 55 + (p->id * 11) % 44;
            const int science = 58 + (p->id * 5) % 40;
            const int total = english + maths + science;
            // The last value is the average of the three marks, rounded to one decimal by scaling
            // by ten: a total of 244 gives 81.333, then 813, then 81.3. Dividing by 3.0 avoids
            // integer division.
            Json row = Json::array({p->regNo, p->name, english, maths, science, total, std::round(total / 3.0 * 10) / 10});
            if (positions)
                row.push_back(position++);
            rows.push_back(row);
        }
        return ok(Json{{"columns", columns}, {"rows", rows}});
    });
    school.onAdmin("POST", "messages/result", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        return queue(*outbox, byRegNos(body->value("regNos", Json::array())), QStringLiteral("The result card is ready."),
                     QStringLiteral("Result"));
    });

    school.onAdmin("GET", "messages/issued-fee", [](const RecordedRequest& request) {
        QList<Json> rows;
        for (const Pupil* p : pupilsOf(request)) {
            Json row = pupilRow(*p);
            row["month"] = request.queryValue("month").value_or(QString()).toStdString();
            // The fee rises by 500 with each class id, so class 3 pays 11000. The received-fee
            // rows use the same formula, which keeps the two pages in agreement.
            row["amount"] = 9500.0 + p->classId * 500.0;
            row["dueDate"] = QDate::currentDate().addDays(10).toString(Qt::ISODate).toStdString();
            // Adding -01 turns a month given as yyyy-MM into the date of its first day.
            row["forMonth"] = (request.queryValue("month").value_or(QString()) + QStringLiteral("-01")).toStdString();
            // Copies the value just set, so it has to come after amount.
            row["total"] = row["amount"];
            rows.append(row);
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "messages/issued-fee", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        return queue(*outbox, byRegNos(body->value("regNos", Json::array())), QStringLiteral("The fee slip has been issued."),
                     QStringLiteral("Issued fee"));
    });
    school.onAdmin("GET", "messages/datesheet", [](const RecordedRequest& request) {
        QList<Json> rows;
        // The filter decides only whether there is a date sheet at all; when at least one student
        // matches, the same three subjects are returned. The exams fall on consecutive days, 7, 8
        // and 9 days from today.
        if (!pupilsOf(request).isEmpty()) {
            const QDate first = QDate::currentDate().addDays(7);
            const char* subjects[] = {"English", "Mathematics", "Science"};
            for (int i = 0; i < 3; ++i)
                rows.append(Json{{"subjectName", subjects[i]},
                                 {"examDate", first.addDays(i).toString(Qt::ISODate).toStdString()},
                                 {"timeFrom", "09:00 AM"},
                                 {"toTime", "12:00 PM"}});
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "messages/datesheet", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Trimmed and upper-cased because byRegNos looks numbers up in this set exactly: " a-1
        // ,b-2" becomes A-1 and B-2. Empty parts between commas are dropped.
        QSet<QString> excluded;
        // A comma-separated text of registration numbers.
        for (const QString& regNo : textOf(*body, "excludeRegNos").split(u',', Qt::SkipEmptyParts))
            excluded.insert(regNo.trimmed().toUpper());
        // Collects the whole class, across campuses and sections, then lets byRegNos take out the
        // excluded numbers. A missing classId counts as 0. If nobody is left, queue() answers with
        // its error.
        Json everyone = Json::array();
        for (const Pupil& p : pupils())
            if (p.classId == body->value("classId", qint64(0)))
                everyone.push_back(p.regNo);
        return queue(*outbox, byRegNos(everyone, excluded), QStringLiteral("The date sheet has been published."),
                     QStringLiteral("Date sheet"));
    });
    school.onAdmin("GET", "messages/received-fee", [](const RecordedRequest& request) {
        QList<Json> rows;
        for (const Pupil* p : pupilsOf(request)) {
            // Only students with an even id have paid in the demo.
            if (p->id % 2)
                continue;
            Json row = pupilRow(*p);
            row["amount"] = 9500.0 + p->classId * 500.0;
            // The minus applies before the remainder, and C++ keeps the sign, so the offset runs
            // from 0 to -6. Student 10 gives -10 % 7 = -3, three days ago.
            row["receivedOn"] = QDate::currentDate().addDays(-p->id % 7).toString(Qt::ISODate).toStdString();
            // The received-fee page reads these.
            row["mobileNo"] = p->mobile;
            row["received"] = row["amount"];
            row["forMonth"] = (request.queryValue("month").value_or(QString()) + QStringLiteral("-01")).toStdString();
            // Uses the same day offset as receivedOn so the two dates agree. The hour also comes
            // from the id: student 10 gives 9 + 4, so 13:15.
            row["entryDate"] = QDateTime(QDate::currentDate().addDays(-p->id % 7), QTime(9 + p->id % 6, 15))
                                   .toString(Qt::ISODate)
                                   .toStdString();
            rows.append(row);
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "messages/received-fee", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        return queue(*outbox, byRegNos(body->value("regNos", Json::array())), QStringLiteral("Fee received with thanks."),
                     QStringLiteral("Received fee"));
    });

    school.onAdmin("GET", "messages/staff", [](const RecordedRequest& request) {
        // Without a campusId the staff of all campuses are listed.
        const auto campus = queryId(request, "campusId");
        Json items = Json::array();
        // Mobile and code are made up from the id: employee 4 gets 10000 + 548, so 0300-5510548,
        // and the code EMP-004. The base of 10000 keeps the last part at five digits up to id 656.
        // The mobile is computed twice, under two keys, so change both together.
        for (const DemoStaff& s : staffList())
            if (!campus || *campus == s.campusId)
                items.push_back({{"employeeId", s.id},
                                 {"name", s.name},
                                 {"designation", s.designation},
                                 {"mobile", QStringLiteral("0300-55%1").arg(10000 + s.id * 137).toStdString()},
                                 // The staff message page reads these.
                                 {"id", s.id},
                                 {"employeeCode", QStringLiteral("EMP-%1").arg(s.id, 3, 10, QLatin1Char('0')).toStdString()},
                                 {"title", s.designation},
                                 {"employeeName", s.name},
                                 {"fatherName", ""},
                                 {"mobileNumber", QStringLiteral("0300-55%1").arg(10000 + s.id * 137).toStdString()}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("POST", "messages/staff", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (textOf(*body, "message").trimmed().isEmpty())
            return fieldError(QStringLiteral("message"), QStringLiteral("Write the message."));
        // Recipients are recorded by number, as in Employee 7, with an empty mobile. The ids are
        // not looked up in the staff list.
        QList<std::pair<QString, QString>> recipients;
        for (const Json& id : body->value("employeeIds", Json::array()))
            if (id.is_number_integer())
                recipients.append({QStringLiteral("Employee %1").arg(id.get<qint64>()), QString()});
        return queue(*outbox, recipients, textOf(*body, "message"), QStringLiteral("Staff"));
    });

    school.onAdmin("GET", "messages/public-contacts", [outbox](const RecordedRequest& request) {
        const QString group = request.queryValue("groupType").value_or(QString());
        const QString mobile = request.queryValue("mobileNo").value_or(QString()).trimmed();
        QList<Json> rows;
        // The store does the search by name; group and mobile are then tested here, the group as
        // an exact match and the mobile as any part of the number.
        for (const Json& c : outbox->contacts->matching(request.queryValue("name").value_or(QString()))) {
            if (!group.isEmpty() && QString::fromStdString(c.value("group", std::string())) != group)
                continue;
            if (!mobile.isEmpty() && !QString::fromStdString(c.value("mobileNo", std::string())).contains(mobile))
                continue;
            // Listed under the names the public message page reads; kept as they were sent.
            Json row = c;
            // Read as a Json value with an empty text as default, so a contact saved without a
            // group still sends a string rather than null. The stored key stays group.
            row["groupType"] = c.value("group", Json(""));
            row["remarks"] = c.value("remark", Json(""));
            rows.append(row);
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "messages/public-contacts", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (const auto key = outbox->contacts->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        // The body is stored under the keys it came with, and the new id goes back to the caller,
        // who needs it to send to the contact or delete it.
        return ok(Json{{"id", outbox->contacts->add(*body)}, {"message", "Contact added."}});
    });
    onAdminUnder(school, "DELETE", "messages/public-contacts", [outbox](const RecordedRequest& request) {
        const auto id = lastId(request);
        // The id is tested first, so remove() runs only when the path ends in one. A missing id
        // and an unknown contact both get the not-found answer.
        return id && outbox->contacts->remove(*id) ? message(QStringLiteral("Deleted.")) : notFound();
    });
    school.onAdmin("POST", "messages/public", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        QList<std::pair<QString, QString>> recipients;
        // Contacts that no longer exist are skipped. Name and number are copied into the history,
        // so deleting a contact later does not change messages already sent.
        for (const Json& id : body->value("contactIds", Json::array()))
            if (id.is_number_integer())
                if (const auto c = outbox->contacts->find(id.get<qint64>()))
                    recipients.append({QString::fromStdString(c->value("name", std::string())),
                                       QString::fromStdString(c->value("mobileNo", std::string()))});
        return queue(*outbox, recipients, textOf(*body, "message"), QStringLiteral("Public"));
    });

    school.onAdmin("GET", "messages/complaint-student", [](const RecordedRequest& request) {
        const Pupil* p = pupilByRegNo(request.queryValue("regNo").value_or(QString()));
        if (!p)
            return DemoSchool::error(404, QStringLiteral("No student has that registration number."));
        Json row = pupilRow(*p);
        // The result is dereferenced without a test: this relies on studentByRegNo finding each
        // number that came from the student list.
        row["fatherName"] = studentByRegNo(QString::fromLatin1(p->regNo))->fatherName;
        return ok(row);
    });
    school.onAdmin("POST", "messages/complaints", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        const Json items = body->value("items", Json::array());
        // The whole list is checked before anything is queued, so one blank complaint stops them
        // all. The field name counts from zero: a blank third entry is reported as
        // items[2].message. This loop also ensures that each item is an object before its regNo is
        // read below.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].is_object() || textOf(items[i], "message").trimmed().isEmpty())
                return fieldError(QStringLiteral("items[%1].message").arg(i), QStringLiteral("Write the complaint."));
        }
        QList<std::pair<QString, QString>> recipients;
        // Adds one recipient per complaint, so two complaints about a student make two records.
        // Unknown registration numbers are skipped, and the history gets the fixed text below.
        for (const Json& item : items)
            if (const Pupil* p = pupilByRegNo(textOf(item, "regNo")))
                recipients.append({QString::fromLatin1(p->name), QString::fromLatin1(p->mobile)});
        return queue(*outbox, recipients, QStringLiteral("A complaint was recorded."), QStringLiteral("Complaint"));
    });

    school.onAdmin("GET", "messages/subscriptions", [outbox](const RecordedRequest& request) {
        QList<Json> rows;
        for (const Pupil* p : pupilsOf(request)) {
            // value() returns the defaults for a student with nothing saved and adds no entry to
            // the hash.
            const Subscription s = outbox->subscriptions.value(p->id);
            Json row = pupilRow(*p);
            row["attendance"] = s.attendance;
            row["result"] = s.result;
            row["receiveFee"] = s.receiveFee;
            row["issuedFee"] = s.issuedFee;
            rows.append(row);
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("PUT", "messages/subscriptions", [outbox](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        int count = 0;
        for (const Json& item : body->value("items", Json::array())) {
            if (!item.is_object())
                continue;
            // Replaces the whole entry. A flag left out is saved as false, not as its default: an
            // item with only result set to true turns attendance off, although it was on before
            // anything was saved.
            outbox->subscriptions.insert(item.value("studentId", qint64(0)),
                                         Subscription{item.value("attendance", false), item.value("result", false),
                                                      item.value("receiveFee", false), item.value("issuedFee", false)});
            // Counts the items stored, so a student sent twice counts twice although the second
            // entry replaced the first.
            ++count;
        }
        return message(QStringLiteral("Subscriptions saved for %1 students.").arg(count));
    });

    // ---- Complaints, subscriptions and the sent history: the keys their pages read. ----
    school.onAdmin("GET", "messages/complaint-student", [](const RecordedRequest& request) {
        const Pupil* p = pupilByRegNo(request.queryValue("regNo").value_or(QString()));
        if (!p)
            return DemoSchool::error(404, QStringLiteral("No student has that registration number."));
        Json row = pupilRow(*p);
        row["campus"] = campusName(p->campusId).toStdString();
        row["fatherName"] = studentByRegNo(QString::fromLatin1(p->regNo))->fatherName;
        return ok(row);
    });
    school.onAdmin("GET", "messages/subscriptions", [outbox](const RecordedRequest& request) {
        QList<Json> rows;
        for (const Pupil* p : pupilsOf(request)) {
            const Subscription s = outbox->subscriptions.value(p->id);
            // Written out instead of using pupilRow because this page reads fName and needs
            // neither the class nor the mobile.
            rows.append(Json{{"studentId", p->id},
                             {"registrationNo", p->regNo},
                             {"studentName", p->name},
                             {"fName", studentByRegNo(QString::fromLatin1(p->regNo))->fatherName},
                             {"attendance", s.attendance},
                             {"result", s.result},
                             {"receiveFee", s.receiveFee},
                             {"issuedFee", s.issuedFee}});
        }
        return ok(itemsOf(rows));
    });
    school.onAdmin("GET", "messages/history", [outbox](const RecordedRequest& request) {
        const QString from = request.queryValue("fromDate").value_or(QString());
        const QString to = request.queryValue("toDate").value_or(QString());
        QList<Json> rows;
        // Taken by value because keys are added below; the stored record stays unchanged.
        for (Json m : outbox->history->matching(request.queryValue("search").value_or(QString()))) {
            const QString day = QString::fromStdString(m.value("date", std::string())).left(10);
            if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                continue;
            // The outbox keeps names; the history names the student's registration number too.
            const std::string name = m.value("name", std::string());
            // The history holds no registration number, so it is looked up by exact name. Staff
            // and public contacts that match no student keep an empty text, and if two students
            // share a name the later one in the list is used.
            std::string regNo;
            for (const Pupil& p : pupils())
                if (name == p.name)
                    regNo = p.regNo;
            m["registrationNo"] = regNo;
            m["studentName"] = name;
            // Reversing the rows before pageOf puts the latest messages on the first page.
            rows.prepend(m);  // newest first
        }
        return ok(pageOf(rows, request));
    });
}

}  // namespace zorvane::demo
