// The readers of the signed-in user and of the dashboard: what they keep, what they forgive
// and where they refuse a reply.
#include "core/models/admin_models.h"
#include "core/models/money.h"

#include <QtTest>

#include <ctime>
#include <limits>

using namespace zorvane;

// campusIds_data uses this list as a column type, and QTest::addColumn and QFETCH go through Qt's
// meta-type system, so the type has to be declared to it. The macro specialises a Qt template and
// therefore stands at global scope, outside the namespace below.
Q_DECLARE_METATYPE(QList<std::int64_t>)

namespace {

// Replies are written as raw text so that the tables keep the difference between 2 and 2.0, or
// between 3 and "3"; the readers treat these differently in places.
Json j(const char* text)
{
    return Json::parse(text);
}

// Changes the zone of the whole process, not of one test, so it stays in force until the next
// call; cleanup() relies on that to put the usual zone back.
void setZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    // The C library keeps the zone it has already read, so the changed variable takes effect only
    // after this call, which must follow the qputenv.
    tzset();
}

// Takes one level only and ignores children, so menuTree calls it again for each level it checks.
QStringList texts(const QList<AdminMenuNode>& nodes)
{
    QStringList out;
    for (const auto& node : nodes)
        out << node.text;
    return out;
}

}  // namespace

