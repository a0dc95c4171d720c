#include "features/admin/fees/edit_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/row_helpers.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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
                {"amount", editableAmount(Money::of(member(line, "amount")).value_or(Money())).toStdString()},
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
    return Json{{"amount", editableAmount(Money::of(member(receipt, "amount")).value_or(Money())).toStdString()},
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

}  // namespace edit_fee
}  // namespace

namespace ef = edit_fee;

QString editableAmount(Money amount)
{
    QString text = QString::number(amount.amount(), 'g', 15);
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
    connect(reg_, &AppTextField::submitted, this, [this] { search(); });
    form->addWidget(new FieldBox(ef::kFieldWidth, reg_));
    monthDrop_ = new PickDropdown(QStringLiteral("For Month: *"), ef::kFieldWidth);
    monthDrop_->setObjectName(QStringLiteral("forMonth"));
    connect(monthDrop_, &PickDropdown::changed, this, [this](qint64 id) { chooseMonth(id); });
    form->addWidget(monthDrop_);
    search_ = actionButton(QStringLiteral("Search"), QStringLiteral("search"), ButtonKind::Filled);
    search_->setObjectName(QStringLiteral("search"));
    connect(search_, &QPushButton::clicked, this, [this] { search(); });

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
    // Without the payment methods a payment can only keep its own: the page says so under the
    // search, before any slip is shown.
    auto* searchBody = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchBody);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->addWidget(formBody);
    methodsFailure_ = new ChoiceFailure;
    methodsFailure_->setObjectName(QStringLiteral("paymentMethodsError"));
    searchColumn->addWidget(methodsFailure_);

    // The student's card and the slip's two tables show what was read; the loading sign and a
    // failure with "Try again" stand in their place.
    auto* shown = new QWidget;
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->addWidget(withCardGap(cardBox_));
    shownColumn->addWidget(new SectionCard(QStringLiteral("Student Fee List"), lines_, deleteSlip_));
    shownColumn->addWidget(new SectionCard(QStringLiteral("Payment history"), receipts_));

    const QPointer<EditFeeScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.read = [self, api](Json criteria) { return read(self, api, std::move(criteria)); };
    sheet.count = [this] { return std::int64_t(months_.size()); };
    sheet_ = new SearchedRecord(shown, std::move(sheet));
    sheet_->setObjectName(QStringLiteral("slipSheet"));
    sheet_->editor()->addActionButton(deleteSlip_);

    auto* page = new SectionPage(QStringLiteral("Edit Fee"),
                                 {new SectionCard(QStringLiteral("Student Fee"), searchBody, search_), sheet_});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    refresh();
}

void EditFeeScreen::start()
{
    runDetached(loadMethods());
    if (slipId_)
        sheet_->search(Json{{"fromSlip", *slipId_}}, false);
}

