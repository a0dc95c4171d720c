/*
 * Draws the catalogue pages of the reports and the page that leads to the designer, and works out
 * a report's route and campus. A catalogue page starts in start(), which hands showCatalog a pick
 * that reduces the loaded groups to what the page needs and a build that draws the result;
 * showCatalog wraps both in an AsyncView and present() puts that into the scrolling page. A tap
 * then goes by its row number through a list of locations to go() and the router. The designer
 * page loads no catalogue: its button asks the server for a link and passes it to the browser.
 */
#include "features/admin/reports/reports_screen.h"

#include "core/http/errors.h"
#include "core/http/form_encoding.h"
#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "features/admin/admin_context.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/tile_list.h"
#include "shared/admin_ui/url_launcher.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace zorvane {

namespace {

constexpr int kReportsPageInset = 20;
// Serves both as the space between a page's parts and as the space between its cards or tiles.
constexpr int kReportsGap = 12;
constexpr int kReportTileWidth = 260;
constexpr int kReportsIconSize = 20;

// What the catalogue page keeps of a group: its entry.
struct ReportsGroupEntry {
    // Becomes the last segment of the group's location, while the title is only shown.
    QString id;
    QString title;
    qsizetype reports = 0;
};

// The comparison is exact, letter case included, and every kind other than these two gets the PDF
// icon, an empty or unknown one too.
QString reportsKindIcon(const QString& kind)
{
    if (kind == QLatin1String("grid"))
        return QStringLiteral("table_chart");
    if (kind == QLatin1String("none"))
        return QStringLiteral("block");
    return QStringLiteral("picture_as_pdf");
}

}  // namespace

QString reportRoute(const QString& key)
{
    // The form encoder keeps "*"; a report key's "*" must not read as anything but itself.
    QByteArray encoded = formEncode(key);
    // Must follow the encoding: "a*b" becomes "a%2Ab" here, whereas a "%2A" put in beforehand
    // would have its own "%" encoded, giving "a%252Ab".
    encoded.replace('*', "%2A");
    return QStringLiteral("/reports/view?key=") + QString::fromLatin1(encoded);
}

// Reads the contexts at the moment of the call, so a caller that keeps the number does not follow
// a later change of campus. With campus 7 selected and a user of campuses 3 and 5 it gives 7; with
// nothing selected, 3.
qint64 reportCampusId(const QWidget* context)
{
    // An admin context without a selected campus falls through to the user's list just as a
    // missing context does.
    if (const AdminContext* admin = AdminContext::of(context); admin && admin->campusId())
        return *admin->campusId();
    const ShellContext* shell = ShellContext::of(context);
    if (shell && shell->me() && !shell->me()->campusIds.isEmpty())
        return shell->me()->campusIds.first();
    // Also the answer when there is no shell context or no user in it yet.
    return 0;
}

// ---- ReportCatalogPage ------------------------------------------------------------------------

ReportCatalogPage::ReportCatalogPage(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    // The page's inset is set on the view inside the scroller instead, so the scroll bar stands at
    // the page's edge.
    layout_->setContentsMargins(0, 0, 0, 0);
}

// Finds the list by its object name below the view's content, so the name here and the one set in
// ReportGroupScreen::start must stay the same. Null until a view is presented and has content.
TileList* ReportCatalogPage::tiles() const
{
    return view_ && view_->content() ? view_->content()->findChild<TileList*>(QStringLiteral("reportTiles")) : nullptr;
}

// Works as tiles() does, with the name that ReportsScreen::start sets.
EntryCardList* ReportCatalogPage::entries() const
{
    return view_ && view_->content() ? view_->content()->findChild<EntryCardList*>(QStringLiteral("reportEntries"))
                                     : nullptr;
}

