// The small inputs of criteria and form cards, as a person picks in them.
#include "shared/admin_ui/fake_picker.h"
#include "support/test_theme.h"
#include "shared/admin_ui/small_inputs.h"
#include "core/http/errors.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;
using zorvane::testing::FakePicker;

// Drives drop-downs and date, time and month boxes with mouse clicks and key presses, and checks
// what they show and what they emit. For each test, init makes a fresh window, a fake picker and a
// fixed today; the test puts its input in the shared column, shows the window and only then sends
// events. Date and time tests answer through the fake picker, while two calendar tests uninstall
// it to work the real dialog. Tests with a _data partner run once per row of its table. FormSpan
// is declared to the meta-type system because one of those tables has it as a column.
Q_DECLARE_METATYPE(zorvane::FormSpan)

namespace {

// Picks as a person does: opens the list, clicks the middle of the row and waits until the list
// has closed, so a caller can check the result at once. It returns void because the QTest macros
// leave a failed check with a bare return.
void pickEntry(QComboBox* combo, int row)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex index = view->model()->index(row, 0);
    // Long lists scroll, and visualRect is in viewport coordinates: without this, the centre of a
    // row further down would lie outside the viewport and the click would miss it.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
}

// Reads the combo's items and not the open view, so rows that a search has hidden are listed as
// well, in their order and with duplicates kept.
QStringList entriesOf(const QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// Finds the button by its exact text among all descendants of the dialog, and gives null when
// there is none.
QPushButton* okButton(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("OK"))
            return button;
    return nullptr;
}

// The ids have gaps so that an id can't be mistaken for a row: row 2 holds id 9, and id 7 belongs
// to no entry.
const PickDropdown::Items kClasses{{3, "Class 1"}, {5, "Class 2"}, {9, "Class 3"}};

}  // namespace

