// The school record as the office meets it: the record and logo loaded one after the other,
// the countries offered, the body of the save in its fixed order with trimmed texts, the
// logo sent only after the record was stored, and a failed load that replaces the page.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/edit_school_screen.h"
#include "features/admin/settings/settings_common.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/status_lines.h"
#include "support/fake_file_dialogs.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;


namespace {

// Returns PNG bytes for a one-colour picture of the given size. The tests tell pictures apart by
// size alone, for example 40x20 from the server against 30x30 from the user, so two pictures in
// one test need different sizes.
QByteArray schoolPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    // The buffer writes straight into the byte array, so what is saved to it is already there when
    // the array is returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json schoolRecord()
{
    // The mixed value types matter: "mobile" is a number, "web" a null, "tin" a boolean,
    // "booksBeginingFrom" is not a date, and "pan" is absent. The order of the keys matters too,
    // since one test compares the saved body as text.
    return Json{{"companyName", "Green Valley"}, {"mailingName", "GV"}, {"address", "Canal View"},
                {"phone", "042"}, {"emailId", "office@gv"}, {"mobile", 300}, {"web", nullptr},
                {"state", "Lahore"}, {"pin", "54000"}, {"currencyId", "PKR"}, {"tin", true},
                {"country", "Pakistan"}, {"financialYearFrom", "2024-04-01"}, {"booksBeginingFrom", "soon"}};
}

}  // namespace

// Each test runs a real screen against the fake server. init() sets the usual replies, a test
// replaces those it needs, opens the screen, acts through its widgets, and then reads the recorded
// requests, the snack texts and the widgets. A reply that shapes the first load has to be set
// before the screen is opened.
class EditSchoolScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<FakePicker> picker;
    // Null between tests. It is set by open(), or directly by tests that check the load themselves
    // or expect it to fail.
    EditSchoolScreen* screen = nullptr;

    // The widget is named by the record's JSON key and looked up on each call, so a test that
    // opens a second screen reaches the new field and not a remembered one.
    AppTextField* field(const char* key) const { return f.find<AppTextField>(QString::fromLatin1(key)); }
    AppDropdown* country() const { return f.find<AppDropdown>("country"); }
    PictureBox* logo() const { return f.find<PictureBox>("logo"); }
    QPushButton* saveButton() const { return f.find<QPushButton>("save"); }

    // Sets what reading the school answers from here on, so it can be called again in mid-test to
    // change what the next read sees. Null countries leave the "countries" key out, which is a
    // different case from an empty list.
    void serve(Json record, Json countries = Json::array({"Pakistan", "Oman"}))
    {
        Json reply{{"school", std::move(record)}};
        if (!countries.is_null())
            reply["countries"] = std::move(countries);
        // The reply is fixed: a PUT does not change it. A test that wants a later read to show the
        // saved values has to serve them itself.
        f.server->onAdmin("GET", "school", FakeReply::json(200, reply));
    }

    void open()
    {
        screen = f.open(new EditSchoolScreen);
        // Loaded covers the logo's reply as well as the record's, so a test may check the picture
        // straight after this without waiting. A logo that failed to load does not hold it back.
        QTRY_VERIFY(screen->isLoaded());
    }

    void type(const char* key, const QString& text)
    {
        // The full name is needed because this method hides the helper of the same name; a plain
        // call would find the method itself, which takes a key and not a widget.
        zorvane::testing::type(field(key), text);
    }

    // Gives the offered texts in the order of the dropdown. An item is a pair, and its second half
    // is the text.
    QStringList countryTexts() const
    {
        QStringList texts;
        for (const auto& item : country()->items())
            texts << item.second;
        return texts;
    }

    void browse(const QByteArray& bytes)
    {
        // The answer must be waiting before the click, since the click is what asks for a file.
        dialogs->answerOpen("crest.png", bytes);
        QTest::mouseClick(logo()->browseButton(), Qt::LeftButton);
        // This wait works for a first pick only. With a logo already picked it is true at once, so
        // a second pick has to be awaited in another way, for example by the size of the picture.
        QTRY_VERIFY(screen->pickedLogo().has_value());
    }

