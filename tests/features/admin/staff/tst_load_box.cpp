// The load box of the staff screens: loading, content, and an error that wins over data.
#include "features/admin/staff/load_box.h"
#include "support/test_theme.h"
#include "theme/theme.h"

#include <QLabel>
#include <QtTest>

using namespace zorvane;

class LoadBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void loadBox()
    {
        LoadBox box;
        box.show();
        const std::function<QWidget*(const QString&)> build = [](const QString& text) { return new QLabel(text); };
        box.display<QString>(std::nullopt, std::nullopt, build);
        QCOMPARE(box.state(), LoadBox::State::Loading);
        QVERIFY(box.spinner()->isVisible());

        box.display<QString>(QString("ready"), std::nullopt, build);
        QCOMPARE(box.state(), LoadBox::State::Content);
        QCOMPARE(qobject_cast<QLabel*>(box.content())->text(), QString("ready"));

        // An error wins over data, in the danger colour, as plain text.
        box.display<QString>(QString("ready"), QString("<b>No access</b>"), build);
        QCOMPARE(box.state(), LoadBox::State::Error);
        QVERIFY(box.errorLabel()->isVisible());
        QCOMPARE(box.errorLabel()->text(), QString("<b>No access</b>"));
        QCOMPARE(box.errorLabel()->textFormat(), Qt::PlainText);
        box.errorLabel()->ensurePolished();
        QCOMPARE(box.errorLabel()->palette().color(QPalette::WindowText), PalStatus::danger());
    }
};

QTEST_MAIN(LoadBoxTest)
#include "tst_load_box.moc"
