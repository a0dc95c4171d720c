/*
 * Shows one page of a controller's rows as a table on wide windows and as cards on phones, with
 * progress, errors, sorting and paging around them. User actions go to the controller as requests
 * (setSort, setPage, setPageSize, load); its changed signal then runs refresh, which redraws from
 * the controller's state. refresh compares builtVersion_ with the controller's row version, so a
 * change of loading state alone does not rebuild rows. A switch between phone and wide resets
 * builtVersion_ to -1 to force that rebuild. Both views read the same model, whose cells are made
 * on demand by the column callbacks.
 */
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/outside_text.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <set>

namespace zorvane {

using kit::pagerButton;

namespace {

constexpr int kStripHeight = 4;        // the progress strip, always there
constexpr int kFooterGap = 8;          // above the footer, and between its parts
constexpr int kPlaceholderCardGap = 8;            // between placeholder cards
constexpr int kSkeletonCards = 5;
constexpr int kSkeletonPadding = 16;
constexpr int kSkeletonBarHeight = 14;
constexpr int kSkeletonBarWidth = 140;
// Varies the title bars from card to card: with i % 3 the five widths are 140, 176, 212, 140 and
// 176.
constexpr int kSkeletonBarStep = 36;
constexpr int kSkeletonLineGap = 10;
constexpr int kSkeletonSubWidth = 90;
constexpr int kSkeletonSubHeight = 11;
constexpr int kSkeletonPillWidth = 56;
constexpr int kSkeletonPillHeight = 22;
constexpr int kSkeletonRadius = 6;
constexpr int kChipIconSize = 18;
constexpr int kRowMenuIconSize = 18;
constexpr int kProgressPeriodMs = 1500;

// Added under the empty text when a search or a filter is in force, as refresh decides.
const QString kFilteredEmptyMessage = QStringLiteral("Try a different search or clear the filters.");

// A QLabel guesses the format of its text by default, so text that looks like markup would be
// rendered as such; fixing the format shows it literally.
QLabel* plainText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Gives the 1-based positions of the first and last row on a page, or nothing when the total is
// not positive. Page 3 of size 25 with 10 rows and a total of 60 gives first = 2 * 25 + 1 = 51 and
// last = min(51 + 10 - 1, 60) = 60.
std::optional<PageRange> pageRange(int page, int pageSize, int rowCount, std::int64_t total)
{
    if (total <= 0)
        return std::nullopt;
    // A page below 1 counts as page 1 and a negative size as 0. The cast comes before the
    // multiplication, so a high page number is multiplied in 64 bits and does not overflow int.
    const std::int64_t first = std::int64_t(std::max(page, 1) - 1) * std::max(pageSize, 0) + 1;
    // The outer max keeps the range from running backwards: with no rows, first + 0 - 1 would lie
    // one below first, and the result is then first to first.
    const std::int64_t last = std::max(first, std::min(first + std::max(rowCount, 0) - 1, total));
    return PageRange{first, last};
}

// The footer text for pageRange: page 2 of size 50 with 50 rows and a total of 120 reads "51-100
// of 120". Without a range the text is empty.
QString pageRangeText(int page, int pageSize, int rowCount, std::int64_t total)
{
    const auto range = pageRange(page, pageSize, rowCount, total);
    if (!range)
        return {};
    return QStringLiteral("%1-%2 of %3").arg(range->first).arg(range->last).arg(total);
}

// The set both sorts the sizes and drops duplicates. Adding the current size makes sure the
// selector can show it: 25, 50, 100 with a current size of 30 gives 25, 30, 50, 100.
std::vector<int> pageSizeChoices(const std::vector<int>& pageSizes, int current)
{
    std::set<int> sizes(pageSizes.begin(), pageSizes.end());
    sizes.insert(current);
    return {sizes.begin(), sizes.end()};
}

namespace tables {

// A thin indeterminate progress bar: a segment of the primary colour running over the track.
class LinearProgress : public QWidget {
public:
    explicit LinearProgress(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
    {
        setFixedHeight(kStripHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Loading"));
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(kProgressPeriodMs);
        // A loop count of -1 repeats until stopped, so the hide event is what ends the animation.
        animation_->setLoopCount(-1);
        // A new value just schedules a repaint; paintEvent reads the phase from the animation
        // itself, so no copy of it is kept here.
        connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    bool running() const { return animation_->state() == QAbstractAnimation::Running; }

protected:
    // Tied to visibility, so a hidden bar causes no timer work or repaints.
    void showEvent(QShowEvent*) override { animation_->start(); }
    void hideEvent(QHideEvent*) override { animation_->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& colors = AdminTheme::instance().colors();
        QPainter painter(this);
        painter.fillRect(rect(), colors.surfaceContainerHighest);
        const double phase = animation_->currentValue().toDouble();
        // A third of the width, but at least one pixel, so that a bar narrower than 3 still has a
        // segment to draw.
        const int segment = std::max(1, width() / 3);
        // The run is one segment longer than the bar, so the segment slides in from the left edge
        // and out past the right one. At width 300 the segment is 100 and x goes from -100 at
        // phase 0 through 100 at phase 0.5 to 300 at phase 1, where the jump back to the start is
        // out of sight.
        const int x = int((width() + segment) * phase) - segment;
        painter.fillRect(QRect(x, 0, segment, height()), colors.primary);
    }

private:
    QVariantAnimation* animation_;
};

}  // namespace tables

namespace {

// The placeholder cards of a first load: five cards of pulsing bars.
QWidget* makeSkeletonRows(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setAccessibleName(QStringLiteral("Loading"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPlaceholderCardGap);
    for (int i = 0; i < kSkeletonCards; ++i) {
        auto* card = new Card(block);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(kSkeletonPadding, kSkeletonPadding, kSkeletonPadding, kSkeletonPadding);
        auto* bars = new QVBoxLayout;
        bars->setSpacing(kSkeletonLineGap);
        bars->addWidget(new Skeleton(kSkeletonBarWidth + kSkeletonBarStep * (i % 3), kSkeletonBarHeight,
                                     kSkeletonRadius, card));
        bars->addWidget(new Skeleton(kSkeletonSubWidth, kSkeletonSubHeight, kSkeletonRadius, card));
        row->addLayout(bars);
        row->addStretch();
        // A radius of half the height, 11 of 22, rounds the ends fully, like the pill it stands
        // for.
        row->addWidget(new Skeleton(kSkeletonPillWidth, kSkeletonPillHeight, kSkeletonPillHeight / 2, card));
        column->addWidget(card);
    }
    return block;
}

}  // namespace

// Builds all the parts once, apart from the error box and the empty box, which refresh makes when
// they are first needed. Later updates mostly show, hide or refill these parts. The handlers test
// controller_ when they fire, not when they are connected, because it may be gone by then.
PagedDataTable::PagedDataTable(PagedTableControllerBase* controller, std::vector<Column> columns, QString emptyText,
                               std::function<void(int row)> onTap, std::vector<int> pageSizes, QWidget* parent)
    : QWidget(parent), controller_(controller), columns_(std::move(columns)), emptyText_(std::move(emptyText)),
      onTap_(std::move(onTap)), pageSizes_(std::move(pageSizes)), data_(std::make_shared<tables::TableData>()),
      model_(new tables::CellTableModel(this)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // With a Maximum vertical policy the size hint is the upper limit, so a short table does not
    // stretch to fill a tall page.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    for (const Column& column : columns_)
        data_->columns.push_back({column.label, column.numeric, {}});

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The holder keeps its fixed height while progress_ inside it is shown or hidden, so the rows
    // below do not jump by 4 pixels when a load starts or ends.
    strip_ = new QWidget(content_);
    strip_->setFixedHeight(kStripHeight);
    auto* stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    progress_ = new tables::LinearProgress(strip_);
    stripLayout->addWidget(progress_);
    column->addWidget(strip_);

    // A page that failed once rows are on screen: what failed, over the rows it leaves in place,
    // and "Try again", which asks for that page again.
    banner_ = new NoticeBanner(QString(), Tone::Danger, content_);
    retry_ = new QPushButton(QStringLiteral("Try again"), content_);
    setButtonKind(retry_, ButtonKind::Text);
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->load();
    });
    auto* bannerLine = new QHBoxLayout;
    bannerLine->addWidget(banner_, 1);
    bannerLine->addWidget(retry_);
    column->addLayout(bannerLine);

    // The phone sort chip and its menu.
    sortRow_ = new QWidget(content_);
    auto* sortLine = new QHBoxLayout(sortRow_);
    sortLine->setContentsMargins(0, 0, 0, kFooterGap);
    sortChip_ = new QToolButton(sortRow_);
    sortChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sortChip_->setIcon(materialIcon(QStringLiteral("swap_vert"), ColorRole::Muted, kChipIconSize));
    sortChip_->setIconSize(QSize(kChipIconSize, kChipIconSize));
    sortChip_->setPopupMode(QToolButton::InstantPopup);
    setButtonKind(sortChip_, ButtonKind::Tonal);
    sortMenu_ = new QMenu(sortChip_);
    setPlainToolTip(sortMenu_, QStringLiteral("Sort"));
    sortMenu_->setToolTipsVisible(true);
    sortChip_->setMenu(sortMenu_);
    setPlainToolTip(sortChip_, QStringLiteral("Sort"));
    sortLine->addWidget(sortChip_);
    sortLine->addStretch();
    column->addWidget(sortRow_);

    skeleton_ = makeSkeletonRows(content_);
    column->addWidget(skeleton_);

    // A lasting place in the column for the empty box, which refresh replaces when its message has
    // to come or go.
    emptyBox_ = new QWidget(content_);
    emptyHost_ = new QVBoxLayout(emptyBox_);
    emptyHost_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(emptyBox_);

    tableCard_ = new Card(content_);
    auto* cardLayout = new QVBoxLayout(tableCard_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // table_ and cards_ share model_, so the row data is set once for both; showBody decides which
    // of them is seen.
    table_ = new tables::CellTableView(model_, tableCard_);
    cardLayout->addWidget(table_);
    column->addWidget(tableCard_);
    table_->header()->setSortIndicatorShown(false);
    connect(table_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A header section is a position in the view and need not equal the index in columns_, so
        // it is mapped first. Sections that map to no column and columns without a sort key ignore
        // the click. Only the key is passed on; the direction is left to the controller.
        const int index = model_->cellColumn(section);
        if (!controller_ || index < 0 || index >= int(columns_.size()) || !columns_[std::size_t(index)].sortKey)
            return;
        controller_->setSort(*columns_[std::size_t(index)].sortKey);
    });

    cards_ = new tables::CardListView(model_, content_);
    column->addWidget(cards_);

    if (onTap_) {
        // The tap reads the controller's rows: only while the controller is there.
        table_->setOnRowTap([this](int row) {
            // The copy keeps the callback alive until the call returns, even if the tap destroys
            // this table and onTap_ with it.
            const auto tap = onTap_;
            if (controller_)
                tap(row);
        });
        cards_->setOnCardTap([this](int row) {
            const auto tap = onTap_;
            if (controller_)
                tap(row);
        });
        cards_->cardDelegate()->setTappable([](int) { return true; });
    }

    // The footer: rows per page, the range and the page buttons.
    footer_ = new QWidget(content_);
    auto* footerLine = new QHBoxLayout(footer_);
    footerLine->setContentsMargins(0, kFooterGap, 0, 0);
    footerLine->setSpacing(kFooterGap);
    rowsPerPage_ = plainText(QStringLiteral("Rows per page"), footer_);
    kit::setText(rowsPerPage_, TextRole::BodySmall, ColorRole::Muted);
    pageSize_ = new QComboBox(footer_);
    pageSize_->setAccessibleName(QStringLiteral("Rows per page"));
    rowsPerPage_->setBuddy(pageSize_);  // read as its label
    // activated fires on a user's choice and not on changes made in code, so refilling the
    // selector in refreshFooter does not send a page size back to the controller.
    connect(pageSize_, &QComboBox::activated, this, [this](int index) {
        if (controller_ && index >= 0)
            controller_->setPageSize(pageSize_->itemData(index).toInt());
    });
    range_ = plainText(QString(), footer_);
    kit::setText(range_, TextRole::BodySmall, ColorRole::Muted);
    previous_ = pagerButton(QStringLiteral("chevron_left"), QStringLiteral("Previous page"), footer_);
    next_ = pagerButton(QStringLiteral("chevron_right"), QStringLiteral("Next page"), footer_);
    // Both page buttons step from the shown page rather than from the last one asked for: if page
    // 2 is on screen after a request for page 3 failed, "Next page" asks for page 3 again.
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (controller_)
            controller_->setPage(controller_->shownPage() - 1);
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (controller_)
            controller_->setPage(controller_->shownPage() + 1);
    });
    // Wide: everything at the right. Phone: the range at the left, the buttons at the right.
    leadSpace_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    midSpace_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // The layout owns the spacers once they are added; the pointers are kept so that refreshFooter
    // can swap which of the two expands.
    footerLine->addItem(leadSpace_);
    footerLine->addWidget(rowsPerPage_);
    footerLine->addWidget(pageSize_);
    footerLine->addWidget(range_);
    footerLine->addItem(midSpace_);
    footerLine->addWidget(previous_);
    footerLine->addWidget(next_);
    column->addWidget(footer_);

