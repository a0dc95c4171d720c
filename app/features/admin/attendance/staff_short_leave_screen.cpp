#include "features/admin/attendance/staff_short_leave_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kShortLeaveStaffWidth = 280;

QLabel* shortLeaveText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

StaffShortLeaveScreen::StaffShortLeaveScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Staff Short Leave"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    staffDrop_ = new PickDropdown(QStringLiteral("Select Staff"), kShortLeaveStaffWidth);
    connect(staffDrop_, &PickDropdown::changed, this, [this](qint64 id) { pick(id); });
    grid->addWidget(staffDrop_);
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form));

    error_ = dangerText(nullptr);
    page->addChild(error_);

    auto* cardBox = new QWidget;
    cardHolder_ = new QVBoxLayout(cardBox);
    cardHolder_->setContentsMargins(0, 0, 0, 0);
    page->addChild(cardBox);
    buildCard();
}

void StaffShortLeaveScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    const QPointer<StaffShortLeaveScreen> self(this);
    // The picker reports its first campus after its first frame and every choice after it.
    picker_ = new CriteriaPicker(
        *api_, campusesOf(this), criteria_,
        [self] {
            if (self)
                self->loadStaff();
        },
        CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
}

void StaffShortLeaveScreen::showError(std::optional<QString> text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

void StaffShortLeaveScreen::loadStaff()
{
    if (!api_ || !criteria_.campusId || criteria_.campusId == requestedCampus_)
        return;
    // Recorded before the answer, so that each campus is asked once.
    requestedCampus_ = criteria_.campusId;
    runDetached(fetchStaff(*criteria_.campusId));
}

QCoro::Task<void> StaffShortLeaveScreen::fetchStaff(qint64 campus)
{
    const auto ticket = staffSerial_.next();
    showError(std::nullopt);
    Alive<StaffShortLeaveScreen> self(this);
    AdminApi api = *api_;
    JsonRows staff;
    std::optional<QString> failure;
    try {
        staff = co_await api.attendance().shortLeaveStaff(campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !staffSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
        co_return;
    }
    PickDropdown::Items items;
    for (const Json& person : staff)
        items.append({asInt(member(person, "id")), asText(member(person, "name"))});
    staffDrop_->setItems(items);
    staffDrop_->setValue(std::nullopt);
    chosen_.reset();
    values_.reset();
    cardSerial_.invalidate();
    showCard();
}

void StaffShortLeaveScreen::pick(std::optional<qint64> staffId)
{
    chosen_ = staffId;
    staffDrop_->setValue(staffId);
    values_.reset();
    cardSerial_.invalidate();
    showCard();
    if (staffId) {
        showError(std::nullopt);
        runDetached(fetchCard(*staffId));
    }
}

QCoro::Task<void> StaffShortLeaveScreen::fetchCard(qint64 staffId)
{
    const auto ticket = cardSerial_.next();
    Alive<StaffShortLeaveScreen> self(this);
    AdminApi api = *api_;
    Json card;
    std::optional<QString> failure;
    try {
        card = co_await api.attendance().shortLeaveCard(staffId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !cardSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
        co_return;
    }
    values_ = std::move(card);
    showCard();
}

void StaffShortLeaveScreen::buildCard()
{
    // Built once and filled for each staff member, so that a save held on it keeps its
    // "Reload and check" while another card is shown.
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    for (int i = 0; i < 4; ++i) {
        lines_[i] = shortLeaveText(QString());
        grid->addWidget(lines_[i]);
    }
    outNow_ = shortLeaveText(QString());
    QFont font = outNow_->font();
    font.setBold(true);
    outNow_->setFont(font);
    setTextColor(outNow_, ColorRole::Warning);
    grid->addWidget(outNow_);
    save_ = filledSaveButton(QStringLiteral("Save (time out)"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    card_ = new SectionCard(QString(), body, save_);
    card_->hide();
    cardHolder_->addWidget(card_);
}

void StaffShortLeaveScreen::showCard()
{
    card_->setVisible(values_.has_value());
    if (!values_)
        return;
    const Json& values = *values_;
    const bool out = member(values, "outToday") == Json(true);
    const std::pair<QString, const char*> lines[] = {{QStringLiteral("Father's Name: "), "fatherName"},
                                                     {QStringLiteral("CNIC: "), "cnic"},
                                                     {QStringLiteral("Address: "), "address"},
                                                     {QStringLiteral("Designation: "), "designation"}};
    for (int i = 0; i < 4; ++i)
        lines_[i]->setText(lines[i].first + asText(member(values, lines[i].second)));
    outNow_->setText(out ? QStringLiteral("Out on short leave now") : QString());
    outNow_->setVisible(out);
    save_->setText(out ? QStringLiteral("Save (time in)") : QStringLiteral("Save (time out)"));
    save_->setAccessibleName(save_->text());
    save_->setEnabled(!busy_);
    card_->titleLabel()->setText(asText(member(values, "name")));
}

void StaffShortLeaveScreen::setBusy(bool on)
{
    busy_ = on;
    save_->setEnabled(!on);
}

QCoro::Task<void> StaffShortLeaveScreen::save()
{
    if (!api_ || busy_)
        co_return;
    if (!chosen_) {
        showSnack(this, QStringLiteral("Select Staff"), true);
        co_return;
    }
    const qint64 staffId = *chosen_;
    Alive<StaffShortLeaveScreen> self(this);
    const AdminApi api = *api_;
    const auto reply = std::make_shared<Json>();
    const ServerAction action = [api, staffId, reply]() -> QCoro::Task<void> {
        AdminApi local = api;
        *reply = co_await local.attendance().saveShortLeave(staffId);
    };
    const QPointer<StaffShortLeaveScreen> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    // After a lost answer the staff member's card is read again: it says whether they are out.
    options.recheck = recheckThrough(
        this,
        [guard, api, staffId]() -> QCoro::Task<void> {
            if (guard && guard->chosen_ == staffId) {
                guard->showError(std::nullopt);
                co_await guard->fetchCard(staffId);
            } else {
                // Another staff member is shown by now: the saved one's card is read all the same.
                AdminApi local = api;
                co_await local.attendance().shortLeaveCard(staffId);
            }
        },
        error_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    showSnack(this, asText(member(*reply, "message")));
    pick(staffId);
}

}  // namespace zorvane
