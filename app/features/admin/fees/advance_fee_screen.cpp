/*
 * Books fee months ahead for one student and lists that student's slips. A lookup clears the
 * previous student's state in readStudent(), the searched sheet fetches the card and the open
 * months, and take() puts them on screen. Each month switched on or off starts computeTotal(), and
 * showTotal() allows or blocks Save by its outcome. After a save, the chosen months are cleared
 * and the sheet is read again. The show functions draw from the members, so change the members
 * first and then call them.
 */
#include "features/admin/fees/advance_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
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

// Plain text, so a name or message that contains markup is shown as it is written.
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

// The order matters: the sheet is made after the form's other parts because its editor options
// read them, and the first drawing comes last because showTotal() reaches the sheet's editor.
AdvanceFeeScreen::AdvanceFeeScreen(QWidget* parent)
    : QWidget(parent), listed_(std::make_shared<QString>()),
      year_(FieldClock::today().year()), due_(FieldClock::today()), list_(std::make_shared<RecordListHandle>())
{
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(entryRow());
    formColumn->addWidget(totalFailureRow());
    addStudentLines(formColumn);
    QWidget* monthsArea = monthChoices();
    // The months belong between their title and the error lines, but the sheet that wraps them is
    // made later. Its place is noted here and filled by insertWidget below.
    const int sheetAt = formColumn->count();
    addMonthErrorsAndExtras(formColumn);

    auto* save = filledSaveButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("save"));

    auto* page = new SectionPage(QStringLiteral("Advance Fee"),
                                 {new SectionCard(QStringLiteral("Individual Fee Entry"), form, save),
                                  new SectionCard(QStringLiteral("Monthly Fee Entry List"), slipListBody())});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    sheet_ = new SearchedRecord(monthsArea, sheetOptions(editorOptions()));
    sheet_->setObjectName(QStringLiteral("monthsSheet"));
    formColumn->insertWidget(sheetAt, sheet_);
    // The button stands in the card, outside the sheet, so the editor has to be told which one it
    // is.
    sheet_->editor()->setSaveButton(save);
    // The new slips show under the student they were booked for; the months booked are no
    // longer chosen.
    connect(sheet_, &SearchedRecord::changed, this, [this] {
        // Cleared before the reload, so that take() finds no earlier choice to carry over.
        chosen_.clear();
        runDetached(sheet_->reload());
    });
    showStudent();
    showMonths();
    showTotal();
}

