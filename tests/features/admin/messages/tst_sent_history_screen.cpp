// Sent message history: the query of each load (dates only once chosen, read when the load
// runs), "Search" loading the page on screen again, the cells shown and a failed load.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/messages/sent_history_screen.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <memory>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// 40 messages in all; every page answers the same three rows.
Json historyPage()
{
    return Json{{"items", Json::array({
                              Json{{"date", "2024-05-01T08:30:00"}, {"registrationNo", "R-1"}, {"studentName", "Ali"},
                                   {"message", "Ali was absent today."}},
                              Json{{"date", "2024-05-02"}, {"registrationNo", 12}, {"studentName", nullptr}, {"message", "Fee due."}},
                              Json{{"date", "soon"}, {"message", "Holiday tomorrow."}},
                          })},
                {"total", 40}};
}

}  // namespace

class SentHistoryScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    SentHistoryScreen* screen = nullptr;
    std::shared_ptr<testing::FakePicker> picker;

    QList<RecordedRequest> loads() const { return f.sent("GET", "messages/history"); }
    void open()
    {
        screen = f.open(new SentHistoryScreen);
        QTRY_COMPARE(loads().size(), 1);
        QTRY_VERIFY(screen->list() && screen->list()->rows().has_value());
    }
    // Picks a date in a box as a user does: opens its calendar and chooses a day.
    void pick(DateBox* box, QDate day)
    {
        QTest::mouseClick(box->box(), Qt::LeftButton);
        QVERIFY(picker->answerDate);
        picker->answerDate(day);
        picker->answerDate = {};
    }
    void pressSearch(qsizetype loadsBefore)
    {
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(loads().size(), loadsBefore + 1);
    }
    // The query keys of a load, in order, with their values.
    static QStringList queryOf(const RecordedRequest& request)
    {
        QStringList pairs;
        for (const char* key : {"search", "page", "pageSize", "fromDate", "toDate"})
            if (const auto value = request.queryValue(key))
                pairs << QString::fromLatin1(key) + "=" + *value;
        return pairs;
    }

