#include "features/admin/reports/reports_screen.h"

#include "core/http/errors.h"
#include "core/http/form_encoding.h"
#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "features/admin/admin_context.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/tile_list.h"
#include "shared/admin_ui/url_launcher.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

#include <vector>

namespace zorvane {

namespace {

constexpr int kReportsPageInset = 20;
constexpr int kReportsGap = 12;
constexpr int kReportTileWidth = 260;
constexpr int kReportsIconSize = 20;

// The button of an entry: shows as much of the title as its card leaves it, cut with "…",
// and reads whole in its tooltip and accessible name. It asks for the room of the whole
// title whatever it shows, so a cut never makes its card narrower; a tile asks for at least
// its least width too, and takes less only when the window has less.
class ReportsEntryButton : public QPushButton {
public:
    ReportsEntryButton(const QString& title, QWidget* parent) : QPushButton(buttonText(title), parent), title_(title) {}

    void setLeastWidth(int width)
    {
        leastWidth_ = width;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        QSize hint = wholeTitleHint();
        hint.rwidth() = std::max(hint.width(), leastWidth_);
        return hint;
    }
    QSize minimumSizeHint() const override
    {
        QSize hint = wholeTitleHint();
        hint.rwidth() -= textRoom(title_) - textRoom(QStringLiteral("…"));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        fit();
    }
    // An entry opens by Return or Enter too, as a link does: outside a dialog a button takes
    // only Space.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fit();
    }

private:
    // Rounded up, so that a title given its room is never cut.
    int textRoom(const QString& text) const { return qCeil(QFontMetricsF(font()).horizontalAdvance(text)); }

    QSize wholeTitleHint() const
    {
        QSize hint = QPushButton::sizeHint();
        hint.rwidth() += textRoom(title_) - textRoom(shown_);
        return hint;
    }

    void fit()
    {
        const int room = width() - (wholeTitleHint().width() - textRoom(title_));
        const QString shown =
            room >= textRoom(title_) ? title_ : fontMetrics().elidedText(title_, Qt::ElideRight, std::max(0, room));
        if (shown == shown_)
            return;
        shown_ = shown;
        setText(buttonText(shown));
        setPlainToolTip(this, shown == title_ ? QString() : title_);
    }

    QString title_;
    QString shown_ = title_;
    int leastWidth_ = 0;
};

// A card holding one entry: a button with the title (and the subtitle as its description and
// a line below), so the keyboard and the accessibility tree reach it like any button. Given a
// least width, the card asks for that much while the window has it.
QWidget* reportsEntryCard(QPushButton** button, const QString& title, const QString& subtitle, const QString& icon,
                          bool iconAtEnd, QWidget* parent, int leastWidth = 0)
{
    auto* card = new Card(parent);
    auto* column = new QVBoxLayout(card);
    auto* entry = new ReportsEntryButton(title, card);
    const QMargins margins = column->contentsMargins();
    entry->setLeastWidth(leastWidth - margins.left() - margins.right());
    setButtonKind(entry, ButtonKind::Text);
    entry->setIcon(materialIcon(icon, ColorRole::OnSurface, kReportsIconSize));
    if (iconAtEnd)
        entry->setLayoutDirection(Qt::RightToLeft);
    entry->setAccessibleName(title);
    entry->setAutoDefault(false);
    column->addWidget(entry);
    if (!subtitle.isEmpty()) {
        entry->setAccessibleDescription(subtitle);
        QLabel* line = kit::plainLabel(subtitle, card);
        setTextColor(line, ColorRole::Muted);
        column->addWidget(line);
    }
    *button = entry;
    return card;
}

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
    encoded.replace('*', "%2A");
    return QStringLiteral("/reports/view?key=") + QString::fromLatin1(encoded);
}

qint64 reportCampusId(const QWidget* context)
{
    if (const AdminContext* admin = AdminContext::of(context); admin && admin->campusId())
        return *admin->campusId();
    const ShellContext* shell = ShellContext::of(context);
    if (shell && shell->me() && !shell->me()->campusIds.isEmpty())
        return shell->me()->campusIds.first();
    return 0;
}