QCoro::Task<void> EditFeeScreen::loadMethods()
{
    const QPointer<EditFeeScreen> self(this);
    const PageApi api = api_;
    // Failed, the payment dialog offers the payment's own method only.
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.feeSetup().paymentMethods();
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

void EditFeeScreen::search()
{
    const QString reg = reg_->text().trimmed();
    if (reg.isEmpty()) {
        showSnack(this, QStringLiteral("Enter the student id."), true);
        return;
    }
    if (sheet_->editor()->isBusy())
        return;
    // The months of the student before leave with the slip, once the Search goes ahead: kept
    // while "Discard changes?" is open and after "Cancel".
    sheet_->search(Json{{"regNo", reg.toStdString()}}, true, [this] {
        months_.clear();
        selected_.reset();
        refresh();
    });
}

void EditFeeScreen::chooseMonth(qint64 slipId)
{
    if (!student_ || sheet_->editor()->isBusy()) {
        refresh();
        return;
    }
    // Another month replaces what was corrected on this one's slip: asked first; kept, this
    // month shows again.
    const std::optional<qint64> before = selected_;
    changeAfterAsking(
        this,
        [this, slipId] {
            if (!student_ || sheet_->editor()->isBusy())
                return;
            selected_ = slipId;
            monthDrop_->setValue(slipId);
            // The student stays as read: only the month's slip is asked for.
            Json criteria{{"regNo", shownReg_.toStdString()}, {"slip", slipId}, {"card", *student_}};
            sheet_->search(std::move(criteria), false);
        },
        [this, before] { monthDrop_->setValue(before); });
}

QCoro::Task<std::function<void()>> EditFeeScreen::read(QPointer<EditFeeScreen> self, PageApi api, Json criteria)
{
    AdminApi local = apiIn(api);
    FeeSetupApi fees = local.feeSetup();
    std::optional<qint64> chosen;
    std::optional<Json> slip;
    QString reg = asText(member(criteria, "regNo"));
    // Opened from a slip: the slip names the student, and is the month chosen.
    const bool fromSlip = member(criteria, "fromSlip").is_number();
    if (fromSlip) {
        chosen = asInt(member(criteria, "fromSlip"));
        slip = co_await fees.slipDetail(*chosen);
        reg = asText(member(*slip, "registrationNo"));
    }
    Json card = member(criteria, "card");
    if (!card.is_object())
        card = co_await fees.studentCard(reg);
    JsonRows months = rowsOf(card, "months");  // unreadable months fail the read
    if (member(criteria, "slip").is_number())
        chosen = asInt(member(criteria, "slip"));
    else if (!chosen && !months.empty())
        chosen = asInt(member(months.back(), "id"));
    if (chosen && !slip)
        slip = co_await fees.slipDetail(*chosen);
    if (slip) {
        // Lines or receipts that cannot be read fail the read here, not while drawing.
        rowsOf(*slip, "lines");
        rowsOf(*slip, "receipts");
    }
    // A slip of many lines is moved along, not copied.
    co_return [self, fromSlip, reg, card, months, chosen, slip = std::move(slip)]() mutable {
        if (!self)
            return;
        if (fromSlip)
            self->reg_->setText(reg);
        self->shownReg_ = reg;
        self->student_ = card;
        self->months_ = months;
        self->selected_ = chosen;
        self->shownId_ = slip ? chosen : std::nullopt;
        self->slip_ = std::move(slip);
        self->refresh();
    };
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
    // A row's pen and bin find their line or payment in the slip shown when pressed: the
    // table is laid out again whenever the slip changes, so its rows stand as the slip's.
    const auto onRow = [self](const char* list, std::size_t at, QCoro::Task<void> (EditFeeScreen::*act)(Json)) {
        return [self, list, at, act] {
            if (!self || !self->slip_)
                return;
            const Json& rows = member(*self->slip_, list);
            if (rows.is_array() && at < rows.size())
                runDetached((self.data()->*act)(rows[at]));
        };
    };
    // The record of the slip shown at `at` of `list` (read as lists of records before they were
    // shown), or none once another slip stands.
    const auto recordAt = [self](const char* list, int at) -> const Json* {
        if (!self || !self->slip_)
            return nullptr;
        const Json& rows = member(*self->slip_, list);
        return rows.is_array() && at >= 0 && std::size_t(at) < rows.size() ? &rows[std::size_t(at)] : nullptr;
    };
    const auto countOf = [this](const char* list) {
        if (!slip_)
            return 0;
        const Json& rows = member(*slip_, list);
        return rows.is_array() ? int(rows.size()) : 0;
    };
    // Each table makes a row's cells from the slip when the row is shown or asked for.
    lines_->setRowSource(countOf("lines"), [self, onRow, recordAt](int at) -> GridTable::Row {
        const Json* line = recordAt("lines", at);
        if (!line)
            return {};
        TableCell actions = TableCell::editDelete(self, onRow("lines", std::size_t(at), &EditFeeScreen::editLine),
                                                  onRow("lines", std::size_t(at), &EditFeeScreen::deleteLine));
        return {asText(member(*line, "feeType")), moneyText(member(*line, "amount")),
                asText(member(*line, "discount")), TableCell::mark(flagOf(*line, "discountInAmount")), std::move(actions)};
    });
    receipts_->setRowSource(countOf("receipts"), [self, onRow, recordAt](int at) -> GridTable::Row {
        const Json* receipt = recordAt("receipts", at);
        if (!receipt)
            return {};
        TableCell actions = TableCell::editDelete(self, onRow("receipts", std::size_t(at), &EditFeeScreen::editReceipt),
                                                  onRow("receipts", std::size_t(at), &EditFeeScreen::deleteReceipt));
        const std::optional<QDate> date = writtenDay(member(*receipt, "date"));
        return {date ? dmy(*date) : QString(), asText(member(*receipt, "method")),
                moneyText(member(*receipt, "amount")), std::move(actions)};
    });
}

QCoro::Task<void> EditFeeScreen::editOnSlip(QString title, Json values, FieldsBuilder fields, FormSave save,
                                             FreshValues reread)
{
    QPointer<EditFeeScreen> self(this);
    // Held after a lost answer, the dialog reads the row again: what the save changed reads as
    // sent, it was saved and the dialog closes as saved; as before, what was typed stays. A row
    // that has gone tells nothing.
    const bool saved = co_await RecordForm::inDialog(
        this, std::move(title), std::move(values),
        {.fields = std::move(fields), .save = std::move(save), .reread = std::move(reread)},
        {.cancelLabel = QStringLiteral("Close"), .name = QStringLiteral("SlipEditDialog")});
    if (saved && self)
        co_await sheet_->reload();
}

QCoro::Task<void> EditFeeScreen::editLine(Json line)
{
    if (!api_ || !shownId_ || sheet_->editor()->isBusy())
        co_return;
    const AdminApi api = *api_;
    const qint64 slip = *shownId_;
    const qint64 id = asInt(member(line, "id"));
    // The discount goes back as the line now has it: the dialog only reads it.
    FormSave save = [api, id](Json values) -> QCoro::Task<void> {
        AdminApi local = api;
        Json body = Json::object();
        body["amount"] = Money::typedOrZero(asText(member(values, "amount"))).json();
        body["discount"] = asNum(member(values, "discount"));
        body["discountInAmount"] = member(values, "discountInAmount").is_boolean() && values["discountInAmount"].get<bool>();
        co_await local.feeSetup().editSlipLine(id, body);
    };
    FreshValues reread = ef::rowReread(api, slip, "lines", id, ef::lineValues);
    co_await editOnSlip(QStringLiteral("Fee Slip Detail Edit"), ef::lineValues(line), ef::lineFields, std::move(save),
                        std::move(reread));
}

QCoro::Task<void> EditFeeScreen::editReceipt(Json receipt)
{
    if (!api_ || !shownId_ || sheet_->editor()->isBusy())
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
        const Money amount = Money::typedOrZero(asText(member(values, "amount")));
        co_await local.feeSetup().editSlipReceipt(id, method, amount);
    };
    FreshValues reread = ef::rowReread(api, slip, "receipts", id, ef::receiptValues);
    co_await editOnSlip(QStringLiteral("Fee Slip Receipt Edit"), ef::receiptValues(receipt), std::move(fields),
                        std::move(save), std::move(reread));
}

