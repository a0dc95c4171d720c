/*
 * Collects complaints one student at a time in entries_ and has a RecordEditor send them as one
 * body. add() looks the student up and prepends an entry, and whatever changes the list ends in
 * showList(), which redraws the whole table from entries_. On Send the editor takes its input from
 * body() and later hands the sent body back to sentAway(), so the list may change while a request
 * runs. Code that can resume after the screen is gone holds a QPointer to it and tests it first.
 */
#include "features/admin/messages/send_complaints_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kComplaintListMessageWidth = 300;  // longer messages wrap in the list

QString complaintText(const Json& row, const char* key) { return asText(member(row, key)); }

}  // namespace

SendComplaintsScreen::SendComplaintsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Send Complaints"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    regNo_ = new AppTextField(QStringLiteral("RegNo"));
    message_ = new AppTextField(QStringLiteral("Message"));
    // Each field fills its share of the row, so no gap opens between them.
    grid->addWidget(regNo_, FormSpan::Normal);
    grid->addWidget(message_, FormSpan::Normal);
    add_ = new SpinnerButton(QStringLiteral("Add"), QStringLiteral("add"), [this] { runDetached(add()); });
    page->addChild(new SectionCard(QStringLiteral("Add Student"), form, add_));

    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Reg No"), QStringLiteral("Name"), QStringLiteral("Class"),
                            QStringLiteral("Campus"), QStringLiteral("Message"), QStringLiteral("Action")},
                           QStringLiteral("No student added yet."));
    table_->setWrapWidth(5, kComplaintListMessageWidth);
    // sending_ is not set yet here; the callback reads it when pressed, by which time the
    // constructor has finished.
    send_ = new SpinnerButton(QStringLiteral("Sent Message"), QStringLiteral("send_outlined"), [this] { sending_->press(); });
    page->addChild(new SectionCard(QStringLiteral("Complain Send List"), table_, send_));

    const QPointer<SendComplaintsScreen> self(this);
    RecordEditorOptions options;
    options.body = [self] { return self ? self->body() : Json::object(); };
    options.check = [self]() -> FieldErrors {
        if (self && self->entries_.isEmpty())
            return {{QStringLiteral("items"), QStringLiteral("No data found")}};
        return {};
    };
    // Sends the items of the body it was given, not entries_, so an entry added meanwhile is not
    // part of the request. The API is copied into the coroutine, which then needs nothing of the
    // screen once the wait begins.
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi shellApi = self ? self->api_ : PageApi();
        if (!shellApi)
            throw SaveCancelled();
        AdminApi local = *shellApi;
        const QString answer = co_await local.messageMenu().sendComplaints(member(body, "items"));
        co_return answer.isEmpty() ? kMessagesSent : answer;
    };
    options.reloadAfterSave = false;
    // The entries sent leave the list: one added while the send ran is still to be sent.
    options.sentAway = [self](const Json& sent) {
        if (self)
            self->sentAway(sent);
    };
    // The school writes the complaint messages itself: today's sent messages show nothing of
    // what was sent, and the check of a send whose answer was lost cannot tell.
    options.readBack = sentMessagesReadBack(api_, false);
    sending_ = new RecordEditor(this, nullptr, nullptr, std::move(options));
    sending_->setSaveButton(send_, false);
    showList();
}

// Just the number and the complaint travel; name, class and campus stay in the row for the table.
// An empty list gives an empty "items" array.
Json SendComplaintsScreen::body() const
{
    Json items = Json::array();
    for (const Entry& entry : entries_)
        items.push_back(Json{{"regNo", complaintText(entry.row, "regNo").toStdString()},
                             {"message", complaintText(entry.row, "message").toStdString()}});
    return Json{{"items", items}};
}

void SendComplaintsScreen::sentAway(const Json& sent)
{
    // An entry is its student and complaint: the list holds each student once.
    const Json& items = member(sent, "items");
    // Matches by content, not by key: with A1 "late" and B2 "noisy" sent and C3 added during the
    // send, C3 equals no sent item and stays.
    entries_.removeIf([&items](const Entry& entry) {
        // Must have the same keys and texts as the items of body(): a key added there alone would
        // make the comparison fail for the whole list, and sent entries would stay to be sent
        // again.
        const Json item{{"regNo", complaintText(entry.row, "regNo").toStdString()},
                        {"message", complaintText(entry.row, "message").toStdString()}};
        return std::find(items.begin(), items.end(), item) != items.end();
    });
    showList();
}

JsonRows SendComplaintsScreen::sendList() const
{
    JsonRows rows;
    for (const Entry& entry : entries_)
        rows.push_back(entry.row);
    return rows;
}

void SendComplaintsScreen::showList()
{
    std::vector<GridTable::Row> rows;
    const int count = int(entries_.size());
    for (int i = 0; i < count; ++i) {
        const Entry& entry = entries_.at(i);
        // Remove captures the key, not the position, because a new entry at the front shifts the
        // positions.
        const quint64 key = entry.key;
        CellAction removeAction{.icon = QStringLiteral("remove_circle_outline"),
                                .tooltip = QStringLiteral("Remove"),
                                .onTriggered = [this, key] { removeEntry(key); },
                                .color = ColorRole::Error};
        // Numbered from the bottom: of three entries the newest, on top, shows 3 and the oldest 1,
        // so a number stays with its entry when another is added.
        rows.push_back({QString::number(count - i), complaintText(entry.row, "regNo"), complaintText(entry.row, "name"),
                        complaintText(entry.row, "className"), complaintText(entry.row, "campus"),
                        complaintText(entry.row, "message"), TableCell::actionsOf({removeAction})});
    }
    table_->setRows(std::move(rows));
}

// A key no longer in the list removes nothing. Keys are unique, so the search stops at the first
// match.
void SendComplaintsScreen::removeEntry(quint64 key)
{
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).key == key) {
            entries_.removeAt(i);
            break;
        }
    showList();
}

QCoro::Task<void> SendComplaintsScreen::add()
{
    const QString regNo = regNo_->text().trimmed();
    const QString complaint = message_->text().trimmed();
    if (regNo.isEmpty() || complaint.isEmpty())
        co_return;
    for (const Entry& entry : entries_)
        if (complaintText(entry.row, "regNo") == regNo) {
            showSnack(this, QStringLiteral("This student is alread added."), true);
            co_return;
        }
    PageApi shellApi = api_;
    if (!shellApi)
        co_return;
    const QPointer<SendComplaintsScreen> self(this);
    Json answer;
    // The catch blocks just note the text; showing it needs the screen, which is checked after
    // them.
    QString failure;
    try {
        MessageMenuApi messages = shellApi->messageMenu();
        answer = co_await messages.complaintStudentByRegNo(regNo);
    } catch (const ApiException& e) {
        failure = e.message().isEmpty() ? QStringLiteral("Student not found.") : e.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("Student not found.");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showSnack(this, failure, true);
        co_return;
    }
    // Setting a key on a JSON array or string throws, so any other answer than an object starts
    // from an empty row.
    Json row = answer.is_object() ? answer : Json::object();
    row["regNo"] = complaintText(answer, "regNo").toStdString();
    row["message"] = complaint.toStdString();
    entries_.prepend(Entry{nextKey_++, std::move(row)});
    // The complaint stays in its field, ready for the next student.
    regNo_->setText(QString());
    showList();
}

}  // namespace zorvane
