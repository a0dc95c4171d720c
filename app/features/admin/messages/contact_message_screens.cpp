/*
 * Sends a typed message to the rows ticked in a list, on one page for the staff of a campus and on
 * another for public contacts. Both constructors build the controls and an empty holder, and the
 * list joins once start() has an API. contactSend() ties the ticks and the message field to the
 * sender for both pages. Each list reads its filter from the shared asked_ when it loads, so the
 * screen writes asked_ first and loads afterwards. The public page also adds and removes contacts,
 * and lists them again after each success.
 */
#include "features/admin/messages/contact_message_screens.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kContactGap = 10;
constexpr int kContactHeaderGap = 8;

QString contactText(const Json& row, const char* key) { return asText(member(row, key)); }

// The ids of the ticked rows of `list`, in ticking order.
QList<qint64> tickedIds(const std::shared_ptr<RecordListHandle>& list)
{
    QList<qint64> ids;
    // Before the page is first shown there is no list. The result is then empty, which the check
    // in contactSend() refuses just like a list without ticks.
    if (RecordList* shown = list->grid())
        for (const Json& row : shown->ticked())
            ids.append(asInt(member(row, "id")));
    return ids;
}

std::optional<QString> contactFieldError(const FieldErrors& errors, const QString& key)
{
    // An empty text stands for "no error" and becomes nullopt, so passing the result on to a field
    // also takes away an error left from an earlier try.
    const QString text = fieldErrorFor(errors, key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

using ContactSend = std::function<QCoro::Task<QString>(AdminApi api, QList<qint64> ids, QString message)>;

// The send of a typed message to the ticked rows, their ids sent under `idsKey`: refused
// before anything goes without a message (under the message field) or without a ticked row.
MessageSendOptions contactSend(std::function<QList<qint64>()> ticked, AppTextField* message, QString idsKey,
                               QString noneTicked, ContactSend send)
{
    // The callbacks below are kept and may be called once the field is gone, so each tests this
    // guarded pointer before using it.
    const QPointer<AppTextField> field(message);
    const std::string key = idsKey.toStdString();
    MessageSendOptions options;
    // For ticked rows 4 and 9 under "employeeIds" this gives {"employeeIds": [4, 9], "message":
    // "..."}. The message goes in as typed; only the check below trims it, to see whether anything
    // is there.
    options.body = [ticked, field, key] {
        Json ids = Json::array();
        for (qint64 id : ticked())
            ids.push_back(id);
        return Json{{key, ids}, {"message", (field ? field->text() : QString()).toStdString()}};
    };
    options.check = [ticked, field, idsKey, noneTicked]() -> FieldErrors {
        // The message is looked at before the ticks, so one refusal is given at a time: with
        // neither a message nor a tick, only the missing message is reported. A field that no
        // longer exists counts as empty.
        if (!field || field->text().trimmed().isEmpty())
            return {{QStringLiteral("message"), kTypeMessageFirst}};
        if (ticked().isEmpty())
            return {{idsKey, noneTicked}};
        return {};
    };
    options.showErrors = [field](const FieldErrors& errors) {
        // Only an error under "message" belongs to this field. A refusal filed under idsKey
        // therefore leaves the field without an error text.
        if (field)
            field->setErrorText(contactFieldError(errors, QStringLiteral("message")));
    };
    options.send = [key, send](AdminApi api, Json body) -> QCoro::Task<QString> {
        // The ids come from the body and not from the list, so ticks changed after the body was
        // made do not alter who gets the message.
        QList<qint64> ids;
        for (const Json& id : member(body, key))
            ids.append(asInt(id));
        const QString message = asText(member(body, "message"));
        // The copy lives in this coroutine's frame. A coroutine lambda uses its captures through
        // the function object, so that object has to last until the awaited task ends, even if the
        // options are destroyed meanwhile.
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
    // Starts without a campus; start() puts the first one in.
    campus_ = new CampusDrop(std::nullopt, CampusDrop::kWidth);
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) {
        *asked_ = id;
        // Before the page has started a choice is only noted in asked_, since the list could not
        // load yet. Afterwards each change shows the list for the new campus.
        if (pageStart_.started())
            showList();
    });
    bodyColumn->addWidget(campus_, 0, Qt::AlignLeft);
    bodyColumn->addSpacing(kContactGap);
    // The list needs the shell's API for its first load: it joins once the screen is shown.
    listHolder_ = new QWidget;
    (new QVBoxLayout(listHolder_))->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(listHolder_);
    bodyColumn->addSpacing(kContactGap);
    message_ = messageBox();
    bodyColumn->addWidget(messageBoxHolder(message_));
    send_ = new SpinnerButton(QStringLiteral("Sent Message"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Staff List"), body, send_));

    // The sender's callback holds the handle, not the screen, and asks it for the ticks at the
    // moment of sending. The handle can thus be captured here, before any list exists.
    const std::shared_ptr<RecordListHandle> list = list_;
    sending_ = messageSender(this, api_, send_, contactSend(
        [list] { return tickedIds(list); },
        message_, QStringLiteral("employeeIds"), QStringLiteral("Please select at least one employee before continue"),
        [](AdminApi api, QList<qint64> ids, QString message) -> QCoro::Task<QString> {
            co_return co_await api.messageMenu().sendStaff(ids, message);
        }));
}

GridTable* SendStaffMessageScreen::table() const
{
    return list() ? list()->table() : nullptr;
}

void SendStaffMessageScreen::start()
{
    // Without an API nothing could be loaded, so the holder stays empty and no campus is chosen.
    if (!api_)
        return;
    *asked_ = firstCampus(this);
    campus_->setValue(*asked_);
    // With no campus to begin with the list is left out; choosing one in the dropdown brings it in
    // through the changed signal.
    if (*asked_)
        showList();
}

void SendStaffMessageScreen::showList()
{
    const PageApi api = api_;
    // The shared filter is captured, not the campus it holds now, so a later reload of the same
    // list asks for the campus chosen by then.
    const auto asked = asked_;
    showOwnListFor(listHolder_, list_, [api, asked] {
        RecordList::Options options;
        options.headers = {QStringLiteral("Code"), QStringLiteral("Title"), QStringLiteral("Name"),
                           QStringLiteral("Father Name"), QStringLiteral("Mobile")};
        options.emptyText = QStringLiteral("No staff found.");
        options.ticks = true;
        // Choosing a campus is no search: nothing is said about what it found.
        options.foundText = [](std::int64_t) { return QString(); };
        options.loader = RecordList::wholeList([api, asked]() -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            // Both callers of showList() have a campus set by this point; the 0 only covers an
            // empty value. The id is copied before the request is awaited.
            const qint64 campusId = asked->value_or(0);
            co_return co_await local.messageMenu().messageStaffRows(campusId);
        });
        options.rowBuilder = [](const Json& row, int) -> std::vector<TableCell> {
            // In the order of the headers above, which are matched by position alone.
            return {contactText(row, "employeeCode"), contactText(row, "title"), contactText(row, "employeeName"),
                    contactText(row, "fatherName"), contactText(row, "mobileNumber")};
        };
        return options;
    }, QStringLiteral("staffList"));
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
    // Each key serves three ends: field() finds the box by it, contact() sends the text under it,
    // and showErrors() looks up errors by it. Renaming one changes what is sent as well as what is
    // found.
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
        // Only the pointer to the key is kept. That holds after this array is gone because the
        // keys are string literals, which last for the whole program; a key built at run time
        // would dangle.
        fields_.append({cell.key, field});
    }
    search_ = new SpinnerButton(QStringLiteral("Search"), QStringLiteral("search"), [this] { search(); });
    setButtonKind(search_, ButtonKind::Outlined);
    // add() is a coroutine and the button's callback cannot await it, so it is started detached.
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
    // The list needs the shell's API for its first load: it joins once the screen is shown.
    listHolder_ = new QWidget;
    (new QVBoxLayout(listHolder_))->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(listHolder_);
    bodyColumn->addSpacing(kContactGap);
    message_ = messageBox();
    bodyColumn->addWidget(messageBoxHolder(message_));
    send_ = new SpinnerButton(QStringLiteral("Send Message"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Sent public Message List"), body, send_));

    // As on the staff page, the ticks are read through the shared handle when the message is sent.
    const std::shared_ptr<RecordListHandle> list = list_;
    sending_ = messageSender(this, api_, send_, contactSend(
        [list] { return tickedIds(list); },
        message_, QStringLiteral("contactIds"), QStringLiteral("Please select at least one contact before continue"),
        [](AdminApi api, QList<qint64> ids, QString message) -> QCoro::Task<QString> {
            co_return co_await api.messageMenu().sendPublic(ids, message);
        }));
    // A contact is not added while a send runs.
    sending_->addActionButton(add_);
    adding_ = adder();
}

AppTextField* SendPublicMessageScreen::field(const QString& key) const
{
    // Returns nullptr for a key outside the layout table, so a caller with a free choice of key
    // has to test the result.
    for (const ContactField& entry : fields_)
        if (key == QLatin1String(entry.key))
            return entry.field;
    return nullptr;
}

GridTable* SendPublicMessageScreen::table() const
{
    return list() ? list()->table() : nullptr;
}

void SendPublicMessageScreen::start()
{
    // Without an API there is no list, and the filter stays as it was.
    if (!api_)
        return;
    *asked_ = typed();
    const PageApi api = api_;
    const std::shared_ptr<Asked> asked = asked_;
    const QPointer<SendPublicMessageScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Name"),  QStringLiteral("Mobile"),  QStringLiteral("Address"),
                       QStringLiteral("Group"), QStringLiteral("Remarks"), QStringLiteral("action")};
    options.emptyText = QStringLiteral("No contact found.");
    options.ticks = true;
    options.loader = RecordList::wholeList([api, asked]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        // A copy, because a press of Search may rewrite the shared filter while this request is
        // under way; the request then still goes on with the values it began with.
        const Asked search = *asked;
        // The arguments run group, mobile number, name, the reverse of the order in Asked. All
        // three are strings, so the compiler would not notice two of them swapped.
        co_return co_await local.messageMenu().publicContacts(search.group, search.mobileNo, search.name);
    });
    options.rowBuilder = [self](const Json& row, int) -> std::vector<TableCell> {
        // The id is taken out of the row here, so the button's callback carries a plain number and
        // does not depend on the row staying alive.
        const qint64 id = asInt(member(row, "id"));
        CellAction removeAction{.icon = QStringLiteral("delete"),
                                .tooltip = QStringLiteral("Remove"),
                                .onTriggered =
                                    [self, id] {
                                        // The button may be pressed or its callback kept when the
                                        // screen is already going; the guarded pointer makes that
                                        // a no-op.
                                        if (self)
                                            runDetached(self->remove(id));
                                    },
                                .color = ColorRole::Error};
        return {contactText(row, "name"),      contactText(row, "mobileNo"), contactText(row, "address"),
                contactText(row, "groupType"), contactText(row, "remarks"),  TableCell::actionsOf({removeAction})};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("contactList"));
}

SendPublicMessageScreen::Asked SendPublicMessageScreen::typed() const
{
    // The results of field() are used untested, so "name", "mobileNo" and "group" must stay in the
    // constructor's table. Address and remark are left out, as they do not narrow the search. The
    // values are positional, in the order Asked declares its members.
    return Asked{field(QStringLiteral("name"))->text().trimmed(), field(QStringLiteral("mobileNo"))->text().trimmed(),
                 field(QStringLiteral("group"))->text().trimmed()};
}

void SendPublicMessageScreen::showErrors(const FieldErrors& errors)
{
    // Goes over all the fields and not just over the errors, so a field that has been put right
    // loses its old message.
    for (const ContactField& entry : fields_)
        entry.field->setErrorText(contactFieldError(errors, QLatin1String(entry.key)));
}

void SendPublicMessageScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    *asked_ = typed();
    // The filter is not an argument: the loader reads asked_, so it has to be written before this
    // call.
    runDetached(list_->search());
}

