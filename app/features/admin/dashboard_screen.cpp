/*
 * Draws the admin dashboard for the selected campus, from the request for its figures to the
 * finished cards, chart and lists. DashboardScreen::start() sets up a scrolled AsyncView and
 * sync() gives it a loader, a builder and a key made from the campus; sync() runs again whenever
 * the context changes. The loader fetches DashboardStats and the builder turns them into a
 * DashboardView, using the free functions for the texts. That view keeps its own copy of the
 * figures and makes a DashboardExtras, which sends a second request of its own. Greeting and
 * action chips go through setHeader(), so a profile change can replace them without rebuilding the
 * rest.
 */
#include "features/admin/dashboard_screen.h"

#include "core/models/json_values.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_menu.h"
#include "features/admin/dashboard_extras.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/bar_chart_card.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zorvane {

using dashboard::kChartHeight;
using dashboard::kPanelPadding;
using dashboard::kSectionAbove;
using dashboard::kSectionBelow;
using dashboard::usLocale;

namespace {

constexpr int kNarrowWidth = 600;   // side margins 16 below, 24 from here on
constexpr int kWideSide = 24;
constexpr int kNarrowSide = 16;
constexpr int kTop = 16;
constexpr int kBottom = 24;
constexpr int kDateGap = 4;
constexpr int kChipsAbove = 16;
constexpr int kChipHeight = 44;
constexpr int kChipGap = 8;
constexpr int kChipIcon = 18;

// A quick-action chip: 44 high, and never narrower than its label, so a narrow window scrolls
// the row instead of cutting the labels. The style sheet gives buttons a small minimum size
// when it polishes them, so the chip sets its own again afterwards.
class ChipButton : public QPushButton {
public:
    // The first width is taken from the label alone, because setHeader() adds the icon later; the
    // size is taken again on the events handled below.
    ChipButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { keepSize(); }

protected:
    bool event(QEvent* event) override
    {
        // The base class goes first: it applies the new style or font, and only then does
        // sizeHint() reflect it and can the chip's own limits stand.
        const bool done = QPushButton::event(event);
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::FontChange)
            keepSize();
        return done;
    }

private:
    void keepSize()
    {
        setFixedHeight(kChipHeight);
        // Only a minimum, so the layout may still make the chip wider.
        setMinimumWidth(sizeHint().width());
    }
};
constexpr int kTileGap = 12;
constexpr int kUpdatedAbove = 24;
constexpr int kMorningEnds = 12;
constexpr int kAfternoonEnds = 17;

QLabel* unwrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this a QLabel guesses the format, and a name holding something like "<b>" would be
    // drawn as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

SectionTitle* sectionTitle(const QString& title, std::optional<QString> subtitle, QWidget* parent)
{
    return new SectionTitle(title, std::move(subtitle), QMargins(0, kSectionAbove, 0, kSectionBelow), parent);
}

QCoro::Task<DashboardStats> loadStats(AdminApi api, std::optional<qint64> campusId)
{
    // Both arguments are taken by value, so they live in the coroutine's frame while it waits and
    // do not depend on the lambda that started it.
    DashboardStats stats = co_await api.dashboard(campusId);
    co_return stats;
}

}  // namespace

// ---- Texts and numbers -------------------------------------------------------------------

