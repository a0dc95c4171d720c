/*
 * Loads the accounts summary and shows it as a header, a row of figure cards and a list of cash
 * and bank accounts. AccountsScreen::start sets up an AsyncView that fetches the summary and
 * builds an AccountsView from it, all inside a vertical scroll area. AccountsView is filled once
 * in its constructor and has no way here to take new figures, so a fresh summary means a fresh
 * view. The account lines are painted, not built as widgets, so the row height and
 * paintAccountLine have to agree on the same paddings and fonts.
 */
#include "features/admin/accounts/accounts_screen.h"

#include "core/endpoints/admin_api.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zorvane {

namespace {

constexpr int kAccountsTileGap = 12;
constexpr int kAccountsSectionAbove = 24;
constexpr int kAccountsSectionBelow = 12;
constexpr int kAccountsRowPadding = 16;
constexpr int kAccountsRowVertical = 10;
constexpr int kAccountsRowGap = 12;
constexpr int kAccountsIcon = 24;
constexpr int kAccountsExtraBold = 800;

// A weight of 0 keeps the role's own weight.
QFont accountsFont(TextRole role, int weight = 0)
{
    TextStyle style = AdminTheme::instance().text().style(role);
    return (weight > 0 ? style.withWeight(weight) : style).font();
}

// One account's line: its icon, name over kind, and the balance at the end, a divider above
// every line but the first.
void paintAccountLine(QPainter& painter, const QRect& rect, const LedgerAccount& account, bool first)
{
    if (!first)
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colorOf(ColorRole::OutlineVariant));
    // The extra 1 at the top is the divider's room. The first line leaves it too, though it draws
    // none, so that all lines have the same height and text position.
    const QRect inner = rect.adjusted(kAccountsRowPadding, 1 + kAccountsRowVertical, -kAccountsRowPadding, -kAccountsRowVertical);
    // QRect's bottom edge is inclusive, so its centre falls a pixel high for even heights, hence
    // the + 1. With an inner height of 40 from y = 0 the centre is 19 and the icon starts at 8,
    // leaving 8 above and 8 below.
    const QRect icon(inner.left(), inner.center().y() - kAccountsIcon / 2 + 1, kAccountsIcon, kAccountsIcon);
    materialIcon(accountIconName(account.kind), ColorRole::Primary, kAccountsIcon).paint(&painter, icon);
    const QString balance = account.balance.text();
    const QFont balanceFont = accountsFont(TextRole::BodyLarge, kAccountsExtraBold);
    const int balanceWidth = QFontMetrics(balanceFont).horizontalAdvance(balance);
    painter.setFont(balanceFont);
    painter.setPen(colorOf(accountBalanceColor(account.balance)));
    // The balance takes its full measured width first and is never shortened; name and kind share
    // what remains.
    const QRect figure(inner.right() - balanceWidth + 1, inner.top(), balanceWidth, inner.height());
    painter.drawText(figure, Qt::AlignRight | Qt::AlignVCenter, balance);
    const int left = icon.right() + 1 + kAccountsRowGap;
    const int width = std::max(0, figure.left() - kAccountsRowGap - left);
    const QFont nameFont = accountsFont(TextRole::BodyLarge);
    const QFont kindFont = accountsFont(TextRole::BodySmall);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int kindHeight = QFontMetrics(kindFont).height();
    const int top = inner.center().y() + 1 - (nameHeight + kindHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(colorOf(ColorRole::OnSurface));
    painter.drawText(QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(account.name, Qt::ElideRight, width));
    painter.setFont(kindFont);
    painter.setPen(colorOf(ColorRole::Muted));
    painter.drawText(QRect(left, top + nameHeight, width, kindHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(kindFont).elidedText(account.kind, Qt::ElideRight, width));
}

}  // namespace

// The match is exact and case-sensitive; every kind other than "Bank" gets the payments icon.
QString accountIconName(const QString& kind)
{
    return kind == QLatin1String("Bank") ? QStringLiteral("account_balance") : QStringLiteral("payments");
}

// A balance of exactly zero keeps the ordinary colour.
ColorRole accountBalanceColor(Money balance) { return balance < Money() ? ColorRole::Error : ColorRole::OnSurface; }

AccountsView::AccountsView(const AccountsSummary& summary, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QStringLiteral("Accounts"), {}, this));

    auto* tiles = new TileGrid({}, 4, kAccountsTileGap, this);
    // Cards are kept in `cards_` in the order they are added, which is also their order in the
    // grid.
    const auto addCard = [this, tiles](const char* icon, const char* label, Money value,
                                       std::optional<QString> caption, int accent) {
        auto* card = new KpiCard(QString::fromUtf8(icon), QString::fromUtf8(label), value.text(), std::move(caption),
                                 accent);
        cards_ << card;
        tiles->addTile(card);
    };
    addCard("payments", "Cash in hand", summary.cashTotal, std::nullopt, 1);
    addCard("account_balance", "Bank", summary.bankTotal, std::nullopt, 3);
    addCard("today", "Fees collected today", summary.feesCollectedToday, std::nullopt, 0);
    addCard("calendar_month", "This month", summary.feesCollectedMonth,
            QStringLiteral("This year ") + summary.feesCollectedYear.text(), 4);
    column->addWidget(tiles);

    column->addWidget(new SectionTitle(QStringLiteral("Cash and bank accounts"), std::nullopt,
                                       QMargins(0, kAccountsSectionAbove, 0, kAccountsSectionBelow), this));
    if (summary.accounts.isEmpty()) {
        column->addWidget(new EmptyState(QStringLiteral("No cash or bank accounts are set up yet."),
                                         QStringLiteral("account_balance_wallet"), QString(), this));
    } else {
        // Painted over a model rather than made as widgets per account, so that a school's
        // thousands of accounts cost what the lines in sight cost.
        auto accounts = std::make_shared<const QList<LedgerAccount>>(summary.accounts);
        // Both callbacks share one copy of the accounts, because `summary` is only a reference and
        // may be gone by the time a line is painted.
        LineList::Lines lines;
        lines.count = int(accounts->size());
        lines.text = [accounts](int row) {
            const LedgerAccount& account = accounts->at(row);
            return QStringList{account.name, account.kind, account.balance.text()}.join(QStringLiteral(", "));
        };
        lines.paint = [accounts](QPainter& painter, const QRect& rect, int row) {
            paintAccountLine(painter, rect, accounts->at(row), row == 0);
        };
        // The height must mirror paintAccountLine: divider, padding above and below, then the
        // taller of the icon and the two texts. Text heights of 22 and 16 give 1 + 20 + 38 = 59.
        // The fonts are looked up anew on each call, so a changed theme is picked up.
        auto* body = new LineList(std::move(lines), [] {
            return 1 + 2 * kAccountsRowVertical
                   + std::max(kAccountsIcon, QFontMetrics(accountsFont(TextRole::BodyLarge)).height()
                                                 + QFontMetrics(accountsFont(TextRole::BodySmall)).height());
        });
        body->setObjectName(QStringLiteral("accounts"));
        body->setAccessibleName(QStringLiteral("Cash and bank accounts"));
        // Set only when there are accounts; the empty state leaves it alone.
        list_ = body;
        auto* panel = new Panel(body, QMargins(), {}, this);
        panel->setObjectName(QStringLiteral("accountsCard"));
        column->addWidget(panel);
    }
    column->addStretch(1);
}

AccountsScreen::AccountsScreen(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

// Null before start(), and also while the AsyncView's content is anything other than an
// AccountsView, so callers must check the result.
AccountsView* AccountsScreen::accounts() const
{
    return view_ ? qobject_cast<AccountsView*>(view_->content()) : nullptr;
}

// Needs `api_` to be set, since it is dereferenced at once. Call it once: a second call would add
// another scroll area under the first and move `view_` to the new one.
void AccountsScreen::start()
{
    const AdminApi api = *api_;
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No emptiness test: a loaded summary is always shown, with its own empty state.
    view_ = new AsyncView(
        [api]() -> QCoro::Task<AccountsSummary> {
            // This copy lives in the coroutine's frame, so it lasts through the wait even if the
            // lambda holding the captured one is destroyed.
            AdminApi local = api;
            co_return co_await local.finance().accountsSummary();
        },
        [](const AccountsSummary& summary) -> QWidget* { return new AccountsView(summary); });
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

}  // namespace zorvane
