// The finance endpoints (accounts summary, notices) against a scripted server, and the
// readers of their reply models.
#include "core/models/json_values.h"
#include "core/endpoints/finance_api.h"
#include "core/models/money.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

#include <ctime>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::requestRow;
using zorvane::testing::runTask;

namespace {

// Lets the reader tests hand a literal straight to fromJson, so they check the models with no
// server or client involved.
Json j(const char* text)
{
    return Json::parse(text);
}

// Page and size are set explicitly so the "notices" row can expect page=2&pageSize=10.
// noticesPageIsRead passes a default PageQuery instead, because it looks at the reply and not at
// the address.
PageQuery noticesPage()
{
    PageQuery query;
    query.page = 2;
    query.pageSize = 10;
    return query;
}

}  // namespace

// Two kinds of test share this fixture: those that go through api to the scripted server, and
// those that call a model's fromJson directly. A slot named with _data fills the table for the
// slot of the same name without it.
class FinanceApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after server, so even implicit destruction, which runs in reverse order, ends the
    // client first.
    std::unique_ptr<AdminApi> api;

private slots:
    void initTestCase()
    {
        // Fixes local time for the whole run, so results do not depend on the machine's zone.
        // tzset makes the C library take up the changed variable, so it has to follow qputenv.
        qputenv("TZ", "Asia/Karachi");
        tzset();
    }
    // Qt Test calls this before every data row as well as before every plain test, so no scripted
    // answer is carried over from one row to the next.
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The address comes from the running server, which therefore has to be created first.
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // The client goes first, while the server it talks to still exists.
        api.reset();
        server.reset();
    }

    // A _data slot runs before init, when the fixture's api is still null. The calls are therefore
    // stored and run later. The api inside CALL is used with a dot, so it is not the unique_ptr
    // member.
    void requests_data()
    {
        zorvane::testing::addRequestColumns();
        requestRow("accounts summary", CALL(api.finance().accountsSummary()), "GET", "accounts/summary");
        requestRow("notices", CALL(api.finance().notices(noticesPage())), "GET", "notices?page=2&pageSize=10");
        // Without a class section the audience is "all" and the body has no classSectionId key.
        // With 12, as in the next row, the audience becomes "class" and the id is sent as a
        // number.
        requestRow("notice to all", CALL(api.finance().sendNotice("Exams", "From Monday.", std::nullopt)), "POST",
                   "notices", R"({"title": "Exams", "body": "From Monday.", "audience": "all"})");
        requestRow("notice to a class", CALL(api.finance().sendNotice("Exams", "From Monday.", 12)), "POST", "notices",
                   R"({"title": "Exams", "body": "From Monday.", "audience": "class", "classSectionId": 12})");
        // Spaces, the tab and the newline go from both ends, while the blank inside "From Monday."
        // stays. The expected body equals that of the untrimmed row.
        requestRow("notice texts trimmed", CALL(api.finance().sendNotice("  Exams \n", "\tFrom Monday. ", std::nullopt)),
                   "POST", "notices", R"({"title": "Exams", "body": "From Monday.", "audience": "all"})");
    }
    void requests() { zorvane::testing::checkRequestRow(); }

    void sendNoticeMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << QByteArray(R"({"message": "Notice sent to 212 parents."})")
                                 << "Notice sent to 212 parents.";
        // A null or missing message is no failure: the notice was accepted, and the caller gets an
        // empty text.
        QTest::newRow("null") << QByteArray(R"({"message": null})") << "";
        QTest::newRow("missing") << QByteArray(R"({"id": 4})") << "";
    }
    void sendNoticeMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        server->onAnyOther(FakeReply::json(200, reply));
        const auto result = runTask(api->finance().sendNotice("T", "B", std::nullopt));
        // QVERIFY leaves the test on failure, so value is not dereferenced below when the call has
        // failed.
        QVERIFY(result.ok());
        QCOMPARE(*result.value, message);
    }

    // The id is sent as the text "4" and has to arrive as the number 4.
    void noticesPageIsRead()
    {
        server->onAdmin("GET", "notices", FakeReply::json(200, QByteArray(R"({"items": [{"id": "4", "title": "Exams",
            "body": "From Monday.", "audience": "Class 5 - A", "sentBy": "Sara", "sentOn": "2024-05-12T09:30:00"}],
            "total": 31})")));
        const auto result = runTask(api->finance().notices(PageQuery{}));
        QVERIFY(result.ok());
        QCOMPARE(result.value->total, 31);
        QCOMPARE(result.value->items.size(), size_t(1));
        const NoticeItem& notice = result.value->items[0];
        QCOMPARE(notice.id, 4);
        QCOMPARE(notice.audience, "Class 5 - A");
        QCOMPARE(notice.sentBy, "Sara");
        // sentOn is optional and stays unset for an unreadable date, so it is checked before it is
        // dereferenced.
        QVERIFY(notice.sentOn);
        // The reply names no zone, and the time comes back as it was sent, neither shifted nor
        // given a suffix.
        QCOMPARE(notice.sentOn->toString(Qt::ISODate), "2024-05-12T09:30:00");
    }

    void noticeItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentOn");  // ymd, or "none"
        // Missing members do not throw. They leave id 0, an empty title and no date.
        QTest::newRow("empty") << QByteArray("{}") << qint64(0) << "" << "none";
        QTest::newRow("id as text, title a number") << QByteArray(R"({"id": "12", "title": 2024})") << qint64(12) << "2024"
                                                    << "none";
        QTest::newRow("unreadable date") << QByteArray(R"({"sentOn": "yesterday"})") << qint64(0) << "" << "none";
        QTest::newRow("date") << QByteArray(R"({"sentOn": "2024-05-12"})") << qint64(0) << "" << "2024-05-12";
    }
    void noticeItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, sentOn);
        const NoticeItem item = NoticeItem::fromJson(j(json.constData()));
        QCOMPARE(item.id, id);
        QCOMPARE(item.title, title);
        // The optional date is turned into text so that one column can hold both cases; "none"
        // cannot be mistaken for a year, month and day.
        QCOMPARE(item.sentOn ? ymd(*item.sentOn) : QString("none"), sentOn);
    }

    void accountsSummary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<double>("cashTotal");
        QTest::addColumn<QString>("cashText");  // as the accounts page shows it
        // A whole amount is shown without decimals, 1500 as "1,500", while 1500.5 below becomes
        // "1,500.50".
        QTest::newRow("no accounts") << QByteArray(R"({"cashTotal": 1500})") << 0 << 1500.0 << "1,500";
        QTest::newRow("null accounts") << QByteArray(R"({"accounts": null})") << 0 << 0.0 << "0";
        QTest::newRow("total as text") << QByteArray(R"({"accounts": [], "cashTotal": "1500.5"})") << 0 << 1500.5
                                       << "1,500.50";
        // A total that cannot be read counts as 0 and does not fail the whole summary.
        QTest::newRow("unreadable total") << QByteArray(R"({"cashTotal": "lots"})") << 0 << 0.0 << "0";
        QTest::newRow("two accounts") << QByteArray(R"({"accounts": [{"id": 1}, {"id": 2}], "cashTotal": -250.25})") << 2
                                      << -250.25 << "-250.25";
    }
    void accountsSummary()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, accounts);
        QFETCH(double, cashTotal);
        QFETCH(QString, cashText);
        const AccountsSummary summary = AccountsSummary::fromJson(j(json.constData()));
        QCOMPARE(summary.accounts.size(), accounts);
        QCOMPARE(summary.cashTotal.amount(), cashTotal);
        QCOMPARE(summary.cashTotal.text(), cashText);
    }

    void accountsSummaryMembers()
    {
        // The totals differ from one another, so a member filled from the wrong key shows up. The
        // texts "3", "-1200.5" and "4" have to be read as numbers.
        const AccountsSummary summary = AccountsSummary::fromJson(j(R"({
            "accounts": [{"id": "3", "name": "Meezan Bank", "kind": "Bank", "balance": "-1200.5"},
                         {"id": 4, "name": "Cash in hand", "kind": null}],
            "cashTotal": 1, "bankTotal": 2, "feesCollectedToday": 3, "feesCollectedMonth": "4", "feesCollectedYear": 5.5})"));
        QCOMPARE(summary.accounts.size(), 2);
        QCOMPARE(summary.accounts[0].id, 3);
        QCOMPARE(summary.accounts[0].name, "Meezan Bank");
        QCOMPARE(summary.accounts[0].kind, "Bank");
        QCOMPARE(summary.accounts[0].balance.amount(), -1200.5);
        // The second account has a null kind and no balance, which read as an empty text and 0.
        QCOMPARE(summary.accounts[1].kind, "");
        QCOMPARE(summary.accounts[1].balance.amount(), 0.0);
        QCOMPARE(summary.bankTotal.amount(), 2.0);
        QCOMPARE(summary.feesCollectedToday.amount(), 3.0);
        QCOMPARE(summary.feesCollectedMonth.amount(), 4.0);
        QCOMPARE(summary.feesCollectedYear.amount(), 5.5);
    }

    void accountsOfTheWrongShape_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("an object") << QByteArray(R"({"accounts": {"id": 1}})");
        QTest::newRow("a text") << QByteArray(R"({"accounts": "none"})");
        // One bad element is enough: the valid first account does not save the list. Only a
        // missing or null list counts as empty.
        QTest::newRow("an element that is a number") << QByteArray(R"({"accounts": [{"id": 1}, 2]})");
    }
    void accountsOfTheWrongShape()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(TypeError, AccountsSummary::fromJson(j(json.constData())));
        // Through the endpoint it is not an ApiException: the page shows its generic text.
        server->onAdmin("GET", "accounts/summary", FakeReply::json(200, json));
        // The reply is valid JSON with status 200, so the failure comes from reading the model and
        // reaches the caller through the task.
        QVERIFY(runTask(api->finance().accountsSummary()).failedWith<TypeError>());
    }
};

// Runs the tests with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FinanceApiTest)
#include "tst_finance_api.moc"