QString greeting(const QDateTime& at)
{
    const int hour = at.time().hour();
    // The limits are exclusive and tested in rising order: 11:59 is morning, 12:00 to 16:59
    // afternoon, and 17:00 until midnight evening. An invalid time has hour -1 and so counts as
    // morning.
    if (hour < kMorningEnds)
        return QStringLiteral("Good morning");
    if (hour < kAfternoonEnds)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QString greetingLine(const QDateTime& at, const QString& fullName)
{
    // Static, so the pattern is built once and not at each call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty())
        return greeting(at);
    // Trimming beforehand ensures that the first piece is not empty: "  Jane  Doe " at 9:00 gives
    // "Good morning, Jane". A name of blanks alone was already answered with the bare greeting.
    return greeting(at) + QStringLiteral(", ") + trimmed.split(blanks).first();
}

// For 1 April 2026 this gives "Wednesday, 1 April", without the year.
QString dateLine(const QDate& date) { return usLocale().toString(date, QStringLiteral("dddd, d MMMM")); }

QString updatedLine(const QDateTime& asOf)
{
    // The time is written in the zone that asOf carries, with no conversion here: 15:05 reads
    // "3:05 PM".
    return QStringLiteral("Updated ") + usLocale().toString(asOf.time(), QStringLiteral("h:mm AP")) +
           QStringLiteral(" · press F5 to refresh");
}

QString rateText(double rate) { return QString::fromStdString(realText(rate)) + QStringLiteral("%"); }

FigureText presentTodayFigure(const DashboardStats& stats)
{
    // Nothing marked means there is no rate to show. Returning here also keeps the divisions below
    // from having 0 as divisor.
    if (stats.attendanceMarkedToday == 0)
        return {QStringLiteral("Not marked"), QStringLiteral("Attendance not taken yet"), std::nullopt};
    const double marked = double(stats.attendanceMarkedToday);
    const double present = double(stats.presentToday);
    // The caption is rounded but the progress is not: 1 present of 8 marked gives "1 / 8", 12.5
    // rounded to "13% attendance", and a progress of 0.125.
    return {groupedNumber(stats.presentToday) + QStringLiteral(" / ") + groupedNumber(stats.attendanceMarkedToday),
            QString::number(roundHalfAway(present * 100.0 / marked)) + QStringLiteral("% attendance"),
            present / marked};
}

FigureText staffPresentFigure(const DashboardStats& stats)
{
    if (stats.staffMarkedToday == 0)
        return {QStringLiteral("Not marked"), QStringLiteral("Attendance not taken yet"), std::nullopt};
    // The absent count is taken from the figures as it stands, not worked out as marked minus
    // present, so a change to one does not alter the other. Unlike the students' card, these
    // numbers have no thousands separators.
    return {QString::number(stats.staffPresentToday) + QStringLiteral(" / ") + QString::number(stats.staffMarkedToday),
            QString::number(stats.staffAbsentToday) + QStringLiteral(" absent"),
            double(stats.staffPresentToday) / double(stats.staffMarkedToday)};
}

FigureText collectionRateFigure(const DashboardStats& stats)
{
    // The rate is a percentage, while the card's progress is a fraction: 87.5 gives 0.875. It is
    // not limited here, so a rate above 100 gives a progress above 1.
    return {rateText(stats.collectionRate), QStringLiteral("Invoiced ") + roundedGrouped(stats.invoicedThisMonth),
            stats.collectionRate / 100.0};
}

QString avatarLetter(const QString& name)
{
    return initialOf(name.trimmed());
}

// ---- Quick actions -----------------------------------------------------------------------

QList<QuickAction> quickActions(const QList<QString>& leafPaths)
{
    // An action together with the menu paths that allow it; one of them in the menu is enough.
    struct Offer {
        QuickAction action;
        QStringList when;
    };
    // The order here is the order of the chips. "Mark attendance" is allowed by either of two menu
    // paths, yet its chip leads to "/attendance" in both cases.
    const Offer offers[] = {
        {{QStringLiteral("Add student"), QStringLiteral("person_add_alt_1"), QStringLiteral("/students/new")},
         {QStringLiteral("/students/new")}},
        {{QStringLiteral("Mark attendance"), QStringLiteral("fact_check"), QStringLiteral("/attendance")},
         {QStringLiteral("/attendance/student"), QStringLiteral("/attendance")}},
        {{QStringLiteral("Collect fee"), QStringLiteral("payments"), QStringLiteral("/fees/receive")},
         {QStringLiteral("/fees/receive")}},
        {{QStringLiteral("Send message"), QStringLiteral("sms"), QStringLiteral("/messages")},
         {QStringLiteral("/messages")}},
    };
    QList<QuickAction> result;
    for (const Offer& offer : offers) {
        // An empty list sets no limit, so the four actions are offered; quickActionsFor() relies
        // on this while there is no profile.
        const bool offered = leafPaths.isEmpty() || std::any_of(offer.when.begin(), offer.when.end(), [&](const QString& p) {
                                 return leafPaths.contains(p);
                             });
        if (offered)
            result << offer.action;
    }
    return result;
}

QList<QuickAction> quickActionsFor(const std::optional<AdminMe>& me)
{
    if (!me)
        return quickActions({});
    // The menu is resolved against the paths of the admin pages first, and the leaves of that
    // result decide which chips appear.
    const QList<MenuEntry> menu = resolveMenu(me->menu, pagePaths(adminPages()));
    return quickActions(leafPaths(menu));
}

// ---- DashboardRowList --------------------------------------------------------------------

DashboardRowList::DashboardRowList(QString title, QList<DashboardRow> rows, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), rows_(std::move(rows))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Uses the member, since the parameter of nearly the same name has been moved from by now.
    column->addWidget(sectionTitle(title_, std::nullopt, this));

    // A line is made of its row when it is painted or read, however many rows there are.
    lines_ = new AvatarLineList(int(rows_.size()), [rows = rows_](int i) {
        // The lambda holds its own QList, which shares its data with rows_ until one of them
        // changes, so it needs no pointer to this widget. The index must lie between 0 and the
        // count given to the list.
        const DashboardRow& row = rows.at(i);
        return AvatarLine{avatarLetter(row.name), row.name, row.subtitle, row.trailing};
    });
    // Read by its title, which stands above it.
    lines_->list()->setAccessibleName(title_);
    column->addWidget(new Panel(lines_, QMargins(), {}, this));
}

