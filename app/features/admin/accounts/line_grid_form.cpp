/*
 * Lays out a form of header fields over an editable grid of lines and connects it to a
 * RecordEditor, while virtual methods of the derived page supply the record and its lines. The
 * constructor builds the widgets, startEditor then turns the page's methods into the editor's
 * options, and start runs the load, so startEditor must come before start. A cell's control passes
 * an edit to the page's lines first, and the cell is then drawn again from them through cellAt.
 * Errors are kept in errors_ under keys that hold a line's place, so removing a line shifts both
 * together. Callbacks that may outlive a wait hold a QPointer and test it before touching the
 * form.
 */
#include "features/admin/accounts/line_grid_form.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <memory>

namespace zorvane {

namespace {

constexpr int kLineFormGap = 12;
constexpr int kLineRowHeight = 76;
constexpr double kLinePickWidth = 260;
constexpr double kLineAmountWidth = 130;

}  // namespace

QString lineAmountText(Money value)
{
    // The test runs on whole cents, so it is exact: 1200 cents leave 0 and give "12", while 1250
    // leave 50 and go through realText.
    if (value.cents() % 100 == 0)
        return QString::number(value.cents() / 100);
    return QString::fromStdString(realText(value.amount()));
}

// Builds the frame alone and calls no virtual method, because the derived page does not exist yet
// at this point. Whatever needs the page's own methods waits for startEditor.
LineGridForm::LineGridForm(qint64 id, Texts texts, QWidget* parent) : QWidget(parent), id_(id), texts_(std::move(texts))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The record and its choice lists until they have come: the busy line, or what failed and
    // "Try again".
    loading_ = new LoadSign([this] {
        // editor_ stays null until startEditor has run, and the button's callback is made before
        // that.
        if (editor_)
            runDetached(editor_->load());
    });
    loading_->setObjectName(QStringLiteral("loadSign"));
    column->addWidget(loading_);

    auto* body = new QWidget;
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(0, 0, 0, 0);
    formError_ = kit::plainLabel(QString(), body);
    formError_->setObjectName(QStringLiteral("formError"));
    formError_->setWordWrap(true);
    setTextColor(formError_, ColorRole::DangerFg);
    body_->addWidget(formError_);

    auto* header = new QWidget;
    header_ = new FlowLayout(header, kLineFormGap, kLineFormGap);
    body_->addWidget(header);
    body_->addSpacing(16);

    // Shows messages filed under the key "lines", those about the lines as a whole; a message on
    // one field of a line is marked in its cell instead.
    linesError_ = errorLine(QStringLiteral("lines"));
    body_->addWidget(linesError_);
    grid_ = new AdaptiveDataTable;
    grid_->setObjectName(QStringLiteral("lineGrid"));
    grid_->setDataRowHeights(kLineRowHeight, AdaptiveDataTable::kUnbounded);
    body_->addWidget(grid_);
    body_->addSpacing(8);

    totals_ = new QWidget;
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    totalsRow->setSpacing(16);
    // The stretch comes first and takes the spare width, so labels added later by addTotal line up
    // at the right in the order of the calls.
    totalsRow->addStretch(1);
    body_->addWidget(totals_);

    QPushButton* back = actionButton(QStringLiteral("Back to List"), QStringLiteral("chevron_left"), ButtonKind::Outlined);
    connect(back, &QPushButton::clicked, this, [this] { go(texts_.backTo); });
    // The button just presses the editor; what is checked, sent and said comes from the options
    // set in startEditor.
    saveButton_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] {
        if (editor_)
            editor_->press();
    });
    saveButton_->setObjectName(QStringLiteral("saveButton"));

    auto* page = new SectionPage(texts_.title);
    page->addChild(new SectionCard(texts_.cardTitle, body, actionRow({back, saveButton_})));
    page_ = page;
    column->addWidget(page_, 1);
}

// Inserting at the grid's own index pushes the grid down by one, so several parts stand above it
// in the order they were added.
void LineGridForm::addAboveGrid(QWidget* part)
{
    body_->insertWidget(body_->indexOf(grid_), part);
}

