#include "features/admin/fees/group_structure_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kGroupDialogWidth = 380;
constexpr int kGroupCaptionGap = 8;
constexpr int kGroupDateGap = 10;
constexpr int kGroupNameWeight = 600;

QLabel* groupPlainText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The revision of one line, saved through guarded: Save is disabled while it runs, and after an
// answer that was lost it is held until the group's lines have been read again.
class EditStructureDialog : public QDialog {
public:
    EditStructureDialog(AdminApi api, Json body, const QString& groupName, const QString& typeName,
                        const Revision& start, QWidget* parent)
        : QDialog(parent), api_(std::move(api)), base_(std::move(body))
    {
        setObjectName(QStringLiteral("EditStructureDialog"));
        setWindowTitle(QStringLiteral("Edit Fee Structures"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = groupPlainText(QStringLiteral("Edit Fee Structures"));
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        auto* content = new QWidget;
        const int width = dialogContentWidth(parent, kGroupDialogWidth);
        content->setFixedWidth(width);
        auto* fields = new QVBoxLayout(content);
        fields->setContentsMargins(0, 0, 0, 0);
        fields->setSpacing(0);
        fields->addWidget(groupPlainText(QStringLiteral("Fee Group: ") + groupName));
        fields->addWidget(groupPlainText(QStringLiteral("Fee Type: ") + typeName));
        fields->addSpacing(kGroupCaptionGap);
        amount_ = new AppTextField(QStringLiteral("Amount: *"));
        amount_->setObjectName(QStringLiteral("amount"));
        amount_->setKeyboardKind(KeyboardKind::Number);
        amount_->setText(start.amount);
        fields->addWidget(amount_);
        fields->addSpacing(kGroupDateGap);
        date_ = new DateBox(QStringLiteral("Effective From:"), width);
        date_->setObjectName(QStringLiteral("effectiveFrom"));
        date_->setValue(start.effectiveFrom);
        connect(date_, &DateBox::changed, this, [this](QDate picked) {
            if (picked.isValid())
                date_->setValue(picked);
        });
        fields->addWidget(date_);
        active_ = checkTile(QStringLiteral("Is Active"));
        active_->setChecked(start.isActive);
        deleted_ = checkTile(QStringLiteral("Is Deleted"));
        deleted_->setChecked(start.isDeleted);
        fields->addWidget(active_);
        fields->addWidget(deleted_);
        column->addWidget(content);

        close_ = actionButton(QStringLiteral("Close"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(this->save()); });
        column->addWidget(actionRow({close_, save_}));
    }

    // What "Reload and check" reads after a save whose answer was lost: the group's lines.
    void setRecheck(std::function<QCoro::Task<void>()> recheck) { recheck_ = std::move(recheck); }

    // A save of this dialog went out without a readable answer: it may have been booked.
    bool mayHaveSaved() const { return mayHaveSaved_; }

    // Closing is refused while a save runs; a held one may be left.
    void reject() override
    {
        if (!busy_ || held_)
            QDialog::reject();
    }

private:
    QCoro::Task<void> save()
    {
        if (busy_)
            co_return;
        Alive<EditStructureDialog> self(this);
        const Revision revision{amount_->text(), date_->value(), active_->isChecked(), deleted_->isChecked()};
        const FieldErrors refused = revision.refusal();
        showErrors({});
        if (!refused.isEmpty()) {
            // Nothing is sent; the message stands under the amount, as the server's would.
            showErrors(refused);
            co_return;
        }
        const Json body = revision.body(asInt(member(base_, "campusId")), asInt(member(base_, "feeGroupId")),
                                        asInt(member(base_, "feeTypeId")));
        const AdminApi api = api_;
        ServerAction action = [api, body]() -> QCoro::Task<void> {
            AdminApi local = api;
            const Json sent = body;
            co_await local.feeSetup().reviseStructure(sent);
        };
        const QPointer<EditStructureDialog> guard(this);
        GuardOptions options;
        // A refusal speaks under the amount when it names it; whatever else it says, or a
        // refusal that names no field, goes to the error snack.
        options.onRefusal = [guard](const QString& message, const FieldErrors& errors) {
            if (!guard)
                return;
            const PlacedFieldErrors placed = placeFieldErrors(errors, {QStringLiteral("amount")}, message);
            guard->showErrors(placed.placed);
            if (errors.isEmpty() || !placed.unplaced.isEmpty())
                showSnack(guard->parentWidget() ? guard->parentWidget() : guard.data(),
                          errors.isEmpty() ? message : placed.unplaced, true);
        };
        options.holdIn = this;
        options.recheck = recheck_;
        options.onHeld = [guard](bool held) {
            if (!guard)
                return;
            guard->held_ = held;
            guard->mayHaveSaved_ = guard->mayHaveSaved_ || held;
            guard->setBusy(guard->busy_);
        };
        std::function<void(bool)> busy = [guard](bool on) {
            if (guard)
                guard->setBusy(on);
        };
        QWidget* context = parentWidget() ? parentWidget() : this;
        const bool saved = co_await guarded(context, busy, action, options);
        if (saved && self)
            accept();
    }

    void setBusy(bool busy)
    {
        busy_ = busy;
        close_->setEnabled(!busy || held_);
        save_->setEnabled(!busy);
    }

    void showErrors(const FieldErrors& errors)
    {
        const QString message = fieldErrorFor(errors, QStringLiteral("amount"));
        amount_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }

    AdminApi api_;
    Json base_;
    AppTextField* amount_;
    DateBox* date_;
    QCheckBox* active_;
    QCheckBox* deleted_;
    QPushButton* close_;
    QPushButton* save_;
    bool busy_ = false;
    bool held_ = false;
    bool mayHaveSaved_ = false;
    std::function<QCoro::Task<void>()> recheck_;
};

}  // namespace

// ---- Revision -----------------------------------------------------------------------------------

Revision Revision::of(const Json& line, QDate today)
{
    Revision revision;
    revision.amount = QString::fromStdString(realText(asNum(member(line, "amount"))));
    const std::optional<QDate> from = writtenDay(member(line, "effectiveFrom"));
    revision.effectiveFrom = from ? *from : today;
    revision.isActive = member(line, "isActive") != Json(false);
    revision.isDeleted = member(line, "isDeleted") == Json(true);
    return revision;
}

FieldErrors Revision::refusal() const
{
    return numberRefusal(QStringLiteral("amount"), amount, typedNumber(amount).has_value());
}

Json Revision::body(qint64 campusId, qint64 feeGroupId, qint64 feeTypeId) const
{
    Json body = Json::object();
    body["campusId"] = campusId;
    body["feeGroupId"] = feeGroupId;
    body["feeTypeId"] = feeTypeId;
    const std::optional<double> value = typedNumber(amount);
    body["amount"] = value ? Json(*value) : Json(nullptr);
    body["effectiveFrom"] = ymd(effectiveFrom).toStdString();
    body["isActive"] = isActive;
    body["isDeleted"] = isDeleted;
    return body;
}

// ---- GroupStructureScreen ------------------------------------------------------------------------

GroupStructureScreen::GroupStructureScreen(qint64 campusId, qint64 feeGroupId, QWidget* parent)
    : QWidget(parent), campusId_(campusId), feeGroupId_(feeGroupId), api_(std::make_shared<std::optional<AdminApi>>()),
      list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee Structure"));
    column->addWidget(page);