LineList* DashboardRowList::list() const { return lines_->list(); }

QStringList DashboardRowList::avatarLetters() const
{
    QStringList letters;
    // Asks for the lines one by one, so the letters come from the same function that supplies the
    // painted lines.
    for (int i = 0; i < lines_->count(); ++i)
        letters << lines_->line(i).letter;
    return letters;
}

// ---- DashboardView -----------------------------------------------------------------------

DashboardView::DashboardView(DashboardStats stats, AdminApi api, std::optional<qint64> campusId, QString name,
                             QList<QuickAction> actions, QWidget* parent)
    : QWidget(parent), stats_(std::move(stats)), column_(new QVBoxLayout(this))
{
    // The margins are left to relayout() at the end, as they depend on the window's width.
    column_->setSpacing(0);

    // Made empty here and filled by setHeader(), as is the date, so that the first text and later
    // changes take the same path.
    greeting_ = unwrappedLabel(QString(), this);
    kit::setText(greeting_, TextRole::HeadlineLarge, ColorRole::OnSurface);
    greeting_->setWordWrap(true);
    column_->addWidget(greeting_);
    column_->addSpacing(kDateGap);
    date_ = unwrappedLabel(QString(), this);
    kit::setText(date_, TextRole::BodyMedium, ColorRole::Muted);
    column_->addWidget(date_);

    // The chips scroll sideways when the window is too narrow for them.
    chipRow_ = new QWidget(this);
    chipHolder_ = new QVBoxLayout(chipRow_);
    // The space above the chips belongs to the row itself, so it disappears when setHeader() hides
    // the row.
    chipHolder_->setContentsMargins(0, kChipsAbove, 0, 0);
    column_->addWidget(chipRow_);

    // Today.
    const auto addCard = [this](TileGrid* grid, const char* icon, const char* label, const FigureText& figure, int accent) {
        auto* card = new KpiCard(QString::fromUtf8(icon), QString::fromUtf8(label), figure.value, figure.caption, accent,
                                 figure.progress, grid);
        // Kept for card(), which searches the cards in the order they are added here.
        cards_ << card;
        grid->addTile(card);
    };
    column_->addWidget(sectionTitle(QStringLiteral("Today"), std::nullopt, this));
    auto* today = new TileGrid({}, 2, kTileGap, this);
    addCard(today, "fact_check", "Present today", presentTodayFigure(stats_), 1);
    addCard(today, "how_to_reg", "Staff present today", staffPresentFigure(stats_), 3);
    column_->addWidget(today);

    column_->addWidget(sectionTitle(QStringLiteral("Fees this month"), std::nullopt, this));
    auto* fees = new TileGrid({}, 3, kTileGap, this);
    // The two empty braces stand for no caption and no progress.
    addCard(fees, "payments", "Collected this month", {roundedGrouped(stats_.collectedThisMonth), {}, {}}, 3);
    addCard(fees, "receipt_long", "Fees due", {roundedGrouped(stats_.feesDue), {}, {}}, 4);
    addCard(fees, "percent", "Fee collection (month)", collectionRateFigure(stats_), 0);
    column_->addWidget(fees);

    column_->addWidget(sectionTitle(QStringLiteral("School"), std::nullopt, this));
    auto* school = new TileGrid({}, 4, kTileGap, this);
    addCard(school, "school", "Students", {groupedNumber(stats_.students), {}, {}}, 0);
    addCard(school, "badge", "Employees", {groupedNumber(stats_.employees), {}, {}}, 2);
    addCard(school, "family_restroom", "Parents", {groupedNumber(stats_.parents), {}, {}}, 4);
    addCard(school, "person_add_alt", "New admissions", {groupedNumber(stats_.newAdmissions), QStringLiteral("This month"), {}},
            5);
    column_->addWidget(school);

    // The title is inside the condition too, so without trend data no empty section remains.
    if (!stats_.feeTrendData.isEmpty()) {
        column_->addWidget(sectionTitle(QStringLiteral("Fee collection trend"), QStringLiteral("Collected per month"), this));
        std::vector<std::optional<double>> values(stats_.feeTrendData.begin(), stats_.feeTrendData.end());
        feeChart_ = new BarChartCard(stats_.feeTrendLabels, std::move(values), QString(), std::nullopt, kChartHeight);
        column_->addWidget(new Panel(feeChart_, QMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding), {}, this));
    }

    // Points into stats_, not at copies; the member outlives the loop and is not changed in it.
    // The order here is the order on the page.
    const std::pair<const char*, const QList<DashboardRow>*> lists[] = {
        {"Recent admissions", &stats_.recentAdmissions},
        {"Recent fee receipts", &stats_.recentReceipts},
        {"Birthdays today", &stats_.birthdays},
    };
    for (const auto& [title, rows] : lists) {
        // Empty lists get no widget, so rowLists_ holds just the ones shown and its indexes do not
        // match this array.
        if (rows->isEmpty())
            continue;
        auto* list = new DashboardRowList(QString::fromUtf8(title), *rows, this);
        rowLists_ << list;
        column_->addWidget(list);
    }

    // This is the last use of api in the constructor, which is why it can be moved away.
    extras_ = new DashboardExtras(std::move(api), campusId, this);
    column_->addWidget(extras_);

    if (stats_.asOf) {
        column_->addSpacing(kUpdatedAbove);
        updated_ = unwrappedLabel(updatedLine(*stats_.asOf), this);
        updated_->setAlignment(Qt::AlignHCenter);
        kit::setText(updated_, TextRole::BodySmall, ColorRole::Muted);
        column_->addWidget(updated_);
    }
    // Takes up spare height, so that a short page stays at the top.
    column_->addStretch();

    // Has to come after the labels and the chip row are made, because setHeader() uses them
    // without checking.
    setHeader(std::move(name), std::move(actions));
    auto* watch = new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
    // Sets the first margins directly, without waiting for the width to change.
    relayout(watch->width());
}

