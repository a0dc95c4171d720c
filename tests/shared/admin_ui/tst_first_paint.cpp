// Work deferred to the first frame on screen: drawing a hidden widget off screen (as the host
// does before it shows its window) is not that frame; the widget's paint once shown is.
#include "shared/admin_ui/first_paint.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;

class FirstPaintTest : public QObject {
    Q_OBJECT

private slots:
    void runsAfterThePaintOnScreenOnly()
    {
        QWidget window;
        window.resize(200, 100);
        auto* content = new QWidget(&window);
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Loading")));
        int runs = 0;
        runAfterFirstPaint(content, [&runs] { ++runs; });

        // Drawn off screen while its window is hidden.
        (void)content->grab();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 0);

        window.show();
        QTRY_COMPARE(runs, 1);
        content->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void nothingRunsForAWidgetGoneBeforeItsFrame()
    {
        int runs = 0;
        {
            QWidget window;
            auto* content = new QWidget(&window);
            runAfterFirstPaint(content, [&runs] { ++runs; });
        }
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(FirstPaintTest)
#include "tst_first_paint.moc"