// Keeps the window, its column and the fake picker as members, renewed around each test, so no
// test sees the widgets or answers of the one before.
class SmallInputsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePicker> picker;
    // Owns every input a test adds to the column; such inputs are made with new and never deleted
    // by the test.
    std::unique_ptr<QWidget> window;
    // Belongs to the window as its layout, so it is valid only from init until cleanup resets the
    // window.
    QVBoxLayout* column = nullptr;

    // Called before events are sent or sizes compared: until the window is exposed its inputs are
    // not visible and their layout is not settled.
    void showWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void init()
    {
        picker = FakePicker::install();
        // With today pinned to 18 March 2026, a box without a date opens its picker on a known
        // day, whatever the date of the machine.
        FieldClock::setToday([] { return QDate(2026, 3, 18); });
        window = std::make_unique<QWidget>();
        window->resize(1100, 600);
        column = new QVBoxLayout(window.get());
    }

    void cleanup()
    {
        // The inputs go first, while the picker and the clock are still in place. Only then is the
        // fake uninstalled and the clock given back, and the test's own hold on the picker is
        // dropped last. Tests that uninstalled the fake themselves pass through here too, so
        // uninstalling twice has to work.
        window.reset();
        DateTimePicker::install(nullptr);
        FieldClock::setToday({});
        picker.reset();
    }

    void pickDropdownShowsOnlyKnownValues()
    {
        auto* drop = new PickDropdown("Class", 220);
        drop->setItems(kClasses);
        drop->setValue(7);
        column->addWidget(drop);
        showWindow();
        // Id 7 is not among 3, 5 and 9, so there is no shown value and the text stays blank; the
        // field does not fall back to its first entry.
        QCOMPARE(drop->shownValue(), std::nullopt);
        QCOMPARE(drop->comboBox()->currentText(), QString());
        QCOMPARE(entriesOf(drop->comboBox()), (QStringList{"Class 1", "Class 2", "Class 3"}));

        QSignalSpy changed(drop, &PickDropdown::changed);
        pickEntry(drop->comboBox(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toLongLong(), 9);

        // A value set by the screen is shown without a signal: the count stays at the 1 that came
        // from the user's pick.
        drop->setValue(5);
        QCOMPARE(drop->comboBox()->currentText(), QStringLiteral("Class 2"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(drop->width(), 220);
    }

    // A drop-down filled from a read through the line under it: a failed read says which list
    // and why with "Try again" and leaves the drop-down empty; the list read again fills it
    // after the filter's "All", and what the user picked stays while it is still offered.
    void choicesFillThroughTheirFailureLine()
    {
        auto* drop = new PickDropdown("Ledger", 220);
        auto* line = new ChoiceFailure;
        column->addWidget(drop);
        column->addWidget(line);
        showWindow();
        // The read below captures these two by reference, so the test changes the server's answer
        // between reads without building a new read. They have to outlive each read, also the one
        // that "Try again" starts.
        ChoiceFailure::Choices answer;
        bool fails = true;
        const std::function<QCoro::Task<ChoiceFailure::Choices>()> read =
            [&answer, &fails]() -> QCoro::Task<ChoiceFailure::Choices> {
            if (fails)
                throw ApiException(QStringLiteral("Server unreachable."));
            co_return ChoiceFailure::Choices(answer);
        };
        const QString prefix = QStringLiteral("The ledgers could not be loaded. ");
        // The entry put before those that were read, under an id of its own, -1, which none of the
        // ledgers has.
        const ChoiceFailure::Choices all{{-1, QStringLiteral("All")}};

        // waitFor runs the event loop until the task ends; the result is false when the read
        // failed.
        QVERIFY(!QCoro::waitFor(line->fill(drop, read, prefix, all)));
        QVERIFY(line->failed());
        QCOMPARE(line->messageLabel()->text(), QString("The ledgers could not be loaded. Server unreachable."));
        // After a first read that fails not even "All" is offered, so the user can't take an empty
        // list for a complete one.
        QCOMPARE(drop->comboBox()->count(), 0);

        // "Try again" reads the same list again.
        fails = false;
        answer = {{4, "Cash"}, {7, "Bank"}};
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        // The click hands back no task to wait for, so the entries are polled until the second
        // read has filled them.
        QTRY_COMPARE(entriesOf(drop->comboBox()), (QStringList{"All", "Cash", "Bank"}));
        QVERIFY(!line->isVisible());

        // "All" is row 0 and "Cash" row 1, so row 2 is "Bank" with id 7.
        pickEntry(drop->comboBox(), 2);
        answer = {{9, "Petty Cash"}, {4, "Cash"}, {7, "Bank"}};
        QVERIFY(QCoro::waitFor(line->fill(drop, read, prefix, all)));
        QCOMPARE(entriesOf(drop->comboBox()), (QStringList{"All", "Petty Cash", "Cash", "Bank"}));
        // "Bank" has moved from row 2 to row 3, and the pick went with it: it is kept by id, not
        // by row.
        QCOMPARE(drop->shownValue(), std::optional<qint64>(7));
        // Gone from the list, the pick goes with it.
        answer = {{4, "Cash"}};
        QVERIFY(QCoro::waitFor(line->fill(drop, read, prefix, all)));
        // The read succeeded but no longer offers id 7. The field is left without a value rather
        // than moved to "All", which would widen the filter without the user asking.
        QCOMPARE(drop->shownValue(), std::nullopt);

        // A read that fails after the list had come keeps the choices shown.
        fails = true;
        QVERIFY(!QCoro::waitFor(line->fill(drop, read, prefix, all)));
        QCOMPARE(entriesOf(drop->comboBox()), (QStringList{"All", "Cash"}));
        QVERIFY(line->failed());

        // A drop-down of texts: each text its own value.
        auto* stops = new AppDropdown("Stops");
        column->addWidget(stops);
        QStringList texts{QStringLiteral("Gate 1"), QStringLiteral("Mall Road")};
        const std::function<QCoro::Task<QStringList>()> readTexts = [&texts]() -> QCoro::Task<QStringList> {
            co_return QStringList(texts);
        };
        auto* stopsLine = new ChoiceFailure;
        column->addWidget(stopsLine);
        QVERIFY(QCoro::waitFor(stopsLine->fill(stops, readTexts, prefix)));
        QCOMPARE(entriesOf(stops->comboBox()), texts);
        stops->setValue(QVariant(QStringLiteral("Mall Road")));
        texts = QStringList{QStringLiteral("Canal Bank"), QStringLiteral("Mall Road")};
        QVERIFY(QCoro::waitFor(stopsLine->fill(stops, readTexts, prefix)));
        // The pick is matched by its text here: "Mall Road" is in both lists and stays, although
        // "Gate 1" beside it gave way to "Canal Bank".
        QCOMPARE(stops->value(), std::optional<QVariant>(QStringLiteral("Mall Road")));
    }

    // A change of label, value or items starts the field afresh on the screen's value; the
    // same items again keep what the user picked. The screen's value set again shows that
    // value, also when the pick was never taken up (a load for it failed).
    void pickDropdownStartsAfresh_data()
    {
        // Each row starts from value 5 set by the screen and a pick of "Class 3" by the user. So
        // "Class 3" at the end means the pick was kept, and the text of another entry means the
        // field started afresh.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three items become five") << "five items" << "Class 2";
        // The ids and the number of entries stay the same and only the texts differ, so comparing
        // sizes or ids would not notice this change.
        QTest::newRow("same number of items") << "renamed items" << "Class B";
        // Id 5 is in both lists but names another entry in the new one, so the field has to show
        // "Sara".
        QTest::newRow("another campus's employees") << "other entries" << "Sara";
        QTest::newRow("the same items again") << "same items" << "Class 3";
        QTest::newRow("new label") << "label" << "Class 2";
        QTest::newRow("new value") << "value" << "Class 1";
        QTest::newRow("the same value again") << "same value" << "Class 2";
        // Items and value given together, as a form shows a field, act as the two one after the other.
        QTest::newRow("together: other items and value") << "choices five" << "Class 4";
        QTest::newRow("together: the same items, another value") << "choices value" << "Class 1";
        // Unlike the same items alone, this drops the pick: the items would keep "Class 3", but
        // the value 5 given with them brings back "Class 2".
        QTest::newRow("together: the same items and value") << "choices same" << "Class 2";
    }
    void pickDropdownStartsAfresh()
    {
        QFETCH(QString, change);
        QFETCH(QString, shown);
        auto* drop = new PickDropdown("Class", 220);
        drop->setItems(kClasses);
        drop->setValue(5);
        column->addWidget(drop);
        showWindow();
        pickEntry(drop->comboBox(), 2);  // the screen does not take the pick up
        QCOMPARE(drop->shownValue(), 9);

        // The row's name chooses the call. A name that matches none of the branches, as "value"
        // does, ends in the last one, which sets 3.
        if (change == "five items")
            drop->setItems({{3, "Class 1"}, {5, "Class 2"}, {9, "Class 3"}, {11, "Class 4"}, {12, "Class 5"}});
        else if (change == "renamed items")
            drop->setItems({{3, "Class A"}, {5, "Class B"}, {9, "Class C"}});
        else if (change == "other entries")
            drop->setItems({{4, "Ali"}, {5, "Sara"}, {8, "Omar"}});
        else if (change == "same items")
            drop->setItems(kClasses);
        else if (change == "label")
            drop->setLabel("Class *");
        else if (change == "same value")
            drop->setValue(5);
        else if (change == "choices five")
            drop->setChoices({{3, "Class 1"}, {5, "Class 2"}, {9, "Class 3"}, {11, "Class 4"}, {12, "Class 5"}}, 11);
        else if (change == "choices value")
            drop->setChoices(kClasses, 3);
        else if (change == "choices same")
            drop->setChoices(kClasses, 5);
        else
            drop->setValue(3);
        QCOMPARE(drop->comboBox()->currentText(), shown);
    }

    // A list of thousands is searched by typing in it once open: the choices holding the
    // typed text (any case) stay, the first current; Backspace widens the search again; Enter
    // picks the current one; closing the list forgets the search.
    void typingSearchesALongList()
    {
        // Teacher i stands in row i with id 100 + i, so the teachers fill rows 0 to 2999. The two
        // entries added after them are rows 3000 and 3001, which makes 3002 in all.
        PickDropdown::Items staff;
        for (int i = 0; i < 3000; ++i)
            staff.append({100 + i, QStringLiteral("Teacher %1").arg(i)});
        staff.append({7, "Sara Ahmed"});
        staff.append({8, "Ahmed Raza"});
        auto* drop = new PickDropdown("Staff Name", 260);
        drop->setItems(staff);
        drop->setValue(100);
        column->addWidget(drop);
        showWindow();
        FieldComboBox* combo = drop->comboBox();
        QSignalSpy changed(drop, &PickDropdown::changed);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        auto* view = qobject_cast<QListView*>(combo->view());
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        // A search hides rows in the view and leaves the combo's items alone, so the rows on
        // screen are those not hidden, and row numbers stay the same during a search.
        const auto shownRows = [&] {
            QStringList rows;
            for (int row = 0; row < combo->count(); ++row)
                if (!view->isRowHidden(row))
                    rows << combo->itemText(row);
            return rows;
        };

        // The keys go to the open list, not to the search box, which only shows what has been
        // typed so far.
        QTest::keyClicks(view, "ahMED");
        QCOMPARE(shownRows(), (QStringList{"Sara Ahmed", "Ahmed Raza"}));
        auto* search = view->window()->findChild<QLineEdit*>("choiceSearch");
        QVERIFY(search);
        QVERIFY(search->isVisible());
        QCOMPARE(search->text(), QStringLiteral("ahMED"));
        // The first match becomes the current row under its number in the whole list: "Sara Ahmed"
        // is row 3000.
        QCOMPARE(view->currentIndex().row(), 3000);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 3001);

        // Nothing matches: Enter picks nothing and the list stays open.
        QTest::keyClick(view, Qt::Key_Z);
        // The search is now "ahMEDz", which no entry holds.
        QCOMPARE(shownRows(), QStringList());
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(view->isVisible());
        QCOMPARE(changed.count(), 0);
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(shownRows().size(), 2);

        // One Backspace has already taken the z away; these five remove "ahMED". With the text
        // empty, the search box hides and all rows are back.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(view, Qt::Key_Backspace);
        QVERIFY(!search->isVisible());
        QCOMPARE(shownRows().size(), 3002);
        // Matches in the middle of "Teacher 2999", so a search need not start at the beginning of
        // an entry, and the space counts as part of the text.
        QTest::keyClicks(view, "her 2999");
        QCOMPARE(shownRows(), QStringList{"Teacher 2999"});
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
        // Counts the whole test so far, so it also shows that moving through the matches emitted
        // nothing. The id is 100 + 2999 = 3099.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toLongLong(), 3099);
        QCOMPARE(combo->currentText(), QStringLiteral("Teacher 2999"));

        // Open again: every choice is there, no search shown.
        combo->showPopup();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(shownRows().size(), 3002);
        QVERIFY(!search->isVisible());
        // Escape closes the list without a pick, so the text stays as it was.
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("Teacher 2999"));
    }

    // Filling, moving and restyling a field of thousands of choices measures at most a few of
    // them (its font, its floating label, a new parent): the choices are laid out as one
    // height, and measured when the list opens.
    void aLongListIsNotMeasuredChoiceByChoice()
    {
        // Counts how often the view asks for the size of an entry and passes the question on, so
        // the layout is the usual one. The counter is mutable because sizeHint is const.
        struct Counting : QStyledItemDelegate {
            mutable int measured = 0;
            QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
            {
                ++measured;
                return QStyledItemDelegate::sizeHint(option, index);
            }
        };
        auto* drop = new PickDropdown("Books", 300);
        auto* counting = new Counting;
        // The combo does not take ownership of a delegate, so the field is made its parent. It is
        // installed before the items are, so that measuring done while filling is counted too.
        counting->setParent(drop);
        drop->comboBox()->setItemDelegate(counting);
        PickDropdown::Items copies;
        for (int i = 0; i < 3000; ++i)
            copies.append({i + 1, QStringLiteral("Copy %1 (Shelf %2)").arg(i).arg(i % 40)});
        drop->setItems(copies);
        auto* row = new QWidget;
        column->addWidget(row);
        showWindow();
        drop->setParent(row);
        // Giving a widget a new parent hides it, so it has to be shown again for the steps below
        // to act on a visible field.
        drop->show();
        drop->setValue(1500);
        QFont font = drop->comboBox()->font();
        font.setPointSize(font.pointSize() + 2);
        drop->comboBox()->setFont(font);
        drop->comboBox()->setFocus();
        QApplication::processEvents();
        // Far below the 3000 entries: a field that measured each choice even once would exceed it
        // at the first fill.
        QVERIFY2(counting->measured < 20, qPrintable(QString::number(counting->measured)));
        drop->comboBox()->showPopup();
        QTRY_VERIFY(drop->comboBox()->view()->isVisible());
        // The counter is not reset, so the limit covers opening the list together with everything
        // before it.
        QVERIFY2(counting->measured < 200, qPrintable(QString::number(counting->measured)));
        drop->comboBox()->hidePopup();
    }

    // The span of a drop-down follows its width: 220 gives Normal, 320 Wide and 480 Full. Date,
    // time and month boxes are Full.
    void spansInAFormGrid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FormSpan>("span");
        QTest::newRow("drop-down 220") << "pick220" << FormSpan::Normal;
        QTest::newRow("drop-down 320") << "pick320" << FormSpan::Wide;
        QTest::newRow("drop-down 480") << "pick480" << FormSpan::Full;
        QTest::newRow("date box") << "date" << FormSpan::Full;
        QTest::newRow("time box") << "time" << FormSpan::Full;
        QTest::newRow("month box") << "month" << FormSpan::Full;
    }
    void spansInAFormGrid()
    {
        QFETCH(QString, kind);
        QFETCH(FormSpan, span);
        std::unique_ptr<QWidget> input;
        // The width is the part of the kind after "pick": "pick320" gives 320.
        if (kind.startsWith("pick"))
            input = std::make_unique<PickDropdown>("Class", kind.mid(4).toInt());
        else if (kind == "date")
            input = std::make_unique<DateBox>("Due date");
        else if (kind == "time")
            input = std::make_unique<TimeBox>();
        else
            input = std::make_unique<MonthBox>("Month:");
        QCOMPARE(FormGrid::spanOf(input.get()), span);
    }

    // In a grid a date box takes the row and its field box stretches; outside it keeps 200.
    void dateBoxStretchesOnlyInAGrid()
    {
        auto* host = new QWidget;
        auto* grid = new FormGrid(host);
        auto* inGrid = new DateBox("Due date");
        grid->addWidget(inGrid);
        auto* outside = new DateBox("Fine date");
        column->addWidget(host);
        column->addWidget(outside);
        column->addStretch(1);
        // A local of the test, so it is gone before cleanup deletes the window it was given.
        WindowWidthTracker tracker(window.get());
        showWindow();
        QTRY_COMPARE(inGrid->fieldBox()->width(), host->width());
        QCOMPARE(outside->fieldBox()->width(), 200);
    }

    void dateBoxPicksADay()
    {
        auto* due = new DateBox("Due date");
        column->addWidget(due);
        showWindow();
        QSignalSpy changed(due, &DateBox::changed);
        QCOMPARE(due->box()->text(), QString());
        QVERIFY(!due->box()->isFloating());

        QTest::mouseClick(due->box(), Qt::LeftButton);
        QCOMPARE(picker->dateOpened, 1);
        // The box has no date yet, so the picker starts on the pinned today; 2000 to 2100 is the
        // range of a box that was given no limits.
        QCOMPARE(picker->initial, QDate(2026, 3, 18));
        QCOMPARE(picker->first, QDate(2000, 1, 1));
        QCOMPARE(picker->last, QDate(2100, 1, 1));
        picker->answerDate(QDate(2026, 4, 5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(due->box()->text(), QStringLiteral("05/04/2026"));
        QVERIFY(due->box()->isFloating());

        // Dismissing changes nothing; the icon opens it too.
        QTest::mouseClick(due->box()->trailingButton(), Qt::LeftButton);
        QCOMPARE(picker->dateOpened, 2);
        QCOMPARE(picker->initial, QDate(2026, 4, 5));
        // A null date is how the picker reports that it was dismissed; the box must not take it as
        // clearing the value.
        picker->answerDate(QDate());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(due->value(), QDate(2026, 4, 5));
    }

    // Opening the calendar never changes a stored date: a day outside the box's range is shown
    // in the calendar and OK sends it back as it was; a box of past dates reaches back to 1900.
    void calendarKeepsAStoredDate_data()
    {
        // The stored dates lie inside as well as outside the allowed range. For example, 1985 is
        // before the box's own first day in 2000 but within a range from 1900, and 31 December
        // 1899 misses that range by one day.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("first");  // null: the box's own
        QTest::addColumn<QDate>("last");   // null: the box's own
        QTest::addColumn<QDate>("stored");
        QTest::newRow("date box, born 1985") << "box" << QDate() << QDate() << QDate(1985, 6, 15);
        QTest::newRow("date box of past dates, born 1985") << "box" << earliestPastDate() << QDate() << QDate(1985, 6, 15);
        QTest::newRow("date box, stored after its last date")
            << "box" << QDate() << QDate(2026, 3, 18) << QDate(2026, 4, 2);
        QTest::newRow("date box, 1899 before past dates") << "box" << earliestPastDate() << QDate() << QDate(1899, 12, 31);
        QTest::newRow("date field from 1950, born 1945") << "field" << QDate(1950, 1, 1) << QDate() << QDate(1945, 2, 1);
        QTest::newRow("date field of birth, born 1985")
            << "field" << earliestPastDate() << QDate(2026, 3, 18) << QDate(1985, 6, 15);
    }
    void calendarKeepsAStoredDate()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, stored);
        // Takes the fake from init out again, so that a click opens the real CalendarDialog.
        DateTimePicker::install(nullptr);
        QWidget* input = nullptr;
        FieldLineEdit* box = nullptr;
        // Made inside the branches because the two kinds of input have different classes and
        // signals; from there on both go through the same steps.
        std::unique_ptr<QSignalSpy> changed;
        if (kind == "box") {
            auto* date = new DateBox("Date of Birth *");
            date->setFirstDate(first);
            date->setLastDate(last);
            date->setValue(stored);
            input = date;
            box = date->box();
            changed = std::make_unique<QSignalSpy>(date, &DateBox::changed);
        } else {
            auto* date = new AppDateField("Date of birth *", first, last);
            date->setValue(stored);
            input = date;
            box = date->box();
            changed = std::make_unique<QSignalSpy>(date, &AppDateField::changed);
        }
        column->addWidget(input);
        showWindow();
        const QString shown = box->text();
        QVERIFY(shown.contains(QString::number(stored.year())));

        // Cancel, then OK without touching the calendar.
        for (const bool confirm : {false, true}) {
            QTest::mouseClick(box, Qt::LeftButton);
            CalendarDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = window->findChild<CalendarDialog*>()) && dialog->isVisible());
            // QCalendarWidget moves a selected date into its minimum and maximum, so the dialog
            // has to widen its range for a stored day outside it. Otherwise OK would send back the
            // nearest allowed day.
            QCOMPARE(dialog->calendar()->selectedDate(), stored);
            QCOMPARE(dialog->selectedDate(), stored);
            // Making room for the stored day must not cut off earlier days that are allowed. With
            // a first date of 1950 and 1945 stored there is nothing to compare, so that row skips
            // this check.
            if (first.isValid() && first < stored)
                QVERIFY(dialog->calendar()->minimumDate() <= first);
            if (confirm)
                QTest::mouseClick(okButton(dialog), Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
            // Waits until the dialog is deleted and not just hidden, since the next pass looks for
            // a dialog by type and could find this one.
            QTRY_VERIFY(!window->findChild<CalendarDialog*>());
        }
        // One signal over both passes: Escape sends none, and OK sends the stored date unchanged.
        QCOMPARE(changed->count(), 1);
        QCOMPARE(changed->first().first().toDate(), stored);
        QCOMPARE(box->text(), shown);
    }

    // A box of past dates lets the user pick a day long before 2000.
    void pastDatesReachBackTo1900()
    {
        DateTimePicker::install(nullptr);
        auto* dob = new DateBox("Date of Birth *");
        dob->setFirstDate(earliestPastDate());
        dob->setValue(QDate(1985, 6, 15));
        column->addWidget(dob);
        showWindow();
        QSignalSpy changed(dob, &DateBox::changed);
        QTest::mouseClick(dob->box(), Qt::LeftButton);
        CalendarDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<CalendarDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(1900, 1, 1));
        // Chosen on the calendar directly, which saves paging back through more than eighty years
        // of months.
        dialog->calendar()->setSelectedDate(QDate(1901, 2, 3));
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dob->value(), QDate(1901, 2, 3));
        QCOMPARE(dob->box()->text(), QStringLiteral("03/02/1901"));
    }

    void dateBoxEndsAtItsLastDate()
    {
        auto* received = new DateBox("Date");
        received->setLastDate(QDate(2026, 3, 18));
        column->addWidget(received);
        showWindow();
        // Return on the box opens the picker as a click does, so it can be reached from the
        // keyboard.
        QTest::keyClick(received->box(), Qt::Key_Return);
        QCOMPARE(picker->dateOpened, 1);
        QCOMPARE(picker->last, QDate(2026, 3, 18));
    }

    void timeBoxPicksATime()
    {
        auto* time = new TimeBox(QTime(9, 30));
        column->addWidget(time);
        column->addStretch(1);
        showWindow();
        QCOMPARE(time->box()->label(), QStringLiteral("Time"));
        // The text follows the short time format of the locale, so the expected text is built the
        // same way and the test passes under other locales.
        QCOMPARE(time->box()->text(), QLocale().toString(QTime(9, 30), QLocale::ShortFormat));
        QCOMPARE(time->box()->width(), 140);
        QSignalSpy changed(time, &TimeBox::changed);
        QTest::mouseClick(time->box(), Qt::LeftButton);
        QCOMPARE(picker->timeOpened, 1);
        QCOMPARE(picker->initialTime, QTime(9, 30));
        // As with dates, a null time means dismissed: no signal, and the next click opens the
        // picker again.
        picker->answerTime(QTime());
        QCOMPARE(changed.count(), 0);
        QTest::mouseClick(time->box(), Qt::LeftButton);
        picker->answerTime(QTime(14, 5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(time->value(), QTime(14, 5));
    }

    void aTimeBoxTakesItsLabelAndWidth_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("width");
        QTest::newRow("narrow") << "First Period Start *" << 170.0;
        QTest::newRow("wide") << "Opens at" << 260.0;
    }
    void aTimeBoxTakesItsLabelAndWidth()
    {
        QFETCH(QString, label);
        QFETCH(double, width);
        auto* time = new TimeBox(label, width, QTime(7, 5));
        column->addWidget(time);
        column->addStretch(1);
        showWindow();
        QCOMPARE(time->box()->label(), label);
        // A required field is read as required, not by its star.
        const QString name = label.endsWith(QStringLiteral(" *")) ? label.chopped(2) + QStringLiteral(", required") : label;
        // For "First Period Start *" the last two characters are cut off and the name read out is
        // "First Period Start, required"; "Opens at" has no star and is read as it stands.
        QCOMPARE(time->box()->accessibleName(), name);
        QCOMPARE(time->box()->width(), int(width));
        QCOMPARE(time->value(), QTime(7, 5));
        QTest::mouseClick(time->box(), Qt::LeftButton);
        QCOMPARE(picker->initialTime, QTime(7, 5));
    }

    void monthBoxOffersNineYears()
    {
        // Six years back and two ahead of the given year: 2026 offers 2020 to 2028.
        QCOMPARE(MonthBox::offeredYears(2026), (QList<int>{2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028}));
        auto* month = new MonthBox("Month:", QDate(2026, 3, 12));
        column->addWidget(month);
        showWindow();
        QCOMPARE(entriesOf(month->yearBox()),
                 (QStringList{"2020", "2021", "2022", "2023", "2024", "2025", "2026", "2027", "2028"}));
        QCOMPARE(entriesOf(month->monthBox()), MonthBox::monthNames());
        QCOMPARE(month->monthBox()->currentText(), QStringLiteral("March"));
        QCOMPARE(month->yearBox()->currentText(), QStringLiteral("2026"));
        QCOMPARE(month->monthBox()->label(), QStringLiteral("Month:"));
        QCOMPARE(month->yearBox()->label(), QStringLiteral("Year"));
    }

    // Rows count from 0, so row 4 of the years is 2020 + 4 = 2024 and row 10 of the months is
    // November. The part not picked stays, and the day 12 the box was given becomes 1.
    void monthBoxReportsTheFirstDay_data()
    {
        QTest::addColumn<bool>("year");
        QTest::addColumn<int>("row");
        QTest::addColumn<QDate>("reported");
        QTest::newRow("year 2024") << true << 4 << QDate(2024, 3, 1);
        QTest::newRow("November") << false << 10 << QDate(2026, 11, 1);
        QTest::newRow("January") << false << 0 << QDate(2026, 1, 1);
    }
    void monthBoxReportsTheFirstDay()
    {
        QFETCH(bool, year);
        QFETCH(int, row);
        QFETCH(QDate, reported);
        auto* month = new MonthBox("Month:", QDate(2026, 3, 12));
        column->addWidget(month);
        showWindow();
        QSignalSpy changed(month, &MonthBox::changed);
        pickEntry(year ? month->yearBox() : month->monthBox(), row);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDate(), reported);
    }

    void monthBoxKeepsAnOldYearShown()
    {
        auto* month = new MonthBox("Month:", QDate(2015, 8, 1));
        column->addWidget(month);
        showWindow();
        QCOMPARE(month->yearBox()->currentText(), QStringLiteral("2015"));
        // 2015 lies outside the nine years on offer and is put in front of them, which makes 10.
        // The nine are not counted from the shown year, or the list would begin at 2009.
        QCOMPARE(month->yearBox()->itemText(0), QStringLiteral("2015"));
        QCOMPARE(month->yearBox()->count(), 10);
    }

    void monthBoxWrapsWhenNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide") << 600 << true;
        QTest::newRow("narrow") << 200 << false;
    }
    void monthBoxWrapsWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        auto* month = new MonthBox("Month:", QDate(2026, 3, 1));
        // Fixed, because the column would otherwise stretch the box to the window. Both fields
        // need 150 + 8 + 110 = 268, which fits in 600 but not in 200.
        month->setFixedWidth(width);
        column->addWidget(month);
        column->addStretch(1);
        showWindow();
        QWidget* monthField = month->monthBox()->parentWidget();
        QWidget* yearField = month->yearBox()->parentWidget();
        // Polled until the layout has settled; the positions below depend on it and are then
        // compared at once.
        QTRY_COMPARE(monthField->width(), 150);
        QCOMPARE(yearField->width(), 110);
        if (oneLine) {
            QCOMPARE(yearField->y(), monthField->y());
            QCOMPARE(yearField->x(), 150 + 8);
        } else {
            // On a second line the year starts at the left edge, with the same gap of 8 below the
            // month as it has beside it on one line.
            QCOMPARE(yearField->x(), 0);
            QCOMPARE(yearField->y(), monthField->height() + 8);
        }
    }
};

// Makes the main function with its QApplication and runs the private slots as tests. The moc file
// is included after it because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(SmallInputsTest)
#include "tst_small_inputs.moc"
