// Scan attendance, in the variants the routes open: the body of each code sent, the answer's
// card and line (first cell, status colour), the time text, and what a blank code and a
// failure leave behind.
#include "attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"

using namespace zorvane;
using namespace zorvane::attendance_test;

// Opens the scan screen through the routes that name its variants and plays a scanner at its code
// field, with a fake server recording what is sent. Each test starts from the replies init
// registers, may replace the scan reply, opens a path, and then sends codes through sendCode,
// which returns only once the answer has been handled. The checks then read the recorded request
// on one side and the card, table and field on the other. A reply has to be registered before the
// code that should get it is sent. The time tests at the end call a plain function and open no
// screen.
class ScanAttendanceScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by openAt and cleared after each test; the helpers below use it without a check, so a
    // test opens a path before it types.
    ScanAttendanceScreen* screen = nullptr;

    // The screen is made by the matched route and not built here, so the variant under test is the
    // one the path really gives.
    void openAt(const QString& path)
    {
        const auto match = f.router->match(Location::parse(path));
        QVERIFY(match);
        // The cast gives null when the route makes some other kind of screen, which the next check
        // reports.
        screen = qobject_cast<ScanAttendanceScreen*>(match->screen.make());
        QVERIFY(screen);
        f.open(screen);
        QTRY_VERIFY(screen->picker());
        // The screen must put the keyboard in the code field by itself, as a scanner types
        // wherever the focus is.
        QTRY_VERIFY(screen->codeField()->lineEdit()->hasFocus());
    }
    void typeAndEnter(const QString& code)
    {
        QTest::keyClicks(screen->codeField()->lineEdit(), code);
        QTest::keyClick(screen->codeField()->lineEdit(), Qt::Key_Return);
    }
    // Sends one code and waits for its answer. The requests are counted before and after, so it
    // can be called several times in one test, and it serves refused codes as well as accepted
    // ones.
    void sendCode(const QString& code)
    {
        const auto before = f.sent("POST", "attendance/scan").size();
        typeAndEnter(code);
        QTRY_COMPARE(f.sent("POST", "attendance/scan").size(), before + 1);
        // An enabled button is taken as the sign that the answer has been handled; without this
        // wait the checks that follow could read the screen too early.
        QTRY_VERIFY(screen->saveButton()->isEnabled());
    }