Json SendPublicMessageScreen::contact() const
{
    // All five fields are sent, trimmed, under their own keys. One left blank goes as an empty
    // string and is not dropped: a typed " Ali " with nothing else gives "name": "Ali" and four
    // empty texts.
    Json body = Json::object();
    for (const ContactField& entry : fields_)
        body[entry.key] = entry.field->text().trimmed().toStdString();
    return body;
}

RecordEditor* SendPublicMessageScreen::adder()
{
    // The callbacks that need the fields go through this guarded pointer, while those that talk to
    // the server use the copied api. A save under way can then finish without the screen.
    const QPointer<SendPublicMessageScreen> self(this);
    const PageApi api = api_;
    const std::shared_ptr<RecordListHandle> list = list_;
    RecordEditorOptions options;
    options.body = [self] { return self ? self->contact() : Json::object(); };
    // The fields search the list as well: what they hold is never an unsaved edit.
    options.unsaved = [] { return Json::object(); };
    options.showErrors = [self](const FieldErrors& errors) {
        if (self)
            self->showErrors(errors);
    };
    options.send = [api](Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        co_await local.messageMenu().addPublicContact(body);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Contact added.");
    options.notSavedMessage = QStringLiteral("The contact was not added.");
    // A new contact stands among the contacts of its name, its group and remark listed under
    // the names the list reads; an equal one may stand already, so those are counted first.
    options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.messageMenu().publicContacts(QString(), QString(), asText(member(sent, "name")).trimmed());
    };
    options.readBack.renamed = {{QStringLiteral("group"), QStringLiteral("groupType")},
                                {QStringLiteral("remark"), QStringLiteral("remarks")}};
    options.readBack.repeats = true;
    options.readBack.shows = list;
    options.onBusy = [self](bool on) {
        if (self)
            self->add_->setBusy(on);
    };
    // add() does the reload itself, once it has emptied the fields. A reload from the editor would
    // come on top of that one and still use the old filter.
    options.reloadAfterSave = false;
    return new RecordEditor(this, nullptr, nullptr, std::move(options));
}

