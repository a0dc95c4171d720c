/*
 * Keeps JSON records in memory and answers the admin routes that list, create, read, change and
 * delete them. installRecords registers the routes, and their handlers share one RecordStore
 * through a shared_ptr, so a record added by POST shows up in the next GET. A request goes through
 * the small readers (bodyObject, lastId, queryId) to the store, and the outcome goes back through
 * a reply helper such as ok or notFound. Every stored record has an "id" member: the constructor,
 * add and replace see to it, and find and remove select by it.
 */
#include "record_store.h"

#include <algorithm>

namespace zorvane::demo {

namespace {

// Null gives an empty text, which missingKey counts as blank. Numbers and booleans give their JSON
// text, so a search for "4" finds 42, and a required key holding false or 0 counts as filled in.
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

}  // namespace

RecordStore::RecordStore(QList<Json> records, QList<const char*> searchKeys, QList<const char*> requiredKeys)
    : searchKeys_(std::move(searchKeys)), requiredKeys_(std::move(requiredKeys))
{
    // The highest id must be known before new ones are given out, hence two loops. With one record
    // of id 7 and one without an id, nextId_ is 8 after this loop, the second record gets 8 and
    // the next add gets 9.
    for (Json& record : records) {
        if (record.contains("id") && record["id"].is_number_integer())
            nextId_ = std::max(nextId_, record["id"].get<qint64>() + 1);
    }
    for (Json& record : records) {
        if (!record.contains("id")) {
            Json withId{{"id", nextId_++}};
            withId.update(record);
            record = std::move(withId);
        }
        records_.append(std::move(record));
    }
}

QList<Json> RecordStore::matching(const QString& search) const
{
    const QString wanted = search.trimmed();
    if (wanted.isEmpty())
        return records_;
    QList<Json> found;
    for (const Json& record : records_) {
        for (const char* key : searchKeys_) {
            if (record.contains(key) && textOf(record[key]).contains(wanted, Qt::CaseInsensitive)) {
                found.append(record);
                // One matching key is enough; without the break a record that matches by two keys
                // would be listed twice.
                break;
            }
        }
    }
    return found;
}

std::optional<Json> RecordStore::find(qint64 id) const
{
    for (const Json& record : records_)
        if (record.value("id", qint64(0)) == id)
            return record;
    return std::nullopt;
}

std::optional<QString> RecordStore::missingKey(const Json& record) const
{
    // The order of requiredKeys_ decides which key is reported when several are missing. contains
    // has to come first, as operator[] on a const object needs the key to exist.
    for (const char* key : requiredKeys_) {
        if (!record.contains(key) || textOf(record[key]).trimmed().isEmpty())
            return QString::fromLatin1(key);
    }
    return std::nullopt;
}

qint64 RecordStore::add(Json record)
{
    const qint64 id = nextId_++;
    Json withId{{"id", id}};
    if (record.is_object())
        withId.update(record);
    // The caller's record may have brought its own "id" through update, so the new one is written
    // again. A record that is not an object is stored as an id alone.
    withId["id"] = id;
    records_.append(std::move(withId));
    return id;
}

bool RecordStore::replace(qint64 id, Json record)
{
    for (Json& existing : records_) {
        if (existing.value("id", qint64(0)) == id) {
            // update merges: members the new record does not name keep their old values, so
            // {"name": "A", "note": "x"} with {"name": "B"} becomes {"name": "B", "note": "x"}. An
            // "id" in the new record is undone by the next line.
            existing.update(record);
            existing["id"] = id;
            return true;
        }
    }
    return false;
}

bool RecordStore::remove(qint64 id)
{
    return records_.removeIf([id](const Json& record) { return record.value("id", qint64(0)) == id; }) > 0;
}

Json pageOf(const QList<Json>& rows, const RecordedRequest& request)
{
    // Out-of-range values are clamped, not refused. Page 2 of size 50 over 51 rows runs i from 50
    // to 51 and gives one item; a page past the end gives none, while total still counts all rows.
    const qint64 page = std::max<qint64>(1, queryId(request, "page").value_or(1));
    const qint64 pageSize = std::clamp<qint64>(queryId(request, "pageSize").value_or(20), 1, 500);
    Json items = Json::array();
    for (qint64 i = (page - 1) * pageSize; i < std::min<qint64>(rows.size(), page * pageSize); ++i)
        items.push_back(rows[i]);
    return Json{{"items", items}, {"page", page}, {"pageSize", pageSize}, {"total", rows.size()}};
}

Json itemsOf(const QList<Json>& rows)
{
    Json items = Json::array();
    for (const Json& row : rows)
        items.push_back(row);
    return Json{{"items", items}};
}

std::optional<qint64> queryId(const RecordedRequest& request, const char* key)
{
    const std::optional<QString> text = request.queryValue(QString::fromLatin1(key));
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> lastId(const RecordedRequest& request)
{
    const QByteArray segment = request.rawPath.mid(request.rawPath.lastIndexOf('/') + 1);
    bool ok = false;
    const qint64 id = segment.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<Json> bodyObject(const RecordedRequest& request)
{
    try {
        Json body = request.json();
        if (body.is_object())
            return body;
    } catch (const Json::exception&) {
    }
    return std::nullopt;
}

FakeReply ok(const Json& body)
{
    return FakeReply::json(200, body);
}

FakeReply message(const QString& text)
{
    return ok(Json{{"message", text.toStdString()}});
}

FakeReply notFound()
{
    return DemoSchool::error(404, QStringLiteral("The record was not found."));
}

FakeReply badBody()
{
    return DemoSchool::error(400, QStringLiteral("The request could not be read."));
}

FakeReply fieldError(const QString& key, const QString& text)
{
    return FakeReply::json(422, Json{{"errors", {{key.toStdString(), Json::array({text.toStdString()})}}}});
}

void onAdminUnder(DemoSchool& school, const QByteArray& method, const QByteArray& prefix, fake::Handler handler)
{
    // The closing '/' limits the handler to paths below the prefix. The lambda holds school by
    // reference, so school must outlive the registered handler.
    school.server().onPrefix(method, fake::FakeServer::adminPrefix + prefix + '/',
                             [&school, handler = std::move(handler)](const RecordedRequest& request) {
                                 if (!school.isSignedIn(request))
                                     return DemoSchool::error(401, QStringLiteral("Your session has ended. Please sign in again."));
                                 return handler(request);
                             });
}

void installRecords(DemoSchool& school, const QByteArray& path, std::shared_ptr<RecordStore> store, Listing listing)
{
    school.onAdmin("GET", path, [store, listing](const RecordedRequest& request) {
        if (listing == Listing::Whole)
            return ok(itemsOf(store->records()));
        return ok(pageOf(store->matching(request.queryValue("search").value_or(QString())), request));
    });
    school.onAdmin("POST", path, [store](const RecordedRequest& request) {
        const std::optional<Json> body = bodyObject(request);
        if (!body)
            return badBody();
        if (const auto key = store->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        const qint64 id = store->add(*body);
        return ok(Json{{"id", id}, {"message", "Saved."}});
    });
    onAdminUnder(school, "GET", path, [store](const RecordedRequest& request) {
        const auto id = lastId(request);
        const auto record = id ? store->find(*id) : std::nullopt;
        return record ? ok(*record) : notFound();
    });
    // The checks run in this order: body, id, required keys, then the record itself. An unknown id
    // with a required key missing is therefore answered with 422, not 404.
    onAdminUnder(school, "PUT", path, [store](const RecordedRequest& request) {
        const std::optional<Json> body = bodyObject(request);
        if (!body)
            return badBody();
        const auto id = lastId(request);
        if (!id)
            return notFound();
        if (const auto key = store->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        return store->replace(*id, *body) ? ok(Json{{"id", *id}, {"message", "Saved."}}) : notFound();
    });
    onAdminUnder(school, "DELETE", path, [store](const RecordedRequest& request) {
        const auto id = lastId(request);
        return id && store->remove(*id) ? message(QStringLiteral("Deleted.")) : notFound();
    });
}

}  // namespace zorvane::demo
