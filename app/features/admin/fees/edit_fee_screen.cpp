#include "features/admin/fees/edit_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/finance/fee_widgets.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace edit_fee {

constexpr double kFieldWidth = 220;
constexpr int kRegLength = 15;

// A fee line as its dialog edits it: the fee type and the discount to read, the amount to
// type and the flag to tick.
Json lineValues(const Json& line)
{
    return Json{{"feeType", asText(member(line, "feeType")).toStdString()},
                {"amount", editableAmount(asNum(member(line, "amount"))).toStdString()},
                {"discount", asText(member(line, "discount")).toStdString()},
                {"discountInAmount", flagOf(line, "discountInAmount")}};
}

QList<FieldSpec> lineFields(const Json&)
{
    return {{.key = QStringLiteral("feeType"), .label = QStringLiteral("Fee type:"), .required = true, .readOnly = true},
            {.key = QStringLiteral("amount"), .label = QStringLiteral("Amount:"), .kind = FieldKind::Number,
             .required = true, .numeric = true},
            {.key = QStringLiteral("discount"), .label = QStringLiteral("Discount:"), .required = true, .readOnly = true},
            {.key = QStringLiteral("discountInAmount"), .label = QStringLiteral("Discount In Amount"),
             .kind = FieldKind::Check}};
}

// A payment as its dialog edits it: the amount and the method (none for a method of 0).
Json receiptValues(const Json& receipt)
{
    const qint64 method = asInt(member(receipt, "paymentMethodId"));
    return Json{{"amount", editableAmount(asNum(member(receipt, "amount"))).toStdString()},
                {"paymentMethodId", method != 0 ? Json(method) : Json()}};
}

// The payment methods offered for `receipt`: a method no longer listed is still the payment's own.
QList<std::pair<qint64, QString>> methodsFor(const QList<QPair<qint64, QString>>& methods, const Json& receipt)
{
    const qint64 own = asInt(member(receipt, "paymentMethodId"));
    QList<std::pair<qint64, QString>> offered;
    bool listed = false;
    for (const auto& method : methods) {
        offered.append({method.first, method.second});
        listed = listed || method.first == own;
    }
    if (own != 0 && !listed)
        offered.append({own, asText(member(receipt, "method"))});
    return offered;
}

// Reads the slip again and answers the dialog's values of the line or payment `id` among its
// `rows` as the server holds it now; none when it is no longer there.
FreshValues rowReread(AdminApi api, qint64 slip, const char* rows, qint64 id, Json (*values)(const Json&))
{
    return [api, slip, rows, id, values]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = api;
        const Json fresh = co_await local.feeSetup().slipDetail(slip);
        for (const Json& row : rowsOf(fresh, rows))
            if (asInt(member(row, "id")) == id)
                co_return values(row);
        co_return std::nullopt;
    };
}

// Whether the amount of a row as the server holds it is the amount that was sent.
bool sameAmount(const Json& fresh, const Json& sent)
{
    return numOf(asText(member(fresh, "amount"))) == numOf(asText(member(sent, "amount")));
}

}  // namespace edit_fee
}  // namespace

namespace ef = edit_fee;

