#pragma once
// What the accounts pages share: the plain amount text of their lists and forms, the four
// natures of an account group, and the delete of a voucher's or budget's line.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace zorvane {

class AdminApi;
class RecordEditor;

// The rows a page of an accounts list holds.
constexpr int kAccountsPageSize = 15;

// An amount as the ledger list, vouchers and budgets write it: no thousands separators, two
// decimals when the amount is not whole and none when it is (250, 12.50, -3.50). Not the
// grouped `money` of the accounts landing page.
QString accountsMoney(double x);
QString accountsMoney(Money x);

// "Assets", "Income", "Liabilities", "Expenses", in this order.
const QStringList& accountNatures();

// Widgets one under another with no gap (a drop-down and the line under it that says why
// its list failed or what the server refused), as one cell of a form.
QWidget* accountsColumn(std::initializer_list<QWidget*> widgets);

// A body without its lines' ids: what a save asked the server to hold, whatever ids the server
// gave its new lines.
Json withoutLineIds(Json body);

// The server's field errors once row `index` has left a grid of lines: the errors it named
// "lines[<index>].<field>" go with the row, and those of the rows below move up one place with
// their rows, so that no message stands under a line it was not meant for. Other keys stay.
FieldErrors errorsWithoutLine(const FieldErrors& errors, int index);

// How a voucher or budget form deletes one of its lines.
struct LineDelete {
    // What the question says of a saved line: "The row is deleted from the budget now."
    QString message{};
    // Deletes the saved line of this id at the school.
    std::function<QCoro::Task<void>(qint64 lineId)> del{};
    // Reads the record again and answers the lines the school holds on it.
    std::function<QCoro::Task<JsonRows>()> lines{};
    // Takes the row at an index out of the form (a line not saved yet, asked "Remove this row?").
    std::function<void(int index)> takeOut{};
    // Takes the saved line of this id out of the form, once the school no longer holds it.
    std::function<void(qint64 lineId)> drop{};
};

// Deletes the line at `index` (whose id is `lineId`, below 1 for a line not saved yet) after
// asking, under `editor`'s busy flag and hold: a line another user deleted first goes all the
// same; after an answer that was lost the record is read again at once, the page says what its
// lines then show, and the line goes only if the school no longer holds it.
QCoro::Task<void> deleteLine(QWidget* page, RecordEditor* editor, int index, qint64 lineId, LineDelete how);

// The school's account groups as the lookups of a record screen: {"groups": [{"id", "name"}]}.
QCoro::Task<Json> groupLookups(PageApi api);
// The groups of those lookups as a drop-down's choices, in order; none where they have none.
QList<std::pair<qint64, QString>> groupChoices(const Json& lookups);
// The id of their first group (the first choice of a group field); null where they have none.
Json firstGroup(const Json& lookups);

// A line's input shows the server's message for `key`, if any, under it in the error colour.
void markFieldError(TableCell& cell, const FieldErrors& errors, const QString& key);

}  // namespace zorvane
