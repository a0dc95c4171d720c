// The visitor register as a user meets it against the fake server: the list's query and cells,
// search on the current page, the new-visitor form, the edit dialog, delete and the way between.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/session/shell_context.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/campus/visitor_screens.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/time_boxes.h"
#include "support/under_way.h"
#include "support/page_fixture.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

#include <ctime>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

using VisitorQuery = QList<QPair<QString, QString>>;

// Only the name and date vary; the other values are fixed so tests can compare whole cells and
// request bodies against literals. The date is taken as Json, not text, so a caller can pass null
// or an unreadable string. The key "vistorType" is spelled that way in the data, and the list's
// "Parent" cell is filled from it.
Json visitorRow(int id, const char* name, Json date)
{
    return Json{{"id", id},          {"name", name},           {"relationship", "Father"}, {"cnic", "35202"},
                {"contact", "0300"}, {"description", "Fees"},  {"date", std::move(date)},  {"vistorType", "Parent"}};
}

// Local time cut to the minute, the same form in which the create request carries its date. The
// create test calls this before opening the form and again after the post, so a minute that turns
// over in between does not fail it.
QString visitorStampNow()
{
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
}

}  // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(), so scripted
// replies, recorded requests and snacks start afresh. A test scripts the replies first, because a
// list screen loads as soon as it is opened, then works the real widgets and checks what the
// server received and what the user sees.
class VisitorScreensTest : public QObject {
    Q_OBJECT

    PageFixture f;

    template <typename T>
    T* open()
    {
        auto* screen = f.open(new T);
        return screen;
    }

    // Returns once the first load has delivered its rows, so callers may press row buttons or
    // count requests at once. An empty register counts as loaded too: the optional has to hold a
    // value, not a row. A test whose load fails must use open() instead.
    VisitorListScreen* openList()
    {
        auto* screen = open<VisitorListScreen>();
        // QTRY_VERIFY leaves the function with a bare return when it fails, which a function
        // returning a pointer cannot contain. The lambda gives it a void function to leave; the
        // failure is still recorded, and openList() then goes on to return the screen.
        [&] { QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value()); }();
        return screen;
    }

    // Every read of the register since the server started, oldest first. That includes the fresh
    // read made by saving an edit, so the counts in the tests are running totals and not loads per
    // step.
    QList<RecordedRequest> listLoads() { return f.server->requestsTo("GET", "/api/admin/visitors"); }

    // Presses a button in the first row. Cell 4 follows the four text cells and holds the actions:
    // 0 opens the edit dialog, 1 asks to delete. The call inside needs its full namespace, because
    // this member hides the free function of the same name.
    static void pressAction(VisitorListScreen* screen, int action)
    {
        zorvane::testing::pressAction(screen->grid()->table(), 0, 4, action);
    }

    // The body without its "date", which follows the clock; the date is checked apart.
    static QString withoutDate(Json body)
    {
        // The body is taken by value, so the caller's copy keeps its date for the separate check.
        // The result is compared as text, which makes the order of the keys count as well as their
        // values.
        body.erase("date");
        return QString::fromStdString(body.dump());
    }

    // The demo school in place of the scripted server, signed in, with its campuses.
    void startDemo()
    {
        // init() has already started the scripted server, so that one has to be stopped before the
        // demo school takes its place. Call this before opening a screen.
        f.stop();
        f.startDemo();
    }