// Most tests come as a pair: the _data slot fills a table, and QtTest runs the slot of the same
// name once per row. A row's reply goes straight into AdminMe::fromJson or
// DashboardStats::fromJson, with no server involved, and the resulting fields are compared. The
// one state shared between tests is the process time zone, which asOf and admissionDateInEveryZone
// change and cleanup() resets.
class AdminModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, which would otherwise see the zone of the machine;
    // cleanup() only acts after a test.
    void initTestCase()
    {
        setZone("Asia/Karachi");
    }
    // QtTest calls this after every test function and every data row, also when a failed check has
    // left the slot early. A reset at the end of the slot itself would be skipped then, and the
    // next row would run in the wrong zone.
    void cleanup()
    {
        setZone("Asia/Karachi");
    }

    // Members the reply lacks read as empty instead of failing. campusIds stays empty although a
    // campus with id 3 is listed: neither list is filled from the other.
    void meFromAShortReply()
    {
        const AdminMe me = AdminMe::fromJson(j(R"({"fullName": "A B", "campuses": [{"id": "3", "name": "Main"}]})"));
        QCOMPARE(me.fullName, "A B");
        QCOMPARE(me.role, "");
        QVERIFY(me.permissions.isEmpty());
        QVERIFY(me.campusIds.isEmpty());
        QCOMPARE(me.campuses, (QList<AdminCampus>{{3, "Main"}}));
        QVERIFY(me.menu.isEmpty());
    }

    void meTexts_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("role");
        QTest::newRow("null is empty") << j(R"({"fullName": null, "role": null})") << "" << "";
        // 2.0 is a real number in the parsed reply, so its text keeps the ".0", while the integer
        // 12 has none.
        QTest::newRow("numbers in their text form") << j(R"({"fullName": 12, "role": 2.0})") << "12" << "2.0";
        QTest::newRow("blanks kept") << j(R"({"fullName": " A ", "role": "Admin"})") << " A " << "Admin";
    }
    void meTexts()
    {
        QFETCH(Json, reply);
        QFETCH(QString, fullName);
        QFETCH(QString, role);
        const AdminMe me = AdminMe::fromJson(reply);
        QCOMPARE(me.fullName, fullName);
        QCOMPARE(me.role, role);
    }

    // No entry is dropped: six go in and six come out, with null holding its place as an empty
    // text. A nested list becomes one text, its inner strings without quotes.
    void permissionsAsText()
    {
        const AdminMe me = AdminMe::fromJson(j(R"({"permissions": ["a", 1, 2.0, true, null, ["x", 3]]})"));
        QCOMPARE(me.permissions, (QStringList{"a", "1", "2.0", "true", "", "[x, 3]"}));
    }

    // An id that can't be read becomes 0 and keeps its position, so the result is as long as the
    // list sent.
    void campusIds_data()
    {
        QTest::addColumn<Json>("ids");
        QTest::addColumn<QList<std::int64_t>>("expected");
        QTest::newRow("numbers and texts") << j(R"([1, "2", "x", 4.9])") << QList<std::int64_t>{1, 2, 0, 4};
        // Truncation is towards zero: "-3.9" gives -3, where rounding down would give -4. Blanks
        // around a text are allowed, and hex is read, so " 0x10 " is 16.
        QTest::newRow("real text truncated") << j(R"(["2.7", "-3.9", " 0x10 "])") << QList<std::int64_t>{2, -3, 16};
        QTest::newRow("non-finite gives 0")
            << j(R"(["NaN", "Infinity", "-Infinity", "1e400"])") << QList<std::int64_t>{0, 0, 0, 0};
        // 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit integer but not a signed
        // one. A bare cast would turn it into -1; the reader has to give 0.
        QTest::newRow("out of range gives 0")
            << j(R"([1e300, "99999999999999999999", 18446744073709551615])") << QList<std::int64_t>{0, 0, 0};
        QTest::newRow("other kinds give 0") << j(R"([null, true, [1], {}])") << QList<std::int64_t>{0, 0, 0, 0};
    }
    void campusIds()
    {
        QFETCH(Json, ids);
        QFETCH(QList<std::int64_t>, expected);
        Json reply = Json::object();
        reply["campusIds"] = ids;
        QCOMPARE(AdminMe::fromJson(reply).campusIds, expected);
    }

    void campus_data()
    {
        QTest::addColumn<Json>("campus");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("id as real text, no name") << j(R"({"id": "2.7"})") << qint64(2) << "";
        QTest::newRow("null name") << j(R"({"id": 5, "name": null})") << qint64(5) << "";
        QTest::newRow("unreadable id, numeric name") << j(R"({"id": "x", "name": 12})") << qint64(0) << "12";
        QTest::newRow("real id") << j(R"({"id": 7.99, "name": "North"})") << qint64(7) << "North";
        QTest::newRow("id Infinity") << j(R"({"id": "Infinity", "name": "B"})") << qint64(0) << "B";
    }
    void campus()
    {
        QFETCH(Json, campus);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        Json reply = Json::object();
        reply["campuses"] = Json::array({campus});
        const AdminMe me = AdminMe::fromJson(reply);
        QCOMPARE(me.campuses.size(), 1);
        // QCOMPARE wants both sides of the same type, and qint64 and std::int64_t can be different
        // types of the same width, hence the cast.
        QCOMPARE(qint64(me.campuses.front().id), id);
        QCOMPARE(me.campuses.front().name, name);
    }

    // Sorting by id or by name would both put campus 1, "A", first; the expected order is the one
    // sent.
    void campusesKeepReplyOrder()
    {
        const AdminMe me = AdminMe::fromJson(j(R"({"campuses": [{"id": 9, "name": "Z"}, {"id": 1, "name": "A"}]})"));
        QCOMPARE(me.campuses, (QList<AdminCampus>{{9, "Z"}, {1, "A"}}));
    }

    // Only the text of a node is trimmed, at every depth; controller and action keep their blanks.
    // A null icon reads as empty and a numeric text as its digits. The nesting goes three levels
    // down, Fees, Setup, Types, to show that children are read recursively.
    void menuTree()
    {
        const AdminMe me = AdminMe::fromJson(j(R"({"menu": [
            {"text": "  Students  ", "controller": " Student ", "action": "Index ", "icon": null},
            {"text": "Fees", "children": [
                {"text": "Setup", "children": [{"text": " Types", "controller": "Fee", "action": "Types"}]},
                {"text": 5}
            ]}
        ]})"));
        QCOMPARE(texts(me.menu), (QStringList{"Students", "Fees"}));
        const AdminMenuNode& students = me.menu[0];
        QCOMPARE(students.controller, " Student ");
        QCOMPARE(students.action, "Index ");
        QCOMPARE(students.icon, "");
        QVERIFY(students.children.isEmpty());
        const AdminMenuNode& fees = me.menu[1];
        QCOMPARE(texts(fees.children), (QStringList{"Setup", "5"}));
        QCOMPARE(texts(fees.children[0].children), QStringList{"Types"});
        QCOMPARE(fees.children[0].children[0].action, "Types");
    }

    // Draws the line between forgiving and refusing: a single value of an odd kind is read as well
    // as it can be, but a wrong container, such as an object where a list belongs, throws
    // TypeError. A null list counts as absent. One bad node deep in the menu refuses the whole
    // reply. For roles only the list itself is checked, not what it holds.
    void meRefuses_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("fails");
        QTest::newRow("permissions a text") << j(R"({"permissions": "a"})") << true;
        QTest::newRow("permissions an object") << j(R"({"permissions": {}})") << true;
        QTest::newRow("campusIds a number") << j(R"({"campusIds": 5})") << true;
        QTest::newRow("campus a number") << j(R"({"campuses": [1]})") << true;
        QTest::newRow("campus null") << j(R"({"campuses": [null]})") << true;
        QTest::newRow("menu an object") << j(R"({"menu": {}})") << true;
        QTest::newRow("menu node a list") << j(R"({"menu": [[]]})") << true;
        QTest::newRow("children an object") << j(R"({"menu": [{"text": "A", "children": {}}]})") << true;
        QTest::newRow("deep child a text")
            << j(R"({"menu": [{"children": [{"children": ["x"]}]}]})") << true;
        QTest::newRow("roles a text") << j(R"({"roles": "Admin"})") << true;
        QTest::newRow("roles an object") << j(R"({"roles": {}})") << true;
        QTest::newRow("reply a list") << j("[]") << true;
        QTest::newRow("reply null") << Json() << true;
        QTest::newRow("roles a list of anything") << j(R"({"roles": [1, "a", null]})") << false;
        QTest::newRow("lists null") << j(R"({"permissions": null, "campusIds": null, "campuses": null,
                                             "menu": null, "roles": null})")
                                    << false;
        QTest::newRow("children null") << j(R"({"menu": [{"children": null}]})") << false;
    }
    void meRefuses()
    {
        QFETCH(Json, reply);
        QFETCH(bool, fails);
        // In the accepting rows the call alone is the check: an exception leaving it fails the
        // row.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(TypeError, AdminMe::fromJson(reply));
        else
            AdminMe::fromJson(reply);
    }

    // One match is enough: holding "b" satisfies {"a", "b"}. An empty set asks for nothing and is
    // granted even to a user without permissions, while a non-empty set is refused to that user.
    void can_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty set, no permissions") << QStringList{} << QStringList{} << true;
        QTest::newRow("one of the set") << QStringList{"b", "c"} << QStringList{"a", "b"} << true;
        QTest::newRow("none of the set") << QStringList{"c"} << QStringList{"a", "b"} << false;
        QTest::newRow("no permissions, set given") << QStringList{} << QStringList{"a"} << false;
        QTest::newRow("case matters") << QStringList{"A"} << QStringList{"a"} << false;
    }
    void can()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, asked);
        QFETCH(bool, expected);
        AdminMe me;
        me.permissions = permissions;
        QCOMPARE(me.can(QSet<QString>(asked.begin(), asked.end())), expected);
    }

    // A missing count or amount reads as zero, but a missing asOf stays unset, so no made-up time
    // can appear.
    void emptyDashboard()
    {
        const DashboardStats s = DashboardStats::fromJson(j("{}"));
        QCOMPARE(s.students, 0);
        QCOMPARE(s.staffAbsentToday, 0);
        QCOMPARE(s.feesDue, Money());
        QCOMPARE(s.collectionRate, 0.0);
        QVERIFY(!s.asOf);
        QVERIFY(s.recentAdmissions.isEmpty());
        QVERIFY(s.recentReceipts.isEmpty());
        QVERIFY(s.birthdays.isEmpty());
        QVERIFY(s.feeTrendLabels.isEmpty());
        QVERIFY(s.feeTrendData.isEmpty());
    }

    // Counts are cut to whole numbers, 98.7 to 98 and "12.9" to 12, and hex text is read, "0x1F"
    // being 16 + 15 = 31. NaN, Infinity and values out of range give 0 for a count.
    void dashboardFigures()
    {
        const DashboardStats s = DashboardStats::fromJson(j(R"({
            "students": 120, "attendanceMarkedToday": "110", "presentToday": 98.7,
            "feesDue": "1500.5", "collectedThisMonth": 7,
            "employees": "0x1F", "parents": "12.9", "newAdmissions": "NaN",
            "staffMarkedToday": "Infinity", "staffPresentToday": 1e300, "staffAbsentToday": null,
            "invoicedThisMonth": "abc", "collectionRate": "NaN"})"));
        QCOMPARE(s.students, 120);
        QCOMPARE(s.attendanceMarkedToday, 110);
        QCOMPARE(s.presentToday, 98);
        QCOMPARE(s.feesDue.amount(), 1500.5);
        QCOMPARE(s.collectedThisMonth.amount(), 7.0);
        QCOMPARE(s.employees, 31);
        QCOMPARE(s.parents, 12);
        QCOMPARE(s.newAdmissions, 0);
        QCOMPARE(s.staffMarkedToday, 0);
        QCOMPARE(s.staffPresentToday, 0);
        QCOMPARE(s.staffAbsentToday, 0);
        QCOMPARE(s.invoicedThisMonth, Money());
        // Unlike the counts, the rate passes NaN through. NaN is not equal to itself, so it is
        // tested with isnan.
        QVERIFY(std::isnan(s.collectionRate));
    }

    // A time with a zone is turned into the client's local time. 06:00Z is 11:00 in Karachi (+5)
    // and 02:00 in New York (-4 in May). 06:00+05:00 is 01:00Z, which is 21:00 of the day before
    // in New York. A time without a zone is taken as local and left alone.
    void asOf_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Json>("asOf");
        QTest::addColumn<QDateTime>("expected");  // local; invalid: none
        const auto local = [](int m, int d, int h) { return QDateTime(QDate(2024, m, d), QTime(h, 0), Qt::LocalTime); };
        QTest::newRow("Z in Karachi") << QByteArray("Asia/Karachi") << Json("2024-05-01T06:00:00Z") << local(5, 1, 11);
        QTest::newRow("Z in New York") << QByteArray("America/New_York") << Json("2024-05-01T06:00:00Z") << local(5, 1, 2);
        QTest::newRow("offset in New York")
            << QByteArray("America/New_York") << Json("2024-05-01T06:00:00+05:00") << local(4, 30, 21);
        QTest::newRow("no zone is local already")
            << QByteArray("America/New_York") << Json("2024-05-01T06:00:00") << local(5, 1, 6);
        QTest::newRow("no date") << QByteArray("Asia/Karachi") << Json("yesterday") << QDateTime();
        QTest::newRow("null") << QByteArray("Asia/Karachi") << Json() << QDateTime();
    }
    void asOf()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Json, asOf);
        QFETCH(QDateTime, expected);
        setZone(zone);
        const DashboardStats s = DashboardStats::fromJson(Json{{"asOf", asOf}});
        QCOMPARE(s.asOf.has_value(), expected.isValid());
        // The check above has settled that both sides are empty, so the row is done and asOf must
        // not be dereferenced.
        if (!s.asOf)
            return;
        QCOMPARE(s.asOf->timeSpec(), Qt::LocalTime);
        // Date and time are compared separately because the expected value was built while the
        // table was filled, before setZone(zone). Comparing the two as instants could mix two
        // zones.
        QCOMPARE(s.asOf->date(), expected.date());
        QCOMPARE(s.asOf->time(), expected.time());
    }

    // Each list builds its rows in its own way. Receipts join number and method with " - " and
    // trim nothing, so a missing method leaves "17 - ". Admissions lose the blank at the end,
    // giving "R1 -", or "-" when nothing is known. Birthdays show class and section without a
    // stray blank when one is missing, and have no trailing text.
    void dashboardRows_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<Json>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("receipt, method missing, nothing trimmed")
            << QByteArray("recentReceipts") << j(R"({"registrationNo": 17, "name": "N", "amount": "12.5"})")
            << "N" << "17 - " << "13";
        QTest::newRow("receipt with method")
            << QByteArray("recentReceipts") << j(R"({"registrationNo": " R2", "method": "Cash ", "amount": 900})")
            << "" << " R2 - Cash " << "900";
        QTest::newRow("admission without class and section")
            << QByteArray("recentAdmissions") << j(R"({"registrationNo": "R1"})") << "" << "R1 -" << "";
        QTest::newRow("admission in full")
            << QByteArray("recentAdmissions")
            << j(R"({"name": "Ali", "registrationNo": "R1", "className": "One", "sectionName": "A",
                     "admissionDate": "2024-05-01"})")
            << "Ali" << "R1 - One A" << "01/05/2024";
        QTest::newRow("admission, unreadable date")
            << QByteArray("recentAdmissions") << j(R"({"admissionDate": "May 1"})") << "" << "-" << "";
        QTest::newRow("birthday with class only")
            << QByteArray("birthdays") << j(R"({"name": "S", "className": "Five"})") << "S" << "Five" << "";
        QTest::newRow("birthday with null members")
            << QByteArray("birthdays") << j(R"({"name": null, "className": null, "sectionName": "B"})")
            << "" << "B" << "";
    }
    void dashboardRows()
    {
        QFETCH(QByteArray, list);
        QFETCH(Json, line);
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        QFETCH(QString, trailing);
        Json reply = Json::object();
        reply[list.toStdString()] = Json::array({line});
        const DashboardStats s = DashboardStats::fromJson(reply);
        // Any name other than the first two falls through to recentAdmissions, so rows for a
        // further list need a branch here.
        const QList<DashboardRow>& rows = list == "recentReceipts" ? s.recentReceipts
                                        : list == "birthdays"      ? s.birthdays
                                                                   : s.recentAdmissions;
        QCOMPARE(rows, (QList<DashboardRow>{{name, subtitle, trailing}}));
    }

    // Amounts are shown as whole numbers, halves rounded away from zero: 12.5 gives 13 and -12.5
    // gives -13, where rounding halves to even would give 12 and -12. A decimal comma is not
    // understood, so "12,5" counts as unreadable and shows "0".
    void receiptAmount_data()
    {
        QTest::addColumn<Json>("amount");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("half up") << Json("12.5") << "13";
        QTest::newRow("negative half away from zero") << Json(-12.5) << "-13";
        QTest::newRow("below half") << Json(12.49) << "12";
        QTest::newRow("no grouping") << Json(1234567) << "1234567";
        QTest::newRow("hex text") << Json("0x10") << "16";
        QTest::newRow("absent reads as 0") << Json() << "0";
        QTest::newRow("unreadable") << Json("12,5") << "0";
        QTest::newRow("NaN") << Json("NaN") << "0";
        QTest::newRow("Infinity") << Json("Infinity") << "0";
        QTest::newRow("out of range") << Json(1e300) << "0";
    }
    void receiptAmount()
    {
        QFETCH(Json, amount);
        QFETCH(QString, trailing);
        Json line = Json::object();
        // A null in the table means the key is left out of the line altogether, not sent as null.
        if (!amount.is_null())
            line["amount"] = amount;
        const DashboardStats s = DashboardStats::fromJson(Json{{"recentReceipts", Json::array({line})}});
        QCOMPARE(s.recentReceipts.front().trailing, trailing);
    }

    // The date of a UTC instant is its UTC date, wherever the client runs.
    void admissionDateInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Karachi") << QByteArray("Asia/Karachi");
        QTest::newRow("New York") << QByteArray("America/New_York");
        // At 23:30Z on 1 May it is already 2 May in Karachi (04:30) and in Kiritimati (13:30,
        // UTC+14), so these rows fail if the date is converted to local time first, as asOf is.
        QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati");
    }
    void admissionDateInEveryZone()
    {
        QFETCH(QByteArray, zone);
        setZone(zone);
        const DashboardStats s = DashboardStats::fromJson(
            j(R"({"recentAdmissions": [{"admissionDate": "2024-05-01T23:30:00Z"}]})"));
        QCOMPARE(s.recentAdmissions.front().trailing, "01/05/2024");
    }

    // Labels are read as texts and data as numbers, each entry keeping its position: a null label
    // is empty, an unreadable figure 0. The two lists are not cut to the same length; here four
    // labels stand beside six figures.
    void feeTrend()
    {
        const DashboardStats s = DashboardStats::fromJson(j(R"({"feeTrend": {
            "labels": ["Jan", 2, null, 3.0],
            "data": [1, "2.5", "x", null, 4.25, "NaN"]}})"));
        QCOMPARE(s.feeTrendLabels, (QStringList{"Jan", "2", "", "3.0"}));
        QCOMPARE(s.feeTrendData.size(), 6);
        // The sixth figure is NaN, which equals nothing, so it is left out of the list comparison
        // and checked alone.
        QCOMPARE(s.feeTrendData.mid(0, 5), (QList<double>{1, 2.5, 0, 0, 4.25}));
        QVERIFY(std::isnan(s.feeTrendData[5]));
    }

    // The same line as in meRefuses: null stands for absent, a wrong container throws. feeTrend
    // has to be an object, and an empty one is accepted because both of its lists may be missing.
    void dashboardRefuses_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("fails");
        QTest::newRow("admissions an object") << j(R"({"recentAdmissions": {}})") << true;
        QTest::newRow("receipt line a number") << j(R"({"recentReceipts": [1]})") << true;
        QTest::newRow("birthday line null") << j(R"({"birthdays": [null]})") << true;
        QTest::newRow("feeTrend a list") << j(R"({"feeTrend": []})") << true;
        QTest::newRow("feeTrend a text") << j(R"({"feeTrend": "x"})") << true;
        QTest::newRow("labels an object") << j(R"({"feeTrend": {"labels": {}}})") << true;
        QTest::newRow("data a number") << j(R"({"feeTrend": {"data": 5}})") << true;
        QTest::newRow("reply a list") << j("[]") << true;
        QTest::newRow("feeTrend null") << j(R"({"feeTrend": null})") << false;
        QTest::newRow("feeTrend without lists") << j(R"({"feeTrend": {}})") << false;
        QTest::newRow("lists null") << j(R"({"recentAdmissions": null, "recentReceipts": null, "birthdays": null})")
                                    << false;
    }
    void dashboardRefuses()
    {
        QFETCH(Json, reply);
        QFETCH(bool, fails);
        if (fails)
            QVERIFY_THROWS_EXCEPTION(TypeError, DashboardStats::fromJson(reply));
        else
            DashboardStats::fromJson(reply);
    }
};

// Creates a QCoreApplication only, so the test runs without a display. The moc file is included
// after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(AdminModelsTest)
#include "tst_admin_models.moc"
