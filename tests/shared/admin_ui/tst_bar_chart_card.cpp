// The bar chart's geometry for a few series, its labels and its spoken sentence.
#include "shared/admin_ui/bar_chart_card.h"
#include "theme/theme.h"

#include <QtTest>

using namespace zorvane;

namespace {

using Values = std::vector<std::optional<double>>;

// Reduces labels to the indexes of the values they belong to, so a test can state in one list
// which bars are labelled and in what order.
QList<int> indexesOf(const std::vector<BarChartGeometry::Label>& labels)
{
    QList<int> indexes;
    for (const auto& label : labels)
        indexes << label.index;
    return indexes;
}

}  // namespace

class BarChartCardTest : public QObject {
    Q_OBJECT

private slots:
    void compactNumbers_data()
    {
        // Together the rows show three significant figures with trailing zeros dropped: 1234 gives
        // 1.23K, 12345 gives 12.3K, 123456 gives 123K, and 1200 gives 1.2K. Below a thousand there
        // is no unit letter, so 87.34 becomes 87.3.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("small whole") << 10.0 << "10";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("percentage") << 87.34 << "87.3";
        QTest::newRow("below one") << 0.5 << "0.5";
        QTest::newRow("a thousand") << 1000.0 << "1K";
        QTest::newRow("1,200") << 1200.0 << "1.2K";
        QTest::newRow("1,234") << 1234.0 << "1.23K";
        QTest::newRow("12,345") << 12345.0 << "12.3K";
        QTest::newRow("123,456") << 123456.0 << "123K";
        // In thousands this is 999.999, which rounds to 1000. The unit has to be settled after
        // rounding, or the text would read 1000K instead of 1M.
        QTest::newRow("rounds up to the next unit") << 999999.0 << "1M";
        QTest::newRow("millions") << 1234567.0 << "1.23M";
        QTest::newRow("billions") << 2.5e9 << "2.5B";
        // The unit is picked by magnitude, and the sign is kept in front.
        QTest::newRow("negative") << -1500.0 << "-1.5K";
    }
    void compactNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(compactNumber(value), text);
    }

    void threeMonthsWithOneMissing()
    {
        // Three values across 300 pixels give columns 100 wide. The missing third value still
        // takes a column, but it can be neither the last nor the peak, so both are index 1.
        const auto chart = layoutBarChart({"Jan", "Feb", "Mar"}, Values{10.0, 20.0, std::nullopt}, "", 300, 160);
        QCOMPARE(chart.max, 20.0);
        QCOMPARE(chart.last, std::optional<int>(1));
        QCOMPARE(chart.peak, std::optional<int>(1));
        QVERIFY(!chart.dense);
        // The largest value fills the whole plot, from 18 below the top to 18 above the bottom:
        // 160 - 18 - 18 = 124.
        QCOMPARE(chart.bars[1].rect.height(), 124.0);
        QVERIFY(chart.bars[1].highlighted);
        // Half of the maximum is 63, not 62, which fits a floor of 2 pixels with the rest scaled:
        // 2 + 0.5 * 122 = 63.
        QCOMPARE(chart.bars[0].rect.height(), 63.0);
        QVERIFY(!chart.bars[0].highlighted);
        // A missing value has no height at all, unlike a real zero, which allZero expects to be 2
        // pixels high.
        QCOMPARE(chart.bars[2].rect.height(), 0.0);
        QCOMPARE(chart.bars[0].rect.width(), 28.0);
        // Bars stand on the base line 18 above the bottom, centred in their columns.
        QCOMPARE(chart.bars[0].rect.bottom(), 142.0);
        // The first column runs from 0 to 100, so a bar 28 wide centred on 50 covers 36 to 64.
        QCOMPARE(chart.bars[0].rect.center().x(), 50.0);
        // The missing month gets no value label but keeps its category label below. The extra
        // parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(indexesOf(chart.valueLabels), (QList<int>{0, 1}));
        QCOMPARE(chart.valueLabels[1].text, QString("20"));
        QVERIFY(chart.valueLabels[1].strong);
        QCOMPARE(indexesOf(chart.categoryLabels), (QList<int>{0, 1, 2}));
        // The sentence leaves out a month without a value altogether, so Mar isn't mentioned.
        QCOMPARE(chartDescription({"Jan", "Feb", "Mar"}, Values{10.0, 20.0, std::nullopt}, ""),
                 QString("Chart: Jan 10, Feb 20"));
    }

    void guideLines()
    {
        // Guides depend on the height alone, so they are there even without a series. From the top
        // they lie at 142, 80 and 18: the base line, the middle and the top of the plot.
        const auto chart = layoutBarChart({}, Values{}, "", 300, 160);
        QCOMPARE(chart.guides[0], 160.0 - 18);
        QCOMPARE(chart.guides[1], 160.0 - 80);
        QCOMPARE(chart.guides[2], 160.0 - 142);
        QVERIFY(chart.bars.empty());
        QCOMPARE(chartDescription({}, Values{}, "%"), QString("Chart: "));
    }

    void allZero()
    {
        const auto chart = layoutBarChart({"a", "b", "c"}, Values{0.0, 0.0, 0.0}, "%", 300, 160);
        // With a maximum of 0 no bar counts as the peak, and the scaling must not divide by that
        // maximum. Each bar then keeps the 2 pixel floor, and each zero is still labelled.
        QVERIFY(!chart.peak);
        for (const auto& bar : chart.bars)
            QCOMPARE(bar.rect.height(), 2.0);
        QCOMPARE(chart.valueLabels.size(), std::size_t(3));
        for (const auto& label : chart.valueLabels)
            QCOMPARE(label.text, QString("0%"));
    }

    void denseSeries()
    {
        Values values;
        QStringList labels;
        for (int i = 0; i < 14; ++i) {
            // Index 4 is the peak at 99, while the last value is only 63 (50 + 13). Peak and last
            // are therefore different bars, and both labels can be told apart.
            values.push_back(i == 4 ? 99.0 : 50.0 + i);
            labels << QString::number(i + 1);
        }
        const auto chart = layoutBarChart(labels, values, "%", 700, 160);
        QVERIFY(chart.dense);
        QCOMPARE(chart.bars[0].rect.width(), 12.0);
        // A dense chart labels only the peak and the last value, in index order.
        QCOMPARE(indexesOf(chart.valueLabels), (QList<int>{4, 13}));
        // Every third category is named, starting at 0, and the last one is added although 13 is
        // not a multiple of 3.
        QCOMPARE(indexesOf(chart.categoryLabels), (QList<int>{0, 3, 6, 9, 12, 13}));
        QCOMPARE(chart.valueLabels[0].text, QString("99%"));
    }

    void denseFromNine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("dense");
        // These two rows pin the limit: eight values still get bars 28 wide, nine switch to bars
        // 12 wide.
        QTest::newRow("8") << 8 << false;
        QTest::newRow("9") << 9 << true;
    }
    void denseFromNine()
    {
        QFETCH(int, count);
        QFETCH(bool, dense);
        // No category labels are passed, so the number of bars has to come from the values.
        const auto chart = layoutBarChart({}, Values(std::size_t(count), 1.0), "", 600, 160);
        QCOMPARE(chart.dense, dense);
        QCOMPARE(chart.bars[0].rect.width(), dense ? 12.0 : 28.0);
    }

    void lastIsTheLastPresentValue()
    {
        // The peak (9 at index 1) and the last present value (3 at index 2) differ here, which
        // shows that the highlight follows the last value and not the largest.
        const auto chart = layoutBarChart({"a", "b", "c", "d"}, Values{5.0, 9.0, 3.0, std::nullopt}, "", 400, 160);
        QCOMPARE(chart.last, std::optional<int>(2));
        QVERIFY(chart.bars[2].highlighted);
        QVERIFY(!chart.bars[1].highlighted);
        QCOMPARE(chart.peak, std::optional<int>(1));
    }

    void widget()
    {
        // The theme is installed before a card is built, because the colours compared below come
        // from it.
        AdminTheme::instance().install();
        BarChartCard card({"Jan", "Feb"}, Values{1200.0, 55.5}, "%", std::nullopt);
        QCOMPARE(card.height(), 160);
        QCOMPARE(card.accessibleName(), QString("Chart: Jan 1.2K%, Feb 55.5%"));
        // Without a colour of its own the card falls back to the theme's primary colour; the
        // tinted card below keeps the one it was given.
        QCOMPARE(card.barColor(), AdminTheme::instance().colors().primary);
        BarChartCard tinted({}, Values{}, "", AdminTheme::instance().tones().chart[1]);
        QCOMPARE(tinted.barColor(), AdminTheme::instance().tones().chart[1]);
        card.resize(400, 160);
        card.show();
        QCOMPARE(card.geometry().bars.size(), std::size_t(2));
        QImage image(card.size(), QImage::Format_ARGB32);
        card.render(&image);  // paints without a fault
    }
};

QTEST_MAIN(BarChartCardTest)
#include "tst_bar_chart_card.moc"
