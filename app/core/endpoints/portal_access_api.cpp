/*
 * Sends the portal login requests and turns each reply into rows, a message or a bulk result. The
 * single-login methods hand their work to shared helpers and return the helper's task, while the
 * bulk run is a coroutine of its own because its reply can be CSV or JSON and has to be told apart
 * by its bytes.
 */
#include "core/endpoints/portal_access_api.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"
#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"

#include <QUtf8StringView>

namespace zorvane {

using namespace endpoints;

PortalAccessApi AdminApi::portalAccess()
{
    return PortalAccessApi(*this);
}

QCoro::Task<JsonRows> PortalAccessApi::portalClasses()
{
    return rowsAt(api_, "portal-access/classes");
}

QCoro::Task<QString> PortalAccessApi::setStudentLogin(QString regNo, QString password)
{
    return postForMessage(api_, "portal-access/student", Json{{"regNo", utf8(regNo)}, {"password", utf8(password)}});
}

QCoro::Task<QString> PortalAccessApi::setParentLogin(QString cnic, QString password)
{
    return postForMessage(api_, "portal-access/parent", Json{{"cnic", utf8(cnic)}, {"password", utf8(password)}});
}

QCoro::Task<BulkLoginResult> PortalAccessApi::bulkLogins(qint64 classSectionId, bool onlyMissing, bool parents,
                                                         bool students)
{
    // A copy in the coroutine frame: the group is a short-lived value, so `this` must not be
    // needed once the call is suspended.
    AdminApi* api = api_;
    Json body{{"classSectionId", classSectionId}, {"parents", parents}, {"students", students}, {"onlyMissing", onlyMissing}};
    const QByteArray bytes = co_await api->postBytes("portal-access/bulk", std::move(body), true);
    // Only the first byte decides, without trimming, and the empty test must come first because
    // front() needs a byte.
    if (bytes.isEmpty() || bytes.front() != '{')
        co_return BulkLoginResult{bytes, std::nullopt};
    if (!QUtf8StringView(bytes).isValidUtf8())
        throw DecodeError("The bulk login answer is not valid UTF-8.");
    Json answer;
    try {
        answer = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::parse_error& error) {
        throw DecodeError(std::string("The bulk login answer is not valid JSON: ") + error.what());
    }
    co_return BulkLoginResult{std::nullopt, answer.is_object() ? messageOf(answer) : QString()};
}

}  // namespace zorvane
