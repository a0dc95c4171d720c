// Drop-downs whose list cannot be loaded, against the demo school with one scripted failure:
// the page says which list failed and why, "Try again" asks for it once more, and nothing
// that needs the missing list is sent meanwhile. A list of the wrong kind in a form's choice
// lists is such a failure too.
#include "features/admin/fees/fee_setup_fixture.h"

#include "features/admin/campus/hostel_screens.h"
#include "features/admin/campus/library_screens.h"
#include "features/admin/exams/add_exam_remarks_screen.h"
#include "features/admin/exams/bulk_result_entry_screen.h"
#include "features/admin/exams/date_sheet_screen.h"
#include "features/admin/exams/edit_student_results_screen.h"
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/edit_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "features/admin/homework/homework_page_screen.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/users/roles_screen.h"
#include "features/admin/users/users_screen.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

using Make = std::function<QWidget*()>;
// Brings the place where the list would stand into view (a tab of the page); none: it is in
// view as the page opens.
using Bring = std::function<void(QWidget* page)>;

struct Page {
    const char* name;
    QByteArray endpoint;  // the GET of the list
    QString failureName;  // the object name of the line that says so
    QString list;         // how the line names the list
    Make make;
    int asks = 1;  // times the page asks for the list before it settles
    Bring bring{};
    // The list is read after other reads of the page, on a kept-alive connection: a connection
    // dropped under it is tried once more on a fresh one before the read fails.
    bool afterOtherReads = false;
};

// The student form's Academic tab, where the fee types and the drivers stand.
void academicTab(QWidget* page)
{
    auto* screen = qobject_cast<StudentFormScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->form());
    screen->form()->tabs()->setCurrentIndex(1);
}

// The first role's "Add User In Role", whose users are read as the form opens.
void addUserInRole(QWidget* page)
{
    auto* screen = qobject_cast<RolesScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->table() && screen->table()->rowCount() > 0);
    pressAction(screen->table(), 0, 2, 1);
}

QList<Page> pages()
{
    return {
        // Its picker is made afresh once the first campus is chosen, and reads the classes again.
        {"Fee Structure classes", "lookups/classes", "", "The classes could not be loaded. ",
         [] { return new FeeStructureScreen(std::nullopt, std::nullopt); }, 2},
        {"Discount or Fine classes", "lookups/classes", "", "The classes could not be loaded. ",
         [] { return new ExtraFeeScreen; }},
        {"Discount or Fine fee types", "fees/types", "feeTypesError", "The fee types could not be loaded. ",
         [] { return new ExtraFeeScreen; }},
        {"Pay Slips employees", "lookups/employees", "employeesError", "The employees could not be loaded. ",
         [] { return new PaySlipScreen(std::nullopt, std::nullopt, std::nullopt); }},
        {"Bonus and Deduction employees", "lookups/employees", "employeesError", "The employees could not be loaded. ",
         [] { return new BonusDeductionScreen; }},
        {"Bonus and Deduction pay heads", "payroll/payheads", "payHeadsError", "The pay heads could not be loaded. ",
         [] { return new BonusDeductionScreen; }},
        {"Edit Fee payment methods", "fees/payment-methods", "paymentMethodsError",
         "The payment methods could not be loaded. ", [] { return new EditFeeScreen; }},
        {"Advance Fee optional fees", "fees/optional", "optionalFeesError", "The optional fees could not be loaded. ",
         [] { return new AdvanceFeeScreen; }},
        {"Transport Fee stops", "fees/transport/stops", "stopsError", "The stops could not be loaded. ",
         [] { return new TransportFeeScreen; }},
        {"Class Fee fee groups", "fees/groups", "feeGroupsError", "The fee groups could not be loaded. ",
         [] { return new ClassFeeScreen; }},
        {"Exam Remarks presets", "lookups/remark-presets", "presetsError", "The remark presets could not be loaded. ",
         [] { return new AddExamRemarksScreen; }},
        {"Edit Student Result presets", "lookups/remark-presets", "presetsError",
         "The remark presets could not be loaded. ", [] { return new EditStudentResultsScreen; }},
        // The fee types and the drivers come in one answer; Try again under either reads it again.
        {"Add Student fee types", "lookups/student-form", "feeTypesError", "The fee types could not be loaded. ",
         [] { return new StudentFormScreen(std::nullopt, {}, std::nullopt); }, 1, academicTab, true},
        {"Add Student drivers", "lookups/student-form", "driversError", "The drivers could not be loaded. ",
         [] { return new StudentFormScreen(std::nullopt, {}, std::nullopt); }, 1,
         [](QWidget* page) {
             academicTab(page);
             auto* screen = qobject_cast<StudentFormScreen*>(page);
             auto* transport = screen->form()->findChild<QCheckBox*>("allowTransport");
             QVERIFY(transport);
             transport->setChecked(true);  // the drivers stand with the transport's fields
         },
         true},
        {"Add User In Role users", "roles/assignable-users", "", "The users could not be loaded. ",
         [] { return new RolesScreen; }, 1, addUserInRole, true},
        // The criteria picker's classes and sections.
        {"Date Sheet classes", "lookups/classes", "classesLine", "The classes could not be loaded. ",
         [] { return new DateSheetScreen(std::nullopt, std::nullopt); }},
        {"Homework classes", "lookups/classes", "classesLine", "The classes could not be loaded. ",
         [] { return new HomeworkPageScreen; }},
        {"Bulk Result Entry classes", "lookups/classes", "classesLine", "The classes could not be loaded. ",
         [] { return new BulkResultEntryScreen; }},
    };
}

