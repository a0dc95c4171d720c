// The async view through its states: loading, failed with retry, empty, content, refresh
// (F5), a new key, and replies that come too late.
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/page_parts.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <coroutine>

using namespace zorvane;

namespace {

// A load the test answers by hand.
struct Pending {
    std::optional<QStringList> value;
    std::exception_ptr error;
    // Set by the test when it answers, whereas consumed is set by the load once it has resumed.
    // Between the two, the resumption sits in the event queue.
    bool answered = false;
    bool consumed = false;
    std::coroutine_handle<> waiter;

    // Resumes the load from the event loop and not inside the test's own call, so a reply arrives
    // asynchronously. std::exchange clears the waiter, so the same handle is never resumed twice.
    // With no waiter yet, only the flag is set, and await_ready() then lets the load pass without
    // suspending.
    void answer()
    {
        answered = true;
        if (auto handle = std::exchange(waiter, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void succeed(QStringList list)
    {
        value = std::move(list);
        answer();
    }
    void failApi(const QString& message)
    {
        error = std::make_exception_ptr(ApiException(message));
        answer();
    }
    void failOther()
    {
        error = std::make_exception_ptr(std::runtime_error("boom"));
        answer();
    }
    struct Awaiter {
        // A raw pointer is enough here because the frame of wait() holds a shared_ptr to the same
        // Pending across the suspension.
        Pending* pending;
        bool await_ready() const { return pending->answered; }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
        void await_resume() const {}
    };
};

struct Loads {
    // Shared pointers keep each Pending at a fixed address while the vector grows, so a reference
    // from last() survives a later reload.
    std::vector<std::shared_ptr<Pending>> calls;

    Loads() = default;
    // Not copyable, since the loader lambdas and the suspended loads hold the address of this
    // object.
    Loads(const Loads&) = delete;
    Loads& operator=(const Loads&) = delete;
    // A load the test left unanswered fails now and runs to its end: a suspended load would
    // otherwise never finish, and its frame would leak. The view is gone by then (the harness
    // declares it after the loads), so this also checks that it drops a late reply.
    ~Loads()
    {
        // Waiting runs the event loop, so the loop goes by index and reads the size anew each
        // time, which stays valid even if a load is added meanwhile.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            Pending& pending = *calls[i];
            if (!pending.answered)
                pending.failOther();
            if (!QTest::qWaitFor([&pending] { return pending.consumed; }))
                qWarning("A load did not take its answer in");
        }
        QCoreApplication::processEvents();
    }

    // A QCoro task starts running at once, so the call is recorded before the loader returns, and
    // tests can check calls.size() without waiting. The object comes in as a parameter, which is
    // copied into the coroutine frame, so a suspended load does not depend on the loader's
    // std::function staying alive.
    static QCoro::Task<QStringList> wait(Loads* self)
    {
        auto pending = std::make_shared<Pending>();
        self->calls.push_back(pending);
        co_await Pending::Awaiter{pending.get()};
        // Set before the throw, so that settle() also ends for a load that fails.
        pending->consumed = true;
        if (pending->error)
            std::rethrow_exception(pending->error);
        // Needs a value whenever there is no error, so tests answer through succeed() or one of
        // the fail functions and not through answer() directly.
        co_return *pending->value;
    }
    std::function<QCoro::Task<QStringList>()> loader()
    {
        return [this] { return wait(this); };
    }
    // Means the newest load at the time of the call: after a retry or refresh it names a different
    // Pending than before. There must be at least one load.
    Pending& last() { return *calls.back(); }
    // Waits until the view has taken the answer in.
    static void settle(Pending& pending)
    {
        QTRY_VERIFY(pending.consumed);
        // The consumed flag goes up before the load returns or throws, so one more pass handles
        // events that were queued after it.
        QCoreApplication::processEvents();
    }
};

QWidget* listOf(const QStringList& items)
{
    auto* label = new QLabel(items.join(", "));
    label->setObjectName("content");
    label->setTextFormat(Qt::PlainText);
    return label;
}

struct Harness {
    Loads loads;  // outlives the window, so what is still loading is answered after the view is gone
    QWidget window;
    // Does not own the view. The window does, through the layout, and the pointer turns null when
    // the view is deleted.
    QPointer<AsyncView> view;

    explicit Harness(bool withEmptyTest, QString emptyText = AsyncView::kDefaultEmptyText)
    {
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        // Stays an empty std::function unless the test asks for an emptiness check. emptyValue()
        // covers both cases.
        std::function<bool(const QStringList&)> isEmpty;
        if (withEmptyTest)
            isEmpty = [](const QStringList& list) { return list.isEmpty(); };
        view = new AsyncView(loads.loader(), std::function<QWidget*(const QStringList&)>(listOf), isEmpty, emptyText);
        column->addWidget(view);
        window.show();
    }
    QString shown() const
    {
        auto* label = qobject_cast<QLabel*>(view->content());
        // The placeholder tells a missing label from one with empty text: an empty list joins to
        // "", which is a valid result.
        return label ? label->text() : QString("<no content>");
    }
};

}  // namespace

class AsyncViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Static, so the lambda can use it without a capture; a lambda with captures would not
        // convert to the plain function pointer Qt expects.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Drops just the messages that mention propagateSizeHints and forwards all others
                // to the earlier handler.
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        AdminTheme::instance().install();
        Skeleton::setAnimationsEnabled(false);
    }

