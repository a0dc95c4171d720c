// The keyboard and the screen reader in the kit's forms: Tab goes by where controls stand, not
// by when they were made; Return in a field presses the Save of the form the field is in, once,
// and only when the field has no use of its own for Return; a field's error is read with it.
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "support/test_theme.h"
#include "theme/keyboard.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;

namespace {

void activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Return as the keyboard sends it to the focused field, held down (repeating) or not.
void sendReturn(QWidget* field, bool repeat)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(field, &release);
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    // The tabs of a tab bar are read as page tabs named by their text, the one shown selected
    // (Qt reads every tab "not selected", also the one that has just become current), and a
    // reader's press on a tab shows it.
    void theTabShownIsReadSelected()
    {
        QObject* keyboard = zorvane::keys::createKeyboardFlow(this);  // installs the readings
        Q_UNUSED(keyboard);
        QTabWidget tabs;
        for (const char* name : {"Student", "Academic", "Parent"})
            tabs.addTab(new QWidget, QString::fromLatin1(name));
        tabs.show();
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        QCOMPARE(bar->childCount(), 3);
        const auto selected = [bar] {
            QStringList names;
            for (int i = 0; i < bar->childCount(); ++i)
                if (bar->child(i)->state().selected)
                    names << bar->child(i)->text(QAccessible::Name);
            return names;
        };
        QCOMPARE(bar->child(1)->role(), QAccessible::PageTab);
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QString("Academic"));
        QCOMPARE(bar->indexOfChild(bar->child(2)), 2);
        QCOMPARE(selected(), QStringList{"Student"});
        tabs.setCurrentIndex(2);
        QCOMPARE(selected(), QStringList{"Parent"});
        QCOMPARE(bar->text(QAccessible::Name), QString("Parent"));
        QAccessibleActionInterface* press = bar->child(1)->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(selected(), QStringList{"Academic"});
    }

    // Drop-downs that arrive once their lists are loaded stand above the button made before
    // them: Tab meets them first, Shift+Tab in the opposite order.
    void tabFollowsWhereControlsStandNotWhenTheyWereMade()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* pickers = new QWidget;
        auto* row = new QHBoxLayout(pickers);
        column->addWidget(pickers);
        auto* search = new QPushButton(QStringLiteral("Search"));
        column->addWidget(search);
        activate(&window);

        auto* campus = new QComboBox;
        auto* klass = new QComboBox;
        row->addWidget(campus);
        row->addWidget(klass);
        QTRY_VERIFY(klass->isVisible() && klass->x() > campus->x() && search->y() > campus->y());

        search->setFocus();
        const QList<QWidget*> forward{campus, klass, search};
        for (QWidget* expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (QWidget* expected : QList<QWidget*>{klass, campus, search}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // A control that cannot take the focus is passed over.
        klass->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), search);
    }

    void returnPressesTheSaveOfTheFieldsForm_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("saveInForm");    // false: the Save stands in another section
        QTest::addColumn<bool>("saveEnabled");   // false: a save is under way
        QTest::addColumn<bool>("repeat");        // the key held down
        QTest::addColumn<bool>("ownReturn");     // the field looks something up on Return
        QTest::addColumn<int>("saves");
        QTest::newRow("a field of a dialog") << true << true << true << false << false << 1;
        QTest::newRow("a field of a page's section") << false << true << true << false << false << 1;
        QTest::newRow("Save busy") << true << true << false << false << false << 0;
        QTest::newRow("Return held down") << false << true << true << true << false << 0;
        QTest::newRow("a field with a Return of its own") << true << true << true << false << true << 0;
        QTest::newRow("Save in another section") << false << false << true << false << false << 0;
    }

    void returnPressesTheSaveOfTheFieldsForm()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, saveInForm);
        QFETCH(bool, saveEnabled);
        QFETCH(bool, repeat);
        QFETCH(bool, ownReturn);
        QFETCH(int, saves);

        auto* field = new AppTextField(QStringLiteral("Name"));
        int lookups = 0;
        if (ownReturn)
            connect(field, &AppTextField::submitted, this, [&lookups] { ++lookups; });
        QPushButton* save = filledSaveButton(QStringLiteral("Save"));
        save->setEnabled(saveEnabled);
        int saved = 0;
        connect(save, &QPushButton::clicked, this, [&saved] { ++saved; });

        std::unique_ptr<QWidget> window;
        if (dialog) {
            window = std::make_unique<QDialog>();
            auto* column = new QVBoxLayout(window.get());
            column->addWidget(field);
            column->addWidget(save);
        } else {
            window = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(window.get());
            auto* body = new QWidget;
            (new QVBoxLayout(body))->addWidget(field);
            column->addWidget(new FormSection(QStringLiteral("Fee Type Creation"), body, saveInForm ? save : nullptr));
            if (!saveInForm)
                column->addWidget(new FormSection(QStringLiteral("Fee Type List"), new QWidget, save));
        }
        activate(window.get());
        field->lineEdit()->setFocus();
        QCOMPARE(QApplication::focusWidget(), field->lineEdit());

        sendReturn(field->lineEdit(), repeat);
        QCOMPARE(saved, saves);
        QCOMPARE(lookups, ownReturn ? 1 : 0);
        QVERIFY(!dialog || window->isVisible());
    }

    // While an error shows under a field, it is the field's accessible description; it goes
    // with the error.
    // Put right, the field is read without it; its name stays the label alone.
    void aFieldsErrorIsReadWithIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("a labelled field") << "text";
        QTest::newRow("a drop-down") << "dropdown";
        QTest::newRow("a date field") << "date";
        QTest::newRow("a custom drop-down with an error line under it") << "custom combo";
        QTest::newRow("a custom input with an error line under it") << "custom line";
    }

    void aFieldsErrorIsReadWithIt()
    {
        QFETCH(QString, field);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* input = nullptr;
        std::function<void(const FieldErrors&)> show;
        const auto shownBy = [](FormFieldFrame* frame) {
            return [frame](const FieldErrors& errors) {
                const QString message = fieldErrorFor(errors, QStringLiteral("classId"));
                frame->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
            };
        };
        if (field.startsWith(QLatin1String("custom"))) {
            QWidget* custom = field == QLatin1String("custom combo") ? static_cast<QWidget*>(new FieldComboBox(QStringLiteral("Class")))
                                                                    : new QLineEdit;
            custom->setAccessibleName(QStringLiteral("Class"));
            auto* line = new FieldErrorText(QStringLiteral("classId"));
            column->addWidget(custom);
            column->addWidget(line);
            input = custom;
            show = [line](const FieldErrors& errors) { line->setErrors(errors); };
        } else if (field == QLatin1String("dropdown")) {
            auto* dropdown = new AppDropdown(QStringLiteral("Class"));
            column->addWidget(dropdown);
            input = dropdown->comboBox();
            show = shownBy(dropdown);
        } else if (field == QLatin1String("date")) {
            auto* date = new AppDateField(QStringLiteral("Class"), QDate(2000, 1, 1));
            column->addWidget(date);
            input = date->box();
            show = shownBy(date);
        } else {
            auto* text = new AppTextField(QStringLiteral("Class"));
            column->addWidget(text);
            input = text->lineEdit();
            show = shownBy(text);
        }
        const auto read = [input](QAccessible::Text what) {
            return QAccessible::queryAccessibleInterface(input)->text(what);
        };
        const QString name = read(QAccessible::Name);
        QVERIFY(name.startsWith(QStringLiteral("Class")));

        show({{QStringLiteral("classId"), QStringLiteral("This field is required.")}});
        QCOMPARE(read(QAccessible::Description), QStringLiteral("This field is required."));
        QCOMPARE(read(QAccessible::Name), name);

        show({});
        QCOMPARE(read(QAccessible::Description), QString());
        QCOMPARE(read(QAccessible::Name), name);
    }

    // What is shown first takes the keyboard at its first stop as the page reads, or at the
    // control it chose; a page that is still loading holds it until its first stop is shown,
    // unless the user went to a stop meanwhile.
    void theFocusStartsOnTheFirstStop_data()
    {
        QTest::addColumn<bool>("proxy");    // the page names the control it starts on
        QTest::addColumn<bool>("late");     // the controls are shown after the call
        QTest::addColumn<bool>("elsewhere"); // meanwhile the user is on a stop outside the page
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first stop as the page reads") << false << false << false << "Top";
        QTest::newRow("the control the page chose") << true << false << false << "Below";
        QTest::newRow("shown once loaded") << false << true << false << "Top";
        QTest::newRow("the user went elsewhere meanwhile") << false << true << true << "Outside";
    }
    void theFocusStartsOnTheFirstStop()
    {
        QFETCH(bool, proxy);
        QFETCH(bool, late);
        QFETCH(bool, elsewhere);
        QFETCH(QString, expected);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* outside = new QLineEdit;
        outside->setAccessibleName(QStringLiteral("Outside"));
        column->addWidget(outside);
        auto* page = new QWidget;
        column->addWidget(page);
        auto* inside = new QVBoxLayout(page);
        // Made in the opposite order to where they stand.
        auto* below = new QLineEdit;
        below->setAccessibleName(QStringLiteral("Below"));
        auto* top = new QPushButton(QStringLiteral("Top"));
        inside->addWidget(top);
        inside->addWidget(below);
        if (proxy)
            page->setFocusProxy(below);
        top->setVisible(!late);
        below->setVisible(!late);
        activate(&window);

        keys::focusFirstStop(page);
        if (late) {
            QCOMPARE(QApplication::focusWidget(), page);
            if (elsewhere)
                outside->setFocus(Qt::MouseFocusReason);
            top->show();
            below->show();
        }
        auto focusName = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name) : QString();
        };
        QTRY_COMPARE(focusName(), expected);
        if (proxy || elsewhere)
            return;
        // Until the user moves it, a stop shown later before the one it is on takes it (criteria
        // built after the page); one shown later below it does not.
        auto* last = new QPushButton(QStringLiteral("Last"));
        inside->addWidget(last);
        auto* more = new QPushButton(QStringLiteral("More"));
        inside->insertWidget(0, more);
        QTRY_COMPARE(focusName(), QStringLiteral("More"));
        // Once the user has pressed a key, the focus stays where the user is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* userIsOn = QApplication::focusWidget();
        auto* first = new QPushButton(QStringLiteral("First"));
        inside->insertWidget(0, first);
        QVERIFY(QTest::qWaitFor([&] { return first->isVisible() && first->geometry().top() < more->geometry().top(); }));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), userIsOn);
    }

    // A page's first stop enabled after the page took the keyboard (criteria enabled once
    // their choices arrive) takes it, while the user has not moved it.
    void aFirstStopEnabledLaterTakesTheFocus()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new QWidget;
        column->addWidget(page);
        auto* inside = new QVBoxLayout(page);
        auto* date = new QLineEdit;
        date->setAccessibleName(QStringLiteral("Date"));
        auto* search = new QPushButton(QStringLiteral("Search"));
        inside->addWidget(date);
        inside->addWidget(search);
        date->setEnabled(false);
        activate(&window);
        keys::focusFirstStop(page);
        QCOMPARE(QApplication::focusWidget(), search);
        date->setEnabled(true);
        QTRY_COMPARE(QApplication::focusWidget(), date);
    }

    // A busy Search or Save is disabled while it runs: the focus stays on it, never on the
    // drop-down next to it, whose choice an arrow key would change meanwhile.
    void aBusyButtonKeepsTheFocus()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* campus = new FieldComboBox(QStringLiteral("Campus"));
        campus->addItems({QStringLiteral("Main Campus"), QStringLiteral("City Campus")});
        auto* search = new SearchButton(QStringLiteral("Search"), [] {});
        auto* after = new FieldComboBox(QStringLiteral("Class"));
        after->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        column->addWidget(campus);
        column->addWidget(search);
        column->addWidget(after);
        activate(&window);
        search->setFocus(Qt::TabFocusReason);

        search->setBusy(true);
        QVERIFY(!search->isEnabled());
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(campus->currentIndex(), 0);
        QCOMPARE(after->currentIndex(), 0);
        search->setBusy(false);
        QCOMPARE(QApplication::focusWidget(), search);
        // Tab goes on from there.
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // F6 goes between the parts of the window marked as such (the menu and the page), each time
    // to where the keyboard last stood in the part, and Shift+F6 back.
    void f6MovesBetweenTheMenuAndThePage()
    {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* menu = new QWidget;
        auto* menuColumn = new QVBoxLayout(menu);
        auto* dashboard = new QPushButton(QStringLiteral("Dashboard"));
        auto* students = new QPushButton(QStringLiteral("Students"));
        menuColumn->addWidget(dashboard);
        menuColumn->addWidget(students);
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        auto* name = new FieldLineEdit(QStringLiteral("Name"));
        auto* father = new FieldLineEdit(QStringLiteral("Father's Name"));
        pageColumn->addWidget(name);
        pageColumn->addWidget(father);
        row->addWidget(menu);
        row->addWidget(page);
        keys::markRegion(menu);
        keys::markRegion(page);
        activate(&window);

        students->setFocus(Qt::TabFocusReason);
        QTest::keyClick(students, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), father);
        QTest::keyClick(father, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), students);
        QTest::keyClick(students, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), father);
    }

    // A screen reader reads a drop-down by its label with its choice, and a required field as
    // required, not by a star.
    void fieldsAreReadWithTheirLabels()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* gender = new FieldComboBox(QStringLiteral("Gender *"));
        gender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
        auto* name = new FieldLineEdit(QStringLiteral("Student name *"));
        auto* remarks = new FieldLineEdit(QStringLiteral("Remarks"));
        column->addWidget(gender);
        column->addWidget(name);
        column->addWidget(remarks);
        activate(&window);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(gender);
        QCOMPARE(face->role(), QAccessible::ComboBox);
        // The choice is in the name too: on Linux the name is what the bus carries of it
        // (tst_host_accessibility_bus reads it there).
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Gender, required, Male"));
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("Male"));
        gender->setCurrentIndex(1);
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("Female"));
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Gender, required, Female"));
        // Its list is still there for the reader, and it opens by its action.
        QCOMPARE(face->childCount(), 1);
        QVERIFY(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(gender->view()->isVisible());
        QVERIFY(face->state().expanded);
        gender->hidePopup();

        QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name),
                 QStringLiteral("Student name, required"));
        QCOMPARE(QAccessible::queryAccessibleInterface(remarks)->text(QAccessible::Name), QStringLiteral("Remarks"));
    }

    // The date picker by keys alone: its arrows, month and year are named stops, the grid
    // tells the day in full, and a date of birth forty years back is a year typed away.
    void theDatePickerIsReachedAndReadByKeys()
    {
        CalendarDialog dialog(QDate(2026, 3, 16), earliestPastDate(), QDate(2026, 12, 31));
        dialog.open();
        activate(&dialog);
        QCalendarWidget* calendar = dialog.calendar();
        auto* grid = calendar->findChild<QAbstractItemView*>("qt_calendar_calendarview");
        QVERIFY(grid);
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), QStringLiteral("Days"));
        const QString today = QLocale().toString(QDate(2026, 3, 16), QStringLiteral("dddd d MMMM yyyy"));
        QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description), today);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 17));
        QVERIFY(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description).contains("17 March 2026"));
        // The day the keyboard is on is read in full, focused and chosen, as is every day shown,
        // those of the months around the one shown too.
        QAccessibleInterface* days = QAccessible::queryAccessibleInterface(grid);
        QAccessibleInterface* onDay = days->focusChild();
        QVERIFY(onDay);
        QCOMPARE(onDay->text(QAccessible::Name), QLocale().toString(QDate(2026, 3, 17), QStringLiteral("dddd d MMMM yyyy")));
        QVERIFY(onDay->state().focused && onDay->state().selected);
        QCOMPARE(onDay->role(), QAccessible::Cell);
        // The numbering Qt's focus events use: a header row and column before the cells.
        const QModelIndex current = grid->currentIndex();
        QCOMPARE(days->child((current.row() + 1) * (grid->model()->columnCount() + 1) + current.column() + 1), onDay);
        QAccessibleTableInterface* table = days->tableInterface();
        QVERIFY(table);
        QStringList shownDays;
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                shownDays << table->cellAt(row, column)->text(QAccessible::Name);
        for (const QDate day : {QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 5)})
            QVERIFY2(shownDays.contains(QLocale().toString(day, QStringLiteral("dddd d MMMM yyyy"))),
                     qPrintable(shownDays.join(", ")));

        // Every part Tab meets has a name; the year is among them.
        QStringList names;
        QToolButton* year = nullptr;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            const QString name = QAccessible::queryAccessibleInterface(at)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), at->metaObject()->className());
            names << name;
            if (at->objectName() == QLatin1String("qt_calendar_yearbutton"))
                year = static_cast<QToolButton*>(at);
            if (at == grid)
                break;
        }
        QVERIFY2(year, qPrintable(names.join(", ")));
        // The month and the year are read with what they show.
        const QString month = QStringLiteral("Month, ") + QLocale().standaloneMonthName(3);
        QVERIFY2(names.contains("Previous month") && names.contains("Next month") && names.contains(month)
                     && names.contains("Year, 2026"),
                 qPrintable(names.join(", ")));
        year->setFocus(Qt::TabFocusReason);
        QTest::keyClick(year, Qt::Key_Space);
        auto* box = calendar->findChild<QSpinBox*>("qt_calendar_yearedit");
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible() && box->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), QStringLiteral("Year"));
        box->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "1985");
        QCOMPARE(box->value(), 1985);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QTRY_COMPARE(calendar->selectedDate().year(), 1985);
        QCOMPARE(calendar->selectedDate().month(), 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(year)->text(QAccessible::Name), QStringLiteral("Year, 1985"));

        // A date typed on the days shows in a box that is read as an edit with what it holds.
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_2);
        QTest::keyClick(grid, Qt::Key_5);
        QAccessibleInterface* typed = nullptr;
        QTRY_VERIFY([&] {
            typed = nullptr;
            QAccessibleInterface* parts = QAccessible::queryAccessibleInterface(calendar);
            for (int i = 0; i < parts->childCount(); ++i)
                if (parts->child(i)->role() == QAccessible::EditableText && !parts->child(i)->state().invisible)
                    typed = parts->child(i);
            return typed != nullptr;
        }());
        QCOMPARE(typed->text(QAccessible::Name), QStringLiteral("Date typed"));
        // Its value is what the box shows.
        auto* shown = qobject_cast<QWidget*>(typed->object())->findChild<QLabel*>();
        QVERIFY(shown && !shown->text().isEmpty());
        QCOMPARE(typed->text(QAccessible::Value), shown->text());
        // Return takes the day typed, and the box goes.
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(calendar->selectedDate().day(), 25);
        QTRY_VERIFY([&] {
            QAccessibleInterface* parts = QAccessible::queryAccessibleInterface(calendar);
            for (int i = 0; i < parts->childCount(); ++i)
                if (parts->child(i)->role() == QAccessible::EditableText && !parts->child(i)->state().invisible)
                    return false;
            return true;
        }());
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
