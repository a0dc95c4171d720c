#pragma once
// Reports: the catalogue models, the table-report result, and ReportsApi, the endpoint group
// that lists, runs and renders the reports the server defines.
//
// The readers are strict about shape and lenient about values: a list of another kind, a
// list element that must be an object and is not, or an optional text that is not a text
// fails the reader with TypeError; a missing member gives "", false or none.
//
// Texts the server is expected to always send (ids, titles, keys, names, lookup values,
// headers, the designer link) read as "" when missing or null, never as the word "null".

#include "core/models/admin_models.h"
#include "core/models/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

class AdminApi;

// One criterion of a report.
struct ReportFilterInfo {
    QString name;  // the criterion's key in the "filters" map of a request
    QString type;  // "campus", "class", "select", "bool", "date", "month", ...
    QString label;
    std::optional<QString> defaultValue;  // "default"; keywords such as "today" are resolved by the form
    bool required = false;
    bool all = false;  // the criterion offers a choice for all
    std::optional<QString> list;  // the name of a list in the answer of reportLists
    bool local = false;
    QList<QPair<QString, QString>> options;  // (value, label)
    std::optional<QString> enabledBy;  // a criterion's name, or the name, ":" and the value it must have
    std::optional<QString> hint;

    static ReportFilterInfo fromJson(const Json& object);
};

// One report of the catalogue.
struct ReportInfo {
    QString key;  // the report's identity in every request
    QString title;
    QString kind;  // "grid", "rdlc", "alias" or "none"
    bool hasTemplates = false;
    std::optional<QString> note;
    std::optional<QString> alias;  // the key of the report an "alias" report stands for
    QList<ReportFilterInfo> filters;

    bool isGrid() const { return kind == QLatin1String("grid"); }
    bool isRdlc() const { return kind == QLatin1String("rdlc"); }

    static ReportInfo fromJson(const Json& object);
};

// One group of the catalogue.
struct ReportGroupInfo {
    QString id;
    QString title;
    QList<ReportInfo> reports;

    static ReportGroupInfo fromJson(const Json& object);
};

struct ReportColumn {
    QString header;

    static ReportColumn fromJson(const Json& object);
};

// The answer of running a table report.
struct GridReportResult {
    QString title;
    bool serialNo = false;   // show a serial-number column
    bool truncated = false;  // the server cut the rows short
    QList<ReportColumn> columns;
    QList<QStringList> rows;  // each cell's text form, "" for null

    static GridReportResult fromJson(const Json& object);
};

// The named choice lists of a report's criteria, in the server's order.
struct ReportLists {
    QList<QPair<QString, QList<LookupItem>>> entries;

    bool contains(const QString& name) const;
    // The items of that list; none when the answer has no such list.
    QList<LookupItem> value(const QString& name) const;
};

// The server's report catalogue, its criteria choices and templates, and running and
// rendering reports.
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing. Campus ids are whole numbers (the selected campus, else the user's
// first, else 0).
class ReportsApi {
public:
    explicit ReportsApi(AdminApi& api) : api_(&api) {}

    // The groups under the answer's "groups"; none when it has none.
    QCoro::Task<QList<ReportGroupInfo>> reportCatalog();
    // What `pick` takes of the groups: the catalogue is read and `pick` run beside the window
    // when the answer is long, so a catalogue of thousands of reports is never held, copied or
    // let go of on the window, only what a page keeps of it. `pick` must touch nothing but the
    // groups.
    template <typename T>
    QCoro::Task<T> reportCatalog(std::function<T(QList<ReportGroupInfo>)> pick)
    {
        auto picked = std::make_shared<std::optional<T>>();
        co_await readCatalog([picked, pick = std::move(pick)](QList<ReportGroupInfo> groups) {
            picked->emplace(pick(std::move(groups)));
        });
        co_return std::move(**picked);
    }
    QCoro::Task<ReportLists> reportLists(QString key, qint64 campusId);
    // GET reports/lookups/<kind> with "all" = "true" when set, then "campusId" and "classId"
    // when given. Item values are the text form of "id".
    QCoro::Task<QList<LookupItem>> reportLookup(QString kind, bool all, std::optional<qint64> campusId = std::nullopt,
                                                std::optional<qint64> classId = std::nullopt);
    // (path, name) of each design.
    QCoro::Task<QList<QPair<QString, QString>>> reportTemplates(QString key);
    // Body: "key", "filters" (sent unchanged), "campusId".
    QCoro::Task<GridReportResult> runReport(QString key, Json filters, qint64 campusId);
    // The rendered file's bytes (150-second limit). Body: "key", "filters", "campusId",
    // "format" ("pdf", "xlsx" or "docx"), then "template" when given. Bytes that are not a
    // whole file of the asked format (a page, nothing, a file cut short) fail with
    // kUnexpectedAnswer: they are never shown, printed or saved as the report.
    // Whether the bytes are a whole file of the format: a PDF from its header to its end
    // marker, a spreadsheet or document as a whole zip archive. Another format passes.
    static bool isWholeFile(const QByteArray& bytes, const QString& format);
    QCoro::Task<QByteArray> exportReport(QString key, Json filters, qint64 campusId,
                                         std::optional<QString> templatePath, QString format = QStringLiteral("pdf"));
    // The report designer's address: the answer's "url" as text, "" when missing.
    QCoro::Task<QString> reportLink(qint64 campusId);

private:
    // The groups handed to `take` where the answer is read.
    QCoro::Task<void> readCatalog(std::function<void(QList<ReportGroupInfo>)> take);

    AdminApi* api_;
};

}  // namespace zorvane
