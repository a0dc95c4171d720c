/*
 * Generates the monthly fee slips of a campus and class and lists the slips of that month. The
 * criteria live in the screen, the message, charge and overwrite choices in SlipExtras, and the
 * optional fees in OptionalFeeGrid, which reports its entries upwards after each edit; Save joins
 * them all into one request. Picking a month, campus or class rewrites the shared listed criteria
 * and shows the list for them. The picker and the fee grid are made in start(), once the API is
 * there. When the outcome of a save is unknown, the recheck compares the slips known before the
 * request with those found after it.
 */
#include "features/admin/fees/fee_slip_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/typed_cells.h"
#include "shared/admin_ui/status_lines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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

// ---- OptionalFeeGrid ----------------------------------------------------------------------------

OptionalFeeGrid::OptionalFeeGrid(AdminApi api, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), onChanged_(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // "Try again" on the failure line runs the same load() as the constructor does.
    failure_ = new ChoiceFailure([this] { runDetached(load()); });
    failure_->setObjectName(QStringLiteral("optionalFeesError"));
    column->addWidget(failure_);
    table_ = new GridTable({QStringLiteral("Select"), QStringLiteral("Name"), QStringLiteral("Amount")},
                           QStringLiteral("No record found."));
    column->addWidget(table_);
    // Stays hidden until load() has either fees or a failure to show.
    setVisible(false);
    runDetached(load());
}

// Reads the optional fees through the failure line. The inner read does the network part and
// returns a function that puts the result on screen, so a failed read leaves fees_ and the table
// untouched. The grid may be destroyed while the reply is on its way, hence the QPointer check
// after each await and inside the returned function.
QCoro::Task<void> OptionalFeeGrid::load()
{
    const QPointer<OptionalFeeGrid> self(this);
    const AdminApi api = api_;
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = api;
        const JsonRows rows = co_await local.feeSetup().optionalFees();
        // The fees as the grid keeps them, shared with the answer's show rather than copied.
        QList<Fee> fees;
        fees.reserve(qsizetype(rows.size()));
        for (const Json& row : rows)
            fees.append(Fee{asInt(member(row, "id")), asText(member(row, "typeName"))});
        co_return [self, fees] {
            if (!self)
                return;
            self->fees_ = fees;
            // An earlier failure may have hidden the table, so a successful retry has to show it
            // again.
            self->table_->show();
            self->rebuild();
        };
    };
    // Shown while the line says what failed, or while there are fees to choose.
    const auto showLine = [self] {
        // No failure and no fees hides the whole grid, so a school without optional fees sees no
        // empty table.
        if (self)
            self->setVisible(self->failure_->failed() || !self->fees_.isEmpty());
    };
    const QString prefix = QStringLiteral("The optional fees could not be loaded. ");
    const bool shown = co_await failure_->load(read, prefix);
    if (!self)
        co_return;
    // Leaves only the failure line visible. A load that showed nothing but did not fail keeps the
    // table as it was.
    if (!shown && failure_->failed())
        table_->hide();
    showLine();
}

void OptionalFeeGrid::rebuild()
{
    // A fee's cells are made when its row is shown: a school of thousands of fee types is
    // laid out in the time of the rows in sight.
    const QPointer<OptionalFeeGrid> self(this);
    // The row source is called later, as rows come into view, so it looks up fees_ by position
    // each time and gives an empty row when the position no longer exists.
    table_->setRowSource(int(fees_.size()), [self](int index) -> GridTable::Row {
        if (!self || index < 0 || index >= self->fees_.size())
            return {};
        return {self->selectCell(index), self->fees_[index].name, self->amountCell(index)};
    });
}

// The tick is stored in fees_ first, then the cell is rebuilt from it and the new entries are
// reported. Cells hold no state of their own: a row that is built again later shows whatever fees_
// says.
TableCell OptionalFeeGrid::selectCell(int index)
{
    const QPointer<OptionalFeeGrid> self(this);
    return TableCell::tick(fees_[index].selected, QStringLiteral("Select ") + fees_[index].name, [self, index](bool on) {
        if (!self || index >= self->fees_.size())
            return;
        self->fees_[index].selected = on;
        self->table_->setCell(index, kSelectColumn, self->selectCell(index));
        self->emitChange();
    });
}

