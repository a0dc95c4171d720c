#include "features/admin/fees/extra_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/snack.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace extra_fee {

constexpr double kMonthWidth = 200;
constexpr double kTypeWidth = 220;
constexpr double kDefaultWidth = 140;
constexpr double kRowAmountWidth = 100;
const QString kNotANumber = QStringLiteral("Enter a number");

}  // namespace extra_fee
}  // namespace

namespace xf = extra_fee;

ExtraFeeScreen::ExtraFeeScreen(QWidget* parent)
    : QWidget(parent), asked_(std::make_shared<Listed>()),
      list_(std::make_shared<RecordListHandle>())
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

    QWidget* formBody = criteriaForm();
    QWidget* listBody = studentList();

    auto* page = new SectionPage(QStringLiteral("Discount or Fine"),
                                 {new SectionCard(QStringLiteral("Select Criteria"), formBody, search_),
                                  new SectionCard(QStringLiteral("Student List"), listBody, save_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    editor_ = new RecordEditor(this, page, new LoadSign({}, page), editorOptions());
    editor_->setSaveButton(save_);
    showRows();
}

QWidget* ExtraFeeScreen::criteriaForm()
{
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    monthField_ = new MonthField(QStringLiteral("For Month: *"), month_, xf::kMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate month) {
        month_ = month;
        monthField_->setValue(month_);
    });
    form->addWidget(monthField_);
    // The campus and class picker needs the shell's API: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    form->addWidget(pickerBox, FormSpan::Full);
    typeDrop_ = new PickDropdown(QStringLiteral("Fee Type"), xf::kTypeWidth);
    typeDrop_->setObjectName(QStringLiteral("feeTypeId"));
    connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) { feeType_ = id; });
    form->addWidget(typeDrop_);
    typesFailure_ = new ChoiceFailure;
    typesFailure_->setObjectName(QStringLiteral("feeTypesError"));
    form->addWidget(typesFailure_, FormSpan::Full);
    defaultAmount_ = new AppTextField(QStringLiteral("Amount"));
    defaultAmount_->setObjectName(QStringLiteral("amount"));
    defaultAmount_->setKeyboardKind(KeyboardKind::Number);
    defaultAmount_->setText(QStringLiteral("0"));
    form->addWidget(new FieldBox(xf::kDefaultWidth, defaultAmount_));
    search_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    search_->setObjectName(QStringLiteral("search"));
    return formBody;
}

QWidget* ExtraFeeScreen::studentList()
{
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(QStringLiteral("Choose the criteria and press Search."));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setForegroundRole(QPalette::PlaceholderText);
    listColumn->addWidget(prompt_);
    // The slips come with Search, through the record list: its loading sign until they have
    // come, and a failure with "Try again" in their place.
    listHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(listHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(listHolder_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    return listBody;
}

RecordEditorOptions ExtraFeeScreen::editorOptions()
{
    // The rows, amounts and ticks stay after a save, for another fee type.
    const QPointer<ExtraFeeScreen> self(this);
    RecordEditorOptions options;
    options.body = [this] { return body(); };
    options.typed = [this] {
        Json typed = Json::array();
        for (const Line& line : lines_)
            typed.push_back(line.amount.toStdString());
        return typed;
    };
    options.check = [this] { return refusal(); };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    const PageApi api = api_;
    options.send = [api](Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        const qint64 feeType = asInt(member(body, "feeTypeId"));
        const JsonRows rows = rowsOf(body, "rows");
        co_return co_await local.feeSetup().applyExtraFee(feeType, rows);
    };
    options.reloadAfterSave = false;
    // A save charges a line of the fee type at its amount on each slip sent; each slip may hold
    // equal lines already, which are counted before the save. Found charged, the ticks clear, so
    // that Save does not charge the same slips again; the rows and their amounts stay for another
    // fee type.
    options.notSavedMessage = QStringLiteral("The slips were not charged. Save again when ready.");
    options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        QHash<QString, qint64> typeIds;
        const JsonRows types = co_await local.feeSetup().feeTypes();
        for (const Json& type : types)
            typeIds.insert(asText(member(type, "typeName")), asInt(member(type, "id")));
        JsonRows lines;
        for (const Json& row : rowsOf(sent, "rows")) {
            const qint64 slipId = asInt(member(row, "slipId"));
            const Json slip = co_await local.feeSetup().slipDetail(slipId);
            for (const Json& line : rowsOf(slip, "lines")) {
                const QString type = asText(member(line, "feeType"));
                lines.push_back(Json{{"slipId", slipId},
                                     {"feeTypeId", typeIds.contains(type) ? Json(typeIds.value(type)) : Json()},
                                     {"amount", member(line, "amount")}});
            }
        }
        co_return lines;
    };
    options.readBack.records = [](const Json& sent) {
        JsonRows records;
        for (const Json& row : rowsOf(sent, "rows"))
            records.push_back(Json{{"slipId", member(row, "slipId")},
                                   {"feeTypeId", member(sent, "feeTypeId")},
                                   {"amount", member(row, "amount")}});
        return records;
    };
    options.readBack.repeats = true;
    // The slips searched are read again with the check (amounts and ticks stay with their slips).
    options.readBack.shows = list_;
    options.foundBooked = [self] {
        if (self)
            self->tickAll(false);
    };
    return options;
}

bool ExtraFeeScreen::isBusy() const { return editor_->isBusy(); }

GridTable* ExtraFeeScreen::table() const
{
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

void ExtraFeeScreen::start()
{
    if (api_) {
        const QPointer<ExtraFeeScreen> self(this);
        // A choice is only kept: nothing loads before Search.
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), campus_, class_,
            [self](std::optional<qint64> campusId, std::optional<qint64> classId) {
                if (!self)
                    return;
                self->campus_ = campusId;
                self->class_ = classId;
            },
            true, true);
        pickerHolder_->addWidget(picker_);
    }
    runDetached(loadTypes());
}

