// The menu as the user meets it: the one highlighted leaf of the page shown, groups that open
// where the user is, fold and remember being opened or closed, cut labels, and the page search
// of the menu sheet.
#include "features/admin/admin_menu_views.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QtTest>

using namespace zorvane;

namespace {

MenuEntry leaf(QString label, QString path, QString icon = "chevron_right_rounded")
{
    return MenuEntry{std::move(label), std::move(icon), std::move(path), {}};
}
MenuEntry group(QString label, QList<MenuEntry> children)
{
    return MenuEntry{std::move(label), "folder_outlined", std::nullopt, std::move(children)};
}

// Chosen so that a search for "fee" hits in three ways: inside a label (Coffee fund), at a label's
// start (Feedback, Fees) and through the group name alone (Receive, Types). Tests reach into this
// list by index, 2 for Fee and 3 for Students, so the order must hold.
QList<MenuEntry> serverMenu()
{
    return {
        leaf("Dashboard", "/"),
        leaf("Feedback", "/messages/complaints"),
        group("Fee", {leaf("Fees", "/fees"), leaf("Receive", "/fees/receive"), leaf("Types", "/fees/types")}),
        group("Students", {leaf("Search", "/students"), group("Admission", {leaf("New student", "/students/new")})}),
        group("Office", {leaf("Coffee fund", "/accounts/expense"), leaf("Dues", "/reports/view?key=FeeReports/DuesStatement")}),
    };
}

QStringList describe(const QList<MenuMatch>& matches)
{
    QStringList out;
    for (const MenuMatch& m : matches)
        out << (m.trail.isEmpty() ? m.leaf.label : m.leaf.label + " @ " + m.trail);
    return out;
}

QString textOf(QWidget* row, const QString& name)
{
    auto* label = row ? row->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString("<none>");
}

}  // namespace