// Builds the amount input from the stored text and error. Typing stores the raw text, so what the
// user wrote survives a rebuild of the cell even when it is not a number.
TableCell OptionalFeeGrid::amountCell(int index)
{
    const Fee& fee = fees_[index];
    const QPointer<OptionalFeeGrid> self(this);
    return typedFigureCell({.text = fee.amount,
                            .name = QStringLiteral("Amount ") + fee.name,
                            .width = int(fee_slip::kAmountWidth),
                            .error = fee.error,
                            .onTyped = [self, index](const QString& text) -> std::optional<QString> {
                                if (!self || index >= self->fees_.size())
                                    return std::nullopt;
                                Fee& typed = self->fees_[index];
                                typed.amount = text;
                                // Typing can only remove an error, not raise one: the message goes
                                // as soon as the text is acceptable, while a new wrong text is
                                // reported by refusal() at the save.
                                if (typed.error && !Money::refused(text))
                                    typed.error.reset();
                                self->table_->setCell(index, kAmountColumn, self->amountCell(index));
                                self->emitChange();
                                // Tells the input which error to show now, the same one the
                                // rebuilt cell carries.
                                return typed.error;
                            }});
}

// Lists every fee, ticked or not, with its tick in "select". With three fees and one ticked, the
// array has three objects, one of them with select true. Keeping them all makes the position in
// the array equal to the row index, which the error keys of refusal() and showErrors() use.
Json OptionalFeeGrid::entries() const
{
    Json list = Json::array();
    for (const Fee& fee : fees_)
        list.push_back(Json{{"id", fee.id}, {"select", fee.selected}, {"amount", Money::typedOrZero(fee.amount).json()}});
    return list;
}

void OptionalFeeGrid::emitChange()
{
    if (onChanged_)
        onChanged_(entries());
}

// Checks the ticked fees only, so a wrong amount in an unticked row does not block the save. The
// key carries the zero-based row: a bad amount in the third row is reported as "fee[2].amount".
FieldErrors OptionalFeeGrid::refusal() const
{
    FieldErrors refused;
    for (int i = 0; i < fees_.size(); ++i)
        if (fees_[i].selected && Money::refused(fees_[i].amount))
            refused.append({QStringLiteral("fee[%1].amount").arg(i), fee_slip::kNotANumber});
    return refused;
}

// Takes the complete set of current errors: a row without a message in it loses its old one.
void OptionalFeeGrid::showErrors(const FieldErrors& errors)
{
    for (int i = 0; i < fees_.size(); ++i) {
        const QString message = fieldErrorFor(errors, QStringLiteral("fee[%1].amount").arg(i));
        const std::optional<QString> error = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
        // Rows whose error is unchanged are skipped, so their inputs are not rebuilt.
        if (error == fees_[i].error)
            continue;
        fees_[i].error = error;
        table_->setCell(i, kAmountColumn, amountCell(i));
    }
}

// ---- The generation's choices ---------------------------------------------------------------------

