/*
 * Turns a series of optional values into short number texts, a spoken description and a painted
 * bar chart. layoutBarChart() works out every position from the data and a size, without touching
 * a widget, and paintEvent() draws what it returns. The card stores no layout: geometry() computes
 * it afresh on each call, so a resize needs no extra step. compactNumber() supplies the numbers of
 * both the value labels and the description, which keeps the two in agreement.
 */
#include "shared/admin_ui/bar_chart_card.h"

#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

constexpr double kLabelRow = 18;       // the value-label row and the category-label row
constexpr double kMinBar = 2;          // a bar of a zero series, and the foot of every bar
constexpr double kBarWidth = 28;
constexpr double kDenseBarWidth = 12;
constexpr double kBarRadius = 6;
constexpr int kDenseAbove = 8;         // more values than this make the chart dense
constexpr int kCategoryEvery = 3;      // a dense chart labels every third category
constexpr double kCategoryRoom = 36;   // or fewer, so that each label has this much room
constexpr double kDimmed = 0.45;       // bars other than the last
constexpr double kGuideFaint = 0.5;
constexpr double kCategorySize = 10.5;
constexpr int kChartValueWeight = 500;
constexpr int kStrongWeight = 700;
constexpr int kCategoryWeight = 500;
constexpr int kMinWidth = 120;

// Up to three significant digits, without trailing zeros.
QString threeDigits(double value)
{
    // Zero is handled first because its logarithm is minus infinity, which has no integer form.
    if (value == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // Digits before the point use up the three: 87.3 has magnitude 1 and gets one decimal, 1.23
    // gets two, 120 none. For 0.05 the magnitude is -2, so four decimals give "0.0500", trimmed
    // below to "0.05".
    const int decimals = std::max(0, 2 - magnitude);
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut just behind a decimal point; without this test "120" would turn into "12".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// Scales the value so that the wanted digits stand before the point, rounds, and scales back.
// 1,234,567 to three digits has magnitude 6 and scale 0.0001: 123.4567 becomes 123, then
// 1,230,000. Zero and non-finite values come back unchanged, since they have no usable magnitude.
double roundSignificant(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const double scale = std::pow(10.0, digits - 1 - magnitude);
    return std::round(value * scale) / scale;
}

}  // namespace

QString compactNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value < 0)
        return QStringLiteral("-") + compactNumber(-value);
    // Rounding comes before the choice of unit, so 999,950 becomes 1,000,000 and reads "1M", not
    // "1000K".
    const double rounded = roundSignificant(value, 3);
    struct Unit {
        double size;
        const char* suffix;
    };
    // Must run from largest to smallest, as the first unit that fits is taken. Values from 1e15 up
    // stay in T, so 1e15 reads "1000T".
    static constexpr Unit kUnits[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    for (const Unit& unit : kUnits)
        if (rounded >= unit.size)
            return threeDigits(roundSignificant(rounded / unit.size, 3)) + QLatin1String(unit.suffix);
    return threeDigits(rounded);
}

QString chartDescription(const QStringList& labels, const std::vector<std::optional<double>>& values,
                         const QString& unit)
{
    QStringList items;
    for (int i = 0; i < int(values.size()); ++i) {
        // Absent values are left out, yet i still counts them, so each later value keeps its own
        // label.
        if (!values[std::size_t(i)])
            continue;
        const QString label = i < labels.size() ? labels[i] : QString();
        items << label + QLatin1Char(' ') + compactNumber(*values[std::size_t(i)]) + unit;
    }
    return QStringLiteral("Chart: ") + items.join(QStringLiteral(", "));
}