QLabel* LineGridForm::addTotal(const QString& objectName, bool bold)
{
    QLabel* total = kit::plainLabel(QString(), totals_);
    total->setObjectName(objectName);
    if (bold) {
        QFont font = total->font();
        font.setBold(true);
        total->setFont(font);
    }
    totals_->layout()->addWidget(total);
    return total;
}

FieldErrorText* LineGridForm::errorLine(const QString& key)
{
    FieldErrorText* line = fieldError({}, key);
    line->setObjectName(key);
    return line;
}

AdaptiveColumn LineGridForm::column(const QString& label, bool numeric)
{
    AdaptiveColumn column;
    column.label = label;
    column.numeric = numeric;
    return column;
}

// Places count from 0 here, though the grid numbers its lines from 1: the third line's ledger is
// "lines[2].ledgerId". The same key must be used to mark a cell and to look up its error.
QString LineGridForm::lineKey(std::size_t line, const char* field)
{
    return QStringLiteral("lines[%1].%2").arg(line).arg(QLatin1String(field));
}

// The base version ignores the second argument; a page whose comparison depends on what was sent
// overrides this.
Json LineGridForm::comparable(Json body, const Json&) const
{
    return withoutLineIds(std::move(body));
}

// Creates the editor, which start, isLoaded, isBusy and the line deletion use without a null test.
// An id above 0 takes the path of an existing record, which is read again and merged; any other id
// takes the path of a new one, which may have to be looked for in its list.
void LineGridForm::startEditor(ConflictTexts texts, ListEntries lines)
{
    const QPointer<LineGridForm> self(this);
    RecordEditorOptions options;
    options.load = [this] { return loadRecord(); };
    options.body = [this] { return body(); };
    options.typed = [this] { return typed(); };
    if (id_ > 0) {
        // Someone else may have saved the record since it was loaded: what this user left
        // alone goes back as the server holds it now, line by line.
        options.reread = [self]() -> QCoro::Task<Json> {
            // A lambda's captures live in the lambda object, not in the coroutine's frame. The
            // local copy keeps the pointer usable after the wait even if that object is gone by
            // then.
            const QPointer<LineGridForm> form = self;
            if (!form)
                throw SaveCancelled();
            const qint64 id = form->id_;
            // The shared pointer is taken before the wait, and the fresh record is written into
            // the object it points at. keepRecord does the same, so whoever holds this pointer
            // sees the latest read.
            const std::shared_ptr<Json> record = form->record_;
            const Json stored = co_await form->storedRecord(id);
            if (!form)
                throw SaveCancelled();
            *record = stored;
            co_return form->recordBody(stored);
        };
        options.record = record_;
    } else {
        // There is no record to show again after a first save: the handler of the saved signal
        // below empties the form instead.
        options.reloadAfterSave = false;
        // A new record stands in the list it is filed in, where records like it may already
        // stand: they are counted before it goes. One found filed opens as saved, so that a
        // second Save edits it rather than filing it again.
        options.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
            if (!self)
                throw ApiException(kNothingReadAgain);
            co_return co_await self->filedRows(std::move(sent));
        };
        options.readBack.repeats = true;
        options.foundRecord = [self](const Json& row) {
            if (!self)
                return;
            // The starting point is reset before leaving, so the typed record, now known to be
            // filed, no longer counts as unsaved work when the location changes.
            self->editor_->startAgain();
            self->go(self->texts_.filedAt.arg(asInt(member(row, "id"))));
        };
        options.notSavedMessage = texts_.notSaved;
    }
    options.check = [this] { return refusal(); };
    options.showErrors = [this](const FieldErrors& errors) {
        // The new set replaces the old one before anything is drawn. The grid is rebuilt as well,
        // because a cell takes its error mark when it is made.
        errors_ = errors;
        showErrors();
        showGrid();
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        if (!self)
            throw SaveCancelled();
        co_return co_await self->send(std::move(body));
    };
    options.savedMessage = texts_.saved;
    options.texts = std::move(texts);
    options.lists = {std::move(lines)};
    editor_ = new RecordEditor(this, page_, loading_, std::move(options));
    editor_->setSaveButton(saveButton_, false);
    // The header and the lines take no typing while a save runs (or is held): the record is
    // read again and shown after it, and a new record's form starts again empty, so nothing
    // typed meanwhile could stay.
    editor_->lockWhileBusy([this] { return QList<QWidget*>{header_->parentWidget(), grid_}; });
    // Only a new record's form is emptied. The data is cleared first, then drawn, and startAgain
    // comes last so that the empty form becomes the state later edits are measured against.
    connect(editor_, &RecordEditor::saved, this, [this] {
        if (id_ > 0)
            return;
        // Ready for the next record.
        clearHeader();
        clearLines();
        showHeader();
        showGrid();
        editor_->startAgain();
    });
}

