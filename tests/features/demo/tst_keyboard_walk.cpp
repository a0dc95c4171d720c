// The demo school as a keyboard and screen reader user meets it: every page of the menu is
// walked with Tab and Shift+Tab, and read through the accessibility tree; lists are entered
// once and left, their rows are opened and deleted by keys, and the controls inside rows are
// reached in order.
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "support/demo_session.h"
#include "support/tab_walk.h"
#include "support/test_theme.h"
#include "theme/keyboard.h"

#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

// The menu's pages are walked in this many groups (everyPageIsWalkedRoundByTab).
constexpr int kPageGroups = 4;

// The shown wide tables of a screen, in reading order.
QList<tables::CellTableView*> shownTables(QWidget* screen)
{
    QList<tables::CellTableView*> shown;
    for (auto* table : screen->findChildren<tables::CellTableView*>())
        if (table->isVisible())
            shown << table;
    std::sort(shown.begin(), shown.end(), [screen](QWidget* a, QWidget* b) {
        return a->mapTo(screen, QPoint(0, 0)).y() < b->mapTo(screen, QPoint(0, 0)).y();
    });
    return shown;
}

bool within(const QWidget* area, const QWidget* widget) { return widget && (widget == area || area->isAncestorOf(widget)); }

// Presses Tab from the first stop of the page until the focus is on `target`; false when
// a whole round of the window never reaches it.
bool tabTo(QWidget* page, QWidget* target)
{
    QWidget* first = firstStopIn(page);
    if (!first)
        return false;
    first->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(first->window()))
        return false;
    first->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 2000 && QApplication::focusWidget(); ++press) {
        if (QApplication::focusWidget() == target)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            return false;
    }
    return false;
}

// Lets a dialog that was just closed finish: its answer reaches the waiting action in the
// event loop's next turn.
void finishClosing()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// The dialog shown, as a window of its own or over the window (a question).
QDialog* openDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            return dialog;
        for (auto* dialog : window->findChildren<QDialog*>())
            if (dialog->isVisible())
                return dialog;
    }
    return nullptr;
}

}  // namespace

class KeyboardWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;

    // The session of the row before, put back, where its window has this size; a new one
    // signed in otherwise, or when the row is about the sign-in itself (`fresh`).
    void startSession(QSize size, bool fresh = false)
    {
        if (fresh)
            session.reset();
        QVERIFY(DemoSession::keptFor(session, size));
    }

