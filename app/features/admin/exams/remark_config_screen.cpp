#include "features/admin/exams/remark_config_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kRemarkCodeWidth = 140;
constexpr double kRemarkTextWidth = 320;

const QString kRemarkCodeKey = QStringLiteral("code");
const QString kRemarkTextKey = QStringLiteral("remarks");

}  // namespace

FieldErrors remarkConfigRefusal(const QString& code, const QString& remarks)
{
    FieldErrors errors;
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty() && !readsAsNumber(trimmed)) {
        errors.append({kRemarkCodeKey, Validators::kNotANumber});
    } else {
        const std::optional<std::int64_t> whole = intFromText(trimmed.toStdString());
        if (!whole || *whole < 1)
            errors.append({kRemarkCodeKey, Validators::kRequired});
    }
    if (remarks.trimmed().isEmpty())
        errors.append({kRemarkTextKey, Validators::kRequired});
    return errors;
}

RemarkConfigScreen::RemarkConfigScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Remark Configuration"));
    column->addWidget(page);

    code_ = new AppTextField(QStringLiteral("Code *"));
    code_->setObjectName(kRemarkCodeKey);
    code_->setKeyboardKind(KeyboardKind::Number);
    remarks_ = new AppTextField(QStringLiteral("Remarks *"));
    remarks_->setObjectName(kRemarkTextKey);
    // Typing stops at the limit; a longer text set from code stays whole.
    remarks_->setInputValidator(new LengthValidator(kMaxRemarks));
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->addWidget(new FieldBox(kRemarkCodeWidth, code_));
    grid->addWidget(new FieldBox(kRemarkTextWidth, remarks_));
    create_ = filledSaveButton(QStringLiteral("Create"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(create()); });
    page->addChild(new SectionCard(QStringLiteral("Remark Configuration"), form, create_));

    failure_ = new QLabel;
    failure_->setObjectName(QStringLiteral("loadFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    setTextColor(failure_, ColorRole::DangerFg);
    failure_->hide();
    page->addChild(failure_);

    table_ = new GridTable({QStringLiteral("Code"), QStringLiteral("Remarks"), QStringLiteral("Action")},
                           QStringLiteral("No record found."));
    page->addChild(new SectionCard(QStringLiteral("Remark Configuration"), table_));
}

void RemarkConfigScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void RemarkConfigScreen::showList()
{
    failure_->setText(loadFailure_.value_or(QString()));
    failure_->setVisible(loadFailure_.has_value());
    if (!entries_)
        return;
    const QPointer<RemarkConfigScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& entry : *entries_) {
        TableCell action = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                        .onTriggered = [self, entry] {
                            if (self)
                                runDetached(self->remove(entry));
                        }}});
        rows.push_back({asText(member(entry, "code")), asText(member(entry, "remarks")), action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> RemarkConfigScreen::load()
{
    const auto ticket = serial_.next();
    Alive<RemarkConfigScreen> self(this);
    loadFailure_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).exams().remarkConfig();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    loadFailure_ = failure;
    if (!failure)
        entries_ = std::move(rows);
    showList();
}

void RemarkConfigScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setEnabled(!busy);
}

void RemarkConfigScreen::showErrors()
{
    showErrorOf(code_, errors_, kRemarkCodeKey);
    showErrorOf(remarks_, errors_, kRemarkTextKey);
}

// Every outcome of a create shows under the two fields, never as a snack; a failure that names
// no field of this form goes under the remarks.
QCoro::Task<void> RemarkConfigScreen::create()
{
    if (busy_)
        co_return;
    Alive<RemarkConfigScreen> self(this);
    const FieldErrors refused = remarkConfigRefusal(code_->text(), remarks_->text());
    if (!refused.isEmpty()) {
        errors_ = refused;
        showErrors();
        co_return;
    }
    setBusy(true);
    errors_.clear();
    showErrors();
    const qint64 code = *intFromText(code_->text().trimmed().toStdString());
    const QString remarks = remarks_->text().trimmed();
    std::optional<AdminApi> api = api_;
    std::optional<FieldErrors> failed;
    try {
        co_await usableApi(api).exams().addRemarkConfig(code, remarks);
    } catch (const ApiException& e) {
        failed = e.fieldErrors().isEmpty()
                     ? FieldErrors{{kRemarkTextKey, e.message()}}
                     : placeFieldErrors(e.fieldErrors(), {kRemarkCodeKey, kRemarkTextKey}, e.message())
                           .withUnplacedUnder(kRemarkTextKey);
    } catch (const std::exception& e) {
        failed = FieldErrors{{kRemarkTextKey, failureText(e)}};
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failed) {
        errors_ = *failed;
        showErrors();
        co_return;
    }
    code_->setText(QString());
    remarks_->setText(QString());
    showSnack(this, QStringLiteral("Record uploaded successfully."));
    co_await load();
}

QCoro::Task<void> RemarkConfigScreen::remove(Json entry)
{
    Alive<RemarkConfigScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete");
    request.message = QStringLiteral("Delete remark %1?").arg(asText(member(entry, "code")));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(entry, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().deleteRemarkConfig(id);
    };
    const std::optional<QString> done = QStringLiteral("Success");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