    void loadingStateRows()
    {
        LoadingState loading;
        QCOMPARE(loading.count(), 6);
        QCOMPARE(loading.firstBarWidths(), (QList<int>{120, 150, 180, 120, 150, 180}));
        QCOMPARE(loading.accessibleName(), QString("Loading"));
        // Three skeleton bars in each of the 6 rows make 18.
        QCOMPARE(loading.findChildren<Skeleton*>().size(), 18);
    }

    void loadsWhenShownAndShowsTheContent()
    {
        Harness h(false);
        QCOMPARE(int(h.loads.calls.size()), 1);
        QCOMPARE(h.view->state(), AsyncView::State::Loading);
        QVERIFY(h.view->loadingState());
        // Refresh is off while a load is running and comes back on with the content.
        QVERIFY(!h.view->refreshAction()->isEnabled());
        h.loads.last().succeed({"7-A", "7-B"});
        Loads::settle(h.loads.last());
        QCOMPARE(h.view->state(), AsyncView::State::Content);
        QCOMPARE(h.shown(), QString("7-A, 7-B"));
        QVERIFY(h.view->refreshAction()->isEnabled());
    }

    // QtTest pairs this with the function of the same name without _data and runs that once per
    // row, each time with a new harness.
    void failureShowsTheErrorBoxAndRetries_data()
    {
        QTest::addColumn<bool>("api");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << true << "You do not have permission to do this.";
        // failOther() throws a runtime_error saying "boom". The expected text is the general one,
        // so the exception's own wording must not reach the user.
        QTest::newRow("other failure") << false << "Something went wrong. Please try again.";
    }
    void failureShowsTheErrorBoxAndRetries()
    {
        QFETCH(bool, api);
        QFETCH(QString, message);
        Harness h(false);
        if (api)
            h.loads.last().failApi(message);
        else
            h.loads.last().failOther();
        Loads::settle(h.loads.last());
        QCOMPARE(h.view->state(), AsyncView::State::Failed);
        ErrorBox* box = h.view->errorBox();
        QVERIFY(box);
        QCOMPARE(box->messageLabel()->text(), message);
        QCOMPARE(box->retryButton()->text(), QString("Try again"));
        QTest::mouseClick(box->retryButton(), Qt::LeftButton);
        // The click is delivered synchronously, so the second load is already recorded here, and
        // last() now refers to it.
        QCOMPARE(int(h.loads.calls.size()), 2);
        QCOMPARE(h.view->state(), AsyncView::State::Loading);
        QCOMPARE(h.view->loadingState()->count(), 6);
        h.loads.last().succeed({"ok"});
        Loads::settle(h.loads.last());
        QCOMPARE(h.shown(), QString("ok"));
    }

    void emptyValue_data()
    {
        QTest::addColumn<bool>("withTest");
        QTest::newRow("with an emptiness test: the empty state") << true;
        QTest::newRow("without one: the builder") << false;
    }
    void emptyValue()
    {
        QFETCH(bool, withTest);
        Harness h(withTest, "No classes yet.");
        // Stores an empty list, not an empty optional, so the load succeeds with nothing in it.
        h.loads.last().succeed({});
        Loads::settle(h.loads.last());
        if (withTest) {
            QCOMPARE(h.view->state(), AsyncView::State::Empty);
            QCOMPARE(h.view->emptyState()->titleLabel()->text(), QString("No classes yet."));
            QCOMPARE(h.view->emptyState()->badge()->iconName(), QString("inbox"));
            QVERIFY(!h.view->emptyState()->messageLabel());
            QVERIFY(!h.view->refreshAction()->isEnabled());  // no refresh on the empty state
        } else {
            QCOMPARE(h.view->state(), AsyncView::State::Content);
            QCOMPARE(h.shown(), QString(""));
        }
    }