void DashboardView::relayout(int windowWidth)
{
    const int side = windowWidth >= kNarrowWidth ? kWideSide : kNarrowSide;
    // Sets the four margins together; only the sides differ between narrow and wide windows.
    column_->setContentsMargins(side, kTop, side, kBottom);
}

void DashboardView::setHeader(QString name, QList<QuickAction> actions)
{
    // The clock is read once for both texts, so greeting and date cannot fall on different sides
    // of midnight. They stay as they are until the next call.
    const QDateTime now = FieldClock::now();
    greeting_->setText(greetingLine(now, name));
    date_->setText(dateLine(now.date()));

    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The old row is hidden at once, because deleteLater() leaves it alive until
    // control returns to the event loop and it would otherwise show beside the new one.
    while (QLayoutItem* item = chipHolder_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // These pointers lead to chips that go with the old row, so they must not be kept.
    chips_.clear();
    chipRow_->setVisible(!actions.isEmpty());
    if (actions.isEmpty())
        return;

    auto* scroller = new QScrollArea(chipRow_);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip fills the viewport when there is room; when the chips' minimum widths add up to
    // more, it keeps that width and the area scrolls.
    scroller->setWidgetResizable(true);
    // Room for the scroll bar is included even while it is hidden, so its appearance neither
    // covers the chips nor moves the page below.
    scroller->setFixedHeight(kChipHeight + Metrics::scrollBarThickness);
    // Made without a parent, because setWidget() below takes ownership.
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChipGap);
    for (const QuickAction& action : actions) {
        auto* chip = new ChipButton(action.label, strip);
        setButtonKind(chip, ButtonKind::Chip);
        chip->setIcon(materialIcon(action.icon, ColorRole::Primary, kChipIcon));
        chip->setIconSize(QSize(kChipIcon, kChipIcon));
        // Copied for the lambda, as action refers into a list that is gone once this function
        // returns.
        const QString path = action.path;
        connect(chip, &QPushButton::clicked, this, [this, path] {
            // The router is looked up at the click, not when the chip is made, as the view may not
            // yet have its final parent then. Without a router the click does nothing.
            if (Router* router = Router::of(this))
                router->go(path);
        });
        chips_ << chip;
        row->addWidget(chip);
    }
    row->addStretch();
    // Called after the strip has its layout, as QScrollArea requires; a layout added later would
    // leave the strip invisible.
    scroller->setWidget(strip);
    chipHolder_->addWidget(scroller);
}

