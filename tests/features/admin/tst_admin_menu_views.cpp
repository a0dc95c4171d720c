// The menu as the user meets it: highlighted leaves, groups that open where the user is and
// remember being opened or closed, and the page search of the menu sheet.
#include "features/admin/admin_menu_views.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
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

    void highlightsEveryLeafOnTheLocation()
    {
        QStringList tapped;
        NavMenu menu({serverMenu(), "/fees/receive", [&](const QString& p) { tapped << p; }, true, false, nullptr});
        auto current = [&](const QString& key) {
            QWidget* row = menu.row(key);
            return row ? row->property("current").toBool() : false;
        };
        QVERIFY(menu.row("menu-/fees-Fees"));
        QVERIFY(current("menu-/fees-Fees"));
        QVERIFY(current("menu-/fees/receive-Receive"));
        QVERIFY(!current("menu-/fees/types-Types"));
        QVERIFY(!current("menu-/-Dashboard"));

        menu.setPath("/reports/view");
        QVERIFY(!current("menu-/reports/view?key=FeeReports/DuesStatement-Dues"));
        menu.setPath("/");
        QVERIFY(current("menu-/-Dashboard"));

        qobject_cast<QAbstractButton*>(menu.row("menu-/fees/types-Types"))->click();
        QCOMPARE(tapped, QStringList{"/fees/types"});
    }

    void fallbackKeys()
    {
        NavMenu menu({{leaf("Students", "/students"), leaf("Fee", "/fees")}, "/students/7", {}, false, false, nullptr});
        QVERIFY(menu.row("menu-/students"));
        QVERIFY(menu.row("menu-/students")->property("current").toBool());
        QVERIFY(!menu.row("menu-/students-Students"));
    }

    void groupsOpenWhereTheUserIsAndRemember()
    {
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
        MenuSheet sheet({leaf("Fee", "/fees"), leaf("Students", "/students")}, false, "/", {}, nullptr);
        QTest::keyClicks(sheet.searchField(), "fee");
        QCOMPARE(sheet.resultRows().size(), 1);
        QCOMPARE(sheet.resultRows()[0]->objectName(), QString("menu-/fees"));
        QCOMPARE(textOf(sheet.resultRows()[0], "trail"), QString("<none>"));
    }
};

QTEST_MAIN(AdminMenuViewsTest)
#include "tst_admin_menu_views.moc"