// Meant for one call per page: each call adds another scroller to the layout, and view_ points at
// the newest view only.
void ReportCatalogPage::present(AsyncView* view)
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = view;
    view_->setContentsMargins(kReportsPageInset, kReportsPageInset, kReportsPageInset, kReportsPageInset);
    // The scroller takes ownership of the view here; view_ is only a way to reach it.
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

// Does nothing when the page stands under no router.
void ReportCatalogPage::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

// ---- ReportsScreen ----------------------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget* parent) : ReportCatalogPage(parent) {}

// Lists the groups that have reports and adds the designer entry last, so an empty catalogue still
// shows that one entry.
void ReportsScreen::start()
{
    // Only the groups' entries: their reports are let go of beside the window.
    showCatalog<std::vector<ReportsGroupEntry>>(
        [](QList<ReportGroupInfo> groups) {
            std::vector<ReportsGroupEntry> entries;
            for (const ReportGroupInfo& group : groups) {
                // The employee reports have screens of their own; their group page still works.
                if (group.reports.isEmpty() || group.id == QLatin1String("employeereports"))
                    continue;
                entries.push_back({group.id, group.title, group.reports.size()});
            }
            return entries;
        },
        [this](const std::vector<ReportsGroupEntry>& groups) -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(kReportsGap);
            column->addWidget(new PageHeader(QStringLiteral("Reports"), {}, page));
            // A card per entry painted over a model, not a card and a button per group.
            std::vector<EntryCardList::Entry> entries;
            // Runs parallel to the entries: the row tapped is the index into this list, so both
            // must grow together. For groups A, B without reports and C, rows 0 and 1 are A and C,
            // and row 2 is the designer.
            QStringList locations;
            // One more than the groups, for the designer entry.
            entries.reserve(groups.size() + 1);
            for (const ReportsGroupEntry& group : groups) {
                entries.push_back({group.title, QString::number(group.reports) + QStringLiteral(" reports"),
                                   QStringLiteral("chevron_right")});
                locations << QStringLiteral("/reports/group/") + pathSegment(group.id);
            }
            entries.push_back({QStringLiteral("Modify Reports"), QStringLiteral("Report designer (opens in the web app)"),
                               QStringLiteral("open_in_new")});
            locations << QStringLiteral("/reports/designer");
            // The locations are captured by value because the list's callback outlives this
            // function.
            auto* list = new EntryCardList(std::move(entries), kReportsGap,
                                           [this, locations](int row) { go(locations.at(row)); }, page);
            list->setObjectName(QStringLiteral("reportEntries"));
            list->setAccessibleName(QStringLiteral("Reports"));
            column->addWidget(list);
            column->addStretch();
            return page;
        });
}

// ---- ReportGroupScreen ------------------------------------------------------------------------

ReportGroupScreen::ReportGroupScreen(QString groupId, QWidget* parent)
    : ReportCatalogPage(parent), groupId_(std::move(groupId))
{
}

// Looks for the group by its exact id and draws its reports as tiles. The id is copied into the
// pick, which runs apart from the page and so must not read its members.
void ReportGroupScreen::start()
{
    // Only this group is kept; the others are let go of beside the window.
    showCatalog<std::optional<ReportGroupInfo>>(
        [groupId = groupId_](QList<ReportGroupInfo> groups) -> std::optional<ReportGroupInfo> {
            // The first match wins. The groups came by value, so the match can be moved out rather
            // than copied with all its reports.
            for (ReportGroupInfo& candidate : groups)
                if (candidate.id == groupId)
                    return std::move(candidate);
            return std::nullopt;
        },
        [this](const std::optional<ReportGroupInfo>& group) -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(kReportsGap);
            // An unknown id is no failed load: the pick gives an empty optional and the page says
            // so, the label taking the whole height to stand in the middle.
            if (!group) {
                QLabel* none = kit::plainLabel(QStringLiteral("No such report group."), page);
                none->setAlignment(Qt::AlignCenter);
                column->addWidget(none, 1);
                return page;
            }
            column->addWidget(new PageHeader(group->title, {}, page));
            // The tiles are painted over a model, not made as a card and a button per report.
            auto* tiles = new TileList(group->title, kReportTileWidth, kReportsGap, page);
            tiles->setObjectName(QStringLiteral("reportTiles"));
            std::vector<TileList::Tile> shown;
            // Parallel to the tiles as in ReportsScreen::start: tile n opens location n, so a
            // report left out of one must be left out of both.
            QStringList locations;
            shown.reserve(std::size_t(group->reports.size()));
            for (const ReportInfo& report : group->reports) {
                shown.push_back({report.title, reportsKindIcon(report.kind)});
                locations << reportRoute(report.key);
            }
            tiles->setTiles(std::move(shown));
            tiles->setOnActivate([this, locations](int row) { go(locations.at(row)); });
            column->addWidget(tiles);
            column->addStretch();
            return page;
        });
}

