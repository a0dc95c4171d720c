// Spreadsheet imports as the office meets them: the first campus and the current session
// chosen at once, the student import's fields over the two check boxes, readiness of each
// card, the months of the chosen exam, answers and failures shown in their card, and the
// sample sheets (saved, missing, failing).
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/upload_data_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/fake_file_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

// QTest keeps test data in QVariant, so a reply used as a data column needs a declared metatype.
// The macro has to stand at global scope, which is why it comes before the anonymous namespace and
// spells the type out in full.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;

namespace {

using Kind = UploadDataScreen::Kind;

// Two sessions, of which 5 is marked current, and two classes: Class 1 with sections 11 and 12,
// Class 2 with section 21. Several tests count on these numbers, such as the two sections of Class
// 1 or the label "2024-2025" built from the dates of session 5.
Json uploadLookups()
{
    // The row id differs from both the class id and the section id, so a mix-up shows in the
    // request: Class 1 with Red must send classId=1 and sectionId=12, never 101.
    const auto cs = [](int id, int classId, const char* className, int sectionId, const char* sectionName) {
        return Json{{"id", id}, {"classId", classId}, {"className", className}, {"sectionId", sectionId},
                    {"sectionName", sectionName}, {"campusId", 1}};
    };
    return Json{{"sessions", Json::array({Json{{"id", 4}, {"from", "2023-04-01"}, {"to", "2024-03-31"}},
                                          Json{{"id", 5}, {"from", "2024-04-01"}, {"to", "2025-03-31"}, {"current", true}}})},
                {"classSections", Json::array({cs(100, 1, "Class 1", 11, "Blue"), cs(101, 1, "Class 1", 12, "Red"),
                                               cs(200, 2, "Class 2", 21, "Green")})}};
}

}  // namespace

// QtTest runs init() and cleanup() around each test function, and around each row of a data-driven
// one, so the server, the dialogs and the screen start fresh every time. A slot ending in _data
// fills the rows for the slot of the same name.
class UploadDataScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Replaced by init() for each run. Tests queue the answer a dialog will give here and
    // afterwards read what was opened, saved or written.
    std::shared_ptr<FakeFileDialogs> dialogs;
    // Set by open() or by a test that opens the screen itself. cleanup() just clears the pointer
    // and deletes nothing through it.
    UploadDataScreen* screen = nullptr;

    PickDropdown* drop(const char* name) const { return f.find<PickDropdown>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return f.find<QPushButton>(QString::fromLatin1(name)); }
    QCheckBox* box(const char* label) const { return f.find<QCheckBox>(QString::fromLatin1(label)); }
    QLabel* label(const char* name) const { return f.find<QLabel>(QString::fromLatin1(name)); }

    // The exams are requested last, after the campuses and the classes, so two exams in the
    // drop-down mean the earlier lists are in as well. This fits just the replies set in init();
    // tests with a failing list, another width or the demo data open the screen themselves and
    // wait for something else.
    void open()
    {
        screen = f.open(new UploadDataScreen);
        QTRY_VERIFY(drop("exam")->items().size() == 2);
    }

    // The kind is the prefix of the button name: "student" leads to "studentFile". The dialog's
    // answer must be queued before the click, because the click is what asks for it. The file
    // counts as chosen once the button shows its name.
    void pickFile(const char* kind, const QString& name, const QByteArray& bytes = "sheet bytes")
    {
        dialogs->answerOpen(name, bytes);
        QTest::mouseClick(button((QByteArray(kind) + "File").constData()), Qt::LeftButton);
        QTRY_COMPARE(button((QByteArray(kind) + "File").constData())->text(), name);
    }


    static QStringList fieldNames(const RecordedRequest& request)
    {
        QStringList names;
        for (const auto& part : request.parts)
            names << QString::fromLatin1(part.name) + (part.hasFileName ? "@" + QString::fromUtf8(part.fileName) : "=" + QString::fromUtf8(part.body));
        return names;
    }