BarChartGeometry layoutBarChart(const QStringList& labels, const std::vector<std::optional<double>>& values,
                                const QString& unit, double width, double height)
{
    BarChartGeometry chart;
    const int count = int(values.size());
    // max starts at 0 and so never goes below it; last ends on the final present value, even when
    // absent ones follow.
    for (int i = 0; i < count; ++i)
        if (const auto& value = values[std::size_t(i)]) {
            chart.max = std::max(chart.max, *value);
            chart.last = i;
        }
    // The peak is the first value equal to the maximum, so a tie marks one bar. A maximum of 0
    // leaves the peak unset.
    if (chart.max != 0)
        for (int i = 0; i < count; ++i)
            if (values[std::size_t(i)] && *values[std::size_t(i)] == chart.max) {
                chart.peak = i;
                break;
            }
    chart.dense = count > kDenseAbove;
    const double base = height - kLabelRow;
    chart.barAreaHeight = std::max(0.0, height - 2 * kLabelRow);
    // For a height of 160 the base line is at 142, the bar area is 124 high and the guides are at
    // 142, 80 and 18.
    chart.guides = {base, base - chart.barAreaHeight / 2, base - chart.barAreaHeight};
    // Leaves before the division by count; an empty series still has its guides.
    if (count == 0)
        return chart;

    const double column = width / count;
    // A bar is never wider than its column, so neighbours don't overlap however long the series
    // is.
    const double barWidth = std::min(chart.dense ? kDenseBarWidth : kBarWidth, column);
    // A chart of hundreds of values labels as many categories as have room, not every third.
    const int every = width > 0 ? std::max(kCategoryEvery, int(std::ceil(count * kCategoryRoom / width))) : kCategoryEvery;
    // Each value gets a bar entry, an absent one with height 0, so bars and values share their
    // indexes. With an area of 124, the maximum fills all of it and half the maximum gives 0.5 *
    // 122 + 2 = 63. A negative value in a series with a positive maximum shrinks below the foot
    // and stops at 0.
    for (int i = 0; i < count; ++i) {
        const auto& value = values[std::size_t(i)];
        const double left = column * i;
        double barHeight = 0;
        if (value)
            barHeight = chart.max == 0 ? kMinBar
                                       : std::max(0.0, *value / chart.max * (chart.barAreaHeight - kMinBar) + kMinBar);
        // Matters in a very low box, where the bar area can be smaller than the foot of a bar.
        barHeight = std::min(barHeight, chart.barAreaHeight);
        const bool isLast = chart.last == i;
        chart.bars.push_back({i, QRectF(left + (column - barWidth) / 2, base - barHeight, barWidth, barHeight), isLast});

        const bool isPeak = chart.peak == i;
        // A dense chart writes just the last and the peak value. The label's row sits directly on
        // the bar; the row kept free above the bar area gives the tallest bar room for it.
        if ((value && !chart.dense) || ((isLast || isPeak) && value))
            chart.valueLabels.push_back({i, compactNumber(*value) + unit,
                                         QRectF(left, base - barHeight - kLabelRow, column, kLabelRow), isLast});
        // The last present value keeps its category even when it is off the step: twelve present
        // values with a step of 3 label 0, 3, 6, 9 and 11.
        if (!chart.dense || i % every == 0 || isLast)
            chart.categoryLabels.push_back({i, i < labels.size() ? labels[i] : QString(),
                                            QRectF(left, base, column, kLabelRow), false});
    }
    return chart;
}