QCoro::Task<Json> LineGridForm::storedBody(qint64 id)
{
    const QPointer<LineGridForm> self(this);
    const Json record = co_await storedRecord(id);
    // The form may have been closed during the read, and recordBody is a method of the page, so
    // the pointer is tested before the call.
    if (!self)
        throw SaveCancelled();
    co_return recordBody(record);
}

// Run through pageStart_. The derived page must have called startEditor by then, since editor_ is
// used here without a test.
void LineGridForm::start()
{
    runDetached(editor_->load());
}

bool LineGridForm::isLoaded() const { return editor_->isLoaded(); }

bool LineGridForm::isBusy() const { return editor_->isBusy(); }

// Messages from an earlier attempt are dropped first, as they speak of values that the load has
// just replaced.
void LineGridForm::showAll()
{
    errors_.clear();
    showHeader();
    showErrors();
    showGrid();
}

// Draws the messages outside the grid: the form's, the lines' and the page's own fields. Marks
// inside cells change only when the cells are made again, so callers follow this with showGrid.
void LineGridForm::showErrors()
{
    const QString form = fieldErrorFor(errors_, QStringLiteral("form"));
    formError_->setText(form);
    formError_->setVisible(!form.isEmpty());
    linesError_->setErrors(errors_);
    showFieldErrors();
}

// The cells of a line are drawn, and their controls made only while one is edited, so a record
// of many lines over a long ledger list stays quick.
AdaptiveRow LineGridForm::lineRow(std::size_t line) const
{
    // The method is const, but the delete action changes the form later, hence the cast for the
    // guarded pointer.
    const QPointer<LineGridForm> self(const_cast<LineGridForm*>(this));
    AdaptiveRow row;
    row.cells.push_back(QString::number(line + 1));
    const int columns = int(lineColumns().size());
    // Counting starts at 1 because cell 0 holds the serial number. The page's column number is
    // therefore also the grid's column number, which refreshCell relies on.
    for (int at = 1; at <= columns; ++at)
        row.cells.push_back(cellAt(line, at));
    row.cells.push_back(TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                         .tooltip = QStringLiteral("Delete"),
                                                         .onTriggered = [self, line] {
                                                             if (self)
                                                                 runDetached(self->removeRow(int(line)));
                                                         }}}));
    return row;
}

// Replaces one cell with what cellAt now gives, so the page's line must already hold the new value
// when this is called.
void LineGridForm::refreshCell(std::size_t line, int column)
{
    grid_->setCell(int(line), column, cellAt(line, column));
}

TableCell LineGridForm::pickCell(std::size_t line, int column, QString name, QString objectName,
                                 std::function<const ChoiceMap*()> choices, std::optional<qint64> value,
                                 std::function<void(qint64)> pick) const
{
    const QPointer<LineGridForm> self(const_cast<LineGridForm*>(this));
    TableCell cell = TableCell::input(
        std::move(name), int(kLinePickWidth),
        [self, line, column, objectName, choices, value, pick](QWidget* parent) -> QWidget* {
            auto* drop = new PickDropdown(QStringLiteral("Ledger"), kLinePickWidth, parent);
            drop->setObjectName(objectName);
            drop->setFocusProxy(drop->comboBox());
            // The control is made when editing begins, and the line may have been removed since
            // the cell was built; it then stays without choices. A null map from choices()
            // likewise gives an empty list.
            if (!self || line >= self->lineCount())
                return drop;
            PickDropdown::Items items;
            if (const ChoiceMap* offered = choices())
                for (const auto& [id, caption] : *offered)
                    items.append({id, caption});
            drop->setItems(items);
            drop->setValue(value);
            QObject::connect(drop, &PickDropdown::changed, drop, [self, drop, line, column, pick](qint64 id) {
                if (!self || line >= self->lineCount())
                    return;
                // pick stores the id in the page's line before the cell is refreshed; in the other
                // order the closed cell would be drawn with the old name.
                drop->setValue(id);
                pick(id);
                self->refreshCell(line, column);
            });
            return drop;
        },
        true);
    // The key's field is fixed, so a refusal of the line at place 0 shows here only if it is filed
    // under "lines[0].ledgerId".
    markFieldError(cell, errors_, lineKey(line, "ledgerId"));
    return cell;
}