    void refreshShowsTheSkeletonUntilTheNewAnswer()
    {
        Harness h(false);
        h.loads.last().succeed({"old"});
        Loads::settle(h.loads.last());
        QVERIFY(h.view->refreshAction()->shortcut() == QKeySequence(QKeySequence::Refresh));
        h.view->content()->setFocus();
        // The key goes to the content widget, so the shortcut has to work while the focus is
        // inside the view.
        QTest::keyClick(h.view->content(), Qt::Key_F5);
        QCOMPARE(int(h.loads.calls.size()), 2);
        QCOMPARE(h.view->state(), AsyncView::State::Loading);
        h.loads.last().succeed({"new"});
        Loads::settle(h.loads.last());
        QCOMPARE(h.shown(), QString("new"));

        // trigger() does nothing on a disabled action, so this also relies on refresh being
        // enabled again after the second load. The next last() is the third load.
        h.view->refreshAction()->trigger();
        h.loads.last().failApi("Server down");
        Loads::settle(h.loads.last());
        QCOMPARE(h.view->state(), AsyncView::State::Failed);
        QCOMPARE(h.view->errorBox()->messageLabel()->text(), QString("Server down"));
    }

    void reloadCompletesWhenTheLoadEnds()
    {
        Harness h(false);
        h.loads.last().succeed({"a"});
        Loads::settle(h.loads.last());
        bool done = false;
        // Has no captures and takes its pointers as parameters, because the coroutine frame copies
        // parameters but not the closure.
        auto watch = [](AsyncView* view, bool* flag) -> QCoro::Task<void> {
            co_await view->reload();
            *flag = true;
        };
        watch(h.view, &done);
        // The watcher has already run up to its co_await and is held there by the unanswered load.
        QVERIFY(!done);
        h.loads.last().failOther();
        // If reload() rethrew the failure, the line that sets the flag would be skipped and this
        // would time out.
        QTRY_VERIFY(done);  // a failure is not passed on
    }

    void onlyTheLatestLoadCounts()
    {
        Harness h(false);
        h.view->reload();
        QCOMPARE(int(h.loads.calls.size()), 2);
        // Answered in reverse order: the newer load succeeds first, then the older one fails. The
        // late failure must replace neither the state nor the text.
        h.loads.calls[1]->succeed({"second"});
        Loads::settle(*h.loads.calls[1]);
        h.loads.calls[0]->failApi("late failure");
        Loads::settle(*h.loads.calls[0]);
        QCOMPARE(h.view->state(), AsyncView::State::Content);
        QCOMPARE(h.shown(), QString("second"));
    }

    void aNewKeyLoadsAgain()
    {
        Harness h(false);
        h.loads.last().succeed({"campus 1"});
        Loads::settle(h.loads.last());
        auto builder = std::function<QWidget*(const QStringList&)>(listOf);
        // The harness built the view without this key, so its first use starts load 2. Repeating
        // it leaves the count at 2, and "dashboard-2" raises it to 3.
        h.view->setLoader("dashboard-1", h.loads.loader(), builder);
        QCOMPARE(int(h.loads.calls.size()), 2);
        h.loads.last().succeed({"campus 1 again"});
        Loads::settle(h.loads.last());
        // The same key again: nothing is loaded, what is shown stays.
        h.view->setLoader("dashboard-1", h.loads.loader(), builder);
        QCOMPARE(int(h.loads.calls.size()), 2);
        QCOMPARE(h.shown(), QString("campus 1 again"));
        h.view->setLoader("dashboard-2", h.loads.loader(), builder);
        QCOMPARE(int(h.loads.calls.size()), 3);
        QCOMPARE(h.view->state(), AsyncView::State::Loading);
    }

    void answerAfterTheViewIsGoneIsIgnored()
    {
        auto h = std::make_unique<Harness>(false);
        Pending* pending = &h->loads.last();
        auto keep = h->loads.calls.back();
        // Deletes the view while its load is still suspended. The harness and its loads live on,
        // so the answer below resumes a load whose view no longer exists.
        delete h->view;
        pending->succeed({"late"});
        Loads::settle(*pending);
    }

    void serverTextIsPlain()
    {
        Harness h(false);
        h.loads.last().failApi("<b>Nope</b>");
        Loads::settle(h.loads.last());
        // With QLabel's default AutoText, the tags in the message would be taken as rich text;
        // plain text shows them literally.
        QCOMPARE(h.view->errorBox()->messageLabel()->textFormat(), Qt::PlainText);
    }
};

// Creates the application object, to which answer() posts its resumptions, and then runs the test
// slots.
QTEST_MAIN(AsyncViewTest)
#include "tst_async_view.moc"