SlipExtras::SlipExtras(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* gridBox = new QWidget;
    gridHolder_ = new QVBoxLayout(gridBox);
    gridHolder_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(gridBox);
    feeError_ = fieldError({}, QStringLiteral("fee"));
    column->addWidget(feeError_);
    // Each box pairs its label with the body key it is sent under, used as the object name, and
    // with the member it sets.
    const struct {
        const char* label;
        const char* name;
        bool SlipExtras::*flag;
    } boxes[] = {{"Send message", "sendMessage", &SlipExtras::sendMessage_},
                 {"Add SMS Charge", "addSmsCharges", &SlipExtras::smsCharges_},
                 {"Add TransPort Charge", "addTransport", &SlipExtras::transport_}};
    for (const auto& box : boxes) {
        QCheckBox* tile = checkTile(QString::fromLatin1(box.label));
        tile->setObjectName(QString::fromLatin1(box.name));
        // The member pointer is copied for the lambda, because the array that box refers to is
        // gone once the constructor returns.
        auto flag = box.flag;
        connect(tile, &QCheckBox::toggled, this, [this, flag](bool on) { this->*flag = on; });
        column->addWidget(tile);
    }
    auto* overwrite = new QRadioButton(QStringLiteral("Over Write Existing Record"));
    overwrite->setObjectName(QStringLiteral("overWrite"));
    // Ticked before the signal is connected, so this does not write overwrite_; the member's own
    // initial value has to agree with the ticked button.
    overwrite->setChecked(true);
    auto* keep = new QRadioButton(QStringLiteral("Don't Change"));
    keep->setObjectName(QStringLiteral("keep"));
    auto* group = new QButtonGroup(this);
    group->addButton(overwrite);
    group->addButton(keep);
    // Listening to one button is enough: the group is exclusive, so choosing "Don't Change"
    // unticks this one and sends toggled(false).
    connect(overwrite, &QRadioButton::toggled, this, [this](bool on) { overwrite_ = on; });
    column->addWidget(overwrite);
    column->addWidget(keep);
}

// Creates the fee grid once the API is available; a second call does nothing, so the grid and its
// typed amounts are kept. The editor is given the grid's failure line as a list the form needs.
void SlipExtras::start(AdminApi api, RecordEditor* editor)
{
    if (grid_)
        return;
    const QPointer<SlipExtras> self(this);
    // Called on ticks and typed amounts, not when the fees arrive, so until the first edit fee_
    // keeps the value it was created with.
    grid_ = new OptionalFeeGrid(std::move(api), [self](const Json& entries) {
        if (self)
            self->fee_ = entries;
    });
    gridHolder_->addWidget(grid_);
    editor->needList(grid_->failure());
}

// Writes into the caller's object, replacing these five keys if present. Both the editor's body
// and the generation request are filled through here, which keeps the two in step.
void SlipExtras::addTo(Json& body) const
{
    body["overWrite"] = overwrite_;
    body["addTransport"] = transport_;
    body["addSmsCharges"] = smsCharges_;
    body["sendMessage"] = sendMessage_;
    body["fee"] = fee_;
}

// Before start() there is no grid, and so nothing to refuse.
FieldErrors SlipExtras::refusal() const { return grid_ ? grid_->refusal() : FieldErrors{}; }

void SlipExtras::showErrors(const FieldErrors& errors)
{
    // This text is for an error on "fee" as a whole; errors of single rows go to the grid.
    feeError_->setErrors(errors);
    if (grid_)
        grid_->showErrors(errors);
}

// ---- The slip list ---------------------------------------------------------------------------------

QString slipEditLocation(const Json& row)
{
    return locationWith(QStringLiteral("/fees/edit"), {{QStringLiteral("slip"), asText(member(row, "id"))}});
}

