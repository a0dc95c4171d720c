// The rating master against the fake server: the rating a save sends, the form after a save
// and after "New", the list's dates, and deleting a rating.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/employees/rating_master_screen.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save.h"

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Checks the rating master's list, form and delete action against a fake server. The two ratings
// built here differ on purpose, one with clean values and one with an unreadable date and its year
// as text, so that one load covers both. init() scripts the answers and pins today's date, open()
// waits for both rows, and each test then works on the form or the table and compares the requests
// sent. cleanup() must release the pinned date again, since it is not part of the fixture.
Json ratingsReply()
{
    return Json{{"items", Json::array({Json{{"id", 5}, {"description", "Term 1"}, {"startDate", "2025-03-01T00:00:00"},
                                            {"year", 2025}},
                                       Json{{"id", 6}, {"description", ""}, {"startDate", "bad"}, {"closeDate", "2025-09-30"},
                                            {"year", "2025"}}})}};
}

}  // namespace

class RatingMasterScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    RatingMasterScreen* screen = nullptr;

    // Waits for exactly two rows, as many as ratingsReply() has; a test scripting a list of
    // another length would time out here.
    void open()
    {
        screen = f.open(new RatingMasterScreen);
        QTRY_VERIFY(screen->table() && columnTexts(screen->table(), 0).size() == 2);
    }

private slots:
    void init()
    {
        f.start();
        // The form's year starts at the current one, so a fixed day keeps the expected "2026" true
        // whenever the tests run.
        FieldClock::setToday([] { return QDate(2026, 5, 4); });
        f.server->onAdmin("GET", "ratings", FakeReply::json(200, ratingsReply()));
        f.server->onAdmin("POST", "ratings", FakeReply::json(200, Json::object()));
        // Rating 6 is the one with a scripted delete, so deletingAskAndReloads() has to press the
        // second row.
        f.server->onAdmin("DELETE", "ratings/6", FakeReply::json(200, Json::object()));
    }
    void cleanup()
    {
        f.stop();
        FieldClock::setToday({});
        screen = nullptr;
    }

    void theListShowsDatesAsDayMonthYear()
    {
        open();
        // "2025-03-01T00:00:00" loses its time and becomes 01/03/2025, while "bad" gives an empty
        // cell.
        QTRY_COMPARE(columnTexts(screen->table(), 1), (QStringList{"01/03/2025", ""}));
        // Term 1 has no closeDate at all, which also gives an empty cell.
        QCOMPARE(columnTexts(screen->table(), 2), (QStringList{"", "30/09/2025"}));
        // The year reads the same whether the reply holds the number 2025 or the text "2025".
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"2025", "2025"}));
    }

    void theYearIsSentAsAWholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sent");
        QTest::newRow("blanks around") << " 2025 " << 2025;
        // An emptied year is sent as 0; it is neither refused nor replaced by the current year.
        QTest::newRow("empty") << "" << 0;
    }
    void theYearIsSentAsAWholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, sent);
        open();
        QCOMPARE(screen->field("year")->text(), QString("2026"));
        screen->field("year")->lineEdit()->selectAll();
        // Backspace is needed for the "empty" row: it types nothing, so selecting alone would
        // leave 2026 in the field.
        QTest::keyClick(screen->field("year")->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(screen->field("year")->lineEdit(), typed);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "ratings").size(), 1);
        // Fields left empty differ by kind: the description goes out as an empty text, the two
        // dates as null.
        QCOMPARE(bodyText(f.sent("POST", "ratings").at(0)),
                 QString(R"({"campusId":1,"description":"","startDate":null,"closeDate":null,"year":%1,"ratingType":"Employee Rating"})")
                     .arg(sent));
        // Saved: the form is emptied and the list loaded again.
        QTRY_COMPARE(f.sent("GET", "ratings").size(), 2);
        f.settle();
        // Back at the pinned year, not at the year just saved and not blank.
        QCOMPARE(screen->field("year")->text(), QString("2026"));
    }

    void anUnreadableYearIsRefused()
    {
        open();
        screen->field("year")->lineEdit()->selectAll();
        QTest::keyClick(screen->field("year")->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(screen->field("year")->lineEdit(), "20x5");
        // A field that stops letters as they are typed would hold a readable number by now,
        // leaving nothing to refuse, so the test is skipped.
        if (screen->field("year")->text() != "20x5")
            QSKIP("the number keyboard keeps letters out");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->field("year")->errorText().value_or(QString()), QString("Enter a number"));
        f.settle();
        QCOMPARE(f.sent("POST", "ratings").size(), 0);
    }

    void refusedFieldsShowAndNewClearsThemButKeepsTheCampus()
    {
        // The errors are keyed by field name, and each must end up at the field with that key.
        f.server->onAdmin("POST", "ratings",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", Json{{"description", Json::array({"Required."})},
                                                                    {"campusId", Json::array({"Pick a campus."})}}}}));
        open();
        choose(screen->form()->fields()->choiceBox("campusId"), "City");
        QTest::keyClicks(screen->field("description")->lineEdit(), "Mid term");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->field("description")->errorText().value_or(QString()), QString("Required."));
        FieldErrorText* campusError = nullptr;
        // The campus error is looked up among the separate error lines by its key, not read from a
        // text field as the description's is.
        for (FieldErrorText* line : screen->findChildren<FieldErrorText*>())
            if (line->key() == "campusId")
                campusError = line;
        QVERIFY(campusError && campusError->isVisible());
        QCOMPARE(campusError->text(), QString("Pick a campus."));
        // The refused save keeps what was typed.
        QCOMPARE(screen->field("description")->text(), QString("Mid term"));
        QTest::mouseClick(screen->newButton(), Qt::LeftButton);
        QCOMPARE(screen->field("description")->errorText(), std::optional<QString>());
        QCOMPARE(screen->field("description")->text(), QString());
        // City (2) outlives "New", both as the screen's choice and in the body the next save would
        // send.
        QCOMPARE(screen->campusId(), std::optional<qint64>(2));
        QCOMPARE(screen->body()["campusId"], Json(2));
    }

    void deletingAskAndReloads()
    {
        open();
        // Row 1 is rating 6; column 4 comes after the year in column 3, and 0 picks the first
        // action there.
        pressAction(screen->table(), 1, 4, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        // The prompt must show no message text, whether its label is missing, hidden or empty.
        QVERIFY(!prompt->messageLabel() || !prompt->messageLabel()->isVisible() || prompt->messageLabel()->text().isEmpty());
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Selected record has been deleted successfully."});
        QCOMPARE(f.sent("DELETE", "ratings/6").size(), 1);
        // The first request came from open(), the second from the reload after the delete.
        QTRY_COMPARE(f.sent("GET", "ratings").size(), 2);
    }
};

// As the test class is declared in this .cpp, its .moc has to be included below the class.
QTEST_MAIN(RatingMasterScreenTest)
#include "tst_rating_master_screen.moc"
