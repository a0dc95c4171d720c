// The class-teacher and teaching-subject screens as staff meet them: what each search needs,
// the rows as listed, the staff picker (its preselection, "Close", a failed staff list), the
// assignment for the listed choice and the list loaded again, and the demo school keeping an
// assignment.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/timetable/teacher_screens.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The second section has a null staffId and no "teacher" key at all, so its teacher cell is
// expected to read "". The ids 100 and 102 come back as the last part of the PUT path when an
// assignment is saved.
Json classTeacherRows()
{
    return Json{{"items", Json::array({Json{{"classSectionId", 100}, {"sectionName", "A"}, {"staffId", 12}, {"teacher", "Ali Raza"}},
                                       Json{{"classSectionId", 102}, {"sectionName", "B"}, {"staffId", nullptr}}})}};
}

// Staff 7 is also in staffRows(), so here the picker can show the current teacher by name, unlike
// staff 12 in classTeacherRows().
Json subjectRows()
{
    return Json{{"items", Json::array({Json{{"subjectId", 30}, {"subjectName", "Maths"}, {"startDate", "2024-04-01T00:00:00"},
                                            {"staffId", 7}, {"teacher", "Sana"}}})}};
}

// The ids come in three forms: a number, a numeric string and a string that is no number. The
// picker is expected to hold them as 7, 9 and 0, so an unreadable id still keeps its row.
Json staffRows()
{
    return Json{{"items", Json::array({Json{{"id", 7}, {"name", "Sana"}}, Json{{"id", "9"}, {"name", "Omar"}},
                                       Json{{"id", "x"}, {"name", "Nobody"}}})}};
}

}  // namespace

// Each test runs against replies set in init(), drives the screen with real clicks through open(),
// searchClass1() and pickerFor(), and then judges the result by the requests the fixture recorded
// and by what the widgets show.
class TeacherScreensTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set when a test opens its screen and put back to null in cleanup(), so one test or data row
    // never sees the screen of the one before.
    TeacherAssignmentScreen* screen = nullptr;

    // Waits first for the picker and then for its class lookups, because the tests choose from the
    // drops straight after this returns.
    void open(TeacherAssignmentScreen* made)
    {
        screen = f.open(made);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(screen->picker()->classLookups().has_value());
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressSearch() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    // With section false the section is left unchosen, which is enough for the class-teacher
    // screen but not for teaching subjects. The wait asks only that rows() holds a value, so an
    // empty list also ends it.
    void searchClass1(bool section)
    {
        choose(screen->picker()->classDrop(), "Class 1");
        if (section)
            choose(screen->picker()->sectionDrop(), "A");
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value());
        f.forgetFound();
    }
    // The column is that of the "Action" cell: 2 on the class-teacher screen, 3 on teaching
    // subjects. QTRY_VERIFY leaves with a plain return, which a function returning a pointer can't
    // compile, hence the lambda around it. If no dialog appears in time the result is null.
    EmployeePickDialog* pickerFor(int row, int column)
    {
        pressAction(table(), row, column, 0);
        EmployeePickDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = f.window->findChild<EmployeePickDialog*>())); }();
        return dialog;
    }

