/*
 * Lists salary packages for search, edit and delete, and edits one package as a name, an active
 * flag, a narration and one amount per pay head. On the form a load fills lines_ and amounts_
 * together, typing changes amounts_ alone, and the cells, the total, the check and the sent body
 * are worked out from those two by index. RecordEditor runs loading, checking, sending and
 * rereading through the callbacks made in editorOptions(). The register's list takes its filters
 * from a shared Asked that the Search button overwrites. On both screens the first read begins in
 * start(), after the constructor has built the widgets it fills.
 */
#include "features/admin/payroll/salary_package_screens.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/row_helpers.h"
#include "features/admin/router.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/typed_cells.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kPackageNameWidth = 260;
constexpr double kPackageActiveWidth = 160;
constexpr double kPackageNarrationWidth = 420;
constexpr double kPackageAmountWidth = 160;
// Position of "Amount" among the headers given in payHeadLines(). showAmount() replaces that one
// cell by number, so a column added before it moves this value too.
constexpr int kPayHeadAmountColumn = 3;
constexpr double kPackageTotalWidth = 220;

// Index 2 gives "payHeads[2].amount". refusal() files an error under this key, and amountCell()
// and showErrors() look it up by the same key, so all three have to build it here.
QString packageAmountKey(int index)
{
    return QStringLiteral("payHeads[%1].amount").arg(index);
}

}  // namespace

// ---- Register -------------------------------------------------------------------------------------

