// The date sheet as staff meet it: the exam and month preselected by the link, nothing asked
// before "Load", the section sent as -1 without one and for all sections, the lines as shown,
// the first unreadable total stopping the save, the body of a save for the loaded choice, an
// empty answer, deleting, and the demo school keeping a saved sheet.
#include "../fees/fee_setup_fixture.h"
#include "support/next_load.h"
#include "support/table_keys.h"
#include "shared/admin_ui/fake_picker.h"

#include "features/admin/exams/date_sheet_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

Json sheetRows()
{
    return Json{{"items", Json::array({Json{{"id", 5}, {"subjectId", 30}, {"subject", "Maths"}, {"date", "2025-03-10"},
                                            {"timeFrom", "09:00 AM"}, {"toTime", "11:00 AM"}, {"totalMarks", 100}},
                                       Json{{"id", 0}, {"subjectId", 31}, {"subject", "English"}, {"date", "later"},
                                            {"totalMarks", 75.5}}})}};
}

using Opt = std::optional<qint64>;

}  // namespace

class DateSheetScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    DateSheetScreen* screen = nullptr;

    void open(Opt exam = std::nullopt, Opt held = std::nullopt)
    {
        screen = f.open(new DateSheetScreen(exam, held));
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->picker()->exams().empty());
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressLoad() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    void chooseExamAndMonth()
    {
        choose(screen->picker()->examDrop(), "Mid Term");
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), "March 2025");
    }
    void loadLines(const QString& section)
    {
        choose(screen->picker()->classDrop(), "Class 1");
        if (!section.isEmpty())
            choose(screen->picker()->sectionDrop(), section);
        chooseExamAndMonth();
        pressLoad();
        QTRY_VERIFY(screen->lines().has_value());
        f.forgetFound();
    }
    int column(const QString& label) { return int(table()->headers().indexOf(label)); }
    // The field of a column in a line, opened by Return on its cell.
    AppTextField* input(const QString& label, int line) { return testing::openField(table(), line, column(label)); }
    // Types over a line's text in its cell and puts it in with Return.
    void typeIn(const QString& label, int line, const QString& text)
    {
        QVERIFY(testing::typeIntoCell(table(), line, column(label), text));
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March 2025"}}})}}));
        f.server->onAdmin("GET", "exams/datesheet", FakeReply::json(200, sheetRows()));
        f.server->onAdmin("PUT", "exams/datesheet", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        DateTimePicker::install(nullptr);
    }

    void theLinkPreselects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Opt>("exam");
        QTest::addColumn<Opt>("held");
        QTest::newRow("both") << "/exams/datesheet?held=70&exam=7" << Opt(7) << Opt(70);
        QTest::newRow("not a number") << "/exams/datesheet?held=x&exam=7" << Opt(7) << Opt();
        QTest::newRow("a value with &") << "/exams/datesheet?held=5%26x%3D1&exam=" << Opt() << Opt();
        QTest::newRow("no query") << "/exams/datesheet" << Opt() << Opt();
    }
    void theLinkPreselects()
    {
        QFETCH(QString, location);
        QFETCH(Opt, exam);
        QFETCH(Opt, held);
        const std::optional<RouteMatch> match = f.router->match(Location::parse(location));
        QVERIFY(match);
        auto* made = qobject_cast<DateSheetScreen*>(match->screen.make());
        QVERIFY(made);
        screen = f.open(made);
        QCOMPARE(screen->criteria().examId, exam);
        QCOMPARE(screen->criteria().examHeldId, held);
        QTRY_VERIFY(screen->picker() && !screen->picker()->exams().empty());
        if (held) {
            // The held months arrive and the preselected one stays chosen and shown.
            QTRY_VERIFY(!screen->picker()->months().empty());
            QCOMPARE(screen->criteria().examHeldId, held);
            QCOMPARE(screen->picker()->monthDrop()->shownValue(), held);
        }
        f.settle();
        QVERIFY(f.sent("GET", "exams/datesheet").isEmpty());
    }

    void loadWithoutAClassSendsNothing()
    {
        open();
        chooseExamAndMonth();
        pressLoad();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, exam and month."});
        f.settle();
        QVERIFY(f.sent("GET", "exams/datesheet").isEmpty());
        QCOMPARE(screen->sheet()->prompt()->text(), QString("Choose the criteria and press Load."));
        QVERIFY(screen->sheet()->prompt()->isVisible());
    }

    void theSectionGoesAsMinusOneWithoutOne_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("warning");
        QTest::newRow("no section") << "" << "-1" << false;
        QTest::newRow("all sections") << "All Sections" << "-1" << true;
        QTest::newRow("one section") << "A" << "1" << false;
    }
    void theSectionGoesAsMinusOneWithoutOne()
    {
        QFETCH(QString, section);
        QFETCH(QString, sent);
        QFETCH(bool, warning);
        open();
        loadLines(section);
        QCOMPARE(screen->findChild<QLabel*>("allSectionsWarning")->isVisible(), warning);
        const RecordedRequest request = f.sent("GET", "exams/datesheet").at(0);
        QCOMPARE(request.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(request.queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("sectionId"), std::optional<QString>(sent));
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "exams/datesheet").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "exams/datesheet").at(0)).startsWith(
            QString(R"({"examHeldId":70,"classId":1,"sectionId":%1,"campusId":1,"entries":)").arg(sent)));
    }

    // The lines as shown; the first unreadable total stops the save; a good save sends every
    // line without its id for the choice of the load, then loads again.
    void saveSendsEveryLineForTheLoadedChoice()
    {
        open();
        loadLines("");
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Maths", "English"}));
        QCOMPARE(actionTips(table(), 0, 5), QStringList{"Delete"});
        QCOMPARE(actionTips(table(), 1, 5), QStringList{});
        QCOMPARE(input("T. Marks", 0)->text(), QString("100"));
        QCOMPARE(input("T. Marks", 1)->text(), QString("75.5"));
        QCOMPARE(screen->lines()->at(1)->date, QDate::currentDate());

        typeIn("T. Marks", 0, "x");
        typeIn("T. Marks", 1, "");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter the total marks of Maths."});
        f.settle();
        QVERIFY(f.sent("PUT", "exams/datesheet").isEmpty());

        typeIn("T. Marks", 0, " 100 ");
        typeIn("T. Marks", 1, "50");
        typeIn("From", 1, "  10:00 AM ");
        // The criteria change after the load; the save still goes for the loaded choice.
        choose(screen->picker()->classDrop(), "Class 4");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "exams/datesheet").size(), 1);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(bodyText(f.sent("PUT", "exams/datesheet").at(0)),
                 QString(R"({"examHeldId":70,"classId":1,"sectionId":-1,"campusId":1,"entries":[)"
                         R"({"subjectId":30,"date":"2025-03-10","timeFrom":"09:00 AM","toTime":"11:00 AM","totalMarks":100.0},)"
                         R"({"subjectId":31,"date":"%1","timeFrom":"10:00 AM","toTime":"","totalMarks":50.0}]})")
                     .arg(today));
        QTRY_VERIFY(f.snacks.contains("Datesheet records saved successfully."));
        // Read again for the loaded choice, before the save and after it.
        QTRY_COMPARE(f.sent("GET", "exams/datesheet").size(), 3);
        QCOMPARE(f.sent("GET", "exams/datesheet").at(1).queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(f.sent("GET", "exams/datesheet").at(2).queryValue("classId"), std::optional<QString>("1"));
    }

    // Another user moved the Maths paper after the lines were loaded here; this user changes
    // English only: the Maths paper goes back as the other user left it, and nothing is asked.
    void anotherUsersPaperStays()
    {
        open();
        loadLines("");
        Json theirs = sheetRows();
        theirs["items"][0]["date"] = "2025-03-12";
        theirs["items"][0]["timeFrom"] = "10:00 AM";
        f.server->enqueueAdmin("GET", "exams/datesheet", FakeReply::json(200, theirs));
        typeIn("To", 1, "12:00 PM");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "exams/datesheet").size(), 1);
        const Json entries = f.sent("PUT", "exams/datesheet").at(0).json()["entries"];
        QCOMPARE(entries[0]["date"], Json("2025-03-12"));
        QCOMPARE(entries[0]["timeFrom"], Json("10:00 AM"));
        QCOMPARE(entries[1]["toTime"], Json("12:00 PM"));
        QCOMPARE(entries.size(), std::size_t(2));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    // A day keeps the day the server wrote, whatever offset follows it: the sheet shows it and
    // a save without any edit sends it back unchanged.
    void aLoadAndASaveKeepTheDayWritten_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("+05:00") << "2025-03-10T00:00:00+05:00";
        QTest::newRow("-08:00, late evening") << "2025-03-10T23:00:00-08:00";
        QTest::newRow("Z") << "2025-03-10T00:00:00Z";
        QTest::newRow("no zone") << "2025-03-10T00:00:00";
    }
    void aLoadAndASaveKeepTheDayWritten()
    {
        QFETCH(QString, stored);
        f.server->onAdmin("GET", "exams/datesheet",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"subjectId", 30},
                                                                                 {"subject", "Maths"},
                                                                                 {"date", stored.toStdString()},
                                                                                 {"timeFrom", "09:00 AM"},
                                                                                 {"toTime", "11:00 AM"},
                                                                                 {"totalMarks", 100}}})}}));
        open();
        loadLines("");
        QCOMPARE(testing::cellReading(table(), 0, column("Date")), QString("10/03/2025"));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "exams/datesheet").size(), 1);
        QVERIFY2(bodyText(f.sent("PUT", "exams/datesheet").at(0)).contains(R"("date":"2025-03-10")"),
                 qPrintable(bodyText(f.sent("PUT", "exams/datesheet").at(0))));
    }

    // Typing and the phone's cards keep what was typed: the card's field shows it.
    void typedValuesSurviveARebuild()
    {
        open();
        loadLines("");
        typeIn("To", 1, "12:00 PM");
        f.window->resize(500, 900);
        const auto cardField = [this]() -> QString {
            const QList<AppTextField*> fields = table()->findChildren<AppTextField*>("To");
            return fields.size() > 1 ? fields.at(1)->text() : QString("-");
        };
        QTRY_COMPARE(cardField(), QString("12:00 PM"));
        QCOMPARE(screen->lines()->at(1)->toTime, QString("12:00 PM"));
    }

    // Return on a line's day opens the date picker at that day; the day picked shows in the
    // cell and goes out with the save, the other line's day as it was.
    void aDayIsPickedByKeysAndSaved()
    {
        const auto picker = testing::FakePicker::install();
        open();
        loadLines("");
        QTableView* view = testing::wideViewOf(table());
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(testing::cellIndex(table(), 0, column("Date")));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(picker->dateOpened, 1);
        QCOMPARE(picker->initial, QDate(2025, 3, 10));
        picker->answerDate(QDate(2025, 3, 14));
        QCOMPARE(testing::cellReading(table(), 0, column("Date")), QString("14/03/2025"));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "exams/datesheet").size(), 1);
        const Json entries = f.sent("PUT", "exams/datesheet").at(0).json()["entries"];
        QCOMPARE(entries[0]["date"], Json("2025-03-14"));
        QCOMPARE(entries[1]["date"], Json(QDate::currentDate().toString(Qt::ISODate).toStdString()));
    }

    void anEmptyAnswerHidesSave()
    {
        f.server->onAdmin("GET", "exams/datesheet", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        loadLines("");
        QCOMPARE(table()->emptyLabel()->text(), QString("No subject found for this class."));
        QVERIFY(table()->showsEmptyText());
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    // The lines of the load before leave at once; what failed stands in their place.
    void aFailedLoadSaysWhatFailedWithTryAgain()
    {
        open();
        loadLines("");
        f.server->enqueueAdmin("GET", "exams/datesheet", FakeReply::json(500, Json{{"error", "Sheets are down."}}));
        pressLoad();
        LoadSign* sign = screen->sheet()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Sheets are down."));
        QVERIFY(!table()->isVisible());
        // "Try again" reads the same choice again.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 2);
    }

    void deleteAsksFirst()
    {
        f.server->onAdmin("DELETE", "exams/datesheet/5", FakeReply::empty(200));
        open();
        loadLines("");
        pressAction(table(), 0, 5, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you Sure to delete?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete the date of Maths?"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Yes"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "exams/datesheet/5").size(), 1);
        QTRY_COMPARE(f.sent("GET", "exams/datesheet").size(), 2);
        QTRY_VERIFY(f.snacks.contains("Date deleted successfully."));
    }

    void theDemoSchoolKeepsASavedSheet()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new DateSheetScreen(std::nullopt, std::nullopt));
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->picker()->exams().empty());
        PickDropdown* cls = screen->picker()->classDrop();
        choose(cls, cls->comboBox()->itemText(0));
        choose(screen->picker()->examDrop(), "Mid Term");
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), screen->picker()->monthDrop()->comboBox()->itemText(0));
        pressLoad();
        QTRY_VERIFY(screen->lines().has_value() && !screen->lines()->empty());
        typeIn("To", 0, "01:30 PM");
        testing::NextLoad reload(screen->sheet()->editor());
        pressSave();
        // Read again before the save and after it: the lines as the school now has them.
        QTRY_COMPARE(f.sent("GET", "exams/datesheet").size(), 3);
        QTRY_VERIFY(reload.ended());
        QCOMPARE(screen->lines()->at(0)->toTime, QString("01:30 PM"));
    }
};

QTEST_MAIN(DateSheetScreenTest)
#include "tst_date_sheet_screen.moc"
