// Parts made a slice a turn: in order, the first slice at once, the rest in later turns under a
// busy line, and nothing more once the owner has gone.
#include "shared/admin_ui/sliced_build.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace zorvane;

class SlicedBuildTest : public QObject {
    Q_OBJECT

private slots:
    // A part takes 1 ms: a few hundred take many turns.
    void makesEveryPartInOrderOverTurns()
    {
        QWidget owner;
        QWidget* line = SlicedBuild::busyLine();
        line->setParent(&owner);
        owner.show();
        std::vector<int> made;
        bool done = false;
        const auto slow = [&made](int at) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 1) {
            }
            made.push_back(at);
        };
        SlicedBuild* build = SlicedBuild::start(&owner, 300, slow, line, [&done] { done = true; });
        // The first slice at once, the rest still to come under the busy line.
        QVERIFY(!made.empty());
        QVERIFY(int(made.size()) < 300);
        QVERIFY(!build->isDone());
        QVERIFY(line->isVisible());
        QVERIFY(!done);
        QTRY_VERIFY(done);
        QVERIFY(build->isDone());
        QVERIFY(!line->isVisible());
        std::vector<int> inOrder(300);
        for (int i = 0; i < 300; ++i)
            inOrder[std::size_t(i)] = i;
        QCOMPARE(made, inOrder);
    }

    // A few parts are all made before start returns.
    void aFewPartsAreMadeAtOnce()
    {
        QObject owner;
        int made = 0;
        bool done = false;
        SlicedBuild* build = SlicedBuild::start(&owner, 5, [&made](int) { ++made; }, nullptr, [&done] { done = true; });
        QCOMPARE(made, 5);
        QVERIFY(done);
        QVERIFY(build->isDone());
        bool none = false;
        SlicedBuild::start(&owner, 0, [](int) { QFAIL("no part to make"); }, nullptr, [&none] { none = true; });
        QVERIFY(none);
    }

    // The owner gone (a form read afresh), nothing more is made.
    void stopsWithItsOwner()
    {
        auto owner = std::make_unique<QObject>();
        int made = 0;
        const auto slow = [&made](int) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 2) {
            }
            ++made;
        };
        QPointer<SlicedBuild> build = SlicedBuild::start(owner.get(), 1000, slow);
        const int before = made;
        QVERIFY(before < 1000);
        owner.reset();
        QVERIFY(!build);
        // Another build, started after, comes to its end over the turns in which the first
        // would have gone on.
        QObject other;
        int otherMade = 0;
        bool otherDone = false;
        SlicedBuild::start(
            &other, 50,
            [&otherMade](int) {
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < 2) {
                }
                ++otherMade;
            },
            nullptr, [&otherDone] { otherDone = true; });
        QVERIFY(!otherDone);
        QTRY_VERIFY(otherDone);
        QCOMPARE(made, before);
    }
};

QTEST_MAIN(SlicedBuildTest)
#include "tst_sliced_build.moc"
