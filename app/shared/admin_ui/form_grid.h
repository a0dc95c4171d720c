#pragma once
// The flowing form grid: fields run left to right in rows, each taking a share of the row in
// twelfths. The number of columns follows the screen class and the width the grid gets.

#include "theme/theme.h"

#include <QEvent>
#include <QLayout>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace zorvane {

// The share of a row a form control asks for, in twelfths.
enum class FormSpan { Short, Normal, Wide, Full, Auto };
int twelfthsOf(FormSpan span);  // 3, 4, 8, 12; Auto 0 (never used)

// A component that states its own span.
class FormSpanned {
public:
    virtual ~FormSpanned() = default;
    virtual FormSpan formSpan() const = 0;
};

// The span of a control of the given width: up to 300 normal, up to 460 wide, wider (or not
// a number) full.
FormSpan spanForWidth(double width);

// Gives any widget an explicit span; shows the child unchanged.
class FormCell : public QWidget, public FormSpanned {
    Q_OBJECT
public:
    FormCell(FormSpan span, QWidget* child, QWidget* parent = nullptr);
    FormSpan formSpan() const override { return span_; }
    QWidget* child() const { return child_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormSpan span_;
    QWidget* child_;
};

// True when a form grid holds the widget or one of its ancestors.
bool inFormGrid(const QWidget* widget);
// The gap a form field keeps below itself: 0 inside a form grid, 12 elsewhere.
int formFieldBottom(const QWidget* widget);
// Sent to a widget and all its descendants when it enters or leaves a form grid, so that
// fields can drop or take back their bottom gap.
QEvent::Type formGridScopeEvent();

class FormGrid : public QLayout {
    Q_OBJECT
public:
    static constexpr double kDefaultMinCellWidth = 200;
    static constexpr double kSpacing = 12;
    // Width laid out against when the grid gets no usable width.
    static constexpr double kUnboundedWidth = 640;

    explicit FormGrid(QWidget* parent = nullptr);
    ~FormGrid() override;

    double minCellWidth() const { return minCellWidth_; }
    void setMinCellWidth(double width);

    // Adds a widget with an explicit span (as if wrapped in a FormCell).
    void addWidget(QWidget* widget, FormSpan span);
    using QLayout::addWidget;

    // QLayout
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
    void invalidate() override;

    // The rules of the grid.
    static FormSpan spanOf(const QWidget* widget);
    static int columnsFor(ScreenClass screen, double availableWidth, double minCellWidth = kDefaultMinCellWidth);
    static double cellWidth(FormSpan span, int columns, double availableWidth);
    // W: the available width, or 640 when it is unbounded or not a number.
    static double usableWidth(double availableWidth);

    struct Cell {
        double x = 0, y = 0, width = 0, height = 0;
        int childHeight = 0;  // less than height for a centred cell: an auto one, or one lower than its row
    };
    // Where the cells of items of the given spans and heights fall; heightOf(i, width) gives
    // the height of item i at a cell width (ignored for auto cells, which take naturalWidth).
    struct Placement {
        QList<Cell> cells;
        double height = 0;
    };
    static Placement place(ScreenClass screen, double availableWidth, double minCellWidth,
                           const QList<FormSpan>& spans, const QList<int>& naturalWidths,
                           const std::function<int(int index, int width)>& heightOf);

private:
    struct Entry {
        QLayoutItem* item;
        std::optional<FormSpan> span;
    };
    ScreenClass screenClass() const;
    FormSpan spanOfEntry(const Entry& entry) const;
    Placement placeFor(double width) const;
    void markWidget(QWidget* widget, bool inGrid);

    QList<Entry> entries_;
    double minCellWidth_ = kDefaultMinCellWidth;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
    mutable ScreenClass cachedScreen_ = ScreenClass::Desktop;
};

}  // namespace zorvane
