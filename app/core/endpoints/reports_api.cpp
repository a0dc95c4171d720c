/*
 * Builds the report requests and reads their JSON answers into typed models. Small readers at the
 * top settle how a missing, null or misfit member is treated, and the fromJson methods are built
 * from them, nesting from groups to reports to criteria. Answers that may be long are read in
 * callbacks given to getMapRead, which work on the answer and their own captures, not on the group
 * object. Running and exporting share one body builder, and an export is also checked to be a
 * whole file before its bytes are returned.
 */
#include "core/endpoints/reports_api.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/endpoints/path_segment.h"

namespace zorvane {

namespace {

// "" for a missing or null member, else its text form.
QString textOf(const Json& object, const char* key)
{
    return asText(member(object, key));
}

// None for a missing or null member; a text stays; anything else does not fit.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    // Stricter than textOf: a number here throws, where textOf would take its text form.
    if (!value.is_string())
        throw TypeError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// True only for the boolean true.
bool flag(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    // Nothing is converted: 1 or "true" counts as false.
    return value.is_boolean() && value.get<bool>();
}

// Lets T read each row. The calls nest, since a group reads its reports and a report its filters
// this way, so a TypeError deep inside one criterion ends the reading of the whole catalogue
// instead of skipping that entry.
template <typename T>
QList<T> listOf(const Json& object, const char* key)
{
    QList<T> out;
    for (const Json& row : rowsOf(object, key))
        out.append(T::fromJson(row));
    return out;
}

// One choice per object of the list: its value member and "text" as texts, and, where the
// answer marks choices, "selected".
template <typename Rows>
QList<LookupItem> lookupItems(const Rows& list, const char* valueKey, bool withSelected)
{
    QList<LookupItem> items;
    for (const Json& row : list) {
        if (!row.is_object())
            throw TypeError("a choice is not an object");
        // With withSelected false, a "selected" in the row is not looked at and the item stays
        // unselected.
        items.append(LookupItem{textOf(row, valueKey), textOf(row, "text"), withSelected && flag(row, "selected")});
    }
    return items;
}

// The body of both report requests: "key", "filters", "campusId", then "format" and
// "template" when given.
Json reportBody(const QString& key, Json filters, qint64 campusId, std::optional<QString> format = std::nullopt,
                std::optional<QString> templatePath = std::nullopt)
{
    Json body{{"key", key.toStdString()}, {"filters", std::move(filters)}, {"campusId", campusId}};
    // Left out when not given, not sent as null: the body of runReport has just the three members
    // above.
    if (format)
        body["format"] = format->toStdString();
    if (templatePath)
        body["template"] = templatePath->toStdString();
    return body;
}

}  // namespace

// Models

ReportFilterInfo ReportFilterInfo::fromJson(const Json& object)
{
    ReportFilterInfo filter;
    filter.name = textOf(object, "name");
    filter.type = textOf(object, "type");
    filter.label = textOf(object, "label");
    // A null default gives none while "" stays a text, so the two can be told apart.
    filter.defaultValue = optionalText(object, "default");
    filter.required = flag(object, "required");
    filter.all = flag(object, "all");
    filter.list = optionalText(object, "list");
    filter.local = flag(object, "local");
    for (const Json& option : rowsOf(object, "options"))
        filter.options.append({textOf(option, "value"), textOf(option, "text")});
    filter.enabledBy = optionalText(object, "enabledBy");
    filter.hint = optionalText(object, "hint");
    // Checked for shape only, as no field takes "args"; a list or a text here fails the filter and
    // with it the whole answer.
    if (const Json& args = member(object, "args"); !args.is_null() && !args.is_object())
        throw TypeError("\"args\" is not an object");
    return filter;
}

ReportInfo ReportInfo::fromJson(const Json& object)
{
    ReportInfo report;
    report.key = textOf(object, "key");
    report.title = textOf(object, "title");
    report.kind = textOf(object, "kind");
    report.hasTemplates = flag(object, "hasTemplates");
    report.note = optionalText(object, "note");
    report.alias = optionalText(object, "alias");
    report.filters = listOf<ReportFilterInfo>(object, "filters");
    return report;
}

ReportGroupInfo ReportGroupInfo::fromJson(const Json& object)
{
    ReportGroupInfo group;
    group.id = textOf(object, "id");
    group.title = textOf(object, "title");
    group.reports = listOf<ReportInfo>(object, "reports");
    return group;
}

ReportColumn ReportColumn::fromJson(const Json& object)
{
    return ReportColumn{textOf(object, "header")};
}

GridReportResult GridReportResult::fromJson(const Json& object)
{
    GridReportResult result;
    result.title = textOf(object, "title");
    result.serialNo = flag(object, "serialNo");
    result.truncated = flag(object, "truncated");
    result.columns = listOf<ReportColumn>(object, "columns");
    const Json& rows = member(object, "rows");
    // Missing or null rows mean an empty table, not an error.
    if (!rows.is_null()) {
        if (!rows.is_array())
            throw TypeError("\"rows\" is not a list");
        for (const Json& row : rows) {
            if (!row.is_array())
                throw TypeError("a row of \"rows\" is not a list");
            // Cells go by position and their count is not compared with the columns: a row [null,
            // null] gives two "" cells whatever the number of headers.
            QStringList cells;
            cells.reserve(qsizetype(row.size()));
            for (const Json& cell : row)
                cells.append(asText(cell));
            result.rows.append(cells);
        }
    }
    return result;
}

bool ReportLists::contains(const QString& name) const
{
    for (const auto& entry : entries)
        if (entry.first == name)
            return true;
    return false;
}

// The first entry of that name wins. An empty result can mean an empty list or no such list;
// contains tells the two apart.
QList<LookupItem> ReportLists::value(const QString& name) const
{
    for (const auto& entry : entries)
        if (entry.first == name)
            return entry.second;
    return {};
}

// ReportsApi

ReportsApi AdminApi::reports()
{
    return ReportsApi(*this);
}

QCoro::Task<QList<ReportGroupInfo>> ReportsApi::reportCatalog()
{
    AdminApi* api = api_;
    // Read beside the window: a school's catalog may list thousands of reports.
    co_return co_await api->getMapRead<QList<ReportGroupInfo>>(
        QStringLiteral("reports/catalog"), [](const Json& answer) { return listOf<ReportGroupInfo>(answer, "groups"); });
}

// Calls `take` inside the reading callback, so it has run by the time the task ends without an
// error. The reportCatalog template depends on that order: it dereferences the value its callback
// stored right after awaiting this. A TypeError while reading the groups comes before `take` is
// called.
QCoro::Task<void> ReportsApi::readCatalog(std::function<void(QList<ReportGroupInfo>)> take)
{
    AdminApi* api = api_;
    co_await api->getMapRead<bool>(QStringLiteral("reports/catalog"), [take = std::move(take)](const Json& answer) {
        take(listOf<ReportGroupInfo>(answer, "groups"));
        // Only there because the callback has to return a value; the result is dropped.
        return true;
    });
}

QCoro::Task<ReportLists> ReportsApi::reportLists(QString key, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"key", key}, {"campusId", QString::number(campusId)}};
    // Read beside the window: a list may hold thousands of choices.
    co_return co_await api->getMapRead<ReportLists>(
        QStringLiteral("reports/lists"),
        [](const Json& answer) {
            ReportLists lists;
            const Json& named = member(answer, "lists");
            if (named.is_null())
                return lists;
            if (!named.is_object())
                throw TypeError("\"lists\" is not an object");
            for (const auto& [name, list] : named.items()) {
                // Needed before lookupItems, which walks whatever it gets: an object would be
                // walked over its member values as if they were choices.
                if (!list.is_array())
                    throw TypeError("a list of \"lists\" is not a list");
                // These choices carry their value under "value" and no selection, unlike those of
                // reportLookup, which use "id" and "selected".
                lists.entries.append({QString::fromStdString(name), lookupItems(list, "value", false)});
            }
            return lists;
        },
        std::move(query));
}

