/*
 * Finds students by mobile number, registration number or class, collects them in a list and sends
 * one message to all of them. The found list is a RecordList that loads from a snapshot of the
 * search fields, while the collected students live in sendList_ and are drawn into a plain table.
 * Add copies a row from the first to the second, so a new search leaves the collected students
 * alone. The sender's callbacks read sendList_ and the message fields, and drop the sent students
 * afterwards. Code that changes sendList_ must call showSendList() to redraw the table.
 */
#include "features/admin/messages/send_by_student_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kByStudentGap = 10;

// The text that identifies a student on this page: duplicates, the numbers sent and the removal
// after a send are all matched by it.
QString byStudentRegNo(const Json& row) { return asText(member(row, "registrationNo")); }

}  // namespace

SendByStudentScreen::SendByStudentScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Send Message by Student Name"));
    column->addWidget(page);

    // The cards are built in this order because makeFoundList() uses search_, made by
    // searchCard(), and messageSender() below needs send_, made by sendCard().
    page->addChild(searchCard());
    found_ = makeFoundList();
    found_->setObjectName(QStringLiteral("foundList"));
    page->addChild(new SectionCard(QStringLiteral("Students"), found_));
    page->addChild(sendCard());

    sending_ = messageSender(this, api_, send_, sendOptions());

    // Applies the starting mode by hand, since checking the class button in searchCard() happens
    // before its signal is connected. It also needs the fields that searchCard() creates.
    setMode(mode_);
    showSendList();
}

QWidget* SendByStudentScreen::searchCard()
{
    auto* searchBody = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchBody);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(0);
    auto* modes = new QWidget;
    auto* modeGrid = new FormGrid(modes);
    modeGrid->setMinCellWidth(200);
    byMobile_ = new QRadioButton(QStringLiteral("Search by Mobile No"));
    byRegNo_ = new QRadioButton(QStringLiteral("Search by Registration No"));
    byClass_ = new QRadioButton(QStringLiteral("Search by classes"));
    // Checked before the connections below on purpose of order: setMode() uses mobile_, regNo_ and
    // pickerBox_, which do not exist yet at this point.
    byClass_->setChecked(true);
    auto* group = new QButtonGroup(this);
    const std::pair<QRadioButton*, QString> choices[] = {
        {byMobile_, QStringLiteral("mobile")}, {byRegNo_, QStringLiteral("regno")}, {byClass_, QStringLiteral("class")}};
    for (const auto& [button, mode] : choices) {
        // A button group is exclusive by default, so choosing one mode unchecks the other two.
        group->addButton(button);
        modeGrid->addWidget(button, FormSpan::Normal);
        // A switch fires toggled twice, off for the old button and on for the new one; testing
        // `on` lets only the new one set the mode. The key is captured as a copy because the array
        // of choices ends with this function.
        connect(button, &QRadioButton::toggled, this, [this, mode = mode](bool on) {
            if (on)
                setMode(mode);
        });
    }
    searchColumn->addWidget(modes);
    searchColumn->addSpacing(kByStudentGap);
    mobile_ = new AppTextField(QStringLiteral("Mobile No"));
    mobile_->setKeyboardKind(KeyboardKind::Phone);
    regNo_ = new AppTextField(QStringLiteral("Registration No"));
    searchColumn->addWidget(mobile_, 0, Qt::AlignLeft);
    searchColumn->addWidget(regNo_, 0, Qt::AlignLeft);
    // The picker needs the shell's API and campuses: it joins once the screen is shown.
    pickerBox_ = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox_);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    searchColumn->addWidget(pickerBox_);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    return new SectionCard(QStringLiteral("Search and Select Student"), searchBody, search_);
}

