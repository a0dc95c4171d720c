// Campuses as the office meets them: the list, creating a campus with its sign-in (every
// field trimmed but the password), the edit dialog that sends only its six keys, and the
// demo school keeping both.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/campuses_screen.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The first row is complete. The second has the text id "x", a null phone and no mailing name,
// mobile or address, so one answer covers empty cells and an id that cannot be read.
Json campusList()
{
    return Json{{"items", Json::array({Json{{"id", 1}, {"campusName", "Main"}, {"mailingName", "Main Campus"},
                                            {"phone", "042-1"}, {"mobile", "0300-1"}, {"address", "Canal View"},
                                            {"web", "main.example"}, {"email", "main@example"}},
                                       Json{{"id", "x"}, {"campusName", "Annex"}, {"phone", nullptr}}})}};
}

// The keys of the create form, in the order the expected POST body lists them. Looping over them
// fills or checks the whole form.
const char* const kCampusKeys[] = {"campusName", "address", "mailingName", "phone", "mobile",
                                   "web",        "email",   "username",    "password"};

}  // namespace

// QtTest runs init(), one test slot, then cleanup(), so a test begins with a fresh fake server and
// no screen. A test opens the screen, drives it with key and mouse events, then reads what the
// server recorded (f.sent) and which messages appeared (f.snacks). Requests and repaints come
// later through the event loop, so the first check after an action is usually a QTRY_ one, and
// plain checks follow once that has passed.
class CampusesScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Null until a test opens the screen. The helpers below use it unchecked, so they may be
    // called only after that.
    CampusesScreen* screen = nullptr;

    GridTable* table() const { return screen->findChild<GridTable*>(); }
    QPushButton* saveButton() const { return screen->createSaveButton(); }
    AppTextField* field(const char* key) const { return screen->createFields()->textField(QString::fromLatin1(key)); }

    // A width of 0 leaves the choice to the fixture. The wait covers both the loaded rows and the
    // create form, because table() and field() need them. A timeout returns from this helper
    // alone; the calling test still goes on.
    void open(int width = 0)
    {
        screen = width ? f.open(new CampusesScreen, width) : f.open(new CampusesScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }

    // Replaces a field's text through real key events, as a user would. Backspace on the selection
    // empties the field even when the new text is empty.
    void type(const char* key, const QString& text)
    {
        AppTextField* input = field(key);
        QVERIFY(input);
        // A field has either a one-line or a multi-line editor; a null lineEdit() means the
        // multi-line one.
        if (QLineEdit* line = input->lineEdit()) {
            line->setFocus();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, text);
        } else {
            input->textEdit()->setFocus();
            input->textEdit()->selectAll();
            QTest::keyClick(input->textEdit(), Qt::Key_Backspace);
            QTest::keyClicks(input->textEdit(), text);
        }
    }

    // Puts two spaces before and one after each value. "phone" becomes "  phone value ", which a
    // trimmed field sends as "phone value".
    void fillAll()
    {
        for (const char* key : kCampusKeys)
            type(key, QStringLiteral("  %1 value ").arg(QLatin1String(key)));
    }

    FormDialog* openEdit(int row)
    {
        // Column 6 is "Action", and action 0 is the Edit button, the one action a row has.
        pressAction(table(), row, 6, 0);
        FormDialog* dialog = nullptr;
        // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
        // pointer, so it sits in a void lambda. On a timeout the failure is recorded and the
        // caller gets null.
        [&] { QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>())); }();
        return dialog;
    }

