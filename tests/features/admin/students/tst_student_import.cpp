// The student import as office staff meet it: the lookups it loads, the sheet picked through
// the file dialog, the multipart request with its fields in order, the result and its answer,
// a refusal that keeps everything, and the sample sheet saved (or not offered) through the
// file dialog.
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/page_parts.h"
#include "support/fake_file_dialogs.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::runTask;

// QTest keeps each data column as a QVariant, so CampusChoices must be known to the meta-type
// system before addColumn and QFETCH can carry it. The macro works at global scope, which is why
// it stands outside the unnamed namespace and spells the type in full.
Q_DECLARE_METATYPE(zorvane::CampusChoices)

using SentFields = QList<QPair<QString, QString>>;

namespace {

// Full paths, as the server records them for requestsTo. Replies for the same calls are registered
// through onAdmin with the short form, such as "students/import", so both spellings must change
// together.
const QByteArray kImportPath = "/api/admin/students/import";
const QByteArray kSamplePath = "/api/admin/students/import/sample";

// Class-section 102 has an id, a class and a section that all differ (102, 2, 3), so sending the
// wrong one of them shows up in a test. With withCurrent false neither session is current, and the
// dialog has nothing to preselect.
Json lookups(bool withCurrent = true)
{
    return Json{{"classSections", Json::array({
                                      Json{{"id", 101}, {"classId", 1}, {"sectionId", 1}, {"campusId", 1},
                                           {"className", "Nursery"}, {"sectionName", "A"}},
                                      Json{{"id", 102}, {"classId", 2}, {"sectionId", 3}, {"campusId", 1},
                                           {"className", "Grade 1"}, {"sectionName", "Blue"}},
                                  })},
                {"sessions", Json::array({
                                 Json{{"id", 1}, {"from", "2024-04-01"}, {"to", "2025-03-31"}, {"current", false}},
                                 Json{{"id", 2}, {"from", "2025-04-01"}, {"to", "2026-03-31"}, {"current", withCurrent}},
                             })}};
}


// The text fields in the order they were sent (the sheet travels beside them as "file").
QStringList fieldNames(const RecordedRequest& request)
{
    // The order of the parts is kept, because the tests compare the whole list and so check the
    // sequence as well as the names.
    QStringList names;
    for (const MultipartPart& part : request.parts)
        if (part.name != "file")
            names << QString::fromUtf8(part.name);
    return names;
}

}  // namespace

