#include "features/admin/fees/extra_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/finance/fee_widgets.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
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

ExtraFeeScreen::ExtraFeeScreen(QWidget* parent) : QWidget(parent)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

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
    typesFailure_ = new ChoiceFailure([this] { runDetached(loadTypes()); });
    typesFailure_->setObjectName(QStringLiteral("feeTypesError"));
    form->addWidget(typesFailure_, FormSpan::Full);
    defaultAmount_ = new AppTextField(QStringLiteral("Amount"));
    defaultAmount_->setObjectName(QStringLiteral("amount"));
    defaultAmount_->setKeyboardKind(KeyboardKind::Number);
    defaultAmount_->setText(QStringLiteral("0"));
    form->addWidget(new FieldBox(xf::kDefaultWidth, defaultAmount_));
    search_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search()); });
    search_->setObjectName(QStringLiteral("search"));

    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(QStringLiteral("Choose the criteria and press Search."));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setForegroundRole(QPalette::PlaceholderText);
    listColumn->addWidget(prompt_);
    // A search that failed: why, and a way to ask again. The rows of an earlier search are gone,
    // so nothing is charged to slips of other criteria.
    listFailure_ = new ChoiceFailure([this] { runDetached(search()); });
    listFailure_->setObjectName(QStringLiteral("listFailure"));
    listColumn->addWidget(listFailure_);
    table_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Father's Name"),
                            QStringLiteral("Class"), QStringLiteral("Amount")},
                           QStringLiteral("No record found."));
    listColumn->addWidget(table_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    auto* page = new SectionPage(QStringLiteral("Discount or Fine"),
                                 {new SectionCard(QStringLiteral("Select Criteria"), formBody, search_),
                                  new SectionCard(QStringLiteral("Student List"), listBody, save_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showRows();
}

void ExtraFeeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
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
    Alive<ExtraFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).feeSetup().feeTypes();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        // The drop-down stays empty, and a save asks for a fee type first.
        typesFailure_->setFailure(QStringLiteral("The fee types could not be loaded. ") + *failure);
        co_return;
    }
    typesFailure_->clear();
    PickDropdown::Items items;
    for (const Json& row : rows)
        items.append({asInt(member(row, "id")), asText(member(row, "typeName"))});
    typeDrop_->setItems(items);
    typeDrop_->setValue(feeType_);
}

void ExtraFeeScreen::setBusy(bool busy)
{
    busy_ = busy;
    search_->setBusy(busy);
    save_->setEnabled(!busy);
}

QCoro::Task<void> ExtraFeeScreen::search()
{
    if (busy_)
        co_return;
    if (!campus_ || !class_) {
        showSnack(this, QStringLiteral("Select the campus and the class."), true);
        co_return;
    }
    setBusy(true);
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    const QString month = hrMonth(month_);
    Alive<ExtraFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    try {
        const Json reply = co_await usableApi(api).feeSetup().extraFeeList(campus, classId, month);
        rows = rowsOf(reply, "items");
    } catch (const std::exception& e) {
        if (self) {
            clearRows();
            listFailure_->setFailure(failureText(e));
            showRows();
            setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    listFailure_->clear();
    clearRows();
    // Each row starts at the amount of the criteria as it stands now.
    const QString trimmed = defaultAmount_->text().trimmed();
    const QString start = trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
    rows_ = std::move(rows);
    lines_ = QList<Line>(qsizetype(rows_->size()), Line{start, std::nullopt, nullptr});
    selected_.clear();
    showRows();
    setBusy(false);
    sayFound(this, std::int64_t(rows_->size()));
}

void ExtraFeeScreen::clearRows()
{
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
    prompt_->setVisible(!rows_ && !listFailure_->failed());
    table_->setVisible(rows_.has_value());
    save_->setVisible(rows_ && !rows_->empty());
    if (!rows_) {
        table_->setRows({});  // its cells would reach lines that are gone
        return;
    }
    std::vector<GridTable::Row> cells;
    cells.reserve(rows_->size());
    for (int i = 0; i < int(rows_->size()); ++i) {
        const Json& row = rows_->at(std::size_t(i));
        cells.push_back({asText(member(row, "registrationNo")), asText(member(row, "studentName")),
                         asText(member(row, "fName")), asText(member(row, "className")), amountCell(i)});
    }
    // The selection first: a table that gains its check boxes is built again, and the rows
    // are then built once, with them.
    const std::set<int> ticked(selected_.begin(), selected_.end());
    const QPointer<ExtraFeeScreen> self(this);
    table_->setSelection(
        ticked,
        [self](int index, bool on) {
            if (self)
                self->tick(index, on);
        },
        [self](bool on) {
            if (self)
                self->tickAll(on);
        });
    table_->setRows(std::move(cells));
}

void ExtraFeeScreen::amountEdited(int index, const QString& text)
{
    Line& line = lines_[index];
    if (text == line.amount)
        return;
    line.amount = text;
    // The cell follows the text, and a mended amount loses its error.
    if (line.error && !unreadableAmount(line.amount))
        line.error.reset();
    showLine(index);
}

void ExtraFeeScreen::showLine(int index)
{
    Line& line = lines_[index];
    if (line.field)
        line.field->setErrorText(line.error);
    table_->setCell(index, kAmountColumn, amountCell(index));
}

void ExtraFeeScreen::tick(int index, bool on)
{
    selected_.removeAll(index);
    if (on)
        selected_.append(index);
    table_->setRowSelected(index, on);
}

void ExtraFeeScreen::tickAll(bool on)
{
    selected_.clear();
    if (on && rows_)
        for (int i = 0; i < int(rows_->size()); ++i)
            selected_.append(i);
    table_->setSelectedRows(std::set<int>(selected_.begin(), selected_.end()));
}

QCoro::Task<void> ExtraFeeScreen::save()
{
    if (busy_ || !rows_)
        co_return;
    if (!feeType_) {
        showSnack(this, QStringLiteral("Select the fee type."), true);
        co_return;
    }
    if (selected_.isEmpty()) {
        showSnack(this, QStringLiteral("Plaese select atleast one student before continue"), true);
        co_return;
    }
    // A ticked amount that does not read as a number would go out as 0.
    bool refused = false;
    for (int i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        const bool bad = selected_.contains(i) && unreadableAmount(line.amount);
        const std::optional<QString> error = bad ? std::optional<QString>(xf::kNotANumber) : std::nullopt;
        if (error != line.error) {
            line.error = error;
            showLine(i);
        }
        refused = refused || bad;
    }
    if (refused)
        co_return;
    JsonRows sent;
    for (int index : selected_)
        sent.push_back(Json{{"slipId", asInt(member(rows_->at(std::size_t(index)), "id"))},
                            {"amount", numOf(lines_[index].amount)}});
    const qint64 feeType = *feeType_;
    const std::optional<AdminApi> api = api_;
    const QPointer<ExtraFeeScreen> guard(this);
    ServerAction action = [api, feeType, sent, guard]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        const JsonRows rows = sent;
        FeeSetupApi fees = usableApi(local).feeSetup();
        const QString message = co_await fees.applyExtraFee(feeType, rows);
        if (guard)
            showSnack(guard, message, false);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    // The rows, amounts and ticks stay for another fee type.
    co_await guarded(this, busy, action, options);
}

}  // namespace zorvane
