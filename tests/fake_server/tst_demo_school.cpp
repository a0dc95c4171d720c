// The demo school's own promises, asked of it over HTTP as the client asks: the report
// designer link leads to a page the demo serves.
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>

using namespace zorvane::fake;

class DemoSchoolTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<zorvane::demo::DemoSchool> school;
    QNetworkAccessManager nam;
    QByteArray token;

    struct Answer {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
        Json json() const { return Json::parse(body.toStdString()); }
    };

    // One request to an address as the client sends it, with the signed-in user's token.
    Answer send(const QByteArray& method, const QString& url, const QByteArray& body = {})
    {
        QNetworkRequest request{QUrl::fromEncoded(url.toUtf8())};
        request.setRawHeader("Authorization", "Bearer " + token);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
        Answer answer;
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
            return answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        return answer;
    }
    Json admin(const QByteArray& method, const QString& endpoint, const Json& body = nullptr)
    {
        const Answer answer = send(method, server->url("/api/admin/" + endpoint),
                                   body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
        if (answer.status != 200)
            qWarning() << method << endpoint << answer.status << answer.body;
        return answer.status == 200 ? answer.json() : Json();
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        school = std::make_unique<zorvane::demo::DemoSchool>(*server);
        token = school->signIn().toLatin1();
    }
    void cleanup()
    {
        school.reset();
        server.reset();
    }

    void designerLinkLeadsToAPageTheDemoServes()
    {
        const Json link = admin("GET", "report-link?path=%2FReports%2FReportDesigner&campusId=2");
        const QString url = QString::fromStdString(link.value("url", ""));
        QCOMPARE(url, server->url("/Reports/ReportDesigner?campusId=2"));

        const Answer page = send("GET", url);
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.body.contains("Report designer"));
    }
};

QTEST_MAIN(DemoSchoolTest)
#include "tst_demo_school.moc"
