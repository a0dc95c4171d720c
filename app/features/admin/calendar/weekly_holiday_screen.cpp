#include "features/admin/calendar/weekly_holiday_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kHolidayDateWidth = 200;
constexpr int kHolidayChipGap = 8;
constexpr int kHolidayPanelPad = 12;

const QStringList kHolidayDays{QStringLiteral("Saturday"), QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                               QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                               QStringLiteral("Friday")};

struct HolidayApplyFrom {
    const char* value;
    const char* label;
};
constexpr HolidayApplyFrom kHolidayApplyFrom[] = {
    {"ApplySession", "Apply on Whole Session"},
    {"ApplyFromToday", "Apply From Today"},
    {"ApplyFromDate", "Apply From this date"},
};

}  // namespace

WeeklyHolidayScreen::WeeklyHolidayScreen(QWidget* parent) : QWidget(parent)
{
    applyDate_ = FieldClock::today();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Weekly Holydays"));
    column->addWidget(page);

    session_ = new QLabel;
    session_->setObjectName(QStringLiteral("session"));
    session_->setTextFormat(Qt::PlainText);
    session_->setWordWrap(true);
    session_->setContentsMargins(kHolidayPanelPad, kHolidayPanelPad, kHolidayPanelPad, kHolidayPanelPad);
    kit::setText(session_, TextRole::BodyMedium, ColorRole::OnSurface, 700);
    setSurface(session_, Surface::Highest);
    // The session panel stands apart from the card under it; it and its gap go together.
    QWidget* sessionRow = withCardGap(session_);
    sessionRow->hide();
    page->addChild(sessionRow);

    error_ = dangerText(nullptr);
    error_->hide();
    page->addChild(error_);

    auto* back = actionButton(QStringLiteral("Back"), QString(), ButtonKind::Text);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/schedules"));
    });
    create_ = actionButton(QStringLiteral("Create"), QStringLiteral("save"), ButtonKind::Filled);
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(back);
    trailingRow->addWidget(create_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(pickerBox);

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, kHolidayChipGap, kHolidayChipGap);
    for (const QString& day : kHolidayDays) {
        auto* chip = new QPushButton(day);
        chip->setObjectName(day);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::Chip);
        chip->setChecked(days_.contains(day));
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) { toggleDay(day, on); });
        flow->addWidget(chip);
    }
    bodyColumn->addWidget(chips);

    auto* group = new QButtonGroup(this);
    for (const HolidayApplyFrom& choice : kHolidayApplyFrom) {
        const QString value = QString::fromLatin1(choice.value);
        auto* radio = new QRadioButton(QString::fromLatin1(choice.label));
        radio->setObjectName(value);
        radio->setChecked(value == applyFrom_);
        group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                choose(value);
        });
        radios_.append(radio);
        bodyColumn->addWidget(radio);
    }
    fromDate_ = new DateBox(QStringLiteral("Apply From"), kHolidayDateWidth);
    fromDate_->setValue(applyDate_);
    fromDate_->setVisible(false);
    connect(fromDate_, &DateBox::changed, this, [this](QDate value) {
        applyDate_ = value;
        fromDate_->setValue(value);
    });
    bodyColumn->addWidget(fromDate_, 0, Qt::AlignLeft);
    page->addChild(new SectionCard(QStringLiteral("Weekly Holydays"), body, trailing));
}

void WeeklyHolidayScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    const QPointer<WeeklyHolidayScreen> self(this);
    picker_ = new CriteriaPicker(
        *api_, campusesOf(this), criteria_,
        [self] {
            if (!self)
                return;
            self->askedCampus_.reset();
            self->askInfo();
        },
        CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
}

void WeeklyHolidayScreen::toggleDay(const QString& day, bool on)
{
    // A day chosen again goes to the end.
    days_.removeAll(day);
    if (on)
        days_.append(day);
}

void WeeklyHolidayScreen::choose(const QString& applyFrom)
{
    applyFrom_ = applyFrom.isEmpty() ? QStringLiteral("ApplySession") : applyFrom;
    fromDate_->setVisible(applyFrom_ == QLatin1String("ApplyFromDate"));
}

void WeeklyHolidayScreen::showError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

void WeeklyHolidayScreen::askInfo()
{
    if (!api_ || !criteria_.campusId || criteria_.campusId == askedCampus_)
        return;
    askedCampus_ = criteria_.campusId;
    showError(std::nullopt);
    runDetached(fetchInfo(*criteria_.campusId));
}

QCoro::Task<void> WeeklyHolidayScreen::fetchInfo(qint64 campus)
{
    const auto ticket = serial_.next();
    Alive<WeeklyHolidayScreen> self(this);
    AdminApi api = *api_;
    Json info;
    std::optional<QString> failure;
    try {
        info = co_await api.attendance().holidayInfo(campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
        co_return;
    }
    const QString session = asText(member(info, "session"));
    session_->setText(session);
    session_->parentWidget()->setVisible(!session.isEmpty());
}

void WeeklyHolidayScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setEnabled(!busy);
}

QCoro::Task<void> WeeklyHolidayScreen::save()
{
    if (busy_)
        co_return;
    if (!api_ || !criteria_.campusId) {
        showSnack(this, QStringLiteral("Campus Not Selected"), true);
        co_return;
    }
    if (days_.isEmpty()) {
        showSnack(this, QStringLiteral("Select at least one weekly holiday."), true);
        co_return;
    }
    Json body = Json::object();
    body["campusId"] = *criteria_.campusId;
    Json days = Json::array();
    for (const QString& day : days_)
        days.push_back(day.toStdString());
    body["weeklyHolidays"] = days;
    body["applyFrom"] = applyFrom_.toStdString();
    if (applyFrom_ == QLatin1String("ApplyFromDate"))
        body["applyFromDate"] = ymd(applyDate_).toStdString();
    const AdminApi api = *api_;
    const ServerAction action = [api, body]() -> QCoro::Task<void> {
        AdminApi local = api;
        co_await local.attendance().setHolidays(body);
    };
    const QPointer<WeeklyHolidayScreen> guard(this);
    const std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("success");
    // After a lost answer the campus's holiday information is read again (its session counts
    // the holidays).
    const qint64 campus = *criteria_.campusId;
    options.recheck = recheckThrough(
        this,
        [guard, campus]() -> QCoro::Task<void> {
            if (!guard)
                co_return;
            guard->showError(std::nullopt);
            co_await guard->fetchInfo(campus);
        },
        error_);
    co_await guarded(this, busy, action, options);
}

}  // namespace zorvane