namespace {

// The slips of a month as the school lists them for a campus and class: their ids and the
// students they are for; none when the school holds more than it lists.
struct MonthSlips {
    QSet<qint64> ids;
    QSet<QString> students;
};

std::optional<MonthSlips> monthSlipsOf(const JsonRows& rows, std::int64_t total)
{
    // A reply with 100 rows and a total of 120 gives none, because a slip absent from a partial
    // list proves nothing. An empty month with a total of 0 gives two empty sets, which is a real
    // answer.
    if (total > std::int64_t(rows.size()))
        return std::nullopt;
    MonthSlips slips;
    for (const Json& row : rows) {
        slips.ids.insert(asInt(member(row, "id")));
        slips.students.insert(asText(member(row, "registrationNo")));
    }
    return slips;
}

// Reads one month directly, without touching the list on screen. A failed request throws to the
// caller.
QCoro::Task<std::optional<MonthSlips>> readMonthSlips(PageApi api, qint64 campus, qint64 classId, QString month)
{
    AdminApi local = apiIn(api);
    const Json reply = co_await local.feeSetup().monthlySlips(campus, classId, month);
    const JsonRows rows = rowsOf(reply, "items");
    co_return monthSlipsOf(rows, looseCount(member(reply, "total")));
}

// Describes the slip table: its columns, its loader and the edit and delete actions of a row.
// Callbacks hold the page through a QPointer, since a row's action can outlive the page.
RecordList::Options slipListOptions(QWidget* page, PageApi api, std::shared_ptr<RecordListHandle> list,
                                    std::function<QCoro::Task<JsonRows>()> rows)
{
    RecordList::Options options;
    options.headers = {QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Month"),
                       QStringLiteral("Amount"), QStringLiteral("Actions")};
    options.loader = RecordList::wholeList(std::move(rows));
    const QPointer<QWidget> self(page);
    options.rowBuilder = [self, api, list](const Json& row, int) -> std::vector<TableCell> {
        const std::optional<QDate> month = writtenDay(member(row, "forMonth"));
        // Worked out here so that the edit action keeps a short text and not the whole row.
        const QString location = slipEditLocation(row);
        const qint64 id = asInt(member(row, "id"));
        TableCell actions = TableCell::editDelete(
            self,
            [self, location] {
                if (Router* router = Router::of(self))
                    router->go(location);
            },
            [self, api, list, id] {
                if (!self)
                    return;
                // The request owns its copies of the API and the id, so it does not depend on the
                // row or the page while it is sent.
                ServerAction action = [api, id]() -> QCoro::Task<void> {
                    AdminApi local = apiIn(api);
                    co_await local.feeSetup().deleteSlip(id);
                };
                std::function<QCoro::Task<void>()> reload = [list] { return list->reload(); };
                // The empty continuation drops the bool result, leaving a void task to run
                // detached.
                runDetached(deleteAfterAsking(self, {.record = kSlipDeleted,
                                                     .send = std::move(action),
                                                     .done = QStringLiteral("Fee slip deleted."),
                                                     .reload = std::move(reload),
                                                     .listed = {list, id}})
                                .then([](bool) {}));
            });
        // A month that cannot be read as a date gives an empty cell.
        return {asText(member(row, "registrationNo")), asText(member(row, "studentName")),
                month ? monthLong(*month) : QString(), moneyText(member(row, "amount")), actions};
    };
    return options;
}

}  // namespace

void showSlipList(QWidget* page, const PageApi& api, QWidget* holder, const std::shared_ptr<RecordListHandle>& list,
                  std::function<QCoro::Task<JsonRows>()> rows)
{
    // The options come from a function that runs when the list asks for them, by which time the
    // page may be gone; the QPointer then yields null rather than a dangling pointer.
    const QPointer<QWidget> self(page);
    showOwnListFor(holder, list, [self, api, list, rows] { return slipListOptions(self, api, list, rows); },
                   QStringLiteral("slipList"));
}

// ---- FeeSlipScreen ---------------------------------------------------------------------------------