// Each test gets a fresh server and fresh file dialogs from init(). open() starts the dialog and
// leaves its pending task in `answer`; a test then queues file answers, clicks, and reads what the
// server recorded through imports(). answered() comes last, since it uses the task up.
class StudentImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Parent window of the dialog. The dialog is found as its child, so the host has to live as
    // long as the test touches the dialog.
    std::unique_ptr<QWidget> host;
    // Stands in for the system's file dialogs. Tests queue the answers here before a click and
    // read back what was asked for.
    std::shared_ptr<FakeFileDialogs> files;
    // The running showImportStudentsDialog call, whose bool says whether the list should reload.
    // It is empty outside open() and answered(), because a task can be moved out just once.
    std::optional<QCoro::Task<bool>> answer;

    // Reads the server's address at the moment of the call, so it works only after init() has
    // created the server.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // The dialog opened over a window, once its lookups are in.
    ImportStudentsDialog* open(CampusChoices campuses = {{5, "Main"}})
    {
        host = std::make_unique<QWidget>();
        host->resize(1000, 800);
        host->show();
        // A QCoro task runs at once up to its first suspension, so the dialog already exists when
        // this returns and the findChild below can see it. The task is kept, as dropping it would
        // lose the answer.
        answer = showImportStudentsDialog(host.get(), api(), std::move(campuses));
        auto* dialog = host->findChild<ImportStudentsDialog*>();
        // The QTest checks leave the enclosing function with a bare return, which a function
        // returning a pointer does not allow. The lambda gives them a void function to leave;
        // after a failed check open() still goes on and returns the dialog it found.
        [&] {
            QVERIFY(dialog);
            // Either end of the lookups stops the wait: the form is built, or the load sign
            // reports the failure. That lets the test of failed lookups use open() as well.
            QTRY_VERIFY(dialog->sessionDropdown() || dialog->loadSign()->state() == LoadSign::State::Failed);
        }();
        return dialog;
    }

    // Runs the stored task to its end and returns its answer. It may be called once for each
    // opened dialog, after the click or key that closes it, because it waits for the close. A task
    // that ends without a value reads as false.
    bool answered()
    {
        const auto result = runTask(std::move(*answer));
        answer.reset();
        return result.value.value_or(false);
    }

    // Returns a fresh copy of the server's record on each call, so a count taken earlier does not
    // grow with later requests.
    QList<RecordedRequest> imports() const { return server->requestsTo("POST", kImportPath); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // The replies set here are the standing ones. A test replaces one by calling onAdmin again
        // for the same method and path, or puts a single reply in front of it with enqueueAdmin.
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()));
        server->onAdmin("POST", "students/import", FakeReply::json(200, Json{{"message", "12 students imported."}}));
        files = FakeFileDialogs::install();
    }
    void cleanup()
    {
        // The order matters: the task goes before the window it was opened over, the window before
        // the server its calls go to, and finishCalls still needs the server, so that is released
        // last.
        answer.reset();
        host.reset();
        // Takes the fake out again, so that nothing of this test's file dialogs stays installed
        // for the next one.
        FileDialogs::install(nullptr);
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void importSendsTheSheetAndTheChoicesInOrder_data()
    {
        // The expected fields are a list of pairs and not a map, because their order is part of
        // what is checked.
        QTest::addColumn<CampusChoices>("campuses");
        QTest::addColumn<QString>("campus");        // "" : no campus drop-down
        QTest::addColumn<QString>("classSection");  // "" : left on "Use the sheet"
        QTest::addColumn<SentFields>("fields");

        // With a single campus there is no drop-down, yet its id 5 is still sent. Session 2 is the
        // current one in lookups(), and no class fields go out while the classes come from the
        // sheet.
        QTest::newRow("one campus, classes from the sheet")
            << CampusChoices{{5, "Main"}} << "" << ""
            << SentFields{{"sessionId", "2"}, {"campusId", "5"}};
        // "Grade 1 - Blue" is class-section 102, which must arrive split into classId 2 and
        // sectionId 3; the 102 itself is not sent.
        QTest::newRow("second campus and a class-section")
            << CampusChoices{{1, "Main"}, {2, "City"}} << "City" << "Grade 1 - Blue"
            << SentFields{{"sessionId", "2"}, {"campusId", "2"}, {"classId", "2"}, {"sectionId", "3"}};
        // The campus is left alone here, so the first of the two, id 1, has to be preselected.
        // Going back to "Use the sheet" must remove classId and sectionId altogether and not send
        // them empty.
        QTest::newRow("a class-section, then the sheet again")
            << CampusChoices{{1, "Main"}, {2, "City"}} << "" << "Use the sheet"
            << SentFields{{"sessionId", "2"}, {"campusId", "1"}};
    }
    void importSendsTheSheetAndTheChoicesInOrder()
    {
        QFETCH(CampusChoices, campuses);
        QFETCH(QString, campus);
        QFETCH(QString, classSection);
        QFETCH(SentFields, fields);

        const bool several = campuses.size() > 1;
        ImportStudentsDialog* dialog = open(campuses);
        QVERIFY(dialog);
        QCOMPARE(dialog->campusDropdown() != nullptr, several);
        // The label is made of the two years: 2025-04-01 to 2026-03-31 reads "2025-2026". It is
        // chosen without a click because that session is marked current.
        QCOMPARE(dialog->sessionDropdown()->comboBox()->currentText(), QString("2025-2026"));
        QCOMPARE(dialog->fileButton()->text(), QString("Choose the Excel sheet"));
        QVERIFY(!dialog->importButton()->isEnabled());  // no sheet yet

        if (!campus.isEmpty())
            choose(dialog->campusDropdown(), campus);
        // A class is picked first so that the later choice of "Use the sheet" is a real step back.
        // Without it the drop-down would already stand there and the row would prove nothing.
        if (classSection == "Use the sheet")
            choose(dialog->classSectionDropdown(), "Nursery - A");
        if (!classSection.isEmpty())
            choose(dialog->classSectionDropdown(), classSection);
        // The answer must be queued before the click, since the click is what makes the dialog ask
        // for a file.
        files->answerOpen("students.xlsx", "PK sheet bytes");
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        // The pick arrives asynchronously, so the test waits for the button to take the file's
        // name before it looks at Import.
        QTRY_COMPARE(dialog->fileButton()->text(), QString("students.xlsx"));
        // One opening, with both Excel endings in a single filter. The list compare also fails if
        // the file dialog was opened twice.
        QCOMPARE(files->opened, QList<FileFilter>{FileFilter::withExtensions({"xlsx", "xls"})});

        QVERIFY(dialog->importButton()->isEnabled());
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasResult());

        QCOMPARE(imports().size(), 1);
        const RecordedRequest sent = imports().first();
        // Names are compared first as a list, for the order and for fields too many or missing;
        // the values are then looked up part by part.
        QStringList expectedNames;
        for (const auto& [key, value] : fields)
            expectedNames << key;
        QCOMPARE(fieldNames(sent), expectedNames);
        QVERIFY(sent.part("file"));
        QCOMPARE(sent.part("file")->fileName, QByteArray("students.xlsx"));
        QCOMPARE(sent.part("file")->body, QByteArray("PK sheet bytes"));
        for (const auto& [key, value] : fields)
            QCOMPARE(QString::fromUtf8(sent.part(key.toUtf8())->body), value);

        // The result stays on screen; "Close" answers true so the list reloads.
        QCOMPARE(dialog->resultLabel()->text(), QString("12 students imported."));
        QVERIFY(dialog->resultLabel()->isVisible());
        QVERIFY(dialog->importButton()->isHidden());
        QCOMPARE(dialog->closeButton()->text(), QString("Close"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Closing after a result answers true, even though the button pressed is the same one that
        // cancels before an import.
        QVERIFY(answered());
    }

    // An import whose answer was lost may have added the students: Import is held (pressing it
    // sends nothing) while Cancel still leaves, until "Reload and check" has read the list
    // behind the dialog again. A read that fails keeps the hold.
    void aLostAnswerHoldsTheImportUntilTheListBehindIsReadAgain()
    {
        // The request reaches the server but gets no reply, so the dialog cannot know whether the
        // students were added. The list's 500 makes the first reload fail too.
        server->onAdmin("POST", "students/import", FakeReply::drop());
        server->onAdmin("GET", "students", FakeReply::json(500, Json{{"error", "The list is being moved."}}));
        ImportStudentsDialog* dialog = open();
        // The list of the page the dialog stands over.
        const AdminApi shared = api();
        // Put under the same host as the dialog, this view plays the page's list. Pressing "Reload
        // and check" has to run its loader again, which the server sees as one more GET of the
        // students.
        auto* list = new AsyncView(
            [shared]() -> QCoro::Task<Json> {
                // A lambda's captures live in the lambda object and not in the coroutine's frame.
                // The local copy is in the frame, so it stays valid across the co_await, and
                // unlike the const capture it can be changed by the call.
                AdminApi call = shared;
                co_return co_await call.getMap("students");
            },
            [](const Json&) -> QWidget* { return new QWidget; });
        list->setParent(host.get());
        files->answerOpen("students.xlsx", "PK sheet bytes");
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->importButton()->isEnabled());
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);

        QPushButton* reload = nullptr;
        // The macro evaluates its condition again on every try, so the assignment inside it fills
        // `reload` as soon as the button exists. After this line the pointer is set.
        QTRY_VERIFY((reload = dialog->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        // Just the end of the message is compared, so the wording that comes before it may vary.
        QVERIFY(dialog->errorLabel()->text().endsWith("it may or may not have been saved. Reload and check before saving again."));
        QVERIFY(!dialog->importButton()->isEnabled());
        QVERIFY(dialog->closeButton()->isEnabled());
        // Pressing the held button must send nothing; the count of one import near the end of the
        // test covers this click.
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);

        // Taken after the hold began, so reads made before this point do not count towards the
        // expected one more.
        const qsizetype readsBefore = server->requestsTo("GET", "/api/admin/students").size();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students").size(), readsBefore + 1);
        // The button being enabled again marks the end of the read. The checks that follow would
        // otherwise look at a reload still under way.
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(dialog->findChild<QPushButton*>("reloadAndCheck"));
        QVERIFY(!dialog->importButton()->isEnabled());

        // The list read shows students, not the import: it cannot tell, and the import stays
        // held with the file picked.
        server->onAdmin("GET", "students", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students").size(), readsBefore + 2);
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(dialog->findChild<QPushButton*>("reloadAndCheck"));
        QVERIFY(!dialog->importButton()->isEnabled());
        QCOMPARE(dialog->pickedFile()->name, QString("students.xlsx"));
        // One request in all: neither the press on the held button nor the two reloads sent the
        // import again.
        QCOMPARE(imports().size(), 1);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(!answered());
    }

    void anAnswerWithoutMessageStillCountsAsImported()
    {
        // An empty object is still a success. The dialog must therefore track its result apart
        // from the message, since the label's text stays empty here.
        server->onAdmin("POST", "students/import", FakeReply::json(200, Json::object()));
        ImportStudentsDialog* dialog = open();
        files->answerOpen("students.xls", "bytes");
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->importButton()->isEnabled());
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasResult());
        QCOMPARE(dialog->resultLabel()->text(), QString());
        QCOMPARE(dialog->closeButton()->text(), QString("Close"));
        // Escape after a result closes as "Close" does: the students are in.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(answered());
    }

    void aRefusalKeepsTheSheetAndTheChoices()
    {
        // The refusal is queued for one request, and the second import falls through to the
        // standing 200 from init(). The delay of 200 ms keeps the first request running while the
        // busy state is checked.
        server->enqueueAdmin("POST", "students/import",
                             FakeReply::json(422, Json{{"error", "Row 4: the class does not exist."}}).withDelay(200));
        ImportStudentsDialog* dialog = open({{1, "Main"}, {2, "City"}});
        choose(dialog->campusDropdown(), "City");
        choose(dialog->classSectionDropdown(), "Nursery - A");
        files->answerOpen("students.xlsx", "bytes");
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->importButton()->isEnabled());

        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        // While it runs nothing can send twice or close the dialog.
        QVERIFY(dialog->isBusy());
        QVERIFY(!dialog->importButton()->isEnabled());
        QVERIFY(!dialog->fileButton()->isEnabled());
        QVERIFY(!dialog->closeButton()->isEnabled());
        // The session drop-down stays usable during the import; only the buttons are locked.
        QVERIFY(dialog->sessionDropdown()->isEnabled());
        // A second press while busy. The total of two imports below, one refused and one accepted,
        // shows that this press added none.
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);

        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->errorLabel()->text(), QString("Row 4: the class does not exist."));
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(!dialog->hasResult());
        QCOMPARE(dialog->fileButton()->text(), QString("students.xlsx"));
        QCOMPARE(dialog->campusDropdown()->comboBox()->currentText(), QString("City"));
        QCOMPARE(dialog->classSectionDropdown()->comboBox()->currentText(), QString("Nursery - A"));
        QCOMPARE(dialog->closeButton()->text(), QString("Cancel"));

        // Again, now accepted: the same fields go out and the error goes.
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasResult());
        QVERIFY(dialog->errorLabel()->isHidden());
        QCOMPARE(imports().size(), 2);
        // The retry sends the class fields without a new choice, which proves that the refusal
        // left the drop-downs as they were and not just their look.
        QCOMPARE(fieldNames(imports()[1]), (QStringList{"sessionId", "campusId", "classId", "sectionId"}));
        QCOMPARE(imports()[1].part("campusId")->body, QByteArray("2"));
    }

    void withoutCurrentSessionImportWaitsForAChoice()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups(false)));
        ImportStudentsDialog* dialog = open();
        // An index of -1 means that nothing is chosen. The dialog must not fall back to the first
        // session in the list.
        QCOMPARE(dialog->sessionDropdown()->comboBox()->currentIndex(), -1);
        files->answerOpen("students.xlsx", "bytes");
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        // Waits for the picked file and not for Import, because Import has to stay disabled until
        // a session is chosen as well.
        QTRY_VERIFY(dialog->pickedFile().has_value());
        QVERIFY(!dialog->importButton()->isEnabled());
        choose(dialog->sessionDropdown(), "2024-2025");
        QVERIFY(dialog->importButton()->isEnabled());
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasResult());
        QCOMPARE(imports().first().part("sessionId")->body, QByteArray("1"));
    }

    void aSecondSheetReplacesTheFirstAndCancellingKeepsIt()
    {
        ImportStudentsDialog* dialog = open();
        // Answers are used in the order they were queued: the first two clicks pick a file, the
        // third is cancelled.
        files->answerOpen("first.xlsx", "one");
        files->answerOpen("second.xls", "two");
        files->cancelOpen();
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->fileButton()->text(), QString("first.xlsx"));
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->fileButton()->text(), QString("second.xls"));
        QTest::mouseClick(dialog->fileButton(), Qt::LeftButton);
        // A cancelled pick changes nothing on screen, so the number of openings is the sign that
        // the third one took place. The processEvents call then lets its answer through before the
        // name is compared.
        QTRY_COMPARE(files->opened.size(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->fileButton()->text(), QString("second.xls"));
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasResult());
        QCOMPARE(imports().first().part("file")->body, QByteArray("two"));
    }

    void cancelAnswersFalseAndSendsNothing()
    {
        ImportStudentsDialog* dialog = open();
        QCOMPARE(dialog->closeButton()->text(), QString("Cancel"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(!answered());
        QVERIFY(imports().isEmpty());
    }

    void lookupsArrivingAfterTheCloseChangeNothing()
    {
        // open() waits for the lookups and cannot be used here, so the dialog is shown by hand and
        // closed while the 300 ms reply is still on its way.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()).withDelay(300));
        host = std::make_unique<QWidget>();
        host->show();
        answer = showImportStudentsDialog(host.get(), api(), {{5, "Main"}});
        // The QPointer turns null when the dialog is deleted, so it can be tested after the close,
        // where a plain pointer would dangle.
        QPointer<ImportStudentsDialog> dialog = host->findChild<ImportStudentsDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->spinner()->isVisible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(!answered());
        // This reply takes 500 ms and the lookups 300 ms, so once the ping is answered the late
        // lookups have arrived and had their chance to touch the closed dialog.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(500));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QTRY_VERIFY(!dialog);
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
    }

    // The lookups fail: what failed stands in place of the form with "Try again", which reads
    // them again; only Cancel works meanwhile.
    void failedLookupsTakeThePlaceOfTheForm()
    {
        // The queued 500 serves the first read, and the standing 200 on the next line answers the
        // retry.
        server->enqueueAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "The lookups are down."}}));
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()));
        ImportStudentsDialog* dialog = open();
        QLabel* failure = dialog->loadSign()->errorBox()->messageLabel();
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QString("The lookups are down."));
        QVERIFY(!dialog->spinner()->isVisible());
        // The form's fields do not exist until the lookups are in, so these accessors return null.
        // The Import and close buttons are there from the start.
        QVERIFY(!dialog->sessionDropdown());
        QVERIFY(!dialog->fileButton());
        QVERIFY(!dialog->importButton()->isEnabled());
        QVERIFY(dialog->closeButton()->isEnabled());

        QTest::mouseClick(dialog->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->sessionDropdown() && dialog->sessionDropdown()->isVisible());
        QVERIFY(!failure->isVisible());
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 2);
    }

    void theSampleSheet_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("saveAsked");
        QTest::addColumn<QString>("snack");
        QTest::newRow("served: offered under its name") << 200 << true << "";
        QTest::newRow("not found: nothing happens") << 404 << false << "";
        // The server's own text, "down", must not appear: a failed download has its fixed message.
        // A 404, by contrast, passes without a word.
        QTest::newRow("failed: the error snack") << 500 << false << "Could not load the file.";
    }
    void theSampleSheet()
    {
        QFETCH(int, status);
        QFETCH(bool, saveAsked);
        QFETCH(QString, snack);
        if (status == 200)
            server->onAdmin("GET", "students/import/sample",
                            FakeReply::bytes(200, "PK\x03\x04 sheet", "application/octet-stream"));
        else if (status == 404)
            server->onAdmin("GET", "students/import/sample", FakeReply::empty(404));
        else
            server->onAdmin("GET", "students/import/sample", FakeReply::json(status, Json{{"error", "down"}}));
        // Queued for the failing rows too, so a save dialog offered by mistake would be answered
        // and then counted in `saves`.
        files->answerSave("/home/office/Student_Upload_Format.xlsx");

        ImportStudentsDialog* dialog = open();
        QTest::mouseClick(dialog->sampleButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("GET", kSamplePath).size(), 1);
        if (saveAsked) {
            QTRY_COMPARE(files->written.size(), 1);
            QCOMPARE(files->written[0].suggestedName, QString("Student_Upload_Format.xlsx"));
            QCOMPARE(files->written[0].bytes, QByteArray("PK\x03\x04 sheet"));
        }
        if (!snack.isEmpty()) {
            QTRY_VERIFY(SnackHost::of(host.get())->current());
            QCOMPARE(SnackHost::of(host.get())->current()->message(), snack);
            QVERIFY(SnackHost::of(host.get())->current()->isError());
        }
        // Let a late reply arrive before looking at what did not happen.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        // The number of save dialogs asked for, checked in every row: one when the sheet was
        // served, none after a 404 or a 500.
        QCOMPARE(files->saves.size(), saveAsked ? 1 : 0);
        if (snack.isEmpty())
            QVERIFY(!SnackHost::of(host.get())->current());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->errorLabel()->isHidden());
    }
};

QTEST_MAIN(StudentImportTest)
#include "tst_student_import.moc"