QCoro::Task<void> SendPublicMessageScreen::add()
{
    const QPointer<SendPublicMessageScreen> self(this);
    // The guarded pointer is taken before this wait, since the screen may be destroyed during it.
    // If the contact was not added the coroutine stops here, and the typed values stay in place
    // for another try.
    const bool added = co_await adding_->save();
    if (!added || !self)
        co_return;
    // Emptied before typed() is called below, so the filter becomes three empty texts. In the
    // other order the list would be narrowed to the contact just added.
    for (const ContactField& entry : fields_)
        entry.field->setText(QString());
    // Every contact is listed again, the new one among them.
    *asked_ = typed();
    co_await list_->reload();
}

QCoro::Task<void> SendPublicMessageScreen::remove(qint64 id)
{
    const QPointer<SendPublicMessageScreen> self(this);
    const PageApi api = api_;
    // Holds only the api and the id, so the request does not need the screen once it is under way.
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.messageMenu().removePublicContact(id);
    };
    const std::optional<QString> done = QStringLiteral("Contact removed.");
    // A contact's own remove button: not asked about. After an answer that was lost the list
    // read again says whether the contact went.
    const bool removed =
        co_await deleteAfterAsking(this, {.send = action, .done = done, .listed = {list_, id}, .asks = false});
    // Nothing is listed again unless the contact was removed, and no member may be touched before
    // the pointer is tested.
    if (!removed || !self)
        co_return;
    // Listed again by the filter as typed now.
    *asked_ = typed();
    // The fields are not emptied here, unlike in add(). If the list was found with group "A" and
    // "B" has been typed since, it now shows the contacts of "B", though Search was not pressed.
    co_await list_->reload();
}

}  // namespace zorvane
