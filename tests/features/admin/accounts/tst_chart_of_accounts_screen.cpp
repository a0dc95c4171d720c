// The chart of accounts as staff meet it: one load, which levels start open, the weight and
// indent of each line, opening and closing a group, an empty chart and a failed load.
#include "accounts_fixture.h"

#include "features/admin/accounts/chart_of_accounts_screen.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

Json chartNode(int id, const char* name, const char* side, const char* agp, Json children = nullptr)
{
    return Json{{"id", id}, {"accountGroupName", name}, {"crDr", side}, {"affectGrossProfit", agp}, {"children", children}};
}

// Four levels: Assets > Current Assets > Bank Accounts > HBL Current, and a top-level leaf.
Json fourLevels()
{
    const Json bank = chartNode(18, "Bank Accounts", "Dr", "No", Json::array({chartNode(2, "HBL Current", "Dr", "")}));
    const Json current = chartNode(5, "Current Assets", "Dr", "No", Json::array({bank, chartNode(7, "Cash-in-Hand", "Dr", "No")}));
    return Json{{"items", Json::array({chartNode(1, "Assets", "Dr", "No", Json::array({current})),
                                       Json{{"id", 3}, {"accountGroupName", "Income"}, {"crDr", "Cr"}, {"affectGrossProfit", "Yes"}}})}};
}

QLabel* nameIn(QWidget* line) { return line->findChild<QLabel*>("chartName"); }
bool isBold(QLabel* label)
{
    label->ensurePolished();
    return label->font().weight() >= QFont::Bold;
}

}  // namespace

class ChartOfAccountsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ChartOfAccountsScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new ChartOfAccountsScreen);
        QTRY_VERIFY(screen->findChild<QWidget*>("chartHeader"));
    }
    QWidget* tile(const QString& key) const { return screen->findChild<QWidget*>(key); }
    QWidget* leaf(const QString& name) const
    {
        for (QWidget* line : screen->findChildren<QWidget*>("chartLeaf"))
            if (nameIn(line)->text() == name)
                return line;
        return nullptr;
    }
    // Where the line's name starts: lines span the tree, so their inset is from its left.
    static int indentOf(QWidget* widget)
    {
        QWidget* line = widget->objectName() == "chartLeaf" ? widget : widget->findChild<QWidget*>("chartLine");
        return line->layout()->contentsMargins().left();
    }

private slots:
    void initTestCase() { fastSnacks(); }
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void groupLines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("open");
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
        this->open();
        QWidget* group = tile(key);
        QVERIFY(group);
        QCOMPARE(indentOf(group), indent);
        QVERIFY(isBold(nameIn(group)));
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(open));
        QCOMPARE(group->findChild<QWidget*>("chartChildren")->isVisibleTo(group), open);
    }

    void leafLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("bold");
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
        QWidget* line = leaf(name);
        QVERIFY(line);
        QCOMPARE(indentOf(line), indent);
        QCOMPARE(isBold(nameIn(line)), bold);
    }

    void theSidesShowBesideTheNames()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        QStringList texts;
        for (QLabel* label : leaf("Income")->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{"Income", "Cr", "Yes"}));
        QCOMPARE(f.sent("GET", "accounts/chart").size(), 1);
    }

    // Groups and ledgers at every depth put their Cr/Dr and AGP under the headers.
    void theSidesStandUnderTheirHeaders()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        QTest::mouseClick(tile("chart18Bank Accounts")->findChild<QToolButton*>("chartToggle"), Qt::LeftButton);
        QWidget* tree = screen->findChild<QWidget*>("chartTree");
        auto columnOf = [&](QWidget* line, const char* key) {
            auto* label = line->findChild<QLabel*>(key);
            return std::pair{label->mapTo(tree, QPoint(0, 0)).x(), label->width()};
        };
        QWidget* header = screen->findChild<QWidget*>("chartHeader");
        QList<QWidget*> lines = screen->findChildren<QWidget*>("chartLine");
        lines += screen->findChildren<QWidget*>("chartLeaf");
        QCOMPARE(lines.size(), 6);  // three groups and three ledgers
        for (QWidget* line : lines) {
            QVERIFY(line->isVisible());
            QCOMPARE(columnOf(line, "chartSide"), columnOf(header, "chartSide"));
            QCOMPARE(columnOf(line, "chartAgp"), columnOf(header, "chartAgp"));
        }
    }

    void aGroupOpensAndClosesAndKeepsItsState()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, fourLevels()));
        open();
        const QString key = "chart18Bank Accounts";
        auto* toggle = tile(key)->findChild<QToolButton*>("chartToggle");
        QCOMPARE(toggle->accessibleName(), QString("Bank Accounts"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(true));
        QVERIFY(leaf("HBL Current")->isVisible());
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(screen->isExpanded(key), std::optional<bool>(false));
        QVERIFY(!leaf("HBL Current")->isVisible());
        f.settle();
        QCOMPARE(f.sent("GET", "accounts/chart").size(), 1);
    }

    void anEmptyChartShowsOnlyTheHeader()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        QTRY_VERIFY(screen->findChild<QWidget*>("chartHeader")->isVisible());
        QVERIFY(screen->findChildren<QWidget*>("chartLeaf").isEmpty());
        QVERIFY(screen->findChildren<QToolButton*>("chartToggle").isEmpty());
    }

    void aFailedLoadShowsItsMessage()
    {
        f.server->onAdmin("GET", "accounts/chart", FakeReply::json(500, Json{{"error", "The chart is locked."}}));
        screen = f.open(new ChartOfAccountsScreen);
        auto* failure = screen->findChild<QLabel*>("loadFailure");
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QString("The chart is locked."));
        QVERIFY(!screen->findChild<QWidget*>("chartHeader"));
    }

    // The demo school's chart: its groups and, under them, its ledgers.
    void theDemoSchoolsChartHoldsGroupsAndLedgers()
    {
        f.startDemo();
        open();
        QVERIFY(tile("chart1Assets"));
        QVERIFY(tile("chart18Bank Accounts"));
        QVERIFY(leaf("HBL Current Account"));
        QVERIFY(leaf("Sui Gas"));
    }
};

QTEST_MAIN(ChartOfAccountsScreenTest)
#include "tst_chart_of_accounts_screen.moc"
