#include "features/admin/accounts/account_ledger_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <coroutine>
#include <functional>

namespace zorvane {

namespace {

constexpr double kLedgerNormalWidth = 260;
constexpr double kLedgerWideWidth = 400;
constexpr double kLedgerBalanceWidth = 170;
constexpr double kLedgerSideWidth = 90;
constexpr double kLedgerCodeWidth = 130;
constexpr int kLedgerDialogWidth = 560;

// The fixed group ids of the server's chart of accounts whose ledgers carry bank or party
// details.
bool ledgerBankGroup(qint64 id) { return id == 18 || id == 29; }
bool ledgerPartyGroup(qint64 id) { return id == 23 || id == 27; }

const QString kLedgerOpeningKey = QStringLiteral("openingBalance");
const QString kLedgerCreditPeriodKey = QStringLiteral("creditPeriod");
const QString kLedgerCreditLimitKey = QStringLiteral("creditLimit");

std::optional<std::int64_t> ledgerWhole(const QString& text) { return intFromText(text.trimmed().toStdString()); }

// A new ledger's values before anything is typed, in the order the server takes them.
Json ledgerDefaults(const ChoiceMap& groups)
{
    Json values = Json::object();
    values["ledgerName"] = "";
    values["accountGroupId"] = groups.isEmpty() ? Json(nullptr) : Json(groups.begin()->first);
    values["openingBalance"] = 0;
    values["crOrDr"] = "Cr";
    for (const char* key : {"narration", "accountNo", "branchName", "branchCode", "mailingName", "address", "phone",
                            "email", "mobile"})
        values[key] = "";
    values["creditPeriod"] = 0;
    values["creditLimit"] = 0;
    return values;
}

PickDropdown::Items ledgerGroupItems(const ChoiceMap& groups)
{
    PickDropdown::Items items;
    for (const auto& [id, name] : groups)
        items.append({id, name});
    return items;
}

// How the question asked when another user changed the same field names a ledger's fields.
ConflictTexts ledgerConflictTexts(const ChoiceMap& groups)
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        static const QHash<QString, QString> labels{
            {"ledgerName", "Name"},          {"accountGroupId", "Group"},      {"openingBalance", "Opening Balance"},
            {"crOrDr", "Cr/Dr"},             {"narration", "Narration"},       {"accountNo", "Account Number"},
            {"branchName", "Branch Name"},   {"branchCode", "Branch Code"},    {"mailingName", "Mailing Name"},
            {"address", "Address"},          {"phone", "Phone"},               {"email", "Email"},
            {"mobile", "Mobile"},            {"creditPeriod", "Credit period"}, {"creditLimit", "Credit Limit"}};
        const QString name = QString::fromStdString(key);
        return labels.value(name, name);
    };
    texts.value = [groups](const std::string& key, const Json& value) {
        if (key == "accountGroupId" && !value.is_null())
            return groups.value(asInt(value), conflictValueText(value));
        return conflictValueText(value);
    };
    return texts;
}

}  // namespace

// The two tabs of a ledger: "Main Details" and the bank or party details its group asks for.
// Every text typed stays with its key, so a field hidden by another group keeps its value.
class LedgerForm : public QWidget {
public:
    using OnChanged = std::function<void(const Json&)>;

    LedgerForm(const ChoiceMap& groups, const Json& initial, OnChanged onChanged, QWidget* parent = nullptr)
        : QWidget(parent), onChanged_(std::move(onChanged))
    {
        setObjectName(QStringLiteral("LedgerForm"));
        values_ = ledgerDefaults(groups);
        if (initial.is_object())
            for (const auto& [key, value] : initial.items())
                values_[key] = value;

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("ledgerTabs"));
        column->addWidget(tabs_);

