/*
 * Builds the form that sends a campus's weekly holidays, with one RecordEditor driving both the
 * read of the session and the save. Choosing a campus in the picker leads to askInfo, which clears
 * the editor and starts its load; the load's result fills the session panel. The day chips, the
 * radio buttons and the date box write into days_, applyFrom_ and applyDate_, and holidayBody
 * builds the request from these members, not from the widgets. The widgets the editor works on
 * must exist before it is made, while the picker is added later, in start.
 */
#include "features/admin/calendar/weekly_holiday_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/record_editor.h"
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
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kHolidayDateWidth = 200;
constexpr int kHolidayChipGap = 8;
constexpr int kHolidayPanelPad = 12;

// The order of the chips on the page. Each string is the chip's text, its object name and the
// value sent in weeklyHolidays all at once, so rewording one here also changes the request.
const QStringList kHolidayDays{QStringLiteral("Saturday"), QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                               QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                               QStringLiteral("Friday")};

// One choice of when the setting begins: `value` is sent as applyFrom and names the radio button,
// `label` is the text beside it.
struct HolidayApplyFrom {
    const char* value;
    const char* label;
};
// The values are compared as text elsewhere: choose and holidayBody look for "ApplyFromDate", and
// applyFrom_ starts as "ApplySession". A changed spelling here has to be changed there too.
constexpr HolidayApplyFrom kHolidayApplyFrom[] = {
    {"ApplySession", "Apply on Whole Session"},
    {"ApplyFromToday", "Apply From Today"},
    {"ApplyFromDate", "Apply From this date"},
};

}  // namespace

WeeklyHolidayScreen::WeeklyHolidayScreen(QWidget* parent) : QWidget(parent)
{
    // Set before addApplyFrom runs, which copies it into the date box.
    applyDate_ = FieldClock::today();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Weekly Holydays"));
    column->addWidget(page);

    page->addChild(sessionPanel());
    // Built ahead of the card that holds it; the call also assigns create_, which the editor and
    // the click handler below need.
    QWidget* trailing = cardActions();

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* pickerBox = new QWidget;
    // An empty holder that keeps the picker's place above the form until start creates the picker.
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(pickerBox);
    // Until the campus's session has come: the busy line, or what failed and "Try again".
    sign_ = new LoadSign([this] { runDetached(editor_->load()); });
    sign_->setObjectName(QStringLiteral("sessionSign"));
    bodyColumn->addWidget(sign_);
    auto* formPart = new QWidget;
    auto* formColumn = new QVBoxLayout(formPart);
    formColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(formPart);
    formColumn->addWidget(dayChips());
    addApplyFrom(formColumn);
    page->addChild(new SectionCard(QStringLiteral("Weekly Holydays"), body, trailing));

    // The retry callback given to sign_ reads editor_ only when it runs, so the sign can be made
    // first and passed in here.
    editor_ = new RecordEditor(this, formPart, sign_, editorOptions());
    editor_->setSaveButton(create_, false);
    // The campus is checked before the editor is asked to save, because holidayBody would
    // otherwise write a null campusId.
    connect(create_, &QPushButton::clicked, this, [this] {
        if (!criteria_.campusId)
            showSnack(this, QStringLiteral("Campus Not Selected"), true);
        else
            editor_->press();
    });
    // Nothing shows until a campus is chosen.
    editor_->clear();
}

QWidget* WeeklyHolidayScreen::sessionPanel()
{
    session_ = new QLabel;
    session_->setObjectName(QStringLiteral("session"));
    // The session's name comes from the server; as plain text, any markup in it is shown literally
    // instead of being rendered.
    session_->setTextFormat(Qt::PlainText);
    session_->setWordWrap(true);
    session_->setContentsMargins(kHolidayPanelPad, kHolidayPanelPad, kHolidayPanelPad, kHolidayPanelPad);
    kit::setText(session_, TextRole::BodyMedium, ColorRole::OnSurface, 700);
    setSurface(session_, Surface::Highest);
    // The session panel stands apart from the card under it; it and its gap go together.
    QWidget* sessionRow = withCardGap(session_);
    // Hidden until a session name arrives. askInfo and the load reach this row through
    // session_->parentWidget(), so the label must stay a direct child of it.
    sessionRow->hide();
    return sessionRow;
}

QWidget* WeeklyHolidayScreen::cardActions()
{
    auto* back = actionButton(QStringLiteral("Back"), QString(), ButtonKind::Text);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/schedules"));
    });
    create_ = actionButton(QStringLiteral("Create"), QStringLiteral("save"), ButtonKind::Filled);
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(back);
    trailingRow->addWidget(create_);
    return trailing;
}

QWidget* WeeklyHolidayScreen::dayChips()
{
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, kHolidayChipGap, kHolidayChipGap);
    for (const QString& day : kHolidayDays) {
        auto* chip = new QPushButton(day);
        chip->setObjectName(day);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::Chip);
        // Set before the signal is connected, so showing the starting choice (Sunday) does not
        // pass through toggleDay.
        chip->setChecked(days_.contains(day));
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) { toggleDay(day, on); });
        flow->addWidget(chip);
    }
    return chips;
}

