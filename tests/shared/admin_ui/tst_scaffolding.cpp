// Page scaffolding: the page inset by window width, cards, the delete door's question and outcome
// messages, the shell lookups the kit reads, and how a page starts with the shell's API.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/http/errors.h"
#include "core/session/shell_context.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"
#include "support/fake_shell.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

// Lets a test hold an action in flight and decide when it goes on, so that the screen can be
// closed while the request is still running.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The ways a gated action can end: normally, or by throwing one of four errors that the delete
// code has to tell apart.
enum class Outcome { Completes, ApiError, OtherError, NotFound, AnswerLost };

// Builds a delete request that waits at the gate and then ends as asked. The closure keeps a bare
// pointer to the gate, so the gate must outlive the action.
ServerAction gatedAction(Gate* gate, Outcome outcome)
{
    return [gate, outcome]() -> QCoro::Task<void> {
        // Only a signal emitted after this wait has begun resumes the action, so the action must
        // be started before the gate is opened.
        co_await qCoro(gate, &Gate::opened);
        // The error also carries a text for the field "id", but the expected message shows only
        // the main sentence.
        if (outcome == Outcome::ApiError)
            throw ApiException("This record is in use.", {{"id", "In use."}});
        // A plain exception, not one from the API. Its text must not reach the user, who gets the
        // general "Something went wrong" sentence instead.
        if (outcome == Outcome::OtherError)
            throw std::runtime_error("bad row");
        // The status 404 is what sets this apart from a refusal: the record no longer exists, so
        // the delete counts as done.
        if (outcome == Outcome::NotFound) {
            ApiException gone("Record not found.");
            gone.setStatus(404);
            throw gone;
        }
        // The text speaks of saving, as a lost answer to a save would. The row for this outcome
        // expects the delete's own wording, so the text must be replaced and not passed through.
        if (outcome == Outcome::AnswerLost)
            throw outcomeUnknown("The school server did not answer in time: it may or may not have been saved. "
                                 "Reload and check before saving again.");
    };
}

}  // namespace

// Lets the enum be a column of test data, which travels as a QVariant. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Outcome)

class ScaffoldingTest : public QObject {
    Q_OBJECT

private slots:
    // A delete answers whether the record is gone (deleted, already gone, or maybe gone when its
    // answer was lost, which is told and not held: the caller reads its list again).
    void aDeleteAnswersWhetherItIsGone_data()
    {
        // The answer column is true when the caller should treat the record as gone. The snacks
        // column lists each message shown, with "error: " in front of those flagged as errors.
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("closeWhileRunning");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("snacks");

        QTest::newRow("completes with a message") << Outcome::Completes << "Deleted" << false << true
                                                  << QStringList{"Deleted"};
        // A null string stands for no message at all, and the test turns it into an empty
        // optional.
        QTest::newRow("completes without a message") << Outcome::Completes << QString() << false << true
                                                     << QStringList{};
        QTest::newRow("refused") << Outcome::ApiError << "Deleted" << false << false
                                 << QStringList{"error: This record is in use."};
        QTest::newRow("other error") << Outcome::OtherError << "Deleted" << false << false
                                     << QStringList{"error: Something went wrong. Please try again."};
        // Success after the screen has closed is not announced, though the answer is still true.
        QTest::newRow("screen closed, then completes") << Outcome::Completes << "Deleted" << true << true
                                                       << QStringList{};
        // The user left: the refusal is still told, on the window.
        QTest::newRow("screen closed, then refused") << Outcome::ApiError << "Deleted" << true << false
                                                     << QStringList{"error: This record is in use."};
        // The answer and the message differ on purpose: the user is told that the record was not
        // found, while the caller gets true and can drop the row.
        QTest::newRow("already deleted by another user") << Outcome::NotFound << "Deleted" << false << true
                                                         << QStringList{"error: Record not found."};
        QTest::newRow("answer lost") << Outcome::AnswerLost << "Deleted" << false << true
                                     << QStringList{"error: The answer to the delete was lost: it may or may not have "
                                                    "been deleted, and the list read again cannot show which. Open the "
                                                    "page again and check before deleting again."};
    }

