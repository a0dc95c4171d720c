/*
 * Lists the sent messages a page at a time, with two optional dates that narrow each load. The
 * constructor lays out the date boxes, Search and an empty holder; start() builds the RecordList
 * and puts it there. The shared handle controller_, made first, links them: Search goes through it
 * to the list, and the loader reads fromDate_ and toDate_ when it runs.
 */
#include "features/admin/messages/sent_history_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"

#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kHistoryDateWidth = 200;
constexpr int kHistoryMessageWidth = 420;  // longer messages wrap in the list

// A default QDate is not valid and becomes none, so a date that was not chosen is passed on as
// none.
std::optional<QString> historyDay(QDate date)
{
    return date.isValid() ? std::optional<QString>(ymd(date)) : std::nullopt;
}

}  // namespace

SentHistoryScreen::SentHistoryScreen(QWidget* parent)
    : QWidget(parent), controller_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Sent Messages"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    from_ = new DateBox(QStringLiteral("From Date"), kHistoryDateWidth);
    to_ = new DateBox(QStringLiteral("To Date"), kHistoryDateWidth);
    connect(from_, &DateBox::changed, this, [this](QDate value) {
        fromDate_ = value;
        from_->setValue(value);
    });
    connect(to_, &DateBox::changed, this, [this](QDate value) {
        toDate_ = value;
        to_->setValue(value);
    });
    grid->addWidget(from_, FormSpan::Normal);
    grid->addWidget(to_, FormSpan::Normal);
    // Loads the page the list shows again, now with the dates chosen: not page 1.
    search_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(controller_->search()); });
    page->addChild(new SectionCard(QStringLiteral("Sent Messages"), form, search_));

    // The list needs the shell's API for its first load: it joins once the screen is shown.
    auto* listBox = new QWidget;
    listHolder_ = new QVBoxLayout(listBox);
    listHolder_->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Message List"), listBox));
}

// Must run once: a second call would put a second list under the first, with both on the same
// handle.
void SentHistoryScreen::start()
{
    RecordList::Options options;
    options.controller = controller_;
    const QPointer<SentHistoryScreen> self(this);
    // API, dates and service are copied into the coroutine before the wait and nothing of the
    // screen is read after it, so one check of self is enough.
    options.loader = [self](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        if (!self || !self->api_)
            throw ClientError("the screen is not inside a shell");
        AdminApi api = *self->api_;
        const std::optional<QString> from = historyDay(self->fromDate_);
        const std::optional<QString> to = historyDay(self->toDate_);
        MessageMenuApi messages = api.messageMenu();
        // The two dates are not neighbours in this call: the first comes before the page, the last
        // after the search text.
        Json answer = co_await messages.messageHistory(from, page, pageSize, search, to);
        co_return answer;
    };
    options.headers = {QStringLiteral("Date"), QStringLiteral("Reg No"), QStringLiteral("Student"), QStringLiteral("Message")};
    options.rowBuilder = [](const Json& row, int) -> std::vector<TableCell> {
        return {dateText(member(row, "date")), asText(member(row, "registrationNo")), asText(member(row, "studentName")),
                asText(member(row, "message"))};
    };
    options.searchHint = QStringLiteral("Search reg no, name or text");
    options.emptyText = QStringLiteral("No record found.");
    list_ = new RecordList(std::move(options));
    // Columns count from 0, so 3 is Message.
    list_->table()->setWrapWidth(3, kHistoryMessageWidth);
    // The list was made without a parent; the layout gives it to the box that holds the layout,
    // which then owns it.
    listHolder_->addWidget(list_);
}

}  // namespace zorvane
