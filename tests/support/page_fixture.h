#pragma once
// A page as its tests meet it: a shell over the fake server (or the demo school) with a
// signed-in user, the page in a window inside that shell, the messages the window says, the
// requests the page sent, and typing, pressing and choosing as a user does (fake_shell.h).
//
//   PageFixture f;                          // messages come and go quickly from here on
//   void init() { f.start(); }              // scripted replies; f.startDemo() for the demo school
//   void cleanup() { f.stop(); }
//   auto* page = f.open(new FeeTypesScreen);
//   press(page, "Save");
//   QTRY_COMPARE(f.snacks, QStringList{"Saved"});
//   QCOMPARE(f.sent("POST", "fees/types").size(), 1);

#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/snack.h"
#include "support/fake_shell.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace zorvane::testing {

// Class 1 and Class 4 on Main, Class 2 on City.
inline Json classLookups()
{
    return Json{{"sessions", Json::array()},
                {"classSections",
                 Json::array({
                     Json{{"id", 100}, {"classId", 1}, {"className", "Class 1"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 1}},
                     Json{{"id", 101}, {"classId", 4}, {"className", "Class 4"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 1}},
                     Json{{"id", 200}, {"classId", 2}, {"className", "Class 2"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 2}},
                 })}};
}

class PageFixture {
public:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<demo::DemoSchool> school;
    std::unique_ptr<FakeShell> shell;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    QStringList snacks;  // the messages said, "error: " before an error's

    PageFixture() { quickSnacks(); }

    // Scripted replies, the school's classes among them, signed in with these campuses.
    void start(QList<AdminCampus> campuses = {{1, "Main"}, {2, "City"}})
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, classLookups()));
        shell = std::make_unique<FakeShell>(server->baseUrl().toString(), officeUser(std::move(campuses)));
        router = std::make_unique<Router>(adminPages());
        snacks.clear();
    }

    // The demo school instead of scripted replies, signed in as its office user.
    void startDemo()
    {
        server = std::make_unique<FakeServer>();
        school = std::make_unique<demo::DemoSchool>(*server);
        QList<AdminCampus> campuses;
        for (const demo::Campus& campus : demo::campuses())
            campuses.append({campus.id, QString::fromLatin1(campus.name)});
        shell = std::make_unique<FakeShell>(server->baseUrl().toString(), officeUser(campuses), school->signIn());
        router = std::make_unique<Router>(adminPages());
        snacks.clear();
    }

    void stop()
    {
        awaitLastAnswers(server.get());
        window.reset();
        finishCalls(server.get());
        router.reset();
        shell.reset();
        school.reset();
        server.reset();
    }

    // A search says how many records it found ("… found."): once the window's messages are out,
    // those lines are taken off `snacks`, so that a test compares what the page said after it.
    void forgetFound()
    {
        if (!window)
            return;
        SnackHost* host = SnackHost::of(window.get());
        QTRY_COMPARE(host->pendingCount(), 0);
        static const QRegularExpression found(QStringLiteral("^(No record|1 record|\\d+ records) found\\.$"));
        snacks.removeIf([](const QString& line) { return found.match(line).hasMatch(); });
    }

    // Shows the page inside the shell, 1280 wide.
    template <typename T>
    T* open(T* screen, int width = 1280)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        ShellContext::provide(window.get(), shell.get());
        router->provideTo(window.get());
        recordMessages(window.get(), snacks);
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(screen);
        window->show();
        return screen;
    }

    // The requests sent to an admin endpoint ("fees/types"), in order.
    QList<RecordedRequest> sent(const QByteArray& method, const QByteArray& endpoint) const
    {
        return server->requestsTo(method, "/api/admin/" + endpoint);
    }
    QList<RecordedRequest> sentWith(const QByteArray& method) const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest& r : server->requests())
            if (r.method == method)
                result << r;
        return result;
    }

    // Waits until every reply sent before now (or within `delayMs`) has been taken in.
    void settle(int delayMs = 0)
    {
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(delayMs));
        AdminApi api(ApiClient::create(server->baseUrl().toString(), QString("t")));
        QVERIFY(runTask(api.getMap("ping")).ok());
        // The ping's answer can come before another connection's: once the server has sent every
        // answer, until each has been taken in (one scripted never to come aside).
        (void)QTest::qWaitFor([this] { return server->owesReplies() || ApiClient::callsUnderWay() == 0; }, 2000);
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
};

}  // namespace zorvane::testing
