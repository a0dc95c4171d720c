// The demo school's own promises, asked of it over HTTP as the client asks: the report
// designer link leads to a page the demo serves, the school's class-sections are listed once
// each, the dashboard counts what the demo holds, following a student added and a fee
// received, and a fee type needs its name.
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace zorvane::fake;

// Each test gets a new server, a new demo school and a new token from init(), so a student or fee
// added by one test is not seen by the next. Requests go through send(), or through admin() when a
// 200 with JSON is expected.
class DemoSchoolTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Built on *server, so cleanup() destroys it first.
    std::unique_ptr<zorvane::demo::DemoSchool> school;
    QNetworkAccessManager nam;
    QByteArray token;

    // What a test needs of a reply once the reply object is gone. A status of 0 means that no HTTP
    // status came, for example after the 30 second limit in send().
    struct Answer {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
        Json json() const { return Json::parse(body.toStdString()); }
    };

    // One request to an address as the client sends it, with the signed-in user's token.
    Answer send(const QByteArray& method, const QString& url, const QByteArray& body = {})
    {
        // The address is taken as already percent-encoded, so an escape such as %2F in a query
        // value is not encoded a second time.
        QNetworkRequest request{QUrl::fromEncoded(url.toUtf8())};
        request.setRawHeader("Authorization", "Bearer " + token);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Owned here, so the reply is deleted on every return, the timeout included.
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
        Answer answer;
        // qWaitFor() keeps processing events, without which the reply could not make progress.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
            return answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        return answer;
    }
    // Sends to an endpoint below /api/admin/, given already encoded. A null body means that none
    // is sent. A status other than 200 is logged with its body and becomes a null Json, so tests
    // that expect a refusal use send() instead.
    Json admin(const QByteArray& method, const QString& endpoint, const Json& body = nullptr)
    {
        const Answer answer = send(method, server->url("/api/admin/" + endpoint),
                                   body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
        if (answer.status != 200)
            qWarning() << method << endpoint << answer.status << answer.body;
        return answer.status == 200 ? answer.json() : Json();
    }

private slots:
    // Qt Test calls this before every test function and before every data row. The order matters:
    // the school needs the server, and the token comes from the school.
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
        // The escaped path comes back decoded, campusId is carried over, and the space in the
        // user's name is written as %20.
        QCOMPARE(url, server->url("/Reports/ReportDesigner?campusId=2&user=School%20Admin"));

        // The link is already a full address, so it goes to send() as it stands.
        const Answer page = send("GET", url);
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.body.contains("Report designer"));
    }

    void classSectionsAreListedOnce()
    {
        const Json lookups = admin("GET", "lookups/classes");
        // The minimum keeps an empty or nearly empty list from passing the loop below unnoticed.
        QVERIFY(lookups["classSections"].size() >= 10);
        QSet<QString> labels;
        for (const Json& cs : lookups["classSections"]) {
            const QString label = QString::fromStdString(cs["className"].get<std::string>() + " - "
                                                         + cs["sectionName"].get<std::string>());
            // The label goes into the failure message, so a repeated class-section is named.
            QVERIFY2(!labels.contains(label), qPrintable(label));
            labels.insert(label);
        }
    }

    void dashboardCountsWhatTheDemoHolds()
    {
        // This local hides the member school: here it is the dashboard without a campus filter,
        // while city is the one for campus 2.
        const Json school = admin("GET", "dashboard");
        const Json city = admin("GET", "dashboard?campusId=2");
        // The count below is right only while all students fit on this one page of 100.
        const Json students = admin("GET", "students?pageSize=100");
        int current = 0;
        // Expelled students are not counted; a row without the flag counts as current.
        for (const Json& row : students["items"])
            current += row.value("isExpelled", false) ? 0 : 1;
        QCOMPARE(school["students"], Json(current));
        // These figures are fixed by the demo data and change with it, unlike the school's student
        // count, which is worked out from the list.
        QCOMPARE(city["students"], Json(4));
        QCOMPARE(school["recentAdmissions"][0]["name"], Json("Ayesha Khan"));
        QCOMPARE(school["employees"], Json(8));
        QCOMPARE(city["employees"], Json(3));
        // The students pay every month but this one: nothing is collected yet this month.
        QCOMPARE(school["collectedThisMonth"], Json(0.0));
        QVERIFY(school["feesDue"].get<double>() > 0);
        QVERIFY(school["feeTrend"]["data"][4].get<double>() > 0);
    }

    void dashboardFollowsAStudentAdded()
    {
        // Comparing with an earlier dashboard keeps the test independent of how many students the
        // demo starts with.
        const Json before = admin("GET", "dashboard");
        // Admitted today, so the student is expected among the new admissions and first in the
        // recent ones.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const Json saved = admin("POST", "students",
                                 Json{{"name", "Rida Aslam"}, {"registrationNo", "GVS-2042"}, {"fatherName", "Aslam Pervaiz"},
                                      {"cnic", "35202-1212121-2"}, {"classSectionId", 104},
                                      {"admissionDate", today.toStdString()}});
        // A failed save comes back from admin() as null, which has no id, so it stops here and not
        // at the counts below.
        QVERIFY(saved.contains("id"));

        const Json after = admin("GET", "dashboard");
        QCOMPARE(after["students"], Json(before["students"].get<int>() + 1));
        QCOMPARE(after["newAdmissions"], Json(before["newAdmissions"].get<int>() + 1));
        QCOMPARE(after["parents"], Json(before["parents"].get<int>() + 1));
        QCOMPARE(after["recentAdmissions"][0]["name"], Json("Rida Aslam"));
        // At the main campus, not in the city.
        QCOMPARE(admin("GET", "dashboard?campusId=2")["students"], Json(4));
    }

    // A fee type without a name is refused, added or changed, and the school's fee types stay
    // as they were.
    void aFeeTypeWithoutANameIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("endpoint");
        // Bodies are kept as raw text so that a row can leave typeName out altogether, not just
        // give it a bad value.
        QTest::addColumn<QString>("body");
        // The same remaining fields go into every row, so typeName is the only thing that differs
        // between them.
        const QString rest = R"("sortOrder": null, "notes": "", "allowDiscount": false, "isOptional": false)";
        QTest::newRow("added empty") << QByteArray("POST") << "fees/types" << R"({"typeName": "", )" + rest + "}";
        QTest::newRow("added blank") << QByteArray("POST") << "fees/types" << R"({"typeName": "   ", )" + rest + "}";
        QTest::newRow("added null") << QByteArray("POST") << "fees/types" << R"({"typeName": null, )" + rest + "}";
        QTest::newRow("added without") << QByteArray("POST") << "fees/types" << "{" + rest + "}";
        // The PUT rows aim at fee type 1, so a change that slipped through would show when the
        // lists are compared.
        QTest::newRow("changed empty") << QByteArray("PUT") << "fees/types/1" << R"({"typeName": "", )" + rest + "}";
        QTest::newRow("changed blank") << QByteArray("PUT") << "fees/types/1" << R"({"typeName": " ", )" + rest + "}";
    }
    void aFeeTypeWithoutANameIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, endpoint);
        QFETCH(QString, body);
        const Json before = admin("GET", "fees/types");
        QCOMPARE(before["items"].size(), std::size_t(5));
        // send() is used because admin() would drop the body of a 422, which holds the message
        // checked below.
        const Answer answer = send(method, server->url("/api/admin/" + endpoint), body.toUtf8());
        QCOMPARE(answer.status, 422);
        QCOMPARE(answer.json()["errors"]["typeName"][0], Json("This field is required."));
        // Compares the whole list, so an added, changed or reordered fee type fails the test.
        QCOMPARE(admin("GET", "fees/types"), before);
    }

    void dashboardFollowsAFeeReceived()
    {
        const Json before = admin("GET", "dashboard");
        // Dated today, so that the amount falls in the current month's figures.
        const Json sent = admin("POST", "fees/receive/list",
                                Json{{"receivedOn", QDate::currentDate().toString(Qt::ISODate).toStdString()},
                                     {"sendMessage", false},
                                     {"items", Json::array({{{"registrationNo", "GVS-1654"}, {"received", 2500.0}}})}});
        QVERIFY(sent.contains("message"));

        const Json after = admin("GET", "dashboard");
        // With nothing collected at the start, this goes from 0 to 2500, and feesDue falls by the
        // same 2500.
        QCOMPARE(after["collectedThisMonth"], Json(before["collectedThisMonth"].get<double>() + 2500.0));
        QCOMPARE(after["feesDue"], Json(before["feesDue"].get<double>() - 2500.0));
        // The receipt was sent with a registration number only; the dashboard must show the
        // student's name for it.
        QCOMPARE(after["recentReceipts"][0]["name"], Json("Maryam Iqbal"));
        QCOMPARE(after["recentReceipts"][0]["amount"], Json(2500.0));
        QVERIFY(after["collectionRate"].get<double>() > 0);
        const Json widgets = admin("GET", "dashboard/widgets");
        // Index 5 is where a fee received today appears. It holds exactly 2500 because the demo
        // starts with nothing collected this month.
        QCOMPARE(widgets["feeByMonth"][5]["received"], Json(2500.0));
    }
};

QTEST_MAIN(DemoSchoolTest)
#include "tst_demo_school.moc"
