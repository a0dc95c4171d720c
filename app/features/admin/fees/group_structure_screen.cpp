/*
 * Shows the lines of one fee group on one campus and lets each be revised in a dialog. The list's
 * loader fetches the structure, keeps the whole answer for the group's name and hands the lines to
 * the table. Editing a line turns it into a Revision, then into the dialog's JSON values, and back
 * into a Revision for checking and sending. A revision is sent with the campus, group and fee type
 * ids, which the dialog itself never holds as values. After a save the list is reloaded, so the
 * table shows what the server answers.
 */
#include "features/admin/fees/group_structure_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kGroupDialogWidth = 380;
constexpr int kGroupNameWeight = 600;

QLabel* groupPlainText(const QString& text)
{
    // Plain text keeps a name that contains markup, such as "<b>", on screen as typed instead of
    // letting the label render it.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The revision dialog's values of a line.
Json revisionValues(const Revision& revision)
{
    // These keys must match the field keys in edit() and the ones revisionOf() reads, since the
    // dialog passes values between them by key.
    return Json{{"amount", revision.amount.toStdString()},
                {"effectiveFrom", ymd(revision.effectiveFrom).toStdString()},
                {"isActive", revision.isActive},
                {"isDeleted", revision.isDeleted}};
}

// The revision the dialog's values make.
Revision revisionOf(const Json& values)
{
    Revision revision;
    revision.amount = asText(member(values, "amount"));
    // A date that is missing or cannot be read becomes today, so a revision made from the dialog
    // has a date to send.
    revision.effectiveFrom = writtenDay(member(values, "effectiveFrom")).value_or(FieldClock::today());
    // Both flags count as set only when the value is exactly true; here a missing "isActive" means
    // inactive, unlike in Revision::of().
    revision.isActive = member(values, "isActive") == Json(true);
    revision.isDeleted = member(values, "isDeleted") == Json(true);
    return revision;
}

}  // namespace

// ---- Revision -----------------------------------------------------------------------------------

Revision Revision::of(const Json& line, QDate today)
{
    Revision revision;
    // Goes through a number and back to text, so the dialog starts from one uniform form: a line's
    // 15 is offered as "15.0".
    revision.amount = QString::fromStdString(realText(asNum(member(line, "amount"))));
    const std::optional<QDate> from = writtenDay(member(line, "effectiveFrom"));
    revision.effectiveFrom = from ? *from : today;
    // The two defaults differ: a line without "isActive" is active, a line without "isDeleted" is
    // not deleted. Only an explicit false or true changes that.
    revision.isActive = member(line, "isActive") != Json(false);
    revision.isDeleted = member(line, "isDeleted") == Json(true);
    return revision;
}

FieldErrors Revision::refusal() const
{
    // Uses the same separator rule as body(), so the check and the sent amount judge the typed
    // text alike.
    return numberRefusal(QStringLiteral("amount"), amount, !Money::refused(amount, Money::Separators::Refused));
}

Json Revision::body(qint64 campusId, qint64 feeGroupId, qint64 feeTypeId) const
{
    Json body = Json::object();
    body["campusId"] = campusId;
    body["feeGroupId"] = feeGroupId;
    body["feeTypeId"] = feeTypeId;
    // No readable amount gives an empty optional, and the key is then sent as null instead of
    // being left out.
    const std::optional<Money> value = Money::typed(amount, Money::Separators::Refused);
    body["amount"] = value ? value->json() : Json(nullptr);
    body["effectiveFrom"] = ymd(effectiveFrom).toStdString();
    body["isActive"] = isActive;
    body["isDeleted"] = isDeleted;
    return body;
}

// ---- GroupStructureScreen ------------------------------------------------------------------------

GroupStructureScreen::GroupStructureScreen(qint64 campusId, qint64 feeGroupId, QWidget* parent)
    : QWidget(parent), campusId_(campusId), feeGroupId_(feeGroupId),
      list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee Structure"));
    column->addWidget(page);

    // Stands in for the group's name until the first answer has been read.
    group_ = groupPlainText(QStringLiteral("..."));
    group_->setObjectName(QStringLiteral("feeGroup"));
    kit::setText(group_, TextRole::BodyMedium, ColorRole::OnSurface, kGroupNameWeight);
    page->addChild(new SectionCard(QStringLiteral("Select Fee Group"), group_));

    auto* types = actionButton(QStringLiteral("Add/Edit Fee Type"), QStringLiteral("add"), ButtonKind::Text);
    connect(types, &QPushButton::clicked, this, [this] { go(QStringLiteral("/fees/types")); });
    // The lines come once the screen is shown inside the shell.
    listHolder_ = new QWidget;
    // Left empty here; start() puts the list into this holder.
    auto* holderColumn = new QVBoxLayout(listHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Fee Structure"), listHolder_, types));
}