        auto* main = new QWidget;
        auto* mainGrid = new FormGrid(main);
        mainGrid->setContentsMargins(0, int(FormGrid::kSpacing), 0, 0);
        mainGrid->addWidget(new FieldBox(kLedgerNormalWidth, textField(QStringLiteral("Name"), "ledgerName")));
        group_ = new PickDropdown(QStringLiteral("Group"), kLedgerNormalWidth);
        group_->setObjectName(QStringLiteral("accountGroupId"));
        group_->setItems(ledgerGroupItems(groups));
        group_->setValue(groupId());
        connect(group_, &PickDropdown::changed, this, [this](qint64 id) {
            values_["accountGroupId"] = id;
            showSecondary();
            report();
        });
        groupError_ = fieldError({}, QStringLiteral("accountGroupId"));
        mainGrid->addWidget(new FormCell(spanForWidth(kLedgerNormalWidth), accountsColumn({group_, groupError_})));
        mainGrid->addWidget(new FieldBox(kLedgerBalanceWidth, numberField(QStringLiteral("Opening Balance"), kLedgerOpeningKey)));
        side_ = new AppDropdown(QString());
        side_->setObjectName(QStringLiteral("crOrDr"));
        side_->setAccessibleName(QStringLiteral("Cr/Dr"));
        side_->comboBox()->setAccessibleName(QStringLiteral("Cr/Dr"));
        side_->setItems({{QStringLiteral("Cr"), QStringLiteral("Cr")}, {QStringLiteral("Dr"), QStringLiteral("Dr")}});
        side_->setValue(QVariant(asText(member(values_, "crOrDr")) == QLatin1String("Dr") ? QStringLiteral("Dr")
                                                                                          : QStringLiteral("Cr")));
        connect(side_, &AppDropdown::changed, this, [this](const QVariant& value) {
            const QString side = value.toString();
            values_["crOrDr"] = (side.isEmpty() ? QStringLiteral("Cr") : side).toStdString();
            report();
        });
        mainGrid->addWidget(new FieldBox(kLedgerSideWidth, side_));
        mainGrid->addWidget(new FieldBox(kLedgerWideWidth, textField(QStringLiteral("Narration"), "narration")));
        tabs_->addTab(main, QStringLiteral("Main Details"));

        auto* secondary = new QWidget;
        auto* secondaryColumn = new QVBoxLayout(secondary);
        secondaryColumn->setContentsMargins(0, int(FormGrid::kSpacing), 0, 0);
        bank_ = new QWidget(secondary);
        bank_->setObjectName(QStringLiteral("bankDetails"));
        auto* bankGrid = new FormGrid(bank_);
        bankGrid->addWidget(new FieldBox(kLedgerWideWidth, textField(QStringLiteral("Account Number"), "accountNo")));
        bankGrid->addWidget(new FieldBox(kLedgerNormalWidth, textField(QStringLiteral("Branch Name"), "branchName")));
        bankGrid->addWidget(new FieldBox(kLedgerCodeWidth, textField(QStringLiteral("Branch Code"), "branchCode")));
        party_ = new QWidget(secondary);
        party_->setObjectName(QStringLiteral("partyDetails"));
        auto* partyGrid = new FormGrid(party_);
        const std::pair<const char*, const char*> partyFields[] = {
            {"Mailing Name", "mailingName"}, {"Address", "address"}, {"Phone", "phone"},
            {"Email", "email"},              {"Mobile", "mobile"}};
        for (const auto& [label, key] : partyFields)
            partyGrid->addWidget(new FieldBox(kLedgerNormalWidth, textField(QString::fromUtf8(label), key)));
        partyGrid->addWidget(new FieldBox(kLedgerNormalWidth, numberField(QStringLiteral("Credit period"), kLedgerCreditPeriodKey)));
        partyGrid->addWidget(new FieldBox(kLedgerNormalWidth, numberField(QStringLiteral("Credit Limit"), kLedgerCreditLimitKey)));
        nothing_ = kit::plainLabel(QStringLiteral("Nothing to enter for this group."), secondary);
        nothing_->setObjectName(QStringLiteral("nothingToEnter"));
        setTextColor(nothing_, ColorRole::Muted);
        secondaryColumn->addWidget(bank_);
        secondaryColumn->addWidget(party_);
        secondaryColumn->addWidget(nothing_);
        secondaryColumn->addStretch(1);
        tabs_->addTab(secondary, QStringLiteral("Secondary Details"));
        // A form grid's least height is the height of its narrowest layout, one field a row,
        // and a tab page would keep that height whatever the width: the pages are as tall as
        // their fields at the width they get.
        for (QWidget* tab : {main, secondary}) {
            QSizePolicy policy = tab->sizePolicy();
            policy.setVerticalPolicy(QSizePolicy::Ignored);
            tab->setSizePolicy(policy);
        }
        showSecondary();
    }

    const Json& values() const { return values_; }

    void setErrors(const FieldErrors& errors)
    {
        for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it)
            showErrorOf(it.value(), errors, it.key());
        groupError_->setErrors(errors);
    }

    // "Enter a number" under each shown number field whose text is not empty and does not read
    // as its kind of number (a whole one for the credit period). The first such field's tab
    // comes forward, so the user sees why nothing was sent.
    FieldErrors refusal()
    {
        FieldErrors refused;
        const auto check = [&](const QString& key, bool reads) {
            const QString text = fields_.value(key)->text();
            if (!text.trimmed().isEmpty() && !reads)
                refused.append({key, Validators::kNotANumber});
        };
        check(kLedgerOpeningKey, amountOf(fields_.value(kLedgerOpeningKey)->text()).has_value());
        if (ledgerPartyGroup(groupId().value_or(0))) {
            check(kLedgerCreditPeriodKey, ledgerWhole(fields_.value(kLedgerCreditPeriodKey)->text()).has_value());
            check(kLedgerCreditLimitKey, amountOf(fields_.value(kLedgerCreditLimitKey)->text()).has_value());
        }
        if (!refused.isEmpty())
            tabs_->setCurrentIndex(refused.first().first == kLedgerOpeningKey ? 0 : 1);
        return refused;
    }

