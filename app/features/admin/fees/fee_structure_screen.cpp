/*
 * Shows the fee types of one campus and class with an amount each, and saves them with a structure
 * name as one record. A pick goes through pickerChanged to showPick, which clears the record
 * editor and starts its load; the closure that load() hands back fills lines_, amounts_ and the
 * name. Typing changes amounts_, keyed by fee type id, and body(), typed() and refusal() read it
 * back for the editor. A save begins in save() and runs through the callbacks given to the editor
 * in the constructor. campus_ and class_ have to be set before a load starts.
 */
#include "features/admin/fees/fee_structure_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/typed_cells.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr double kStructureAmountWidth = 120;
constexpr int kStructureAmountColumn = 1;
constexpr int kStructurePickerGap = 12;

// A structure as the server answers it, in the shape a save sends it: for the question, the
// amounts of the fee types as the screen would send them untouched.
Json storedStructure(const Json& answer, qint64 campus, qint64 classId)
{
    Json lines = Json::array();
    // Each amount goes to text and back, the same way it passes through the input and body(), so
    // an untouched amount compares equal to the stored one. A missing or unreadable amount becomes
    // a default Money.
    for (const Json& row : rowsOf(answer, "lines"))
        lines.push_back(Json{{"feeTypeId", asInt(member(row, "feeTypeId"))},
                             {"amount", structureAmount(structureAmountText(Money::of(member(row, "amount")).value_or(Money())))}});
    // The keys and value types have to stay those of body(), or a field nobody touched would look
    // changed.
    return Json{{"campusId", campus},
                {"classId", classId},
                {"feeGroupName", asText(member(answer, "feeGroupName")).toStdString()},
                {"lines", lines}};
}

// The fee types' amounts merge one by one: another user's change of one amount stays beside
// this user's change of another.
EntryLists structureEntries(const QPointer<FeeStructureScreen>& screen)
{
    ListEntries lines = entriesById("lines", "feeTypeId");
    lines.name = [screen](const Json& line) {
        const qint64 id = asInt(member(line, "feeTypeId"));
        // The other user's save may hold a fee type this screen does not list, and the screen may
        // be gone by now. Either way the id stands in for the name, so type 7 reads "7".
        if (screen)
            for (const FeeStructureScreen::Line& shown : screen->lines())
                if (shown.feeTypeId == id)
                    return shown.typeName;
        return QString::number(id);
    };
    lines.text = [](const Json& line) { return structureAmountText(Money::of(member(line, "amount")).value_or(Money())); };
    return {lines};
}

// Words for the keys of body() when a conflict is put to the user; a key without words of its own,
// such as "classId", is shown as it is.
ConflictTexts structureTexts()
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        if (key == "feeGroupName")
            return QStringLiteral("Structure Name");
        if (key == "lines")
            return QStringLiteral("Amount");
        return QString::fromStdString(key);
    };
    return texts;
}

}  // namespace

QString structureAmountText(Money amount) { return amount.typedText(); }

// Used by both body() and storedStructure, so what is sent and what is compared with it are
// converted alike.
Json structureAmount(const QString& text) { return Money::typedOrZero(text).json(); }

bool structureAmountReads(const QString& text) { return !Money::refused(text); }