QCoro::Task<QList<LookupItem>> ReportsApi::reportLookup(QString kind, bool all, std::optional<qint64> campusId,
                                                        std::optional<qint64> classId)
{
    AdminApi* api = api_;
    // Holds only what was asked for: all = false sends no "all", and an id that is none sends no
    // key, whereas an id of 0 is sent as "0".
    QueryMap query;
    if (all)
        query.set("all", "true");
    if (campusId)
        query.set("campusId", QString::number(*campusId));
    if (classId)
        query.set("classId", QString::number(*classId));
    // Read beside the window: a school may have thousands of employees or sections.
    co_return co_await api->getMapRead<QList<LookupItem>>(
        withSegment("reports/lookups", kind), [](const Json& answer) { return lookupItems(rowsOf(answer), "id", true); },
        std::move(query));
}

QCoro::Task<QList<QPair<QString, QString>>> ReportsApi::reportTemplates(QString key)
{
    AdminApi* api = api_;
    QueryMap query{{"key", key}};
    const Json answer = co_await api->getMap("reports/templates", std::move(query));
    QList<QPair<QString, QString>> templates;
    for (const Json& row : rowsOf(answer))
        templates.append({textOf(row, "path"), textOf(row, "name")});
    co_return templates;
}

QCoro::Task<GridReportResult> ReportsApi::runReport(QString key, Json filters, qint64 campusId)
{
    AdminApi* api = api_;
    const Json answer = co_await api->postQuery("reports/run", reportBody(key, std::move(filters), campusId));
    co_return GridReportResult::fromJson(answer);
}