FeeSlipScreen::FeeSlipScreen(QWidget* parent)
    : QWidget(parent), listed_(std::make_shared<Listed>()),
      list_(std::make_shared<RecordListHandle>())
{
    // The month is always held as its first day, with the fee due on the 10th and the last fine
    // date on the 20th. Opened on the 17th, the screen still proposes the 10th of that same month.
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);
    due_ = QDate(month_.year(), month_.month(), 10);
    fine_ = QDate(month_.year(), month_.month(), 20);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    QWidget* criteria = criteriaRow();
    formColumn->addWidget(criteria);
    // One error line per criterion, named by its body key. They are kept in criteriaErrors_ so
    // that showErrors() can reach them.
    for (const char* key : {"month", "dueDate", "lastFineDate", "classId"}) {
        FieldErrorText* error = fieldError({}, QString::fromLatin1(key));
        criteriaErrors_.append(error);
        formColumn->addWidget(error);
    }
    formColumn->addSpacing(fee_slip::kRowGap);
    extras_ = new SlipExtras;
    formColumn->addWidget(extras_);

    auto* save = filledSaveButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("save"));

    QWidget* listBody = slipListBody();

    notice_ = new NoticeBanner(
        QStringLiteral("Fee slip generation is already running. Please wait for the current task to complete."),
        Tone::Warning);
    notice_->setObjectName(QStringLiteral("running"));
    notice_->setVisible(false);

    auto* page = new SectionPage(QStringLiteral("Monthly Fee Entry"),
                                 {notice_, new SectionCard(QStringLiteral("Monthly Fee Slip"), form, save),
                                  new SectionCard(QStringLiteral("Monthly Fee Entry List"), listBody)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    // Made last because it takes the finished form and Save button; the callbacks from
    // editorOptions() use extras_ and list_, which exist by now.
    editor_ = new RecordEditor(this, nullptr, new LoadSign({}, form), editorOptions());
    editor_->setSaveButton(save);
    // Gives the two date boxes their first values; only the month field got one when it was made.
    showDates();
}

QWidget* FeeSlipScreen::criteriaRow()
{
    auto* criteria = new QWidget;
    auto* flow = new FlowLayout(criteria, fee_slip::kRowGap, fee_slip::kRowGap);
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, fee_slip::kDateWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    // The fields only report a pick. The screen's handlers decide what else changes and write the
    // dates back through showDates().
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
    return criteria;
}

QWidget* FeeSlipScreen::slipListBody()
{
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // Stands in for the list until showList() has a campus and a class.
    prompt_ = fee_slip::mutedText(QStringLiteral("Choose the month, campus and class."));
    listColumn->addWidget(prompt_);
    listHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(listHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(listHolder_);
    return listBody;
}

RecordEditorOptions FeeSlipScreen::editorOptions()
{
    // The fees and choices are the typed work; the criteria go with them as they stand when
    // Save is pressed. The list and the running notice stay as they are after a generation:
    // the server may still be generating.
    RecordEditorOptions options;
    // Holds only the extras. The criteria are added by generationBody() when the request goes out.
    options.body = [this] {
        Json body = Json::object();
        extras_->addTo(body);
        return body;
    };
    options.check = [this] { return extras_->refusal(); };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    const PageApi api = api_;
    const QPointer<FeeSlipScreen> self(this);
    // The criteria of the generation sent, and the ids of the month's slips listed for them
    // when it went out (none when the list did not show them all).
    struct Sent {
        // Kept with the request because the user may pick another month or class before the
        // recheck runs.
        Listed criteria;
        std::optional<QSet<qint64>> listed;
    };
    // Shared by the send and recheck callbacks below: the first fills it, the second reads it.
    auto sent = std::make_shared<std::optional<Sent>>();
    // The body passed in is ignored and built again with the criteria. It is complete before the
    // first await, so picks made during the request do not change what is sent.
    options.send = [api, self, sent](Json) -> QCoro::Task<QString> {
        const Json body = self ? self->generationBody() : Json::object();
        // Cleared first, so a recheck cannot compare against an earlier generation when this one
        // has no campus or class.
        sent->reset();
        if (self && self->campus_ && self->class_) {
            Sent going{Listed{*self->campus_, *self->class_, hrMonth(self->month_)}, std::nullopt};
            const RecordList* list = self->list_->grid();
            const std::optional<JsonRows> rows = self->slips();
            const Listed& shown = *self->listed_;
            // The ids count as known only if the list is complete and was read for exactly the
            // criteria being sent. Otherwise listed stays without a value, and the recheck can
            // conclude nothing from it unless a run is active.
            if (list && rows && list->total() <= std::int64_t(rows->size()) && shown.campus == going.criteria.campus &&
                shown.classId == going.criteria.classId && shown.month == going.criteria.month) {
                // Gives listed a value even when there are no rows: an empty set means the month
                // was known to have no slips, which differs from not knowing.
                going.listed.emplace();
                for (const Json& row : *rows)
                    going.listed->insert(asInt(member(row, "id")));
            }
            *sent = std::move(going);
        }
        AdminApi local = apiIn(api);
        co_return co_await local.feeSetup().generateFeeSlips(body);
    };
    options.reloadAfterSave = false;
    // After an unknown outcome the running notice and the month's slips are read again: a
    // generation running, or a slip that was not listed when it went out, is the one sent. No
    // new slip: the students who had the month before's slip and still lack this month's show
    // that it did not run (a generation gives them theirs), as does a month without slips
    // before or now; where every student already had a slip, a second generation cannot be
    // told from the first.
    options.notSavedMessage = QStringLiteral("The fee slips were not generated. Save again when ready.");
    const auto list = list_;
    // Answers whether a generation with an unknown outcome reached the server: Booked for yes,
    // NotBooked for no, CannotTell when the slips prove neither. The tests run from the strongest
    // evidence to the weakest, and their order matters.
    options.recheck = [self, api, list, sent](Json) -> QCoro::Task<SaveCheck> {
        // Captures belong to the lambda object and not to the coroutine, so they are copied into
        // locals that stay valid after an await even if the editor and its callbacks are
        // destroyed.
        const QPointer<FeeSlipScreen> screen = self;
        const std::shared_ptr<RecordListHandle> shown = list;
        const std::optional<Sent> went = *sent;
        const PageApi shared = api;
        AdminApi local = apiIn(shared);
        const bool running = co_await local.feeSetup().feeRunActive();
        if (!screen)
            co_return SaveCheck::CannotTell;
        screen->notice_->setVisible(running);
        // The list is read again before the running answer is given, so the user sees fresh slips
        // in either case.
        co_await shown->recheck();
        if (running)
            co_return SaveCheck::Booked;
        // The screen is checked again because it may have closed during the read of the list.
        if (!screen || !went || !went->listed)
            co_return SaveCheck::CannotTell;
        const Listed asked = went->criteria;
        // The list just read, while it still shows the criteria sent; else they are read.
        std::optional<MonthSlips> now;
        const Listed listed = *screen->listed_;
        const RecordList* grid = shown->grid();
        const std::optional<JsonRows> rows = grid ? grid->rows() : std::nullopt;
        // The grid shows the criteria last picked, which may differ from those sent. Only a match
        // lets its rows be used; otherwise the sent month is read separately.
        if (rows && listed.campus == asked.campus && listed.classId == asked.classId && listed.month == asked.month)
            now = monthSlipsOf(*rows, grid->total());
        else
            now = co_await readMonthSlips(shared, asked.campus, asked.classId, asked.month);
        if (!now)
            co_return SaveCheck::CannotTell;
        // With slips 11 and 12 listed before and 11, 12 and 13 now, 13 is new and the generation
        // counts as done.
        for (qint64 id : now->ids)
            if (!went->listed->contains(id))
                co_return SaveCheck::Booked;
        // No slips before and none now, with no run active.
        if (now->ids.isEmpty() && went->listed->isEmpty())
            co_return SaveCheck::NotBooked;
        // The stored month is a year and month, so adding "-01" makes a full ISO date.
        // addMonths(-1) below then also handles January, giving December of the year before.
        const QDate month = QDate::fromString(asked.month + QStringLiteral("-01"), Qt::ISODate);
        if (!month.isValid())
            co_return SaveCheck::CannotTell;
        const std::optional<MonthSlips> before =
            co_await readMonthSlips(shared, asked.campus, asked.classId, hrMonth(month.addMonths(-1)));
        if (!before)
            co_return SaveCheck::CannotTell;
        // If two students had a slip last month and only one of them has one now, the other was
        // passed over, so the generation did not run.
        for (const QString& student : before->students)
            if (!now->students.contains(student))
                co_return SaveCheck::NotBooked;
        // Every student of the month before already has a slip, and a repeated run may add no new
        // id, so the lists look the same either way.
        co_return SaveCheck::CannotTell;
    };
    return options;
}

bool FeeSlipScreen::isBusy() const { return editor_->isBusy(); }

// Has no value before the first list is shown; after that it is whatever the list currently holds.
std::optional<JsonRows> FeeSlipScreen::slips() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

// Runs once the page has its API. The picker starts from the campus and class already held and
// reports later picks through a QPointer, and the extras load their fees.
void FeeSlipScreen::start()
{
    if (api_) {
        const QPointer<FeeSlipScreen> self(this);
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), campus_, class_,
            [self](std::optional<qint64> campusId, std::optional<qint64> classId) {
                if (self)
                    self->pickCampusClass(campusId, classId);
            },
            true, true);
        pickerHolder_->addWidget(picker_);
        extras_->start(*api_, editor_);
    }
    runDetached(loadStatus());
}

