// The manual timetable as staff meet it: nothing searched without a class-section, the rows
// as listed, which period numbers are sent, the body of a save for the listed class-section,
// the two lists loaded again after a save or delete, failures keeping what was typed, the
// saved periods, the way to the designer, and the demo school keeping a saved period.
#include "../fees/fee_setup_fixture.h"
#include "support/table_keys.h"

#include "features/admin/timetable/timetable_manual_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// One period already saved, with id 5, number and times, and one subject with id 0 that has none
// of these. Only the first name has a teacher in brackets, so both forms of name pass through the
// cases.
Json manualRows()
{
    return Json{{"items", Json::array({Json{{"id", 5}, {"subjectId", 30}, {"subjectName", "Maths [Ali Raza]"}, {"staffId", 7},
                                            {"pno", 1}, {"timeFrom", "08:00 AM"}, {"timeTo", "08:40 AM"}},
                                       Json{{"id", 0}, {"subjectId", 31}, {"subjectName", "English"}, {"staffId", 8}}})}};
}

// The second row has no reminderTime, which shows how a period with only an end time is listed.
Json savedRows()
{
    return Json{{"items", Json::array({Json{{"pno", 1}, {"className", "Class 1"}, {"sectionName", "A"},
                                            {"reminderTime", "08:00"}, {"endTime", "08:40"}, {"reminderValue", "Maths"}},
                                       Json{{"pno", 2}, {"className", "Class 1"}, {"sectionName", "A"},
                                            {"endTime", "09:20"}, {"reminderValue", "English"}}})}};
}

}  // namespace

