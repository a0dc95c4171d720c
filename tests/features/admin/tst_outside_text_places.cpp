// Every place of the kit and the frame that shows a name from the school in a tooltip, an
// accessible name or a button, tried with the one table of outside texts: the text shows as
// typed (no markup drawn, nothing loaded), a screen reader reads it as typed, and no "&" in it
// takes a key of the window. The campus selector and calendar entries are tried with the same
// table in their own tests (tst_admin_frame, tst_school_calendar_screen).
#include "features/admin/admin_menu_views.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"
#include "support/outside_texts.h"
#include "support/test_theme.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace zorvane;
using zorvane::testing::askedTip;
using zorvane::testing::shownTip;

namespace {

// Builds the place in `window` showing `text` where it cannot show it whole, and answers the
// widget that carries its tooltip.
using MakePlace = std::function<QWidget*(QWidget* window, const QString& text)>;

struct Place {
    const char* name;
    MakePlace make;
};

QList<Place> tipPlaces()
{
    return {
        {"drop-down choice",
         [](QWidget* window, const QString& text) -> QWidget* {
             auto* box = new FieldComboBox(QStringLiteral("Campus"), window);
             box->addItem(text);
             box->setFixedWidth(120);
             return box;
         }},
        {"drop-down label",
         [](QWidget* window, const QString& text) -> QWidget* {
             auto* box = new FieldComboBox(text, window);
             box->setFixedWidth(120);
             return box;
         }},
        {"text field label",
         [](QWidget* window, const QString& text) -> QWidget* {
             auto* edit = new FieldLineEdit(text, window);
             edit->setFixedWidth(120);
             return edit;
         }},
        // The school's name, the page title, the trail and the menu's labels.
        {"one-line label",
         [](QWidget* window, const QString& text) -> QWidget* {
             auto* label = new OneLineLabel(window);
             label->setText(text);
             label->setFixedWidth(120);
             return label;
         }},
    };
}

}  // namespace

class OutsideTextPlacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::installTestTheme(); }

    void tipsAndNamesShowTheTextAsTyped_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("text");
        const QList<Place> places = tipPlaces();
        for (int p = 0; p < places.size(); ++p)
            for (const auto& [name, text] : testing::outsideTexts())
                QTest::addRow("%s: %s", places[p].name, name) << p << text;
    }
    void tipsAndNamesShowTheTextAsTyped()
    {
        QFETCH(int, place);
        QFETCH(QString, text);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* widget = tipPlaces()[place].make(&window, text);
        column->addWidget(widget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        widget->repaint();  // a cut text is found while painting

        int loads = -1;
        const QString tip = askedTip(widget);
        QVERIFY2(!tip.isEmpty(), "a cut text reads whole in its tooltip");
        QCOMPARE(shownTip(tip, &loads), text);
        QCOMPARE(loads, 0);
        // A screen reader hears the text as typed, never the escaped tooltip.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QString description = face->text(QAccessible::Description);
        QVERIFY2(description.isEmpty() || description == text, qPrintable(description.left(200)));
        if (qobject_cast<QLabel*>(widget))
            QCOMPARE(face->text(QAccessible::Name), text);
        QToolTip::hideText();
    }

    // A menu entry and a tab named from outside: shown as typed, and no key of the window.
    void entriesAndTabsTakeNoKey_data() { testing::addOutsideTextColumn(); }
    void entriesAndTabsTakeNoKey()
    {
        QFETCH(QString, text);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        int pressed = 0;
        auto* header = new PageHeader(QStringLiteral("Page"),
                                      {.actions = {HeaderAction{QStringLiteral("First")}, HeaderAction{QStringLiteral("Second")},
                                                   HeaderAction{text, QString(), [&pressed] { ++pressed; }}}},
                                      &window);
        column->addWidget(header);
        auto* tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Main"));
        tabs->addTab(new QWidget, buttonText(text));
        column->addWidget(tabs);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        column->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QAction* entry = header->moreMenu()->actions().constLast();
        QCOMPARE(textShownOn(entry->text()), text);
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
        QCOMPARE(textShownOn(tabs->tabBar()->tabText(1)), text);
        QVERIFY(QKeySequence::mnemonic(tabs->tabBar()->tabText(1)).isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(tabs->tabBar())->child(1)->text(QAccessible::Name), text);

        other->setFocus();
        for (Qt::Key key : {Qt::Key_D, Qt::Key_Space, Qt::Key_G, Qt::Key_B})
            QTest::keyClick(other, key, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(pressed, 0);
    }
};

QTEST_MAIN(OutsideTextPlacesTest)
#include "tst_outside_text_places.moc"
