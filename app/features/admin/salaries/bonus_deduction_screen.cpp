/*
 * Adds one amount under a pay head to an employee's month and shows that month's lines below the
 * form. The constructor builds the form, the empty list area and the editor; start() puts in the
 * employee selector and loads the pay heads. A change of employee or month goes through
 * showMonth(), which writes listed_, where the list's loader finds what to ask for. A save runs
 * through the editor's body, check and send callbacks, and the saved handler then empties the
 * typed fields and reloads the list. Server callbacks hold a QPointer or copies, as the screen may
 * close meanwhile.
 */
#include "features/admin/salaries/bonus_deduction_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

// A line as the month's list shows it: its amount, and its narration where one was typed (a
// line without one is listed under its pay head's name).
Json lineAsListed(const Json& typed)
{
    // The amount goes through the same conversion as in the editor's send step, so the line looked
    // for among the month's lines carries the amount that was sent and not the text that was
    // typed.
    Json line{{"amount", Money::typedOrZero(asText(member(typed, "amount"))).json()}};
    if (!asText(member(typed, "notes")).isEmpty())
        line["notes"] = member(typed, "notes");
    return line;
}
namespace bonus_entry {

constexpr double kMonthWidth = 200;
constexpr double kTypeWidth = 240;
constexpr double kAmountWidth = 200;
constexpr double kNarrationWidth = 300;

}  // namespace bonus_entry
}  // namespace

namespace be = bonus_entry;

BonusDeductionScreen::BonusDeductionScreen(QWidget* parent) : QWidget(parent)
{
    const QDate today = FieldClock::today();
    // The month is held as its first day: opened on 17 March, the screen holds 1 March. hrMonth()
    // makes the month text for the server from this date.
    month_ = QDate(today.year(), today.month(), 1);

    // Both builders must run before the cards and the editor are made. They set save_,
    // headsFailure_, amount_ and the other widget pointers, which have no initial value in the
    // class, and lineForm() reads month_, which is why the date comes first.
    QWidget* formBody = lineForm();
    QWidget* linesBody = monthLines();

    auto* page = new SectionPage(QStringLiteral("Bonus/Deduction"),
                                 {new SectionCard(QStringLiteral("Bonus/Deduction"), formBody, save_),
                                  new SectionCard(QStringLiteral("Salary lines of the month"), linesBody)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // This editor only saves: its options carry no load step, so it gets no body widget, and its
    // sign has no retry action and is hidden.
    editor_ = new RecordEditor(this, nullptr, new LoadSign({}, this), editorOptions());
    editor_->sign()->hide();
    editor_->setSaveButton(save_);
    editor_->needList(headsFailure_);
    // Employee, month and pay head stay as chosen, so another line for the same salary needs only
    // an amount and a narration. Both fields are already empty when startAgain() runs, so the
    // unsaved callback gives empty texts from there on.
    connect(editor_, &RecordEditor::saved, this, [this] {
        amount_->setText(QString());
        narration_->setText(QString());
        editor_->startAgain();
        // The list exists only after showMonth() has run with an employee.
        if (list_->grid())
            runDetached(list_->reload());
    });
}

// Builds the form and sets the widget members that the editor's callbacks read later. The box for
// the employee selector stays empty until start() fills it through selectorHolder_.
QWidget* BonusDeductionScreen::lineForm()
{
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    // The selector needs the shell's API: it is put here once the screen is shown.
    auto* selectorBox = new QWidget;
    selectorHolder_ = new QVBoxLayout(selectorBox);
    selectorHolder_->setContentsMargins(0, 0, 0, 0);
    form->addWidget(selectorBox, FormSpan::Full);
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, be::kMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate month) {
        month_ = month;
        // The choice is handed back to the field, so that what it shows and what month_ holds are
        // the same date before the lines load.
        monthField_->setValue(month_);
        showMonth();
    });
    form->addWidget(monthField_);
    typeDrop_ = new PickDropdown(QStringLiteral("Type"), be::kTypeWidth);
    typeDrop_->setObjectName(QStringLiteral("payHeadId"));
    connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) { payHeadId_ = id; });
    form->addWidget(typeDrop_);
    // Without the pay heads no line can say what it is: the save waits for them.
    headsFailure_ = new ChoiceFailure;
    headsFailure_->setObjectName(QStringLiteral("payHeadsError"));
    form->addWidget(headsFailure_, FormSpan::Full);
    amount_ = new AppTextField(QStringLiteral("Amount"));
    amount_->setObjectName(QStringLiteral("amount"));
    amount_->setKeyboardKind(KeyboardKind::Number);
    form->addWidget(new FieldBox(be::kAmountWidth, amount_));
    narration_ = new AppTextField(QStringLiteral("Narration"));
    narration_->setObjectName(QStringLiteral("notes"));
    form->addWidget(new FieldBox(be::kNarrationWidth, narration_));
    formError_ = new QLabel;
    formError_->setObjectName(QStringLiteral("formError"));
    // Left to itself a QLabel guesses the format, and a message holding tags would be rendered as
    // markup; plain text shows it as written.
    formError_->setTextFormat(Qt::PlainText);
    formError_->setWordWrap(true);
    setTextColor(formError_, ColorRole::DangerFg);
    formError_->hide();
    form->addWidget(formError_, FormSpan::Full);
    // The button is not added to this form: the constructor passes it to the section card and to
    // the editor.
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    return formBody;
}

