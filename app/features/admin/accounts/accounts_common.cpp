#include "features/admin/accounts/accounts_common.h"

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/account_records.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "theme/theme.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>
#include <memory>

namespace zorvane {

QCoro::Task<void> deleteLine(QWidget* page, RecordEditor* editor, int index, qint64 lineId, LineDelete how)
{
    const QPointer<QWidget> shown(page);
    const QPointer<RecordEditor> guard(editor);
    if (!guard || guard->isBusy())
        co_return;
    ConfirmRequest request;
    if (lineId < 1) {
        request.title = QStringLiteral("Are you sure to remove this record?");
        request.message = QStringLiteral("Remove this row?");
        request.confirmLabel = QStringLiteral("Yes");
        const bool yes = co_await confirmDialog(page, request);
        if (yes && shown && how.takeOut)
            how.takeOut(index);
        co_return;
    }
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = how.message;
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(page, request);
    if (!yes || !shown || !guard || guard->isBusy())
        co_return;
    // A line another user deleted first is gone all the same.
    auto gone = std::make_shared<bool>(false);
    const auto del = how.del;
    ServerAction action = [del, lineId, gone]() -> QCoro::Task<void> {
        const auto deleted = gone;
        try {
            co_await del(lineId);
        } catch (const ApiException& e) {
            *deleted = e.isNotFound();
            throw;
        }
    };
    GuardOptions options;
    options.done = QStringLiteral("Deleted");
    // The hold outlives this task, and its recheck may outlive the hold: the recheck copies
    // what it uses after its read into its own frame, never reaching into this one or its
    // captures once suspended.
    const auto stillHeld = how.stillHeld;
    const auto drop = how.drop;
    // Gone from the record: the delete was booked, and the line leaves as after an answer.
    options.recheck = [stillHeld, lineId]() -> QCoro::Task<SaveCheck> {
        const qint64 id = lineId;
        const bool held = co_await stillHeld(id);
        co_return held ? SaveCheck::NotBooked : SaveCheck::Booked;
    };
    options.notDone = QStringLiteral("The line was not deleted.");
    const bool deleted = co_await guard->run(std::move(action), std::move(options));
    if ((deleted || *gone) && shown)
        drop(lineId);
}

QWidget* accountsColumn(std::initializer_list<QWidget*> widgets)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* w : widgets)
        column->addWidget(w);
    return cell;
}

Json withoutLineIds(Json body)
{
    if (body.contains("lines") && body["lines"].is_array())
        for (Json& line : body["lines"])
            if (line.is_object())
                line.erase("id");
    return body;
}

QString accountsMoney(double x)
{
    // The special values and huge amounts keep their ordinary text, as fixed-point output does.
    if (!std::isfinite(x) || std::fabs(x) >= 1e21)
        return QString::fromStdString(realText(x));
    if (x == 0)
        x = 0;  // no "-0"
    const bool whole = x == std::round(x);
    return QString::number(x, 'f', whole ? 0 : 2);
}

const QStringList& accountNatures()
{
    static const QStringList natures{QStringLiteral("Assets"), QStringLiteral("Income"), QStringLiteral("Liabilities"),
                                     QStringLiteral("Expenses")};
    return natures;
}

FieldErrors errorsWithoutLine(const FieldErrors& errors, int index)
{
    static const QRegularExpression lineKey(QStringLiteral("^lines\\[(\\d+)\\]\\.(.*)$"));
    FieldErrors kept;
    for (const auto& [key, message] : errors) {
        const QRegularExpressionMatch match = lineKey.match(key);
        bool whole = false;
        const int row = match.hasMatch() ? match.captured(1).toInt(&whole) : -1;
        if (!match.hasMatch() || !whole || row < index) {
            kept.append({key, message});
        } else if (row > index) {
            kept.append({QStringLiteral("lines[%1].%2").arg(QString::number(row - 1), match.captured(2)), message});
        }
    }
    return kept;
}

namespace {

// The list of groupLookups' lookups.
constexpr const char* kLookupGroups = "groups";

}  // namespace

QCoro::Task<Json> groupLookups(PageApi api)
{
    const ChoiceMap groups = co_await api->accounts().groupLookup();
    Json list = Json::array();
    for (const auto& [id, name] : groups) {
        AccountGroupChoice group;
        group.id = id;
        group.name = name;
        list.push_back(writeRecord(group));
    }
    Json lookups{{kLookupGroups, list}};
    co_return lookups;
}

QList<std::pair<qint64, QString>> groupChoices(const Json& lookups)
{
    QList<std::pair<qint64, QString>> choices;
    const auto list = lookups.find(kLookupGroups);
    if (list == lookups.end() || !list->is_array())
        return choices;
    for (const Json& row : *list) {
        const auto group = readValues<AccountGroupChoice>(row);
        choices.append({group.id.value_or(0), group.name});
    }
    return choices;
}

Json firstGroup(const Json& lookups)
{
    const auto list = lookups.find(kLookupGroups);
    if (list == lookups.end() || !list->is_array() || list->empty())
        return Json(nullptr);
    const auto group = readValues<AccountGroupChoice>(list->front());
    return group.id ? Json(*group.id) : Json(nullptr);
}

QCoro::Task<std::optional<qint64>> findFiled(std::function<QCoro::Task<Json>(int page)> page,
                                             std::function<QCoro::Task<bool>(Json row)> isIt)
{
    std::int64_t seen = 0;
    for (int at = 1;; ++at) {
        const Json reply = co_await page(at);
        const JsonRows rows = rowsOf(reply);
        for (const Json& row : rows) {
            const Json candidate = row;
            if (co_await isIt(candidate))
                co_return asInt(member(row, "id"));
        }
        seen += std::int64_t(rows.size());
        if (rows.empty() || seen >= asInt(member(reply, "total")))
            co_return std::nullopt;
    }
}

void markFieldError(TableCell& cell, const FieldErrors& errors, const QString& key)
{
    for (const auto& [field, message] : errors)
        if (field == key) {
            cell.invalid = true;
            cell.note = message;
            return;
        }
}

}  // namespace zorvane