private:
    std::optional<qint64> groupId() const
    {
        const Json& id = member(values_, "accountGroupId");
        if (id.is_null())
            return std::nullopt;
        return asInt(id);
    }

    AppTextField* textField(const QString& label, const QString& key)
    {
        auto* field = new AppTextField(label);
        field->setObjectName(key);
        field->setText(asText(member(values_, key.toStdString())));
        fields_.insert(key, field);
        connect(field, &AppTextField::textEdited, this, [this, key](const QString& text) { store(key, text); });
        return field;
    }

    AppTextField* numberField(const QString& label, const QString& key)
    {
        AppTextField* field = textField(label, key);
        field->setKeyboardKind(KeyboardKind::Number);
        return field;
    }

    void store(const QString& key, const QString& text)
    {
        Json value;
        if (key == kLedgerCreditPeriodKey)
            value = ledgerWhole(text).value_or(0);
        else if (key == kLedgerOpeningKey || key == kLedgerCreditLimitKey)
            value = numOf(text);
        else
            value = text.toStdString();
        values_[key.toStdString()] = value;
        report();
    }

    void report()
    {
        if (onChanged_)
            onChanged_(values_);
    }

    void showSecondary()
    {
        const qint64 id = groupId().value_or(0);
        bank_->setVisible(ledgerBankGroup(id));
        party_->setVisible(ledgerPartyGroup(id));
        nothing_->setVisible(!ledgerBankGroup(id) && !ledgerPartyGroup(id));
    }

    OnChanged onChanged_;
    Json values_;
    QHash<QString, AppTextField*> fields_;
    QTabWidget* tabs_;
    PickDropdown* group_;
    FieldErrorText* groupError_;
    AppDropdown* side_;
    QWidget* bank_;
    QWidget* party_;
    QLabel* nothing_;
};