RecordList* SendByStudentScreen::makeFoundList()
{
    RecordList::Options options;
    // The row builder below must return its cells in this same order, with the Add button first.
    options.headers = {QStringLiteral("Action"), QStringLiteral("Reg No"), QStringLiteral("Name"), QStringLiteral("Mobile")};
    options.searchable = false;
    options.searchButton = search_;
    options.paged = false;
    // Before a search and after one that found nobody, the list says how to find students.
    options.waitText = QStringLiteral("Search to find students.");
    options.emptyText = *options.waitText;
    options.foundText = [](std::int64_t count) { return QString::number(count) + QStringLiteral(" students found."); };
    const PageApi api = api_;
    const std::shared_ptr<Asked> asked = asked_;
    // The text and the two numbers the list passes are ignored, as searching and paging are off;
    // the query comes from asked_ alone.
    options.loader = [api, asked](QString, int, int) -> QCoro::Task<Json> {
        AdminApi local = apiIn(api);
        // Taken before the wait, so a later search that overwrites *asked does not alter the
        // request already under way.
        const Asked search = *asked;
        co_return co_await local.messageMenu().messageStudents(search.campusId, search.classId, search.mobile, search.regNo);
    };
    const QPointer<SendByStudentScreen> screen(this);
    options.rowBuilder = [screen](const Json& row, int) -> std::vector<TableCell> {
        // The action keeps its own copy of the row, because the reference is only given for the
        // length of this call while the button can be pressed much later.
        CellAction addAction{.icon = QStringLiteral("add_circle_outline"),
                             .tooltip = QStringLiteral("Add"),
                             .onTriggered =
                                 [screen, row] {
                                     if (screen)
                                         screen->add(row);
                                 },
                             .color = ColorRole::Primary};
        return {TableCell::actionsOf({addAction}), byStudentRegNo(row), asText(member(row, "studentName")),
                asText(member(row, "mobileno"))};
    };
    return new RecordList(std::move(options));
}

QWidget* SendByStudentScreen::sendCard()
{
    auto* sendBody = new QWidget;
    auto* sendColumn = new QVBoxLayout(sendBody);
    sendColumn->setContentsMargins(0, 0, 0, 0);
    sendColumn->setSpacing(0);
    // showSendList() fills these columns in the same order; here the action comes last, unlike in
    // the found list.
    sendTable_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Mobile"), QStringLiteral("Action")},
                               QStringLiteral("No student added yet."));
    sendColumn->addWidget(sendTable_);
    sendColumn->addSpacing(kByStudentGap);
    message_ = messageBox(QStringLiteral("Message *"));
    sendColumn->addWidget(messageBoxHolder(message_));
    rtl_ = new QCheckBox(QStringLiteral("Is RTL Message"));
    sendColumn->addWidget(rtl_);
    send_ = new SpinnerButton(QStringLiteral("Send Message"), QStringLiteral("send_outlined"));
    return new SectionCard(QStringLiteral("Send Message"), sendBody, send_);
}

// Gathers the callbacks for one send: the check, the body, the request and the clearing up. They
// hold a guarded pointer instead of the screen itself, and those that use it test it first, so a
// send that outlasts the screen touches no dead members.
MessageSendOptions SendByStudentScreen::sendOptions()
{
    const QPointer<SendByStudentScreen> self(this);
    MessageSendOptions sending;
    sending.body = [self] {
        if (!self)
            return Json::object();
        // Newest first, as sendList_ is: adding 101 and then 102 gives ["102", "101"].
        Json regNos = Json::array();
        for (const Json& row : self->sendList_)
            regNos.push_back(byStudentRegNo(row).toStdString());
        // The message goes out as typed, with its spaces and line breaks; the check below trims a
        // copy only to find out whether there is any text.
        return Json{{"regNos", regNos}, {"message", self->message_->text().toStdString()}, {"isRtl", self->rtl_->isChecked()}};
    };
    // Reports one problem at a time, the missing message before the empty list. With both wrong,
    // the student error appears only once a message has been typed.
    sending.check = [self]() -> FieldErrors {
        if (!self || self->message_->text().trimmed().isEmpty())
            return {{QStringLiteral("message"), kTypeMessageFirst}};
        if (self->sendList_.empty())
            return {{QStringLiteral("regNos"), QStringLiteral("Please select at least one student before continue")}};
        return {};
    };
    sending.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        // Only the message error is placed on its field here. With no such error the text is reset
        // to none, which clears a mark left by an earlier attempt.
        const QString text = fieldErrorFor(errors, QStringLiteral("message"));
        self->message_->setErrorText(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    };
    sending.send = [](AdminApi api, Json body) -> QCoro::Task<QString> {
        // Works from the body alone and not from the screen, so edits made after the body was
        // built do not change what this request sends.
        QStringList regNos;
        for (const Json& regNo : member(body, "regNos"))
            regNos.append(asText(regNo));
        const QString message = asText(member(body, "message"));
        // The type is tested before get<bool>(), which throws on other types; a body without the
        // flag, such as the empty object, counts as false.
        const bool isRtl = member(body, "isRtl").is_boolean() && member(body, "isRtl").get<bool>();
        co_return co_await api.messageMenu().sendByStudent(regNos, message, isRtl);
    };
    // Only the students sent leave the list: one added while the send ran is still to message.
    sending.sentAway = [self](const Json& sent) {
        if (!self)
            return;
        QStringList regNos;
        for (const Json& regNo : member(sent, "regNos"))
            regNos.append(asText(regNo));
        // Matched by registration number and not by position, because additions at the front shift
        // the positions. If 102 and 101 were sent and 103 was added meanwhile, the list goes from
        // 103, 102, 101 to just 103.
        std::erase_if(self->sendList_, [&regNos](const Json& row) { return regNos.contains(byStudentRegNo(row)); });
        self->showSendList();
    };
    return sending;
}

