#include "features/admin/fees/class_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kClassFeeGroupWidth = 260;

}  // namespace

QString classStructureLocation(const Json& link)
{
    return locationWith(QStringLiteral("/fees/structure"), {{QStringLiteral("campusId"), asText(member(link, "campusId"))},
                                                            {QStringLiteral("classId"), asText(member(link, "classId"))}});
}

QString groupStructureLocation(const Json& link)
{
    return locationWith(QStringLiteral("/fees/structure-group"),
                        {{QStringLiteral("campusId"), asText(member(link, "campusId"))},
                         {QStringLiteral("feeGroupId"), asText(member(link, "feeGroupId"))}});
}

ClassFeeScreen::ClassFeeScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Class Fee"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    // The campus and class picker needs the shell's API: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    feeGroup_ = new PickDropdown(QStringLiteral("Fee Group: *"), kClassFeeGroupWidth);
    feeGroup_->setObjectName(QStringLiteral("feeGroupId"));
    connect(feeGroup_, &PickDropdown::changed, this, [this](qint64 id) {
        feeGroupId_ = id;
        feeGroup_->setValue(id);
    });
    grid->addWidget(feeGroup_);
    auto* addGroup = actionButton(QStringLiteral("Add New Fee Group"), QStringLiteral("add"), ButtonKind::Text);
    connect(addGroup, &QPushButton::clicked, this, [this] { go(QStringLiteral("/fees/groups")); });
    grid->addWidget(addGroup);
    // Without the fee groups no link can say which group it is for: the save waits for them.
    feeGroupsFailure_ = new ChoiceFailure;
    // Save waits for the fee groups: it is free again once they have come.
    connect(feeGroupsFailure_, &ChoiceFailure::changed, this, [this] { setBusy(busy_); });
    feeGroupsFailure_->setObjectName(QStringLiteral("feeGroupsError"));
    grid->addWidget(feeGroupsFailure_, FormSpan::Full);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Class Fee Group"), form, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    noCampus_ = new QLabel(QStringLiteral("Select a campus."), list);
    noCampus_->setTextFormat(Qt::PlainText);
    setTextColor(noCampus_, ColorRole::Muted);
    table_ = new GridTable({QStringLiteral("Class"), QStringLiteral("Fee Group"), QStringLiteral("Amount"),
                            QStringLiteral("Action")},
                           QStringLiteral("No record found."), list);
    listColumn->addWidget(noCampus_);
    // A campus whose list could not be loaded: why, and a way to ask again, in place of the
    // list of the campus before.
    listFailure_ = new ChoiceFailure([this] { runDetached(load()); }, list);
    listFailure_->setObjectName(QStringLiteral("listFailure"));
    listColumn->addWidget(listFailure_);
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fee Groups List"), list));
    showList();
}

void ClassFeeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        const QPointer<ClassFeeScreen> self(this);
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), std::nullopt, std::nullopt,
            [self](std::optional<qint64> campusId, std::optional<qint64> classId) {
                if (self)
                    self->pickerChanged(campusId, classId);
            },
            true, false);
        pickerHolder_->addWidget(picker_);
    }
    runDetached(loadFeeGroups());
}

void ClassFeeScreen::pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    const std::optional<qint64> before = campus_;
    campus_ = campusId;
    class_ = classId;
    // A class of the same campus changes nothing in the list.
    if (campus_ != before)
        runDetached(load());
}

void ClassFeeScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

QCoro::Task<void> ClassFeeScreen::loadFeeGroups()
{
    const std::optional<AdminApi> api = api_;
    const std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        std::optional<AdminApi> local = api;
        const JsonRows rows = co_await usableApi(local).feeSetup().feeGroups();
        co_return choicesOf(rows, "feeGroupName");
    };
    const QString prefix = QStringLiteral("The fee groups could not be loaded. ");
    co_await feeGroupsFailure_->fill(feeGroup_, read, prefix);
}

void ClassFeeScreen::showList()
{
    noCampus_->setVisible(!rows_ && !listFailure_->failed());
    table_->setVisible(rows_.has_value());
    if (!rows_) {
        table_->setRows({});
        return;
    }
    const QPointer<ClassFeeScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        const QString toClass = classStructureLocation(row);
        const QString toGroup = groupStructureLocation(row);
        TableCell action = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                        .onTriggered = [self, row] {
                            if (self)
                                runDetached(self->remove(row));
                        }},
             CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Fee Structure"),
                        .onTriggered = [self, toClass] {
                            if (self)
                                self->go(toClass);
                        }},
             CellAction{.icon = QStringLiteral("list_alt_outlined"), .tooltip = QStringLiteral("Fee Structure by group"),
                        .onTriggered = [self, toGroup] {
                            if (self)
                                self->go(toGroup);
                        }}});
        rows.push_back({asText(member(row, "className")), asText(member(row, "feeGroupName")),
                        amountText(asNum(member(row, "amount"))), action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> ClassFeeScreen::load()
{
    if (!campus_)
        co_return;
    const auto ticket = serial_.next();
    Alive<ClassFeeScreen> self(this);
    const qint64 campus = *campus_;
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).feeSetup().classFeeGroups(campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showSnack(this, *failure, true);
        rows_.reset();
        listFailure_->setFailure(*failure);
        showList();
        co_return;
    }
    rows_ = std::move(rows);
    listFailure_->clear();
    showList();
}

void ClassFeeScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy && !feeGroupsFailure_->failed());
}

QCoro::Task<void> ClassFeeScreen::save()
{
    if (busy_ || feeGroupsFailure_->failed())
        co_return;
    if (!campus_ || !class_) {
        showSnack(this, QStringLiteral("Select the class."), true);
        co_return;
    }
    if (!feeGroupId_) {
        showSnack(this, QStringLiteral("Select the fee group."), true);
        co_return;
    }
    Alive<ClassFeeScreen> self(this);
    const qint64 campus = *campus_;
    const qint64 classId = *class_;
    const qint64 feeGroup = *feeGroupId_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, campus, classId, feeGroup]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().setClassFeeGroup(campus, classId, feeGroup);
    };
    const QPointer<ClassFeeScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    // Held on a lost answer until the class fee groups have been read again.
    options.recheck = recheckThrough(
        this,
        [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->load();
        },
        [guard]() -> std::optional<QString> {
            if (guard && guard->rows_)
                return std::nullopt;
            return guard ? guard->listFailure_->messageLabel()->text() : kNothingReadAgain;
        });
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> ClassFeeScreen::remove(Json row)
{
    Alive<ClassFeeScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "className")) + QStringLiteral(" - ") + asText(member(row, "feeGroupName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteClassFeeGroup(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
