#include "features/admin/accounts/account_group_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kGroupNameWidth = 280;
constexpr double kGroupUnderWidth = 280;
constexpr double kGroupChoiceWidth = 200;
constexpr double kGroupNarrationWidth = 420;
constexpr int kGroupDialogWidth = 420;

const QString kGroupNameKey = QStringLiteral("accountGroupName");
const QString kGroupUnderKey = QStringLiteral("groupUnder");

AppTextField* groupTextField(const QString& label, const QString& key)
{
    auto* field = new AppTextField(label);
    field->setObjectName(key);
    return field;
}

// The nature drop-down over the four natures; a read-only one cannot be changed.
AppDropdown* groupNatureBox(const QString& value, bool readOnly)
{
    auto* box = new AppDropdown(QStringLiteral("Nature"));
    box->setObjectName(QStringLiteral("nature"));
    AppDropdown::Items items;
    for (const QString& nature : accountNatures())
        items.append({nature, nature});
    box->setItems(items);
    box->setValue(QVariant(value));
    box->setEnabled(!readOnly);
    return box;
}

AppDropdown* groupAgpBox(const QString& value)
{
    auto* box = new AppDropdown(QStringLiteral("Affect Gross profit"));
    box->setObjectName(QStringLiteral("affectGrossProfit"));
    box->setItems({{QStringLiteral("No"), QStringLiteral("No")}, {QStringLiteral("Yes"), QStringLiteral("Yes")}});
    box->setValue(QVariant(value));
    return box;
}

// A choice read back from a drop-down; an empty one counts as `fallback`.
QString groupChoice(const QVariant& value, const QString& fallback)
{
    const QString text = value.toString();
    return text.isEmpty() ? fallback : text;
}

PickDropdown::Items groupItems(const ChoiceMap& groups, std::optional<qint64> without = std::nullopt)
{
    PickDropdown::Items items;
    for (const auto& [id, name] : groups)
        if (id != without)
            items.append({id, name});
    return items;
}

// The body of a create and of an edit.
Json groupBody(const QString& name, const QString& nature, std::optional<qint64> under, const QString& agp,
               const QString& narration)
{
    Json body = Json::object();
    body["accountGroupName"] = name.trimmed().toStdString();
    body["nature"] = nature.toStdString();
    body["groupUnder"] = under ? Json(*under) : Json(nullptr);
    body["affectGrossProfit"] = agp.toStdString();
    body["narration"] = narration.trimmed().toStdString();
    return body;
}

// "Under" with the error line of "groupUnder" below it.
QWidget* groupUnderCell(PickDropdown* under, FieldErrorText* error, double width)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(under);
    column->addWidget(error);
    return new FormCell(spanForWidth(width), cell);
}

