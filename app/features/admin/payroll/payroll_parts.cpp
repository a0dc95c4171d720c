#include "features/admin/payroll/payroll_parts.h"

#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/load_box.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kPayrollDialogWidth = 420;

}  // namespace

QString payTypeText(std::int64_t type)
{
    return type < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition");
}

PayrollList payrollList(const QStringList& headers)
{
    PayrollList list{new LoadBox, new GridTable(headers, QStringLiteral("No record found."))};
    list.box->showLoading();
    return list;
}

void showPayrollList(const PayrollList& list, bool hasRows, const std::optional<QString>& error)
{
    if (error)
        list.box->showError(*error);
    else if (!hasRows)
        list.box->showLoading();
    else
        list.box->showContent(list.table);
}

PayrollEditDialog::PayrollEditDialog(const QString& title, QWidget* window) : QDialog(window)
{
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    fieldWidth_ = dialogContentWidth(window, kPayrollDialogWidth);
    auto* content = new QWidget(this);
    content->setFixedWidth(int(fieldWidth_));
    fields_ = new QVBoxLayout(content);
    fields_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
    save_ = filledSaveButton(QStringLiteral("Save"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(actionRow({cancel_, save_}));
}

void PayrollEditDialog::addField(QWidget* field)
{
    fields_->addWidget(field);
}

void PayrollEditDialog::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void PayrollEditDialog::reject()
{
    // A save under way reports its outcome first.
    if (!busy_)
        QDialog::reject();
}

QCoro::Task<bool> runEditDialog(QWidget* opener, QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, opener);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    co_return result == QDialog::Accepted;
}

}  // namespace zorvane