GridTable* GroupStructureScreen::table() const
{
    // The handle has no grid until a list has been built on it, so callers must be ready for null.
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

void GroupStructureScreen::start()
{
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Description"), QStringLiteral("Amount"), QStringLiteral("Action")};
    // The loader can finish after the screen is gone, so it captures copies of the API and the
    // ids, and reaches the screen only through a guarded pointer.
    const PageApi api = api_;
    const qint64 campus = campusId_;
    const qint64 group = feeGroupId_;
    const QPointer<GroupStructureScreen> self(this);
    // The group's name comes with its lines.
    options.loader = RecordList::wholeList([api, campus, group, self]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        const Json answer = co_await local.feeSetup().groupStructure(campus, group);
        JsonRows lines = rowsOf(answer, "lines");  // a reply without a readable list fails here, not in the view
        if (self) {
            // Stored after the lines were extracted, so a reply that fails there leaves the
            // previous answer and group name in place.
            self->answer_ = answer;
            self->group_->setText(QStringLiteral("Fee Group: ") + asText(member(answer, "feeGroupName")));
        }
        co_return lines;
    });
    options.rowBuilder = [self](const Json& line, int) -> std::vector<TableCell> {
        TableCell action = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                        .onTriggered = [self, line] {
                            // The line is captured by value, so the dialog opens on the row as it
                            // was drawn even if the table has been rebuilt since. The edit runs
                            // detached because a click handler cannot wait for it.
                            if (self)
                                runDetached(self->edit(line));
                        }}});
        // One cell per header, in the order Description, Amount, Action.
        return {asText(member(line, "typeName")), moneyText(member(line, "amount")), action};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("structureList"));
}

void GroupStructureScreen::go(const QString& location)
{
    // Without a router above this widget the click does nothing.
    if (Router* router = Router::of(this))
        router->go(location);
}

QCoro::Task<void> GroupStructureScreen::edit(Json line)
{
    // Both are needed: the API to send with, and a loaded answer because the dialog names the
    // group from it.
    if (!api_ || !answer_)
        co_return;
    // The screen may be destroyed while the dialog is open. The guard tells afterwards, and the
    // copied list handle stays valid on its own.
    QPointer<GroupStructureScreen> self(this);
    const auto list = list_;
    const AdminApi api = *api_;
    const qint64 campus = campusId_;
    const qint64 group = feeGroupId_;
    const qint64 type = asInt(member(line, "feeTypeId"));
    const QString groupName = asText(member(*answer_, "feeGroupName"));
    const QString typeName = asText(member(line, "typeName"));
    FieldsBuilder fields = [groupName, typeName](const Json&) -> QList<FieldSpec> {
        // The two notes only display names; revisionOf() does not read their keys, so they never
        // reach the server.
        return {{.key = QStringLiteral("feeGroup"), .label = QStringLiteral("Fee Group: ") + groupName, .kind = FieldKind::Note},
                {.key = QStringLiteral("feeType"), .label = QStringLiteral("Fee Type: ") + typeName, .kind = FieldKind::Note},
                {.key = QStringLiteral("amount"), .label = QStringLiteral("Amount:"), .kind = FieldKind::Number,
                 .width = kGroupDialogWidth, .required = true},
                {.key = QStringLiteral("effectiveFrom"), .label = QStringLiteral("Effective From:"), .kind = FieldKind::Date,
                 .width = kGroupDialogWidth},
                {.key = QStringLiteral("isActive"), .label = QStringLiteral("Is Active"), .kind = FieldKind::Check},
                {.key = QStringLiteral("isDeleted"), .label = QStringLiteral("Is Deleted"), .kind = FieldKind::Check}};
    };
    // An empty amount goes as null, for the school to refuse; typed text that is no number is
    // refused on the spot.
    FormSave save = [api, campus, group, type](Json values) -> QCoro::Task<void> {
        AdminApi local = api;
        // The ids come from the captures, so the dialog's values can change the amount, date and
        // flags but not which line is revised.
        const Json body = revisionOf(values).body(campus, group, type);
        co_await local.feeSetup().reviseStructure(body);
    };
    // The line as the school holds it now: what this user left alone goes back as it stands
    // there, and a save whose answer was lost is found booked or not.
    FreshValues reread = [api, campus, group, type]() -> QCoro::Task<std::optional<Json>> {
        // Reads the whole structure again and picks the line by its fee type id, not by its
        // position, which may have shifted. If the fee type is no longer listed, the result is
        // empty.
        AdminApi local = api;
        const Json fresh = co_await local.feeSetup().groupStructure(campus, group);
        for (const Json& row : rowsOf(fresh, "lines"))
            if (asInt(member(row, "feeTypeId")) == type)
                co_return revisionValues(Revision::of(row, FieldClock::today()));
        co_return std::nullopt;
    };
    // The dialog starts from the row's values, with today as the date when the row has none. The
    // check and the save both rebuild a Revision from the dialog's values, so what is checked is
    // also what is sent.
    const bool saved = co_await RecordForm::inDialog(
        this, QStringLiteral("Edit Fee Structures"), revisionValues(Revision::of(line, FieldClock::today())),
        {.fields = std::move(fields),
         .check = [](const Json& values) { return revisionOf(values).refusal(); },
         .save = std::move(save),
         .reread = std::move(reread)},
        {.cancelLabel = QStringLiteral("Close"), .name = QStringLiteral("EditStructureDialog")});
    // Saved, or closed while its save was held (it may have been booked): the lines are read again.
    if (saved && self)
        co_await list->reload();
}

}  // namespace zorvane
