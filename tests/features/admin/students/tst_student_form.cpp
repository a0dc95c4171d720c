// The student form as office staff meet it: a new student prefilled from an application, a
// stored record loaded into the four tabs, the body the save sends, the local checks with the
// tab they bring forward, the server's refusals, the pictures uploaded after the record, and
// leaving with or without edits.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/students/student_pictures_block.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/picture_view.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/fake_picker.h"
#include "support/fake_file_dialogs.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::FakePicker;
using zorvane::testing::runTask;

namespace {

// Recorded requests are looked up by their full path, while the answers set with onAdmin() leave
// out the "/api/admin/" part. So "students/7" in a stub and kStudent7 in a check mean the same
// address.
const QByteArray kStudents = "/api/admin/students";
const QByteArray kStudent7 = "/api/admin/students/7";

// The two class sections have ids 11 and 12, apart from their class and section ids, so a body
// that sent the classId by mistake would show 1 and not 11. Session 2 carries "current", which
// makes "2024-2025" the preset session of a new student. Dropdown texts are built from these rows:
// "Nursery" and "A" are chosen as "Nursery - A".
Json classLookups()
{
    return Json{{"classSections", Json::array({
                                      Json{{"id", 11}, {"classId", 1}, {"sectionId", 1}, {"campusId", 1},
                                           {"className", "Nursery"}, {"sectionName", "A"}},
                                      Json{{"id", 12}, {"classId", 2}, {"sectionId", 1}, {"campusId", 2},
                                           {"className", "Grade 1"}, {"sectionName", "Blue"}},
                                  })},
                {"sessions", Json::array({
                                 Json{{"id", 1}, {"from", "2023-04-01"}, {"to", "2024-03-31"}},
                                 Json{{"id", 2}, {"from", "2024-04-01"}, {"to", "2025-03-31"}, {"current", true}},
                             })}};
}

// The fee type ids are 1, 4 and 5, not a plain run, because the discount fields are named by id
// and not by row: "discount-4" is the second row. Id 9 is left out on purpose for the tests that
// store a discount the form does not list.
Json formLookups()
{
    return Json{{"feeTypes", Json::array({Json{{"id", 1}, {"name", "Tuition Fee"}},
                                          Json{{"id", 4}, {"name", "Transport Fee"}},
                                          Json{{"id", 5}, {"name", "Computer Lab"}}})},
                {"drivers", Json::array({Json{{"id", 1}, {"name", "Muhammad Aslam"}, {"campusId", 1}},
                                         Json{{"id", 3}, {"name", "Shahid Iqbal"}, {"campusId", 2}}})},
                {"feeGroups", Json::array({Json{{"id", 1}, {"name", "Junior"}, {"classId", 1}, {"campusId", 1}}})}};
}

// Only the number and the default mark vary. Several entries built with this share one holder and
// one relation, so a test that needs entries told apart by relation writes its own Json.
Json mobile(const char* number, bool isDefault)
{
    return Json{{"number", number}, {"holder", "Umar"}, {"relation", "Father"}, {"isDefault", isDefault}};
}

// A stored student with transport, discounts and two default-marked mobiles.
Json storedStudent()
{
    // Several values here are picked to tell two readings apart. "sessionId" is 2 but "session" is
    // 1, and the form must show the latter. Driver and trip number are a stored 0, which counts as
    // nothing chosen. One transport date is year first and the other day first. Changing any of
    // these quietly empties the tests that lean on them.
    return Json{{"id", 7},
                {"registrationNo", "R-7"},
                {"name", "Ayesha Umar"},
                {"gender", "Female"},
                {"domicile", "Punjab"},
                {"dob", "2015-06-01T00:00:00"},
                {"admissionDate", "2023-04-03T00:00:00"},
                {"classSectionId", 11},
                {"sessionId", 2},
                {"session", 1},
                {"feeFree", false},
                {"exemptLateFee", true},
                {"discounts", Json::array({Json{{"feeTypeId", 1}, {"discount", 500}, {"inAmount", true}}})},
                {"transport", Json{{"driverId", 0}, {"tripNumber", 0}, {"pickTime", "07:15"}, {"fare", 2500.0},
                                   {"pickPoint", "Gate"}, {"started", "2023-09-05"}, {"closed", "05/10/2023"}}},
                {"previousEducation", nullptr},
                {"fatherName", "Umar Farooq"},
                {"fatherAlive", false},
                {"address", "House 1, Street 2"},
                {"postalAddress", "House 1, Street 2"},
                {"mobiles", Json::array({mobile("0300", true), mobile("0301", true)})}};
}

// A stored student with a value in every part of the form: previous education, transport
// with a driver, a discount on a fee type the form does not list, eight mobiles (the third the
// default), parent and contact details.
Json richStudent(bool free)
{
    // Starts from the plain stored student, so a key not set below keeps the value it has there:
    // sessionId 2 against session 1, for instance.
    Json record = storedStudent();
    record["previousEducation"] = Json{{"board", "BISE Lahore"}, {"yearOfPassing", 2020}, {"obtainedMarks", "880"},
                                       {"group", "Science"}, {"regNo", "B-1"}, {"grade", "A"}, {"rollNo", "12"},
                                       {"session", "2019-20"}, {"admissionDate", "2010-04-01T00:00:00"}};
    record["transport"]["driverId"] = 1;
    record["transport"]["tripNumber"] = "3";
    // Fee type 9 has no row in formLookups(), so the form can only carry this discount along. It
    // is added after the one for fee type 1, which keeps index 0 and becomes a fraction on the
    // next line.
    record["discounts"].push_back(Json{{"feeTypeId", 9}, {"discount", 300}, {"inAmount", false}});
    record["discounts"][0]["discount"] = 12.5;
    record["feeFree"] = free;
    record["freeReason"] = free ? "Orphan" : "";
    Json mobiles = Json::array();
    // Gives the numbers 0300 to 0307. Rows 1, 3, 5 and 7 have a holder with blanks around the
    // name, and row 2 is the default. All share the relation "Parent", so the relation cannot tell
    // them apart.
    for (int i = 0; i < 8; ++i)
        mobiles.push_back(Json{{"number", "030" + std::to_string(i)}, {"holder", i % 2 ? " Sana " : "Umar"},
                               {"relation", "Parent"}, {"isDefault", i == 2}});
    record["mobiles"] = mobiles;
    record["email"] = "umar@example.com";
    record["cnic"] = "35202-1234567-1";
    record["motherName"] = "Sana Umar";
    // The blanks at the end matter. Text typed into the form is trimmed before it is sent, but a
    // stored value the user left alone is expected back exactly as it came, blanks included.
    record["remarks"] = "Left-handed  ";
    record["officeTelephone"] = "0423";
    return record;
}



// A field that is not built and a field without an error both give an empty string. A check for a
// message then fails with a readable comparison instead of following a null pointer.
QString errorOf(AppTextField* field) { return field && field->errorText() ? *field->errorText() : QString(); }

// The keys come in the order the object yields them. The body test compares them with a list that
// is not alphabetical, so it relies on Json keeping its keys in the order they were added.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

}  // namespace

