#pragma once
// The plain result table of the criteria screens (headers, rows of ready-made cells,
// optional check box selection, a text in place of an empty table) and the small
// previous/next pager under a table whose rows come a page at a time. Both keep no state:
// the screen owns rows, selection and page and sets them again when they change.

#include "shared/admin_ui/adaptive_data_table.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace zorvane {

class GridTable : public QWidget {
    Q_OBJECT
public:
    using Row = std::vector<TableCell>;

    explicit GridTable(QStringList headers = {}, QString emptyText = QStringLiteral("No record found."),
                       QWidget* parent = nullptr);

    void setHeaders(QStringList headers);
    void setEmptyText(QString emptyText);
    // On wide windows column `column` is at most `width` wide and longer text wraps (0: no limit).
    void setWrapWidth(int column, int width);
    void setRows(std::vector<Row> rows);
    // `count` rows whose cells `cellsOf` makes from what the page keeps, only when a row is
    // shown or asked for: a list of thousands of records is laid out in the time of the rows
    // in sight, and holds no cells for the others. `cellsOf` reads the records the page shows
    // now (it is called later, while the rows stand), until the next setRows or setRowSource.
    void setRowSource(int count, std::function<Row(int index)> cellsOf);
    // With a selection every row has a check box, ticked when its index is in the set, and
    // the header one for all rows; either callback may be absent (the toggle does nothing).
    // Once a selection is set, setting another only repaints the rows whose ticks changed.
    void setSelection(std::optional<std::set<int>> selected, std::function<void(int, bool)> onSelect = {},
                      std::function<void(bool)> onSelectAll = {});

    // Once a selection is set: one row ticked or not, or all ticks replaced, repainting the
    // rows that changed and rebuilding none, so that one tick costs one row in a long list.
    void setRowSelected(int index, bool on);
    void setSelectedRows(const std::set<int>& selected);
    // One cell of a row shows new content (an input's new value or its error).
    void setCell(int row, int column, TableCell cell);
    // A column's cells of the first rows, one per cell given, in one repaint.
    void setColumnCells(int column, std::vector<TableCell> cells);

    const QStringList& headers() const { return headers_; }
    int rowCount() const;
    bool showsEmptyText() const;
    QLabel* emptyLabel() const { return empty_; }
    AdaptiveDataTable* table() const { return table_; }

private:
    // Lays the rows the table holds out again (other headers, wrapping or selection); the rows
    // are kept once, by the table.
    void rebuild();
    void rebuild(std::vector<Row> rows);
    void rebuild(int count, std::function<Row(int)> cellsOf);
    void showRows(std::vector<AdaptiveColumn> columns, TableRows rows);
    std::vector<AdaptiveColumn> adaptiveColumns() const;

    QStringList headers_;
    QString emptyText_;
    std::map<int, int> wrapWidths_;
    std::optional<std::set<int>> selected_;
    std::function<void(int, bool)> onSelect_;
    std::function<void(bool)> onSelectAll_;
    // The rows made when asked for, while they stand (setRowSource).
    int sourceCount_ = 0;
    std::function<Row(int)> cellsOf_;
    QStackedLayout* stack_;
    QLabel* empty_;
    AdaptiveDataTable* table_;
};

// The pager's text, "1 - 15 of 16"; none when everything fits on one page.
std::optional<QString> pagerText(int page, int pageSize, std::int64_t total);

class PagerBar : public QWidget {
    Q_OBJECT
public:
    explicit PagerBar(std::function<void(int page)> onPage = {}, QWidget* parent = nullptr);

    // Screens use 15 rows a page.
    void setState(int page, int pageSize, std::int64_t total);

    int page() const { return page_; }
    QLabel* textLabel() const { return text_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

private:
    std::function<void(int)> onPage_;
    int page_ = 1;
    QLabel* text_;
    QToolButton* previous_;
    QToolButton* next_;
};

}  // namespace zorvane
