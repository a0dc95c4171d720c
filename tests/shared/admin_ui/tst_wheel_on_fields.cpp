// The mouse wheel over the value fields of a long page at 600 pixels: a field without the
// keyboard focus keeps its value and the page scrolls; the field the user is working in turns.
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "support/test_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

using namespace zorvane;

namespace {

enum class Kind { Dropdown, PlainComboBox, SpinBox, DecimalSpinBox, DateBox, TimeBox };

struct Field {
    QWidget* widget = nullptr;         // what gets the wheel and the focus
    QWidget* placed = nullptr;         // what goes on the page
    std::function<QString()> value;
};

Field makeField(Kind kind)
{
    Field f;
    switch (kind) {
    case Kind::Dropdown: {
        auto* dropdown = new AppDropdown("Class");
        dropdown->setItems({{0, "All enrolled students"}, {1, "Grade 8 - A"}, {2, "Grade 9 - B"}});
        dropdown->setValue(QVariant(0));
        f.widget = dropdown->comboBox();
        f.placed = dropdown;
        f.value = [dropdown] { return dropdown->value() ? dropdown->value()->toString() : QString("<none>"); };
        break;
    }
    case Kind::PlainComboBox: {
        auto* combo = new QComboBox;
        combo->addItems({"10", "20", "50"});
        combo->setCurrentIndex(1);
        f.widget = f.placed = combo;
        f.value = [combo] { return combo->currentText(); };
        break;
    }
    case Kind::SpinBox: {
        auto* spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        f.widget = f.placed = spin;
        f.value = [spin] { return QString::number(spin->value()); };
        break;
    }
    case Kind::DecimalSpinBox: {
        auto* spin = new QDoubleSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        f.widget = f.placed = spin;
        f.value = [spin] { return QString::number(spin->value()); };
        break;
    }
    case Kind::DateBox: {
        auto* date = new QDateEdit(QDate(2026, 10, 15));
        f.widget = f.placed = date;
        f.value = [date] { return date->date().toString(Qt::ISODate); };
        break;
    }
    case Kind::TimeBox: {
        auto* time = new QTimeEdit(QTime(9, 30));
        f.widget = f.placed = time;
        f.value = [time] { return time->time().toString(); };
        break;
    }
    }
    return f;
}

// One notch of a mouse wheel, down, as the window system delivers it: spontaneous, so that
// Qt gives focus by the wheel and hands an ignored turn on to the parents.
void wheelDown(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(widget, &wheel);
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class WheelOnFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void turnsOnlyTheFocusedField_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("drop-down") << Kind::Dropdown;
        QTest::newRow("plain drop-down") << Kind::PlainComboBox;
        QTest::newRow("spin box") << Kind::SpinBox;
        QTest::newRow("decimal spin box") << Kind::DecimalSpinBox;
        QTest::newRow("date box") << Kind::DateBox;
        QTest::newRow("time box") << Kind::TimeBox;
    }
    void turnsOnlyTheFocusedField()
    {
        QFETCH(Kind, kind);
        // The user is typing in a field above when the wheel turns over the one below.
        auto* above = new AppTextField("Search");
        above->setMinimumHeight(300);
        auto* below = new QWidget;
        below->setFixedHeight(2000);
        const Field field = makeField(kind);
        SectionPage page("Portal Access", {above, field.placed, below});
        page.resize(600, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QApplication::setActiveWindow(&page);
        above->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(above->lineEdit()->hasFocus());
        QScrollBar* scroll = page.verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), 0);
        const QString before = field.value();

        wheelDown(field.widget);
        QVERIFY(scroll->value() > 0);
        QCOMPARE(field.value(), before);
        QVERIFY(!field.widget->hasFocus());

        field.widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field.widget->hasFocus());
        const int scrolled = scroll->value();
        wheelDown(field.widget);
        QVERIFY(field.value() != before);
        QCOMPARE(scroll->value(), scrolled);
    }
};

QTEST_MAIN(WheelOnFieldsTest)
#include "tst_wheel_on_fields.moc"
