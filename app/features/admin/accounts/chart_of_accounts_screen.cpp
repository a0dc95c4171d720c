#include "features/admin/accounts/chart_of_accounts_screen.h"

#include "core/endpoints/accounts_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kChartSideWidth = 60;  // the "Cr/Dr" and "AGP" columns
constexpr int kChartDepthIndent = 18;
constexpr int kChartTileIndent = 8;
constexpr int kChartLeafIndent = 16;
constexpr int kChartRightInset = 8;
constexpr int kChartLeafVertical = 10;
constexpr int kChartBold = 700;
constexpr int kChartArrow = 20;
constexpr int kChartToggleBox = 32;  // the open/close button of a group; kept empty on other lines

QLabel* chartText(const QString& text, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    kit::setText(label, TextRole::BodyMedium, ColorRole::OnSurface, bold ? kChartBold : 0);
    return label;
}

// One line of the tree, as wide as the tree: the name, indented by its depth and taking the
// rest of the width, then the two narrow columns and the place of a group's button. Every
// line keeps that place, so the columns stand under their headers at every depth.
QWidget* chartLine(const QString& name, const QString& side, const QString& agp, bool bold, int indent, int vertical,
                   QWidget* toggle, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("chartLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(indent, vertical, kChartRightInset, vertical);
    row->setSpacing(0);
    auto* nameLabel = chartText(name, bold, line);
    nameLabel->setObjectName(QStringLiteral("chartName"));
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(nameLabel, 1);
    const std::pair<QString, const char*> columns[] = {{side, "chartSide"}, {agp, "chartAgp"}};
    for (const auto& [text, key] : columns) {
        auto* label = chartText(text, bold, line);
        label->setObjectName(QString::fromLatin1(key));
        label->setFixedWidth(kChartSideWidth);
        row->addWidget(label);
    }
    auto* slot = new QWidget(line);
    slot->setFixedWidth(kChartToggleBox);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    if (toggle)
        slotRow->addWidget(toggle, 0, Qt::AlignCenter);
    row->addWidget(slot);
    return line;
}

QString chartField(const Json& node, const char* key) { return asText(member(node, key)); }

}  // namespace

ChartOfAccountsScreen::ChartOfAccountsScreen(QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    failureLabel_ = new QLabel(body);
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    loading_ = loadingBar(body);
    tree_ = new QWidget(body);
    tree_->setObjectName(QStringLiteral("chartTree"));
    treeColumn_ = new QVBoxLayout(tree_);
    treeColumn_->setContentsMargins(0, 0, 0, 0);
    treeColumn_->setSpacing(0);
    column->addWidget(failureLabel_);
    column->addWidget(loading_);
    column->addWidget(tree_);

    auto* page = new SectionPage(QStringLiteral("Chart of Accounts"),
                                 {new SectionCard(QStringLiteral("Chart of Accounts"), body)});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    showTree();
}

QString ChartOfAccountsScreen::tileKey(const Json& node)
{
    return QStringLiteral("chart") + chartField(node, "id") + chartField(node, "accountGroupName");
}

std::optional<bool> ChartOfAccountsScreen::isExpanded(const QString& key) const
{
    const auto found = expanded_.constFind(key);
    if (found == expanded_.constEnd())
        return std::nullopt;
    return *found;
}

void ChartOfAccountsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    runDetached(load());
}

QCoro::Task<void> ChartOfAccountsScreen::load()
{
    Alive<ChartOfAccountsScreen> self(this);
    std::optional<AdminApi> api;
    if (AdminApi* shellApi = apiOf(this))
        api = *shellApi;
    JsonRows nodes;
    std::optional<QString> failure;
    try {
        nodes = co_await usableApi(api).accounts().chartOfAccounts();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure)
        failure_ = failure;
    else
        nodes_ = std::move(nodes);
    showTree();
}

void ChartOfAccountsScreen::showTree()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    loading_->setVisible(!failure_ && !nodes_);
    tree_->setVisible(!failure_ && nodes_);
    if (failure_ || !nodes_)
        return;
    // The tree is drawn once: the page loads it only when it opens.
    auto* header = chartLine(QStringLiteral("Description"), QStringLiteral("Cr/Dr"), QStringLiteral("AGP"), true, 0, 0,
                             nullptr, tree_);
    header->setObjectName(QStringLiteral("chartHeader"));
    treeColumn_->addWidget(header);
    auto* divider = new QFrame(tree_);
    divider->setFixedHeight(1);
    setSurface(divider, Surface::Divider);
    treeColumn_->addWidget(divider);
    for (const Json& top : *nodes_)
        treeColumn_->addWidget(node(top, 0));
}

QWidget* ChartOfAccountsScreen::node(const Json& node, int depth)
{
    JsonRows children;
    for (const Json& child : member(node, "children"))
        if (child.is_object())
            children.push_back(child);
    const QString name = chartField(node, "accountGroupName");
    const bool bold = depth == 0 || !children.empty();

    if (children.empty()) {
        auto* leaf = chartLine(name, chartField(node, "crDr"), chartField(node, "affectGrossProfit"), bold,
                               depth * kChartDepthIndent + kChartLeafIndent, kChartLeafVertical, nullptr, nullptr);
        leaf->setObjectName(QStringLiteral("chartLeaf"));
        return leaf;
    }

    const QString key = tileKey(node);
    if (!expanded_.contains(key))
        expanded_.insert(key, depth < 2);
    auto* tile = new QWidget;
    tile->setObjectName(key);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("chartToggle"));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setFocusPolicy(Qt::StrongFocus);
    toggle->setAccessibleName(name);
    toggle->setIconSize(QSize(kChartArrow, kChartArrow));
    setButtonKind(toggle, ButtonKind::Icon);
    column->addWidget(chartLine(name, chartField(node, "crDr"), chartField(node, "affectGrossProfit"), bold,
                                depth * kChartDepthIndent + kChartTileIndent, 0, toggle, tile));

    auto* content = new QWidget(tile);
    content->setObjectName(QStringLiteral("chartChildren"));
    auto* childColumn = new QVBoxLayout(content);
    childColumn->setContentsMargins(0, 0, 0, 0);
    childColumn->setSpacing(0);
    for (const Json& child : children)
        childColumn->addWidget(this->node(child, depth + 1));
    column->addWidget(content);

    const auto show = [toggle, content](bool open) {
        content->setVisible(open);
        toggle->setIcon(materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                     ColorRole::Muted, kChartArrow));
    };
    toggle->setChecked(expanded_.value(key));
    show(expanded_.value(key));
    connect(toggle, &QToolButton::toggled, this, [this, key, show](bool open) {
        expanded_.insert(key, open);
        show(open);
    });
    return tile;
}

}  // namespace zorvane