SalaryPackageRegisterScreen::SalaryPackageRegisterScreen(QWidget* parent)
    : QWidget(parent), name_(new TextController({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Salary Package Register"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    FieldBox* nameBox = hrText(name_, QStringLiteral("Package Name"));
    nameBox->child()->setObjectName(QStringLiteral("name"));
    // Only "Search" loads: a new choice is kept for it.
    FieldBox* activeBox = hrChoice(QStringLiteral("Active"), active_,
                                   {QStringLiteral("All"), QStringLiteral("Yes"), QStringLiteral("No")},
                                   [this](const QString& choice) { active_ = choice; });
    activeBox->child()->setObjectName(QStringLiteral("active"));
    grid->addWidget(nameBox);
    grid->addWidget(activeBox);
    auto* search = new SearchButton(QStringLiteral("Search"), [this] {
        *asked_ = Asked{active_, name_->text().trimmed()};
        // Before start() has made the list there is nothing to start over; the filters just stored
        // then serve its first load.
        if (RecordList* shown = list_->grid())
            runDetached(shown->startOver());
    });
    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Salary Package Search"), criteria, search));
    page->addChild(new SectionCard(QStringLiteral("Salary Package List"), listHolder_));
}

// Id 7 gives "/hr/packages/7/edit".
QString SalaryPackageRegisterScreen::editLocation(qint64 id)
{
    return QStringLiteral("/hr/packages/") + locationSegment(QString::number(id)) + QStringLiteral("/edit");
}

// Fills listHolder_, which the constructor left empty in its card. The callbacks hold copies,
// shared state or a QPointer instead of this, because an answer can arrive after the screen has
// been closed.
void SalaryPackageRegisterScreen::start()
{
    const QPointer<SalaryPackageRegisterScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    // The filters go to the server with the request and its answer is shown whole, so the list's
    // own search and paging are turned off.
    options.searchable = false;
    options.paged = false;
    options.headers = {QStringLiteral("Package"), QStringLiteral("Active"), QStringLiteral("Amount"),
                       QStringLiteral("Actions")};
    const PageApi api = api_;
    const std::shared_ptr<Asked> asked = asked_;
    options.loader = RecordList::wholeList([api, asked]() -> QCoro::Task<JsonRows> {
        // Copied before the wait: a Search pressed meanwhile overwrites *asked, and this request
        // keeps the pair of filters it began with.
        const Asked now = *asked;
        AdminApi local = apiIn(api);
        co_return co_await local.hr().packages(now.active, now.name);
    });
    options.rowBuilder = [self](const Json& row, int) -> std::vector<TableCell> {
        return self ? self->rowOf(row) : std::vector<TableCell>{};
    };
    auto* shown = new RecordList(std::move(options));
    shown->setObjectName(QStringLiteral("packages"));
    listHolder_->layout()->addWidget(shown);
}

std::optional<JsonRows> SalaryPackageRegisterScreen::rows() const
{
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

std::vector<TableCell> SalaryPackageRegisterScreen::rowOf(const Json& row)
{
    const QPointer<SalaryPackageRegisterScreen> self(this);
    // The location, id and name are taken out of the row now and captured by value. The buttons
    // may be pressed after the list has replaced its rows, when a reference to this row would no
    // longer hold.
    const QString location = editLocation(asInt(member(row, "id")));
    TableCell action = TableCell::editDelete(
        self,
        [self, location] {
            if (Router* router = Router::of(self))
                router->go(location);
        },
        [self, id = asInt(member(row, "id")), name = asText(member(row, "name"))] {
            if (self)
                runDetached(self->remove(id, name));
        });
    const bool active = flagOf(row, "isActive");
    return {asText(member(row, "name")), TableCell::mark(active),
            moneyText(member(row, "amount")), action};
}

// Asks, deletes and then reads the list again. The id and name are passed by value because the
// coroutine goes on after the button's handler has returned.
QCoro::Task<void> SalaryPackageRegisterScreen::remove(qint64 id, QString name)
{
    QPointer<SalaryPackageRegisterScreen> self(this);
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.hr().deletePackage(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record has been deleted successfully.");
    // After an answer that was lost the list read again says whether the package went.
    const bool deleted = co_await deleteAfterAsking(
        this, {.record = name, .send = action, .done = done, .listed = {list_, id}});
    // The screen may have been closed while the question or the request was open. list_ is a
    // member, so self is tested before it is touched.
    if (deleted && self)
        co_await list_->reload();
}

// ---- Lines ------------------------------------------------------------------------------------------

std::optional<int> payHeadSign(const Json& type)
{
    // A null, a boolean or an object is turned away here instead of being converted to some
    // number.
    if (!type.is_number() && !type.is_string())
        return std::nullopt;
    const double sign = asNum(type);
    // Exactly 1 and -1 pass, so int() never cuts off a fraction. 0, 2 and 0.5 all end in none.
    if (sign == 1 || sign == -1)
        return int(sign);
    return std::nullopt;
}

// Adds up the lines with the sign of their types. Typed "1000" on an addition, "150" on a
// deduction and "abc" on another line give 1000 - 150 + 0 = 850.
std::optional<Money> PackageLines::total() const
{
    // What is sent, line by line: a negative amount counts as sent.
    MoneyTotal sum;
    // Ends with the shorter of the two lists, so a line without an amount, or an amount without a
    // line, adds nothing and is never indexed out of range.
    for (std::size_t i = 0; i < lines.size() && i < std::size_t(amounts.size()); ++i) {
        const Money amount = Money::typed(amounts[qsizetype(i)]).value_or(Money());
        const int sign = payHeadSign(member(lines[i], "type")).value_or(0);
        // The type's sign applies on top of a typed one: -50 on a deduction raises the total by
        // 50. Sign 0 stands for a type that payHeadSign() gave no sign for, and adds nothing.
        sum.add(sign < 0 ? -amount : sign > 0 ? amount : Money());
    }
    return sum.sum();
}

// body() writes an unreadable amount as 0, so this check is what tells the user about "12x" before
// it would turn into a 0 in the saved package.
FieldErrors PackageLines::refusal() const
{
    FieldErrors errors;
    for (int i = 0; i < amounts.size(); ++i)
        errors += numberRefusal(packageAmountKey(i), amounts[i], !Money::refused(amounts[i]));
    return errors;
}

Json PackageLines::body() const
{
    Json list = Json::array();
    // Goes by the lines, not the amounts: the list gets exactly one entry per line, a missing
    // amount is sent as 0 and a surplus amount is left out.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString amount = i < std::size_t(amounts.size()) ? amounts[qsizetype(i)] : QString();
        list.push_back(Json{{"payHeadId", asInt(member(lines[i], "payHeadId"))}, {"amount", Money::typed(amount).value_or(Money()).json()}});
    }
    return list;
}

QString packageAmountText(const Json& amount)
{
    const std::optional<Money> value = Money::of(amount);
    // An amount that Money cannot take falls back to its display text without the separators, so
    // "1,234" becomes "1234".
    return value ? value->typedText() : moneyText(amount).remove(QLatin1Char(','));
}

namespace {

// The body the form sends for a package as read, untouched.
Json packageBodyOf(const Json& answer)
{
    // Has to agree with SalaryPackageFormScreen::body() key by key, in the trimming, the reading
    // of isActive and the way an amount passes through its field text. Its results stand beside
    // bodies the form made, and any difference in shaping would look like a change to the package.
    const JsonRows heads = rowsOf(answer, "payHeads");
    PackageLines lines;
    // The span only views heads, so heads is a named local that lives until lines.body() has run.
    // Assigning the result of rowsOf() directly would leave the span pointing at freed rows.
    lines.lines = heads;
    for (const Json& line : lines.lines)
        lines.amounts.append(packageAmountText(member(line, "amount")));
    Json body = Json::object();
    body["name"] = asText(member(answer, "name")).trimmed().toStdString();
    // Anything other than a JSON false counts as active, null included. The load step in
    // editorOptions() reads the flag by the same rule.
    body["isActive"] = member(answer, "isActive") != Json(false);
    body["narration"] = asText(member(answer, "narration")).trimmed().toStdString();
    body["payHeads"] = lines.body();
    return body;
}

}  // namespace

// ---- Form -------------------------------------------------------------------------------------------

SalaryPackageFormScreen::SalaryPackageFormScreen(std::optional<qint64> id, QWidget* parent)
    : QWidget(parent), id_(id), name_(new TextController({}, this)), narration_(new TextController({}, this))
{
    const bool editing = id_.has_value();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(editing ? QStringLiteral("Salary Package Edit") : QStringLiteral("Salary Package Creation"));
    column->addWidget(page);

    // packageCard() creates save_, and payHeadLines() below creates content_. Both pointers have
    // no value until then, so the two calls must come before the editor is given them.
    page->addChild(packageCard(editing));

    payHeadLines();
    auto* linesCard = new QWidget;
    auto* linesColumn = new QVBoxLayout(linesCard);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    // The callback reads editor_ when it runs, not now. That lets the sign be made first, as the
    // editor's constructor needs it.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    linesColumn->addWidget(sign);
    linesColumn->addWidget(content_);
    page->addChild(new SectionCard(QStringLiteral("Pay head List"), linesCard));

    editor_ = new RecordEditor(this, content_, sign, editorOptions());
    editor_->setSaveButton(save_);
    connect(editor_, &RecordEditor::saved, this, [this] { afterSave(); });
}

QWidget* SalaryPackageFormScreen::packageCard(bool editing)
{
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    FieldBox* nameBox = hrText(name_, QStringLiteral("Package Name"), {.width = kPackageNameWidth});
    // The cast is not checked at run time: hrText() has to put an AppTextField into the box. The
    // pointer is kept because showErrors() shows the name's error on it.
    nameField_ = static_cast<AppTextField*>(nameBox->child());
    nameField_->setObjectName(QStringLiteral("name"));
    activeBox_ = checkTile(QStringLiteral("Active"));
    activeBox_->setChecked(active_);
    // active_ is what body() sends; the box only writes to it. Code that sets active_ itself
    // therefore sets the box as well, as the load and afterSave() do.
    connect(activeBox_, &QCheckBox::toggled, this, [this](bool on) { active_ = on; });
    FieldBox* narrationBox = hrText(narration_, QStringLiteral("Narration"), {.width = kPackageNarrationWidth});
    narrationBox->child()->setObjectName(QStringLiteral("narration"));
    grid->addWidget(nameBox);
    grid->addWidget(new FieldBox(kPackageActiveWidth, activeBox_));
    grid->addWidget(narrationBox);
    save_ = filledSaveButton(QStringLiteral("Save"));
    return new SectionCard(editing ? QStringLiteral("Salary Package Edit") : QStringLiteral("Salary Package creation"), form,
                           save_);
}

// Builds content_, the part the editor is given to fill: the error for the list as a whole, the
// table and the total beneath it. The table has no rows until rebuildTable() runs after a load.
void SalaryPackageFormScreen::payHeadLines()
{
    content_ = new QWidget;
    auto* lines = new QVBoxLayout(content_);
    lines->setContentsMargins(0, 0, 0, 0);
    linesError_ = kit::plainLabel(QString(), content_);
    linesError_->setObjectName(QStringLiteral("payHeadsError"));
    linesError_->setWordWrap(true);
    kit::setText(linesError_, TextRole::BodyMedium, ColorRole::Error);
    linesError_->hide();
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Type"),
                            QStringLiteral("Amount")},
                           QStringLiteral("No record found."), content_);
    totalField_ = new AppTextField(QStringLiteral("Total Amount"));
    totalField_->setObjectName(QStringLiteral("total"));
    // The total follows from the lines and cannot be typed. body() has no key for it, so it is not
    // sent either.
    totalField_->setReadOnly(true);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(new FieldBox(kPackageTotalWidth, totalField_));
    lines->addWidget(linesError_);
    lines->addWidget(table_);
    lines->addLayout(totalRow);
}

// The callbacks that wait for the server capture copies and a QPointer, since the screen may close
// while they wait. body, check and showErrors finish without waiting and read the screen directly.
RecordEditorOptions SalaryPackageFormScreen::editorOptions()
{
    const bool editing = id_.has_value();
    const std::optional<qint64> id = id_;
    const QPointer<SalaryPackageFormScreen> self(this);
    const PageApi api = api_;
    RecordEditorOptions options;
    // The package as last read, every key as it came: what a save writes the changes over.
    const auto record = id ? std::make_shared<Json>(Json::object()) : std::shared_ptr<Json>();
    // Null for a new package, which has no stored record to write over. For an edit, the load and
    // the reread both fill this same object through the shared pointer.
    options.record = record;
    // A new package asks for package 0: the server's template with every pay head.
    options.load = [self, api, id, record]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        // Held by a shared_ptr so that the step returned below can move the rows and the record
        // out; its own captures are const and could only be copied.
        auto read = std::make_shared<SalaryPackage>(co_await local.hr().package(id.value_or(0)));
        // Checked before anything on the form changes: a single line whose type is neither 1 nor
        // -1 fails the whole load, since no total could be worked out for it.
        for (const Json& line : read->payHeads)
            if (!payHeadSign(member(line, "type")))
                throw ApiException("The school server sent an unexpected answer.");
        // The coroutine hands back the change to the screen instead of making it, so a failed read
        // leaves the form as it was. The screen may be gone by the time this step runs.
        co_return [self, read, record] {
            if (!self)
                return;
            const Json& answer = read->record;
            self->name_->setText(asText(member(answer, "name")));
            self->narration_->setText(asText(member(answer, "narration")));
            self->active_ = member(answer, "isActive") != Json(false);
            self->activeBox_->setChecked(self->active_);
            self->amounts_.clear();
            self->amounts_.reserve(qsizetype(read->payHeads.size()));
            for (const Json& line : read->payHeads)
                self->amounts_.append(packageAmountText(member(line, "amount")));
            // Moved only after the loop above has read the amounts from these rows. lines_ and
            // amounts_ now agree in length and order, which the cells, the total and the body rely
            // on.
            self->lines_ = std::move(read->payHeads);
            if (record)
                *record = std::move(read->record);
            self->rebuildTable();
        };
    };
    options.body = [this] { return body(); };
    options.check = [this] { return typedLines().refusal(); };
    options.showErrors = [this](const FieldErrors& errors) {
        // Kept as well as shown: amountCell() looks its error up here whenever a cell is drawn or
        // typed in.
        errors_ = errors;
        showErrors();
    };
    options.send = [api, id](Json sent) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        // The id tells an edit from a new package. A new one passes none here, although its load
        // asked for package 0.
        co_await local.hr().savePackage(sent, id);
        co_return QString();
    };
    if (id) {
        // Someone else may have saved the package since it was loaded: what this user left
        // alone goes back as the server holds it now, pay head by pay head.
        options.reread = [api, id, record]() -> QCoro::Task<Json> {
            AdminApi local = apiIn(api);
            // The fresh answer also replaces *record, so the keys the form does not show are those
            // of this read and not of the first load. Both id and record are set in this branch.
            SalaryPackage fresh = co_await local.hr().package(*id);
            *record = std::move(fresh.record);
            co_return packageBodyOf(*record);
        };
    } else {
        // A new package stands among the packages of its name, each read pay head by pay head
        // as the form sends it; an equal one may stand already, so those are counted before it
        // goes. The template the form loads from tells nothing of it.
        options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            const QString name = asText(member(sent, "name"));
            const JsonRows named = co_await local.hr().packages(QString(), name);
            JsonRows held;
            for (const Json& row : named) {
                const qint64 filed = asInt(member(row, "id"));
                // A list row does not serve for the comparison, so each match is read in full, one
                // request after another. The name must be equal to the letter, case included;
                // body() has trimmed the sent one, so only the row's is trimmed here. Id 0 is
                // passed over because it would fetch the template.
                if (filed > 0 && asText(member(row, "name")).trimmed() == name)
                    held.push_back(packageBodyOf((co_await local.hr().package(filed)).record));
            }
            co_return held;
        };
        options.readBack.repeats = true;
        options.notSavedMessage = QStringLiteral("The package was not saved. Save again when ready.");
    }
    options.savedMessage = editing ? QStringLiteral("Salary package updated.") : QStringLiteral("Salary package saved.");
    // afterSave() either leaves the page or clears the form, so reading the saved package again
    // would serve nothing.
    options.reloadAfterSave = false;
    options.texts.label = [](const std::string& key) {
        static const QHash<QString, QString> labels{
            {"name", "Package Name"}, {"isActive", "Active"}, {"narration", "Narration"}, {"payHeads", "Pay head List"}};
        // A key without a label is shown by its own name.
        return labels.value(QString::fromStdString(key), QString::fromStdString(key));
    };
    options.lists = {payHeadEntries()};
    return options;
}