TableCell LineGridForm::amountCell(std::size_t line, int column, QString text, QString objectName, QString name,
                                   const QString& errorKey, std::function<void(const QString&)> typed) const
{
    const QPointer<LineGridForm> self(const_cast<LineGridForm*>(this));
    const QString shown = text;
    TableCell cell = TableCell::input(
        shown, int(kLineAmountWidth),
        [self, line, column, text, objectName, name, errorKey, typed](QWidget* parent) -> QWidget* {
            auto* input = new AppTextField(QString(), 1, parent);
            input->setObjectName(objectName);
            input->setAccessibleName(name);
            if (input->lineEdit()) {
                input->setInputName(name);
                input->setFocusProxy(input->lineEdit());
            }
            input->setKeyboardKind(KeyboardKind::Number);
            if (self && line < self->lineCount()) {
                input->setText(text);
                // The open control gets the message here, and the closed cell gets its mark from
                // markFieldError below; both read the same key.
                showErrorOf(input, self->errors_, errorKey);
            }
            QObject::connect(input, &AppTextField::textEdited, input, [self, line, column, typed](const QString& now) {
                if (!self || line >= self->lineCount())
                    return;
                // The order matters: the page takes the text, then the cell and the totals are
                // drawn from what the page holds.
                typed(now);
                self->refreshCell(line, column);
                self->showTotals();
            });
            return input;
        });
    markFieldError(cell, errors_, errorKey);
    return cell;
}

// Rebuilds all columns and rows from the page's lines. With four columns from the page there are
// six in all: the serial number, those four, and the last one, which has "Add row" in its header
// and each line's delete in its cells. Rows capture their place when built, so a removal has to
// come through here to renumber them.
void LineGridForm::showGrid()
{
    const QPointer<LineGridForm> self(this);
    std::vector<AdaptiveColumn> columns{column(QStringLiteral("S. No"))};
    for (AdaptiveColumn& own : lineColumns())
        columns.push_back(std::move(own));
    AdaptiveColumn add;
    add.headerWidget = [self]() -> QWidget* {
        QToolButton* button = kit::pagerButton(QStringLiteral("add_circle"), QStringLiteral("Add row"), nullptr);
        button->setObjectName(QStringLiteral("addRow"));
        QObject::connect(button, &QToolButton::clicked, button, [self] {
            if (!self)
                return;
            // One line more: the lines above stay as they are.
            self->addLine();
            // Counted after addLine, so the new line is at count - 1: with three lines before, the
            // count is 4, the place is 3 and the serial number shown is 4.
            const std::size_t count = self->lineCount();
            self->grid_->appendRow(self->lineRow(count - 1));
            self->grid_->focusRow(int(count) - 1);
            showSnack(self, rowAddedText(count));
        });
        return button;
    };
    columns.push_back(add);

    std::vector<AdaptiveRow> rows;
    rows.reserve(lineCount());
    for (std::size_t i = 0; i < lineCount(); ++i)
        rows.push_back(lineRow(i));
    grid_->setContent(std::move(columns), std::move(rows));
    // The totals are redrawn with every rebuild, so callers need not do it themselves.
    showTotals();
}