namespace {

// Loads one ledger, lets the user change it and saves it. A ledger that cannot be loaded
// closes the dialog without a word.
class LedgerEditDialog : public QDialog {
public:
    LedgerEditDialog(AdminApi api, qint64 id, ChoiceMap groups, QWidget* parent)
        : QDialog(parent), api_(std::move(api)), id_(id), groups_(std::move(groups))
    {
        setObjectName(QStringLiteral("LedgerEditDialog"));
        setWindowTitle(QStringLiteral("Edit Account Ledger"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Edit Account Ledger"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        content_ = new QWidget(this);
        content_->setFixedWidth(dialogContentWidth(parent, kLedgerDialogWidth));
        contentColumn_ = new QVBoxLayout(content_);
        contentColumn_->setContentsMargins(0, 0, 0, 0);
        loading_ = loadingBar(content_);
        contentColumn_->addWidget(loading_);
        column->addWidget(content_, 1);

        cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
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
        Alive<LedgerEditDialog> self(this);
        AdminApi api = api_;
        const qint64 id = id_;
        Json ledger;
        bool loaded = false;
        try {
            ledger = co_await api.accounts().accountLedger(id);
            loaded = true;
        } catch (const std::exception&) {
        }
        if (!self)
            co_return;
        if (!loaded) {
            QDialog::reject();
            co_return;
        }
        // Unchanged, the ledger goes back exactly as it came.
        values_ = ledger;
        loadedLedger_ = ledger;
        loading_->hide();
        form_ = new LedgerForm(groups_, ledger, [this](const Json& values) { values_ = values; }, content_);
        contentColumn_->addWidget(form_);
        loaded_ = true;
        save_->setEnabled(!busy_);
    }

    QCoro::Task<void> save()
    {
        if (busy_ || !loaded_)
            co_return;
        Alive<LedgerEditDialog> self(this);
        form_->setErrors({});
        const FieldErrors refused = form_->refusal();
        const Json body = values_;
        const Json loaded = loadedLedger_;
        const qint64 id = id_;
        const AdminApi api = api_;
        const ConflictTexts texts = ledgerConflictTexts(groups_);
        const QPointer<LedgerEditDialog> asking(this);
        ServerAction action = [api, id, body, loaded, refused, texts, asking]() -> QCoro::Task<void> {
            throwIfRefused(refused);
            AdminApi local = api;
            // Another user may have saved the ledger since it was loaded: what this user left
            // alone goes back as the school holds it now.
            const Json fresh = co_await local.accounts().accountLedger(id);
            if (!asking)
                throw SaveCancelled();
            const Json merged = co_await mergedForSave(asking.data(), loaded, body, fresh, texts);
            co_await local.accounts().saveAccountLedger(merged, id);
        };
        const QPointer<LedgerEditDialog> guard(this);
        GuardOptions options;
        options.done = QStringLiteral("Information updated successfully.");
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (guard && guard->form_)
                guard->form_->setErrors(errors);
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

    void setBusy(bool busy)
    {
        busy_ = busy;
        save_->setEnabled(loaded_ && !busy);
    }

    AdminApi api_;
    qint64 id_;
    ChoiceMap groups_;
    Json values_ = Json::object();
    // The ledger as loaded: what a save's merge compares with.
    Json loadedLedger_ = Json::object();
    bool busy_ = false;
    bool loaded_ = false;

    QWidget* content_;
    QVBoxLayout* contentColumn_;
    QWidget* loading_;
    LedgerForm* form_ = nullptr;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace

AccountLedgerScreen::AccountLedgerScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Account Ledger"));
    column->addWidget(page);

    auto* formBody = new QWidget;
    formColumn_ = new QVBoxLayout(formBody);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formLoading_ = new LoadSign([this] { runDetached(loadGroups()); }, formBody);
    formColumn_->addWidget(formLoading_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Account Ledger Creation"), formBody, save_));

    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listLoading_ = new LoadSign([this] { runDetached(load(page_)); }, listBody);
    list_ = new AccountsListCard({QStringLiteral("S.No"), QStringLiteral("Ledger"), QStringLiteral("Group"),
                                  QStringLiteral("Op. Blnc."), QStringLiteral("Cr/Dr"), QStringLiteral("Action")},
                                 [this](int page) { runDetached(load(page)); }, listBody);
    listColumn->addWidget(listLoading_);
    listColumn->addWidget(list_);
    page->addChild(new SectionCard(QStringLiteral("Account Ledger List"), listBody));
    showList();
    edits_ = UnsavedEdits::comparing(this, [this] { return form_ ? form_->values() : Json(); });
}

void AccountLedgerScreen::showEvent(QShowEvent* event)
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

QCoro::Task<void> AccountLedgerScreen::loadGroups()
{
    Alive<AccountLedgerScreen> self(this);
    std::optional<AdminApi> api = api_;
    ChoiceMap groups;
    std::optional<QString> failure;
    try {
        groups = co_await usableApi(api).accounts().groupLookup();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        // Without groups nothing can be created: the reason stands in the form's place with
        // "Try again", and over the list.
        lookupFailure_ = failure;
        formLoading_->setFailed(*failure);
        showList();
        co_return;
    }
    const bool hadFailed = lookupFailure_.has_value();
    lookupFailure_.reset();
    groups_ = std::move(groups);
    showForm();
    if (hadFailed)
        showList();
}

void AccountLedgerScreen::showForm()
{
    if (!groups_)
        return;
    formLoading_->setDone();
    if (form_)
        form_->deleteLater();
    const QPointer<AccountLedgerScreen> self(this);
    form_ = new LedgerForm(*groups_, Json::object(), [self](const Json& values) {
        if (self)
            self->values_ = values;
    });
    formColumn_->addWidget(form_);
    setBusy(busy_);
    edits_->settle();
}

QCoro::Task<void> AccountLedgerScreen::load(int page)
{
    const auto ticket = listSerial_.next();
    Alive<AccountLedgerScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::int64_t total = 0;
    std::optional<QString> failure;
    try {
        const Json reply = co_await usableApi(api).accounts().accountLedgers(page);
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
        // Without a first page the failure stands in the list's place with "Try again"; with
        // one, it stands over the list.
        if (rows_)
            listFailure_ = failure;
        else
            listLoading_->setFailed(*failure);
    } else {
        // A good load takes back the place of an earlier failed one.
        listFailure_.reset();
        rows_ = std::move(rows);
        total_ = total;
        page_ = page;
    }
    showList();
}

void AccountLedgerScreen::showList()
{
    list_->setVisible(rows_.has_value());
    if (rows_)
        listLoading_->setDone();
    list_->setFailure(lookupFailure_ ? lookupFailure_ : listFailure_);
    const QPointer<AccountLedgerScreen> self(this);
    std::vector<GridTable::Row> cells;
    const JsonRows rows = rows_.value_or(JsonRows{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& row = rows.at(i);
        TableCell action;
        // The school's built-in ledgers cannot be changed here.
        if (!flagOf(row, "isDefault")) {
            const qint64 id = asInt(member(row, "id"));
            // Each icon answers once at a time: a second press while its task runs is ignored.
            action = TableCell::editDeleteOnce(
                self,
                [self, id]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->edit(id);
                },
                [self, row]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->remove(row);
                });
        }
        const std::int64_t serial = std::int64_t(page_ - 1) * kAccountsPageSize + std::int64_t(i) + 1;
        cells.push_back({QString::number(serial), asText(member(row, "ledgerName")), asText(member(row, "accountGroup")),
                         accountsMoney(asNum(member(row, "openingBalance"))), asText(member(row, "crOrDr")), action});
    }
    list_->setRows(std::move(cells), page_, total_);
}

void AccountLedgerScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(groups_.has_value() && !busy);
}

QCoro::Task<void> AccountLedgerScreen::save()
{
    if (busy_ || !groups_ || !form_)
        co_return;
    Alive<AccountLedgerScreen> self(this);
    errors_.clear();
    form_->setErrors(errors_);
    const FieldErrors refused = form_->refusal();
    // An untouched form sends only what a new ledger cannot do without.
    Json body = values_;
    if (body.empty()) {
        body = Json::object();
        body["accountGroupId"] = groups_->isEmpty() ? Json(nullptr) : Json(groups_->begin()->first);
        body["crOrDr"] = "Cr";
    }
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().saveAccountLedger(body);
    };
    const QPointer<AccountLedgerScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        if (guard->form_)
            guard->form_->setErrors(errors);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // A fresh form from the defaults for the next ledger.
    values_ = Json::object();
    showForm();
    co_await load(1);
}

QCoro::Task<void> AccountLedgerScreen::edit(qint64 id)
{
    if (!api_)
        co_return;
    Alive<AccountLedgerScreen> self(this);
    auto* dialog = new LedgerEditDialog(*api_, id, groups_.value_or(ChoiceMap{}), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // The list reloads on its own: the row's pen is free again as soon as the dialog is closed,
    // not only once the reload has landed.
    if (result == QDialog::Accepted && self)
        runDetached(load(page_));
}

QCoro::Task<void> AccountLedgerScreen::remove(Json row)
{
    Alive<AccountLedgerScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to remove the selected record?");
    request.message = asText(member(row, "ledgerName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteAccountLedger(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load(page_);
}

}  // namespace zorvane
