#include "features/admin/fees/fee_structure_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr double kStructureAmountWidth = 120;
constexpr int kStructurePickerGap = 12;

// The amount input of one fee type, with "Enter a number" under it when it was refused.
QWidget* structureAmountInput(TextController* amount, const QString& typeName, bool refused)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* edit = new FieldLineEdit;
    edit->setAlignment(Qt::AlignCenter);
    edit->setAccessibleName(typeName);
    edit->setObjectName(QStringLiteral("amount"));
    bindText(edit, amount);
    setFieldError(edit, refused);
    layout->addWidget(edit);
    if (refused) {
        auto* error = new QLabel(Validators::kNotANumber);
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        setTextStyle(error, TextRole::BodySmall);
        setTextColor(error, ColorRole::Error);
        layout->addWidget(error);
    }
    return new FieldBox(kStructureAmountWidth, column);
}

// A structure as the server answers it, in the shape a save sends it: for the question, the
// amounts of the fee types as the screen would send them untouched.
Json storedStructure(const Json& answer, qint64 campus, qint64 classId)
{
    Json lines = Json::array();
    for (const Json& row : rowsOf(answer, "lines"))
        lines.push_back(Json{{"feeTypeId", asInt(member(row, "feeTypeId"))},
                             {"amount", structureAmount(structureAmountText(asNum(member(row, "amount"))))}});
    return Json{{"campusId", campus},
                {"classId", classId},
                {"feeGroupName", asText(member(answer, "feeGroupName")).toStdString()},
                {"lines", lines}};
}

// The fee types' amounts merge one by one: another user's change of one amount stays beside
// this user's change of another.
EntryLists structureEntries(const QHash<qint64, QString>& typeNames)
{
    ListEntries lines = entriesById("lines", "feeTypeId");
    lines.name = [typeNames](const Json& line) {
        const qint64 id = asInt(member(line, "feeTypeId"));
        return typeNames.value(id, QString::number(id));
    };
    lines.text = [](const Json& line) { return structureAmountText(asNum(member(line, "amount"))); };
    return {lines};
}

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

QString structureAmountText(double amount)
{
    if (amount == 0)
        return QStringLiteral("0");
    return amountText(amount).remove(u',');
}

double structureAmount(const QString& text) { return numOf(text); }

bool structureAmountReads(const QString& text)
{
    return !unreadableAmount(text);
}

FeeStructureScreen::FeeStructureScreen(std::optional<qint64> campusId, std::optional<qint64> classId, QWidget* parent)
    : QWidget(parent), campus_(campusId), class_(classId)
{
    edits_ = UnsavedEdits::comparing(this, [this] {
        Json form = Json::array();
        form.push_back(name_->text().toStdString());
        for (const Line& line : lines_)
            form.push_back(amounts_.at(line.feeTypeId)->text().toStdString());
        return form;
    });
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
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    choose_ = new QLabel(QStringLiteral("Select a campus and a class."), body);
    choose_->setTextFormat(Qt::PlainText);
    setTextColor(choose_, ColorRole::Muted);
    // The chosen class's structure until it has come: the busy line, or why it did not come
    // and "Try again", which asks for that class's structure again.
    loading_ = new LoadSign([this] { runDetached(load()); }, body);
    table_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Amount")}, QStringLiteral("No record found."),
                           body);
    bodyColumn->addWidget(choose_);
    bodyColumn->addWidget(loading_);
    bodyColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fee Stucture"), body, actionRow({types, save_})));
    showTable();
}

void FeeStructureScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        makePicker();
    }
    if (campus_ && class_)
        runDetached(load());
}