ListEntries SalaryPackageFormScreen::payHeadEntries()
{
    const QPointer<SalaryPackageFormScreen> self(this);
    // Lines are paired by payHeadId and not by position, since the server may list the pay heads
    // in another order at a later read.
    ListEntries heads = entriesById("payHeads", "payHeadId");
    // A pay head is named in the question as the form lists it.
    heads.name = [self](const Json& entry) {
        const qint64 headId = asInt(member(entry, "payHeadId"));
        if (self && self->lines_)
            for (const Json& line : *self->lines_)
                if (asInt(member(line, "payHeadId")) == headId)
                    return asText(member(line, "name"));
        // A pay head the form does not list, such as one added on the server since the load, is
        // named by its number.
        return QString::number(headId);
    };
    heads.text = [](const Json& entry) { return moneyText(member(entry, "amount")); };
    return heads;
}

void SalaryPackageFormScreen::afterSave()
{
    // An edit ends here and leaves the fields as they are, since the page is being left. What
    // follows is for a new package alone.
    if (id_) {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/hr/packages"));
        return;
    }
    // Ready for the next package: the same lines, every amount back at 0.
    name_->setText(QString());
    narration_->setText(QString());
    active_ = true;
    activeBox_->setChecked(true);
    // The lines from the template stay and only the amounts change, so no new read is needed. Each
    // becomes "0" even if the template came with another figure.
    for (int i = 0; i < amounts_.size(); ++i) {
        amounts_[i] = QStringLiteral("0");
        showAmount(i);
    }
    showTotal();
    // Called after the fields are cleared, so that what the editor reads through body() from here
    // on is the emptied form.
    editor_->startAgain();
}