GridTable* SendByStudentScreen::foundTable() const { return found_->table(); }

// Any key other than "mobile" and "regno" gives the class button.
QRadioButton* SendByStudentScreen::modeButton(const QString& mode) const
{
    if (mode == QLatin1String("mobile"))
        return byMobile_;
    if (mode == QLatin1String("regno"))
        return byRegNo_;
    return byClass_;
}

void SendByStudentScreen::start()
{
    // Only the class is switched on here, as the search uses no more than the campus and class
    // from criteria_.
    CriteriaPicker::Options options;
    options.showClass = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
}

// Shows the input that belongs to the mode and hides the other two. Text typed in a hidden field
// stays there, and search() leaves it out by looking at mode_.
void SendByStudentScreen::setMode(const QString& mode)
{
    mode_ = mode;
    mobile_->setVisible(mode == QLatin1String("mobile"));
    regNo_->setVisible(mode == QLatin1String("regno"));
    pickerBox_->setVisible(mode == QLatin1String("class"));
}

// Rebuilds the whole table from sendList_. It has to run after each insertion or removal, because
// every Remove button holds the index its row had when drawn: once row 1 of three is gone, the
// former row 2 must answer to 1.
void SendByStudentScreen::showSendList()
{
    std::vector<GridTable::Row> rows;
    for (std::size_t i = 0; i < sendList_.size(); ++i) {
        const Json& row = sendList_[i];
        CellAction removeAction{.icon = QStringLiteral("remove_circle_outline"),
                                .tooltip = QStringLiteral("Remove"),
                                .onTriggered = [this, i] { removeAt(int(i)); },
                                .color = ColorRole::Error};
        rows.push_back({byStudentRegNo(row), asText(member(row, "studentName")), asText(member(row, "mobileno")),
                        TableCell::actionsOf({removeAction})});
    }
    sendTable_->setRows(std::move(rows));
}

// Puts a found student on the send list unless the same registration number is there already; a
// differing name or mobile does not make it another student. A duplicate leaves the list unchanged
// and shows a notice.
void SendByStudentScreen::add(const Json& row)
{
    const QString regNo = byStudentRegNo(row);
    for (const Json& listed : sendList_)
        if (byStudentRegNo(listed) == regNo) {
            showSnack(this, QStringLiteral("this student is alread added."), true);
            return;
        }
    // Inserted at the front, so the student just added appears at the top of the table.
    sendList_.insert(sendList_.begin(), row);
    showSendList();
}

void SendByStudentScreen::removeAt(int index)
{
    // An index outside the list is ignored, since erasing at or past the end of a vector is
    // undefined. The sign is tested before the conversion to an unsigned type.
    if (index < 0 || std::size_t(index) >= sendList_.size())
        return;
    sendList_.erase(sendList_.begin() + index);
    showSendList();
}

void SendByStudentScreen::search()
{
    // Until the API is there a press does nothing, and the found list keeps its waiting text.
    if (!api_)
        return;
    *asked_ = Asked{criteria_.campusId.value_or(0), mode_ == QLatin1String("class") ? criteria_.classId.value_or(0) : 0,
                    mode_ == QLatin1String("mobile") ? mobile_->text().trimmed() : QString(),
                    mode_ == QLatin1String("regno") ? regNo_->text().trimmed() : QString()};
    // Starts the load only after asked_ is filled, because the loader reads it. The campus goes
    // along in all modes, the rest by mode: campus 3 and class 7 give 3, 7 and two empty texts in
    // class mode, but 3, 0 and the typed number in mobile mode. A campus or class not chosen is
    // sent as 0.
    runDetached(found_->startOver());
}

}  // namespace zorvane
