#pragma once
// Request shapes that several endpoint groups share: a list of rows, a send that answers the
// server's message, a send whose answer is not needed, and the id-and-flag lists. For the
// groups' own files only; screens call the groups.

#include "core/http/query_map.h"
#include "core/models/json.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace zorvane {

class AdminApi;

namespace endpoints {

// An id as a query or path value.
inline QString id(qint64 value) { return QString::number(value); }

// The reply's "message" as text, "" when it has none.
QString messageOf(const Json& answer);

// [id, ...] in the given order.
Json idList(const QList<qint64>& ids);

// A date as the endpoints take it, yyyy-MM-dd.
std::string wireDate(const QDate& date);

// [{"id": id, flagKey: flag}, ...] in the given order.
Json flagList(const QList<QPair<qint64, bool>>& flags, const char* flagKey);

// The rows under "items" of a GET's answer.
QCoro::Task<JsonRows> rowsAt(AdminApi* api, QString path, std::optional<QueryMap> query = std::nullopt);

QCoro::Task<QString> postForMessage(AdminApi* api, QString path, Json body);
QCoro::Task<QString> putForMessage(AdminApi* api, QString path, Json body);

QCoro::Task<void> postAndDrop(AdminApi* api, QString path, Json body);
QCoro::Task<void> putAndDrop(AdminApi* api, QString path, Json body);

inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace endpoints

}  // namespace zorvane
