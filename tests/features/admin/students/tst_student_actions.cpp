// The group dialogs of the student area as a user meets them: moving ticked students to
// another section, deleting ticked students after typing DELETE, and re-admitting an
// expelled student; their requests, their checks, and a refusal shown in the dialog.
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"
#include "support/tick_list_keys.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::runTask;
using zorvane::testing::tickRowOf;
using zorvane::testing::toggleTick;


namespace {

// The full path, as recorded requests are looked up by it; replies are registered with the short
// form "students".
const QByteArray kStudentsPath = "/api/admin/students";
using Pairs = QList<QPair<QString, QString>>;

// The lookups the dialogs fill their pickers from. A class-section has an id of its own besides
// its class and section: "Grade 7 - A" is 107, made of class 5 and section 1. Section 1 also
// occurs in class 4, so neither part alone identifies it. With `withCurrentSession` false, neither
// session is marked current.
Json lookups(bool withCurrentSession = true)
{
    auto cs = [](int id, int classId, int sectionId, const char* cls, const char* section) {
        return Json{{"id", id},         {"classId", classId}, {"sectionId", sectionId},
                    {"campusId", 1},    {"className", cls},   {"sectionName", section}};
    };
    return Json{{"classSections", Json::array({cs(104, 4, 1, "Grade 5", "A"), cs(106, 4, 3, "Grade 5", "C"),
                                               cs(107, 5, 1, "Grade 7", "A")})},
                {"sessions", Json::array({Json{{"id", 1}, {"from", "2023-04-01"}, {"to", "2024-03-31"}, {"current", false}},
                                          Json{{"id", 2}, {"from", "2024-04-01"}, {"to", "2025-03-31"},
                                               {"current", withCurrentSession}}})}};
}

// One page of students with ids running from `first`: page(501, 20, 520) holds 501 to 520. `total`
// is given separately from `count`, so a page can say that more students follow it.
Json page(int first, int count, int total)
{
    Json items = Json::array();
    for (int id = first; id < first + count; ++id)
        items.push_back(Json{{"id", id},
                             {"registrationNo", QString("R-%1").arg(id).toStdString()},
                             {"name", QString("Student %1").arg(id).toStdString()}});
    return Json{{"items", items}, {"total", total}};
}


// Keeps the order of the list, because the order of ids in a request is part of what the tests
// check.
QList<qint64> idsOf(const Json& list)
{
    QList<qint64> ids;
    for (const Json& id : list)
        ids << id.get<qint64>();
    return ids;
}

// The registration number a tick of the student `id` reads under the name.
QString registration(int id) { return QString("R-%1").arg(id); }

}  // namespace