private slots:
    void init()
    {
        f.start();
        // Both type lookups get the same list, so any variant can be opened without registering
        // one.
        f.server->onAdmin("GET", "lookups/attendance-types", FakeReply::json(200, typesReply()));
        f.server->onAdmin("GET", "lookups/staff-attendance-types", FakeReply::json(200, typesReply()));
        // The standing answer is "not found", which is enough for tests that look only at the
        // request or at the order of entries.
        f.server->onAdmin("POST", "attendance/scan", FakeReply::json(200, Json{{"found", false}, {"status", "Unknown"}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theBodyOfEachVariant_data()
    {
        // Bodies are compared as text, so the order of the keys counts, and so does a key that is
        // left out.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("campus");
        QTest::addColumn<QString>("type");  // "" leaves the drop-down alone
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("students") << "/attendance" << true << "" << "Student Attendance"
                                  << R"({"code":"R-1","staff":false,"typeId":0,"campusId":1})";
        QTest::newRow("student") << "/attendance/student" << true << "" << "Student Attendance"
                                 << R"({"code":"R-1","staff":false,"typeId":0,"campusId":1})";
        // Choosing "Leave" sends its id, 3; the rows that leave the drop-down alone send 0.
        QTest::newRow("by reg nos") << "/attendance/by-reg-nos" << true << "Leave" << "Attendance By Reg No"
                                    << R"({"code":"R-1","staff":false,"typeId":3,"campusId":1})";
        QTest::newRow("staff") << "/attendance/staff" << true << "" << "Staff Attendance"
                               << R"({"code":"R-1","staff":true,"typeId":0,"campusId":1})";
        QTest::newRow("by staff codes, auto") << "/attendance/by-staff-codes" << true << "" << "Attendance By Staff Codes"
                                              << R"({"code":"R-1","staff":true,"typeId":0,"campusId":1})";
        // Without a campus the campusId key is left out altogether, not sent as null or 0.
        QTest::newRow("no campus") << "/attendance/staff" << false << "" << "Staff Attendance"
                                   << R"({"code":"R-1","staff":true,"typeId":0})";
    }
    void theBodyOfEachVariant()
    {
        QFETCH(QString, path);
        QFETCH(bool, campus);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // The fixture is started a second time, now with an empty list, and the scan reply is
        // registered again after it. The type lookups are not, as this row leaves the drop-down
        // alone.
        if (!campus) {
            f.start({});
            f.server->onAdmin("POST", "attendance/scan", FakeReply::json(200, Json{{"found", false}}));
        }
        openAt(path);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), title);
        if (!type.isEmpty()) {
            // The list arrives from the server, so the entry can be chosen only once all four are
            // there.
            QTRY_COMPARE(screen->typeDrop()->items().size(), 4);
            QCOMPARE(screen->typeDrop()->items().at(0).second, QString("Auto (Present / Late coming)"));
            choose(screen->typeDrop(), type);
        }
        // Typed with blanks on both sides, while each expected body holds "R-1": the code is
        // trimmed before it is sent.
        sendCode("  R-1 ");
        QCOMPARE(bodyText(f.sent("POST", "attendance/scan").at(0)), body);
    }

    // Three blanks count as no code. Both ways of sending are tried, Enter and the button, and
    // neither may reach the server.
    void aBlankCodeIsRefused()
    {
        openAt("/attendance");
        typeAndEnter("   ");
        QCOMPARE(screen->codeField()->errorText(), std::optional<QString>("This field is required"));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // Gives a request sent by mistake the time to arrive; without it the empty list below
        // would prove little.
        f.settle();
        QVERIFY(f.sent("POST", "attendance/scan").isEmpty());
    }

    // The line starts with the person's own code when found, else the code sent; the status
    // is in the error colour unless found and not "Error".
    void whatAnAnswerShows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<QString>("cardTitle");
        QTest::addColumn<bool>("errorColour");
        // A student's own code is registrationNo: "R-77" is shown and the "x" in code is not. The
        // card is titled with that number, not with the name.
        QTest::newRow("student found") << "/attendance"
                                       << R"({"found":true,"registrationNo":"R-77","code":"x","name":"Ali","status":"Present"})"
                                       << "R-77" << "R-77" << false;
        // For staff it is the other way round: code gives "E-5", registrationNo is passed over,
        // and the card carries the name.
        QTest::newRow("staff found") << "/attendance/staff"
                                     << R"({"found":true,"registrationNo":"x","code":"E-5","name":"Amna","status":"Late"})"
                                     << "E-5" << "Amna" << false;
        // The "zz" in the answer does not reach the first cell, which shows "typed", the code that
        // was sent.
        QTest::newRow("not found") << "/attendance"
                                   << R"({"found":false,"code":"zz","status":"No such student"})"
                                   << "typed" << "Not Found" << true;
        // Only a real boolean counts as found. The text "true" is treated as not found, even with
        // a registrationNo beside it.
        QTest::newRow("found as text") << "/attendance"
                                       << R"({"found":"true","registrationNo":"R-1","status":"Present"})"
                                       << "typed" << "Not Found" << true;
        // A person can be found and still have the status "Error": the code and name show as
        // usual, and only the colour changes.
        QTest::newRow("error status") << "/attendance/by-staff-codes"
                                      << R"({"found":true,"code":"E-6","name":"Bilal","status":"Error"})"
                                      << "E-6" << "Bilal" << true;
    }
    void whatAnAnswerShows()
    {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        QFETCH(QString, firstCell);
        QFETCH(QString, cardTitle);
        QFETCH(bool, errorColour);
        // Takes the place of the reply from init, so it must come before the code is sent.
        f.server->onAdmin("POST", "attendance/scan", FakeReply::json(200, Json::parse(answer.toStdString())));
        openAt(path);
        sendCode("typed");
        QTRY_VERIFY(screen->answerCard());
        QCOMPARE(screen->answerCard()->titleLabel()->text(), cardTitle);
        GridTable* table = screen->table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cellText(table, 0, 0), firstCell);
        // The status is read as the last cell of the row, so the check does not depend on how many
        // columns a variant has.
        const TableCell& status = table->table()->rows().at(0).cells.back();
        QVERIFY(status.strong);
        // A cell with no colour of its own also compares unequal here, so false means "not the
        // error colour" and nothing more exact.
        QCOMPARE(status.color == std::optional<ColorRole>(ColorRole::Error), errorColour);
        // After an answer the field is empty and keeps the keyboard, so the next code can follow
        // without a click.
        QCOMPARE(screen->codeField()->text(), QString());
        QVERIFY(screen->codeField()->lineEdit()->hasFocus());
    }

    void theNotFoundCardNamesCodeAndStatus()
    {
        f.server->onAdmin("POST", "attendance/scan",
                          FakeReply::json(200, Json{{"found", false}, {"code", "zz"}, {"status", "No such student"}}));
        openAt("/attendance");
        sendCode("zz");
        QTRY_VERIFY(screen->answerCard());
        QStringList texts;
        // The line is looked for among all labels of the card, so its place in the layout may
        // change but its wording may not.
        for (QLabel* label : screen->answerCard()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("zz: No such student"));
    }

    // sendCode waits for each answer, so A-1 is surely entered before A-2 and the newer one must
    // come out on top. Both are "not found" answers, which is why the first column holds the codes
    // as sent.
    void entriesGatherNewestFirst()
    {
        openAt("/attendance");
        sendCode("A-1");
        sendCode("A-2");
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"A-2", "A-1"}));
        QCOMPARE(screen->table()->headers(), (QStringList{"Reg No", "Name", "Father's Name", "Class", "Time", "Status"}));
    }

    // A refused request leaves no trace but the message under the field: no entry and no card. The
    // code stays in the field with the keyboard, so Enter can send it again.
    void aFailureKeepsTheCode()
    {
        f.server->onAdmin("POST", "attendance/scan", FakeReply::json(400, Json{{"error", "Scanner offline."}}));
        openAt("/attendance/staff");
        sendCode("E-9");
        QCOMPARE(screen->codeField()->errorText(), std::optional<QString>("Scanner offline."));
        QCOMPARE(screen->codeField()->text(), QString("E-9"));
        QVERIFY(screen->codeField()->lineEdit()->hasFocus());
        QVERIFY(screen->entries().empty());
        QVERIFY(!screen->answerCard());
    }

    void theTimeText_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << "2024-05-06T13:05:00" << "01:05 PM";
        // A blank in place of the "T" and a missing seconds part are both accepted.
        QTest::newRow("blank parted") << "2024-05-06 08:05" << "08:05 AM";
        // The hour 0 is written as 12 AM, and in the next row the hour 12 stays 12 with PM.
        QTest::newRow("midnight") << "2024-05-06T00:00:00" << "12:00 AM";
        QTest::newRow("noon") << "2024-05-06T12:30:00" << "12:30 PM";
        QTest::newRow("Z") << "2024-05-06T13:05:00Z" << "01:05 PM";
        // The time is shown in UTC: 13:05 at +05:00 is 08:05 there. The row above, already in UTC,
        // keeps its 13:05.
        QTest::newRow("offset") << "2024-05-06T13:05:00+05:00" << "08:05 AM";
        // A time without a date gives an empty text, as do words and an empty string; none of them
        // is shown raw.
        QTest::newRow("time alone") << "13:05" << "";
        QTest::newRow("no date-time") << "late" << "";
        QTest::newRow("empty") << "" << "";
    }
    void theTimeText()
    {
        QFETCH(QString, time);
        QFETCH(QString, text);
        QCOMPARE(scanTimeText(Json(time.toStdString())), text);
    }
};

// Supplies main with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(ScanAttendanceScreenTest)
#include "tst_scan_attendance_screen.moc"
