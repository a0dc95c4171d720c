#include "features/admin/fees/fee_groups_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

// The rename dialog: "Back to List" answers nothing, "Save" the text as typed.
class EditFeeGroupDialog : public QDialog {
public:
    EditFeeGroupDialog(const QString& name, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("EditFeeGroupDialog"));
        setWindowTitle(QStringLiteral("Edit"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Edit"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);
        name_ = new AppTextField(QStringLiteral("Fee Group: *"));
        name_->setObjectName(QStringLiteral("feeGroupName"));
        name_->setText(name);
        column->addWidget(name_);
        auto* back = actionButton(QStringLiteral("Back to List"), QString(), ButtonKind::Text, this);
        auto* save = filledSaveButton(QStringLiteral("Save"), this);
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        connect(save, &QPushButton::clicked, this, &QDialog::accept);
        column->addWidget(actionRow({back, save}));
        setFocusProxy(name_->lineEdit());
    }
    QString text() const { return name_->text(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        name_->focusInput();
    }

private:
    AppTextField* name_;
};

}  // namespace

FeeGroupsScreen::FeeGroupsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee Groups"));
    column->addWidget(page);

    name_ = new AppTextField(QStringLiteral("Fee Group Name *"));
    name_->setObjectName(QStringLiteral("feeGroupName"));
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(add()); });
    page->addChild(new SectionCard(QStringLiteral("Add Fees Group"), name_, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    loading_ = new LoadSign([this] { runDetached(load()); }, list);
    table_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Action")}, QStringLiteral("No record found."),
                           list);
    listColumn->addWidget(loading_);
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fees Group List"), list));
    showList();
}

void FeeGroupsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void FeeGroupsScreen::showList()
{
    table_->setVisible(rows_.has_value());
    if (!rows_)
        return;
    loading_->setDone();
    const QPointer<FeeGroupsScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        TableCell action = TableCell::editDeleteOnce(self,
            [self, row] { return self->edit(row); },
            [self, row] { return self->remove(row); });
        rows.push_back({asText(member(row, "feeGroupName")), action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> FeeGroupsScreen::load()
{
    const auto ticket = serial_.next();
    Alive<FeeGroupsScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).feeSetup().feeGroups();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        // The rows already shown stay; without any, the failure stands in their place.
        if (rows_)
            showSnack(this, *failure, true);
        else
            loading_->setFailed(*failure);
        co_return;
    }
    rows_ = std::move(rows);
    showList();
}

void FeeGroupsScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

QCoro::Task<void> FeeGroupsScreen::add()
{
    if (busy_)
        co_return;
    Alive<FeeGroupsScreen> self(this);
    errors_.clear();
    name_->setErrorText(std::nullopt);
    // The name goes exactly as typed.
    const QString name = name_->text();
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, name]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().addFeeGroup(name);
    };
    const QPointer<FeeGroupsScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        const QString message = fieldErrorFor(errors, QStringLiteral("feeGroupName"));
        guard->name_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    name_->setText(QString());
    co_await load();
}

QCoro::Task<void> FeeGroupsScreen::edit(Json row)
{
    Alive<FeeGroupsScreen> self(this);
    auto* dialog = new EditFeeGroupDialog(asText(member(row, "feeGroupName")), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    // The text is read when the dialog finishes, before it is deleted.
    auto typed = std::make_shared<std::optional<QString>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, typed] { *typed = dialog->text(); });
    dialog->open();
    co_await dialogResult(dialog);
    if (!*typed || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const QString name = **typed;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id, name]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().editFeeGroup(id, name);
    };
    const std::optional<QString> done = QStringLiteral("Saved");
    const bool saved = co_await runAction(this, action, done);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> FeeGroupsScreen::remove(Json row)
{
    Alive<FeeGroupsScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete fee group");
    request.message = asText(member(row, "feeGroupName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deleteFeeGroup(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
