#pragma once
// The page a PagedTableController holds, shown as a table with sortable headers on wide
// windows and as cards with a sort menu on phones, with its loading, empty and error states
// and a footer to page and to choose the page size. It keeps no state of its own: it redraws
// from the controller each time the controller notifies.

#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/paged_table_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QComboBox;
class QPushButton;
class QLabel;
class QMenu;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class Card;
class EmptyState;
class ErrorBox;
class NoticeBanner;

// One column of a paged table.
template <typename T>
struct TableColumn {
    QString label;                          // header; on phone cards the value's label and role
    std::function<TableCell(const T&)> cell;
    std::optional<QString> sortKey;         // the server's sort field; none: not sortable
    bool numeric = false;                   // right-aligned on wide windows
};

// The footer's range: rows first to last of total, counted from 1.
struct PageRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
// None when total is 0 or less. last = first + rows − 1, kept between first and total.
std::optional<PageRange> pageRange(int page, int pageSize, int rowCount, std::int64_t total);
// "21-40 of 135" (no blanks around the dash); "" when there is no range.
QString pageRangeText(int page, int pageSize, int rowCount, std::int64_t total);
// The page sizes offered: the table's and the one in force, without duplicates, ascending.
std::vector<int> pageSizeChoices(const std::vector<int>& pageSizes, int current);

// The sizes every list offers.
inline const std::vector<int> kDefaultPageSizes{10, 20, 50, 100};

namespace tables {
class LinearProgress;
}

class PagedDataTable : public QWidget {
    Q_OBJECT
public:
    // A column with its row type erased: the cell of the row at an index of the page.
    struct Column {
        QString label;
        std::function<TableCell(int row)> cell;
        std::optional<QString> sortKey;
        bool numeric = false;
    };

    // The row type comes from the controller; columns and the tap action follow it.
    template <typename T>
    PagedDataTable(PagedTableController<T>* controller, std::type_identity_t<std::vector<TableColumn<T>>> columns,
                   QString emptyText, std::type_identity_t<std::function<void(const T&)>> onTap = {},
                   std::vector<int> pageSizes = kDefaultPageSizes, QWidget* parent = nullptr)
        : PagedDataTable(controller, erase(controller, std::move(columns)), std::move(emptyText),
                         eraseTap(controller, std::move(onTap)), std::move(pageSizes), parent)
    {
    }

    PagedDataTable(PagedTableControllerBase* controller, std::vector<Column> columns, QString emptyText,
                   std::function<void(int row)> onTap, std::vector<int> pageSizes, QWidget* parent = nullptr);
    ~PagedDataTable() override;

    // What the table shows now, for tests and screens that want to know.
    enum class Body { Error, Skeleton, Empty, Cards, Table };
    Body body() const { return body_; }
    bool isPhoneLayout() const { return phone_; }
    ErrorBox* errorBox() const { return errorBox_; }
    NoticeBanner* banner() const { return banner_; }
    // "Try again" beside the banner of a failed page.
    QPushButton* retryButton() const { return retry_; }
    bool progressShown() const;
    EmptyState* emptyState() const { return empty_; }
    QWidget* skeleton() const { return skeleton_; }
    tables::CellTableView* tableView() const { return table_; }
    tables::CardListView* cardView() const { return cards_; }
    QToolButton* sortChip() const { return sortChip_; }
    QMenu* sortMenu() const { return sortMenu_; }
    QWidget* footer() const { return footer_; }
    QLabel* rangeLabel() const { return range_; }
    QLabel* rowsPerPageLabel() const { return rowsPerPage_; }
    QComboBox* pageSizeBox() const { return pageSize_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

private:
    template <typename T>
    static std::vector<Column> erase(PagedTableController<T>* controller, std::vector<TableColumn<T>> columns)
    {
        std::vector<Column> erased;
        for (auto& column : columns) {
            auto cell = std::move(column.cell);
            erased.push_back({column.label,
                              [controller, cell](int row) {
                                  const auto& rows = controller->rows();
                                  return cell && row < int(rows.size()) ? cell(rows[std::size_t(row)]) : TableCell();
                              },
                              column.sortKey, column.numeric});
        }
        return erased;
    }
    template <typename T>
    static std::function<void(int)> eraseTap(PagedTableController<T>* controller, std::function<void(const T&)> onTap)
    {
        if (!onTap)
            return {};
        return [controller, onTap](int row) {
            const auto& rows = controller->rows();
            if (row >= 0 && row < int(rows.size())) {
                const T copy = rows[std::size_t(row)];  // the tap may reload the list
                onTap(copy);
            }
        };
    }

    void refresh();
    void relayout(int windowWidth);
    void rebuildRows();
    void applySortIndicator();
    void fillSortMenu();
    void refreshFooter();
    void showBody(Body body);
    tables::CardPlan cardPlan() const;

    QPointer<PagedTableControllerBase> controller_;
    std::vector<Column> columns_;
    QString emptyText_;
    std::function<void(int)> onTap_;
    std::vector<int> pageSizes_;

    std::shared_ptr<tables::TableData> data_;
    tables::CellTableModel* model_;
    int builtVersion_ = -1;

    QVBoxLayout* layout_;
    ErrorBox* errorBox_ = nullptr;
    QWidget* content_;
    QWidget* strip_;
    tables::LinearProgress* progress_;
    NoticeBanner* banner_;
    QPushButton* retry_;
    QWidget* sortRow_;
    QToolButton* sortChip_;
    QMenu* sortMenu_;
    QWidget* skeleton_;
    EmptyState* empty_ = nullptr;
    QVBoxLayout* emptyHost_;
    QWidget* emptyBox_;
    Card* tableCard_;
    tables::CellTableView* table_;
    tables::CardListView* cards_;
    QWidget* footer_;
    QSpacerItem* leadSpace_;
    QSpacerItem* midSpace_;
    QLabel* rowsPerPage_;
    QComboBox* pageSize_;
    QLabel* range_;
    QToolButton* previous_;
    QToolButton* next_;

    Body body_ = Body::Skeleton;
    bool phone_ = false;
    std::optional<bool> emptyWithMessage_;
};

}  // namespace zorvane