private slots:
    void init()
    {
        // The order matters: campus 4 comes first, and createAddsTheCampus() expects that id in
        // the posted body.
        f.start({{4, "Campus A"}, {9, "Campus B"}});
    }

    void cleanup()
    {
        f.stop();
    }

    void visitorWhenReadsLeniently_data()
    {
        // The column holds JSON source, not plain text. That is how one column can carry both a
        // string, with its inner quotes, and a real null.
        QTest::addColumn<QString>("value");  // JSON
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon") << R"("2024-03-05T14:07:00")" << "05/03/2024 02:07 PM";
        QTest::newRow("space and no seconds") << R"("2024-03-05 09:30")" << "05/03/2024 09:30 AM";
        // A date without a time is read as 00:00, which a 12-hour clock writes as 12:00 AM.
        QTest::newRow("date alone is midnight") << R"("2024-03-05")" << "05/03/2024 12:00 AM";
        // Text that is no date gives an empty cell; the raw text is not shown.
        QTest::newRow("unreadable") << R"("soon")" << "";
        QTest::newRow("null") << "null" << "";
    }

    void visitorWhenReadsLeniently()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(visitorWhen(Json::parse(value.toStdString())), shown);
    }

    // A visit is a moment: one written with a zone shows on this computer's clock.
    void aZonedVisitShowsOnThisComputersClock()
    {
        const QByteArray zone = qgetenv("TZ");
        // An unset variable and an empty one both read as an empty byte array, so whether it was
        // set has to be remembered separately to restore it exactly.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Asia/Karachi");
        // Changing the environment is not enough by itself: tzset() makes the C library read TZ
        // again.
        tzset();
        const QString shown = visitorWhen(Json("2024-03-05T09:07:00Z"));
        const QString offset = visitorWhen(Json("2024-03-05T23:07:00-08:00"));
        // The zone is put back before the comparisons, because a failing QCOMPARE returns at once
        // and would leave the later tests running on Karachi time.
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        // Karachi is five hours ahead of UTC, so 09:07Z becomes 14:07.
        QCOMPARE(shown, QString("05/03/2024 02:07 PM"));
        // 23:07 at -08:00 is 07:07 UTC on the next day, and five hours more make 12:07 PM. The day
        // moves from the 5th to the 6th along with the hour.
        QCOMPARE(offset, QString("06/03/2024 12:07 PM"));
    }

    // The first load asks with empty criteria; "Search" reloads the page on screen with the
    // trimmed name and the dates once chosen.
    void listQueryAndSearch()
    {
        Json rows = Json::array();
        // Fifteen rows fill one page of 15, and a total of 20 leaves a second page for the pager's
        // next button to go to. The reply is the same whichever page is asked for.
        for (int i = 1; i <= 15; ++i)
            rows.push_back(visitorRow(i, "Kamran", "2024-03-05T14:07:00"));
        f.server->onAdmin("GET", "visitors", FakeReply::json(200, Json{{"items", rows}, {"total", 20}}));
        VisitorListScreen* screen = openList();

        QCOMPARE(listLoads().size(), 1);
        // The pairs are compared in order and in full, so this also proves that no date key is
        // sent while no date is chosen.
        QCOMPARE(listLoads().at(0).queryPairs(),
                 (VisitorQuery{{"search", ""}, {"page", "1"}, {"pageSize", "15"}, {"name", ""}}));
        QStringList shown;
        const auto& cells = screen->grid()->table()->table()->rows().at(0).cells;
        // The last cell holds the row's buttons and is left out. Writing i + 1 < size() also holds
        // for an empty row, where size() - 1 would wrap round to a huge unsigned number.
        for (std::size_t i = 0; i + 1 < cells.size(); ++i)
            shown << cells.at(i).text;
        QCOMPARE(shown.join('|'), QString("05/03/2024 02:07 PM|Kamran|Fees|Parent"));

        QTest::mouseClick(screen->grid()->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(listLoads().size(), 2);
        QCOMPARE(listLoads().at(1).queryValue("page"), std::optional<QString>("2"));

        // Choosing criteria loads nothing by itself.
        Q_EMIT screen->fromBox()->changed(QDate(2024, 3, 1));
        Q_EMIT screen->toBox()->changed(QDate(2024, 3, 31));
        QTest::keyClicks(screen->nameField()->lineEdit(), "  Kam ");
        QCOMPARE(listLoads().size(), 2);
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(listLoads().size(), 3);
        // The page stays at 2, since a search does not go back to the first page, and "  Kam "
        // arrives without its spaces. The dates go out in ISO form although the cells show the day
        // first.
        QCOMPARE(listLoads().at(2).queryPairs(), (VisitorQuery{{"search", ""},
                                                               {"page", "2"},
                                                               {"pageSize", "15"},
                                                               {"name", "Kam"},
                                                               {"fromDate", "2024-03-01"},
                                                               {"toDate", "2024-03-31"}}));
        QVERIFY(!screen->searchButton()->isBusy());
    }

    void failedLoadShowsTheMessage()
    {
        f.server->onAdmin("GET", "visitors", FakeReply::json(400, Json{{"error", "Register closed."}}));
        // The plain open() is used because openList() waits for rows, and this load brings an
        // error instead. The text expected below is the "error" value of the reply's body.
        VisitorListScreen* screen = open<VisitorListScreen>();
        QTRY_VERIFY(screen->grid());
        QTRY_COMPARE(screen->grid()->error(), QString("Register closed."));
    }

    // The edit dialog starts from the row (its date as a date-time value, none when it cannot
    // be read); an update never sends "campusId", sends the date left alone as loaded, and the
    // list reloads its page.
    void editSendsNoCampus_data()
    {
        QTest::addColumn<QString>("date");  // JSON
        QTest::addColumn<QString>("body");
        QTest::newRow("readable date")
            << R"("2024-03-05T14:07:00")"
            << R"({"name":"Kamran Sheikh","relationship":"Father","cnic":"35202","contact":"0300","date":"2024-03-05T14:07:00",)"
               R"("description":"Fees"})";
        // A date that cannot be read is left out of the body altogether; it is sent neither as
        // null nor as the old text.
        QTest::newRow("unreadable date")
            << R"("later")"
            << R"({"name":"Kamran Sheikh","relationship":"Father","cnic":"35202","contact":"0300","description":"Fees"})";
    }

    void editSendsNoCampus()
    {
        QFETCH(QString, date);
        QFETCH(QString, body);
        f.server->onAdmin("GET", "visitors",
                        FakeReply::json(200, Json{{"items", Json::array({visitorRow(7, "Kamran", Json::parse(date.toStdString()))})},
                                                  {"total", 1}}));
        f.server->onAdmin("PUT", "visitors/7", FakeReply::json(200, Json{{"id", 7}}));
        VisitorListScreen* screen = openList();
        pressAction(screen, 0);
        FormDialog* dialog = nullptr;
        // The assignment sits inside the condition so that every retry searches again, and the
        // pointer is set once the dialog exists. The extra parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        QCOMPARE(dialog->titleLabel()->text(), QString("Edit Visitor"));
        // Each entry is a field name, an equals sign and the text to type. The spaces round the
        // name check that it is trimmed before it is sent.
        fillIn(dialog->fields(), {"name= Kamran Sheikh "});
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        QCOMPARE(f.sentWith("PUT").at(0).path(), QString("/api/admin/visitors/7"));
        QCOMPARE(QString::fromStdString(f.sentWith("PUT").at(0).json().dump()), body);
        QTRY_VERIFY(f.snacks.contains("Info! Visitor Saved successfully."));
        QTRY_COMPARE(listLoads().size(), 3);  // the first load, the save's fresh read, the reload
    }

    // The list was searched by name; another user then renames the visitor out of that search,
    // or deletes it. The save reads the visitor again without the search: the rename goes back
    // with this user's change; a visitor gone is not saved over, and the dialog says so.
    void anEditReadsTheVisitorAgainWithoutTheSearch_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("renamed out of the search") << false;
        QTest::newRow("deleted") << true;
    }
    void anEditReadsTheVisitorAgainWithoutTheSearch()
    {
        QFETCH(bool, deleted);
        // The handler and the test share this one record. What the test writes into it later is
        // what the next read returns, just as if another user had saved it.
        auto held = std::make_shared<Json>(visitorRow(7, "Kamran", Json("2024-05-06T10:30:00")));
        // Plays the server's name search: a part of the name is enough, upper or lower case, and
        // an empty name matches every record. A null record stands for a deleted visitor and is
        // never listed.
        f.server->onAdmin("GET", "visitors", [held](const RecordedRequest& r) {
            const QString name = r.queryValue("name").value_or("");
            Json items = Json::array();
            if (!held->is_null() && asText(member(*held, "name")).contains(name, Qt::CaseInsensitive))
                items.push_back(*held);
            return FakeReply::json(200, Json{{"items", items}, {"total", items.size()}});
        });
        f.server->onAdmin("PUT", "visitors/7", FakeReply::json(200, Json{{"id", 7}}));
        VisitorListScreen* screen = openList();
        QTest::keyClicks(screen->nameField()->lineEdit(), "Kam");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(listLoads().size(), 2);
        // Waits for the search to finish, so that the row edited next comes from the searched
        // list.
        QTRY_VERIFY(!screen->searchButton()->isBusy());
        pressAction(screen, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        // The change comes after the dialog has opened, so the dialog still holds the old record.
        // "Imran" does not contain "Kam": a read that kept the search would come back empty and
        // look just like a deletion.
        if (deleted) {
            *held = Json();
        } else {
            (*held)["name"] = "Imran";
        }
        fillIn(dialog->fields(), {"contact=0311"});
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        if (deleted) {
            // With the visitor gone nothing is sent, and the dialog stays open with what was
            // typed.
            QTRY_VERIFY(f.snacks.contains("error: " + kRecordGone));
            QVERIFY(f.sentWith("PUT").isEmpty());
            QVERIFY(dialog->isVisible());
            return;
        }
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        const Json body = f.sentWith("PUT").at(0).json();
        // The name was not touched in the dialog, so the server's newer one is kept, while the
        // contact typed here goes out with it.
        QCOMPARE(body["name"], Json("Imran"));
        QCOMPARE(body["contact"], Json("0311"));
        // The search first, then the whole register without it.
        const QList<RecordedRequest> reads = listLoads();
        // Reads 0 and 1 are the first load and the search; the save adds read 2 with the search
        // and a later one without it. A reload may follow at any moment, so the count is a lower
        // bound, which also keeps begin() + 3 within the list.
        QVERIFY(reads.size() > 3);
        QCOMPARE(reads.at(2).queryValue("name"), std::optional<QString>("Kam"));
        // The search starts at index 3 because the very first load had an empty name too and would
        // satisfy the check by itself.
        QVERIFY(std::any_of(reads.begin() + 3, reads.end(),
                            [](const RecordedRequest& r) { return r.queryValue("name") == std::optional<QString>(""); }));
    }

    // The list was loaded before another user changed the visitor's contact: a rename from it
    // keeps that contact.
    void anEditFromAnOlderListKeepsAnotherUsersChange()
    {
        const Json row = visitorRow(7, "Kamran", Json("2024-05-06T10:30:00"));
        f.server->onAdmin("GET", "visitors", FakeReply::json(200, Json{{"items", Json::array({row})}, {"total", 1}}));
        f.server->onAdmin("PUT", "visitors/7", FakeReply::json(200, Json{{"id", 7}}));
        VisitorListScreen* screen = openList();
        Json changed = row;
        changed["contact"] = "0311";
        // The new reply takes effect for later reads only. The list on screen still holds the row
        // with the old contact, and the edit starts from that row.
        f.server->onAdmin("GET", "visitors", FakeReply::json(200, Json{{"items", Json::array({changed})}, {"total", 1}}));
        pressAction(screen, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        fillIn(dialog->fields(), {"name=Kamran Sheikh"});
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        const Json body = f.sentWith("PUT").at(0).json();
        QCOMPARE(body["name"], Json("Kamran Sheikh"));
        // This contact was never typed or shown in the list, so it can only have come from the
        // save's fresh read.
        QCOMPARE(body["contact"], Json("0311"));
    }

    // A delete asks first, says "success" and reloads; a failed one reloads nothing.
    void deleteAsksAndReloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("loads");
        // Two loads are the first one and the reload after the delete; a refused delete leaves the
        // count at one.
        QTest::newRow("deleted") << 200 << "success" << 2;
        QTest::newRow("refused") << 409 << "error: In use." << 1;
    }

    void deleteAsksAndReloads()
    {
        QFETCH(int, status);
        QFETCH(QString, snack);
        QFETCH(int, loads);
        // The row has a null date, so this also covers deleting a visitor whose date cell is
        // empty.
        f.server->onAdmin("GET", "visitors",
                        FakeReply::json(200, Json{{"items", Json::array({visitorRow(7, "Kamran", nullptr)})}, {"total", 1}}));
        // The body carries an error text for both statuses. With 200 it must be ignored; with 409
        // it becomes the snack.
        f.server->onAdmin("DELETE", "visitors/7", FakeReply::json(status, Json{{"error", "In use."}}));
        VisitorListScreen* screen = openList();
        pressAction(screen, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), QString("Kamran"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("DELETE").size(), 1);
        QTRY_VERIFY(f.snacks.contains(snack));
        QTRY_COMPARE(listLoads().size(), loads);
    }

    // A create adds the first campus (0 without one), then the form starts afresh.
    void createAddsTheCampus_data()
    {
        QTest::addColumn<bool>("withCampus");
        QTest::addColumn<QString>("body");
        QTest::newRow("first campus")
            << true << R"({"name":"Khalid","relationship":"","cnic":"","contact":"0321","description":"Inquiry","campusId":4})";
        QTest::newRow("no campus")
            << false << R"({"name":"Khalid","relationship":"","cnic":"","contact":"0321","description":"Inquiry","campusId":0})";
    }

    void createAddsTheCampus()
    {
        QFETCH(bool, withCampus);
        QFETCH(QString, body);
        // The campuses are emptied before the screen is opened, and the body is then expected to
        // carry 0 for the campus.
        if (!withCampus)
            f.shell->user->campuses.clear();
        f.server->onAdmin("POST", "visitors", FakeReply::json(200, Json{{"id", 31}}));
        const QString before = visitorStampNow();
        auto* screen = open<VisitorFormScreen>();
        RecordFields* form = screen->fields();
        QCOMPARE(form->fields().size(), 6);
        // Fields left alone are sent as empty strings, not omitted, as "relationship" and "cnic"
        // in the expected body show.
        fillIn(form, {"name= Khalid ", "contact=0321", "description=Inquiry"});
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        const Json posted = f.sentWith("POST").at(0).json();
        QCOMPARE(f.sentWith("POST").at(0).path(), QString("/api/admin/visitors"));
        QCOMPARE(withoutDate(posted), body);
        const QString date = QString::fromStdString(posted.value("date", std::string()));
        // The stamp may match the minute before the form was opened or the minute of this check,
        // whichever side of a turnover the form read the clock.
        QVERIFY2(date == before || date == visitorStampNow(), qPrintable(date));
        QTRY_VERIFY(f.snacks.contains("Info! Visitor Saved successfully."));
        // An empty name shows that the form was cleared after the save, and the enabled button
        // that another visitor can be entered straight away.
        QTRY_COMPARE(form->textField("name")->text(), QString());
        QVERIFY(screen->saveButton()->isEnabled());
    }

    // A refused create keeps what was typed and shows the server's errors under the fields.
    void refusedCreateKeepsTheForm()
    {
        // The server names the faulty field in "errors", with a list of messages for each; the
        // text is expected under that field, while "error" goes to the snack.
        f.server->onAdmin("POST", "visitors",
                        FakeReply::json(422, Json{{"error", "Check the form."},
                                                  {"errors", Json{{"cnic", Json::array({"Required."})}}}}));
        auto* screen = open<VisitorFormScreen>();
        RecordFields* form = screen->fields();
        fillIn(form, {"name=Khalid"});
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(form->textField("cnic")->errorText(), std::optional<QString>("Required."));
        QCOMPARE(form->textField("name")->text(), QString("Khalid"));
        QTRY_VERIFY(f.snacks.contains("error: Check the form."));
        QVERIFY(screen->saveButton()->isEnabled());
    }

    // "New Visitor" and "Visitors" replace the current location.
    void navigationReplaces()
    {
        f.server->onAdmin("GET", "visitors", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        VisitorListScreen* list = openList();
        QTest::mouseClick(list->newButton(), Qt::LeftButton);
        // A stack of one shows that the location was replaced. Had it been pushed, the size would
        // be 2 and "back" would return to the list.
        QCOMPARE(f.router->stack().size(), 1);
        QCOMPARE(f.router->location().path, QString("/visitors/new"));

        // The test opens the form itself here; the click before it is checked only through the
        // router.
        auto* form = open<VisitorFormScreen>();
        QTest::mouseClick(form->listButton(), Qt::LeftButton);
        QCOMPARE(f.router->stack().size(), 1);
        QCOMPARE(f.router->location().path, QString("/visitors"));
    }

    // The demo school keeps a new visitor, and the list finds it by name.
    void demoSchoolKeepsAVisitor()
    {
        startDemo();
        auto* form = open<VisitorFormScreen>();
        fillIn(form->fields(), {"name=Zara Qureshi"});
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("Info! Visitor Saved successfully."));

        VisitorListScreen* list = openList();
        QTest::keyClicks(list->nameField()->lineEdit(), "Zara");
        QTest::mouseClick(list->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(list->grid()->total(), 1);
        const auto& cells = list->grid()->table()->table()->rows().at(0).cells;
        QCOMPARE(cells.at(1).text, QString("Zara Qureshi"));
        // Only the name was typed, so "Guest" is the type shown for a visitor saved without one.
        // The date depends on the clock and is only checked to be there.
        QCOMPARE(cells.at(3).text, QString("Guest"));
        QVERIFY(!cells.at(0).text.isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(VisitorScreensTest)
#include "tst_visitor_screens.moc"
