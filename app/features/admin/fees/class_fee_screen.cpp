/*
 * Links classes to fee groups one campus at a time: a form adds a link, and a table lists those of
 * the chosen campus with buttons to delete one or open a fee structure. The constructor builds the
 * form, and start() adds the campus and class picker and loads the fee groups. The picker's choice
 * drives everything after that: pickerChanged() keeps it for the save and builds or restarts the
 * table. Form, table and delete share one list handle, through which a finished save or delete has
 * the links read again.
 */
#include "features/admin/fees/class_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

// Applies to the fee group dropdown only.
constexpr double kClassFeeGroupWidth = 260;

}  // namespace

// Passes the link's two ids on as text under their own names: campusId 3 and classId 12 give
// "/fees/structure" with campusId "3" and classId "12".
QString classStructureLocation(const Json& link)
{
    return locationWith(QStringLiteral("/fees/structure"), {{QStringLiteral("campusId"), asText(member(link, "campusId"))},
                                                            {QStringLiteral("classId"), asText(member(link, "classId"))}});
}

// Works as classStructureLocation does, but keys the page by fee group in place of class, so the
// names here must match what that page reads.
QString groupStructureLocation(const Json& link)
{
    return locationWith(QStringLiteral("/fees/structure-group"),
                        {{QStringLiteral("campusId"), asText(member(link, "campusId"))},
                         {QStringLiteral("feeGroupId"), asText(member(link, "feeGroupId"))}});
}

// The list handle and the campus holder are made before the body runs, because the callbacks built
// below and in pickerChanged() copy these pointers. The picker stays null until start().
ClassFeeScreen::ClassFeeScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>()),
      listCampus_(std::make_shared<std::optional<qint64>>())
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
    // The choice is kept in feeGroupId_, which the save's body and check read, and set on the
    // dropdown so that both hold the same group.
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
    feeGroupsFailure_->setObjectName(QStringLiteral("feeGroupsError"));
    grid->addWidget(feeGroupsFailure_, FormSpan::Full);
    auto* save = filledSaveButton(QStringLiteral("Save"));
    page->addChild(new SectionCard(QStringLiteral("Class Fee Group"), form, save));

    // The class and its fee group are the user's choice; the campus is chosen for the user
    // when the page opens. A link is a new record each time: nothing to read again before it.
    RecordEditorOptions options;
    // A value not chosen yet goes in as null. The campus is left out, and the send takes it from
    // the screen.
    options.body = [this] {
        return Json{{"classId", class_ ? Json(*class_) : Json()}, {"feeGroupId", feeGroupId_ ? Json(*feeGroupId_) : Json()}};
    };
    // Stops at the first thing missing, so with neither class nor group chosen only the class is
    // asked for. A missing campus is reported under the class too, as both come from the one
    // picker.
    options.check = [this] {
        if (!campus_ || !class_)
            return FieldErrors{{QStringLiteral("classId"), QStringLiteral("Select the class.")}};
        if (!feeGroupId_)
            return FieldErrors{{QStringLiteral("feeGroupId"), QStringLiteral("Select the fee group.")}};
        return FieldErrors{};
    };
    const PageApi api = api_;
    const QPointer<ClassFeeScreen> self(this);
    // The campus is read before the request is awaited, while the screen is known to exist; 0
    // stands in if the screen has gone. The body is taken by value, so it lives as long as the
    // coroutine.
    options.send = [api, self](Json body) -> QCoro::Task<QString> {
        const qint64 campus = self && self->campus_ ? *self->campus_ : 0;
        AdminApi local = apiIn(api);
        co_await local.feeSetup().setClassFeeGroup(campus, asInt(member(body, "classId")), asInt(member(body, "feeGroupId")));
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Information added to database successfully.");
    options.reloadAfterSave = false;
    // Held on a lost answer until the links have been read again.
    // A new one whose answer was lost is looked for in the list of the page.
    options.listed = list_;
    editor_ = new RecordEditor(this, form, new LoadSign({}, form), std::move(options));
    // The button sits in the section card, outside the form body, so the editor has to be given it
    // separately.
    editor_->setSaveButton(save);
    editor_->needList(feeGroupsFailure_);
    // The slot holds the shared handle and not the screen. A save needs a campus, and choosing one
    // builds the list, so there is a list to reload by then.
    const auto list = list_;
    connect(editor_, &RecordEditor::saved, this, [list] { runDetached(list->reload()); });

    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // Stands in the list's place until the first campus is chosen; pickerChanged() then hides it
    // and nothing here shows it again.
    noCampus_ = new QLabel(QStringLiteral("Select a campus."), listHolder_);
    noCampus_->setTextFormat(Qt::PlainText);
    setTextColor(noCampus_, ColorRole::Muted);
    listColumn->addWidget(noCampus_);
    page->addChild(new SectionCard(QStringLiteral("Fee Groups List"), listHolder_));
}

