// The own profile against the fake server: the profile body (no password from this card),
// the untrimmed password change, the two-factor buttons by the loaded flags and the code
// dialog that stays open on a refused code.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/users/profile_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"

#include <QDialog>
#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;

// Drives the profile page through its own widgets and checks both ends: the request bodies that
// reach the server and the texts and button states the user is left with. A test sets the replies
// first, opens the page, types and presses, then waits for the requests to arrive. The fixture is
// started and stopped around every test function and every data row, so replies, sent requests and
// messages start fresh. A reply set later for the same method and path takes over from the earlier
// one, which is how the tests change the server's mind halfway.
class ProfileScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ProfileScreen* screen = nullptr;

    // Sets the profile reply before the page exists, because the page reads it on opening. The
    // wait ends on a load error as well as on success, so a failed read shows up at once instead
    // of running into the timeout.
    void open(const Json& profile)
    {
        f.server->onAdmin("GET", "me/profile", FakeReply::json(200, profile));
        screen = f.open(new ProfileScreen);
        QTRY_VERIFY(screen->isLoaded() || screen->loadError());
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    // Replaces what the field holds rather than adding to it: a loaded "sara" typed over with "
    // sara2 " is sent as "sara2".
    void type(const QString& name, const QString& text)
    {
        zorvane::testing::type(field(name), text);
    }
    QString line(const QString& name) { return screen->findChild<QLabel*>(name)->text(); }

private slots:
    void init() { f.start(); }
    // The pointer is cleared after the stop so that no later test can reach the screen of an
    // earlier one.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void profileSaveSendsNoPassword()
    {
        f.server->onAdmin("PUT", "me/profile", FakeReply::json(200, Json::object()));
        open(Json{{"userName", "sara"}, {"email", "s@x.pk"}, {"phone", "0300"}, {"role", "Admin"}});
        QCOMPARE(screen->findChildren<AppTextField*>("password").size(), 1);  // only on the password card
        QCOMPARE(line("role"), QString("Admin"));
        type("userName", "  sara2 ");
        QTest::mouseClick(screen->findChild<QPushButton*>("profileSave"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "me/profile").size(), 1);
        // The whole body is compared as text, so an extra key would fail too: the role is shown on
        // the page but not sent. Both password keys go along empty, and the spaces typed around
        // the name are gone.
        QCOMPARE(bodyText(f.sent("PUT", "me/profile").at(0)),
                 QString(R"({"userName":"sara2","email":"s@x.pk","phone":"0300","password":"","confirmPassword":""})"));
        // The load, the read again before the save, and the load after it.
        QTRY_COMPARE(f.sent("GET", "me/profile").size(), 3);
        // The list is compared whole, so a second message would fail this as much as a wrong one.
        QTRY_COMPARE(f.snacks, QStringList{"Profile Updated Successfully!!"});
    }

    // An administrator renamed the login while the user had the page open: the phone the
    // user changed goes with the new name, not the one the page loaded.
    void aSaveKeepsAnAdministratorsChange()
    {
        f.server->onAdmin("PUT", "me/profile", FakeReply::json(200, Json::object()));
        open(Json{{"userName", "sara"}, {"email", "s@x.pk"}, {"phone", "0300"}, {"role", "Admin"}});
        // Set after the page has loaded, so only the read before the save sees "sara.k". The page
        // itself still holds "sara".
        f.server->onAdmin("GET", "me/profile",
                          FakeReply::json(200, Json{{"userName", "sara.k"}, {"email", "s@x.pk"}, {"phone", "0300"}}));
        // Filling the fields from the loaded profile must not count as an edit; only the typing
        // below may.
        QVERIFY(!UnsavedEdits::in(screen));
        type("phone", "0311");
        QVERIFY(UnsavedEdits::in(screen));
        QTest::mouseClick(screen->findChild<QPushButton*>("profileSave"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "me/profile").size(), 1);
        // The merge goes field by field: the untouched name takes the server's "sara.k", the
        // edited phone keeps the user's "0311".
        QCOMPARE(bodyText(f.sent("PUT", "me/profile").at(0)),
                 QString(R"({"userName":"sara.k","email":"s@x.pk","phone":"0311","password":"","confirmPassword":""})"));
    }

    void passwordChangeIsUntrimmedAndKeepsRefusedText()
    {
        // The refusal carries a general message and a text for one field, so the checks below can
        // tell which of the two is shown.
        f.server->onAdmin("POST", "me/password",
                          FakeReply::json(422, Json{{"message", "Wrong."}, {"errors", Json{{"currentPassword", Json::array({"Wrong password."})}}}}));
        open(Json{{"userName", "sara"}});
        type("currentPassword", " old ");
        type("password", " new1 ");
        type("confirmPassword", " new1 ");
        QTest::mouseClick(screen->findChild<QPushButton*>("passwordSave"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "me/password").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "me/password").at(0)),
                 QString(R"({"currentPassword":" old ","password":" new1 ","confirmPassword":" new1 "})"));
        // The field's own text is shown, not the general "Wrong.", and the same text stands under
        // the field.
        QTRY_COMPARE(f.snacks, QStringList{"error: Wrong password."});
        QCOMPARE(field("currentPassword")->errorText(), std::optional<QString>("Wrong password."));
        // The refused text stays with its spaces, so the user can correct it instead of typing it
        // again, and the password field still hides its characters.
        QCOMPARE(field("currentPassword")->text(), QString(" old "));
        QCOMPARE(field("password")->lineEdit()->echoMode(), QLineEdit::Password);
    }

    // No read tells whether a password was changed or a code sent: after a lost answer the
    // change stays held, "Reload and check" says so in the page's own words, and nothing is
    // sent again.
    void aChangeWhoseAnswerWasLostStaysHeld_data()
    {
        // The endpoint also decides below which card is used, so a new row needs a matching branch
        // there.
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<QString>("said");
        QTest::newRow("password") << QByteArray("me/password") << kPasswordCannotTell;
        QTest::newRow("two-factor code") << QByteArray("me/otp/send") << kCodeCannotTell;
    }
    void aChangeWhoseAnswerWasLostStaysHeld()
    {
        QFETCH(QByteArray, endpoint);
        QFETCH(QString, said);
        f.server->onAdmin("POST", endpoint, FakeReply::drop());
        // A confirmed phone with two-factor off is what makes the enable button visible; the
        // password row does not depend on these flags.
        open(Json{{"userName", "sara"}, {"phone", "0300"}, {"phoneConfirmed", true}, {"twoFactorEnabled", false}});
        QPushButton* pressed = nullptr;
        if (endpoint == "me/password") {
            type("currentPassword", "old");
            type("password", "new1");
            type("confirmPassword", "new1");
            pressed = screen->findChild<QPushButton*>("passwordSave");
        } else {
            pressed = buttonOf(screen, "Enable two-factor authentication");
        }
        QTest::mouseClick(pressed, Qt::LeftButton);
        QPushButton* reload = nullptr;
        // The button is looked up again on each try, because it only appears once the page knows
        // the answer is lost. The null check comes first so that isVisible is not called on
        // nothing.
        QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible());
        QVERIFY(!pressed->isEnabled());
        // Drops the messages of the failed send, so the comparison below sees only what the reload
        // says.
        f.snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: " + said});
        // Waits until the reload button can be pressed again, so that the checks below look at the
        // page after the check has ended and not during it.
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(heldSaveButton(screen));
        QVERIFY(!pressed->isEnabled());
        // Without an accepted send there is no code to ask for, so no dialog may be open.
        QVERIFY(!f.window->findChild<QDialog*>());
        if (endpoint == "me/password")
            QCOMPARE(field("password")->text(), QString("new1"));
        // One request in all: neither the reload nor anything after it may send the change a
        // second time.
        QCOMPARE(f.sent("POST", endpoint).size(), 1);
    }

    // The rows walk through the choice of button. Without a confirmed phone it is "Verify",
    // whatever twoFactorEnabled says, and it can be pressed only when there is a phone. With a
    // confirmed phone, twoFactorEnabled chooses between enable and disable. Only the JSON value
    // true counts, so the text "true" is read as not set for either flag.
    void twoFactorButtons_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("status");
        QTest::newRow("no phone") << QByteArray(R"({"userName":"a"})") << "Verify" << false << "Status: Not verified";
        QTest::newRow("unconfirmed") << QByteArray(R"({"phone":"0300","phoneConfirmed":false})") << "Verify" << true
                                     << "Status: Not verified";
        QTest::newRow("text true is not set")
            << QByteArray(R"({"phone":"0300","phoneConfirmed":"true","twoFactorEnabled":true})") << "Verify" << true
            << "Status: Not verified";
        QTest::newRow("confirmed, off") << QByteArray(R"({"phone":"0300","phoneConfirmed":true,"twoFactorEnabled":"true"})")
                                        << "Enable two-factor authentication" << true << "Status: Verified";
        QTest::newRow("confirmed, on") << QByteArray(R"({"phone":"0300","phoneConfirmed":true,"twoFactorEnabled":true})")
                                       << "Disable two-factor authentication" << true << "Status: Verified";
    }
    void twoFactorButtons()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        QFETCH(QString, status);
        // The rows hold raw JSON text so that a flag can be missing, a boolean or a string.
        open(Json::parse(profile.toStdString()));
        QStringList visible;
        // Collects every visible one of the three buttons, so the comparison fails when two are
        // shown together as well as when the wrong one is.
        for (const QString text : {"Verify", "Enable two-factor authentication", "Disable two-factor authentication"})
            if (buttonOf(screen, text)->isVisible())
                visible << text;
        QCOMPARE(visible, QStringList{shown});
        QCOMPARE(buttonOf(screen, shown)->isEnabled(), enabled);
        QCOMPARE(line("statusLine"), status);
    }

    void codeIsTrimmedAndRefusalKeepsTheDialog()
    {
        f.server->onAdmin("POST", "me/otp/send", FakeReply::json(200, Json{{"message", "Code sent."}}));
        f.server->onAdmin("POST", "me/otp/verify", FakeReply::json(422, Json{{"message", "Bad code."}}));
        open(Json{{"phone", "0300"}, {"phoneConfirmed", true}, {"twoFactorEnabled", false}});
        buttonOf(screen, "Enable two-factor authentication")->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>()) && dialog->isVisible());
        // Read without a wait: the dialog opens after the code was requested, so the request is
        // already recorded here.
        QCOMPARE(bodyText(f.sent("POST", "me/otp/send").at(0)), QString(R"({"type":"TwoFA"})"));
        auto* code = dialog->findChild<AppTextField*>("code");
        code->lineEdit()->setFocus();
        QTest::keyClicks(code->lineEdit(), " 123456 ");
        buttonOf(dialog, "Save")->click();
        QTRY_COMPARE(f.sent("POST", "me/otp/verify").size(), 1);
        // The code loses its spaces, and twoFa carries the state being asked for: true, since the
        // profile had it off.
        QCOMPARE(bodyText(f.sent("POST", "me/otp/verify").at(0)), QString(R"({"type":"TwoFA","token":"123456","twoFa":true})"));
        QTRY_VERIFY(!f.snacks.isEmpty() && f.snacks.last().startsWith("error: "));
        QVERIFY(dialog->isVisible());

        // The dialog still holds the refused code, so a second Save is enough. The reads add up to
        // four: the load, one before each of the two Saves, and one after acceptance.
        f.server->onAdmin("POST", "me/otp/verify", FakeReply::json(200, Json{{"message", "Enabled."}}));
        buttonOf(dialog, "Save")->click();
        // Read again before each code goes, and once more after the accepted one.
        QTRY_COMPARE(f.sent("GET", "me/profile").size(), 4);
    }

    void failedLoadShowsOnlyTheError()
    {
        // The page is opened by hand here, because open() would set a successful reply over this
        // one.
        f.server->onAdmin("GET", "me/profile", FakeReply::json(500, Json{{"message", "Down."}}));
        screen = f.open(new ProfileScreen);
        // For this failure the page shows its own sentence with the code, not the server's
        // "Down.".
        const QString down("The school server had a problem (code 500). Please try again shortly.");
        QTRY_COMPARE(screen->loadError(), std::optional<QString>(down));
        auto* sign = screen->findChild<LoadSign*>("profileSign");
        QCOMPARE(sign->errorBox()->messageLabel()->text(), down);
        QVERIFY(sign->errorBox()->isVisible());
        // The button already exists while the load has failed; it is only hidden, which is why it
        // can be looked up here.
        QVERIFY(!buttonOf(screen, "Verify")->isVisible());
        // "Try again" reads the profile again, and the cards come.
        f.server->onAdmin("GET", "me/profile", FakeReply::json(200, Json{{"userName", "sara"}, {"phone", "0300"}}));
        buttonOf(sign, "Try again")->click();
        QTRY_VERIFY(screen->isLoaded());
        QVERIFY(buttonOf(screen, "Verify")->isVisible());
        QCOMPARE(field("userName")->text(), QString("sara"));
    }
};

// Runs the private slots inside a widget application. The moc file has to be included after the
// class, because a Q_OBJECT class declared in a .cpp file gets its meta-object code that way.
QTEST_MAIN(ProfileScreenTest)
#include "tst_profile_screen.moc"
