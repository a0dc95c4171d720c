// The demo school by keys alone, as an office worker who never takes the mouse meets it, and as
// a screen reader hears it: Tab follows the reading order of each page, Return saves a form,
// a refused save leaves the focus on the field in error, messages are announced, and the menu
// opens entries, tells its groups' state and marks the page shown.
#include "core/session/secure_store.h"
#include "core/session/tenant.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_menu.h"
#include "features/admin/admin_menu_views.h"
#include "features/admin/admin_shell.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/snack.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "support/demo_session.h"
#include "support/test_theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;

namespace {

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

QString descriptionOf(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Description) : QString();
}

QAccessible::State stateOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->state(); }

QWidget* focused() { return QApplication::focusWidget(); }

}  // namespace

class DemoSchoolKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<demo::DemoSchool> school;
    std::unique_ptr<AdminApp> root;

    AdminShell* shell() const { return root->gate() ? qobject_cast<AdminShell*>(root->gate()->current()) : nullptr; }
    QWidget* screen() const
    {
        auto* navigator = root->findChild<PageNavigator*>();
        return navigator ? navigator->currentScreen() : nullptr;
    }

    void signIn()
    {
        root = std::make_unique<AdminApp>(std::make_shared<MemoryStore>());
        root->resize(1440, 900);
        root->show();
        QVERIFY(testing::signInThroughScreens(*root));
    }

    // Waits until the page has asked for nothing more over a few looks in a row.
    bool settle()
    {
        qsizetype seen = -1;
        int quiet = 0;
        return QTest::qWaitFor(
            [&] {
                const qsizetype now = server->requestCount();
                quiet = now == seen && testing::nothingUnderWay(*server) && screen() ? quiet + 1 : 0;
                seen = now;
                return quiet >= 3;
            },
            10000);
    }

    void visit(const QString& location)
    {
        // A dialog of an earlier case may have left the window inactive.
        QVERIFY(QTest::qWaitFor([this] {
            if (!root->isActiveWindow())
                QApplication::setActiveWindow(root.get());
            return root->isActiveWindow() && !QApplication::activeModalWidget();
        }));
        root->router()->go(location);
        QVERIFY2(settle(), qPrintable(location + " still loading"));
        server->clearRequests();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The platform may take the window's activation away late, after a dialog closed.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(root.get());
        QWidget* target = focused() ? focused() : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // Presses Tab until the focus comes back to the first stop it reached, and answers the
    // stops met, in order; empty when it never comes back. The round starts one press in: the
    // focus may stand where an earlier case left it, on a part that is no stop at all, which
    // Tab rightly leaves for good.
    QList<QWidget*> tabRound()
    {
        press(Qt::Key_Tab);
        QWidget* start = focused();
        if (!start)
            return {};
        QList<QWidget*> stops{start};
        for (int i = 0; i < 600; ++i) {
            press(Qt::Key_Tab);
            QWidget* now = focused();
            if (!now)
                return {};
            if (now == start)
                return stops;
            if (stops.contains(now))
                return {};  // a loop that never comes back
            stops.append(now);
        }
        return {};
    }

    // The stops of the round that lie on `page`, from where the round enters it, with where
    // each stands on the page.
    static QList<std::pair<QWidget*, QRect>> pageStops(QWidget* page, const QList<QWidget*>& round)
    {
        qsizetype entry = 0;
        for (qsizetype i = 0; i < round.size(); ++i) {
            const bool on = page->isAncestorOf(round[i]);
            const bool before = page->isAncestorOf(round[(i + round.size() - 1) % round.size()]);
            if (on && !before) {
                entry = i;
                break;
            }
        }
        // Measured with every scrolling part at its start, so places compare across them.
        for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        QList<std::pair<QWidget*, QRect>> stops;
        for (qsizetype k = 0; k < round.size(); ++k) {
            QWidget* stop = round[(entry + k) % round.size()];
            if (page->isAncestorOf(stop))
                stops.append({stop, QRect(stop->mapTo(page, QPoint(0, 0)), stop->size())});
        }
        return stops;
    }

    QList<MenuEntry> menu() const { return resolveMenu(shell()->context()->me()->menu, pagePaths(adminPages())); }

    int sentTo(const QByteArray& method, const QByteArray& pathPrefix) const
    {
        int sent = 0;
        for (const RecordedRequest& request : server->requests())
            sent += request.method == method && request.rawPath.startsWith(pathPrefix) ? 1 : 0;
        return sent;
    }

    static QPushButton* saveOf(QWidget* form)
    {
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("Save") && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // Opens the edit dialog of the list's first row through its Edit action.
    QWidget* openFirstRowEdit()
    {
        auto* table = screen()->findChild<GridTable*>();
        auto* view = table ? table->table()->tableView() : nullptr;
        if (!view)
            return nullptr;
        const int actions = view->model()->columnCount() - 1;
        if (!QTest::qWaitFor([&] { return !view->actionRect(0, actions, 0).isNull(); }))
            return nullptr;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, actions, 0).center());
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
            return nullptr;
        QWidget* dialog = QApplication::activeModalWidget();
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
    }

    static AppTextField* fieldIn(QWidget* form, const QString& key)
    {
        if (auto* dialog = qobject_cast<FormDialog*>(form))
            return dialog->fields()->textField(key);
        // A page of the record kit names its fields by their keys.
        if (auto* fields = form->findChild<RecordFields*>(); fields && fields->textField(key))
            return fields->textField(key);
        return form->findChild<AppTextField*>(key);
    }

    // What the message on screen says, as an alert is read out ("" when no message of that
    // kind is shown as an alert).
    QString alertShown(bool error) const
    {
        SnackBar* bar = SnackHost::of(root.get())->current();
        QAccessibleInterface* face = bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
        if (!face || face->role() != QAccessible::AlertMessage || bar->isError() != error)
            return {};
        return face->text(QAccessible::Name);
    }

    QWidget* menuRow(const QString& key) const { return root->findChild<QWidget*>(key); }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();
        server = std::make_unique<FakeServer>();
        school = std::make_unique<demo::DemoSchool>(*server);
        TenantResolver::setDirectoryBase(server->baseUrl().toString());
        signIn();
    }

    void cleanupTestCase()
    {
        root.reset();
        school.reset();
        server.reset();
    }

    void init()
    {
        // A dialog that a failed case left open goes.
        for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
            QApplication::activeModalWidget()->close();
            QTest::qWait(50);
        }
    }

    // The pickers of these pages are built once their lists arrive, after the buttons below
    // them; Tab must still meet Campus, Class and Section first, as the page reads.
    void tabFollowsTheReadingOrderOfThePage_data()
    {
        QTest::addColumn<QString>("location");
        for (const char* location :
             {"/attendance/student", "/attendance/by-class", "/attendance/by-reg-nos",
              "/attendance/selected-class", "/attendance/edit-student", "/attendance/staff",
              "/attendance/by-staff-codes", "/attendance/edit-staff", "/attendance/short-leave", "/exams/datesheet",
              "/exams/missing", "/results/bulk", "/results/remarks", "/results/student", "/homework",
              "/homework/evaluate", "/timetable/class-teacher", "/timetable/teaching-subject", "/timetable/auto",
              "/schedules", "/schedules/holiday", "/fees/receive", "/fees/structure", "/fees/extra", "/fees/advance",
              "/fees/transport", "/hr/employee/new", "/hr/bonus", "/hr/payslips", "/hr/rating-master", "/messages",
              "/messages/attendance", "/messages/datesheet", "/messages/issued-fee", "/messages/result",
              "/messages/subscription", "/students"})
            QTest::newRow(location) << QString::fromLatin1(location);
    }

    void tabFollowsTheReadingOrderOfThePage()
    {
        QFETCH(QString, location);
        visit(location);
        const QList<QWidget*> round = tabRound();
        QVERIFY2(!round.isEmpty(), "Tab never comes back to where it started");
        const auto stops = pageStops(screen(), round);
        QVERIFY2(stops.size() > 1, "Tab meets nothing on the page");
        QStringList jumps;
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRect& from = stops[i - 1].second;
            const QRect& to = stops[i].second;
            if (stops[i - 1].first->isAncestorOf(stops[i].first))
                continue;  // into a part that takes the focus itself
            const bool above = to.bottom() < from.top();
            const bool sameRow = to.top() <= from.bottom() && to.bottom() >= from.top();
            const bool leftward = sameRow && to.right() < from.left();
            if (above || leftward)
                jumps << QStringLiteral("%1 \"%2\" -> %3 \"%4\" %5")
                             .arg(stops[i - 1].first->metaObject()->className(), nameOf(stops[i - 1].first),
                                  stops[i].first->metaObject()->className(), nameOf(stops[i].first),
                                  above ? "up the page" : "back to the left");
        }
        QVERIFY2(jumps.isEmpty(), qPrintable(jumps.join("; ")));
    }

    // Return in a field presses the form's Save once; a second press while it runs does not
    // save again.
    void returnInAFieldSaves_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("dialog");  // the Edit action of the list's first row opens it
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("Fee Types, the creation form") << "/fees/types" << false << "typeName" << QByteArray("POST")
                                                      << QByteArray("/api/admin/fees/types");
        QTest::newRow("Edit Fee Type") << "/fees/types" << true << "typeName" << QByteArray("PUT")
                                       << QByteArray("/api/admin/fees/types/");
        QTest::newRow("Campus Edit") << "/settings/campuses" << true << "campusName" << QByteArray("PUT")
                                     << QByteArray("/api/admin/campuses/");
    }

    void returnInAFieldSaves()
    {
        QFETCH(QString, location);
        QFETCH(bool, dialog);
        QFETCH(QString, field);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        visit(location);
        QWidget* form = screen();
        if (dialog) {
            form = openFirstRowEdit();
            QVERIFY(form);
        }
        AppTextField* input = fieldIn(form, field);
        QVERIFY(input);
        input->lineEdit()->setFocus();
        QTest::keyClick(input->lineEdit(), Qt::Key_End);
        QTest::keyClicks(input->lineEdit(), "1");
        // The answer takes a while: Return pressed again meanwhile finds Save busy.
        server->onPrefix(method, path, FakeReply::json(200, Json{{"message", "Saved."}}).withDelay(300));
        server->clearRequests();
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_COMPARE(sentTo(method, path), 1);
        // Once the answer is in, the dialog closes; nothing more was sent.
        if (dialog)
            QTRY_VERIFY(!QApplication::activeModalWidget());
        else
            QTRY_VERIFY(form->findChild<QPushButton*>() && saveOf(form)->isEnabled());
        QCOMPARE(sentTo(method, path), 1);
    }

    // Save pressed from the keyboard with a field in error: the focus lands on that field,
    // whose error a screen reader hears with it, and the error message is announced.
    void aRefusedSaveLeavesTheFocusOnTheFieldInError_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        QTest::newRow("Fee Types, name left empty") << "/fees/types" << false << "typeName" << "This field is required";
        QTest::newRow("Campus Edit, name refused by the server")
            << "/settings/campuses" << true << "campusName" << "That name is taken.";
    }

    void aRefusedSaveLeavesTheFocusOnTheFieldInError()
    {
        QFETCH(QString, location);
        QFETCH(bool, dialog);
        QFETCH(QString, field);
        QFETCH(QString, error);
        visit(location);
        QWidget* form = screen();
        if (dialog) {
            server->onPrefix("PUT", "/api/admin/campuses/",
                             FakeReply::json(400, Json{{"errors", {{field.toStdString(), Json::array({error.toStdString()})}}}}));
            form = openFirstRowEdit();
            QVERIFY(form);
        }
        // Tab to Save, as a user who left the field empty would.
        QPushButton* save = saveOf(form);
        QVERIFY(save);
        for (int i = 0; i < 300 && focused() != save; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), save);
        press(Qt::Key_Space);
        AppTextField* input = fieldIn(form, field);
        QVERIFY(input);
        // The refusal is announced; then the focus stands on the field, which carries the error.
        QTRY_VERIFY(alertShown(true).contains(error));
        QTRY_COMPARE(focused(), input->lineEdit());
        QVERIFY2(descriptionOf(input->lineEdit()).contains(error), qPrintable(descriptionOf(input->lineEdit())));
        if (dialog) {
            press(Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        } else {
            // The error goes with the next save that the field passes.
            QTest::keyClicks(input->lineEdit(), "7");
            server->clearRequests();
            press(Qt::Key_Return);
            QTRY_VERIFY(descriptionOf(input->lineEdit()).isEmpty());
            // Saved: nothing is left to ask about on the way to the next page.
            QTRY_VERIFY(!UnsavedEdits::in(form));
        }
    }

    // While a save runs its button is disabled, and Qt sends the focus on to the next control;
    // once the answer is in, the focus is back on Save and "Saved" is announced.
    void aSaveGivesTheFocusBackWhenItEnds()
    {
        visit("/fees/types");
        auto* sort = fieldIn(screen(), "sortOrder");
        auto* name = fieldIn(screen(), "typeName");
        QVERIFY(sort && name);
        sort->lineEdit()->setFocus();
        QTest::keyClicks(sort->lineEdit(), "9");
        press(Qt::Key_Tab);
        QCOMPARE(focused(), name->lineEdit());
        QTest::keyClicks(name->lineEdit(), "Lab Fee");
        server->enqueue("POST", "/api/admin/fees/types", FakeReply::json(200, Json::object()).withDelay(300));
        QPushButton* save = saveOf(screen());
        for (int i = 0; i < 20 && focused() != save; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), save);
        press(Qt::Key_Space);
        QTRY_VERIFY(!save->isEnabled());
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(focused(), save);
        QTRY_VERIFY(!alertShown(false).isEmpty());
    }

    // Escape closes a dialog without saving.
    void escapeCancelsADialog()
    {
        visit("/settings/campuses");
        QVERIFY(qobject_cast<FormDialog*>(openFirstRowEdit()));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(server->requestCount(), 0);
    }

    // A group tells whether it is open and opens by Return or Enter; so does an entry open
    // its page, and the entry of the page shown is the one marked selected.
    void returnOrEnterOpensTheMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void returnOrEnterOpensTheMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        visit("/");
        QWidget* group = menuRow("menu-group-Payroll");
        QVERIFY(group);
        // From the menu's first entry down to the group, as the menu comes first on the window.
        menuRow("menu-/-Dashboard")->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 300 && focused() != group; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), group);
        if (stateOf(group).expanded) {
            press(key, Qt::KeyboardModifiers(modifiers));
            QTRY_VERIFY(stateOf(group).collapsed);
        }
        QVERIFY(stateOf(group).expandable);
        QVERIFY(!stateOf(group).expanded);
        press(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(stateOf(group).expanded);
        QVERIFY(!stateOf(group).collapsed);

        press(Qt::Key_Tab);
        QWidget* entry = focused();
        QVERIFY(group->parentWidget()->isAncestorOf(entry) && entry != group);
        QVERIFY(!stateOf(entry).selected);
        const QString opened = entry->objectName();
        press(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(opened.startsWith("menu-" + root->router()->location().path + "-"));
        QTRY_VERIFY(stateOf(entry).selected);
        QVERIFY(!stateOf(menuRow("menu-/-Dashboard")).selected);
        QVERIFY(settle());
    }

    // The menu keeps the entry of the page in view; Tab coming round into it from the page
    // shows the entry it lands on, wherever the menu was scrolled.
    void anEntryTheFocusLandsOnIsInView()
    {
        visit("/hr/employee/new");
        QWidget* first = menuRow("menu-/-Dashboard");
        QVERIFY(first);
        QScrollArea* area = nullptr;
        for (QWidget* up = first->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        QVERIFY(area);
        const auto inView = [area](QWidget* row) {
            return area->viewport()->rect().contains(QRect(row->mapTo(area->viewport(), QPoint(0, 0)), row->size()));
        };
        auto* menu = root->findChild<NavMenu*>();
        QVERIFY(menu);
        QWidget* current = menu->currentRow();
        QVERIFY(current);
        QTRY_VERIFY(inView(current));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QVERIFY(!inView(first));
        for (int i = 0; i < 300 && focused() != first; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), first);
        QVERIFY(inView(first));
    }
};

QTEST_MAIN(DemoSchoolKeysTest)
#include "tst_demo_school_keys.moc"