private slots:
    // These are the standing replies. A test that needs another answer registers the same method
    // and path again before it opens the screen. Class teachers have one PUT path per section,
    // while subjects share one path and carry their ids in the body.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "timetable/class-teachers", FakeReply::json(200, classTeacherRows()));
        f.server->onAdmin("GET", "timetable/teaching-subjects", FakeReply::json(200, subjectRows()));
        f.server->onAdmin("GET", "timetable/staff", FakeReply::json(200, staffRows()));
        f.server->onAdmin("PUT", "timetable/class-teachers/100", FakeReply::empty(200));
        f.server->onAdmin("PUT", "timetable/class-teachers/102", FakeReply::empty(200));
        f.server->onAdmin("PUT", "timetable/teaching-subjects", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void eachSearchNeedsItsChoice_data()
    {
        QTest::addColumn<bool>("subjects");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("class teacher") << false << "Choose the campus and class and press Search." << "Choose the campus and class.";
        QTest::newRow("teaching subject") << true << "Choose the class and press Search." << "Choose the campus, class and section.";
    }
    void eachSearchNeedsItsChoice()
    {
        QFETCH(bool, subjects);
        QFETCH(QString, before);
        QFETCH(QString, refusal);
        // The two screens are unrelated pointer types to the conditional operator, so one is cast
        // to the base and the other converts to it.
        open(subjects ? static_cast<TeacherAssignmentScreen*>(new TeachingSubjectScreen) : new ClassTeacherScreen);
        QCOMPARE(screen->sheet()->prompt()->text(), before);
        QVERIFY(screen->sheet()->prompt()->isVisible());
        // With the class chosen, only the section is still open, so the refusal shows that the
        // section is required too.
        if (subjects)
            choose(screen->picker()->classDrop(), "Class 1");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: " + refusal});
        // Checking at once that nothing was sent could pass before a late request arrived, so the
        // test settles first.
        f.settle();
        QVERIFY(f.sent("GET", "timetable/class-teachers").isEmpty());
        QVERIFY(f.sent("GET", "timetable/teaching-subjects").isEmpty());
    }

    void theRowsAreListed()
    {
        open(new TeachingSubjectScreen);
        searchClass1(true);
        // No campus was chosen by the test, yet the request carries campusId 1: the picker already
        // has one set.
        const RecordedRequest request = f.sent("GET", "timetable/teaching-subjects").at(0);
        QCOMPARE(request.queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("sectionId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(table()->headers(), (QStringList{"Subject Name", "Date", "Teacher", "Action"}));
        QCOMPARE(cellText(table(), 0, 1), QString("2024-04-01T00:00:00"));
        QCOMPARE(actionTips(table(), 0, 3), QStringList{"Edit"});
    }

    // The current teacher is preselected when it is 1 or more, listed or not; without one
    // "Save" waits for a choice.
    void thePickerPreselectsTheCurrentTeacher_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<QString>("sentBody");
        QTest::newRow("12, not listed") << 0 << true << R"({"staffId":12})";
        QTest::newRow("none") << 1 << false << R"({"staffId":9})";
    }
    // Row 0 has teacher 12, who is not among the staff offered: the drop shows no value, yet
    // "Save" is enabled and sends 12 unchanged. Row 1 has none, so "Omar" is chosen, and his id,
    // received as the string "9", goes out as the number 9.
    void thePickerPreselectsTheCurrentTeacher()
    {
        QFETCH(int, row);
        QFETCH(bool, saveEnabled);
        QFETCH(QString, sentBody);
        open(new ClassTeacherScreen);
        searchClass1(false);
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Ali Raza", ""}));
        EmployeePickDialog* dialog = pickerFor(row, 2);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Class Teacher"));
        QCOMPARE(dialog->drop()->items(), (PickDropdown::Items{{7, "Sana"}, {9, "Omar"}, {0, "Nobody"}}));
        QCOMPARE(dialog->drop()->shownValue(), std::nullopt);
        QCOMPARE(dialog->saveButton()->isEnabled(), saveEnabled);
        if (!saveEnabled)
            choose(dialog->drop(), "Omar");
        QVERIFY(dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        const QByteArray path = row == 0 ? "timetable/class-teachers/100" : "timetable/class-teachers/102";
        QTRY_COMPARE(f.sent("PUT", path).size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", path).at(0)), sentBody);
        QTRY_VERIFY(f.snacks.contains("success"));
        // The first GET is the search, the second the list loaded again after the save.
        QTRY_COMPARE(f.sent("GET", "timetable/class-teachers").size(), 2);
    }

    void closeSendsNothing()
    {
        open(new ClassTeacherScreen);
        searchClass1(false);
        EmployeePickDialog* dialog = pickerFor(0, 2);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // findChild also finds hidden widgets, so this waits until the dialog is really gone from
        // the window, not merely closed.
        QTRY_VERIFY(!f.window->findChild<EmployeePickDialog*>());
        f.settle();
        QVERIFY(f.sentWith("PUT").isEmpty());
        QCOMPARE(f.sent("GET", "timetable/class-teachers").size(), 1);
    }

    void aFailedStaffListShowsNoDialog()
    {
        f.server->onAdmin("GET", "timetable/staff", FakeReply::json(500, Json{{"error", "Staff are away."}}));
        open(new ClassTeacherScreen);
        searchClass1(false);
        // The action is pressed directly because pickerFor() would wait for a dialog that must not
        // come.
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(f.snacks, QStringList{"error: Staff are away."});
        QVERIFY(!f.window->findChild<EmployeePickDialog*>());
        QVERIFY(f.sentWith("PUT").isEmpty());
    }

    // A change of choice after the search: the staff of the listed campus are offered and the
    // subject is assigned for the listed campus, class and section, which are listed again.
    void anAssignmentGoesForTheListedChoice()
    {
        open(new TeachingSubjectScreen);
        searchClass1(true);
        // The campus changes after the rows were listed, so a screen reading the picker instead of
        // the listed choice would ask for another campus than 1 below.
        choose(screen->picker()->campusDrop(), "City");
        EmployeePickDialog* dialog = pickerFor(0, 3);
        QCOMPARE(f.sent("GET", "timetable/staff").at(0).queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(dialog->windowTitle(), QString("Class Subject"));
        QCOMPARE(dialog->drop()->shownValue(), std::optional<qint64>(7));
        choose(dialog->drop(), "Omar");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "timetable/teaching-subjects").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "timetable/teaching-subjects").at(0)),
                 QString(R"({"campusId":1,"classId":1,"sectionId":1,"subjectId":30,"staffId":9})"));
        QTRY_COMPARE(f.sent("GET", "timetable/teaching-subjects").size(), 2);
        QCOMPARE(f.sent("GET", "timetable/teaching-subjects").at(1).queryValue("campusId"), std::optional<QString>("1"));
    }

    // The rows of the search before leave at once; what failed stands in their place.
    void aFailedSearchSaysWhatFailedWithTryAgain()
    {
        open(new ClassTeacherScreen);
        searchClass1(false);
        // Queued after the first search, or that search would have taken it. It answers one
        // request only, so "Try again" gets the standing reply with its two rows.
        f.server->enqueueAdmin("GET", "timetable/class-teachers", FakeReply::json(500, Json{{"error", "Sections are down."}}));
        pressSearch();
        LoadSign* sign = screen->sheet()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Sections are down."));
        QVERIFY(!table()->isVisible());
        // "Try again" reads the same choice again.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 2);
    }

    void anEmptyAnswerSaysSo()
    {
        f.server->onAdmin("GET", "timetable/class-teachers", FakeReply::json(200, Json{{"items", Json::array()}}));
        open(new ClassTeacherScreen);
        searchClass1(false);
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(table()->emptyLabel()->text(), QString("No section found."));
    }

    void theDemoSchoolKeepsAnAssignment()
    {
        // init() has already started the fixture with the fake replies, so it is stopped before
        // the demo school is started in its place.
        f.stop();
        f.startDemo();
        screen = f.open(new ClassTeacherScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        PickDropdown* cls = screen->picker()->classDrop();
        // The first class is taken by whatever text it has, so the test doesn't depend on the
        // names in the demo data.
        choose(cls, cls->comboBox()->itemText(0));
        pressSearch();
        // An empty list would also give rows() a value, but row 0 is needed for the picker.
        QTRY_VERIFY(screen->rows().has_value() && !screen->rows()->empty());
        EmployeePickDialog* dialog = pickerFor(0, 2);
        const QString before = cellText(table(), 0, 1);
        QString other;
        // Ends with the last staff member whose name differs from the teacher shown, so the
        // changed cell can't pass by already holding that name.
        for (const auto& [id, name] : dialog->drop()->items())
            if (name != before)
                other = name;
        QVERIFY(!other.isEmpty());
        choose(dialog->drop(), other);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "timetable/class-teachers").size(), 2);
        // The second GET is counted when it is sent, before its rows need be on screen, so the
        // cell is waited for as well.
        QTRY_COMPARE(cellText(table(), 0, 1), other);
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TeacherScreensTest)
#include "tst_teacher_screens.moc"