// Builds the fixed widgets only; the picker needs the page's API and is left to start(). The
// editor comes last because it is handed the table, the load sign and the save button.
FeeStructureScreen::FeeStructureScreen(std::optional<qint64> campusId, std::optional<qint64> classId, QWidget* parent)
    : QWidget(parent), campus_(campusId), class_(classId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee Structure"));
    column->addWidget(page);

    auto* head = new QWidget;
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(0);
    pickerHolder_ = new QVBoxLayout;
    headColumn->addLayout(pickerHolder_);
    headColumn->addSpacing(kStructurePickerGap);
    // The label says what to type; a placeholder of the same words would only repeat it under
    // the floated label.
    name_ = new AppTextField(QStringLiteral("Enter Structure Name"));
    name_->setObjectName(QStringLiteral("feeGroupName"));
    headColumn->addWidget(name_);
    classError_ = fieldError({}, QStringLiteral("classId"));
    headColumn->addWidget(classError_);
    page->addChild(new SectionCard(QStringLiteral("Fee Structure"), head));

    auto* types = actionButton(QStringLiteral("Add/Edit Fee Type"), QStringLiteral("add"), ButtonKind::Outlined);
    connect(types, &QPushButton::clicked, this, [this] { go(QStringLiteral("/fees/types")); });
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    choose_ = new QLabel(QStringLiteral("Select a campus and a class."), body);
    choose_->setTextFormat(Qt::PlainText);
    setTextColor(choose_, ColorRole::Muted);
    // The chosen class's structure until it has come: the busy line, or why it did not come
    // and "Try again", which asks for that class's structure again.
    loading_ = new LoadSign([this] {
        // The load sign is made before the editor, so the retry looks for editor_ when it is
        // pressed.
        if (editor_)
            runDetached(editor_->load());
    }, body);
    table_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Amount")}, QStringLiteral("No record found."),
                           body);
    bodyColumn->addWidget(choose_);
    bodyColumn->addWidget(loading_);
    bodyColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fee Stucture"), body, actionRow({types, save_})));

    RecordEditorOptions options;
    options.load = [this] { return load(); };
    options.body = [this] { return this->body(); };
    options.typed = [this] { return typed(); };
    const QPointer<FeeStructureScreen> self(this);
    // Someone else may have saved this class's structure since it was loaded.
    options.reread = [self]() -> QCoro::Task<Json> {
        // With the screen gone or no class chosen there is no structure to compare with, so the
        // save ends here.
        if (!self || !self->campus_ || !self->class_)
            throw SaveCancelled();
        // Everything needed after the wait is copied first: the captures belong to the lambda, not
        // to the coroutine, and the screen may be deleted or show another class by the time the
        // answer comes.
        PageApi api = self->api_;
        const qint64 campus = *self->campus_;
        const qint64 classId = *self->class_;
        const Json fresh = co_await apiIn(api).feeSetup().classStructure(campus, classId);
        co_return storedStructure(fresh, campus, classId);
    };
    options.check = [this] { return refusal(); };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        co_return co_await apiIn(api).feeSetup().saveClassStructure(std::move(body));
    };
    options.texts = structureTexts();
    options.lists = structureEntries(self);
    editor_ = new RecordEditor(this, table_, loading_, std::move(options));
    editor_->setSaveButton(save_, false);
    editor_->clear();
    showTable();
}

// Makes the picker before loading, and loads at once when the screen was opened with both a campus
// and a class; otherwise the first load waits for a pick.
void FeeStructureScreen::start()
{
    if (api_) {
        makePicker();
    }
    if (campus_ && class_)
        runDetached(editor_->load());
}

void FeeStructureScreen::makePicker()
{
    // A fresh picker per campus: it reads the school's classes again.
    if (picker_) {
        // The change that leads here can come from this picker's own callback, so it must outlive
        // the call: it is hidden now and deleted once control is back in the event loop.
        picker_->hide();
        picker_->deleteLater();
    }
    const QPointer<FeeStructureScreen> self(this);
    picker_ = new CampusClassPicker(
        *api_, campusesOf(this), campus_, class_,
        [self](std::optional<qint64> campusId, std::optional<qint64> classId) {
            if (self)
                self->pickerChanged(campusId, classId);
        },
        true, false);
    pickerHolder_->addWidget(picker_);
}

void FeeStructureScreen::pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    // Another campus or class replaces the amounts typed for this one: the picker stays on
    // this one until the user discards them.
    if (editor_->edits()->pending()) {
        // Example: with amounts typed for class 5, picking class 6 puts the picker back on 5 and
        // asks; only a yes moves it to 6, in confirmPick.
        picker_->setValue(campus_, class_);
        runDetached(confirmPick(campusId, classId));
        return;
    }
    showPick(campusId, classId);
}

