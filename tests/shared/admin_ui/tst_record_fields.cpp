// The declarative form kit: what the form sends per field kind, the refusal of numbers that do
// not read, the clock text, the time and date-time boxes, and the student search.
#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/student_search_dialog.h"
#include "shared/admin_ui/time_boxes.h"
#include "support/task_result.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <qcoro/qcorosignal.h>

#include <map>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

// A signal a suspended coroutine can wait on. In onlyTheLatestSearchCounts each search text has
// its own gate, and the fake search stays in qCoro until the test emits opened(), so the test
// decides the order in which answers arrive. An emit that comes before the coroutine waits is
// lost, so the search must have been asked first.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The key is fixed to "f" so that it meets the map valuesWith() builds. A test that needs several
// fields at once has to overwrite the key on each, or they would all read the same value.
FieldSpec spec(FieldKind kind, bool readOnly = false, bool integer = false)
{
    FieldSpec s;
    s.key = QStringLiteral("f");
    s.label = QStringLiteral("Field");
    s.kind = kind;
    s.readOnly = readOnly;
    s.integer = integer;
    return s;
}

// The value under "f": "<absent>" leaves the key out; anything else is parsed as JSON.
Json valuesWith(const QString& json)
{
    // An absent key and a JSON null are kept apart: "null" gives a map with "f" set to null,
    // "<absent>" an empty map. A text value must carry its own JSON quotes, so "12" arrives as a
    // number and R"("12")" as text.
    Json values = Json::object();
    if (json != "<absent>")
        values["f"] = Json::parse(json.toStdString());
    return values;
}

// The process's time zone for the length of a scope.
class ZoneScope {
public:
    // Both members are filled before the body runs, so they hold the zone as it was before the
    // constructor changes it.
    explicit ZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Setting TZ only changes the environment; tzset() makes the C library read it again, so
        // local time follows the new zone.
        tzset();
    }
    // Runs on every way out of the scope, including the early return a failed QCOMPARE makes, so
    // one failing row does not leave its zone to the tests after it.
    ~ZoneScope()
    {
        // An unset TZ must be unset again: putting back an empty one is a different setting from
        // having none.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so whether
    // it was set is remembered separately.
    bool had_;
    QByteArray old_;
};

}  // namespace

// QTest keeps the columns of a data table by their meta type, which is how addColumn and QFETCH
// can carry these two. The macros have to stand at global scope, outside the unnamed namespace and
// the test class.
Q_DECLARE_METATYPE(FieldKind)
Q_DECLARE_METATYPE(FieldSpec)

class RecordFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after the server it talks to, so it is destroyed first.
    std::unique_ptr<AdminApi> api;

    // The returned function holds a bare pointer to the current api object, so it is good only
    // until the next init() replaces it. The dialogs and forms that use it end with their test
    // function.
    StudentSearch studentSearch()
    {
        AdminApi* a = api.get();
        return [a](QString text) { return a->campusServices().studentPick(text); };
    }

