// The log line of a failed call: whoever looks after the office's computers reads which
// endpoint failed, never the outside text in its path (a father's identity-card number, a
// role or a settings tab named by the school).
#include "core/endpoints/admin_api.h"
#include "core/endpoints/reports_api.h"
#include "core/endpoints/settings_api.h"
#include "core/endpoints/students_api.h"
#include "core/endpoints/users_api.h"
#include "fake_server/fault_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::discard;
using zorvane::testing::EndpointCall;
using zorvane::testing::runTask;

namespace {

// Outside text as a school could send it: digits and dashes, a blank, a slash, markup.
const QString kCnic = QStringLiteral("35202-1234567-1");
// The blank and the slash matter most: the slash must not split the name into two path segments,
// and the blank may be escaped on its way into an address.
const QString kName = QStringLiteral("Ali Khan/<b>");

// Global because a Qt message handler is a plain function and can't carry state of its own.
QStringList g_logged;

// Puts the category before the message, giving lines such as "zorvane.http: GET …". The message
// type is ignored, so lines of any level are kept and searched.
void keepLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    g_logged << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
}

}  // namespace

// Each row makes one call that can't reach its server, collects what is logged meanwhile, and
// checks that the line names the endpoint with its outside segments masked.
class EndpointLogTest : public QObject {
    Q_OBJECT

private slots:
    void failedCallLogsNoOutsideSegment_data()
    {
        QTest::addColumn<EndpointCall>("call");
        QTest::addColumn<QString>("logged");  // method and path as the log shows them
        // The expected text is decoded as UTF-8 because the mask contains an ellipsis character.
        auto row = [](const char* name, EndpointCall call, const char* logged) {
            QTest::newRow(name) << std::move(call) << QString::fromUtf8(logged);
        };
        // Local copies, so that the closures capture their own strings by value and can run after
        // this function has returned.
        const QString cnic = kCnic;
        const QString name = kName;
        row("family", [=](AdminApi& a) { return discard(a.students().family(cnic)); }, "GET /api/admin/parents/<…>");
        // Only the outside text is masked; the numeric student id 7 stays readable in the log.
        row("student document", [=](AdminApi& a) { return discard(a.students().studentDocument(7, name)); },
            "GET /api/admin/students/7/documents/<…>");
        row("upload a student document",
            [=](AdminApi& a) { return a.students().uploadStudentDocument(7, name, QByteArray("%PDF"), "a.pdf"); },
            "POST /api/admin/students/7/documents/<…>");
        row("user", [=](AdminApi& a) { return discard(a.users().user(cnic)); }, "GET /api/admin/users/<…>");
        row("update a user", [=](AdminApi& a) { return a.users().updateUser(cnic, Json::object()); },
            "PUT /api/admin/users/<…>");
        row("delete a user", [=](AdminApi& a) { return a.users().deleteUser(cnic); }, "DELETE /api/admin/users/<…>");
        row("rename a role", [=](AdminApi& a) { return a.users().renameRole(name, "Office"); },
            "PUT /api/admin/roles/<…>");
        row("delete a role", [=](AdminApi& a) { return a.users().deleteRole(name); }, "DELETE /api/admin/roles/<…>");
        // The fixed part after the masked segment must stay, as it tells this endpoint from the
        // role itself.
        row("role's users", [=](AdminApi& a) { return discard(a.users().roleUsers(name)); },
            "GET /api/admin/roles/<…>/users");
        row("assign a role", [=](AdminApi& a) { return a.users().assignRole(name, cnic); },
            "POST /api/admin/roles/<…>/users");
        // Two outside segments are masked one by one, so the shape of the path is still visible.
        row("remove from a role", [=](AdminApi& a) { return a.users().removeFromRole(name, cnic); },
            "DELETE /api/admin/roles/<…>/users/<…>");
        row("save privileges", [=](AdminApi& a) { return a.users().savePrivileges(name, {{1, true}}); },
            "PUT /api/admin/privileges/<…>");
        // The test expects " failed:" right after the path, so no query may follow the masked
        // segment in the line.
        row("settings page", [=](AdminApi& a) { return discard(a.settings().settingsPage(name, 2)); },
            "GET /api/admin/settings/<…>");
        row("save settings", [=](AdminApi& a) { return discard(a.settings().saveSettings(name, 2, Json::object())); },
            "PUT /api/admin/settings/<…>");
        row("settings image", [=](AdminApi& a) { return discard(a.settings().settingsImage(name)); },
            "GET /api/admin/settings/images/<…>");
        row("save a settings image",
            [=](AdminApi& a) { return a.settings().saveSettingsImage(name, QByteArray("\x89PNG"), "a.png"); },
            "POST /api/admin/settings/images/<…>");
        row("report lookup", [=](AdminApi& a) { return discard(a.reports().reportLookup(name, true, 1)); },
            "GET /api/admin/reports/lookups/<…>");
    }
    void failedCallLogsNoOutsideSegment()
    {
        QFETCH(EndpointCall, call);
        QFETCH(QString, logged);
        // Refuses connections, so every row takes the failure path that writes the log line.
        FaultServer refused(FaultServer::Fault::Refuse);
        AdminApi api(ApiClient::create(refused.baseUrl().toString(), QString("t")));
        // The list outlives a row, so lines of the previous one must go first.
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLine);
        runTask(call(api));
        // Restored before any check, because a failing check returns from the function at once and
        // would otherwise leave the collecting handler installed for later rows and for QtTest's
        // own output.
        qInstallMessageHandler(previous);

        const QString all = g_logged.join(u'\n');
        const QString origin = refused.baseUrl().toString();
        // Splits at the first blank: "GET /api/admin/users/<…>" gives GET and the path. The
        // server's origin has to go between them, since its address is known only now.
        const QString method = logged.section(u' ', 0, 0);
        const QString path = logged.section(u' ', 1);
        QVERIFY2(all.contains("zorvane.http: " + method + u' ' + origin + path + " failed: Connection refused"),
                 qPrintable(all));
        // Fragments are searched besides the whole number, so a partly masked value is caught too.
        // The name is tried word by word because an escaped blank would hide it from a search for
        // the full text. All collected lines are covered, not just the failure line.
        for (const QString& secret : {kCnic, QStringLiteral("1234567"), QStringLiteral("Ali"), QStringLiteral("Khan")})
            QVERIFY2(!all.contains(secret), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(EndpointLogTest)
#include "tst_endpoint_log.moc"
