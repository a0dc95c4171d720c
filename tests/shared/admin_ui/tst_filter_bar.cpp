// The filter bar's timing with a pause the test ends by hand, its clear buttons, closing the
// screen during the pause, and its phone layout.
#include "shared/admin_ui/filter_bar.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;
using namespace std::chrono_literals;

namespace {

// What the bar did with its pause, kept beyond the bar's life.
struct PauseLog {
    int starts = 0;
    int cancels = 0;
    std::chrono::milliseconds lastDelay{0};
    // Empty while no pause is running; isPending and fire both go by this.
    std::function<void()> pending;

    // Ends the pause as the timer would.
    bool fire()
    {
        // Takes the callback out before calling it, so a pause started from within the call is not
        // wiped, and a second fire finds nothing and returns false.
        auto call = std::exchange(pending, nullptr);
        if (!call)
            return false;
        call();
        return true;
    }
};

// Takes the place of the bar's timer: starting only stores the callback, and time passes when the
// test calls fire on the log. The bar owns this object and the test shares the log, so the record
// can be read after both bar and pause are gone.
class ManualPause : public SearchPause {
public:
    explicit ManualPause(std::shared_ptr<PauseLog> log) : log_(std::move(log)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        ++log_->starts;
        log_->lastDelay = delay;
        // Replaces any callback already waiting, so typing "ab" starts two pauses but leaves one
        // search to run.
        log_->pending = std::move(fire);
    }
    void cancel() override
    {
        // Counted even when nothing is waiting.
        ++log_->cancels;
        log_->pending = nullptr;
    }
    bool isPending() const override { return static_cast<bool>(log_->pending); }

private:
    std::shared_ptr<PauseLog> log_;
};

// Puts a bar in a window of a chosen width and records its searches and clears. The window is
// declared first and so destroyed last, taking the bar with it; the members the bar's callbacks
// write to are gone by then, so the bar must not call them while closing.
struct Harness {
    QWidget window;
    std::shared_ptr<PauseLog> pause = std::make_shared<PauseLog>();
    QStringList searches;
    int clears = 0;
    FilterBar* bar = nullptr;

    Harness(int width, bool withFilters = true, bool withClear = true)
    {
        window.resize(width, 600);
        auto* column = new QVBoxLayout(&window);
        FilterBar::Options options;
        options.hint = "Search By Keyword";
        if (withFilters) {
            auto* classes = new QComboBox;
            classes->setObjectName("classes");
            options.filters << classes;
        }
        if (withClear)
            options.onClear = [this] { ++clears; };
        options.pause = std::make_unique<ManualPause>(pause);
        bar = new FilterBar([this](const QString& text) { searches << text; }, std::move(options));
        column->addWidget(bar);
        // Takes up the spare height, so the bar keeps its natural size at the top.
        column->addStretch();
        window.show();
    }
};

}  // namespace

class FilterBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The handler has to be a plain function, so its lambda cannot capture; a static holds the
        // previous handler for it. Messages about propagateSizeHints are dropped and all others
        // passed on.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        AdminTheme::instance().install();
    }

    void eachChangeRestartsThePause()
    {
        Harness h(1000);
        QCOMPARE(h.bar->searchField()->placeholderText(), QString("Search By Keyword"));
        QTest::keyClicks(h.bar->searchField(), "ab");
        QCOMPARE(h.pause->starts, 2);
        QCOMPARE(h.pause->lastDelay, 350ms);
        QVERIFY(h.searches.isEmpty());
        QVERIFY(h.bar->isSearchPending());
        QVERIFY(h.pause->fire());
        QCOMPARE(h.searches, QStringList{"ab"});
        QVERIFY(!h.pause->fire());  // one search only
    }

    void enterDoesNotSearchAtOnce()
    {
        Harness h(1000);
        QTest::keyClicks(h.bar->searchField(), "a");
        QTest::keyClick(h.bar->searchField(), Qt::Key_Return);
        // Enter neither runs the search early nor cancels it; the pause goes on.
        QVERIFY(h.searches.isEmpty());
        QVERIFY(h.bar->isSearchPending());
    }

    void deletingTheLastCharacterSearchesForNothing()
    {
        Harness h(1000);
        QTest::keyClicks(h.bar->searchField(), "a");
        h.pause->fire();
        QTest::keyClick(h.bar->searchField(), Qt::Key_Backspace);
        QVERIFY(h.searches == QStringList{"a"});
        QVERIFY(h.pause->fire());
        // Emptying the field is a search like any other and waits for its pause, so the list grows
        // from "a" to "a" and an empty text.
        QCOMPARE(h.searches, (QStringList{"a", ""}));
    }

    void clearSearchSearchesAtOnce()
    {
        Harness h(1000);
        QVERIFY(!h.bar->clearSearchAction()->isVisible());
        QTest::keyClicks(h.bar->searchField(), "ali");
        QVERIFY(h.bar->clearSearchAction()->isVisible());
        QToolButton* close = h.bar->clearSearchButton();
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QString("Clear search"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The one search is for the empty text. "ali" is never searched, because its pause is
        // dropped by the click.
        QCOMPARE(h.searches, QStringList{""});
        QVERIFY(!h.bar->isSearchPending());
        QCOMPARE(h.bar->searchField()->text(), QString());
        QVERIFY(!h.bar->clearSearchAction()->isVisible());
        QVERIFY(!h.pause->fire());
    }

    void clearCallsOnlyTheClearAction()
    {
        Harness h(1000);
        QTest::keyClicks(h.bar->searchField(), "x");
        QPushButton* clear = h.bar->clearButton();
        QVERIFY(clear && clear->isVisible());
        QCOMPARE(clear->text(), QString("Clear"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(h.clears, 1);
        // Unlike the small clear button in the field, this one empties the text without searching:
        // the screen's own action is called once and the waiting "x" is dropped.
        QVERIFY(h.searches.isEmpty());
        QCOMPARE(h.bar->searchField()->text(), QString());
        QVERIFY(!h.pause->fire());
    }

    void noClearButtonWithoutAClearAction()
    {
        Harness h(1000, true, false);
        QVERIFY(!h.bar->clearButton());
    }

    void closingTheScreenDropsThePendingSearch()
    {
        Harness h(1000);
        QTest::keyClicks(h.bar->searchField(), "ali");
        // Deletes the bar alone while its search waits. The log shows the callback was released,
        // so nothing can call into the closed screen later.
        delete h.bar;
        QVERIFY(!h.pause->pending);
        QVERIFY(h.searches.isEmpty());
    }

    // The bar's own timer: the search comes once, after the pause.
    void realTimer()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QStringList searches;
        FilterBar::Options options;
        QCOMPARE(options.debounce, 350ms);
        // Shortened to keep the test quick. With no pause given in the options, the bar uses its
        // own timer.
        options.debounce = 30ms;
        auto* bar = new FilterBar([&](const QString& t) { searches << t; }, std::move(options));
        column->addWidget(bar);
        window.show();
        QTest::keyClicks(bar->searchField(), "ab");
        QVERIFY(bar->isSearchPending());
        QTRY_COMPARE(searches, QStringList{"ab"});
        QVERIFY(!bar->isSearchPending());
    }

    void wideLayout()
    {
        Harness h(1000);
        QVERIFY(!h.bar->isPhoneLayout());
        QCOMPARE(h.bar->searchField()->width(), 320);
        // Searched from the window, since the bar takes the filter into its own widgets.
        auto* classes = h.window.findChild<QComboBox*>("classes");
        QVERIFY(classes && classes->isVisible());
        QVERIFY(!h.bar->filtersToggle()->isVisible());
    }

    void phoneFoldsTheFilters()
    {
        // A window of 639 must already get the phone layout, while the other tests use 1000 for
        // the wide one.
        Harness h(639);
        QVERIFY(h.bar->isPhoneLayout());
        QToolButton* toggle = h.bar->filtersToggle();
        QVERIFY(toggle && toggle->isVisible());
        QCOMPARE(toggle->toolTip(), QString("Show filters"));
        auto* classes = h.window.findChild<QComboBox*>("classes");
        QVERIFY(!classes->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->toolTip(), QString("Hide filters"));
        QVERIFY(toggle->isChecked());
        QVERIFY(h.bar->filterArea()->isVisible());
        // Waits until the height limit is lifted altogether, as a limit left in place could cut
        // off filters that grow later.
        QTRY_COMPARE(h.bar->filterArea()->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(classes->isVisible());
        QVERIFY(h.bar->clearButton()->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->toolTip(), QString("Show filters"));
        // The area may stay visible for a while after the click, so this waits, while the tooltip
        // has to change at once.
        QTRY_VERIFY(!h.bar->filterArea()->isVisible());
    }

    void aFilterTheScreenHidesStaysHiddenAcrossLayouts()
    {
        Harness h(1000);
        auto* classes = h.window.findChild<QComboBox*>("classes");
        classes->hide();  // waits for another choice
        h.window.resize(500, 600);
        QTRY_VERIFY(h.bar->isPhoneLayout());
        // isHidden reads the combo box's own state. isVisible would be false here merely because
        // the folded area around it is hidden, and would prove nothing.
        QVERIFY(classes->isHidden());
        h.window.resize(1000, 600);
        QTRY_VERIFY(!h.bar->isPhoneLayout());
        QVERIFY(classes->isHidden());
        QVERIFY(h.bar->clearButton()->isVisible());
        classes->show();
        QVERIFY(classes->isVisible());
    }

    void phoneWithNothingToFold()
    {
        // With neither filters nor a clear action there is nothing to fold, so no toggle is made.
        Harness h(500, false, false);
        QVERIFY(!h.bar->filtersToggle());
        QVERIFY(h.bar->searchField()->isVisible());
        // On a phone the field stretches: in a window of 500 it must pass 400, where the wide
        // layout holds it at 320.
        QTRY_VERIFY(h.bar->searchField()->width() > 400);
    }
};

QTEST_MAIN(FilterBarTest)
#include "tst_filter_bar.moc"
