/*
 * Carries out the steps the accounts forms and lists share: deleting a line after asking, keeping
 * field errors beside their rows, writing amounts, and offering account groups as choices.
 * groupLookups packs the groups under one key, and groupChoices and firstGroup unpack that same
 * shape, so the three must change together. Nothing is remembered between calls except two
 * constant tables, so each result depends on the arguments and, for the coroutines, on what the
 * server and the user answer.
 */
#include "features/admin/accounts/accounts_common.h"

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/account_records.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/record_delete.h"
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

// An unsaved line (id below 1) has nothing to delete at the school, so a yes only runs `takeOut`
// with its index. A saved line goes through `del` and then leaves the form by id, because indexes
// may have shifted while the answer was awaited.
QCoro::Task<void> deleteLine(QWidget* page, RecordEditor* editor, int index, qint64 lineId, LineDelete how)
{
    // The page can be destroyed while the question is open; this pointer then turns null and the
    // form callbacks are skipped.
    const QPointer<QWidget> shown(page);
    if (lineId < 1) {
        const bool yes =
            co_await deleteAfterAsking(page, {.record = QStringLiteral("Remove this row?"),
                                              .question = QStringLiteral("Are you sure to remove this record?"),
                                              .confirmLabel = QStringLiteral("Yes"),
                                              .under = editor});
        if (yes && shown && how.takeOut)
            how.takeOut(index);
        co_return;
    }
    const auto del = how.del;
    // The captures live in the function object and not in the coroutine's frame, so that object
    // has to outlive the running delete.
    ServerAction action = [del, lineId]() -> QCoro::Task<void> { co_await del(lineId); };
    const auto drop = how.drop;
    // A line another user deleted first is gone all the same; one whose answer was lost goes
    // once the record read again no longer lists it.
    const bool gone = co_await deleteAfterAsking(page, {.record = how.message,
                                                        .send = std::move(action),
                                                        .done = QStringLiteral("Deleted"),
                                                        .listed = {.id = lineId},
                                                        .rowsAgain = std::move(how.lines),
                                                        .under = editor});
    if (gone && shown)
        drop(lineId);
}

// The returned cell has no parent yet, so the caller has to place it; the layout makes the widgets
// its children.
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
    // Testing `contains` first matters: `[]` on a missing key would add an empty "lines" to the
    // body.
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
    // Wholeness is judged before rounding: 7 gives "7", 12.5 gives "12.50" and 99.999 gives
    // "100.00".
    const bool whole = x == std::round(x);
    return QString::number(x, 'f', whole ? 0 : 2);
}

QString accountsMoney(Money x) { return accountsMoney(x.amount()); }

const QStringList& accountNatures()
{
    // The group form keeps a nature by its place here (2 is "Liabilities"), so reordering changes
    // what such a value means.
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
        // Keys of another shape, and row numbers too large for an int, are kept as they are. With
        // index 1, "lines[0].amount" stays, "lines[1].amount" is dropped and "lines[2].amount"
        // becomes "lines[1].amount".
        if (!match.hasMatch() || !whole || row < index) {
            kept.append({key, message});
        } else if (row > index) {
            // Both texts go in by one `arg` call, so a "%1" inside the field part is not replaced
            // in turn.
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
        // A group without an id becomes choice 0 here, whereas firstGroup answers null for it.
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

// The first error for the key wins; without one the cell is left as it was.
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
