// A report's criteria as office staff meet them: starting values on a fixed clock, which fields
// are enabled, the required check, the server drop-downs that load one after another, the
// server lists, and the date, time and month pickers.
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "features/admin/reports/report_criteria.h"
#include "shared/admin_ui/form_fields.h"
#include "support/test_theme.h"
#include "support/under_way.h"

#include <QAccessible>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTextDocument>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;

// Checks the criteria rules first as plain functions, then through a live ReportCriteriaForm that
// talks to a FakeServer. A form test scripts its replies, builds a report from the small filter
// builders and opens the form, which writes into the shared `values` map and reports through a
// callback. Lookup replies arrive later, so their effects are awaited with the QTRY_ macros, while
// clicks and key presses are checked at once. The server, clock and picker are set up afresh
// around each test row, because the test object itself lives through the whole run. The metatype
// declarations let both types be columns of the data tables.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(zorvane::ReportFilterInfo)

namespace {

// An empty label falls back to the name, so criteriaFilter("reg", "text") is labelled "reg". The
// builders that follow take the filter by value and return the altered copy, so they can be nested
// in one expression.
ReportFilterInfo criteriaFilter(const QString& name, const QString& type, const QString& label = {})
{
    ReportFilterInfo filter;
    filter.name = name;
    filter.type = type;
    filter.label = label.isEmpty() ? name : label;
    return filter;
}

// The value is either a keyword that reportDefault works out from the clock, such as "today", or
// plain text that it hands back as it is, such as "Active".
ReportFilterInfo withDefault(ReportFilterInfo filter, std::optional<QString> value)
{
    filter.defaultValue = std::move(value);
    return filter;
}

// With this flag a lookup is asked for with all=true, and a select gets an "All" item of its own.
ReportFilterInfo withAll(ReportFilterInfo filter)
{
    filter.all = true;
    return filter;
}

ReportFilterInfo required(ReportFilterInfo filter)
{
    filter.required = true;
    return filter;
}

// A rule is the name of another filter, which must then hold "true", or name:value, which compares
// that filter's value with the text after the colon.
ReportFilterInfo enabledBy(ReportFilterInfo filter, const QString& rule)
{
    filter.enabledBy = rule;
    return filter;
}

// The key is the same for all these reports and has a slash on purpose: serverListsFillSelects
// expects it in the query as Exams%2FSheet.
ReportInfo criteriaReport(QList<ReportFilterInfo> filters)
{
    ReportInfo report;
    report.key = QStringLiteral("Exams/Sheet");
    report.title = QStringLiteral("Mark Sheet");
    report.kind = QStringLiteral("grid");
    report.filters = std::move(filters);
    return report;
}

// Items of a lookup reply: (id, text) pairs, the one with `selected` marked.
FakeReply criteriaItems(const QList<QPair<int, QString>>& items, int selected = 0)
{
    // Starting from an explicit array keeps the reply a list when there are no items. The default
    // `selected` of 0 marks nothing, since no list here uses id 0.
    Json list = Json::array();
    for (const auto& [id, text] : items)
        list.push_back(Json{{"id", id}, {"text", text.toStdString()}, {"selected", id == selected}});
    return FakeReply::json(200, Json{{"items", list}});
}

// Answers the date and time pickers from a script, at once.
class CriteriaPicker : public DateTimePicker {
public:
    // The answers the next picks give. A test sets them before it opens a picker.
    QDate date;
    QTime time;
    // The date each date pick started from, in order. Time picks leave no trace here.
    QList<QDate> openedAt;
    // Calls `done` before returning, so the chosen value is already stored when the key press that
    // opened the picker returns, and the test needs no waiting.
    void pickDate(QWidget*, QDate initial, QDate, QDate, std::function<void(QDate)> done, QString) override
    {
        openedAt << initial;
        done(date);
    }
    void pickTime(QWidget*, QTime, std::function<void(QTime)> done) override { done(time); }
};

}  // namespace

class ReportCriteriaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Parent of the form through its layout, so resetting it destroys the form too.
    std::unique_ptr<QWidget> host;
    // The form gets a pointer to this map and writes into it. Entries put in before open() act as
    // values the user already holds.
    ReportValues values;
    // Also shared by pointer. The form reads its messages from here, by filter name.
    ReportFieldErrors errors;
    // Counts the form's change callbacks.
    int changes = 0;
    // Kept here as well as installed, so that a test can set the answers and read `openedAt`.
    std::shared_ptr<CriteriaPicker> picker;

    // Server replies must be registered before this call, because the form sends its lookups by
    // itself. The form returned belongs to `host` and is gone after cleanup. `campusId` is the
    // campus of the page, used by lookups as long as no single campus is chosen.
    ReportCriteriaForm* open(ReportInfo report, qint64 campusId = 7)
    {
        host = std::make_unique<QWidget>();
        host->resize(900, 600);
        AdminApi api(ApiClient::create(server->baseUrl().toString(), QString("t")));
        auto* form = new ReportCriteriaForm(api, std::move(report), &values, campusId, &errors, [this] { ++changes; });
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(form);
        // The host has to be shown, because isVisible() is false for any child of a hidden window
        // and several tests check it.
        host->show();
        return form;
    }

    // Finds the drop-down inside the named field. The result is null when the field holds none.
    QComboBox* combo(ReportCriteriaForm* form, const QString& name) { return form->field(name)->findChild<QComboBox*>(); }

    QStringList comboTexts(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // The query of every lookup of a kind, in order.
    QStringList lookupQueries(const QByteArray& kind)
    {
        // The queries are kept raw, so comparisons also cover the order of the parameters and
        // their percent encoding. A request without parameters gives an empty string.
        QStringList queries;
        for (const RecordedRequest& request : server->requestsTo("GET", "/api/admin/reports/lookups/" + kind))
            queries << QString::fromUtf8(request.rawQuery);
        return queries;
    }

    // Picks an item as a user would. The text must match an item exactly, and the list must have
    // arrived already; otherwise the test fails and the box is left as it was.
    void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for the user's own
        // choice, so it is emitted by hand.
        emit box->activated(index);
    }

