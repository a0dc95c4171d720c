// The rating entry against the fake server: what the active rating shows, when Save works,
// the student lookup, the rate as sent, and the active rating dialog with its nulls and its
// employees of the last campus asked.
#include "../fees/fee_setup_fixture.h"
#include "shared/admin_ui/status_lines.h"

#include "features/admin/employees/rating_entry_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/text_controller.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Drives the rating entry screen and its active rating dialog mostly by clicks and keystrokes,
// then checks what the widgets show and what the fake server was sent. init() starts the fixture
// and scripts the usual answers; a test that needs another answer for the first load scripts the
// same path again before open(). open() shows the screen and waits for its active rating, and
// openDialog() goes on from there to the dialog. The fixture and the screen pointer are shared by
// the tests, and cleanup() resets them after each one.
Json activeOf(int ratingId, Json staffId)
{
    return Json{{"ratingId", ratingId}, {"rating", "Term 1"}, {"campus", "Main"},
                {"className", "Class 1"}, {"staffId", staffId}, {"staff", "Saba"}};
}

// With any false the list is there but empty, which is how a test leaves the dialog without a
// rating to choose.
Json ratingsReply(bool any)
{
    return any ? Json{{"items", Json::array({Json{{"id", 5}, {"description", "Term 1"}}, Json{{"id", 6}, {"description", "Term 2"}}})}}
               : Json{{"items", Json::array()}};
}

}  // namespace