// Makes the prompt and an empty holder. showMonth() hides the prompt and puts the list into the
// holder once there is an employee.
QWidget* BonusDeductionScreen::monthLines()
{
    auto* linesBody = new QWidget;
    auto* linesColumn = new QVBoxLayout(linesBody);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(QStringLiteral("Choose an employee and a month."));
    prompt_->setTextFormat(Qt::PlainText);
    linesColumn->addWidget(prompt_);
    listHolder_ = new QWidget;
    linesColumn->addWidget(listHolder_);
    return linesBody;
}

// Gathers what the editor needs to check a line, send it, and look for it among the month's lines
// when the answer is lost. The callbacks run long after this method returns, so they read the
// widgets at that time, and those that talk to the server capture copies or a guarded pointer.
RecordEditorOptions BonusDeductionScreen::editorOptions()
{
    // A typed amount or narration is work the user would lose by leaving; the choice of
    // employee, month and pay head is not, and goes with the save as it stands then.
    const QPointer<BonusDeductionScreen> self(this);
    RecordEditorOptions options;
    // The amount stays text here so that check and send see what was typed. An employee or pay
    // head not chosen goes as 0, and a refusal naming either key is shown by showErrors() under
    // the form.
    options.body = [this] {
        return Json{{"employeeId", employeeId_.value_or(0)},
                    {"month", hrMonth(month_).toStdString()},
                    {"payHeadId", payHeadId_.value_or(0)},
                    {"amount", amount_->text().trimmed().toStdString()},
                    {"notes", narration_->text().trimmed().toStdString()}};
    };
    options.unsaved = [this] {
        return Json{{"amount", amount_->text().trimmed().toStdString()},
                    {"notes", narration_->text().trimmed().toStdString()}};
    };
    // A typed amount that does not read as a number would be saved as 0.
    options.check = [this] {
        // The refusal is filed under "amount", the key showErrors() looks up for the field's own
        // message; an empty FieldErrors lets the save go on.
        return Money::refused(amount_->text()) ? numberRefusal(QStringLiteral("amount"), amount_->text(), false)
                                                 : FieldErrors{};
    };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    options.send = [self](Json typed) -> QCoro::Task<QString> {
        if (!self)
            throw SaveCancelled();
        // Only this copy gets the converted amount. The screen is not touched after the wait
        // below, so it may close while the request is under way.
        Json body = typed;
        body["amount"] = Money::typedOrZero(asText(member(typed, "amount"))).json();
        AdminApi api = apiIn(self->api_);
        co_await api.hr().addBonus(body);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Line added.");
    // The saved handler in the constructor reloads the month's list itself, and there is no record
    // to load back into the form.
    options.reloadAfterSave = false;
    // A line stands among the lines of its employee's month, as the list shows it; an equal
    // line may stand there already, so those are counted before it goes.
    options.notSavedMessage = QStringLiteral("The line was not added. Save again when ready.");
    const PageApi api = api_;
    // Asks for the employee and month that were sent, not those chosen since. It captures the API
    // and not the screen, so the check does not depend on the screen still being open.
    options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.hr().bonusLines(asInt(member(sent, "employeeId")), asText(member(sent, "month")));
    };
    options.readBack.records = [](const Json& sent) { return JsonRows{lineAsListed(sent)}; };
    options.readBack.repeats = true;
    // The handle is given and not the list, which does not exist yet when the constructor calls
    // this method.
    options.readBack.shows = list_;
    return options;
}