private slots:
    void init()
    {
        picker = testing::FakePicker::install();
        f.start();
        f.server->onAdmin("GET", "messages/history", FakeReply::json(200, historyPage()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        DateTimePicker::install(nullptr);
        picker.reset();
    }

    void theFirstPageWithoutDates()
    {
        open();
        QCOMPARE(queryOf(loads().at(0)), (QStringList{"search=", "page=1", "pageSize=15"}));
        GridTable* table = screen->list()->table();
        QTRY_COMPARE(table->rowCount(), 3);
        QCOMPARE(table->headers(), (QStringList{"Date", "Reg No", "Student", "Message"}));
        QCOMPARE(columnTexts(table, 0), (QStringList{"01/05/2024", "02/05/2024", ""}));
        QCOMPARE(columnTexts(table, 1), (QStringList{"R-1", "12", ""}));
        QCOMPARE(columnTexts(table, 2), (QStringList{"Ali", "", ""}));
        QCOMPARE(columnTexts(table, 3), (QStringList{"Ali was absent today.", "Fee due.", "Holiday tomorrow."}));
        QCOMPARE(screen->list()->searchField()->placeholderText(), QString("Search reg no, name or text"));
    }

    // A chosen date loads nothing by itself; the next load carries it, and only the dates chosen.
    void theDatesOfALoad_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("none") << QDate() << QDate() << QStringList{"search=", "page=1", "pageSize=15"};
        QTest::newRow("from only") << QDate(2024, 3, 1) << QDate()
                                   << QStringList{"search=", "page=1", "pageSize=15", "fromDate=2024-03-01"};
        QTest::newRow("to only") << QDate() << QDate(2024, 3, 31)
                                 << QStringList{"search=", "page=1", "pageSize=15", "toDate=2024-03-31"};
        QTest::newRow("both") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                              << QStringList{"search=", "page=1", "pageSize=15", "fromDate=2024-03-01", "toDate=2024-03-31"};
    }
    void theDatesOfALoad()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, query);
        open();
        if (from.isValid())
            pick(screen->fromBox(), from);
        if (to.isValid())
            pick(screen->toBox(), to);
        f.settle();
        QCOMPARE(loads().size(), 1);
        QCOMPARE(screen->fromBox()->box()->text(), from.isValid() ? from.toString("dd/MM/yyyy") : QString());
        pressSearch(1);
        QCOMPARE(queryOf(loads().at(1)), query);
    }

    // "Search" asks again for the page on screen and its search text, now with the dates.
    void searchKeepsThePageAndTheSearchText()
    {
        open();
        QLineEdit* search = screen->list()->searchField();
        search->setFocus();
        QTest::keyClicks(search, "absent");
        // Next stays enabled while a page loads: each press waits for the rows of the load before.
        auto searched = std::make_unique<zorvane::testing::NextRows>(screen->list());
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(loads().size(), 2);
        QCOMPARE(queryOf(loads().at(1)), (QStringList{"search=absent", "page=1", "pageSize=15"}));
        QTRY_VERIFY(searched->shown());
        QVERIFY(screen->list()->pager()->nextButton()->isEnabled());
        searched = std::make_unique<zorvane::testing::NextRows>(screen->list());
        QTest::mouseClick(screen->list()->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(loads().size(), 3);
        QTRY_VERIFY(searched->shown());
        QVERIFY(screen->list()->pager()->nextButton()->isEnabled());
        QTest::mouseClick(screen->list()->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(loads().size(), 4);
        QCOMPARE(queryOf(loads().at(3)), (QStringList{"search=absent", "page=3", "pageSize=15"}));

        pick(screen->fromBox(), QDate(2024, 4, 1));
        pick(screen->toBox(), QDate(2024, 4, 30));
        pressSearch(4);
        QCOMPARE(queryOf(loads().at(4)),
                 (QStringList{"search=absent", "page=3", "pageSize=15", "fromDate=2024-04-01", "toDate=2024-04-30"}));
        // The search button is never shown busy.
        QVERIFY(!screen->searchButton()->isBusy());
        // A chosen date can be changed.
        pick(screen->fromBox(), QDate(2024, 4, 2));
        pressSearch(5);
        QCOMPARE(queryOf(loads().at(5)).at(3), QString("fromDate=2024-04-02"));
    }

    void aFailedLoadShowsTheServersWord()
    {
        f.server->onAdmin("GET", "messages/history", FakeReply::json(400, Json{{"error", "History is offline."}}));
        screen = f.open(new SentHistoryScreen);
        // A first load that fails stands in place of the rows, with "Try again".
        QTRY_VERIFY(screen->list() && screen->list()->loadSign()->state() == LoadSign::State::Failed);
        ErrorBox* failure = screen->list()->loadSign()->errorBox();
        QCOMPARE(failure->messageLabel()->text(), QString("History is offline."));
        QVERIFY(failure->isVisible());
        QVERIFY(!screen->list()->progressBar()->isVisible());
        f.server->onAdmin("GET", "messages/history", FakeReply::json(200, historyPage()));
        failure->retryButton()->click();
        QTRY_COMPARE(screen->list()->table()->rowCount(), 3);
    }

    // The demo school names the student and the registration number of what it sent.
    void againstTheDemoSchool()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new SentHistoryScreen);
        QTRY_VERIFY(screen->list() && screen->list()->rows().has_value() && screen->list()->table()->rowCount() > 0);
        GridTable* table = screen->list()->table();
        QVERIFY(!cellText(table, 0, 0).isEmpty());
        QVERIFY(!cellText(table, 0, 1).isEmpty());
        QVERIFY(!cellText(table, 0, 2).isEmpty());
        // A range that ends before yesterday finds nothing.
        pick(screen->toBox(), QDate::currentDate().addDays(-5));
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(table->showsEmptyText());
        QCOMPARE(table->emptyLabel()->text(), QString("No record found."));
    }
};

QTEST_MAIN(SentHistoryScreenTest)
#include "tst_sent_history_screen.moc"
