#include "features/admin/messages/contact_message_screens.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "features/admin/staff/campus_drop.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kContactGap = 10;
constexpr int kContactHeaderGap = 8;

QString contactText(const Json& row, const char* key) { return asText(member(row, key)); }

// The ids of the ticked rows by the row id rule, in ticking order.
QList<qint64> contactIdsOf(const JsonRows& rows, const RowSelection& selection)
{
    QList<qint64> ids;
    for (int index : selection.order())
        ids.append(asInt(member(rows.at(std::size_t(index)), "id")));
    return ids;
}

std::optional<QString> contactFieldError(const FieldErrors& errors, const QString& key)
{
    const QString text = fieldErrorFor(errors, key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

using ContactSend = std::function<QCoro::Task<QString>(AdminApi api, QList<qint64> ids, QString message)>;

// The send of a typed message to the ticked rows, their ids sent under `idsKey`: refused
// before anything goes without a message (under the message field) or without a ticked row.
MessageSendOptions contactSend(std::function<QList<qint64>()> ticked, AppTextField* message, QString idsKey,
                               QString noneTicked, ContactSend send)
{
    const QPointer<AppTextField> field(message);
    const std::string key = idsKey.toStdString();
    MessageSendOptions options;
    options.body = [ticked, field, key] {
        Json ids = Json::array();
        for (qint64 id : ticked())
            ids.push_back(id);
        return Json{{key, ids}, {"message", (field ? field->text() : QString()).toStdString()}};
    };
    options.check = [ticked, field, idsKey, noneTicked]() -> FieldErrors {
        if (!field || field->text().trimmed().isEmpty())
            return {{QStringLiteral("message"), kTypeMessageFirst}};
        if (ticked().isEmpty())
            return {{idsKey, noneTicked}};
        return {};
    };
    options.showErrors = [field](const FieldErrors& errors) {
        if (field)
            field->setErrorText(contactFieldError(errors, QStringLiteral("message")));
    };
    options.send = [key, send](AdminApi api, Json body) -> QCoro::Task<QString> {
        QList<qint64> ids;
        for (const Json& id : member(body, key))
            ids.append(asInt(id));
        const QString message = asText(member(body, "message"));
        const ContactSend call = send;
        co_return co_await call(api, ids, message);
    };
    return options;
}

}  // namespace

// ---- Staff ---------------------------------------------------------------------------------------

SendStaffMessageScreen::SendStaffMessageScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Send Message to Staff"));
    column->addWidget(page);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    campus_ = new CampusDrop(std::nullopt, CampusDrop::kWidth);
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) {
        campusId_ = id;
        runDetached(load());
    });
    bodyColumn->addWidget(campus_, 0, Qt::AlignLeft);
    bodyColumn->addSpacing(kContactGap);
    table_ = new GridTable({QStringLiteral("Code"), QStringLiteral("Title"), QStringLiteral("Name"),
                            QStringLiteral("Father Name"), QStringLiteral("Mobile")},
                           QStringLiteral("Loading..."));
    bodyColumn->addWidget(table_);
    bodyColumn->addSpacing(kContactGap);
    message_ = messageBox();
    bodyColumn->addWidget(messageBoxHolder(message_));
    send_ = new SpinnerButton(QStringLiteral("Sent Message"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Staff List"), body, send_));
    showRows();

    const QPointer<SendStaffMessageScreen> self(this);
    sending_ = messageSender(this, send_, contactSend(
        [self] { return self && self->rows_ ? contactIdsOf(*self->rows_, self->selection_) : QList<qint64>{}; },
        message_, QStringLiteral("employeeIds"), QStringLiteral("Please select at least one employee before continue"),
        [](AdminApi api, QList<qint64> ids, QString message) -> QCoro::Task<QString> {
            co_return co_await api.messageMenu().sendStaff(ids, message);
        }));
}

void SendStaffMessageScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    runDetached(load());
}