class AdminMenuViewsTest : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QStringList fee{"Feedback", "Fees @ Fee", "Receive @ Fee", "Types @ Fee", "Coffee fund @ Office"};
        QTest::newRow("small letters") << "fee" << fee;
        QTest::newRow("capitals") << "FEE" << fee;
        QTest::newRow("blanks around") << "  Fee " << fee;
        QTest::newRow("nested trail") << "admission" << QStringList{"New student @ Students › Admission"};
        // The query runs across the separator, so it is compared with the joined trail "Students ›
        // Admission" and not with the group names one at a time.
        QTest::newRow("whole trail") << "students › adm" << QStringList{"New student @ Students › Admission"};
        QTest::newRow("top-level leaf by label only") << "dash" << QStringList{"Dashboard"};
        QTest::newRow("paths are not searched") << "/fees" << QStringList{};
        QTest::newRow("report key not searched") << "duesstatement" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(describe(searchMenu(serverMenu(), query)), found);
    }

    // Exactly one row stands for the page shown: the leaf with the longest path the location
    // lies on, never the area above it as well.
    void onlyTheLeafOfThePageIsCurrent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("current");
        // Rows are found by object name, built here as menu-, the path, a dash and the label.
        // /fees lies above /fees/receive too, so this row would show two entries if prefixes alone
        // decided.
        QTest::newRow("a page under another entry's path") << "/fees/receive" << "menu-/fees/receive-Receive";
        QTest::newRow("the area's own page") << "/fees" << "menu-/fees-Fees";
        QTest::newRow("a record below a page") << "/fees/receive/3" << "menu-/fees/receive-Receive";
        QTest::newRow("dashboard") << "/" << "menu-/-Dashboard";
        QTest::newRow("a page under no entry") << "/budget" << "";
        // Without its key the location isn't the Dues report, and this menu has no /reports leaf
        // to fall back on, so no row is current.
        QTest::newRow("single reports never") << "/reports/view" << "";
        QTest::newRow("a single report by its key")
            << "/reports/view?key=FeeReports/DuesStatement" << "menu-/reports/view?key=FeeReports/DuesStatement-Dues";
        QTest::newRow("a page with a query") << "/fees/receive?reg=12" << "menu-/fees/receive-Receive";
        QTest::newRow("two entries of one page: the first") << "/students/7" << "menu-/students-Search";
        QTest::newRow("nested deeper") << "/students/new" << "menu-/students/new-New student";
    }
    void onlyTheLeafOfThePageIsCurrent()
    {
        QFETCH(QString, path);
        QFETCH(QString, current);
        // Starts on another entry's page so that setPath() has to clear the old mark as well as
        // set the new one; where nothing matches, Feedback must lose its mark.
        NavMenu menu({serverMenu(), "/messages/complaints", {}, true, false, nullptr});
        menu.setPath(path);
        QStringList shown;
        // Walks through the buttons of the whole menu, not just the expected row, so a second row
        // marked by mistake makes the lists differ.
        for (QAbstractButton* row : menu.findChildren<QAbstractButton*>()) {
            if (row->property("current").toBool())
                shown << row->objectName();
        }
        QCOMPARE(shown, current.isEmpty() ? QStringList{} : QStringList{current});
        QCOMPARE(menu.currentRow() ? menu.currentRow()->objectName() : QString(), current);
    }

    // Of two entries that lead to one page, the one the user chose is shown.
    void theChosenOfTwoEntriesOfOnePage()
    {
        QStringList tapped;
        QList<MenuEntry> entries = serverMenu();
        // Adds a second leaf for /students after "Search", which would be taken if the order of
        // the menu decided.
        entries[3].children.append(leaf("Promote", "/students"));
        NavMenu menu({entries, "/", [&](const QString& p) { tapped << p; }, true, false, nullptr});
        // The click reports the path through the callback, and the test then calls setPath() as
        // the router would. The click has to come first: it is what lets the menu tell the two
        // rows of /students apart.
        qobject_cast<QAbstractButton*>(menu.row("menu-/students-Promote"))->click();
        QCOMPARE(tapped, QStringList{"/students"});
        menu.setPath("/students");
        QVERIFY(menu.row("menu-/students-Promote")->property("current").toBool());
        QVERIFY(!menu.row("menu-/students-Search")->property("current").toBool());
        // A page of another entry moves the selection there.
        menu.setPath("/students/new");
        QCOMPARE(menu.currentRow(), menu.row("menu-/students/new-New student"));
    }

    // Moving to another page keeps the rows, so the keyboard focus stays where the user was.
    void anotherLocationKeepsTheRows()
    {
        NavMenu menu({serverMenu(), "/fees", {}, true, false, nullptr});
        // A QPointer turns null when its widget is deleted, so a rebuilt row fails the comparison
        // even if it lands at the old address.
        QPointer<QWidget> types = menu.row("menu-/fees/types-Types");
        menu.setPath("/fees/types");
        QCOMPARE(menu.row("menu-/fees/types-Types"), types.data());
        // A fresh list with the same entries must not rebuild the rows either; the location moves
        // in the same call.
        menu.setMenu(serverMenu(), true, "/fees/receive");
        QCOMPARE(menu.row("menu-/fees/types-Types"), types.data());
        QVERIFY(menu.row("menu-/fees/receive-Receive")->property("current").toBool());
    }

    // A long menu scrolls to the current entry, also when the location changes from outside
    // the menu (a shortcut on the dashboard).
    void scrollsTheCurrentEntryIntoView()
    {
        QList<MenuEntry> entries;
        for (int i = 0; i < 40; ++i)
            entries << leaf(QString("Page %1").arg(i), QString("/page%1").arg(i));
        // Forty entries don't fit in the height of 400 set below, so the menu has to scroll to
        // bring page 35 into view.
        NavMenu menu({entries, "/page35", {}, true, false, nullptr});
        menu.resize(260, 400);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // Maps the row's corner into the menu's coordinates and asks for the whole rectangle
        // inside, so a row cut at the edge doesn't count as seen.
        auto seen = [&](const QString& key) {
            QWidget* row = menu.row(key);
            const QRect inMenu(row->mapTo(&menu, QPoint(0, 0)), row->size());
            return menu.rect().contains(inMenu);
        };
        // Layout and scrolling may need the event loop, hence the retrying check. The order goes
        // down, up to page 2, and down to the last entry, so both directions are covered.
        QTRY_VERIFY(seen("menu-/page35-Page 35"));
        menu.setPath("/page2");
        QTRY_VERIFY(seen("menu-/page2-Page 2"));
        menu.setPath("/page39");
        QTRY_VERIFY(seen("menu-/page39-Page 39"));
    }

    // A group header folds and unfolds its entries; a cut label tells its whole text.
    void groupsFoldAndCutLabelsTellTheirText()
    {
        QList<MenuEntry> entries = serverMenu();
        entries[2].children.append(leaf("Fee Collection Statement by Class and Section", "/fees/class"));
        // Opening on /fees/types puts the user in the Fee group, so its rows are visible before
        // the first click folds it.
        NavMenu menu({entries, "/fees/types", {}, true, false, nullptr});
        menu.resize(264, 700);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QWidget* types = menu.row("menu-/fees/types-Types");
        QTRY_VERIFY(types->isVisible());
        auto* header = qobject_cast<QAbstractButton*>(menu.row("menu-group-Fee"));
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!types->isVisible());
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(types->isVisible());

        // Sends the tooltip event directly, so the test needn't wait for a hover. An uncut label
        // leaves the event ignored, which gives an empty string; if the tip window isn't visible,
        // the label's text is returned in its place.
        auto tipOf = [](QWidget* row) {
            auto* label = row->findChild<OneLineLabel*>();
            QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
            QApplication::sendEvent(label, &help);
            // Taken by the label only while cut; the tip then holds the whole text.
            if (!help.isAccepted())
                return QString();
            const QString tip = QToolTip::isVisible() ? QToolTip::text() : label->text();
            QToolTip::hideText();
            return tip;
        };
        QWidget* cut = menu.row("menu-/fees/class-Fee Collection Statement by Class and Section");
        // Whether the text is cut depends on the width the layout gives the label, so this is
        // retried until it settles.
        QTRY_VERIFY(cut->findChild<OneLineLabel*>()->isCut());
        QCOMPARE(tipOf(cut), QString("Fee Collection Statement by Class and Section"));
        QVERIFY(!types->findChild<OneLineLabel*>()->isCut());
        QCOMPARE(tipOf(types), QString());
    }

    void fallbackKeys()
    {
        // With the fourth option false the object names are the path alone, without the label. The
        // location still selects by path: /students/7 lies under /students.
        NavMenu menu({{leaf("Students", "/students"), leaf("Fee", "/fees")}, "/students/7", {}, false, false, nullptr});
        QVERIFY(menu.row("menu-/students"));
        QVERIFY(menu.row("menu-/students")->property("current").toBool());
        QVERIFY(!menu.row("menu-/students-Students"));
    }

    void groupsOpenWhereTheUserIsAndRemember()
    {
        // The record lives outside the menus and is handed to them by pointer, so it must outlive
        // them; it is declared first and thus destroyed last.
        MenuExpansion expansion;
        auto build = [&](const QString& path) {
            return std::make_unique<NavMenu>(NavMenu::Options{serverMenu(), path, {}, true, false, &expansion});
        };
        auto menu = build("/students/new");
        QVERIFY(menu->isExpanded("menu-group-Students"));
        QVERIFY(menu->row("menu-group-Students")->property("holds").toBool());
        QVERIFY(menu->isExpanded("menu-group-Admission"));
        QVERIFY(!menu->isExpanded("menu-group-Fee"));
        QVERIFY(!menu->row("menu-group-Fee")->property("holds").toBool());

        // The user closes the group they are in and opens another one.
        qobject_cast<QAbstractButton*>(menu->row("menu-group-Students"))->click();
        qobject_cast<QAbstractButton*>(menu->row("menu-group-Fee"))->click();
        QVERIFY(!menu->isExpanded("menu-group-Students"));
        QVERIFY(menu->isExpanded("menu-group-Fee"));

        // A rebuilt panel (another location, a reopened drawer) keeps the user's choice.
        menu = build("/students");
        QVERIFY(!menu->isExpanded("menu-group-Students"));
        QVERIFY(menu->isExpanded("menu-group-Fee"));
        // Groups the user never touched follow the location.
        QVERIFY(!menu->isExpanded("menu-group-Admission"));
        // The new panel is made before the assignment deletes the old one, so for a moment both
        // share the record. Admission was open at /students/new, closed at /students and opens
        // again, so opening by location isn't stored as the user's choice.
        menu = build("/students/new");
        QVERIFY(menu->isExpanded("menu-group-Admission"));
        QVERIFY(!menu->isExpanded("menu-group-Office"));
    }

    void sheetSearch()
    {
        QStringList picked;
        MenuExpansion expansion;
        MenuSheet sheet(serverMenu(), true, "/fees", [&](const QString& p) { picked << p; }, &expansion);
        sheet.resize(400, 700);
        sheet.show();
        QCOMPARE(sheet.searchField()->placeholderText(), QString("Search every page"));
        QVERIFY(sheet.menu());
        QVERIFY(sheet.menu()->row("menu-group-Fee"));

        // menu() and resultRows() take turns: the menu is null while results are shown. Blanks
        // alone don't count as a query.
        QTest::keyClicks(sheet.searchField(), "   ");
        QVERIFY(sheet.menu());  // blanks only: the whole menu
        QVERIFY(sheet.resultRows().isEmpty());

        sheet.searchField()->clear();
        QTest::keyClicks(sheet.searchField(), "Fee");
        QVERIFY(!sheet.menu());
        const QList<QWidget*> rows = sheet.resultRows();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0]->objectName(), QString("menu-/messages/complaints-Feedback"));
        QCOMPARE(textOf(rows[0], "trail"), QString("<none>"));
        QCOMPARE(textOf(rows[2], "label"), QString("Receive"));
        QCOMPARE(textOf(rows[2], "trail"), QString("Fee"));
        QVERIFY(!rows[1]->property("current").toBool());  // never shown as selected

        QTest::mouseClick(rows[2], Qt::LeftButton);
        QCOMPARE(picked, QStringList{"/fees/receive"});

        sheet.searchField()->clear();
        QTest::keyClicks(sheet.searchField(), "zzz");
        QVERIFY(sheet.noMatches());
        QVERIFY(sheet.noMatches()->findChild<QLabel*>());
        // The empty state may hold several labels, so the text is looked for among them rather
        // than in the first one found.
        bool shown = false;
        for (QLabel* label : sheet.noMatches()->findChildren<QLabel*>())
            shown = shown || label->text() == "No page matches";
        QVERIFY(shown);

        sheet.searchField()->clear();
        QVERIFY(sheet.menu());
        QVERIFY(!sheet.noMatches());
    }

    void sheetWithFallbackMenu()
    {
        // With the flag false the result rows too are named by path alone. The callback is empty
        // and there is no expansion record, so this test types but doesn't click.
        MenuSheet sheet({leaf("Fee", "/fees"), leaf("Students", "/students")}, false, "/", {}, nullptr);
        QTest::keyClicks(sheet.searchField(), "fee");
        QCOMPARE(sheet.resultRows().size(), 1);
        QCOMPARE(sheet.resultRows()[0]->objectName(), QString("menu-/fees"));
        QCOMPARE(textOf(sheet.resultRows()[0], "trail"), QString("<none>"));
    }
};

QTEST_MAIN(AdminMenuViewsTest)
#include "tst_admin_menu_views.moc"