    void aDeleteAnswersWhetherItIsGone()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, done);
        QFETCH(bool, closeWhileRunning);
        QFETCH(bool, answer);
        QFETCH(QStringList, snacks);

        QWidget window;
        QPointer<QWidget> screen = new QWidget(&window);
        // The host belongs to the window, not to the screen, so messages can still be recorded
        // after the screen is deleted.
        SnackHost* host = SnackHost::of(&window);
        QStringList shown;
        connect(host, &SnackHost::shown, &window,
                [&shown](const QString& message, bool error) { shown << (error ? "error: " : "") + message; });

        // Declared before the task so that it outlives the action waiting on it.
        Gate gate;
        // A line's own remove button, not asked about.
        auto task = deleteAfterAsking(screen, {.send = gatedAction(&gate, outcome),
                                               .done = done.isNull() ? std::nullopt : std::optional<QString>(done),
                                               .asks = false});
        // A QCoro task starts running when it is called, so the action is already waiting at the
        // gate when the screen goes.
        if (closeWhileRunning)
            delete screen;
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, answer);
        QCOMPARE(shown, snacks);
        // A deleted screen leaves the pointer null, and the first half of the test then skips the
        // lookup.
        QVERIFY(!screen || !heldSaveButton(screen));
    }

    // The question before a delete names the record as the page shows it, under the page's
    // question and confirm label; a delete that sends asks in the danger colours, a line only
    // typed (nothing to send) does not. Yes deletes and reads again; no sends nothing.
    void aDeleteAsksAboutTheRecordAsShown_data()
    {
        // The sends column says whether the deletion has a request at all. The sent and reads
        // columns count how often the request and the reload ran.
        QTest::addColumn<bool>("sends");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("reads");
        QTest::newRow("delete, yes") << true << true << true << 1 << 1;
        QTest::newRow("delete, no") << true << false << false << 0 << 0;
        // A line that was never saved is gone as soon as the user agrees: the answer is true, yet
        // nothing is sent and the list is not read again.
        QTest::newRow("line only typed, yes") << false << true << true << 0 << 0;
        QTest::newRow("line only typed, no") << false << false << false << 0 << 0;
    }

    void aDeleteAsksAboutTheRecordAsShown()
    {
        QFETCH(bool, sends);
        QFETCH(bool, yes);
        QFETCH(bool, answer);
        QFETCH(int, sent);
        QFETCH(int, reads);

        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* screen = new QWidget(&window);
        int sentCount = 0;
        int readCount = 0;
        // The request is left unset here. A deletion without one is how a caller says that there
        // is nothing on the server to delete.
        Deletion deletion{.record = QStringLiteral("Transport fee"),
                          .question = QStringLiteral("Remove this fee?"),
                          .confirmLabel = QStringLiteral("Remove"),
                          .done = QStringLiteral("Removed"),
                          .reload = [&readCount]() -> QCoro::Task<void> {
                              ++readCount;
                              co_return;
                          }};
        if (sends)
            deletion.send = [&sentCount]() -> QCoro::Task<void> {
                ++sentCount;
                co_return;
            };
        // Empty until the task ends, so that "not finished yet" cannot be mistaken for the answer
        // false.
        std::optional<bool> result;
        // Everything is passed as a parameter and nothing captured, because a coroutine copies its
        // parameters into its own frame, while captures would stay in the lambda object.
        const auto ask = [](std::optional<bool>* out, QWidget* context, Deletion asked) -> QCoro::Task<void> {
            *out = co_await deleteAfterAsking(context, std::move(asked));
        };
        runDetached(ask(&result, screen, std::move(deletion)));
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window.findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), QString("Remove this fee?"));
        QVERIFY(prompt->messageLabel());
        QCOMPARE(prompt->messageLabel()->text(), QString("Transport fee"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Remove"));
        // The danger colours follow from whether something is sent, not from the texts, which are
        // the same in each row.
        QCOMPARE(prompt->request().destructive, sends);
        QTest::mouseClick(yes ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        // The counts also catch a request or reload that runs twice.
        QCOMPARE(sentCount, sent);
        QCOMPARE(readCount, reads);
    }

    void pageInsetFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("inset");
        // The two sides of the limit: 599 still gets the narrow inset of 16, and 600 is the first
        // width with 24.
        QTest::newRow("599 wide") << 599 << 16;
        QTest::newRow("600 wide") << 600 << 24;
        QTest::newRow("1440 wide") << 1440 << 24;
    }

    void pageInsetFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, inset);
        SectionPage page(QStringLiteral("Fee Types"), {new QLabel(QStringLiteral("first"))});
        page.resize(width, 600);
        page.show();
        // The layout gives final positions only once the window is shown, so geometry is read
        // after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.inset(), inset);
        // Mapped to the page because the header may sit inside inner containers. The same inset
        // must apply on the left and at the top.
        QCOMPARE(page.header()->mapTo(&page, QPoint(0, 0)), QPoint(inset, inset));
    }

    void pageShowsTheHeaderThenTheChildrenInOrder()
    {
        auto* first = new QLabel(QStringLiteral("first"));
        auto* second = new QLabel(QStringLiteral("second"));
        SectionPage page(QStringLiteral("Fee Types"), {first});
        // A child added after construction must land below those passed to the constructor.
        page.addChild(second);
        page.resize(1000, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.header()->title(), QStringLiteral("Fee Types"));
        // A page given no actions shows neither inline buttons nor a button for more.
        QVERIFY(page.header()->inlineButtons().isEmpty());
        QVERIFY(!page.header()->moreButton());
        QVERIFY(page.header()->geometry().bottom() < first->y());
        QVERIFY(first->y() < second->y());
        QCOMPARE(page.pageChildren(), (QList<QWidget*>{first, second}));
    }

    void cardLeavesAGapBelow()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // With margins and spacing at zero, any gap between the two widgets must come from the
        // card itself.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* card = new SectionCard(QStringLiteral("Select Criteria"), new QLabel(QStringLiteral("pickers")),
                                new SearchButton(QStringLiteral("Search")));
        auto* next = new QLabel(QStringLiteral("next"));
        column->addWidget(card);
        column->addWidget(next);
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QRect's bottom is the last row inside the rectangle, so 1 is added to get the edge: with
        // a bottom of 83 the edge is 84, and the label has to start at 100. The outer card starts
        // at the top of the window, so both values count from the same origin.
        QCOMPARE(next->y() - (card->card()->geometry().bottom() + 1), 16);
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Select Criteria"));
    }

    void shellLookups()
    {
        QWidget shellRoot;
        auto* page = new QWidget(&shellRoot);
        auto* field = new QWidget(page);
        QWidget outside;

        // Without a shell above the field the lookup gives an empty list and does not fail.
        QVERIFY(campusesOf(field).isEmpty());

        auto shell = std::make_unique<testing::FakeShell>(QStringLiteral("http://127.0.0.1:9"));
        // The shell is handed over as a bare pointer and the test keeps ownership, which is what
        // allows it to be destroyed further down while the widgets live on.
        ShellContext::provide(&shellRoot, shell.get());
        // Before the signed-in user has loaded: no campuses.
        QVERIFY(campusesOf(field).isEmpty());

        AdminMe me;
        me.campuses = {{7, QStringLiteral("City Campus")}, {3, QStringLiteral("Hill Campus")}};
        shell->user = me;
        // Looked up from a widget two levels below the root, and the campuses come back in the
        // user's order, 7 before 3.
        QCOMPARE(campusesOf(field), me.campuses);
        // This widget is not under the shell's root, so it finds nothing even though a shell
        // exists.
        QVERIFY(campusesOf(&outside).isEmpty());

        // Once the shell's state is gone nothing is found.
        shell.reset();
        QVERIFY(campusesOf(field).isEmpty());
    }

    // A page starts once, on its first show: inside a shell it has the shell's API by then.
    // Shown first outside a shell, a page that starts only inside one waits for the next show;
    // any other starts then without an API and does not start again.
    void aPageStartsOnceWithTheShellsApi_data()
    {
        QTest::addColumn<bool>("inShellOnly");
        QTest::newRow("starts only inside a shell") << true;
        QTest::newRow("starts on any show") << false;
    }
    void aPageStartsOnceWithTheShellsApi()
    {
        QFETCH(bool, inShellOnly);
        auto shell = std::make_unique<testing::FakeShell>(QStringLiteral("http://127.0.0.1:9"));
        QWidget shellRoot;
        ShellContext::provide(&shellRoot, shell.get());
        // Created without a parent so that its first show is outside any shell. It later joins the
        // root, which then deletes it.
        auto* page = new QWidget;
        const PageApi api;
        int starts = 0;
        bool hadApi = false;
        // The API is handed over empty and is to be filled before the callback runs. The callback
        // notes whether it was there, because a look at it after the show could not prove the
        // order.
        new PageStart(page, api, [&] {
            ++starts;
            hadApi = bool(api);
        }, inShellOnly);

        // Outside a shell the two kinds part: one waits with 0 starts, the other starts at once
        // without an API.
        page->show();
        QCOMPARE(starts, inShellOnly ? 0 : 1);
        QVERIFY(!api);

        // Only a new show can trigger the start, so the page is hidden, moved under the shell and
        // shown again.
        page->hide();
        page->setParent(&shellRoot);
        shellRoot.show();
        page->show();
        // One start in both rows, for different reasons: the waiting page starts now, and the
        // other must not start a second time.
        QCOMPARE(starts, 1);
        QCOMPARE(hadApi, inShellOnly);
        // A page that has already started without an API does not get one later, even inside a
        // shell.
        QCOMPARE(bool(api), inShellOnly);
        if (inShellOnly)
            QCOMPARE(api->sharedClient(), shell->api().sharedClient());

        // A further show, as when the user comes back to the page, must not start it again.
        page->hide();
        page->show();
        QCOMPARE(starts, 1);
    }

    // Inside a shell from the first show, every page starts with the shell's API, which its
    // copies share (a loader made before the show reads it).
    void aPageInsideAShellStartsWithItsApi()
    {
        auto shell = std::make_unique<testing::FakeShell>(QStringLiteral("http://127.0.0.1:9"));
        QWidget shellRoot;
        ShellContext::provide(&shellRoot, shell.get());
        auto* page = new QWidget(&shellRoot);
        const PageApi api;
        // Copied while still empty. It sees the API later only because copies share one state; a
        // copy of the value would stay empty.
        const PageApi loaderCopy = api;
        int starts = 0;
        new PageStart(page, api, [&] { ++starts; });
        QVERIFY(!loaderCopy);

        // Showing the root also shows the page inside it, and that counts as the page's first
        // show.
        shellRoot.show();
        QCOMPARE(starts, 1);
        QVERIFY(loaderCopy);
        // The same client object, not merely an equal one, has to be reached through the earlier
        // copy.
        QCOMPARE(loaderCopy->sharedClient(), shell->api().sharedClient());
    }
};

QTEST_MAIN(ScaffoldingTest)
#include "tst_scaffolding.moc"
