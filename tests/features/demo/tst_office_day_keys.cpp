// An office day by keys alone, as a screen reader hears it, on the demo school: a question is
// read and holds the keyboard until it is answered; after a search or a save the keyboard is
// where the user was, never on a drop-down; a page opened from the menu or a list takes the
// keyboard and F6 goes between the menu and the page; no page shows a part of itself as a
// window; every drop-down is read with its label; Return in a field presses the form's Save.
#include "features/admin/admin_app.h"
#include "features/admin/admin_menu_views.h"
#include "features/admin/admin_shell.h"
#include "features/admin/students/student_detail_screen.h"
#include "features/admin/router.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/table_cells.h"
#include "fake_server/demo/roster.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/login_screen.h"
#include "support/demo_session.h"
#include "support/test_theme.h"
#include "theme/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>

using namespace zorvane;
using namespace zorvane::fake;

namespace {

// The menu's forms are pressed in this many groups of pages (aRefusedFormTakesTheKeyboardToTheFieldInError).
constexpr int kFormGroups = 4;

QAccessibleInterface* faceOf(QWidget* widget) { return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr; }

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* face = faceOf(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QWidget* focused() { return QApplication::focusWidget(); }

QString describe(QWidget* widget)
{
    return widget ? QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), nameOf(widget))
                  : QStringLiteral("nothing");
}

// Watches for a part of the program shown as a window of its own that is no dialog, menu,
// popup or tip (a page's widget made without a parent and shown).
class StrayWindows : public QObject {
public:
    explicit StrayWindows(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
    ~StrayWindows() override { qApp->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && widget != main_ && (type == Qt::Widget || type == Qt::Window))
                seen << QString::fromLatin1(widget->metaObject()->className());
        }
        return false;
    }

private:
    QWidget* main_;
};

}  // namespace

class OfficeDayKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DemoSession> demo;

    QWidget* screen() const { return demo->screen(); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(demo->root.get());
        QWidget* target = focused() ? focused() : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    void visit(const QString& location)
    {
        QVERIFY(QTest::qWaitFor([this] {
            if (!demo->root->isActiveWindow())
                QApplication::setActiveWindow(demo->root.get());
            return demo->root->isActiveWindow() && !QApplication::activeModalWidget();
        }));
        QVERIFY2(demo->open(location), qPrintable(location + " still loading"));
        demo->server->clearRequests();
    }

    int sent(const QByteArray& method) const
    {
        int count = 0;
        for (const RecordedRequest& request : demo->server->requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    // The first list shown on the page that holds rows.
    QAbstractItemView* firstTable() const
    {
        QAbstractItemView* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QAbstractItemView* view : screen()->findChildren<QAbstractItemView*>()) {
                if (view->isVisible() && view->model() && view->model()->rowCount() > 0
                    && (view->focusPolicy() & Qt::TabFocus)) {
                    found = view;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // What a screen reader reads as a drop-down's label: its name, or the label it is
    // labelled by where Qt names it by its choice.
    static QString labelOf(QWidget* widget)
    {
        QAccessibleInterface* face = faceOf(widget);
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            if (other && !other->text(QAccessible::Name).isEmpty())
                return other->text(QAccessible::Name);
        return face->text(QAccessible::Name);
    }


    // Chooses, by keys, the first choice of every shown drop-down that has none yet, in reading
    // order, as a user does before Search (a class, then its section).
    void chooseMissingCriteria()
    {
        for (int round = 0; round < 8; ++round) {
            QComboBox* empty = nullptr;
            for (QWidget* widget : keys::readingOrder(screen())) {
                auto* combo = qobject_cast<QComboBox*>(widget);
                if (combo && combo->isVisible() && combo->isEnabled() && combo->count() > 0
                    && (combo->currentIndex() < 0 || combo->currentText().isEmpty())) {
                    empty = combo;
                    break;
                }
            }
            if (!empty)
                return;
            empty->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Down);
            QVERIFY(demo->settle());
        }
    }

    // The button of the page labelled `text`, shown and enabled.
    QPushButton* buttonLabelled(const QString& text) const
    {
        for (QPushButton* candidate : screen()->findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisible() && candidate->isEnabled())
                return candidate;
        return nullptr;
    }

    // The dialog shown over the window, as a window of its own or inside it; questions aside.
    static QDialog* shownDialog()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && !qobject_cast<ConfirmPrompt*>(dialog))
                return dialog;
            for (auto* dialog : window->findChildren<QDialog*>())
                if (dialog->isVisible() && !qobject_cast<ConfirmPrompt*>(dialog))
                    return dialog;
        }
        return nullptr;
    }

    // Closes the dialog shown, leaving what was typed in it when asked.
    void closeDialog()
    {
        for (int i = 0; i < 5; ++i) {
            if (auto* prompt = demo->root->findChild<ConfirmPrompt*>(); prompt && prompt->isVisible()) {
                prompt->confirmButton()->click();
                QTRY_VERIFY(!prompt->isVisible() || !demo->root->findChild<ConfirmPrompt*>());
                continue;
            }
            QPointer<QDialog> dialog = shownDialog();
            if (!dialog)
                break;
            dialog->reject();
            (void)QTest::qWaitFor([&] { return !dialog || !dialog->isVisible() || demo->root->findChild<ConfirmPrompt*>(); });
        }
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    // The first shown table of the page with a row that has a pen, and that row.
    std::pair<tables::CellTableView*, int> tableWithAPen() const
    {
        for (auto* view : screen()->findChildren<tables::CellTableView*>()) {
            auto* model = qobject_cast<tables::CellTableModel*>(view->model());
            if (!view->isVisible() || !model)
                continue;
            const auto& data = model->tableData();
            for (int row = 0; row < int(data.rows.size()); ++row)
                for (int column = 0; column < int(data.columns.size()); ++column)
                    for (const CellAction& action : data.cell(row, column).actions)
                        if (isEditAction(action))
                            return {view, row};
        }
        return {nullptr, -1};
    }

    // What the edit dialogs seen said.
    struct DialogSweep {
        QStringList failures;
        QStringList refusedIn;
        QStringList savedEmpty;
        QStringList dialogs;
    };

    // F2 on the first row with a pen of the page's shown lists; where that opens a dialog, its
    // one-line fields emptied: Return in the first presses the dialog's main action, and where
    // the dialog refuses with a message under a field, the keyboard is on the first field in
    // error, read with its message; once closed, the keyboard is back on the list.
    void tryEditDialog(const QString& path, DialogSweep& sweep)
    {
        QStringList& failures = sweep.failures;
        const auto [view, row] = tableWithAPen();
        if (!view)
            return;
        QApplication::setActiveWindow(demo->root.get());
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(row, 0));
        press(Qt::Key_F2);
        if (!demo->settle()) {
            failures << path + ": F2 did not settle";
            return;
        }
        const QPointer<QDialog> dialog = shownDialog();
        if (!dialog)
            return;  // the page edits in its own form, which the page sweep covers
        tryDialog(path, dialog, QPointer<QWidget>(view), sweep);
    }

    // The dialog shown, opened by keys from `opener`: its one-line fields emptied, Return in the
    // first (or Space on it, where it has none) presses its main action once; refused, the keyboard is on the first field in error,
    // read with its message; once closed, the keyboard is back on `opener`.
    void tryDialog(const QString& path, const QPointer<QDialog>& dialog, const QPointer<QWidget>& opener,
                   DialogSweep& sweep)
    {
        QStringList& failures = sweep.failures;
        QStringList& refusedIn = sweep.refusedIn;
        QStringList& savedEmpty = sweep.savedEmpty;
        QStringList& dialogs = sweep.dialogs;
        const QPointer<QWidget> list = opener;
        const QString where = QStringLiteral("%1 (%2)").arg(path, dialog->windowTitle());
        dialogs << where;
        QList<QLineEdit*> lines;
        for (QWidget* widget : keys::readingOrder(dialog))
            if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->isVisible() && edit->isEnabled()
                && !edit->isReadOnly() && !edit->property("submitsItself").toBool()
                && !qobject_cast<QComboBox*>(edit->parentWidget()))
                lines << edit;
        QPointer<QAbstractButton> action;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (keys::isMainAction(button) && button->isVisible() && !action)
                action = button;
        // Closed, saved or not, the keyboard is back where the dialog was opened from.
        const auto closeAndCheck = [&] {
            closeDialog();
            if (!QTest::qWaitFor([this, &list] {
                    if (!QApplication::activeWindow())
                        QApplication::setActiveWindow(demo->root.get());  // as the host does
                    return list && (focused() == list || list->isAncestorOf(focused()));
                }))
                failures << QStringLiteral("%1: closed, the keyboard on %2").arg(where, describe(focused()));
        };
        if (!action) {
            if (!lines.isEmpty())
                failures << where + ": no main action";
            closeAndCheck();
            return;
        }
        if (lines.isEmpty() && !action->isEnabled()) {
            closeAndCheck();  // nothing to press until something is typed
            return;
        }
        // With no one-line field, the main action is pressed by Space on it.
        const QString firstLine = lines.isEmpty() ? describe(action) : describe(lines.first());
        const QString actionName = describe(action);
        int pressed = 0;
        QObject watch;
        connect(action, &QAbstractButton::clicked, &watch, [&pressed] { ++pressed; });
        for (QLineEdit* edit : lines) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);  // emptied as typed, so the form sees it
        }
        // A main action that waits for what was emptied (a typed confirmation) is not pressed.
        const bool canPress = action->isEnabled();
        if (lines.isEmpty()) {
            action->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Space);
        } else {
            lines.first()->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
        }
        if (!canPress) {
            if (pressed != 0)
                failures << QStringLiteral("%1: Return pressed the disabled %2").arg(where, actionName);
            closeAndCheck();
            return;
        }
        if (pressed != 1)
            failures << QStringLiteral("%1: Return in %2 pressed %3 %4 times")
                            .arg(where, firstLine, actionName)
                            .arg(pressed);
        if (!demo->settle() || !QTest::qWaitFor([&action] { return !action || action->isEnabled(); })) {
            failures << where + ": the save did not end";
            closeAndCheck();
            return;
        }
        if (!dialog || !dialog->isVisible())
            savedEmpty << where;
        QWidget* inError = nullptr;
        if (dialog && shownDialog() == dialog)
            for (QWidget* widget : keys::readingOrder(dialog))
                if (!inError && (widget->property("error").toBool() || widget->property("errorUnder").toBool()))
                    inError = widget;
        if (inError) {
            refusedIn << where;
            if (!QTest::qWaitFor([inError] { return focused() == inError; }))
                failures << QStringLiteral("%1: refused, the keyboard on %2, not on %3 (%4)")
                                .arg(where, describe(focused()), describe(inError), inError->accessibleDescription());
            else if (inError->accessibleDescription().isEmpty())
                failures << where + ": " + describe(inError) + " read without its message";
        }
        closeAndCheck();
    }

    static void report(const DialogSweep& sweep)
    {
        for (const QString& failure : sweep.failures)
            qWarning("%s", qPrintable(failure));
        qInfo("edit dialogs: %s; refused in: %s; closed by the save: %s", qPrintable(sweep.dialogs.join(", ")),
              qPrintable(sweep.refusedIn.join(", ")), qPrintable(sweep.savedEmpty.join(", ")));
    }

