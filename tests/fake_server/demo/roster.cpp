// The demo school's people and classes.
#include "roster.h"

#include <QDate>
#include <QUrl>

#include <algorithm>

namespace zorvane::demo {

// Holds the demo school's fixed sample data in function-local static lists, with lookups into them
// and helpers that read requests and build replies. The tables refer to one another by integer id:
// a student names a class-section, which names a campus, a class and a section, and the name
// functions turn those ids into text. On the request side, queryText and queryInt feed pageOf,
// which filters, sorts and slices rows. Both route and onAdminPrefix wrap their handler in
// readable, so a JSON exception becomes a 400 reply. The lists are built on first use and stay
// constant, so references and pointers into them remain valid between requests.
const QList<DemoSession>& sessions()
{
    // Oldest first: installSettingsUsers takes the school's financial year from the last entry, so
    // the newest session has to stay at the end.
    static const QList<DemoSession> list{
        {1, "2023-04-01", "2024-03-31", false},
        {2, "2024-04-01", "2025-03-31", true},
    };
    return list;
}

const QList<DemoClass>& classList()
{
    static const QList<DemoClass> list{{1, "Nursery"}, {2, "Grade 1"}, {3, "Grade 3"}, {4, "Grade 5"}, {5, "Grade 7"}};
    return list;
}

const QList<DemoSection>& sectionList()
{
    static const QList<DemoSection> list{{1, "A"}, {2, "B"}, {3, "C"}, {4, "Blue"}, {5, "Green"}};
    return list;
}

// Each class-section has a name of its own across the campuses ("Grade 1 - A" at the main
// campus, "Grade 1 - Green" in the city), so a list of the school's class-sections shows each once.
const QList<DemoClassSection>& classSections()
{
    // The columns are id, campus, class and section: {201, 2, 2, 5} is "Grade 1 - Green" on campus
    // 2. Students refer to these ids, so changing one here means changing the student rows too.
    static const QList<DemoClassSection> list{
        {101, 1, 1, 4}, {102, 1, 2, 1}, {103, 1, 2, 2}, {104, 1, 3, 1}, {105, 1, 4, 1},
        {106, 1, 4, 3}, {107, 1, 5, 1}, {201, 2, 2, 5}, {202, 2, 4, 5}, {203, 2, 5, 2},
    };
    return list;
}

// The pointer leads into the static list, so the caller must not delete it; an unknown id gives
// nullptr, which has to be checked before use.
const DemoClassSection* classSection(int id)
{
    for (const DemoClassSection& cs : classSections())
        if (cs.id == id)
            return &cs;
    return nullptr;
}

// An unknown id gives an empty string and not an error, as in sectionName and campusName.
QString className(int classId)
{
    for (const DemoClass& c : classList())
        if (c.id == classId)
            return QString::fromUtf8(c.name);
    return {};
}

QString sectionName(int sectionId)
{
    for (const DemoSection& s : sectionList())
        if (s.id == sectionId)
            return QString::fromUtf8(s.name);
    return {};
}

QString campusName(int campusId)
{
    for (const Campus& c : campuses())
        if (c.id == campusId)
            return QString::fromUtf8(c.name);
    return {};
}

const QList<DemoSubject>& subjects()
{
    static const QList<DemoSubject> list{
        {1, "English", true}, {2, "Urdu", true},      {3, "Mathematics", true},
        {4, "Science", true}, {5, "Islamiat", false}, {6, "Computer", false},
    };
    return list;
}

const QList<DemoStudent>& studentList()
{
    // The eighth column is a class-section id and must exist in classSections(). Rows 6 and 7
    // share one father's CNIC and mobile number, so a search by either can match more than one
    // student. Only row 12 is expelled.
    static const QList<DemoStudent> list{
        {1, "GVS-2041", "Ayesha Khan", "Imran Khan", "Saima Imran", "Female", "2020-09-14", 102, "35202-1234567-1",
         "0300-1234567", "House 12, Street 4, Model Town", false},
        {2, "GVS-2039", "Hira Malik", "Tariq Malik", "Nadia Tariq", "Female", "2021-02-03", 101, "35202-7654321-3",
         "0321-7654321", "Flat 3, Block C, Johar Town", false},
        {3, "GVS-2038", "Bilal Hussain", "Zahid Hussain", "Rubina Zahid", "Male", "2015-06-21", 106, "35201-1111111-5",
         "0333-1111111", "House 7, Garden Town", false},
        {4, "GVS-1790", "Hamza Ali", "Asif Ali", "Farah Asif", "Male", "2013-11-30", 107, "35202-2222222-7",
         "0345-2222222", "House 44, DHA Phase 5", false},
        {5, "GVS-1877", "Fatima Noor", "Noor Ahmed", "Amna Noor", "Female", "2015-01-09", 105, "35202-3333333-9",
         "0301-3333333", "House 2, Faisal Town", false},
        {6, "GVS-1654", "Maryam Iqbal", "Javed Iqbal", "Shazia Javed", "Female", "2017-08-17", 104, "35202-4444444-2",
         "0302-4444444", "House 90, Iqbal Town", false},
        {7, "GVS-1655", "Umar Iqbal", "Javed Iqbal", "Shazia Javed", "Male", "2019-04-25", 103, "35202-4444444-2",
         "0302-4444444", "House 90, Iqbal Town", false},
        {8, "GVS-2040", "Omar Farooq", "Farooq Ahmed", "Sadia Farooq", "Male", "2012-12-12", 203, "61101-5555555-1",
         "0311-5555555", "Street 9, F-10/2, Islamabad", false},
        {9, "GVS-2037", "Zainab Raza", "Raza Abbas", "Huma Raza", "Female", "2019-07-01", 201, "61101-6666666-4",
         "0312-6666666", "House 18, G-11/3, Islamabad", false},
        {10, "GVS-1932", "Daniyal Sheikh", "Kamran Sheikh", "Uzma Kamran", "Male", "2015-03-15", 202, "61101-7777777-6",
         "0313-7777777", "House 5, E-11/4, Islamabad", false},
        {11, "GVS-2002", "Sana Javed", "Javed Akhtar", "Rabia Javed", "Female", "2013-10-05", 203, "61101-8888888-8",
         "0314-8888888", "House 31, I-8/3, Islamabad", false},
        {12, "GVS-1501", "Usman Tariq", "Tariq Mehmood", "Asma Tariq", "Male", "2011-05-28", 107, "35202-9999999-0",
         "0322-9999999", "House 61, Cantt", true},
    };
    return list;
}

// Letter case is ignored, so "gvs-2041" finds "GVS-2041"; no match gives nullptr.
const DemoStudent* studentByRegNo(const QString& registrationNo)
{
    for (const DemoStudent& s : studentList())
        if (registrationNo.compare(QString::fromUtf8(s.registrationNo), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const QList<DemoStaff>& staffList()
{
    // The second column is the campus id: staff 1 to 5 belong to campus 1, staff 6 to 8 to campus
    // 2.
    static const QList<DemoStaff> list{
        {1, 1, "Nazia Parveen", "Principal"},       {2, 1, "Kashif Mehmood", "Senior Teacher"},
        {3, 1, "Saba Rehman", "Teacher"},           {4, 1, "Adeel Anwar", "Teacher"},
        {5, 1, "Mehwish Aslam", "Teacher"},         {6, 2, "Fahad Qureshi", "Campus Head"},
        {7, 2, "Lubna Yousaf", "Teacher"},          {8, 2, "Waqas Ahmed", "Teacher"},
    };
    return list;
}

QStringList endpointParts(const RecordedRequest& request)
{
    QByteArray path = request.rawPath;
    const QByteArray prefix(fake::FakeServer::adminPrefix);
    if (path.startsWith(prefix))
        path = path.mid(prefix.size());
    // Split before decoding: an encoded "/" belongs to its part.
    QStringList parts;
    // Empty parts are dropped, so doubled or trailing slashes do not shift positions:
    // "parents//5/" gives {"parents", "5"}.
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty())
            parts.append(QUrl::fromPercentEncoding(part));
    return parts;
}

Json bodyOf(const RecordedRequest& request)
{
    try {
        Json body = request.json();
        // An array or a plain value also becomes an empty object, because callers use value(),
        // which throws on anything but an object.
        return body.is_object() ? body : Json::object();
    } catch (const Json::exception&) {
        return Json::object();
    }
}

int queryInt(const RecordedRequest& request, const QString& key, int fallback)
{
    const std::optional<QString> text = request.queryValue(key);
    bool ok = false;
    // When the key is absent, ok stays false and the fallback is returned; text such as "12abc" or
    // a number too large for an int ends the same way.
    const int value = text ? text->toInt(&ok) : 0;
    return ok ? value : fallback;
}

QString queryText(const RecordedRequest& request, const QString& key)
{
    return request.queryValue(key).value_or(QString());
}

namespace {

bool matches(const Json& row, const QString& search)
{
    // Only text members directly in the row are searched; numbers and nested values are skipped,
    // so a search for "5" does not find a row by a numeric id of 5.
    for (const auto& [key, value] : row.items()) {
        if (value.is_string() && QString::fromStdString(value.get<std::string>()).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace

Json pageOf(const RecordedRequest& request, QList<Json> rows, const QHash<QString, QString>& sortMembers)
{
    const QString search = queryText(request, "search").trimmed();
    if (!search.isEmpty())
        rows.removeIf([&](const Json& row) { return !matches(row, search); });
    const QString sortKey = queryText(request, "sort");
    // A key that sortMembers does not map is used as the member name itself; without a sort key
    // the rows keep the order they came in.
    const std::string sort = sortMembers.value(sortKey, sortKey).toStdString();
    if (!sort.empty()) {
        // A row without the member compares as null, which nlohmann orders before other kinds of
        // value, so such rows come first when ascending. Equal rows keep their order.
        std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
            return a.value(sort, Json()) < b.value(sort, Json());
        });
        // Reversing the sorted list also reverses the order among equal rows.
        if (queryText(request, "dir") == "desc")
            std::reverse(rows.begin(), rows.end());
    }
    // Raising both values to at least 1 keeps the start index below from going negative.
    const int page = std::max(1, queryInt(request, "page", 1));
    const int pageSize = std::max(1, queryInt(request, "pageSize", 20));
    Json items = Json::array();
    // The cast to qsizetype comes before the multiplication, so a large page number does not
    // overflow int. Page 3 of size 20 covers indexes 40 to 59; with 45 rows it returns five, and a
    // page past the end returns none.
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < rows.size() && i < qsizetype(page) * pageSize; ++i)
        items.push_back(rows[i]);
    // The total counts the rows left after the search, not those on this page.
    return Json{{"items", items}, {"page", page}, {"pageSize", pageSize}, {"total", rows.size()}};
}

std::optional<int> campusHeader(const RecordedRequest& request)
{
    bool ok = false;
    // Only the number's form is checked; the id is not looked up in campuses().
    const int id = request.header("X-Campus-Id").toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

namespace {

// A member of the wrong type makes nlohmann throw: the demo answers as a server would.
fake::Handler readable(fake::Handler handler)
{
    // The closure owns the handler it was given. Only JSON exceptions are turned into a reply;
    // other kinds pass through.
    return [handler = std::move(handler)](const RecordedRequest& request) {
        try {
            return handler(request);
        } catch (const Json::exception&) {
            return DemoSchool::error(400, QStringLiteral("The request could not be read."));
        }
    };
}

}  // namespace

void route(DemoSchool& school, const QByteArray& method, const QByteArray& endpoint, fake::Handler handler)
{
    school.onAdmin(method, endpoint, readable(std::move(handler)));
}

void onAdminPrefix(DemoSchool& school, const QByteArray& method, const QByteArray& endpointPrefix,
                   fake::Handler handler)
{
    // This registers directly on the server and not through onAdmin, so it checks the sign-in
    // itself before the handler runs. The school is captured by reference and must outlive the
    // route.
    school.server().onPrefix(method, fake::FakeServer::adminPrefix + endpointPrefix,
                             [&school, handler = readable(std::move(handler))](const RecordedRequest& request) {
                                 if (!school.isSignedIn(request))
                                     return DemoSchool::error(401, QStringLiteral("Your session has ended. Please sign in again."));
                                 return handler(request);
                             });
}

FakeReply messageReply(const QString& text)
{
    return FakeReply::json(200, Json{{"message", text.toStdString()}});
}

FakeReply emptyReply()
{
    return FakeReply::json(200, Json::object());
}

QString monthStart(int monthsFromNow)
{
    const QDate today = QDate::currentDate();
    // Going to day 1 before adding months avoids clamping at short months; -1 in January gives 1
    // December of the year before.
    return QDate(today.year(), today.month(), 1).addMonths(monthsFromNow).toString(Qt::ISODate);
}

}  // namespace zorvane::demo