void WeeklyHolidayScreen::addApplyFrom(QVBoxLayout* formColumn)
{
    auto* group = new QButtonGroup(this);
    for (const HolidayApplyFrom& choice : kHolidayApplyFrom) {
        const QString value = QString::fromLatin1(choice.value);
        auto* radio = new QRadioButton(QString::fromLatin1(choice.label));
        radio->setObjectName(value);
        // Must come before the connect below: a handled toggle would call choose, which uses
        // fromDate_, and that box is only made after the loop.
        radio->setChecked(value == applyFrom_);
        group->addButton(radio);
        // Switching between two exclusive buttons emits toggled twice, off for the old one and on
        // for the new one; only the second carries the choice.
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                choose(value);
        });
        radios_.append(radio);
        formColumn->addWidget(radio);
    }
    fromDate_ = new DateBox(QStringLiteral("Apply From"), kHolidayDateWidth);
    fromDate_->setValue(applyDate_);
    fromDate_->setVisible(false);
    // applyDate_ keeps the picked date even while the box is hidden, so going to another choice
    // and back does not lose it.
    connect(fromDate_, &DateBox::changed, this, [this](QDate value) {
        applyDate_ = value;
        fromDate_->setValue(value);
    });
    formColumn->addWidget(fromDate_, 0, Qt::AlignLeft);
}

RecordEditorOptions WeeklyHolidayScreen::editorOptions()
{
    // A request can end after the screen is gone; the guarded pointer then reads as null, where a
    // plain one would dangle.
    const QPointer<WeeklyHolidayScreen> self(this);
    RecordEditorOptions options;
    // The campus's session as the server names it; the days are not read, only sent.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 campus = self ? self->criteria_.campusId.value_or(0) : 0;
        const Json info = co_await apiIn(api).attendance().holidayInfo(campus);
        const QString session = asText(member(info, "session"));
        co_return [self, session] {
            if (!self)
                return;
            self->session_->setText(session);
            // An empty session name keeps the whole row hidden, rather than leaving a blank panel
            // and its gap.
            self->session_->parentWidget()->setVisible(!session.isEmpty());
        };
    };
    options.body = [this] { return holidayBody(); };
    // The error is keyed by the body's field name. Switching off Sunday in the starting state,
    // with no other day on, is enough to get it.
    options.check = [this] {
        if (days_.isEmpty())
            return FieldErrors{{QStringLiteral("weeklyHolidays"), QStringLiteral("Select at least one weekly holiday.")}};
        return FieldErrors{};
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        co_await apiIn(api).attendance().setHolidays(body);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("success");
    // The school keeps the weekly holidays where no read shows them (its holiday information
    // names the session): after a lost answer the page is read again, and whether they were set
    // cannot be told; the setting stays held.
    options.readBack.unread = {QStringLiteral("weeklyHolidays"), QStringLiteral("applyFrom"),
                               QStringLiteral("applyFromDate")};
    options.cannotTellMessage = kWeeklyHolidaysCannotTell;
    return options;
}

// Turns the form's state into the request. For campus 7 in the starting state this gives campusId
// 7, weeklyHolidays ["Sunday"] and applyFrom "ApplySession"; applyFromDate is added only for
// "ApplyFromDate", so a date picked earlier is not sent with another choice.
Json WeeklyHolidayScreen::holidayBody() const
{
    Json body = Json::object();
    body["campusId"] = criteria_.campusId ? Json(*criteria_.campusId) : Json(nullptr);
    Json days = Json::array();
    for (const QString& day : days_)
        days.push_back(day.toStdString());
    body["weeklyHolidays"] = days;
    body["applyFrom"] = applyFrom_.toStdString();
    if (applyFrom_ == QLatin1String("ApplyFromDate"))
        body["applyFromDate"] = ymd(applyDate_).toStdString();
    return body;
}

// Needs api_ to be set. The picker's callback empties askedCampus_ first, so choosing the same
// campus again reads its session again instead of stopping at askInfo's comparison.
void WeeklyHolidayScreen::start()
{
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

// Removing first also rules out duplicates. From [Sunday], switching Friday on gives [Sunday,
// Friday]; switching Sunday off and on again gives [Friday, Sunday].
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

void WeeklyHolidayScreen::askInfo()
{
    // An empty askedCampus_ differs from every chosen campus, so the first choice always passes
    // this test.
    if (!api_ || !criteria_.campusId || criteria_.campusId == askedCampus_)
        return;
    // Noted when the read starts, not when it succeeds, so a repeated call without a reset starts
    // no second read.
    askedCampus_ = criteria_.campusId;
    // Another campus's session is not shown while this one's is read.
    editor_->clear();
    session_->parentWidget()->hide();
    runDetached(editor_->load());
}

}  // namespace zorvane