void SendStaffMessageScreen::showRows()
{
    table_->setEmptyText(rows_ ? QStringLiteral("No staff found.") : QStringLiteral("Loading..."));
    std::vector<GridTable::Row> lines;
    for (const Json& row : rows_.value_or(JsonRows{}))
        lines.push_back({contactText(row, "employeeCode"), contactText(row, "title"), contactText(row, "employeeName"),
                         contactText(row, "fatherName"), contactText(row, "mobileNumber")});
    table_->setRows(std::move(lines));
    const QPointer<SendStaffMessageScreen> self(this);
    table_->setSelection(
        selection_.asSet(),
        [self](int index, bool on) {
            if (!self)
                return;
            self->selection_.toggle(index, on);
            self->table_->setSelectedRows(self->selection_.asSet());
        },
        [self](bool on) {
            if (!self)
                return;
            self->selection_.all(int(self->rows_.value_or(JsonRows{}).size()), on);
            self->table_->setSelectedRows(self->selection_.asSet());
        });
}

QCoro::Task<void> SendStaffMessageScreen::load()
{
    if (!api_ || !campusId_)
        co_return;
    const qint64 campusId = *campusId_;
    const auto ticket = serial_.next();
    const QPointer<SendStaffMessageScreen> self(this);
    AdminApi api = *api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await api.messageMenu().messageStaffRows(campusId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showSnack(this, *failure, true);
        co_return;
    }
    rows_ = std::move(rows);
    selection_.clear();
    showRows();
}

// ---- Public contacts -----------------------------------------------------------------------------

