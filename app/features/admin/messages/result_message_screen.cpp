/*
 * Builds a two-card page: the first gathers criteria, the second lists the viewed rows with tick
 * boxes and sends the ticked ones. Pressing View copies the criteria into the shared asked_, which
 * the list's loader reads to fetch and reshape the reply. When the rows arrive, the rowsShown
 * handler copies asked_ into viewed_, sets the table headers and reveals the sending controls. A
 * send then builds its body from the ticks, viewed_ and the form fields. The callbacks therefore
 * depend on the order view, load, rowsShown, send.
 */
#include "features/admin/messages/result_message_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kResultGap = 10;
constexpr int kRemarkWidth = 360;

const QString kResultHint = QStringLiteral("Choose the criteria and press View.");
const QString kNoResult = QStringLiteral("No Result found.");

// A list member of the result reply: absent or null counts as empty; anything else that is
// not a list fails the view.
const Json& resultList(const Json& reply, const char* key)
{
    // Static because the function returns a reference: an empty array local to the call would be
    // gone before the caller's loop could read it.
    static const Json empty = Json::array();
    const Json& value = member(reply, key);
    if (value.is_null())
        return empty;
    // Throwing here ends the load instead of showing a malformed reply as an empty table.
    if (!value.is_array())
        throw TypeError(std::string("result table: \"") + key + "\" is not a list");
    return value;
}

// The result table as list rows: each row's cells under "cells" (a short row filled to every
// column), with the table's columns under "columns".
JsonRows resultRows(const Json& reply)
{
    // The titles are copied into each row because the list hands on rows alone; the rowsShown
    // handler reads them back from the first one.
    Json columns = Json::array();
    for (const Json& title : resultList(reply, "columns"))
        columns.push_back(asText(title).toStdString());
    JsonRows rows;
    for (const Json& row : resultList(reply, "rows")) {
        if (!row.is_array())
            throw TypeError("result table: a row is not a list");
        Json cells = Json::array();
        // Cells become text here, so the row builder and resultRegNo deal with strings whatever
        // type the reply used.
        for (const Json& cell : row)
            cells.push_back(asText(cell).toStdString());
        // With four columns, a row of two cells gains two empty ones. A row longer than the
        // columns keeps its extra cells, as nothing is cut.
        while (cells.size() < columns.size())
            cells.push_back("");
        rows.push_back(Json{{"cells", cells}, {"columns", columns}});
    }
    return rows;
}

// The registration number of a result row: its first cell.
QString resultRegNo(const Json& row)
{
    // A row without a cell list, or with an empty one, gives an empty string rather than reading
    // the front of an empty array.
    const Json& cells = member(row, "cells");
    return cells.is_array() && !cells.empty() ? asText(cells.front()) : QString();
}

}  // namespace