// The dialog that loads one group, lets the user change it and saves it. A group that cannot
// be loaded closes the dialog without a word.
class AccountGroupEditDialog : public QDialog {
public:
    AccountGroupEditDialog(AdminApi api, qint64 id, ChoiceMap groups, QWidget* parent)
        : QDialog(parent), api_(std::move(api)), id_(id), groups_(std::move(groups))
    {
        setObjectName(QStringLiteral("AccountGroupEditDialog"));
        setWindowTitle(QStringLiteral("Edit Account Head"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Edit Account Head"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        content_ = new QWidget(this);
        content_->setFixedWidth(dialogContentWidth(parent, kGroupDialogWidth));
        fields_ = new QVBoxLayout(content_);
        fields_->setContentsMargins(0, 0, 0, 0);
        loading_ = loadingBar(content_);
        fields_->addWidget(loading_);
        column->addWidget(content_, 1);

        cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("save"), this);
        save_->setEnabled(false);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
        column->addWidget(actionRow({cancel_, save_}));
        runDetached(load());
    }

    void reject() override
    {
        // A save under way reports its outcome first.
        if (!busy_)
            QDialog::reject();
    }

private:
    QCoro::Task<void> load()
    {
        Alive<AccountGroupEditDialog> self(this);
        AdminApi api = api_;
        const qint64 id = id_;
        Json group;
        bool loaded = false;
        try {
            group = co_await api.accounts().accountGroup(id);
            loaded = true;
        } catch (const std::exception&) {
        }
        if (!self)
            co_return;
        if (!loaded) {
            QDialog::reject();
            co_return;
        }
        const QString nature = asText(member(group, "nature"));
        nature_ = accountNatures().contains(nature) ? nature : QStringLiteral("Assets");
        agp_ = asText(member(group, "affectGrossProfit")) == QLatin1String("Yes") ? QStringLiteral("Yes")
                                                                                   : QStringLiteral("No");
        const Json& under = member(group, "groupUnder");
        if (!under.is_null())
            parent_ = asInt(under);
        showForm(asText(member(group, "accountGroupName")), asText(member(group, "narration")));
    }

    void showForm(const QString& name, const QString& narration)
    {
        loading_->hide();
        name_ = groupTextField(QStringLiteral("GroupName"), kGroupNameKey);
        name_->setText(name);
        under_ = new PickDropdown(QStringLiteral("Under"), kGroupDialogWidth);
        under_->setObjectName(kGroupUnderKey);
        under_->setItems(groupItems(groups_, id_));
        under_->setValue(parent_);
        connect(under_, &PickDropdown::changed, this, [this](qint64 id) {
            parent_ = id;
            runDetached(followNature(id));
        });
        underError_ = fieldError({}, kGroupUnderKey);
        natureBox_ = groupNatureBox(nature_, true);
        agpBox_ = groupAgpBox(agp_);
        connect(agpBox_, &AppDropdown::changed, this,
                [this](const QVariant& value) { agp_ = groupChoice(value, QStringLiteral("No")); });
        narration_ = groupTextField(QStringLiteral("Narration"), QStringLiteral("narration"));
        narration_->setText(narration);
        for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(under_),
                               static_cast<QWidget*>(underError_), static_cast<QWidget*>(natureBox_),
                               static_cast<QWidget*>(agpBox_), static_cast<QWidget*>(narration_)})
            fields_->addWidget(field);
        loaded_ = true;
        save_->setEnabled(!busy_);
        name_->setFocus();
    }

    QCoro::Task<void> followNature(qint64 groupId)
    {
        const auto ticket = natureSerial_.next();
        Alive<AccountGroupEditDialog> self(this);
        AdminApi api = api_;
        std::optional<QString> nature;
        try {
            nature = co_await api.accounts().groupNature(groupId);
        } catch (const std::exception&) {
        }
        if (!self || !natureSerial_.isLatest(ticket))
            co_return;
        if (nature && accountNatures().contains(*nature)) {
            nature_ = *nature;
            natureBox_->setValue(QVariant(nature_));
        }
    }

    QCoro::Task<void> save()
    {
        if (busy_ || !loaded_)
            co_return;
        Alive<AccountGroupEditDialog> self(this);
        errors_.clear();
        showErrors();
        const Json body = groupBody(name_->text(), nature_, parent_, agp_, narration_->text());
        const qint64 id = id_;
        const AdminApi api = api_;
        ServerAction action = [api, id, body]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.accounts().saveAccountGroup(body, id);
        };
        const QPointer<AccountGroupEditDialog> guard(this);
        GuardOptions options;
        options.done = QStringLiteral("Information updated successfully.");
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (!guard)
                return;
            guard->errors_ = errors;
            guard->showErrors();
        };
        QWidget* context = parentWidget() ? parentWidget() : this;
        std::function<void(bool)> busy = [guard](bool on) {
            if (guard)
                guard->setBusy(on);
        };
        const bool saved = co_await guarded(context, busy, action, options);
        if (saved && self)
            self->accept();
    }

    void showErrors()
    {
        showErrorOf(name_, errors_, kGroupNameKey);
        underError_->setErrors(errors_);
    }

    void setBusy(bool busy)
    {
        busy_ = busy;
        save_->setEnabled(loaded_ && !busy);
    }

    AdminApi api_;
    qint64 id_;
    ChoiceMap groups_;
    RequestSerial natureSerial_;
    QString nature_ = QStringLiteral("Assets");
    QString agp_ = QStringLiteral("No");
    std::optional<qint64> parent_;
    FieldErrors errors_;
    bool busy_ = false;
    bool loaded_ = false;

    QWidget* content_;
    QVBoxLayout* fields_;
    QWidget* loading_;
    AppTextField* name_ = nullptr;
    PickDropdown* under_ = nullptr;
    FieldErrorText* underError_ = nullptr;
    AppDropdown* natureBox_ = nullptr;
    AppDropdown* agpBox_ = nullptr;
    AppTextField* narration_ = nullptr;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace

