#include "features/admin/accounts/budget_form_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/accounts/budget_list_screen.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zorvane {

namespace {

constexpr int kBudgetGap = 12;
constexpr int kBudgetRowHeight = 76;
constexpr double kBudgetNameWidth = 280;
constexpr double kBudgetNarrowWidth = 200;
constexpr double kBudgetNotesWidth = 420;
constexpr double kBudgetTargetWidth = 260;
constexpr double kBudgetSideWidth = 90;
constexpr double kBudgetAmountWidth = 130;

QString budgetAmountText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::fromStdString(realText(value));
}

// How the question asked when another user changed the same field names the budget's fields.
ConflictTexts budgetConflictTexts()
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        static const QHash<QString, QString> labels{{"budgetName", "Budget Name"}, {"fromDate", "From Date"},
                                                    {"toDate", "To Date"},         {"type", "Type"},
                                                    {"narration", "Narration"},   {"lines", "Lines"}};
        const QString name = QString::fromStdString(key);
        return labels.value(name, name);
    };
    return texts;
}

// The budget's lines merge one by one, told apart by their ids (new lines by their places): a
// line another user changed stays beside this user's change of another. The question names a
// line by its ledger or group and says its side and amount.
ListEntries budgetLines(const QPointer<BudgetFormScreen>& screen)
{
    ListEntries lines = entriesById("lines", "id");
    lines.name = [screen](const Json& line) {
        const qint64 target = asInt(member(line, "ledgerId"));
        const QString name = screen ? screen->targets().value(target) : QString();
        return name.isEmpty() ? QStringLiteral("Line ") + asText(member(line, "id")) : name;
    };
    lines.text = [](const Json& line) {
        return asText(member(line, "crDr")) + u' ' + budgetAmountText(asNum(member(line, "amount")));
    };
    return lines;
}

std::optional<QDate> budgetDate(const Json& value)
{
    return writtenDay(value);
}

AdaptiveColumn budgetColumn(const QString& label, bool numeric = false)
{
    AdaptiveColumn column;
    column.label = label;
    column.numeric = numeric;
    return column;
}

// The error line of a key, named by it.
FieldErrorText* budgetFieldError(const FieldErrors& errors, const QString& key)
{
    FieldErrorText* line = fieldError(errors, key);
    line->setObjectName(key);
    return line;
}

}  // namespace

