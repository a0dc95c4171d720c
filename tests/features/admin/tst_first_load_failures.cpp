// Pages whose first read fails: the loading sign ends, what failed is said in the page itself,
// and "Try again" asks once more and shows the page.
//
// The pages are the demo school's menu (and the pages another page opens), signed in through
// the screens. Each page is opened once as it comes, which shows the reads it sends when it
// opens; then it is opened again with each of those reads failing in turn, the kind of failure
// changing from one read to the next. A page whose failed read is not said, or whose "Try
// again" does not show it, fails its row. The kinds of failure, a dropped connection with them,
// are each said on one page of a fake school.
#include "features/admin/fees/fee_setup_fixture.h"

#include "features/admin/fees/fee_groups_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "support/demo_session.h"
#include "support/test_theme.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

struct Failure {
    const char* name;
    FakeReply reply;
    QString message;
};

const QString kUnexpected = QStringLiteral("The school server sent an unexpected answer.");

// What the school may answer in place of a page's read, and what the page says of it.
QList<Failure> failures()
{
    return {
        {"500 with an error", FakeReply::json(500, Json{{"error", "The records are being moved."}}),
         "The records are being moved."},
        {"503 with a page", FakeReply::text(503, "<html><body>Down for maintenance</body></html>", "text/html"),
         "The school server had a problem (code 503). Please try again shortly."},
        {"200 with null", FakeReply::json(200, QByteArray("null")), kUnexpected},
        {"200 with a page", FakeReply::text(200, "<html><body>Welcome</body></html>", "text/html"), kUnexpected},
    };
}

const QByteArray kAdminPrefix = QByteArrayLiteral("/api/admin/");

// The reads a page sent, each endpoint once, in the order sent.
QList<QByteArray> readsSent(const fake::FakeServer& server)
{
    QList<QByteArray> reads;
    for (const RecordedRequest& request : server.requests())
        if (request.method == "GET" && request.rawPath.startsWith(kAdminPrefix)) {
            const QByteArray endpoint = request.rawPath.mid(kAdminPrefix.size());
            if (!reads.contains(endpoint))
                reads << endpoint;
        }
    return reads;
}

bool shownIn(const QWidget* widget, const QWidget* screen) { return widget->isVisibleTo(screen->window()); }

// Reads whose failure the page says nothing of, as it should: a picture (the page shows none),
// the value a field follows (it stays as it was), the notice of a run under way (not shown),
// a student's brothers and sisters (none shown).
bool quietRead(const QByteArray& endpoint)
{
    static const QList<QByteArray> quiet{"accounts/groups/nature", "fees/slips/generate/status"};
    return endpoint.endsWith("/siblings") || endpoint.endsWith("/photo") || endpoint.endsWith("/logo") || endpoint.startsWith("settings/images/")
           || quiet.contains(endpoint);
}

bool saysInAPartNotOpen(const QPushButton* button)
{
    const auto* line = qobject_cast<const ChoiceFailure*>(button->parentWidget());
    return line && line->failed();
}

// The button that reads a failed list again, if the page shows one ("Retry" on the dashboard's
// lower part). A choice list says its failure where it is used: in a part of a form the user
// opens (a tick that shows the part), the line stands there, not hidden itself.
QPushButton* tryAgainOn(const QWidget* screen)
{
    for (QPushButton* button : screen->findChildren<QPushButton*>())
        if ((button->text() == QLatin1String("Try again") || button->text() == QLatin1String("Retry"))
            && (shownIn(button, screen) || saysInAPartNotOpen(button)))
            return button;
    return nullptr;
}

// The same, looked for on each tab of the page as a user would, the tab it shows put back.
QPushButton* tryAgainOnAnyTab(QWidget* screen)
{
    if (QPushButton* retry = tryAgainOn(screen))
        return retry;
    for (QTabWidget* tabs : screen->findChildren<QTabWidget*>()) {
        if (!shownIn(tabs, screen))
            continue;
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            if (QPushButton* retry = tryAgainOn(screen))
                return retry;
        }
        tabs->setCurrentIndex(shown);
    }
    return nullptr;
}

// Whether the page shows this text in one of its labels.
bool says(const QWidget* screen, const QString& text)
{
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (shownIn(label, screen) && label->text().contains(text))
            return true;
    return false;
}

// What the page shows in its labels and buttons, for a row that fails.
QString shownTexts(const QWidget* screen)
{
    QStringList texts;
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (shownIn(label, screen) && !label->text().isEmpty())
            texts << label->text();
    for (const QAbstractButton* button : screen->findChildren<QAbstractButton*>())
        if (shownIn(button, screen) && !button->text().isEmpty())
            texts << "[" + button->text() + "]";
    return texts.join(" | ");
}

int readsOf(const fake::FakeServer& server, const QByteArray& endpoint)
{
    return int(server.requestsTo("GET", kAdminPrefix + endpoint).size());
}

// A page to stand on before the page is opened again.
QString awayFrom(const QString& location)
{
    return location == QLatin1String("/profile") ? QStringLiteral("/") : QStringLiteral("/profile");
}

