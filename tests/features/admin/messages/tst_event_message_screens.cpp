// The event message pages (attendance, issued and received fee, date sheet): the checks before a load and a
// send, the load's query, the rows shown, and the body a send makes: ticked rows in ticking
// order with the criteria they were viewed for, whatever the drop-downs show by then.
#include "../attendance/attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/event_message_screens.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/page_parts.h"

#include <QCheckBox>

using namespace zorvane;

using namespace zorvane::attendance_test;

namespace {

// The same three rows answer the load of every event page, so one row mixes keys that different
// pages read. Expected texts and ids further down depend on the order and the exact values here.
Json eventRows()
{
    // The value forms differ on purpose of the checks: "12" is text yet leaves as the number 12 in
    // an attendance send, "soon" is no month and shows as an empty cell, and R-3 has neither dates
    // nor an amount.
    return Json{{"items", Json::array({
                              Json{{"registrationNo", "R-1"}, {"studentName", "Ali"}, {"attendanceId", 11},
                                   {"attendanceDate", "2024-03-05T14:07:00"}, {"forMonth", "2024-03-01"},
                                   {"received", "2500.5"}, {"entryDate", "2024-03-09T00:30:00"}},
                              Json{{"registrationNo", "R-2"}, {"studentName", "Hina"}, {"attendanceId", "12"},
                                   {"forMonth", "soon"}, {"received", 1200}, {"entryDate", "2024-12-31T13:05:00"}},
                              Json{{"registrationNo", "R-3"}, {"studentName", "Omar"}, {"attendanceId", 13.9}},
                          })}};
}

// Takes an int because the data tables carry the kind in an int column. The date sheet leaves the
// switch by break and is built by the last return, so a value outside the four cases would also
// give a date sheet page.
EventMessageScreen* makeEventScreen(int kind)
{
    switch (EventKind(kind)) {
    case EventKind::Attendance: return new SendAttendanceScreen;
    case EventKind::IssuedFee: return new SendIssuedFeeScreen;
    case EventKind::ReceivedFee: return new SendReceiveFeeScreen;
    case EventKind::DateSheet: break;
    }
    return new SendDateSheetScreen;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so
// snacks, recorded requests and routes start afresh every time and the counts below can be
// absolute.
class EventMessageScreensTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set when a test opens its page and cleared in cleanup() after the fixture has stopped, so no
    // test starts with the page of the one before.
    EventMessageScreen* screen = nullptr;

    // Opens the page of a kind and waits until its drop-downs can be used; choosing an entry
    // before its lookups have arrived would find nothing to choose.
    void open(int kind)
    {
        screen = f.open(makeEventScreen(kind));
        // The received fee page has a campus drop of its own and is ready once that has entries.
        // Returning here keeps the picker waits below away from it.
        if (EventKind(kind) == EventKind::ReceivedFee) {
            QTRY_VERIFY(!screen->campusDrop()->items().isEmpty());
            return;
        }
        // The condition is polled, and picker() is tested first so that an early round with no
        // picker yet does not dereference null.
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        if (EventKind(kind) == EventKind::DateSheet)
            QTRY_VERIFY(!screen->picker()->exams().empty());
    }
    // Fills the criteria from the top down. The campus is left as it opened, which is why the
    // expected queries and bodies carry campusId 1.
    void chooseAll()
    {
        if (screen->kind() == EventKind::ReceivedFee)
            return;  // the user's first campus stands
        choose(screen->picker()->classDrop(), "Class 4");
        choose(screen->picker()->sectionDrop(), "A");
        if (screen->kind() == EventKind::DateSheet) {
            choose(screen->picker()->examDrop(), "Mid Term");
            // The held months depend on the exam, so they are awaited after "Mid Term" is chosen
            // and before "March" is picked.
            QTRY_VERIFY(!screen->picker()->months().empty());
            choose(screen->picker()->monthDrop(), "March");
        }
    }
    // Presses the load button and returns once an answer is in the list. The page has already sent
    // GETs for its lookups, so the wait is for more than the count taken before the click, not for
    // a fixed number; this also makes a second call wait for its own request.
    void view()
    {
        const auto before = f.sentWith("GET").size();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(f.sentWith("GET").size() > before);
        QTRY_VERIFY(screen->list()->rows().has_value());
    }
    void pressSend() { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); }
    void chooseCampus(const QString& name)
    {
        choose(screen->kind() == EventKind::ReceivedFee ? static_cast<PickDropdown*>(screen->campusDrop())
                                                        : screen->picker()->campusDrop(),
               name);
    }
    // Sets the answers for the lookups and for the load and send of all four pages. A test that
    // needs another answer registers the same method and path again afterwards, and a test that
    // restarts the fixture has to call this again.
    void routes()
    {
        f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
        // The held month has id 70 while the exam has id 7, so the examHeldId of 70 expected in
        // theDateSheet() can only come from the month.
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March"}}})}}));
        for (const char* path : {"messages/attendance", "messages/issued-fee", "messages/datesheet", "messages/received-fee"}) {
            f.server->onAdmin("GET", path, FakeReply::json(200, eventRows()));
            f.server->onAdmin("POST", path, FakeReply::json(200, Json{{"message", "Queued."}}));
        }
    }

private slots:
    void init()
    {
        // The fixture starts first because routes() registers its answers on f.server.
        f.start();
        routes();
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // No section chosen: the load is refused; no tick (or, for the date sheet, no criteria):
    // the send is refused. Nothing goes out.
    void theChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("loadCheck");
        QTest::addColumn<QString>("sendCheck");
        QTest::newRow("attendance") << int(EventKind::Attendance) << "Please select campus, class and section."
                                    << "Please select at least one student before continue";
        QTest::newRow("issued fee") << int(EventKind::IssuedFee) << "Please select month and campus before continue"
                                    << "Please select at least one student to continue.";
        // The date sheet is sent without rows, so its send fails on the same missing criteria as
        // its load instead of asking for a student.
        QTest::newRow("date sheet") << int(EventKind::DateSheet) << "Please select exam and campus before continue"
                                    << "Please select exam and campus before continue";
    }
    void theChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, loadCheck);
        QFETCH(QString, sendCheck);
        open(kind);
        // Only the class is chosen. The section, and on the date sheet also the exam, stay open,
        // so the load has something to refuse.
        choose(screen->picker()->classDrop(), "Class 4");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // Waiting for the first snack before pressing send fixes the order of the two messages, so
        // index 1 below is surely the send's.
        QTRY_COMPARE(f.snacks, QStringList{"error: " + loadCheck});
        pressSend();
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), "error: " + sendCheck);
        // An absent request proves something only after time to arrive; without settling first,
        // one still on its way would go unnoticed.
        f.settle();
        QVERIFY(f.sent("GET", "messages/attendance").isEmpty());
        QVERIFY(f.sent("GET", "messages/issued-fee").isEmpty());
        QVERIFY(f.sentWith("POST").isEmpty());
    }

    // Viewed for Main and March; then City and April are chosen; rows 2 and 1 ticked in that
    // order. The send names Main and March.
    void theBodyOfASend_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        // The ids are those of row 1 and then row 0, and the text "12" of the row goes out as a
        // number. This page has no month in its query or body.
        QTest::newRow("attendance") << int(EventKind::Attendance) << "messages/attendance"
                                    << "campusId=1&classId=4&sectionId=1"
                                    << R"({"campusId":1,"attendanceIds":[12,11]})";
        // includeRemarks is true although the test never touches the remarks box, so this row also
        // pins the box's starting state.
        QTest::newRow("issued fee") << int(EventKind::IssuedFee) << "messages/issued-fee"
                                    << "campusId=1&classId=4&month=2024-03&sectionId=1"
                                    << R"({"campusId":1,"month":"2024-03","includeRemarks":true,"regNos":["R-2","R-1"]})";
        QTest::newRow("received fee") << int(EventKind::ReceivedFee) << "messages/received-fee"
                                      << "campusId=1&month=2024-03"
                                      << R"({"campusId":1,"month":"2024-03","regNos":["R-2","R-1"]})";
    }
    void theBodyOfASend()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        open(kind);
        // Emitting changed() stands for the user picking March 2024. Pages without a month field
        // skip it, here and again after the load.
        if (screen->monthField())
            Q_EMIT screen->monthField()->changed(QDate(2024, 3, 1));
        chooseAll();
        view();
        QStringList pairs;
        for (const auto& [key, value] : f.sent("GET", path.toUtf8()).at(0).queryPairs())
            pairs << key + "=" + value;
        // Sorting by text makes the comparison independent of the order in which the page adds its
        // parameters; the expected queries are written in that sorted order, for example month
        // before sectionId.
        pairs.sort();
        QCOMPARE(pairs.join("&"), query);
        const QString counted = kind == int(EventKind::Attendance)  ? " students."
                                : kind == int(EventKind::IssuedFee) ? " fee slips."
                                                                    : " receipts.";
        // The whole snack list is compared, so the load must have said exactly one thing: the
        // count of the three rows with the page's own noun.
        QTRY_COMPARE(f.snacks, QStringList{"3" + counted});
        // From here the criteria on screen differ from those of the load. A body built from the
        // fields would now say 2024-04 and another campus, and the comparison below would fail.
        if (screen->monthField())
            Q_EMIT screen->monthField()->changed(QDate(2024, 4, 1));
        chooseCampus("City");
        // Rows count from 0, so this ticks R-2 and the next line R-1, which gives ["R-2","R-1"].
        tick(screen->table(), 1);
        tick(screen->table(), 0);
        pressSend();
        QTRY_COMPARE(f.sent("POST", path.toUtf8()).size(), 1);
        // The body is compared as text, so the order of the keys and the form of the numbers count
        // too.
        QCOMPARE(bodyText(f.sent("POST", path.toUtf8()).at(0)), body);
        QTRY_COMPARE(f.snacks.last(), QString("Queued."));
        QCOMPARE(screen->list()->tickedRows(), (QList<int>{1, 0}));  // a send keeps the ticks
    }

    void theAllBoxTicksInTableOrder()
    {
        open(int(EventKind::IssuedFee));
        chooseAll();
        view();
        // Ticking all and then unticking row 1 leaves rows 0 and 2, sent as R-1 and R-3. The
        // toggle turns the remarks box off, so includeRemarks becomes false.
        tickAll(screen->table());
        tick(screen->table(), 1, false);
        toggle(screen->remarksBox());
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/issued-fee").size(), 1);
        const Json sent = f.sent("POST", "messages/issued-fee").at(0).json();
        QCOMPARE(sent.at("regNos"), Json::array({"R-1", "R-3"}));
        QCOMPARE(sent.at("includeRemarks"), Json(false));
    }

    void aReloadEmptiesTheTicks()
    {
        open(int(EventKind::Attendance));
        chooseAll();
        view();
        tick(screen->table(), 0);
        // The second load brings the same rows, yet the tick on row 0 must not survive it; the
        // send is then refused just as if nothing had ever been ticked.
        view();
        QVERIFY(screen->list()->tickedRows().isEmpty());
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Please select at least one student before continue"));
        QVERIFY(f.sentWith("POST").isEmpty());
    }

    void theRowsShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("texts");
        // The time 14:07 becomes 02:07 PM after a day-first date; the two rows without
        // attendanceDate stay empty.
        QTest::newRow("attendance time") << int(EventKind::Attendance) << 4
                                         << QStringList{"05/03/2024 02:07 PM", "", ""};
        QTest::newRow("fee month") << int(EventKind::IssuedFee) << 6 << QStringList{"01/03/2024", "", ""};
        // The same forMonth that the issued fee page shows as 01/03/2024 appears here as month and
        // year; "soon" and a missing month both give an empty cell.
        QTest::newRow("received month") << int(EventKind::ReceivedFee) << 4 << QStringList{"Mar, 2024", "", ""};
        // The text "2500.5" is read as a number and gets two decimals, the whole number 1200 gets
        // none, and a missing amount shows as 0, not as an empty cell.
        QTest::newRow("received amount") << int(EventKind::ReceivedFee) << 5 << QStringList{"2,500.50", "1,200", "0"};
        QTest::newRow("received date") << int(EventKind::ReceivedFee) << 6 << QStringList{"09/03/2024", "31/12/2024", ""};
        // Date and time columns both come from entryDate. Half past midnight checks the
        // twelve-hour edge: 00:30 must read 12:30 AM.
        QTest::newRow("received time") << int(EventKind::ReceivedFee) << 7 << QStringList{"12:30 AM", "01:05 PM", ""};
    }
    void theRowsShown()
    {
        QFETCH(int, kind);
        QFETCH(int, column);
        QFETCH(QStringList, texts);
        open(kind);
        const QString hint = kind == int(EventKind::IssuedFee)     ? "Choose the criteria and press View."
                             : kind == int(EventKind::ReceivedFee) ? "Choose the campus and month and press View."
                                                                   : "Choose the criteria and press Search.";
        // Read before the first load, since an empty answer replaces this hint with its own text.
        QCOMPARE(screen->table()->emptyLabel()->text(), hint);
        chooseAll();
        view();
        QCOMPARE(columnTexts(screen->table(), column), texts);
    }

    void anEmptyAnswerSaysSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("issued fee") << int(EventKind::IssuedFee) << "messages/issued-fee" << "No fee slips found.";
        QTest::newRow("received fee") << int(EventKind::ReceivedFee) << "messages/received-fee" << "No received fee found.";
    }
    void anEmptyAnswerSaysSo()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QString, text);
        // Replaces the answer that init() registered with an empty list for this path only.
        f.server->onAdmin("GET", path.toUtf8(), FakeReply::json(200, Json{{"items", Json::array()}}));
        open(kind);
        chooseAll();
        view();
        // There is no "error: " in front, so an empty answer counts as information and not as a
        // failure.
        QTRY_COMPARE(f.snacks, QStringList{text});
        QCOMPARE(screen->table()->emptyLabel()->text(), text);
    }

    // A user with no campus: "View" asks nothing and says what is missing; the send needs a
    // tick first.
    void theReceivedFeeWithoutCampus()
    {
        // init() has already started the fixture with its usual user, so it is stopped and started
        // again with an empty list of campuses.
        f.stop();
        f.start({});
        routes();
        // open() is bypassed because it waits for the campus drop to have entries, which never
        // happens for this user.
        screen = f.open(makeEventScreen(int(EventKind::ReceivedFee)));
        QTRY_VERIFY(screen->campusDrop()->value() == std::nullopt);
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select month and campus before continue"});
        pressSend();
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), QString("error: Please select at least one student to continue."));
        f.settle();
        QVERIFY(f.sent("GET", "messages/received-fee").isEmpty());
        QVERIFY(f.sentWith("POST").isEmpty());
    }

    void theReceivedFeeOfTheDemoSchool()
    {
        f.stop();
        // The demo school gives its own answers, so routes() is not called after this start.
        f.startDemo();
        open(int(EventKind::ReceivedFee));
        Q_EMIT screen->monthField()->changed(QDate(2024, 3, 1));
        view();
        QTRY_VERIFY(screen->table()->rowCount() > 0);
        QCOMPARE(cellText(screen->table(), 0, 4), QString("Mar, 2024"));
        QVERIFY(!cellText(screen->table(), 0, 7).isEmpty());
        tick(screen->table(), 0);
        pressSend();
        // Only the end of the text is checked, as what comes before it is the demo school's to
        // word.
        QTRY_VERIFY(f.snacks.last().endsWith("queued for sending."));
    }

    // A refused send keeps the rows and the ticks and clears the busy flag.
    void aRefusedSendKeepsTheTicks()
    {
        // Takes the place of the "Queued." answer from init(); the text under "error" is what the
        // snack must show.
        f.server->onAdmin("POST", "messages/received-fee", FakeReply::json(422, Json{{"error", "No credit left."}}));
        open(int(EventKind::ReceivedFee));
        view();
        tick(screen->table(), 2);
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: No credit left."));
        QTRY_VERIFY(screen->sendButton()->isEnabled());
        QCOMPARE(screen->table()->rowCount(), 3);
        QCOMPARE(screen->list()->tickedRows(), QList<int>{2});
    }

    // The date sheet goes without rows, with the criteria chosen now; the exclusion text only
    // while its box is ticked.
    void theDateSheet_data()
    {
        QTest::addColumn<bool>("excluding");
        QTest::addColumn<QString>("exclude");
        // The expected text has no outer spaces although the test types some, so the page has to
        // trim the field.
        QTest::newRow("excluding") << true << "R-1, R-2";
        QTest::newRow("box unticked") << false << "";
    }
    void theDateSheet()
    {
        QFETCH(bool, excluding);
        QFETCH(QString, exclude);
        open(int(EventKind::DateSheet));
        chooseAll();
        toggle(screen->excludeBox());
        QVERIFY(screen->excludeField()->isVisible());
        QTest::keyClicks(screen->excludeField()->lineEdit(), " R-1, R-2 ");
        // The text has already been typed when the box is unticked, so the empty exclusion
        // expected for this row shows that the box decides and not the field's content.
        if (!excluding) {
            toggle(screen->excludeBox());
            QVERIFY(!screen->excludeField()->isVisible());
        }
        // No load comes before this send, and the last check confirms that the send itself does
        // not trigger one.
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/datesheet").size(), 1);
        QCOMPARE(f.sent("POST", "messages/datesheet").at(0).json(),
                 (Json{{"campusId", 1}, {"classId", 4}, {"sectionId", 1}, {"examHeldId", 70},
                       {"excludeRegNos", exclude.toStdString()}}));
        QVERIFY(f.sent("GET", "messages/datesheet").isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included below, after the class.
QTEST_MAIN(EventMessageScreensTest)
#include "tst_event_message_screens.moc"
