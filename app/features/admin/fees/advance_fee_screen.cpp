#include "features/admin/fees/advance_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace advance_fee {

constexpr int kRowGap = 12;
constexpr int kChipGap = 8;
constexpr int kGap = 10;
constexpr double kRegWidth = 200;
constexpr double kYearWidth = 150;
constexpr double kDueWidth = 200;
constexpr int kTotalWidth = 160;
constexpr int kTotalPadding = 12;
constexpr int kYearsAhead = 5;

QLabel* plainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* mutedLabel(const QString& text)
{
    QLabel* label = plainLabel(text);
    kit::setText(label, TextRole::BodyMedium, ColorRole::Muted);
    return label;
}

}  // namespace advance_fee
}  // namespace

namespace af = advance_fee;

AdvanceFeeScreen::AdvanceFeeScreen(QWidget* parent)
    : QWidget(parent), year_(FieldClock::today().year()), due_(FieldClock::today())
{
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget;
    auto* flow = new FlowLayout(top, af::kRowGap, af::kRowGap);
    reg_ = new AppTextField(QStringLiteral("Reg No"));
    reg_->setObjectName(QStringLiteral("regNo"));
    connect(reg_, &AppTextField::submitted, this, [this] { runDetached(lookup(reg_->text().trimmed())); });
    flow->addWidget(new FieldBox(af::kRegWidth, reg_));
    yearDrop_ = new PickDropdown(QStringLiteral("Select year *"), af::kYearWidth);
    yearDrop_->setObjectName(QStringLiteral("year"));
    PickDropdown::Items years;
    for (int year = year_; year <= year_ + af::kYearsAhead; ++year)
        years.append({year, QString::number(year)});
    yearDrop_->setItems(years);
    yearDrop_->setValue(year_);
    connect(yearDrop_, &PickDropdown::changed, this, [this](qint64 year) {
        year_ = int(year);
        runDetached(lookup(reg_->text().trimmed()));
    });
    flow->addWidget(yearDrop_);
    dueBox_ = new DateBox(QStringLiteral("Due Date:"), af::kDueWidth);
    dueBox_->setObjectName(QStringLiteral("dueDate"));
    dueBox_->setValue(due_);
    connect(dueBox_, &DateBox::changed, this, [this](QDate day) {
        due_ = day;
        dueBox_->setValue(due_);
    });
    flow->addWidget(dueBox_);
    totalBox_ = af::plainLabel();
    totalBox_->setObjectName(QStringLiteral("total"));
    totalBox_->setAttribute(Qt::WA_StyledBackground);
    setSurface(totalBox_, Surface::Field);
    totalBox_->setMargin(af::kTotalPadding);
    totalBox_->setFixedWidth(af::kTotalWidth);
    flow->addWidget(totalBox_);
    formColumn->addWidget(top);
    // A total that could not be fetched: why, and a way to ask again. No save goes out meanwhile.
    totalFailure_ = new QWidget;
    auto* failureRow = new QHBoxLayout(totalFailure_);
    failureRow->setContentsMargins(0, 0, 0, 0);
    totalError_ = dangerText(totalFailure_);
    totalError_->setObjectName(QStringLiteral("totalError"));
    totalError_->show();
    failureRow->addWidget(totalError_, 1);
    auto* again = actionButton(QStringLiteral("Try again"), QStringLiteral("refresh"), ButtonKind::Text, totalFailure_);
    again->setObjectName(QStringLiteral("totalAgain"));
    connect(again, &QPushButton::clicked, this, [this] { runDetached(computeTotal()); });
    failureRow->addWidget(again);
    totalFailure_->hide();
    formColumn->addWidget(totalFailure_);
    studentLine_ = af::plainLabel();
    studentLine_->setObjectName(QStringLiteral("student"));
    kit::setText(studentLine_, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    formColumn->addWidget(studentLine_);
    formColumn->addSpacing(af::kGap);
    QLabel* monthsTitle = af::plainLabel(QStringLiteral("Select Month *"));
    kit::setText(monthsTitle, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    formColumn->addWidget(monthsTitle);
    chips_ = new QWidget;
    chipsColumn_ = new QVBoxLayout(chips_);
    chipsColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(chips_);
    noMonths_ = af::mutedLabel(QStringLiteral("Enter a registration number."));
    formColumn->addWidget(noMonths_);
    monthsError_ = fieldError(errors_, QStringLiteral("months"));
    dueError_ = fieldError(errors_, QStringLiteral("dueDate"));
    formColumn->addWidget(monthsError_);
    formColumn->addWidget(dueError_);
    formColumn->addSpacing(af::kGap);
    auto* gridBox = new QWidget;
    gridHolder_ = new QVBoxLayout(gridBox);
    gridHolder_->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(gridBox);
    SlipChoices::addBoxes(formColumn, this, &choices_);

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = af::mutedLabel(QStringLiteral("Enter a registration number."));
    listColumn->addWidget(prompt_);
    const QPointer<AdvanceFeeScreen> self(this);
    list_ = new SlipList([self](const Json& row) {
        if (self)
            runDetached(self->remove(row));
    });
    listColumn->addWidget(list_);

    auto* page = new SectionPage(QStringLiteral("Advance Fee"),
                                 {new SectionCard(QStringLiteral("Individual Fee Entry"), form, save_),
                                  new SectionCard(QStringLiteral("Monthly Fee Entry List"), listBody)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showStudent();
    showMonths();
    showTotal();
}

void AdvanceFeeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        const QPointer<AdvanceFeeScreen> self(this);
        grid_ = new OptionalFeeGrid(*api_, [self](const Json& entries) {
            if (self)
                self->fee_ = entries;
        });
        gridHolder_->addWidget(grid_);
    }
}

QString AdvanceFeeScreen::saveRegNo() const { return lookedUp_.value_or(reg_->text().trimmed()); }

QCoro::Task<void> AdvanceFeeScreen::lookup(QString reg)
{
    if (reg.isEmpty())
        co_return;
    const auto ticket = lookups_.next();
    const int year = year_;
    Alive<AdvanceFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json card;
    JsonRows months;
    JsonRows slips;
    std::optional<QString> failure;
    try {
        FeeSetupApi fees = usableApi(api).feeSetup();
        card = co_await fees.studentCard(reg);
        months = co_await fees.advanceMonths(reg, year);
        slips = co_await fees.studentSlips(reg);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Only the latest lookup speaks: the chosen months must be the student's the save goes to.
    if (!self || !lookups_.isLatest(ticket))
        co_return;
    if (failure) {
        student_.reset();
        lookedUp_.reset();
        months_.clear();
        slips_.reset();
        showSnack(this, *failure, true);
    } else {
        student_ = card;
        lookedUp_ = reg;
        months_ = months;
        chosen_.clear();
        total_ = 0;
        totalFailureText_.reset();
        totals_.invalidate();
        slips_ = slips;
    }
    showStudent();
    showMonths();
    showTotal();
}

void AdvanceFeeScreen::toggleMonth(qint64 id, bool on)
{
    if (on)
        chosen_.insert(id);
    else
        chosen_.erase(id);
    runDetached(computeTotal());
}

QCoro::Task<void> AdvanceFeeScreen::computeTotal()
{
    const auto ticket = totals_.next();
    if (chosen_.empty() || !student_ || !lookedUp_) {
        total_ = 0;
        totalFailureText_.reset();
        showTotal();
        co_return;
    }
    const QString reg = *lookedUp_;
    const int count = int(chosen_.size());
    Alive<AdvanceFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    double amount = 0;
    std::optional<QString> failure;
    try {
        amount = co_await usableApi(api).feeSetup().advanceAmount(reg, count);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // An earlier count's answer arriving late must not stand for the months chosen now.
    if (!self || !totals_.isLatest(ticket))
        co_return;
    // A total that failed is not known: the old figure would ask the cashier for the wrong
    // amount.
    totalFailureText_ = failure;
    total_ = failure ? 0 : amount;
    showTotal();
}

void AdvanceFeeScreen::showStudent()
{
    studentLine_->setVisible(student_.has_value());
    if (student_)
        studentLine_->setText(asText(member(*student_, "name")) + QStringLiteral(" - ") +
                              asText(member(*student_, "className")) + QStringLiteral(" ") +
                              asText(member(*student_, "sectionName")));
    prompt_->setVisible(!slips_);
    list_->setVisible(slips_.has_value());
    if (slips_)
        list_->setRows(*slips_);
}

void AdvanceFeeScreen::showMonths()
{
    while (QLayoutItem* item = chipsColumn_->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    noMonths_->setVisible(months_.empty());
    chips_->setVisible(!months_.empty());
    if (months_.empty())
        return;
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, af::kChipGap, af::kChipGap);
    for (const Json& month : months_) {
        const qint64 id = asInt(member(month, "id"));
        auto* chip = new QPushButton(buttonText(asText(member(month, "text"))));
        chip->setObjectName(QStringLiteral("month-") + QString::number(id));
        chip->setCheckable(true);
        setButtonKind(chip, ButtonKind::Chip);
        chip->setChecked(chosen_.count(id) > 0);
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) { toggleMonth(id, on); });
        flow->addWidget(chip);
    }
    chipsColumn_->addWidget(row);
}

void AdvanceFeeScreen::showTotal()
{
    totalBox_->setText(QStringLiteral("Total Amount: ") +
                       (totalFailureText_ ? QStringLiteral("not known") : amountText(total_)));
    totalError_->setText(totalFailureText_ ? QStringLiteral("The total could not be fetched. ") + *totalFailureText_
                                           : QString());
    totalFailure_->setVisible(totalFailureText_.has_value());
    setBusy(busy_);
}

void AdvanceFeeScreen::showErrors()
{
    showErrorOf(reg_, errors_, QStringLiteral("regNo"));
    monthsError_->setErrors(errors_);
    dueError_->setErrors(errors_);
}

void AdvanceFeeScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy && !totalFailureText_);
}

