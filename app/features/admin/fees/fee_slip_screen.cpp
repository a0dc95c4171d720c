#include "features/admin/fees/fee_slip_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/finance/fee_widgets.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/status_lines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace fee_slip {

constexpr int kRowGap = 12;
constexpr double kDateWidth = 200;
constexpr double kAmountWidth = 110;
const QString kNotANumber = QStringLiteral("Enter a number");

QLabel* mutedText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace fee_slip
}  // namespace

QCoro::Task<bool> confirmSlipDelete(QWidget* context)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = QStringLiteral("The fee slip is deleted with its fee lines, its payments and its ledger entries.");
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    co_return co_await confirmDialog(context, request);
}

// ---- OptionalFeeGrid ----------------------------------------------------------------------------

OptionalFeeGrid::OptionalFeeGrid(AdminApi api, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), onChanged_(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    failure_ = new ChoiceFailure([this] { runDetached(load()); });
    failure_->setObjectName(QStringLiteral("optionalFeesError"));
    column->addWidget(failure_);
    table_ = new GridTable({QStringLiteral("Select"), QStringLiteral("Name"), QStringLiteral("Amount")},
                           QStringLiteral("No record found."));
    column->addWidget(table_);
    setVisible(false);
    runDetached(load());
}

QCoro::Task<void> OptionalFeeGrid::load()
{
    Alive<OptionalFeeGrid> self(this);
    AdminApi api = api_;
    FeeSetupApi fees = api.feeSetup();
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await fees.optionalFees();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    missing_ = failure.has_value();
    if (failure) {
        failure_->setFailure(QStringLiteral("The optional fees could not be loaded. ") + *failure);
        table_->hide();
        setVisible(true);
        co_return;
    }
    failure_->clear();
    table_->show();
    for (const Json& row : rows) {
        Fee fee;
        fee.id = asInt(member(row, "id"));
        fee.name = asText(member(row, "typeName"));
        fee.amount = new TextController(QStringLiteral("0"), this);
        fees_.append(fee);
    }
    rebuild();
    setVisible(!fees_.isEmpty());
}

void OptionalFeeGrid::rebuild()
{
    std::vector<GridTable::Row> rows;
    for (int i = 0; i < fees_.size(); ++i) {
        TableCell select = TableCell::control([this, i] {
            auto* box = new QCheckBox;
            box->setAccessibleName(QStringLiteral("Select ") + fees_[i].name);
            box->setChecked(fees_[i].selected);
            fees_[i].box = box;
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                fees_[i].selected = on;
                emitChange();
            });
            return box;
        });
        TableCell amount = TableCell::control([this, i] {
            auto* field = new AppTextField(QString());
            field->setKeyboardKind(KeyboardKind::Number);
            field->setInputName(QStringLiteral("Amount ") + fees_[i].name);
            bindText(field->lineEdit(), fees_[i].amount);
            field->setErrorText(fees_[i].error);
            fees_[i].field = field;
            connect(fees_[i].amount, &TextController::textChanged, field, [this, i] {
                if (fees_[i].error && !unreadableAmount(fees_[i].amount->text())) {
                    fees_[i].error.reset();
                    if (fees_[i].field)
                        fees_[i].field->setErrorText(std::nullopt);
                }
                emitChange();
            });
            return new FieldBox(fee_slip::kAmountWidth, field);
        });
        rows.push_back({select, fees_[i].name, amount});
    }
    table_->setRows(std::move(rows));
}

Json OptionalFeeGrid::entries() const
{
    Json list = Json::array();
    for (const Fee& fee : fees_)
        list.push_back(Json{{"id", fee.id}, {"select", fee.selected}, {"amount", numOf(fee.amount->text())}});
    return list;
}

void OptionalFeeGrid::emitChange()
{
    if (onChanged_)
        onChanged_(entries());
}

bool OptionalFeeGrid::refuseUnreadable()
{
    bool refused = missing_;
    for (Fee& fee : fees_) {
        const bool bad = fee.selected && unreadableAmount(fee.amount->text());
        fee.error = bad ? std::optional<QString>(fee_slip::kNotANumber) : std::nullopt;
        if (fee.field)
            fee.field->setErrorText(fee.error);
        refused = refused || bad;
    }
    return refused;
}

// ---- SlipList --------------------------------------------------------------------------------------

