#pragma once
// Records kept in memory for the demo school, and the routes of a record resource: a list
// that pages and searches, and create, read, update and delete by id.

#include "demo_school.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zorvane::demo {

class RecordStore {
public:
    // records get ids from 1 in order unless they carry one; searchKeys are the members
    // that the search text is looked for in; a record saved without one of requiredKeys
    // (absent, null or blank) is refused with a field error.
    explicit RecordStore(QList<Json> records = {}, QList<const char*> searchKeys = {"name"},
                         QList<const char*> requiredKeys = {});

    const QList<Json>& records() const { return records_; }
    // The records whose search keys hold the text (letter case ignored); all for a blank text.
    QList<Json> matching(const QString& search) const;
    std::optional<Json> find(qint64 id) const;
    // The first required key the record lacks; none when it has them all.
    std::optional<QString> missingKey(const Json& record) const;
    qint64 add(Json record);                   // sets "id"
    bool replace(qint64 id, Json record);      // keeps the id
    bool remove(qint64 id);

private:
    QList<Json> records_;
    QList<const char*> searchKeys_;
    QList<const char*> requiredKeys_;
    qint64 nextId_ = 1;
};

// {"items", "page", "pageSize", "total"}: the page the query's "page" and "pageSize" ask for
// (1 and 20 when absent).
Json pageOf(const QList<Json>& rows, const RecordedRequest& request);
// {"items": rows}
Json itemsOf(const QList<Json>& rows);
// The query value as a whole number; none when absent or not a number.
std::optional<qint64> queryId(const RecordedRequest& request, const char* key);
// The whole number that ends the request's path; none when the last segment is not one.
std::optional<qint64> lastId(const RecordedRequest& request);
// The request's body as a JSON object; none when it is not one.
std::optional<Json> bodyObject(const RecordedRequest& request);

FakeReply ok(const Json& body);
FakeReply message(const QString& text);
FakeReply notFound();
FakeReply badBody();
// 422 {"errors": {key: [text]}}
FakeReply fieldError(const QString& key, const QString& text);

// Every path under /api/admin/<prefix>/, for a signed-in user.
void onAdminUnder(DemoSchool& school, const QByteArray& method, const QByteArray& prefix, fake::Handler handler);

// GET <path> answers the store's records (Paged: a page of the search, Whole: all under
// "items"); POST <path> adds one; GET, PUT and DELETE <path>/<id> read, replace and remove one.
enum class Listing { Paged, Whole };
void installRecords(DemoSchool& school, const QByteArray& path, std::shared_ptr<RecordStore> store, Listing listing);

}  // namespace zorvane::demo
