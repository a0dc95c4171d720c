#pragma once
// Portal logins of parents and students: the endpoint group PortalAccessApi.

#include "core/models/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class AdminApi;

// The answer of a bulk login run: either the CSV file of logins or the server's message.
struct BulkLoginResult {
    std::optional<QByteArray> csv;
    std::optional<QString> message;
};

// The portal logins of parents and students, one at a time or in bulk for a class-section.
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing.
class PortalAccessApi {
public:
    explicit PortalAccessApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<JsonRows> portalClasses();
    QCoro::Task<QString> setStudentLogin(QString regNo, QString password);
    QCoro::Task<QString> setParentLogin(QString cnic, QString password);
    // A reply that starts with "{" is the server's JSON message (its "message", "" when it
    // has none or is not an object; DecodeError when it is not UTF-8 JSON); anything else,
    // an empty reply included, is the CSV file.
    QCoro::Task<BulkLoginResult> bulkLogins(qint64 classSectionId, bool onlyMissing, bool parents, bool students);

private:
    AdminApi* api_;
};

}  // namespace zorvane