void SalaryPackageFormScreen::start()
{
    // Needed for a new package too: without the template there would be no pay-head lines to type
    // amounts against.
    runDetached(editor_->load());
}

bool SalaryPackageFormScreen::isSaving() const { return editor_->isBusy(); }

// The result holds only while lines_ stays as it is, because a load replaces the rows its span
// points to. The callers in this class use it within one expression. Before the first load it has
// no lines, so the total is zero and the body's list is empty.
PackageLines SalaryPackageFormScreen::typedLines() const
{
    PackageLines typed;
    if (lines_)
        typed.lines = *lines_;  // a view of the form's lines, not a copy
    typed.amounts = amounts_;
    return typed;
}

// packageBodyOf() writes the same keys from a server answer, so a key added here belongs there
// too, and in the labels of editorOptions().
Json SalaryPackageFormScreen::body() const
{
    Json body = Json::object();
    body["name"] = name_->text().trimmed().toStdString();
    body["isActive"] = active_;
    body["narration"] = narration_->text().trimmed().toStdString();
    body["payHeads"] = typedLines().body();
    return body;
}

std::optional<Money> SalaryPackageFormScreen::total() const
{
    return typedLines().total();
}

void SalaryPackageFormScreen::showErrors()
{
    showErrorOf(nameField_, errors_, QStringLiteral("name"));
    // The error for the list as a whole, apart from those of single amounts, which have keys of
    // their own. Without one the label is hidden and takes no room.
    const QString linesError = fieldErrorFor(errors_, QStringLiteral("payHeads"));
    linesError_->setText(linesError);
    linesError_->setVisible(!linesError.isEmpty());
    for (int i = 0; i < amounts_.size(); ++i) {
        // Draws the cell again with its error. A field open for editing at that moment is told
        // separately below; its QPointer is null once the field has been destroyed.
        showAmount(i);
        if (i < amountFields_.size() && amountFields_[i])
            showErrorOf(amountFields_[i], errors_, packageAmountKey(i));
    }
}