QCoro::Task<void> ExtraFeeScreen::loadTypes()
{
    const PageApi api = api_;
    // Failed, the drop-down stays empty, and a save asks for a fee type first.
    const std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.feeSetup().feeTypes();
        co_return choicesOf(rows, "typeName");
    };
    const QString prefix = QStringLiteral("The fee types could not be loaded. ");
    co_await typesFailure_->fill(typeDrop_, read, prefix);
}

void ExtraFeeScreen::search()
{
    if (isBusy())
        return;
    if (!campus_ || !class_) {
        showSnack(this, QStringLiteral("Select the campus and the class."), true);
        return;
    }
    *asked_ = Listed{*campus_, *class_, hrMonth(month_)};
    ++searches_;
    // Each row starts at the amount of the criteria as it stands now.
    const QString trimmed = defaultAmount_->text().trimmed();
    start_ = trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
    // The rows of the search before go at once: nothing is charged to slips of other criteria.
    clearRows();
    showRows();
    editor_->startAgain();
    prompt_->hide();
    const PageApi api = api_;
    const auto asked = asked_;
    const QPointer<ExtraFeeScreen> self(this);
    showOwnListFor(listHolder_, list_, [self, api, asked] {
        RecordList::Options options;
        options.headers = {QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Father's Name"),
                           QStringLiteral("Class"), QStringLiteral("Amount")};
        options.firstLoadSearched = true;
        options.loader = RecordList::wholeList([self, api, asked]() -> QCoro::Task<JsonRows> {
            const Listed criteria = *asked;
            const int search = self ? self->searches_ : 0;
            AdminApi local = apiIn(api);
            const Json reply = co_await local.feeSetup().extraFeeList(criteria.campus, criteria.classId, criteria.month);
            JsonRows rows = rowsOf(reply, "items");
            // The lines of the rows go in place before the list builds their cells; an answer
            // of a Search pressed since is the list's to drop.
            if (self && self->searches_ == search)
                self->listed(rows, search);
            co_return rows;
        });
        options.rowBuilder = [self](const Json&, int index) {
            return self ? self->rowCells(index) : std::vector<TableCell>{};
        };
        return options;
    }, QStringLiteral("extraFeeList"));
}

void ExtraFeeScreen::listed(JsonRows rows, int search)
{
    if (search != shownSearch_) {
        clearRows();
        shownSearch_ = search;
        listRows(std::move(rows), start_);
        // A list just read holds no typing of the user's yet.
        editor_->startAgain();
        return;
    }
    listRows(std::move(rows), QStringLiteral("0"));
}

void ExtraFeeScreen::listRows(JsonRows rows, const QString& start)
{
    // Amounts and ticks follow their slips; a slip not listed before starts at `start`.
    QHash<qint64, Line> lines;
    QList<qint64> ticked;
    if (rows_) {
        for (int i = 0; i < lines_.size(); ++i)
            lines.insert(asInt(member(rows_->at(std::size_t(i)), "id")), lines_[i]);
        for (int index : selected_)
            ticked.append(asInt(member(rows_->at(std::size_t(index)), "id")));
    }
    if (GridTable* shown = table())
        shown->setRows({});  // its cells reach the lines that are replaced
    lines_.clear();
    QHash<qint64, int> positions;
    for (int i = 0; i < int(rows.size()); ++i) {
        const qint64 id = asInt(member(rows.at(std::size_t(i)), "id"));
        Line line = lines.value(id, Line{start, std::nullopt, nullptr});
        line.field = nullptr;
        lines_.append(line);
        positions.insert(id, i);
    }
    selected_.clear();
    for (qint64 id : ticked)
        if (positions.contains(id))
            selected_.append(positions.value(id));
    rows_ = std::move(rows);
    showRows();
}

