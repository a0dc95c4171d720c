/*
 * Edits one budget, or a new one when the id is below 1: its name, dates, type and notes, and a
 * grid of debit and credit lines on the ledgers or groups of its type. The functions here serve
 * LineGridForm, which the form is built on. loadRecord turns the stored budget into the fields and
 * rows_, the cells write back into rows_ by line number, and body makes the JSON from them. A
 * stored budget goes through the same bodyFrom, so the two can be compared. A change of type drops
 * the chosen ledgers and reads a new list into targets_.
 */
#include "features/admin/accounts/budget_form_screen.h"

#include "core/models/json_values.h"
#include "core/models/money.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/accounts/budget_list_screen.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

namespace zorvane {

namespace {

constexpr double kBudgetNameWidth = 280;
constexpr double kBudgetNarrowWidth = 200;
constexpr double kBudgetNotesWidth = 420;
constexpr double kBudgetSideWidth = 90;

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
        return asText(member(line, "crDr")) + u' ' + lineAmountText(Money::of(member(line, "amount")).value_or(Money()));
    };
    return lines;
}

LineGridForm::Texts budgetTexts(qint64 id)
{
    const QString title = id < 1 ? QStringLiteral("New Budget") : QStringLiteral("Edit Budget");
    return {.title = title,
            .cardTitle = title,
            .backTo = QStringLiteral("/budget"),
            .saved = QStringLiteral("Info! Budget Saved successfully."),
            .notSaved = QStringLiteral("The budget was not saved."),
            .lineDeleted = QStringLiteral("The row is deleted from the budget now."),
            .filedAt = QStringLiteral("/budget/%1")};
}

}  // namespace

// Starts with one empty line and the first budget type. startEditor comes last because loadRecord,
// showHeader and showTotals write to the fields made above it.
BudgetFormScreen::BudgetFormScreen(qint64 id, QWidget* parent)
    : LineGridForm(id, budgetTexts(id), parent), type_(budgetTypes().first())
{
    rows_.push_back({});
    FlowLayout* flow = header();
    name_ = new AppTextField(QStringLiteral("Budget Name *"));
    name_->setObjectName(QStringLiteral("budgetName"));
    flow->addWidget(new FieldBox(kBudgetNameWidth, name_));
    fromBox_ = new DateBox(QStringLiteral("From Date *"), kBudgetNarrowWidth);
    fromBox_->setObjectName(QStringLiteral("fromDate"));
    connect(fromBox_, &DateBox::changed, this, [this](QDate date) {
        fromDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        fromBox_->setValue(date);
    });
    fromError_ = errorLine(QStringLiteral("fromDate"));
    flow->addWidget(accountsColumn({fromBox_, fromError_}));
    toBox_ = new DateBox(QStringLiteral("To Date *"), kBudgetNarrowWidth);
    toBox_->setObjectName(QStringLiteral("toDate"));
    connect(toBox_, &DateBox::changed, this, [this](QDate date) {
        toDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        toBox_->setValue(date);
    });
    toError_ = errorLine(QStringLiteral("toDate"));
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

    // The ledgers or groups of a newly chosen type that could not be read: why, and "Try again".
    targetsFailure_ = new ChoiceFailure;
    targetsFailure_->setObjectName(QStringLiteral("targetsFailure"));
    addAboveGrid(targetsFailure_);
    totalDebit_ = addTotal(QStringLiteral("totalDebit"));
    totalCredit_ = addTotal(QStringLiteral("totalCredit"));

    startEditor(budgetConflictTexts(), budgetLines(QPointer<BudgetFormScreen>(this)));
}

// Reads the budget first, because its type decides which targets to ask for; a new budget uses the
// type on the page. The fields change only when the returned function runs, so a failure of the
// second read does not leave half a budget on show.
QCoro::Task<std::function<void()>> BudgetFormScreen::loadRecord()
{
    const QPointer<BudgetFormScreen> self(this);
    targetsFailure_->dropLoad();  // a type change under way gives way to this load
    PageApi api = api_;
    const qint64 id = id_;
    QString type = type_;
    std::optional<Json> budget;
    if (id >= 1) {
        budget = co_await apiIn(api).accounts().budget(id);
        type = asText(member(*budget, "type"));
    }
    ChoiceMap targets = co_await apiIn(api).accounts().budgetTargets(type);
    co_return [self, budget, type, targets] {
        if (!self)
            return;
        if (budget) {
            self->keepRecord(*budget);
            self->name_->setText(asText(member(*budget, "budgetName")));
            self->notes_->setText(asText(member(*budget, "narration")));
            self->type_ = type;
            self->fromDate_ = writtenDay(member(*budget, "fromDate"));
            self->toDate_ = writtenDay(member(*budget, "toDate"));
            self->rows_ = linesOf(*budget);
        }
        self->targets_ = targets;
        self->targetsFailure_->clear();
        self->showAll();
    };
}

// The lines keep their side and amount but lose their ledger, whose id belongs to the old type's
// list. The grid is drawn twice: at once without names, and again by loadTargets when the new list
// has come.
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