QCoro::Task<void> EditFeeScreen::deleteOnSlip(QString message, ServerAction action)
{
    co_await deleteAfterAsking(
        this,
        {.record = std::move(message), .send = std::move(action), .done = QStringLiteral("Deleted"), .under = sheet_});
}

QCoro::Task<void> EditFeeScreen::deleteLine(Json line)
{
    const qint64 id = asInt(member(line, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.feeSetup().deleteSlipLine(id);
    };
    co_await deleteOnSlip(asText(member(line, "feeType")), std::move(action));
}

QCoro::Task<void> EditFeeScreen::deleteReceipt(Json receipt)
{
    const qint64 id = asInt(member(receipt, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.feeSetup().deleteSlipReceipt(id);
    };
    co_await deleteOnSlip(QStringLiteral("Payment of ") + moneyText(member(receipt, "amount")), std::move(action));
}

QCoro::Task<void> EditFeeScreen::deleteSlip()
{
    // The slip on the card, not the month chosen.
    if (!shownId_ || sheet_->editor()->isBusy())
        co_return;
    const qint64 id = *shownId_;
    const QString reg = shownReg_;
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.feeSetup().deleteSlip(id);
    };
    const QPointer<EditFeeScreen> self(this);
    // The student's months are read anew and the last one is chosen.
    std::function<QCoro::Task<void>()> again = [self, reg]() -> QCoro::Task<void> {
        if (self)
            self->sheet_->search(Json{{"regNo", reg.toStdString()}}, false);
        co_return;
    };
    co_await deleteAfterAsking(this, {.record = kSlipDeleted,
                                      .send = std::move(action),
                                      .done = QStringLiteral("Fee Slip has been deleted."),
                                      .reload = std::move(again),
                                      .under = sheet_->editor()});
}

}  // namespace zorvane