// Run by pageStart_. Each run adds a picker to the holder, so it must happen once per screen.
void ClassFeeScreen::start()
{
    if (api_) {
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

// Gives none both while no campus has been chosen, when there is no list, and while the list has
// no rows to give.
std::optional<JsonRows> ClassFeeScreen::rows() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

RecordList* ClassFeeScreen::list() const { return list_->grid(); }

void ClassFeeScreen::pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    // The old campus is kept before it is overwritten, to tell a new campus from a new class.
    // Going from campus 3, class 1 to campus 3, class 2 ends at the return below; going to campus
    // 4 passes it. With the campus cleared, the list keeps the links it had.
    const std::optional<qint64> before = campus_;
    campus_ = campusId;
    class_ = classId;
    // A class of the same campus changes nothing in the list.
    if (!campus_ || campus_ == before)
        return;
    *listCampus_ = campus_;
    // The loader reads listCampus_ when it runs, so the new campus must be stored before the list
    // starts over. From the second campus on, the same list is used again.
    if (RecordList* shown = list_->grid()) {
        runDetached(shown->startOver());
        return;
    }
    noCampus_->hide();
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Class"), QStringLiteral("Fee Group"), QStringLiteral("Amount"),
                       QStringLiteral("Action")};
    const PageApi api = api_;
    const auto listCampus = listCampus_;
    // Captures the shared campus holder, not a campus number, so one loader serves whichever
    // campus is current. It doesn't touch the screen, which may be gone while the answer is
    // awaited.
    options.loader = RecordList::wholeList([api, listCampus]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        const qint64 campus = listCampus->value_or(0);
        co_return co_await local.feeSetup().classFeeGroups(campus);
    });
    const QPointer<ClassFeeScreen> self(this);
    // The cells returned must follow the order of the headers above. Each button keeps its own
    // copy of the row or location, and checks that the screen still exists when pressed.
    options.rowBuilder = [self](const Json& row, int) -> std::vector<TableCell> {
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
        return {asText(member(row, "className")), asText(member(row, "feeGroupName")),
                moneyText(member(row, "amount")), action};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("classFeeList"));
}

// Does nothing when no router is found for this screen.
void ClassFeeScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

// The read captures just the API, and it and the prefix are locals of this coroutine, so they last
// until the fill is over. The prefix opens the message shown when the groups can't be read.
QCoro::Task<void> ClassFeeScreen::loadFeeGroups()
{
    const PageApi api = api_;
    const std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.feeSetup().feeGroups();
        co_return choicesOf(rows, "feeGroupName");
    };
    const QString prefix = QStringLiteral("The fee groups could not be loaded. ");
    co_await feeGroupsFailure_->fill(feeGroup_, read, prefix);
}

// The row is taken by value because the list may be read again and its rows replaced while the
// question is open. A link of class "Five" to group "Monthly" is named "Five - Monthly" in it.
QCoro::Task<void> ClassFeeScreen::remove(Json row)
{
    const QString shown =
        asText(member(row, "className")) + QStringLiteral(" - ") + asText(member(row, "feeGroupName"));
    const qint64 id = asInt(member(row, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.feeSetup().deleteClassFeeGroup(id);
    };
    // The reload goes through the shared handle, as after a save, so it doesn't depend on the
    // screen's members.
    const auto list = list_;
    std::function<QCoro::Task<void>()> reload = [list] { return list->reload(); };
    co_await deleteAfterAsking(
        this,
        {.record = shown,
         .send = std::move(action),
         .done = QStringLiteral("Deleted"),
         .reload = std::move(reload),
         .listed = {list, id}});
}

}  // namespace zorvane
