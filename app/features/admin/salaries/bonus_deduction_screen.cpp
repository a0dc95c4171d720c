#include "features/admin/salaries/bonus_deduction_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/finance/fee_widgets.h"
#include "features/admin/staff/employee_selector.h"
#include "features/admin/staff/row_helpers.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace bonus_entry {

constexpr double kMonthWidth = 200;
constexpr double kTypeWidth = 240;
constexpr double kAmountWidth = 200;
constexpr double kNarrationWidth = 300;

QLabel* dangerLine(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

}  // namespace bonus_entry
}  // namespace

namespace be = bonus_entry;

BonusDeductionScreen::BonusDeductionScreen(QWidget* parent) : QWidget(parent)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    // The selector needs the shell's API: it is put here once the screen is shown.
    auto* selectorBox = new QWidget;
    selectorHolder_ = new QVBoxLayout(selectorBox);
    selectorHolder_->setContentsMargins(0, 0, 0, 0);
    form->addWidget(selectorBox, FormSpan::Full);
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, be::kMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate month) {
        month_ = month;
        monthField_->setValue(month_);
        runDetached(reload());
    });
    form->addWidget(monthField_);
    typeDrop_ = new PickDropdown(QStringLiteral("Type"), be::kTypeWidth);
    typeDrop_->setObjectName(QStringLiteral("payHeadId"));
    connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) { payHeadId_ = id; });
    form->addWidget(typeDrop_);
    // Without the pay heads no line can say what it is: the save waits for them.
    headsFailure_ = new ChoiceFailure([this] { runDetached(loadPayHeads()); });
    headsFailure_->setObjectName(QStringLiteral("payHeadsError"));
    form->addWidget(headsFailure_, FormSpan::Full);
    amount_ = new AppTextField(QStringLiteral("Amount"));
    amount_->setObjectName(QStringLiteral("amount"));
    amount_->setKeyboardKind(KeyboardKind::Number);
    form->addWidget(new FieldBox(be::kAmountWidth, amount_));
    narration_ = new AppTextField(QStringLiteral("Narration"));
    narration_->setObjectName(QStringLiteral("notes"));
    form->addWidget(new FieldBox(be::kNarrationWidth, narration_));
    // A typed amount or narration is work the user would lose by leaving; the choice of
    // employee, month and pay head is not.
    new UnsavedEdits(this, [this] {
        return !amount_->text().trimmed().isEmpty() || !narration_->text().trimmed().isEmpty();
    });
    formError_ = be::dangerLine(QStringLiteral("formError"));
    form->addWidget(formError_, FormSpan::Full);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    auto* linesBody = new QWidget;
    auto* linesColumn = new QVBoxLayout(linesBody);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(QStringLiteral("Choose an employee and a month."));
    prompt_->setTextFormat(Qt::PlainText);
    linesColumn->addWidget(prompt_);
    linesFailure_ = be::dangerLine(QStringLiteral("linesError"));
    linesColumn->addWidget(linesFailure_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Type"),
                            QStringLiteral("Amount")},
                           QStringLiteral("No record found."));
    linesColumn->addWidget(table_);

    auto* page = new SectionPage(QStringLiteral("Bonus/Deduction"),
                                 {new SectionCard(QStringLiteral("Bonus/Deduction"), formBody, save_),
                                  new SectionCard(QStringLiteral("Salary lines of the month"), linesBody)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    showLines();
}

void BonusDeductionScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* api = apiOf(this)) {
        api_ = *api;
        selector_ = new EmployeeSelector(*api_, campusId_, employeeId_);
        connect(selector_, &EmployeeSelector::changed, this,
                [this](std::optional<qint64> campusId, std::optional<qint64> employeeId) {
                    campusId_ = campusId;
                    employeeId_ = employeeId;
                    selector_->setChoice(campusId_, employeeId_);
                    runDetached(reload());
                });
        selectorHolder_->addWidget(selector_);
    }
    runDetached(loadPayHeads());
}

