/*
 * Turns a grid report's answer into a searchable, paged table, and writes exported bytes to a
 * file. The widget keeps the whole answer; the search text yields a list of matching row indexes,
 * and the page number picks a slice of that list. The handlers change the page number and then
 * call one redraw, which recomputes the matches, clamps the page and refreshes title, table and
 * pager together. Saving is a separate coroutine that waits for the dialog and needs nothing of
 * the table.
 */
#include "features/admin/reports/report_results.h"

#include "core/support/async.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zorvane {

namespace {

constexpr double kReportSearchWidth = 220;
constexpr int kReportNoticeGap = 6;
constexpr int kReportTableGap = 8;
constexpr int kReportEmptyInset = 16;
constexpr int kReportHeadingHeight = 38;
constexpr int kReportSearchIconSize = 18;
constexpr int kReportRowMinHeight = 32;
constexpr int kReportRowMaxHeight = 44;

}  // namespace

// The page size is raised to at least 1 because pageCount() divides by it.
ReportGridTable::ReportGridTable(GridReportResult result, int pageSize, QWidget* parent)
    : QWidget(parent), result_(std::move(result)), pageSize_(std::max(1, pageSize))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    title_ = kit::plainLabel(QString(), this);
    title_->setWordWrap(true);
    kit::setText(title_, TextRole::TitleMedium, ColorRole::OnSurface, QFont::Bold);
    top->addWidget(title_, 1);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->addAction(materialIcon(QStringLiteral("search"), ColorRole::Muted, kReportSearchIconSize),
                       QLineEdit::LeadingPosition);
    top->addWidget(new FieldBox(kReportSearchWidth, search_, this));
    column->addLayout(top);

    if (result_.truncated) {
        column->addSpacing(kReportNoticeGap);
        truncated_ = kit::plainLabel(kTruncated, this);
        truncated_->setWordWrap(true);
        setTextColor(truncated_, ColorRole::WarningFg);
        column->addWidget(truncated_);
    }
    column->addSpacing(kReportTableGap);

    table_ = new AdaptiveDataTable(this);
    table_->setHeadingRowHeight(kReportHeadingHeight);
    table_->setDataRowHeights(kReportRowMinHeight, kReportRowMaxHeight);
    column->addWidget(table_);
    empty_ = kit::plainLabel(kNoRows, this);
    empty_->setContentsMargins(kReportEmptyInset, kReportEmptyInset, kReportEmptyInset, kReportEmptyInset);
    column->addWidget(empty_);

    pager_ = new QWidget(this);
    auto* pagerRow = new QHBoxLayout(pager_);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->addStretch();
    previous_ = kit::pagerButton(QStringLiteral("chevron_left"), QStringLiteral("Previous page"), pager_);
    pageText_ = kit::plainLabel(QString(), pager_);
    next_ = kit::pagerButton(QStringLiteral("chevron_right"), QStringLiteral("Next page"), pager_);
    pagerRow->addWidget(previous_);
    pagerRow->addWidget(pageText_);
    pagerRow->addWidget(next_);
    column->addWidget(pager_);

    // Back to the first page, as a place in the former matches means nothing among the new ones.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        page_ = 0;
        redraw();
    });
    connect(previous_, &QToolButton::clicked, this, [this] {
        page_ = std::max(0, page_ - 1);
        redraw();
    });
    // Stops at the last page: with 120 matches and 50 to a page the last index is 2, and min(2, 3)
    // stays at 2.
    connect(next_, &QToolButton::clicked, this, [this] {
        page_ = std::min(pageCount() - 1, page_ + 1);
        redraw();
    });
    redraw();
}

QList<int> ReportGridTable::matches(const GridReportResult& result, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    // Indexes are kept rather than rows so that redraw() can number a row by its place in the
    // whole answer.
    QList<int> found;
    for (int i = 0; i < result.rows.size(); ++i) {
        if (needle.isEmpty()) {
            found << i;
            continue;
        }
        const QStringList& row = result.rows.at(i);
        if (std::any_of(row.begin(), row.end(), [&](const QString& cell) { return cell.toLower().contains(needle); }))
            found << i;
    }
    return found;
}

int ReportGridTable::pageCount() const
{
    // Rounds up: 101 matches at 50 a page give 150 / 50 = 3. No matches give 49 / 50 = 0, raised
    // to 1 so that the clamp in redraw() has a valid range.
    return std::max<int>(1, int((matches_.size() + pageSize_ - 1) / pageSize_));
}

void ReportGridTable::redraw()
{
    // The matches come first, since pageCount() in the next line is worked out from them.
    matches_ = matches(result_, search_->text());
    page_ = std::clamp(page_, 0, pageCount() - 1);
    const qsizetype count = matches_.size();
    title_->setText(result_.title + QStringLiteral(" - ") + QString::number(count) +
                    (count == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")));

    std::vector<AdaptiveColumn> columns;
    if (result_.serialNo)
        columns.push_back(AdaptiveColumn{QStringLiteral("S.No."), false, {}});
    for (const ReportColumn& header : result_.columns)
        columns.push_back(AdaptiveColumn{header.header, false, {}});
    std::vector<AdaptiveRow> rows;
    // The third page at 50 a page starts at 100 and ends before 150, or before the number of
    // matches if that is smaller.
    const qsizetype first = qsizetype(page_) * pageSize_;
    for (qsizetype at = first; at < std::min<qsizetype>(count, first + pageSize_); ++at) {
        const int index = matches_.at(at);
        const QStringList& cells = result_.rows.at(index);
        AdaptiveRow row;
        // The serial is the row's place in the whole answer, so it stays while searching.
        if (result_.serialNo)
            row.cells.emplace_back(QString::number(index + 1));
        // A row shorter than the columns is filled up with empty cells and surplus cells are
        // dropped, so the cells stay in line with the headings.
        for (qsizetype c = 0; c < result_.columns.size(); ++c)
            row.cells.emplace_back(c < cells.size() ? cells.at(c) : QString());
        rows.push_back(std::move(row));
    }
    table_->setContent(std::move(columns), std::move(rows));

    empty_->setVisible(count == 0);
    pager_->setVisible(pageCount() > 1);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ < pageCount() - 1);
    pageText_->setText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pageCount()));
}

// The bytes and the name are taken by value, so they live in the coroutine while the dialog is
// open; the screen is not owned and may close meanwhile, hence the guarded pointer.
QCoro::Task<void> saveReportFile(QWidget* screen, QByteArray bytes, QString fileName)
{
    const QPointer<QWidget> self(screen);
    std::optional<QString> path;
    // A failure of the save ends here in a snack and is not passed on, so a caller such as
    // exportAs() adds no second message.
    try {
        path = co_await FileDialogs::current().saveFile(screen, fileName, bytes);
    } catch (...) {
        if (self)
            showSnack(self.get(), QStringLiteral("Could not save the file."), true);
        co_return;
    }
    // A cancelled dialog wrote nothing, so there is nothing to tell.
    if (path && self)
        showSnack(self.get(), QStringLiteral("Saved to ") + *path);
}

}  // namespace zorvane