QCoro::Task<void> FeeStructureScreen::confirmPick(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    QPointer<FeeStructureScreen> self(this);
    const QList<QPointer<QWidget>> pages{this};
    const bool discard = co_await mayDiscardEdits(this, pages);
    // The screen may have been closed while the question was open, so self is tested before any
    // member is used.
    if (!self || !discard)
        co_return;
    picker_->setValue(campusId, classId);
    showPick(campusId, classId);
}

void FeeStructureScreen::showPick(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    // Compared before campus_ is overwritten. Going from class 9 to 10 of one campus keeps the
    // picker and loads; going to another campus with no class yet makes a new picker, which starts
    // from the values just stored, and loads nothing.
    const bool campusChanged = campusId != campus_;
    campus_ = campusId;
    class_ = classId;
    // A structure still on its way belongs to the choice before.
    editor_->clear();
    showTable();
    if (campusChanged && api_)
        makePicker();
    if (campus_ && class_)
        runDetached(editor_->load());
}

void FeeStructureScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

bool FeeStructureScreen::isLoaded() const
{
    return editor_->isLoaded();
}

bool FeeStructureScreen::isBusy() const
{
    return editor_->isBusy();
}

void FeeStructureScreen::showTable()
{
    const bool chosen = campus_ && class_;
    choose_->setVisible(!chosen);
    // Until a structure is loaded only the prompt is updated; lines_ may still hold the class
    // shown before.
    if (!editor_->isLoaded())
        return;
    std::vector<GridTable::Row> rows;
    rows.reserve(std::size_t(lines_.size()));
    // Row i shows lines_[i]; amountCell relies on this when it writes a cell back by index.
    for (int i = 0; i < lines_.size(); ++i)
        rows.push_back({lines_[i].typeName, amountCell(i)});
    table_->setRows(std::move(rows));
}

TableCell FeeStructureScreen::amountCell(int index)
{
    const Line& line = lines_[index];
    const QPointer<FeeStructureScreen> self(this);
    // The callbacks keep the id rather than the line, since line refers into lines_, which a load
    // replaces.
    const qint64 id = line.feeTypeId;
    const auto refusal = [self, id]() -> std::optional<QString> {
        // Reads refused_ at each call, so the same lambda serves the cell as built and the answer
        // after typing.
        return self && self->refused_.contains(id) ? std::optional<QString>(Validators::kNotANumber) : std::nullopt;
    };
    return typedFigureCell({.text = amounts_.at(id),
                            .name = line.typeName,
                            .width = int(kStructureAmountWidth),
                            .error = refusal(),
                            .objectName = QStringLiteral("amount"),
                            .onTyped = [self, index, id, refusal](const QString& text) -> std::optional<QString> {
                                // A cell may outlive the rows it was made for. If it was built for
                                // type 7 in row 2 and row 2 now holds type 9, its text is dropped
                                // instead of landing on the wrong fee type.
                                if (!self || index >= self->lines_.size() || self->lines_[index].feeTypeId != id)
                                    return std::nullopt;
                                // Stored before the cell is rebuilt, because amountCell takes its
                                // text from amounts_.
                                self->amounts_[id] = text;
                                self->table_->setCell(index, kStructureAmountColumn, self->amountCell(index));
                                return refusal();
                            }});
}