    group_ = groupPlainText(QStringLiteral("..."));
    group_->setObjectName(QStringLiteral("feeGroup"));
    kit::setText(group_, TextRole::BodyMedium, ColorRole::OnSurface, kGroupNameWeight);
    page->addChild(new SectionCard(QStringLiteral("Select Fee Group"), group_));

    auto* types = actionButton(QStringLiteral("Add/Edit Fee Type"), QStringLiteral("add"), ButtonKind::Text);
    connect(types, &QPushButton::clicked, this, [this] { go(QStringLiteral("/fees/types")); });
    // The lines come once the screen is shown inside the shell.
    listHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(listHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Fee Structure"), listHolder_, types));
}

GridTable* GroupStructureScreen::table() const
{
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

void GroupStructureScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Description"), QStringLiteral("Amount"), QStringLiteral("Action")};
    const SharedApi api = api_;
    const qint64 campus = campusId_;
    const qint64 group = feeGroupId_;
    const QPointer<GroupStructureScreen> self(this);
    // The group's name comes with its lines.
    options.loader = RecordList::wholeList([api, campus, group, self]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        const Json answer = co_await local.feeSetup().groupStructure(campus, group);
        JsonRows lines = rowsOf(answer, "lines");  // a reply without a readable list fails here, not in the view
        if (self) {
            self->answer_ = answer;
            self->group_->setText(QStringLiteral("Fee Group: ") + asText(member(answer, "feeGroupName")));
        }
        co_return lines;
    });
    options.rowBuilder = [self](const Json& line, int) -> std::vector<TableCell> {
        TableCell action = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                        .onTriggered = [self, line] {
                            if (self)
                                runDetached(self->edit(line));
                        }}});
        return {asText(member(line, "typeName")), amountText(asNum(member(line, "amount"))), action};
    };
    showOwnList(this, api_, listHolder_, std::move(options), QStringLiteral("structureList"));
}

void GroupStructureScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

QCoro::Task<void> GroupStructureScreen::edit(Json line)
{
    if (!*api_ || !answer_)
        co_return;
    Alive<GroupStructureScreen> self(this);
    const auto list = list_;
    Json base = Json::object();
    base["campusId"] = campusId_;
    base["feeGroupId"] = feeGroupId_;
    base["feeTypeId"] = asInt(member(line, "feeTypeId"));
    const Revision start = Revision::of(line, FieldClock::today());
    auto* dialog = new EditStructureDialog(**api_, base, asText(member(*answer_, "feeGroupName")),
                                           asText(member(line, "typeName")), start, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRecheck([list]() -> QCoro::Task<void> {
        co_await list->reload();
        if (const RecordList* shown = list->grid(); shown && !shown->error().isEmpty())
            throw ApiException(shown->error());
    });
    closeWithOpener(dialog, this);
    // A dialog closed while its save was held may have saved: the lines are read again.
    auto mayHaveSaved = std::make_shared<bool>(false);
    connect(dialog, &QDialog::finished, dialog, [dialog, mayHaveSaved] { *mayHaveSaved = dialog->mayHaveSaved(); });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if ((result == QDialog::Accepted || *mayHaveSaved) && self)
        co_await list->reload();
}

}  // namespace zorvane