// Tests the three dialogs with one fixture. init() registers good replies for the lookups and the
// student list; a test overrides what it needs, opens its dialog with show(), and works it through
// its pickers, ticks and buttons. The outcome is read from the recorded requests, the dialog's
// `finished` signal and the message shown over the window.
class StudentActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // The window the dialogs open over. Messages are looked up on it and not on the dialog, so
    // they can still be read after the dialog has ended.
    std::unique_ptr<QWidget> host;

    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Opens the dialog over a window, as the list does, and waits for its form.
    template <typename D>
    D* show(D* dialog)
    {
        // open() returns at once, unlike exec(), which would hold the test in its own event loop
        // until the dialog closed.
        dialog->open();
        // The form appears only after the lookups have been answered. The lambda takes the bare
        // return that QTRY_VERIFY makes on failure, which a function returning a pointer could not
        // contain.
        [&] { QTRY_VERIFY(dialog->isFormShown()); }();
        return dialog;
    }

    // The message now showing, or an empty string when there is none, so it can be compared
    // without a null check.
    QString snackText() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    QList<RecordedRequest> listRequests() const { return server->requestsTo("GET", kStudentsPath); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    // Gives each test a fresh server with three class-sections and three students, ids 1 to 3.
    // Registering a path again replaces these replies, so tests do so before the dialog asks.
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()));
        server->onAdmin("GET", "students", FakeReply::json(200, page(1, 3, 3)));
        host = std::make_unique<QWidget>();
        host->resize(1000, 800);
        host->show();
    }
    // The window goes before the server, and finishCalls() runs between the two because it works
    // on a server that still exists.
    void cleanup()
    {
        host.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // ---- Change section ----------------------------------------------------------------------------

    void changeSectionSendsTheTickOrder()
    {
        server->onAdmin("POST", "students/change-section", FakeReply::empty(200));
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        // The spy is set up before anything is pressed, so no `finished` signal can be missed.
        QSignalSpy finished(dialog, &QDialog::finished);
        choose(dialog->fromPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        QCOMPARE(dialog->tickedIds(), (QList<qint64>{1, 2, 3}));  // all ticked, in the students' order
        // The list is filtered by class and section separately, here 4 and 1, not by the
        // class-section's own id 104. The move below does send that kind of id.
        QCOMPARE(listRequests().first().queryPairs(),
                 (Pairs{{"classId", "4"}, {"sectionId", "1"}, {"page", "1"}, {"pageSize", "500"}}));

        toggleTick(dialog->ticks(), registration(1));
        // The order goes from 1, 2, 3 to 2, 3 and then to 2, 3, 1. The request must keep this
        // order and not sort it.
        toggleTick(dialog->ticks(), registration(1));  // a re-tick goes last
        choose(dialog->toPicker(), "Grade 7 - A");
        QVERIFY(dialog->moveButton()->isEnabled());
        QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);

        // The count is awaited first; reading the first signal before there is one would fail.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        const Json body = server->requestsTo("POST", "/api/admin/students/change-section").first().json();
        QCOMPARE(idsOf(body["studentIds"]), (QList<qint64>{2, 3, 1}));
        QCOMPARE(body["classSectionId"].get<int>(), 107);
        QCOMPARE(snackText(), QString("3 student(s) moved to Grade 7 - A."));
    }

    // The same class-section picked twice before its students arrive: only the latest load
    // counts, and every student is moved once.
    void pickingTheSameSectionAgainMovesEachStudentOnce()
    {
        server->onAdmin("POST", "students/change-section", FakeReply::empty(200));
        int asked = 0;
        // The first request is answered after 300 ms and the second at once, so the answers arrive
        // in the opposite order to the requests.
        server->onAdmin("GET", "students", [&asked](const RecordedRequest&) {
            // The earlier load answers last.
            return FakeReply::json(200, page(1, 3, 3)).withDelay(++asked == 1 ? 300 : 0);
        });
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        QSignalSpy finished(dialog, &QDialog::finished);
        choose(dialog->fromPicker(), "Grade 5 - A");
        choose(dialog->fromPicker(), "Grade 5 - A");
        QTRY_COMPARE(listRequests().size(), 2);
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        // Wait until the earlier, slower answer has come in too.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(400));
        // The ping takes 400 ms, longer than the 300 ms of the slow answer, so that answer has
        // come in when the count is checked again. Had it been added to the list, there would be
        // six ticks instead of three.
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QCOMPARE(dialog->ticks()->count(), 3);
        QCOMPARE(dialog->tickedIds(), (QList<qint64>{1, 2, 3}));
        choose(dialog->toPicker(), "Grade 7 - A");
        QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        const Json body = server->requestsTo("POST", "/api/admin/students/change-section").first().json();
        QCOMPARE(idsOf(body["studentIds"]), (QList<qint64>{1, 2, 3}));
        QCOMPARE(snackText(), QString("3 student(s) moved to Grade 7 - A."));
    }

    void moveNeedsTwoDifferentSectionsAndATick()
    {
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        choose(dialog->fromPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        // The same class-section on both sides blocks the move. "Grade 5 - C" is in the same class
        // but has another section, and that is enough to allow it.
        choose(dialog->toPicker(), "Grade 5 - A");
        QVERIFY(!dialog->moveButton()->isEnabled());
        choose(dialog->toPicker(), "Grade 5 - C");
        QVERIFY(dialog->moveButton()->isEnabled());
        // The students were ticked by the load, so one toggle each clears them, and a move without
        // students is blocked again.
        for (int id = 1; id <= 3; ++id)
            toggleTick(dialog->ticks(), registration(id));
        QVERIFY(dialog->tickedIds().isEmpty());
        QVERIFY(!dialog->moveButton()->isEnabled());
    }

    void changeSectionLoadsTheWholeClass()
    {
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            // Page one brings ids 1 to 500 and page two the remaining 20, both giving 520 as the
            // total.
            const bool second = request.queryValue("page") == QString("2");
            return FakeReply::json(200, second ? page(501, 20, 520) : page(1, 500, 520));
        });
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        choose(dialog->fromPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 520);
        QCOMPARE(dialog->tickedIds().size(), 520);
        // Exactly two requests: 500 and 20 make up the total of 520, so the dialog stops without
        // asking for an empty third page.
        QCOMPARE(listRequests().size(), 2);
        QCOMPARE(listRequests().last().queryValue("page"), QString("2"));
    }

    void refusedMoveKeepsTheTicks()
    {
        server->onAdmin("POST", "students/change-section", FakeReply::json(422, Json{{"error", "That section is full."}}));
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        choose(dialog->fromPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        toggleTick(dialog->ticks(), registration(2));
        choose(dialog->toPicker(), "Grade 7 - A");
        QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->errorLabel()->text(), QString("That section is full."));
        QVERIFY(dialog->isVisible());
        // The tick removed from student 2 stays removed: a refusal neither reloads the list nor
        // ticks it anew, so the user can choose another section and try again.
        QCOMPARE(dialog->tickedIds(), (QList<qint64>{1, 3}));
        QVERIFY(dialog->moveButton()->isEnabled());
    }

    // The students of the class-section chosen fail to load: what failed shows under the
    // picker with "Try again", which reads them again; nothing can be moved meanwhile.
    void failedStudentLoadOffersTryAgain()
    {
        // A queued reply is used once, ahead of the standing one from init(). The first load
        // therefore fails and the retry gets the three students.
        server->enqueueAdmin("GET", "students", FakeReply::json(500, Json{{"error", "Down for upkeep."}}));
        auto* dialog = show(new ChangeSectionDialog(api(), host.get()));
        choose(dialog->fromPicker(), "Grade 5 - A");
        QLabel* failure = nullptr;
        // The label is looked up again on each try and kept in `failure`, so that after the retry
        // the same label can be checked for having been hidden.
        QTRY_VERIFY((failure = dialog->findChild<ChoiceFailure*>()->messageLabel()) && failure->isVisible());
        QCOMPARE(failure->text(), QString("The students could not be loaded. Down for upkeep."));
        QVERIFY((dialog->ticks()->count() == 0));
        QVERIFY(!dialog->loadingBar()->isVisible());
        choose(dialog->toPicker(), "Grade 7 - A");
        // Both sections are chosen and they differ, so what blocks the move here is that there are
        // no students to tick.
        QVERIFY(!dialog->moveButton()->isEnabled());

        QTest::mouseClick(dialog->findChild<ChoiceFailure*>()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        QVERIFY(!failure->isVisible());
        QVERIFY(dialog->moveButton()->isEnabled());
    }

    // ---- Bulk delete -------------------------------------------------------------------------------

    void deleteNeedsExactlyDelete_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("lower case") << "delete" << false;
        QTest::newRow("capitalised") << "Delete" << false;
        QTest::newRow("longer") << "DELETED" << false;
        // Blanks around the word are ignored, but its case and its length aren't.
        QTest::newRow("blanks around") << " DELETE " << true;
        QTest::newRow("exact") << "DELETE" << true;
    }
    void deleteNeedsExactlyDelete()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        auto* dialog = show(new BulkDeleteDialog(api(), host.get()));
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        // Unlike the section dialog, which ticks everyone on loading, this one starts with no
        // ticks, so each student to delete is picked by hand.
        QVERIFY(dialog->tickedIds().isEmpty());  // nothing ticked after loading
        // Deleting also needs a tick. Without this one, the rows expecting a disabled button would
        // pass whatever was typed.
        toggleTick(dialog->ticks(), registration(2));
        QTest::keyClicks(dialog->confirmField()->lineEdit(), typed);
        QCOMPARE(dialog->deleteButton()->isEnabled(), enabled);
    }

    void deleteShowsTheOutcome_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("kept");  // empty: no line
        // A student the server kept, with its reason. The server answers 200 even when it has
        // deleted no one, so these cases are outcomes to show and not errors.
        auto skipped = [](int id, const char* reason) { return Json{{"id", id}, {"reason", reason}}; };
        QTest::newRow("all kept for one reason")
            << Json{{"deleted", 0},
                    {"skipped", Json::array({skipped(1, "Has fee records."), skipped(2, "Has fee records."),
                                             skipped(3, "Has fee records.")})}}
            << "0 student(s) deleted." << "3 kept: Has fee records.";
        // Students 3 and 2 share one reason and student 1 has another. The line counts all three
        // but names each reason once, in the order they first appear: "Has results." comes before
        // "Has fee records.".
        QTest::newRow("distinct reasons in first-seen order")
            << Json{{"deleted", 0},
                    {"skipped", Json::array({skipped(3, "Has results."), skipped(1, "Has fee records."),
                                             skipped(2, "Has results.")})}}
            << "0 student(s) deleted." << "3 kept: Has results.; Has fee records.";
        QTest::newRow("none kept") << Json{{"deleted", 3}, {"skipped", Json::array()}} << "3 student(s) deleted." << "";
    }
    void deleteShowsTheOutcome()
    {
        QFETCH(Json, answer);
        QFETCH(QString, deleted);
        QFETCH(QString, kept);
        server->onAdmin("POST", "students/bulk-delete", FakeReply::json(200, answer));
        auto* dialog = show(new BulkDeleteDialog(api(), host.get()));
        QSignalSpy finished(dialog, &QDialog::finished);
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        // This dialog asks for pages of 200 students, where the section dialog asks for 500.
        QCOMPARE(listRequests().first().queryValue("pageSize"), QString("200"));
        // Ticked out of order on purpose: the request must carry 3, 1, 2, the order of the ticks
        // and not of the list.
        toggleTick(dialog->ticks(), registration(3));
        toggleTick(dialog->ticks(), registration(1));
        toggleTick(dialog->ticks(), registration(2));
        QTest::keyClicks(dialog->confirmField()->lineEdit(), "DELETE");
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);

        QTRY_VERIFY(dialog->result());
        const Json body = server->requestsTo("POST", "/api/admin/students/bulk-delete").first().json();
        QCOMPARE(idsOf(body["studentIds"]), (QList<qint64>{3, 1, 2}));
        // The typed word travels with the request, so the server receives the confirmation as well
        // as the ids.
        QCOMPARE(QString::fromStdString(body["confirm"].get<std::string>()), QString("DELETE"));
        QCOMPARE(dialog->deletedLabel()->text(), deleted);
        // With no one kept, the line is hidden and not shown as "0 kept".
        QCOMPARE(dialog->keptLabel()->isVisible(), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(dialog->keptLabel()->text(), kept);
        // The outcome stays: no more deleting, choosing or ticking.
        QVERIFY(!dialog->deleteButton()->isVisible());
        QVERIFY(!dialog->classSectionPicker()->isEnabled());
        QVERIFY(!dialog->ticks()->isEnabled());
        QVERIFY(!dialog->confirmField()->isEnabled());
        QCOMPARE(dialog->closeButton()->text(), QString("Close"));

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        // Closing after an outcome counts as accepted, even in the cases where no student was
        // deleted.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    void refusedDeleteKeepsTicksAndWord()
    {
        server->onAdmin("POST", "students/bulk-delete", FakeReply::json(403, Json{{"error", "Not allowed."}}));
        auto* dialog = show(new BulkDeleteDialog(api(), host.get()));
        QSignalSpy finished(dialog, &QDialog::finished);
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        toggleTick(dialog->ticks(), registration(1));
        QTest::keyClicks(dialog->confirmField()->lineEdit(), "DELETE");
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->errorLabel()->text(), QString("Not allowed."));
        QVERIFY(!dialog->result());
        QCOMPARE(dialog->tickedIds(), (QList<qint64>{1}));
        QCOMPARE(dialog->confirmField()->text(), QString("DELETE"));
        QVERIFY(dialog->deleteButton()->isEnabled());
        // The button reads "Cancel" until there is an outcome; only then does it become "Close".
        QCOMPARE(dialog->closeButton()->text(), QString("Cancel"));
        // The ticks and the word are typed work: Cancel asks before they go.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        ConfirmPrompt* question = nullptr;
        // The question appears some time after the click, so the search for it is repeated until
        // it exists and is visible.
        QTRY_VERIFY((question = dialog->findChild<ConfirmPrompt*>()) && question->isVisible());
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        // The dialog has to stay open while the question stands; only the answer ends it.
        QCOMPARE(finished.size(), 0);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    }

    // A delete whose answer was lost is not held: the class-section is read again at once, so
    // the students still in it show, and the message says it may or may not have happened.
    void aDeleteWhoseAnswerWasLostReadsTheClassSectionAgain()
    {
        // The server takes the request but gives no answer, so the dialog can't know whether the
        // students were deleted.
        server->onAdmin("POST", "students/bulk-delete", FakeReply::drop());
        auto* dialog = show(new BulkDeleteDialog(api(), host.get()));
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        toggleTick(dialog->ticks(), registration(1));
        QTest::keyClicks(dialog->confirmField()->lineEdit(), "DELETE");
        // Stands for a delete that did happen: the next read finds only students 2 and 3. It is
        // set before the click because the dialog reads again without being asked.
        server->onAdmin("GET", "students", FakeReply::json(200, page(2, 2, 2)));
        const qsizetype readsBefore = listRequests().size();
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(listRequests().size(), readsBefore + 1);
        QTRY_COMPARE(dialog->ticks()->count(), 2);
        QCOMPARE(tickRowOf(dialog->ticks(), registration(1)), -1);
        QVERIFY(dialog->errorLabel()->text().endsWith("it may or may not have been saved. Reload and check before saving again."));
        // No button to check is offered here, as the list has already been read again. The
        // re-admit dialog handles a lost answer in the other way, with that button.
        QVERIFY(!dialog->findChild<QPushButton*>("reloadAndCheck"));
        QVERIFY(!dialog->result());
        // The lost request must not be repeated by the dialog on its own.
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/bulk-delete").size(), 1);
    }

    void anEarlierClassSectionsReplyIsDropped()
    {
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            // Both ids are tested because "Grade 5 - A" and "Grade 7 - A" share section 1. Only
            // the first is held back for 300 ms; the other is answered at once with students 40
            // and 41.
            if (request.queryValue("sectionId") == QString("1") && request.queryValue("classId") == QString("4"))
                return FakeReply::json(200, page(1, 5, 5)).withDelay(300);
            return FakeReply::json(200, page(40, 2, 2));
        });
        auto* dialog = show(new BulkDeleteDialog(api(), host.get()));
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        choose(dialog->classSectionPicker(), "Grade 7 - A");
        QTRY_COMPARE(dialog->ticks()->count(), 2);
        // Waits past the 300 ms of the dropped reply. Had it been taken, the list would show its
        // five students instead of two.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(500));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QCOMPARE(dialog->ticks()->count(), 2);
        QVERIFY(tickRowOf(dialog->ticks(), registration(40)) >= 0);
    }

    // ---- Re-admit ----------------------------------------------------------------------------------

    void readmitSendsTheChoices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty reason") << "" << "";
        QTest::newRow("reason trimmed") << "  Fees settled  " << "Fees settled";
    }
    void readmitSendsTheChoices()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        server->onAdmin("POST", "students/7/readmit", FakeReply::empty(200));
        auto* dialog = show(new ReadmitDialog(7, "Usman Tariq", api(), host.get()));
        QSignalSpy finished(dialog, &QDialog::finished);
        QCOMPARE(dialog->windowTitle(), QString("Re-admit Usman Tariq"));
        // The session is chosen in advance because the lookups mark it as current, and its label
        // is made of the years in its dates: 2024-04-01 to 2025-03-31 reads "2024-2025".
        QCOMPARE(dialog->sessionPicker()->comboBox()->currentText(), QString("2024-2025"));
        // With the session already set, the missing class-section is what keeps the button off.
        // The reason is optional, as the row with an empty one shows.
        QVERIFY(!dialog->readmitButton()->isEnabled());
        choose(dialog->classSectionPicker(), "Grade 7 - A");
        QTest::keyClicks(dialog->reasonField()->lineEdit(), typed);
        QTest::mouseClick(dialog->readmitButton(), Qt::LeftButton);

        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        const Json body = server->requestsTo("POST", "/api/admin/students/7/readmit").first().json();
        // The whole body is compared, so an extra field would fail the test, and an empty reason
        // has to be sent as "" and not left out.
        QCOMPARE(body, (Json{{"sessionId", 2}, {"classSectionId", 107}, {"reason", reason.toStdString()}}));
        // Checks that the fields keep the order they were written in; sorted by name,
        // "classSectionId" would come first.
        QCOMPARE(QString::fromStdString(body.begin().key()), QString("sessionId"));
        QCOMPARE(snackText(), QString("Student re-admitted."));
    }

    // A re-admission whose answer was lost is held in the dialog (Cancel still leaves) until
    // "Reload and check" has read the student: no longer expelled, the dialog ends as saved;
    // still expelled, the choices stay and Re-admit is offered again. It is sent once.
    void aLostReadmissionIsCheckedOnTheStudent_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("re-admitted") << true;
        QTest::newRow("still expelled") << false;
    }
    void aLostReadmissionIsCheckedOnTheStudent()
    {
        QFETCH(bool, booked);
        server->onAdmin("POST", "students/7/readmit", FakeReply::drop());
        auto* dialog = show(new ReadmitDialog(7, "Usman Tariq", api(), host.get()));
        QSignalSpy finished(dialog, &QDialog::finished);
        choose(dialog->classSectionPicker(), "Grade 7 - A");
        QTest::keyClicks(dialog->reasonField()->lineEdit(), "Back from abroad");
        QTest::mouseClick(dialog->readmitButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = dialog->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QVERIFY(!dialog->readmitButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        // The button is disabled at this point, so the click must do nothing. The count of
        // requests at the end of the test confirms it.
        QTest::mouseClick(dialog->readmitButton(), Qt::LeftButton);

        // What the student's record says decides the outcome: no longer expelled means the lost
        // request did take effect.
        server->onAdmin("GET", "students/7", FakeReply::json(200, Json{{"id", 7}, {"name", "Usman Tariq"},
                                                                         {"isExpelled", !booked}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        if (booked) {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
            QTRY_COMPARE(snackText(), QString("Student re-admitted."));
        } else {
            QTRY_VERIFY(dialog->readmitButton()->isEnabled());
            // The check has settled the question, so its button is gone and the dialog works as it
            // did before sending.
            QVERIFY(!dialog->findChild<QPushButton*>("reloadAndCheck"));
            QCOMPARE(dialog->reasonField()->text(), QString("Back from abroad"));
            QCOMPARE(finished.size(), 0);
        }
        QCOMPARE(server->requestsTo("GET", "/api/admin/students/7").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/7/readmit").size(), 1);
    }

    void readmitWithoutACurrentSessionWaitsForOne()
    {
        // Replaces the lookups from init() with ones that mark no session as current, so the
        // dialog has nothing to choose in advance.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups(false)));
        auto* dialog = show(new ReadmitDialog(7, "Usman Tariq", api(), host.get()));
        QCOMPARE(dialog->sessionPicker()->comboBox()->currentIndex(), -1);
        choose(dialog->classSectionPicker(), "Grade 7 - A");
        // The class-section alone isn't enough: the button waits for the session too, and the
        // dialog doesn't fall back on the latest one.
        QVERIFY(!dialog->readmitButton()->isEnabled());
        choose(dialog->sessionPicker(), "2023-2024");
        QVERIFY(dialog->readmitButton()->isEnabled());
    }

    void refusedReadmissionKeepsTheReason()
    {
        server->onAdmin("POST", "students/7/readmit", FakeReply::json(400, Json{{"error", "The class is full."}}));
        auto* dialog = show(new ReadmitDialog(7, "Usman Tariq", api(), host.get()));
        choose(dialog->classSectionPicker(), "Grade 7 - A");
        QTest::keyClicks(dialog->reasonField()->lineEdit(), "Back from abroad");
        QTest::mouseClick(dialog->readmitButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->errorLabel()->text(), QString("The class is full."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->reasonField()->text(), QString("Back from abroad"));
        // A refusal is a definite answer, so the dialog can offer the button again at once,
        // without the check that a lost answer needs.
        QVERIFY(dialog->readmitButton()->isEnabled());
    }

    // The class lookups fail: what failed stands in place of the form with "Try again", which
    // reads them again; only Cancel works meanwhile.
    void failedLookupsShowInPlaceOfTheForm()
    {
        // Used for the first request only; the retry then gets the standing reply from init().
        server->enqueueAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Down for upkeep."}}));
        // Opened directly, since show() waits for the form, which must not appear here until the
        // retry.
        auto* dialog = new ReadmitDialog(7, "Usman Tariq", api(), host.get());
        dialog->open();
        QTRY_COMPARE(dialog->loadErrorLabel()->text(), QString("Down for upkeep."));
        QVERIFY(dialog->loadErrorLabel()->isVisible());
        QVERIFY(!dialog->isFormShown());
        QVERIFY(!dialog->readmitButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());

        QTest::mouseClick(dialog->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isFormShown());
        QVERIFY(dialog->classSectionPicker()->isVisible());
    }
};

// Makes the QApplication the dialogs need and runs the test slots, which are found through the
// meta-object code in the .moc include below.
QTEST_MAIN(StudentActionsTest)
#include "tst_student_actions.moc"
