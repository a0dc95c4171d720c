// The save wrapper as screens meet it: busy flag, the outcome snack, field errors handed to
// the form, and a screen that closes while its save is under way.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"
#include "support/limit_after_arrival.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>
#include <optional>

using namespace zorvane;
using namespace zorvane::testing;

// QVariant has to know a type before it can be a test data column, so the reply is registered here
// for addColumn and QFETCH. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Holds a fake server action until the test opens it.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A signal keeps no memory: an emission while nothing is waiting is lost. Each test therefore
    // starts its task first, so that it is already waiting, and emits afterwards.
    void opened();
};

// How a gated action ends once it is let go. FieldErrors and UnknownKey both throw an ApiException
// with keyed errors and differ only in the keys; OtherError throws something that is no
// ApiException at all.
enum class Outcome { Completes, FieldErrors, UnknownKey, ApiError, OtherError };

// A window with a screen inside it; the screen can be closed (destroyed) while the window
// and its snack host stay.
struct Stage {
    // Declared before the screen because the screen's initializer takes its address. As parent it
    // also deletes the screen if the test has not done so.
    QWidget window;
    // The QPointer turns null when the screen is deleted, so a test can delete it halfway without
    // the window deleting it a second time or a later read finding a dangling pointer.
    QPointer<QWidget> screen = new QWidget(&window);
    // Asked for with the window, not the screen, so messages can still be recorded after the
    // screen has been destroyed.
    SnackHost* host;
    // One log for busy changes, field errors and snacks together. Comparing the whole list checks
    // the order between them and that nothing extra happened, not just that each one occurred.
    QStringList events;

    Stage()
    {
        window.resize(800, 600);
        host = SnackHost::of(&window);
        host->setTimings({std::chrono::milliseconds(4000), std::chrono::milliseconds(6000), std::chrono::milliseconds(0)});
        // The window is the context object, so the connection ends with it. The lambda writes
        // through this, as do the callbacks below, so the Stage has to outlive every task that was
        // given one of them.
        QObject::connect(host, &SnackHost::shown, &window, [this](const QString& message, bool error) {
            events << (error ? "error snack: " : "snack: ") + message;
        });
    }

    // Writes to the log and touches no widget, which is why "not busy" can still be recorded after
    // the screen was deleted. Tests with a real Save button have to guard that button with a
    // QPointer instead.
    std::function<void(bool)> setBusy()
    {
        return [this](bool busy) { events << (busy ? "busy" : "not busy"); };
    }

    std::function<void(const FieldErrors&)> onFieldErrors()
    {
        // Puts all pairs into one entry in the order they arrive, for example "field errors:
        // classId=Select a class., dueDate=Due date is required."
        return [this](const FieldErrors& errors) {
            QStringList pairs;
            for (const auto& [key, message] : errors)
                pairs << key + "=" + message;
            events << "field errors: " + pairs.join(", ");
        };
    }
};

// Builds an action that waits for the gate and then ends as the outcome says. The captures live in
// the closure and not in the coroutine's frame, and outcome is read after the wait, so whoever
// runs the action must keep the ServerAction alive until its task has ended. The gate must live as
// long.
ServerAction gatedAction(Gate* gate, Outcome outcome)
{
    return [gate, outcome]() -> QCoro::Task<void> {
        co_await qCoro(gate, &Gate::opened);
        switch (outcome) {
        case Outcome::Completes:
            co_return;
        case Outcome::FieldErrors:
            throw ApiException("Please correct the highlighted fields.",
                               {{"classId", "Select a class."}, {"dueDate", "Due date is required."}});
        case Outcome::UnknownKey:
            throw ApiException("Unknown class-section.", {{"classSectionId", "Unknown class-section."}});
        case Outcome::ApiError:
            throw ApiException("Fee type already exists.");
        case Outcome::OtherError:
            // The text "conversion failed" must not reach the user: the rows for this outcome
            // expect the generic message in its place.
            throw std::runtime_error("conversion failed");
        }
    };
}

}  // namespace

Q_DECLARE_METATYPE(Outcome)

Q_DECLARE_METATYPE(zorvane::SaveCheck)

class SaveTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives how the action ends, whether a success text is set, whether the screen is
    // deleted during the wait, the bool that guarded must return, and the full log expected. The
    // values after each row name must follow the column order and types exactly.
    void guarded_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("withDone");
        QTest::addColumn<bool>("closeWhileRunning");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("completes with a success text")
            << Outcome::Completes << true << false << true
            << QStringList{"busy", "snack: Information added to database successfully.", "not busy"};
        QTest::newRow("completes without a success text")
            << Outcome::Completes << false << false << true << QStringList{"busy", "not busy"};
        QTest::newRow("field errors go to the form before the snack")
            << Outcome::FieldErrors << true << false << false
            << QStringList{"busy", "field errors: classId=Select a class., dueDate=Due date is required.",
                           "error snack: Please correct the highlighted fields.", "not busy"};
        // The callback gets keys the form may not have, because guarded does not know the form's
        // fields. The snack carries the message in any case, so such a refusal is not lost.
        QTest::newRow("a key the form lacks still speaks in the snack")
            << Outcome::UnknownKey << true << false << false
            << QStringList{"busy", "field errors: classSectionId=Unknown class-section.",
                           "error snack: Unknown class-section.", "not busy"};
        QTest::newRow("refusal without field errors leaves the form alone")
            << Outcome::ApiError << true << false << false
            << QStringList{"busy", "error snack: Fee type already exists.", "not busy"};
        QTest::newRow("any other error shows the generic text")
            << Outcome::OtherError << true << false << false
            << QStringList{"busy", "error snack: Something went wrong. Please try again.", "not busy"};
        // A save that reached the server stays a save after the screen has gone.
        QTest::newRow("screen closed, then completes")
            << Outcome::Completes << true << true << true << QStringList{"busy", "not busy"};
        // A refusal after the screen has gone is told on the window, or the user would believe
        // it saved.
        QTest::newRow("screen closed, then refused")
            << Outcome::FieldErrors << true << true << false
            << QStringList{"busy", "field errors: classId=Select a class., dueDate=Due date is required.",
                           "error snack: Not saved: Please correct the highlighted fields.", "not busy"};
        // These stages have no PageHeader, so the message starts with a bare "Not saved: ". With a
        // header the page's title goes in front, as aRefusalAfterThePageWentNamesThePage expects.
        QTest::newRow("screen closed, then other error")
            << Outcome::OtherError << true << true << false
            << QStringList{"busy", "error snack: Not saved: Something went wrong. Please try again.", "not busy"};
    }

    void guarded()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, withDone);
        QFETCH(bool, closeWhileRunning);
        QFETCH(bool, answer);
        QFETCH(QStringList, events);

        Stage stage;
        Gate gate;
        GuardOptions options;
        if (withDone)
            options.done = QStringLiteral("Information added to database successfully.");
        options.onFieldErrors = stage.onFieldErrors();

        // The qualified name is needed: inside this class a plain guarded would find the test slot
        // of the same name. The task runs at once up to the closed gate, so "busy" is already
        // logged when the call returns.
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), gatedAction(&gate, outcome), options);
        // The busy flag is up while the request is out, and nothing else has happened yet.
        QCOMPARE(stage.events, QStringList{"busy"});

        // The deletion has to fall between the start of the save and the opening of the gate, so
        // that the action ends with its screen already gone.
        if (closeWhileRunning)
            delete stage.screen;
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));

        QVERIFY(result.ok());
        QCOMPARE(*result.value, answer);
        QCOMPARE(stage.events, events);
        // Applies to the row that completes after closing. The log shows that no snack was
        // announced, and this checks that the host holds none either, although a success text was
        // set.
        if (closeWhileRunning && answer)
            QVERIFY(!stage.host->current());
    }

    // An upload whose outcome is unknown, over the real client against the fake server: the
    // message says so, "Reload and check" stands before the held Save, which stays disabled
    // until the page's check has read again what the upload touches and found whether it was
    // booked. Booked: said, the hold ends and the save answers true (the caller clears what it
    // sent). Not booked: said, Save comes back, the answer is false. Cannot tell: said, and the
    // save stays held. The server got it once.
    void anUnknownOutcomeHoldsTheSave_data()
    {
        QTest::addColumn<fake::FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<SaveCheck>("found");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        // The names are C strings because addRow formats them with %s. Four findings times five
        // kinds of reply make twenty rows, such as "504, cannot tell".
        const std::pair<SaveCheck, const char*> founds[] = {
            {SaveCheck::Booked, "booked"}, {SaveCheck::NotBooked, "not booked"}, {SaveCheck::CannotTell, "cannot tell"},
            {SaveCheck::BookedWithoutFile, "booked without its file"}};
        for (const auto& [found, how] : founds) {
            // Status 200 alone does not count as saved: the body is an HTML page and not the
            // answer the client expects, so the outcome is unknown here too.
            QTest::addRow("HTML 200, %s", how) << fake::FakeReply::text(200, "<html>Sign in</html>", "text/html")
                                               << "The school server sent an unexpected answer" + tail << found;
            // The test recognises this row by the beginning of its message and only then shortens
            // the client's time limit. If the wording changes here, the check in the test has to
            // change with it.
            QTest::addRow("no answer in time, %s", how) << fake::FakeReply::neverAnswer()
                                                        << "The school server did not answer in time" + tail << found;
            QTest::addRow("504, %s", how) << fake::FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                                          << "The school server did not answer (code 504)" + tail << found;
            QTest::addRow("524 page, %s", how)
                << fake::FakeReply::text(524, "<html>A timeout occurred</html>", "text/html")
                << "The school server did not answer (code 524)" + tail << found;
            QTest::addRow("broken after sending, %s", how)
                << fake::FakeReply::drop() << "The connection to the school server broke after this was sent" + tail
                << found;
        }
    }
    void anUnknownOutcomeHoldsTheSave()
    {
        QFETCH(fake::FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(SaveCheck, found);
        fake::FakeServer server;
        // The upload gets the row's reply, while the recheck's GET gets a proper JSON answer. Only
        // the save is in doubt, and the read that follows it succeeds.
        server.enqueueAdmin("POST", "students/3/photo", reply);
        server.onAdmin("GET", "students/3", fake::FakeReply::json(200, fake::Json{{"photo", "a.png"}}));
        auto client = ApiClient::create(server.baseUrl().toString(), QString("t"));
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        if (message.startsWith("The school server did not answer in time")) {
            // The optional is declared outside this block so that the object lasts to the end of
            // the test, and after the server so that it is destroyed before it.
            arrival.emplace(server);
            client->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        AdminApi api(client);

        // Declared after the server and the client, so the page and any hold still on it are
        // destroyed while both still exist.
        Stage stage;
        auto* column = new QVBoxLayout(stage.screen);
        auto* actions = new QHBoxLayout;
        // The buttons have a row of their own, so the place of the added button relative to Save
        // can be read from its index in this layout.
        column->addLayout(actions);
        QPushButton* save = filledSaveButton("Upload");
        actions->addWidget(save);
        // Without this the later isVisible check would fail, since a child widget is visible only
        // when its window is shown.
        stage.window.show();

        // The hold goes with the page at the end: the busy flag guards its own target.
        const QPointer<QPushButton> held(save);
        auto setBusy = [held](bool busy) {
            if (held)
                held->setEnabled(!busy);
        };
        GuardOptions options;
        // Stands in for a page's own check. It makes a real GET, so the test can count it, but
        // ignores what comes back and answers with the row's finding. The copy of api lives in the
        // coroutine's frame and so lasts through the wait.
        options.recheck = [api, found]() -> QCoro::Task<SaveCheck> {
            AdminApi own = api;
            co_await own.getMap("students/3");
            co_return found;
        };
        // An empty optional means that guarded has not answered yet, which differs from an answer
        // of false. It is shared because in the "cannot tell" rows the save is still held when the
        // test returns, and the coroutine may write its answer after this local has gone.
        auto answer = std::make_shared<std::optional<bool>>();
        QObject::connect(save, &QPushButton::clicked, save, [&] {
            ServerAction upload = [api]() -> QCoro::Task<void> {
                AdminApi own = api;
                co_await own.postFile("students/3/photo", "PNG", "a.png");
            };
            // The lambda captures nothing and takes all it needs as parameters. Parameters are
            // copied into the coroutine's frame, while captures would go with the temporary
            // closure at the end of this statement, long before guarded answers.
            runDetached([](QWidget* screen, std::function<void(bool)> busy, ServerAction action, GuardOptions guard,
                           std::shared_ptr<std::optional<bool>> answered) -> QCoro::Task<void> {
                *answered = co_await zorvane::guarded(screen, busy, action, guard);
            }(stage.screen, setBusy, upload, options, answer));
        });
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(stage.events.contains("error snack: " + message));
        // Looks for the button that the hold adds to the page. Further down the same call must
        // return null, which is how the test sees that the hold has been lifted.
        QPushButton* reload = heldSaveButton(stage.screen);
        QVERIFY(reload && reload->isVisible());
        QCOMPARE(reload->accessibleName(), QString("Reload and check"));
        QCOMPARE(actions->indexOf(reload), 0);  // before the held Save
        QVERIFY(!save->isEnabled());
        // The save waits for its check: it has not answered yet.
        QVERIFY(!answer->has_value());
        // Counted just before the press, so the comparison below shows that this one press caused
        // exactly one more read. The server records the full path, with /api/admin/ before the
        // short path given to AdminApi.
        const int reads = int(server.requestsTo("GET", "/api/admin/students/3").size());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(int(server.requestsTo("GET", "/api/admin/students/3").size()), reads + 1);
        switch (found) {
        // The only finding that answers true, and the only one told with a plain snack. The other
        // three come as error snacks.
        case SaveCheck::Booked:
            QTRY_COMPARE(*answer, std::optional<bool>(true));
            QVERIFY(stage.events.contains("snack: " + kFoundBooked));
            QVERIFY(save->isEnabled());
            QVERIFY(!heldSaveButton(stage.screen));
            break;
        case SaveCheck::NotBooked:
            QTRY_COMPARE(*answer, std::optional<bool>(false));
            QVERIFY(stage.events.contains("error snack: " + kFoundNotBooked));
            QVERIFY(save->isEnabled());
            QVERIFY(!heldSaveButton(stage.screen));
            break;
        case SaveCheck::BookedWithoutFile:
            // Said, and Save offered again for the file, which is what the answer false keeps.
            QTRY_COMPARE(*answer, std::optional<bool>(false));
            QVERIFY(stage.events.contains("error snack: " + kFoundBookedWithoutFile));
            QVERIFY(save->isEnabled());
            QVERIFY(!heldSaveButton(stage.screen));
            break;
        // The reload button is disabled while its check runs and is then offered again. It has to
        // be the same button as before, not a second one added beside it, and Save stays disabled
        // with no answer given.
        case SaveCheck::CannotTell:
            QTRY_VERIFY(stage.events.contains("error snack: " + kCannotTell));
            QTRY_VERIFY(reload->isEnabled());
            QCOMPARE(heldSaveButton(stage.screen), reload);
            QVERIFY(!save->isEnabled());
            QVERIFY(!answer->has_value());
            break;
        }
        // Holds for every row: neither the client nor the hold sent the upload again by itself,
        // whatever the check found.
        QCOMPARE(server.requestsTo("POST", "/api/admin/students/3/photo").size(), 1);
    }

    // A read after the unknown outcome that fails keeps the save held, with its message.
    void aFailedRecheckKeepsTheHold()
    {
        Stage stage;
        auto* column = new QVBoxLayout(stage.screen);
        QPushButton* save = filledSaveButton("Save");
        column->addWidget(save);
        stage.window.show();
        int reads = 0;
        GuardOptions options;
        // Replaces the standard text for "not booked", so the last snack of this test is this
        // sentence and not kFoundNotBooked.
        options.notDone = QStringLiteral("The fee type was not saved.");
        // The first check throws and the second finds that nothing was booked. Since this is a
        // coroutine, the exception is kept in the task and comes out where the task is awaited,
        // not at the call.
        options.recheck = [&reads]() -> QCoro::Task<SaveCheck> {
            if (++reads == 1)
                throw ApiException("No internet connection. Please check and try again.");
            co_return SaveCheck::NotBooked;
        };
        ServerAction lost = []() -> QCoro::Task<void> {
            throw outcomeUnknown("The school server did not answer in time: it may or may not have been saved. "
                                 "Reload and check before saving again.");
            // Never reached, but its presence makes the lambda a coroutine. Without it the
            // exception would leave the call itself instead of travelling in the returned task.
            co_return;
        };
        auto answer = std::make_shared<std::optional<bool>>();
        runDetached([](QWidget* screen, QPointer<QPushButton> button, ServerAction action, GuardOptions guard,
                       std::shared_ptr<std::optional<bool>> answered) -> QCoro::Task<void> {
            *answered = co_await zorvane::guarded(
                screen,
                [button](bool busy) {
                    if (button)
                        button->setEnabled(!busy);
                },
                action, guard);
        }(stage.screen, save, lost, options, answer));
        QPushButton* reload = nullptr;
        // The assignment is repeated with each try until the button exists, so reload is not null
        // from here on. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((reload = heldSaveButton(stage.screen)));
        QTest::mouseClick(reload, Qt::LeftButton);
        // The user sees the failed read's own message and not a general one. The reload button
        // then comes back while Save stays disabled, so the check can be tried again.
        QTRY_VERIFY(stage.events.contains("error snack: No internet connection. Please check and try again."));
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(!answer->has_value());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(save->isEnabled());
        QTRY_COMPARE(*answer, std::optional<bool>(false));
        QVERIFY(stage.events.contains("error snack: The fee type was not saved."));
        // One read for each press: the hold did not check by itself, neither when it began nor
        // after the failure.
        QCOMPARE(reads, 2);
    }

    // The hold lifts only once the save's check has really read again: a save without a check
    // cannot tell, and keeps it; a page's own load lifts it only when the page then shows no
    // failure of that load; the hold goes with its page, and the save then answers false.
    void theHoldLiftsOnlyAfterARealRead_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("failures");  // what the page's error line shows after each read
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("pressesToLift");  // 0: never
        // This page sets no recheck, so a press reads nothing and can only say that it cannot
        // tell.
        QTest::newRow("no check of its own") << "bare" << QStringList{} << QStringList{kCannotTell} << 0;
        QTest::newRow("own load succeeds") << "own load" << QStringList{""} << QStringList{kFoundNotBooked} << 1;
        QTest::newRow("own load fails, then succeeds")
            << "own load" << QStringList{"No internet connection. Please check and try again.", ""}
            << QStringList{"No internet connection. Please check and try again.", kFoundNotBooked} << 2;
        // The read waits on a gate and the page is deleted meanwhile. The empty snack list means
        // that nothing may be said, and the test returns before the presses are counted.
        QTest::newRow("page gone before its read ends") << "gone" << QStringList{} << QStringList{} << 0;
    }
    void theHoldLiftsOnlyAfterARealRead()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, failures);
        QFETCH(QStringList, snacks);
        QFETCH(int, pressesToLift);
        Stage stage;
        auto* column = new QVBoxLayout(stage.screen);
        auto* errorLine = new QLabel;
        errorLine->hide();
        column->addWidget(errorLine);
        QPushButton* save = filledSaveButton("Save");
        column->addWidget(save);
        stage.window.show();
        int reads = 0;
        Gate gate;
        GuardOptions options;
        // For "bare" the recheck stays unset, which is the case under test, so nothing is put in
        // its place.
        if (page != "bare") {
            // A QPointer because in the "gone" row the read resumes after the page, and this label
            // with it, has been deleted.
            const QPointer<QLabel> line(errorLine);
            const bool waits = page == "gone";
            // The page's load does not throw on failure: it only writes to its error line. The
            // wrapper therefore gets that label too and has to take a message showing there as a
            // failed read, or the first press of the "fails, then succeeds" row would lift the
            // hold.
            const std::function<QCoro::Task<void>()> read = recheckThrough(
                stage.screen,
                [&reads, &failures, line, &gate, waits]() -> QCoro::Task<void> {
                    if (waits)
                        co_await qCoro(&gate, &Gate::opened);
                    // Counts reads that got past the gate. value() gives an empty string beyond
                    // the end of the list, so the "gone" row, whose list is empty, reads without a
                    // failure.
                    const QString failure = failures.value(reads++);
                    if (line) {
                        line->setText(failure);
                        line->setVisible(!failure.isEmpty());
                    }
                },
                errorLine);
            // NotBooked is reached only if read() ends without an exception. A failed load leaves
            // at the co_await, and the save stays held.
            options.recheck = [read]() -> QCoro::Task<SaveCheck> {
                co_await read();
                co_return SaveCheck::NotBooked;
            };
        }
        ServerAction lost = []() -> QCoro::Task<void> {
            throw outcomeUnknown("The school server did not answer in time: it may or may not have been saved. "
                                 "Reload and check before saving again.");
            co_return;
        };
        auto answer = std::make_shared<std::optional<bool>>();
        runDetached([](QWidget* screen, QPushButton* button, ServerAction action, GuardOptions guard,
                       std::shared_ptr<std::optional<bool>> answered) -> QCoro::Task<void> {
            const QPointer<QPushButton> held(button);
            *answered = co_await zorvane::guarded(
                screen,
                [held](bool busy) {
                    if (held)
                        held->setEnabled(!busy);
                },
                action, guard);
        }(stage.screen, save, lost, options, answer));
        // A QPointer so that the "gone" row can check that the button was destroyed together with
        // its page.
        QPointer<QPushButton> reload;
        QTRY_VERIFY((reload = heldSaveButton(stage.screen)));
        // Drops the message about the lost answer itself, so that only what the presses bring
        // about is compared below.
        stage.events.clear();
        if (page == "gone") {
            // The press comes first so that the read is already waiting at the gate when the page
            // is deleted. The count of 1 further down shows that the read still ran to its end
            // without its page.
            QTest::mouseClick(reload, Qt::LeftButton);
            delete stage.screen;  // the hold goes with its page, and nothing is told
            Q_EMIT gate.opened();
            QVERIFY(!reload);
            QTRY_COMPARE(reads, 1);
            QTRY_COMPARE(*answer, std::optional<bool>(false));
            QCOMPARE(stage.events, QStringList());
            return;
        }
        // A row that never lifts is pressed twice, to show that trying again does not release the
        // save either.
        const int presses = pressesToLift ? pressesToLift : 2;
        for (int press = 1; press <= presses; ++press) {
            // A click on a disabled button does nothing, so each press waits until the previous
            // check has ended.
            QTRY_VERIFY(reload->isEnabled());
            // The number of events before the press. A press that does not lift the hold must add
            // at least one, so an older message cannot pass for the answer to this press.
            const qsizetype said = stage.events.size();
            QTest::mouseClick(reload, Qt::LeftButton);
            if (press == pressesToLift) {
                QTRY_VERIFY(save->isEnabled());
                QVERIFY(!heldSaveButton(stage.screen));
                QTRY_COMPARE(*answer, std::optional<bool>(false));
            } else {
                QTRY_VERIFY(stage.events.size() > said);
                QTRY_VERIFY(reload->isEnabled());
                QVERIFY(!save->isEnabled());
            }
        }
        QStringList shown;
        // Cuts at the first ": " only, so "error snack: X" and "snack: X" both become X and later
        // colons in the text survive.
        for (const QString& event : stage.events)
            shown << event.mid(event.indexOf(": ") + 2);
        // The "bare" row says the same text at both presses while its expected list names it once.
        shown.removeDuplicates();
        QCOMPARE(shown, snacks);
    }

    // An answer lost after the user left the page: the window says it may or may not have been
    // saved, naming the page, never "not saved" (a cashier told so would take the payment again).
    void aLostAnswerAfterThePageWentIsNotCalledNotSaved()
    {
        Stage stage;
        auto* column = new QVBoxLayout(stage.screen);
        // The header gives the page its name. By the time the answer is lost the header has been
        // destroyed, so guarded has to have read the title while the page was still there.
        column->addWidget(new PageHeader(QStringLiteral("Recieve Fee")));
        Gate gate;
        const QString lost = "The connection to the school server broke after this was sent: it may or may not have "
                             "been saved. Reload and check before saving again.";
        ServerAction action = [&gate, lost]() -> QCoro::Task<void> {
            co_await qCoro(&gate, &Gate::opened);
            throw outcomeUnknown(lost);
        };
        // No recheck and no hold here: with the page gone there is nowhere to put a reload button,
        // so the task ends with false as soon as the answer is lost.
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), action);
        delete stage.screen;
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));
        QCOMPARE(result.value, std::optional<bool>(false));
        QCOMPARE(stage.events, QStringList({"busy", "error snack: Recieve Fee: " + lost, "not busy"}));
    }

    // The window names the page whose save was refused, as its header called it.
    void aRefusalAfterThePageWentNamesThePage()
    {
        Stage stage;
        auto* column = new QVBoxLayout(stage.screen);
        column->addWidget(new PageHeader(QStringLiteral("Edit School")));
        Gate gate;
        // With a header the title and "not saved" make one phrase, "Edit School not saved: Fee
        // type already exists."
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), gatedAction(&gate, Outcome::ApiError));
        delete stage.screen;
        Q_EMIT gate.opened();
        QVERIFY(runTask(std::move(task)).ok());
        QCOMPARE(stage.events, QStringList({"busy", "error snack: Edit School not saved: Fee type already exists.",
                                            "not busy"}));
    }

    // A form that shows refusals on itself takes them while it is there, without the snack;
    // once its page has gone the window still shows the refusal.
    void onRefusalTakesTheRefusalOnlyWhileThePageIsThere_data()
    {
        // Both callbacks are set in either row, so the log shows which one took the refusal. With
        // the page there it is onRefusal alone, without onFieldErrors and without a snack; with
        // the page gone it is onFieldErrors and the window's snack.
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("page there") << false
                                    << QStringList{"busy", "refused: Please correct the highlighted fields. (2 fields)",
                                                   "not busy"};
        QTest::newRow("page gone") << true
                                   << QStringList{"busy",
                                                  "field errors: classId=Select a class., dueDate=Due date is required.",
                                                  "error snack: Not saved: Please correct the highlighted fields.",
                                                  "not busy"};
    }
    void onRefusalTakesTheRefusalOnlyWhileThePageIsThere()
    {
        QFETCH(bool, leave);
        QFETCH(QStringList, events);
        Stage stage;
        Gate gate;
        GuardOptions options;
        options.onFieldErrors = stage.onFieldErrors();
        options.onRefusal = [&stage](const QString& message, const FieldErrors& errors) {
            stage.events << QStringLiteral("refused: %1 (%2 fields)").arg(message).arg(errors.size());
        };
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), gatedAction(&gate, Outcome::FieldErrors), options);
        if (leave)
            delete stage.screen;
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, false);
        QCOMPARE(stage.events, events);
    }

    // The callback is optional. Left unset it is skipped, and the refusal still reaches the user
    // through the snack.
    void guardedWithoutFieldErrorCallbackStillShowsTheSnack()
    {
        Stage stage;
        Gate gate;
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), gatedAction(&gate, Outcome::FieldErrors));
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, false);
        QCOMPARE(stage.events,
                 (QStringList{"busy", "error snack: Please correct the highlighted fields.", "not busy"}));
        QVERIFY(stage.host->current()->isError());
    }

    // An exception from the form's own callback must not leave the page busy. The callback runs
    // before the snack, so its exception skips the snack: the log holds only "busy" and "not
    // busy", and the caller receives the logic_error itself.
    void guardedPassesOnAFailingCallbackAfterClearingBusy()
    {
        Stage stage;
        Gate gate;
        GuardOptions options;
        options.onFieldErrors = [](const FieldErrors&) { throw std::logic_error("form went away"); };
        auto task = zorvane::guarded(stage.screen, stage.setBusy(), gatedAction(&gate, Outcome::FieldErrors), options);
        Q_EMIT gate.opened();
        const TaskResult<bool> result = runTask(std::move(task));
        QVERIFY(result.failedWith<std::logic_error>());
        QCOMPARE(stage.events, (QStringList{"busy", "not busy"}));
    }

    // The action ends without ever waiting, so no gate is needed. The same steps must still come
    // in the same order, and the action must run exactly once.
    void guardedRunsAnActionThatDoesNotSuspend()
    {
        Stage stage;
        int calls = 0;
        const TaskResult<bool> result = runTask(zorvane::guarded(
            stage.screen, stage.setBusy(),
            [&calls]() -> QCoro::Task<void> {
                ++calls;
                co_return;
            },
            {.done = QStringLiteral("Saved")}));
        QCOMPARE(calls, 1);
        QCOMPARE(*result.value, true);
        QCOMPARE(stage.events, (QStringList{"busy", "snack: Saved", "not busy"}));
    }

    // A refusal under keys the form has no field for: what stays with the fields and what the
    // form shows on its error line instead.
    void placeFieldErrors_data()
    {
        // The form in these rows has the fields code and remarks. Each row lists what stays with
        // its field, the text left for the error line, and the result when that text is put under
        // remarks instead.
        QTest::addColumn<QStringList>("errors");  // "key=message"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QString>("unplaced");
        QTest::addColumn<QStringList>("underRemarks");
        QTest::newRow("every key has a field")
            << QStringList{"code=Code is taken."} << "Code is taken." << QStringList{"code=Code is taken."}
            << "" << QStringList{"code=Code is taken."};
        QTest::newRow("unknown key only")
            << QStringList{"campusId=Choose a campus."} << "Choose a campus." << QStringList{}
            << "Choose a campus." << QStringList{"remarks=Choose a campus."};
        // The known key keeps its own text and the unknown one goes to the error line. Put under
        // remarks, the two are joined by a line break: "Too long." and then "Choose a campus."
        QTest::newRow("known and unknown keys")
            << QStringList{"remarks=Too long.", "campusId=Choose a campus."} << "Please correct the errors."
            << QStringList{"remarks=Too long."} << "Choose a campus."
            << QStringList{"remarks=Too long.\nChoose a campus."};
        // Three unknown keys bring only two different texts. The repeated "Choose a campus."
        // appears once, and the lines keep the order in which they first came.
        QTest::newRow("two unknown keys, one a line")
            << QStringList{"campusId=Choose a campus.", "sessionId=No session is open.", "file=Choose a campus."}
            << "Please correct the errors." << QStringList{} << "Choose a campus.\nNo session is open."
            << QStringList{"remarks=Choose a campus.\nNo session is open."};
        QTest::newRow("unknown key without a text gives the refusal's message")
            << QStringList{"file="} << "The file is too large." << QStringList{} << "The file is too large."
            << QStringList{"remarks=The file is too large."};
        // A text of a single space counts as no text. The refusal's message is empty as well, so
        // only the generic text remains.
        QTest::newRow("nothing to say at all gives the generic text")
            << QStringList{"file= "} << "" << QStringList{} << "Something went wrong. Please try again."
            << QStringList{"remarks=Something went wrong. Please try again."};
    }
    void placeFieldErrors()
    {
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        QFETCH(QStringList, placed);
        QFETCH(QString, unplaced);
        QFETCH(QStringList, underRemarks);
        const auto toErrors = [](const QStringList& pairs) {
            FieldErrors out;
            // Splits at the first "=" only, so a message may contain that sign itself. "file="
            // gives an empty message, and "file= " keeps its space.
            for (const QString& pair : pairs)
                out.append({pair.section('=', 0, 0), pair.section('=', 1)});
            return out;
        };
        const auto toPairs = [](const FieldErrors& in) {
            QStringList out;
            for (const auto& [key, text] : in)
                out << key + "=" + text;
            return out;
        };
        // Qualified for the same reason as zorvane::guarded: the slot of this name would hide the
        // function.
        const PlacedFieldErrors result = zorvane::placeFieldErrors(toErrors(errors), {"code", "remarks"}, message);
        QCOMPARE(toPairs(result.placed), placed);
        QCOMPARE(result.unplaced, unplaced);
        QCOMPARE(toPairs(result.withUnplacedUnder("remarks")), underRemarks);
    }

    void fieldErrorShowsTheMessageOfItsKeyOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first key") << "classId" << "Select a class.";
        // The key is compared as a whole string, so a field within a row is found by its full
        // path, index included.
        QTest::newRow("row field") << "lines[0].debit" << "Debit is required.";
        QTest::newRow("missing key") << "ledgerId" << "";
    }

    void fieldErrorShowsTheMessageOfItsKeyOnly()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        const FieldErrors errors{{"classId", "Select a class."}, {"lines[0].debit", "Debit is required."}};
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        FieldErrorText* label = fieldError(errors, key, &form);
        column->addWidget(label);
        form.show();
        QCOMPARE(label->text(), shown);
        // A label without a message must be hidden and not merely empty. That can be checked only
        // after form.show(), since every child of an unshown form counts as invisible.
        QCOMPARE(label->isVisible(), !shown.isEmpty());
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A hidden label takes no room in the layout, so the column asks for nothing beyond its
        // own margins and fields without errors leave no gap.
        if (shown.isEmpty())
            QCOMPARE(column->sizeHint().height(), column->contentsMargins().top() + column->contentsMargins().bottom());
    }

    void fieldErrorFollowsNewErrors()
    {
        FieldErrorText label("classId");
        // The tags must appear as typed: the text may come from the server and is shown as plain
        // text, not rendered as markup.
        label.setErrors({{"classId", "<b>Select</b> a class."}});
        QCOMPARE(label.text(), QStringLiteral("<b>Select</b> a class."));
        // The label has no parent form here, so the test asks for its own hidden flag. An empty
        // list of errors has to set that flag again.
        QVERIFY(!label.isHidden());
        label.setErrors({});
        QVERIFY(label.isHidden());
    }

    void tickShowsYesAndNo()
    {
        TickIcon yes(true);
        TickIcon no(false);
        QCOMPARE(yes.name(), QStringLiteral("check_circle"));
        QCOMPARE(yes.role(), ColorRole::Success);
        QCOMPARE(no.name(), QStringLiteral("cancel"));
        QCOMPARE(no.role(), ColorRole::Error);
        QCOMPARE(yes.size(), QSize(18, 18));
        // The icon must follow a later change of value as well, not only the one given at
        // construction.
        no.setValue(true);
        QCOMPARE(no.name(), QStringLiteral("check_circle"));
    }
};

// Supplies main() with an application object and runs every slot. The moc output is included after
// it because Gate and SaveTest declare Q_OBJECT in this source file and not in a header.
QTEST_MAIN(SaveTest)
#include "tst_save.moc"