QString editableAmount(double amount)
{
    QString text = QString::number(amount, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

EditFeeScreen::EditFeeScreen(std::optional<qint64> slipId, QWidget* parent) : QWidget(parent), slipId_(slipId)
{
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    reg_ = new AppTextField(QStringLiteral("Student Id *"));
    reg_->setObjectName(QStringLiteral("regNo"));
    // Typing stops there; a number set from a slip stays whole.
    reg_->setMaxLength(ef::kRegLength);
    connect(reg_, &AppTextField::submitted, this, [this] { runDetached(search(std::nullopt)); });
    form->addWidget(new FieldBox(ef::kFieldWidth, reg_));
    monthDrop_ = new PickDropdown(QStringLiteral("For Month: *"), ef::kFieldWidth);
    monthDrop_->setObjectName(QStringLiteral("forMonth"));
    connect(monthDrop_, &PickDropdown::changed, this, [this](qint64 id) {
        selected_ = id;
        monthDrop_->setValue(id);
        runDetached(loadSlip());
    });
    form->addWidget(monthDrop_);
    search_ = actionButton(QStringLiteral("Search"), QStringLiteral("search"), ButtonKind::Filled);
    search_->setObjectName(QStringLiteral("search"));
    connect(search_, &QPushButton::clicked, this, [this] { runDetached(search(std::nullopt)); });

    cardBox_ = new StudentCardBox;

    lines_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Amount"), QStringLiteral("Discount"),
                            QStringLiteral("Discount In Amount"), QStringLiteral("Action")},
                           QStringLiteral("No record found."));
    lines_->setObjectName(QStringLiteral("lines"));
    deleteSlip_ = actionButton(QStringLiteral("Delete"), QStringLiteral("delete_outline"), ButtonKind::Danger);
    deleteSlip_->setObjectName(QStringLiteral("deleteSlip"));
    connect(deleteSlip_, &QPushButton::clicked, this, [this] { runDetached(deleteSlip()); });
    receipts_ = new GridTable({QStringLiteral("Date"), QStringLiteral("Payment Method"), QStringLiteral("Amount"),
                               QStringLiteral("Action")},
                              QStringLiteral("No record found."));
    receipts_->setObjectName(QStringLiteral("receipts"));
    // Without the payment methods a payment can only keep its own: the page says so.
    auto* history = new QWidget;
    auto* historyColumn = new QVBoxLayout(history);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    methodsFailure_ = new ChoiceFailure;
    methodsFailure_->setObjectName(QStringLiteral("paymentMethodsError"));
    historyColumn->addWidget(methodsFailure_);
    historyColumn->addWidget(receipts_);

    auto* page = new SectionPage(QStringLiteral("Edit Fee"),
                                 {new SectionCard(QStringLiteral("Student Fee"), formBody, search_), withCardGap(cardBox_),
                                  new SectionCard(QStringLiteral("Student Fee List"), lines_, deleteSlip_),
                                  new SectionCard(QStringLiteral("Payment history"), history)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    refresh();
}

void EditFeeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* api = apiOf(this))
        api_ = *api;
    runDetached(loadMethods());
    if (slipId_)
        runDetached(prefill(*slipId_));
}

QCoro::Task<void> EditFeeScreen::loadMethods()
{
    const QPointer<EditFeeScreen> self(this);
    const std::optional<AdminApi> api = api_;
    // Failed, the payment dialog offers the payment's own method only.
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        std::optional<AdminApi> local = api;
        const JsonRows rows = co_await usableApi(local).feeSetup().paymentMethods();
        co_return [self, rows] {
            if (!self)
                return;
            self->methods_.clear();
            for (const Json& row : rows)
                self->methods_.append({asInt(member(row, "id")), asText(member(row, "paymentMethodName"))});
        };
    };
    const QString prefix = QStringLiteral("The payment methods could not be loaded. ");
    co_await methodsFailure_->load(read, prefix);
}

QCoro::Task<void> EditFeeScreen::prefill(qint64 slipId)
{
    Alive<EditFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json slip;
    try {
        slip = co_await usableApi(api).feeSetup().slipDetail(slipId);
    } catch (const std::exception& e) {
        if (self)
            showSnack(this, failureText(e), true);
        co_return;
    }
    if (!self)
        co_return;
    reg_->setText(asText(member(slip, "registrationNo")));
    co_await search(slipId);
}