    layout_->addWidget(content_);

    if (controller_)
        connect(controller_, &PagedTableControllerBase::changed, this, &PagedDataTable::refresh);
    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

PagedDataTable::~PagedDataTable() = default;

// Asks for the widgets' own hidden flags instead of isVisible, which would also be false whenever
// a parent is not on screen.
bool PagedDataTable::progressShown() const { return !strip_->isHidden() && !progress_->isHidden(); }

// Assigns the columns to the places on a phone card. The title is the first column labelled
// "name", ignoring case and outer spaces, or else column 0. Of the others, columns without a label
// go beside the title and labelled ones become label and value pairs. Labels "Name", "Email", ""
// give title 0, pairs {1} and title actions {2}.
tables::CardPlan PagedDataTable::cardPlan() const
{
    tables::CardPlan plan;
    if (columns_.empty())
        return plan;
    int title = 0;
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[std::size_t(i)].label.trimmed().toLower() == QStringLiteral("name")) {
            title = i;
            break;
        }
    plan.title = title;
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (i == title)
            continue;
        if (columns_[std::size_t(i)].label.trimmed().isEmpty())
            plan.titleActions.push_back(i);
        else
            plan.pairs.push_back(i);
    }
    // The chevron marks a card that can be tapped, and gives way when title actions take that
    // place.
    plan.chevron = static_cast<bool>(onTap_) && plan.titleActions.empty();
    return plan;
}

// Called with the window's width. Widths on the same side of the phone limit change nothing once
// rows have been built, so dragging a window edge does not rebuild the table at each step.
void PagedDataTable::relayout(int windowWidth)
{
    const bool phone = isPhoneWidth(windowWidth);
    if (phone == phone_ && builtVersion_ >= 0)
        return;
    phone_ = phone;
    builtVersion_ = -1;  // the rows' controls are made for the view in use
    refresh();
}

// Hands the model a new row source and rebuilds the view in use. The other view is left as it was;
// relayout forces another rebuild before that one is shown.
void PagedDataTable::rebuildRows()
{
    if (!controller_)
        return;
    // A row's cells are made from the controller's rows when the row is shown or asked for: a
    // page of thousands is laid out in the time of the rows in sight.
    const int count = controller_->rowCount();
    const int version = controller_->rowsVersion();
    // The row source can be called long after this method returns, so it holds a guarded pointer
    // to the table, not a plain one, and the version of the rows it was made for.
    data_->rows = TableRows(count, [self = QPointer<PagedDataTable>(this), version](int row) {
        std::vector<TableCell> cells;
        if (!self)
            return cells;
        cells.reserve(self->columns_.size());
        // Rows of a later answer are not this page's: blank until the table is rebuilt.
        const bool current = self->controller_ && self->controller_->rowsVersion() == version;
        // A row keeps one cell per column even when it is blank, so cell indexes still match
        // columns_. A column without a cell callback gets an empty cell as well.
        for (const Column& column : self->columns_)
            cells.push_back(current && column.cell ? column.cell(row) : TableCell());
        return cells;
    });
    model_->setTableData(data_);
    builtVersion_ = controller_->rowsVersion();
    if (phone_) {
        cards_->cardDelegate()->setPlan(cardPlan());
        cards_->rebuild();
    } else {
        table_->rebuild();
    }
}

// Shows the one part that matches body and hides the other three. Body::Error does not come
// through here: refresh sets it directly and hides content_ as a whole.
void PagedDataTable::showBody(Body body)
{
    body_ = body;
    skeleton_->setVisible(body == Body::Skeleton);
    emptyBox_->setVisible(body == Body::Empty);
    cards_->setVisible(body == Body::Cards);
    tableCard_->setVisible(body == Body::Table);
}

// Brings the widgets in line with the controller's state. The early return for a missing
// controller also covers fillSortMenu and refreshFooter, which use controller_ without a test of
// their own and so must be called from here.
void PagedDataTable::refresh()
{
    if (!controller_)
        return;
    const PagedTableControllerBase& state = *controller_;
    const bool hasRows = state.rowCount() > 0;
    const bool failed = state.error().has_value();

    // A failed load with nothing to show: only the error box.
    if (failed && !hasRows) {
        if (!errorBox_) {
            errorBox_ = new ErrorBox(*state.error(), [this] {
                if (controller_)
                    controller_->load();
            }, this);
            // The box sits beside content_ in the outer layout, not inside it, because content_ is
            // hidden while the error is shown.
            layout_->insertWidget(0, errorBox_);
        } else {
            errorBox_->setMessage(*state.error());
        }
        errorBox_->show();
        content_->hide();
        body_ = Body::Error;
        return;
    }
    if (errorBox_)
        errorBox_->hide();
    content_->show();

    // Comes before a view is made visible below, so that the view does not appear with the rows of
    // an earlier answer.
    if (builtVersion_ != state.rowsVersion())
        rebuildRows();

    // The strip is for a reload over existing rows; a load without rows shows the skeleton
    // instead.
    progress_->setVisible(state.loading() && hasRows);
    // A failure without rows has returned above, so here failed means that there are rows for the
    // banner to stand over.
    banner_->setVisible(failed);
    retry_->setVisible(failed);
    if (failed) {
        banner_->setText(*state.error());
        retry_->setAccessibleDescription(*state.error());
    }

    const bool sortable = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.sortKey; });
    // Cards have no column headers to click, so on a phone the chip takes over sorting, provided
    // some column has a sort key.
    sortRow_->setVisible(phone_ && sortable);
    if (phone_ && sortable)
        fillSortMenu();

    if (state.loading() && !hasRows) {
        showBody(Body::Skeleton);
    } else if (!hasRows) {
        const PageQuery& query = state.query();
        const bool filtered = !query.search.isEmpty() || !query.filters.isEmpty();
        // EmptyState takes its message at construction and has no setter for it, so a change
        // between filtered and unfiltered needs a new box. Otherwise the existing one is kept
        // across refreshes.
        if (!empty_ || emptyWithMessage_ != filtered) {
            if (empty_)
                empty_->deleteLater();
            empty_ = new EmptyState(emptyText_, QStringLiteral("search_off"), filtered ? kFilteredEmptyMessage : QString(),
                                    emptyBox_);
            emptyHost_->addWidget(empty_);
            emptyWithMessage_ = filtered;
        }
        showBody(Body::Empty);
    } else {
        showBody(phone_ ? Body::Cards : Body::Table);
    }
    applySortIndicator();
    refreshFooter();
}