// The screen has two lists with separate requests: the saved periods, asked for at opening, and
// the lines of one class-section, asked for by Search. The cases count both kinds of request to
// tell when each list is read again.
class TimetableManualScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    TimetableManualScreen* screen = nullptr;

    // Waits for the class lookups as well as the picker, because the cases choose a class right
    // after this returns.
    void open()
    {
        screen = f.open(new TimetableManualScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(screen->picker()->classLookups().has_value());
    }
    GridTable* table() { return screen->findChild<GridTable*>("periods"); }
    GridTable* savedTable() { return screen->findChild<GridTable*>("savedPeriods"); }
    void pressSearch() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    // Chooses, searches and waits for the first answer. The wait is of no use for a second search,
    // since lines() may still hold the rows of the first; a case that searches again has to wait
    // for something else.
    void searchClass1()
    {
        choose(screen->picker()->classDrop(), "Class 1");
        choose(screen->picker()->sectionDrop(), "A");
        pressSearch();
        QTRY_VERIFY(screen->lines().has_value());
        f.forgetFound();
    }
    // The field of a column in a line, opened by Return on its cell.
    AppTextField* input(const QString& column, int line)
    {
        return testing::openField(table(), line, int(table()->headers().indexOf(column)));
    }
    // Types over the cell's text and puts it in with Return.
    void type(const QString& column, int line, const QString& text)
    {
        // This member hides the free function of the same name that other tests use for plain
        // fields, so within this class type() always means a cell of the periods table.
        QVERIFY(testing::typeIntoCell(table(), line, int(table()->headers().indexOf(column)), text));
    }

private slots:
    // Standing replies for each case and data row. The fake does not store what is saved, so a
    // list read after a save shows the same rows again unless a case sets others.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "timetable/saved", FakeReply::json(200, savedRows()));
        f.server->onAdmin("GET", "timetable/manual", FakeReply::json(200, manualRows()));
        f.server->onAdmin("PUT", "timetable/manual", FakeReply::json(200, Json{{"message", "Saved."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The saved periods come at opening; nothing else is asked before Search.
    void openingListsTheSavedPeriodsOnly()
    {
        open();
        QTRY_COMPARE(savedTable()->rowCount(), 2);
        QCOMPARE(columnTexts(savedTable(), 0), (QStringList{"1", "2"}));
        // The missing start leaves its side empty and keeps the dash, so the second row reads " -
        // 09:20".
        QCOMPARE(columnTexts(savedTable(), 3), (QStringList{"08:00 - 08:40", " - 09:20"}));
        QCOMPARE(columnTexts(savedTable(), 4), (QStringList{"Maths", "English"}));
        QCOMPARE(screen->sheet()->prompt()->text(), QString("Choose the class and press Search."));
        QVERIFY(screen->sheet()->prompt()->isVisible());
        QVERIFY(!buttonOf(screen, "Save")->isVisible());

        // A class without a section is not enough: Search must refuse with a message and send
        // nothing.
        choose(screen->picker()->classDrop(), "Class 1");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class and section."});
        f.settle();
        QVERIFY(f.sent("GET", "timetable/manual").isEmpty());
    }

    void aFailedSavedListShowsItsError()
    {
        // Set before opening, since this list is asked for without any press.
        f.server->onAdmin("GET", "timetable/saved", FakeReply::json(500, Json{{"error", "Saved list is down."}}));
        open();
        QTRY_VERIFY(screen->savedList());
        LoadSign* sign = screen->savedList()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Saved list is down."));
        // The reply is changed before the retry, so the empty text can come only from a second
        // request.
        f.server->onAdmin("GET", "timetable/saved", FakeReply::json(200, Json{{"items", Json::array()}}));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(savedTable()->isVisible());
        QCOMPARE(savedTable()->emptyLabel()->text(), QString("No time table saved yet."));
    }

    void theRowsAreListed()
    {
        open();
        searchClass1();
        const RecordedRequest request = f.sent("GET", "timetable/manual").at(0);
        QCOMPARE(request.queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("sectionId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Maths [Ali Raza]", "English"}));
        QCOMPARE(input("P.No", 0)->text(), QString("1"));
        // A line without a number shows an empty field and not 0.
        QCOMPARE(input("P.No", 1)->text(), QString());
        // The sample times are placeholders and not values. A time left untouched is sent as empty
        // text, as the save cases show.
        QCOMPARE(input("From", 1)->lineEdit()->placeholderText(), QString("08:00 AM"));
        QCOMPARE(input("To", 1)->lineEdit()->placeholderText(), QString("08:40 AM"));
        // Only a saved period can be deleted.
        QCOMPARE(actionTips(table(), 0, 4), QStringList{"Delete"});
        // The line with id 0 is not saved yet, so it has nothing to delete and offers no action.
        QCOMPARE(actionTips(table(), 1, 4), QStringList{});
        QVERIFY(buttonOf(screen, "Save")->isVisible());
    }

    // Which typed period numbers make a row go out.
    void onlyWholePeriodNumbersFromOneAreSent_data()
    {
        // A line goes out only if its number, with blanks trimmed, is whole and at least 1. Any
        // other text leaves the line out without an error, as long as another line can be sent.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blanks around") << " 3 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        // The whole text has to be a number: "3a" is not read as 3.
        QTest::newRow("not a number") << "3a" << false;
        QTest::newRow("a fraction") << "2.5" << false;
    }
    void onlyWholePeriodNumbersFromOneAreSent()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        open();
        searchClass1();
        type("P.No", 1, typed);
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "timetable/manual").size(), 1);
        const Json rows = f.sent("PUT", "timetable/manual").at(0).json()["rows"];
        // Maths always goes out with its loaded number 1, so the save is sent in every row of the
        // data and only the count tells whether English went too: 2 or 1.
        QCOMPARE(int(rows.size()), sent ? 2 : 1);
        QCOMPARE(rows[0]["subjectId"], Json(30));
        if (sent)
            QCOMPARE(rows[1]["pno"], Json(3));
    }

    // The save goes for the class-section that was listed, with the subject name cut before
    // " [" and the times trimmed; then both lists come again, the rows for the same choice.
    void saveSendsTheListedClassSection()
    {
        open();
        searchClass1();
        type("P.No", 1, "2");
        type("From", 1, "  08:40 AM ");
        // The class is changed in the picker without a new search. The lines on the page still
        // belong to Class 1, so the save must go there, or they would be written to the wrong
        // class.
        choose(screen->picker()->classDrop(), "Class 4");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "timetable/manual").size(), 1);
        // "Maths [Ali Raza]" is sent as "Maths" and "  08:40 AM " as "08:40 AM". The id 0 is sent
        // too, and the "To" that was never typed goes as empty text.
        QCOMPARE(bodyText(f.sent("PUT", "timetable/manual").at(0)),
                 QString(R"({"campusId":1,"classId":1,"sectionId":1,"rows":[)"
                         R"({"id":5,"subjectId":30,"subjectName":"Maths","staffId":7,"pno":1,"timeFrom":"08:00 AM","timeTo":"08:40 AM"},)"
                         R"({"id":0,"subjectId":31,"subjectName":"English","staffId":8,"pno":2,"timeFrom":"08:40 AM","timeTo":""}]})"));
        QTRY_VERIFY(f.snacks.contains("success"));
        // Read again before the save, and after it.
        QTRY_COMPARE(f.sent("GET", "timetable/manual").size(), 3);
        // Once at opening and once after the save; the read before the save concerns only the
        // lines.
        QTRY_COMPARE(f.sent("GET", "timetable/saved").size(), 2);
        QCOMPARE(f.sent("GET", "timetable/manual").at(1).queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(f.sent("GET", "timetable/manual").at(2).queryValue("classId"), std::optional<QString>("1"));
    }

    // Another user moved Maths to period 3 after the lines were listed here; this user sets
    // English only: Maths goes back as the other user left it, and nothing is asked.
    void anotherUsersPeriodStays()
    {
        open();
        searchClass1();
        Json theirs = manualRows();
        theirs["items"][0]["pno"] = 3;
        theirs["items"][0]["timeFrom"] = "09:20 AM";
        // Queued after the search, so the read that comes before the save takes it. The page
        // itself still shows Maths at period 1.
        f.server->enqueueAdmin("GET", "timetable/manual", FakeReply::json(200, theirs));
        type("P.No", 1, "2");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "timetable/manual").size(), 1);
        // Maths goes out with the other user's period 3 and 09:20 AM although this page still had
        // 1 and 08:00 AM, because this user did not edit that line. English carries the typed 2.
        QCOMPARE(bodyText(f.sent("PUT", "timetable/manual").at(0)),
                 QString(R"({"campusId":1,"classId":1,"sectionId":1,"rows":[)"
                         R"({"id":5,"subjectId":30,"subjectName":"Maths","staffId":7,"pno":3,"timeFrom":"09:20 AM","timeTo":"08:40 AM"},)"
                         R"({"id":0,"subjectId":31,"subjectName":"English","staffId":8,"pno":2,"timeFrom":"","timeTo":""}]})"));
        // The two users changed different lines, so there is no conflict to ask about and no
        // dialog may be open.
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    void withoutAnyPeriodNumberNothingIsSent()
    {
        open();
        searchClass1();
        // Maths is the only line loaded with a number. Clearing it leaves no line that could be
        // sent, and the save is refused before any PUT.
        type("P.No", 0, "");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter the period number (P.No) of at least one subject."});
        f.settle();
        QVERIFY(f.sent("PUT", "timetable/manual").isEmpty());
    }

    void aFailedSaveKeepsWhatWasTyped()
    {
        // Takes the place of the successful reply from init(), so the save gets past the screen's
        // own checks and is refused by the server.
        f.server->onAdmin("PUT", "timetable/manual", FakeReply::json(422, Json{{"error", "Period 2 is taken."}}));
        open();
        searchClass1();
        type("P.No", 1, "2");
        type("To", 1, "09:20 AM");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Period 2 is taken."});
        QVERIFY(buttonOf(screen, "Save")->isEnabled());
        QCOMPARE(input("P.No", 1)->text(), QString("2"));
        QCOMPARE(input("To", 1)->text(), QString("09:20 AM"));
        // Read again before the save only.
        QCOMPARE(f.sent("GET", "timetable/manual").size(), 2);
    }

    // The rows of the search before leave at once; what failed stands in their place.
    void aFailedSearchSaysWhatFailedWithTryAgain()
    {
        open();
        searchClass1();
        // Queued after the first search has been answered, so the second search fails while there
        // are rows on the page to be taken away.
        f.server->enqueueAdmin("GET", "timetable/manual", FakeReply::json(500, Json{{"error", "Subjects are down."}}));
        pressSearch();
        LoadSign* sign = screen->sheet()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Subjects are down."));
        QVERIFY(!table()->isVisible());
        // "Try again" reads the same choice again.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        // The failing reply is used up, so the retry gets the standing reply and its two rows.
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 2);
    }

    void anEmptyAnswerHasNoSave()
    {
        f.server->onAdmin("GET", "timetable/manual", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        searchClass1();
        // searchClass1() gets through because an answer without rows still gives lines() a value;
        // the table then explains why it is empty.
        QCOMPARE(table()->emptyLabel()->text(), QString("No subject found for this class."));
        QVERIFY(table()->showsEmptyText());
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    void deleteAsksFirstThenLoadsBothLists()
    {
        f.server->onAdmin("DELETE", "timetable/5", FakeReply::empty(200));
        open();
        searchClass1();
        pressAction(table(), 0, 4, 0);
        ConfirmPrompt* prompt = nullptr;
        // The dialog may appear a little after the press, so the lookup is repeated until it finds
        // one. The extra brackets make the assigned pointer the value that is tested.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete the period of Maths [Ali Raza]?"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "timetable/5").size(), 1);
        QTRY_VERIFY(f.snacks.contains("Time Table record deleted successfully."));
        // The search and the reload after the delete. Unlike a save, a delete does not read the
        // lines first.
        QTRY_COMPARE(f.sent("GET", "timetable/manual").size(), 2);
        QTRY_COMPARE(f.sent("GET", "timetable/saved").size(), 2);
    }

    void theDesignerTakesThePagesPlace()
    {
        open();
        // Puts a second page on the stack. With only one there, replacing the page could not be
        // told from a stack that was never deeper.
        f.router->push("/timetable/manual");
        const int depth = int(f.router->stack().size());
        QTest::mouseClick(buttonOf(screen, "Auto Designer"), Qt::LeftButton);
        QTRY_COMPARE(f.router->location().toString(), QString("/timetable/auto"));
        QCOMPARE(int(f.router->stack().size()), 1);
        // Confirms the starting point: the size of 1 above means something only if the stack was
        // deeper before the press.
        QVERIFY(depth > 1);
    }

    // Below 640 the rows become cards; what was typed stays and is sent.
    void typedPeriodsSurviveANarrowWindow()
    {
        open();
        searchClass1();
        type("P.No", 1, "4");
        f.window->resize(500, 900);
        // Cards hold one field for each line, named after the column. While there are fewer than
        // two fields the answer is "-", so the wait goes on instead of reading past the end of the
        // list.
        const auto cardField = [this]() -> QString {
            const QList<AppTextField*> fields = table()->findChildren<AppTextField*>("P.No");
            return fields.size() > 1 ? fields.at(1)->text() : QString("-");
        };
        QTRY_COMPARE(cardField(), QString("4"));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "timetable/manual").size(), 1);
        // The number was typed in the wide table and sent from the cards, so both must work on the
        // same lines.
        QCOMPARE(f.sent("PUT", "timetable/manual").at(0).json()["rows"][1]["pno"], Json(4));
    }

    void aReplyAfterTheScreenClosedIsIgnored()
    {
        // The delay keeps the answer on its way while the window is closed. searchClass1() cannot
        // be used here, because it waits for that answer.
        f.server->onAdmin("GET", "timetable/manual", FakeReply::json(200, manualRows()).withDelay(200));
        open();
        choose(screen->picker()->classDrop(), "Class 1");
        choose(screen->picker()->sectionDrop(), "A");
        pressSearch();
        QTRY_COMPARE(f.sent("GET", "timetable/manual").size(), 1);
        f.window.reset();
        screen = nullptr;
        // 300 ms outlasts the 200 ms delay, so the answer arrives with the screen gone. There is
        // nothing to compare: the case passes if the late answer does no harm.
        f.settle(300);
    }

    void theDemoSchoolKeepsAPeriod()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new TimetableManualScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_VERIFY(screen->saved().has_value());
        // The demo school has its own saved periods, so the last check compares with this count
        // and not with a fixed number.
        const int savedBefore = savedTable()->rowCount();
        PickDropdown* cls = screen->picker()->classDrop();
        choose(cls, cls->comboBox()->itemText(0));
        PickDropdown* section = screen->picker()->sectionDrop();
        choose(section, section->comboBox()->itemText(0));
        pressSearch();
        QTRY_VERIFY(screen->lines().has_value() && !screen->lines()->empty());
        // The last line is used because it is not saved yet; the next check confirms its id of 0,
        // which the save has to turn into a real one.
        const int last = int(screen->lines()->size()) - 1;
        QCOMPARE(screen->lines()->at(std::size_t(last))->id, 0);
        QVERIFY(screen->lines()->at(std::size_t(last))->subjectName.contains(" ["));
        type("P.No", last, "9");
        type("From", last, "01:00 PM");
        pressSave();
        QTRY_COMPARE(f.sent("GET", "timetable/manual").size(), 2);
        // An id of 1 or more can come only from lines read after the save, so this waits for the
        // new rows before the number is compared.
        QTRY_VERIFY(screen->lines()->at(std::size_t(last))->id >= 1);
        QCOMPARE(screen->lines()->at(std::size_t(last))->pno, QString("9"));
        // Exactly one more period than before: the save added the typed line and did not list the
        // others twice.
        QTRY_COMPARE(savedTable()->rowCount(), savedBefore + 1);
    }
};

QTEST_MAIN(TimetableManualScreenTest)
#include "tst_timetable_manual_screen.moc"
