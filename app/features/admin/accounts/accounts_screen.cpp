#include "features/admin/accounts/accounts_screen.h"

#include "core/endpoints/admin_api.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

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

QLabel* accountsLineLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Gives way to the width it gets instead of widening the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One account: its icon, name and kind, and the balance at the end.
QWidget* accountLine(const LedgerAccount& account, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("account"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(kAccountsRowPadding, kAccountsRowVertical, kAccountsRowPadding, kAccountsRowVertical);
    row->setSpacing(kAccountsRowGap);
    const bool bank = account.kind == QLatin1String("Bank");
    auto* icon = new kit::IconView(bank ? QStringLiteral("account_balance") : QStringLiteral("payments"),
                                   ColorRole::Primary, kAccountsIcon, line);
    icon->setObjectName(QStringLiteral("accountIcon"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = accountsLineLabel(account.name, line);
    name->setObjectName(QStringLiteral("accountName"));
    kit::setText(name, TextRole::BodyLarge, ColorRole::OnSurface);
    texts->addWidget(name);
    auto* kind = accountsLineLabel(account.kind, line);
    kind->setObjectName(QStringLiteral("accountKind"));
    kit::setText(kind, TextRole::BodySmall, ColorRole::Muted);
    texts->addWidget(kind);
    row->addLayout(texts, 1);
    auto* balance = new QLabel(account.balance.text(), line);
    balance->setObjectName(QStringLiteral("accountBalance"));
    balance->setTextFormat(Qt::PlainText);
    kit::setText(balance, TextRole::BodyLarge, account.balance < Money() ? ColorRole::Error : ColorRole::OnSurface,
                 kAccountsExtraBold);
    row->addWidget(balance);
    return line;
}

}  // namespace

AccountsView::AccountsView(const AccountsSummary& summary, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QStringLiteral("Accounts"), {}, this));

    auto* tiles = new TileGrid({}, 4, kAccountsTileGap, this);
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
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (qsizetype i = 0; i < summary.accounts.size(); ++i) {
            if (i > 0) {
                auto* divider = new QFrame(body);
                divider->setFixedHeight(1);
                setSurface(divider, Surface::Divider);
                lines->addWidget(divider);
            }
            lines->addWidget(accountLine(summary.accounts.at(i), body));
        }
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

AccountsView* AccountsScreen::accounts() const
{
    return view_ ? qobject_cast<AccountsView*>(view_->content()) : nullptr;
}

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
            AdminApi local = api;
            co_return co_await local.finance().accountsSummary();
        },
        [](const AccountsSummary& summary) -> QWidget* { return new AccountsView(summary); });
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

}  // namespace zorvane