AccountGroupScreen::AccountGroupScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Account Group"));
    column->addWidget(page);

    name_ = groupTextField(QStringLiteral("GroupName"), kGroupNameKey);
    natureBox_ = groupNatureBox(nature_, false);
    connect(natureBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        nature_ = groupChoice(value, QStringLiteral("Assets"));
        // The user's pick wins over a parent's nature asked for before it.
        natureSerial_.invalidate();
    });
    under_ = new PickDropdown(QStringLiteral("Under"), kGroupUnderWidth);
    under_->setObjectName(kGroupUnderKey);
    connect(under_, &PickDropdown::changed, this, [this](qint64 id) {
        parent_ = id;
        parentTaken_ = true;
        runDetached(followNature(id));
    });
    underError_ = fieldError({}, kGroupUnderKey);
    agpBox_ = groupAgpBox(agp_);
    connect(agpBox_, &AppDropdown::changed, this,
            [this](const QVariant& value) { agp_ = groupChoice(value, QStringLiteral("No")); });
    narration_ = groupTextField(QStringLiteral("Narration"), QStringLiteral("narration"));

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->addWidget(new FieldBox(kGroupNameWidth, name_));
    grid->addWidget(new FieldBox(kGroupChoiceWidth, natureBox_));
    grid->addWidget(groupUnderCell(under_, underError_, kGroupUnderWidth));
    grid->addWidget(new FieldBox(kGroupChoiceWidth, agpBox_));
    grid->addWidget(new FieldBox(kGroupNarrationWidth, narration_));
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Account Group Creation"), form, save_));

    list_ = new AccountsListCard(
        {QStringLiteral("Id"), QStringLiteral("Group Name"), QStringLiteral("Under"), QStringLiteral("Action")},
        [this](int page) { runDetached(load(page)); });
    page->addChild(new SectionCard(QStringLiteral("Chart of Accounts"), list_));
    showList();
}

void AccountGroupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadGroups());
    runDetached(load(1));
}

QCoro::Task<void> AccountGroupScreen::loadGroups()
{
    const auto ticket = groupSerial_.next();
    Alive<AccountGroupScreen> self(this);
    std::optional<AdminApi> api = api_;
    ChoiceMap groups;
    try {
        groups = co_await usableApi(api).accounts().groupLookup();
    } catch (const std::exception&) {
        co_return;  // the drop-down keeps the choices it had
    }
    if (!self || !groupSerial_.isLatest(ticket))
        co_return;
    groups_ = std::move(groups);
    // A parent that has left the list is no longer chosen: "Under" shows nothing, and nothing
    // that it does not show may go out as the parent.
    if (parent_ && !groups_.contains(*parent_))
        parent_.reset();
    // The parent is taken from the list once; afterwards only the user changes it.
    if (!parentTaken_ && !parent_ && !groups_.isEmpty())
        parent_ = groups_.begin()->first;
    if (parent_)
        parentTaken_ = true;
    showUnder();
    if (parent_)
        co_await followNature(*parent_);
}