QWidget* AdvanceFeeScreen::entryRow()
{
    auto* top = new QWidget;
    auto* flow = new FlowLayout(top, af::kRowGap, af::kRowGap);
    reg_ = new AppTextField(QStringLiteral("Reg No"));
    reg_->setObjectName(QStringLiteral("regNo"));
    connect(reg_, &AppTextField::submitted, this, [this] { lookup(reg_->text().trimmed()); });
    flow->addWidget(new FieldBox(af::kRegWidth, reg_));
    yearDrop_ = new PickDropdown(QStringLiteral("Select year *"), af::kYearWidth);
    yearDrop_->setObjectName(QStringLiteral("year"));
    PickDropdown::Items years;
    // Six entries, this year and the five after it: a screen opened in 2024 offers 2024 to 2029.
    for (int year = year_; year <= year_ + af::kYearsAhead; ++year)
        years.append({year, QString::number(year)});
    yearDrop_->setItems(years);
    yearDrop_->setValue(year_);
    connect(yearDrop_, &PickDropdown::changed, this, [this](qint64 year) {
        // year_ changes only when the user agrees, so this is the year to show again if the change
        // is refused.
        const int before = year_;
        // Another year replaces the months chosen: asked first; kept, the year before shows.
        changeAfterAsking(
            this,
            [this, year] {
                year_ = int(year);
                yearDrop_->setValue(year_);
                readStudent(reg_->text().trimmed());
            },
            [this, before] { yearDrop_->setValue(before); });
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
    return top;
}

// Made hidden; showTotal() shows it while totalFailureText_ is set.
QWidget* AdvanceFeeScreen::totalFailureRow()
{
    // A total that could not be fetched: why, and a way to ask again. No save goes out meanwhile.
    totalFailure_ = new QWidget;
    auto* failureRow = new QHBoxLayout(totalFailure_);
    failureRow->setContentsMargins(0, 0, 0, 0);
    totalError_ = dangerText(totalFailure_);
    totalError_->setObjectName(QStringLiteral("totalError"));
    // The label itself stays shown for good, and only the row around it is switched on and off.
    totalError_->show();
    failureRow->addWidget(totalError_, 1);
    auto* again = actionButton(QStringLiteral("Try again"), QStringLiteral("refresh"), ButtonKind::Text, totalFailure_);
    again->setObjectName(QStringLiteral("totalAgain"));
    // Asks for the months chosen at the time of the click, not for those of the request that
    // failed.
    connect(again, &QPushButton::clicked, this, [this] { runDetached(computeTotal()); });
    failureRow->addWidget(again);
    totalFailure_->hide();
    return totalFailure_;
}

void AdvanceFeeScreen::addStudentLines(QVBoxLayout* formColumn)
{
    studentLine_ = af::plainLabel();
    studentLine_->setObjectName(QStringLiteral("student"));
    kit::setText(studentLine_, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    formColumn->addWidget(studentLine_);
    formColumn->addSpacing(af::kGap);
    QLabel* monthsTitle = af::plainLabel(QStringLiteral("Select Month *"));
    kit::setText(monthsTitle, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    formColumn->addWidget(monthsTitle);
}

QWidget* AdvanceFeeScreen::monthChoices()
{
    // The student's open months: the searched record's prompt until a lookup, its loading sign
    // and what failed with "Try again" in their place.
    auto* monthsArea = new QWidget;
    auto* monthsColumn = new QVBoxLayout(monthsArea);
    monthsColumn->setContentsMargins(0, 0, 0, 0);
    // A holder that stays for the life of the screen; showMonths() replaces the row of chips
    // inside it.
    chips_ = new QWidget;
    chipsColumn_ = new QVBoxLayout(chips_);
    chipsColumn_->setContentsMargins(0, 0, 0, 0);
    monthsColumn->addWidget(chips_);
    noMonths_ = af::mutedLabel(QStringLiteral("Enter a registration number."));
    monthsColumn->addWidget(noMonths_);
    return monthsArea;
}

void AdvanceFeeScreen::addMonthErrorsAndExtras(QVBoxLayout* formColumn)
{
    // The two lines are tied to "months" and "dueDate", the names these values have in the
    // request, so a refusal naming either lands on its own line.
    monthsError_ = fieldError({}, QStringLiteral("months"));
    dueError_ = fieldError({}, QStringLiteral("dueDate"));
    formColumn->addWidget(monthsError_);
    formColumn->addWidget(dueError_);
    formColumn->addSpacing(af::kGap);
    extras_ = new SlipExtras;
    formColumn->addWidget(extras_);
}

QWidget* AdvanceFeeScreen::slipListBody()
{
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // Stands in for the slips until a student is on screen; showStudent() shows either this or the
    // list holder.
    prompt_ = af::mutedLabel(QStringLiteral("Enter a registration number."));
    listColumn->addWidget(prompt_);
    listHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(listHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(listHolder_);
    return listBody;
}

// Describes what counts as typed work, how it is sent, and how to find out after a lost answer
// whether it was stored.
RecordEditorOptions AdvanceFeeScreen::editorOptions()
{
    // The months chosen, the fees and the choices are the typed work; the student and the year
    // are those looked up, and the due date goes with them as it stands when Save is pressed.
    RecordEditorOptions options;
    options.body = [this] {
        Json months = Json::array();
        for (qint64 id : chosen_)  // a std::set runs in ascending order
            months.push_back(id);
        Json body = Json::object();
        // The student looked up, which may differ from what now stands in the field.
        body["regNo"] = saveRegNo().toStdString();
        body["year"] = year_;
        body["months"] = months;
        extras_->addTo(body);
        return body;
    };
    options.check = [this] { return extras_->refusal(); };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    const PageApi api = api_;
    const QPointer<AdvanceFeeScreen> self(this);
    // Student, year and months come from the typed work handed in, so they are the ones the editor
    // saw. The due date and the extras are read from the screen at the moment of sending.
    options.send = [api, self](Json typed) -> QCoro::Task<QString> {
        Json body = Json::object();
        body["regNo"] = member(typed, "regNo");
        body["year"] = member(typed, "year");
        body["months"] = member(typed, "months");
        if (self) {
            body["dueDate"] = ymd(self->due_).toStdString();
            self->extras_->addTo(body);
        }
        AdminApi local = apiIn(api);
        co_await local.feeSetup().advanceFee(body);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Information added to database successfully.");
    // The screen reloads by itself in its handler of `changed`, once the chosen months are
    // cleared.
    options.reloadAfterSave = false;
    // A month booked ahead is no longer offered: the student's months of the year, read before
    // the save and again after a lost answer, show each month sent booked or not.
    options.notSavedMessage = QStringLiteral("The months were not booked. Save again when ready.");
    // The server names only the months still open, so the booked ones are found by elimination. If
    // 5 and 6 are offered, those two rows say false and the other ten say true.
    options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        const JsonRows offered =
            co_await local.feeSetup().advanceMonths(asText(member(sent, "regNo")), int(asInt(member(sent, "year"))));
        QSet<qint64> open;
        for (const Json& row : offered)
            open.insert(asInt(member(row, "id")));
        JsonRows months;
        for (qint64 month = 1; month <= 12; ++month)
            months.push_back(Json{{"month", month}, {"booked", !open.contains(month)}});
        co_return months;
    };
    // The rows expected if the save went through: for months 5 and 6 sent, both with "booked"
    // true, in the same shape as the rows read above so that the two can be compared.
    options.readBack.records = [](const Json& sent) {
        JsonRows records;
        for (const Json& month : member(sent, "months"))
            records.push_back(Json{{"month", asInt(month)}, {"booked", true}});
        return records;
    };
    // Both sides carry "month", which pairs an expected row with the one read.
    options.readBack.setsBy = {QStringLiteral("month")};
    return options;
}

// Wraps the editor's options in a sheet that first searches for the student.
SearchedRecord::Options AdvanceFeeScreen::sheetOptions(RecordEditorOptions options)
{
    const PageApi api = api_;
    const QPointer<AdvanceFeeScreen> self(this);
    SearchedRecord::Options sheet;
    sheet.beforeSearch = QStringLiteral("Enter a registration number.");
    sheet.read = [api, self](Json criteria) -> QCoro::Task<std::function<void()>> {
        const QString reg = asText(member(criteria, "regNo"));
        const int year = int(asInt(member(criteria, "year")));
        AdminApi local = apiIn(api);
        FeeSetupApi fees = local.feeSetup();
        // Card and months are both fetched before anything is shown, so a failure of either leaves
        // no half-filled student.
        const Json card = co_await fees.studentCard(reg);
        const JsonRows months = co_await fees.advanceMonths(reg, year);
        // Hands back a function and does not touch the screen itself; the members change only when
        // it runs, and only if the screen still exists.
        co_return [self, reg, card, months] {
            if (self)
                self->take(reg, card, months);
        };
    };
    // The criteria are ignored, since the body already names the student and the year. The lambda
    // copies the options, so it has to be set before they are moved into `editing` below.
    sheet.send = [options](Json, Json body) -> QCoro::Task<QString> {
        // A copy in the coroutine's own frame keeps the function alive while its task is awaited.
        const auto send = options.send;
        co_return co_await send(body);
    };
    sheet.editing = std::move(options);
    return sheet;
}

bool AdvanceFeeScreen::isBusy() const { return sheet_->editor()->isBusy(); }

// A list hidden by showStudent() counts as no slips. isVisibleTo asks about the widgets between
// list and screen, so the answer holds even while the screen itself is not shown.
std::optional<JsonRows> AdvanceFeeScreen::slips() const
{
    const RecordList* list = list_->grid();
    return list && list->isVisibleTo(this) ? list->rows() : std::nullopt;
}

void AdvanceFeeScreen::start()
{
    if (api_) {
        extras_->start(*api_, sheet_->editor());
    }
}

// Once a lookup has been answered, its student is used even if the field has been edited since;
// the typed text serves only before that.
QString AdvanceFeeScreen::saveRegNo() const { return lookedUp_.value_or(reg_->text().trimmed()); }

// Does nothing for an empty number or while a save is under way, so the student cannot change
// beneath a running save.
void AdvanceFeeScreen::lookup(const QString& reg)
{
    if (reg.isEmpty() || sheet_->editor()->isBusy())
        return;
    // The next student replaces the months chosen for this one: asked first; kept, the field
    // shows the student whose months are on screen again.
    const std::optional<QString> shown = lookedUp_;
    changeAfterAsking(
        this, [this, reg] { readStudent(reg); },
        [this, shown] {
            // Before the first answered lookup there is no number to go back to, and the typed
            // text stays.
            if (shown)
                reg_->setText(*shown);
        });
}

// Empties the screen and starts the search. lookedUp_ keeps its value, because take() compares the
// next answer with it. The guard is repeated because the year drop-down comes here without passing
// through lookup().
void AdvanceFeeScreen::readStudent(const QString& reg)
{
    if (reg.isEmpty() || sheet_->editor()->isBusy())
        return;
    // The months chosen belong to the student and year before: none stays for this lookup.
    student_.reset();
    months_.clear();
    chosen_.clear();
    total_ = Money();
    totalFailureText_.reset();
    // Makes any total still under way outdated, so the previous student's amount cannot appear
    // later.
    totals_.invalidate();
    showStudent();
    showMonths();
    showTotal();
    sheet_->search(Json{{"regNo", reg.toStdString()}, {"year", year_}}, false);
}

// Puts an answered lookup on screen. It runs after a search and after a reload of the same
// student; only the reload can still find chosen months, since readStudent() clears them.
void AdvanceFeeScreen::take(const QString& reg, const Json& card, const JsonRows& months)
{
    // Read again for the same student (after a save whose answer was lost), the months chosen
    // stay where they are still open; a booked month is gone from them.
    std::set<qint64> kept;
    // With 3 and 4 chosen and 4 and 5 offered now, only 4 is kept.
    if (lookedUp_ == reg)
        for (const Json& month : months)
            if (chosen_.count(asInt(member(month, "id"))))
                kept.insert(asInt(member(month, "id")));
    student_ = card;
    lookedUp_ = reg;
    months_ = months;
    chosen_.clear();
    total_ = Money();
    totalFailureText_.reset();
    totals_.invalidate();
    // The slips of the student looked up, never of the one before.
    *listed_ = reg;
    // The loader reads the number through the shared string, so a list left from an earlier
    // student loads the present one, and a load under way needs nothing from the screen.
    const PageApi shared = api_;
    const auto listed = listed_;
    showSlipList(this, api_, listHolder_, list_, [shared, listed]() -> QCoro::Task<JsonRows> {
        const QString asked = *listed;
        AdminApi local = apiIn(shared);
        co_return co_await local.feeSetup().studentSlips(asked);
    });
    showStudent();
    showMonths();
    showTotal();
    if (kept.empty())
        return;
    // Laid over once the editor has taken the months as read, so that they count as chosen
    // and not yet saved.
    const QPointer<AdvanceFeeScreen> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, kept] {
            if (!self)
                return;
            self->chosen_ = kept;
            self->showMonths();
            // The total was reset above, so it has to be asked for again for the months put back.
            runDetached(self->computeTotal());
        },
        Qt::QueuedConnection);
}

void AdvanceFeeScreen::toggleMonth(qint64 id, bool on)
{
    if (on)
        chosen_.insert(id);
    else
        chosen_.erase(id);
    runDetached(computeTotal());
}

// Fetches the amount for the current choice. Overlapping calls are expected when several months
// are switched quickly, and only the latest one may write its result.
QCoro::Task<void> AdvanceFeeScreen::computeTotal()
{
    // Taken before the check for an empty choice, so that switching off the last month also
    // outdates a request still on its way.
    const auto ticket = totals_.next();
    if (chosen_.empty() || !student_ || !lookedUp_) {
        total_ = Money();
        totalFailureText_.reset();
        showTotal();
        co_return;
    }
    const QString reg = *lookedUp_;
    // The server is told how many months are chosen, not which ones.
    const int count = int(chosen_.size());
    QPointer<AdvanceFeeScreen> self(this);
    const PageApi api = api_;
    Money amount;
    std::optional<QString> failure;
    try {
        AdminApi local = apiIn(api);
        amount = co_await local.feeSetup().advanceAmount(reg, count);
    } catch (const std::exception& e) {
        // The task runs detached, with no caller to catch the error, so the failure is kept as
        // text and shown with "Try again".
        failure = failureText(e);
    }
    // An earlier count's answer arriving late must not stand for the months chosen now.
    if (!self || !totals_.isLatest(ticket))
        co_return;
    // A total that failed is not known: the old figure would ask the cashier for the wrong
    // amount.
    totalFailureText_ = failure;
    total_ = failure ? Money() : amount;
    showTotal();
}

void AdvanceFeeScreen::showStudent()
{
    studentLine_->setVisible(student_.has_value());
    if (student_)
        studentLine_->setText(asText(member(*student_, "name")) + QStringLiteral(" - ") +
                              asText(member(*student_, "className")) + QStringLiteral(" ") +
                              asText(member(*student_, "sectionName")));
    // A failed lookup leaves no slips of another student to delete.
    prompt_->setVisible(!student_);
    listHolder_->setVisible(student_.has_value());
}

void AdvanceFeeScreen::showMonths()
{
    // takeAt hands the layout item over, so it is deleted here. Its widget goes by deleteLater,
    // which lets events still pending for a chip finish first.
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
        // Set before the signal is connected, so drawing the chosen months does not call
        // toggleMonth() and start a request for each.
        chip->setChecked(chosen_.count(id) > 0);
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) { toggleMonth(id, on); });
        flow->addWidget(chip);
    }
    chipsColumn_->addWidget(row);
}

// Text, failure row and Save all follow totalFailureText_, so they cannot disagree: while a
// failure stands, the amount reads "not known" and Save is off.
void AdvanceFeeScreen::showTotal()
{
    totalBox_->setText(QStringLiteral("Total Amount: ") +
                       (totalFailureText_ ? QStringLiteral("not known") : total_.text()));
    totalError_->setText(totalFailureText_ ? QStringLiteral("The total could not be fetched. ") + *totalFailureText_
                                           : QString());
    totalFailure_->setVisible(totalFailureText_.has_value());
    sheet_->editor()->setCanSave(!totalFailureText_);
}

// Each part receives the whole set and picks out its own fields. Parts without an error are called
// as well, which gives them the chance to clear an old one.
void AdvanceFeeScreen::showErrors(const FieldErrors& errors)
{
    showErrorOf(reg_, errors, QStringLiteral("regNo"));
    monthsError_->setErrors(errors);
    dueError_->setErrors(errors);
    extras_->showErrors(errors);
}

}  // namespace zorvane