BudgetFormScreen::BudgetFormScreen(qint64 id, QWidget* parent)
    : QWidget(parent), id_(id), type_(budgetTypes().first())
{
    rows_.push_back({});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The budget until it has come: the busy line, or what failed and "Try again".
    loading_ = new LoadSign([this] {
        if (editor_)
            runDetached(editor_->load());
    });
    loading_->setObjectName(QStringLiteral("loadSign"));
    column->addWidget(loading_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    formError_ = kit::plainLabel(QString(), body);
    formError_->setObjectName(QStringLiteral("formError"));
    formError_->setWordWrap(true);
    setTextColor(formError_, ColorRole::DangerFg);
    bodyColumn->addWidget(formError_);

    auto* header = new QWidget;
    auto* flow = new FlowLayout(header, kBudgetGap, kBudgetGap);
    name_ = new AppTextField(QStringLiteral("Budget Name *"));
    name_->setObjectName(QStringLiteral("budgetName"));
    flow->addWidget(new FieldBox(kBudgetNameWidth, name_));
    fromBox_ = new DateBox(QStringLiteral("From Date *"), kBudgetNarrowWidth);
    fromBox_->setObjectName(QStringLiteral("fromDate"));
    connect(fromBox_, &DateBox::changed, this, [this](QDate date) {
        fromDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        fromBox_->setValue(date);
    });
    fromError_ = budgetFieldError({}, QStringLiteral("fromDate"));
    flow->addWidget(accountsColumn({fromBox_, fromError_}));
    toBox_ = new DateBox(QStringLiteral("To Date *"), kBudgetNarrowWidth);
    toBox_->setObjectName(QStringLiteral("toDate"));
    connect(toBox_, &DateBox::changed, this, [this](QDate date) {
        toDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        toBox_->setValue(date);
    });
    toError_ = budgetFieldError({}, QStringLiteral("toDate"));
    flow->addWidget(accountsColumn({toBox_, toError_}));
    typeBox_ = new AppDropdown(QStringLiteral("Type"));
    typeBox_->setObjectName(QStringLiteral("type"));
    AppDropdown::Items types;
    for (const QString& type : budgetTypes())
        types.append({type, type});
    typeBox_->setItems(types);
    connect(typeBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const QString type = value.toString();
        runDetached(changeType(type.isEmpty() ? budgetTypes().first() : type));
    });
    flow->addWidget(new FieldBox(kBudgetNarrowWidth, typeBox_));
    notes_ = new AppTextField(QStringLiteral("Notes"));
    notes_->setObjectName(QStringLiteral("narration"));
    flow->addWidget(new FieldBox(kBudgetNotesWidth, notes_));
    bodyColumn->addWidget(header);
    bodyColumn->addSpacing(16);

    linesError_ = budgetFieldError({}, QStringLiteral("lines"));
    bodyColumn->addWidget(linesError_);
    // The ledgers or groups of a newly chosen type that could not be read: why, and "Try again".
    targetsFailure_ = new ChoiceFailure;
    targetsFailure_->setObjectName(QStringLiteral("targetsFailure"));
    bodyColumn->addWidget(targetsFailure_);
    grid_ = new AdaptiveDataTable;
    grid_->setObjectName(QStringLiteral("lineGrid"));
    grid_->setDataRowHeights(kBudgetRowHeight, AdaptiveDataTable::kUnbounded);
    bodyColumn->addWidget(grid_);
    bodyColumn->addSpacing(8);

    auto* totals = new QWidget;
    auto* totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    totalsRow->setSpacing(16);
    totalsRow->addStretch(1);
    totalDebit_ = kit::plainLabel(QString(), totals);
    totalDebit_->setObjectName(QStringLiteral("totalDebit"));
    totalCredit_ = kit::plainLabel(QString(), totals);
    totalCredit_->setObjectName(QStringLiteral("totalCredit"));
    totalsRow->addWidget(totalDebit_);
    totalsRow->addWidget(totalCredit_);
    bodyColumn->addWidget(totals);

    QPushButton* back = actionButton(QStringLiteral("Back to List"), QStringLiteral("chevron_left"), ButtonKind::Outlined);
    connect(back, &QPushButton::clicked, this, [this] { go(QStringLiteral("/budget")); });
    saveButton_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] {
        if (editor_)
            editor_->press();
    });
    saveButton_->setObjectName(QStringLiteral("saveButton"));

    const QString title = id_ < 1 ? QStringLiteral("New Budget") : QStringLiteral("Edit Budget");
    auto* page = new SectionPage(title);
    page->addChild(new SectionCard(title, body, actionRow({back, saveButton_})));
    page_ = page;
    column->addWidget(page_, 1);

    const QPointer<BudgetFormScreen> self(this);
    RecordEditorOptions options;
    options.load = [this] { return load(); };
    options.body = [this] { return this->body(); };
    options.typed = [this] {
        Json typed = Json::array();  // the amounts as typed: text that reads as no number counts too
        for (const LineRow& row : rows_)
            typed.push_back(row.amount.toStdString());
        return typed;
    };
    if (id_ >= 1) {
        // Someone else may have saved the budget since it was loaded: what this user left alone
        // goes back as the server holds it now, line by line.
        options.reread = [self]() -> QCoro::Task<Json> {
            if (!self)
                throw SaveCancelled();
            std::optional<AdminApi> api = self->api_;
            const qint64 id = self->id_;
            co_return bodyOf(co_await usableApi(api).accounts().budget(id));
        };
        options.holdsSent = [](const Json& held, const Json& sent) {
            return withoutLineIds(held) == withoutLineIds(sent);
        };
    } else {
        // A new budget that may have been filed is looked for by its name.
        options.recheck = [self](Json sent) -> QCoro::Task<void> {
            if (self)
                co_await self->recheckNew(std::move(sent));
        };
        options.reloadAfterSave = false;
    }
    options.check = [this] { return refusal(); };
    options.showErrors = [this](const FieldErrors& errors) {
        errors_ = errors;
        showErrors();
        showGrid();
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        std::optional<AdminApi> api = self ? self->api_ : std::nullopt;
        const qint64 id = self ? self->id_ : 0;
        co_return co_await usableApi(api).accounts().saveBudget(std::move(body), id);
    };
    options.savedMessage = QStringLiteral("Info! Budget Saved successfully.");
    options.texts = budgetConflictTexts();
    options.lists = {budgetLines(self)};
    editor_ = new RecordEditor(this, page_, loading_, std::move(options));
    editor_->setSaveButton(saveButton_, false);
    connect(editor_, &RecordEditor::saved, this, [this] {
        if (id_ >= 1)
            return;
        // Ready for the next budget of the same type.
        name_->setText(QString());
        notes_->setText(QString());
        fromDate_.reset();
        toDate_.reset();
        rows_.assign(1, LineRow{});
        showHeader();
        showGrid();
        editor_->startAgain();
    });
}

void BudgetFormScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(editor_->load());
}

QCoro::Task<std::function<void()>> BudgetFormScreen::load()
{
    const QPointer<BudgetFormScreen> self(this);
    targetsFailure_->dropLoad();  // a type change under way gives way to this load
    std::optional<AdminApi> api = api_;
    const qint64 id = id_;
    QString type = type_;
    std::optional<Json> budget;
    if (id >= 1) {
        budget = co_await usableApi(api).accounts().budget(id);
        type = asText(member(*budget, "type"));
    }
    ChoiceMap targets = co_await usableApi(api).accounts().budgetTargets(type);
    co_return [self, budget, type, targets] {
        if (!self)
            return;
        if (budget) {
            self->name_->setText(asText(member(*budget, "budgetName")));
            self->notes_->setText(asText(member(*budget, "narration")));
            self->type_ = type;
            self->fromDate_ = budgetDate(member(*budget, "fromDate"));
            self->toDate_ = budgetDate(member(*budget, "toDate"));
            self->rows_ = linesOf(*budget);
        }
        self->targets_ = targets;
        self->targetsFailure_->clear();
        self->errors_.clear();
        self->showHeader();
        self->showErrors();
        self->showGrid();
    };
}

QCoro::Task<void> BudgetFormScreen::changeType(QString type)
{
    // Picking the type the budget already has changes nothing: its lines keep their targets.
    if (type == type_)
        co_return;
    type_ = type;
    for (LineRow& row : rows_)
        row.ledgerId.reset();
    showHeader();
    // The old type's targets must not stay on offer: a line could name a ledger in a group
    // budget.
    targets_ = ChoiceMap{};
    showGrid();
    co_await loadTargets();
}

QCoro::Task<void> BudgetFormScreen::loadTargets()
{
    const QPointer<BudgetFormScreen> self(this);
    const std::optional<AdminApi> api = api_;
    const QString type = type_;
    const ChoiceFailure::Read read = [self, api, type]() -> QCoro::Task<std::function<void()>> {
        std::optional<AdminApi> local = api;
        const QString asked = type;
        ChoiceMap targets = co_await usableApi(local).accounts().budgetTargets(asked);
        co_return [self, targets] {
            if (!self)
                return;
            self->targets_ = targets;
            self->showGrid();
        };
    };
    co_await targetsFailure_->load(read);
}

void BudgetFormScreen::showHeader()
{
    fromBox_->setValue(fromDate_.value_or(QDate()));
    toBox_->setValue(toDate_.value_or(QDate()));
    typeBox_->setValue(QVariant(type_));
}

void BudgetFormScreen::showErrors()
{
    const QString form = fieldErrorFor(errors_, QStringLiteral("form"));
    formError_->setText(form);
    formError_->setVisible(!form.isEmpty());
    showErrorOf(name_, errors_, QStringLiteral("budgetName"));
    showErrorOf(typeBox_, errors_, QStringLiteral("type"));
    fromError_->setErrors(errors_);
    toError_->setErrors(errors_);
    linesError_->setErrors(errors_);
}