void FeeStructureScreen::makePicker()
{
    // A fresh picker per campus: it reads the school's classes again.
    if (picker_) {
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
    if (edits_->pending()) {
        picker_->setValue(campus_, class_);
        runDetached(confirmPick(campusId, classId));
        return;
    }
    showPick(campusId, classId);
}

QCoro::Task<void> FeeStructureScreen::confirmPick(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    Alive<FeeStructureScreen> self(this);
    const QList<QPointer<QWidget>> pages{this};
    const bool discard = co_await mayDiscardEdits(this, pages);
    if (!self || !discard)
        co_return;
    picker_->setValue(campusId, classId);
    showPick(campusId, classId);
}

void FeeStructureScreen::showPick(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    const bool campusChanged = campusId != campus_;
    campus_ = campusId;
    class_ = classId;
    loaded_ = false;
    // A structure still on its way belongs to the choice before.
    serial_.invalidate();
    loading_->setLoading();
    showTable();
    if (campusChanged && api_)
        makePicker();
    if (campus_ && class_)
        runDetached(load());
}

void FeeStructureScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

void FeeStructureScreen::showTable()
{
    const bool chosen = campus_ && class_;
    choose_->setVisible(!loaded_ && !chosen);
    table_->setVisible(loaded_);
    if (loaded_ || !chosen)
        loading_->setDone();
    setBusy(busy_);
    if (!loaded_)
        return;
    std::vector<GridTable::Row> rows;
    for (const Line& line : lines_) {
        TextController* amount = amounts_.at(line.feeTypeId);
        const QString typeName = line.typeName;
        const bool refused = refused_.contains(line.feeTypeId);
        rows.push_back({typeName, TableCell::control([amount, typeName, refused] {
                            return structureAmountInput(amount, typeName, refused);
                        })});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> FeeStructureScreen::load()
{
    if (!campus_ || !class_)
        co_return;
    const auto ticket = serial_.next();
    Alive<FeeStructureScreen> self(this);
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    std::optional<AdminApi> api = api_;
    Json answer;
    std::optional<QString> failure;
    try {
        answer = co_await usableApi(api).feeSetup().classStructure(campus, classId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Only the reply for the campus and class chosen now is shown: a late one for another
    // class would otherwise be saved under this one.
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showLoadFailure(*failure);
        co_return;
    }
    QList<Line> lines;
    std::map<qint64, TextController*> amounts;
    try {
        for (const Json& row : rowsOf(answer, "lines")) {
            const Line line{asInt(member(row, "feeTypeId")), asText(member(row, "typeName"))};
            lines.append(line);
            if (!amounts.count(line.feeTypeId))
                amounts[line.feeTypeId] =
                    new TextController(structureAmountText(asNum(member(row, "amount"))), this);
        }
    } catch (const std::exception& e) {
        for (auto& [id, amount] : amounts)
            delete amount;
        showLoadFailure(failureText(e));
        co_return;
    }
    std::map<qint64, TextController*> old = std::exchange(amounts_, std::move(amounts));
    lines_ = std::move(lines);
    name_->setText(asText(member(answer, "feeGroupName")));
    loadedBody_ = storedStructure(answer, campus, classId);
    loaded_ = true;
    refused_.clear();
    errors_.clear();
    showErrors();
    showTable();
    for (auto& [id, amount] : old)
        amount->deleteLater();
    edits_->settle();
}

void FeeStructureScreen::showLoadFailure(const QString& failure)
{
    // A structure on screen stays, with the failure said over it; without one, the failure
    // stands in its place and Save waits until the structure has come.
    if (loaded_) {
        showSnack(this, failure, true);
        return;
    }
    loading_->setFailed(failure);
    setBusy(busy_);
}

void FeeStructureScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy && loading_->state() != LoadSign::State::Failed);
}

void FeeStructureScreen::showErrors()
{
    const QString message = fieldErrorFor(errors_, QStringLiteral("feeGroupName"));
    name_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    classError_->setErrors(errors_);
}

Json FeeStructureScreen::body() const
{
    Json lines = Json::array();
    for (const Line& line : lines_)
        lines.push_back(Json{{"feeTypeId", line.feeTypeId}, {"amount", structureAmount(amounts_.at(line.feeTypeId)->text())}});
    return Json{{"campusId", campus_.value_or(0)},
                {"classId", class_.value_or(0)},
                {"feeGroupName", name_->text().toStdString()},  // exactly as typed
                {"lines", lines}};
}

QCoro::Task<void> FeeStructureScreen::save()
{
    if (busy_)
        co_return;
    // Without the chosen class's structure on screen there is nothing of its own to send:
    // the lines of another class, or none, would overwrite it.
    if (!campus_ || !class_ || !loaded_) {
        showSnack(this, QStringLiteral("Please select a class before continue."), true);
        co_return;
    }
    Alive<FeeStructureScreen> self(this);
    errors_.clear();
    showErrors();

    // An amount that is not a number stops the save under its input; an empty one counts as 0.
    QSet<qint64> refused;
    QHash<qint64, QString> typeNames;
    for (const Line& line : lines_) {
        typeNames.insert(line.feeTypeId, line.typeName);
        if (!structureAmountReads(amounts_.at(line.feeTypeId)->text()))
            refused.insert(line.feeTypeId);
    }
    if (refused != refused_) {
        refused_ = refused;
        showTable();
    }
    const Json sent = body();
    const Json loaded = loadedBody_;
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    const bool stop = !refused.isEmpty();
    const std::optional<AdminApi> api = api_;
    const QPointer<FeeStructureScreen> guard(this);
    ServerAction action = [api, sent, loaded, campus, classId, typeNames, stop, guard]() -> QCoro::Task<void> {
        if (stop)
            throw ApiException(Validators::kNotANumber);
        std::optional<AdminApi> local = api;
        // Someone else may have saved this class's structure since it was loaded: the name or
        // amounts this user left alone go back as the server holds them now.
        const Json fresh = co_await usableApi(local).feeSetup().classStructure(campus, classId);
        if (!guard)
            throw SaveCancelled();
        const Json merged = co_await mergedForSave(guard, loaded, sent, storedStructure(fresh, campus, classId),
                                                   structureTexts(), structureEntries(typeNames));
        const QString message = co_await usableApi(local).feeSetup().saveClassStructure(merged);
        if (!guard)
            co_return;
        showSnack(guard, message);
        // The busy flag stays until the structure has been read again.
        co_await guard->load();
    };
    GuardOptions options;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    options.recheck = [guard, sent]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->recheckSave(sent);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    co_await guarded(this, busy, action, options);
}

QCoro::Task<void> FeeStructureScreen::recheckSave(Json sent)
{
    if (!campus_ || !class_)
        co_return;
    Alive<FeeStructureScreen> self(this);
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    std::optional<AdminApi> api = api_;
    const Json fresh = co_await usableApi(api).feeSetup().classStructure(campus, classId);
    if (!self)
        co_return;
    // Filed as sent (the merge may have added what another user saved): the structure shows as
    // the server holds it. Otherwise the typed amounts stay for the user to save again.
    const Json held = storedStructure(fresh, campus, classId);
    const Json typed = body();
    if (held == typed || held == sent)
        co_await load();
}

}  // namespace zorvane