// Finds the first column whose key is the one in force and turns its index into a header section,
// the reverse of the mapping in the click handler. Without a match the section stays -1, which
// stands for no column.
void PagedDataTable::applySortIndicator()
{
    if (!controller_)
        return;
    const PageQuery& query = controller_->query();
    int section = -1;
    if (query.sortKey)
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[std::size_t(i)].sortKey == query.sortKey) {
                section = model_->viewColumn(i);
                break;
            }
    // The mark is set by hand from the request in force; the header never sorts by itself.
    table_->header()->setSortMark(section, query.descending);
}

// Refills the menu from the sortable columns and puts the current sort on the chip, for example
// "Sort: Email". If two columns share the key in force, both entries get the arrow and the chip
// names the first.
void PagedDataTable::fillSortMenu()
{
    const PageQuery& query = controller_->query();
    QString current;
    sortMenu_->clear();
    for (const Column& column : columns_) {
        if (!column.sortKey)
            continue;
        const bool inForce = query.sortKey == column.sortKey;
        if (inForce && current.isEmpty())
            current = column.label;
        QAction* entry = sortMenu_->addAction(column.label);
        if (inForce)
            entry->setIcon(materialIcon(query.descending ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
                                        ColorRole::OnSurface, kRowMenuIconSize));
        // The handler runs after the loop has ended, so it captures its own copy of the key.
        const QString key = *column.sortKey;
        connect(entry, &QAction::triggered, this, [this, key] {
            if (controller_)
                controller_->setSort(key);
        });
    }
    sortChip_->setText(current.isEmpty() ? QStringLiteral("Sort") : QStringLiteral("Sort: ") + current);
}