// The cells of a line: its target, side and amount are drawn, and their controls made only
// while one is edited, so a budget of many lines over a long ledger list stays quick.
AdaptiveRow BudgetFormScreen::lineRow(std::size_t i) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    AdaptiveRow row;
    row.cells.push_back(QString::number(i + 1));
    row.cells.push_back(targetCell(i));
    row.cells.push_back(sideCell(i));
    row.cells.push_back(amountCell(i));
    row.cells.push_back(TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                         .tooltip = QStringLiteral("Delete"),
                                                         .onTriggered = [self, i] {
                                                             if (self)
                                                                 runDetached(self->removeRow(int(i)));
                                                         }}}));
    return row;
}

TableCell BudgetFormScreen::targetCell(std::size_t i) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    const std::optional<qint64> chosen = rows_[i].ledgerId;
    TableCell cell = TableCell::input(
        chosen ? targets_.value(*chosen) : QString(), int(kBudgetTargetWidth),
        [self, i](QWidget* parent) -> QWidget* {
            auto* drop = new PickDropdown(QStringLiteral("Ledger"), kBudgetTargetWidth, parent);
            drop->setObjectName(QStringLiteral("lineTarget"));
            drop->setFocusProxy(drop->comboBox());
            if (!self || i >= self->rows_.size())
                return drop;
            PickDropdown::Items items;
            for (const auto& [id, name] : self->targets_)
                items.append({id, name});
            drop->setItems(items);
            drop->setValue(self->rows_[i].ledgerId);
            QObject::connect(drop, &PickDropdown::changed, drop, [self, drop, i](qint64 id) {
                if (!self || i >= self->rows_.size())
                    return;
                drop->setValue(id);
                self->rows_[i].ledgerId = id;
                self->grid_->setCell(int(i), 1, self->targetCell(i));
            });
            return drop;
        },
        true);
    markFieldError(cell, errors_, QStringLiteral("lines[%1].ledgerId").arg(i));
    return cell;
}

TableCell BudgetFormScreen::sideCell(std::size_t i) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    return TableCell::input(
        rows_[i].crDr, int(kBudgetSideWidth),
        [self, i](QWidget* parent) -> QWidget* {
            auto* side = new AppDropdown(QString(), parent);
            side->setObjectName(QStringLiteral("lineSide"));
            side->setAccessibleName(QStringLiteral("Dr/Cr"));
            side->comboBox()->setAccessibleName(QStringLiteral("Dr/Cr"));
            side->setFocusProxy(side->comboBox());
            side->setItems({{QStringLiteral("Dr"), QStringLiteral("Dr")}, {QStringLiteral("Cr"), QStringLiteral("Cr")}});
            if (self && i < self->rows_.size())
                side->setValue(QVariant(self->rows_[i].crDr));
            QObject::connect(side, &AppDropdown::changed, side, [self, i](const QVariant& value) {
                if (!self || i >= self->rows_.size())
                    return;
                const QString crDr = value.toString();
                self->rows_[i].crDr = crDr.isEmpty() ? QStringLiteral("Dr") : crDr;
                self->grid_->setCell(int(i), 2, self->sideCell(i));
                self->showTotals();
            });
            return side;
        },
        true);
}

TableCell BudgetFormScreen::amountCell(std::size_t i) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    TableCell cell = TableCell::input(rows_[i].amount, int(kBudgetAmountWidth), [self, i](QWidget* parent) -> QWidget* {
        auto* input = new AppTextField(QString(), 1, parent);
        input->setObjectName(QStringLiteral("lineAmount"));
        input->setAccessibleName(QStringLiteral("Amount"));
        if (input->lineEdit()) {
            input->setInputName(QStringLiteral("Amount"));
            input->setFocusProxy(input->lineEdit());
        }
        input->setKeyboardKind(KeyboardKind::Number);
        if (self && i < self->rows_.size()) {
            input->setText(self->rows_[i].amount);
            showErrorOf(input, self->errors_, QStringLiteral("lines[%1].amount").arg(i));
        }
        QObject::connect(input, &AppTextField::textEdited, input, [self, i](const QString& typed) {
            if (!self || i >= self->rows_.size())
                return;
            self->rows_[i].amount = typed;
            self->grid_->setCell(int(i), 3, self->amountCell(i));
            self->showTotals();
        });
        return input;
    });
    markFieldError(cell, errors_, QStringLiteral("lines[%1].amount").arg(i));
    return cell;
}