// Hands deleteLine the steps it may need as callbacks: deleting on the server, reading the lines
// held there, and taking a row out by its place or by its saved id. A place outside the lines ends
// it at once.
QCoro::Task<void> LineGridForm::removeRow(int index)
{
    if (index < 0 || std::size_t(index) >= lineCount())
        co_return;
    const QPointer<LineGridForm> self(this);
    LineDelete how;
    how.message = texts_.lineDeleted;
    how.del = [self](qint64 lineId) -> QCoro::Task<void> {
        if (!self)
            throw SaveCancelled();
        co_await self->deleteSavedLine(lineId);
    };
    how.lines = [self]() -> QCoro::Task<JsonRows> {
        if (!self)
            throw SaveCancelled();
        co_return co_await self->linesHeld();
    };
    how.takeOut = [self](int at) {
        if (self)
            self->takeRowOut(at);
    };
    how.drop = [self](qint64 lineId) {
        if (self)
            self->dropLine(lineId);
    };
    // The id is read before the wait, because places can shift meanwhile; dropLine finds the row
    // again by this id.
    const qint64 lineId = lineIdAt(std::size_t(index));
    co_await deleteLine(this, editor_, index, lineId, how);
}

// Reads the record afresh through storedBody, so the lines come in the shape this form would send.
// A body whose "lines" is not an array gives an empty list.
QCoro::Task<JsonRows> LineGridForm::linesHeld()
{
    const qint64 id = id_;
    const Json fresh = co_await storedBody(id);
    JsonRows lines;
    if (member(fresh, "lines").is_array())
        for (const Json& line : member(fresh, "lines"))
            lines.push_back(line);
    co_return lines;
}

// Whether edits are pending must be read before the row goes, since taking it out changes the
// body. With none pending, the shorter form becomes the new starting point; otherwise that point
// is left alone, so the user's other edits still count as unsaved. An id no longer among the lines
// removes nothing.
void LineGridForm::dropLine(qint64 lineId)
{
    // The server has dropped the line already: its going is no edit of the user's.
    const bool unsaved = editor_->edits()->pending();
    // The lines may have moved while the delete ran: take out the line that was deleted.
    for (std::size_t i = 0; i < lineCount(); ++i)
        if (lineIdAt(i) == lineId) {
            takeRowOut(int(i));
            break;
        }
    if (!unsaved)
        editor_->startAgain();
}

void LineGridForm::takeRowOut(int index)
{
    if (index < 0 || std::size_t(index) >= lineCount())
        return;
    // The last line is emptied rather than erased, so the grid keeps one row to type in.
    if (lineCount() < 2)
        clearLines();
    else
        eraseLine(std::size_t(index));
    // The server named the lines by their places: the messages follow their lines.
    errors_ = errorsWithoutLine(errors_, index);
    showErrors();
    showGrid();
}

// Reads the list page by page from page 1, keeping the rows that may be the sent record. The form
// is tested after each wait, before the page's methods are used on the rows.
QCoro::Task<JsonRows> LineGridForm::filedRows(Json sent)
{
    const QPointer<LineGridForm> self(this);
    const std::function<QCoro::Task<Json>(int)> page = filedPages(sent);
    JsonRows filed;
    std::int64_t seen = 0;
    for (int at = 1;; ++at) {
        const Json reply = co_await page(at);
        if (!self)
            throw ApiException(kNothingReadAgain);
        const JsonRows rows = rowsOf(reply);
        for (const Json& row : rows) {
            if (!mayBeFiled(row, sent))
                continue;
            Json listed = comparable(row, sent);
            // The id is put back from the row itself, whatever comparable left out, because
            // foundRecord reads it to open the record.
            listed["id"] = member(row, "id");
            filed.push_back(std::move(listed));
        }
        // All rows read are counted, not just those kept. With a total of 45 and pages of 20, seen
        // goes 20, 40, 45 and the loop ends on the third page. An empty page ends it too, so a
        // total larger than the rows delivered cannot keep it running.
        seen += std::int64_t(rows.size());
        if (rows.empty() || seen >= asInt(member(reply, "total")))
            co_return filed;
    }
}

void LineGridForm::go(const QString& location)
{
    // Without a router for this widget the call does nothing.
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