// The read keeps the type it was made for and hands its result over through targetsFailure_, which
// holds the reason when it fails. After a change of type targets_ stays empty until a read
// succeeds, and refusal turns a save down once the read has failed.
QCoro::Task<void> BudgetFormScreen::loadTargets()
{
    const QPointer<BudgetFormScreen> self(this);
    const PageApi api = api_;
    const QString type = type_;
    const ChoiceFailure::Read read = [self, api, type]() -> QCoro::Task<std::function<void()>> {
        PageApi local = api;
        const QString asked = type;
        ChoiceMap targets = co_await apiIn(local).accounts().budgetTargets(asked);
        co_return [self, targets] {
            if (!self)
                return;
            self->targets_ = targets;
            self->showGrid();
        };
    };
    co_await targetsFailure_->load(read);
}

Json BudgetFormScreen::body() const
{
    return bodyFrom(name_->text(), fromDate_, toDate_, type_, notes_->text(), rows_);
}

// Needed beside body, where typedOrZero makes a number of each amount and the text itself is lost.
Json BudgetFormScreen::typed() const
{
    Json typed = Json::array();  // the amounts as typed: text that reads as no number counts too
    for (const LineRow& row : rows_)
        typed.push_back(row.amount.toStdString());
    return typed;
}

QCoro::Task<Json> BudgetFormScreen::storedRecord(qint64 id)
{
    PageApi api = api_;
    co_return co_await apiIn(api).accounts().budget(id);
}

// Puts a stored budget through the same steps as the typed one, so that outer spaces, a missing
// side or a differently written amount do not look like a change.
Json BudgetFormScreen::recordBody(const Json& record) const { return bodyOf(record); }

QCoro::Task<QString> BudgetFormScreen::send(Json body)
{
    PageApi api = api_;
    const qint64 id = id_;
    co_return co_await apiIn(api).accounts().saveBudget(std::move(body), id);
}

// Checks what the body cannot show, since bodyFrom makes a number even of an amount that is
// refused here. An empty name or date is not turned down at this point.
FieldErrors BudgetFormScreen::refusal() const
{
    FieldErrors refused;
    // No line is sent without the list its ledger is chosen from.
    if (targetsFailure_->failed())
        refused.append({QStringLiteral("lines"), kChoicesNotLoaded});
    // The key names the line by its place, and cellAt passes the same key to its amount cell, so
    // the message can stand at the amount it is about.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (Money::refused(rows_[i].amount))
            refused.append({lineKey(i, "amount"), Validators::kNotANumber});
    return refused;
}

QCoro::Task<void> BudgetFormScreen::deleteSavedLine(qint64 lineId)
{
    PageApi api = api_;
    co_await apiIn(api).accounts().deleteBudgetLine(lineId);
}

// The budgets of the name and type sent, page by page.
std::function<QCoro::Task<Json>(int)> BudgetFormScreen::filedPages(const Json& sent) const
{
    const PageApi api = api_;
    const QString name = asText(member(sent, "budgetName"));
    const QString type = asText(member(sent, "type"));
    return [api, name, type](int at) -> QCoro::Task<Json> {
        BudgetQuery query;
        query.name = name;
        query.type = type;
        query.page = at;
        PageApi local = api;
        Json found = co_await apiIn(local).accounts().budgets(query);
        co_return found;
    };
}

// The whole name has to match, capitals included. The type is not compared, as filedPages already
// puts it in the query.
bool BudgetFormScreen::mayBeFiled(const Json& row, const Json& sent) const
{
    return asText(member(row, "budgetName")) == asText(member(sent, "budgetName"));
}

void BudgetFormScreen::eraseLine(std::size_t line) { rows_.erase(rows_.begin() + std::ptrdiff_t(line)); }

// cellAt knows these by number, the ledger as 1 and the side as 2, and sideCell refreshes column
// 2, so a new order here has to be followed there.
std::vector<AdaptiveColumn> BudgetFormScreen::lineColumns() const
{
    return {column(QStringLiteral("Ledger")), column(QStringLiteral("Dr/Cr")), column(QStringLiteral("Amount"), true)};
}

// The cell functions change rows_, so the const of this method is cast away for the pointer they
// hold. The targets are handed over by a function that looks them up when called, so a cell offers
// the new list after a change of type.
TableCell BudgetFormScreen::cellAt(std::size_t line, int column) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    if (column == 1) {
        const std::optional<qint64> chosen = rows_[line].ledgerId;
        return pickCell(
            line, column, chosen ? targets_.value(*chosen) : QString(), QStringLiteral("lineTarget"),
            [self]() -> const ChoiceMap* { return self ? &self->targets_ : nullptr; }, chosen,
            [self, line](qint64 id) {
                if (self)
                    self->rows_[line].ledgerId = id;
            });
    }
    if (column == 2)
        return sideCell(line);
    return amountCell(line, column, rows_[line].amount, QStringLiteral("lineAmount"), QStringLiteral("Amount"),
                      lineKey(line, "amount"), [self, line](const QString& typed) {
                          if (self)
                              self->rows_[line].amount = typed;
                      });
}