private slots:

    // Sets the standing replies for a page that loads without trouble. A test changes one by
    // calling onAdmin again for the same path; for the three lists read on opening, that has to
    // happen before the screen is opened.
    void init()
    {
        f.start();
        dialogs = FakeFileDialogs::install();
        // The second campus has its id as a string on purpose of coverage:
        // loadsOneAfterTheOtherAndChoosesTheDefaults() expects it to arrive in the drop-down as
        // the number 2.
        f.server->onAdmin("GET", "settings/campuses",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Main"}},
                                                                           Json{{"id", "2"}, {"name", "City"}}})}}));
        f.server->onAdmin("GET", "lookups/classes", FakeReply::json(200, uploadLookups()));
        f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 3}, {"name", "Mid Term"}},
                                                                                           Json{{"id", 4}, {"name", "Finals"}}})}}));
        // The reply is the same whichever exam and campus are asked for, so tests that care about
        // the pair look at the query of the request.
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 31}, {"name", "March 2025"}}})}}));
        for (const char* path : {"students/import", "employees/import", "results/import"})
            f.server->onAdmin("POST", path, FakeReply::json(200, Json{{"message", "12 rows imported."}}));
    }

    // QtTest calls this after a failed test too, so the fake dialogs do not stay installed for the
    // next one.
    void cleanup()
    {
        f.stop();
        FileDialogs::install(nullptr);
        screen = nullptr;
    }

    void loadsOneAfterTheOtherAndChoosesTheDefaults()
    {
        open();
        QList<QByteArray> paths;
        for (const RecordedRequest& r : f.server->requests())
            paths << r.rawPath;
        // The whole list is compared, so this fixes the order of the three reads and also shows
        // that no months are requested before an exam is chosen.
        QCOMPARE(paths, QList<QByteArray>({"/api/admin/settings/campuses", "/api/admin/lookups/classes", "/api/admin/exams"}));
        for (const char* campus : {"studentCampus", "employeeCampus", "resultCampus"})
            QCOMPARE(drop(campus)->value(), std::optional<qint64>(1));
        QCOMPARE(drop("resultCampus")->items().at(1), (std::pair<qint64, QString>(2, "City")));
        // Session 5 is second in the list, so it is the "current" mark that decides here and not
        // the position.
        QCOMPARE(drop("session")->value(), std::optional<qint64>(5));
        QCOMPARE(drop("session")->comboBox()->currentText(), QString("2024-2025"));
        QVERIFY(box("Select Class")->isChecked());
        QVERIFY(box("Select Section")->isChecked());
        QVERIFY(drop("month")->items().isEmpty());
        QCOMPARE(button("studentFile")->text(), QString("Choose the Excel sheet"));
    }

    // Each check box stands just before the drop-down it turns on, level with it, on a wide
    // window and a narrow one.
    void eachBoxStandsBesideItsDropDown_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("tablet") << 600;
    }
    void eachBoxStandsBesideItsDropDown()
    {
        QFETCH(int, width);
        screen = f.open(new UploadDataScreen, width);
        QTRY_VERIFY(drop("exam")->items().size() == 2);
        // A box and its drop-down need not share a parent, so both are mapped to the window before
        // their positions are compared.
        const auto inWindow = [this](QWidget* w) { return QRect(w->mapTo(f.window.get(), QPoint()), w->size()); };
        const std::pair<const char*, const char*> pairs[] = {{"Select Class", "studentClass"},
                                                             {"Select Section", "section"}};
        for (const auto& [label, name] : pairs) {
            // Until the layout has run, the geometry means nothing, so the wait covers visibility
            // and a width above zero.
            QTRY_VERIFY(drop(name)->isVisible() && drop(name)->width() > 0);
            const QRect check = inWindow(box(label));
            const QRect choice = inWindow(drop(name));
            // QRect::center() rounds to whole pixels, so widgets of even and odd height can be
            // level and still differ by one.
            QVERIFY2(qAbs(check.center().y() - choice.center().y()) <= 1, label);
            QVERIFY2(check.right() < choice.left(), label);
            QVERIFY2(choice.right() < f.window->width(), label);
        }
    }

    // The campus and session chosen for the user on opening are no edits: the page is left
    // without a question until a sheet is chosen.
    void openingLeavesNothingUnsaved()
    {
        open();
        // Checked first, so that the next line looks at a page whose defaults are already filled
        // in and not at one still empty.
        QCOMPARE(drop("studentCampus")->value(), std::optional<qint64>(1));
        QVERIFY(!UnsavedEdits::in(screen));
        pickFile("employee", "staff.xlsx");
        QVERIFY(UnsavedEdits::in(screen));
    }

    // The lists fail: what failed shows with "Try again", which reads them again; meanwhile no
    // card can upload.
    void failedLoadLeavesEveryCardUnready()
    {
        // A queued reply is used once, ahead of the standing one from init(). The first read
        // therefore fails, and the one made by "Try again" gets the normal lists.
        f.server->enqueueAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Lookups are down."}}));
        screen = f.open(new UploadDataScreen);
        auto* failure = f.find<ChoiceFailure>("loadError");
        QTRY_VERIFY(failure->failed());
        QCOMPARE(failure->messageLabel()->text(), QString("Lookups are down."));
        // The reads run one after another and stop at the first failure, so the exams are not
        // asked for.
        QCOMPARE(f.sent("GET", "exams").size(), 0);
        // A file can be chosen while the lists are missing. It is kept, which is why the employee
        // card becomes ready after the retry without a second pick.
        pickFile("employee", "staff.xlsx");
        QVERIFY(!screen->isReady(Kind::Employee));
        QVERIFY(!button("employeeUpload")->isEnabled());
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!failure->isVisible());
        // One request that failed and one from the retry.
        QCOMPARE(f.sent("GET", "lookups/classes").size(), 2);
        QTRY_VERIFY(screen->isReady(Kind::Employee));
        QVERIFY(button("employeeUpload")->isEnabled());
    }

    void studentFieldsFollowTheTwoBoxes_data()
    {
        QTest::addColumn<bool>("selectClass");
        QTest::addColumn<bool>("selectSection");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("class and section") << true << true
                                           << QStringList{"sessionId=5", "campusId=2", "classId=1",
                                                          "sectionId=12", "file@pupils.xlsx"};
        QTest::newRow("class only") << true << false
                                    << QStringList{"sessionId=5", "campusId=2", "classId=1", "file@pupils.xlsx"};
        // The section box stays ticked here, yet no sectionId is expected: without a class the
        // section does not count.
        QTest::newRow("neither") << false << true << QStringList{"sessionId=5", "campusId=2", "file@pupils.xlsx"};
        QTest::newRow("neither, section unticked") << false << false
                                                   << QStringList{"sessionId=5", "campusId=2", "file@pupils.xlsx"};
    }
    // A class and a section are chosen in every row before the boxes are unticked. A field missing
    // from the request thus shows that the choice of a hidden drop-down is not sent, not merely
    // that nothing had been chosen.
    void studentFieldsFollowTheTwoBoxes()
    {
        QFETCH(bool, selectClass);
        QFETCH(bool, selectSection);
        QFETCH(QStringList, fields);
        open();
        choose(drop("studentCampus"), "City");
        choose(drop("studentClass"), "Class 1");
        choose(drop("section"), "Red");
        // Both boxes start ticked, so one toggle turns a box off.
        if (!selectSection)
            toggle(box("Select Section"));
        if (!selectClass)
            toggle(box("Select Class"));
        QCOMPARE(drop("studentClass")->isVisibleTo(screen), selectClass);
        // The section needs both boxes: with the class unticked and the section ticked, it is
        // hidden.
        QCOMPARE(drop("section")->isVisibleTo(screen), selectClass && selectSection);
        pickFile("student", "pupils.xlsx");
        QTest::mouseClick(button("studentUpload"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "students/import").size(), 1);
        const RecordedRequest sent = f.sent("POST", "students/import").first();
        QCOMPARE(fieldNames(sent), fields);
        QCOMPARE(sent.part("file")->body, QByteArray("sheet bytes"));
    }

    // A section belongs to one class, so Blue (11) must not survive the change to Class 2. Its
    // single section, Green, is offered but not chosen for the user.
    void aNewClassClearsTheSection()
    {
        open();
        choose(drop("studentClass"), "Class 1");
        QCOMPARE(drop("section")->items().size(), 2);
        choose(drop("section"), "Blue");
        choose(drop("studentClass"), "Class 2");
        QCOMPARE(drop("section")->value(), std::nullopt);
        QCOMPARE(drop("section")->items(), PickDropdown::Items({{21, "Green"}}));
        pickFile("student", "pupils.xlsx");
        QTest::mouseClick(button("studentUpload"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "students/import").size(), 1);
        // The section box is still ticked, but with no section chosen the field is left out
        // altogether and the upload goes ahead with the class alone.
        QVERIFY(!f.sent("POST", "students/import").first().part("sectionId"));
        QCOMPARE(f.sent("POST", "students/import").first().part("classId")->body, QByteArray("2"));
    }

    void eachCardIsReadyWithItsOwnChoices()
    {
        // No current session: the student card waits for one.
        Json lookups = uploadLookups();
        lookups["sessions"][1].erase("current");
        f.server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups));
        open();
        // No card has a file yet, so none is ready, whatever defaults it has.
        for (Kind kind : {Kind::Student, Kind::Employee, Kind::Result})
            QVERIFY(!screen->isReady(kind));
        pickFile("student", "a.xlsx");
        QVERIFY(!screen->isReady(Kind::Student));
        choose(drop("session"), "2023-2024");
        // File, campus and session are enough. The "Select Class" box is ticked with no class
        // chosen, and that does not hold the card back.
        QVERIFY(screen->isReady(Kind::Student));
        QVERIFY(button("studentUpload")->isEnabled());

        pickFile("employee", "b.xlsx");
        // The employee card needs just a file on top of the campus chosen on opening.
        QVERIFY(screen->isReady(Kind::Employee));

        pickFile("result", "c.xlsx");
        choose(drop("exam"), "Finals");
        QTRY_COMPARE(drop("month")->items().size(), 1);
        // The result card is followed one choice at a time: with file, campus and exam it still
        // lacks the month, then the class, and is ready after the last of them.
        QVERIFY(!screen->isReady(Kind::Result));
        choose(drop("month"), "March 2025");
        QVERIFY(!screen->isReady(Kind::Result));
        choose(drop("resultClass"), "Class 2");
        QVERIFY(screen->isReady(Kind::Result));
        QTest::mouseClick(button("resultUpload"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "results/import").size(), 1);
        // The request names the exam through the month: examHeldId=31 is the id of "March 2025",
        // and the id of "Finals" (4) is not sent.
        QCOMPARE(fieldNames(f.sent("POST", "results/import").first()),
                 QStringList({"campusId=1", "classId=2", "examHeldId=31", "file@c.xlsx"}));
        QTRY_COMPARE(label("resultResult")->text(), QString("12 rows imported."));
        QCOMPARE(dialogs->opened.first(), FileFilter::withExtensions({"xlsx"}));
    }

    void monthsFollowTheCampusAndTheExam()
    {
        open();
        choose(drop("exam"), "Finals");
        QTRY_COMPARE(f.sent("GET", "exams/held-months").size(), 1);
        // The months depend on the exam and the campus together. The campus is the default one, so
        // choosing an exam is enough to start the read.
        QCOMPARE(f.sent("GET", "exams/held-months").first().rawQuery, QByteArray("examId=4&campusId=1"));
        QTRY_COMPARE(drop("month")->items().size(), 1);
        choose(drop("month"), "March 2025");
        // Months under "months" when the reply has no "items".
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"months", Json::array({Json{{"id", 41}, {"name", "April 2025"}},
                                                                            Json{{"id", 42}, {"name", "May 2025"}}})}}));
        choose(drop("resultCampus"), "City");
        // Compared without waiting: the chosen month must be gone as soon as the campus changes,
        // before the new answer is in.
        QCOMPARE(drop("month")->value(), std::nullopt);
        QTRY_COMPARE(drop("month")->items().size(), 2);
        QCOMPARE(f.sent("GET", "exams/held-months").at(1).rawQuery, QByteArray("examId=4&campusId=2"));
        // A failure empties the list and says so under it, with "Try again".
        f.server->onAdmin("GET", "exams/held-months", FakeReply::json(500, Json{{"error", "No months."}}));
        // A month is chosen again so that the change of exam has something to clear.
        choose(drop("month"), "May 2025");
        choose(drop("exam"), "Mid Term");
        QCOMPARE(drop("month")->value(), std::nullopt);
        QTRY_COMPARE(f.sent("GET", "exams/held-months").size(), 3);
        QTRY_VERIFY(drop("month")->items().isEmpty());
        auto* failure = f.find<ChoiceFailure>("monthsError");
        QTRY_VERIFY(failure->failed());
        // The text is a fixed sentence followed by the server's own error.
        QCOMPARE(failure->messageLabel()->text(), QString("The months could not be loaded. No months."));
        // A failure of the months has its own place and does not raise the one for the lists read
        // on opening.
        QVERIFY(!f.find<ChoiceFailure>("loadError")->isVisible());
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 61}, {"name", "June 2025"}}})}}));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(drop("month")->items().size(), 1);
        QVERIFY(!failure->isVisible());
        // The retry asks with the choices as they stand now, Mid Term (3) and City (2), not with
        // those of the first read.
        QCOMPARE(f.sent("GET", "exams/held-months").last().rawQuery, QByteArray("examId=3&campusId=2"));
    }

    // While the months of another exam or campus load, the months of the one before are not on
    // offer: one chosen then would put the marks into the other exam.
    void noMonthIsOfferedWhileTheNewMonthsLoad_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("choice");
        QTest::newRow("another exam") << "exam" << "Mid Term";
        QTest::newRow("another campus") << "resultCampus" << "City";
    }
    void noMonthIsOfferedWhileTheNewMonthsLoad()
    {
        QFETCH(QString, changed);
        QFETCH(QString, choice);
        open();
        pickFile("result", "c.xlsx");
        choose(drop("resultClass"), "Class 2");
        choose(drop("exam"), "Finals");
        QTRY_COMPARE(drop("month")->items().size(), 1);
        choose(drop("month"), "March 2025");
        QVERIFY(button("resultUpload")->isEnabled());

        // The delay leaves a span in which the request has reached the server and its answer is
        // not back. The checks after the wait for the second request fall into that span.
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 51}, {"name", "April 2025"}}})}})
                              .withDelay(300));
        choose(drop(changed.toLatin1().constData()), choice);
        QTRY_COMPARE(f.sent("GET", "exams/held-months").size(), 2);
        QVERIFY(drop("month")->items().isEmpty());
        // Looks into the combo box itself, so that the old month is gone from what the user sees
        // as well as from items().
        QCOMPARE(drop("month")->comboBox()->findText("March 2025"), -1);
        QVERIFY(!button("resultUpload")->isEnabled());

        QTRY_COMPARE(drop("month")->items().size(), 1);
        // A single month is not chosen by itself, so the new list alone does not make the card
        // ready again.
        QVERIFY(!button("resultUpload")->isEnabled());
        choose(drop("month"), "April 2025");
        QTest::mouseClick(button("resultUpload"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "results/import").size(), 1);
        // 51 is the month from the delayed answer; 31 here would mean that the old choice had been
        // kept.
        QVERIFY(fieldNames(f.sent("POST", "results/import").first()).contains("examHeldId=51"));
    }

    void answersAndFailuresStayInTheirCard()
    {
        f.server->onAdmin("POST", "employees/import",
                          FakeReply::json(422, Json{{"error", "Row 3 has no CNIC."}}));
        open();
        pickFile("employee", "staff.xlsx");
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        QTRY_COMPARE(label("employeeFailure")->text(), QString("Row 3 has no CNIC."));
        QVERIFY(label("employeeFailure")->isVisibleTo(screen));
        QVERIFY(!label("employeeResult")->isVisibleTo(screen));
        QVERIFY(!label("studentFailure")->isVisibleTo(screen));
        QCOMPARE(fieldNames(f.sent("POST", "employees/import").first()), QStringList({"campusId=1", "file@staff.xlsx"}));
        // A new run clears the last one before its answer; the file stays chosen.
        f.server->onAdmin("POST", "employees/import", FakeReply::json(200, Json{{"message", "3 employees."}}).withDelay(200));
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        QVERIFY(!label("employeeFailure")->isVisibleTo(screen));
        QVERIFY(!button("employeeUpload")->isEnabled());
        // A press during the run must send nothing. The count of two requests further down, one
        // refused and one accepted, proves it.
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        QTRY_COMPARE(label("employeeResult")->text(), QString("3 employees."));
        QVERIFY(!label("employeeFailure")->isVisibleTo(screen));
        QCOMPARE(f.sent("POST", "employees/import").size(), 2);
        QCOMPARE(button("employeeFile")->text(), QString("staff.xlsx"));
        QVERIFY(button("employeeUpload")->isEnabled());
        // A refusal with a clear answer is shown in the card and not as a snack. The uploads with
        // a lost answer, tested next, do raise one.
        QVERIFY(f.snacks.isEmpty());
    }

    // An import whose outcome is unknown may have filed every row of the sheet: it is held, the
    // same press sends nothing, and "Reload and check" cannot tell (no read shows what a sheet
    // imported), so it stays held until the page is opened again.
    void anUploadWhoseAnswerWasLostIsHeld_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        // Status 200 alone does not count as success: a page of HTML, as a network sign-in might
        // return, says nothing about the rows.
        QTest::newRow("HTML 200") << FakeReply::text(200, "<html>Sign in to the network</html>", "text/html")
                                  << "The school server sent an unexpected answer" + tail;
        QTest::newRow("504") << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                             << "The school server did not answer (code 504)" + tail;
        QTest::newRow("broken after sending")
            << FakeReply::drop() << "The connection to the school server broke after this was sent" + tail;
    }
    void anUploadWhoseAnswerWasLostIsHeld()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        f.server->onAdmin("POST", "employees/import", reply);
        open();
        pickFile("employee", "staff.xlsx");
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("error: " + message));
        QPushButton* reload = nullptr;
        // The button appears some time after the answer, so the lookup is repeated inside the
        // wait, and the null check comes before isVisible().
        QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible());
        // It stands in the employee card, before its Upload and Save.
        QCOMPARE(reload->parentWidget(), button("employeeUpload")->parentWidget());
        QVERIFY(!button("employeeUpload")->isEnabled());
        // The hold belongs to the employee card; the sample button of the student card still
        // works.
        QVERIFY(button("studentSample")->isEnabled());
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        // Emptied so that the next comparison sees just what "Reload and check" says.
        f.snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: " + kCannotTell});
        // The reload button comes back once its check has ended, and the upload button must still
        // be disabled then.
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(!button("employeeUpload")->isEnabled());
        QCOMPARE(f.sent("POST", "employees/import").size(), 1);
        QVERIFY(!label("employeeResult")->isVisibleTo(screen));
    }

    void samplesAreSavedUnderTheirNames_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("students") << QByteArray("studentSample") << QByteArray("students/import/sample")
                                  << "Student_Upload_Format.xlsx";
        QTest::newRow("employees") << QByteArray("employeeSample") << QByteArray("employees/import/sample")
                                   << "Employee_Upload_Format.xlsx";
        QTest::newRow("results") << QByteArray("resultSample") << QByteArray("results/import/sample")
                                 << "Student_Result_Upload_Sheet.xlsx";
    }
    void samplesAreSavedUnderTheirNames()
    {
        // This local hides the helper of the same name, so the click below has to call
        // this->button().
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, path);
        QFETCH(QString, name);
        f.server->onAdmin("GET", path, FakeReply::bytes(200, "PK sample", "application/octet-stream"));
        open();
        dialogs->answerSave("/tmp/chosen.xlsx");
        QTest::mouseClick(this->button(button.constData()), Qt::LeftButton);
        QTRY_COMPARE(dialogs->written.size(), 1);
        // The name compared is the one the page suggests to the dialog, not the path the fake user
        // picked.
        QCOMPARE(dialogs->written.first().suggestedName, name);
        QCOMPARE(dialogs->written.first().bytes, QByteArray("PK sample"));
    }

    // Two outcomes of a sample that does not arrive: a 404 means there is none and passes without
    // a word, while a 500 is reported as an error snack. Neither opens a save dialog.
    void aMissingSampleDoesNothingAndAFailureSays()
    {
        f.server->onAdmin("GET", "employees/import/sample", FakeReply::empty(404));
        f.server->onAdmin("GET", "results/import/sample", FakeReply::json(500, Json{{"error", "Sample broken."}}));
        open();
        QTest::mouseClick(button("employeeSample"), Qt::LeftButton);
        // Waits for the 404 request to be made before the second click, so the two cases follow
        // one another.
        QTRY_COMPARE(f.sent("GET", "employees/import/sample").size(), 1);
        QTest::mouseClick(button("resultSample"), Qt::LeftButton);
        QTRY_COMPARE(f.snacks.size(), 1);
        QVERIFY(f.snacks.first().startsWith("error: "));
        QVERIFY(dialogs->saves.isEmpty());
    }

    // Runs the page against the demo server in place of the scripted replies. init() has already
    // started the scripted one, so it is stopped first and the dialogs are installed again.
    void theDemoSchoolAnswersTheImports()
    {
        f.stop();
        f.startDemo();
        dialogs = FakeFileDialogs::install();
        screen = f.open(new UploadDataScreen);
        // The demo data has its own number of exams, so this waits for a list that is not empty
        // instead of calling open().
        QTRY_VERIFY(!drop("exam")->items().isEmpty());
        QVERIFY(drop("session")->value().has_value());
        // One heading line and two rows, which is where the 2 in the expected message comes from.
        pickFile("employee", "staff.xlsx", "Code,Name\nE1,Ali\nE2,Sana\n");
        QTest::mouseClick(button("employeeUpload"), Qt::LeftButton);
        QTRY_COMPARE(label("employeeResult")->text(), QString("2 employees imported."));
        QTest::mouseClick(button("employeeSample"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "employees/import/sample").size(), 1);
        dialogs->answerSave("/tmp/students.xlsx");
        QTest::mouseClick(button("studentSample"), Qt::LeftButton);
        QTRY_COMPARE(dialogs->written.size(), 1);
        // The employee sample was clicked as well, but just one save dialog was opened, the one
        // for the student sample.
        QCOMPARE(dialogs->saves.size(), 1);
    }
};

// The macro supplies main() with the application object that widgets need. The class with Q_OBJECT
// lives in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(UploadDataScreenTest)
#include "tst_upload_data_screen.moc"