SendResultScreen::SendResultScreen(QWidget* parent) : QWidget(parent)
{
    // Build order matters: view_ must exist before the list options take it, and list_ and send_
    // must exist before wireSending() connects them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Sent Result"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    // The picker needs the shell's API and campuses: it joins once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    position_ = new QCheckBox(QStringLiteral("Include and Send Position"));
    grid->addWidget(position_, FormSpan::Normal);
    view_ = new SearchButton(QStringLiteral("View"), [this] { view(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, view_));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    RecordList::Options options;
    options.searchable = false;
    options.paged = false;
    // Until View is pressed the list says what to choose.
    options.waitText = kResultHint;
    options.emptyText = kNoResult;
    options.ticks = true;
    options.searchButton = view_;
    // Zero gives the same sentence as the empty list, so the two texts agree; 12 rows read "12
    // results."
    options.foundText = [](std::int64_t count) {
        return count == 0 ? kNoResult : QString::number(count) + QStringLiteral(" results.");
    };
    // One table cell per entry of "cells". No headers are set in these options, since the titles
    // are known only once a reply has come.
    options.rowBuilder = [](const Json& row, int) {
        std::vector<TableCell> cells;
        for (const Json& cell : member(row, "cells"))
            cells.push_back(asText(cell));
        return cells;
    };
    // The loader captures these two copies and not the screen, so a load still running does not
    // reach into the screen's members.
    const PageApi api = api_;
    const std::shared_ptr<Viewed> asked = asked_;
    options.loader = RecordList::wholeList([api, asked]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        // Copied before the first co_await: a View pressed while this request runs overwrites
        // *asked, and this request must keep its own values. The local copies also live in the
        // coroutine's frame, whereas captures belong to the lambda object.
        const Viewed viewing = *asked;
        co_return resultRows(co_await local.messageMenu().resultTable(viewing.campusId, viewing.classId, viewing.examHeldId,
                                                                      viewing.sectionId, viewing.position));
    });
    list_ = new RecordList(std::move(options));
    list_->setObjectName(QStringLiteral("resultList"));
    bodyColumn->addWidget(list_);
    extras_ = new QWidget;
    auto* extrasColumn = new QVBoxLayout(extras_);
    extrasColumn->setContentsMargins(0, 0, 0, 0);
    extrasColumn->setSpacing(0);
    extrasColumn->addSpacing(kResultGap);
    remark_ = new AppTextField(QStringLiteral("Remark"));
    remark_->setMaximumWidth(kRemarkWidth);
    extrasColumn->addWidget(remark_);
    save_ = new QCheckBox(QStringLiteral("Save Mesage"));
    extrasColumn->addWidget(save_);
    bodyColumn->addWidget(extras_);
    send_ = new SpinnerButton(QStringLiteral("Send Result"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Send Result"), body, send_));
    // Both stay hidden until rowsShown reports at least one row, so there is no Send button beside
    // an empty list.
    send_->hide();
    extras_->hide();
    wireSending();
}

void SendResultScreen::wireSending()
{
    // The callbacks are handed to the sender, so they test this pointer, which turns null when the
    // screen is destroyed, before touching any member.
    const QPointer<SendResultScreen> self(this);
    MessageSendOptions sending;
    sending.body = [self] { return self ? self->body() : Json::object(); };
    // Fails when nothing is ticked, and also when no rows have been shown yet, because viewed_ is
    // then unset and the body would have no real campus or exam held.
    sending.check = [self]() -> FieldErrors {
        if (!self || self->list_->tickedRows().isEmpty() || !self->viewed_)
            return {{QStringLiteral("regNos"), QStringLiteral("Please select at least one student before continue")}};
        return {};
    };
    sending.send = [](AdminApi api, Json body) -> QCoro::Task<QString> {
        co_return co_await api.messageMenu().sendResult(body);
    };
    // The school writes the result messages itself: the check counts today's.
    sending.typedMessage = false;
    sending_ = messageSender(this, api_, send_, std::move(sending));
    // Rows just viewed hold nothing to send yet; a send names what they were viewed for.
    connect(list_, &RecordList::rowsShown, this, [this] {
        // From here on a send uses this copy. If rows were viewed for exam held 5 and the
        // drop-down then moves to 6 without a new View, the body still carries 5.
        viewed_ = *asked_;
        const std::optional<JsonRows> rows = list_->rows();
        const bool any = rows && !rows->empty();
        // The school names the columns of each answer's rows.
        QStringList headers;
        // Reading the front row needs at least one row. With none, headers stays empty, so titles
        // left from an earlier view are cleared below.
        if (any)
            for (const Json& title : member(rows->front(), "columns"))
                headers.append(asText(title));
        // A new set of columns only: setting them builds the table again.
        if (headers != list_->table()->headers())
            list_->table()->setHeaders(headers);
        send_->setVisible(any);
        extras_->setVisible(any);
        sending_->startAgain();
    });
}

GridTable* SendResultScreen::table() const { return list_->table(); }

void SendResultScreen::start()
{
    // The picker is given criteria_ and a callback that does nothing: a changed drop-down loads no
    // rows by itself, and view() reads criteria_ when the button is pressed.
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showExam = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
}

Json SendResultScreen::body() const
{
    // Registration numbers follow the order in which the list returns its ticked rows.
    Json regNos = Json::array();
    for (const Json& row : list_->ticked())
        regNos.push_back(resultRegNo(row).toStdString());
    // The zeros stand in only while viewed_ is unset, a state the check in wireSending() refuses.
    // The remark is trimmed, so one made of spaces goes out as an empty string.
    return Json{{"campusId", viewed_ ? viewed_->campusId : 0},
                {"examHeldId", viewed_ ? viewed_->examHeldId : 0},
                {"regNos", regNos},
                {"remarks", remark_->text().trimmed().toStdString()},
                {"showPosition", position_->isChecked()},
                {"save", save_->isChecked()}};
}

void SendResultScreen::view()
{
    // Without the API there is nothing to load from, so the press is ignored.
    if (!api_)
        return;
    // All four must be set before the assignment below dereferences them. A failed check returns
    // early and leaves asked_, the shown rows and their Send button as they were.
    if (!criteria_.campusId || !criteria_.classId || !criteria_.sectionId || !criteria_.examHeldId) {
        showSnack(this, QStringLiteral("Please select campus, class, section and exam before continue"), true);
        return;
    }
    *asked_ = Viewed{*criteria_.campusId, *criteria_.classId, *criteria_.sectionId, *criteria_.examHeldId,
                     position_->isChecked()};
    // Hidden before the reload begins, so the old rows cannot be sent while new ones are on their
    // way; the rowsShown handler shows both again if there are rows.
    send_->hide();
    extras_->hide();
    runDetached(list_->startOver());
}

}  // namespace zorvane