private slots:

    // Qt Test runs this before each test function and each data row, so replies changed by one
    // case do not reach the next.
    void init()
    {
        f.start();
        dialogs = FakeFileDialogs::install();
        picker = FakePicker::install();
        serve(schoolRecord());
        // The logo answers 404 unless a test gives it a picture, so a test without its own reply
        // sees only the logos it picks itself.
        f.server->onAdmin("GET", "school/logo", FakeReply::empty(404));
        f.server->onAdmin("PUT", "school", FakeReply::json(200, Json{{"message", "Saved."}}));
        f.server->onAdmin("POST", "school/logo", FakeReply::json(200, Json{{"message", "Saved."}}));
    }

    void cleanup()
    {
        // Qt Test runs this after a failed test too. Passing null takes the fakes out again, and
        // the cleared pointer keeps the next test from using a screen of this one.
        f.stop();
        FileDialogs::install(nullptr);
        DateTimePicker::install(nullptr);
        screen = nullptr;
    }

    void loadsTheRecordThenTheLogo()
    {
        // Set before the screen is made, because opening it starts the load.
        f.server->onAdmin("GET", "school/logo", FakeReply::bytes(200, schoolPng(40, 20), "image/png"));
        screen = f.open(new EditSchoolScreen);
        QTRY_VERIFY(screen->isLoaded());
        // The list holds requests of all kinds in the order they came, so it proves both the
        // sequence and that loading takes no third request.
        const QList<RecordedRequest> all = f.server->requests();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).rawPath, QByteArray("/api/admin/school"));
        QCOMPARE(all.at(1).rawPath, QByteArray("/api/admin/school/logo"));
        QCOMPARE(field("companyName")->text(), QString("Green Valley"));
        QCOMPARE(field("companyName")->label(), QString("School Name *"));
        // Values that are not texts still get a text in their field: the number 300 shows as
        // "300", the null "web" as nothing, and true as "true".
        QCOMPARE(field("mobile")->text(), QString("300"));
        QCOMPARE(field("mobile")->label(), QString("MobileNo"));
        QCOMPARE(field("web")->text(), QString());
        QCOMPARE(field("tin")->text(), QString("true"));
        QCOMPARE(field("tin")->label(), QString("NTN no"));
        // The record has no "pan", yet the field exists and is empty.
        QCOMPARE(field("pan")->text(), QString());
        QCOMPARE(f.find<DateBox>("financialYearFrom")->value(), QDate(2024, 4, 1));
        // "soon" cannot be read as a date: the box then holds an invalid QDate and the rest of the
        // record loads as usual.
        QCOMPARE(f.find<DateBox>("booksBeginingFrom")->value(), QDate());
        QCOMPARE(f.find<DateBox>("booksBeginingFrom")->box()->label(), QString("Books Begining *"));
        QCOMPARE(country()->value(), std::optional<QVariant>(QVariant(QString("Pakistan"))));
        QCOMPARE(logo()->picture()->image().size(), QSize(40, 20));
        // Clear is about a picked file. A logo that came from the server leaves it disabled.
        QVERIFY(!logo()->clearButton()->isEnabled());
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisibleTo(screen));
    }

    // A country the list lacks is added at its end: with "Oman" offered and "Pakistan" stored, the
    // dropdown holds Oman, Pakistan. An empty country adds no entry, so without a list the
    // dropdown stays empty.
    void countriesOffered_data()
    {
        QTest::addColumn<Json>("countries");
        QTest::addColumn<Json>("chosen");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("among the list") << Json::array({"Pakistan", "Oman"}) << Json("Oman")
                                        << QStringList{"Pakistan", "Oman"} << "Oman";
        QTest::newRow("missing from the list") << Json::array({"Oman"}) << Json("Pakistan")
                                               << QStringList{"Oman", "Pakistan"} << "Pakistan";
        QTest::newRow("no list") << Json() << Json("Pakistan") << QStringList{"Pakistan"} << "Pakistan";
        QTest::newRow("no country") << Json() << Json("") << QStringList{} << "";
    }
    void countriesOffered()
    {
        QFETCH(Json, countries);
        QFETCH(Json, chosen);
        QFETCH(QStringList, offered);
        QFETCH(QString, shown);
        Json record = schoolRecord();
        record["country"] = chosen;
        // In the rows without a list the null is passed on explicitly, so the default list of
        // serve() does not step in and the reply has no "countries" key.
        serve(record, countries);
        open();
        QCOMPARE(countryTexts(), offered);
        QCOMPARE(country()->comboBox()->currentText(), shown);
    }

    // Another user saved the school after it was opened: their phone number stands beside the
    // mailing name typed here.
    void aSaveKeepsAnotherUsersChanges()
    {
        serve(schoolRecord());
        open();
        Json theirs = schoolRecord();
        theirs["phone"] = "042-111";
        // The save reads the school again before it sends, and that read gets this record. The
        // phone was left at "042" on the page, so the newer "042-111" is sent; the mailing name
        // was changed on the page, so the typed text wins.
        serve(theirs);
        type("mailingName", "Green Valley School");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school").size(), 1);
        const Json body = f.sent("PUT", "school").first().json();
        QCOMPARE(body["phone"], Json("042-111"));
        QCOMPARE(body["mailingName"], Json("Green Valley School"));
        QCOMPARE(body["companyName"], Json("Green Valley"));
    }

    // The record goes back in its own order, what the user left alone exactly as loaded (a
    // number, a null) and a key it lacked after it.
    void saveSendsTheRecordInItsOrder()
    {
        Json record = schoolRecord();
        // An empty country must go back as an empty text, not be dropped from the body.
        record["country"] = "";
        serve(record);
        open();
        // The blanks around the text show the trimming: this and " 77 " must reach the server
        // without them.
        type("companyName", "  Green Valley School  ");
        type("pan", " 77 ");
        type("mailingName", "");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school").size(), 1);
        // Comparing text fixes the key order and the kind of each value: 300 stays unquoted and
        // null stays null. "tin" goes out as the text its field shows, the date box without a date
        // gives "", and "pan", absent from the loaded record, comes last.
        QCOMPARE(bodyText(f.sent("PUT", "school").first()),
                 QString(R"({"companyName":"Green Valley School","mailingName":"","address":"Canal View",)"
                         R"("phone":"042","emailId":"office@gv","mobile":300,"web":null,"state":"Lahore",)"
                         R"("pin":"54000","currencyId":"PKR","tin":"true","country":"",)"
                         R"("financialYearFrom":"2024-04-01","booksBeginingFrom":"","pan":"77"})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // Read on opening, again just before the save, and loaded again after it.
        QTRY_COMPARE(f.sent("GET", "school").size(), 3);
        QCOMPARE(f.sent("POST", "school/logo").size(), 0);
    }

    void aPickedDateAndCountryAreSent()
    {
        open();
        // The click opens the fake picker, which holds on to the answer to be called; calling it
        // plays the user's choice of a day.
        QTest::mouseClick(f.find<DateBox>("booksBeginingFrom")->box(), Qt::LeftButton);
        QVERIFY(picker->answerDate);
        picker->answerDate(QDate(2024, 7, 1));
        const int oman = country()->comboBox()->findText("Oman");
        country()->comboBox()->setCurrentIndex(oman);
        // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test
        // emits it by hand.
        Q_EMIT country()->comboBox()->activated(oman);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school").size(), 1);
        const Json body = f.sent("PUT", "school").first().json();
        // The date travels as year, month, day, like the dates in the loaded record.
        QCOMPARE(body["booksBeginingFrom"], Json("2024-07-01"));
        QCOMPARE(body["country"], Json("Oman"));
    }

    void thePickedLogoGoesAfterTheRecord()
    {
        open();
        const QByteArray png = schoolPng(30, 30);
        browse(png);
        QCOMPARE(dialogs->opened.size(), 1);
        QVERIFY(logo()->clearButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "school/logo").size(), 1);
        // Reads are left out because the save also reads the school; what counts is that the
        // record's PUT comes before the logo's POST.
        QList<QByteArray> order;
        for (const RecordedRequest& r : f.server->requests())
            if (r.method != "GET")
                order << r.method + ' ' + r.rawPath;
        QCOMPARE(order, QList<QByteArray>({"PUT /api/admin/school", "POST /api/admin/school/logo"}));
        const fake::MultipartPart* part = f.sent("POST", "school/logo").first().part("file");
        QVERIFY(part);
        // The file goes up byte for byte as it was picked, under its own name.
        QCOMPARE(part->body, png);
        QCOMPARE(part->fileName, QByteArray("crest.png"));
        // The pick is dropped and the page shows what the server now has.
        QTRY_VERIFY(!screen->pickedLogo().has_value());
        // One read of the logo came with opening, the second follows the upload.
        QTRY_COMPARE(f.sent("GET", "school/logo").size(), 2);
    }

    // A logo picked after the save left was not sent: it stays picked for the next save.
    void aLogoPickedDuringASaveStays()
    {
        // The delay keeps the save under way long enough for a second pick to fall inside it.
        f.server->onAdmin("PUT", "school", FakeReply::json(200, Json{{"message", "Saved."}}).withDelay(300));
        open();
        browse(schoolPng(10, 10));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // Once the PUT has arrived the save has set out with crest.png, so whatever is picked from
        // here on is too late for it.
        QTRY_COMPARE(f.sent("PUT", "school").size(), 1);
        dialogs->answerOpen("later.png", schoolPng(20, 20));
        QTest::mouseClick(logo()->browseButton(), Qt::LeftButton);
        // A logo is already picked, so the wait looks for the new 20x20 picture instead of asking
        // whether there is a pick.
        QTRY_COMPARE(logo()->picture()->image().size(), QSize(20, 20));
        QTRY_COMPARE(f.sent("POST", "school/logo").size(), 1);
        QTRY_COMPARE(f.sent("GET", "school/logo").size(), 2);
        // The checks below are about things that must not happen, so pending work is finished
        // first; a pick dropped late would otherwise be missed.
        f.settle();
        QCOMPARE(f.sent("POST", "school/logo").at(0).part("file")->fileName, QByteArray("crest.png"));
        QVERIFY(screen->pickedLogo().has_value());
        // The logo was read again after the upload, and that reply must not take the place of the
        // waiting pick.
        QCOMPARE(logo()->picture()->image().size(), QSize(20, 20));
        QVERIFY(logo()->clearButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "school/logo").size(), 2);
        QCOMPARE(f.sent("POST", "school/logo").at(1).part("file")->fileName, QByteArray("later.png"));
    }

    // A phone typed while the save runs is in no save: the read after the save shows the school
    // with that phone put back, it counts as unsaved, and the next Save sends it.
    void aPhoneTypedDuringASaveStaysUnsaved()
    {
        f.server->onAdmin("PUT", "school", FakeReply::json(200, Json{{"message", "Saved."}}).withDelay(300));
        open();
        type("mailingName", "GVS");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school").size(), 1);
        Json saved = schoolRecord();
        saved["mailingName"] = "GVS";
        // Served only after the PUT has arrived, so the read before the save still got the old
        // record and the read after it gets the saved one. That record holds the phone "042", so
        // the typed "042-999" can only come from the page.
        serve(saved);
        type("phone", "042-999");
        QTRY_COMPARE(f.sent("GET", "school").size(), 3);  // opening, before the save, after it
        // The button comes back when the save is over; until then the fields may still be
        // refilled.
        QTRY_VERIFY(saveButton()->isEnabled());
        QCOMPARE(field("mailingName")->text(), QString("GVS"));
        QCOMPARE(field("phone")->text(), QString("042-999"));
        QVERIFY(UnsavedEdits::in(screen));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school").size(), 2);
        QCOMPARE(f.sent("PUT", "school").at(1).json()["phone"], Json("042-999"));
        // The served record still has the old phone, so this checks the unsaved mark and not the
        // field.
        QTRY_VERIFY(!UnsavedEdits::in(screen));
    }

    // Save pressed, then the page left while the save reads the school again: leaving asks
    // nothing (what was typed is in the save), nothing is sent, and the window says so.
    void leavingWhileTheSaveReadsAgainSaysItWasNotSent()
    {
        open();
        Json reply{{"school", schoolRecord()}, {"countries", Json::array({"Pakistan"})}};
        // Set after opening, so the slow reply meets the save's own read and not the first load.
        f.server->onAdmin("GET", "school", FakeReply::json(200, reply).withDelay(300));
        type("mailingName", "GVS");
        QVERIFY(UnsavedEdits::in(screen));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "school").size(), 2);
        // The typed name stops counting as unsaved as soon as the save takes it over, even though
        // nothing has been sent yet.
        QVERIFY(!UnsavedEdits::in(screen));
        // Deleting the screen stands for leaving the page. The message must still appear, so it
        // cannot depend on the screen being there.
        delete screen;
        screen = nullptr;
        QTRY_COMPARE(f.snacks.size(), 1);
        // The match starts at "ot saved", so it holds whether the sentence is written with a
        // capital N or a small one.
        QVERIFY2(f.snacks.first().startsWith("error: ") && f.snacks.first().endsWith("ot saved: " + kLeftBeforeSent),
                 qPrintable(f.snacks.first()));
        f.settle();
        QVERIFY(f.sent("PUT", "school").isEmpty());
    }

    void aRefusedRecordSendsNoLogoAndKeepsEverything()
    {
        // The errors are keyed by field and each must land in its own place: under the text field,
        // on the line below the date box, and under the logo.
        f.server->onAdmin("PUT", "school",
                          FakeReply::json(422, Json{{"message", "Check the record."},
                                                    {"errors", {{"pin", {"Enter the pincode."}},
                                                                {"financialYearFrom", {"Choose the start."}},
                                                                {"logo", {"Too large."}}}}}));
        open();
        browse(schoolPng(10, 10));
        type("pin", "");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The wait is for the first error only. The others belong to the same reply and are
        // checked at once.
        QTRY_COMPARE(field("pin")->errorText(), std::optional<QString>("Enter the pincode."));
        QCOMPARE(f.find<FieldErrorText>("financialYearFromError")->text(), QString("Choose the start."));
        QVERIFY(f.find<FieldErrorText>("financialYearFromError")->isVisibleTo(screen));
        QCOMPARE(logo()->errorLabel()->text(), QString("Too large."));
        // Three field errors still make a single message in the window.
        QTRY_COMPARE(f.snacks.size(), 1);
        QCOMPARE(f.sent("POST", "school/logo").size(), 0);
        QVERIFY(screen->pickedLogo().has_value());
        QCOMPARE(f.sent("GET", "school").size(), 2);  // opening and the save's fresh read: no reload
        QVERIFY(saveButton()->isEnabled());
    }

    void aFailedLogoUploadKeepsThePick()
    {
        // The record is stored before the upload fails. The pick must survive so that another Save
        // can send it, and the success message must not appear beside the error.
        f.server->onAdmin("POST", "school/logo", FakeReply::json(500, Json{{"error", "Disk full."}}));
        open();
        browse(schoolPng(10, 10));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Disk full."});
        QCOMPARE(f.sent("PUT", "school").size(), 1);
        QVERIFY(screen->pickedLogo().has_value());
        QCOMPARE(f.sent("GET", "school").size(), 2);  // opening and the save's fresh read: no reload
    }

    void clearDropsOnlyThePick()
    {
        f.server->onAdmin("GET", "school/logo", FakeReply::bytes(200, schoolPng(40, 20), "image/png"));
        open();
        browse(schoolPng(30, 30));
        QCOMPARE(logo()->picture()->image().size(), QSize(30, 30));
        QTest::mouseClick(logo()->clearButton(), Qt::LeftButton);
        QVERIFY(!screen->pickedLogo().has_value());
        // Checked without waiting: the server's 40x20 picture is back as soon as the 30x30 pick is
        // dropped.
        QCOMPARE(logo()->picture()->image().size(), QSize(40, 20));
        QVERIFY(!logo()->clearButton()->isEnabled());
    }

    // A logo that fails to load says so under the logo with "Try again", which loads it; the
    // record shows and saves meanwhile.
    void aFailedLogoSaysSoWithTryAgain()
    {
        f.server->onAdmin("GET", "school/logo", FakeReply::json(500, Json{{"error", "Disk failed."}}));
        // open() succeeds here although the logo failed, which shows that the page does not need
        // the logo in order to load.
        open();
        auto* failure = f.find<ChoiceFailure>("logoFailure");
        QVERIFY(failure->isVisibleTo(screen));
        QCOMPARE(failure->messageLabel()->text(), QString("Could not load the file."));
        QCOMPARE(field("companyName")->text(), QString("Green Valley"));
        QCOMPARE(logo()->picture()->iconName(), QString("image_outlined"));
        // The reply is replaced before the click, since trying again sends the request at once.
        f.server->onAdmin("GET", "school/logo", FakeReply::bytes(200, schoolPng(40, 20), "image/png"));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(logo()->picture()->image().size(), QSize(40, 20));
        QVERIFY(!failure->isVisibleTo(screen));
        // One read on opening and one for the retry.
        QCOMPARE(f.sent("GET", "school/logo").size(), 2);
    }

    void aFailedLoadReplacesThePage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("server error") << 500 << Json{{"error", "School is closed."}} << "School is closed.";
        // A reply with status 200 also counts as failed when "school" is not a record. It brings
        // no error text of its own, so the general sentence is shown, while the 500 above shows
        // the server's words.
        QTest::newRow("no record") << 200 << Json{{"school", "none"}} << "Something went wrong. Please try again.";
    }
    void aFailedLoadReplacesThePage()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, text);
        f.server->onAdmin("GET", "school", FakeReply::json(status, reply));
        // open() cannot be used here, as it waits for a load that will not succeed.
        screen = f.open(new EditSchoolScreen);
        auto* sign = f.find<LoadSign>("loadSign");
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), text);
        QVERIFY(!saveButton()->isVisibleTo(screen));
        QVERIFY(!sign->bar()->isVisibleTo(screen));
        // "Try again" reads the record once more and shows the page.
        serve(schoolRecord());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->isLoaded());
        QVERIFY(saveButton()->isVisibleTo(screen));
    }

    void theDemoSchoolKeepsTheRecordAndLogo()
    {
        // init() has already started the usual fixture, so it is stopped before the demo school
        // takes its place.
        f.stop();
        f.startDemo();
        // browse() prepares its answer through this pointer, so it must point to the fake that is
        // installed now.
        dialogs = FakeFileDialogs::install();
        open();
        type("state", "Islamabad");
        browse(schoolPng(12, 12));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "school/logo").size(), 2);
        QTRY_VERIFY(!screen->pickedLogo().has_value());
        QTRY_COMPARE(logo()->picture()->image().size(), QSize(12, 12));
        // The first window goes away before the second screen opens, so the state and logo checked
        // below come from what the demo school kept and not from the old page.
        f.window.reset();
        open();
        QCOMPARE(field("state")->text(), QString("Islamabad"));
        QCOMPARE(logo()->picture()->image().size(), QSize(12, 12));
    }
};

// Supplies main() and runs the private slots as tests. The class is declared in a .cpp file, so
// its generated Q_OBJECT code has to be included below.
QTEST_MAIN(EditSchoolScreenTest)
#include "tst_edit_school_screen.moc"
