// Accounts endpoints and the voucher models: the request each operation sends, what it
// makes of the reply, and how the models read loose replies and write vouchers back.
#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/money.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using namespace zorvane::testing;

namespace {

// A voucher line of whole amounts and cents as the reader keeps them.
VoucherLine voucherLine(qint64 id, std::optional<qint64> ledger, double amount, double debit, double credit)
{
    // fromAmount's result is dereferenced without a check, so pass only amounts that Money can
    // represent.
    return VoucherLine{id, ledger, *Money::fromAmount(amount), *Money::fromAmount(debit), *Money::fromAmount(credit)};
}


Json parsed(const char* text)
{
    return Json::parse(text);
}

// One form for both save rows. The id picks the verb: sampleForm(0) is posted as a new voucher,
// sampleForm(9) is put to its own address. The texts are padded with spaces so that the expected
// bodies show the trimming, and both cheque fields are filled so that the cash row has something
// to drop.
VoucherForm sampleForm(qint64 id)
{
    VoucherForm form;
    form.id = id;
    form.voucherNo = "  PV-7 ";
    form.voucherDate = QDate(2024, 3, 5);
    form.chequeDate = QDate(2024, 3, 9);
    form.chequeNo = " 00123 ";
    form.narration = " Stationery ";
    form.ledgerId = 12;
    // The first line is new (id 0) and has a ledger; the second is stored (id 3) and has none,
    // which goes out as ledgerId 0. Debit 15 and credit 2.5 do not balance, and the expected
    // bodies carry them as they are, so saving does not depend on balanced lines.
    form.lines = {voucherLine(0, 40, 15, 15, 0), voucherLine(3, std::nullopt, 2.5, 0, 2.5)};
    return form;
}

}  // namespace


// Lets the models be columns of the QTest tables below, which hold their cells as metatypes. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(VoucherLine)
Q_DECLARE_METATYPE(VoucherForm)

class AccountsApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after the server, so it is also destroyed before the server whose address it was
    // given.
    std::unique_ptr<AdminApi> api;

