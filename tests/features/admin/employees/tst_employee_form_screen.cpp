// The employee form against the fake server: the record it sends (keys in order, nulls,
// blank lines), what it reads back (lines, daily wage), the photo paths of load and save, the
// refused daily wage, and the form starting over after a create.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/employees/employee_form_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/tick_list.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/fake_file_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QPointer>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::FakeFileDialogs;

namespace {

// Runs the real employee form in a window against a fake server and checks both what the form
// shows and what it sends. Before a test runs, init() gives the server a working set of replies; a
// test that needs another reply registers it again before opening the screen, because opening
// starts the load. From there a test fills fields, presses Save, waits for the recorded request
// and reads its body. The fixture, the screen pointer and the fake file dialogs are shared by the
// tests and reset between them. Requests run in the event loop, so checks that depend on a reply
// wait with the QTRY macros.
Json emptyLookups() { return Json{{"designations", Json::array()}, {"packages", Json::array()}, {"subjects", Json::array()}}; }

// The order counts: the first designation (4) and the first package (7) are what the form picks
// when a record or the user has picked none. Subject 12 carries its id as text, so the tests also
// cover ids that arrive as strings.
Json lookups()
{
    return Json{{"designations", Json::array({Json{{"id", 4}, {"name", "Teacher"}}, Json{{"id", 5}, {"name", "Clerk"}}})},
                {"packages", Json::array({Json{{"id", 7}, {"name", "Junior"}}})},
                {"subjects", Json::array({Json{{"id", 11}, {"name", "Maths"}}, Json{{"id", "12"}, {"name", "Urdu"}}})}};
}

// The stored employee behind staff/3, uneven on purpose: "isActive" is a text, one qualification
// has a text id, an unreadable year and no type or grade, and the subject ids mix numbers and
// texts. The tests rely on how the form reads these, so a tidier value here changes what they
// prove.
Json record(Json extra = Json::object())
{
    Json r{{"id", 3},
           {"code", "EMP-3"},
           {"name", "Saba"},
           {"campusId", 2},
           {"designationId", 5},
           {"salaryType", "Daily wage"},
           {"salaryPackageId", nullptr},
           {"gender", "Female"},
           {"title", "Dr"},
           {"dob", "1990-05-06T00:00:00"},
           {"isActive", "true"},
           {"qualifications", Json::array({Json{{"id", 21}, {"university", "PU"}, {"qualificationType", "BSc"},
                                                {"year", 0}, {"grade", "A"}},
                                           Json{{"id", "22"}, {"university", "GCU"}, {"year", "x"}}})},
           {"experiences", Json::array()},
           {"subjectIds", Json::array({12, "11"})},
           {"hasPhoto", false}};
    // A key in extra replaces the whole value at the top level, and a key that is missing, such as
    // "dailyWage" or "joiningDate", is added. Lists are not merged: passing "qualifications" would
    // drop both stored lines.
    r.update(extra);
    return r;
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, once per
// data row where a slot has a matching _data slot. The helpers stand above the slots section so
// that they are not run as tests.
class EmployeeFormScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Kept so that a test can set the answer of the next open dialog before it clicks Browse.
    std::shared_ptr<FakeFileDialogs> files;
    // Set by open(), or directly by the test that needs another window width, and cleared in
    // cleanup() so that no test reaches into the screen of the one before.
    EmployeeFormScreen* screen = nullptr;

    // No id opens the create form, an id the edit form. The wait ends on a failed load as well as
    // on a finished one, since the photo test expects a failure; a test that cares which one it
    // got checks isLoaded() itself.
    void open(std::optional<qint64> id)
    {
        screen = f.open(new EmployeeFormScreen(id));
        QTRY_VERIFY(screen->isLoaded() || (screen->sign() && screen->sign()->state() == LoadSign::State::Failed));
    }
    // Finds the field by its object name. Fields in lists carry their line number in it, counted
    // from 0, as in "qualifications.0.university". The call is written with its namespace because
    // this method hides the free function of the same name.
    void type(const QString& objectName, const QString& text)
    {
        zorvane::testing::type(screen->findChild<AppTextField*>(objectName), text);
    }
    // A real click, so a disabled button would send nothing. The request leaves later, in the
    // event loop, so callers wait for it before they read its body.
    void pressSave() { QTest::mouseClick(screen->saveButton(), Qt::LeftButton); }

private slots:
    void init()
    {
        f.start();
        files = FakeFileDialogs::install();
        f.server->onAdmin("GET", "lookups/staff-form", FakeReply::json(200, lookups()));
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, record()));
        // A create is answered with id 40, which is why an upload after a create is expected at
        // staff/40/photo, while edits stay on staff/3.
        f.server->onAdmin("POST", "staff", FakeReply::json(200, Json{{"id", 40}}));
        f.server->onAdmin("PUT", "staff/3", FakeReply::json(200, Json{{"id", 3}}));
        f.server->onAdmin("POST", "staff/40/photo", FakeReply::json(200, Json::object()));
        f.server->onAdmin("POST", "staff/3/photo", FakeReply::json(200, Json::object()));
    }
    // Qt Test also calls this after a failed test, so the fake file dialogs do not reach the next
    // one.
    void cleanup()
    {
        f.stop();
        FileDialogs::install(nullptr);
        screen = nullptr;
    }

    // Someone born in 1985 and hired in 1998, the days written with an offset: the boxes show
    // those days, the calendar opens on them (and reaches back to 1900), OK keeps them, and the
    // save sends them back as they were.
    void datesBefore2000AreShownKeptAndSentBack()
    {
        // Both moments fall on another day in UTC: midnight on 10 March at +05:00 is still 9 March
        // there, and 23:00 on 1 August at -08:00 is already 2 August. A form that converted the
        // time instead of taking the written day would show the wrong date.
        f.server->onAdmin("GET", "staff/3",
                          FakeReply::json(200, record(Json{{"dob", "1985-03-10T00:00:00+05:00"},
                                                           {"joiningDate", "1998-08-01T23:00:00-08:00"}})));
        open(3);
        DateBox* dob = nullptr;
        DateBox* joining = nullptr;
        // The two boxes are told apart by their visible labels, so a changed label, the star
        // included, makes the check below the loop fail.
        for (DateBox* box : screen->findChildren<DateBox*>()) {
            if (box->box()->label() == QStringLiteral("Date of Birth *"))
                dob = box;
            if (box->box()->label() == QStringLiteral("Joining Date *"))
                joining = box;
        }
        QVERIFY(dob && joining);
        QCOMPARE(dob->box()->text(), QString("10/03/1985"));
        QCOMPARE(joining->box()->text(), QString("01/08/1998"));

        // With no picker installed, a click on a date box opens the real CalendarDialog, which the
        // loop below works by mouse.
        DateTimePicker::install(nullptr);
        for (DateBox* box : {dob, joining}) {
            QTest::mouseClick(box->box(), Qt::LeftButton);
            CalendarDialog* dialog = nullptr;
            // The search is repeated on each try, because the dialog may be created some time
            // after the click and shown later still.
            QTRY_VERIFY((dialog = f.window->findChild<CalendarDialog*>()) && dialog->isVisible());
            QCOMPARE(dialog->calendar()->selectedDate(), box->value());
            QVERIFY(dialog->calendar()->minimumDate() <= QDate(1900, 1, 1));
            QPushButton* ok = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    ok = button;
            QVERIFY(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            // The first dialog must be gone before the second box is clicked; otherwise the next
            // search could find the old one and compare it with the wrong date.
            QTRY_VERIFY(!f.window->findChild<CalendarDialog*>());
        }
        QCOMPARE(dob->box()->text(), QString("10/03/1985"));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        const Json sent = Json::parse(bodyText(f.sent("PUT", "staff/3").at(0)).toStdString());
        // Left alone, they go back exactly as loaded.
        QCOMPARE(sent["dob"], Json("1985-03-10T00:00:00+05:00"));
        // Pressing OK on the same day does not count as a change. Had the form rebuilt the value
        // from the box, the time and the offset would be missing here.
        QCOMPARE(sent["joiningDate"], Json("1998-08-01T23:00:00-08:00"));
    }

    // No designations or packages, an empty daily wage, a blank line and a line of spaces.
    void aNewEmployeeSendsEveryKeyInOrder()
    {
        // Empty lists leave the form without a first option to pick, which gives designationId 0
        // and salaryPackageId null in the expected body.
        f.server->onAdmin("GET", "lookups/staff-form", FakeReply::json(200, emptyLookups()));
        open(std::nullopt);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Create Employee"));
        type("code", " E-9 ");
        type("name", "Ali");
        type("experiences.0.institution", "  ");
        // Two spaces are text, so the first line is no longer blank and a new line follows it. The
        // body below shows the difference: the line of spaces is sent with its texts trimmed to
        // "", while the untouched second line is left out.
        QCOMPARE(screen->experiences().size(), 2);
        pressSave();
        QTRY_COMPARE(f.sent("POST", "staff").size(), 1);
        // Besides the order, this fixes the starting choices (Mr, Male, A+, Single, Monthly) and
        // which empty values go out as null: the dates, the package and the daily wage. Other
        // empty texts go out as "".
        const Json expected = Json::parse(R"({"campusId":1,"title":"Mr","code":"E-9","gender":"Male","name":"Ali",
            "fatherName":"","dob":null,"cnic":"","designationId":0,"qualification":"","bloodGroup":"A+",
            "maritalStatus":"Single","joiningDate":null,"terminationDate":null,"salaryType":"Monthly",
            "salaryPackageId":null,"dailyWage":null,"narration":"","isActive":true,"address":"","phone":"",
            "mobile":"","email":"","bankName":"","bankAccountNumber":"","branchName":"","branchCode":"",
            "panNumber":"","pfNumber":"","esiNumber":"","passportNo":"","passportExpiryDate":null,"visaNumber":"",
            "visaExpiryDate":null,"labourCardNumber":"","labourCardExpiryDate":null,"qualifications":[],
            "experiences":[{"id":0,"institution":"","designation":"","from":"","to":""}],"subjectIds":[]})");
        // The two sides are compared as text, so a moved key, a number sent as a string or a "" in
        // place of null fails, where a comparison of single values could miss a changed order.
        QCOMPARE(bodyText(f.sent("POST", "staff").at(0)), QString::fromStdString(expected.dump()));
    }

    // Looks at the form and at body() without saving. The untidy values of record() come out in
    // one fixed shape, whatever shape they were stored in.
    void aRecordFillsTheFormAndGoesBackUnchanged()
    {
        open(3);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Edit Employee"));
        // Two stored lines and the blank one kept at the end for typing. The empty list of
        // experiences gives one line in the same way.
        QCOMPARE(screen->qualifications().size(), 3);
        // The third text of a line is the year. A stored 0 and the unreadable "x" both show as an
        // empty field.
        QCOMPARE(screen->qualifications()[0].texts[2]->text(), QString());
        QCOMPARE(screen->qualifications()[1].texts[2]->text(), QString());
        QVERIFY(screen->qualifications()[2].blank());
        QCOMPARE(screen->experiences().size(), 1);
        // "Daily wage" hides the package; a null package keeps the first option.
        QCOMPARE(screen->salaryType(), QString("Daily wage"));
        QVERIFY(!screen->packageDrop()->isVisible());
        QCOMPARE(screen->packageId(), std::optional<qint64>(7));
        const Json body = screen->body();
        QCOMPARE(body["title"], Json("Mr"));
        QCOMPARE(body["gender"], Json("Female"));
        // body() gives the bare day. A save that leaves a date alone sends the loaded text
        // instead, as datesBefore2000AreShownKeptAndSentBack() shows.
        QCOMPARE(body["dob"], Json("1990-05-06"));
        // The record holds the text "true", not the boolean, and the form reads that as not
        // active.
        QCOMPARE(body["isActive"], Json(false));
        QCOMPARE(body["campusId"], Json(2));
        QCOMPARE(body["designationId"], Json(5));
        // Hiding the package does not take it out of the body: the option picked in the hidden
        // list still goes along.
        QCOMPARE(body["salaryPackageId"], Json(7));
        // The text id "22" becomes a number, the missing type and grade become "", the year "x"
        // becomes 0, and the blank third line is left out.
        QCOMPARE(body["qualifications"].dump(),
                 std::string(R"([{"id":21,"university":"PU","qualificationType":"BSc","year":0,"grade":"A"},)"
                             R"({"id":22,"university":"GCU","qualificationType":"","year":0,"grade":""}])"));
        // The ids keep the order of the record, 12 before 11, and not that of the lookup list,
        // where Maths (11) comes first. Both are numbers now, although "11" was stored as text.
        QCOMPARE(body["subjectIds"].dump(), std::string("[12,11]"));
        // hasPhoto decides whether the photo is asked for on load and is not a part of what the
        // form sends back.
        QVERIFY(!body.contains("hasPhoto"));
    }

    // The stored value is written as JSON text so that one column can hold a number as well as a
    // string; "\"abc\"" is the JSON string abc. Cents appear only where there are some: 12.5 shows
    // as 12.50, but 1500 stays 1500.
    void theDailyWageReadsBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 shows empty") << QByteArray("0") << "";
        QTest::newRow("12.5 keeps two decimals") << QByteArray("12.5") << "12.50";
        QTest::newRow("thousands lose the separator") << QByteArray("1500") << "1500";
        QTest::newRow("unreadable text is 0") << QByteArray("\"abc\"") << "";
    }
    void theDailyWageReadsBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, record(Json{{"dailyWage", Json::parse(stored.toStdString())}})));
        open(3);
        QCOMPARE(screen->text("dailyWage")->text(), shown);
    }

    // The sent column holds the dumped JSON value, so "null" means that a null goes out, while an
    // empty text is the mark for a save that must not happen. The refused amount is a 5 followed
    // by two capital letters O.
    void theDailyWageIsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: refused
        QTest::newRow("separators") << "1,250.5" << "1250.5";
        QTest::newRow("empty is null") << "" << "null";
        QTest::newRow("5OO is refused") << "5OO" << "";
    }
    void theDailyWageIsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        open(3);
        // Sets the text behind the field directly, without keystrokes, so the amount reaches the
        // save exactly as the row has it.
        screen->text("dailyWage")->setText(typed);
        pressSave();
        if (sent.isEmpty()) {
            QTRY_COMPARE(screen->field("dailyWage")->errorText().value_or(QString()), QString("Enter a number"));
            // A count of 0 is already true before a request could leave, so the loop gets time to
            // run first.
            f.settle();
            QCOMPARE(f.sent("PUT", "staff/3").size(), 0);
            // The refused text stays in the field for the user to correct.
            QCOMPARE(screen->text("dailyWage")->text(), typed);
            return;
        }
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        QCOMPARE(QString::fromStdString(f.sent("PUT", "staff/3").at(0).json()["dailyWage"].dump()), sent);
    }

    // A stored wage of 0 shows an empty field, yet a save that leaves it alone sends the 0
    // back as it was stored (a text as a text) rather than emptying it.
    void theStoredDailyWageGoesBackAsItWas_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed");  // "-": left alone
        QTest::addColumn<QString>("sent");
        QTest::newRow("0 left alone") << QByteArray("0") << "-" << "0";
        QTest::newRow("0.0 written as text") << QByteArray("\"0.00\"") << "-" << "\"0.00\"";
        QTest::newRow("none left alone") << QByteArray("null") << "-" << "null";
        // A typed amount goes out as a decimal number, so 12 is dumped as 12.0. An untouched 0 is
        // sent as it was stored and stays 0, which tells the two paths apart.
        QTest::newRow("0 replaced") << QByteArray("0") << "12" << "12.0";
        QTest::newRow("an amount cleared") << QByteArray("40") << "" << "null";
    }
    void theStoredDailyWageGoesBackAsItWas()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, record(Json{{"dailyWage", Json::parse(stored.toStdString())}})));
        open(3);
        if (typed != "-")
            screen->text("dailyWage")->setText(typed);
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        QCOMPARE(QString::fromStdString(f.sent("PUT", "staff/3").at(0).json()["dailyWage"].dump()), sent);
    }

    // The error belongs to one field of one line and is found under the line's number,
    // "qualifications.0.year". After the refusal the same form can be saved again: 1999.5 is a
    // number, so the save goes through, with the year sent as 0.
    void aQualificationYearThatIsNoNumberIsRefused()
    {
        open(3);
        screen->qualifications()[0].texts[2]->setText("x");
        pressSave();
        QTRY_COMPARE(screen->field("qualifications.0.year")->errorText().value_or(QString()), QString("Enter a number"));
        f.settle();
        QCOMPARE(f.sent("PUT", "staff/3").size(), 0);
        screen->qualifications()[0].texts[2]->setText("1999.5");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        QCOMPARE(f.sent("PUT", "staff/3").at(0).json()["qualifications"][0]["year"], Json(0));
    }

    void onlyTheLastLinesUniversityGrowsTheList()
    {
        open(std::nullopt);
        type("qualifications.0.grade", "A");
        QCOMPARE(screen->qualifications().size(), 1);
        type("qualifications.0.university", "PU");
        QCOMPARE(screen->qualifications().size(), 2);
        type("qualifications.0.university", "GCU");
        QCOMPARE(screen->qualifications().size(), 2);
        QVERIFY(screen->findChild<AppTextField*>("qualifications.1.university"));
    }

    // The status matters only where hasPhoto is true. A 404 counts as having no photo, while any
    // other failure, here a 500, fails the whole load.
    void thePhotoLoads_data()
    {
        QTest::addColumn<bool>("hasPhoto");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("no photo: not asked") << false << 200 << true;
        QTest::newRow("stored") << true << 200 << true;
        QTest::newRow("404: none") << true << 404 << true;
        QTest::newRow("500: the form is not shown") << true << 500 << false;
    }
    void thePhotoLoads()
    {
        QFETCH(bool, hasPhoto);
        QFETCH(int, status);
        QFETCH(bool, loaded);
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, record(Json{{"hasPhoto", hasPhoto}})));
        f.server->onAdmin("GET", "staff/3/photo",
                          status == 200 ? FakeReply::bytes(200, "JPEGDATA", "image/jpeg") : FakeReply::empty(status));
        open(3);
        QCOMPARE(screen->isLoaded(), loaded);
        QCOMPARE(f.sent("GET", "staff/3/photo").size(), hasPhoto ? 1 : 0);
        // The form is not shown after a failed load, so there is nothing to save; what remains to
        // check is that the sign is visible and says something.
        if (!loaded) {
            QVERIFY(screen->sign()->isVisible());
            QVERIFY(!screen->sign()->errorBox()->messageLabel()->text().isEmpty());
            return;
        }
        QCOMPARE(screen->photo(), QByteArray(hasPhoto && status == 200 ? "JPEGDATA" : ""));
        // A stored photo is never sent again.
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        // An upload would follow the answer to the PUT, so the loop runs on before the uploads are
        // counted.
        f.settle();
        QCOMPARE(f.sent("POST", "staff/3/photo").size(), 0);
    }

    // The reply to the save is given as raw text so that a row can leave out the id. Without an id
    // there is no address for the photo, so the upload is reported as failed without being tried.
    void aPickedPhotoIsUploadedAfterTheSave_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QByteArray>("saveReply");
        QTest::addColumn<QString>("snack");
        QTest::newRow("uploaded") << "me.png" << 200 << QByteArray(R"({"id":40})")
                                  << "Information added to database successfully.";
        QTest::newRow("no name") << "" << 200 << QByteArray(R"({"id":40})")
                                 << "Information added to database successfully.";
        QTest::newRow("upload fails") << "me.png" << 500 << QByteArray(R"({"id":40})")
                                      << "error: Saved, but the photo was not uploaded: Photo too large. Open Edit to retry.";
        QTest::newRow("reply without id") << "me.png" << 200 << QByteArray(R"({"message":"ok"})")
                                          << "error: Saved, but the photo was not uploaded: The school server sent an "
                                             "unexpected answer. Open Edit to retry.";
    }
    void aPickedPhotoIsUploadedAfterTheSave()
    {
        QFETCH(QString, fileName);
        QFETCH(int, uploadStatus);
        QFETCH(QByteArray, saveReply);
        QFETCH(QString, snack);
        f.server->onAdmin("POST", "staff", FakeReply::json(200, saveReply));
        f.server->onAdmin("POST", "staff/40/photo", uploadStatus == 200 ? FakeReply::json(200, Json::object())
                                                                        : FakeReply::json(uploadStatus, Json{{"error", "Photo too large."}}));
        // Answers requests that have no reply of their own, such as an upload to a wrong address,
        // with a 404.
        f.server->onAnyOther(FakeReply::json(404, Json{{"error", "Not here."}}));
        open(std::nullopt);
        // The answer has to be set before the click, because the click on Browse is what asks the
        // file dialog for it.
        files->answerOpen(fileName, "PNGBYTES");
        QTest::mouseClick(screen->findChild<QPushButton*>("browse"), Qt::LeftButton);
        QTRY_VERIFY(screen->photoPicked());
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{snack});
        // A plain search in the raw reply. It works because {"message":"ok"} has no "id" anywhere
        // in it.
        const bool withId = saveReply.contains("id");
        QCOMPARE(f.sent("POST", "staff/40/photo").size(), withId ? 1 : 0);
        // A missing id must not turn into 0 and be used as an address.
        QCOMPARE(f.sent("POST", "staff/0/photo").size(), 0);
        if (withId) {
            const auto* part = f.sent("POST", "staff/40/photo").at(0).part("file");
            QVERIFY(part);
            QCOMPARE(part->body, QByteArray("PNGBYTES"));
            // A picked file without a name is uploaded as "photo.jpg"; otherwise the picked name
            // is kept.
            QCOMPARE(QString::fromUtf8(part->fileName), fileName.isEmpty() ? QString("photo.jpg") : fileName);
        }
        // Saved in every case: the form starts over.
        QTRY_VERIFY(!screen->photoPicked());
    }

    // After a create the designation and the campus stay as chosen for the next employee, while
    // the name, the lines, the ticked subjects and the active box go back to their starting state.
    // The test therefore changes something of both kinds before it saves.
    void aCreateStartsTheFormOverKeepingTheChoices()
    {
        open(std::nullopt);
        QCOMPARE(screen->designationId(), std::optional<qint64>(4));
        choose(screen->findChild<PickDropdown*>("designation"), "Clerk");
        choose(screen->findChild<PickDropdown*>("campus"), "City");
        type("name", "Ali");
        type("qualifications.0.university", "PU");
        screen->findChild<QCheckBox*>("active")->setChecked(false);
        // Maths ticked by keys: the list is one stop, the arrows and Space in it.
        auto* subjects = screen->findChild<TickList*>("subjects");
        QVERIFY(subjects);
        // The list can take the keyboard focus only while its window is the active one.
        QApplication::setActiveWindow(subjects->window());
        subjects->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(subjects->hasFocus());
        QCOMPARE(subjects->currentIndex().data().toString(), QString("Maths"));
        QTest::keyClick(subjects, Qt::Key_Space);
        QVERIFY(subjects->isTicked(0));
        QCOMPARE(screen->subjects(), QList<qint64>{11});
        // Read before the save, so that the wait further down can tell the fresh form from the old
        // one: the number goes up by one when the form starts over. The snack alone does not show
        // that this has happened.
        const int generation = screen->generation();
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        QCOMPARE(Json::parse(bodyText(f.sent("POST", "staff").at(0)).toStdString())["subjectIds"], Json::array({11}));
        QTRY_COMPARE(screen->generation(), generation + 1);
        // The text controller and the field on screen are asked separately, so that a field still
        // showing the old name would be noticed.
        QCOMPARE(screen->text("name")->text(), QString());
        QCOMPARE(screen->field("name")->text(), QString());
        QCOMPARE(screen->qualifications().size(), 1);
        QVERIFY(screen->qualifications()[0].blank());
        QCOMPARE(screen->experiences().size(), 1);
        QVERIFY(screen->subjects().isEmpty());
        // The box was unticked before the save, so finding it ticked shows a real reset and not an
        // untouched value.
        QVERIFY(screen->findChild<QCheckBox*>("active")->isChecked());
        QCOMPARE(screen->designationId(), std::optional<qint64>(5));
        QCOMPARE(screen->campusId(), std::optional<qint64>(2));
        QCOMPARE(screen->body()["isActive"], Json(true));
        // The choice lists are the ones read when the page opened; the next employee asks
        // nothing about leaving.
        QCOMPARE(f.sent("GET", "lookups/staff-form").size(), 1);
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // A 422 names its errors by field, and the message for "name" must appear at that field. The
    // typed code stays, and the Save button has to become usable again so that the user can
    // correct the form and retry.
    void aRefusedSaveKeepsEverythingAndShowsTheErrors()
    {
        f.server->onAdmin("POST", "staff",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", Json{{"name", Json::array({"Name is required."})},
                                                                    {"qualifications", Json::array({"Bad line."})}}}}));
        open(std::nullopt);
        type("code", "E-1");
        pressSave();
        QTRY_COMPARE(screen->field("name")->errorText().value_or(QString()), QString("Name is required."));
        QCOMPARE(screen->text("code")->text(), QString("E-1"));
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        // No employee was created, so no photo upload may follow.
        QCOMPARE(f.sent("POST", "staff/40/photo").size(), 0);
    }

    // The form asks for the lookups first and for the record after them. It is deleted while the
    // first answer is held back for 100 ms; if the late answer still had an effect, a request for
    // staff/3 would follow within the 200 ms wait. The helper open() cannot be used because it
    // waits for the load to finish.
    void aReplyAfterTheScreenClosedIsIgnored()
    {
        f.server->onAdmin("GET", "lookups/staff-form", FakeReply::json(200, lookups()).withDelay(100));
        QPointer<EmployeeFormScreen> form = f.open(new EmployeeFormScreen(3));
        QTRY_COMPARE(f.sent("GET", "lookups/staff-form").size(), 1);
        delete form.data();
        f.settle(200);
        QCOMPARE(f.sent("GET", "staff/3").size(), 0);
    }

    // A phone-sized window stacks the fields; the form still loads and saves.
    void aNarrowWindowStillSaves()
    {
        // Opened directly, because the helper open() takes no window width.
        screen = f.open(new EmployeeFormScreen(3), 480);
        QTRY_VERIFY(screen->isLoaded());
        QTRY_VERIFY(screen->saveButton()->isVisibleTo(screen));  // a new page is shown on the next pass of the loop
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
    }

    // An e-mail typed while the save runs is in no save: it stays, and counts as unsaved, so
    // that the way back to the register asks before it is dropped.
    void anEmailTypedDuringTheSaveStaysUnsaved()
    {
        // The answer is held back for 300 ms to leave room for typing while the save is under way.
        f.server->onAdmin("PUT", "staff/3", FakeReply::json(200, Json{{"id", 3}}).withDelay(300));
        f.router->go("/hr/employees/3/edit");
        open(3);
        type("phone", "042-7");
        pressSave();
        // The request must have left before the e-mail is typed, or the e-mail could still become
        // part of this save.
        QTRY_COMPARE(f.sent("PUT", "staff/3").size(), 1);
        type("email", "saba@school");
        QTRY_COMPARE(f.snacks, QStringList{"Employee updated."});
        QVERIFY(UnsavedEdits::in(screen));
        QCOMPARE(screen->findChild<AppTextField*>("email")->text(), QString("saba@school"));
        // The phone was typed before the save and is in the request, which sets it apart from the
        // e-mail typed afterwards.
        QCOMPARE(f.sent("PUT", "staff/3").first().json()["phone"], Json("042-7"));
    }

    // With nothing left unsaved, a finished edit leaves the page, unlike a create, which stays and
    // starts over.
    void anEditGoesToTheRegister()
    {
        f.router->go("/hr/employees/3/edit");
        open(3);
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Employee updated."});
        QTRY_COMPARE(f.router->location().path, QString("/hr/employees"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// here, after the class, for the test to link.
QTEST_MAIN(EmployeeFormScreenTest)
#include "tst_employee_form_screen.moc"
