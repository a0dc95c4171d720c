// Snack messages as the user sees them: the two forms, one message at a time, and the queue.
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace zorvane;
using namespace std::chrono_literals;

namespace {
// Drives the snack host of a window through showSnack and dismissSnacksOf, and checks the bar on
// screen, the waiting messages and the order in which they come and go. Each test builds a Window
// first, because its constructor sets the timings and connects the host's signals before any
// message is sent; shown and dismissed then record the messages in order. The timings isolate one
// cause per test: 60 s displays rule out expiry, a zero transition makes changes immediate, and
// short displays let messages run out by themselves.
struct Window {
    QWidget window;
    // A child of window, which therefore has to be declared first and which deletes it.
    QWidget* screen = new QWidget(&window);
    SnackHost* host;
    QStringList shown;
    QStringList dismissed;

    explicit Window(SnackTimings timings)
    {
        window.resize(800, 600);
        window.show();
        host = SnackHost::of(screen);
        host->setTimings(timings);
        QObject::connect(host, &SnackHost::shown, &window, [this](const QString& m, bool) { shown << m; });
        QObject::connect(host, &SnackHost::dismissed, &window, [this](const QString& m) { dismissed << m; });
    }
};
}  // namespace

class SnackTest : public QObject {
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("displayMs");
        QTest::newRow("success") << false << "check_circle_outline" << 4000;
        QTest::newRow("error") << true << "error_outline" << 6000;
    }

    void forms()
    {
        QFETCH(bool, error);
        QFETCH(QString, icon);
        QFETCH(int, displayMs);

        // Default timings, so the 4000 and 6000 ms of the rows check the defaults themselves.
        Window w{SnackTimings{}};
        showSnack(w.screen, QStringLiteral("Saved <b>now</b>"), error);
        SnackBar* bar = w.host->current();
        QVERIFY(bar);
        QCOMPARE(bar->isError(), error);
        QCOMPARE(bar->iconName(), icon);
        QCOMPARE(w.host->displayTime(), std::chrono::milliseconds(displayMs));
        const ColorScheme& c = AdminTheme::instance().colors();
        QCOMPARE(bar->background(), error ? c.error : c.inverseSurface);
        QCOMPARE(bar->foreground(), error ? c.onError : c.onInverseSurface);
        // Server text is shown as it came.
        QCOMPARE(bar->textLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bar->textLabel()->text(), QStringLiteral("Saved <b>now</b>"));
        // The display time starts once the message has slid in.
        QTRY_VERIFY(w.host->isCounting());
    }

    void floatsAtTheBottomInsideTheWindowEdges()
    {
        // The third value is the transition time; at zero the bar is in its final place as soon as
        // showSnack returns.
        Window w{SnackTimings{4000ms, 6000ms, 0ms}};
        showSnack(w.screen, QStringLiteral("Saved"));
        SnackBar* bar = w.host->current();
        QCOMPARE(bar->geometry().left(), 16);
        // QRect::right() is left + width - 1, hence the extra 1: in a window 800 wide, right() is
        // 783 and 800 - 783 - 1 = 16.
        QCOMPARE(w.window.width() - bar->geometry().right() - 1, 16);
        QCOMPARE(w.window.height() - bar->geometry().bottom() - 1, 16);
        // No event loop runs between the resize and the checks, so the bar must have moved by the
        // time resize() returns.
        w.window.resize(500, 400);
        QCOMPARE(w.window.width() - bar->geometry().right() - 1, 16);
        QCOMPARE(w.window.height() - bar->geometry().bottom() - 1, 16);
    }

    void closesByItselfAtTheEndOfItsTime()
    {
        Window w{SnackTimings{30ms, 60ms, 0ms}};
        showSnack(w.screen, QStringLiteral("Saved"));
        QTRY_COMPARE(w.dismissed, QStringList{"Saved"});
        // With nothing waiting, the host is left without a current bar.
        QVERIFY(!w.host->current());
    }

    void aSecondMessageSendsTheFirstAwayAndFollowsIt()
    {
        // Long display times: only the second call can end the first message.
        Window w{SnackTimings{60s, 60s, 20ms}};
        showSnack(w.screen, QStringLiteral("Deleted"));
        QTRY_VERIFY(w.host->isCounting());
        showSnack(w.screen, QStringLiteral("Could not delete"), true);

        // The first slides away at once; the second waits for it.
        QCOMPARE(w.host->current()->message(), QStringLiteral("Deleted"));
        QCOMPARE(w.host->pendingCount(), 1);
        QTRY_COMPARE(w.dismissed, QStringList{"Deleted"});
        QCOMPARE(w.host->current()->message(), QStringLiteral("Could not delete"));
        // ...and then gets its full time.
        QTRY_VERIFY(w.host->isCounting());
        QCOMPARE(w.host->displayTime(), 60s);
        QCOMPARE(w.shown, (QStringList{"Deleted", "Could not delete"}));
        // One message on screen at a time.
        QCOMPARE(w.window.findChildren<SnackBar*>().size(), 1);
    }

    void messagesInARowAreShownInOrderOneAtATime()
    {
        Window w{SnackTimings{80ms, 80ms, 10ms}};
        QList<int> barsOnScreen;
        // Counts the bars at the moment each message appears, which catches an overlap too brief
        // to be seen after the queue has run out.
        QObject::connect(w.host, &SnackHost::shown, &w.window,
                         [&] { barsOnScreen << w.window.findChildren<SnackBar*>().size(); });
        showSnack(w.screen, QStringLiteral("one"));
        showSnack(w.screen, QStringLiteral("two"));
        showSnack(w.screen, QStringLiteral("three"));
        QTRY_COMPARE(w.dismissed, (QStringList{"one", "two", "three"}));
        QCOMPARE(w.shown, (QStringList{"one", "two", "three"}));
        // The list cannot be empty here: the signal that filled w.shown with three messages filled
        // it too.
        for (int count : barsOnScreen)
            QCOMPARE(count, 1);
    }

    void withoutTransitionsTheNextMessageReplacesAtOnce()
    {
        Window w{SnackTimings{60s, 60s, 0ms}};
        showSnack(w.screen, QStringLiteral("one"));
        showSnack(w.screen, QStringLiteral("two"), true);
        // A plain compare, without waiting: the whole replacement has to happen inside the second
        // showSnack call.
        QCOMPARE(w.dismissed, QStringList{"one"});
        QCOMPARE(w.host->current()->message(), QStringLiteral("two"));
        QVERIFY(w.host->isCounting());
    }

    // Leaving a page takes its error messages along: they name fields the next page does not
    // have. What another page said, and success messages, stay.
    void leavingAPageDismissesItsErrors_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("stays");
        QTest::newRow("error of a field of the page") << "field" << true << false;
        QTest::newRow("error of the page") << "page" << true << false;
        QTest::newRow("error of a widget gone since") << "gone" << true << false;
        QTest::newRow("success of the page") << "field" << false << true;
        QTest::newRow("error of another page") << "other" << true << true;
    }
    void leavingAPageDismissesItsErrors()
    {
        QFETCH(QString, from);
        QFETCH(bool, error);
        QFETCH(bool, stays);
        Window w{SnackTimings{60s, 60s, 0ms}};
        auto* field = new QWidget(w.screen);
        // A sibling of screen in the same window, so it shares the host but does not belong to the
        // page being left.
        auto* other = new QWidget(&w.window);
        auto* gone = new QWidget(w.screen);
        QWidget* origin = from == "field" ? field : from == "page" ? w.screen : from == "other" ? other : gone;
        showSnack(origin, QStringLiteral("Enter marks for Ali"), error);
        QVERIFY(w.host->current());
        // Once the widget is deleted its parents can no longer be looked up, so the message's page
        // must have been noted by then for the dismissal below to match it.
        if (from == "gone") {
            delete gone;
            // Its page is still there: nothing happens until the page is left.
            QVERIFY(w.host->current());
        }

        // The zero transition lets the bar go within this call, so current() can be read straight
        // after it.
        dismissSnacksOf(w.screen);
        QCOMPARE(w.host->current() != nullptr, stays);
    }

    void aWaitingErrorOfTheLeftPageIsNeverShown()
    {
        Window w{SnackTimings{60s, 60s, 20ms}};
        auto* other = new QWidget(&w.window);
        showSnack(other, QStringLiteral("Saved"));
        QTRY_VERIFY(w.host->isCounting());
        showSnack(w.screen, QStringLiteral("Select the exam"), true);
        showSnack(other, QStringLiteral("Deleted"));
        // "Saved" is still sliding away, so both later messages wait.
        QCOMPARE(w.host->pendingCount(), 2);

        dismissSnacksOf(w.screen);
        // Only the error of the left page is taken out of the queue; "Deleted" keeps its place.
        QCOMPARE(w.host->pendingCount(), 1);
        // The list must match exactly: had the error appeared even briefly, it would stand between
        // the two and the compare would time out.
        QTRY_COMPARE(w.shown, (QStringList{"Saved", "Deleted"}));
    }

    void leavingAPageOfAWindowWithoutMessagesMakesNoHost()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        // Dismissing must look for an existing host without creating one, unlike SnackHost::of.
        dismissSnacksOf(page);
        QVERIFY(!window.findChild<SnackHost*>());
    }

    void eachWindowHasItsOwnHost()
    {
        QWidget a;
        QWidget b;
        auto* inA = new QWidget(&a);
        // Any widget inside a window leads to the host of that window, and asking again returns
        // the same object.
        QCOMPARE(SnackHost::of(inA), SnackHost::of(&a));
        QVERIFY(SnackHost::of(&b) != SnackHost::of(&a));
    }
};

QTEST_MAIN(SnackTest)
#include "tst_snack.moc"