private slots:
    // QTest runs this before each data row as well as before each plain test, so a reply
    // registered for one row cannot answer the next.
    void init()
    {
        // The server comes first because the client is built from its base URL.
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // Reverse order of init: the client goes while the server it talks to still exists.
        api.reset();
        server.reset();
    }

    // Each row gives a name, the call to make, the verb, the path with its query and, where there
    // is one, the body. The path is written out in full, so the order and the encoding of the
    // query parameters are part of what a row states.
    void requests_data()
    {
        addRequestColumns();
        // What sampleForm(0) becomes when saved as cash: chequeDate is null and chequeNo is empty
        // although the form holds both, "  PV-7 " is trimmed, and the line without a ledger says
        // ledgerId 0.
        const QByteArray cashVoucher =
            R"({"id":0,"voucherNo":"PV-7","voucherDate":"2024-03-05","chequeDate":null,"chequeNo":"","narration":"Stationery","ledgerId":12,)"
            R"("lines":[{"id":0,"ledgerId":40,"amount":15.0,"debit":15.0,"credit":0.0},{"id":3,"ledgerId":0,"amount":2.5,"debit":0.0,"credit":2.5}]})";
        // The same form with id 9 and not cash, so the cheque stays. Its number is text and keeps
        // its leading zeros: " 00123 " becomes "00123".
        const QByteArray bankVoucher =
            R"({"id":9,"voucherNo":"PV-7","voucherDate":"2024-03-05","chequeDate":"2024-03-09","chequeNo":"00123","narration":"Stationery","ledgerId":12,)"
            R"("lines":[{"id":0,"ledgerId":40,"amount":15.0,"debit":15.0,"credit":0.0},{"id":3,"ledgerId":0,"amount":2.5,"debit":0.0,"credit":2.5}]})";

        // Chart, groups and ledgers
        requestRow("chartOfAccounts", [](AdminApi& a) { return discard(a.accounts().chartOfAccounts()); }, "GET", "accounts/chart");
        // The caller gives only the page; the page size of 15 is added by the endpoint.
        requestRow("accountGroups", [](AdminApi& a) { return discard(a.accounts().accountGroups(2)); }, "GET",
            "accounts/groups?page=2&pageSize=15");
        requestRow("accountGroup", [](AdminApi& a) { return discard(a.accounts().accountGroup(6)); }, "GET", "accounts/groups/6");
        requestRow("groupLookup", [](AdminApi& a) { return discard(a.accounts().groupLookup()); }, "GET", "accounts/lookups/groups");
        requestRow("groupNature", [](AdminApi& a) { return discard(a.accounts().groupNature(6)); }, "GET",
            "accounts/groups/nature?groupId=6");
        // With no id argument the object is posted to the collection. It is the body as given, and
        // the empty narration is sent too.
        requestRow("saveAccountGroup new",
            [](AdminApi& a) {
                return discard(a.accounts().saveAccountGroup(Json{{"accountGroupName", "Fees"},
                                                               {"nature", "Income"},
                                                               {"groupUnder", 3},
                                                               {"affectGrossProfit", true},
                                                               {"narration", ""}}));
            },
            "POST", "accounts/groups",
            R"({"accountGroupName":"Fees","nature":"Income","groupUnder":3,"affectGrossProfit":true,"narration":""})");
        // An id of 6 turns the same call into a PUT to that group, and an empty object is still
        // sent as {}.
        requestRow("saveAccountGroup existing", [](AdminApi& a) { return discard(a.accounts().saveAccountGroup(Json::object(), 6)); },
            "PUT", "accounts/groups/6", "{}");
        // The id is not merely tested for zero: -1 also means new and must never end up in the
        // path.
        requestRow("saveAccountGroup negative id is new",
            [](AdminApi& a) { return discard(a.accounts().saveAccountGroup(Json::object(), -1)); }, "POST", "accounts/groups",
            "{}");
        requestRow("deleteAccountGroup", [](AdminApi& a) { return discard(a.accounts().deleteAccountGroup(6)); }, "DELETE",
            "accounts/groups/6");
        requestRow("accountLedgers", [](AdminApi& a) { return discard(a.accounts().accountLedgers(1)); }, "GET",
            "accounts/ledgers?page=1&pageSize=15");
        requestRow("accountLedger", [](AdminApi& a) { return discard(a.accounts().accountLedger(12)); }, "GET", "accounts/ledgers/12");
        requestRow("saveAccountLedger new",
            [](AdminApi& a) { return discard(a.accounts().saveAccountLedger(Json{{"ledgerName", "Petty cash"}})); }, "POST",
            "accounts/ledgers", R"({"ledgerName":"Petty cash"})");
        // A balance of zero is a value, not a gap, so it stays in the body.
        requestRow("saveAccountLedger existing",
            [](AdminApi& a) { return discard(a.accounts().saveAccountLedger(Json{{"openingBalance", 0.0}}, 12)); }, "PUT",
            "accounts/ledgers/12", R"({"openingBalance":0.0})");
        requestRow("deleteAccountLedger", [](AdminApi& a) { return discard(a.accounts().deleteAccountLedger(12)); }, "DELETE",
            "accounts/ledgers/12");

        // Vouchers
        requestRow("accountLookups", [](AdminApi& a) { return discard(a.accounts().accountLookups()); }, "GET", "accounts/lookups");
        // The arguments come in a different order from the query: ledger 12 and page 3 sit between
        // the two dates in the call, but follow them in the address. The voucher number is trimmed
        // at its ends, and its inner space becomes a plus, so " RV 9 " is sent as RV+9.
        requestRow("voucherRegister, everything",
            [](AdminApi& a) {
                return discard(a.accounts().voucherRegister(VoucherKind::receipt, QDate(2024, 1, 1), 12, 3, QDate(2024, 1, 31),
                                                         " RV 9 "));
            },
            "GET", "accounts/receipt/register?fromDate=2024-01-01&toDate=2024-01-31&ledgerId=12&voucherNo=RV+9&page=3&pageSize=15");
        // Missing dates and a number of nothing but spaces leave the query altogether. Ledger 0
        // does not: it is sent as ledgerId=0 and is not taken for "no ledger", unlike in the
        // voucher models.
        requestRow("voucherRegister, ledger 0 and a blank number",
            [](AdminApi& a) {
                return discard(a.accounts().voucherRegister(VoucherKind::payment, std::nullopt, 0, 2, std::nullopt, "  "));
            },
            "GET", "accounts/payment/register?ledgerId=0&page=2&pageSize=15");
        // Each date stands on its own, so an end without a start is allowed. The year is padded to
        // four digits, 987 giving 0987.
        requestRow("voucherRegister, only the end date",
            [](AdminApi& a) {
                return discard(a.accounts().voucherRegister(VoucherKind::journal, std::nullopt, 5, 1, QDate(987, 2, 3), ""));
            },
            "GET", "accounts/journal/register?toDate=0987-02-03&ledgerId=5&page=1&pageSize=15");
        requestRow("voucher", [](AdminApi& a) { return discard(a.accounts().voucher(VoucherKind::expense, 9)); }, "GET",
            "accounts/expense/9");
        // The kind chooses the path segment, and the id inside the form chooses between POST and
        // PUT; no separate id is passed. The last argument is the cash flag.
        requestRow("saveVoucher new, cash",
            [](AdminApi& a) { return discard(a.accounts().saveVoucher(VoucherKind::payment, sampleForm(0), true)); }, "POST",
            "accounts/payment", cashVoucher);
        requestRow("saveVoucher existing, by bank",
            [](AdminApi& a) { return discard(a.accounts().saveVoucher(VoucherKind::payment, sampleForm(9), false)); }, "PUT",
            "accounts/payment/9", bankVoucher);
        requestRow("deleteVoucher", [](AdminApi& a) { return discard(a.accounts().deleteVoucher(VoucherKind::journal, 9)); }, "DELETE",
            "accounts/journal/9");
        // A line is addressed by its own id under the kind, without the id of its voucher.
        requestRow("deleteVoucherLine", [](AdminApi& a) { return discard(a.accounts().deleteVoucherLine(VoucherKind::receipt, 33)); },
            "DELETE", "accounts/receipt/lines/33");

        // Bank reconciliation and budgets
        requestRow("bankReconciliation",
            [](AdminApi& a) {
                // The end date is the last argument, after the status, yet it follows the start
                // date in the query.
                return discard(a.accounts().bankReconciliation(14, QDate(2024, 3, 1), "Un Cleared", QDate(2024, 3, 31)));
            },
            "GET", "accounts/bank-reconciliation?bankAccount=14&status=Un+Cleared&dateFrom=2024-03-01&dateTo=2024-03-31");
        requestRow("saveBankReconciliation",
            [](AdminApi& a) {
                // The caller passes a bare array; the endpoint wraps it in an object under
                // "items".
                return discard(a.accounts().saveBankReconciliation(
                    parsed(R"([{"ledgerPostingId":77,"statementDate":"2024-03-04"}])")));
            },
            "POST", "accounts/bank-reconciliation", R"({"items":[{"ledgerPostingId":77,"statementDate":"2024-03-04"}]})");
        requestRow("budgets, defaults", [](AdminApi& a) { return discard(a.accounts().budgets()); }, "GET", "budgets?page=1&pageSize=15");
        // Filters left out of the braces keep their defaults, so page stays 1, and no name or type
        // appears in the query.
        requestRow("budgets, page size only", [](AdminApi& a) { return discard(a.accounts().budgets({.pageSize = 200})); }, "GET",
            "budgets?page=1&pageSize=200");
        // Only the name is trimmed. The type keeps its leading space, which shows up as the plus
        // in "+Expense".
        requestRow("budgets, name trimmed and type as given",
            [](AdminApi& a) { return discard(a.accounts().budgets({.name = "  Annual ", .page = 2, .type = " Expense"})); }, "GET",
            "budgets?name=Annual&type=+Expense&page=2&pageSize=15");
        // The name is trimmed before the test for emptiness, so three spaces count as no filter.
        requestRow("budgets, blank name", [](AdminApi& a) { return discard(a.accounts().budgets({.name = "   "})); }, "GET",
            "budgets?page=1&pageSize=15");
        requestRow("budget", [](AdminApi& a) { return discard(a.accounts().budget(4)); }, "GET", "budgets/4");
        requestRow("budgetTargets", [](AdminApi& a) { return discard(a.accounts().budgetTargets("Ledger")); }, "GET",
            "budgets/targets?type=Ledger");
        // An explicit 0 means new, just like the missing and the negative id in the group rows
        // above.
        requestRow("saveBudget new", [](AdminApi& a) { return discard(a.accounts().saveBudget(Json{{"name", "B"}}, 0)); }, "POST",
            "budgets", R"({"name":"B"})");
        requestRow("saveBudget existing", [](AdminApi& a) { return discard(a.accounts().saveBudget(Json{{"name", "B"}}, 4)); }, "PUT",
            "budgets/4", R"({"name":"B"})");
        requestRow("deleteBudget", [](AdminApi& a) { return discard(a.accounts().deleteBudget(4)); }, "DELETE", "budgets/4");
        requestRow("deleteBudgetLine", [](AdminApi& a) { return discard(a.accounts().deleteBudgetLine(8)); }, "DELETE",
            "budgets/lines/8");
        requestRow("budgetVariance", [](AdminApi& a) { return discard(a.accounts().budgetVariance(4)); }, "GET", "budgets/4/variance");
    }
    void requests()
    {
        // Every row is checked with this same object, whose list is empty; the rows have no column
        // for a reply of their own.
        checkRequestRow(Json{{"items", Json::array()}});
    }

    // The message is read loosely: missing, null and an empty reply all give empty text, and the
    // number 5 gives "5". None of these makes a save fail.
    void messages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray(R"({"message":"Voucher saved."})") << "Voucher saved.";
        QTest::newRow("absent") << QByteArray(R"({"id":3})") << "";
        QTest::newRow("null") << QByteArray(R"({"message":null})") << "";
        QTest::newRow("number") << QByteArray(R"({"message":5})") << "5";
        // Empty bytes mark the row whose reply has no body at all; messages() turns them into a
        // different kind of reply.
        QTest::newRow("empty reply") << QByteArray() << "";
    }
    void messages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // Empty bytes are not JSON, so that row needs a reply built without a body. The handler is
        // not tied to a route, which lets the three saves below share it.
        server->onAnyOther(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        // A default form has id 0, so this is a new voucher, while the budget is an update and the
        // reconciliation sends an empty list. All three must read the message alike.
        QCOMPARE(*runTask(api->accounts().saveVoucher(VoucherKind::receipt, VoucherForm{}, false)).value, message);
        QCOMPARE(*runTask(api->accounts().saveBudget(Json::object(), 1)).value, message);
        QCOMPARE(*runTask(api->accounts().saveBankReconciliation(Json::array())).value, message);
    }

    // Unlike a message, a nature keeps "none" apart from "empty": missing and null give no value,
    // while "" gives an empty text. The number 2 is turned into "2".
    void groupNature_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<QString>>("nature");
        QTest::newRow("absent") << QByteArray("{}") << std::optional<QString>();
        QTest::newRow("null") << QByteArray(R"({"nature":null})") << std::optional<QString>();
        QTest::newRow("number") << QByteArray(R"({"nature":2})") << std::optional<QString>("2");
        QTest::newRow("text") << QByteArray(R"({"nature":"Assets"})") << std::optional<QString>("Assets");
        QTest::newRow("empty text") << QByteArray(R"({"nature":""})") << std::optional<QString>("");
    }
    void groupNature()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<QString>, nature);
        server->onAnyOther(FakeReply::json(200, reply));
        QCOMPARE(*runTask(api->accounts().groupNature(1)).value, nature);
    }

    // Rows are merged by id in the order of the reply. "7" takes the first place, 3.9 is cut to 3
    // and takes the second, and the later 7 only replaces the name of the first. The result is 7
    // Cash, then 3 Bank.
    void choiceMapsOfReplies()
    {
        server->onAnyOther(FakeReply::json(
            200, QByteArray(R"({"items":[{"id":"7","name":null},{"id":3.9,"name":"Bank"},{"id":7,"name":"Cash"}]})")));
        const ChoiceMap groups = *runTask(api->accounts().groupLookup()).value;
        // Copied into vectors so that the order of the entries is compared along with their
        // contents.
        QCOMPARE(std::vector<ChoiceMap::Entry>(groups.begin(), groups.end()),
                 (std::vector<ChoiceMap::Entry>{{7, "Cash"}, {3, "Bank"}}));
        // The first reply still stands, so this shows that budget targets are read by the same
        // rules: 3.9 is found under 3.
        QVERIFY(runTask(api->accounts().budgetTargets("Ledger")).value->contains(3));

        // An item that is not an object fails the whole read with TypeError; it is not skipped.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[7]})")));
        QVERIFY(runTask(api->accounts().budgetTargets("Ledger")).failedWith<TypeError>());
    }

    void voucherIsRead()
    {
        // The reply mixes types on purpose: ids and an amount as text, the voucher number as a
        // number, a timestamp where a date is expected, and a line with neither debit nor credit.
        server->onAnyOther(FakeReply::json(
            200, QByteArray(R"({"id":"9","voucherNo":7,"voucherDate":"2024-03-05T23:30:00Z","chequeDate":null,)"
                            R"("ledgerId":0,"lines":[{"id":1,"ledgerId":"40","amount":"15"}]})")));
        const VoucherForm form = *runTask(api->accounts().voucher(VoucherKind::payment, 9)).value;
        QCOMPARE(form.id, qint64(9));
        QCOMPARE(form.voucherNo, QString("7"));
        // The day is taken as written. Converted to local time, 23:30 UTC would fall on 6 March in
        // zones an hour or more to the east.
        QCOMPARE(form.voucherDate, std::optional<QDate>(QDate(2024, 3, 5)));
        QCOMPARE(form.chequeDate, std::optional<QDate>());
        // Ledger 0 in a reply stands for no ledger, so the form holds no value.
        QCOMPARE(form.ledgerId, std::optional<qint64>());
        QCOMPARE(form.lines, (QList<VoucherLine>{voucherLine(1, 40, 15, 0, 0)}));
    }

    void accountLookupsAreRead()
    {
        server->onAnyOther(FakeReply::json(
            200, QByteArray(R"({"bankCash":[{"id":1,"name":"Cash"},{"id":2,"name":"HBL"}],"banks":[{"id":2,"name":"HBL"}],)"
                            R"("cashLedgerId":"1"})")));
        const AccountLookups lookups = *runTask(api->accounts().accountLookups()).value;
        QCOMPARE(lookups.bankCash.size(), std::size_t(2));
        QCOMPARE(lookups.bankCash.value(2), QString("HBL"));
        // The reply has no "ledgers" key, which gives an empty map and no error.
        QVERIFY(lookups.ledgers.isEmpty());
        QCOMPARE(lookups.banks.value(2), QString("HBL"));
        QCOMPARE(lookups.cashLedgerId, qint64(1));

        // A missing list is accepted, but one of the wrong type is not: an object in place of the
        // array raises TypeError.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"ledgers":{"id":1}})")));
        QVERIFY(runTask(api->accounts().accountLookups()).failedWith<TypeError>());
    }

    // Models

    void voucherLineReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<VoucherLine>("line");
        QTest::newRow("empty") << QByteArray("{}") << VoucherLine{};
        QTest::newRow("ledger 0 is none") << QByteArray(R"({"id":4,"ledgerId":0,"amount":1})") << voucherLine(4, std::nullopt, 1, 0, 0);
        // Texts are read as numbers with a base prefix allowed, so "0x10" is 16, and spaces around
        // them are ignored, so " 3 " is 3.
        QTest::newRow("texts") << QByteArray(R"({"id":"4","ledgerId":"0x10","debit":"12.5","credit":" 3 "})")
                               << voucherLine(4, 16, 0, 12.5, 3);
        // Unreadable values fall back to zero or to no ledger without an error. The text "4.5" is
        // not cut to 4 as a real number would be; it gives 0. The thousands comma makes "1,200"
        // unreadable too, so it gives 0 and not 1 or 1200.
        QTest::newRow("unreadable") << QByteArray(R"({"id":"4.5","ledgerId":"x","amount":"1,200","debit":null})")
                                    << voucherLine(0, std::nullopt, 0, 0, 0);
        // Real numbers are cut towards zero, 4.9 to 4 and -2.5 to -2. A negative ledger is kept,
        // since only 0 means none.
        QTest::newRow("real id truncated") << QByteArray(R"({"id":4.9,"ledgerId":-2.5})") << voucherLine(4, -2, 0, 0, 0);
    }
    void voucherLineReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(VoucherLine, line);
        QCOMPARE(VoucherLine::fromJson(Json::parse(json.toStdString())), line);
    }

    // Reading turns ledger 0 into no value, and writing must turn it back into 0, not null or a
    // missing key. The comparison is on the text, so key order counts, as does the decimal form:
    // 15 comes back as 15.0, and the missing credit as 0.0.
    void voucherLineWritesLedgerZeroForNone()
    {
        const VoucherLine line = VoucherLine::fromJson(parsed(R"({"id":2,"ledgerId":0,"amount":15,"debit":15})"));
        QCOMPARE(line.toJson().dump(), std::string(R"({"id":2,"ledgerId":0,"amount":15.0,"debit":15.0,"credit":0.0})"));
    }

    void voucherDates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::newRow("date") << QByteArray(R"("2024-03-05")") << std::optional<QDate>(QDate(2024, 3, 5));
        // The time and the zone are dropped, not applied, so the day does not depend on where the
        // test runs.
        QTest::newRow("late UTC keeps its day") << QByteArray(R"("2024-03-05T23:30:00Z")")
                                                << std::optional<QDate>(QDate(2024, 3, 5));
        QTest::newRow("local date-time") << QByteArray(R"("2024-03-05T00:10:00")") << std::optional<QDate>(QDate(2024, 3, 5));
        // This value is a bare JSON number, not a text; its eight digits are read as year, month
        // and day.
        QTest::newRow("digits only") << QByteArray("20240305") << std::optional<QDate>(QDate(2024, 3, 5));
        QTest::newRow("null") << QByteArray("null") << std::optional<QDate>();
        // A day-first date is ambiguous with a month-first one, and it is read as no date.
        QTest::newRow("day first") << QByteArray(R"("05/03/2024")") << std::optional<QDate>();
        QTest::newRow("empty") << QByteArray(R"("")") << std::optional<QDate>();
    }
    void voucherDates()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QDate>, date);
        // The same value goes into both date fields, so one table covers the reading of each.
        const Json object{{"voucherDate", Json::parse(value.toStdString())}, {"chequeDate", Json::parse(value.toStdString())}};
        const VoucherForm form = VoucherForm::fromJson(object);
        QCOMPARE(form.voucherDate, date);
        QCOMPARE(form.chequeDate, date);
    }

    void voucherFormReads()
    {
        // An empty object must equal a default form, so no key is required.
        const VoucherForm empty = VoucherForm::fromJson(Json::object());
        QCOMPARE(empty, VoucherForm{});
        QCOMPARE(empty.voucherNo, QString());  // not "null"

        // Reading does not tidy up: the id of -3 stays negative and the narration keeps its
        // spaces, which are trimmed only on writing. An empty object among the lines still counts
        // as a line.
        const VoucherForm form = VoucherForm::fromJson(parsed(
            R"({"id":-3,"voucherNo":null,"chequeNo":123,"narration":" n ","ledgerId":"12","lines":[{},{"id":2}]})"));
        QCOMPARE(form.id, qint64(-3));
        QCOMPARE(form.chequeNo, QString("123"));
        QCOMPARE(form.narration, QString(" n "));
        QCOMPARE(form.ledgerId, std::optional<qint64>(12));
        QCOMPARE(form.lines.size(), 2);
        QCOMPARE(form.lines[1].id, qint64(2));

        // "lines" may be missing, but when present it must be an array of objects. Other shapes
        // throw, where an unreadable number inside a line would just become zero.
        QVERIFY_THROWS_EXCEPTION(TypeError, VoucherForm::fromJson(parsed(R"({"lines":{}})")));
        QVERIFY_THROWS_EXCEPTION(TypeError, VoucherForm::fromJson(parsed(R"({"lines":[1]})")));
    }

    void voucherFormWrites_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<VoucherForm>("form");
        QTest::addColumn<QByteArray>("json");
        VoucherForm blank;
        VoucherForm chequeOnly;
        chequeOnly.chequeNo = "55";
        // Every key is written even when nothing is set: missing dates as null, a missing ledger
        // as 0, and no lines as an empty array.
        QTest::newRow("blank form") << false << blank
                                    << QByteArray(R"({"id":0,"voucherNo":"","voucherDate":null,"chequeDate":null,"chequeNo":"","narration":"","ledgerId":0,"lines":[]})");
        // The two cheque fields are independent, so a number is kept although it has no date.
        QTest::newRow("cheque number without a date")
            << false << chequeOnly
            << QByteArray(R"({"id":0,"voucherNo":"","voucherDate":null,"chequeDate":null,"chequeNo":"55","narration":"","ledgerId":0,"lines":[]})");
        // Same form as the row before; only the flag differs, and it empties the number.
        QTest::newRow("cash drops the cheque")
            << true << chequeOnly
            << QByteArray(R"({"id":0,"voucherNo":"","voucherDate":null,"chequeDate":null,"chequeNo":"","narration":"","ledgerId":0,"lines":[]})");
    }
    void voucherFormWrites()
    {
        QFETCH(bool, cash);
        QFETCH(VoucherForm, form);
        QFETCH(QByteArray, json);
        QCOMPARE(QByteArray::fromStdString(form.toJson(cash).dump()), json);
    }

    void choiceMapKeepsFirstPlaceAndLastName()
    {
        // " 7 " is trimmed to the same key as "7" and so renames the first entry. The row without
        // an id and the one with "abc" both fall to id 0, where "Other" replaces the earlier name.
        // That leaves three entries from five rows.
        const ChoiceMap map = ChoiceMap::fromRows(
            {parsed(R"({"id":"7","name":null})"), parsed(R"({"id":3.9,"name":"Bank"})"), parsed(R"({"name":1.5})"),
             parsed(R"({"id":" 7 ","name":"Cash"})"), parsed(R"({"id":"abc","name":"Other"})")});
        QCOMPARE(std::vector<ChoiceMap::Entry>(map.begin(), map.end()),
                 (std::vector<ChoiceMap::Entry>{{7, "Cash"}, {3, "Bank"}, {0, "Other"}}));
    }

    void voucherKindsInOrder()
    {
        // These paths are the segments used in the voucher addresses above, and the positions
        // matter as well, since index() counts them from 0: journal is third, so 2.
        QStringList paths;
        for (const VoucherKind kind : VoucherKind::values())
            paths << kind.path();
        QCOMPARE(paths, (QStringList{"payment", "receipt", "journal", "expense"}));
        QCOMPARE(VoucherKind(VoucherKind::journal).index(), 2);
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The moc file is included because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(AccountsApiTest)
#include "tst_accounts_api.moc"