void ExtraFeeScreen::clearRows()
{
    if (GridTable* shown = table())
        shown->setRows({});  // its cells would reach lines that are gone
    lines_.clear();
    rows_.reset();
    selected_.clear();
}

TableCell ExtraFeeScreen::amountCell(int index)
{
    const Line& line = lines_[index];
    const QString name = asText(member(rows_->at(std::size_t(index)), "studentName"));
    // The field is made only while the amount is edited; the screen keeps the text.
    TableCell cell = TableCell::input(line.amount, int(xf::kRowAmountWidth), [this, index, name](QWidget* parent) {
        auto* field = new AppTextField(QString(), 1, parent);
        field->setKeyboardKind(KeyboardKind::Number);
        field->setInputName(QStringLiteral("Amount ") + name);
        field->setFocusProxy(field->lineEdit());
        field->setText(lines_[index].amount);
        // The row keeps what is typed; a field left from an earlier search reaches no row.
        connect(field->lineEdit(), &QLineEdit::textChanged, field, [this, index, field](const QString& text) {
            if (index < lines_.size() && lines_[index].field == field)
                amountEdited(index, text);
        });
        field->setErrorText(lines_[index].error);
        lines_[index].field = field;
        return field;
    });
    if (line.error) {
        cell.invalid = true;
        cell.note = *line.error;
    }
    return cell;
}

void ExtraFeeScreen::showRows()
{
    save_->setVisible(rows_ && !rows_->empty());
    GridTable* shown = table();
    if (!rows_ || !shown)
        return;
    // The selection first: a table that gains its check boxes is built again, and the rows
    // are then built once, with them, by the list.
    const std::set<int> ticked(selected_.begin(), selected_.end());
    const QPointer<ExtraFeeScreen> self(this);
    shown->setSelection(
        ticked,
        [self](int index, bool on) {
            if (self)
                self->tick(index, on);
        },
        [self](bool on) {
            if (self)
                self->tickAll(on);
        });
}

std::vector<TableCell> ExtraFeeScreen::rowCells(int index)
{
    if (!rows_ || index >= int(rows_->size()) || index >= lines_.size())
        return {};
    const Json& row = rows_->at(std::size_t(index));
    return {asText(member(row, "registrationNo")), asText(member(row, "studentName")), asText(member(row, "fName")),
            asText(member(row, "className")), amountCell(index)};
}

void ExtraFeeScreen::amountEdited(int index, const QString& text)
{
    Line& line = lines_[index];
    if (text == line.amount)
        return;
    line.amount = text;
    // The cell follows the text, and a mended amount loses its error.
    if (line.error && !Money::refused(line.amount))
        line.error.reset();
    showLine(index);
}

void ExtraFeeScreen::showLine(int index)
{
    Line& line = lines_[index];
    if (line.field)
        line.field->setErrorText(line.error);
    if (GridTable* shown = table())
        shown->setCell(index, kAmountColumn, amountCell(index));
}

void ExtraFeeScreen::tick(int index, bool on)
{
    selected_.removeAll(index);
    if (on)
        selected_.append(index);
    if (GridTable* shown = table())
        shown->setRowSelected(index, on);
}

void ExtraFeeScreen::tickAll(bool on)
{
    selected_.clear();
    if (on && rows_)
        for (int i = 0; i < int(rows_->size()); ++i)
            selected_.append(i);
    if (GridTable* shown = table())
        shown->setSelectedRows(std::set<int>(selected_.begin(), selected_.end()));
}

Json ExtraFeeScreen::body() const
{
    Json rows = Json::array();
    if (rows_)
        for (int index : selected_)
            rows.push_back(Json{{"slipId", asInt(member(rows_->at(std::size_t(index)), "id"))},
                                {"amount", Money::typedOrZero(lines_[index].amount).json()}});
    return Json{{"feeTypeId", feeType_ ? Json(*feeType_) : Json()}, {"rows", rows}};
}

FieldErrors ExtraFeeScreen::refusal()
{
    if (!feeType_)
        return {{QStringLiteral("feeTypeId"), QStringLiteral("Select the fee type.")}};
    if (selected_.isEmpty())
        return {{QStringLiteral("rows"), QStringLiteral("Plaese select atleast one student before continue")}};
    // A ticked amount that does not read as a number would go out as 0.
    FieldErrors refused;
    for (int i = 0; i < lines_.size(); ++i)
        if (selected_.contains(i) && Money::refused(lines_[i].amount))
            refused.append({QStringLiteral("rows[%1].amount").arg(i), xf::kNotANumber});
    return refused;
}

void ExtraFeeScreen::showErrors(const FieldErrors& errors)
{
    for (int i = 0; i < lines_.size(); ++i) {
        const QString message = fieldErrorFor(errors, QStringLiteral("rows[%1].amount").arg(i));
        const std::optional<QString> error = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
        if (error != lines_[i].error) {
            lines_[i].error = error;
            showLine(i);
        }
    }
}

}  // namespace zorvane