// ---- ReportDesignerScreen ---------------------------------------------------------------------

ReportDesignerScreen::ReportDesignerScreen(QWidget* parent) : QWidget(parent)
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page itself is only a frame round the scroller; the inset belongs to the scrolled
    // content below.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kReportsPageInset, kReportsPageInset, kReportsPageInset, kReportsPageInset);
    column->setSpacing(kReportsGap);
    column->addWidget(new PageHeader(QStringLiteral("Modify Reports"), {}, page));
    auto* card = new Card(page);
    auto* inside = new QVBoxLayout(card);
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;
    inside->setContentsMargins(inset, inset, inset, inset);
    inside->setSpacing(kReportsGap);
    QLabel* text = kit::plainLabel(
        QStringLiteral("The report designer (fee slip, ID card, mark sheet and the other report designs) is a browser "
                       "tool. It opens in the school's web app, signed in as you; you do not sign in again."),
        card);
    text->setWordWrap(true);
    inside->addWidget(text);
    open_ = new QPushButton(QStringLiteral("Open the report designer"), card);
    setButtonKind(open_, ButtonKind::Filled);
    open_->setIcon(materialIcon(QStringLiteral("open_in_new"), ColorRole::OnPrimary, kReportsIconSize));
    inside->addWidget(open_, 0, Qt::AlignLeft);
    column->addWidget(card);
    column->addStretch();
    // Comes after the page has its layout, as QScrollArea requires, and gives the scroller
    // ownership of the page.
    scroller->setWidget(page);

    // Stays enabled: every tap asks for a fresh link.
    connect(open_, &QPushButton::clicked, this, [this] { runDetached(open()); });
}

// Asks for the link, hands it to the browser and shows one message if any step fails; on success
// it says nothing. The page may be closed while the request runs, so after the wait members are
// touched only once self is checked.
QCoro::Task<void> ReportDesignerScreen::open()
{
    const QPointer<ReportDesignerScreen> self(this);
    // The page has no API yet, so there is nothing to ask and the tap is dropped.
    if (!api_)
        co_return;
    // A copy in the coroutine's own frame, so the request does not depend on the page's member
    // while it waits.
    AdminApi api = *api_;
    // Read before the wait, while the page is certain to exist.
    const qint64 campusId = reportCampusId(this);
    QString failure;
    try {
        ReportsApi reports(api);
        const QString link = co_await reports.reportLink(campusId);
        if (!self)
            co_return;
        // The link signs the user in: only a web address may reach the browser, and it is
        // never written anywhere.
        const QUrl address = browserAddress(link);
        // A link that gives no valid address is told as a general failure; the message about the
        // browser is kept for a launch that did not work.
        if (!address.isValid())
            failure = kGenericFailure;
        else if (!UrlLauncher::current().launch(address))
            failure = kCouldNotOpen;
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // self is checked again because an exception from the request skips the check after the wait.
    if (self && !failure.isEmpty())
        showSnack(this, failure, true);
}

}  // namespace zorvane