// Qt Test calls the private slots by name: init() before and cleanup() after each test and each
// data row, and a slot ending in _data feeds the rows of its namesake.
class RatingEntryScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or by the test itself when no active rating will come; null between tests.
    RatingEntryScreen* screen = nullptr;

    // A failed QTRY_VERIFY returns from this helper alone, so the calling test runs on with a
    // screen that has no active rating yet.
    void open()
    {
        screen = f.open(new RatingEntryScreen);
        QTRY_VERIFY(screen->activeRating());
    }
    QString lineText(const QString& label)
    {
        auto* value = screen->ratingCard()->findChild<QLabel*>(label);
        return value ? value->text() : QStringLiteral("<none>");
    }
    ActiveRatingDialog* openDialog()
    {
        QTest::mouseClick(screen->setActiveButton(), Qt::LeftButton);
        ActiveRatingDialog* dialog = nullptr;
        // QTRY_VERIFY holds a bare return, which does not compile in a function returning a
        // pointer, so the wait sits in a lambda of its own. If the wait fails, dialog is still
        // null when it is returned.
        [&] { QTRY_VERIFY((dialog = f.window->findChild<ActiveRatingDialog*>()) != nullptr); }();
        return dialog;
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "ratings/active", FakeReply::json(200, activeOf(5, 3)));
        f.server->onAdmin("GET", "ratings", FakeReply::json(200, ratingsReply(true)));
        f.server->onAdmin("PUT", "ratings/active", FakeReply::json(200, Json::object()));
        f.server->onAdmin("POST", "ratings/rate", FakeReply::json(200, Json::object()));
        // Campus 1 has Saba (3); another campus, or a request without campusId, gets Nida (9). The
        // differing ids show which campus a list came from.
        f.server->onAdmin("GET", "lookups/employees", [](const RecordedRequest& r) {
            const bool main = r.queryValue("campusId") == std::optional<QString>("1");
            return FakeReply::json(200, Json{{"items", Json::array({Json{{"id", main ? 3 : 9}, {"name", main ? "Saba" : "Nida"}}})}});
        });
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theActiveRatingShows_data()
    {
        QTest::addColumn<int>("ratingId");
        QTest::addColumn<bool>("withStaff");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("with staff") << 5 << true << "Term 1" << "Saba" << true;
        // The reply still names "Saba" here, so it is the null staffId that takes the Name line
        // away.
        QTest::newRow("staff null: no Name line") << 5 << false << "Term 1" << "<none>" << true;
        // A ratingId of 0 means no active rating, although the reply still carries the text "Term
        // 1" and staffId 3: dots are shown, the Name line goes and Save is off.
        QTest::newRow("rating 0: dots") << 0 << true << ". . . . . . . ." << "<none>" << false;
    }
    void theActiveRatingShows()
    {
        QFETCH(int, ratingId);
        QFETCH(bool, withStaff);
        QFETCH(QString, rating);
        QFETCH(QString, name);
        QFETCH(bool, canSave);
        // Takes the place of init()'s answer, and must come before open(), which triggers the
        // load.
        f.server->onAdmin("GET", "ratings/active", FakeReply::json(200, activeOf(ratingId, withStaff ? Json(3) : Json(nullptr))));
        open();
        QCOMPARE(lineText("Rating For"), rating);
        QCOMPARE(lineText("Name"), name);
        QCOMPARE(screen->ratingCard()->findChild<QLabel*>("noRating") != nullptr, ratingId == 0);
        QCOMPARE(screen->saveButton()->isEnabled(), canSave);
    }

    // Until an answer comes the rating card says why and Save is off.
    void aFailedActiveRatingIsSaidInItsCard()
    {
        f.server->onAdmin("GET", "ratings/active", FakeReply::json(500, Json{{"error", "Down."}}));
        // open() is no use here: it waits for an active rating, and a 500 never brings one.
        screen = f.open(new RatingEntryScreen);
        LoadSign* sign = nullptr;
        QTRY_VERIFY((sign = screen->ratingCard()->findChild<LoadSign*>("activeSpinner")));
        // The sign can be found before the answer is in, so its state is waited for separately.
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Down."));
        QVERIFY(!screen->saveButton()->isEnabled());
    }

    void theRateIsAWholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sent");
        QTest::newRow("4") << "4" << 4;
        // A fraction is neither rounded to 4 nor refused; it goes out as 0. Text that is no number
        // at all is refused instead, as aRateThatIsNoNumberIsRefused() shows.
        QTest::newRow("4.5 gives 0") << "4.5" << 0;
    }
    void theRateIsAWholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, sent);
        open();
        // The blanks are typed on purpose: the body below must carry "R-1" without them.
        QTest::keyClicks(screen->regNoField()->lineEdit(), " R-1 ");
        QTest::keyClicks(screen->rateField()->lineEdit(), typed);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "ratings/rate").size(), 1);
        // Compared as text, so the order of the keys and the rate being a bare number, not a
        // quoted one, count as well.
        QCOMPARE(bodyText(f.sent("POST", "ratings/rate").at(0)),
                 QString(R"({"regNo":"R-1","rate":%1,"campusId":1})").arg(sent));
        QTRY_COMPARE(f.snacks, QStringList{"Rating saved."});
        QCOMPARE(screen->regNoField()->text(), QString());
    }

    void aRateThatIsNoNumberIsRefused()
    {
        open();
        QTest::keyClicks(screen->regNoField()->lineEdit(), "R-1");
        // Set rather than typed, because QLineEdit::setText() does not apply a validator, so the
        // letters arrive even if the field would stop them as keystrokes.
        screen->rateField()->lineEdit()->setText("ab");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->rateField()->errorText().value_or(QString()), QString("Enter a number"));
        // A count of 0 is true straight away; the pause gives a wrongly sent request time to show
        // up.
        f.settle();
        QCOMPARE(f.sent("POST", "ratings/rate").size(), 0);
        // A refused save leaves the form as typed, unlike a successful one, which empties it.
        QCOMPARE(screen->regNoField()->text(), QString("R-1"));
    }

    void findingAStudent()
    {
        f.server->onAdmin("GET", "ratings/student", [](const RecordedRequest& r) {
            if (r.queryValue("regNo") != std::optional<QString>("R-1"))
                return FakeReply::json(404, Json{{"error", "No such student."}});
            return FakeReply::json(200, Json{{"regNo", "R-1"}, {"name", "Ahmad"}, {"section", nullptr}});
        });
        open();
        // With no registration number typed, Find must not ask the server.
        QTest::mouseClick(screen->findButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sent("GET", "ratings/student").size(), 0);
        QTest::keyClicks(screen->regNoField()->lineEdit(), "R-1");
        QTest::mouseClick(screen->findButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->student());
        QCOMPARE(screen->studentBlock()->findChild<QLabel*>("Name")->text(), QString("Ahmad"));
        // A null section shows the same dots as a value that is not there.
        QCOMPARE(screen->studentBlock()->findChild<QLabel*>("Section")->text(), QString(". . . . . . . ."));
        // Selected so that the next keys replace the text; otherwise the field would read
        // "R-1R-2".
        screen->regNoField()->lineEdit()->selectAll();
        QTest::keyClicks(screen->regNoField()->lineEdit(), "R-2");
        QTest::mouseClick(screen->findButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->regNoField()->errorText().value_or(QString()), QString("No such student."));
        // The failed lookup also drops Ahmad, so the block cannot go on showing the student of the
        // previous number.
        QVERIFY(!screen->student());
    }

    // A rate saved while R-1's lookup is still on its way: the emptied form stays empty.
    void aSaveDropsTheLookupsOnTheirWay()
    {
        f.server->onAdmin("GET", "ratings/student",
                          FakeReply::json(200, Json{{"regNo", "R-1"}, {"name", "Ahmad"}}).withDelay(600));
        open();
        QTest::keyClicks(screen->regNoField()->lineEdit(), "R-1");
        QTest::mouseClick(screen->findButton(), Qt::LeftButton);
        // The lookup must have reached the server before Save is pressed, or there would be no
        // late answer to drop. Its 600 ms delay leaves the save time to finish first.
        QTRY_COMPARE(f.sent("GET", "ratings/student").size(), 1);
        QTest::keyClicks(screen->rateField()->lineEdit(), "4");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Rating saved."});
        QCOMPARE(screen->regNoField()->text(), QString());
        f.settle(700);  // the lookup's answer has come back by now
        QVERIFY(!screen->student());
        QCOMPARE(screen->studentBlock()->findChild<QLabel*>("Name")->text(), QString(". . . . . . . ."));
    }

    void theDialogSendsNullsAndZeros()
    {
        // The active rating is still 5, but with no ratings to choose from the dialog has to send
        // ratingId 0.
        f.server->onAdmin("GET", "ratings", FakeReply::json(200, ratingsReply(false)));
        open();
        ActiveRatingDialog* dialog = openDialog();
        QTRY_COMPARE(f.sent("GET", "lookups/employees").size(), 1);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "ratings/active").size(), 1);
        // An unchosen rating and class go out as 0, an unchosen employee as null. The active
        // rating's staffId 3 is not taken over into the dialog.
        QCOMPARE(bodyText(f.sent("PUT", "ratings/active").at(0)),
                 QString(R"({"ratingId":0,"campusId":1,"classId":0,"staffId":null})"));
        QTRY_COMPARE(f.snacks, QStringList{"Active rating saved."});
        // Loaded, read again just before the save (what it sets as it stood), and after it.
        QTRY_COMPARE(f.sent("GET", "ratings/active").size(), 3);
    }

    void aCampusChangeClearsTheStaffChoice()
    {
        open();
        ActiveRatingDialog* dialog = openDialog();
        QTRY_COMPARE(dialog->staffDrop()->items().size(), 1);
        // The dialog starts on the active rating, 5, once its list is loaded.
        QTRY_COMPARE(dialog->ratingDrop()->value(), std::optional<qint64>(5));
        choose(dialog->staffDrop(), "Saba");
        QCOMPARE(dialog->body()["staffId"], Json(3));
        choose(dialog->picker()->campusDrop(), "City");
        // Checked without waiting: the choice goes at once, not when City's employees arrive, so
        // Saba's id cannot be sent with campus 2 in between.
        QCOMPARE(dialog->body()["staffId"], Json(nullptr));
        QTRY_COMPARE(dialog->staffDrop()->items(), (PickDropdown::Items{{9, "Nida"}}));
        QCOMPARE(f.sent("GET", "lookups/employees").last().queryValue("campusId"), std::optional<QString>("2"));
        choose(dialog->staffDrop(), "Nida");
        choose(dialog->ratingDrop(), "Term 2");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "ratings/active").size(), 1);
        // All three choices made after the campus change arrive together: Term 2 is 6, City is 2
        // and Nida is 9.
        QCOMPARE(bodyText(f.sent("PUT", "ratings/active").at(0)),
                 QString(R"({"ratingId":6,"campusId":2,"classId":0,"staffId":9})"));
    }

    // The ratings to choose from fail: the dialog says so under the drop-down, Save is off
    // until "Try again" has brought them.
    void aFailedListOfRatingsHoldsTheDialogsSave()
    {
        open();
        // Queued for a single request, so "Try again" meets init()'s usual list and succeeds.
        f.server->enqueueAdmin("GET", "ratings", FakeReply::json(500, Json{{"error", "Ratings are down."}}));
        ActiveRatingDialog* dialog = openDialog();
        QTRY_VERIFY(dialog->ratingsList()->failed());
        QCOMPARE(dialog->ratingsList()->messageLabel()->text(), QString("The ratings could not be loaded. Ratings are down."));
        QVERIFY(!dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->ratingsList()->retryButton(), Qt::LeftButton);
        // After the retry the active rating is chosen just as on a first load that worked.
        QTRY_COMPARE(dialog->ratingDrop()->value(), std::optional<qint64>(5));
        QVERIFY(!dialog->ratingsList()->failed());
        QVERIFY(dialog->saveButton()->isEnabled());
        f.settle();
        QCOMPARE(f.sent("PUT", "ratings/active").size(), 0);
    }

    // The rating the dialog chooses by itself is no change; a choice of the user's asks before
    // Cancel, Escape or the window's close drops it.
    void aChoiceMadeAsksBeforeTheDialogCloses_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window's close") << "window";
    }
    void aChoiceMadeAsksBeforeTheDialogCloses()
    {
        QFETCH(QString, way);
        open();
        // Takes the dialog as a parameter because the test leaves two different ones, the second
        // of them twice.
        const auto leave = [&](ActiveRatingDialog* d) {
            if (way == "cancel")
                QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        };
        ActiveRatingDialog* dialog = openDialog();
        // Waits for the dialog's own choice before leaving; closing sooner would not show that
        // this choice counts as no change.
        QTRY_COMPARE(dialog->ratingDrop()->value(), std::optional<qint64>(5));
        leave(dialog);
        QTRY_VERIFY(!f.window->findChild<ActiveRatingDialog*>());
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());

        // The first dialog is gone, so its pointer must be replaced before it is used again.
        dialog = openDialog();
        QTRY_COMPARE(dialog->staffDrop()->items().size(), 1);
        choose(dialog->staffDrop(), "Saba");
        leave(dialog);
        // Answering no keeps the dialog open with Saba still chosen; answering yes further down
        // closes it and nothing is sent.
        answerDiscardChanges(f.window.get(), false);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->body()["staffId"], Json(3));
        leave(dialog);
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!f.window->findChild<ActiveRatingDialog*>());
        f.settle();
        QVERIFY(f.sent("PUT", "ratings/active").isEmpty());
    }

    void cancelDoesNotReload()
    {
        open();
        ActiveRatingDialog* dialog = openDialog();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        f.settle();
        // The one request is the load made by open(); a saved dialog brings the count to 3, as
        // theDialogSendsNullsAndZeros() shows.
        QCOMPARE(f.sent("GET", "ratings/active").size(), 1);
    }
};

// A Q_OBJECT class declared in a .cpp needs its generated .moc included after it, or its
// meta-object is missing when linking.
QTEST_MAIN(RatingEntryScreenTest)
#include "tst_rating_entry_screen.moc"
