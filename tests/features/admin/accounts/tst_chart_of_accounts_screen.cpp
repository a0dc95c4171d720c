// The chart of accounts as staff meet it: one load, which levels start open, the weight and
// indent of each line, opening and closing a group, an empty chart and a failed load.
#include "accounts_fixture.h"

#include "features/admin/accounts/chart_of_accounts_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// Without a last argument the children are JSON null, which is one of the two ways a leaf arrives
// here; the "Income" entry in fourLevels() has no such key at all.
Json chartNode(int id, const char* name, const char* side, const char* agp, Json children = nullptr)
{
    return Json{{"id", id}, {"accountGroupName", name}, {"crDr", side}, {"affectGrossProfit", agp}, {"children", children}};
}

// Four levels: Assets > Current Assets > Bank Accounts > HBL Current, and a top-level leaf.
Json fourLevels()
{
    // Built from the inside out, since each group takes its children ready-made. Bank Accounts
    // stands before Cash-in-Hand, and theArrowKeysWalkTheLinesInOrder() depends on that order.
    const Json bank = chartNode(18, "Bank Accounts", "Dr", "No", Json::array({chartNode(2, "HBL Current", "Dr", "")}));
    const Json current = chartNode(5, "Current Assets", "Dr", "No", Json::array({bank, chartNode(7, "Cash-in-Hand", "Dr", "No")}));
    return Json{{"items", Json::array({chartNode(1, "Assets", "Dr", "No", Json::array({current})),
                                       Json{{"id", 3}, {"accountGroupName", "Income"}, {"crDr", "Cr"}, {"affectGrossProfit", "Yes"}}})}};
}

}  // namespace

class ChartOfAccountsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ChartOfAccountsScreen* screen = nullptr;

    // The tree exists once a chart has loaded, so its presence marks the end of the load. A test
    // whose first load fails must open the screen itself, and tree() is null until then.
    void open()
    {
        screen = f.open(new ChartOfAccountsScreen);
        QTRY_VERIFY(screen->findChild<QTreeView*>("chartTree"));
    }
    QTreeView* tree() const { return screen->findChild<QTreeView*>("chartTree"); }
    // The name cell of the line called `name`, wherever it stands in the tree.
    QModelIndex line(const QString& name) const
    {
        // Searches the model and not the view, so a line inside a closed group is found too. The
        // search stops at the first hit, which is enough because no two lines of fourLevels()
        // share a name.
        QAbstractItemModel* model = tree()->model();
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        // An unknown name gives an invalid index, whose data is empty, so tests check isValid()
        // where a missing line should be reported as such.
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    static int indentOf(const QModelIndex& index) { return index.data(ChartOfAccountsScreen::kIndentRole).toInt(); }
    // Compares with at least Bold, so a heavier weight counts as bold too.
    static bool isBold(const QModelIndex& index) { return index.data(Qt::FontRole).value<QFont>().weight() >= QFont::Bold; }
    // Reads the display text of each column along the line, so the cell of the toggle gives an
    // empty string when it has no text.
    static QStringList textsOf(const QModelIndex& index)
    {
        QStringList texts;
        for (int column = 0; column < ChartOfAccountsScreen::ColumnCount; ++column)
            texts << index.siblingAtColumn(column).data().toString();
        return texts;
    }
    // Whether the line is on screen: every group above it open.
    bool shown(const QModelIndex& index) const
    {
        // Climbs from the line to the top level, where parent() becomes invalid. One closed group
        // on the way is enough to hide the line, even if the groups nearer to it are open.
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            if (!tree()->isExpanded(above))
                return false;
        return tree()->visualRect(index).isValid();
    }
    // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
    // the tree widget. The line has to be on screen, or the rectangle is empty and the click lands
    // elsewhere.
    void clickToggle(const QModelIndex& index)
    {
        const QRect box = tree()->visualRect(index.siblingAtColumn(ChartOfAccountsScreen::Toggle));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, box.center());
    }