// ---- ReportCatalogPage ------------------------------------------------------------------------

ReportCatalogPage::ReportCatalogPage(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

TileList* ReportCatalogPage::tiles() const
{
    return view_ && view_->content() ? view_->content()->findChild<TileList*>(QStringLiteral("reportTiles")) : nullptr;
}

QList<QPushButton*> ReportCatalogPage::entries() const
{
    QList<QPushButton*> found;
    if (view_ && view_->content())
        found = view_->content()->findChildren<QPushButton*>(QStringLiteral("reportEntry"));
    return found;
}

void ReportCatalogPage::start()
{
    const AdminApi api = *api_;
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QPointer<ReportCatalogPage> self(this);
    view_ = new AsyncView(
        [api]() -> QCoro::Task<QList<ReportGroupInfo>> {
            AdminApi copy = api;
            ReportsApi reports(copy);
            QList<ReportGroupInfo> groups = co_await reports.reportCatalog();
            co_return groups;
        },
        [self](const QList<ReportGroupInfo>& groups) -> QWidget* { return self ? self->build(groups) : nullptr; });
    view_->setContentsMargins(kReportsPageInset, kReportsPageInset, kReportsPageInset, kReportsPageInset);
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

void ReportCatalogPage::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

// ---- ReportsScreen ----------------------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget* parent) : ReportCatalogPage(parent) {}

QWidget* ReportsScreen::build(const QList<ReportGroupInfo>& groups)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kReportsGap);
    column->addWidget(new PageHeader(QStringLiteral("Reports"), {}, page));
    for (const ReportGroupInfo& group : groups) {
        // The employee reports have screens of their own; their group page still works.
        if (group.reports.isEmpty() || group.id == QLatin1String("employeereports"))
            continue;
        QPushButton* entry = nullptr;
        column->addWidget(reportsEntryCard(&entry, group.title,
                                           QString::number(group.reports.size()) + QStringLiteral(" reports"),
                                           QStringLiteral("chevron_right"), true, page));
        entry->setObjectName(QStringLiteral("reportEntry"));
        const QString location = QStringLiteral("/reports/group/") + pathSegment(group.id);
        connect(entry, &QPushButton::clicked, this, [this, location] { go(location); });
    }
    QPushButton* designer = nullptr;
    column->addWidget(reportsEntryCard(&designer, QStringLiteral("Modify Reports"),
                                       QStringLiteral("Report designer (opens in the web app)"),
                                       QStringLiteral("open_in_new"), true, page));
    designer->setObjectName(QStringLiteral("reportEntry"));
    connect(designer, &QPushButton::clicked, this, [this] { go(QStringLiteral("/reports/designer")); });
    column->addStretch();
    return page;
}

// ---- ReportGroupScreen ------------------------------------------------------------------------

ReportGroupScreen::ReportGroupScreen(QString groupId, QWidget* parent)
    : ReportCatalogPage(parent), groupId_(std::move(groupId))
{
}

QWidget* ReportGroupScreen::build(const QList<ReportGroupInfo>& groups)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kReportsGap);
    const ReportGroupInfo* group = nullptr;
    for (const ReportGroupInfo& candidate : groups) {
        if (candidate.id == groupId_) {
            group = &candidate;
            break;
        }
    }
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
}

// ---- ReportDesignerScreen ---------------------------------------------------------------------

ReportDesignerScreen::ReportDesignerScreen(QWidget* parent) : QWidget(parent)
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    scroller->setWidget(page);

    // Stays enabled: every tap asks for a fresh link.
    connect(open_, &QPushButton::clicked, this, [this] { runDetached(open()); });
}

QCoro::Task<void> ReportDesignerScreen::open()
{
    const QPointer<ReportDesignerScreen> self(this);
    if (!api_)
        co_return;
    AdminApi api = *api_;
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
        if (!address.isValid())
            failure = kGenericFailure;
        else if (!UrlLauncher::current().launch(address))
            failure = kCouldNotOpen;
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    if (self && !failure.isEmpty())
        showSnack(this, failure, true);
}

}  // namespace zorvane