// Needs lines_ to be set and i to lie within both lists. It does not check this itself:
// showAmount() and the row source in rebuildTable() do so before calling it.
TableCell SalaryPackageFormScreen::amountCell(int i)
{
    const QString name = asText(member((*lines_)[std::size_t(i)], "name"));
    const QPointer<SalaryPackageFormScreen> self(this);
    // Looks the error up at each call instead of keeping its text, so the answer given after
    // typing reflects what errors_ holds then.
    const auto refusal = [self, i]() -> std::optional<QString> {
        const QString error = self ? fieldErrorFor(self->errors_, packageAmountKey(i)) : QString();
        return error.isEmpty() ? std::nullopt : std::make_optional(error);
    };
    // The field is made only while the amount is edited; the text stays with the screen, so
    // typing shows the cell and the total again and never rebuilds the table.
    return typedFigureCell({.text = amounts_[i],
                            .name = QStringLiteral("Amount ") + name,
                            .width = int(kPackageAmountWidth),
                            .error = refusal(),
                            .objectName = QStringLiteral("amount"),
                            .onTyped = [self, i, refusal](const QString& text) -> std::optional<QString> {
                                // The cell may outlive the rows it was made for: a later load can
                                // leave fewer amounts than i.
                                if (!self || i >= self->amounts_.size())
                                    return std::nullopt;
                                // Stored first, because the cell and the total are both drawn from
                                // amounts_.
                                self->amounts_[i] = text;
                                self->showAmount(i);
                                self->showTotal();
                                return refusal();
                            },
                            .made = [self, i](AppTextField* field) {
                                // Remembers the open field under its line, so that showErrors()
                                // can reach it.
                                if (self && i < self->amountFields_.size())
                                    self->amountFields_[i] = field;
                            }});
}