SendPublicMessageScreen::SendPublicMessageScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Send Public Message"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    const struct {
        const char* key;
        const char* label;
        double width;
    } layout[] = {{"name", "Name", 200},
                 {"mobileNo", "Mobile No", 200},
                 {"address", "Address", 240},
                 {"group", "Group", 180},
                 {"remark", "Remark", 240}};
    for (const auto& cell : layout) {
        auto* field = new AppTextField(QString::fromLatin1(cell.label));
        if (QLatin1String(cell.key) == QLatin1String("mobileNo"))
            field->setKeyboardKind(KeyboardKind::Phone);
        grid->addWidget(new FieldBox(cell.width, field));
        fields_.append({cell.key, field});
    }
    search_ = new SpinnerButton(QStringLiteral("Search"), QStringLiteral("search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    setButtonKind(search_, ButtonKind::Outlined);
    add_ = new SpinnerButton(QStringLiteral("Add"), QStringLiteral("add"), [this] { runDetached(add()); });
    setButtonKind(add_, ButtonKind::Filled);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(kContactHeaderGap);
    headerRow->addStretch(1);
    headerRow->addWidget(search_);
    headerRow->addWidget(add_);
    page->addChild(new SectionCard(QStringLiteral("Public Contact"), form, header));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    table_ = new GridTable({QStringLiteral("Name"), QStringLiteral("Mobile"), QStringLiteral("Address"), QStringLiteral("Group"),
                            QStringLiteral("Remarks"), QStringLiteral("action")},
                           QStringLiteral("No contact found."));
    // Until the first list has come the loading sign stands in its place, or what failed with
    // "Try again": never "No contact found." for a list on its way.
    listSign_ = new LoadSign([this] { runDetached(search()); });
    listSign_->hide();
    bodyColumn->addWidget(listSign_);
    bodyColumn->addWidget(table_);
    bodyColumn->addSpacing(kContactGap);
    message_ = messageBox();
    bodyColumn->addWidget(messageBoxHolder(message_));
    send_ = new SpinnerButton(QStringLiteral("Send Message"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Sent public Message List"), body, send_));
    showRows();

    const QPointer<SendPublicMessageScreen> self(this);
    sending_ = messageSender(this, send_, contactSend(
        [self] { return self && self->rows_ ? contactIdsOf(*self->rows_, self->selection_) : QList<qint64>{}; },
        message_, QStringLiteral("contactIds"), QStringLiteral("Please select at least one contact before continue"),
        [](AdminApi api, QList<qint64> ids, QString message) -> QCoro::Task<QString> {
            co_return co_await api.messageMenu().sendPublic(ids, message);
        }));
    // A contact is not added while a send runs.
    sending_->addActionButton(add_);
}

AppTextField* SendPublicMessageScreen::field(const QString& key) const
{
    for (const ContactField& entry : fields_)
        if (key == QLatin1String(entry.key))
            return entry.field;
    return nullptr;
}

void SendPublicMessageScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    runDetached(search());
}

void SendPublicMessageScreen::setBusy(bool on)
{
    busy_ = on;
    add_->setEnabled(!on);
}

void SendPublicMessageScreen::showErrors(const FieldErrors& errors)
{
    for (const ContactField& entry : fields_)
        entry.field->setErrorText(contactFieldError(errors, QLatin1String(entry.key)));
}

void SendPublicMessageScreen::showRows()
{
    std::vector<GridTable::Row> lines;
    const QPointer<SendPublicMessageScreen> self(this);
    for (const Json& row : rows_.value_or(JsonRows{})) {
        const qint64 id = asInt(member(row, "id"));
        CellAction removeAction{.icon = QStringLiteral("delete"),
                                .tooltip = QStringLiteral("Remove"),
                                .onTriggered =
                                    [self, id] {
                                        if (self)
                                            runDetached(self->remove(id));
                                    },
                                .color = ColorRole::Error};
        lines.push_back({contactText(row, "name"), contactText(row, "mobileNo"), contactText(row, "address"),
                         contactText(row, "groupType"), contactText(row, "remarks"), TableCell::actionsOf({removeAction})});
    }
    table_->setRows(std::move(lines));
    table_->setSelection(
        selection_.asSet(),
        [self](int index, bool on) {
            if (!self)
                return;
            self->selection_.toggle(index, on);
            self->table_->setSelectedRows(self->selection_.asSet());
        },
        [self](bool on) {
            if (!self)
                return;
            self->selection_.all(int(self->rows_.value_or(JsonRows{}).size()), on);
            self->table_->setSelectedRows(self->selection_.asSet());
        });
}

QCoro::Task<void> SendPublicMessageScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    if (!api_)
        co_return;
    const QString mobileNo = field(QStringLiteral("mobileNo"))->text().trimmed();
    const QString name = field(QStringLiteral("name"))->text().trimmed();
    const QString group = field(QStringLiteral("group"))->text().trimmed();
    const auto ticket = serial_.next();
    Alive<SendPublicMessageScreen> self(this);
    if (!rows_) {
        listSign_->setLoading();
        listSign_->setVisible(true);
        table_->hide();
    }
    AdminApi api = *api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await api.messageMenu().publicContacts(group, mobileNo, name);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        // Over a list already shown the failure is a snack; the list stays.
        if (rows_)
            showSnack(this, *failure, true);
        else
            listSign_->setFailed(*failure);
        co_return;
    }
    rows_ = std::move(rows);
    selection_.clear();
    listSign_->setDone();
    listSign_->hide();
    table_->show();
    showRows();
    if (sayCount)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> SendPublicMessageScreen::add()
{
    if (!api_ || busy_)
        co_return;
    showErrors({});
    Json body = Json::object();
    for (const ContactField& entry : fields_)
        body[entry.key] = entry.field->text().trimmed().toStdString();
    const QPointer<SendPublicMessageScreen> self(this);
    const auto setBusy = [self](bool on) {
        if (self)
            self->setBusy(on);
    };
    const AdminApi api = *api_;
    const ServerAction action = [api, body]() -> QCoro::Task<void> {
        AdminApi local = api;
        co_await local.messageMenu().addPublicContact(body);
    };
    GuardOptions options{.done = QStringLiteral("Contact added."), .onFieldErrors = [self](const FieldErrors& errors) {
                             if (self)
                                 self->showErrors(errors);
                         }};
    const bool added = co_await guarded(this, setBusy, action, options);
    if (!added || !self)
        co_return;
    for (const ContactField& entry : fields_)
        entry.field->setText(QString());
    co_await search();
}

QCoro::Task<void> SendPublicMessageScreen::remove(qint64 id)
{
    if (!api_)
        co_return;
    const QPointer<SendPublicMessageScreen> self(this);
    const AdminApi api = *api_;
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = api;
        co_await local.messageMenu().removePublicContact(id);
    };
    const std::optional<QString> done = QStringLiteral("Contact removed.");
    const bool removed = co_await runDelete(this, action, done);
    if (removed && self)
        co_await search();
}

}  // namespace zorvane