private slots:

    void initTestCase() { testing::installTestTheme(); }

    void cleanupTestCase() { demo.reset(); }

    // Each row starts from a session as signed in, the school's records as first made.
    void init() { QVERIFY(testing::DemoSession::keptFor(demo)); }

    void cleanup() { testing::DemoSession::endRow(demo); }

    // Delete on a row asks first: the question is read as a dialog with its message, Tab and
    // Shift+Tab go round its buttons only, and Escape answers no, deleting nothing, with the
    // keyboard back on the list.
    void aQuestionIsReadAndHoldsTheKeyboard()
    {
        visit("/fees/types");
        QAbstractItemView* view = firstTable();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowCount() > 0);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        press(Qt::Key_Delete);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = demo->root->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QAccessibleInterface* face = faceOf(prompt);
        QVERIFY(face->role() == QAccessible::Dialog || face->role() == QAccessible::AlertMessage);
        QCOMPARE(face->text(QAccessible::Name), prompt->request().title);
        QCOMPARE(face->text(QAccessible::Description), prompt->request().message);
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
        QTRY_VERIFY(prompt->isAncestorOf(focused()));
        for (const auto modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            for (int i = 0; i < 6; ++i) {
                press(Qt::Key_Tab, modifiers);
                QVERIFY2(prompt->isAncestorOf(focused()), qPrintable(describe(focused())));
            }
        }
        press(Qt::Key_Escape);
        QTRY_VERIFY(!demo->root->findChild<ConfirmPrompt*>());
        QCOMPARE(sent("DELETE"), 0);
        QTRY_COMPARE(focused(), view);
    }

    // Search or Save pressed from the keyboard: while it runs and once it is over the keyboard
    // stays on the button (or goes to what the search brought), never to a drop-down.
    void theKeyboardStaysWhereTheUserPressed_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");
        QTest::newRow("Attendance by Class, Search") << "/attendance/by-class" << "Search";
        QTest::newRow("Fee Types, Save") << "/fees/types" << "Save";
        QTest::newRow("Receive Fee, Search") << "/fees/receive" << "Search";
        QTest::newRow("Students, Search") << "/students" << "Search";
    }

    void theKeyboardStaysWhereTheUserPressed()
    {
        QFETCH(QString, location);
        QFETCH(QString, button);
        visit(location);
        QPushButton* pressed = nullptr;
        for (QPushButton* candidate : screen()->findChildren<QPushButton*>()) {
            if (candidate->text() == button && candidate->isVisible() && candidate->isEnabled()) {
                pressed = candidate;
                break;
            }
        }
        if (!pressed)
            QSKIP("the page shows no such button");
        pressed->setFocus(Qt::TabFocusReason);
        QStringList landed;
        QObject watch;
        connect(qApp, &QApplication::focusChanged, &watch, [&landed](QWidget*, QWidget* now) {
            if (now && (qobject_cast<QComboBox*>(now) || qobject_cast<QComboBox*>(now->parentWidget())))
                landed << describe(now);
        });
        press(Qt::Key_Space);
        QVERIFY(demo->settle());
        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY2(landed.isEmpty(), qPrintable(landed.join(", ")));
        // On the button, on what the search brought, or, when the form refused, on the first
        // field in error, read with its message.
        QVERIFY2(focused() == pressed || qobject_cast<QAbstractItemView*>(focused())
                     || !focused()->accessibleDescription().isEmpty(),
                 qPrintable(describe(focused())));
    }

    // Every Search of a page whose result is not a record list's search: pressed by keys with
    // the criteria chosen by keys, it says how many records it found in the record list's words,
    // and the keyboard is on the button or on what the search brought, never on a drop-down.
    void aSearchSaysWhatItFoundAndKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");
        // Typed in the page's first empty field before Search.
        QTest::addColumn<QString>("typed");
        // What the search says: the record list's words ("kit"), the page's own words for its
        // count, or nothing for a page that shows one document.
        QTest::addColumn<QString>("said");
        QTest::newRow("Student contacts") << "/students/contact" << "Search" << "0300-1234567" << "kit";
        QTest::newRow("Attendance by Class") << "/attendance/by-class" << "Search" << "" << "kit";
        QTest::newRow("Attendance by Selected Class") << "/attendance/selected-class" << "Search" << "" << "kit";
        QTest::newRow("Edit Student Attendance") << "/attendance/edit-student" << "Search" << "" << "kit";
        QTest::newRow("Edit Staff Attendance") << "/attendance/edit-staff" << "Search" << "" << "kit";
        QTest::newRow("Date Sheet") << "/exams/datesheet" << "Load" << "" << "kit";
        QTest::newRow("Result Missing") << "/exams/missing" << "Load" << "" << "kit";
        QTest::newRow("Bulk Result Entry") << "/results/bulk" << "search" << "" << "kit";
        QTest::newRow("Exam Remarks") << "/results/remarks" << "Search" << "" << "kit";
        QTest::newRow("Edit Student Results") << "/results/student" << "Search" << "GVS-2041" << "kit";
        QTest::newRow("Homework Evaluation") << "/homework/evaluate" << "Search" << "" << "kit";
        QTest::newRow("Class Teacher") << "/timetable/class-teacher" << "Search" << "" << "kit";
        QTest::newRow("Teaching Subject") << "/timetable/teaching-subject" << "Search" << "" << "kit";
        QTest::newRow("Manual Timetable") << "/timetable/manual" << "Search" << "" << "kit";
        QTest::newRow("Extra Fee") << "/fees/extra" << "Search" << "" << "kit";
        QTest::newRow("Edit Fee") << "/fees/edit" << "Search" << "GVS-2041" << "kit";
        QTest::newRow("Employees") << "/hr/employees" << "Search" << "" << "kit";
        QTest::newRow("Salary Packages") << "/hr/packages" << "Search" << "" << "kit";
        QTest::newRow("Salary Setting") << "/hr/salary-setting" << "Search" << "" << "kit";
        QTest::newRow("Salary Register") << "/hr/salary-register" << "Search" << "" << "kit";
        QTest::newRow("Salary Payments") << "/hr/payments" << "Search" << "" << "kit";
        QTest::newRow("Pay Slips") << "/hr/payslips" << "Show" << "" << "";
        QTest::newRow("Payment Vouchers") << "/accounts/payment" << "Search" << "" << "kit";
        QTest::newRow("Receipt Vouchers") << "/accounts/receipt" << "Search" << "" << "kit";
        QTest::newRow("Journal Vouchers") << "/accounts/journal" << "Search" << "" << "kit";
        QTest::newRow("Expense Vouchers") << "/accounts/expense" << "Search" << "" << "kit";
        QTest::newRow("Bank Reconciliation") << "/accounts/bank-reconciliation" << "Search" << "" << "kit";
        QTest::newRow("Budgets") << "/budget" << "Search" << "" << "kit";
        QTest::newRow("Budget Variance") << "/budget/variance" << "search" << "" << "kit";
        QTest::newRow("Messages by student") << "/messages" << "Search" << "" << "^\\d+ students found\\.$";
        QTest::newRow("Attendance messages") << "/messages/attendance" << "Search" << "" << "^(No attendance has been marked today for this class\\.|\\d+ students\\.)$";
        QTest::newRow("Date sheet messages") << "/messages/datesheet" << "Search" << "" << "^(No datesheet data found|\\d+ papers\\.)$";
        QTest::newRow("Issued fee messages") << "/messages/issued-fee" << "View" << "" << "^(No fee slips found\\.|\\d+ fee slips\\.)$";
        QTest::newRow("Received fee messages") << "/messages/received-fee" << "View" << "" << "^(No received fee found\\.|\\d+ receipts\\.)$";
        QTest::newRow("Result messages") << "/messages/result" << "View" << "" << "^(No Result found\\.|\\d+ results\\.)$";
        QTest::newRow("Public messages") << "/messages/public" << "Search" << "" << "kit";
        QTest::newRow("Subscriptions") << "/messages/subscription" << "Search" << "" << "^(No data found to display|\\d+ students\\.)$";
        QTest::newRow("Sent messages") << "/messages/history" << "Search" << "" << "kit";
        QTest::newRow("Visitors") << "/visitors" << "Search" << "" << "kit";
        QTest::newRow("Report: Dues Statement") << "/reports/view?key=FeeReports/DuesStatement" << "Search" << "" << "kit";
        QTest::newRow("Report: Phone List") << "/reports/view?key=StudentReports/PhoneList" << "Search" << "" << "kit";
    }

    void aSearchSaysWhatItFoundAndKeepsTheKeyboard()
    {
        QFETCH(QString, location);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        visit(location);
        chooseMissingCriteria();
        if (!typed.isEmpty()) {
            QLineEdit* field = nullptr;
            for (QWidget* widget : keys::readingOrder(screen())) {
                auto* edit = qobject_cast<QLineEdit*>(widget);
                if (!field && edit && edit->isVisible() && !edit->isReadOnly() && edit->text().isEmpty()
                    && !qobject_cast<QComboBox*>(edit->parentWidget()))
                    field = edit;
            }
            QVERIFY(field);
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, typed);
        }
        QPushButton* pressed = nullptr;
        QTRY_VERIFY2((pressed = buttonLabelled(button)), "no such button shown");
        // Messages of the opening go away first, so that only what the search says is heard.
        SnackHost* snacks = SnackHost::of(demo->root.get());
        QVERIFY(QTest::qWaitFor([snacks] {
            snacks->hideCurrent();
            return !snacks->current() && snacks->pendingCount() == 0;
        }));
        QStringList told;
        QStringList landed;
        QObject watch;
        connect(snacks, &SnackHost::shown, &watch,
                [&told](const QString& message, bool error) { told << (error ? "error: " : "") + message; });
        connect(qApp, &QApplication::focusChanged, &watch, [&landed](QWidget*, QWidget* now) {
            if (now && (qobject_cast<QComboBox*>(now) || qobject_cast<QComboBox*>(now->parentWidget())))
                landed << describe(now);
        });
        pressed->setFocus(Qt::TabFocusReason);
        demo->server->clearRequests();
        press(Qt::Key_Space);
        QVERIFY(demo->settle());
        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY2(demo->server->requestCount() > 0, qPrintable("the search asked nothing; said: " + told.join(" / ")));
        const QRegularExpression found(said == QLatin1String("kit")
                                           ? QStringLiteral("^(No record|1 record|\\d+ records) found\\.$")
                                           : said);
        QStringList wrong;
        // A page that shows no busy sign may still be on its way: its words are waited for.
        if (!said.isEmpty())
            (void)QTest::qWaitFor([&] { return !told.filter(found).isEmpty(); });
        if (!said.isEmpty() && told.filter(found).size() != 1)
            wrong << "said: " + told.join(" | ");
        if (!landed.isEmpty())
            wrong << "the keyboard went to " + landed.join(", ");
        if (focused() != pressed && !qobject_cast<QAbstractItemView*>(focused()))
            wrong << "the keyboard is on " + describe(focused());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // A page opened from the menu takes the keyboard on its first stop; F6 goes back to the
    // menu, on the entry that opened it, and F6 again to where the user was on the page.
    void aPageOpenedFromTheMenuTakesTheKeyboard()
    {
        visit("/");
        auto* menu = demo->root->findChild<NavMenu*>();
        QVERIFY(menu);
        // Into the Payroll group, opened, and down to its first entry.
        QWidget* group = demo->root->findChild<QWidget*>("menu-group-Payroll");
        QVERIFY(group);
        group->setFocus(Qt::TabFocusReason);
        if (!faceOf(group)->state().expanded)
            press(Qt::Key_Return);
        QTRY_VERIFY(faceOf(group)->state().expanded);
        press(Qt::Key_Tab);
        QWidget* entry = focused();
        QVERIFY(menu->isAncestorOf(entry) && entry != group);
        press(Qt::Key_Return);
        QTRY_VERIFY(demo->root->router()->location().path != QStringLiteral("/"));
        QVERIFY(demo->settle());
        QWidget* page = screen();
        QTRY_VERIFY2(page->isAncestorOf(focused()), qPrintable(describe(focused())));
        QVERIFY2(!nameOf(focused()).isEmpty(), qPrintable(describe(focused())));
        // On along the page, then F6 to the menu and back.
        press(Qt::Key_Tab);
        QWidget* onPage = focused();
        QVERIFY2(page->isAncestorOf(onPage), qPrintable(describe(onPage)));
        press(Qt::Key_F6);
        QCOMPARE(focused(), entry);
        press(Qt::Key_F6);
        QCOMPARE(focused(), onPage);
        press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focused(), entry);
    }

    // Return on a row of Search Student opens the record, which takes the keyboard; back on the
    // list, the keyboard is where it was.
    void aRecordOpenedFromAListTakesTheKeyboard()
    {
        visit("/students");
        QAbstractItemView* view = firstTable();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowCount() > 0);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        const QString list = demo->root->router()->location().path;
        press(Qt::Key_Return);
        QTRY_VERIFY(demo->root->router()->location().path != list);
        QVERIFY(demo->settle());
        QTRY_VERIFY2(screen()->isAncestorOf(focused()) && focused() != screen(), qPrintable(describe(focused())));
        QVERIFY2(!nameOf(focused()).isEmpty(), qPrintable(describe(focused())));
        // Back by the window's Back, pressed by keys: the list has the keyboard on the row.
        auto* back = demo->root->findChild<QAbstractButton*>("frame-leading");
        QVERIFY(back && back->isVisible());
        back->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE(demo->root->router()->location().path, list);
        QTRY_COMPARE(focused(), view);
    }

    // Every page of the menu, opened in turn: none shows a part of itself as a window of its
    // own, the main window stays active, and every drop-down shown is read with its label and
    // its choice.
    void everyPageKeepsTheWindowAndNamesItsDropDowns()
    {
        StrayWindows strays(demo->root.get());
        QStringList failures;
        for (const QString& path : demo->menuPaths()) {
            strays.seen.clear();
            if (!demo->open(path)) {
                failures << path + ": still loading";
                continue;
            }
            if (!strays.seen.isEmpty())
                failures << path + ": shown as a window: " + strays.seen.join(", ");
            if (!demo->root->isActiveWindow() && !QApplication::activeModalWidget())
                failures << path + ": the main window is no longer active";
            for (QComboBox* combo : demo->root->findChildren<QComboBox*>()) {
                if (!combo->isVisible())
                    continue;
                QAccessibleInterface* face = faceOf(combo);
                // Its label and its choice, in its name: what the Linux bus carries of it.
                const QString name = face->text(QAccessible::Name);
                const QString choice = combo->currentText();
                const bool labelled = !combo->accessibleName().isEmpty()
                                      && name == (choice.isEmpty() || choice == combo->accessibleName()
                                                      ? combo->accessibleName()
                                                      : combo->accessibleName() + QStringLiteral(", ") + choice);
                if (!labelled || face->text(QAccessible::Value) != combo->currentText())
                    failures << QStringLiteral("%1: drop-down read as \"%2\" (label \"%3\", value \"%4\")")
                                    .arg(path, name, combo->accessibleName(), face->text(QAccessible::Value));
            }
            QApplication::setActiveWindow(demo->root.get());
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
    }

    // Return in a one-line field presses the form's main action, wherever its button sits.
    void returnInAFieldPressesTheFormsSave_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("New Admission") << "/students/new";
        QTest::newRow("New Employee") << "/hr/employee/new";
        QTest::newRow("Fee Types") << "/fees/types";
        QTest::newRow("Edit School") << "/settings/school";
        QTest::newRow("Campuses") << "/settings/campuses";
        QTest::newRow("New visitor") << "/visitors/new";
        QTest::newRow("Exams Held") << "/exams/helds";
    }

    void returnInAFieldPressesTheFormsSave()
    {
        QFETCH(QString, location);
        visit(location);
        QAbstractButton* save = nullptr;
        for (QAbstractButton* button : screen()->findChildren<QAbstractButton*>())
            if (keys::isMainAction(button) && button->isVisible())
                save = button;
        QVERIFY2(save, "no main action on the page");
        int pressed = 0;
        connect(save, &QAbstractButton::clicked, this, [&pressed] { ++pressed; });
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : screen()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && !edit->property("submitsItself").toBool()
                && !qobject_cast<QComboBox*>(edit->parentWidget())) {
                field = edit;
                break;
            }
        QVERIFY(field);
        field->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(pressed, 1);
        // A form that refused on the spot shows the keyboard the first field in error, read with
        // its message.
        QVERIFY(demo->settle());
        if (sent("POST") + sent("PUT") == 0) {
            QTRY_VERIFY(focused());
            QVERIFY2(!focused()->accessibleDescription().isEmpty() || focused() == save || focused() == field,
                     qPrintable(describe(focused())));
        }
    }

    // The button under or over a table of lines that adds one, pressed by keys: the keyboard
    // goes to the new line's first input, and the line is said.
    void anAddedLineTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");
        QTest::newRow("Payment voucher") << "/accounts/payment/new" << "Add row";
        QTest::newRow("Journal voucher") << "/accounts/journal/new" << "Add row";
        QTest::newRow("Budget") << "/budget/new" << "Add row";
    }

    void anAddedLineTakesTheKeyboard()
    {
        QFETCH(QString, location);
        QFETCH(QString, button);
        visit(location);
        chooseMissingCriteria();
        QAbstractButton* add = nullptr;
        QTRY_VERIFY2([&] {
            for (QAbstractButton* candidate : screen()->findChildren<QAbstractButton*>())
                if ((candidate->text() == button || candidate->accessibleName() == button) && candidate->isVisible()
                    && candidate->isEnabled())
                    add = candidate;
            return add != nullptr;
        }(), "no such button shown");
        std::map<AdaptiveDataTable*, int> before;
        for (AdaptiveDataTable* table : screen()->findChildren<AdaptiveDataTable*>())
            before[table] = int(table->rows().size());
        // Messages of the opening go away first, so that what the press says is heard at once.
        SnackHost* snacks = SnackHost::of(demo->root.get());
        QVERIFY(QTest::qWaitFor([snacks] {
            snacks->hideCurrent();
            return !snacks->current() && snacks->pendingCount() == 0;
        }));
        QStringList told;
        QObject watch;
        connect(snacks, &SnackHost::shown, &watch, [&told](const QString& message, bool) { told << message; });
        add->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        AdaptiveDataTable* grown = nullptr;
        QTRY_VERIFY([&] {
            for (const auto& [table, rows] : before)
                if (int(table->rows().size()) == rows + 1)
                    grown = table;
            return grown != nullptr;
        }());
        const int last = int(grown->rows().size()) - 1;
        QTRY_VERIFY(told.contains(rowAddedText(std::size_t(last) + 1)));
        tables::CellTableView* view = grown->tableView();
        QVERIFY(view);
        const auto inLastRow = [&] {
            QWidget* now = focused();
            if (now == view)
                return view->currentIndex().row() == last;
            for (int column = 0; column < int(grown->columns().size()); ++column)
                if (QWidget* control = view->cellWidget(last, column); control && (control == now || control->isAncestorOf(now)))
                    return true;
            return false;
        };
        QTRY_VERIFY2(inLastRow(), qPrintable(describe(focused())));
        // On its first input: nothing before it in the row takes typing.
        if (focused() == view) {
            const auto& cells = grown->rows().back().cells;
            const int current =
                qobject_cast<tables::CellTableModel*>(view->model())->cellColumn(view->currentIndex().column());
            for (int column = 0; column < current; ++column)
                QVERIFY(!cells[std::size_t(column)].editor && !cells[std::size_t(column)].widget);
        }
        // The line is left unsaved: the page is left by answering the question on leaving.
        demo->root->router()->go(QStringLiteral("/"));
        closeDialog();
        QVERIFY(demo->settle());
    }

    // A voucher and a budget entered by keys alone, line by line: Return in a line's cell puts
    // the ledger, the side or the amount in, the keyboard stays in the lines and nothing is sent;
    // the record goes once, by Save or by Return in a field of the form outside the lines.
    void aRecordOfLinesIsEnteredByKeys_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QList<int>>("choices");  // the line's columns chosen from a list, in order
        QTest::addColumn<QList<int>>("amountAt");  // per line, the column its amount goes in
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<bool>("sentByReturn");
        QTest::newRow("journal voucher, three lines") << "/accounts/journal/new" << QList<int>{1} << QList<int>{2, 3, 3}
                                                      << QStringList{"500", "300", "200"} << true;
        QTest::newRow("budget, two lines") << "/budget/new" << QList<int>{1, 2} << QList<int>{3, 3}
                                           << QStringList{"1000", "250"} << false;
    }
    void aRecordOfLinesIsEnteredByKeys()
    {
        QFETCH(QString, location);
        QFETCH(QList<int>, choices);
        QFETCH(QList<int>, amountAt);
        QFETCH(QStringList, amounts);
        QFETCH(bool, sentByReturn);
        visit(location);
        chooseMissingCriteria();
        // The form's own required texts (the voucher's number, the budget's name).
        QLineEdit* header = nullptr;
        for (QWidget* widget : keys::readingOrder(screen()))
            if (auto* line = qobject_cast<FieldLineEdit*>(widget); line && line->isVisible() && line->isEnabled()
                && !line->isReadOnly() && line->label().trimmed().endsWith('*') && line->text().isEmpty()) {
                line->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(line, "K-7");
                header = header ? header : line;
            }
        QVERIFY(header);
        auto* grid = screen()->findChild<AdaptiveDataTable*>("lineGrid");
        QVERIFY(grid);
        tables::CellTableView* view = grid->tableView();
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        QVERIFY(model);
        const auto typeKeys = [](const QString& text) {
            for (const QChar c : text)
                QTest::keyClick(focused(), c.toLatin1());
        };
        // Puts the keyboard on a line's cell, as arrows do.
        const auto onCell = [&](int line, int column) {
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(model->index(line, model->viewColumn(column)));
        };
        const auto inEditor = [&] { return focused() && focused() != view && view->isAncestorOf(focused()); };
        for (int line = 0; line < amountAt.size(); ++line) {
            if (line >= int(grid->rows().size())) {
                auto* add = screen()->findChild<QAbstractButton*>("addRow");
                QVERIFY(add);
                add->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Space);
                QTRY_COMPARE(int(grid->rows().size()), line + 1);
            }
            for (int column : choices) {
                onCell(line, column);
                press(Qt::Key_F2);
                QTRY_VERIFY2(inEditor(), qPrintable(describe(focused())));
                press(Qt::Key_Down);
                press(Qt::Key_Return);
                // Put in and closed: the keyboard is back on the line, and nothing went out.
                QTRY_COMPARE(focused(), view);
                QCOMPARE(view->currentIndex().row(), line);
                QVERIFY2(!model->tableData().cell(line, column).text.isEmpty(), qPrintable(QString::number(column)));
                QCOMPARE(sent("POST") + sent("PUT"), 0);
            }
            onCell(line, amountAt[line]);
            typeKeys(amounts[line]);
            QTRY_VERIFY2(inEditor(), qPrintable(describe(focused())));
            press(Qt::Key_Return);
            QTRY_COMPARE(focused(), view);
            QCOMPARE(model->tableData().cell(line, amountAt[line]).text, amounts[line]);
            QCOMPARE(sent("POST") + sent("PUT"), 0);
        }
        // Enter works as Return does, in the lines too: the first line's amount typed again.
        onCell(0, amountAt[0]);
        typeKeys(amounts[0]);
        QTRY_VERIFY(inEditor());
        QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(focused(), view);
        QCOMPARE(model->tableData().cell(0, amountAt[0]).text, amounts[0]);
        QCOMPARE(sent("POST") + sent("PUT"), 0);
        if (sentByReturn) {
            header->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
        } else {
            auto* save = screen()->findChild<QAbstractButton*>("saveButton");
            QVERIFY(save);
            save->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Space);
        }
        QTRY_COMPARE(sent("POST"), 1);
        QVERIFY(demo->settle());
        QCOMPARE(sent("POST"), 1);
        demo->root->router()->go(QStringLiteral("/"));
        closeDialog();
        QVERIFY(demo->settle());
    }

    // Three students in a row at the fee desk, by keys: the registration number and Return find
    // the student, the amount and Return add the student to the list, said, and the keyboard is
    // back on "Registration No" for the next one; Save sends the three.
    void theFeeDeskTakesStudentsInARow()
    {
        visit("/fees/receive");
        auto* reg = screen()->findChild<AppTextField*>("registrationNo");
        auto* amount = screen()->findChild<AppTextField*>("receiveAmount");
        QVERIFY(reg && amount);
        SnackHost* snacks = SnackHost::of(demo->root.get());
        QStringList told;
        QObject watch;
        connect(snacks, &SnackHost::shown, &watch, [&told](const QString& message, bool) { told << message; });
        QApplication::setActiveWindow(demo->root.get());
        reg->lineEdit()->setFocus(Qt::TabFocusReason);
        int added = 0;
        for (const demo::DemoStudent& student : demo::studentList()) {
            if (added == 3)
                break;
            if (student.expelled)
                continue;
            QCOMPARE(focused(), reg->lineEdit());
            QTest::keyClicks(focused(), QString::fromUtf8(student.registrationNo));
            press(Qt::Key_Return);
            QVERIFY(demo->settle());
            if (!amount->isEnabled()) {
                // Nothing owed: the number is emptied for the next.
                reg->lineEdit()->selectAll();
                press(Qt::Key_Backspace);
                continue;
            }
            amount->lineEdit()->setFocus(Qt::TabFocusReason);
            amount->lineEdit()->selectAll();
            QTest::keyClicks(focused(), "100");
            press(Qt::Key_Return);
            ++added;
            const QString said = QString::fromUtf8(student.registrationNo) + " added to the list.";
            QTRY_VERIFY2(told.contains(said), qPrintable(told.join(", ")));
            QTRY_COMPARE(focused(), reg->lineEdit());
            QVERIFY(!amount->isEnabled());
            QCOMPARE(reg->text(), QString());
        }
        QCOMPARE(added, 3);
        QCOMPARE(sent("POST"), 0);
        auto* save = screen()->findChild<QAbstractButton*>("save");
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE(demo->server->requestsTo("POST", "/api/admin/fees/receive/list").size(), 1);
        const Json body = demo->server->requestsTo("POST", "/api/admin/fees/receive/list").first().json();
        QCOMPARE(body["items"].size(), std::size_t(3));
        QVERIFY(demo->settle());
        closeDialog();
    }

    // Signed out by keys from the account menu, from any page: the keyboard is on "User name"
    // once the signed-in window has gone, and what is typed goes there.
    void signingOutFromAnyPageLeavesTheKeyboardOnTheUserName_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("Dashboard") << "/";
        QTest::newRow("New Admission") << "/students/new";
        QTest::newRow("Users") << "/users";
    }
    void signingOutFromAnyPageLeavesTheKeyboardOnTheUserName()
    {
        QFETCH(QString, location);
        visit(location);
        QPointer<QWidget> page = screen();
        QPointer<AdminShell> shell = demo->shell();
        auto* account = demo->root->findChild<QWidget*>("user-menu");
        QVERIFY(account && account->isVisible());
        account->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = demo->root->findChild<QMenu*>("user-menu-popup")) && menu->isVisible());
        QAction* signOut = menu->actions().constLast();
        QCOMPARE(signOut->data().toString(), QStringLiteral("signout"));
        menu->setActiveAction(signOut);
        QTest::keyClick(menu, Qt::Key_Return);
        LoginScreen* login = nullptr;
        QTRY_VERIFY((login = qobject_cast<LoginScreen*>(demo->root->gate()->current())) != nullptr);
        // The signed-in window goes; the keyboard stays on the user name.
        QTRY_VERIFY(!shell && !page);
        QApplication::setActiveWindow(demo->root.get());
        QTRY_COMPARE(focused(), login->userNameField()->lineEdit());
        QTest::keyClicks(focused(), "sara");
        QCOMPARE(login->userNameField()->text(), QString("sara"));
    }

    // A student with a brother or sister: the page's first stop is the student's own (an action of
    // the student), not the siblings' list, also once the siblings have come; Return there does
    // not open the sibling.
    void aStudentsPageStartsOnTheStudent()
    {
        const demo::DemoStudent* withSibling = nullptr;
        const demo::DemoStudent* sibling = nullptr;
        for (const demo::DemoStudent& one : demo::studentList())
            for (const demo::DemoStudent& other : demo::studentList())
                if (!withSibling && !one.expelled && one.id != other.id && QByteArray(one.cnic) == QByteArray(other.cnic)) {
                    withSibling = &one;
                    sibling = &other;
                }
        QVERIFY(withSibling);
        const QString path = QStringLiteral("/students/%1").arg(withSibling->id);
        visit(path);
        LineList* card = nullptr;
        QTRY_VERIFY((card = screen()->findChild<LineList*>(QStringLiteral("siblingList"))) && card->isVisible()
                    && card->count() > 0);
        QVERIFY(card->lineText(0).startsWith(QString::fromUtf8(sibling->name)));
        QVERIFY(demo->settle());
        auto* detail = qobject_cast<StudentDetailScreen*>(screen());
        QVERIFY(detail && detail->profile());
        QWidget* first = detail->profile()->actionButtons().value(0);
        QVERIFY(first);
        QTRY_COMPARE(focused(), first);
        QVERIFY(!card->isAncestorOf(focused()) && focused() != card);
    }

    // Every edit dialog the lists of the menu's pages open as they come (see tryEditDialog).
    void everyEditDialogSavesOnReturnAndShowsTheFieldInError()
    {
        DialogSweep sweep;
        for (const QString& path : demo->menuPaths()) {
            if (!demo->open(path))
                sweep.failures << path + ": still loading";
            else
                tryEditDialog(path, sweep);
        }
        report(sweep);
        QVERIFY2(sweep.failures.isEmpty(), qPrintable(QStringLiteral("%1 dialogs wrong (above)").arg(sweep.failures.size())));
        QVERIFY(!sweep.refusedIn.isEmpty());
    }

    // The edit dialogs of lists that a page shows once its criteria are chosen by keys.
    void editDialogsOfListsShownLaterSaveOnReturn_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");      // pressed once the criteria are chosen; none: the list comes by itself
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Exams Held") << "/exams/helds" << "" << "ExamHeld Edit";
        QTest::newRow("Group Structure") << "/fees/structure-group?campusId=1&feeGroupId=1" << "" << "Edit Fee Structures";
        // A salary's id spells its employee and month: the first employee's of this month.
        const QDate today = QDate::currentDate();
        QTest::newRow("Salary, a line")
            << QStringLiteral("/hr/salary-register/%1").arg(1000000 + today.year() * 100 + today.month()) << ""
            << "Salary Amount Edit";
    }

    void editDialogsOfListsShownLaterSaveOnReturn()
    {
        QFETCH(QString, location);
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        visit(location);
        chooseMissingCriteria();
        if (!button.isEmpty()) {
            QPushButton* search = nullptr;
            QTRY_VERIFY2((search = buttonLabelled(button)), "no such button shown");
            search->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Space);
        }
        QVERIFY(demo->settle());
        // The list as the user sees it: shown, with its rows.
        QVERIFY2(firstTable(), "no list shown");
        DialogSweep sweep;
        tryEditDialog(location, sweep);
        report(sweep);
        QCOMPARE(sweep.dialogs.size(), 1);
        if (!dialog.isEmpty())
            QVERIFY2(sweep.dialogs.first().contains(dialog), qPrintable(sweep.dialogs.first()));
        QVERIFY2(sweep.failures.isEmpty(), qPrintable(sweep.failures.join("; ")));
    }

    // Dialogs a page opens from a control of its own, not from a row: Space on the first shown
    // control of the name given, and where it opens a menu, Return on the entry named.
    void dialogsOpenedFromAPageSaveOnReturn_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("opener");      // the opening control's object name, accessible name or text
        QTest::addColumn<QString>("entry");       // the entry of the menu it opens, if any
        QTest::addColumn<QString>("dialog");      // the start of the dialog's title
        QTest::newRow("School Calendar, a day") << "/schedules" << "day-1" << "" << "New Calendar Entry";
        QTest::newRow("Classes, New class") << "/classes" << "New" << "New class" << "New class";
        QTest::newRow("Classes, New subject") << "/classes" << "New" << "New subject" << "New subject";
        QTest::newRow("Students, Change section") << "/students" << "Change section" << "" << "";
        QTest::newRow("Students, Promote class") << "/students" << "Promote class" << "" << "";
        QTest::newRow("Students, Delete students") << "/students" << "More actions" << "Delete students..." << "";
        QTest::newRow("Rating Entry, Set active rating") << "/hr/rating-entry" << "Set active rating" << "" << "";
    }

    void dialogsOpenedFromAPageSaveOnReturn()
    {
        QFETCH(QString, location);
        QFETCH(QString, opener);
        QFETCH(QString, entry);
        QFETCH(QString, dialog);
        visit(location);
        chooseMissingCriteria();
        QAbstractButton* control = nullptr;
        QTRY_VERIFY2(
            [&] {
                for (QAbstractButton* button : screen()->findChildren<QAbstractButton*>())
                    if (button->isVisible() && button->isEnabled()
                        && (button->objectName() == opener || button->accessibleName() == opener
                            || button->text() == opener))
                        return (control = button) != nullptr;
                return false;
            }(),
            "no such control shown");
        QApplication::setActiveWindow(demo->root.get());
        control->setFocus(Qt::TabFocusReason);
        if (entry.isEmpty()) {
            press(Qt::Key_Space);
        } else {
            // The menu runs its own loop: its entry is chosen by keys from inside it.
            bool chosen = false;
            QStringList offered;
            QTimer chooser;
            chooser.setInterval(20);
            connect(&chooser, &QTimer::timeout, this, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                chooser.stop();
                for (QAction* action : menu->actions())
                    offered << action->text();
                for (QAction* action : menu->actions())
                    if (action->text() == entry && action->isEnabled()) {
                        menu->setActiveAction(action);
                        chosen = true;
                    }
                QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
            });
            chooser.start();
            press(Qt::Key_Space);
            QTRY_VERIFY(!chooser.isActive());
            QVERIFY2(chosen, qPrintable("the menu offers: " + offered.join(", ")));
        }
        QPointer<QDialog> shown;
        QTRY_VERIFY((shown = shownDialog()) != nullptr);
        QVERIFY2(shown->windowTitle().startsWith(dialog), qPrintable(shown->windowTitle()));
        // The dialog takes the keyboard.
        QTRY_VERIFY2(shown->isAncestorOf(focused()), qPrintable(describe(focused())));
        DialogSweep sweep;
        tryDialog(location, shown, control, sweep);
        report(sweep);
        QVERIFY2(sweep.failures.isEmpty(), qPrintable(sweep.failures.join("; ")));
    }

    // Every form of the menu's pages, its main action pressed by keys as the page opens: a field
    // marked required is read as required, and where the form is refused with a message under
    // a field, the keyboard is on the first field in error, read with its message; otherwise
    // it is on the button pressed or on what the action brought, and never went to a drop-down
    // on the way. Last: the school may take a form as it stands.
    // The menu's pages in groups (every kFormGroups-th page from the group's own on), so that the
    // groups run in the class's shares side by side.
    void aRefusedFormTakesTheKeyboardToTheFieldInError_data()
    {
        QTest::addColumn<int>("group");
        for (int group = 0; group < kFormGroups; ++group)
            QTest::addRow("pages %d of %d", group + 1, kFormGroups) << group;
    }
    void aRefusedFormTakesTheKeyboardToTheFieldInError()
    {
        QFETCH(int, group);
        QStringList failures;
        int refusedForms = 0;
        QStringList keptAfter;
        const QList<QString> paths = demo->menuPaths();
        QVERIFY(paths.size() > group);
        for (qsizetype at = group; at < paths.size(); at += kFormGroups) {
            const QString& path = paths.at(at);
            if (!demo->open(path)) {
                failures << path + ": still loading";
                continue;
            }
            QWidget* page = screen();
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                QString label;
                if (auto* line = qobject_cast<FieldLineEdit*>(widget))
                    label = line->label();
                else if (auto* combo = qobject_cast<FieldComboBox*>(widget))
                    label = combo->label();
                // A drop-down's name goes on with its choice: its label is read as required.
                if (widget->isVisibleTo(page) && label.trimmed().endsWith('*')
                    && !widget->accessibleName().endsWith(QStringLiteral(", required"))
                    && !nameOf(widget).startsWith(widget->accessibleName()))
                    failures << QStringLiteral("%1: \"%2\" read as \"%3\"").arg(path, label, nameOf(widget));
            }
            QAbstractButton* action = nullptr;
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
                if (keys::isMainAction(button) && button->isVisible() && button->isEnabled() && !action)
                    action = button;
            if (!action)
                continue;
            QApplication::setActiveWindow(demo->root.get());
            action->setFocus(Qt::TabFocusReason);
            const QPointer<QAbstractButton> pressed = action;
            const QString actionName = describe(action);
            const QString location = demo->root->router()->location().path;
            QStringList landed;
            QObject watch;
            connect(qApp, &QApplication::focusChanged, &watch, [&landed](QWidget*, QWidget* now) {
                if (now && (qobject_cast<QComboBox*>(now) || qobject_cast<QComboBox*>(now->parentWidget())))
                    landed << describe(now);
            });
            press(Qt::Key_Space);
            // A question the action asks first is answered no.
            if (QTest::qWaitFor([this] { return demo->root->findChild<ConfirmPrompt*>() != nullptr; }, 200))
                press(Qt::Key_Escape);
            if (!demo->settle() || !QTest::qWaitFor([pressed] { return !pressed || pressed->isEnabled(); })) {
                failures << path + ": the action did not end";
                continue;
            }
            if (!landed.isEmpty())
                failures << QStringLiteral("%1: %2 sent the keyboard to %3").arg(path, actionName, landed.join(", "));
            QWidget* inError = nullptr;
            for (QWidget* widget : keys::readingOrder(page))
                if (!inError && (widget->property("error").toBool() || widget->property("errorUnder").toBool()))
                    inError = widget;
            // Done without a refusal on the same page: the keyboard is on the button pressed, on
            // what the action brought (a list, a dialog, a question), never elsewhere.
            if (!inError && pressed && demo->root->router()->location().path == location && page == screen()
                && !QApplication::activeModalWidget() && !shownDialog()
                && !QTest::qWaitFor([pressed] {
                       QWidget* now = focused();
                       return now == pressed || qobject_cast<QAbstractItemView*>(now)
                              || (now && !now->accessibleDescription().isEmpty());
                   }))
                failures << QStringLiteral("%1: after %2 the keyboard is on %3").arg(path, actionName, describe(focused()));
            else if (!inError)
                keptAfter << QStringLiteral("%1 (%2)").arg(path, describe(focused()));
            if (!inError)
                continue;
            ++refusedForms;
            if (!QTest::qWaitFor([inError] { return focused() == inError; }))
                failures << QStringLiteral("%1: refused, the keyboard on %2, not on %3 (%4)")
                                .arg(path, describe(focused()), describe(inError), inError->accessibleDescription());
            else if (inError->accessibleDescription().isEmpty())
                failures << path + ": " + describe(inError) + " read without its message";
        }
        for (const QString& failure : failures)
            qWarning("%s", qPrintable(failure));
        qInfo("done, the keyboard then on: %s", qPrintable(keptAfter.join(", ")));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 forms read wrong (above)").arg(failures.size())));
        QVERIFY(refusedForms > 0);
    }
};

QTEST_MAIN(OfficeDayKeysTest)
#include "tst_office_day_keys.moc"