// Does nothing before the first load or for an index beyond either list, which keeps amountCell()
// within its bounds.
void SalaryPackageFormScreen::showAmount(int i)
{
    if (lines_ && i < int(lines_->size()) && i < amounts_.size())
        table_->setCell(i, kPayHeadAmountColumn, amountCell(i));
}

void SalaryPackageFormScreen::rebuildTable()
{
    // Forgets the fields of the table before, so that no error reaches a field of an old line, and
    // leaves one empty slot per line for amountCell() to fill. lines_ must be set by now.
    amountFields_.clear();
    amountFields_.resize(qsizetype(lines_->size()));
    // A row's cells are made from the lines and the amounts the form keeps when it is shown.
    const QPointer<SalaryPackageFormScreen> self(this);
    table_->setRowSource(int(lines_->size()), [self](int i) -> GridTable::Row {
        // Rows are asked for after this method has returned, so the index is checked against the
        // lists as they are at that moment.
        if (!self || !self->lines_ || i >= int(self->lines_->size()) || i >= self->amounts_.size())
            return {};
        const Json& line = (*self->lines_)[std::size_t(i)];
        return {QString::number(i + 1), asText(member(line, "name")), payTypeText(asInt(member(line, "type"))),
                self->amountCell(i)};
    });
    showTotal();
}

void SalaryPackageFormScreen::showTotal()
{
    const std::optional<Money> sum = total();
    // A sum beyond what Money can hold leaves the field blank instead of showing a wrong figure.
    totalField_->setText(sum ? sum->text() : QString());
}

}  // namespace zorvane