// Puts the criteria and the extras into one request. An unpicked campus goes as 0; for the class,
// both "all classes" and no pick go as 0.
Json FeeSlipScreen::generationBody() const
{
    Json body = Json::object();
    body["month"] = hrMonth(month_).toStdString();
    body["campusId"] = campus_.value_or(0);
    body["classId"] = class_ && *class_ != CampusClassPicker::kAllClasses ? *class_ : 0;
    body["dueDate"] = ymd(due_).toStdString();
    body["lastFineDate"] = ymd(fine_).toStdString();
    extras_->addTo(body);
    return body;
}

// A new month resets both dates to its 10th and 20th, discarding dates picked by hand for the
// month before.
void FeeSlipScreen::pickMonth(QDate month)
{
    month_ = QDate(month.year(), month.month(), 1);
    due_ = QDate(month_.year(), month_.month(), 10);
    fine_ = QDate(month_.year(), month_.month(), 20);
    showDates();
    showList();
}

void FeeSlipScreen::pickDue(QDate due)
{
    due_ = due;
    // Moving the due date past the fine date takes the fine date along: with a fine date on the
    // 20th, a due date on the 25th moves it to the 25th, while one on the 15th leaves it.
    if (fine_ < due_)
        fine_ = due_;
    showDates();
}

