#pragma once
// A small vertical bar chart of a short series (a few months or days), painted by hand:
// value labels above the bars, category labels below, three faint guide lines, the most
// recent value highlighted and the labels thinned out when the series is long.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace zorvane {

// The compact number form of the en_US locale: three significant digits and a K, M, B or T
// suffix ("1.2K" for 1,200, "1.23M" for 1,234,567, "87.3" for 87.34).
QString compactNumber(double value);

// "Chart: " and, for every present value, its label, a blank, the compact value and the
// unit, joined by ", ".
QString chartDescription(const QStringList& labels, const std::vector<std::optional<double>>& values,
                         const QString& unit);

// Where everything of the chart stands in a box of the given size (y grows downwards).
struct BarChartGeometry {
    struct Bar {
        int index = 0;
        QRectF rect;           // empty (height 0) for an absent value
        bool highlighted = false;  // the last present value: full colour, else 45 %
    };
    struct Label {
        int index = 0;
        QString text;
        QRectF column;         // the column's cell the label centres on
        bool strong = false;   // the last present value's label
    };
    double max = 0;
    std::optional<int> last;
    std::optional<int> peak;
    bool dense = false;
    double barAreaHeight = 0;  // the tallest a bar can be
    std::vector<Bar> bars;
    std::vector<Label> valueLabels;
    std::vector<Label> categoryLabels;
    std::array<double, 3> guides{};  // y of the base line, the half line and the top line
};

BarChartGeometry layoutBarChart(const QStringList& labels, const std::vector<std::optional<double>>& values,
                                const QString& unit, double width, double height);

class BarChartCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 160;

    // No colour: the theme's primary colour.
    BarChartCard(QStringList labels, std::vector<std::optional<double>> values, QString unit = {},
                 std::optional<QColor> color = std::nullopt, int height = kDefaultHeight, QWidget* parent = nullptr);

    BarChartGeometry geometry() const;
    QString description() const { return chartDescription(labels_, values_, unit_); }
    QColor barColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labels_;
    std::vector<std::optional<double>> values_;
    QString unit_;
    std::optional<QColor> color_;
    int height_;
};

}  // namespace zorvane