void SlipChoices::addBoxes(QVBoxLayout* column, QObject* context, SlipChoices* choices)
{
    const struct {
        const char* label;
        const char* name;
        bool SlipChoices::*flag;
    } boxes[] = {{"Send message", "sendMessage", &SlipChoices::sendMessage},
                 {"Add SMS Charge", "addSmsCharges", &SlipChoices::smsCharges},
                 {"Add TransPort Charge", "addTransport", &SlipChoices::transport}};
    for (const auto& box : boxes) {
        QCheckBox* tile = checkTile(QString::fromLatin1(box.label));
        tile->setObjectName(QString::fromLatin1(box.name));
        auto flag = box.flag;
        QObject::connect(tile, &QCheckBox::toggled, context, [choices, flag](bool on) { choices->*flag = on; });
        column->addWidget(tile);
    }
    auto* overwrite = new QRadioButton(QStringLiteral("Over Write Existing Record"));
    overwrite->setObjectName(QStringLiteral("overWrite"));
    overwrite->setChecked(true);
    auto* keep = new QRadioButton(QStringLiteral("Don't Change"));
    keep->setObjectName(QStringLiteral("keep"));
    auto* group = new QButtonGroup(context);
    group->addButton(overwrite);
    group->addButton(keep);
    QObject::connect(overwrite, &QRadioButton::toggled, context, [choices](bool on) { choices->overwrite = on; });
    column->addWidget(overwrite);
    column->addWidget(keep);
}

void SlipChoices::addTo(Json& body) const
{
    body["overWrite"] = overwrite;
    body["addTransport"] = transport;
    body["addSmsCharges"] = smsCharges;
    body["sendMessage"] = sendMessage;
}

SlipList::SlipList(std::function<void(const Json&)> onDelete, QString emptyText, QWidget* parent)
    : QWidget(parent), onDelete_(std::move(onDelete))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Month"),
                            QStringLiteral("Amount"), QStringLiteral("Actions")},
                           std::move(emptyText));
    column->addWidget(table_);
}

QString SlipList::editLocation(const Json& row)
{
    return locationWith(QStringLiteral("/fees/edit"), {{QStringLiteral("slip"), asText(member(row, "id"))}});
}

void SlipList::setRows(const JsonRows& rows)
{
    const QPointer<SlipList> self(this);
    std::vector<GridTable::Row> cells;
    for (const Json& row : rows) {
        const std::optional<QDate> month = writtenDay(member(row, "forMonth"));
        const QString location = editLocation(row);
        TableCell actions = TableCell::editDelete(
            self,
            [self, location] {
                if (Router* router = Router::of(self))
                    router->go(location);
            },
            [self, row] {
                if (self->onDelete_)
                    self->onDelete_(row);
            });
        cells.push_back({asText(member(row, "registrationNo")), asText(member(row, "studentName")),
                         month ? monthLong(*month) : QString(), amountText(asNum(member(row, "amount"))),
                         actions});
    }
    table_->setRows(std::move(cells));
}

// ---- FeeSlipScreen ---------------------------------------------------------------------------------

FeeSlipScreen::FeeSlipScreen(QWidget* parent) : QWidget(parent)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);
    due_ = QDate(month_.year(), month_.month(), 10);
    fine_ = QDate(month_.year(), month_.month(), 20);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* criteria = new QWidget;
    auto* flow = new FlowLayout(criteria, fee_slip::kRowGap, fee_slip::kRowGap);
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, fee_slip::kDateWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate month) { pickMonth(month); });
    flow->addWidget(monthField_);
    // The campus and class picker needs the shell's API: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pickerBox);
    dueBox_ = new DateBox(QStringLiteral("Due Date:"), fee_slip::kDateWidth);
    dueBox_->setObjectName(QStringLiteral("dueDate"));
    connect(dueBox_, &DateBox::changed, this, [this](QDate day) { pickDue(day); });
    flow->addWidget(dueBox_);
    fineBox_ = new DateBox(QStringLiteral("Last Fine Date:"), fee_slip::kDateWidth);
    fineBox_->setObjectName(QStringLiteral("lastFineDate"));
    connect(fineBox_, &DateBox::changed, this, [this](QDate day) {
        fine_ = day;  // taken as picked, also before the due date
        showDates();
    });
    flow->addWidget(fineBox_);
    formColumn->addWidget(criteria);
    for (const char* key : {"month", "dueDate", "lastFineDate", "classId"}) {
        FieldErrorText* error = fieldError(errors_, QString::fromLatin1(key));
        criteriaErrors_.append(error);
        formColumn->addWidget(error);
    }
    formColumn->addSpacing(fee_slip::kRowGap);
    auto* gridBox = new QWidget;
    gridHolder_ = new QVBoxLayout(gridBox);
    gridHolder_->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(gridBox);
    feeError_ = fieldError(errors_, QStringLiteral("fee"));
    formColumn->addWidget(feeError_);
    SlipChoices::addBoxes(formColumn, this, &choices_);

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = fee_slip::mutedText(QStringLiteral("Choose the month, campus and class."));
    listColumn->addWidget(prompt_);
    // Slips that could not be listed: why, and a way to ask again. The slips of the choice
    // before are not left standing for this one.
    listFailure_ = new ChoiceFailure([this] { runDetached(loadList()); });
    listFailure_->setObjectName(QStringLiteral("listFailure"));
    listColumn->addWidget(listFailure_);
    const QPointer<FeeSlipScreen> self(this);
    list_ = new SlipList([self](const Json& row) {
        if (self)
            runDetached(self->remove(row));
    });
    listColumn->addWidget(list_);

    notice_ = new NoticeBanner(
        QStringLiteral("Fee slip generation is already running. Please wait for the current task to complete."),
        Tone::Warning);
    notice_->setObjectName(QStringLiteral("running"));
    notice_->setVisible(false);

    auto* page = new SectionPage(QStringLiteral("Monthly Fee Entry"),
                                 {notice_, new SectionCard(QStringLiteral("Monthly Fee Slip"), form, save_),
                                  new SectionCard(QStringLiteral("Monthly Fee Entry List"), listBody)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showDates();
    showList();
}

void FeeSlipScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        const QPointer<FeeSlipScreen> self(this);
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), campus_, class_,
            [self](std::optional<qint64> campusId, std::optional<qint64> classId) {
                if (self)
                    self->pickCampusClass(campusId, classId);
            },
            true, true);
        pickerHolder_->addWidget(picker_);
        grid_ = new OptionalFeeGrid(*api_, [self](const Json& entries) {
            if (self)
                self->fee_ = entries;
        });
        gridHolder_->addWidget(grid_);
    }
    runDetached(loadStatus());
}