void PagedDataTable::refreshFooter()
{
    const PagedTableControllerBase& state = *controller_;
    footer_->setVisible(state.total() > 0);
    if (state.total() <= 0)
        return;
    // Counted from the page whose rows are on screen: after a failed page change the old
    // rows stay, and so does their range.
    const PageQuery& shown = state.shownQuery();
    range_->setText(pageRangeText(shown.page, shown.pageSize, state.rowCount(), state.total()));
    previous_->setEnabled(shown.page > 1 && !state.loading());
    // Both buttons are off during a load, so a second page step cannot be asked for before the
    // first is answered.
    next_->setEnabled(shown.page < pageCountFor(state.total(), shown.pageSize) && !state.loading());

    rowsPerPage_->setVisible(!phone_);
    pageSize_->setVisible(!phone_);
    // On a phone the space between the range and the buttons expands, otherwise the one before all
    // the parts. changeSize does not notify the layout, so without the invalidate below the old
    // arrangement could stay.
    leadSpace_->changeSize(0, 0, phone_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    midSpace_->changeSize(0, 0, phone_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    footer_->layout()->invalidate();
    // The selector follows the query in force, while the range above follows the query whose rows
    // are shown; the two can differ during a load or after a failed one.
    const std::vector<int> choices = pageSizeChoices(pageSizes_, state.query().pageSize);
    QList<int> offered;
    for (int i = 0; i < pageSize_->count(); ++i)
        offered << pageSize_->itemData(i).toInt();
    // Refills the list just when the choices differ, so an ordinary refresh leaves the items
    // alone.
    if (offered != QList<int>(choices.begin(), choices.end())) {
        pageSize_->clear();
        for (int size : choices)
            pageSize_->addItem(QString::number(size), size);
    }
    // pageSizeChoices has put this size among the items, so findData finds it.
    pageSize_->setCurrentIndex(pageSize_->findData(state.query().pageSize));
}

}  // namespace zorvane