QCoro::Task<void> AdvanceFeeScreen::save()
{
    if (busy_ || totalFailureText_)
        co_return;
    errors_.clear();
    showErrors();
    if (grid_ && grid_->refuseUnreadable())
        co_return;
    const QString reg = saveRegNo();
    Json months = Json::array();
    for (qint64 id : chosen_)  // a std::set runs in ascending order
        months.push_back(id);
    Json body = Json::object();
    body["regNo"] = reg.toStdString();
    body["year"] = year_;
    body["months"] = months;
    body["dueDate"] = ymd(due_).toStdString();
    choices_.addTo(body);
    body["fee"] = fee_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        const Json sent = body;
        FeeSetupApi fees = usableApi(local).feeSetup();
        co_await fees.advanceFee(sent);
    };
    const QPointer<AdvanceFeeScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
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
    Alive<AdvanceFeeScreen> self(this);
    // Held on a lost answer until the student's months and slips have been read again.
    options.recheck = recheckThrough(
        this,
        [self, reg]() -> QCoro::Task<void> {
            if (self)
                co_await self->lookup(reg);
        },
        [self, reg]() -> std::optional<QString> {
            if (self && self->lookedUp_ == reg)
                return std::nullopt;
            return kNothingReadAgain;
        });
    const bool saved = co_await guarded(this, busy, action, options);
    // The new slips show under the student they were booked for.
    if (saved && self)
        co_await lookup(reg);
}

QCoro::Task<void> AdvanceFeeScreen::remove(Json row)
{
    Alive<AdvanceFeeScreen> self(this);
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
        co_await lookup(saveRegNo());
}

}  // namespace zorvane