LoadSign* failedSign(QWidget* window)
{
    for (LoadSign* sign : window->findChildren<LoadSign*>())
        if (sign->state() == LoadSign::State::Failed)
            return sign;
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class FirstLoadFailuresTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DemoSession> session;
    Fixture f;

    // Opens the page with this read failing as `failure` does: the failure is said in the page
    // with "Try again", never a list said empty; "Try again" reads it again and shows the page.
    void failOnce(const QString& location, const QByteArray& endpoint, const Failure& failure)
    {
        const QString where = location + " reading " + QString::fromLatin1(endpoint) + ", " + failure.name;
        QVERIFY2(session->open(awayFrom(location)), qPrintable(where));
        session->server->enqueueAdmin("GET", endpoint, failure.reply);
        QVERIFY2(session->open(location), qPrintable(where));
        QWidget* screen = session->screen();
        QVERIFY2(screen, qPrintable(where));
        QVERIFY2(session->server->queuedReplies("GET", kAdminPrefix + endpoint) == 0,
                 qPrintable(where + ": not read when the page opened again"));

        QPushButton* retry = tryAgainOnAnyTab(screen);
        // A page that read the list again by itself (a part made anew once the page had
        // placed itself) shows what the second read brought: nothing failed is shown.
        if (!retry && readsOf(*session->server, endpoint) > 1 && !says(screen, failure.message))
            return;
        QVERIFY2(retry, qPrintable(where + ": no \"Try again\" in: " + shownTexts(screen)));
        const auto* line = qobject_cast<const ChoiceFailure*>(retry->parentWidget());
        QVERIFY2(says(screen, failure.message) || (line && line->messageLabel()->text().contains(failure.message)),
                 qPrintable(where + ": \"" + failure.message + "\" not said in: " + shownTexts(screen)));
        QVERIFY2(!says(screen, QStringLiteral("No record found.")), qPrintable(where + ": said empty"));

        const int before = readsOf(*session->server, endpoint);
        if (shownIn(retry, screen))
            QTest::mouseClick(retry, Qt::LeftButton);
        else
            retry->click();
        QVERIFY2(session->settle(), qPrintable(where + ": still loading after \"Try again\""));
        QVERIFY2(readsOf(*session->server, endpoint) > before, qPrintable(where + ": \"Try again\" read nothing"));
        QVERIFY2(!tryAgainOn(session->screen()), qPrintable(where + ": still failed after \"Try again\""));
        QVERIFY2(!says(session->screen(), failure.message), qPrintable(where + ": the failure still said"));
    }

private slots:
    void initTestCase()
    {
        testing::installTestTheme();
        testing::quickSnacks();
    }
    void cleanupTestCase() { session.reset(); }
    void cleanup()
    {
        f.stop();
        testing::DemoSession::endRow(session);
    }

    void everyReadAPageOpensWithOffersTryAgain_data()
    {
        QTest::addColumn<QString>("location");
        QStringList locations;
        for (const QString& location : testing::demoMenuPaths() + testing::pagesOpenedFromPages())
            if (!locations.contains(location))
                locations << location;
        for (const QString& location : locations)
            QTest::newRow(qPrintable(location)) << location;
    }
    void everyReadAPageOpensWithOffersTryAgain()
    {
        QFETCH(QString, location);
        QVERIFY(testing::DemoSession::keptFor(session));
        // The page as it comes, and the reads it sends as it opens.
        if (location == QLatin1String("/"))
            QVERIFY(session->open(awayFrom(location)));
        QVERIFY(session->open(location));
        const QList<QByteArray> reads = readsSent(*session->server);
        if (reads.isEmpty())
            QSKIP("The page reads nothing as it opens.");
        const QList<Failure> kinds = failures();
        const int first = int(qHash(location) % kinds.size());
        for (int at = 0; at < reads.size(); ++at) {
            if (quietRead(reads[at]))
                continue;
            failOnce(location, reads[at], kinds[(first + at) % kinds.size()]);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Every kind of failure, a dropped connection with them, said as it is on one page.
    void eachKindOfFailureIsSaid_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        for (const Failure& failure : failures())
            QTest::newRow(failure.name) << failure.reply << failure.message;
        QTest::newRow("dropped") << FakeReply::drop()
                                 << QString("Could not reach the school server. Check the web address.");
    }
    void eachKindOfFailureIsSaid()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        session.reset();
        f.startDemo();
        f.server->enqueueAdmin("GET", "fees/groups", reply);
        f.open(new FeeGroupsScreen);

        LoadSign* sign = nullptr;
        QTRY_VERIFY((sign = failedSign(f.window.get())));
        QCOMPARE(sign->errorBox()->messageLabel()->text(), message);
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(!sign->bar()->isVisible());
        // The snack would be gone in a few seconds: the failure is said in the page itself.
        QVERIFY(f.snacks.isEmpty());
        QCOMPARE(f.sent("GET", "fees/groups").size(), 1);

        const QPointer<LoadSign> tried(sign);
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!tried || tried->state() == LoadSign::State::Done);
        QCOMPARE(f.sent("GET", "fees/groups").size(), 2);
        QVERIFY(!failedSign(f.window.get()));
        QVERIFY(!tried || !tried->isVisible());
    }
};

QTEST_MAIN(FirstLoadFailuresTest)
#include "tst_first_load_failures.moc"
