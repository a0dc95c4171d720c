/*
 * Records a staff member's time out or time in from a card showing whether they are out now.
 * Control runs one way: the picker reports a campus, loadStaff() fills the drop-down, pick()
 * stores the choice and starts the editor's load, and that load sets values_ and calls showCard().
 * chosen_ says whose card is wanted, while values_ holds the card that has arrived and is empty in
 * between. Saving goes through the same editor, which can read the card again to tell whether a
 * save with a lost answer was booked.
 */
#include "features/admin/attendance/staff_short_leave_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kShortLeaveStaffWidth = 280;

// Server text is shown literally, never as markup, and wraps so that a long address stays
// readable.
QLabel* shortLeaveText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// buildCard() creates editor_, which pick() uses without a check, so it has to be called before
// any staff member can be chosen. The picker comes later, in start(), because it needs the API.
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
    staffFailure_ = new ChoiceFailure;
    staffFailure_->setObjectName(QStringLiteral("staffError"));
    grid->addWidget(staffFailure_, FormSpan::Full);
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form));

    auto* cardBox = new QWidget;
    cardHolder_ = new QVBoxLayout(cardBox);
    cardHolder_->setContentsMargins(0, 0, 0, 0);
    page->addChild(cardBox);
    buildCard();
}

void StaffShortLeaveScreen::start()
{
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

QLabel* StaffShortLeaveScreen::errorLabel() const { return staffFailure_->messageLabel(); }

// Does nothing without an API or a campus, or when the campus is the one asked for last. Only that
// last one is remembered: a repeated report of campus 3 asks nothing, but going 3, 5, 3 asks three
// times.
void StaffShortLeaveScreen::loadStaff()
{
    if (!api_ || !criteria_.campusId || criteria_.campusId == requestedCampus_)
        return;
    // Recorded before the answer, so that each campus is asked once.
    requestedCampus_ = criteria_.campusId;
    const qint64 campus = *criteria_.campusId;
    const QPointer<StaffShortLeaveScreen> self(this);
    const AdminApi api = *api_;
    // A failure keeps the entries before it.
    const ChoiceFailure::Read read = [self, api, campus]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = api;
        const JsonRows staff = co_await local.attendance().shortLeaveStaff(campus);
        co_return [self, staff] {
            if (!self)
                return;
            PickDropdown::Items items;
            for (const Json& person : staff)
                items.append({asInt(member(person, "id")), asText(member(person, "name"))});
            self->staffDrop_->setItems(items);
            // The earlier choice came from the previous list, so it is dropped with its card once
            // the new entries are in.
            self->pick(std::nullopt);
        };
    };
    const QString prefix;
    // The load yields a bool nobody needs here; the empty continuation turns it into a task
    // without a result that can run detached.
    runDetached(staffFailure_->load(read, prefix).then([](bool) {}));
}

// The order matters. chosen_ is set first because the editor's load reads it. values_ is emptied
// before loading, so card() and saveButton() return null until the new card arrives and nobody
// sees the previous person's state under the new name. With no staff member it stops once the
// editor is cleared.
void StaffShortLeaveScreen::pick(std::optional<qint64> staffId)
{
    chosen_ = staffId;
    staffDrop_->setValue(staffId);
    values_.reset();
    editor_->clear();
    if (staffId)
        runDetached(editor_->load());
}

void StaffShortLeaveScreen::buildCard()
{
    // Built once and filled for each staff member, so that a save held on it keeps its
    // "Reload and check" while another card is shown.
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    // Four labels for the four lines of showCard(), which fills them by index; both loops and the
    // size of lines_ must change together.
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
    card_ = new SectionCard(QString(), body, save_);
    // The sign is made before the editor it loads through. That works because the callback reads
    // editor_ only when it is called.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    cardHolder_->addWidget(sign);
    cardHolder_->addWidget(card_);

    const QPointer<StaffShortLeaveScreen> self(this);
    // The card of the staff member chosen; nothing on it is typed, and the server decides
    // whether a save records the time out or the time in.
    RecordEditorOptions options;
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 staffId = self ? self->chosen_.value_or(0) : 0;
        const Json card = co_await apiIn(api).attendance().shortLeaveCard(staffId);
        co_return [self, card] {
            if (!self)
                return;
            // Stored before showCard(), which draws from values_ and returns at once when it is
            // empty.
            self->values_ = card;
            self->showCard();
        };
    };
    // The card as shown: nothing on it is typed, and the save turns "outToday" over.
    options.body = [self] {
        const bool out = self && self->values_ && member(*self->values_, "outToday") == Json(true);
        return Json{{"staffId", self ? self->chosen_.value_or(0) : 0}, {"outToday", out}};
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        // The id comes from the body, not from chosen_, so the save stays with the person it was
        // made for even if another is picked meanwhile. The read-back below does the same.
        const qint64 staffId = asInt(member(body, "staffId"));
        const Json reply = co_await apiIn(api).attendance().saveShortLeave(staffId);
        co_return asText(member(reply, "message"));
    };
    // The staff member's card, read before the save and again after a lost answer, shows it:
    // once booked it reads turned over from what it was.
    options.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 staffId = asInt(member(sent, "staffId"));
        const Json card = co_await apiIn(api).attendance().shortLeaveCard(staffId);
        // Reduced to the same two fields as the expected record below, so that the two can be
        // compared.
        co_return JsonRows{Json{{"staffId", staffId}, {"outToday", member(card, "outToday") == Json(true)}}};
    };
    // What the card should say once the save is booked: the same person with "outToday" reversed.
    // For a body with staffId 7 and false, the expected record is 7 and true; a card that still
    // reads false does not match it.
    options.readBack.records = [](const Json& sent) {
        return JsonRows{Json{{"staffId", member(sent, "staffId")}, {"outToday", member(sent, "outToday") != Json(true)}}};
    };
    options.readBack.setsBy = {QStringLiteral("staffId")};
    editor_ = new RecordEditor(this, card_, sign, std::move(options));
    editor_->setSaveButton(save_);
    // Starts with no record, the state pick() also leaves when nobody is chosen.
    editor_->clear();
}

// Fills the existing widgets from values_ and creates none, so it can run for each person in turn.
// Every text that depends on the person or on "outToday" has to be set here each time, or the
// previous card's would remain.
void StaffShortLeaveScreen::showCard()
{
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
    // The button names the step that follows from the card last read; the request itself carries
    // only the staff id.
    save_->setText(out ? QStringLiteral("Save (time in)") : QStringLiteral("Save (time out)"));
    // An accessible name set explicitly takes precedence over the button's text, so it must follow
    // each change or a screen reader would announce the wrong step.
    save_->setAccessibleName(save_->text());
    card_->titleLabel()->setText(asText(member(values, "name")));
}

}  // namespace zorvane