private slots:
    // The theme is installed once for the whole run, before the first form is built.
    void initTestCase() { zorvane::testing::installTestTheme(); }
    // Runs before each test and each data row, so nothing held by one row reaches the next.
    void init()
    {
        server = std::make_unique<FakeServer>();
        values.clear();
        errors.clear();
        changes = 0;
        picker = std::make_shared<CriteriaPicker>();
        DateTimePicker::install(picker);
        // Expected texts rest on this day: "09/12/2025" for today, and year 2025 with December
        // marked in a month dialog that has no readable value.
        FieldClock::setToday([] { return QDate(2025, 12, 9); });
    }
    // Runs after failed tests too. The form goes first, as it holds pointers to `values` and
    // `errors`; finishCalls is given the server, so the server can only be dropped after it. The
    // last two lines take away the picker and the clock that init() put in.
    void cleanup()
    {
        host.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
        DateTimePicker::install(nullptr);
        FieldClock::setToday({});
    }

    // ---- The rules --------------------------------------------------------------------------

    void startingValues_data()
    {
        // The expected values follow from 9 December 2025, the moment startingValues() passes in.
        // The same keyword can depend on the type: "thismonth" is "December 2025" for a month but
        // the first day, "01/12/2025", for a date.
        QTest::addColumn<ReportFilterInfo>("filter");
        QTest::addColumn<std::optional<QString>>("value");
        // A typed empty optional, because a data row must stream exactly the type of its column
        // and std::nullopt has a type of its own.
        const auto none = std::optional<QString>();
        QTest::newRow("today") << withDefault(criteriaFilter("d", "date"), "today") << std::optional<QString>("09/12/2025");
        QTest::newRow("this month of a month") << withDefault(criteriaFilter("m", "month"), "thismonth")
                                               << std::optional<QString>("December 2025");
        QTest::newRow("this month of a date") << withDefault(criteriaFilter("d", "date"), "thismonth")
                                              << std::optional<QString>("01/12/2025");
        // December tells months counted from 1 apart from months counted from 0, which would give
        // "11".
        QTest::newRow("current month in December") << withDefault(criteriaFilter("n", "text"), "currentmonth")
                                                   << std::optional<QString>("12");
        QTest::newRow("current year") << withDefault(criteriaFilter("y", "text"), "currentyear")
                                      << std::optional<QString>("2025");
        QTest::newRow("any other text") << withDefault(criteriaFilter("s", "select"), "Active")
                                        << std::optional<QString>("Active");
        QTest::newRow("bool") << criteriaFilter("b", "bool") << std::optional<QString>("false");
        QTest::newRow("lookup without all") << criteriaFilter("c", "class") << none;
        // Only lookups start on "-1" for "All". A select that offers "All" starts with no value,
        // as the next row shows.
        QTest::newRow("lookup with all") << withAll(criteriaFilter("c", "employee")) << std::optional<QString>("-1");
        QTest::newRow("select with all") << withAll(criteriaFilter("s", "select")) << none;
        QTest::newRow("date") << criteriaFilter("d", "date") << none;
    }
    void startingValues()
    {
        QFETCH(ReportFilterInfo, filter);
        QFETCH(std::optional<QString>, value);
        // Month names are English whatever the user's language.
        const QLocale before;
        // Under this default locale a month name taken from the user's language would read
        // "Dezember", and the month row would fail.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto given = reportDefault(filter, QDateTime(QDate(2025, 12, 9), QTime(8, 30)));
        // The locale is put back before the comparison, because a failing QCOMPARE returns at once
        // and would leave German set for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(given, value);
    }

    void enabling_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<std::optional<QString>>("other");
        QTest::addColumn<bool>("enabled");
        // An empty rule column stands for a filter whose `enabledBy` is never set.
        QTest::newRow("no rule") << QString() << std::optional<QString>() << true;
        QTest::newRow("ticked box") << "other" << std::optional<QString>("true") << true;
        QTest::newRow("box not ticked") << "other" << std::optional<QString>("false") << false;
        // The two kinds of rule differ on letter case: a bare name needs exactly "true", while the
        // value after a colon matches in any case, as "Monthly" and "monthly" do below.
        QTest::newRow("True is not true") << "other" << std::optional<QString>("True") << false;
        QTest::newRow("no value") << "other" << std::optional<QString>() << false;
        QTest::newRow("value in another case") << "other:Monthly" << std::optional<QString>("monthly") << true;
        QTest::newRow("another value") << "other:monthly" << std::optional<QString>("daily") << false;
        // A missing value counts as empty text here, so it equals the nothing after the colon.
        QTest::newRow("value wanted empty, none given") << "other:" << std::optional<QString>() << true;
    }
    void enabling()
    {
        QFETCH(QString, rule);
        QFETCH(std::optional<QString>, other);
        QFETCH(bool, enabled);
        ReportFilterInfo filter = criteriaFilter("x", "text");
        if (!rule.isEmpty())
            filter.enabledBy = rule;
        ReportValues given;
        // The entry is there in every row; "no value" means an entry holding an empty optional,
        // not an absent key.
        given.insert("other", other);
        QCOMPARE(reportEnabled(filter, given), enabled);
    }

    void requiredCheck_data()
    {
        QTest::addColumn<ReportFilterInfo>("filter");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("message");  // "" for none
        // The message is made from the label without its colon: "From:" gives "From is required."
        QTest::newRow("empty date, colons dropped") << required(criteriaFilter("from", "date", "From:"))
                                                    << std::optional<QString>() << "From is required.";
        QTest::newRow("blanks only") << required(criteriaFilter("reg", "text", "Reg No"))
                                     << std::optional<QString>("  ") << "Reg No is required.";
        QTest::newRow("filled") << required(criteriaFilter("reg", "text", "Reg No")) << std::optional<QString>("R-1")
                                << "";
        QTest::newRow("optional") << criteriaFilter("reg", "text") << std::optional<QString>() << "";
        // A filter marked local is never reported as missing, even when it is required.
        ReportFilterInfo local = required(criteriaFilter("reg", "text"));
        local.local = true;
        QTest::newRow("local") << local << std::optional<QString>() << "";
        // requiredCheck() sets "box" to "false" in every row, which disables this filter and so
        // lifts its required check. No other row names the box.
        QTest::newRow("disabled") << enabledBy(required(criteriaFilter("reg", "text")), "box")
                                  << std::optional<QString>() << "";
        QTest::newRow("bool") << required(criteriaFilter("b", "bool")) << std::optional<QString>() << "";
        QTest::newRow("radio") << required(criteriaFilter("r", "radio")) << std::optional<QString>() << "";
        // The number check does not depend on `required`: this filter is optional, yet "12a" is
        // refused.
        QTest::newRow("not a number") << criteriaFilter("n", "number") << std::optional<QString>("12a")
                                      << "Enter a number";
        QTest::newRow("a number") << criteriaFilter("n", "number") << std::optional<QString>("12.5") << "";
    }
    void requiredCheck()
    {
        QFETCH(ReportFilterInfo, filter);
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, message);
        ReportValues given;
        given.insert(filter.name, value);
        given.insert("box", QStringLiteral("false"));
        const ReportFieldErrors found = validateReport(criteriaReport({filter}), given);
        QCOMPARE(found.value(filter.name), message);
        // value() gives an empty text for an absent key as well, so the size is what proves that a
        // valid filter gets no entry at all.
        QCOMPARE(found.size(), message.isEmpty() ? 0 : 1);
    }

    // ---- The form ---------------------------------------------------------------------------

    void startingValuesFillOnlyWhatIsMissing()
    {
        // "to" is held before the form opens, so its default of "today" must not replace it.
        // "from" has no entry and gets the default.
        values.insert("to", QStringLiteral("05/05/2025"));
        ReportCriteriaForm* form = open(criteriaReport({withDefault(criteriaFilter("from", "date"), "today"),
                                                        withDefault(criteriaFilter("to", "date"), "today"),
                                                        criteriaFilter("cash", "bool", "Cash: only")}));
        // Checked without waiting: defaults that need no server are in the map by the time open()
        // returns.
        QCOMPARE(values.value("from"), std::optional<QString>("09/12/2025"));
        QCOMPARE(values.value("to"), std::optional<QString>("05/05/2025"));
        // The box keeps the label as the server wrote it.
        QCOMPARE(form->field("cash")->findChild<QCheckBox*>()->text(), QString("Cash: only"));
        QTRY_VERIFY(changes >= 1);  // the owner redraws once the form is up
    }

    void classChangesReloadSectionsAndSubjects()
    {
        server->onAdmin("GET", "reports/lookups/campuses", criteriaItems({{3, "City"}, {4, "Model Town"}}));
        server->onAdmin("GET", "reports/lookups/classes", criteriaItems({{-1, "All"}, {5, "Class 5"}, {6, "Class 6"}}));
        // The reply depends on the class asked for. Class 6 has no item 11, so a section held from
        // the first list cannot survive the change of class.
        server->onAdmin("GET", "reports/lookups/sections", [](const RecordedRequest& request) {
            if (request.queryValue("classId") == QString("6"))
                return criteriaItems({{-1, "All"}, {61, "6-A"}});
            return criteriaItems({{11, "Red"}, {12, "Blue"}});
        });
        server->onAdmin("GET", "reports/lookups/subjects", criteriaItems({{-1, "All"}, {9, "English"}}));
        // The four filters differ on purpose: only class and subject carry the "All" flag, so only
        // their lookups send all=true.
        ReportCriteriaForm* form = open(criteriaReport({required(criteriaFilter("campus", "campus")),
                                                        withAll(criteriaFilter("class", "class")),
                                                        criteriaFilter("section", "section"),
                                                        withAll(criteriaFilter("subject", "subject"))}));
        // The campus takes the first item after the frame; the campus-bound lists follow it.
        QTRY_COMPARE(values.value("campus"), std::optional<QString>("3"));
        QTRY_COMPARE(values.value("section"), std::optional<QString>("11"));
        QCOMPARE(values.value("class"), std::optional<QString>("-1"));  // "All" is listed
        // The form passes on the campus and class it holds at that moment: campus 3, its own first
        // pick, and class -1, the starting value of a lookup with "All".
        QTRY_COMPARE(lookupQueries("sections").last(), QString("campusId=3&classId=-1"));
        QTRY_COMPARE(lookupQueries("subjects").last(), QString("all=true&campusId=3&classId=-1"));
        // The class list is not bound to a campus: its query names none, and it is asked for once.
        QCOMPARE(lookupQueries("classes"), QStringList({"all=true"}));
        QCOMPARE(lookupQueries("campuses"), QStringList({""}));

        // The items must be in the box before choose() can find "Class 6".
        QTRY_COMPARE(comboTexts(combo(form, "class")), QStringList({"All", "Class 5", "Class 6"}));
        choose(combo(form, "class"), "Class 6");
        QTRY_COMPARE(lookupQueries("sections").last(), QString("campusId=3&classId=6"));
        // The section held is not in the new list: the first one takes its place.
        QTRY_COMPARE(values.value("section"), std::optional<QString>("-1"));
        QCOMPARE(lookupQueries("classes").size(), 1);  // never loaded again
        QCOMPARE(combo(form, "section")->currentText(), QString("All"));

        choose(combo(form, "campus"), "Model Town");
        // A new campus reloads the subjects but leaves the chosen class alone, so classId stays 6
        // while campusId goes from 3 to 4.
        QTRY_COMPARE(lookupQueries("subjects").last(), QString("all=true&campusId=4&classId=6"));
    }

    void allCampusesLeaveLookupsOnThePagesCampus()
    {
        server->onAdmin("GET", "reports/lookups/campuses", criteriaItems({{-1, "All"}, {3, "City"}}));
        server->onAdmin("GET", "reports/lookups/exams", criteriaItems({{1, "First Term"}}));
        server->onAdmin("GET", "reports/lookups/employees", criteriaItems({{21, "Sara"}}));
        // The campus filter has "All", so it starts on -1. That is no real campus to send, and the
        // exam and staff lookups use the page's campus, 7, instead.
        ReportCriteriaForm* form = open(criteriaReport({withAll(criteriaFilter("campus", "campus")),
                                                        criteriaFilter("exam", "exam"),
                                                        criteriaFilter("staff", "employee")}),
                                        7);
        QTRY_COMPARE(values.value("exam"), std::optional<QString>("1"));
        // One request in all: the campus list arriving does not cause a second one, because the
        // campus value stays at -1.
        QCOMPARE(lookupQueries("exams"), QStringList({"campusId=7"}));
        QCOMPARE(values.value("campus"), std::optional<QString>("-1"));
        QTRY_VERIFY(combo(form, "campus")->count() == 2);
        choose(combo(form, "campus"), "City");
        QTRY_COMPARE(lookupQueries("exams").last(), QString("campusId=3"));
        QTRY_COMPARE(lookupQueries("employees").last(), QString("campusId=3"));
        // The page's campus no longer counts while a campus is chosen.
        form->setCampusId(9);
        // Still the two requests made so far, first for campus 7 and then for campus 3.
        QCOMPARE(lookupQueries("exams").size(), 2);
    }

    void lookupAnswers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<int>("items");  // 0: an empty list
        QTest::addColumn<std::optional<QString>>("value");
        // The reply lists ids 1 to `items` and marks 2 as selected. With nothing held, a session
        // takes 2 while an exam ignores the mark and takes 1. A held 3 is kept when listed, and
        // dropped when the list is empty.
        QTest::newRow("session takes the selected one") << "session" << std::optional<QString>() << 3
                                                        << std::optional<QString>("2");
        QTest::newRow("another type takes the first") << "exam" << std::optional<QString>() << 3
                                                      << std::optional<QString>("1");
        QTest::newRow("a listed value stays") << "session" << std::optional<QString>("3") << 3
                                              << std::optional<QString>("3");
        QTest::newRow("an empty list clears it") << "exam" << std::optional<QString>("3") << 0
                                                 << std::optional<QString>();
    }
    void lookupAnswers()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, start);
        QFETCH(int, items);
        QFETCH(std::optional<QString>, value);
        // The type is singular in the filter and plural in the path of its lookup.
        const QByteArray kind = type == "session" ? "sessions" : "exams";
        QList<QPair<int, QString>> list;
        for (int i = 1; i <= items; ++i)
            list << QPair<int, QString>{i, QStringLiteral("Item %1").arg(i)};
        server->onAdmin("GET", "reports/lookups/" + kind, criteriaItems(list, 2));
        // In two rows this puts in an entry without a value, which the lookup must still fill.
        values.insert("x", start);
        open(criteriaReport({required(criteriaFilter("x", type, "Pick:"))}));
        // In the row where the held value stays, `x` has the expected value from the start, so the
        // request is awaited first to show that the lookup was made.
        QTRY_COMPARE(lookupQueries(kind).size(), 1);
        QTRY_COMPARE(values.value("x"), value);
        if (!value) {
            // ... so that the required check then fails.
            const ReportFieldErrors found = validateReport(criteriaReport({required(criteriaFilter("x", type, "Pick:"))}), values);
            QCOMPARE(found.value("x"), QString("Pick is required."));
        }
    }

    void aFailedLookupShowsItsMessageUnderTheField()
    {
        server->onAdmin("GET", "reports/lookups/classes", FakeReply::json(500, Json{{"error", "Classes are offline."}}));
        ReportCriteriaForm* form = open(criteriaReport({criteriaFilter("class", "class", "Class")}));
        // The text comes from the "error" member of the reply body, not from the status code.
        QTRY_COMPARE(form->field("class")->errorText(), std::optional<QString>("Classes are offline."));
        // While the message shows, the drop-down is hidden.
        QVERIFY(!combo(form, "class")->isVisible());
        QCOMPARE(values.value("class"), std::optional<QString>());
    }

    void serverListsFillSelects()
    {
        // One reply carries the lists by name. Its values are numbers, which the form holds as
        // text: 4 becomes "4".
        server->onAdmin("GET", "reports/lists",
                        FakeReply::json(200, Json{{"lists", {{"heads", Json::array({Json{{"value", 4}, {"text", "Tuition"}},
                                                                                    Json{{"value", 5}, {"text", "Bus"}}})}}}}));
        // Both filters are required and read the same list, and differ only in "All". Without it
        // the first item is taken; with it the user has to choose, so `anyHead` stays without a
        // value.
        ReportFilterInfo head = required(criteriaFilter("head", "select", "Head"));
        head.list = QStringLiteral("heads");
        ReportFilterInfo anyHead = withAll(required(criteriaFilter("anyHead", "select", "Any head")));
        anyHead.list = QStringLiteral("heads");
        ReportCriteriaForm* form = open(criteriaReport({head, anyHead}), 7);
        // This value can only come from the reply, so once it is there the checks on `anyHead`
        // need no waiting of their own.
        QTRY_COMPARE(values.value("head"), std::optional<QString>("4"));
        QCOMPARE(values.value("anyHead"), std::optional<QString>());
        // The reply holds just Tuition and Bus; the form puts "All" in front.
        QCOMPARE(comboTexts(combo(form, "anyHead")), QStringList({"All", "Tuition", "Bus"}));
        // "All" stands for every head: it is chosen as "0".
        choose(combo(form, "anyHead"), "All");
        QCOMPARE(values.value("anyHead"), std::optional<QString>("0"));
        choose(combo(form, "anyHead"), "Bus");
        QCOMPARE(values.value("anyHead"), std::optional<QString>("5"));
        const auto asked = server->requestsTo("GET", "/api/admin/reports/lists");
        // Two filters use the list, yet it is asked for once per form.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(QString::fromUtf8(asked.first().rawQuery), QString("key=Exams%2FSheet&campusId=7"));
    }

    void aFailedListsRequestShowsAboveTheFields()
    {
        server->onAdmin("GET", "reports/lists", FakeReply::json(403, Json{{"error", "Lists are not allowed."}}));
        ReportFilterInfo head = withAll(criteriaFilter("head", "select", "Head"));
        head.list = QStringLiteral("heads");
        ReportCriteriaForm* form = open(criteriaReport({head, criteriaFilter("note", "text", "Note")}));
        QTRY_VERIFY(form->errorLine()->isVisible());
        QCOMPARE(form->errorLine()->text(), QString("Lists are not allowed."));
        // The "All" item does not come from the server, so it is there even when the request
        // fails.
        QCOMPARE(comboTexts(combo(form, "head")), QStringList({"All"}));
    }

    void aBoxEnablesTheFieldsThatNameIt()
    {
        // A yes/no filter starts as "false", so the number field that names it is disabled as soon
        // as the form opens.
        ReportCriteriaForm* form = open(criteriaReport({criteriaFilter("withPhone", "bool", "Phones"),
                                                        enabledBy(criteriaFilter("minutes", "number", "Minutes"), "withPhone"),
                                                        enabledBy(criteriaFilter("view", "radio", "View"), "withPhone")}));
        auto* line = form->field("minutes")->findChild<QLineEdit*>();
        QVERIFY(!line->isEnabled());
        QVERIFY(form->field("view")->isEnabled());  // radios ignore the rule
        form->field("withPhone")->findChild<QCheckBox*>()->click();
        QCOMPARE(values.value("withPhone"), std::optional<QString>("true"));
        QVERIFY(line->isEnabled());
        // Typing comes after the box is ticked, because a disabled field takes no keys.
        QTest::keyClicks(line, "45");
        QCOMPARE(values.value("minutes"), std::optional<QString>("45"));
        form->field("withPhone")->findChild<QCheckBox*>()->click();
        QVERIFY(!line->isEnabled());
        // A disabled field keeps its value, and it is still sent.
        QCOMPARE(values.value("minutes"), std::optional<QString>("45"));
    }

    void radiosShowTheDefaultUntilChosen()
    {
        ReportFilterInfo view = withDefault(criteriaFilter("view", "radio", "View"), "monthly");
        view.options = {{"daily", "Daily"}, {"monthly", "Monthly"}};
        // The entry exists but holds nothing, so the mark on "Monthly" has to come from the
        // filter's default.
        values.insert("view", std::nullopt);
        ReportCriteriaForm* form = open(criteriaReport({view}));
        const auto radios = form->field("view")->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        // The buttons follow the order of the options, so index 1 is "Monthly".
        QVERIFY(radios.at(1)->isChecked());
        radios.at(0)->click();
        QCOMPARE(values.value("view"), std::optional<QString>("daily"));
    }

    // The server's labels, options and hints are shown as typed: a yes/no or radio label keeps
    // its "&" and takes no key, and a hint's tooltip is never read as markup.
    void serverTextsShowAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // Read as markup, this would become an image in the tooltip and the words of the tag would
        // vanish from its text.
        QTest::newRow("image") << "Ends <img src=\"file:///etc/hostname\"> here";
        QTest::newRow("bold") << "<b>x</b>";
        QTest::newRow("ampersand") << "Fee Collection & Dues";
        // Qt shows "&&" in a button as a single "&", so passing this label on as it is would lose
        // a character.
        QTest::newRow("double ampersand") << "A&&B";
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali");
    }
    void serverTextsShowAsTyped()
    {
        QFETCH(QString, text);
        ReportFilterInfo view = criteriaFilter("view", "radio", "View");
        view.options = {{"a", text}, {"b", "Other"}};
        ReportFilterInfo note = criteriaFilter("note", "text", "Note");
        note.hint = text;
        ReportInfo report = criteriaReport({criteriaFilter("paid", "bool", text), view, note});
        ReportCriteriaForm* form = open(report);
        QList<QAbstractButton*> buttons{form->field("paid")->findChild<QCheckBox*>(),
                                        form->field("view")->findChildren<QRadioButton*>().at(0)};
        for (QAbstractButton* button : buttons) {
            // The accessible name is compared, not the button's own text, because that text may
            // carry extra "&" signs for escaping. The next check makes sure that none of them sets
            // a shortcut.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), text);
            QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
        }
        const QString tip = form->field("note")->findChild<QLineEdit*>()->toolTip();
        // Repeats what Qt does with a tooltip: text that looks like markup is rendered as HTML,
        // anything else as plain text. The document then holds what the user would read.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), text);
        // toHtml() writes a typed "<" as an entity, so "<img" can only appear here if a real image
        // was made.
        QVERIFY(!shown.toHtml().contains("<img"));
    }

    void pickersStoreTheDisplayTexts()
    {
        // The day, month, hour and minute are all below ten, so the expected "04/03/2025" and
        // "09:05" show both the leading zeros and the day coming before the month.
        picker->date = QDate(2025, 3, 4);
        picker->time = QTime(9, 5);
        ReportCriteriaForm* form = open(criteriaReport({criteriaFilter("from", "date", "From"),
                                                        required(criteriaFilter("to", "date", "To")),
                                                        criteriaFilter("at", "time", "At")}));
        auto* from = form->field("from")->findChild<FieldLineEdit*>();
        // The field takes the focus first, and then the space key opens its picker.
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Space);
        QCOMPARE(values.value("from"), std::optional<QString>("04/03/2025"));
        QCOMPARE(picker->openedAt.last(), QDate(2025, 12, 9));  // no value: today
        QTest::keyClick(from, Qt::Key_Space);
        // The second pick starts from the stored text, so "04/03/2025" must be read back as 4
        // March and not as 3 April.
        QCOMPARE(picker->openedAt.last(), QDate(2025, 3, 4));

        // An optional date offers a clear button once it has a value; a required one never.
        QToolButton* clear = from->trailingButton();
        QCOMPARE(clear->accessibleName(), QString("Clear"));
        clear->click();
        // Clearing stores an empty text, not a missing value. The required check treats both as
        // not filled in.
        QCOMPARE(values.value("from"), std::optional<QString>(""));
        auto* to = form->field("to")->findChild<FieldLineEdit*>();
        to->setFocus();
        QTest::keyClick(to, Qt::Key_Space);
        QCOMPARE(values.value("to"), std::optional<QString>("04/03/2025"));
        // The required field has a value by now, so it is not for lack of one that its button is
        // not the clear button.
        QVERIFY(to->trailingButton()->accessibleName() != QString("Clear"));

        auto* at = form->field("at")->findChild<FieldLineEdit*>();
        at->setFocus();
        QTest::keyClick(at, Qt::Key_Space);
        QCOMPARE(values.value("at"), std::optional<QString>("09:05"));
        QCOMPARE(at->text(), QString("09:05"));
    }

    void monthDialogStepsThroughTheYears()
    {
        values.insert("month", QStringLiteral("March 2024"));
        ReportCriteriaForm* form = open(criteriaReport({criteriaFilter("month", "month", "Month")}));
        auto* box = form->field("month")->findChild<FieldLineEdit*>();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        ReportMonthDialog* dialog = nullptr;
        // The lookup is repeated inside the condition, so the test waits until the dialog both
        // exists and is visible.
        QTRY_VERIFY((dialog = form->findChild<ReportMonthDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->yearLabel()->text(), QString("2024"));
        // The chips count from 0, so March is index 2.
        QVERIFY(dialog->chips().at(2)->isChecked());
        dialog->nextYear()->click();
        QCOMPARE(dialog->yearLabel()->text(), QString("2025"));
        // The mark belongs to March 2024 as a whole, so no month is marked once the dialog shows
        // 2025.
        for (QPushButton* chip : dialog->chips())
            QVERIFY(!chip->isChecked());
        QCOMPARE(dialog->chips().at(5)->text(), QString("Jun"));
        // A click on a chip is the whole choice, with no button to confirm it. The chip shows
        // "Jun", but the value gets the full month name and the year on display.
        dialog->chips().at(5)->click();
        QCOMPARE(values.value("month"), std::optional<QString>("June 2025"));
    }

    void aCancelledMonthDialogChangesNothing()
    {
        values.insert("month", QStringLiteral("not a month"));
        ReportCriteriaForm* form = open(criteriaReport({criteriaFilter("month", "month", "Month")}));
        auto* box = form->field("month")->findChild<FieldLineEdit*>();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        ReportMonthDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = form->findChild<ReportMonthDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->yearLabel()->text(), QString("2025"));  // an unreadable value starts today
        // Index 11 is December, from the fixed clock.
        QVERIFY(dialog->chips().at(11)->isChecked());
        dialog->cancelButton()->click();
        // The dialog showed December 2025 in place of the unreadable text, but cancelling must not
        // write that back.
        QCOMPARE(values.value("month"), std::optional<QString>("not a month"));
    }

    void errorsShowUnderTheirFields()
    {
        // Keyed by the filter's name, not its label, and set before the form is built so that it
        // shows from the start.
        errors.insert("reg", QStringLiteral("Reg No is required."));
        ReportCriteriaForm* form = open(criteriaReport({required(criteriaFilter("reg", "text", "Reg: No"))}));
        QCOMPARE(form->field("reg")->errorText(), std::optional<QString>("Reg No is required."));
        // The colon goes even from the middle of the label, and a required field gets a star:
        // "Reg: No" becomes "Reg No *".
        QCOMPARE(form->field("reg")->findChild<FieldLineEdit*>()->label(), QString("Reg No *"));
        errors.clear();
        // The map was emptied outside the form, so refresh() makes the form read it again.
        form->refresh();
        QCOMPARE(form->field("reg")->errorText(), std::optional<QString>());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReportCriteriaTest)
#include "tst_report_criteria.moc"