QCoro::Task<void> BonusDeductionScreen::loadPayHeads()
{
    Alive<BonusDeductionScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).hr().payHeads();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    headsFailed_ = failure.has_value();
    setBusy(busy_);
    if (failure) {
        headsFailure_->setFailure(QStringLiteral("The pay heads could not be loaded. ") + *failure);
        co_return;
    }
    headsFailure_->clear();
    PickDropdown::Items items;
    for (const Json& row : rows)
        items.append({asInt(member(row, "id")), asText(member(row, "name"))});
    payHeadId_ = items.isEmpty() ? std::nullopt : std::optional<qint64>(items.first().first);
    typeDrop_->setItems(items);
    typeDrop_->setValue(payHeadId_);
}

QCoro::Task<void> BonusDeductionScreen::reload()
{
    if (!employeeId_)
        co_return;
    const auto ticket = serial_.next();
    const qint64 employeeId = *employeeId_;
    const QString month = hrMonth(month_);
    Alive<BonusDeductionScreen> self(this);
    std::optional<AdminApi> api = api_;
    try {
        JsonRows rows = co_await usableApi(api).hr().bonusLines(employeeId, month);
        if (!self || !serial_.isLatest(ticket))
            co_return;
        lines_ = std::move(rows);
        linesError_.reset();
    } catch (const std::exception& e) {
        if (!self || !serial_.isLatest(ticket))
            co_return;
        // Shown, so that a failure does not pass for a month without lines.
        lines_ = JsonRows{};
        linesError_ = failureText(e);
    }
    showLines();
}

void BonusDeductionScreen::showLines()
{
    prompt_->setVisible(!lines_);
    linesFailure_->setText(linesError_.value_or(QString()));
    linesFailure_->setVisible(linesError_.has_value());
    table_->setVisible(lines_.has_value() && !linesError_);
    if (!lines_)
        return;
    std::vector<GridTable::Row> rows;
    for (int i = 0; i < int(lines_->size()); ++i) {
        const Json& line = lines_->at(std::size_t(i));
        rows.push_back({serial(i), asText(member(line, "notes")),
                        asInt(member(line, "type")) < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition"),
                        amountText(asNum(member(line, "amount")))});
    }
    table_->setRows(std::move(rows));
}

void BonusDeductionScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy && !headsFailed_);
}

void BonusDeductionScreen::showErrors()
{
    amount_->setErrorText(fieldErrorFor(fieldErrors_, QStringLiteral("amount")).isEmpty()
                              ? std::nullopt
                              : std::optional<QString>(fieldErrorFor(fieldErrors_, QStringLiteral("amount"))));
    QString first;
    for (const char* key : {"employeeId", "month", "payHeadId"}) {
        first = fieldErrorFor(fieldErrors_, QString::fromLatin1(key));
        if (!first.isEmpty())
            break;
    }
    formError_->setText(first);
    formError_->setVisible(!first.isEmpty());
}

QCoro::Task<void> BonusDeductionScreen::save()
{
    if (busy_ || headsFailed_)
        co_return;
    fieldErrors_.clear();
    showErrors();
    // A typed amount that does not read as a number would be saved as 0.
    if (unreadableAmount(amount_->text())) {
        fieldErrors_ = numberRefusal(QStringLiteral("amount"), amount_->text(), false);
        showErrors();
        co_return;
    }
    Json body = Json::object();
    body["employeeId"] = employeeId_.value_or(0);
    body["month"] = hrMonth(month_).toStdString();
    body["payHeadId"] = payHeadId_.value_or(0);
    body["amount"] = numOf(amount_->text());
    body["notes"] = narration_->text().trimmed().toStdString();
    const std::optional<AdminApi> api = api_;
    const QPointer<BonusDeductionScreen> guard(this);
    ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().addBonus(body);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options{.done = QStringLiteral("Line added."), .onFieldErrors = [guard](const FieldErrors& errors) {
                             if (guard) {
                                 guard->fieldErrors_ = errors;
                                 guard->showErrors();
                             }
                         }};
    // Held on a lost answer until the month's lines have been read again.
    options.recheck = recheckThrough(
        this,
        [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->reload();
        },
        [guard]() -> std::optional<QString> {
            if (!guard || !guard->employeeId_)
                return kNothingReadAgain;
            return guard->linesError_;
        });
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !guard)
        co_return;
    amount_->setText(QString());
    narration_->setText(QString());
    co_await reload();
}

}  // namespace zorvane