QCoro::Task<void> EditFeeScreen::search(std::optional<qint64> choose)
{
    const QString reg = reg_->text().trimmed();
    if (reg.isEmpty()) {
        showSnack(this, QStringLiteral("Enter the student id."), true);
        co_return;
    }
    const auto ticket = searches_.next();
    setBusy(true);
    Alive<EditFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json card;
    JsonRows months;
    std::optional<QString> failure;
    try {
        card = co_await usableApi(api).feeSetup().studentCard(reg);
        months = rowsOf(card, "months");  // unreadable months fail the search
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // A later search has the say: the slip on screen is the one edits and deletes go to.
    if (!self || !searches_.isLatest(ticket))
        co_return;
    slipLoads_.invalidate();
    slip_.reset();
    shownId_.reset();
    if (failure) {
        student_.reset();
        months_.clear();
        selected_.reset();
        refresh();
        setBusy(false);
        showSnack(this, *failure, true);
        co_return;
    }
    student_ = card;
    months_ = std::move(months);
    if (choose)
        selected_ = choose;
    else if (!months_.empty())
        selected_ = asInt(member(months_.back(), "id"));
    else
        selected_.reset();
    refresh();
    co_await loadSlip();
    if (self && searches_.isLatest(ticket)) {
        setBusy(false);
        // Search says how many fee slips the student has; a reload after a change does not.
        if (!choose)
            sayFound(this, std::int64_t(months_.size()));
    }
}

QCoro::Task<void> EditFeeScreen::loadSlip()
{
    if (!selected_) {
        slipLoads_.invalidate();
        slip_.reset();
        shownId_.reset();
        refresh();
        co_return;
    }
    const qint64 id = *selected_;
    const auto ticket = slipLoads_.next();
    Alive<EditFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json slip;
    try {
        slip = co_await usableApi(api).feeSetup().slipDetail(id);
        // Lines or receipts that cannot be read fail the load here, not while drawing.
        rowsOf(slip, "lines");
        rowsOf(slip, "receipts");
    } catch (const std::exception& e) {
        if (!self || !slipLoads_.isLatest(ticket))
            co_return;
        // The slip on screen stays, and so the month shown is its month again.
        selected_ = shownId_;
        refresh();
        showSnack(this, failureText(e), true);
        co_return;
    }
    if (!self || !slipLoads_.isLatest(ticket))
        co_return;
    slip_ = slip;
    shownId_ = id;
    refresh();
}

void EditFeeScreen::setBusy(bool busy)
{
    busy_ = busy;
    search_->setEnabled(!busy);
}

void EditFeeScreen::refresh()
{
    PickDropdown::Items months;
    for (const Json& row : months_)
        months.append({asInt(member(row, "id")), asText(member(row, "text"))});
    monthDrop_->setItems(months);
    monthDrop_->setValue(selected_);

    cardBox_->setStudent(student_);
    std::optional<QDate> month;
    if (slip_)
        month = writtenDay(member(*slip_, "forMonth"));
    cardBox_->setNote(month ? monthLong(*month) : QStringLiteral("......"));
    deleteSlip_->setVisible(slip_.has_value());

    const QPointer<EditFeeScreen> self(this);
    std::vector<GridTable::Row> lines;
    std::vector<GridTable::Row> receipts;
    if (slip_) {
        for (const Json& line : rowsOf(*slip_, "lines")) {
            TableCell actions = TableCell::editDelete(self,
                [self, line] { runDetached(self->editLine(line)); },
                [self, line] { runDetached(self->deleteLine(line)); });
            const bool inAmount = flagOf(line, "discountInAmount");
            TableCell tick = TableCell::control([inAmount] { return new TickIcon(inAmount); });
            lines.push_back({asText(member(line, "feeType")), amountText(asNum(member(line, "amount"))),
                             asText(member(line, "discount")), tick, actions});
        }
        for (const Json& receipt : rowsOf(*slip_, "receipts")) {
            TableCell actions = TableCell::editDelete(self,
                [self, receipt] { runDetached(self->editReceipt(receipt)); },
                [self, receipt] { runDetached(self->deleteReceipt(receipt)); });
            const std::optional<QDate> date = writtenDay(member(receipt, "date"));
            receipts.push_back({date ? dmy(*date) : QString(), asText(member(receipt, "method")),
                                amountText(asNum(member(receipt, "amount"))), actions});
        }
    }
    lines_->setRows(std::move(lines));
    receipts_->setRows(std::move(receipts));
}

QCoro::Task<void> EditFeeScreen::editOnSlip(QString title, Json values, FieldsBuilder fields, FormSave save,
                                             FreshValues reread, std::function<bool(const Json&, const Json&)> holds)
{
    Alive<EditFeeScreen> self(this);
    // Held after a lost answer, the dialog reads the row again: holding what was sent, it was
    // saved and the dialog closes as saved; otherwise what was typed stays.
    const std::function<void(FormDialog*)> prepare = [reread, holds](FormDialog* dialog) {
        dialog->setObjectName(QStringLiteral("SlipEditDialog"));
        dialog->saveButton()->setObjectName(QStringLiteral("dialogSave"));
        dialog->setRecheck([reread, holds](Json sent) -> QCoro::Task<bool> {
            const auto read = reread;
            const std::optional<Json> fresh = co_await read();
            co_return fresh && holds(*fresh, sent);
        });
    };
    const bool saved = co_await showFormDialog(this, std::move(title), std::move(values), std::move(fields), std::move(save),
                                               QString(), std::move(reread), QStringLiteral("Close"), prepare);
    if (saved && self)
        co_await loadSlip();
}

QCoro::Task<void> EditFeeScreen::editLine(Json line)
{
    if (!api_ || !shownId_)
        co_return;
    const AdminApi api = *api_;
    const qint64 slip = *shownId_;
    const qint64 id = asInt(member(line, "id"));
    // The discount goes back as the line now has it: the dialog only reads it.
    FormSave save = [api, id](Json values) -> QCoro::Task<void> {
        AdminApi local = api;
        Json body = Json::object();
        body["amount"] = numOf(asText(member(values, "amount")));
        body["discount"] = asNum(member(values, "discount"));
        body["discountInAmount"] = member(values, "discountInAmount").is_boolean() && values["discountInAmount"].get<bool>();
        co_await local.feeSetup().editSlipLine(id, body);
    };
    FreshValues reread = ef::rowReread(api, slip, "lines", id, ef::lineValues);
    const auto holds = [](const Json& fresh, const Json& sent) {
        return ef::sameAmount(fresh, sent) && member(fresh, "discountInAmount") == member(sent, "discountInAmount");
    };
    co_await editOnSlip(QStringLiteral("Fee Slip Detail Edit"), ef::lineValues(line), ef::lineFields, std::move(save),
                        std::move(reread), holds);
}

QCoro::Task<void> EditFeeScreen::editReceipt(Json receipt)
{
    if (!api_ || !shownId_)
        co_return;
    const AdminApi api = *api_;
    const qint64 slip = *shownId_;
    const qint64 id = asInt(member(receipt, "id"));
    const QList<std::pair<qint64, QString>> methods = ef::methodsFor(methods_, receipt);
    FieldsBuilder fields = [methods](const Json&) -> QList<FieldSpec> {
        return {{.key = QStringLiteral("amount"), .label = QStringLiteral("Amount"), .kind = FieldKind::Number,
                 .required = true, .numeric = true},
                {.key = QStringLiteral("paymentMethodId"), .label = QStringLiteral("Payment Method:"),
                 .kind = FieldKind::Choice, .options = methods}};
    };
    FormSave save = [api, id](Json values) -> QCoro::Task<void> {
        AdminApi local = api;
        const Json& chosen = member(values, "paymentMethodId");
        const std::optional<qint64> method = chosen.is_number() ? std::optional<qint64>(asInt(chosen)) : std::nullopt;
        const double amount = numOf(asText(member(values, "amount")));
        co_await local.feeSetup().editSlipReceipt(id, method, amount);
    };
    FreshValues reread = ef::rowReread(api, slip, "receipts", id, ef::receiptValues);
    const auto holds = [](const Json& fresh, const Json& sent) {
        return ef::sameAmount(fresh, sent) && member(fresh, "paymentMethodId") == member(sent, "paymentMethodId");
    };
    co_await editOnSlip(QStringLiteral("Fee Slip Receipt Edit"), ef::receiptValues(receipt), std::move(fields),
                        std::move(save), std::move(reread), holds);
}

QCoro::Task<void> EditFeeScreen::deleteOnSlip(QString message, ServerAction action)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = std::move(message);
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const QPointer<EditFeeScreen> self(this);
    std::function<QCoro::Task<void>()> reload = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadSlip();
    };
    co_await confirmDelete(this, std::move(request), std::move(action), std::move(reload), QStringLiteral("Deleted"));
}

QCoro::Task<void> EditFeeScreen::deleteLine(Json line)
{
    const qint64 id = asInt(member(line, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlipLine(id);
    };
    co_await deleteOnSlip(asText(member(line, "feeType")), std::move(action));
}

QCoro::Task<void> EditFeeScreen::deleteReceipt(Json receipt)
{
    const qint64 id = asInt(member(receipt, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlipReceipt(id);
    };
    co_await deleteOnSlip(QStringLiteral("Payment of ") + amountText(asNum(member(receipt, "amount"))), std::move(action));
}

QCoro::Task<void> EditFeeScreen::deleteSlip()
{
    // The slip on the card, not the month chosen: another month's slip may still be loading
    // or may have failed to load.
    if (!shownId_)
        co_return;
    const qint64 id = *shownId_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlip(id);
    };
    // The student's months are read anew and the last one is chosen.
    const QPointer<EditFeeScreen> self(this);
    std::function<QCoro::Task<void>()> reload = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->search(std::nullopt);
    };
    co_await confirmDelete(this, slipDeleteQuestion(), std::move(action), std::move(reload),
                           QStringLiteral("Fee Slip has been deleted."));
}

}  // namespace zorvane