private slots:

    void init()
    {
        f.start();
        // These are the default answers. A test that needs another one registers the same method
        // and path again.
        f.server->onAdmin("GET", "campuses", FakeReply::json(200, campusList()));
        f.server->onAdmin("POST", "campuses", FakeReply::json(200, Json{{"message", "Saved."}}));
        // Matched by prefix because the campus id ends the path, as in campuses/1.
        f.server->onPrefix("PUT", "/api/admin/campuses/", FakeReply::json(200, Json{{"message", "Saved."}}));
    }

    // QtTest calls this after a failed test too, so the next one does not start with a pointer to
    // an old screen.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void listShowsTheCampuses()
    {
        open();
        QCOMPARE(table()->headers(),
                 QStringList({"S.No", "Name", "Mailing Name", "Phone", "Mobile", "Address", "Action"}));
        QCOMPARE(columnTexts(table(), 1), QStringList({"Main", "Annex"}));
        // The null phone of the second row shows as an empty cell, and so does its absent address
        // in column 5.
        QCOMPARE(columnTexts(table(), 3), QStringList({"042-1", ""}));
        QCOMPARE(columnTexts(table(), 5), QStringList({"Canal View", ""}));
        // Campuses are never deleted here: a row carries its Edit alone.
        QCOMPARE(actionTips(table(), 0, 6), QStringList({"Edit"}));
        // The serial number counts rows and ignores the id: the row with id "x" is number 2.
        QCOMPARE(columnTexts(table(), 0), QStringList({"1", "2"}));
        QCOMPARE(field("campusName")->label(), QString("Campus/Branch Name *"));
        QCOMPARE(field("address")->label(), QString("Address"));
        QCOMPARE(field("password")->lineEdit()->echoMode(), QLineEdit::Password);
    }

    void createSendsNineKeysWithThePasswordAsTyped()
    {
        open();
        fillAll();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "campuses").size(), 1);
        // Compared as text, so a missing, extra or reordered key fails, as does a trimmed
        // password.
        QCOMPARE(bodyText(f.sent("POST", "campuses").first()),
                 QString(R"({"campusName":"campusName value","address":"address value",)"
                         R"("mailingName":"mailingName value","phone":"phone value","mobile":"mobile value",)"
                         R"("web":"web value","email":"email value","username":"username value",)"
                         R"("password":"  password value "})"));
        // The message is the screen's own wording, not the "Saved." of the server's answer.
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // Every field is empty again, the password too, and the list is loaded anew.
        for (const char* key : kCampusKeys)
            QCOMPARE(field(key)->text(), QString());
        // One read for the opening and one after the save.
        QTRY_COMPARE(f.sent("GET", "campuses").size(), 2);
    }

    void refusedCreateShowsTheErrorsAndKeepsTheFields()
    {
        // Replaces the accepting answer from init(). The errors are keyed by field name, and each
        // holds a list of messages.
        f.server->onAdmin("POST", "campuses",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", {{"username", {"This user name is taken."}},
                                                                {"password", {"Too short."}}}}}));
        open();
        fillAll();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(field("username")->errorText(), std::optional<QString>("This user name is taken."));
        QCOMPARE(field("password")->errorText(), std::optional<QString>("Too short."));
        // A field the server did not name carries no error.
        QCOMPARE(field("campusName")->errorText(), std::nullopt);
        QCOMPARE(field("password")->text(), QString("  password value "));
        QTRY_COMPARE(f.snacks.size(), 1);
        // Still just the opening read: a refused create does not reload the list.
        QCOMPARE(f.sent("GET", "campuses").size(), 1);
    }

    void editSendsOnlyTheSixKeys()
    {
        open();
        FormDialog* dialog = openEdit(0);
        QCOMPARE(dialog->titleLabel()->text(), QString("Campus Edit"));
        QCOMPARE(dialog->fields()->textField("campusName")->text(), QString("Main"));
        // The row has an email, but the dialog offers no field for it, and the PUT body below has
        // no email key.
        QVERIFY(!dialog->fields()->textField("email"));
        QLineEdit* phone = dialog->fields()->textField("phone")->lineEdit();
        phone->selectAll();
        // Typing over the selection replaces "042-1". The spaces around the new number are gone in
        // the body: "042-9".
        QTest::keyClicks(phone, " 042-9 ");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "campuses/1").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "campuses/1").first()),
                 QString(R"({"campusName":"Main","address":"Canal View","mailingName":"Main Campus",)"
                         R"("phone":"042-9","mobile":"0300-1","web":"main.example"})"));
        QTRY_COMPARE(f.sent("GET", "campuses").size(), 3);  // opening, the save's fresh read, the reload
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
    }

    // The list was loaded before another user changed the campus's address: a new phone number
    // from it keeps that address.
    void anEditFromAnOlderListKeepsAnotherUsersChange()
    {
        open();
        FormDialog* dialog = openEdit(0);
        Json changed = campusList();
        changed["items"][0]["address"] = "Mall Road";
        // Changed after the dialog was filled, so the dialog still holds "Canal View". "Mall Road"
        // can reach the body only through the fresh read the save makes.
        f.server->onAdmin("GET", "campuses", FakeReply::json(200, changed));
        QLineEdit* phone = dialog->fields()->textField("phone")->lineEdit();
        phone->selectAll();
        QTest::keyClicks(phone, "042-9");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "campuses/1").size(), 1);
        const Json body = f.sent("PUT", "campuses/1").first().json();
        QCOMPARE(body["phone"], Json("042-9"));
        QCOMPARE(body["address"], Json("Mall Road"));
    }

    // A telephone number the school sent as a number: a new number goes back as a number, but
    // one typed with a leading 0 goes exactly as typed (as a number the 0 would be lost), and
    // the mobile left alone goes as loaded.
    void aTelephoneLoadedAsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        // Held as Json to keep the type in the comparison: the number 4235001 and the text
        // "4235001" are not equal.
        QTest::addColumn<Json>("sent");
        QTest::newRow("another number") << "4235001" << Json(4235001);
        QTest::newRow("a leading zero") << "04235001" << Json("04235001");
        QTest::newRow("with a dash") << "042-35001" << Json("042-35001");
    }
    void aTelephoneLoadedAsANumber()
    {
        QFETCH(QString, typed);
        QFETCH(Json, sent);
        Json list = campusList();
        list["items"][0]["phone"] = 4235000;
        // Above 2147483647, the largest 32-bit signed integer, so a mobile squeezed through an int
        // would come back changed.
        list["items"][0]["mobile"] = 3001234567;
        f.server->onAdmin("GET", "campuses", FakeReply::json(200, list));
        open();
        FormDialog* dialog = openEdit(0);
        QLineEdit* phone = dialog->fields()->textField("phone")->lineEdit();
        QCOMPARE(phone->text(), QString("4235000"));
        phone->selectAll();
        QTest::keyClicks(phone, typed);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "campuses/1").size(), 1);
        const Json body = f.sent("PUT", "campuses/1").first().json();
        QCOMPARE(body["phone"], sent);
        QCOMPARE(body["mobile"], Json(3001234567));
    }

    // A row whose id cannot be read is not edited: nothing opens and nothing is sent.
    void aRowWithoutAReadableIdIsNotEdited()
    {
        open();
        pressAction(table(), 1, 6, 0);
        // Waiting for the message first proves the press was handled; otherwise the two checks for
        // absence could pass too early.
        QTRY_COMPARE(f.snacks.size(), 1);
        QVERIFY(f.snacks.first().startsWith("error: "));
        QVERIFY(!f.window->findChild<FormDialog*>());
        QCOMPARE(f.sentWith("PUT").size(), 0);
    }

    void cancelledEditSendsNothing()
    {
        open();
        FormDialog* dialog = openEdit(0);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<FormDialog*>());
        // Lets anything the closing dialog queued run before the requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(f.sentWith("PUT").size(), 0);
        QCOMPARE(f.sent("GET", "campuses").size(), 1);
    }

    // A list that fails says so in its place; the create form stays usable.
    void failedLoadShowsTheMessageInTheList()
    {
        f.server->onAdmin("GET", "campuses", FakeReply::json(500, Json{{"error", "No campuses today."}}));
        // Opened directly because open() waits for rows, and a failed load brings none.
        screen = f.open(new CampusesScreen);
        QTRY_VERIFY(screen->grid());
        QTRY_COMPARE(screen->grid()->error(), QString("No campuses today."));
        QTRY_VERIFY(saveButton()->isEnabled());
    }

    void worksNarrowAndDark()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        // The theme is one object for the whole program. The guard restores it even when a check
        // returns early, so later tests do not run dark.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        open(420);
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        QCOMPARE(table()->rowCount(), 2);
        fillAll();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "campuses").size(), 1);
    }

    void theDemoSchoolKeepsNewAndEditedCampuses()
    {
        // init() has already started the fake server, so it is stopped before the demo school
        // takes its place.
        f.stop();
        f.startDemo();
        open();
        const int before = table()->rowCount();
        fillAll();
        // Overwrites the name fillAll() typed, giving the new row a name of its own to look for.
        type("campusName", "Riverside");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), before + 1);
        // A new campus is added at the end, so the old row count is its index.
        QCOMPARE(cellText(table(), before, 1), QString("Riverside"));

        FormDialog* dialog = openEdit(before);
        QLineEdit* name = dialog->fields()->textField("campusName")->lineEdit();
        name->selectAll();
        QTest::keyClicks(name, "Riverside Branch");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(cellText(table(), before, 1), QString("Riverside Branch"));
        // The mailing name from the create, stored trimmed, survives an edit that changed the name
        // alone.
        QCOMPARE(cellText(table(), before, 2), QString("mailingName value"));
    }
};

// Supplies main() with a QApplication and runs the slots. The .moc include below is needed because
// a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CampusesScreenTest)
#include "tst_campuses_screen.moc"