// Does the part that has to wait for the API: makes the selector from it, with the choices held so
// far, and starts loading the pay heads.
void BonusDeductionScreen::start()
{
    if (api_) {
        selector_ = new EmployeeSelector(*api_, campusId_, employeeId_);
        connect(selector_, &EmployeeSelector::changed, this,
                [this](std::optional<qint64> campusId, std::optional<qint64> employeeId) {
                    // Both choices are stored and handed back to the selector before showMonth()
                    // reads them. An empty employee is possible, and showMonth() then leaves
                    // everything as it was.
                    campusId_ = campusId;
                    employeeId_ = employeeId;
                    selector_->setChoice(campusId_, employeeId_);
                    showMonth();
                });
        selectorHolder_->addWidget(selector_);
    }
    runDetached(loadPayHeads());
}

// Loads the pay heads through headsFailure_, which takes the read step and the opening words of
// its failure message. The read has two halves: the request, and a returned function that puts the
// answer into the dropdown.
QCoro::Task<void> BonusDeductionScreen::loadPayHeads()
{
    const QPointer<BonusDeductionScreen> self(this);
    const PageApi api = api_;
    // Without the pay heads no line can say what it is: the save waits for them.
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.hr().payHeads();
        // The screen may have closed during the request, so self is tested again before a widget
        // is touched.
        co_return [self, rows] {
            if (!self)
                return;
            PickDropdown::Items items;
            for (const Json& row : rows)
                items.append({asInt(member(row, "id")), asText(member(row, "name"))});
            // The first head is chosen at once: heads with ids 4 and 9 set payHeadId_ to 4. An
            // empty list leaves no choice, and the body then carries 0. The items go in before the
            // value so that the value has an item to match.
            self->payHeadId_ = items.isEmpty() ? std::nullopt : std::optional<qint64>(items.first().first);
            self->typeDrop_->setItems(items);
            self->typeDrop_->setValue(self->payHeadId_);
        };
    };
    const QString prefix = QStringLiteral("The pay heads could not be loaded. ");
    co_await headsFailure_->load(read, prefix);
}

// Points the list at the chosen employee and month. Without an employee it changes nothing, so
// listed_ and whatever is on screen stay.
void BonusDeductionScreen::showMonth()
{
    if (!employeeId_)
        return;
    // listed_ has to be written before the list is made or shown again, since the loader reads it
    // when it runs and not when it is created.
    listed_->employee = *employeeId_;
    listed_->month = hrMonth(month_);
    prompt_->hide();
    const auto make = [&]() {
        RecordList::Options options;
        options.headers = {QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Type"),
                           QStringLiteral("Amount")};
        const PageApi api = api_;
        const std::shared_ptr<Listed> listed = listed_;
        // The loader shares listed_ instead of capturing today's choice, so one list serves later
        // choices and a reload asks for the latest. Holding the shared pointer also keeps the
        // values alive without the screen.
        options.loader = RecordList::wholeList([api, listed]() -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            // Both values are copied before the wait, so a choice made during the request cannot
            // mix one employee with another's month.
            const qint64 employee = listed->employee;
            const QString month = listed->month;
            co_return co_await local.hr().bonusLines(employee, month);
        });
        // The type number decides the wording: 0 or less reads as a deduction, 1 or more as an
        // addition.
        options.rowBuilder = [](const Json& line, int i) -> std::vector<TableCell> {
            return {serial(i), asText(member(line, "notes")),
                    asInt(member(line, "type")) < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition"),
                    moneyText(member(line, "amount"))};
        };
        return options;
    };
    showOwnListFor(listHolder_, list_, make, QStringLiteral("lines"));
}

std::optional<JsonRows> BonusDeductionScreen::lines() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

GridTable* BonusDeductionScreen::table() const
{
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

// The amount's refusal goes to its own field; employee, month and pay head share the label under
// the form, which shows one message. With refusals for both month and pay head, only the month's
// appears, as it comes first in the loop. Empty errors clear both places.
void BonusDeductionScreen::showErrors(const FieldErrors& errors)
{
    const QString amount = fieldErrorFor(errors, QStringLiteral("amount"));
    amount_->setErrorText(amount.isEmpty() ? std::nullopt : std::optional<QString>(amount));
    QString first;
    for (const char* key : {"employeeId", "month", "payHeadId"}) {
        first = fieldErrorFor(errors, QString::fromLatin1(key));
        if (!first.isEmpty())
            break;
    }
    formError_->setText(first);
    formError_->setVisible(!first.isEmpty());
}

}  // namespace zorvane
