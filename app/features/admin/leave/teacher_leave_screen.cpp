#include "features/admin/leave/teacher_leave_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/row_helpers.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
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

constexpr double kOwnLeaveDateWidth = 200;
constexpr int kOwnLeaveDateGap = 12;
constexpr int kOwnLeaveLines = 6;

}  // namespace

QString ownLeaveStatus(const Json& value)
{
    if (value == Json(true))
        return QStringLiteral("Approved");
    if (value == Json(false))
        return QStringLiteral("Rejected");
    return QStringLiteral("Pending");
}

TeacherLeaveScreen::TeacherLeaveScreen(QWidget* parent) : QWidget(parent)
{
    from_ = FieldClock::today();
    to_ = from_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Leave Application"));
    column->addWidget(page);

    banner_ = new NoticeBanner(QStringLiteral("Your account is not linked to an employee, so it cannot apply for leave."),
                               Tone::Warning);
    banner_->hide();
    page->addChild(banner_);

    create_ = actionButton(QStringLiteral("Create"), QStringLiteral("save"), ButtonKind::Filled);
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(create()); });
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* dates = new QWidget;
    auto* flow = new FlowLayout(dates, kOwnLeaveDateGap, kOwnLeaveDateGap);
    fromBox_ = new DateBox(QStringLiteral("Date From *"), kOwnLeaveDateWidth);
    fromBox_->setObjectName(QStringLiteral("dateFrom"));
    fromBox_->setValue(from_);
    connect(fromBox_, &DateBox::changed, this, [this](QDate value) {
        from_ = value;
        fromBox_->setValue(value);
    });
    toBox_ = new DateBox(QStringLiteral("Date To *"), kOwnLeaveDateWidth);
    toBox_->setObjectName(QStringLiteral("dateTo"));
    toBox_->setValue(to_);
    connect(toBox_, &DateBox::changed, this, [this](QDate value) {
        to_ = value;
        toBox_->setValue(value);
    });
    flow->addWidget(fromBox_);
    flow->addWidget(toBox_);
    formColumn->addWidget(dates);
    dateToError_ = dangerText(nullptr);
    dateToError_->setObjectName(QStringLiteral("dateToError"));
    dateToError_->hide();
    formColumn->addWidget(dateToError_);
    description_ = new AppTextField(QStringLiteral("Description *"), kOwnLeaveLines);
    description_->setObjectName(QStringLiteral("description"));
    formColumn->addWidget(description_);
    error_ = dangerText(nullptr);
    error_->hide();
    formColumn->addWidget(error_);
    page->addChild(new SectionCard(QStringLiteral("Leave Application"), form, create_));

    table_ = new GridTable({QStringLiteral("Date From"), QStringLiteral("Date To"), QStringLiteral("Description"),
                            QStringLiteral("Status"), QStringLiteral("Comments")},
                           QStringLiteral("No record found."));
    page->addChild(new SectionCard(QStringLiteral("Application List"), table_));
}

void TeacherLeaveScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void TeacherLeaveScreen::showError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

void TeacherLeaveScreen::updateCreate()
{
    create_->setEnabled(!busy_ && linked_);
    banner_->setVisible(!linked_);
}

void TeacherLeaveScreen::setBusy(bool busy)
{
    busy_ = busy;
    updateCreate();
}

void TeacherLeaveScreen::showRows()
{
    std::vector<GridTable::Row> rows;
    for (const Json& row : rows_)
        rows.push_back({dateText(member(row, "dateFrom")), dateText(member(row, "dateTo")),
                        asText(member(row, "description")), ownLeaveStatus(member(row, "status")),
                        asText(member(row, "comments"))});
    table_->setRows(std::move(rows));
}

QCoro::Task<void> TeacherLeaveScreen::load()
{
    const auto ticket = serial_.next();
    Alive<TeacherLeaveScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json answer;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        answer = co_await api->attendance().myLeaveApplications();
        rows = rowsOf(answer);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
        co_return;
    }
    rows_ = std::move(rows);
    linked_ = member(answer, "linked") == Json(true);
    updateCreate();
    showRows();
}

QCoro::Task<void> TeacherLeaveScreen::create()
{
    if (busy_ || !linked_ || !api_)
        co_return;
    const QString description = description_->text().trimmed();
    const bool noDescription = description.isEmpty();
    const bool backwards = to_ < from_;
    description_->setErrorText(noDescription ? std::optional<QString>(QStringLiteral("This field is required"))
                                             : std::nullopt);
    dateToError_->setText(QStringLiteral("Date To cannot be before Date From."));
    dateToError_->setVisible(backwards);
    if (noDescription || backwards)
        co_return;
    showError(std::nullopt);
    Alive<TeacherLeaveScreen> self(this);
    const QString from = ymd(from_);
    const QString to = ymd(to_);
    const AdminApi api = *api_;
    const auto failure = std::make_shared<std::optional<QString>>();
    const ServerAction action = [api, from, to, description, failure]() -> QCoro::Task<void> {
        AdminApi local = api;
        try {
            co_await local.attendance().applyLeave(from, to, description);
        } catch (const std::exception& e) {
            *failure = failureText(e);
            throw;
        }
    };
    const QPointer<TeacherLeaveScreen> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("success");
    const bool sent = co_await guarded(this, busy, action, options);
    if (!self)
        co_return;
    if (!sent) {
        showError(*failure);
        co_return;
    }
    description_->setText(QString());
    co_await load();
}

}  // namespace zorvane