Json FeeSlipScreen::generationBody() const
{
    Json body = Json::object();
    body["month"] = hrMonth(month_).toStdString();
    body["campusId"] = campus_.value_or(0);
    body["classId"] = class_ && *class_ != CampusClassPicker::kAllClasses ? *class_ : 0;
    body["dueDate"] = ymd(due_).toStdString();
    body["lastFineDate"] = ymd(fine_).toStdString();
    choices_.addTo(body);
    body["fee"] = fee_;
    return body;
}

void FeeSlipScreen::pickMonth(QDate month)
{
    month_ = QDate(month.year(), month.month(), 1);
    due_ = QDate(month_.year(), month_.month(), 10);
    fine_ = QDate(month_.year(), month_.month(), 20);
    showDates();
    runDetached(loadList());
}

void FeeSlipScreen::pickDue(QDate due)
{
    due_ = due;
    if (fine_ < due_)
        fine_ = due_;
    showDates();
}

void FeeSlipScreen::pickCampusClass(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    campus_ = campusId;
    class_ = classId;
    runDetached(loadList());
}

void FeeSlipScreen::showDates()
{
    monthField_->setValue(month_);
    dueBox_->setValue(due_);
    fineBox_->setValue(fine_);
}

QCoro::Task<void> FeeSlipScreen::loadStatus()
{
    Alive<FeeSlipScreen> self(this);
    std::optional<AdminApi> api = api_;
    bool running = false;
    try {
        running = co_await usableApi(api).feeSetup().feeRunActive();
    } catch (const std::exception&) {
        co_return;  // no notice
    }
    if (self)
        notice_->setVisible(running);
}

QCoro::Task<void> FeeSlipScreen::loadList()
{
    if (!campus_ || !class_)
        co_return;
    const auto ticket = loads_.next();
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    const QString month = hrMonth(month_);
    Alive<FeeSlipScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows slips;
    std::optional<QString> failure;
    try {
        const Json reply = co_await usableApi(api).feeSetup().monthlySlips(campus, classId, month);
        slips = rowsOf(reply, "items");
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Only the latest choice speaks: slips of an earlier choice would be edited or deleted as
    // if they were of this one, and an older failure says nothing about what is chosen now.
    if (!self || !loads_.isLatest(ticket))
        co_return;
    if (failure) {
        slips_.reset();
        listFailure_->setFailure(*failure);
    } else {
        slips_ = std::move(slips);
        listFailure_->clear();
    }
    showList();
}

void FeeSlipScreen::showList()
{
    prompt_->setVisible(!slips_ && !listFailure_->failed());
    list_->setVisible(slips_.has_value());
    list_->setRows(slips_.value_or(JsonRows{}));
}

void FeeSlipScreen::showErrors()
{
    for (FieldErrorText* error : criteriaErrors_)
        error->setErrors(errors_);
    feeError_->setErrors(errors_);
}

void FeeSlipScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

QCoro::Task<void> FeeSlipScreen::save()
{
    if (busy_)
        co_return;
    errors_.clear();
    showErrors();
    if (grid_ && grid_->refuseUnreadable())
        co_return;
    const Json body = generationBody();
    const std::optional<AdminApi> api = api_;
    const QPointer<FeeSlipScreen> guard(this);
    ServerAction action = [api, body, guard]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        const Json sent = body;
        FeeSetupApi fees = usableApi(local).feeSetup();
        const QString message = co_await fees.generateFeeSlips(sent);
        if (guard)
            showSnack(guard, message, false);
    };
    GuardOptions options;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    // The list and the running notice stay as they are: the server may still be generating.
    co_await guarded(this, busy, action, options);
}

QCoro::Task<void> FeeSlipScreen::remove(Json row)
{
    Alive<FeeSlipScreen> self(this);
    const bool yes = co_await confirmSlipDelete(this);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteSlip(id);
    };
    const std::optional<QString> done = QStringLiteral("Fee slip deleted.");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await loadList();
}

}  // namespace zorvane
