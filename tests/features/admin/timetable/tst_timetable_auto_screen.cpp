// The automatic designer as staff meet it: the configuration of a campus asked once and read
// as the server writes it (start times mended into range), the checks before anything is
// sent, the configuration's body, the proposal shown and sent back as it came, failures, and
// the demo school keeping a saved configuration.
#include "../fees/fee_setup_fixture.h"
#include "support/test_theme.h"

#include "features/admin/timetable/timetable_auto_screen.h"
#include "shared/admin_ui/fake_picker.h"
#include "support/table_keys.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/next_load.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::FakePicker;

namespace {

// Configuration reply shared by the cases: 45-minute periods, six a day and a 20-minute break at
// period 4. Only the start time is passed in, because its form is what the loading code has to
// mend.
Json autoConfig(const char* start)
{
    return Json{{"schoolStartTime", start}, {"durationOfPeriod", 45}, {"perDayPeriod", 6},
                {"otherPeriods", Json::array({Json{{"periodNo", 4}, {"description", "Break"}, {"duration", 20}}})}};
}

// One lesson and one break. The break carries no subjectId, staffId or staffName, so the cases can
// check that it is shown without a teacher and that its absent ids go back as null.
Json proposalRows()
{
    return Json{{"items", Json::array({Json{{"campusId", 1}, {"classId", 1}, {"sectionId", 1}, {"className", "Class 1"},
                                            {"sectionName", "A"}, {"subjectId", 30}, {"subjectName", "Maths"},
                                            {"staffId", 7}, {"staffName", "Ali Raza"}, {"period", 1},
                                            {"timeFrom", "08:00"}, {"timeTo", "08:45"}, {"isOther", false}},
                                       Json{{"campusId", 1}, {"classId", 1}, {"sectionId", 1}, {"className", "Class 1"},
                                            {"sectionName", "A"}, {"subjectName", "Break"}, {"period", 4},
                                            {"timeFrom", "10:15"}, {"timeTo", "10:35"}, {"isOther", true}}})}};
}

}  // namespace

