// Settings, users and portal logins: configuration tabs and their pictures, exam viewing,
// campuses, academic sessions, the school record and logo, applications, spreadsheet
// imports; users, roles and privileges, the signed-in user's own profile; and the portal
// logins of parents and students.
#include "record_store.h"
#include "roster.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QUrl>

namespace zorvane::demo {

namespace {

// The decoded segments of the request's path after "/api/admin/".
QStringList segments(const RecordedRequest& request)
{
    QStringList out;
    // The prefix is cut off by length without a check, so the path must begin with it. Unlike
    // endpointParts, empty pieces are kept: "users/" gives {"users", ""}. Splitting before
    // decoding keeps an encoded slash inside its segment.
    const QList<QByteArray> raw = request.rawPath.mid(qsizetype(strlen(fake::FakeServer::adminPrefix))).split('/');
    for (const QByteArray& segment : raw)
        out << QUrl::fromPercentEncoding(segment);
    return out;
}

QString textOf(const Json& body, const char* key)
{
    // A missing key, a null and a value that is not text all come back as an empty string, so one
    // isEmpty() test covers them. The body has to be an object, since value() throws on anything
    // else.
    const Json value = body.value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

Json field(const char* key, const char* label, const char* kind, const char* group = "", Json extra = Json::object())
{
    // The extra members are merged last, so they can add entries such as "max" or "options" and
    // would also replace one of the four basic ones.
    Json f{{"key", key}, {"label", label}, {"kind", kind}, {"group", group}};
    f.update(extra);
    return f;
}

// The id doubles as the path segment after "settings/" and as the first half of the key under
// which a campus's values are stored.
struct SettingsTab {
    const char* id;
    const char* title;
};

// The configuration tabs: four described field by field, then the two with bodies of their own.
const SettingsTab tabs[] = {{"general", "General"},         {"fee-tariff", "Fee Tariff"},
                            {"sms", "SMS Gateway"},         {"founder", "Founder"},
                            {"exam-view", "Exam View"},     {"logo-signature", "Logo / Signature"}};

// The last return has no test of its own: an id not matched above gets the founder's fields. A tab
// that needs other fields therefore needs a branch here and a matching one in defaultValues.
Json fieldsOf(const QString& tab)
{
    // "enabledBy" holds the key of another field of the same tab, here tying AbsentAfter to
    // AttendanceSms, so renaming that key means changing both places.
    if (tab == QLatin1String("general"))
        return Json::array({field("SchoolStartTime", "School starts at", "time", "Timings"),
                            field("SchoolEndTime", "School ends at", "time", "Timings"),
                            field("AttendanceSms", "Send absence messages", "bool", "Attendance"),
                            field("AbsentAfter", "Mark absent after (minutes)", "text", "Attendance",
                                  {{"enabledBy", "AttendanceSms"}, {"max", 3}}),
                            field("ApplyLibraryLateFee", "Apply library late fee", "bool", "Apply Library Late Fee"),
                            field("LibraryFinePerDay", "Library fine per day", "text", "Apply Library Late Fee",
                                  {{"max", 5}}),
                            field("LibraryGraceDays", "Days before the fine starts", "select", "Apply Library Late Fee",
                                  {{"options", Json::array({{{"value", "0"}, {"label", "None"}},
                                                            {{"value", "3"}, {"label", "3 days"}},
                                                            {{"value", "7"}, {"label", "7 days"}}})}})});
    // DueDay and ExamHeldId carry no options of their own, unlike LibraryGraceDays; their choices
    // travel in the "lookups" of the page reply, under the same keys.
    if (tab == QLatin1String("fee-tariff"))
        return Json::array({field("LateFee", "Late fee per day", "text", "Fines", {{"max", 6}}),
                            field("DueDay", "Fee due on day", "select", "Fines"),
                            field("ApplyDiscount", "Apply exam based discount", "bool", "Apply Exam Base Discount"),
                            field("ExamHeldId", "Exam", "select", "Apply Exam Base Discount"),
                            field("DiscountNote", "Line on the fee slip", "text", "Apply Exam Base Discount",
                                  {{"placeholder", "Discount for good results"}})});
    // The "secret" flag only describes the field to the client. What keeps the stored value out of
    // replies is isSecretKey, so both have to name the same fields.
    if (tab == QLatin1String("sms"))
        return Json::array({field("SmsUser", "Gateway user", "text", "Gateway"),
                            field("SmsPassword", "Gateway password", "password", "Gateway", {{"secret", true}}),
                            field("SmsApiKey", "API key", "text", "Gateway", {{"secret", true}}),
                            field("SmsMask", "Sender name", "text", "Gateway", {{"placeholder", "GREENVALLEY"}})});
    return Json::array({field("FounderName", "Founder", "text"), field("FounderMessage", "Message", "textarea", "",
                                                                        {{"max", 500}})});
}

// These stand in for a tab until it is first saved for a campus. Switches and numbers are held as
// text too ("true", "50"), and the late fee check in the PUT handler reads its value as text. Like
// fieldsOf, the last return serves the ids not tested above.
Json defaultValues(const QString& tab)
{
    if (tab == QLatin1String("general"))
        return Json{{"SchoolStartTime", "08:00 AM"}, {"SchoolEndTime", "01:30 PM"}, {"AttendanceSms", "true"},
                    {"AbsentAfter", "30"}, {"ApplyLibraryLateFee", "false"}, {"LibraryFinePerDay", "10"},
                    {"LibraryGraceDays", "3"}};
    if (tab == QLatin1String("fee-tariff"))
        return Json{{"LateFee", "50"}, {"DueDay", "10"}, {"ApplyDiscount", "true"}, {"ExamHeldId", "2"},
                    {"DiscountNote", ""}};
    if (tab == QLatin1String("sms"))
        return Json{{"SmsUser", "greenvalley"}, {"SmsPassword", "gv-secret"}, {"SmsApiKey", ""}, {"SmsMask", "GREENVALLEY"}};
    return Json{{"FounderName", "Mr. Abdul Rauf"}, {"FounderMessage", "Education is the light of the nation."}};
}

// Lines under groups; a group named only here shows its lines without fields.
Json notesOf(const QString& tab)
{
    // The keys must equal the group names given to field() letter for letter, or the lines will
    // not belong to a group that has fields.
    if (tab == QLatin1String("fee-tariff"))
        return Json{{"Fines", Json::array({"The late fee is added for every day after the due day."})},
                    {"Apply Exam Base Discount", Json::array({"Criteria are percentages of the exam's marks."})}};
    if (tab == QLatin1String("sms"))
        return Json{{"Gateway", Json::array({"Saved secrets are never shown. Leave them blank to keep them."})},
                    {"Delivery", Json::array({"Messages are sent between 8 AM and 8 PM."})}};
    if (tab == QLatin1String("general"))
        return Json{{"Apply Library Late Fee", Json::array({"Fines are charged when a book is returned late."})}};
    return Json::object();
}

// The settings GET handler asks this for each stored value and removes those it names, so a new
// secret field must be added here as well as flagged in fieldsOf.
bool isSecretKey(const std::string& key) { return key == "SmsPassword" || key == "SmsApiKey"; }

// Small PNG pictures: a blue signature strip and a brown portrait.
const char signaturePng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x18\x00\x00\x00\x08\x08\x02"
    "\x00\x00\x00\x6c\xc3\xa8\x34\x00\x00\x00\x14\x49\x44\x41\x54\x78\xda\x63\x90\xb3\xe9\xa1\x0a\x62\x18\x35"
    "\x68\x24\x1b\x04\x00\x7d\x44\xac\x81\xb3\xdd\xfb\xc4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
const char founderPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x0c\x00\x00\x00\x10\x08\x02"
    "\x00\x00\x00\xad\x03\x09\x50\x00\x00\x00\x15\x49\x44\x41\x54\x78\xda\x63\xa8\x88\xb2\x21\x88\x18\x46\x15"
    "\x8d\x2a\x22\x4e\x11\x00\x61\x06\xca\x81\xab\x18\xcd\x68\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// The comparison is exact, including letter case. The settings handlers call this first because
// fieldsOf and defaultValues return something for an unknown id too.
bool knownTab(const QString& id)
{
    for (const SettingsTab& t : tabs)
        if (id == QLatin1String(t.id))
            return true;
    return false;
}

// The changeable state behind the handlers below, apart from the campus records, which have a
// store of their own. installSettingsUsers creates one per call and each handler that needs it
// holds a shared pointer, so it lives as long as those routes and a change made by one request is
// seen by the next. Nothing is written to disk.
struct Office {
    QHash<QString, Json> values;  // "<tab>/<campus>" -> values
    // Uses the same "<tab>/<campus>" keys as values, and has an entry only once a PUT has sent
    // "discountCriteria".
    QHash<QString, Json> criteria;
    // Picture name to raw bytes; a name without an entry is answered with 404.
    QHash<QString, QByteArray> images;
    QByteArray logo;
    Json school;
    // Exam id to whether its results may be viewed; an id without an entry reads as false.
    QHash<qint64, bool> examViews;
    std::shared_ptr<RecordStore> sessions;
    std::shared_ptr<RecordStore> applications;
    QList<Json> users;
    QList<Json> roles;
    QHash<QString, QSet<QString>> members;  // role id -> user ids
    // Role id to privilege id to allowed. A missing role or privilege reads as not allowed, so a
    // new role needs no entries.
    QHash<QString, QHash<qint64, bool>> privileges;
    Json profile;
    // The value that me/password compares with the current password given, and replaces on
    // success.
    QString password = QString::fromLatin1(adminPassword);
    QSet<QString> withLogin;  // registration numbers and CNICs that have a portal password
    // Starts above the seeded u-1 to u-3 and only counts up, so the id of a deleted user is not
    // handed out again; nextRole works the same way.
    int nextUser = 10;
    int nextRole = 10;
};

// Rows are tied to Office::privileges by id and not by position, so the display order can change
// freely while the ids must stay. The seeding in installSettingsUsers also tests ids directly.
const struct {
    int id;
    const char* module;
    const char* name;
} privilegeList[] = {
    // Listed as the server does, the controllers of neighbouring rows alternating.
    {1, "Students", "View students"}, {3, "Fees", "Collect fees"},      {2, "Students", "Edit students"},
    {4, "Fees", "Waive fines"},       {5, "Accounts", "Post vouchers"},  {6, "Payroll", "Run payroll"},
    {7, "Reports", "Run reports"},    {8, "Settings", "Change settings"},
};

// Returns a copy, so a caller can add members for a reply without touching the stored row; code
// that edits a row has to loop over the list by reference instead. The "id" must be text, because
// value() throws when the stored type differs from the default's.
std::optional<Json> findIn(const QList<Json>& rows, const QString& id)
{
    for (const Json& row : rows)
        if (QString::fromStdString(row.value("id", std::string())) == id)
            return row;
    return std::nullopt;
}

}  // namespace

// Builds the starting state first and then registers the routes that read and change it. Fixed
// endpoints go through onAdmin; those with an id or a name in the path go through onAdminUnder and
// pick it out with segments().
void installSettingsUsers(DemoSchool& school)
{
    auto office = std::make_shared<Office>();
    QList<Json> sessionRows;
    // The year id joins the first four characters of both dates: "2023-04-01" and "2024-03-31"
    // give "2023-2024". The POST handler for sessions builds the same form from its dates.
    for (const DemoSession& s : sessions())
        sessionRows.append(Json{{"id", s.id},
                                {"financialYearId", QStringLiteral("%1-%2").arg(QLatin1String(s.from).left(4), QLatin1String(s.to).left(4)).toStdString()},
                                {"fromDate", s.from},
                                {"toDate", s.to},
                                {"isCurrent", s.current}});
    office->sessions = std::make_shared<RecordStore>(sessionRows);
    // Relies on the newest session being last in sessions(): with "2024-04-01" there, the school's
    // financial year and books both begin on 2024-04-01.
    const int year = QDate::fromString(QString::fromLatin1(sessions().back().from), Qt::ISODate).year();
    // Staff applications waiting for the office: one undecided, one approved, one not.
    const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Dates are counted from the first of the current month, so the applications stay near today
    // whenever the server runs; negative months lie in the past. In this function monthStart is
    // the date above and hides the helper of that name from roster.h.
    const auto applicationDay = [&](int months) { return monthStart.addMonths(months).toString(Qt::ISODate).toStdString(); };
    // The status has three states: null while undecided, then true or false once the PUT handler
    // for applications stores a decision.
    office->applications = std::make_shared<RecordStore>(QList<Json>{
        {{"employeeName", "Bushra Anwar"}, {"dateFrom", applicationDay(1)}, {"dateTo", applicationDay(3)}, {"status", nullptr}},
        {{"employeeName", "Imran Qureshi"}, {"dateFrom", applicationDay(0)}, {"dateTo", applicationDay(0)}, {"status", true},
         {"comment", "Enjoy the break."}},
        {{"employeeName", "Nadia Karim"}, {"dateFrom", applicationDay(-1)}, {"dateTo", applicationDay(2)}, {"status", false},
         {"comment", "Exams fall in this period."}}});
    // PUT school merges by these member names, so they must be kept exactly as spelled here,
    // "booksBeginingFrom" included.
    office->school = Json{{"companyName", schoolName},
                          {"mailingName", "Green Valley School System"},
                          {"address", "12-B Canal View, Lahore"},
                          {"phone", "042-35550000"},
                          {"emailId", "office@greenvalley.example"},
                          {"mobile", "0300-1234567"},
                          {"web", "www.greenvalley.example"},
                          {"state", "Punjab"},
                          {"pin", "54000"},
                          {"currencyId", "PKR"},
                          {"tin", ""},
                          {"pan", ""},
                          {"country", "Pakistan"},
                          {"financialYearFrom", QStringLiteral("%1-04-01").arg(year).toStdString()},
                          {"booksBeginingFrom", QStringLiteral("%1-04-01").arg(year).toStdString()}};
    office->roles = {{{"id", "r-admin"}, {"name", "Administrator"}},
                     {{"id", "r-accounts"}, {"name", "Accounts Officer"}},
                     {{"id", "r-teacher"}, {"name", "Teacher"}}};
    // Each user points to a role by "roleId" and to campuses by number. Passwords are not part of
    // these rows.
    office->users = {{{"id", "u-1"}, {"userName", adminUserName}, {"fullName", adminFullName}, {"email", "sara@greenvalley.example"},
                      {"roleId", "r-admin"}, {"campusIds", Json::array({1, 2})}, {"active", true}},
                     {{"id", "u-2"}, {"userName", "kamran"}, {"fullName", "Kamran Akhtar"}, {"email", "kamran@greenvalley.example"},
                      {"roleId", "r-accounts"}, {"campusIds", Json::array({1})}, {"active", true}},
                     {{"id", "u-3"}, {"userName", "saba"}, {"fullName", "Saba Rehman"}, {"email", "saba@greenvalley.example"},
                      {"roleId", "r-teacher"}, {"campusIds", Json::array({1})}, {"active", true}}};
    // Membership is kept apart from the users' "roleId", so the two have to be seeded to agree;
    // later changes to one do not alter the other.
    office->members = {{"r-admin", {"u-1"}}, {"r-accounts", {"u-2"}}, {"r-teacher", {"u-3"}}};
    // The administrator gets every privilege, the accounts role 3, 5 and 7 (collect fees, post
    // vouchers, run reports), and the teacher 1 and 7 (view students, run reports). Refusals are
    // stored as false.
    for (const auto& p : privilegeList) {
        office->privileges["r-admin"].insert(p.id, true);
        office->privileges["r-accounts"].insert(p.id, p.id == 3 || p.id == 5 || p.id == 7);
        office->privileges["r-teacher"].insert(p.id, p.id == 1 || p.id == 7);
    }
    // Both flags start as false and are changed by me/otp/verify, not by saving the profile.
    office->profile = Json{{"userName", "sara.ahmed"}, {"email", "sara@greenvalley.example"}, {"phone", "0300-7654321"},
                           {"role", "Admin"}, {"phoneConfirmed", false}, {"twoFactorEnabled", false}};
    office->examViews = {{1, true}, {2, false}, {3, true}};
    // The background is missing (404) until one is uploaded.
    office->images.insert(QStringLiteral("signature"), QByteArray(signaturePng, sizeof signaturePng - 1));
    // The length is passed explicitly because the picture contains zero bytes, at which a plain C
    // string would end; the subtracted 1 leaves out the terminator that the literal adds.
    office->images.insert(QStringLiteral("founder"), QByteArray(founderPng, sizeof founderPng - 1));

    // Campuses
    QList<Json> campusRows;
    // The same text is stored as "name" and as "campusName"; the POST handler below copies one to
    // the other to keep new campuses alike.
    for (const Campus& c : campuses())
        campusRows.append(Json{{"id", c.id}, {"name", c.name}, {"campusName", c.name},
                               {"mailingName", QStringLiteral("%1 Campus").arg(QLatin1String(c.name)).toStdString()},
                               {"address", c.id == 1 ? "12-B Canal View" : "45 Mall Road"},
                               {"phone", c.id == 1 ? "042-35550000" : "042-36660000"},
                               {"mobile", c.id == 1 ? "0300-1234567" : "0301-7654321"},
                               {"web", "www.greenvalley.example"}});
    auto campusStore = std::make_shared<RecordStore>(campusRows, QList<const char*>{"campusName"},
                                                     QList<const char*>{"campusName"});
    installRecords(school, "campuses", campusStore, Listing::Whole);
    // A new campus comes with its own sign-in: the name, the user name and the password are
    // required, and the password is never listed back.
    school.onAdmin("POST", "campuses", [campusStore](const RecordedRequest& request) {
        auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Text made only of spaces counts as missing, and the reply names just the first key that
        // fails, in this order.
        for (const char* key : {"campusName", "username", "password"})
            if (textOf(*body, key).trimmed().isEmpty())
                return fieldError(QString::fromLatin1(key), QStringLiteral("This field is required."));
        // The rest of the body is stored as it came, so the password has to be removed before
        // add().
        body->erase("password");
        (*body)["name"] = (*body)["campusName"];
        // Only campusStore receives the new campus. The settings and user pages build their campus
        // lists from campuses().
        const qint64 id = campusStore->add(*body);
        return ok(Json{{"id", id}, {"message", "Campus created."}});
    });

    // Configuration tabs
    school.onAdmin("GET", "settings/campuses", [](const RecordedRequest&) {
        Json items = Json::array();
        for (const Campus& c : campuses())
            items.push_back({{"id", c.id}, {"name", c.name}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("GET", "settings/pages", [](const RecordedRequest&) {
        Json items = Json::array();
        // The order of the tabs array is the order in which the pages are listed.
        for (const SettingsTab& t : tabs)
            items.push_back({{"id", t.id}, {"title", t.title}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("GET", "settings/exam-view/list", [office](const RecordedRequest&) {
        Json items = Json::array();
        const char* names[] = {"First Term", "Mid Term", "Final Term"};
        // The names are indexed by id - 1, so the loop's upper bound must match the length of the
        // names array.
        for (qint64 id = 1; id <= 3; ++id)
            items.push_back({{"id", id}, {"examName", names[id - 1]}, {"viewAble", office->examViews.value(id)}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("PUT", "settings/exam-view/list", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        // A campus must be sent for the request to be accepted, but the flags are stored by exam
        // id alone and so hold for all campuses.
        if (!body || !DemoSchool::campusOf(request))
            return badBody();
        // Entries that are not objects are skipped, and one without "viewAble" is stored as false.
        // Exams not mentioned keep their flag.
        for (const Json& exam : body->value("exams", Json::array()))
            if (exam.is_object())
                office->examViews.insert(exam.value("id", qint64(0)), exam.value("viewAble", false));
        return message(QStringLiteral("Saved."));
    });
    onAdminUnder(school, "GET", "settings", [office](const RecordedRequest& request) {
        const QStringList parts = segments(request);  // settings, tab | settings, images, name
        if (parts.value(1) == QLatin1String("images")) {
            // An unknown name yields empty bytes, so a picture never uploaded and a mistyped name
            // get the same 404.
            const QByteArray bytes = office->images.value(parts.value(2));
            return bytes.isEmpty() ? FakeReply::empty(404) : FakeReply::bytes(200, bytes, "image/png");
        }
        const QString tab = parts.value(1);
        const auto campus = DemoSchool::campusOf(request);
        // An unknown tab is refused before the campus is looked at. The size test turns away
        // longer paths such as "settings/sms/x", which would otherwise be served as the tab
        // itself.
        if (!knownTab(tab) || parts.size() != 2)
            return notFound();
        if (!campus)
            return fieldError(QStringLiteral("campusId"), QStringLiteral("Choose a campus."));
        // Each campus has settings of its own: the SMS tab of campus 1 is stored under "sms/1".
        const QString key = tab + u'/' + QString::number(*campus);
        // This is a copy, so removing the secrets from it below leaves the stored ones in place.
        Json values = office->values.value(key, defaultValues(tab));
        // Stored secrets are only flagged, never sent back.
        Json secretSet = Json::object();
        // erase() returns the iterator after the removed member, so the loop advances by itself
        // only when a member is kept; doing both would skip one. A secret that holds text is
        // recorded in secretSet by its key before it is removed.
        for (auto it = values.begin(); it != values.end();) {
            if (!isSecretKey(it.key())) {
                ++it;
                continue;
            }
            if (it->is_string() && !it->get<std::string>().empty())
                secretSet[it.key()] = true;
            it = values.erase(it);
        }
        std::string title;
        // knownTab has already accepted the id, so one of the tabs matches and the title is
        // filled.
        for (const SettingsTab& t : tabs)
            if (tab == QLatin1String(t.id))
                title = t.title;
        // The lookups go out with every tab, keyed by field; only the fee tariff fields refer to
        // them.
        Json page{{"title", title},
                  {"fields", fieldsOf(tab)},
                  {"values", values},
                  {"lookups", {{"DueDay", Json::array({{{"value", "1"}, {"label", "1st"}},
                                                       {{"value", "5"}, {"label", "5th"}},
                                                       {{"value", "10"}, {"label", "10th"}}})},
                               {"ExamHeldId", Json::array({{{"value", "1"}, {"label", "First Term"}},
                                                           {{"value", "2"}, {"label", "Mid Term"}},
                                                           {{"value", "3"}, {"label", "Final Term"}}})}}},
                  {"notes", notesOf(tab)},
                  {"secretSet", secretSet}};
        // Only this tab has criteria. Until some are saved for the campus, two bands are sent: 70
        // - 80 with a discount of 5 and 80 - 100 with 10.
        if (tab == QLatin1String("fee-tariff"))
            page["discountCriteria"] = office->criteria.value(
                key, Json::array({{{"percentage", "70 - 80"}, {"discount", "5"}}, {{"percentage", "80 - 100"}, {"discount", "10"}}}));
        return ok(page);
    });
    onAdminUnder(school, "PUT", "settings", [office](const RecordedRequest& request) {
        const QString tab = segments(request).value(1);
        const auto campus = DemoSchool::campusOf(request);
        const auto body = bodyObject(request);
        // The tab is checked before the body, so an unknown tab gives 404 even when the body is
        // unreadable too.
        if (!knownTab(tab))
            return notFound();
        if (!body || !campus || !body->value("values", Json()).is_object())
            return badBody();
        const QString key = tab + u'/' + QString::number(*campus);
        // Starting from the stored or default values makes a partial save possible: sending only a
        // LateFee of "60" leaves DueDay at "10" on a campus not saved before.
        Json values = office->values.value(key, defaultValues(tab));
        values.update((*body)["values"]);
        if (tab == QLatin1String("fee-tariff")) {
            // The check runs on the merged values, so a request that leaves LateFee out is judged
            // by the one already held.
            const QString lateFee = QString::fromStdString(values.value("LateFee", std::string()));
            bool number = false;
            lateFee.toDouble(&number);
            // Returning here comes before either insert, so a refused amount such as "abc" leaves
            // both the values and the criteria unchanged.
            if (!number)
                return fieldError(QStringLiteral("LateFee"), QStringLiteral("Enter an amount."));
        }
        office->values.insert(key, values);
        // The criteria are replaced as a whole and not merged, so the client has to send the full
        // list; leaving the member out keeps the earlier one.
        if (body->contains("discountCriteria"))
            office->criteria.insert(key, (*body)["discountCriteria"]);
        return message(QStringLiteral("Settings saved."));
    });
    onAdminUnder(school, "POST", "settings/images", [office](const RecordedRequest& request) {
        const fake::MultipartPart* file = request.part("file");
        // An empty file is refused because empty bytes are what the GET handler takes to mean that
        // there is no picture.
        if (!file || file->body.isEmpty())
            return fieldError(QStringLiteral("file"), QStringLiteral("Choose a picture."));
        // The third segment is the picture's name: "settings/images/background" stores the
        // background, which the GET handler then finds under the same name.
        office->images.insert(segments(request).value(2), file->body);
        return message(QStringLiteral("Picture saved."));
    });

    // Sessions
    school.onAdmin("GET", "sessions", [office](const RecordedRequest&) { return ok(itemsOf(office->sessions->records())); });
    school.onAdmin("POST", "sessions", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // A missing or non-text date arrives as an empty string, which gives an invalid QDate and
        // so ends in the field errors below.
        const QDate from = QDate::fromString(textOf(*body, "fromDate"), Qt::ISODate);
        const QDate to = QDate::fromString(textOf(*body, "toDate"), Qt::ISODate);
        if (!from.isValid())
            return fieldError(QStringLiteral("fromDate"), QStringLiteral("Choose the first day of the session."));
        // The last day must come after the first; a session that starts and ends on the same day
        // is refused.
        if (!to.isValid() || to <= from)
            return fieldError(QStringLiteral("toDate"), QStringLiteral("Choose a last day after the first."));
        const bool current = body->value("current", false);
        // The flag is taken from the existing sessions before the new one is added, so that two
        // are not current at once. The request calls it "current", the record "isCurrent".
        if (current)
            for (const Json& s : office->sessions->records())
                office->sessions->replace(s["id"].get<qint64>(), Json{{"isCurrent", false}});
        // A session from 2025-04-01 to 2026-03-31 gets the year id "2025-2026".
        const qint64 id = office->sessions->add(Json{{"financialYearId", QStringLiteral("%1-%2").arg(from.year()).arg(to.year()).toStdString()},
                                                     {"fromDate", (*body)["fromDate"]},
                                                     {"toDate", (*body)["toDate"]},
                                                     {"isCurrent", current}});
        return ok(Json{{"id", id}, {"message", "Session added."}});
    });
    onAdminUnder(school, "PUT", "sessions", [office](const RecordedRequest& request) {
        const QStringList parts = segments(request);  // sessions, id, current
        // A segment that is not a number becomes 0 and is then looked up like any other id.
        const qint64 id = parts.value(1).toLongLong();
        if (parts.value(2) != QLatin1String("current") || !office->sessions->find(id))
            return notFound();
        // One pass sets the flag on the chosen session and clears it on the others, so the chosen
        // one is the only one left current. The id was checked first, because an unknown one would
        // clear them all.
        for (const Json& s : office->sessions->records())
            office->sessions->replace(s["id"].get<qint64>(), Json{{"isCurrent", s["id"].get<qint64>() == id}});
        return message(QStringLiteral("Current session changed."));
    });

    // The school record, logo and applications
    school.onAdmin("GET", "school", [office](const RecordedRequest&) {
        return ok(Json{{"school", office->school},
                       {"countries", Json::array({"Pakistan", "United Arab Emirates", "Saudi Arabia", "United Kingdom"})}});
    });
    school.onAdmin("PUT", "school", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // The name is required even when the request means to change something else, since this
        // looks at the body and not at the stored record.
        if (textOf(*body, "companyName").trimmed().isEmpty())
            return fieldError(QStringLiteral("companyName"), QStringLiteral("Enter the school's name."));
        // Members that the request leaves out keep their value, so a client may send only what
        // changed.
        office->school.update(*body);
        return message(QStringLiteral("School saved."));
    });
    school.onAdmin("GET", "school/logo", [office](const RecordedRequest&) {
        // No logo is seeded, so this answers 404 until the first upload.
        return office->logo.isEmpty() ? FakeReply::empty(404) : FakeReply::bytes(200, office->logo, "image/png");
    });
    school.onAdmin("POST", "school/logo", [office](const RecordedRequest& request) {
        const fake::MultipartPart* file = request.part("file");
        if (!file || file->body.isEmpty())
            return fieldError(QStringLiteral("file"), QStringLiteral("Choose a picture."));
        office->logo = file->body;
        return message(QStringLiteral("Logo saved."));
    });
    school.onAdmin("GET", "school/applications",
                   [office](const RecordedRequest&) { return ok(itemsOf(office->applications->records())); });
    onAdminUnder(school, "PUT", "school/applications", [office](const RecordedRequest& request) {
        const auto id = lastId(request);
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // A decided application stays listed with its decision and comment.
        const bool approve = body->value("approve", false);
        // A missing id stops the condition before it is dereferenced, and a failed replace gives
        // the same 404. Leaving out "approve" counts as declining, and a missing comment is stored
        // as empty text.
        if (!id || !office->applications->replace(*id, Json{{"status", approve}, {"comment", textOf(*body, "comment").toStdString()}}))
            return notFound();
        return message(approve ? QStringLiteral("Application approved.") : QStringLiteral("Application declined."));
    });

    // Imports
    const auto importer = [](const char* what) {
        // Only the pointer is captured and it is read when a request arrives, so the argument has
        // to be a string that lives on, such as the literals passed below.
        return [what](const RecordedRequest& request) {
            const fake::MultipartPart* file = request.part("file");
            if (!file || file->body.trimmed().isEmpty())
                return fieldError(QStringLiteral("file"), QStringLiteral("Choose a spreadsheet."));
            // The campus is expected as a part of the multipart form beside the file, not as a
            // query value or header.
            if (!request.part("campusId"))
                return fieldError(QStringLiteral("campusId"), QStringLiteral("Choose a campus."));
            // Trimming removes the final line break, so the breaks that remain equal the lines
            // below the heading: a heading and two rows count as 2, a heading alone as 0. The
            // sheet is only counted; no record is created from it.
            const qsizetype rows = std::max<qsizetype>(0, file->body.trimmed().count('\n'));
            return message(QStringLiteral("%1 %2 imported.").arg(rows).arg(QLatin1String(what)));
        };
    };
    school.onAdmin("POST", "employees/import", importer("employees"));
    school.onAdmin("POST", "results/import", importer("results"));
    // Only the student sheet has a sample (students.cpp): these two are missing, as on many
    // school servers, and the page does nothing for them.
    school.onAdmin("GET", "employees/import/sample", [](const RecordedRequest&) { return notFound(); });
    school.onAdmin("GET", "results/import/sample", [](const RecordedRequest&) { return notFound(); });

    // Users
    school.onAdmin("GET", "users", [office](const RecordedRequest& request) {
        const QString search = request.queryValue("search").value_or(QString()).trimmed();
        QList<Json> rows;
        for (const Json& u : office->users) {
            // Both names are joined into one text, so one search covers them; the email and the
            // role are not searched.
            const QString text = QString::fromStdString(u.value("userName", std::string()) + " " + u.value("fullName", std::string()));
            if (search.isEmpty() || text.contains(search, Qt::CaseInsensitive)) {
                Json row = u;
                // The role's name is looked up for each reply and put on the copy, so a renamed
                // role shows at once. A user whose role no longer exists is listed without this
                // member.
                if (const auto role = findIn(office->roles, QString::fromStdString(u.value("roleId", std::string()))))
                    row["role"] = (*role)["name"];
                // The users page shows the campus by name.
                const Json campusIds = u.value("campusIds", Json::array());
                // A single "campusId" on the user takes precedence, otherwise the first of
                // "campusIds" is shown. Without either the id is 0, and the campus is left out
                // unless some campus has that id.
                const qint64 campusId = u.contains("campusId") ? u.value("campusId", qint64(0))
                                        : (campusIds.empty() ? 0 : campusIds.front().get<qint64>());
                for (const Campus& c : campuses())
                    if (c.id == campusId)
                        row["campus"] = c.name;
                rows.append(row);
            }
        }
        // The search is already applied above. This call passes the rows first, so it is not the
        // pageOf of roster.h, which takes the request first and filters by itself.
        return ok(pageOf(rows, request));
    });
    school.onAdmin("GET", "users/form", [office](const RecordedRequest&) {
        Json campusList = Json::array();
        for (const Campus& c : campuses())
            campusList.push_back({{"id", c.id}, {"name", c.name}});
        Json roleList = Json::array();
        for (const Json& r : office->roles)
            roleList.push_back(r);
        return ok(Json{{"roles", roleList}, {"campuses", campusList}});
    });
    school.onAdmin("GET", "users/employees", [](const RecordedRequest& request) {
        const QString search = request.queryValue("search").value_or(QString()).trimmed();
        Json items = Json::array();
        // An empty search lists everyone. The code, CNIC and email are derived and not stored:
        // staff 1 gets the code "EMP-001", and the email is the name in small letters with dots
        // for spaces.
        for (const DemoStaff& s : staffList())
            if (search.isEmpty() || QString::fromUtf8(s.name).contains(search, Qt::CaseInsensitive))
                items.push_back({{"id", s.id},
                                 {"name", s.name},
                                 {"code", QStringLiteral("EMP-%1").arg(s.id, 3, 10, QLatin1Char('0')).toStdString()},
                                 {"cnic", QStringLiteral("35202-00000%1-1").arg(s.id, 2, 10, QLatin1Char('0')).toStdString()},
                                 {"email", QString::fromUtf8(s.name).toLower().replace(u' ', u'.').toStdString() + "@greenvalley.example"}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("POST", "users", [office](const RecordedRequest& request) {
        auto body = bodyObject(request);
        if (!body)
            return badBody();
        const QString userName = textOf(*body, "userName").trimmed();
        if (userName.isEmpty())
            return fieldError(QStringLiteral("userName"), QStringLiteral("Enter a user name."));
        // Letter case is ignored, so "Saba" is refused while "saba" exists.
        for (const Json& u : office->users)
            if (QString::fromStdString(u.value("userName", std::string())).compare(userName, Qt::CaseInsensitive) == 0)
                return fieldError(QStringLiteral("userName"), QStringLiteral("This user name is taken."));
        // Both are removed before the body is merged into the user, since the whole row is sent
        // back by the user endpoints.
        body->erase("password");
        body->erase("confirmPassword");
        // New users are active by default; the body is merged afterwards, so an "active" it
        // carries takes precedence. The first id given out is "u-10".
        Json user{{"id", QStringLiteral("u-%1").arg(office->nextUser++).toStdString()}, {"active", true}};
        user.update(*body);
        office->users.append(user);
        return ok(Json{{"id", user["id"]}, {"message", "User created."}});
    });
    onAdminUnder(school, "GET", "users", [office](const RecordedRequest& request) {
        auto user = findIn(office->users, segments(request).value(1));
        if (!user)
            return notFound();
        // The name is added to the copy that findIn returned; the stored user keeps only the
        // role's id.
        if (const auto role = findIn(office->roles, QString::fromStdString(user->value("roleId", std::string()))))
            (*user)["role"] = (*role)["name"];
        return ok(*user);
    });
    onAdminUnder(school, "PUT", "users", [office](const RecordedRequest& request) {
        auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Without this a body could change the id, by which roles and later requests refer to the
        // user.
        body->erase("id");
        body->erase("password");
        body->erase("confirmPassword");
        // The loop takes each user by reference because findIn would hand back a copy and the
        // change would be lost. Members not sent stay as they are.
        for (Json& u : office->users)
            if (QString::fromStdString(u.value("id", std::string())) == segments(request).value(1)) {
                u.update(*body);
                return message(QStringLiteral("User saved."));
            }
        return notFound();
    });
    onAdminUnder(school, "DELETE", "users", [office](const RecordedRequest& request) {
        const QString id = segments(request).value(1);
        // This is the seeded administrator, whom this area treats as the signed-in user, so the
        // refusal goes by a fixed id and not by the session of the request.
        if (id == QLatin1String("u-1"))
            return DemoSchool::error(409, QStringLiteral("You cannot delete your own user."));
        // removeIf returns how many rows it removed, so 0 means that the id was unknown.
        return office->users.removeIf([&](const Json& u) { return QString::fromStdString(u.value("id", std::string())) == id; })
            ? message(QStringLiteral("User deleted."))
            : notFound();
    });

    // Roles and privileges
    school.onAdmin("GET", "roles", [office](const RecordedRequest&) {
        Json items = Json::array();
        for (const Json& r : office->roles) {
            Json row = r;
            // Counts the ids in Office::members; a user's "roleId" plays no part in it.
            row["users"] = office->members.value(QString::fromStdString(r["id"].get<std::string>())).size();
            row["isEditAble"] = r["id"] != "r-admin";  // the administrator role stays as it is
            items.push_back(row);
        }
        return ok(Json{{"items", items}});
    });
    school.onAdmin("POST", "roles", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        const QString name = textOf(*body, "roleName").trimmed();
        if (name.isEmpty())
            return fieldError(QStringLiteral("roleName"), QStringLiteral("Enter the role's name."));
        // The first role created is "r-10". It has neither members nor privileges until they are
        // added, and both read as empty or refused without any entry.
        const QString id = QStringLiteral("r-%1").arg(office->nextRole++);
        office->roles.append(Json{{"id", id.toStdString()}, {"name", name.toStdString()}});
        return ok(Json{{"id", id.toStdString()}, {"message", "Role created."}});
    });
    school.onAdmin("GET", "roles/assignable-users", [office](const RecordedRequest&) {
        Json items = Json::array();
        // The name to show falls back to the user name when a user has no "fullName".
        for (const Json& u : office->users)
            items.push_back({{"id", u["id"]}, {"userName", u.value("userName", Json())}, {"fullName", u.value("fullName", Json())},
                             {"name", u.value("fullName", u.value("userName", Json()))}});
        return ok(Json{{"items", items}});
    });
    onAdminUnder(school, "GET", "roles", [office](const RecordedRequest& request) {
        const QStringList parts = segments(request);  // roles, id, users
        // Only "roles/<id>/users" is served here; a path that ends at the role itself gives 404.
        if (parts.value(2) != QLatin1String("users") || !findIn(office->roles, parts.value(1)))
            return notFound();
        Json items = Json::array();
        // Deleting a user does not clear it from the members, so ids that no longer lead to a user
        // are skipped. The set has no fixed order, so neither has the list.
        for (const QString& userId : office->members.value(parts.value(1)))
            if (const auto u = findIn(office->users, userId))
                items.push_back({{"id", (*u)["id"]}, {"userName", (*u)["userName"]}, {"fullName", (*u)["fullName"]}});
        return ok(Json{{"items", items}});
    });
    onAdminUnder(school, "PUT", "roles", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        const QString name = textOf(*body, "roleName").trimmed();
        if (name.isEmpty())
            return fieldError(QStringLiteral("roleName"), QStringLiteral("Enter the role's name."));
        // Only the name changes. Members, privileges and the users' "roleId" all hold the id, so
        // they carry on unaffected.
        for (Json& r : office->roles)
            if (QString::fromStdString(r["id"].get<std::string>()) == segments(request).value(1)) {
                r["name"] = name.toStdString();
                return message(QStringLiteral("Role renamed."));
            }
        return notFound();
    });
    onAdminUnder(school, "POST", "roles", [office](const RecordedRequest& request) {
        const QStringList parts = segments(request);
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (parts.value(2) != QLatin1String("users") || !findIn(office->roles, parts.value(1)))
            return notFound();
        const QString userId = textOf(*body, "userId");
        if (!findIn(office->users, userId))
            return fieldError(QStringLiteral("userId"), QStringLiteral("Choose a user."));
        // The members are a set, so adding the same user twice changes nothing and gets the same
        // reply. The user's own "roleId" is left as it was.
        office->members[parts.value(1)].insert(userId);
        return message(QStringLiteral("User added to the role."));
    });
    onAdminUnder(school, "DELETE", "roles", [office](const RecordedRequest& request) {
        const QStringList parts = segments(request);  // roles, id [, users, userId]
        // This has to be tested before the deletion below: "roles/r-teacher/users/u-3" also has
        // the role in its second segment and would otherwise delete the whole role.
        if (parts.size() == 4 && parts.value(2) == QLatin1String("users"))
            return office->members[parts.value(1)].remove(parts.value(3)) ? message(QStringLiteral("Removed from the role."))
                                                                           : notFound();
        if (parts.value(1) == QLatin1String("r-admin"))
            return DemoSchool::error(409, QStringLiteral("The administrator role cannot be deleted."));
        // The memberships go along with the role; for an unknown id this does nothing, and the
        // reply below is 404.
        office->members.remove(parts.value(1));
        return office->roles.removeIf([&](const Json& r) { return QString::fromStdString(r["id"].get<std::string>()) == parts.value(1); })
            ? message(QStringLiteral("Role deleted."))
            : notFound();
    });
    school.onAdmin("GET", "privileges/roles", [office](const RecordedRequest&) {
        Json items = Json::array();
        for (const Json& r : office->roles)
            items.push_back(r);
        return ok(Json{{"items", items}});
    });
    school.onAdmin("GET", "privileges", [office](const RecordedRequest& request) {
        const QString role = request.queryValue("roleId").value_or(QString());
        Json items = Json::array();
        // Every privilege is listed whatever the role; an unknown or missing "roleId" shows them
        // all as not allowed. The module and name are each sent under two member names.
        for (const auto& p : privilegeList)
            items.push_back({{"id", p.id}, {"module", p.module}, {"name", p.name}, {"controller", p.module}, {"displayText", p.name},
                             {"allow", office->privileges.value(role).value(p.id, false)}});
        return ok(Json{{"items", items}});
    });
    onAdminUnder(school, "PUT", "privileges", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        const QString role = segments(request).value(1);
        // Checked before the loop, because operator[] would otherwise create an entry for a role
        // that does not exist.
        if (!findIn(office->roles, role))
            return notFound();
        // Only the listed changes are applied and other privileges keep their state. An entry
        // without "allow" withdraws the privilege.
        for (const Json& change : body->value("changes", Json::array()))
            if (change.is_object())
                office->privileges[role].insert(change.value("id", qint64(0)), change.value("allow", false));
        return message(QStringLiteral("Privileges saved."));
    });

    // The signed-in user's own profile, password and codes
    school.onAdmin("GET", "me/profile", [office](const RecordedRequest&) { return ok(office->profile); });
    school.onAdmin("PUT", "me/profile", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Of the profile only the user name is required. Unlike the school record, an email or
        // phone missing from the body is stored as empty text and does not keep its old value.
        if (textOf(*body, "userName").trimmed().isEmpty())
            return fieldError(QStringLiteral("userName"), QStringLiteral("Enter your user name."));
        // Kept as given, as another client may write them (a phone as null).
        for (const char* key : {"userName", "email", "phone"})
            office->profile[key] = body->value(key, Json(""));
        return message(QStringLiteral("Profile saved."));
    });
    school.onAdmin("POST", "me/password", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // The checks run in order and the first failure is the one reported: the current password,
        // then the length, then the repetition. The texts are not trimmed, so spaces count.
        if (textOf(*body, "currentPassword") != office->password)
            return fieldError(QStringLiteral("currentPassword"), QStringLiteral("The current password is not right."));
        const QString password = textOf(*body, "password");
        if (password.size() < 6)
            return fieldError(QStringLiteral("password"), QStringLiteral("Use at least 6 characters."));
        if (password != textOf(*body, "confirmPassword"))
            return fieldError(QStringLiteral("confirmPassword"), QStringLiteral("The passwords do not match."));
        // Reached only when all the checks pass; the next change must then give this password as
        // the current one.
        office->password = password;
        return message(QStringLiteral("Password changed."));
    });
    school.onAdmin("POST", "me/otp/send", [](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        // An unreadable body is not refused here: the type is then empty and the reply speaks of
        // the mobile. No state changes, and verifying does not depend on this call having been
        // made.
        const QString type = body ? textOf(*body, "type") : QString();
        return message(type == QLatin1String("email") ? QStringLiteral("A code was sent to your email. (Demo code: 123456)")
                                                      : QStringLiteral("A code was sent to your mobile. (Demo code: 123456)"));
    });
    school.onAdmin("POST", "me/otp/verify", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (textOf(*body, "token").trimmed() != QLatin1String("123456"))
            return fieldError(QStringLiteral("token"), QStringLiteral("The code is not right."));
        // The comparison is exact, so only "Phone" confirms the phone. Any other type, or none,
        // sets two-factor sign-in from "twoFa", which turns it off when that member is missing.
        if (textOf(*body, "type") == QLatin1String("Phone"))
            office->profile["phoneConfirmed"] = true;
        else
            office->profile["twoFactorEnabled"] = body->value("twoFa", false);
        return message(QStringLiteral("Verified."));
    });

    // Portal logins
    school.onAdmin("GET", "portal-access/classes", [](const RecordedRequest&) {
        return ok(Json{{"items", Json::array({{{"id", 31}, {"name", "Grade 3 - A"}},
                                              {{"id", 32}, {"name", "Grade 3 - B"}},
                                              {{"id", 81}, {"name", "Grade 8 - A"}}})}});
    });
    // Makes the handler for both single-login routes, which differ only in the body member that
    // identifies the person and in the word used in the reply.
    const auto setLogin = [office](const char* key, const QString& what) {
        return [office, key, what](const RecordedRequest& request) {
            const auto body = bodyObject(request);
            if (!body)
                return badBody();
            const QString who = textOf(*body, key).trimmed();
            if (who.isEmpty())
                return fieldError(QString::fromLatin1(key), QStringLiteral("This field is required."));
            // Only the length is checked; the password is not kept, just the fact that this login
            // has one.
            if (textOf(*body, "password").size() < 6)
                return fieldError(QStringLiteral("password"), QStringLiteral("Use at least 6 characters."));
            // Stored in capitals because the bulk handler looks logins up in that form:
            // "gvs-10101" entered here counts as "GVS-10101" there.
            office->withLogin.insert(who.toUpper());
            return message(QStringLiteral("The %1 login of %2 is set.").arg(what, who));
        };
    };
    school.onAdmin("POST", "portal-access/student", setLogin("regNo", QStringLiteral("student")));
    school.onAdmin("POST", "portal-access/parent", setLogin("cnic", QStringLiteral("parent")));
    school.onAdmin("POST", "portal-access/bulk", [office](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // A class, or 0: every enrolled student, class by class.
        const qint64 chosen = body->value("classSectionId", qint64(0));
        // 0 selects every class-section, a known id just that one; an unknown id leaves the list
        // empty and ends in the field error below.
        QList<qint64> chosenSections;
        for (const DemoClassSection& cs : classSections())
            if (chosen == 0 || cs.id == chosen)
                chosenSections << cs.id;
        if (chosenSections.isEmpty())
            return fieldError(QStringLiteral("classSectionId"), QStringLiteral("Choose a class."));
        const bool parents = body->value("parents", false);
        const bool students = body->value("students", false);
        // Choosing neither is answered with status 200 and a message, not as a field error.
        if (!parents && !students)
            return ok(Json{{"message", "Choose parents, students or both."}});
        // When set, logins already in withLogin are left out of the sheet. Otherwise everyone is
        // listed again, with the same passwords, since these are computed from the class-section
        // and number.
        const bool onlyMissing = body->value("onlyMissing", false);
        QByteArray csv = "Kind,Login,Name,Password\r\n";
        int count = 0;
        for (const qint64 classSection : std::as_const(chosenSections)) {
            // Four people per class-section are generated here and not taken from studentList(),
            // so choosing all ten class-sections with both kinds gives 80 rows.
            for (int i = 1; i <= 4; ++i) {
                // The number is padded to two digits: the first student of class-section 101 is
                // "GVS-10101".
                const QString regNo = QStringLiteral("GVS-%1%2").arg(classSection).arg(i, 2, 10, QLatin1Char('0'));
                // Multiplying by 10 leaves the last digit free for i, so the numbers do not repeat
                // between class-sections: 203 with i = 4 gives 1002034, hence "35202-1002034-4".
                const QString cnic = QStringLiteral("35202-%1-%2").arg(1000000 + classSection * 10 + i).arg(i);
                if (students && !(onlyMissing && office->withLogin.contains(regNo))) {
                    // For class-section 101 and i = 2 the line is "Student,GVS-10102,Student
                    // 2,pw10114", the password ending in i * 7. Recording the login right after
                    // makes a second run with onlyMissing skip it.
                    csv += QStringLiteral("Student,%1,Student %2,pw%3%4\r\n").arg(regNo).arg(i).arg(classSection).arg(i * 7).toUtf8();
                    office->withLogin.insert(regNo);
                    ++count;
                }
                // Parents are tracked in the same set as students; their CNICs and the
                // registration numbers have different forms, so the two cannot be confused.
                if (parents && !(onlyMissing && office->withLogin.contains(cnic))) {
                    csv += QStringLiteral("Parent,%1,Parent %2,pp%3%4\r\n").arg(cnic).arg(i).arg(classSection).arg(i * 5).toUtf8();
                    office->withLogin.insert(cnic);
                    ++count;
                }
            }
        }
        // This can only happen with onlyMissing, as otherwise each chosen person adds a row. The
        // client gets a JSON message here and a CSV file below, both with status 200, so it has to
        // tell them apart by content type.
        if (count == 0)
            return ok(Json{{"message", "Everyone in this class already has a login."}});
        return FakeReply::bytes(200, csv, "text/csv; charset=utf-8");
    });
}

}  // namespace zorvane::demo
