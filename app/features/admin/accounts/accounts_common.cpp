#include "features/admin/accounts/accounts_common.h"

#include "core/models/json_values.h"
#include "theme/theme.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace zorvane {

QWidget* accountsColumn(std::initializer_list<QWidget*> widgets)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* w : widgets)
        column->addWidget(w);
    return cell;
}

QString accountsMoney(double x)
{
    // The special values and huge amounts keep their ordinary text, as fixed-point output does.
    if (!std::isfinite(x) || std::fabs(x) >= 1e21)
        return QString::fromStdString(realText(x));
    if (x == 0)
        x = 0;  // no "-0"
    const bool whole = x == std::round(x);
    return QString::number(x, 'f', whole ? 0 : 2);
}

const QStringList& accountNatures()
{
    static const QStringList natures{QStringLiteral("Assets"), QStringLiteral("Income"), QStringLiteral("Liabilities"),
                                     QStringLiteral("Expenses")};
    return natures;
}

FieldErrors errorsWithoutLine(const FieldErrors& errors, int index)
{
    static const QRegularExpression lineKey(QStringLiteral("^lines\\[(\\d+)\\]\\.(.*)$"));
    FieldErrors kept;
    for (const auto& [key, message] : errors) {
        const QRegularExpressionMatch match = lineKey.match(key);
        bool whole = false;
        const int row = match.hasMatch() ? match.captured(1).toInt(&whole) : -1;
        if (!match.hasMatch() || !whole || row < index) {
            kept.append({key, message});
        } else if (row > index) {
            kept.append({QStringLiteral("lines[%1].%2").arg(QString::number(row - 1), match.captured(2)), message});
        }
    }
    return kept;
}

AccountsListCard::AccountsListCard(QStringList headers, std::function<void(int page)> onPage, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("loadFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    setTextColor(failure_, ColorRole::DangerFg);
    failure_->hide();
    table_ = new GridTable(std::move(headers), QStringLiteral("No record found."), this);
    pager_ = new PagerBar(std::move(onPage), this);
    pager_->setState(1, kAccountsPageSize, 0);
    column->addWidget(failure_);
    column->addWidget(table_);
    column->addWidget(pager_);
}

void AccountsListCard::setFailure(const std::optional<QString>& failure)
{
    failure_->setText(failure.value_or(QString()));
    failure_->setVisible(failure.has_value());
    table_->setVisible(!failure);
    if (failure)
        pager_->hide();
    else
        pager_->setState(page_, kAccountsPageSize, total_);
}

void AccountsListCard::setRows(std::vector<GridTable::Row> rows, int page, std::int64_t total)
{
    table_->setRows(std::move(rows));
    page_ = page;
    total_ = total;
    if (!failure_->isVisibleTo(this))
        pager_->setState(page, kAccountsPageSize, total);
}

void markFieldError(TableCell& cell, const FieldErrors& errors, const QString& key)
{
    for (const auto& [field, message] : errors)
        if (field == key) {
            cell.invalid = true;
            cell.note = message;
            return;
        }
}

}  // namespace zorvane