bool ReportsApi::isWholeFile(const QByteArray& bytes, const QString& format)
{
    if (format == QLatin1String("pdf")) {
        // The header opens the file and "%%EOF" closes it, followed by at most a line end and
        // some blanks; a file cut short has lost its end marker.
        if (!bytes.startsWith("%PDF-"))
            return false;
        // Looks at no more than the last 1024 bytes, and for the last marker in them, since a PDF
        // that was updated in place can hold several.
        const QByteArray tail = bytes.right(1024);
        const qsizetype end = tail.lastIndexOf("%%EOF");
        // The 5 is the length of the marker. "%%EOF" and a line end leave only blanks, which trim
        // to nothing and pass; "%%EOF" followed by more text does not.
        return end >= 0 && tail.mid(end + 5).trimmed().isEmpty();
    }
    if (format == QLatin1String("xlsx") || format == QLatin1String("docx")) {
        // A zip archive: a local file header first, and the end of the central directory (22
        // bytes and a comment of at most 65535) at the end.
        constexpr qsizetype kEndRecord = 22;
        constexpr qsizetype kMaxComment = 65535;
        // The lengths are explicit so that the signature is compared as exactly four bytes. A file
        // shorter than the end record cannot be whole.
        if (!bytes.startsWith(QByteArrayView("PK\x03\x04", 4)) || bytes.size() < kEndRecord)
            return false;
        // The end record starts at most 22 + 65535 = 65557 bytes before the end, so a longer tail
        // is not needed.
        const QByteArray tail = bytes.right(kEndRecord + kMaxComment);
        const qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
        // Also guards the reads below: with 22 bytes left from `end`, offsets 20 and 21 are inside
        // the tail.
        if (end < 0 || tail.size() - end < kEndRecord)
            return false;
        // The comment length is two bytes, low one first: 05 01 gives 5 + 256 = 261. The quint8
        // casts keep a byte above 127 from turning negative where char is signed.
        const auto commentLength = qsizetype(quint8(tail.at(end + 20))) | (qsizetype(quint8(tail.at(end + 21))) << 8);
        // The record and its comment must end exactly at the last byte. With a length of 261, 283
        // bytes must follow from `end`; fewer mean a cut file and more mean stray data, and both
        // fail.
        return end + kEndRecord + commentLength == tail.size();
    }
    return true;
}

QCoro::Task<QByteArray> ReportsApi::exportReport(QString key, Json filters, qint64 campusId,
                                                 std::optional<QString> templatePath, QString format)
{
    AdminApi* api = api_;
    // Kept for the check after the reply, because `format` itself is moved into the request body.
    const QString asked = format;
    QByteArray bytes = co_await api->postBytes(
        "reports/export", reportBody(key, std::move(filters), campusId, std::move(format), std::move(templatePath)));
    if (!isWholeFile(bytes, asked))
        throw ApiException(kUnexpectedAnswer);
    co_return bytes;
}

QCoro::Task<QString> ReportsApi::reportLink(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"path", "/Reports/ReportDesigner"}, {"campusId", QString::number(campusId)}};
    const Json answer = co_await api->getMap("report-link", std::move(query));
    co_return textOf(answer, "url");
}

}  // namespace zorvane