private slots:
    void initTestCase() { installTestTheme(); }
    void cleanupTestCase() { session.reset(); }
    void cleanup() { DemoSession::endRow(session); }

    // Every page of the menu, wide and narrow: Tab and Shift+Tab go round the whole window and
    // come back, every stop has a name, every shown and enabled control inside the page is
    // reached.
    // The menu's pages in kPageGroups groups (every kPageGroups-th page of the menu from the
    // group's own on), each walked in a session of its own, so that the groups can run side by
    // side; together they walk every page of the menu.
    void everyPageIsWalkedRoundByTab_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("group");
        const struct {
            const char* name;
            QSize window;
            bool backwards;
        } walks[] = {{"wide, Tab", {1440, 900}, false}, {"wide, Shift+Tab", {1440, 900}, true}, {"narrow, Tab", {600, 900}, false}};
        for (const auto& walk : walks)
            for (int group = 0; group < kPageGroups; ++group)
                QTest::addRow("%s, pages %d of %d", walk.name, group + 1, kPageGroups) << walk.window << walk.backwards << group;
    }
    void everyPageIsWalkedRoundByTab()
    {
        QFETCH(QSize, window);
        QFETCH(bool, backwards);
        QFETCH(int, group);
        startSession(window);
        const QStringList only = qEnvironmentVariable("ZORVANE_WALK_ONLY").split(',', Qt::SkipEmptyParts);
        QStringList failures;
        const QList<QString> paths = session->menuPaths();
        QVERIFY(paths.size() > group);
        for (qsizetype at = group; at < paths.size(); at += kPageGroups) {
            const QString& path = paths.at(at);
            if (!only.isEmpty() && !only.contains(path))
                continue;
            if (!session->open(path)) {
                failures << path + ": still loading";
                continue;
            }
            QWidget* page = session->screen();
            TabWalk walk = walkTabs(firstStopIn(page), backwards);
            if (!walk.problemsWithin(page).isEmpty() && session->settle())  // the page changed as it was walked
                walk = walkTabs(firstStopIn(page), backwards);
            QStringList problems = walk.problemsWithin(page);
            if (walk.stops.isEmpty())
                problems << "no Tab stop on the page";
            if (!problems.isEmpty())
                failures << path + ":\n    " + problems.join("\n    ");
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
    }

    // Once signed in, the keyboard starts on the first stop of the window's reading order, a
    // named control, not on the frame around the page; the next Tab goes on from there.
    void signingInLeavesTheFocusOnTheFirstStop_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1440, 900);
        QTest::newRow("narrow") << QSize(600, 900);
    }
    void signingInLeavesTheFocusOnTheFirstStop()
    {
        QFETCH(QSize, window);
        startSession(window, true);
        QVERIFY(session->settle());
        QWidget* first = nullptr;
        for (QWidget* stop : keys::readingOrder(session->shell()))
            if (stop->isVisible() && stop->isEnabled()) {
                first = stop;
                break;
            }
        QVERIFY(first);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QVERIFY2(isControl(first), qPrintable(describe(first)));
        QVERIFY2(!accessibleNameOf(first).isEmpty(), qPrintable(describe(first)));
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), first);
    }

    // A page opened from the menu starts on its first stop in reading order once it is built,
    // also when its first controls (criteria, a form's fields) come or are enabled after the
    // page took the keyboard: the named pages start there, and so does every page of the menu.
    void aPageOpenedFromTheMenuStartsOnItsFirstStop_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("first");  // the name read on it
        QTest::newRow("Attendance by Class") << "/attendance/by-class" << "Campus";
        QTest::newRow("Bulk Result Entry") << "/results/bulk" << "Campus";
        QTest::newRow("Fee Types") << "/fees/types" << "Sort order:";
        QTest::newRow("Income Map") << "/reports/view?key=AdminReports%2FIncomeMap" << "Campus";
        QTest::newRow("New Admission") << "/students/new" << "Student Information";
        QTest::newRow("Classes") << "/classes" << "New";
        QTest::newRow("Salary Payment") << "/hr/payment" << "Campus";
    }
    void aPageOpenedFromTheMenuStartsOnItsFirstStop()
    {
        QFETCH(QString, path);
        QFETCH(QString, first);
        startSession({1440, 900});
        QVERIFY(session->settle());
        // As from the menu: the keyboard is on the menu when the page opens.
        QWidget* window = session->root.get();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* menuStop = firstStopIn(window);
        QVERIFY(menuStop && !within(session->screen(), menuStop));
        menuStop->setFocus(Qt::TabFocusReason);
        QVERIFY(session->open(path));
        QTRY_VERIFY2(accessibleNameOf(QApplication::focusWidget()).startsWith(first),
                     qPrintable(describe(QApplication::focusWidget())));
        QWidget* page = session->screen();
        QVERIFY(within(page, QApplication::focusWidget()));
    }
    // Every table a page shows once loaded is reached by Tab: the table itself, or the first
    // control standing in it.
    void everyTableShownIsReachedByTab_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fee slips") << "/fees/slips";
        QTest::newRow("advance fee") << "/fees/advance";
    }
    void everyTableShownIsReachedByTab()
    {
        QFETCH(QString, path);
        startSession({1440, 900});
        QVERIFY(session->open(path));
        QWidget* page = session->screen();
        const QList<tables::CellTableView*> tables = shownTables(page);
        QVERIFY(!tables.isEmpty());
        for (tables::CellTableView* table : tables) {
            QWidget* target = table->focusPolicy() & Qt::TabFocus ? static_cast<QWidget*>(table) : nullptr;
            if (!target)
                for (QWidget* stop : keys::readingOrder(page))
                    if (table->isAncestorOf(stop)) {
                        target = stop;
                        break;
                    }
            QVERIFY2(target && tabTo(page, target), qPrintable(describe(table)));
        }
    }

    // On a phone-wide window the lists are cards: Tab goes from the cards to the current card's
    // pen and bin, named buttons a screen reader presses, and on out of the list; Return and
    // Delete on the cards act on the current card.
    void cardIconsAreKeys_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fee types") << "/fees/types";
        QTest::newRow("designations") << "/hr/designation";
    }
    void cardIconsAreKeys()
    {
        QFETCH(QString, path);
        startSession({600, 900});
        QVERIFY(session->open(path));
        QWidget* page = session->screen();
        tables::CardListView* cards = nullptr;
        for (auto* candidate : page->findChildren<tables::CardListView*>())
            if (candidate->isVisible() && candidate->model()->rowCount() > 1)
                cards = candidate;
        QVERIFY(cards);
        QVERIFY(tabTo(page, cards));
        QVERIFY(!accessibleNameOf(cards).isEmpty());
        QTest::keyClick(cards, Qt::Key_Down);
        QCOMPARE(cards->currentIndex().row(), 1);

        QStringList names;
        int presses = 0;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++presses;
            if (within(cards->viewport(), QApplication::focusWidget()))
                names << accessibleNameOf(QApplication::focusWidget());
        } while (within(cards->viewport(), QApplication::focusWidget()) && presses < 10);
        QVERIFY2(!within(cards, QApplication::focusWidget()), qPrintable(describe(QApplication::focusWidget())));
        QCOMPARE(names.size(), 2);
        // Each read with the card's record ("Delete, Tuition Fee").
        QVERIFY2(names[0].startsWith("Edit") && names[1].startsWith("Delete, ") && names[1].size() > 8,
                 qPrintable(names.join(", ")));
        for (QToolButton* button : cards->rowActionButtons())
            if (button->isVisible())
                QVERIFY(cards->cardRect(1).contains(button->geometry()));

        // Return opens the current card's record.
        cards->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cards, Qt::Key_Return);
        const QString record = qobject_cast<tables::CellTableModel*>(cards->model())->tableData().cell(1, 0).text;
        auto formHolding = [page, &record]() -> QLineEdit* {
            for (auto* field : page->findChildren<QLineEdit*>())
                if (field->isVisible() && !record.isEmpty() && field->text() == record)
                    return field;
            return nullptr;
        };
        QTRY_VERIFY(openDialog() || formHolding());
        if (QDialog* dialog = openDialog()) {
            QVERIFY(!qobject_cast<ConfirmPrompt*>(dialog));
            dialog->reject();
            QTRY_VERIFY(!openDialog());
            finishClosing();
        }

        // The bin, pressed through the accessibility tree, asks first.
        QToolButton* bin = nullptr;
        for (QToolButton* button : cards->rowActionButtons())
            if (button->isVisible() && accessibleNameOf(button).startsWith("Delete, "))
                bin = button;
        QVERIFY(bin);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bin);
        QCOMPARE(face->role(), QAccessible::Button);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(qobject_cast<ConfirmPrompt*>(openDialog()));
    }

    // The menu, the page and the dashboard scroll; none of their scroll areas is a stop.
    void scrollAreasTakeNoFocus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dashboard") << "/";
        QTest::newRow("fee types") << "/fees/types";
    }
    void scrollAreasTakeNoFocus()
    {
        QFETCH(QString, path);
        startSession({1440, 900});
        QVERIFY(session->open(path));
        QStringList focusable;
        for (auto* area : session->root->findChildren<QScrollArea*>())
            if (area->isVisible() && area->focusPolicy() != Qt::NoFocus)
                focusable << describe(area);
        QVERIFY2(focusable.isEmpty(), qPrintable(focusable.join('\n')));
    }

    // A list is one stop: Tab enters it, the next Tab leaves it for what follows (its own row
    // buttons aside), Shift+Tab comes back; the arrows move the current row inside.
    void tabEntersAListOnceAndLeaves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fee types") << "/fees/types";
        QTest::newRow("designations") << "/hr/designation";
        QTest::newRow("campuses") << "/settings/campuses";
        // Decisions and amounts drawn in their rows: the current row's buttons, or none.
        QTest::newRow("approve application") << "/settings/approve-app";
        QTest::newRow("new salary package") << "/hr/packages/new";
        QTest::newRow("student applications") << "/students/applications";
    }
    void tabEntersAListOnceAndLeaves()
    {
        QFETCH(QString, path);
        startSession({1440, 900});
        QVERIFY(session->open(path));
        QWidget* page = session->screen();
        const auto tables = shownTables(page);
        QVERIFY(!tables.isEmpty());
        tables::CellTableView* table = tables.first();
        QVERIFY(table->model()->rowCount() > 1);
        QVERIFY(tabTo(page, table));
        QVERIFY(!accessibleNameOf(table).isEmpty());

        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), table);
        QCOMPARE(table->currentIndex().row(), 1);

        // Past the current row's buttons, the next Tab is outside the list.
        int presses = 0;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++presses;
        } while (within(table->viewport(), QApplication::focusWidget()) && presses < 10);
        QWidget* after = QApplication::focusWidget();
        QVERIFY2(!within(table, after), qPrintable(describe(after)));
        QVERIFY(presses <= 1 + int(table->rowActionButtons().size()));

        // Shift+Tab goes back through the same stops to the list.
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), table);
    }

    // On the screens that draw a pen and a bin in each row: Return (or F2) opens the current
    // row as the pen does (its edit dialog walked round by Tab, every stop named), Delete asks
    // to delete it as the bin does, and the icons are named buttons a screen reader can press.
    void rowIconsAreKeys_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fee types") << "/fees/types";
        QTest::newRow("fee groups") << "/fees/groups";
        QTest::newRow("payment methods") << "/fees/payment-methods";
        QTest::newRow("designations") << "/hr/designation";
        QTest::newRow("pay heads") << "/hr/payheads";
        QTest::newRow("users") << "/users";
    }
    void rowIconsAreKeys()
    {
        QFETCH(QString, path);
        startSession({1440, 900});
        QVERIFY(session->open(path));
        QWidget* page = session->screen();
        const auto tables = shownTables(page);
        QVERIFY(!tables.isEmpty());
        tables::CellTableView* table = tables.first();
        QVERIFY(tabTo(page, table));
        // Down to the first row that has both icons (some records cannot be changed).
        const auto& data = qobject_cast<tables::CellTableModel*>(table->model())->tableData();
        auto hasBoth = [&data](int row) {
            bool pen = false;
            bool bin = false;
            for (int column = 0; column < int(data.columns.size()); ++column)
                for (const CellAction& action : data.cell(row, column).actions) {
                    pen = pen || isEditAction(action);
                    bin = bin || isDeleteAction(action);
                }
            return pen && bin;
        };
        while (!hasBoth(table->currentIndex().row()) && table->currentIndex().row() + 1 < int(data.rows.size()))
            QTest::keyClick(table, Qt::Key_Down);
        QVERIFY(hasBoth(table->currentIndex().row()));

        // The pen opens the record in a dialog, or in the page's own form above the list.
        const QString record = data.cell(table->currentIndex().row(), 0).text;
        auto formHolding = [page, &record]() -> QLineEdit* {
            for (auto* field : page->findChildren<QLineEdit*>())
                if (field->isVisible() && !record.isEmpty() && field->text() == record)
                    return field;
            return nullptr;
        };
        for (int key : {int(Qt::Key_Return), int(Qt::Key_F2)}) {
            QTest::keyClick(table, Qt::Key(key));
            QTRY_VERIFY(openDialog() || formHolding());
            if (QLineEdit* field = formHolding()) {
                field->clear();
                continue;
            }
            QVERIFY2(!qobject_cast<ConfirmPrompt*>(openDialog()), "the pen opens the record, not a question");
            // The edit dialog is walked round by Tab as a page is, every stop named.
            QDialog* dialog = openDialog();
            const TabWalk walk = walkTabs(firstStopIn(dialog));
            QVERIFY2(walk.problemsWithin(dialog).isEmpty(), qPrintable(walk.problemsWithin(dialog).join('\n')));
            dialog->reject();
            QTRY_VERIFY(!openDialog());
            // The row's action ends in the event loop's next turn, once its dialog has closed;
            // until then the row takes no second action.
            finishClosing();
        }
        // The window comes back to the front once its edit window has closed.
        table->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(table->window()));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Delete);
        QTRY_VERIFY(qobject_cast<ConfirmPrompt*>(openDialog()));
        openDialog()->reject();
        QTRY_VERIFY(!openDialog());
        finishClosing();

        // The icons of the current row, read and pressed through the accessibility tree.
        QStringList names;
        QToolButton* bin = nullptr;
        for (QToolButton* button : table->rowActionButtons()) {
            if (!button->isVisible())
                continue;
            names << accessibleNameOf(button);
            QCOMPARE(accessibleRoleOf(button), QAccessible::Button);
            // Read with the row's record: "Delete, Tuition Fee".
            if (accessibleNameOf(button).startsWith("Delete, "))
                bin = button;
        }
        QVERIFY2(bin, qPrintable(names.join(", ")));
        QVERIFY(bin);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bin);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(qobject_cast<ConfirmPrompt*>(openDialog()));
    }
};

QTEST_MAIN(KeyboardWalkTest)
#include "tst_keyboard_walk.moc"