// A form whose choice lists come in one answer, and the list in it that is broken.
struct FormLists {
    const char* name;
    QByteArray endpoint;
    Json answer;  // the lists the form reads first, the broken one left out
    const char* broken;
    Make make;
};

QList<FormLists> formLists()
{
    // The admission's rooms are read for the hostel the form starts with.
    const Json hostels = Json::array({Json{{"id", 1}, {"name", "Iqbal House"}}});
    return {
        {"Hostel Rooms", "lookups/hostel-form", Json::object(), "hostels", [] { return new HostelRoomScreen; }},
        {"Hostel Admission", "lookups/hostel-form", Json{{"hostels", hostels}}, "rooms",
         [] { return new HostelAdmissionScreen; }},
        {"Hostel Attendance", "lookups/hostel-form", Json{{"hostels", hostels}}, "attendanceTypes",
         [] { return new HostelAttendanceScreen; }},
        {"Hostel Visitors", "lookups/hostel-form", Json::object(), "hostels", [] { return new HostelVisitorScreen; }},
        {"Books Record", "lookups/library-form", Json::object(), "books", [] { return new BooksRecordScreen; }},
        {"Books Issued To Students", "lookups/library-form", Json::object(), "copies",
         [] { return new BooksIssuedScreen; }},
        {"Books Issued To Staff", "lookups/library-form", Json::object(), "staff",
         [] { return new BooksIssuedToStaffScreen; }},
        {"Users", "users/form", Json::object(), "roles", [] { return new UsersScreen; }},
    };
}

// The sign of a form whose first load failed, shown.
LoadSign* failedSign(QWidget* window)
{
    for (LoadSign* sign : window->findChildren<LoadSign*>())
        if (sign->state() == LoadSign::State::Failed && sign->isVisible())
            return sign;
    return nullptr;
}