// The dropdown is built by a function that runs later, so it takes its value from rows_ at that
// moment and checks that the line still exists, both then and at each change.
TableCell BudgetFormScreen::sideCell(std::size_t line) const
{
    const QPointer<BudgetFormScreen> self(const_cast<BudgetFormScreen*>(this));
    return TableCell::input(
        rows_[line].crDr, int(kBudgetSideWidth),
        [self, line](QWidget* parent) -> QWidget* {
            auto* side = new AppDropdown(QString(), parent);
            side->setObjectName(QStringLiteral("lineSide"));
            side->setAccessibleName(QStringLiteral("Dr/Cr"));
            side->comboBox()->setAccessibleName(QStringLiteral("Dr/Cr"));
            side->setFocusProxy(side->comboBox());
            side->setItems({{QStringLiteral("Dr"), QStringLiteral("Dr")}, {QStringLiteral("Cr"), QStringLiteral("Cr")}});
            if (self && line < self->rows_.size())
                side->setValue(QVariant(self->rows_[line].crDr));
            QObject::connect(side, &AppDropdown::changed, side, [self, line](const QVariant& value) {
                if (!self || line >= self->rows_.size())
                    return;
                const QString crDr = value.toString();
                self->rows_[line].crDr = crDr.isEmpty() ? QStringLiteral("Dr") : crDr;
                self->refreshCell(line, 2);
                self->showTotals();
            });
            return side;
        },
        true);
}

// The name and notes are left out: their text lives in the fields alone, where loadRecord and
// clearHeader write it. What the user has typed there thus survives a change of type.
void BudgetFormScreen::showHeader()
{
    fromBox_->setValue(fromDate_.value_or(QDate()));
    toBox_->setValue(toDate_.value_or(QDate()));
    typeBox_->setValue(QVariant(type_));
}

void BudgetFormScreen::showFieldErrors()
{
    showErrorOf(name_, errors_, QStringLiteral("budgetName"));
    showErrorOf(typeBox_, errors_, QStringLiteral("type"));
    fromError_->setErrors(errors_);
    toError_->setErrors(errors_);
}

// A line counts as credit only when its side is exactly Cr, and as debit otherwise. Dr 100, Cr 40
// and Dr 60 give a Total Debit of 160 and a Total Credit of 40.
void BudgetFormScreen::showTotals()
{
    Money debit;
    Money credit;
    for (const LineRow& row : rows_)
        (row.crDr == QLatin1String("Cr") ? credit : debit) += Money::typedOrZero(row.amount);
    totalDebit_->setText(QStringLiteral("Total Debit: ") + accountsMoney(debit));
    totalCredit_->setText(QStringLiteral("Total Credit: ") + accountsMoney(credit));
}

// type_ and targets_ stay, so the ledgers on offer still fit. The date boxes follow when
// showHeader next runs, as only the values behind them are reset here.
void BudgetFormScreen::clearHeader()
{
    // Ready for the next budget of the same type.
    name_->setText(QString());
    notes_->setText(QString());
    fromDate_.reset();
    toDate_.reset();
}

// Makes the grid's rows from a stored budget. A side that is missing or not the text Cr becomes
// Dr, and an amount that cannot be read becomes zero.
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
            row.amount = lineAmountText(Money::of(member(line, "amount")).value_or(Money()));
            rows.push_back(row);
        }
    // Leaves at least one line to type in, as the constructor does. bodyOf gets that blank line
    // too, so a stored budget without lines still equals its untouched form.
    if (rows.empty())
        rows.push_back({});
    return rows;
}

// Both the typed and the stored budget get their JSON here. Name and notes lose the spaces around
// them, a missing date becomes null, and a line without a ledger is sent with 0 for it.
Json BudgetFormScreen::bodyFrom(const QString& name, const std::optional<QDate>& from, const std::optional<QDate>& to,
                                const QString& type, const QString& notes, const std::vector<LineRow>& rows)
{
    Json lines = Json::array();
    for (const LineRow& row : rows)
        lines.push_back(Json{{"id", row.id},
                             {"ledgerId", row.ledgerId.value_or(0)},
                             {"crDr", row.crDr.toStdString()},
                             {"amount", Money::typedOrZero(row.amount).json()}});
    const auto date = [](const std::optional<QDate>& d) { return d ? Json(ymd(*d).toStdString()) : Json(nullptr); };
    return Json{{"budgetName", name.trimmed().toStdString()},
                {"fromDate", date(from)},
                {"toDate", date(to)},
                {"type", type.toStdString()},
                {"narration", notes.trimmed().toStdString()},
                {"lines", lines}};
}

Json BudgetFormScreen::bodyOf(const Json& budget)
{
    return bodyFrom(asText(member(budget, "budgetName")), writtenDay(member(budget, "fromDate")),
                    writtenDay(member(budget, "toDate")), asText(member(budget, "type")),
                    asText(member(budget, "narration")), linesOf(budget));
}

}  // namespace zorvane
