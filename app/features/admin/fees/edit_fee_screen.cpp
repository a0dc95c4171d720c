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
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace edit_fee {

constexpr int kDialogWidth = 380;
constexpr double kFieldWidth = 220;
constexpr int kRegLength = 15;
constexpr int kMethodGap = 10;

// The edit dialog of one fee line or one payment. A failed save keeps it open with what was
// typed and the server's messages under the fields.
class SlipEditDialog : public QDialog {
public:
    enum class Kind { Line, Receipt };

    SlipEditDialog(AdminApi api, Kind kind, const Json& row, const QList<QPair<qint64, QString>>& methods,
                   QWidget* parent)
        : QDialog(parent), api_(std::move(api)), kind_(kind), id_(asInt(member(row, "id")))
    {
        const QString title = kind == Kind::Line ? QStringLiteral("Fee Slip Detail Edit")
                                                 : QStringLiteral("Fee Slip Receipt Edit");
        setObjectName(QStringLiteral("SlipEditDialog"));
        setWindowTitle(title);
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        setTextStyle(heading, TextRole::TitleLarge);
        column->addWidget(heading);
        auto* content = new QWidget;
        content->setFixedWidth(dialogContentWidth(parent, kDialogWidth));
        auto* fields = new QVBoxLayout(content);
        fields->setContentsMargins(0, 0, 0, 0);
        amount_ = new AppTextField(kind == Kind::Line ? QStringLiteral("Amount: *") : QStringLiteral("Amount *"));
        amount_->setObjectName(QStringLiteral("amount"));
        amount_->setKeyboardKind(KeyboardKind::Number);
        amount_->setText(editableAmount(asNum(member(row, "amount"))));
        if (kind == Kind::Line) {
            discount_ = asNum(member(row, "discount"));
            auto* feeType = new AppTextField(QStringLiteral("Fee type: *"));
            feeType->setText(asText(member(row, "feeType")));
            feeType->setReadOnly(true);
            auto* discount = new AppTextField(QStringLiteral("Discount: *"));
            discount->setText(asText(member(row, "discount")));
            discount->setReadOnly(true);
            inAmount_ = checkTile(QStringLiteral("Discount In Amount"));
            inAmount_->setObjectName(QStringLiteral("discountInAmount"));
            inAmount_->setChecked(flagOf(row, "discountInAmount"));
            fields->addWidget(feeType);
            fields->addWidget(amount_);
            fields->addWidget(discount);
            fields->addWidget(inAmount_);
        } else {
            fields->addWidget(amount_);
            fields->addSpacing(kMethodGap);
            const qint64 own = asInt(member(row, "paymentMethodId"));
            PickDropdown::Items items;
            bool listed = false;
            for (const auto& method : methods) {
                items.append({method.first, method.second});
                listed = listed || method.first == own;
            }
            // A method no longer listed is still the payment's own.
            if (own != 0 && !listed)
                items.append({own, asText(member(row, "method"))});
            if (own != 0)
                method_ = own;
            methodDrop_ = new PickDropdown(QStringLiteral("Payment Method:"), kDialogWidth);
            methodDrop_->setObjectName(QStringLiteral("paymentMethodId"));
            methodDrop_->setItems(items);
            methodDrop_->setValue(method_);
            connect(methodDrop_, &PickDropdown::changed, this, [this](qint64 id) { method_ = id; });
            methodError_ = fieldError({}, QStringLiteral("paymentMethodId"));
            fields->addWidget(methodDrop_);
            fields->addWidget(methodError_);
        }
        column->addWidget(content);
        close_ = actionButton(QStringLiteral("Close"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
        save_->setObjectName(QStringLiteral("dialogSave"));
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
        column->addWidget(actionRow({close_, save_}));
    }

    void reject() override
    {
        if (!busy_)
            QDialog::reject();
    }

    // What "Reload and check" reads after a save whose answer was lost: the slip on the page.
    void setRecheck(std::function<QCoro::Task<void>()> recheck) { recheck_ = std::move(recheck); }

private:
    QCoro::Task<void> save()
    {
        if (busy_)
            co_return;
        Alive<SlipEditDialog> self(this);
        const QString typed = amount_->text();
        const FieldErrors refused = numberRefusal(QStringLiteral("amount"), typed, !unreadableAmount(typed));
        const double amount = numOf(typed);
        const qint64 id = id_;
        const AdminApi api = api_;
        ServerAction action;
        if (kind_ == Kind::Line) {
            Json body = Json::object();
            body["amount"] = amount;
            body["discount"] = discount_;
            body["discountInAmount"] = inAmount_->isChecked();
            action = [api, id, body, refused]() -> QCoro::Task<void> {
                throwIfRefused(refused);
                AdminApi local = api;
                const Json sent = body;
                FeeSetupApi fees = local.feeSetup();
                co_await fees.editSlipLine(id, sent);
            };
        } else {
            const std::optional<qint64> method = method_;
            action = [api, id, method, amount, refused]() -> QCoro::Task<void> {
                throwIfRefused(refused);
                AdminApi local = api;
                FeeSetupApi fees = local.feeSetup();
                const std::optional<qint64> sentMethod = method;
                co_await fees.editSlipReceipt(id, sentMethod, amount);
            };
        }
        const QPointer<SlipEditDialog> guard(this);
        GuardOptions options;
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (!guard)
                return;
            showErrorOf(guard->amount_, errors, QStringLiteral("amount"));
            if (guard->methodError_)
                guard->methodError_->setErrors(errors);
        };
        QWidget* context = parentWidget() ? parentWidget() : this;
        std::function<void(bool)> busy = [guard](bool on) {
            if (guard)
                guard->setBusy(on);
        };
        options.holdIn = this;
        options.recheck = recheck_;
        const bool saved = co_await guarded(context, busy, action, options);
        if (saved && self)
            self->accept();
    }

    void setBusy(bool busy)
    {
        busy_ = busy;
        close_->setEnabled(!busy);
        save_->setEnabled(!busy);
    }

    AdminApi api_;
    Kind kind_;
    qint64 id_;
    double discount_ = 0;
    std::optional<qint64> method_;
    bool busy_ = false;
    AppTextField* amount_;
    QCheckBox* inAmount_ = nullptr;
    PickDropdown* methodDrop_ = nullptr;
    FieldErrorText* methodError_ = nullptr;
    QPushButton* close_;
    QPushButton* save_;
    std::function<QCoro::Task<void>()> recheck_;
};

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
        slipFailure_ = failureText(e);
        // The slip on screen stays, and so the month shown is its month again.
        selected_ = shownId_;
        refresh();
        showSnack(this, failureText(e), true);
        co_return;
    }
    if (!self || !slipLoads_.isLatest(ticket))
        co_return;
    slipFailure_.reset();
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

std::function<QCoro::Task<void>()> EditFeeScreen::slipRecheck()
{
    return recheckThrough(this, &EditFeeScreen::loadSlip, &EditFeeScreen::slipFailure_);
}

QCoro::Task<void> EditFeeScreen::editLine(Json line)
{
    if (!api_)
        co_return;
    Alive<EditFeeScreen> self(this);
    auto* dialog = new ef::SlipEditDialog(*api_, ef::SlipEditDialog::Kind::Line, line, methods_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRecheck(slipRecheck());
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result == QDialog::Accepted && self)
        co_await loadSlip();
}

QCoro::Task<void> EditFeeScreen::editReceipt(Json receipt)
{
    if (!api_)
        co_return;
    Alive<EditFeeScreen> self(this);
    auto* dialog = new ef::SlipEditDialog(*api_, ef::SlipEditDialog::Kind::Receipt, receipt, methods_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRecheck(slipRecheck());
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result == QDialog::Accepted && self)
        co_await loadSlip();
}

QCoro::Task<void> EditFeeScreen::deleteLine(Json line)
{
    Alive<EditFeeScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(line, "feeType"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = asInt(member(line, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlipLine(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await loadSlip();
}

QCoro::Task<void> EditFeeScreen::deleteReceipt(Json receipt)
{
    Alive<EditFeeScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = QStringLiteral("Payment of ") + amountText(asNum(member(receipt, "amount")));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = asInt(member(receipt, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlipReceipt(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await loadSlip();
}

QCoro::Task<void> EditFeeScreen::deleteSlip()
{
    // The slip on the card, not the month chosen: another month's slip may still be loading
    // or may have failed to load.
    if (!shownId_)
        co_return;
    const qint64 id = *shownId_;
    Alive<EditFeeScreen> self(this);
    const bool yes = co_await confirmSlipDelete(this);
    if (!yes || !self)
        co_return;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlip(id);
    };
    const std::optional<QString> done = QStringLiteral("Fee Slip has been deleted.");
    const bool deleted = co_await runDelete(this, action, done);
    // The student's months are read anew and the last one is chosen.
    if (deleted && self)
        co_await search(std::nullopt);
}

}  // namespace zorvane