// The line of a failed list: the one named, or the only one shown.
ChoiceFailure* shownFailure(QWidget* window, const QString& name)
{
    for (ChoiceFailure* line : window->findChildren<ChoiceFailure*>())
        if ((name.isEmpty() || line->objectName() == name) && line->isVisible() && line->failed())
            return line;
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Bring)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class ChoiceListFailuresTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void cleanup() { f.stop(); }

    void aFailedListIsSaidWithTryAgain_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<QString>("failureName");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("asks");
        QTest::addColumn<Bring>("bring");
        const QList<QPair<const char*, QPair<FakeReply, QString>>> failures{
            {"500 with an error", {FakeReply::json(500, Json{{"error", "Lists are being rebuilt."}}),
                                   "Lists are being rebuilt."}},
            {"200 with null", {FakeReply::json(200, QByteArray("null")), "The school server sent an unexpected answer."}},
            {"dropped", {FakeReply::drop(), "Could not reach the school server. Check the web address."}},
        };
        for (const Page& page : pages())
            for (const auto& [name, failure] : failures)
                QTest::addRow("%s, %s", page.name, name)
                    << page.make << page.endpoint << page.failureName << failure.first << page.list + failure.second
                    << page.asks * (page.afterOtherReads && QByteArray(name) == "dropped" ? 2 : 1) << page.bring;
    }
    void aFailedListIsSaidWithTryAgain()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, endpoint);
        QFETCH(QString, failureName);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(int, asks);
        QFETCH(Bring, bring);
        f.startDemo();
        for (int i = 0; i < asks; ++i)
            f.server->enqueueAdmin("GET", endpoint, reply);
        QWidget* page = f.open(make());
        if (bring)
            bring(page);

        QPointer<ChoiceFailure> line;
        QTRY_VERIFY((line = shownFailure(f.window.get(), failureName)));
        QCOMPARE(line->messageLabel()->text(), message);
        const int asked = f.sent("GET", endpoint).size();
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", endpoint).size(), asked + 1);
        f.settle();
        // Said no more: the line hides, or goes with the form read again in full.
        QVERIFY(!line || !line->isVisible());
        QVERIFY(!shownFailure(f.window.get(), failureName));
    }

    // A form's choice lists whose answer holds something else where a list of records stands:
    // the form's place says so, as of any answer it cannot read, and "Try again" reads the
    // lists again and shows the form.
    void aListOfTheWrongKindIsSaidWithTryAgain_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<QByteArray>("answer");
        const QList<QPair<const char*, Json>> kinds{
            {"an object", Json{{"id", 1}, {"name", "Iqbal House"}}},
            {"a list of numbers", Json::array({1, 2, 3})},
        };
        for (const FormLists& form : formLists())
            for (const auto& [kind, wrong] : kinds) {
                Json answer = form.answer;
                answer[form.broken] = wrong;
                QTest::addRow("%s, %s as %s", form.name, form.broken, kind)
                    << form.make << form.endpoint << QByteArray::fromStdString(answer.dump());
            }
    }
    void aListOfTheWrongKindIsSaidWithTryAgain()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, endpoint);
        QFETCH(QByteArray, answer);
        f.startDemo();
        f.server->enqueueAdmin("GET", endpoint, FakeReply::json(200, answer));
        f.open(make());

        QPointer<LoadSign> sign;
        QTRY_VERIFY((sign = failedSign(f.window.get())));
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Something went wrong. Please try again."));
        QVERIFY(sign->errorBox()->retryButton()->isVisible());
        QVERIFY(!sign->bar()->isVisible());
        QCOMPARE(f.sent("GET", endpoint).size(), 1);

        // The demo school's lists this time.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!sign || sign->state() == LoadSign::State::Done);
        QCOMPARE(f.sent("GET", endpoint).size(), 2);
        QVERIFY(!failedSign(f.window.get()));
    }

    // A save that needs the missing list does not go out until the list has come.
    void aSaveWaitsForItsList_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<QString>("failureName");
        QTest::addColumn<Bring>("bring");
        QTest::newRow("Bonus and Deduction") << Make([] { return new BonusDeductionScreen; })
                                             << QByteArray("payroll/payheads") << "payHeadsError" << Bring();
        QTest::newRow("Transport Fee") << Make([] { return new TransportFeeScreen; })
                                       << QByteArray("fees/transport/stops") << "stopsError" << Bring();
        QTest::newRow("Class Fee") << Make([] { return new ClassFeeScreen; }) << QByteArray("fees/groups")
                                   << "feeGroupsError" << Bring();
        QTest::newRow("Add User In Role") << Make([] { return new RolesScreen; })
                                          << QByteArray("roles/assignable-users") << "" << Bring(addUserInRole);
    }
    void aSaveWaitsForItsList()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, endpoint);
        QFETCH(QString, failureName);
        QFETCH(Bring, bring);
        f.startDemo();
        f.server->enqueueAdmin("GET", endpoint, FakeReply::json(500, Json{{"error", "Down."}}));
        QWidget* page = f.open(make());
        if (bring)
            bring(page);
        ChoiceFailure* line = nullptr;
        QTRY_VERIFY((line = shownFailure(f.window.get(), failureName)));
        // The Save of the form the list is for: in an open dialog over the page first.
        QWidget* form = f.window.get();
        for (QDialog* dialog : f.window->findChildren<QDialog*>())
            if (dialog->isVisible())
                form = dialog;
        QPushButton* saveButton = buttonOf(form, "Save");
        QVERIFY(!saveButton->isEnabled());
        QTest::mouseClick(saveButton, Qt::LeftButton);
        f.settle();
        QVERIFY(f.sentWith("POST").isEmpty() && f.sentWith("PUT").isEmpty());
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(saveButton->isEnabled());
    }
};

QTEST_MAIN(ChoiceListFailuresTest)
#include "tst_choice_list_failures.moc"