// Either value may be missing while the choice is incomplete. showList() then returns at once, and
// listed_ still describes the rows on screen.
void FeeSlipScreen::pickCampusClass(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    campus_ = campusId;
    class_ = classId;
    showList();
}

void FeeSlipScreen::showDates()
{
    monthField_->setValue(month_);
    dueBox_->setValue(due_);
    fineBox_->setValue(fine_);
}

QCoro::Task<void> FeeSlipScreen::loadStatus()
{
    QPointer<FeeSlipScreen> self(this);
    const PageApi api = api_;
    bool running = false;
    try {
        AdminApi local = apiIn(api);
        running = co_await local.feeSetup().feeRunActive();
    } catch (const std::exception&) {
        // The status is only a hint, so a failed read is not reported and the notice stays as it
        // was.
        co_return;  // no notice
    }
    if (self)
        notice_->setVisible(running);
}

void FeeSlipScreen::showList()
{
    if (!campus_ || !class_)
        return;
    // The slips of the choice before are not left standing for this one: the loading sign
    // stands in their place, and a failure with "Try again" after it.
    *listed_ = Listed{*campus_, *class_, hrMonth(month_)};
    prompt_->hide();
    const PageApi api = api_;
    // The loader holds the shared criteria rather than a copy, so a reload after a delete or a
    // save asks for the latest pick.
    const auto listed = listed_;
    showSlipList(this, api_, listHolder_, list_, [api, listed]() -> QCoro::Task<JsonRows> {
        // Copied before the await so that one request uses one consistent set of campus, class and
        // month, even if the user picks again meanwhile.
        const Listed asked = *listed;
        AdminApi local = apiIn(api);
        Json reply = co_await local.feeSetup().monthlySlips(asked.campus, asked.classId, asked.month);
        co_return moveRowsOut(reply, "items");
    });
}

void FeeSlipScreen::showErrors(const FieldErrors& errors)
{
    // Each line gets the full list and shows the messages of its own key; lines without one are
    // cleared.
    for (FieldErrorText* error : criteriaErrors_)
        error->setErrors(errors);
    extras_->showErrors(errors);
}

}  // namespace zorvane