BarChartCard::BarChartCard(QStringList labels, std::vector<std::optional<double>> values, QString unit,
                           std::optional<QColor> color, int height, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), values_(std::move(values)), unit_(std::move(unit)),
      color_(std::move(color)), height_(height)
{
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(description());
    setAccessibleDescription(description());
    // Colours are read from the theme while painting, so a repaint is enough to follow a theme
    // change.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

// Hides QWidget::geometry(): called on a BarChartCard the name gives the chart's layout, called
// through a QWidget pointer it gives the widget's rectangle.
BarChartGeometry BarChartCard::geometry() const
{
    return layoutBarChart(labels_, values_, unit_, width(), height_);
}

QColor BarChartCard::barColor() const { return color_.value_or(AdminTheme::instance().colors().primary); }

QSize BarChartCard::sizeHint() const { return {kMinWidth * 2, height_}; }
QSize BarChartCard::minimumSizeHint() const { return {kMinWidth, height_}; }

void BarChartCard::paintEvent(QPaintEvent*)
{
    const AdminTheme& theme = AdminTheme::instance();
    const ColorScheme& colors = theme.colors();
    const BarChartGeometry chart = geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());

    // Guide lines behind the bars: the base line solid, the other two faint.
    for (int i = 0; i < 3; ++i) {
        QColor line = colors.outlineVariant;
        if (i > 0)
            line.setAlphaF(float(line.alphaF() * kGuideFaint));
        painter.fillRect(QRectF(0, chart.guides[std::size_t(i)] - 1, width(), 1), line);
    }

    const QColor full = barColor();
    QColor dimmed = full;
    // Multiplies the colour's own alpha, so a translucent bar colour is dimmed further rather than
    // made more opaque.
    dimmed.setAlphaF(float(full.alphaF() * kDimmed));
    painter.setPen(Qt::NoPen);
    // Bars narrower than a pixel (a chart of thousands of values) are drawn a pixel column at a
    // time, each as tall as its tallest bar: what the screen can show, at the cost of its width.
    if (!chart.bars.empty() && chart.bars.front().rect.width() < 1) {
        // -1 marks a pixel column without a bar; real tops are never negative, because the bar
        // area ends below the label row.
        std::vector<double> tops(std::size_t(std::max(0, width())), -1);
        std::vector<bool> strong(tops.size(), false);
        double base = 0;
        for (const auto& bar : chart.bars) {
            base = bar.rect.bottom();
            const int x = std::clamp(int(bar.rect.center().x()), 0, int(tops.size()) - 1);
            if (tops.empty() || bar.rect.height() <= 0)
                continue;
            const double top = bar.rect.top();
            // y grows downwards, so the smaller top belongs to the taller bar.
            if (tops[std::size_t(x)] < 0 || top < tops[std::size_t(x)])
                tops[std::size_t(x)] = top;
            // One highlighted bar makes its whole pixel column strong, so the last value isn't
            // lost among its neighbours.
            strong[std::size_t(x)] = strong[std::size_t(x)] || bar.highlighted;
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (std::size_t x = 0; x < tops.size(); ++x)
            if (tops[x] >= 0)
                painter.fillRect(QRectF(double(x), tops[x], 1, base - tops[x]), strong[x] ? full : dimmed);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    for (const auto& bar : chart.bars) {
        // Skips absent values, and also the thin bars already drawn as pixel columns above.
        if (bar.rect.height() <= 0 || bar.rect.width() < 1)
            continue;
        painter.setBrush(bar.highlighted ? full : dimmed);
        // Curved top corners, square at the base line.
        const double radius = std::min({kBarRadius, bar.rect.width() / 2, bar.rect.height()});
        // The radius is limited by half the width, so the two curves can't cross, and by the
        // height, so they don't start below the base line. A bar 28 wide and 63 high gets 6; one
        // only 2 high gets 2.
        QPainterPath path;
        path.moveTo(bar.rect.bottomLeft());
        path.lineTo(bar.rect.left(), bar.rect.top() + radius);
        path.quadTo(bar.rect.topLeft(), QPointF(bar.rect.left() + radius, bar.rect.top()));
        path.lineTo(bar.rect.right() - radius, bar.rect.top());
        path.quadTo(bar.rect.topRight(), QPointF(bar.rect.right(), bar.rect.top() + radius));
        path.lineTo(bar.rect.bottomRight());
        path.closeSubpath();
        painter.drawPath(path);
    }

    const TextStyle& small = theme.text().labelSmall;
    for (const auto& label : chart.valueLabels) {
        QFont font = small.withWeight(label.strong ? kStrongWeight : kChartValueWeight).font();
        // Scaled down (never up) to fit the column.
        const double natural = QFontMetricsF(font).horizontalAdvance(label.text);
        // The point size shrinks in proportion: a text 40 wide in a column of 30 goes from 10 to
        // 7.5 points, with 1 point as the floor.
        if (natural > label.column.width() && natural > 0)
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * label.column.width() / natural));
        painter.setFont(font);
        painter.setPen(label.strong ? colors.onSurface : PalTheme::muted());
        painter.drawText(label.column, Qt::AlignHCenter | Qt::AlignBottom, label.text);
    }
    const QFont categoryFont = small.withSize(kCategorySize).withWeight(kCategoryWeight).font();
    painter.setFont(categoryFont);
    painter.setPen(PalTheme::muted());
    // Category texts may run past their column. In a dense chart the columns are narrow, and the
    // skipped labels leave the space beside them.
    for (const auto& label : chart.categoryLabels)
        painter.drawText(label.column, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine,
                         label.text);
}

}  // namespace zorvane