void BudgetFormScreen::showGrid()
{
    const QPointer<BudgetFormScreen> self(this);
    std::vector<AdaptiveColumn> columns{budgetColumn(QStringLiteral("S. No")), budgetColumn(QStringLiteral("Ledger")),
                                        budgetColumn(QStringLiteral("Dr/Cr")), budgetColumn(QStringLiteral("Amount"), true)};
    AdaptiveColumn add;
    add.headerWidget = [self]() -> QWidget* {
        QToolButton* button = kit::pagerButton(QStringLiteral("add_circle"), QStringLiteral("Add row"), nullptr);
        button->setObjectName(QStringLiteral("addRow"));
        QObject::connect(button, &QToolButton::clicked, button, [self] {
            if (!self)
                return;
            // One line more: the lines above stay as they are.
            self->rows_.push_back({});
            self->grid_->appendRow(self->lineRow(self->rows_.size() - 1));
            self->grid_->focusRow(int(self->rows_.size()) - 1);
            showSnack(self, rowAddedText(self->rows_.size()));
        });
        return button;
    };
    columns.push_back(add);

    std::vector<AdaptiveRow> rows;
    rows.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows.push_back(lineRow(i));
    grid_->setContent(std::move(columns), std::move(rows));
    showTotals();
}

void BudgetFormScreen::showTotals()
{
    std::int64_t debit = 0;
    std::int64_t credit = 0;
    for (const LineRow& row : rows_)
        (row.crDr == QLatin1String("Cr") ? credit : debit) += centsOf(numOf(row.amount));
    totalDebit_->setText(QStringLiteral("Total Debit: ") + accountsMoney(fromCents(debit)));
    totalCredit_->setText(QStringLiteral("Total Credit: ") + accountsMoney(fromCents(credit)));
}

std::vector<BudgetFormScreen::LineRow> BudgetFormScreen::linesOf(const Json& budget)
{
    std::vector<LineRow> rows;
    const Json& lines = member(budget, "lines");
    if (lines.is_array())
        for (const Json& line : lines) {
            LineRow row;
            row.id = asInt(member(line, "id"));
            row.ledgerId = asInt(member(line, "ledgerId"));
            const Json& side = member(line, "crDr");
            row.crDr = side.is_string() && side.get<std::string>() == "Cr" ? QStringLiteral("Cr") : QStringLiteral("Dr");
            row.amount = budgetAmountText(asNum(member(line, "amount")));
            rows.push_back(row);
        }
    if (rows.empty())
        rows.push_back({});
    return rows;
}

Json BudgetFormScreen::bodyFrom(const QString& name, const std::optional<QDate>& from, const std::optional<QDate>& to,
                                const QString& type, const QString& notes, const std::vector<LineRow>& rows)
{
    Json lines = Json::array();
    for (const LineRow& row : rows)
        lines.push_back(Json{{"id", row.id},
                             {"ledgerId", row.ledgerId.value_or(0)},
                             {"crDr", row.crDr.toStdString()},
                             {"amount", numOf(row.amount)}});
    const auto date = [](const std::optional<QDate>& d) { return d ? Json(ymd(*d).toStdString()) : Json(nullptr); };
    return Json{{"budgetName", name.trimmed().toStdString()},
                {"fromDate", date(from)},
                {"toDate", date(to)},
                {"type", type.toStdString()},
                {"narration", notes.trimmed().toStdString()},
                {"lines", lines}};
}

Json BudgetFormScreen::body() const
{
    return bodyFrom(name_->text(), fromDate_, toDate_, type_, notes_->text(), rows_);
}

Json BudgetFormScreen::bodyOf(const Json& budget)
{
    return bodyFrom(asText(member(budget, "budgetName")), budgetDate(member(budget, "fromDate")),
                    budgetDate(member(budget, "toDate")), asText(member(budget, "type")),
                    asText(member(budget, "narration")), linesOf(budget));
}