KpiCard* DashboardView::card(const QString& label) const
{
    // The label must match exactly, including case. The cards inside the extras are not searched.
    for (KpiCard* card : cards_)
        if (card->label() == label)
            return card;
    return nullptr;
}

// ---- DashboardScreen ---------------------------------------------------------------------

DashboardScreen::DashboardScreen(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

DashboardView* DashboardScreen::dashboard() const
{
    // Gives nullptr before start() has made the view, and also while its content is something
    // other than a DashboardView.
    return view_ ? qobject_cast<DashboardView*>(view_->content()) : nullptr;
}

void DashboardScreen::start()
{
    // The screen must already stand below an AdminContext; without one it stays empty. Call this
    // once, since another call would add a second scroller and connection.
    AdminContext* context = AdminContext::of(this);
    if (!context)
        return;
    // A change arriving before view_ is set does no harm, because sync() returns early then.
    connect(context, &AdminContext::changed, this, &DashboardScreen::sync);

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A loader is set by sync() before the view is first shown.
    view_ = new AsyncView([]() -> QCoro::Task<DashboardStats> { co_return DashboardStats{}; },
                          [](const DashboardStats&) -> QWidget* { return nullptr; });
    sync();
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    // Needed when the scroll area is already visible, as a widget given to it then is not shown by
    // itself.
    view_->show();
}

void DashboardScreen::sync()
{
    AdminContext* context = AdminContext::of(this);
    if (!context || !view_)
        return;
    const std::optional<qint64> campusId = context->campusId();
    // Campus 7 gives "dashboard-7" and no selection "dashboard-all", so the two can never share a
    // key.
    const QString key = QStringLiteral("dashboard-") + (campusId ? QString::number(*campusId) : QStringLiteral("all"));
    const std::optional<AdminMe>& me = context->me();
    const QString name = me ? me->fullName : QString();
    const QList<QuickAction> actions = quickActionsFor(me);
    // A local copy, so that the lambdas below hold their own and need not capture this screen.
    const AdminApi api = *api_;

    // Must be compared before setLoader(), which is handed the new key; afterwards the old one
    // could no longer be told apart.
    const bool sameKey = key == view_->key();
    view_->setLoader(
        key, [api, campusId] { return loadStats(api, campusId); },
        [api, campusId, name, actions](const DashboardStats& stats) -> QWidget* {
            return new DashboardView(stats, api, campusId, name, actions);
        });
    // The same campus keeps what is shown; the profile may have changed the greeting and chips.
    if (sameKey)
        if (DashboardView* shown = dashboard())
            shown->setHeader(name, actions);
}

}  // namespace zorvane