// Reads the structure but leaves the screen alone: the changes are in the returned closure, for
// the editor to run if the answer is still wanted. Throws when no class is chosen.
QCoro::Task<std::function<void()>> FeeStructureScreen::load()
{
    if (!campus_ || !class_)
        throw ApiException(kGenericFailure);
    const QPointer<FeeStructureScreen> self(this);
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    PageApi api = api_;
    const Json answer = co_await apiIn(api).feeSetup().classStructure(campus, classId);
    QList<std::pair<Line, QString>> lines;
    for (const Json& row : rowsOf(answer, "lines"))
        lines.append({Line{asInt(member(row, "feeTypeId")), asText(member(row, "typeName"))},
                      structureAmountText(Money::of(member(row, "amount")).value_or(Money()))});
    const QString name = asText(member(answer, "feeGroupName"));
    // Only the answer for the campus and class chosen now is shown (the editor drops a late
    // one for another class, which would otherwise be saved under this one).
    co_return [self, lines, name] {
        if (!self)
            return;
        std::map<qint64, QString> amounts;
        QList<Line> shown;
        for (const auto& [line, amount] : lines) {
            shown.append(line);
            // The first amount stays if a fee type comes twice: 100 then 200 for type 4 gives two
            // rows that share 100.
            amounts.try_emplace(line.feeTypeId, amount);
        }
        // Replaced together with lines_, so every line has its entry and the amounts_.at() calls
        // elsewhere find it.
        self->amounts_ = std::move(amounts);
        self->lines_ = std::move(shown);
        self->name_->setText(name);
        // Cleared first so that showErrors({}) sees no difference and the table is built once, by
        // showTable below.
        self->refused_.clear();
        self->showErrors({});
        self->showTable();
    };
}

void FeeStructureScreen::showErrors(const FieldErrors& errors)
{
    errors_ = errors;
    const QString message = fieldErrorFor(errors_, QStringLiteral("feeGroupName"));
    name_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    classError_->setErrors(errors_);
    // An amount that is not a number stands refused under its input.
    QSet<qint64> refused;
    // The keys come from refusal(): "amount#12" loses its 7 leading characters and leaves fee type
    // 12.
    for (const auto& [key, text] : errors_)
        if (key.startsWith(QStringLiteral("amount#")))
            refused.insert(key.mid(7).toLongLong());
    // The rows are rebuilt only when the set of refused amounts differs; an error of the name or
    // class alone leaves the inputs as they are.
    if (refused != refused_) {
        refused_ = refused;
        showTable();
    }
}

Json FeeStructureScreen::body() const
{
    Json lines = Json::array();
    for (const Line& line : lines_)
        lines.push_back(Json{{"feeTypeId", line.feeTypeId}, {"amount", structureAmount(amounts_.at(line.feeTypeId))}});
    // The zeros only fill the shape while nothing is chosen; save() stops before such a body could
    // be sent.
    return Json{{"campusId", campus_.value_or(0)},
                {"classId", class_.value_or(0)},
                {"feeGroupName", name_->text().toStdString()},  // exactly as typed
                {"lines", lines}};
}

// The raw texts in row order, not the amounts they stand for: clearing "0" to an empty text is a
// change here, though body() sends zero for both.
Json FeeStructureScreen::typed() const
{
    Json typed = Json::array();
    for (const Line& line : lines_)
        typed.push_back(amounts_.at(line.feeTypeId).toStdString());
    return typed;
}

FieldErrors FeeStructureScreen::refusal() const
{
    // An amount that is not a number stops the save under its input; an empty one counts as 0.
    FieldErrors refused;
    // Keyed by fee type id, not by row, so showErrors can find the input again; a bad amount for
    // type 12 gives "amount#12".
    for (const Line& line : lines_)
        if (!structureAmountReads(amounts_.at(line.feeTypeId)))
            refused.append({QStringLiteral("amount#%1").arg(line.feeTypeId), Validators::kNotANumber});
    return refused;
}

// Presses the editor's save once a loaded class is on screen. A busy editor gets the press even
// with nothing loaded, so a user who has already chosen a class is not told to choose one.
void FeeStructureScreen::save()
{
    // Without the chosen class's structure on screen there is nothing of its own to send:
    // the lines of another class, or none, would overwrite it.
    if (!editor_->isBusy() && (!campus_ || !class_ || !editor_->isLoaded())) {
        showSnack(this, QStringLiteral("Please select a class before continue."), true);
        return;
    }
    editor_->press();
}

}  // namespace zorvane
