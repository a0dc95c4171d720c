/*
 * Sends notices to all parents and students or to one class, and lists those already sent with
 * edit and delete on each row. The form is built in the constructor and driven by a RecordEditor,
 * which takes its body, check and send steps from editorOptions(). The list is added in start(),
 * once the API is there, and its shared handle links the parts: sending, editing and deleting all
 * reload through it. Audience and error state live in members, and refresh() copies them into the
 * widgets, so a change to that state must be followed by a refresh().
 */
#include "features/admin/fees/notices_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/class_picker.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <memory>

namespace zorvane {

namespace {
namespace notices_parts {

constexpr int kFieldGap = 12;
constexpr int kErrorGap = 6;
constexpr int kNoteGap = 8;
constexpr int kNoteSize = 12;
constexpr double kTextWidth = 520;
constexpr double kSendToWidth = 260;
constexpr double kClassWidth = 320;
constexpr double kDialogFieldWidth = 480;
// A page of notices opens at 20; the office may choose another size.
constexpr int kPageSize = 20;

const QString kRequired = QStringLiteral("Title and message are required.");

// The cast is not checked at run time, so pass only boxes whose child is an AppTextField, as those
// made with hrText() in noticeForm().
AppTextField* textFieldOf(FieldBox* box) { return static_cast<AppTextField*>(box->child()); }

}  // namespace notices_parts
}  // namespace

namespace nt = notices_parts;

QString noticeDateText(const std::optional<QDateTime>& sentOn)
{
    // An absent or invalid time gives an empty cell. Otherwise the fixed English locale keeps
    // month names the same on every system, and days are padded to two digits, as in "05 Mar".
    if (!sentOn || !sentOn->isValid())
        return {};
    // The date and time as they stand in the value, never turned into the local clock.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime(sentOn->date(), sentOn->time(), Qt::UTC), QStringLiteral("dd MMM yyyy HH:mm"));
}

NoticesScreen::NoticesScreen(QWidget* parent)
    : QWidget(parent), title_(new TextController({}, this)), message_(new TextController({}, this)),
      list_(std::make_shared<RecordListHandle>())
{
    // Must come first: it creates the fields that the editor works on and that refresh() at the
    // end of the constructor writes to.
    QWidget* formBody = noticeForm();

    send_ = actionButton(QStringLiteral("Send"), QStringLiteral("send_outlined"), ButtonKind::Filled);
    send_->setObjectName(QStringLiteral("send"));

    // The list joins once the shell's API is known.
    auto* listBody = new QWidget;
    listColumn_ = new QVBoxLayout(listBody);
    listColumn_->setContentsMargins(0, 0, 0, 0);

    auto* page = new SectionPage(QStringLiteral("Notices"), {new SectionCard(QStringLiteral("Notices"), formBody, send_),
                                                             new SectionCard(QStringLiteral("Recently sent"), listBody)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    editor_ = new RecordEditor(this, formBody, new LoadSign({}, formBody), editorOptions());
    editor_->setSaveButton(send_);
    // The texts are emptied before the editor starts again, so it starts over from the blank form.
    // The audience members are not touched here. The reload then brings the new notice into the
    // list.
    connect(editor_, &RecordEditor::saved, this, [this] {
        title_->setText(QString());
        message_->setText(QString());
        editor_->startAgain();
        runDetached(list_->reload());
    });
    refresh();
}

QWidget* NoticesScreen::noticeForm()
{
    auto* formBody = new QWidget;
    auto* formColumn = new QVBoxLayout(formBody);
    formColumn->setContentsMargins(0, 0, 0, 0);
    // The layout's own spacing is off because the gaps are added one by one, with different sizes.
    formColumn->setSpacing(0);
    FieldBox* titleBox = hrText(title_, QStringLiteral("Title"), {.width = nt::kTextWidth});
    titleField_ = nt::textFieldOf(titleBox);
    titleField_->setObjectName(QStringLiteral("title"));
    FieldBox* messageBox = hrText(message_, QStringLiteral("Message"), {.lines = 4, .width = nt::kTextWidth});
    messageField_ = nt::textFieldOf(messageBox);
    messageField_->setObjectName(QStringLiteral("message"));
    formColumn->addWidget(titleBox);
    formColumn->addSpacing(nt::kFieldGap);
    formColumn->addWidget(messageBox);
    formColumn->addSpacing(nt::kFieldGap);

    auto* audience = new QWidget;
    // Kept as a member because setClassFlag() adds the class picker to this row later; the flow
    // layout wraps it below when the width is short.
    audienceRow_ = new FlowLayout(audience, nt::kFieldGap, nt::kFieldGap);
    sendTo_ = new PickDropdown(QStringLiteral("Send to"), nt::kSendToWidth);
    sendTo_->setObjectName(QStringLiteral("sendTo"));
    // The ids 0 and 1 stand for classFlag_ false and true; the handler below and refresh() both
    // rely on that mapping.
    sendTo_->setItems({{0, QStringLiteral("All parents and students")}, {1, QStringLiteral("A class / section")}});
    sendTo_->setValue(0);
    connect(sendTo_, &PickDropdown::changed, this, [this](qint64 id) { setClassFlag(id == 1); });
    audienceRow_->addWidget(sendTo_);
    formColumn->addWidget(audience);

    // This key must equal the one the check uses for a missing class, or the message would find no
    // place under the row.
    classError_ = new FieldErrorText(QStringLiteral("classSectionId"));
    classError_->setObjectName(QStringLiteral("classError"));
    kit::setText(classError_, TextRole::BodySmall, ColorRole::Error, 0, nt::kNoteSize);
    classError_->setContentsMargins(0, nt::kErrorGap, 0, 0);
    formColumn->addWidget(classError_);
    formColumn->addSpacing(nt::kNoteGap);
    QLabel* note = kit::plainLabel(QStringLiteral("Parents see it in the app; phones with the app get an alert."), nullptr);
    kit::setText(note, TextRole::BodySmall, ColorRole::Muted, 0, nt::kNoteSize);
    formColumn->addWidget(note);
    return formBody;
}

RecordEditorOptions NoticesScreen::editorOptions()
{
    // A notice typed and not sent counts as unsaved; sent, the texts start again empty while
    // the audience stays for the next notice.
    RecordEditorOptions options;
    // Reads the live fields untrimmed. The audience is part of the body too, so switching it or
    // picking another class changes what the editor sees, not just typing.
    options.body = [this] {
        return Json{{"title", title_->text().toStdString()},
                    {"body", message_->text().toStdString()},
                    {"toClass", classFlag_},
                    {"classSectionId", classSection_ ? Json(classSection_->id) : Json()}};
    };
    // Gathers all refusals instead of stopping at the first, so an empty form marks title and
    // message together. Trimming serves the test only: a title of three blanks is refused, while "
    // Trip " passes and is sent with its blanks.
    options.check = [this] {
        FieldErrors errors;
        if (title_->text().trimmed().isEmpty())
            errors.append({QStringLiteral("title"), nt::kRequired});
        if (message_->text().trimmed().isEmpty())
            errors.append({QStringLiteral("body"), nt::kRequired});
        if (classFlag_ && !classSection_)
            errors.append({QStringLiteral("classSectionId"), QStringLiteral("Choose a class.")});
        return errors;
    };
    // The errors are kept in a member because refresh() also runs when the audience changes and
    // must then show the same errors again.
    options.showErrors = [this](const FieldErrors& errors) {
        errors_ = errors;
        refresh();
    };
    const QPointer<NoticesScreen> self(this);
    // Everything sent comes from the body handed in, not from the fields, so typing during the
    // send cannot alter the notice. The screen is needed only at the start, to copy its API.
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        const QString title = asText(member(body, "title"));
        const QString text = asText(member(body, "body"));
        // A class chosen earlier goes out only while the notice is addressed to a class.
        const Json& classId = member(body, "classSectionId");
        // With "toClass" false and a class id of 12 left from an earlier choice, no id is sent and
        // the notice goes to everyone; with "toClass" true the 12 is sent.
        const std::optional<qint64> classSectionId =
            member(body, "toClass") == Json(true) && !classId.is_null() ? std::optional<qint64>(asInt(classId))
                                                                         : std::nullopt;
        AdminApi usable = apiIn(api);
        FinanceApi finance = usable.finance();
        const QString said = co_await finance.sendNotice(title, text, classSectionId);
        // The server's own wording wins; the fixed text is used only when it answers with none.
        co_return said.isEmpty() ? QStringLiteral("Notice sent.") : said;
    };
    // The saved handler in the constructor already clears the form and reloads the list.
    options.reloadAfterSave = false;
    // Held on a lost answer until the notices sent have been read again.
    // A new one whose answer was lost is looked for in the list of the page.
    options.listed = list_;
    return options;
}

bool NoticesScreen::isBusy() const { return editor_->isBusy(); }

RecordList* NoticesScreen::list() const { return list_->grid(); }

void NoticesScreen::start()
{
    // Reads the API without a test, so this must run only after the shell has supplied it.
    const AdminApi api = *api_;
    RecordList::Options options;
    options.controller = list_;
    options.searchable = false;
    options.pageSize = nt::kPageSize;
    options.emptyText = QStringLiteral("No notices sent yet.");
    options.headers = {QStringLiteral("Date"), QStringLiteral("Title"), QStringLiteral("Audience"), QStringLiteral("By"),
                       QStringLiteral("Action")};
    // The API is captured by value and copied again into the coroutine's own frame, so a load
    // still running does not depend on the screen.
    options.loader = [api](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        AdminApi own = api;
        PageQuery query;
        query.page = page;
        query.pageSize = pageSize;
        query.search = search;
        FinanceApi finance = own.finance();
        co_return co_await finance.noticePage(std::move(query));
    };
    const QPointer<NoticesScreen> self(this);
    options.rowBuilder = [self](const Json& row, int) -> std::vector<TableCell> {
        // The parsed notice is copied into both row actions, so each acts on the notice of its own
        // row even after the table is redrawn.
        const NoticeItem notice = NoticeItem::fromJson(row);
        TableCell title(notice.title);
        title.strong = true;
        TableCell actions = TableCell::editDelete(
            self, [self, notice] { runDetached(self->edit(notice)); }, [self, notice] { runDetached(self->remove(notice)); });
        // One cell per header, in the same order as options.headers.
        return {noticeDateText(notice.sentOn), title, notice.audience, notice.sentBy, actions};
    };
    auto* list = new RecordList(std::move(options));
    list->setObjectName(QStringLiteral("noticeList"));
    addPageSizes(list);
    listColumn_->addWidget(list);
}

void NoticesScreen::addPageSizes(RecordList* list)
{
    // "Rows per page" beside the list's pager, under the rows: it stays while the pager hides
    // for a page that holds everything, so that a smaller size can still be chosen. A size
    // chosen loads page 1 again at that size.
    auto* footer = new QWidget(list);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the label, box and pager to the right edge.
    footerRow->addStretch();
    QLabel* rowsPerPage = kit::plainLabel(QStringLiteral("Rows per page"), footer);
    kit::setText(rowsPerPage, TextRole::BodySmall, ColorRole::Muted);
    pageSizeBox_ = new QComboBox(footer);
    pageSizeBox_->setAccessibleName(QStringLiteral("Rows per page"));
    rowsPerPage->setBuddy(pageSizeBox_);  // read as its label
    // Each item carries its size as data as well as text; the lookups by findData() and the change
    // handler depend on that number.
    for (const int size : pageSizeChoices(kDefaultPageSizes, nt::kPageSize))
        pageSizeBox_->addItem(QString::number(size), size);
    pageSizeBox_->setCurrentIndex(pageSizeBox_->findData(nt::kPageSize));
    const QPointer<RecordList> shown(list);
    // The activated signal fires only when the user picks an item, not when code sets the index.
    // The rowsShown handler below can therefore update the box without starting another load.
    connect(pageSizeBox_, &QComboBox::activated, list, [this, shown](int index) {
        runDetached(shown->setPageSize(pageSizeBox_->itemData(index).toInt()));
    });
    footerRow->addWidget(rowsPerPage);
    footerRow->addWidget(pageSizeBox_);
    // The list's own pager moves into the row; it shows and hides as the list says.
    footerRow->addWidget(list->pager());
    list->layout()->addWidget(footer);
    // Shown with rows of a list that has any, at the size of the rows on screen.
    footer->hide();
    // The footer is the connection's context, so the handler is dropped when the footer is
    // destroyed.
    connect(list, &RecordList::rowsShown, footer, [this, shown, footer] {
        footer->setVisible(shown->total() > 0);
        // Follows the size the list really uses. A size missing from the items would make
        // findData() give -1 and leave the box blank.
        pageSizeBox_->setCurrentIndex(pageSizeBox_->findData(shown->pageSize()));
    });
}

void NoticesScreen::setClassFlag(bool toClass)
{
    classFlag_ = toClass;
    // The picker is built on the first switch to a class, since it needs the API, and is reused
    // afterwards. Switching back to everyone only hides it: classSection_ stays, so the earlier
    // class is there again on the next switch.
    if (toClass && !classPicker_ && api_) {
        classPicker_ = new ClassSectionPicker(
            *api_, classSection_,
            [this](std::optional<ClassSectionOption> option) {
                // The screen holds the choice and hands it back to the picker, so the body, the
                // check and the picker all show the same class. The pointer is read when a choice
                // is made, by which time it has been assigned.
                classSection_ = std::move(option);
                classPicker_->setValue(classSection_);
            },
            QStringLiteral("Class"), nt::kClassWidth);
        classPicker_->setObjectName(QStringLiteral("classPicker"));
        audienceRow_->addWidget(classPicker_);
    }
    refresh();
}

QCoro::Task<void> NoticesScreen::edit(NoticeItem item)
{
    // Without the API there is nothing to send with, so no dialog is opened.
    if (!api_)
        co_return;
    const AdminApi api = *api_;
    const qint64 id = item.id;
    Json values = Json::object();
    values["title"] = item.title.toStdString();
    values["body"] = item.body.toStdString();
    FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{
            {.key = QStringLiteral("title"), .label = QStringLiteral("Title"), .kind = FieldKind::Text,
             .width = nt::kDialogFieldWidth, .required = true},
            {.key = QStringLiteral("body"), .label = QStringLiteral("Message"), .kind = FieldKind::Multiline,
             .width = nt::kDialogFieldWidth, .required = true},
        };
    };
    // The notice as last read: a text left alone goes back as loaded (null included); the
    // endpoint takes the title and the body alone. The texts go out as edited, blanks included.
    const auto valuesOf = [](const Json& row) {
        // Brings a row from the server into the two values the dialog edits, under the same keys
        // as the fields above.
        return Json{{"title", asText(member(row, "title")).toStdString()},
                    {"body", asText(member(row, "body")).toStdString()}};
    };
    // One shared record goes to both the save and the reread, so the two work from the same
    // last-read notice. It holds the raw row next to the form values made from it.
    const auto read = std::make_shared<ReadRecord>(ReadRecord{item.raw, values});
    FormSave save = [api, id, read](Json edited) -> QCoro::Task<void> {
        AdminApi own = api;
        const qint64 noticeId = id;
        MessageMenuApi messages = own.messageMenu();
        const auto bodyOf = [](const Json& v) {
            return Json{{"title", asText(member(v, "title")).toStdString()}, {"body", asText(member(v, "body")).toStdString()}};
        };
        co_await messages.updateNotice(noticeId, editedBody(*read, edited, bodyOf, EditKeys::Form));
    };
    QPointer<NoticesScreen> alive(this);
    const QString dialogTitle = QStringLiteral("Edit Notice");
    const QString done = QStringLiteral("Notice updated.");
    // The list may have been loaded long ago: a save reads the notice again, by its id wherever
    // it now stands, so that a text left alone goes back as the server holds it now; a notice
    // no longer there is not saved over.
    const RecordList* shown = list_->grid();
    // The list's loader and position are copied when the dialog opens, so the reread starts from
    // the page where the notice was, even if the user moves on. Without a list the loader is empty
    // and the position falls back to page 1 at the default size.
    const RecordList::Loader loader = shown ? shown->loader() : RecordList::Loader{};
    const QString search = shown ? shown->search() : QString();
    const int page = shown ? shown->page() : 1;
    const int pageSize = shown ? shown->pageSize() : nt::kPageSize;
    const std::function<QCoro::Task<std::optional<Json>>()> readNotice =
        [loader, search, page, id, pageSize]() -> QCoro::Task<std::optional<Json>> {
        const std::optional<Json> row = co_await rowById(loader, search, page, id, pageSize);
        // A notice that is not found becomes an exception, not an empty result, so the reread
        // fails with the "record gone" message.
        if (!row)
            throw ApiException(kRecordGone);
        co_return row;
    };
    const FreshValues reread = freshRecord(read, readNotice, valuesOf);
    const bool saved = co_await RecordForm::inDialog(
        this, dialogTitle, values, {.fields = fields, .save = save, .reread = reread, .savedMessage = done});
    // The screen may have been closed while the dialog was open, so its members are touched only
    // if it still exists.
    if (saved && alive)
        runDetached(list_->reload());
}

QCoro::Task<void> NoticesScreen::remove(NoticeItem item)
{
    if (!api_)
        co_return;
    AdminApi api = *api_;
    const qint64 id = item.id;
    // Captures only the API and the id, both by value, so the request does not need the screen.
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi own = api;
        const qint64 noticeId = id;
        MessageMenuApi messages = own.messageMenu();
        co_await messages.deleteNotice(noticeId);
    };
    // The handle is shared, so the reload after a delete can still use it if the screen has gone
    // meanwhile.
    const std::shared_ptr<RecordListHandle> list = list_;
    std::function<QCoro::Task<void>()> reload = [list]() -> QCoro::Task<void> { co_await list->reload(); };
    // The delete is handed over as a step to run after the question, not started here. The title
    // names the notice in that question, and the list with the id identifies its row.
    co_await deleteAfterAsking(this, {.record = item.title,
                                      .send = std::move(action),
                                      .done = QStringLiteral("Notice deleted."),
                                      .reload = std::move(reload),
                                      .listed = {list, id}});
}

void NoticesScreen::refresh()
{
    // No message for a key becomes an empty optional, which clears the error an earlier check left
    // on that field.
    const auto errorOf = [this](const QString& key) -> std::optional<QString> {
        const QString message = fieldErrorFor(errors_, key);
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    };
    titleField_->setErrorText(errorOf(QStringLiteral("title")));
    messageField_->setErrorText(errorOf(QStringLiteral("body")));
    // Gets the whole list of errors and finds its own by the key it was made with.
    classError_->setErrors(errors_);
    sendTo_->setValue(classFlag_ ? 1 : 0);
    // There is no picker until a class audience was first chosen, so the test is needed when the
    // constructor calls this.
    if (classPicker_)
        classPicker_->setVisible(classFlag_);
}

}  // namespace zorvane