FieldErrors BudgetFormScreen::refusal() const
{
    FieldErrors refused;
    // No line is sent without the list its ledger is chosen from.
    if (targetsFailure_->failed())
        refused.append({QStringLiteral("lines"), kChoicesNotLoaded});
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (unreadableAmount(rows_[i].amount))
            refused.append({QStringLiteral("lines[%1].amount").arg(i), Validators::kNotANumber});
    return refused;
}

QCoro::Task<void> BudgetFormScreen::removeRow(int index)
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        co_return;
    const QPointer<BudgetFormScreen> self(this);
    const std::optional<AdminApi> api = api_;
    LineDelete how = lineDeleteOn(this, &BudgetFormScreen::takeRowOut, &BudgetFormScreen::dropLine);
    how.message = QStringLiteral("The row is deleted from the budget now.");
    how.del = [api](qint64 lineId) -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteBudgetLine(lineId);
    };
    how.stillHeld = [self](qint64 lineId) -> QCoro::Task<bool> {
        std::optional<AdminApi> api = self ? self->api_ : std::nullopt;
        const qint64 id = self ? self->id_ : 0;
        const Json fresh = co_await usableApi(api).accounts().budget(id);
        for (const LineRow& row : linesOf(fresh))
            if (row.id == lineId)
                co_return true;
        co_return false;
    };
    const qint64 lineId = rows_[std::size_t(index)].id;
    co_await deleteLine(this, editor_, index, lineId, how);
}

QCoro::Task<void> BudgetFormScreen::recheckNew(Json sent)
{
    Alive<BudgetFormScreen> self(this);
    std::optional<AdminApi> api = api_;
    const Json asked = withoutLineIds(sent);
    const QString name = asText(member(sent, "budgetName"));
    const QString type = asText(member(sent, "type"));
    // The budgets of that name and type, page by page.
    std::function<QCoro::Task<Json>(int)> page = [api, name, type](int at) -> QCoro::Task<Json> {
        BudgetQuery query;
        query.name = name;
        query.type = type;
        query.page = at;
        std::optional<AdminApi> local = api;
        Json found = co_await usableApi(local).accounts().budgets(query);
        co_return found;
    };
    std::function<QCoro::Task<bool>(Json)> isIt = [api, name, asked](Json row) -> QCoro::Task<bool> {
        const qint64 id = asInt(member(row, "id"));
        if (id < 1 || asText(member(row, "budgetName")) != name)
            co_return false;
        std::optional<AdminApi> local = api;
        const Json budget = co_await usableApi(local).accounts().budget(id);
        co_return withoutLineIds(bodyOf(budget)) == asked;
    };
    const std::optional<qint64> filed = co_await findFiled(page, isIt);
    if (!self)
        co_return;
    if (filed) {
        // Filed: the budget opens as saved, and a second Save would edit it, not file it again.
        editor_->startAgain();
        showSnack(this, QStringLiteral("Info! Budget Saved successfully."));
        go(QStringLiteral("/budget/%1").arg(*filed));
        co_return;
    }
    showSnack(this, QStringLiteral("The budget was not saved."), true);
}

void BudgetFormScreen::dropLine(qint64 lineId)
{
    // The server has dropped the line already: its going is no edit of the user's.
    const bool unsaved = editor_->edits()->pending();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == lineId) {
            takeRowOut(int(i));
            break;
        }
    if (!unsaved)
        editor_->startAgain();
}

void BudgetFormScreen::takeRowOut(int index)
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return;
    if (rows_.size() < 2)
        rows_.assign(1, LineRow{});
    else
        rows_.erase(rows_.begin() + index);
    // The server named the lines by their places: the messages follow their lines.
    errors_ = errorsWithoutLine(errors_, index);
    showErrors();
    showGrid();
}

bool BudgetFormScreen::isLoaded() const
{
    return editor_->isLoaded();
}

bool BudgetFormScreen::isBusy() const
{
    return editor_->isBusy();
}

void BudgetFormScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