QCoro::Task<void> AccountGroupScreen::followNature(qint64 groupId)
{
    const auto ticket = natureSerial_.next();
    Alive<AccountGroupScreen> self(this);
    std::optional<AdminApi> api = api_;
    std::optional<QString> nature;
    try {
        nature = co_await usableApi(api).accounts().groupNature(groupId);
    } catch (const std::exception&) {
    }
    if (!self || !natureSerial_.isLatest(ticket))
        co_return;
    if (nature && accountNatures().contains(*nature))
        setNature(*nature);
}

void AccountGroupScreen::setNature(const QString& nature)
{
    nature_ = nature;
    natureBox_->setValue(QVariant(nature_));
}

void AccountGroupScreen::showUnder()
{
    under_->setItems(groupItems(groups_));
    under_->setValue(parent_);
}

QCoro::Task<void> AccountGroupScreen::load(int page)
{
    const auto ticket = listSerial_.next();
    Alive<AccountGroupScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::int64_t total = 0;
    std::optional<QString> failure;
    try {
        const Json reply = co_await usableApi(api).accounts().accountGroups(page);
        rows = rowsOf(reply);
        total = asInt(member(reply, "total"));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !listSerial_.isLatest(ticket))
        co_return;
    if (!failure) {
        if (const auto lastPage = lastPageInstead(page, kAccountsPageSize, total, rows.size())) {
            co_await load(*lastPage);
            co_return;
        }
    }
    if (failure) {
        listFailure_ = failure;
    } else {
        listFailure_.reset();
        rows_ = std::move(rows);
        total_ = total;
        page_ = page;
    }
    showList();
}

void AccountGroupScreen::showList()
{
    list_->setFailure(listFailure_);
    const QPointer<AccountGroupScreen> self(this);
    std::vector<GridTable::Row> cells;
    for (const Json& row : rows_.value_or(JsonRows{})) {
        TableCell action;
        // The school's built-in groups cannot be changed here.
        if (!flagOf(row, "isDefault")) {
            const qint64 id = asInt(member(row, "id"));
            action = TableCell::editDelete(self,
                [self, id] { runDetached(self->edit(id)); },
                [self, row] { runDetached(self->remove(row)); });
        }
        cells.push_back({QString::number(asInt(member(row, "id"))), asText(member(row, "accountGroupName")),
                         asText(member(row, "groupUnder")), action});
    }
    list_->setRows(std::move(cells), page_, total_);
}

void AccountGroupScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void AccountGroupScreen::showErrors()
{
    showErrorOf(name_, errors_, kGroupNameKey);
    underError_->setErrors(errors_);
}

QCoro::Task<void> AccountGroupScreen::save()
{
    if (busy_)
        co_return;
    Alive<AccountGroupScreen> self(this);
    errors_.clear();
    showErrors();
    const Json body = groupBody(name_->text(), nature_, parent_, agp_, narration_->text());
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().saveAccountGroup(body);
    };
    const QPointer<AccountGroupScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // Nature, gross profit choice and parent stay for the next group.
    name_->setText(QString());
    narration_->setText(QString());
    runDetached(loadGroups());
    co_await load(1);
}

QCoro::Task<void> AccountGroupScreen::edit(qint64 id)
{
    if (!api_)
        co_return;
    Alive<AccountGroupScreen> self(this);
    auto* dialog = new AccountGroupEditDialog(*api_, id, groups_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result != QDialog::Accepted || !self)
        co_return;
    runDetached(loadGroups());
    co_await load(page_);
}

QCoro::Task<void> AccountGroupScreen::remove(Json row)
{
    Alive<AccountGroupScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to remove selected record?");
    request.message = asText(member(row, "accountGroupName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteAccountGroup(id);
    };
    const std::optional<QString> done = QStringLiteral("Acount Group deleted successfully.");
    const bool deleted = co_await runDelete(this, action, done);
    if (!deleted || !self)
        co_return;
    runDetached(loadGroups());
    co_await load(page_);
}

}  // namespace zorvane