private slots:
    // No chart is set here: each test gives the server its own reply before it opens the screen.
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void groupLines_data()
    {
        // The key is "chart", the id and the name run together: id 18 and "Bank Accounts" give
        // "chart18Bank Accounts".
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("open");
        // A group's indent is 8 plus 18 for each level: 8, 26, 44. The first two levels start open
        // and the third starts closed.
        QTest::newRow("top level") << "chart1Assets" << 8 << true;
        QTest::newRow("depth 1") << "chart5Current Assets" << 26 << true;
        QTest::newRow("depth 2 starts closed") << "chart18Bank Accounts" << 44 << false;
    }
    void groupLines()
    {
        QFETCH(QString, key);
        QFETCH(int, indent);
        QFETCH(bool, open);
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        // Written with this-> because the fetched value called open hides the method of the same
        // name.
        this->open();
        QAbstractItemModel* model = tree()->model();
        const QModelIndexList found =
            model->match(model->index(0, 0), ChartOfAccountsScreen::kKeyRole, key, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        const QModelIndex group = found.first();
        QCOMPARE(indentOf(group), indent);
        QVERIFY(isBold(group));
        // The state is asked for twice, from the screen by key and from the tree by index, since
        // the two must agree.
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(open));
        QCOMPARE(tree()->isExpanded(group), open);
    }

    void leafLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("bold");
        // A leaf's indent is 16 plus 18 for each level, 8 further in than a group of the same
        // depth: 16 at the top, 52 at depth 2, 70 at depth 3. Being at the top level is what makes
        // a leaf bold.
        QTest::newRow("top-level leaf is bold") << "Income" << 16 << true;
        QTest::newRow("depth 2 leaf") << "Cash-in-Hand" << 52 << false;
        QTest::newRow("depth 3 leaf") << "HBL Current" << 70 << false;
    }
    void leafLines()
    {
        QFETCH(QString, name);
        QFETCH(int, indent);
        QFETCH(bool, bold);
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        const QModelIndex leaf = line(name);
        QVERIFY(leaf.isValid());
        // "Income" has no children key and the other two leaves have null; both forms must give a
        // line that cannot be opened.
        QVERIFY(!tree()->model()->hasChildren(leaf));
        QCOMPARE(indentOf(leaf), indent);
        QCOMPARE(isBold(leaf), bold);
    }

    void theSidesShowBesideTheNames()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        // The last column holds the toggle and has no text, for a leaf and for a group alike.
        QCOMPARE(textsOf(line("Income")), (QStringList{"Income", "Cr", "Yes", ""}));
        QCOMPARE(textsOf(line("Bank Accounts")), (QStringList{"Bank Accounts", "Dr", "No", ""}));
        // The whole chart comes with one request, closed groups included.
        QCOMPARE(f.sent("GET", "accounts/chart").size(), 1);
    }

    // Groups and ledgers at every depth put their Cr/Dr and AGP under the headers.
    void theSidesStandUnderTheirHeaders()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        // Bank Accounts starts closed, so without this click HBL Current would not be on screen
        // and the check in the loop would fail.
        clickToggle(line("Bank Accounts"));
        QHeaderView* header = tree()->header();
        QCOMPARE(header->objectName(), QString("chartHeader"));
        QStringList headings;
        for (int column = 0; column < ChartOfAccountsScreen::ColumnCount; ++column)
            headings << tree()->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"Description", "Cr/Dr", "AGP", ""}));
        int lines = 0;
        for (const char* name : {"Assets", "Current Assets", "Bank Accounts", "HBL Current", "Cash-in-Hand", "Income"}) {
            const QModelIndex index = line(name);
            QVERIFY2(shown(index), name);
            for (int column : {ChartOfAccountsScreen::Side, ChartOfAccountsScreen::Agp}) {
                const QRect cell = tree()->visualRect(index.siblingAtColumn(column));
                // Both positions are in viewport coordinates. The edges must match at every depth,
                // so the indent may move the name but not the columns beside it.
                QCOMPARE(cell.left(), header->sectionViewportPosition(column));
                QCOMPARE(cell.width(), header->sectionSize(column));
            }
            ++lines;
        }
        QCOMPARE(lines, 6);  // three groups and three ledgers
        // The tree is as tall as its lines: nothing of it scrolls out of sight.
        QVERIFY(tree()->viewport()->height() >= tree()->visualRect(line("Income")).bottom());
    }

    void aGroupOpensAndClosesAndKeepsItsState()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        const QString key = "chart18Bank Accounts";
        // The same index is used before and after the group opens and closes, so toggling must not
        // rebuild the model, which would leave the index invalid.
        const QModelIndex group = line("Bank Accounts");
        // The toggle cell shows no text, so its accessible text is what tells a screen reader
        // which group it belongs to.
        QCOMPARE(group.siblingAtColumn(ChartOfAccountsScreen::Toggle).data(Qt::AccessibleTextRole).toString(),
                 QString("Bank Accounts"));
        // Taken while the group is closed: the tree must grow when the group opens and come back
        // to exactly this height when it closes.
        const int closedHeight = tree()->height();
        clickToggle(group);
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(true));
        QVERIFY(shown(line("HBL Current")));
        QVERIFY(tree()->height() > closedHeight);
        // Space on the group's line closes it again.
        tree()->setFocus();
        // Keys act on the current line, and a click on the toggle is not relied on to have set it.
        tree()->setCurrentIndex(group);
        QTest::keyClick(tree(), Qt::Key_Space);
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(false));
        QVERIFY(!shown(line("HBL Current")));
        QCOMPARE(tree()->height(), closedHeight);
        // A click on a ledger's place of the button does nothing.
        clickToggle(line("Cash-in-Hand"));
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(false));
        f.settle();
        // Opening and closing works on the chart already loaded; the server is not asked again.
        QCOMPARE(f.sent("GET", "accounts/chart").size(), 1);
    }

    // The arrow keys walk the lines as they stand: into an open group, past a closed one, and
    // back up to the group a line stands under.
    void theArrowKeysWalkTheLinesInOrder()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        tree()->setFocus();
        tree()->setCurrentIndex(line("Assets"));
        QStringList walked{tree()->currentIndex().data().toString()};
        // Four steps from Assets reach Income. HBL Current is missing from the walk because its
        // group is still closed.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(tree(), Qt::Key_Down);
            walked << tree()->currentIndex().data().toString();
        }
        QCOMPARE(walked, (QStringList{"Assets", "Current Assets", "Bank Accounts", "Cash-in-Hand", "Income"}));
        // Opened, the group's ledger stands between it and the next line.
        tree()->setCurrentIndex(line("Bank Accounts"));
        // Return opens the group as the toggle does and leaves the current line where it is, so
        // the next Down enters the group.
        QTest::keyClick(tree(), Qt::Key_Return);
        QTest::keyClick(tree(), Qt::Key_Down);
        QCOMPARE(tree()->currentIndex().data().toString(), QString("HBL Current"));
        // The parents are checked as well as the text, so the ledger is a real child of its group
        // and not just a line drawn below it.
        QCOMPARE(tree()->currentIndex().parent().data().toString(), QString("Bank Accounts"));
        QCOMPARE(tree()->currentIndex().parent().parent().data().toString(), QString("Current Assets"));
        QTest::keyClick(tree(), Qt::Key_Down);
        QCOMPARE(tree()->currentIndex().data().toString(), QString("Cash-in-Hand"));
        // The first Up goes back to HBL Current, the second to Bank Accounts.
        QTest::keyClick(tree(), Qt::Key_Up);
        QTest::keyClick(tree(), Qt::Key_Up);
        QCOMPARE(tree()->currentIndex().data().toString(), QString("Bank Accounts"));
    }

    void anEmptyChartShowsOnlyTheHeader()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, Json{{"items", Json::array()}}));
        // An empty list of items still counts as a loaded chart: the tree is built, with its
        // header and no rows.
        open();
        QTRY_VERIFY(screen->findChild<QWidget*>("chartHeader")->isVisible());
        QCOMPARE(tree()->model()->rowCount(), 0);
    }

    // A failed load says why in the chart's place, with "Try again", which reads it again.
    void aFailedLoadOffersTryAgain()
    {
        // The queued reply is used for the first request, and the standing one below answers from
        // then on, so the load fails once and then succeeds.
        f.server->enqueueAdmin("GET", "accounts/chart", FakeReply::json(500, Json{{"error", "The chart is locked."}}));
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        screen = f.open(new ChartOfAccountsScreen);
        auto* sign = screen->findChild<LoadSign*>("loadSign");
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QVERIFY(sign->errorBox()->isVisible());
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("The chart is locked."));
        // After a failed load the header does not exist at all, rather than being hidden.
        QVERIFY(!screen->findChild<QWidget*>("chartHeader"));
        QVERIFY(sign->errorBox()->retryButton()->isVisible());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        // The tree is null until the second load succeeds, so the pointer is tested first in each
        // try.
        QTRY_VERIFY(tree() && tree()->isVisible());
        QVERIFY(line("HBL Current").isValid());
        QVERIFY(!sign->isVisible());
        // The failed load and the one retry make two requests; more would mean that the screen
        // also retries by itself.
        QCOMPARE(f.sent("GET", "accounts/chart").size(), 2);
    }

    // The demo school's chart: its groups and, under them, its ledgers.
    void theDemoSchoolsChartHoldsGroupsAndLedgers()
    {
        f.startDemo();
        open();
        QCOMPARE(screen->isExpanded("chart1Assets"), std::optional<bool>(true));
        // Only asks that the demo chart has this group, whether it starts open or closed.
        QVERIFY(screen->isExpanded("chart18Bank Accounts").has_value());
        for (const char* ledger : {"HBL Current Account", "Sui Gas"}) {
            QVERIFY2(line(ledger).isValid(), ledger);
            // A ledger is a line without children, which is how it differs from a group in the
            // tree.
            QVERIFY(!tree()->model()->hasChildren(line(ledger)));
        }
    }
};

QTEST_MAIN(ChartOfAccountsScreenTest)
#include "tst_chart_of_accounts_screen.moc"
