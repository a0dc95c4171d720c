/*
 * Puts the demo school on a fake server and keeps its sessions. The constructor and reset() both
 * run install(), which adds the tenant and then the areas, and these fill the shared book. A token
 * made by signIn() is looked up by isSignedIn() before a handler given to onAdmin runs.
 */
#include "demo_school.h"

#include <QRandomGenerator>

namespace zorvane::demo {

const QList<Campus>& campuses()
{
    static const QList<Campus> list{{1, "Main Campus"}, {2, "City Campus"}};
    return list;
}

DemoSchool::DemoSchool(fake::FakeServer& server) : server_(server) { install(); }

void DemoSchool::reset()
{
    server_.clearScripts();
    // Emptied before install(), because installFees appends its payments and would otherwise list
    // them twice.
    book_ = SchoolBook{};
    install();
}

void DemoSchool::install()
{
    server_.addTenant({QString::fromLatin1(schoolCode), QString::fromLatin1(schoolName), QString()});
    installAuth(*this);
    installDashboard(*this);
    installStudents(*this);
    installFees(*this);
    installFinance(*this);
    installAcademics(*this);
    installStaffPayroll(*this);
    installAccounts(*this);
    installCampusServices(*this);
    installMessages(*this);
    installSettingsUsers(*this);
    installReports(*this);
}

QString DemoSchool::signIn()
{
    // 32 random bytes, which become 43 characters without padding.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    sessions_.insert(token, QDateTime::currentDateTimeUtc().addDays(1));
    return token;
}

bool DemoSchool::isSignedIn(const RecordedRequest& request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return false;
    // Skips the 7 characters of "Bearer ". An expired token may still be listed, so its time is
    // compared too.
    const auto it = sessions_.constFind(QString::fromLatin1(authorization.mid(7).trimmed()));
    return it != sessions_.constEnd() && *it > QDateTime::currentDateTimeUtc();
}

void DemoSchool::onAdmin(const QByteArray& method, const QByteArray& endpoint, fake::Handler handler)
{
    // Checked at each request, so a session that runs out is refused from then on.
    server_.onAdmin(method, endpoint, [this, handler = std::move(handler)](const RecordedRequest& request) {
        if (!isSignedIn(request))
            return error(401, QStringLiteral("Your session has ended. Please sign in again."));
        return handler(request);
    });
}

void DemoSchool::onAdminOpen(const QByteArray& method, const QByteArray& endpoint, fake::Handler handler)
{
    server_.onAdmin(method, endpoint, std::move(handler));
}

std::optional<int> DemoSchool::campusOf(const RecordedRequest& request)
{
    const std::optional<QString> text = request.queryValue(QStringLiteral("campusId"));
    // Stays false for a missing value and for text that is no number; both mean the whole school.
    bool ok = false;
    const int id = text ? text->toInt(&ok) : 0;
    return ok ? std::optional<int>(id) : std::nullopt;
}

FakeReply DemoSchool::error(int status, const QString& message)
{
    return FakeReply::json(status, Json{{"error", message.toStdString()}});
}

}  // namespace zorvane::demo