// Each test gets its own fake server, file dialogs and date picker from init(), then builds the
// screen with open() or openFilledNew(), acts on the real widgets and reads back what the server
// recorded. Answers can be replaced during a test by calling onAdmin() again for the same method
// and path, which is how another user's save or a recovered service is played.
class StudentFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminContext> context;
    // Owns the screen through its layout, so resetting the host also deletes the screen, its form
    // and the dialogs and snack bars below it. Every lookup of a prompt or snack goes through this
    // widget.
    std::unique_ptr<QWidget> host;
    // The same object that is installed for the application. The test keeps this handle to answer
    // a date question the form has asked.
    std::shared_ptr<FakePicker> picker;
    std::shared_ptr<FakeFileDialogs> files;
    // Not owned here: it belongs to the host and dangles once the host is reset. open() sets it
    // anew.
    StudentFormScreen* screen = nullptr;

    // Reads the base URL at the time of the call, so it must run after init() has made the server.
    // The token is a fixed word; the demo school test signs in for one and builds its own api
    // instead.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // The form once shown, its tabs visited one by one as a user does (each is built when first
    // shown), back on the first; `visitTabs` false leaves the others unvisited.
    StudentForm* open(std::optional<qint64> id, QList<QPair<QString, QString>> prefill = {},
                      std::optional<qint64> app = std::nullopt, bool visitTabs = true)
    {
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        runTask(context->load());
        host = std::make_unique<QWidget>();
        host->resize(1100, 900);
        // The context is put on the host before the screen is added and shown, so it can already
        // be found from the screen when the loading starts.
        context->provideTo(host.get());
        screen = new StudentFormScreen(id, std::move(prefill), app);
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        StudentForm* form = nullptr;
        // QTRY_VERIFY leaves the enclosing function with a plain return when it fails, which does
        // not compile in a function that returns a pointer. The lambda gives it a void function to
        // leave. A failure is recorded, but open() itself goes on, hence the null check that
        // follows.
        [&] { QTRY_VERIFY((form = screen->form())); }();
        if (form && visitTabs)
            visit(form);
        return form;
    }

    // Each tab clicked in turn, back on the first.
    static void visit(StudentForm* form)
    {
        // The remainder brings the round back to the start: with four tabs the clicks go to 1, 2,
        // 3 and then 4 % 4 = 0. Starting at 0 would leave the last tab in front and fail the check
        // below.
        QTabBar* bar = form->tabs()->tabBar();
        for (int tab = 1; tab <= bar->count(); ++tab)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab % bar->count()).center());
        QCOMPARE(form->tabs()->currentIndex(), 0);
    }

    // A new student with every required choice made.
    StudentForm* openFilledNew()
    {
        // Fills the six values that have no preset: registration number, name, father's name,
        // gender, class and date of birth. The session and the admission date are preset by the
        // form. Other tests count on these exact values, such as "R-1" in the search after a lost
        // answer and 2016-03-09 in the body.
        StudentForm* form = open(std::nullopt);
        type(form->field("registrationNo"), "R-1");
        type(form->field("name"), "Ali Raza");
        type(form->field("fatherName"), "Raza Khan");
        choose(form->findChild<AppDropdown*>("gender"), "Male");
        choose(form->findChild<AppDropdown*>("classSection"), "Nursery - A");
        // The picker has to be open before it is answered, since answerDate() replies to the
        // question the field has just asked.
        form->findChild<AppDateField*>("dob")->openPicker();
        picker->answerDate(QDate(2016, 3, 9));
        return form;
    }

    // Finds the dropdown by its object name and gives null while its tab has not been built. Some
    // tests use that null to prove a tab is still unbuilt.
    AppDropdown* drop(StudentForm* form, const char* name) { return form->findChild<AppDropdown*>(name); }
    QCheckBox* box(StudentForm* form, const QString& name) { return form->findChild<QCheckBox*>(name); }

    // Gives an empty string when no bar is showing, so a test can check both for a given message
    // and for silence.
    QString snack() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    // Waits until exactly one such request has arrived and gives its body. A second request
    // already recorded fails the count, so this also guards against a double send. The lambda is
    // there because the waiting macro needs a void function to return from. A test that saves
    // twice has to count its requests itself.
    Json sentBody(const QByteArray& method, const QByteArray& path)
    {
        [&] { QTRY_COMPARE(server->requestsTo(method, path).size(), 1); }();
        return server->requestsTo(method, path).first().json();
    }

    // Presses the real button instead of calling the form, so a disabled Save sends nothing here
    // either.
    void save(StudentForm* form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // The default answers below suit most tests: lookups that load, student 7 as stored, and
        // saves that succeed. A test that needs something else replaces the answer before it opens
        // the form, or later to play a change on the server.
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, classLookups()));
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, formLookups()));
        server->onAdmin("GET", "students/7", FakeReply::json(200, storedStudent()));
        // The id 55 is what the uploads after a create are addressed to, as in
        // "students/55/photo".
        server->onAdmin("POST", "students", FakeReply::json(200, Json{{"id", 55}}));
        server->onAdmin("PUT", "students/7", FakeReply::json(200, Json::object()));
        // Covers the pictures of student 7: without an answer of its own, each one is reported as
        // not there. An answer set for an exact path, such as "students/7/photo", is used ahead of
        // this prefix.
        server->onPrefix("GET", "/api/admin/students/7/", FakeReply::empty(404));
        picker = FakePicker::install();
        files = FakeFileDialogs::install();
    }
    void cleanup()
    {
        // The order matters. The widgets go first, while the context and server they use still
        // stand, then the context. finishCalls() gets the server before it is destroyed.
        host.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
        // The fakes are installed for the whole application, not for one form, so they are taken
        // out here and do not reach into the next test.
        DateTimePicker::install(nullptr);
        FileDialogs::install(nullptr);
    }

    // ---- Loading and initial values ---------------------------------------------------------

    void aNewStudentTakesTheApplicationsValues()
    {
        // The application's keys differ from the form's: "father" fills fatherName, and "phone"
        // fills the number of the first mobile row. The name holds "&" and "#", which have a
        // meaning in addresses and labels, and has to arrive unchanged.
        StudentForm* form = open(std::nullopt, {{"name", "Ali & Sons #1"}, {"father", "Raza"}, {"phone", "0300"},
                                                {"address", "Street 5"}});
        QCOMPARE(form->findChild<QLabel*>("form-title")->text(), QString("Add student"));
        QCOMPARE(form->saveButton()->text(), QString("Add student"));
        QCOMPARE(form->field("name")->text(), QString("Ali & Sons #1"));
        QCOMPARE(form->field("fatherName")->text(), QString("Raza"));
        QCOMPARE(form->field("address")->text(), QString("Street 5"));
        // The arguments are row and column. The columns are 0 for the holder, 1 for the relation
        // and 2 for the number.
        QCOMPARE(form->mobileField(0, 2)->text(), QString("0300"));
        // The application's address goes into one address field; the postal address is left for
        // the user and is not copied.
        QCOMPARE(form->field("postalAddress")->text(), QString());
        QCOMPARE(drop(form, "session")->comboBox()->currentText(), QString("2024-2025"));
        QCOMPARE(form->findChild<AppDateField*>("admissionDate")->value(), QDate::currentDate());
        QStringList tabs;
        for (int i = 0; i < form->tabs()->count(); ++i)
            tabs << form->tabs()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Student Information", "Academic Information", "Parent Informations", "Contacts"}));
        // A new student has no stored record, so opening the form must not ask for one.
        QVERIFY(server->requestsTo("GET", "/api/admin/students/7").isEmpty());
    }

    // The new form opens with its first tab built; a tab is built when first shown. A save
    // made without visiting the others still sends their fields: the application's father,
    // address and phone, and the academic defaults.
    void tabsNeverVisitedStillSaveEveryField()
    {
        StudentForm* form = open(std::nullopt, {{"name", "Ali Raza"}, {"father", "Raza Khan"}, {"phone", "0300"},
                                                {"address", "Street 5"}},
                                 std::nullopt, false);
        // One field stands for each tab: name is on the first, father's name on the third, the
        // class on the second. Null from the lookup means that the tab has not been built.
        QVERIFY(form->field("name"));
        QVERIFY(!form->field("fatherName"));
        QVERIFY(!form->findChild<AppDropdown*>("classSection"));
        type(form->field("registrationNo"), "R-1");
        choose(form->findChild<AppDropdown*>("gender"), "Male");
        form->findChild<AppDateField*>("dob")->openPicker();
        picker->answerDate(QDate(2016, 3, 9));
        save(form);
        // No class chosen: the save stops on the tab that needs it, now built.
        QTRY_COMPARE(form->tabs()->currentIndex(), 1);
        QVERIFY(server->requestsTo("POST", "/api/admin/students").isEmpty());
        choose(form->findChild<AppDropdown*>("classSection"), "Nursery - A");
        save(form);
        const Json body = sentBody("POST", "/api/admin/students");
        QCOMPARE(body["name"], Json("Ali Raza"));
        QCOMPARE(body["fatherName"], Json("Raza Khan"));
        QCOMPARE(body["address"], Json("Street 5"));
        // The phone lands in the first row, which is the default unless another is picked. The
        // other rows are empty and are left out, so one entry is sent.
        QCOMPARE(body["mobiles"], Json::array({Json{{"number", "0300"}, {"holder", ""}, {"relation", ""}, {"isDefault", true}}}));
        // This preset comes from the parents' tab, which was not opened in this test, so it has to
        // be sent without its dropdown existing.
        QCOMPARE(body["fatherAlive"], Json(true));
        QCOMPARE(body["registrationNo"], Json("R-1"));
    }

    // At 600 px the four tab names show whole inside the window, with no scroll buttons over
    // them, and the keys still move between the tabs.
    void theTabsFitANarrowWindowAndKeepTheirKeys()
    {
        StudentForm* form = open(std::nullopt);
        new WindowWidthTracker(host.get());  // the host's child: the look follows its width
        host->resize(600, 900);
        QTabBar* bar = form->tabs()->tabBar();
        // The screen class is held by one theme object for the whole application and follows the
        // tracked width, so the wait is for the resize to reach it before the bar is measured.
        QTRY_COMPARE(AdminTheme::instance().screenClass(), ScreenClass::Tablet);
        QTRY_VERIFY(bar->width() <= 600);
        // The bar can own its scroll buttons even while they are not needed, so the test asks
        // whether they are visible, not whether they exist.
        for (QToolButton* scroll : bar->findChildren<QToolButton*>())
            QVERIFY(!scroll->isVisible());
        for (int i = 0; i < bar->count(); ++i) {
            // Two ways a name can be cut: the tab reaching beyond the bar, or the text inside the
            // tab being shortened. A tab can pass one check and fail the other.
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
            QVERIFY2(!tabNameShortened(bar, i), qPrintable(bar->tabText(i)));
        }

        bar->setFocus();
        // The right arrow goes from tab 0 to 1, Ctrl+Tab on to 2, and Ctrl+Shift+Tab back to 1.
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(form->tabs()->currentIndex(), 1);
        QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->tabs()->currentIndex(), 2);
        QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->tabs()->currentIndex(), 1);
        // The host goes first and takes the width tracker with it, so nothing sets the width
        // again. The theme is shared by the tests that follow, so it is then put back to a wide
        // window.
        host.reset();
        AdminTheme::instance().setWindowWidth(1280);
    }

    // The edit form, like the new one, opens with its first tab built. What the tabs not built
    // yet send is what they would show: the body is the same before and after every tab has
    // been shown, and a save that never shows them sends the record back as it came.
    void tabsNotBuiltSendWhatTheyWouldShow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a stored record") << "stored";
        QTest::newRow("a free student") << "free";
        QTest::newRow("fee types not loaded") << "no fee types";
        QTest::newRow("a new student from an application") << "new";
    }
    void tabsNotBuiltSendWhatTheyWouldShow()
    {
        QFETCH(QString, kind);
        server->onAdmin("GET", "students/7", FakeReply::json(200, richStudent(kind == "free")));
        // A failed lookup leaves the form without any fee type rows, so its discounts have to come
        // from the stored record both before and after the tabs are built.
        if (kind == "no fee types")
            server->onAdmin("GET", "lookups/student-form", FakeReply::json(500, Json{{"error", "Down."}}));
        StudentForm* form = kind == "new" ? open(std::nullopt, {{"name", "Ali Raza"}, {"father", " Raza Khan "},
                                                                {"phone", "0300"}, {"address", "Street 5"}},
                                                 std::nullopt, false)
                                          : open(7, {}, std::nullopt, false);
        QVERIFY(form->field("name"));
        QVERIFY(!form->field("fatherName"));
        QVERIFY(!form->field("transport.fare"));
        QVERIFY(!drop(form, "classSection"));
        QVERIFY(!form->mobileField(0, 2));
        // Taken while three of the four tabs have no widgets, so their part comes from the loaded
        // or prefilled values.
        const Json before = form->body();
        // Reading the body must not build the tabs as a side effect; otherwise the comparison
        // below would compare the built form with itself.
        QVERIFY(!form->field("fatherName"));
        visit(form);
        QVERIFY(form->field("fatherName") && form->mobileField(0, 2) && drop(form, "classSection"));
        // Compared as text, so the order of the keys and the kind of a number count too: 12 and
        // 12.0 are equal numbers but not the same body on the wire.
        QCOMPARE(QString::fromStdString(before.dump()), QString::fromStdString(form->body().dump()));
    }

    void anEditSavedWithoutShowingTheOtherTabsSendsTheRecordAsItCame()
    {
        const Json stored = richStudent(false);
        server->onAdmin("GET", "students/7", FakeReply::json(200, stored));
        // The tabs are left unbuilt, so all but the first tab's values must reach the body without
        // passing through a widget.
        StudentForm* form = open(7, {}, std::nullopt, false);
        type(form->field("name"), "Ayesha Umar Khan");
        save(form);
        const Json sent = sentBody("PUT", kStudent7);
        // The record as it came, every key, with the one change; the session the form shows is
        // the record's "session", which goes under "sessionId"; the discounts go one per fee type
        // the form lists, and the transport with its dates as the form writes them (below).
        QStringList differ;
        // Collects every key that differs, so one run names them all. A key missing from the body
        // reads as null and is caught whenever the record held a value. For sessionId the record
        // says 2 but 1 is expected, the value of its "session".
        for (const auto& [key, value] : stored.items()) {
            const Json expected = key == "name" ? Json("Ayesha Umar Khan") : key == "sessionId" ? stored["session"] : value;
            if (key != "discounts" && key != "transport" && sent.value(key, Json()) != expected)
                differ << QString::fromStdString(key + ": " + sent.value(key, Json()).dump());
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(", ")));
        // Every stored value the form shows is in it, also those of tabs never shown.
        QCOMPARE(sent["previousEducation"]["board"], Json("BISE Lahore"));
        QCOMPARE(sent["transport"]["driverId"], Json(1));
        QCOMPARE(sent["email"], Json("umar@example.com"));
        QCOMPARE(int(sent["mobiles"].size()), 8);
        QCOMPARE(sent["mobiles"][2]["isDefault"], Json(true));
        // The listed fee types 1, 4 and 5 fill places 0 to 2, so the stored discount on the
        // unlisted type 9 follows at place 3.
        QCOMPARE(sent["discounts"][3]["feeTypeId"], Json(9));
    }

    void aStoredStudentShowsItsRecord()
    {
        StudentForm* form = open(7);
        QCOMPARE(form->findChild<QLabel*>("form-title")->text(), QString("Edit student"));
        QCOMPARE(form->saveButton()->text(), QString("Save changes"));
        QCOMPARE(drop(form, "gender")->comboBox()->currentText(), QString("Female"));
        // The session comes from "session", not "sessionId".
        QCOMPARE(drop(form, "session")->comboBox()->currentText(), QString("2023-2024"));
        QCOMPARE(drop(form, "classSection")->comboBox()->currentText(), QString("Nursery - A"));
        QCOMPARE(drop(form, "fatherAlive")->comboBox()->currentText(), QString("No"));
        QVERIFY(box(form, "exempt")->isChecked());
        // The tick is not stored as such: it follows from the record holding discounts. Fee type 1
        // shows its stored 500, while type 4, without a stored discount, shows 0.
        QVERIFY(box(form, "discountFee")->isChecked());
        QCOMPARE(form->findChild<AppTextField*>("discount-1")->text(), QString("500"));
        QCOMPARE(form->findChild<AppTextField*>("discount-4")->text(), QString("0"));
        QVERIFY(form->findChild<QCheckBox*>("inAmount-1")->isChecked());
        QVERIFY(box(form, "allowTransport")->isChecked());
        // "0" stored under transport shows empty; no driver 0 is chosen.
        QCOMPARE(form->field("transport.tripNumber")->text(), QString());
        QCOMPARE(form->field("transport.fare")->text(), QString("2500.0"));
        QCOMPARE(drop(form, "driver")->value(), std::nullopt);
        // Transport dates are read day first and year first alike.
        QCOMPARE(form->findChild<AppDateField*>("transport-started")->value(), QDate(2023, 9, 5));
        // "05/10/2023" would be a valid date read either way. The expected 5 October settles that
        // the day comes first.
        QCOMPARE(form->findChild<AppDateField*>("transport-closed")->value(), QDate(2023, 10, 5));
        // Of two stored defaults, the later row is the default.
        QVERIFY(!form->findChild<QToolButton*>("default-0")->isChecked());
        QVERIFY(form->findChild<QToolButton*>("default-1")->isChecked());
        QCOMPARE(form->mobileField(1, 2)->text(), QString("0301"));
        // The record has two mobiles, so the third row is there but empty.
        QCOMPARE(form->mobileField(2, 2)->text(), QString());
    }

    void aFailedStudentLoadShowsTheErrorBox()
    {
        // open() cannot be used here, because it waits for a form and this screen must not make
        // one. The same steps are written out, and the wait is for the load sign instead.
        server->onAdmin("GET", "students/7", FakeReply::json(404, Json{{"error", "No such student."}}));
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        runTask(context->load());
        host = std::make_unique<QWidget>();
        context->provideTo(host.get());
        screen = new StudentFormScreen(7, {}, std::nullopt);
        (new QVBoxLayout(host.get()))->addWidget(screen);
        host->show();
        // The sign is checked for null inside the wait, so the test keeps trying until it exists
        // and has reached the failed state.
        QTRY_VERIFY(screen->sign() && screen->sign()->state() == LoadSign::State::Failed);
        QVERIFY(screen->sign()->isVisible());
        QVERIFY(!screen->form());
    }

    // ---- The body --------------------------------------------------------------------------

    void theBodyKeepsItsKeysAndFormats()
    {
        StudentForm* form = openFilledNew();
        type(form->field("domicile"), "  Punjab  ");
        save(form);
        const Json body = sentBody("POST", kStudents);
        // The list checks the names, their order and that a field left empty still sends its key.
        // A new field in the form needs its place here too.
        QCOMPARE(keysOf(body),
                 (QStringList{"registrationNo", "name", "gender", "domicile", "missingDocuments", "studentCnic",
                              "nationality", "motherTongue", "liveWith", "religion", "games", "lastInstitution",
                              "remarks", "dob", "admissionDate", "classSectionId", "sessionId", "feeFree",
                              "freeReason", "exemptLateFee", "discounts", "transport", "previousEducation",
                              "fatherName", "fatherAlive", "cnic", "fatherQualification", "fatherProfession",
                              "fatherNatureOfJob", "fatherDepartment", "motherName", "motherQualification",
                              "motherProfession", "guardianName", "stdRelation", "postalAddress", "address",
                              "officeTelephone", "residenceTelephone", "email", "mobiles"}));
        QCOMPARE(body["domicile"], Json("Punjab"));
        // A date goes out as midnight with milliseconds and without a time zone, so the day cannot
        // move when it is read elsewhere.
        QCOMPARE(body["dob"], Json("2016-03-09T00:00:00.000"));
        // Just the format is checked, since the admission date is preset to the day on which the
        // test runs.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                    .match(QString::fromStdString(body["admissionDate"].get<std::string>()))
                    .hasMatch());
        // 11 is the id of the class section row; the class itself has id 1.
        QCOMPARE(body["classSectionId"], Json(11));
        QCOMPARE(body["sessionId"], Json(2));
        QCOMPARE(body["fatherAlive"], Json(true));
        QTRY_COMPARE(snack(), QString("Student information has been saved successfully."));
    }

    void bodyFragments_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sent");  // the value as it goes out on the wire
        // The year, marks and grade are typed in this row as well. Without a board they are not
        // sent, and the whole block goes out as null.
        QTest::newRow("blank board leaves previous education out") << "board blank" << "previousEducation" << "null";
        // The year goes out as a number but the marks as text, as typed. Text fields left empty
        // are empty strings, while a date not chosen is null.
        QTest::newRow("a board sends the record")
            << "board" << "previousEducation"
            << R"({"board":"BISE Lahore","yearOfPassing":2020,"obtainedMarks":"880","group":"","regNo":"","grade":"A","rollNo":"","session":"","admissionDate":null})";
        QTest::newRow("transport off") << "transport off" << "transport" << "null";
        // The fare must be a real number on the wire even when empty, hence 0.0 and not 0. In the
        // next row no driver is chosen, which is sent as 0.
        QTest::newRow("empty fare is a real zero")
            << "transport" << "transport"
            << R"({"driverId":1,"tripNumber":"","pickTime":"","fare":0.0,"pickPoint":"","started":null,"closed":null})";
        QTest::newRow("whole fare is a real") << "fare 12" << "transport"
            << R"({"driverId":0,"tripNumber":"","pickTime":"","fare":12.0,"pickPoint":"","started":null,"closed":null})";
        // Every listed fee type gets an entry, also those left alone, which send 0 and false.
        // Typing 250.5 for type 4 therefore gives three entries.
        QTest::newRow("three fee types, one discount")
            << "discount" << "discounts"
            << R"([{"feeTypeId":1,"discount":0,"inAmount":false},{"feeTypeId":4,"discount":250.5,"inAmount":true},{"feeTypeId":5,"discount":0,"inAmount":false}])";
        QTest::newRow("free drops the discounts") << "free" << "discounts" << "[]";
        // Row 1 is made the default but holds no number, so it is left out. The two rows that are
        // sent then both say false: the mark does not move to another row.
        QTest::newRow("mobiles 0 and 2, default on 1")
            << "mobiles" << "mobiles"
            << R"([{"number":"0300","holder":"Umar","relation":"Father","isDefault":false},{"number":"0302","holder":"","relation":"","isDefault":false}])";
    }
    void bodyFragments()
    {
        QFETCH(QString, setup);
        QFETCH(QString, key);
        QFETCH(QString, sent);
        StudentForm* form = openFilledNew();
        // Matches both "board" and "board blank". The other three fields are typed in either case,
        // so the two rows differ in the board alone.
        if (setup.startsWith("board")) {
            if (setup == "board")
                type(form->field("previousEducation.board"), "BISE Lahore");
            type(form->field("previousEducation.yearOfPassing"), "2020");
            type(form->field("previousEducation.obtainedMarks"), "880");
            type(form->field("previousEducation.grade"), "A");
        } else if (setup == "transport off") {
            box(form, "allowTransport")->setChecked(true);
            type(form->field("transport.fare"), "not a fare");  // hidden again, so not checked
            box(form, "allowTransport")->setChecked(false);
        } else if (setup == "transport") {
            box(form, "allowTransport")->setChecked(true);
            choose(drop(form, "driver"), "Muhammad Aslam");
        } else if (setup == "fare 12") {
            box(form, "allowTransport")->setChecked(true);
            type(form->field("transport.fare"), "12");
        } else if (setup == "discount" || setup == "free") {
            box(form, "discountFee")->setChecked(true);
            type(form->findChild<AppTextField*>("discount-4"), "250.5");
            form->findChild<QCheckBox*>("inAmount-4")->setChecked(true);
            // Chosen after the discount was typed, so there is something to drop. "F (Free)" is
            // not among the fee groups the lookup returns; the form offers it by itself.
            if (setup == "free")
                choose(drop(form, "feeGroup"), "F (Free)");
        } else if (setup == "mobiles") {
            type(form->mobileField(0, 0), "Umar");
            type(form->mobileField(0, 1), "Father");
            type(form->mobileField(0, 2), "0300");
            type(form->mobileField(2, 2), "0302");
            QTest::mouseClick(form->findChild<QToolButton*>("default-1"), Qt::LeftButton);
        }
        save(form);
        const Json body = sentBody("POST", kStudents);
        // The text of the value is compared, because a comparison of numbers would take 0 and 0.0
        // for the same.
        QCOMPARE(QString::fromStdString(body[key.toStdString()].dump()), sent);
    }

    void aNumberFieldThatIsNotANumberSendsNothing()
    {
        StudentForm* form = openFilledNew();
        box(form, "allowTransport")->setChecked(true);
        type(form->field("transport.fare"), "12 rupees");
        save(form);
        QCOMPARE(errorOf(form->field("transport.fare")), QString("Enter a number"));
        // Its tab is shown: a refusal is never silent.
        QCOMPARE(form->tabs()->currentIndex(), 1);
        // Gives work already queued a turn to run before the check that nothing reached the
        // server.
        QTest::qWait(0);
        QVERIFY(server->requestsTo("POST", kStudents).isEmpty());
    }

    // ---- Local checks ------------------------------------------------------------------------

    void anEmptyFormShowsTheFirstTabThatNeedsWork_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("shown");
        // Tabs 0, 1 and 2 all hold something required, and Contacts holds nothing that fails. From
        // Contacts the form goes to the first failing tab, 0. From Academic it stays, because that
        // tab has an error of its own to show.
        QTest::newRow("from Contacts") << 3 << 0;
        QTest::newRow("from Academic") << 1 << 1;
    }
    void anEmptyFormShowsTheFirstTabThatNeedsWork()
    {
        QFETCH(int, from);
        QFETCH(int, shown);
        StudentForm* form = open(std::nullopt);
        form->tabs()->setCurrentIndex(from);
        save(form);
        QCOMPARE(form->tabs()->currentIndex(), shown);
        // One press marks every failing field, whichever tab it is on, so the user does not find
        // them one save at a time.
        QCOMPARE(errorOf(form->field("registrationNo")), QString("This field is required"));
        QCOMPARE(errorOf(form->field("name")), QString("This field is required"));
        QCOMPARE(errorOf(form->field("fatherName")), QString("This field is required"));
        QCOMPARE(drop(form, "gender")->errorText().value_or(QString()), QString("Choose a gender"));
        QCOMPARE(drop(form, "classSection")->errorText().value_or(QString()), QString("Choose a class and section"));
        // The messages stand at the fields, so a local refusal shows no snack besides.
        QCOMPARE(snack(), QString());
        QVERIFY(server->requestsTo("POST", kStudents).isEmpty());
    }

    // An error goes once the field is put right, on screen and in what a reader reads with it.
    void anErrorGoesOnceTheFieldIsPutRight()
    {
        StudentForm* form = open(std::nullopt);
        save(form);
        AppTextField* name = form->field("name");
        AppDropdown* classSection = drop(form, "classSection");
        QCOMPARE(errorOf(name), QString("This field is required"));
        // A screen reader reads this description with the field, so it has to be set and cleared
        // together with the visible message.
        QCOMPARE(name->lineEdit()->accessibleDescription(), QString("This field is required"));
        QCOMPARE(classSection->errorText().value_or(QString()), QString("Choose a class and section"));
        type(name, "Ali Raza");
        QCOMPARE(errorOf(name), QString());
        QVERIFY(!name->errorLabel()->isVisibleTo(form));
        QCOMPARE(name->lineEdit()->accessibleDescription(), QString());
        choose(classSection, "Nursery - A");
        QVERIFY(!classSection->errorText());
        QCOMPARE(classSection->comboBox()->accessibleDescription(), QString());
        // A field still wrong keeps its error.
        QCOMPARE(errorOf(form->field("fatherName")), QString("This field is required"));
    }

    // A new admission saved from the menu (nothing to go back to) leaves a fresh form for the
    // next one: Add student enabled, the fields empty.
    void aNewAdmissionSavedFromTheMenuLeavesAFreshForm()
    {
        StudentForm* form = openFilledNew();
        // The router is added after the form was opened. A single go() leaves no page below the
        // current one, so canPop() is false and the screen has nowhere to return to after the
        // save.
        auto* router = new Router(adminPages());
        router->setParent(host.get());
        router->go("/students/new");
        router->provideTo(host.get());
        QVERIFY(!router->canPop());
        // A QPointer turns null when its object is deleted. It serves twice: to see that the
        // screen now has another form, and further down to see that the old one is really gone.
        QPointer<StudentForm> saved = form;
        save(form);
        QTRY_COMPARE(server->requestsTo("POST", kStudents).size(), 1);
        QTRY_VERIFY(screen->form() && screen->form() != saved.data());
        StudentForm* fresh = screen->form();
        QTRY_VERIFY(fresh->saveButton()->isEnabled());
        QCOMPARE(fresh->saveButton()->text(), QString("Add student"));
        QCOMPARE(fresh->field("name")->text(), QString());
        QVERIFY(fresh->field("name")->lineEdit()->isEnabled() && !fresh->field("name")->lineEdit()->isReadOnly());
        // Waited for, since the old form may be deleted a little after the new one has taken its
        // place.
        QTRY_VERIFY(!saved);
        // The snack belongs to the host and not to the form, so the message outlives the form that
        // caused it.
        QCOMPARE(snack(), QString("Student information has been saved successfully."));
    }

    // A failing email alone, on a tab not shown: its tab is shown and the keyboard goes to it, read
    // with its message; a refusal is never silent.
    void aFailingEmailAloneShowsItsTab()
    {
        StudentForm* form = openFilledNew();
        // Keyboard focus is given to widgets of the active window, so without these two lines the
        // focus check below could fail for a reason that has nothing to do with the form.
        QApplication::setActiveWindow(host.get());
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        type(form->field("email"), "ali@school");
        // Typing into the field leaves the question of which tab is in front open; starting from
        // tab 0 makes the move to tab 3 the form's own doing.
        form->tabs()->setCurrentIndex(0);
        save(form);
        QCOMPARE(form->tabs()->currentIndex(), 3);
        QCOMPARE(errorOf(form->field("email")), QString("Enter a valid email address"));
        QTRY_COMPARE(QApplication::focusWidget(), form->field("email")->lineEdit());
        QCOMPARE(QApplication::focusWidget()->accessibleDescription(), QString("Enter a valid email address"));
        QVERIFY(server->requestsTo("POST", kStudents).isEmpty());
    }

    // Only the date of birth missing, the form on another tab: nothing is sent, the date's tab is
    // shown and the keyboard goes to the date, read with what is missing; a date picked puts it
    // right and the next save goes out.
    void aMissingDateOfBirthIsSaidOnTheDate()
    {
        // openFilledNew() is not used because it picks a date of birth. The same values are
        // entered here without it, so the date is the one thing that stops the save.
        StudentForm* form = open(std::nullopt);
        QApplication::setActiveWindow(host.get());
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        type(form->field("registrationNo"), "R-1");
        type(form->field("name"), "Ali Raza");
        type(form->field("fatherName"), "Raza Khan");
        choose(form->findChild<AppDropdown*>("gender"), "Male");
        choose(form->findChild<AppDropdown*>("classSection"), "Nursery - A");
        form->tabs()->setCurrentIndex(2);
        save(form);
        auto* dob = form->findChild<AppDateField*>("dob");
        QCOMPARE(form->tabs()->currentIndex(), 0);
        QCOMPARE(dob->errorText().value_or(QString()), QString("Choose the date of birth"));
        QTRY_COMPARE(QApplication::focusWidget(), dob->box());
        QCOMPARE(dob->box()->accessibleDescription(), QString("Choose the date of birth"));
        QVERIFY(server->requestsTo("POST", kStudents).isEmpty());
        dob->openPicker();
        picker->answerDate(QDate(2016, 3, 9));
        // The error goes as soon as a date is picked, without another save.
        QVERIFY(!dob->errorText());
        QCOMPARE(dob->box()->accessibleDescription(), QString());
        save(form);
        QTRY_COMPARE(server->requestsTo("POST", kStudents).size(), 1);
    }

    void lengthsAreCheckedOnTrimmedText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An empty message means that the text is accepted. The pairs sit on the limits: 1949 is
        // refused and 1950 passes, and a father's name of 170 letters still fits.
        QTest::newRow("two-letter domicile") << "domicile" << "ab" << "Domicile is too short (3 characters at least)";
        // Three blanks would be long enough if counted, and an optional field may be empty. After
        // trimming nothing is left, so no length is checked.
        QTest::newRow("empty domicile passes") << "domicile" << "   " << "";
        QTest::newRow("father's name up to 170")
            << "fatherName" << QString(170, 'a') << "";
        // No board is given in this test, so previous education would be sent as null. Its fields
        // are checked all the same.
        QTest::newRow("passing year 1949") << "previousEducation.yearOfPassing" << "1949" << "Passing year is invalid";
        QTest::newRow("passing year 1950") << "previousEducation.yearOfPassing" << "1950" << "";
        QTest::newRow("one-letter group") << "previousEducation.group" << "A" << "Group is too short (2 characters at least)";
    }
    void lengthsAreCheckedOnTrimmedText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        StudentForm* form = openFilledNew();
        // Sets the text in one step. Typing is held to the field's length, as the test of the
        // longer stored name shows, and a test of the save's checks should not depend on that.
        form->field(key)->setText(text);
        save(form);
        QCOMPARE(errorOf(form->field(key)), message);
        // An accepted text goes out once with the otherwise complete form; a refused one sends
        // nothing.
        QTRY_COMPARE(server->requestsTo("POST", kStudents).size(), message.isEmpty() ? 1 : 0);
    }

    void aLongerStoredNameLoadsWholeButTypingStops()
    {
        Json record = storedStudent();
        // 45 letters are five more than the 40 allowed. The record may be older than the limit or
        // come from elsewhere, so it must load uncut.
        record["name"] = std::string(45, 'n');
        server->onAdmin("GET", "students/7", FakeReply::json(200, record));
        StudentForm* form = open(7);
        QCOMPARE(form->field("name")->text().size(), 45);
        // Moves the cursor to the end without selecting. With the text selected, the typed letter
        // would replace it and the length would change for another reason.
        form->field("name")->lineEdit()->end(false);
        QTest::keyClicks(form->field("name")->lineEdit(), "x");
        QCOMPARE(form->field("name")->text().size(), 45);
        save(form);
        // The limit holds for a stored value the user did not touch, so the save is refused until
        // the name is shortened.
        QCOMPARE(errorOf(form->field("name")), QString("Student name is too long (40 characters at most)"));
        QVERIFY(server->requestsTo("PUT", kStudent7).isEmpty());
    }

    // ---- Refusals ---------------------------------------------------------------------------

    void aRefusalShowsTheErrorsWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("underField");
        QTest::newRow("fare") << "transport.fare" << 1 << true;
        // The error is for the whole list and belongs to no single field. The form brings the
        // Contacts tab forward and tells the rest in the snack.
        QTest::newRow("mobiles") << "mobiles" << 3 << false;
        QTest::newRow("registration") << "registrationNo" << 0 << true;
    }
    void aRefusalShowsTheErrorsWhereTheyBelong()
    {
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(bool, underField);
        server->onAdmin("PUT", "students/7",
                        FakeReply::json(422, Json{{"errors", Json{{key.toStdString(), Json::array({"Not right."})}}}}));
        StudentForm* form = open(7);
        files->answerOpen("sign.png", QByteArray("PNG"));
        QTest::mouseClick(form->findChild<QPushButton*>("choose-father-sign"), Qt::LeftButton);
        QTRY_COMPARE(form->findChild<QPushButton*>("choose-father-sign")->text(), QString("Change"));
        // Tab 2 is none of the expected tabs 1, 3 and 0, so in every row the change of tab must
        // come from the refusal.
        form->tabs()->setCurrentIndex(2);
        save(form);
        // While the request runs the spinner stands in for the icon and a press sends nothing.
        QVERIFY(form->saveButton()->showsSpinner());
        QVERIFY(!form->saveButton()->isEnabled());
        QTRY_COMPARE(form->tabs()->currentIndex(), tab);
        QTRY_VERIFY(!snack().isEmpty());
        if (underField)
            QCOMPARE(errorOf(form->field(key)), QString("Not right."));
        QVERIFY(form->saveButton()->isEnabled());
        QVERIFY(!form->saveButton()->showsSpinner());
        QVERIFY(!form->isSaving());
        // Nothing was uploaded; the pick stays for the next save.
        QVERIFY(server->requestsTo("POST", "/api/admin/students/7/documents/father-sign").isEmpty());
        QCOMPARE(form->findChild<QPushButton*>("choose-father-sign")->text(), QString("Change"));
    }

    // ---- Pictures -----------------------------------------------------------------------------

    void picturesFollowTheRecordInPickOrder()
    {
        server->onAdmin("POST", "students/55/documents/guardian-sign", FakeReply::json(200, Json::object()));
        server->onAdmin("POST", "students/55/documents/father-sign", FakeReply::json(500, Json{{"error", "Disk full."}}));
        server->onAdmin("POST", "students/55/photo", FakeReply::json(200, Json::object()));
        StudentForm* form = openFilledNew();
        // The guardian's signature is picked twice. The second file replaces the first but keeps
        // its place, so the uploads go guardian, photo, father, and the guardian's file is g2.png.
        for (const auto& [kind, name] : QList<std::pair<QString, QString>>{
                 {"guardian-sign", "g1.png"}, {"photo", "p.png"}, {"father-sign", "f.png"}, {"guardian-sign", "g2.png"}}) {
            files->answerOpen(name, name.toUtf8());
            QTest::mouseClick(form->findChild<QPushButton*>("choose-" + kind), Qt::LeftButton);
            // Waits until the form has taken the queued answer. Queueing the next file sooner
            // could hand it to the wrong button.
            QTRY_COMPARE(int(files->openAnswers.size()), 0);
        }
        QCOMPARE(files->opened.first(), FileFilter::images());
        // A year of blanks counts as none: the photo is sent without a photoYear part, as checked
        // at the end.
        type(form->field("photoYear"), "  ");
        save(form);
        QTRY_COMPARE(snack(), QString("Saved, but these files were not uploaded: father-sign. Open the student and add them again."));
        QStringList order;
        // The record itself is also a POST but not multipart, so the filter leaves the uploads, in
        // the order in which they arrived.
        for (const RecordedRequest& r : server->requests())
            if (r.method == "POST" && r.isMultipart)
                order << r.path();
        QCOMPARE(order, (QStringList{"/api/admin/students/55/documents/guardian-sign", "/api/admin/students/55/photo",
                                     "/api/admin/students/55/documents/father-sign"}));
        const RecordedRequest guardian = server->requestsTo("POST", "/api/admin/students/55/documents/guardian-sign").first();
        QCOMPARE(guardian.part("file")->body, QByteArray("g2.png"));
        const RecordedRequest photo = server->requestsTo("POST", "/api/admin/students/55/photo").first();
        QVERIFY(!photo.part("photoYear"));
    }

    void aPhotoYearGoesWithTheNewPhoto()
    {
        server->onAdmin("POST", "students/7/photo", FakeReply::json(200, Json::object()));
        StudentForm* form = open(7);
        // The spy is set before the save, so the signal cannot be missed. With a stored student, a
        // save that went through, picture included, closes the screen.
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        files->answerOpen("p.png", QByteArray("P"));
        QTest::mouseClick(form->findChild<QPushButton*>("choose-photo"), Qt::LeftButton);
        QTRY_COMPARE(form->findChild<QPushButton*>("choose-photo")->text(), QString("Change"));
        type(form->field("photoYear"), "2024");
        save(form);
        QTRY_COMPARE(snack(), QString("Student record updated successfully."));
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/7/photo").first().part("photoYear")->body,
                 QByteArray("2024"));
        QTRY_COMPARE(closed.size(), 1);
    }

    void aCreateAnswerWithoutIdUploadsNothing()
    {
        // Uploads are addressed by the student's id. Without one in the answer there is nowhere to
        // send them, though the record counts as saved. Both pictures are then named in the
        // message, in the order they were picked.
        server->onAdmin("POST", "students", FakeReply::json(200, Json::object()));
        StudentForm* form = openFilledNew();
        for (const QString kind : {"father-photo", "photo"}) {
            files->answerOpen("x.png", QByteArray("X"));
            QTest::mouseClick(form->findChild<QPushButton*>("choose-" + kind), Qt::LeftButton);
            QTRY_COMPARE(form->findChild<QPushButton*>("choose-" + kind)->text(), QString("Change"));
        }
        save(form);
        QTRY_COMPARE(snack(), QString("Saved, but these files were not uploaded: father-photo, photo. Open the student and add them again."));
        for (const RecordedRequest& r : server->requests())
            QVERIFY2(!r.isMultipart, r.target.constData());
    }

    void storedPicturesShowAndMissingOnesKeepThePlaceholder()
    {
        // A real PNG is encoded in memory, since the view has to decode what it receives before it
        // can show a picture.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        server->onAdmin("GET", "students/7/photo", FakeReply::bytes(200, png, "image/png"));
        StudentForm* form = open(7);
        QTRY_VERIFY(form->findChild<PictureView*>("picture-photo")->hasPicture());
        // Waiting for the request shows that the missing signature was asked for, so the empty
        // picture below is an answer to the 404 and not a load that was left out.
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students/7/documents/father-sign").size(), 1);
        QVERIFY(!form->findChild<PictureView*>("picture-father-sign")->hasPicture());
        QCOMPARE(form->findChild<QPushButton*>("choose-father-sign")->text(), QString("Choose"));
    }

    // ---- Mends of stored data ----------------------------------------------------------------------

    void withoutFeeTypesTheStoredDiscountsGoBack()
    {
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(500, Json{{"error", "Down."}}));
        StudentForm* form = open(7);
        // Without fee types there are no rows to enter a discount in, so the box is hidden and the
        // stored discounts are sent back untouched.
        QVERIFY(!box(form, "discountFee")->isVisible());
        save(form);
        const Json body = sentBody("PUT", kStudent7);
        QCOMPARE(body["discounts"], storedStudent()["discounts"]);
        // The transport is rebuilt from the form, so its date changes from "2023-09-05" to the
        // form's own format although nobody edited it.
        QCOMPARE(body["transport"]["started"], Json("2023-09-05T00:00:00.000"));
        QCOMPARE(body["sessionId"], Json(1));
    }

    // The fee types come on "Try again" while the form is open: their discount rows stand with
    // the stored discounts, what was typed stays, and their arrival counts as no edit.
    void feeTypesTriedAgainJoinTheOpenForm_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("nothing typed") << false;
        QTest::newRow("notes typed") << true;
    }
    void feeTypesTriedAgainJoinTheOpenForm()
    {
        QFETCH(bool, typed);
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(500, Json{{"error", "Down."}}));
        StudentForm* form = open(7);
        // The line stands on the Academic tab, and isVisible() is false for a widget on a tab at
        // the back.
        form->tabs()->setCurrentIndex(1);
        auto* line = form->findChild<ChoiceFailure*>("feeTypesError");
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        // The form's own sentence comes first, followed by the error text from the server's
        // answer.
        QCOMPARE(line->messageLabel()->text(), QString("The fee types could not be loaded. Down."));
        if (typed)
            QTest::keyClicks(form->field("remarks")->lineEdit(), "x");
        const QString typedNotes = form->field("remarks")->text();

        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, formLookups()));
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!line->isVisible());
        // The rows have to join the form that is open. Building a new one would lose what was
        // typed, which is why the pointer and the typed text are both compared.
        QCOMPARE(screen->form(), form);
        QVERIFY(box(form, "discountFee")->isVisible());
        QCOMPARE(form->findChild<AppTextField*>("discount-1")->text(), QString("500"));
        QCOMPARE(form->field("remarks")->text(), typedNotes);
        // Filling in the stored 500 changes fields by program. That must not count as an edit, or
        // leaving the form would ask about changes the user did not make.
        QCOMPARE(UnsavedEdits::in(screen), typed);
        // Counted before the save: trying the fee types again must not read the student a second
        // time.
        QCOMPARE(server->requestsTo("GET", "/api/admin/students/7").size(), 1);

        // Saved as it stands: the stored discounts go back as they came.
        save(form);
        const Json body = sentBody("PUT", kStudent7);
        QCOMPARE(body["discounts"][0], storedStudent()["discounts"][0]);
    }

    // Another user saved the student after the form opened: what this user left alone goes back
    // as they saved it; where both changed the address the user chooses.
    void aSaveKeepsAnotherUsersChanges_data()
    {
        QTest::addColumn<bool>("keepMine");
        QTest::addColumn<QString>("address");
        QTest::newRow("keep mine") << true << "House 9";
        QTest::newRow("keep theirs") << false << "House 4";
    }
    void aSaveKeepsAnotherUsersChanges()
    {
        QFETCH(bool, keepMine);
        QFETCH(QString, address);
        StudentForm* form = open(7);
        // The other user's version differs in three places: domicile and discount, which this user
        // leaves alone, and the address, which both change.
        Json theirs = storedStudent();
        theirs["domicile"] = "Sindh";
        theirs["discounts"][0]["discount"] = 750;
        theirs["address"] = "House 4";
        // Replaced after the form has opened, so the form holds the older record and the newer one
        // turns up when it saves.
        server->onAdmin("GET", "students/7", FakeReply::json(200, theirs));
        type(form->field("name"), "Ayesha Umar Khan");
        type(form->field("address"), "House 9");
        save(form);
        SaveConflictDialog* question = nullptr;
        QTRY_VERIFY((question = host->findChild<SaveConflictDialog*>()) && question->isVisible());
        // A question is asked about the address, changed on both sides. The name was changed by
        // this user alone, so it is merged without asking.
        QVERIFY(question->findChild<QRadioButton*>("mine.address"));
        QVERIFY(!question->findChild<QRadioButton*>("mine.name"));
        // The index 0 is the first question, here the address. The flag picks this user's value or
        // the other's.
        question->choose(0, keepMine);
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        const Json body = sentBody("PUT", kStudent7);
        QCOMPARE(body["name"], Json("Ayesha Umar Khan"));
        QCOMPARE(body["domicile"], Json("Sindh"));
        QCOMPARE(body["discounts"][0]["discount"], Json(750));
        QCOMPARE(body["address"], Json(address.toStdString()));
    }

    // Another user saved the student's mobiles after the form opened: the numbers merge entry
    // by entry (by the holder's relation), so what either user added or changed is sent; only
    // a number both changed is asked about, named by its relation, never by a count.
    void mobilesMergeEntryByEntry_data()
    {
        // In "1:Sana,Mother,0321" row 1 gets a holder, a relation and a number. In "0:0311" row 0
        // gets a new number and keeps the rest.
        QTest::addColumn<QString>("mine");    // "row:number" typed, or "row:holder,relation,number" on an empty row
        QTest::addColumn<QString>("theirs");  // their mobiles
        QTest::addColumn<QString>("sent");    // the numbers sent, in order
        QTest::addColumn<bool>("asked");
        const QString father = R"({"number":"0300","holder":"Umar","relation":"Father","isDefault":true})";
        QTest::newRow("mine adds the mother's, theirs changes the father's")
            << "1:Sana,Mother,0321" << R"([{"number":"0311","holder":"Umar","relation":"Father","isDefault":true}])"
            << "0311 0321" << false;
        QTest::newRow("mine changes the father's, theirs adds the mother's")
            << "0:0311" << "[" + father + R"(,{"number":"0321","holder":"Sana","relation":"Mother","isDefault":false}])"
            << "0311 0321" << false;
        QTest::newRow("both change the father's") << "0:0311"
                                                  << R"([{"number":"0322","holder":"Umar","relation":"Father","isDefault":true}])"
                                                  << "0311" << true;
    }
    void mobilesMergeEntryByEntry()
    {
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, sent);
        QFETCH(bool, asked);
        Json record = storedStudent();
        // One mobile instead of the usual two, so the relation "Father" names exactly one entry
        // and the merge can match by it.
        record["mobiles"] = Json::array({mobile("0300", true)});
        server->onAdmin("GET", "students/7", FakeReply::json(200, record));
        StudentForm* form = open(7);
        Json saved = record;
        saved["mobiles"] = Json::parse(theirs.toStdString());
        server->onAdmin("GET", "students/7", FakeReply::json(200, saved));

        // Splits the row from the values at the colon and the values at the commas. A single value
        // goes into column 2, the number; three values go into columns 0, 1 and 2 in turn.
        const int row = mine.section(':', 0, 0).toInt();
        const QStringList parts = mine.section(':', 1).split(',');
        for (int i = 0; i < parts.size(); ++i)
            type(form->mobileField(row, parts.size() == 1 ? 2 : i), parts.at(i));
        save(form);
        if (asked) {
            SaveConflictDialog* question = nullptr;
            QTRY_VERIFY((question = host->findChild<SaveConflictDialog*>()) && question->isVisible());
            QStringList shown;
            // The labels are collected so that a failure prints all the texts of the dialog.
            for (QLabel* label : question->findChildren<QLabel*>())
                shown << label->text();
            QVERIFY2(shown.contains("Mobile numbers: Father"), qPrintable(shown.join('|')));
            for (QRadioButton* choice : question->findChildren<QRadioButton*>())
                QVERIFY2(!choice->text().contains("entries"), qPrintable(choice->text()));
            question->choose(0, true);
            QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        }
        const Json body = sentBody("PUT", kStudent7);
        QStringList numbers;
        for (const Json& entry : body["mobiles"])
            numbers << QString::fromStdString(entry.value("number", std::string()));
        QCOMPARE(numbers.join(' '), sent);
        // Checked after the body has been sent, when a question would already have had to appear.
        if (!asked)
            QVERIFY(!host->findChild<SaveConflictDialog*>());
    }

    // Discounts on fee types the form does not list (a retired one, another campus's) cannot be
    // seen here and go back as they came, also on a save that changes nothing.
    void discountsTheFormDoesNotListGoBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("discounts");
        // The listed types 1, 4 and 5 come first, then type 9 with its "note". The form knows
        // nothing of that key, so it shows that the entry is passed on whole and not rebuilt.
        QTest::newRow("nothing changed")
            << "" << R"([{"feeTypeId":1,"discount":500,"inAmount":true},{"feeTypeId":4,"discount":0,"inAmount":false},)"
                     R"({"feeTypeId":5,"discount":0,"inAmount":false},{"feeTypeId":9,"discount":300,"inAmount":false,"note":"old"}])";
        QTest::newRow("a listed discount typed")
            << "discount" << R"([{"feeTypeId":1,"discount":500,"inAmount":true},{"feeTypeId":4,"discount":75,"inAmount":false},)"
                             R"({"feeTypeId":5,"discount":0,"inAmount":false},{"feeTypeId":9,"discount":300,"inAmount":false,"note":"old"}])";
        // Unticking removes the discounts the user can see. The one on type 9 is not shown, so it
        // is not the user's to remove here.
        QTest::newRow("discount fee unticked")
            << "untick" << R"([{"feeTypeId":9,"discount":300,"inAmount":false,"note":"old"}])";
    }
    void discountsTheFormDoesNotListGoBack()
    {
        QFETCH(QString, change);
        QFETCH(QString, discounts);
        Json record = storedStudent();
        record["discounts"].push_back(Json{{"feeTypeId", 9}, {"discount", 300}, {"inAmount", false}, {"note", "old"}});
        server->onAdmin("GET", "students/7", FakeReply::json(200, record));
        StudentForm* form = open(7);
        QVERIFY(box(form, "discountFee")->isChecked());
        if (change == "discount")
            type(form->findChild<AppTextField*>("discount-4"), "75");
        else if (change == "untick")
            box(form, "discountFee")->setChecked(false);
        save(form);
        QCOMPARE(sentBody("PUT", kStudent7)["discounts"], Json::parse(discounts.toStdString()));
    }

    // Days written with an offset are shown and saved back as the days written; the date of
    // birth and the admission dates reach back to 1900.
    void storedDaysGoBackAsWritten()
    {
        Json record = storedStudent();
        // Midnight at +05:00 is 19:00 of the day before in UTC, and 23:00 at -08:00 on the next
        // line is 07:00 of the day after. A conversion would move the first date back and the
        // second forward, so the written day has to be read as it stands.
        record["dob"] = "2015-06-01T00:00:00+05:00";
        record["admissionDate"] = "2023-04-03T23:00:00-08:00";
        record["transport"]["started"] = "2023-09-05T00:00:00+05:00";
        record["previousEducation"] = Json{{"board", "BISE Lahore"}, {"admissionDate", "2010-04-01T00:00:00+05:00"}};
        server->onAdmin("GET", "students/7", FakeReply::json(200, record));
        StudentForm* form = open(7);
        QCOMPARE(form->findChild<AppDateField*>("dob")->value(), QDate(2015, 6, 1));
        QCOMPARE(form->findChild<AppDateField*>("admissionDate")->value(), QDate(2023, 4, 3));
        QCOMPARE(form->findChild<AppDateField*>("transport-started")->value(), QDate(2023, 9, 5));
        QCOMPARE(form->findChild<AppDateField*>("previousAdmission")->value(), QDate(2010, 4, 1));
        // The earliest day the picker allows. Dates of birth and old admissions lie far back, so a
        // later limit would shut out valid records.
        for (const char* name : {"dob", "admissionDate", "previousAdmission"})
            QCOMPARE(form->findChild<AppDateField*>(name)->firstDate(), QDate(1900, 1, 1));
        save(form);
        const Json body = sentBody("PUT", kStudent7);
        QCOMPARE(body["dob"], Json("2015-06-01T00:00:00.000"));
        // The stored 23:00 is dropped along with the offset: the form holds days, and each goes
        // out as midnight.
        QCOMPARE(body["admissionDate"], Json("2023-04-03T00:00:00.000"));
        QCOMPARE(body["transport"]["started"], Json("2023-09-05T00:00:00.000"));
        QCOMPARE(body["previousEducation"]["admissionDate"], Json("2010-04-01T00:00:00.000"));
    }

    void mobilesBeyondTheSixthAreKept()
    {
        Json record = storedStudent();
        Json mobiles = Json::array();
        // The numbers run from 3000 to 3007, with the default on the last, beyond the six rows of
        // the form. None of the shown rows is then the default, so the first one takes the mark.
        for (int i = 0; i < 8; ++i)
            mobiles.push_back(mobile(QByteArray::number(3000 + i).constData(), i == 7));
        record["mobiles"] = mobiles;
        server->onAdmin("GET", "students/7", FakeReply::json(200, record));
        StudentForm* form = open(7);
        QVERIFY(form->findChild<QToolButton*>("default-0")->isChecked());
        save(form);
        const Json sent = sentBody("PUT", kStudent7)["mobiles"];
        QCOMPARE(int(sent.size()), 8);
        QCOMPARE(sent[0]["isDefault"], Json(true));
        QCOMPARE(sent[6], mobile("3006", false));
        // The stored default loses its mark here because row 0 has it now, so the eight entries
        // still have one default between them. The other values of the unseen entries are
        // unchanged.
        QCOMPARE(sent[7], mobile("3007", false));
    }

    void theDemoSchoolKeepsWhatTheFormSaves()
    {
        // Replaces the server from init(), and the fixed answers go with it. The demo school
        // answers on the new one and keeps what is saved, so a second load can show it.
        server = std::make_unique<FakeServer>();
        demo::DemoSchool school(*server);
        const QString token = school.signIn();
        // Does the work of open(), but with the token from the sign-in and no extra answers. Each
        // call makes a new context and screen, so what the second form shows was read from the
        // server again.
        const auto openDemo = [&]() -> StudentForm* {
            context = std::make_unique<AdminContext>(AdminApi(ApiClient::create(server->baseUrl().toString(), token)),
                                                     "Sara Ahmed", std::make_shared<MemoryStore>());
            runTask(context->load());
            host = std::make_unique<QWidget>();
            host->resize(1100, 900);
            context->provideTo(host.get());
            screen = new StudentFormScreen(1, {}, std::nullopt);
            (new QVBoxLayout(host.get()))->addWidget(screen);
            host->show();
            StudentForm* form = nullptr;
            [&] { QTRY_VERIFY((form = screen->form())); }();
            if (form)
                visit(form);
            return form;
        };
        StudentForm* form = openDemo();
        QVERIFY(box(form, "allowTransport")->isChecked());
        QCOMPARE(form->findChild<AppDateField*>("transport-started")->value(), QDate(2023, 9, 5));
        QCOMPARE(form->findChild<AppTextField*>("discount-1")->text(), QString("500"));
        type(form->field("transport.tripNumber"), "5");
        type(form->mobileField(1, 2), "03339998887");
        // A real picture is needed, because after the reload the view has to decode what the
        // school kept.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        files->answerOpen("photo.png", png);
        QTest::mouseClick(form->findChild<QPushButton*>("choose-photo"), Qt::LeftButton);
        QTRY_COMPARE(form->findChild<QPushButton*>("choose-photo")->text(), QString("Change"));
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        save(form);
        // The screen closes after the record and the photo are done, so opening the student again
        // before this could read a half-finished save.
        QTRY_COMPARE(closed.size(), 1);

        form = openDemo();
        QCOMPARE(form->field("transport.tripNumber")->text(), QString("5"));
        QCOMPARE(form->mobileField(1, 2)->text(), QString("03339998887"));
        QCOMPARE(form->findChild<AppTextField*>("discount-1")->text(), QString("500"));
        QTRY_VERIFY(form->findChild<PictureView*>("picture-photo")->hasPicture());
    }

    // A save whose answer was lost holds Save until "Reload and check" has read the student
    // again (a new one by its registration number): when the school holds it, the form ends as
    // saved; otherwise what was typed stays and Save is offered again. Nothing is sent twice.
    void aLostAnswerEndsAsTheSchoolHoldsTheStudent_data()
    {
        // "booked" tells whether the school filed the save although its answer was lost. The form
        // cannot know this, so both outcomes are played for an edit and for a new student.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("told");
        QTest::newRow("edit booked") << true << true << "Student record updated successfully.";
        QTest::newRow("edit not booked") << true << false << "The student record was not changed.";
        QTest::newRow("new booked") << false << true << "Student information has been saved successfully.";
        QTest::newRow("new not booked") << false << false << "The student was not saved.";
    }
    void aLostAnswerEndsAsTheSchoolHoldsTheStudent()
    {
        QFETCH(bool, editing);
        QFETCH(bool, booked);
        QFETCH(QString, told);
        const QByteArray method = editing ? "PUT" : "POST";
        const QByteArray path = editing ? kStudent7 : QByteArray("/api/admin/students");
        // The request arrives and is recorded, then the connection ends without an answer.
        server->onAdmin(method, editing ? "students/7" : "students", FakeReply::drop());
        // No student of the registration number stands before the save.
        server->onAdmin("GET", "students", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        StudentForm* form = editing ? open(7) : openFilledNew();
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        type(form->field("name"), "Ayesha Umar Khan");
        save(form);
        QTRY_COMPARE(snack(), QString("The connection to the school server broke after this was sent: it may or may "
                                      "not have been saved. Reload and check before saving again."));
        QPushButton* reload = form->findChild<QPushButton*>("reloadAndCheck");
        QVERIFY(reload && reload->isVisible());
        QVERIFY(!form->saveButton()->isEnabled());

        // What the check will find is set before the button is pressed: the typed name when
        // booked, the old record when not. An edit is looked up by its id, a new student in the
        // list below.
        Json stored = storedStudent();
        stored["name"] = "Ayesha Umar Khan";
        server->onAdmin("GET", "students/7", FakeReply::json(200, booked ? stored : storedStudent()));
        const Json found{{"id", 55}, {"registrationNo", "R-1"}, {"name", "Ayesha Umar Khan"}};
        server->onAdmin("GET", "students", FakeReply::json(200, Json{{"items", booked ? Json::array({found}) : Json::array()},
                                                                      {"total", booked ? 1 : 0}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(snack(), told);
        if (booked) {
            QTRY_COMPARE(closed.size(), 1);
        } else {
            QTRY_VERIFY(form->saveButton()->isEnabled());
            // With the question settled the button is gone, and Save is free again with the typed
            // name still in place.
            QVERIFY(!form->findChild<QPushButton*>("reloadAndCheck"));
            QCOMPARE(form->field("name")->text(), QString("Ayesha Umar Khan"));
            QCOMPARE(closed.size(), 0);
        }
        if (!editing) {
            const auto searches = server->requestsTo("GET", "/api/admin/students");
            QVERIFY(!searches.isEmpty());
            // The new student has no id yet, so the search goes by the registration number typed
            // in the form.
            QCOMPARE(searches.last().queryValue("search"), std::optional<QString>("R-1"));
        }
        // The one request is the save whose answer was lost; neither outcome may send it again
        // without the user pressing Save.
        QCOMPARE(server->requestsTo(method, path).size(), 1);
    }

    // A new student saved with a photo, which goes after the record under its id: the record's
    // answer lost, the photo was never sent. Found filed, that is said and the photo stays for
    // Save, which sends it to that student without filing a second one; not filed, Save sends
    // both once.
    void aNewStudentsPhotoAfterALostAnswerIsKeptForSave_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("told");
        QTest::newRow("booked") << true << kFoundBookedWithoutFile;
        QTest::newRow("not booked") << false << "The student was not saved.";
    }
    void aNewStudentsPhotoAfterALostAnswerIsKeptForSave()
    {
        QFETCH(bool, booked);
        QFETCH(QString, told);
        server->onAdmin("POST", "students", FakeReply::drop());
        server->onAdmin("GET", "students", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        // Needed when the student was found filed: the next save updates student 55 instead of
        // creating another.
        server->onAdmin("PUT", "students/55", FakeReply::json(200, Json::object()));
        server->onAdmin("POST", "students/55/photo", FakeReply::json(200, Json::object()));
        StudentForm* form = openFilledNew();
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        files->answerOpen("p.png", QByteArray("P"));
        QTest::mouseClick(form->findChild<QPushButton*>("choose-photo"), Qt::LeftButton);
        QTRY_COMPARE(form->findChild<QPushButton*>("choose-photo")->text(), QString("Change"));
        save(form);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = form->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        // The photo waits for the id in the record's answer, which did not come.
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/55/photo").size(), 0);
        const Json found{{"id", 55}, {"registrationNo", "R-1"}, {"name", "Ali Raza"}};
        server->onAdmin("GET", "students", FakeReply::json(200, Json{{"items", booked ? Json::array({found}) : Json::array()},
                                                                      {"total", booked ? 1 : 0}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(snack(), told);
        QTRY_VERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->findChild<QPushButton*>("choose-photo")->text(), QString("Change"));
        // The photo still waits to be sent, so leaving now has to ask first, also when the record
        // itself is filed.
        QVERIFY(UnsavedEdits::in(screen));
        QCOMPARE(closed.size(), 0);

        // The connection works again from here on, so the second press of Save can go through.
        server->onAdmin("POST", "students", FakeReply::json(200, Json{{"id", 55}}));
        save(form);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/55/photo").size(), 1);
        // The lost POST counts as one. When booked, the second save is a PUT to student 55, giving
        // one POST and one PUT. When not booked, it is another POST, giving two and none.
        QCOMPARE(server->requestsTo("POST", "/api/admin/students").size(), booked ? 1 : 2);
        QCOMPARE(server->requestsTo("PUT", "/api/admin/students/55").size(), booked ? 1 : 0);
    }

    // ---- Leaving ---------------------------------------------------------------------------

    // Any edit of the record asks before it is let go, a box ticked as much as a text typed;
    // an edit taken back leaves nothing to ask about.
    void leavingAsksAfterAnyEditOfTheRecord()
    {
        StudentForm* form = open(7);
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        // Looks for a prompt that is visible, since one that has been answered may still exist as
        // a child of the window for a while.
        const auto shownPrompt = [this]() -> ConfirmPrompt* {
            for (ConfirmPrompt* prompt : host->window()->findChildren<ConfirmPrompt*>())
                if (prompt->isVisible())
                    return prompt;
            return nullptr;
        };
        QCheckBox* transport = box(form, "allowTransport");
        transport->setChecked(!transport->isChecked());
        QVERIFY(UnsavedEdits::in(screen));
        transport->setChecked(!transport->isChecked());
        QVERIFY(!UnsavedEdits::in(screen));
        // With the tick put back nothing differs from the record, so Cancel closes at once without
        // a prompt.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(closed.size(), 1);

        // The count of closings starts at 1 from the Cancel above. In the typed round it stays 1
        // after the prompt is refused and becomes 2 after Discard; in the tick round it is 2 and
        // then 3.
        for (const bool typed : {true, false}) {
            if (typed)
                QTest::keyClicks(form->field("remarks")->lineEdit(), "x");
            else
                box(form, "exempt")->setChecked(!box(form, "exempt")->isChecked());
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = shownPrompt()));
            QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
            QCOMPARE(prompt->messageLabel()->text(), QString("What you entered on this form has not been saved."));
            QCOMPARE(prompt->confirmButton()->text(), QString("Discard"));
            QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!shownPrompt());
            QCOMPARE(closed.size(), typed ? 1 : 2);
            QVERIFY(UnsavedEdits::in(screen));

            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY((prompt = shownPrompt()));
            QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(closed.size(), typed ? 2 : 3);
            // Discarding leaves no edit behind, so the next round starts clean and its prompt is
            // due to its own change.
            QVERIFY(!UnsavedEdits::in(screen));
        }
    }

    void anAdmittedApplicationIsRemovedAfterTheSave()
    {
        server->onAdmin("DELETE", "students/applications/9", FakeReply::empty(204));
        // The 9 is the application the values came from. The name is prefilled, so the test enters
        // the other required values and leaves that one.
        StudentForm* form = open(std::nullopt, {{"name", "Ali Raza"}}, 9);
        QSignalSpy closed(screen, &StudentFormScreen::closed);
        type(form->field("registrationNo"), "R-1");
        type(form->field("fatherName"), "Raza Khan");
        choose(drop(form, "gender"), "Male");
        choose(drop(form, "classSection"), "Nursery - A");
        form->findChild<AppDateField*>("dob")->openPicker();
        picker->answerDate(QDate(2016, 3, 9));
        save(form);
        QTRY_COMPARE(closed.size(), 1);
        // The application is removed once the student has been saved, and before the screen
        // reports itself closed, so a single DELETE is on record here.
        QCOMPARE(server->requestsTo("DELETE", "/api/admin/students/applications/9").size(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(StudentFormTest)
#include "tst_student_form.moc"
