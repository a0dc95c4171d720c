#pragma once
// The display parts of the dashboard and the accounts landing page: key-figure cards, a
// grid of equal tiles, section titles, small figures, a meter bar, a list of horizontal bars
// and a titled table of texts. None of them loads anything: screens hand in texts and numbers.

#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/table_cells.h"

#include <QColor>
#include <QLayout>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AdaptiveDataTable;
class LineList;

// The chart palette position of an accent: modulo the palette's six colours, negative
// indexes counting from the end.
int chartIndex(int accent);
// A fraction for a bar, limited to 0 .. 1 (not a number: 0).
double clampFraction(double value);

// A thin rounded bar filled for a fraction of its length over the theme's track colour.
class MeterBar : public QWidget {
    Q_OBJECT
public:
    MeterBar(double value, QColor color, int height = 10, QWidget* parent = nullptr);
    void setValue(double value);
    void setColor(QColor color);
    double value() const { return value_; }
    // The filled share of the length, 0 .. 1.
    double filled() const { return clampFraction(value_); }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    QColor color_;
    int height_;
};

// A card with one key figure: a tinted icon badge and the label, the figure (shrunk to fit,
// never wrapped), an optional progress bar and an optional caption.
class KpiCard : public Panel {
    Q_OBJECT
public:
    KpiCard(QString icon, QString label, QString value, std::optional<QString> caption = std::nullopt, int accent = 0,
            std::optional<double> progress = std::nullopt, QWidget* parent = nullptr);

    QColor accentColor() const;
    const QString& label() const { return label_; }
    const QString& value() const { return value_; }
    MeterBar* progressBar() const { return progress_; }  // nullptr without progress
    QWidget* captionLabel() const { return caption_; }   // nullptr without caption
    QWidget* valueLabel() const { return valueLabel_; }
    QWidget* labelLabel() const { return labelLabel_; }
    // The scale the figure is drawn at to fit (1 when it fits).
    double valueScale() const;

private:
    QString label_;
    QString value_;
    int accent_;
    QWidget* valueLabel_;
    QWidget* labelLabel_;
    MeterBar* progress_ = nullptr;
    QWidget* caption_ = nullptr;
};

// How tiles fill a grid: 4 columns from 860, 3 from 560, else 2; at most maxColumns, at least 1.
int tileColumns(double width, int maxColumns);
struct TilePlace {
    int row = 0;
    int column = 0;
    int span = 1;  // places taken (the lone last tile of an odd two-column grid takes both)
};
std::vector<TilePlace> tilePlaces(int count, int columns);

// Rows of equal tiles, the tiles of a row as tall as the tallest of them.
class TileGridLayout : public QLayout {
    Q_OBJECT
public:
    explicit TileGridLayout(QWidget* parent = nullptr, int gap = 12, int maxColumns = 4);
    ~TileGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;


private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int gap_;
    int maxColumns_;
};

class TileGrid : public QWidget {
    Q_OBJECT
public:
    explicit TileGrid(QList<QWidget*> children = {}, int maxColumns = 4, int gap = 12, QWidget* parent = nullptr);
    void addTile(QWidget* tile);
    TileGridLayout* grid() const { return layout_; }

private:
    TileGridLayout* layout_;
};

// The heading line above a group of cards or a table.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(QString title, std::optional<QString> subtitle = std::nullopt, QMargins padding = {},
                 QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
};

// A small figure with its label under it.
class MiniStat : public QWidget {
    Q_OBJECT
public:
    MiniStat(QString label, QString value, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    QLabel* labelLabel() const { return label_; }

private:
    QLabel* value_;
    QLabel* label_;
};

// The reference of a bar list: its largest number, but at least 1.
double hbarReference(const std::vector<std::pair<QString, double>>& items);
// A number as plain text: 12, or 12.5 for a fraction.
QString plainNumber(double value);

// One bar per named number, the longest for the largest: lines painted over a model (a
// LineList), each read as "<label>: <number> students".
class HBarList : public QWidget {
    Q_OBJECT
public:
    explicit HBarList(std::vector<std::pair<QString, double>> items, int labelWidth = 96, QWidget* parent = nullptr);
    // The filled share of each line's bar, in order.
    std::vector<double> fractions() const;
    LineList* list() const { return list_; }

private:
    std::vector<std::pair<QString, double>> items_;
    std::vector<double> fractions_;
    int labelWidth_;
    LineList* list_;
};

// One line of an avatar list.
struct AvatarLine {
    QString letter;    // in the circle
    QString name;      // the first line
    QString subtitle;  // the second line, small and muted; none when empty
    QString trailing;  // at the right end
    QString icon{};    // a theme icon in the circle in place of the letter (a phone number's line)
};

// People or records as lines of a circle with a letter, a name over a subtitle and a trailing
// text, a divider between lines from after the circle on: lines painted over a model (a
// LineList), each read as its name, subtitle and trailing text. A line is asked of `lineOf`
// when it is painted or read, so that nothing is made per line beforehand.
class AvatarLineList : public QWidget {
    Q_OBJECT
public:
    AvatarLineList(int count, std::function<AvatarLine(int row)> lineOf, QWidget* parent = nullptr);
    int count() const;
    AvatarLine line(int row) const { return lineOf_(row); }
    LineList* list() const { return list_; }

private:
    std::function<AvatarLine(int row)> lineOf_;
    LineList* list_;
};

// A titled table of plain texts; takes no room without rows. In a panel on wide windows,
// alone (cards) on phones. A row's cells are made from its texts when the row is shown, so a
// table of thousands holds their texts and the cells of the rows in sight.
class DashboardTable : public QWidget {
    Q_OBJECT
public:
    DashboardTable(QString title, QStringList headers, QList<QStringList> rows, QWidget* parent = nullptr);
    SectionTitle* sectionTitle() const { return title_; }
    AdaptiveDataTable* table() const { return table_; }
    bool inPanel() const;

private:
    void relayout(int windowWidth);
    SectionTitle* title_ = nullptr;
    AdaptiveDataTable* table_ = nullptr;
    Panel* panel_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool phone_ = false;
    bool placed_ = false;
};

}  // namespace zorvane