private slots:
    // QtTest runs this before each test function, and before each row of a data-driven one. A new
    // server has seen no requests, which the tests that check requestCount() rely on. The server
    // comes first because the client is built from its address.
    void init()
    {
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }

    // Also runs after a test that failed halfway, so a picker installed by one test is not left in
    // place for the next.
    void cleanup() { DateTimePicker::install(nullptr); }

    // ---- formBody ----

    void bodyPerKind_data()
    {
        // The expected body is compared as JSON text, so a row fixes the type as well as the
        // value: {"f":7} and {"f":"7"} are different results.
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("value");  // JSON, or <absent>
        QTest::addColumn<QString>("sent");   // the body as JSON text

        // A text field is sent even when there is nothing in it: a missing key and a null both
        // become "". The kinds further down, such as dates and choices, leave the key out instead.
        QTest::newRow("text trimmed") << FieldKind::Text << false << false << R"("  Block A ")" << R"({"f":"Block A"})";
        QTest::newRow("text without a value is sent empty") << FieldKind::Text << false << false << "<absent>" << R"({"f":""})";
        QTest::newRow("text null is sent empty") << FieldKind::Text << false << false << "null" << R"({"f":""})";
        // Being read-only does not mean the same for every kind. Text and choices are still sent,
        // while multiline text, numbers, dates and students are left out of the body.
        QTest::newRow("read-only text is sent") << FieldKind::Text << true << false << R"(" Main ")" << R"({"f":"Main"})";
        QTest::newRow("text given as a number") << FieldKind::Text << false << false << "12" << R"({"f":"12"})";
        QTest::newRow("multiline trimmed") << FieldKind::Multiline << false << false << R"(" line 1\nline 2 ")"
                                           << R"({"f":"line 1\nline 2"})";
        QTest::newRow("read-only multiline left out") << FieldKind::Multiline << true << false << R"("x")" << "{}";
        // With the integer flag the text is trimmed and sent as a JSON number. "12.0" passes as 12
        // because its fraction is zero, and an empty box counts as 0; "12.5" is refused, as
        // unreadableNumbersAreRefused shows.
        QTest::newRow("integer with blanks") << FieldKind::Number << false << true << R"(" 7 ")" << R"({"f":7})";
        QTest::newRow("integer given as a number") << FieldKind::Number << false << true << "40" << R"({"f":40})";
        QTest::newRow("integer with a whole decimal") << FieldKind::Number << false << true << R"("12.0")" << R"({"f":12})";
        QTest::newRow("integer empty") << FieldKind::Number << false << true << R"("")" << R"({"f":0})";
        // Without the integer or numeric flag a number stays text in the body, trimmed only, so "
        // 12.5 " goes as "12.5" and not as 12.5.
        QTest::newRow("decimal kept as text") << FieldKind::Number << false << false << R"(" 12.5 ")" << R"({"f":"12.5"})";
        QTest::newRow("read-only number left out") << FieldKind::Number << true << true << R"("7")" << "{}";
        QTest::newRow("time") << FieldKind::Time << false << false << R"("14:30")" << R"({"f":"14:30"})";
        // No time chosen leaves the key out; neither null nor "" is sent. Dates and choices
        // without a value follow the same rule.
        QTest::newRow("time none") << FieldKind::Time << false << false << "null" << "{}";
        QTest::newRow("date") << FieldKind::Date << false << false << R"("2024-05-01")" << R"({"f":"2024-05-01"})";
        QTest::newRow("date empty left out") << FieldKind::Date << false << false << R"("")" << "{}";
        QTest::newRow("date absent left out") << FieldKind::Date << false << false << "<absent>" << "{}";
        QTest::newRow("read-only date left out") << FieldKind::Date << true << false << R"("2024-05-01")" << "{}";
        QTest::newRow("date-time") << FieldKind::DateTime << false << false << R"("2024-05-01 14:30")"
                                   << R"({"f":"2024-05-01 14:30"})";
        QTest::newRow("choice") << FieldKind::Choice << false << false << "3" << R"({"f":3})";
        QTest::newRow("choice none left out") << FieldKind::Choice << false << false << "null" << "{}";
        QTest::newRow("read-only choice is sent") << FieldKind::Choice << true << false << "3" << R"({"f":3})";
        // The form holds a student as a map of id and label, and only the id is sent. An id given
        // as the text "42" is turned into a number, and 42.9 is cut down to 42 rather than rounded
        // to 43.
        QTest::newRow("student") << FieldKind::Student << false << false << R"({"id":17,"label":"A-12 - Sara"})"
                                 << R"({"f":17})";
        QTest::newRow("student id as text") << FieldKind::Student << false << false << R"({"id":"42","label":"x"})"
                                            << R"({"f":42})";
        QTest::newRow("student id real") << FieldKind::Student << false << false << R"({"id":42.9})" << R"({"f":42})";
        // Even a text that looks like an id is not taken: without a map there is no id to read, so
        // the key is left out.
        QTest::newRow("student not a map left out") << FieldKind::Student << false << false << R"("42")" << "{}";
        QTest::newRow("read-only student left out") << FieldKind::Student << true << false << R"({"id":17})" << "{}";
    }

    void bodyPerKind()
    {
        QFETCH(FieldKind, kind);
        QFETCH(bool, readOnly);
        QFETCH(bool, integer);
        QFETCH(QString, value);
        QFETCH(QString, sent);
        const Json body = formBody({spec(kind, readOnly, integer)}, valuesWith(value));
        QCOMPARE(QString::fromStdString(body.dump()), sent);
    }

    void bodyKeepsSpecOrder()
    {
        // The values name rooms before name, while the fields are passed as campus, name, rooms.
        // The body has to follow the fields.
        FieldSpec name = spec(FieldKind::Text);
        name.key = "name";
        FieldSpec rooms = spec(FieldKind::Number, false, true);
        rooms.key = "rooms";
        FieldSpec campus = spec(FieldKind::Choice);
        campus.key = "campusId";
        const Json values = {{"campusId", 2}, {"rooms", "4"}, {"name", "East"}};
        QCOMPARE(QString::fromStdString(formBody({campus, name, rooms}, values).dump()),
                 QString(R"({"campusId":2,"name":"East","rooms":4})"));
    }

    // A number sent as a number, a drop-down of texts, a note, a value kept beside the form, and
    // a field another choice hides (sent as it stands, unchecked).
    void bodyOfTheOtherParts_data()
    {
        QTest::addColumn<FieldSpec>("field");
        QTest::addColumn<QString>("value");  // JSON, or <absent>
        QTest::addColumn<QString>("sent");
        // The numeric flag makes the body carry a JSON number where a plain decimal field would
        // send text. A comma that groups digits is dropped, so " 1,250.5 " becomes 1250.5, and an
        // emptied box becomes 0.0. A value that is already a number passes unchanged: 30 stays 30
        // and does not turn into 30.0.
        const FieldSpec amount{.key = "f", .kind = FieldKind::Number, .numeric = true};
        QTest::newRow("amount typed with a comma") << amount << R"(" 1,250.5 ")" << R"({"f":1250.5})";
        QTest::newRow("amount emptied") << amount << R"("")" << R"({"f":0.0})";
        QTest::newRow("amount as loaded") << amount << "30" << R"({"f":30})";
        // Hidden fields skip the number check, so text that would raise "Enter a number" on a
        // visible field becomes zero here: "12a" gives 0.0 for an amount, and "12.5" gives 0 for a
        // whole number.
        FieldSpec hiddenAmount = amount;
        hiddenAmount.hidden = true;
        QTest::newRow("hidden amount that does not read") << hiddenAmount << R"("12a")" << R"({"f":0.0})";
        FieldSpec hiddenWhole{.key = "f", .kind = FieldKind::Number, .integer = true, .hidden = true};
        QTest::newRow("hidden whole number with a fraction") << hiddenWhole << R"("12.5")" << R"({"f":0})";
        // No kind is given, and the field behaves as text: blanks around it go, while the leading
        // zeros of "0042" stay.
        FieldSpec hiddenText{.key = "f", .hidden = true};
        QTest::newRow("hidden text") << hiddenText << R"(" 0042 ")" << R"({"f":"0042"})";
        const FieldSpec side{.key = "f", .kind = FieldKind::TextChoice, .texts = {"Cr", "Dr"}};
        QTest::newRow("text choice") << side << R"("Dr")" << R"({"f":"Dr"})";
        // Unlike a choice of ids, which drops its key when nothing is chosen, a choice of texts is
        // sent as "".
        QTest::newRow("text choice none") << side << "<absent>" << R"({"f":""})";
        const FieldSpec note{.key = "f", .label = "Nothing to enter.", .kind = FieldKind::Note};
        // The map does hold a value under the note's key, so the row shows that the kind alone
        // keeps it out of the body.
        QTest::newRow("note never sent") << note << R"("x")" << "{}";
        const FieldSpec kept{.key = "f", .kind = FieldKind::Kept};
        // The value is copied with its nesting and types intact; only a missing key leaves it out.
        QTest::newRow("kept as it stands") << kept << R"({"a":[1,false]})" << R"({"f":{"a":[1,false]}})";
        QTest::newRow("kept absent left out") << kept << "<absent>" << "{}";
    }
    void bodyOfTheOtherParts()
    {
        QFETCH(FieldSpec, field);
        QFETCH(QString, value);
        QFETCH(QString, sent);
        QCOMPARE(QString::fromStdString(formBody({field}, valuesWith(value)).dump()), sent);
    }

    // An edit of a loaded record: the record as loaded with only what the user changed over it;
    // with the form's keys, the same restricted to the body's keys.
    void anEditSendsTheRecordWithTheChangesOver_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("typed");  // the name and the date-time typed over the form as opened
        QTest::addColumn<bool>("formKeys");
        QTest::addColumn<QString>("sent");
        // The record holds what a form would lose on its own: a null where the form has "", a
        // credit period kept as the text "0", a moment with a T and seconds, and the keys campusId
        // and role, which are not among the form's fields.
        const QString record = R"({"id":4,"name":"Ali","mailingName":null,"creditPeriod":"0","campusId":2,)"
                               R"("at":"2026-03-01T09:40:00","role":"Admin"})";
        QTest::newRow("untouched") << record << "" << false << record;
        QTest::newRow("one change") << record << "name=Ali Raza" << false
                                    << R"({"id":4,"name":"Ali Raza","mailingName":null,"creditPeriod":"0","campusId":2,)"
                                       R"("at":"2026-03-01T09:40:00","role":"Admin"})";
        // The changed moment goes in the form's own shape, with a blank and no seconds, while the
        // null and the "0" beside it still go back as loaded.
        QTest::newRow("a moment changed") << record << "at=2026-03-01 10:05" << false
                                          << R"({"id":4,"name":"Ali","mailingName":null,"creditPeriod":"0","campusId":2,)"
                                             R"("at":"2026-03-01 10:05","role":"Admin"})";
        // The fields decide the keys here, so id, campusId and role are gone, but the values are
        // still the loaded ones: null for mailingName, and the moment with its seconds.
        QTest::newRow("form keys untouched")
            << record << "" << true << R"({"name":"Ali","mailingName":null,"creditPeriod":"0","at":"2026-03-01T09:40:00"})";
        QTest::newRow("form keys, one change")
            << record << "name= Ali Raza " << true
            << R"({"name":"Ali Raza","mailingName":null,"creditPeriod":"0","at":"2026-03-01T09:40:00"})";
        // A list the form writes with fewer keys per entry goes back as loaded while its entries read the same.
        const QString listed = R"({"id":4,"name":"Ali","lines":[{"id":7,"amount":"250","head":null}]})";
        // The form writes an entry as amount and head only, so sending its version would drop the
        // id 7 and the null. Since the entry reads the same as at opening, the loaded list is
        // sent. mailingName and creditPeriod are not in this record and are added from the form's
        // body; the empty date-time is not sent, so no "at" appears.
        QTest::newRow("a list left alone")
            << listed << "" << false
            << R"({"id":4,"name":"Ali","lines":[{"id":7,"amount":"250","head":null}],"mailingName":"","creditPeriod":""})";
        // Once the amount differs, the list goes as the form writes it. Those entries carry no id
        // to match on, so the id 7 is not kept.
        QTest::newRow("a list changed")
            << listed << "line=300" << false
            << R"({"id":4,"name":"Ali","lines":[{"amount":300.0,"head":""}],"mailingName":"","creditPeriod":""})";
        // With a null record there is nothing to lay changes over, so the result is simply the
        // form's body.
        QTest::newRow("nothing loaded") << "null" << "" << false << R"({"name":"","mailingName":"","creditPeriod":""})";
    }
    void anEditSendsTheRecordWithTheChangesOver()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, typed);
        QFETCH(bool, formKeys);
        QFETCH(QString, sent);
        const QList<FieldSpec> fields{{.key = "name"},
                                      {.key = "mailingName"},
                                      {.key = "creditPeriod", .kind = FieldKind::Number},
                                      {.key = "at", .kind = FieldKind::DateTime}};
        const Json record = Json::parse(loaded.toStdString());
        // Stands in for a screen that loads a record into its form: the values become text, and a
        // null or missing one becomes "". The moment "2026-03-01T09:40:00" is cut into its first
        // ten characters and the five after the T, giving "2026-03-01 09:40".
        const auto valuesOf = [](const Json& r) {
            Json values = Json::object();
            for (const char* key : {"name", "mailingName", "creditPeriod"})
                values[key] = asText(member(r, key)).toStdString();
            const QString at = asText(member(r, "at"));
            values["at"] = at.isEmpty() ? std::string() : (at.left(10) + " " + at.mid(11, 5)).toStdString();
            if (r.contains("lines"))
                values["line"] = asText(member(r["lines"][0], "amount")).toStdString();
            return values;
        };
        // The loaded record is kept together with the values it gave at opening. The typing goes
        // into a separate copy, so that a change can be told from a difference in format: "250"
        // loaded and 250.0 written are not an edit.
        const ReadRecord read{record, valuesOf(record)};
        Json values = read.values;
        // Everything before the first "=" is the key and everything after it the value, so "name=
        // Ali Raza " keeps its blanks and leaves the trimming to formBody.
        if (!typed.isEmpty())
            values[typed.section('=', 0, 0).toStdString()] = typed.section('=', 1).toStdString();
        // Builds the whole body from any set of values, so the same function can serve for the
        // values at opening and for those now. The list is added by hand because it is not one of
        // the form's fields.
        const auto bodyOf = [&fields](const Json& v) {
            Json body = formBody(fields, v);
            if (v.contains("line"))
                body["lines"] = Json::array({Json{{"amount", Money::typedOrZero(asText(v["line"])).json()}, {"head", ""}}});
            return body;
        };
        const Json body = editedBody(read, values, bodyOf, formKeys ? EditKeys::Form : EditKeys::Record);
        // The expected text is parsed and dumped again, so spacing and the way numbers are written
        // cannot make two equal bodies differ.
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(Json::parse(sent.toStdString()).dump()));
    }

    // A changed list of records goes entry by entry by their ids, and a changed record within
    // the record key by key: what the user left alone in it goes back as loaded.
    void aChangedPartKeepsWhatWasLeftAloneInIt_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("untouched");  // the form's body for the record as loaded
        QTest::addColumn<QString>("body");       // the form's body now
        QTest::addColumn<QString>("sent");
        // The loaded amounts are texts and each line has a memo. The form's version has amounts as
        // numbers and no memo, so a merge that took the form's lines whole would visibly lose
        // data.
        const QString lines = R"({"id":4,"lines":[{"id":7,"amount":"250","memo":null},{"id":8,"amount":"90","memo":"x"}]})";
        const QString untouchedLines = R"({"id":4,"lines":[{"id":7,"amount":250.0},{"id":8,"amount":90.0}]})";
        QTest::newRow("one line of two changed")
            << lines << untouchedLines << R"({"id":4,"lines":[{"id":7,"amount":250.0},{"id":8,"amount":95.0}]})"
            << R"({"id":4,"lines":[{"id":7,"amount":"250","memo":null},{"id":8,"amount":95.0,"memo":"x"}]})";
        QTest::newRow("a line added, one taken out")
            << lines << untouchedLines << R"({"id":4,"lines":[{"id":8,"amount":90.0},{"amount":10.0}]})"
            << R"({"id":4,"lines":[{"id":8,"amount":"90","memo":"x"},{"amount":10.0}]})";
        QTest::newRow("a line changed to another's id")
            << lines << untouchedLines << R"({"id":4,"lines":[{"id":9,"amount":250.0}]})"
            << R"({"id":4,"lines":[{"id":9,"amount":250.0}]})";
        const QString rules = R"({"rules":{"pass":"40","top":90,"old":null}})";
        // Only pass differs between the two form bodies, so top goes back as the loaded 90 rather
        // than 90.0, and old, which the form never writes, is kept.
        QTest::newRow("one rule of two changed")
            << rules << R"({"rules":{"pass":40.0,"top":90.0}})" << R"({"rules":{"pass":45.0,"top":90.0}})"
            << R"({"rules":{"pass":45.0,"top":90,"old":null}})";
        // A different id means a different record, so the two are not merged. Otherwise the name
        // "City" of campus 1 would be sent along with the id 2.
        QTest::newRow("another record within")
            << R"({"campus":{"id":1,"name":"City"}})" << R"({"campus":{"id":1}})" << R"({"campus":{"id":2}})"
            << R"({"campus":{"id":2}})";
    }
    void aChangedPartKeepsWhatWasLeftAloneInIt()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, untouched);
        QFETCH(QString, body);
        QFETCH(QString, sent);
        // The second argument is the measure of change: a part that is equal in it and in the
        // third is taken from the loaded record.
        const Json edited = editedRecord(Json::parse(loaded.toStdString()), Json::parse(untouched.toStdString()),
                                         Json::parse(body.toStdString()));
        QCOMPARE(QString::fromStdString(edited.dump()), QString::fromStdString(Json::parse(sent.toStdString()).dump()));
    }

    void anAmountThatDoesNotReadIsRefused()
    {
        // numberErrors reports by return value where formBody throws, and an empty result means
        // every number reads. "1,250" passes because the comma only groups digits.
        const FieldSpec amount{.key = "f", .kind = FieldKind::Number, .numeric = true};
        QCOMPARE(numberErrors({amount}, Json{{"f", "12a"}}), (FieldErrors{{"f", "Enter a number"}}));
        QCOMPARE(numberErrors({amount}, Json{{"f", "1,250"}}), FieldErrors{});
    }

    // Fields with a tab stand on it, under the fields without; a field error brings its tab
    // forward; a hidden field has no control and keeps its value; a drop-down of texts writes
    // the text chosen.
    void tabsHiddenFieldsAndTextChoices()
    {
        // The flag swaps two fields on the Bank tab: the account number shows when it is true and
        // the note when it is false. The tab therefore has a field on it either way.
        const auto fieldsFor = [](bool bank) {
            return QList<FieldSpec>{
                {.key = "name", .label = "Name", .tab = "Main"},
                {.key = "side", .label = "Cr/Dr", .kind = FieldKind::TextChoice, .texts = {"Cr", "Dr"}, .tab = "Main"},
                {.key = "accountNo", .label = "Account Number", .tab = "Bank", .hidden = !bank},
                {.key = "none", .label = "Nothing to enter.", .kind = FieldKind::Note, .tab = "Bank", .hidden = bank},
                {.key = "code", .label = "Code"},
            };
        };
        // The form writes into this same map, so the test can read edits from it directly and the
        // value of a hidden field can outlive its control.
        RecordValues values = makeValues({{"name", "Cash"}, {"side", "Cr"}, {"accountNo", "0042"}});
        QStringList changed;
        RecordFields form(fieldsFor(true), values, {}, [&](const QString& key) { changed << key; });
        QTabWidget* tabs = form.tabs();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QString("Main"));
        QCOMPARE(tabs->tabText(1), QString("Bank"));
        QVERIFY(tabs->widget(0)->isAncestorOf(form.textField("name")));
        QVERIFY(tabs->widget(1)->isAncestorOf(form.textField("accountNo")));
        QVERIFY(!tabs->isAncestorOf(form.textField("code")));
        QVERIFY(!form.note("none"));

        AppDropdown* side = form.textChoiceBox("side");
        QVERIFY(side);
        QCOMPARE(side->comboBox()->currentText(), QString("Cr"));
        // QComboBox emits activated only when a user picks an item, not when the index is set from
        // code. The signal is therefore sent by hand; without it the form would not hear of the
        // choice.
        side->comboBox()->setCurrentIndex(1);
        Q_EMIT side->comboBox()->activated(1);
        QCOMPARE((*values)["side"], Json("Dr"));
        QCOMPARE(changed.last(), QString("side"));

        // Hiding the account number takes its text box away but not its value, so showing the
        // field again brings "0042" back.
        form.update(fieldsFor(false), values, {});
        QVERIFY(!form.textField("accountNo"));
        QVERIFY(form.note("none"));
        QCOMPARE(form.note("none")->text(), QString("Nothing to enter."));
        QCOMPARE((*values)["accountNo"], Json("0042"));
        form.update(fieldsFor(true), values, {});
        QCOMPARE(form.textField("accountNo")->text(), QString("0042"));

        QCOMPARE(tabs->currentIndex(), 0);
        // The code field has no tab, so its error needs none brought forward; the account number's
        // error selects Bank at index 1. The next call, with an error on name, goes back to Main.
        form.setErrors({{"code", "Taken."}, {"accountNo", "Not a number here."}});
        QCOMPARE(tabs->currentIndex(), 1);
        form.setErrors({{"name", "Taken."}});
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // A number field holding text that does not read is refused with "Enter a number" for that
    // field, rather than being sent as 0.
    void unreadableNumbersAreRefused_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("text");
        // "12.5" is a number, but not a whole one, so only the integer field refuses it.
        QTest::newRow("integer 12A") << true << "12A";
        QTest::newRow("integer abc") << true << "abc";
        QTest::newRow("integer 12.5") << true << "12.5";
        QTest::newRow("decimal 12A") << false << "12A";
        QTest::newRow("decimal 1,5x") << false << "1,5x";
    }

    void unreadableNumbersAreRefused()
    {
        QFETCH(bool, integer);
        QFETCH(QString, text);
        FieldSpec name = spec(FieldKind::Text);
        name.key = "name";
        FieldSpec rooms = spec(FieldKind::Number, false, integer);
        rooms.key = "rooms";
        const Json values = {{"name", "East"}, {"rooms", text.toStdString()}};
        // Both ways out are covered: if formBody returns, QFAIL ends the test, and if it throws,
        // the error must name rooms alone, since the text beside it is valid.
        try {
            formBody({name, rooms}, values);
            QFAIL("the body was built");
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QString("Enter a number"));
            QCOMPARE(e.fieldErrors(), (FieldErrors{{"rooms", "Enter a number"}}));
        }
        // A read-only field is not sent, so it is not checked either.
        rooms.readOnly = true;
        QCOMPARE(QString::fromStdString(formBody({name, rooms}, values).dump()), QString(R"({"name":"East"})"));
    }

    // ---- Clock text and the boxes ----

    void clockText_data()
    {
        QTest::addColumn<QString>("value");  // <none> for no value
        QTest::addColumn<QString>("shown");
        // The hour is turned to a twelve-hour clock, where both 0 and 12 show as 12: 00:30 is
        // 12:30 AM and 12:00 is 12:00 PM. Parts of one digit are padded, so 7:5 reads 07:05 AM.
        QTest::newRow("afternoon") << "13:05" << "01:05 PM";
        QTest::newRow("after midnight") << "00:30" << "12:30 AM";
        QTest::newRow("noon") << "12:00" << "12:00 PM";
        QTest::newRow("single digits") << "7:5" << "07:05 AM";
        QTest::newRow("seconds ignored") << "08:30:00" << "08:30 AM";
        // Without a colon there is no minute to show, so the result is empty. With a colon, parts
        // that are not numbers count as zero, which is how "ab:cd" ends up as midnight.
        QTest::newRow("no colon") << "9" << "";
        QTest::newRow("none") << "<none>" << "";
        QTest::newRow("not numbers") << "ab:cd" << "12:00 AM";
    }

    void clockText()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const auto given = value == "<none>" ? std::nullopt : std::optional<QString>(value);
        // The namespace is written out because this slot has the same name and would hide the
        // function inside the class.
        QCOMPARE(zorvane::clockText(given), shown);
    }

    void timeBoxOpensAtEightWithoutAValue()
    {
        // The fake picker records what it was asked for and waits for the test to answer, so no
        // real dialog opens. Accepting the suggested 8:00 still counts as a change, since the box
        // had no value before.
        auto picker = FakePicker::install();
        TimeTextBox box("Check-in", std::nullopt, 200);
        QSignalSpy changed(&box, &TimeTextBox::changed);
        box.openPicker();
        QCOMPARE(picker->initialTime, QTime(8, 0));
        picker->answerTime(QTime(8, 0));
        QCOMPARE(changed.count(), 1);
        // The signal carries the stored form in 24 hours, while the box shows the twelve-hour one.
        QCOMPARE(changed.at(0).at(0).toString(), QString("08:00"));
        QCOMPARE(box.box()->text(), QString("08:00 AM"));
    }

    void dateTimeBoxShowsAndPicks()
    {
        auto picker = FakePicker::install();
        // Picking goes in two steps: the date is asked first, and the time only once the date is
        // answered. That is why initialTime is checked after answerDate, and why changed comes
        // once, at the end, with both parts joined.
        DateTimeBox box("Visit", QString("2024-05-01 14:30"), 240);
        QCOMPARE(box.box()->text(), QString("01/05/2024 02:30 PM"));
        QSignalSpy changed(&box, &DateTimeBox::changed);
        box.openPicker();
        QCOMPARE(picker->initial, QDate(2024, 5, 1));
        QCOMPARE(picker->first, QDate(2000, 1, 1));
        picker->answerDate(QDate(2024, 6, 2));
        QCOMPARE(picker->initialTime, QTime(14, 30));
        picker->answerTime(QTime(9, 5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("2024-06-02 09:05"));
        // An unreadable value shows nothing.
        box.setValue(QString("soon"));
        QCOMPARE(box.box()->text(), QString());
    }

    // A value the server sent with a zone is shown on the office's own clock (here UTC+5), not
    // in UTC, and a date and time picked for it goes back with that clock's offset, so the
    // server reads the moment the user meant. Values without a zone stay without one.
    void dateTimeBoxKeepsAZonedValuesMoment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QTime>("initialTime");
        QTest::addColumn<QString>("picked");  // after picking 2 June 2026, 09:05
        QTest::newRow("offset of the office") << "2026-03-01T09:30:00+05:00" << "01/03/2026 09:30 AM" << QTime(9, 30)
                                              << "2026-06-02T09:05:00+05:00";
        // 04:30 UTC is 09:30 at UTC+5.
        QTest::newRow("UTC") << "2026-03-01T04:30:00Z" << "01/03/2026 09:30 AM" << QTime(9, 30)
                             << "2026-06-02T09:05:00+05:00";
        // 09:30 at +01:00 is 08:30 UTC and so 13:30 in the office. The picked value carries the
        // office's +05:00, not the +01:00 the value came with.
        QTest::newRow("another offset") << "2026-03-01T09:30:00+01:00" << "01/03/2026 01:30 PM" << QTime(13, 30)
                                        << "2026-06-02T09:05:00+05:00";
        QTest::newRow("no zone") << "2026-03-01 09:30" << "01/03/2026 09:30 AM" << QTime(9, 30) << "2026-06-02 09:05";
    }
    void dateTimeBoxKeepsAZonedValuesMoment()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QTime, initialTime);
        QFETCH(QString, picked);
        // The sign in a POSIX zone text is reversed: "PKT-5" lies five hours ahead of UTC. The
        // zone has to be in force before the box is built, because the box already shows its
        // converted value in the next check.
        const ZoneScope office("PKT-5");
        auto picker = FakePicker::install();
        DateTimeBox box("Visit", value, 240);
        QCOMPARE(box.box()->text(), shown);
        QSignalSpy changed(&box, &DateTimeBox::changed);
        box.openPicker();
        QCOMPARE(picker->initial, QDate(2026, 3, 1));
        picker->answerDate(QDate(2026, 6, 2));
        QCOMPARE(picker->initialTime, initialTime);
        picker->answerTime(QTime(9, 5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), picked);
        // The box takes over the picked text as its own value, offset included, and goes on
        // showing it in local time.
        QCOMPARE(box.value(), std::optional<QString>(picked));
        QCOMPARE(box.box()->text(), QString("02/06/2026 09:05 AM"));
    }

    // ---- RecordFields ----

    void formWritesEditsIntoTheValues()
    {
        auto picker = FakePicker::install();
        FieldSpec name{.key = "name", .label = "Name", .required = true, .placeholder = "Enter the hall's name..."};
        FieldSpec day{.key = "day", .label = "Day", .kind = FieldKind::Date, .width = 200};
        FieldSpec room{.key = "roomId", .label = "Room", .kind = FieldKind::Choice, .options = {{1, "A"}, {2, "B"}}};
        RecordValues values = makeValues({{"name", "East"}});
        QStringList changedKeys;
        RecordFields form({name, day, room}, values, {}, [&](const QString& key) { changedKeys << key; });

        // The star comes from the required flag; the label in the field itself has none.
        QCOMPARE(form.textField("name")->label(), QString("Name *"));
        QCOMPARE(form.textField("name")->lineEdit()->placeholderText(), QString("Enter the hall's name..."));
        QCOMPARE(form.textField("name")->text(), QString("East"));
        // The typed text lands after the loaded "East", and the map follows the typing without any
        // save step.
        QTest::keyClicks(form.textField("name")->lineEdit(), " Hall");
        QCOMPARE((*values)["name"], Json("East Hall"));

        form.dateBox("day")->openPicker();
        picker->answerDate(QDate(2024, 3, 9));
        QCOMPARE((*values)["day"], Json("2024-03-09"));

        form.choiceBox("roomId")->comboBox()->setCurrentIndex(1);
        Q_EMIT form.choiceBox("roomId")->comboBox()->activated(1);
        QCOMPARE((*values)["roomId"], Json(2));
        QCOMPARE(changedKeys.last(), QString("roomId"));
        QVERIFY(changedKeys.contains("day"));

        // Changing the same map leaves the text as typed; a new map refills it.
        (*values)["name"] = "West";
        form.update(form.fields(), values, {});
        QCOMPARE(form.textField("name")->text(), QString("East Hall"));
        // The new map has no day, so the date picked earlier must be cleared as well and not stay
        // behind from the previous record.
        form.update(form.fields(), makeValues({{"name", "North"}}), {});
        QCOMPARE(form.textField("name")->text(), QString("North"));
        QCOMPARE(form.dateBox("day")->value(), QDate());
    }

    void fieldErrorsStandUnderTheirFields()
    {
        FieldSpec name{.key = "name", .label = "Name"};
        FieldSpec room{.key = "roomId", .label = "Room", .kind = FieldKind::Choice, .options = {{1, "A"}}};
        RecordFields form({name, room}, makeValues(), {}, {});
        form.setErrors({{"name", "Name is taken."}, {"roomId", "Pick a room."}});
        // A text box shows its error itself, while a drop-down has a separate line below it. That
        // is why the two are checked in different ways.
        QCOMPARE(form.textField("name")->errorText(), std::optional<QString>("Name is taken."));
        QVERIFY(!form.errorLine("roomId")->isHidden());
        QCOMPARE(form.errorLine("roomId")->text(), QString("Pick a room."));
        // Each call replaces the whole set of errors, so an empty one clears both fields.
        form.setErrors({});
        QCOMPARE(form.textField("name")->errorText(), std::nullopt);
        QVERIFY(form.errorLine("roomId")->isHidden());
    }

    void readOnlyChoiceKeepsItsValue()
    {
        FieldSpec room{.key = "roomId", .label = "Room", .kind = FieldKind::Choice, .options = {{1, "A"}, {2, "B"}},
                       .readOnly = true};
        RecordValues values = makeValues({{"roomId", 1}});
        RecordFields form({room}, values, {}, {});
        // The user's pick is played out in full, with the index moved and activated sent. The form
        // has to leave the map alone and set the drop-down back to 1, so that what is shown
        // matches what will be sent.
        form.choiceBox("roomId")->comboBox()->setCurrentIndex(1);
        Q_EMIT form.choiceBox("roomId")->comboBox()->activated(1);
        QCOMPARE((*values)["roomId"], Json(1));
        QCOMPARE(form.choiceBox("roomId")->shownValue(), std::optional<qint64>(1));
    }

    // A choice whose list failed to load says so under its drop-down with "Try again", and the
    // form is not sent without it (an account group would otherwise be filed at the top).
    void aChoiceWhoseListFailedIsSaidAndRefused()
    {
        int retries = 0;
        FieldSpec name{.key = "name", .label = "Group Name"};
        FieldSpec under{.key = "groupUnder", .label = "Under", .kind = FieldKind::Choice};
        under.optionsFailure = "The school server had a problem (code 503). Please try again shortly.";
        under.retryOptions = [&retries] { ++retries; };
        RecordValues values = makeValues({{"name", "Office Supplies"}, {"groupUnder", nullptr}});
        // The window owns the form, so the form is made with new and never deleted here. The
        // window is also shown, since isVisible() is false for any child of a window that is not.
        QWidget window;
        auto* form = new RecordFields({name, under}, values, {}, {}, &window);
        window.show();
        auto* failure = form->findChild<ChoiceFailure*>();
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->messageLabel()->text(), under.optionsFailure);
        QCOMPARE(failure->retryButton()->text(), QString("Try again"));
        // The value is null, and a choice without a value would normally just be left out of the
        // body. The failed list has to turn that into an error on the field.
        try {
            formBody({name, under}, *values);
            QFAIL("the body was built");
        } catch (const ApiException& e) {
            QCOMPARE(e.fieldErrors(), (FieldErrors{{"groupUnder", "The list could not be loaded. Try again."}}));
        }
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);

        // The list has come: the line goes and the form is sent with the choice.
        under.optionsFailure.clear();
        under.options = {{4, "Current Assets"}};
        (*values)["groupUnder"] = 4;
        // The form gets the changed field as a new list; editing the local spec alone would not
        // reach it. The pointer taken before is used again in the next check, so this relies on
        // update() hiding the failure line rather than deleting it.
        form->update({name, under}, values, {});
        QVERIFY(!failure->isVisible());
        QCOMPARE(QString::fromStdString(formBody({name, under}, *values).dump()),
                 QString(R"({"name":"Office Supplies","groupUnder":4})"));
    }

    // ---- Student search ----

    void studentSearchStartsFromTwoLetters()
    {
        // The reply repeats the search text in the registration number, so the test can tell which
        // search filled the list.
        server->onAdmin("GET", "lookups/student-pick", [](const RecordedRequest& r) {
            const QString search = r.queryValue("search").value_or("");
            return FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1},
                                                                         {"registrationNo", "R-" + search.toStdString()},
                                                                         {"name", "Sara"},
                                                                         {"fatherName", "Ali"}}})}});
        });
        StudentSearchDialog dialog(studentSearch());
        dialog.open();
        QLineEdit* line = dialog.searchField()->lineEdit();

        // Found by its object name, so renaming the timer in the dialog would leave a null pointer
        // here. Watching it lets the test know that the pause is over even when no search follows.
        auto* pause = dialog.findChild<QTimer*>("typingPause");
        QTest::keyClicks(line, "s");
        QVERIFY(pause->isActive());
        // The single letter does start the pause, but when it runs out no request may have been
        // made.
        QTRY_VERIFY(!pause->isActive());
        QCOMPARE(server->requestCount(), 0);

        // Enter searches whatever the length.
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(server->requestCount(), 1);
        QCOMPARE(server->lastRequest().queryValue("search"), std::optional<QString>("s"));
        // The server counts a request before its reply has reached the dialog, so the list is
        // waited for separately.
        QTRY_COMPARE(dialog.resultList()->count(), 1);

        QTest::keyClicks(line, "a");
        QTRY_COMPARE(server->requestCount(), 2);
        QCOMPARE(server->lastRequest().queryValue("search"), std::optional<QString>("sa"));
        // The list already had one row from the search for "s", so its length cannot show that the
        // new answer has come. The test waits for the repeated search text instead.
        QTRY_COMPARE(dialog.rows().front()["registrationNo"], Json("R-sa"));
        QListWidgetItem* match = dialog.resultList()->item(0);
        QCOMPARE(match->text(), QString("R-sa - Sara"));
        QCOMPARE(match->data(StudentSearchDialog::kSubtitleRole).toString(), QString("Ali"));

        // Blanks around a short text do not count.
        QTest::keyClick(line, Qt::Key_Backspace);
        // Backspace leaves "s" and the blank makes it "s ", which is two characters but only one
        // letter. The count stays at the 2 searches made before.
        QTest::keyClicks(line, " ");
        QTRY_VERIFY(!pause->isActive());
        QCOMPARE(server->requestCount(), 2);
    }

    void typingAsksOnceItPauses()
    {
        QStringList asked;
        // The text is taken by value so that the coroutine holds its own copy, however long the
        // caller's string lives.
        StudentSearch search = [&asked](QString text) -> QCoro::Task<JsonRows> {
            asked << text;
            co_return JsonRows{Json{{"id", 1}, {"registrationNo", text.toStdString()}, {"name", "x"}}};
        };
        StudentSearchDialog dialog(search);
        dialog.open();
        QTest::keyClicks(dialog.searchField()->lineEdit(), "Fatima");
        // Six letters have been typed and nothing has been asked yet; each key starts the pause
        // again, so only the full name is searched for.
        QVERIFY(asked.isEmpty());
        QTRY_COMPARE(dialog.resultList()->count(), 1);
        QCOMPARE(asked, QStringList{"Fatima"});
        QCOMPARE(dialog.rows().front()["registrationNo"], Json("Fatima"));

        // A text cleared to one letter before the pause asks nothing.
        QTest::keyClicks(dialog.searchField()->lineEdit(), "h");
        dialog.searchField()->lineEdit()->clear();
        // "F" is the only letter left when the pause ends, so neither the longer text from before
        // nor the single letter is searched for.
        QTest::keyClicks(dialog.searchField()->lineEdit(), "F");
        QTRY_VERIFY(!dialog.findChild<QTimer*>("typingPause")->isActive());
        QCOMPARE(asked, QStringList{"Fatima"});
    }

    void onlyTheLatestSearchCounts()
    {
        // Each search answers when the test opens its gate.
        std::map<QString, std::unique_ptr<Gate>> gates;
        // The gates are held by pointer because a QObject cannot be copied or moved.
        gates["ab"] = std::make_unique<Gate>();
        gates["abc"] = std::make_unique<Gate>();
        auto* g = &gates;
        QStringList asked;
        // at() throws for a text that has no gate, so an unexpected search does not quietly create
        // an empty entry and wait on a null pointer.
        StudentSearch search = [g, &asked](QString text) -> QCoro::Task<JsonRows> {
            asked << text;
            Gate* gate = g->at(text).get();
            co_await qCoro(gate, &Gate::opened);
            co_return JsonRows{Json{{"id", 1}, {"registrationNo", text.toStdString()}, {"name", "x"}}};
        };
        StudentSearchDialog dialog(search);
        dialog.open();
        // Enter asks at once for "ab"; the "c" typed after it asks once typing pauses.
        QTest::keyClicks(dialog.searchField()->lineEdit(), "ab");
        QTest::keyClick(dialog.searchField()->lineEdit(), Qt::Key_Return);
        QVERIFY(dialog.isBusy());
        QTest::keyClicks(dialog.searchField()->lineEdit(), "c");
        // Waiting for both texts does more than check the order: it makes sure the second search
        // already waits at its gate. Opening the gate earlier would be lost, and the search would
        // never answer.
        QTRY_COMPARE(asked, (QStringList{"ab", "abc"}));

        // The newer search answers while the older one is still out. The dialog must stop being
        // busy now and not wait for an answer it no longer wants.
        Q_EMIT gates["abc"]->opened();
        QTRY_COMPARE(dialog.resultList()->count(), 1);
        QCOMPARE(dialog.rows().front()["registrationNo"], Json("abc"));
        QVERIFY(!dialog.isBusy());

        // The older search answers last and changes nothing.
        Q_EMIT gates["ab"]->opened();
        // Gives the late answer a chance to reach the dialog; without it the check below could
        // pass simply because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.rows().front()["registrationNo"], Json("abc"));
        QVERIFY(dialog.progressBar()->isHidden());
    }

    void failedSearchShowsTheMessageAndKeepsTheList()
    {
        // The replies are used up in order: the search that follows the typing gets the row, and
        // the one that Enter starts gets the error.
        server->enqueueAdmin("GET", "lookups/student-pick",
                             FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 4}, {"registrationNo", "Z"}, {"name", "y"}}})}}));
        server->enqueueAdmin("GET", "lookups/student-pick", FakeReply::json(400, Json{{"error", "Search is down."}}));
        StudentSearchDialog dialog(studentSearch());
        dialog.open();
        QTest::keyClicks(dialog.searchField()->lineEdit(), "zz");
        QTRY_COMPARE(dialog.resultList()->count(), 1);
        // The text is unchanged, yet Enter asks again. The test needs this second request to reach
        // the queued failure.
        QTest::keyClick(dialog.searchField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.errorLabel()->isHidden());
        QCOMPARE(dialog.errorLabel()->text(), QString("Search is down."));
        // The message comes from the server, and a QLabel left to detect the format itself could
        // render markup in it.
        QCOMPARE(dialog.errorLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.resultList()->count(), 1);
        QVERIFY(dialog.isVisible());
    }

    void pickingAStudentStoresIdAndLabel()
    {
        // The id arrives as the text "17" and has to be stored in the form as the number 17, as
        // the check on the values below shows.
        server->onAdmin("GET", "lookups/student-pick",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "17"}, {"registrationNo", "A-12"},
                                                                               {"name", "Sara"}}})}}));
        QWidget window;
        FieldSpec student{.key = "studentId", .label = "Student", .kind = FieldKind::Student, .studentSearch = studentSearch()};
        RecordValues values = makeValues();
        auto* form = new RecordFields({student}, values, {}, {}, &window);
        window.show();

        Q_EMIT form->studentBox("studentId")->pressed();
        // The dialog is looked up below the form, so it has to be created as a child of it.
        auto* dialog = form->findChild<StudentSearchDialog*>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->searchField()->lineEdit(), "sa");
        QTRY_COMPARE(dialog->resultList()->count(), 1);
        const QRect itemRect = dialog->resultList()->visualItemRect(dialog->resultList()->item(0));
        // visualItemRect() gives coordinates of the viewport, so the click is sent there and not
        // to the list widget around it.
        QTest::mouseClick(dialog->resultList()->viewport(), Qt::LeftButton, {}, itemRect.center());

        QTRY_VERIFY(values->contains("studentId"));
        // The map keeps the label beside the id so that the form can show the name again without
        // another search; the body made from it holds only the id.
        QCOMPARE((*values)["studentId"], (Json{{"id", 17}, {"label", "A-12 - Sara"}}));
        QCOMPARE(form->studentBox("studentId")->text(), QString("A-12 - Sara"));
        QCOMPARE(QString::fromStdString(formBody(form->fields(), *values).dump()), QString(R"({"studentId":17})"));
    }

    void studentFieldIgnoresTapsWithoutSearchOrWhenReadOnly()
    {
        QWidget window;
        // No search function is given, so there is nothing a dialog could ask. The second field
        // has one and is held back by being read-only alone, so the two reasons are tested apart.
        FieldSpec noSearch{.key = "a", .label = "A", .kind = FieldKind::Student};
        FieldSpec readOnly{.key = "b", .label = "B", .kind = FieldKind::Student, .readOnly = true,
                           .studentSearch = studentSearch()};
        auto* form = new RecordFields({noSearch, readOnly}, makeValues(), {}, {}, &window);
        Q_EMIT form->studentBox("a")->pressed();
        Q_EMIT form->studentBox("b")->pressed();
        QVERIFY(!form->findChild<StudentSearchDialog*>());
    }
};

// Supplies main() with an application object that widgets can use. The moc output is included
// below it because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(RecordFieldsTest)
#include "tst_record_fields.moc"
