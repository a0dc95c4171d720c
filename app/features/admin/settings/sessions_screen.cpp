/*
 * Puts a form for a new session above the list of existing ones and lets a tick in the list choose
 * the current one. The constructor builds the form and an empty holder; start() later fills the
 * holder with the list. Both are given the same list_ handle, through which rows() and
 * makeCurrent() also reach the list. Requests capture the connection and not the screen, so they
 * do not depend on it staying open.
 */
#include "features/admin/settings/sessions_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kSessionDateWidth = 220;
constexpr double kSessionCheckWidth = 260;

const QString kSessionSaved = QStringLiteral("Information added to database successfully.");
const QString kFromKey = QStringLiteral("fromDate");
const QString kToKey = QStringLiteral("toDate");
const QString kCurrentKey = QStringLiteral("current");

}  // namespace

QString sessionDateText(const Json& value)
{
    // A missing or impossible date gives "", so the cell stays blank; 5 July 2023 gives
    // "05-07-2023".
    const std::optional<QDate> date = writtenDay(value);
    if (!date || !date->isValid())
        return {};
    const QDate day = *date;
    return two(day.day()) + u'-' + two(day.month()) + u'-' + QString::number(day.year());
}

SessionsScreen::SessionsScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add Academic Session"));
    column->addWidget(page);

    RecordFormOptions options;
    options.fields = [](const Json&) {
        return QList<FieldSpec>{
            {.key = kFromKey, .label = QStringLiteral("From Date"), .kind = FieldKind::Date, .width = kSessionDateWidth},
            {.key = kToKey, .label = QStringLiteral("To Date"), .kind = FieldKind::Date, .width = kSessionDateWidth},
            {.key = kCurrentKey, .label = QStringLiteral("Mark As Current Session"), .kind = FieldKind::Check,
             .width = kSessionCheckWidth},
        };
    };
    // These keys must match kFromKey, kToKey and kCurrentKey, under which the fields hold their
    // values, and the ones the save below reads.
    options.emptyValues = [] { return Json{{"fromDate", nullptr}, {"toDate", nullptr}, {"current", false}}; };
    const PageApi api = api_;
    options.save = [api](Json values) -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        const QString from = asText(member(values, "fromDate"));
        const QString to = asText(member(values, "toDate"));
        // Only a JSON true marks the session as current; null or the text "true" counts as false.
        const bool current = member(values, "current") == Json(true);
        co_await local.settings().addSession(current, from, to);
    };
    options.savedMessage = kSessionSaved;
    // The list is made once the screen stands in the shell, since it loads at once.
    const FormOverList made = RecordForm::overList(page, std::move(options), QStringLiteral("New Academic Session"),
                                                   QStringLiteral("Save"),
                                                   QStringLiteral("Change Financial Year"), list_);
    form_ = made.form;
    made.save->setObjectName(QStringLiteral("save"));
    listHolder_ = made.listHolder;
}

void SessionsScreen::start()
{
    // The five headers must stay in the order of the cells rowOf() returns.
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("S.No"), QStringLiteral("Id"), QStringLiteral("Start"), QStringLiteral("End"),
                       QStringLiteral("Current")};
    const PageApi api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.settings().sessions();
    });
    const QPointer<SessionsScreen> self(this);
    // The list may ask for a row while the screen is being torn down; it then gets no cells.
    options.rowBuilder = [self](const Json& row, int index) {
        return self ? self->rowOf(row, index) : std::vector<TableCell>{};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("sessionList"));
}

bool SessionsScreen::isBusy() const
{
    return form_->isBusy();
}

std::optional<JsonRows> SessionsScreen::rows() const
{
    // Gives nullopt both before start() has made the list and while the list itself has no rows to
    // report.
    const RecordList* shown = list();
    return shown ? shown->rows() : std::nullopt;
}

std::vector<TableCell> SessionsScreen::rowOf(const Json& row, int index)
{
    const bool current = member(row, "isCurrent") == Json(true);
    // The tick shows what the server says: a press asks, and only a reload ticks it.
    const QPointer<SessionsScreen> self(this);
    // The new tick state is ignored, and the row is copied into the callback because the press
    // comes long after this call. The Id column below shows financialYearId, whereas makeCurrent()
    // acts on the row's "id"; the two are separate keys.
    TableCell box = TableCell::tick(current, QStringLiteral("Current"), [self, row](bool) {
        if (self)
            runDetached(self->makeCurrent(row));
    });
    return {QString::number(index + 1), asText(member(row, "financialYearId")), sessionDateText(member(row, "fromDate")),
            sessionDateText(member(row, "toDate")), box};
}

// Takes the row by value, since the coroutine waits for the dialog and the list may have replaced
// its rows by then.
QCoro::Task<void> SessionsScreen::makeCurrent(Json row)
{
    const qint64 id = asInt(member(row, "id"));
    // The same change is not asked for again while it is on its way, or held after its answer was lost.
    if (member(row, "isCurrent") == Json(true) || list_->isActing(id))
        co_return;
    QPointer<SessionsScreen> self(this);
    const ConfirmRequest request{QStringLiteral("Are You Sure To Change The Current Financial Year!"), QString(),
                                 QStringLiteral("Yes"), false};
    const bool yes = co_await confirmDialog(this, request);
    // The screen can close while the question is open, so self is tested before list_ and `this`
    // are used again.
    if (!yes || !self)
        co_return;
    const PageApi api = api_;
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.settings().setCurrentSession(id);
    };
    // After an answer that was lost, the list of sessions is read again: the session standing
    // as the current one is the change booked.
    const auto booked = [](const Json* row) {
        if (!row)
            return SaveCheck::CannotTell;
        return member(*row, "isCurrent") == Json(true) ? SaveCheck::Booked : SaveCheck::NotBooked;
    };
    co_await actOnRow(this, {.send = action, .done = kSessionSaved, .on = ListedRow{list_, id}, .booked = booked});
}

}  // namespace zorvane