// Each case opens a real screen against a fake server, works it by mouse and keyboard, and judges
// it by the requests recorded and the snacks shown. Replies set with onAdmin stand until they are
// set again; one set with enqueueAdmin is used once, ahead of the standing one.
class TimetableAutoScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Not deleted by the cases. cleanup() clears it after the fixture has stopped, so that no case
    // starts with the pointer of the one before.
    TimetableAutoScreen* screen = nullptr;
    // The fake that init() installs in place of the time picker. Cases read from it the time the
    // picker was opened with, and answer it themselves.
    std::shared_ptr<FakePicker> picker;

    // Waits until the first configuration is in the fields, not merely asked for: a recorded
    // request does not mean that its answer was applied. It needs a first answer with 45 minutes,
    // so the cases with a failing, slow or demo load open the screen themselves.
    void open()
    {
        screen = f.open(new TimetableAutoScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_COMPARE(f.sent("GET", "timetable/config").size(), 1);
        QTRY_COMPARE(screen->durationField()->text(), QString("45"));
    }
    // Looked up by object name at each call. findChild also returns hidden widgets, so a case can
    // take the table and check that it is not visible.
    GridTable* othersTable() { return screen->findChild<GridTable*>("otherPeriods"); }
    GridTable* proposalTable() { return screen->findChild<GridTable*>("proposal"); }
    // "Auto" from the keyboard.
    void toggleAuto()
    {
        screen->autoBox()->setFocus();
        // Space flips a check box. The box is checked after loading, so one call unchecks it and
        // makes the periods-a-day field ready for typing.
        QTest::keyClick(screen->autoBox(), Qt::Key_Space);
    }
    // Finds the column by its header, so the cases do not depend on the column order. The text
    // must match the header exactly, "Describtion" included, as indexOf gives -1 for any other.
    int otherColumn(const QString& column) { return int(othersTable()->headers().indexOf(column)); }
    // The field of a column in an other period's line, opened by Return on its cell.
    AppTextField* input(const QString& column, int line) { return testing::openField(othersTable(), line, otherColumn(column)); }
    // Types over the cell's text and puts it in with Return.
    void typeOther(const QString& column, int line, const QString& text)
    {
        // A failing QVERIFY returns from this helper only. The case is marked as failed, but by
        // default the lines after the call still run.
        QVERIFY(testing::typeIntoCell(othersTable(), line, otherColumn(column), text));
    }
    // The proposals asked for so far, in order. An empty list shows that the screen's own checks
    // held an Apply back.
    QList<RecordedRequest> previews() const { return f.sent("POST", "timetable/auto-preview"); }

private slots:
    // Runs once, before the first case. The case on the Auto box compares pixel positions, which
    // mean something only with the themed sizes.
    void initTestCase()
    {
        zorvane::testing::installTestTheme();  // controls take their real heights
    }
    // Runs before each case and again before each data row, so a count such as "one PUT" concerns
    // a single row.
    void init()
    {
        picker = FakePicker::install();
        f.start();
        // "7:5" is deliberately not in two-digit form: the screen has to read it as 07:05 and send
        // it back as "07:05".
        f.server->onAdmin("GET", "timetable/config", FakeReply::json(200, autoConfig("7:5")));
        f.server->onAdmin("PUT", "timetable/config", FakeReply::empty(200));
        f.server->onAdmin("POST", "timetable/auto-preview", FakeReply::json(200, proposalRows()));
        f.server->onAdmin("POST", "timetable/auto-save", FakeReply::json(200, Json{{"message", "Saved."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        // Takes the fake out before the case gives up its own pointer, so that the next case
        // starts from a fresh one.
        DateTimePicker::install(nullptr);
        picker.reset();
    }

    // The Auto box stands level with the input boxes of its row, not at their top edge.
    void theAutoBoxIsLevelWithTheFields()
    {
        open();
        QWidget* duration = screen->durationField()->lineEdit();
        QCheckBox* box = screen->autoBox();
        // The two widgets may have different parents, so their centres are mapped to the screen
        // widget before the heights are compared.
        const auto middle = [this](QWidget* w) { return w->mapTo(screen, w->rect().center()).y(); };
        // One pixel is allowed because QRect::center() rounds to whole pixels: a box 20 high has
        // its centre at 9, one 21 high at 10. The wait gives the layout time to settle.
        QTRY_VERIFY(qAbs(middle(box) - middle(duration)) <= 1);
        // Being level proves little if the box has moved elsewhere, so it must also begin to the
        // right of the duration's box.
        QVERIFY(box->mapTo(screen, QPoint(0, 0)).x() > duration->mapTo(screen, QPoint(0, 0)).x());
        // The start time's box stays level with the duration's.
        QWidget* start = screen->findChild<TimeBox*>()->box();
        QCOMPARE(start->mapTo(screen, QPoint(0, 0)).y(), duration->mapTo(screen, QPoint(0, 0)).y());
    }

    // Hour and minute are mended separately: a bad hour becomes 8 and a bad or missing minute
    // becomes 0, while the good part is kept. So "x:30" gives 08:30, "10:60" gives 10:00, and
    // "25:70" loses both and gives 08:00.
    void startTimesReadAsTheServerWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("one digit each") << "7:5" << QTime(7, 5);
        QTest::newRow("hour only") << "9" << QTime(9, 0);
        QTest::newRow("hour not a number") << "x:30" << QTime(8, 30);
        QTest::newRow("both out of range") << "25:70" << QTime(8, 0);
        QTest::newRow("minute out of range") << "10:60" << QTime(10, 0);
        QTest::newRow("negative hour") << "-1:15" << QTime(8, 15);
        QTest::newRow("missing") << "" << QTime(8, 0);
        // The third part is dropped, not refused: "13:05:00" reads as 13:05.
        QTest::newRow("with seconds") << "13:05:00" << QTime(13, 5);
    }
    void startTimesReadAsTheServerWritesThem()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        // Called on the class itself, so these rows need no open screen and no reply from the
        // server.
        QCOMPARE(TimetableAutoScreen::startTimeOf(text), time);
    }

    // The loaded configuration fills the fields and goes back as the server keeps it; "Auto"
    // is never sent and the periods a day always are.
    void theLoadedConfigurationGoesBackAsLoaded()
    {
        open();
        QCOMPARE(screen->startBox()->value(), QTime(7, 5));
        QCOMPARE(screen->startBox()->box()->accessibleName(), QString("First Period Start, required"));
        QCOMPARE(screen->perDayField()->text(), QString("6"));
        QVERIFY(screen->autoBox()->isChecked());
        // With "Auto" checked the field cannot be edited, yet its 6 is still expected in the body
        // below.
        QVERIFY(!screen->perDayField()->isEnabled());
        QCOMPARE(othersTable()->rowCount(), 1);
        // This opens the cell's field and types nothing. The body compared below still has
        // "Break", so merely opening a cell must not change the line.
        QCOMPARE(input("Describtion", 0)->text(), QString("Break"));
        press(screen, "Save Configuration");
        QTRY_COMPARE(f.sent("PUT", "timetable/config").size(), 1);
        // The whole body is compared as text, so a key too many fails as surely as a wrong value.
        QCOMPARE(bodyText(f.sent("PUT", "timetable/config").at(0)),
                 QString(R"({"campusId":1,"schoolStartTime":"07:05","durationOfPeriod":45,"perDayPeriod":6,)"
                         R"("otherPeriods":[{"periodNo":4,"description":"Break","duration":20}]})"));
        // QStringList::contains looks for a whole entry, not a part of one, so the snack recorded
        // for this save is just the word "success".
        QTRY_VERIFY(f.snacks.contains("success"));
        toggleAuto();
        QVERIFY(screen->perDayField()->isEnabled());
    }

    void aPickedStartTimeIsSent()
    {
        open();
        QTest::mouseClick(screen->startBox()->box(), Qt::LeftButton);
        QCOMPARE(picker->initialTime, QTime(7, 5));
        // An invalid QTime is the answer of a picker that gave no time. The start must stay at
        // 07:05 and not become empty or midnight.
        picker->answerTime(QTime());
        QCOMPARE(screen->startBox()->value(), QTime(7, 5));
        // The first picker has had its answer, so the box is clicked again before the second one
        // can be given.
        QTest::mouseClick(screen->startBox()->box(), Qt::LeftButton);
        picker->answerTime(QTime(13, 0));
        press(screen, "Apply");
        QTRY_COMPARE(previews().size(), 1);
        // The time goes out in 24-hour form. It was never saved, so this also shows that Apply
        // works from the fields as they stand on the page.
        QCOMPARE(previews().at(0).json()["schoolStartTime"], Json("13:00"));
    }

    // The rule is a whole number from 1 to 240, both ends included, with blanks around it ignored.
    // The rows stand on each side of both limits: 0 and 1, 240 and 241.
    void thePeriodDurationIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("above 240") << "241" << false;
        QTest::newRow("empty") << "" << false;
        // 40.5 lies inside the range, so it can be refused only for not being whole.
        QTest::newRow("a fraction") << "40.5" << false;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("240 with blanks") << " 240 " << true;
    }
    void thePeriodDurationIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        open();
        type(screen->durationField(), typed);
        press(screen, "Apply");
        if (accepted) {
            QTRY_COMPARE(previews().size(), 1);
            // For " 240 " the expected value is the number 240: trimmed, and sent as a JSON number
            // rather than as text.
            QCOMPARE(previews().at(0).json()["durationOfPeriod"], Json(typed.trimmed().toInt()));
        } else {
            QTRY_COMPARE(f.snacks, QStringList{"error: Period duration must be between 1 and 240 minutes."});
            // An empty list seen straight after the message would prove little, as a request might
            // still be on its way. Settling first gives it time to be recorded.
            f.settle();
            QVERIFY(previews().isEmpty());
        }
    }

    // Empty or not whole goes as 0; text that is no number is refused under the field.
    void thePeriodsADayAreAlwaysSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sent");  // -1: refused
        QTest::newRow("blanks around") << " 7 " << 7;
        // Unlike the period's duration, an empty count is no error here: the key is sent with 0.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("a fraction") << "2.5" << 0;
        QTest::newRow("not a number") << "seven" << -1;
    }
    void thePeriodsADayAreAlwaysSent()
    {
        QFETCH(QString, typed);
        QFETCH(int, sent);
        open();
        // The field is disabled while "Auto" is checked, so the box has to be unchecked before
        // anything can be typed.
        toggleAuto();
        type(screen->perDayField(), typed);
        press(screen, "Apply");
        if (sent >= 0) {
            QTRY_COMPARE(previews().size(), 1);
            QCOMPARE(previews().at(0).json()["perDayPeriod"], Json(sent));
            QVERIFY(!previews().at(0).json().contains("Auto"));
        } else {
            // This refusal stands under the field and not in a snack, so the wait is on the
            // field's own error text.
            QTRY_COMPARE(screen->perDayField()->errorText(), std::optional<QString>("Enter a number"));
            f.settle();
            QVERIFY(previews().isEmpty());
        }
    }

    void otherPeriodsAreChecked_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("accepted");
        // Period and duration need only be whole numbers, with no range: 0 and -5 both pass. The
        // blanks around the description are cut, so " Assembly " is sent as "Assembly".
        QTest::newRow("zero and negative") << "0" << " Assembly " << "-5" << true;
        // Two blanks leave nothing once trimmed, so this counts as a missing description.
        QTest::newRow("empty description") << "1" << "  " << "15" << false;
        QTest::newRow("period not whole") << "1.5" << "Assembly" << "15" << false;
        QTest::newRow("duration empty") << "1" << "Assembly" << "" << false;
    }
    void otherPeriodsAreChecked()
    {
        QFETCH(QString, period);
        QFETCH(QString, description);
        QFETCH(QString, duration);
        QFETCH(bool, accepted);
        open();
        // QApplication::focusWidget() gives null while no window of the application is active, so
        // the focus check further down needs this first.
        QApplication::setActiveWindow(screen->window());
        press(screen, "Add");
        QTRY_COMPARE(othersTable()->rowCount(), 2);
        // Said, so that the press is not met by silence, and the keyboard is on the new line.
        QTRY_COMPARE(f.snacks, QStringList{"Row 2 added."});
        QTableView* others = testing::wideViewOf(othersTable());
        QTRY_COMPARE(QApplication::focusWidget(), others);
        QCOMPARE(others->currentIndex(), testing::cellIndex(othersTable(), 1, otherColumn("Period")));
        typeOther("Period", 1, period);
        typeOther("Describtion", 1, description);
        typeOther("Duration", 1, duration);
        press(screen, "Save Configuration");
        if (accepted) {
            QTRY_COMPARE(f.sent("PUT", "timetable/config").size(), 1);
            // Index 1 is the added line; the loaded break still goes out before it at index 0.
            QCOMPARE(QString::fromStdString(f.sent("PUT", "timetable/config").at(0).json()["otherPeriods"][1].dump()),
                     QString(R"({"periodNo":0,"description":"Assembly","duration":-5})"));
        } else {
            // The snack of the Add press is still in the list, so both are expected, in the order
            // they came.
            QTRY_COMPARE(f.snacks, (QStringList{"Row 2 added.", "error: Fill the period, description and duration of every other period."}));
            f.settle();
            QVERIFY(f.sent("PUT", "timetable/config").isEmpty());
        }
    }

    void removeTakesOutThatLine()
    {
        open();
        press(screen, "Add");
        press(screen, "Add");
        QTRY_COMPARE(othersTable()->rowCount(), 3);
        typeOther("Describtion", 1, "Second");
        typeOther("Describtion", 2, "Third");
        // The middle one of Break, Second and Third is removed. Had the last line gone instead,
        // the count would still be 2, so the descriptions below are what tell the two apart.
        pressAction(othersTable(), 1, 3, 0);
        QTRY_COMPARE(othersTable()->rowCount(), 2);
        QCOMPARE(screen->others().at(0)->description, QString("Break"));
        QCOMPARE(screen->others().at(1)->description, QString("Third"));
    }

    // The proposal as shown and as sent back: the nine keys as they came, absent ones null.
    void theProposalGoesBackAsItCame()
    {
        open();
        QVERIFY(!proposalTable()->isVisible());
        press(screen, "Apply");
        // An empty optional means that no proposal has come yet. A proposal without rows also has
        // a value, as the case with the empty proposal shows.
        QTRY_VERIFY(screen->proposal().has_value());
        QVERIFY(proposalTable()->isVisible());
        QCOMPARE(columnTexts(proposalTable(), 3), (QStringList{"08:00 TO 08:45", "10:15 TO 10:35"}));
        // The teacher is added in brackets only where the row has one, so the break shows its name
        // alone.
        QCOMPARE(columnTexts(proposalTable(), 4), (QStringList{"Maths [Ali Raza]", "Break"}));
        // Apply only asks for a proposal; the configuration on the server must not be written by
        // it.
        QVERIFY(f.sent("PUT", "timetable/config").isEmpty());
        press(screen, "Save");
        QTRY_COMPARE(f.sent("POST", "timetable/auto-save").size(), 1);
        // className, sectionName, staffName and isOther came with the rows but are not sent back.
        // The break has both ids as null instead of leaving the keys out.
        QCOMPARE(bodyText(f.sent("POST", "timetable/auto-save").at(0)),
                 QString(R"({"rows":[{"campusId":1,"classId":1,"sectionId":1,"subjectId":30,"staffId":7,"period":1,)"
                         R"("subjectName":"Maths","timeFrom":"08:00","timeTo":"08:45"},)"
                         R"({"campusId":1,"classId":1,"sectionId":1,"subjectId":null,"staffId":null,"period":4,)"
                         R"("subjectName":"Break","timeFrom":"10:15","timeTo":"10:35"}]})"));
        QTRY_VERIFY(f.snacks.contains("success"));
        QVERIFY(proposalTable()->isVisible());
    }

    void anEmptyProposalHasNoSave()
    {
        // Set before the screen opens, this takes the place of the standing reply from init() for
        // the whole case.
        f.server->onAdmin("POST", "timetable/auto-preview", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        press(screen, "Apply");
        QTRY_VERIFY(screen->proposal().has_value());
        QVERIFY(proposalTable()->showsEmptyText());
        QCOMPARE(proposalTable()->emptyLabel()->text(),
                 QString("No teaching subjects are assigned yet (Time Table > Teaching Subject)."));
        // The list has a value but no rows, so there is nothing to save and the button stays
        // hidden.
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    void aFailedApplyKeepsTheEarlierProposal()
    {
        open();
        press(screen, "Apply");
        QTRY_VERIFY(screen->proposal().has_value());
        // Queued only after the first proposal has arrived; queued sooner, the first Apply would
        // have taken it.
        f.server->enqueueAdmin("POST", "timetable/auto-preview", FakeReply::json(500, Json{{"error", "No teachers."}}));
        press(screen, "Apply");
        QTRY_COMPARE(f.snacks, QStringList{"error: No teachers."});
        QVERIFY(proposalTable()->isVisible());
        QCOMPARE(proposalTable()->rowCount(), 2);
        // A failure must not leave the button disabled, or the user could not ask again.
        QVERIFY(buttonOf(screen, "Apply")->isEnabled());
    }

    // The first Apply fails: what failed shows in the proposal's place, and "Try again" asks
    // for a proposal again.
    void aFailedFirstApplyOffersTryAgain()
    {
        open();
        f.server->enqueueAdmin("POST", "timetable/auto-preview", FakeReply::json(500, Json{{"error", "No teachers."}}));
        press(screen, "Apply");
        LoadSign* sign = screen->proposalEditor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No teachers."));
        QVERIFY(!proposalTable()->isVisible());
        // The failing reply was used up by the first Apply, so this second request gets the
        // standing reply with two rows.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(proposalTable()->isVisible());
        QCOMPARE(previews().size(), 2);
        QCOMPARE(proposalTable()->rowCount(), 2);
    }

    // Another campus's configuration replaces the fields and drops the proposal; coming back
    // asks again.
    void eachCampusChosenIsAskedOnce()
    {
        open();
        press(screen, "Apply");
        QTRY_VERIFY(screen->proposal().has_value());
        // This answer has a start time and nothing else. An empty duration and no other periods
        // can then come only from clearing the first campus's values, not from the reply.
        f.server->onAdmin("GET", "timetable/config", FakeReply::json(200, Json{{"schoolStartTime", "09:30"}}));
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(f.sent("GET", "timetable/config").size(), 2);
        QCOMPARE(f.sent("GET", "timetable/config").at(1).queryValue("campusId"), std::optional<QString>("2"));
        QTRY_VERIFY(!screen->proposal().has_value());
        QVERIFY(!proposalTable()->isVisible());
        QTRY_COMPARE(screen->startBox()->value(), QTime(9, 30));
        QCOMPARE(screen->durationField()->text(), QString());
        QCOMPARE(othersTable()->rowCount(), 0);
        QCOMPARE(othersTable()->emptyLabel()->text(), QString("No other period."));
        // The campus already shown is chosen again. The count must stay at 2 after settling, or a
        // needless load could replace what the user has typed.
        choose(screen->picker()->campusDrop(), "City");
        f.settle();
        QCOMPARE(f.sent("GET", "timetable/config").size(), 2);
        // A third request: the configuration read earlier for this campus is not used again.
        choose(screen->picker()->campusDrop(), "Main");
        QTRY_COMPARE(f.sent("GET", "timetable/config").size(), 3);
    }

    // A failed load says what failed with "Try again" in the fields' place, so that nothing
    // the school did not give can be saved over its configuration; choosing the same campus
    // does not ask again, "Try again" does.
    void aFailedLoadOffersTryAgain()
    {
        // Queued before the screen exists, because the screen asks for the configuration as soon
        // as it opens.
        f.server->enqueueAdmin("GET", "timetable/config", FakeReply::json(500, Json{{"error", "Config is down."}}));
        screen = f.open(new TimetableAutoScreen);
        LoadSign* sign = screen->configEditor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Config is down."));
        QVERIFY(!screen->durationField()->isVisible());
        QVERIFY(!othersTable()->isVisible());
        QVERIFY(!buttonOf(screen, "Save Configuration")->isEnabled());
        // Apply is pressed while no configuration is loaded, and must send nothing; the empty list
        // of previews below checks it.
        press(screen, "Apply");
        choose(screen->picker()->campusDrop(), "Main");
        f.settle();
        QCOMPARE(f.sent("GET", "timetable/config").size(), 1);
        QVERIFY(previews().isEmpty());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->durationField()->text(), QString("45"));
        QVERIFY(screen->durationField()->isVisible());
        QVERIFY(buttonOf(screen, "Save Configuration")->isEnabled());
        // One request failed and one came from "Try again". The campus chosen in between added
        // none.
        QCOMPARE(f.sent("GET", "timetable/config").size(), 2);
    }

    // Two users on one campus: another saves the period length while this user adds a break;
    // both go, and leaving with the typed break asks first.
    void anotherUsersChangeIsKept()
    {
        open();
        press(screen, "Add");
        QTRY_COMPARE(othersTable()->rowCount(), 2);
        typeOther("Period", 1, "2");
        typeOther("Describtion", 1, "Assembly");
        typeOther("Duration", 1, "10");
        // The typed line counts as an unsaved edit until the save has gone through; the last line
        // of the case checks that it no longer does.
        QVERIFY(UnsavedEdits::in(screen));
        Json theirs = autoConfig("7:5");
        theirs["durationOfPeriod"] = 50;
        // Changed after the screen has loaded, so the page still shows 45 while the server says
        // 50. The save can learn of the 50 only by reading the configuration again before its PUT.
        f.server->onAdmin("GET", "timetable/config", FakeReply::json(200, theirs));
        press(screen, "Save Configuration");
        QTRY_COMPARE(f.sent("PUT", "timetable/config").size(), 1);
        const Json sent = f.sent("PUT", "timetable/config").at(0).json();
        // This user never touched the duration, so the other user's 50 goes out and not the 45 on
        // the page. The added line is kept beside the loaded break, which makes two.
        QCOMPARE(sent["durationOfPeriod"], Json(50));
        QCOMPARE(sent["otherPeriods"].size(), std::size_t(2));
        QTRY_VERIFY(f.snacks.contains("success"));
        // Read again after the save: the page shows what the school holds.
        QTRY_COMPARE(screen->durationField()->text(), QString("50"));
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // Only the latest campus's answer is applied.
    void aSlowAnswerForAnEarlierCampusIsDropped()
    {
        // The first campus answers 300 ms late with 06:00, a time different from the second
        // campus's 09:30, so the start box shows whose answer was applied.
        f.server->enqueueAdmin("GET", "timetable/config", FakeReply::json(200, autoConfig("06:00")).withDelay(300));
        screen = f.open(new TimetableAutoScreen);
        QTRY_VERIFY(screen->picker());
        // The first request must have taken the slow reply before the campus changes, or the
        // second request would get it instead.
        QTRY_COMPARE(f.sent("GET", "timetable/config").size(), 1);
        f.server->onAdmin("GET", "timetable/config", FakeReply::json(200, Json{{"schoolStartTime", "09:30"}}));
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->startBox()->value(), QTime(9, 30));
        // 400 ms is longer than the 300 ms delay, so the late answer has had time to come in and
        // do harm before the value is checked again.
        f.settle(400);
        QCOMPARE(screen->startBox()->value(), QTime(9, 30));
    }

    void theDemoSchoolKeepsTheConfiguration()
    {
        // init() has already started the fake server, so that is stopped before the demo school
        // takes its place.
        f.stop();
        f.startDemo();
        screen = f.open(new TimetableAutoScreen);
        QTRY_VERIFY(screen->durationField()->isVisible());
        QCOMPARE(screen->durationField()->text(), QString("40"));
        type(screen->durationField(), "35");
        // Made before the press so that it cannot miss the load that follows the save. Apply waits
        // for that load to end.
        testing::NextLoad reload(screen);  // the configuration's, the first of the page
        press(screen, "Save Configuration");
        QTRY_VERIFY2(f.snacks.contains("success"), qPrintable(f.snacks.join(" | ")));
        QTRY_VERIFY(reload.ended());
        press(screen, "Apply");
        QTRY_VERIFY(screen->proposal().has_value() && !screen->proposal()->empty());
        // The first period starts at 08:00 and lasts the 35 minutes just saved. With the earlier
        // 40 it would end at 08:40.
        QCOMPARE(columnTexts(proposalTable(), 3).at(0), QString("08:00 TO 08:35"));
        // Closing the window discards the screen and its fields, so the 35 read by the new screen
        // must come from the demo school.
        f.window.reset();
        screen = f.open(new TimetableAutoScreen);
        QTRY_COMPARE(screen->durationField()->text(), QString("35"));
    }
};

// Supplies main() with an application object and runs the private slots as cases. The class is
// declared in a .cpp file, so the .moc file has to be included after it.
QTEST_MAIN(TimetableAutoScreenTest)
#include "tst_timetable_auto_screen.moc"
