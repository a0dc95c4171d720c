// The student page as a signed-in user meets it: the summary rows and actions of active and
// expelled students, the profile values, the layout by window width, the fee and exam tabs
// with their sessions, and the actions that change the student (expel, expel details, link
// parent, delete) with the reloads that follow.
#include "core/endpoints/students_api.h"
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/student_detail_actions.h"
#include "features/admin/students/student_detail_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "support/table_keys.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::runTask;


namespace {

using Rows = QList<QPair<QString, QString>>;

// Two school years in list order: id 1 is marked not current and id 2 is marked current. With
// `withCurrent` false neither is, which is how a test gets a school without a running session.
// `classSections` is empty, so a test that picks a class has to add its own entry.
Json lookups(bool withCurrent = true)
{
    return Json{{"classSections", Json::array()},
                {"sessions", Json::array({Json{{"id", 1}, {"from", "2023-04-01"}, {"to", "2024-03-31"}, {"current", false}},
                                          Json{{"id", 2}, {"from", "2024-04-01"}, {"to", "2025-03-31"},
                                               {"current", withCurrent}}})}};
}

// An active student of Grade 5 A with a father CNIC; `changes` replace or add members
// (a null value removes the member).
Json student(const Json& changes = Json::object())
{
    // The non-empty `cnic` matters beyond its value: with it the page offers "View family".
    // `mobiles` is present but empty, so the base record shows the dash in place of the table of
    // numbers.
    Json record{{"id", 5},
                {"registrationNo", "R-5"},
                {"name", "Hira Khan"},
                {"fatherName", "Imran Khan"},
                {"gender", "Female"},
                {"cnic", "35202-1111111-1"},
                {"campusName", "Main"},
                {"className", "Grade 5"},
                {"sectionName", "A"},
                {"isExpelled", false},
                {"mobiles", Json::array()}};
    // Members are merged at the top level only, so a nested object such as `transport` replaces
    // the whole member. Since null means removal here, this helper cannot produce a record that
    // holds an explicit null.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            record.erase(key);
        else
            record[key] = value;
    }
    return record;
}

// Without the record only the flag is set and the `expel` member stays missing, which the page
// must also cope with. The last section is the text "0" so that the dash rule is exercised inside
// the expulsion rows too.
Json expelled(bool withRecord)
{
    Json changes{{"isExpelled", true}};
    if (withRecord)
        changes["expel"] = Json{{"date", "2024-02-15"}, {"lastCampus", "City"}, {"lastClass", "Grade 4"},
                                {"lastSection", "0"}};
    return student(changes);
}

// Wraps a list in the object with an `items` member that the faked siblings, history, fees and
// results replies use.
Json items(const Json& list) { return Json{{"items", list}}; }

// The signed-in user's own record, served for "me" while the context loads. Its only campus has id
// 1, the campus that the re-admission test gives its class section.
Json profile() { return Json{{"fullName", "Sara Ahmed"}, {"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}})}}; }

// The rows of a block, label to value, in order.
Rows rowsIn(QWidget* block)
{
    // A value label is recognised by its object name "value", and the row's label is read from its
    // accessible name. A row therefore counts here only if a screen reader would also hear what
    // its value belongs to.
    Rows rows;
    for (QLabel* label : block->findChildren<QLabel*>(QStringLiteral("value")))
        rows.append({label->accessibleName(), label->text()});
    return rows;
}

// Gives the first row with this label. A row that is absent returns "<missing>" and not an empty
// text, so a test can tell a row that was left out from one whose value is blank or a dash.
QString rowValue(QWidget* block, const QString& label)
{
    for (const auto& [name, value] : rowsIn(block))
        if (name == label)
            return value;
    return QStringLiteral("<missing>");
}

// Keeps the order of the buttons, so comparing the result with a list checks the wording, the
// order and the absence of further actions at once.
QStringList buttonTexts(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (QPushButton* button : buttons)
        texts << button->text();
    return texts;
}

// The whole text has to match, so "Expel" does not find "Expel details". Returns null when the
// page does not offer the action; a test that goes on to click the button needs a student for whom
// it is offered.
QPushButton* buttonNamed(StudentProfile* shown, const QString& text)
{
    for (QPushButton* button : shown->actionButtons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Reads the cells from the table's row data and not from painted widgets, so the result does not
// depend on how the table is laid out at the current width. The row must exist: wait for the
// records first.
QStringList cellTexts(AdaptiveDataTable* table, int row)
{
    QStringList texts;
    for (const TableCell& cell : table->rows().at(std::size_t(row)).cells)
        texts << cell.text;
    return texts;
}

}  // namespace

// Runs the real screen against a fake server that is made anew for each test. `init` gives every
// request of an ordinary page a harmless reply, a test replaces the replies it is about, `open`
// builds the page around student 5, and `loaded` waits for its content. Tests then click real
// widgets and check both what is shown and what the server was asked. Most counts of student loads
// are taken relative to a value read just before the action, since opening the page already loads
// once.
class StudentDetailTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Shared with the context, so a test that calls `open` twice gives both contexts the same
    // store.
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    // Top-level widget that owns the screen through its layout and carries the context and router.
    // Resetting it is how a test closes the page.
    std::unique_ptr<QWidget> host;
    // Counts how often the callback handed over with the student page's push has run. It stands
    // for the list page behind, which has to reload once the student is gone.
    int listReloads = 0;

    // Builds a new client for the current server on each call, so the server must exist first.
    // Tests also use it for "ping" requests of their own, which serve as a timed wait beside the
    // page's requests.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Builds the page from scratch and returns before the student has arrived; `loaded` does the
    // waiting. Replies that a test wants for "students/5" or "me" have to be registered after this
    // call, because it registers its own for both.
    StudentDetailScreen* open(const Json& record = student(), int width = 1200)
    {
        server->onAdmin("GET", "students/5", FakeReply::json(200, record));
        server->onAdmin("GET", "me", FakeReply::json(200, profile()));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", store);
        // The context is loaded to the end before any widget exists, so the screen never starts
        // with a half-loaded user.
        runTask(context->load());
        host = std::make_unique<QWidget>();
        // The width of the window decides between the side-by-side and the stacked layout, so it
        // is set before the screen goes in.
        host->resize(width, 800);
        context->provideTo(host.get());
        router = std::make_unique<Router>(adminPages());
        // The list is opened first and the student pushed on top of it, so there is a page to
        // return to. The delete test relies on this: it ends at "/students" with the callback run
        // once.
        router->go("/students");
        router->push("/students/5", [this](const QVariant&) { ++listReloads; });
        router->provideTo(host.get());
        auto* screen = new StudentDetailScreen(5);
        // Adding the screen to the layout makes the host its parent and owner. By then the context
        // and the router have both been provided to the host.
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        return screen;
    }

    // The screen once the student is shown.
    StudentProfile* loaded(StudentDetailScreen* screen)
    {
        // On failure QTRY_VERIFY leaves with a plain `return;`, which does not compile in a
        // function that returns a value. The lambda around it gives the macro a void function to
        // leave.
        [&] { QTRY_VERIFY(screen->profile()); }();
        return screen->profile();
    }

    // Counts every load since the server was made, the first one included, so tests compare it
    // with a number taken before the action.
    int studentLoads() const { return int(server->requestsTo("GET", "/api/admin/students/5").size()); }

    // Empty when no message is showing, so a test can poll this with QTRY_COMPARE from before the
    // message appears.
    QString snackText() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    // Waits until a dialog of type T exists anywhere below the host's window and returns it. The
    // assignment sits inside the polled expression, so `found` holds the object of the successful
    // try; the lambda is there for the macro's plain `return;`.
    template <typename T>
    T* dialog() const
    {
        T* found = nullptr;
        [&] { QTRY_VERIFY((found = host->window()->findChild<T*>())); }();
        return found;
    }


    // Selects a chip and returns its content: chip 1 holds the fees and chip 2 the exam results.
    // The cast gives null if the content is of another type. Each call is a real click, so calling
    // it for a chip that is not selected starts a new load.
    StudentSessionTab* sessionTab(StudentProfile* shown, int chip)
    {
        QTest::mouseClick(shown->tabChip(chip), Qt::LeftButton);
        return qobject_cast<StudentSessionTab*>(shown->tabContent());
    }

private slots:
    // Runs once for the whole program, while `init` and `cleanup` run around each test function
    // and again around each of its data rows.
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // A new server for each run means that no request count and no replaced reply carries over
        // from the test before.
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()));
        server->onAdmin("GET", "students/5/siblings", FakeReply::json(200, items(Json::array())));
        server->onAdmin("GET", "students/5/history", FakeReply::json(200, items(Json::array())));
        // No photo is the ordinary case: the avatar then falls back to the letter.
        server->onAdmin("GET", "students/5/photo", FakeReply::empty(404));
        server->onAdmin("GET", "students/5/fees", FakeReply::json(200, items(Json::array())));
        server->onAdmin("GET", "students/5/results", FakeReply::json(200, items(Json::array())));
        store = std::make_shared<MemoryStore>();
        listReloads = 0;
        // Pins today to 15 June 2024. The expel dialog offers this day as its date and sends it
        // when the field is cleared, so the expected "2024-06-15" holds on whatever day the tests
        // run.
        FieldClock::setToday([] { return QDate(2024, 6, 15); });
    }
    void cleanup()
    {
        // The pinned day is set for the whole process and not for this object, so it is taken back
        // here.
        FieldClock::setToday({});
        // The order matters: the widgets go first, because they were given the router and the
        // context, and the server goes last, after the calls to it have been finished.
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // ---- Display rules ---------------------------------------------------------------------------

    void valuesShowByTheDisplayRule_data()
    {
        // Json() is a null value. A "0" is matched exactly while blanks are recognised at any
        // length, so " 0" is kept as text. A value that is kept is not trimmed either, as " Punjab
        // " shows.
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero text") << Json("0") << "-";
        QTest::newRow("zero number") << Json(0) << "-";
        QTest::newRow("blanks") << Json("  ") << "-";
        QTest::newRow("null") << Json() << "-";
        QTest::newRow("zero with blanks is text") << Json(" 0") << " 0";
        QTest::newRow("untrimmed") << Json(" Punjab ") << " Punjab ";
        QTest::newRow("number") << Json(12) << "12";
    }
    void valuesShowByTheDisplayRule()
    {
        // Calls the display function directly, so no page is opened for these rows.
        QFETCH(Json, value);
        QFETCH(QString, shown);
        QCOMPARE(detailText(value), shown);
    }

    void feeAmountsRoundHalfAwayFromZero_data()
    {
        // The halves tell the ways of rounding apart: rounding half to even would turn 2.5 into 2,
        // and rounding half up would turn -2.5 into -2. The row with -0.4 guards against a "-0".
        // Text is read as a number where it is one, and anything else counts as 0.
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.5") << Json(2.5) << "3";
        QTest::newRow("-2.5") << Json(-2.5) << "-3";
        QTest::newRow("1234.5") << Json(1234.5) << "1,235";
        QTest::newRow("1500 as text") << Json("1500") << "1,500";
        QTest::newRow("words") << Json("paid") << "0";
        QTest::newRow("null") << Json() << "0";
        QTest::newRow("small negative is zero") << Json(-0.4) << "0";
    }
    void feeAmountsRoundHalfAwayFromZero()
    {
        QFETCH(Json, value);
        QFETCH(QString, shown);
        QCOMPARE(feeAmountText(value), shown);
    }

    // ---- Summary and actions ---------------------------------------------------------------------

    void summaryAndActionsFollowTheStudent_data()
    {
        // Each row gives a record and the complete summary and action list expected for it, in
        // order. Rows and buttons that must be absent are thereby checked too.
        QTest::addColumn<Json>("record");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("pill");

        QTest::newRow("active") << student() << Rows{{"Reg Number", "R-5"}, {"Campus", "Main"}, {"Class", "Grade 5"},
                                                     {"Section", "A"}, {"Gender", "Female"}}
                                << QStringList{"Edit", "Link parent", "View family", "Expel", "Delete"} << false;
        // Only the registration number escapes the dash rule, so its single blank comes back as it
        // was. The null for `sectionName` removes the member, which covers the missing case.
        QTest::newRow("zero, blanks and missing show a dash; the reg number stays raw")
            << student(Json{{"registrationNo", " "}, {"campusName", "0"}, {"className", "  "}, {"sectionName", nullptr},
                            {"gender", "0"}})
            << Rows{{"Reg Number", " "}, {"Campus", "-"}, {"Class", "-"}, {"Section", "-"}, {"Gender", "-"}}
            << QStringList{"Edit", "Link parent", "View family", "Expel", "Delete"} << false;
        // Being expelled swaps the campus, class and section rows for those of the expulsion.
        // "Edit" and "Expel" go, while "Expel details" and "Re admission" take their place. The
        // stored last section "0" shows as a dash.
        QTest::newRow("expelled with its record")
            << expelled(true)
            << Rows{{"Reg Number", "R-5"}, {"Date", "15 Feb 2024"}, {"Last Campus", "City"}, {"Last Class", "Grade 4"},
                    {"Last Section", "-"}, {"Gender", "Female"}}
            << QStringList{"Link parent", "View family", "Expel details", "Re admission", "Delete"} << true;
        // Without an expulsion record its rows are left out altogether and not filled with dashes,
        // but the actions are the same as with one.
        QTest::newRow("expelled without a record")
            << expelled(false) << Rows{{"Reg Number", "R-5"}, {"Gender", "Female"}}
            << QStringList{"Link parent", "View family", "Expel details", "Re admission", "Delete"} << true;
        // An empty CNIC leaves no family to open, so "View family" is dropped. "Link parent"
        // stays, since it is the way to give the student one.
        QTest::newRow("no father CNIC") << student(Json{{"cnic", ""}})
                                        << Rows{{"Reg Number", "R-5"}, {"Campus", "Main"}, {"Class", "Grade 5"},
                                                {"Section", "A"}, {"Gender", "Female"}}
                                        << QStringList{"Edit", "Link parent", "Expel", "Delete"} << false;
    }
    void summaryAndActionsFollowTheStudent()
    {
        QFETCH(Json, record);
        QFETCH(Rows, rows);
        QFETCH(QStringList, actions);
        QFETCH(bool, pill);
        StudentProfile* shown = loaded(open(record));
        QCOMPARE(rowsIn(shown->summary()), rows);
        QCOMPARE(buttonTexts(shown->actionButtons()), actions);
        // The mark of an expelled student is a child widget named "expelled"; for an active
        // student it must not exist at all, not merely be hidden.
        QCOMPARE(shown->summary()->findChild<QWidget*>("expelled") != nullptr, pill);
        QCOMPARE(shown->summary()->findChild<QLabel*>("name")->text(), QString("Hira Khan"));
    }

    void profileShowsTheRecord()
    {
        // The record mixes zero, blank, untrimmed, dated and nested values so that each display
        // rule is met in a real row. Members that are not set here, such as the domicile and the
        // date of birth, cover the missing case.
        Json record = student(Json{{"residenceTelephone", "0"},
                                   {"email", "  "},
                                   {"religion", "Islam"},
                                   {"dateForSubmission", "2024-05-01"},
                                   {"remarks", " note "},
                                   {"admissionDate", "2023-04-03T00:00:00"},
                                   {"feeFree", true},
                                   {"freeReason", "Staff child"},
                                   {"exemptLateFee", true},
                                   {"transport", Json{{"driver", "Aslam"}, {"fare", 0}}},
                                   {"mobiles", Json::array({Json{{"number", "0300-1"}, {"holder", "Imran"},
                                                                 {"relation", "Father"}, {"isDefault", true}}})}});
        StudentProfile* shown = loaded(open(record));
        QWidget* tab = shown->tabContent();
        // Labels have to be given exactly as the page spells them; any difference would read as
        // "<missing>".
        QCOMPARE(rowValue(tab, "Residance telephone"), QString("-"));
        QCOMPARE(rowValue(tab, "Email"), QString("-"));
        QCOMPARE(rowValue(tab, "Domicile"), QString("-"));
        QCOMPARE(rowValue(tab, "Religion"), QString("Islam"));
        // The two dates follow different rules: the submission date is shown as it was stored,
        // while the admission date loses its time and is formatted, from "2023-04-03T00:00:00" to
        // "03 Apr 2023".
        QCOMPARE(rowValue(tab, "Submission Date"), QString("2024-05-01"));
        QCOMPARE(rowValue(tab, "Note"), QString(" note "));
        QCOMPARE(rowValue(tab, "Admission Date"), QString("03 Apr 2023"));
        QCOMPARE(rowValue(tab, "Date Of Birth"), QString("-"));
        // One row is made from two members: the `feeFree` flag gives the group and `freeReason`
        // follows it.
        QCOMPARE(rowValue(tab, "Fee group"), QString("F (Free): Staff child"));
        QCOMPARE(rowValue(tab, "Late fee"), QString("Exempt"));
        QCOMPARE(rowValue(tab, "Driver"), QString("Aslam"));
        // A fare of 0 falls under the dash rule here, unlike the amounts in the fee tab, where 0
        // is shown as "0".
        QCOMPARE(rowValue(tab, "Fare"), QString("-"));
        QCOMPARE(rowValue(tab, "Board Name"), QString("<missing>"));  // no previous education
        GridTable* mobiles = tab->findChild<QWidget*>("mobiles")->findChild<GridTable*>("mobileNumbers");
        QVERIFY(mobiles);
        QCOMPARE(mobiles->rowCount(), 1);
        QStringList heard;
        // Reads each cell as it is announced, header and value together, so a value under the
        // wrong column fails as well.
        for (int column = 0; column < 4; ++column)
            heard << heardCell(mobiles, 0, column);
        QCOMPARE(heard, (QStringList{"Holder: Imran", "Relation: Father", "Mobile No: 0300-1", "Default: Yes"}));
    }

    void fatherAliveIsNoOnlyForFalse_data()
    {
        // Only the boolean false counts as "No". Missing, the text "false" and the number 0 all
        // show "Yes", so a loose conversion to bool would break the last of these.
        QTest::addColumn<Json>("alive");  // null: the key is missing
        QTest::addColumn<QString>("shown");
        QTest::newRow("false") << Json(false) << "No";
        QTest::newRow("true") << Json(true) << "Yes";
        QTest::newRow("missing") << Json() << "Yes";
        QTest::newRow("text false") << Json("false") << "Yes";
        QTest::newRow("zero") << Json(0) << "Yes";
    }
    void fatherAliveIsNoOnlyForFalse()
    {
        QFETCH(Json, alive);
        Json record = student();
        if (!alive.is_null())
            record["fatherAlive"] = alive;
        StudentProfile* shown = loaded(open(record));
        // QTEST compares with the "shown" column of the current data row, so that column needs no
        // QFETCH.
        QTEST(rowValue(shown->tabContent(), "Alive"), "shown");
    }

    void noMobilesShowADash()
    {
        StudentProfile* shown = loaded(open());
        // Exactly one label in the block means that the dash stands instead of the table and not
        // beside it.
        const auto labels = shown->tabContent()->findChild<QWidget*>("mobiles")->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QString("-"));
    }

    void summaryStandsBesideTheTabsFromAWindowOf900_data()
    {
        // 900 and 899 pin the limit from both sides: 900 is the first width with the summary at
        // the side.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
        QTest::newRow("phone") << 500 << false;
    }
    void summaryStandsBesideTheTabsFromAWindowOf900()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        StudentProfile* shown = loaded(open(student(), width));
        QCOMPARE(shown->isSideBySide(), beside);
        // The widgets' own positions have to agree with the flag: equal tops when side by side,
        // different tops when stacked. It is polled because layouts are applied while events are
        // processed.
        QTRY_COMPARE(shown->summary()->geometry().top() == shown->mainColumn()->geometry().top(), beside);
    }

    void siblingsLeadToTheirPages()
    {
        // Replaces the empty list from `init`, and has to do so before the page asks for it. The
        // blank section name checks that the description ends after the class, as "R-8 - Grade 2",
        // without a dangling separator.
        server->onAdmin("GET", "students/5/siblings",
                        FakeReply::json(200, items(Json::array({Json{{"id", 8},
                                                                     {"registrationNo", "R-8"},
                                                                     {"name", "Ali Khan"},
                                                                     {"className", "Grade 2"},
                                                                     {"sectionName", ""}}}))));
        StudentProfile* shown = loaded(open());
        PickLineList* siblings = nullptr;
        // The siblings come from a request of their own, so the list may appear later than the
        // profile and is waited for separately.
        QTRY_VERIFY((siblings = shown->summary()->findChild<PickLineList*>("siblingList")));
        QCOMPARE(siblings->count(), 1);
        QCOMPARE(siblings->lineText(0), QString("Ali Khan"));
        QCOMPARE(siblings->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QString("R-8 - Grade 2"));
        // One stop of Tab; Return on the sibling opens its page.
        siblings->window()->activateWindow();
        // A widget gets keyboard focus only in an active window, hence the activation before this
        // and the wait after it. Without them the Return key might be sent before the list can
        // take it.
        siblings->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(siblings->hasFocus());
        QTest::keyClick(siblings, Qt::Key_Return);
        QCOMPARE(router->location().path, QString("/students/8"));
    }

    void viewFamilyPushesTheCnicAsOneComponent()
    {
        // This CNIC holds a slash and a space on purpose. Pushed unescaped, "12/3 4" would be read
        // as two path segments, and the route for a parent would not receive the whole number.
        StudentProfile* shown = loaded(open(student(Json{{"cnic", "12/3 4"}})));
        QTest::mouseClick(buttonNamed(shown, "View family"), Qt::LeftButton);
        QCOMPARE(router->location().rawPath, QString("/parents/12%2F3%204"));
        QCOMPARE(router->location().path, QString("/parents/12/3 4"));
        // Runs the location through the route table to show that the escaped segment arrives
        // decoded and whole as the `cnic` parameter.
        const auto match = router->match(router->location());
        QVERIFY(match);
        QCOMPARE(match->state.param("cnic"), QString("12/3 4"));
    }

    void studentThatCannotLoadShowsTheServersMessage()
    {
        server->onAdmin("GET", "students/5", FakeReply::json(404, Json{{"error", "No such student."}}));
        auto* screen = open(Json());
        // `open` has just registered a successful reply for this path, so the failure has to be
        // put back before the load is waited for.
        server->onAdmin("GET", "students/5", FakeReply::json(404, Json{{"error", "No such student."}}));
        QTRY_COMPARE(screen->loadingView()->state(), AsyncView::State::Failed);
        QVERIFY(!screen->profile());
    }

    void repliesAfterThePageClosedAreIgnored()
    {
        // Both delays keep a reply outstanding while the page is destroyed: one for a tab's
        // records and one for an action that would reload the student.
        server->onAdmin("GET", "students/5/fees", FakeReply::json(200, items(Json::array())).withDelay(300));
        server->onAdmin("POST", "students/5/expel", FakeReply::json(200, Json::object()).withDelay(300));
        StudentProfile* shown = loaded(open());
        sessionTab(shown, 1);
        // Waits until the request has reached the server. Otherwise the page could be closed
        // before there is anything left to answer.
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students/5/fees").size(), 1);
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        QTest::mouseClick(dialog<ExpelDialog>()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/5/expel").size(), 1);
        const int before = studentLoads();
        // Destroys the page and its dialog with both requests still open. Their replies must
        // neither touch the widgets that are gone nor start a reload.
        host.reset();
        // The answer takes 500 ms against 300 ms for the two open replies, so both of those are
        // due before this one returns. Only then does an unchanged count prove anything.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(500));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QCOMPARE(studentLoads(), before);
    }

    // ---- Tabs ---------------------------------------------------------------------------------------

    void feeTabShowsTheCurrentSessionsRecords()
    {
        // The first record has valid values in mixed types, and the second has those that cannot
        // be shown. Replaced before `open`, though the page asks for fees only once the tab is
        // selected.
        server->onAdmin("GET", "students/5/fees",
                        FakeReply::json(200, items(Json::array(
                                                 {Json{{"month", "2024-03-01"}, {"total", 2.5}, {"received", 1234.5},
                                                       {"balance", "1500"}, {"receivedDate", "2024-03-07"}},
                                                  Json{{"month", "2024-03"}, {"total", "n/a"}, {"received", 0},
                                                       {"balance", -2.5}, {"receivedDate", nullptr}}}))));
        StudentProfile* shown = loaded(open());
        StudentSessionTab* tab = sessionTab(shown, 1);
        QVERIFY(tab);
        QTRY_VERIFY(!tab->records()->rows().empty());
        // The only query parameter is the id of the session marked current, which is 2 in the
        // lookups.
        QCOMPARE(server->requestsTo("GET", "/api/admin/students/5/fees").last().queryPairs(),
                 (QList<QPair<QString, QString>>{{"sessionId", "2"}}));
        QCOMPARE(tab->sessionPicker()->comboBox()->currentText(), QString("2024-2025"));
        // Traced by column: 2.5 rounds to 3, 1234.5 to 1,235, the text "1500" becomes 1,500, and
        // the received date is written day first.
        QCOMPARE(cellTexts(tab->records(), 0), (QStringList{"March, 2024", "3", "1,235", "1,500", "07/03/2024"}));
        // "2024-03" is no full date, so the month stays empty; "n/a" counts as 0, -2.5 rounds away
        // from zero to -3, and the null date gives an empty cell. Table cells stay empty where the
        // profile would show a dash.
        QCOMPARE(cellTexts(tab->records(), 1), (QStringList{"", "0", "0", "-3", ""}));
    }

    void withoutACurrentSessionNoSessionIsSent()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups(false)));
        StudentProfile* shown = loaded(open());
        StudentSessionTab* tab = sessionTab(shown, 2);
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students/5/results").size(), 1);
        // With no current session the request carries no query at all, not even an empty
        // `sessionId`.
        QVERIFY(!server->requestsTo("GET", "/api/admin/students/5/results").first().hasQuery);
        QTRY_VERIFY(!tab->isLoading());
        // Index -1 means that nothing is chosen: the picker must not suggest the first session
        // when the records were asked for without one.
        QCOMPARE(tab->sessionPicker()->comboBox()->currentIndex(), -1);
        QCOMPARE(tab->statusLabel()->text(), QString("No records for this session."));
    }

    void onlyTheLatestSessionsRecordsShow()
    {
        // The reply names the session it was asked for, so the table shows which request its rows
        // came from. The request for session 1 is answered after 600 ms and the others at once,
        // which makes the replies arrive in the opposite order to the requests.
        server->onAdmin("GET", "students/5/results", [](const RecordedRequest& request) {
            const QString session = request.queryValue("sessionId").value_or("-");
            Json rows = Json::array({Json{{"exam", ("Exam of " + session).toStdString()}, {"subject", "Maths"},
                                          {"totalMarks", 100}, {"obtainedMarks", 45.5}}});
            // The older session answers last.
            return FakeReply::json(200, items(rows)).withDelay(session == "1" ? 600 : 0);
        });
        StudentProfile* shown = loaded(open());
        StudentSessionTab* tab = sessionTab(shown, 2);
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students/5/results").size(), 1);
        QTRY_VERIFY(!tab->isLoading());
        FieldComboBox* combo = tab->sessionPicker()->comboBox();
        // Qt emits `activated` only when a user makes the choice, so setting the index is followed
        // by emitting the signal by hand. Index 0 is session 1 and index 1 is session 2, as in the
        // lookups.
        combo->setCurrentIndex(0);
        Q_EMIT combo->activated(0);
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
        // Three requests: the first load for the current session, then one for each of the two
        // choices.
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/students/5/results").size(), 3);
        QTRY_VERIFY(!tab->isLoading());
        // Wait past the slow reply: it must not replace the latest.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(800));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        // The rows still come from session 2. The last two cells are empty because the reply has
        // no members for them.
        QCOMPARE(cellTexts(tab->records(), 0), (QStringList{"Exam of 2", "Maths", "100", "45.5", "", ""}));
        QCOMPARE(tab->sessionId(), std::optional<qint64>(2));
    }

    void eachSelectionLoadsItsOwnKindAgain()
    {
        StudentProfile* shown = loaded(open());
        // Counts the requests for one kind of record, so fees and results can be checked apart
        // from each other.
        const auto loads = [this](const char* kind) {
            return server->requestsTo("GET", QByteArray("/api/admin/students/5/") + kind).size();
        };
        sessionTab(shown, 1);
        QTRY_COMPARE(loads("fees"), 1);
        sessionTab(shown, 2);
        QTRY_COMPARE(loads("results"), 1);
        StudentSessionTab* again = sessionTab(shown, 1);
        // Going back to the fees asks for them a second time: records are not kept while another
        // tab is shown.
        QTRY_COMPARE(loads("fees"), 2);
        QCOMPARE(again->kind(), StudentSessionTab::Kind::Fees);
        QCOMPARE(server->requestsTo("GET", "/api/admin/students/5/fees").last().queryValue("sessionId"),
                 std::optional<QString>("2"));
        // The session list is read anew with each selection as well: fees, results and fees again
        // make three.
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 3);
        // Pressing the selected chip keeps the tab as it is.
        QWidget* fees = shown->tabContent();
        QTest::mouseClick(shown->tabChip(1), Qt::LeftButton);
        // The same pointer shows that the content was not rebuilt, so a chosen session and its
        // records survive a second press.
        QCOMPARE(shown->tabContent(), fees);
        QVERIFY(shown->tabChip(1)->isChecked());
        // The chips are read as the tabs they stand for, the one shown selected, in a named list.
        for (int chip = 0; chip < 4; ++chip) {
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(shown->tabChip(chip));
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), shown->tabChip(chip)->text());
            QCOMPARE(bool(tab->state().selected), chip == 1);
            QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
            QCOMPARE(tab->parent()->text(QAccessible::Name), QString("Student record"));
        }
    }

    // What failed shows in the records' place with "Try again", which reads again: the class
    // lookups (no records asked without them), then the records themselves.
    void failuresShowWithTryAgain_data()
    {
        // `failing` is the path whose first answer is an error; the message must reach the user as
        // the server worded it.
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("lookups") << QByteArray("lookups/classes") << "Lookups are down.";
        QTest::newRow("records") << QByteArray("students/5/fees") << "Fees are down.";
    }
    void failuresShowWithTryAgain()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QString, message);
        // The failure is queued for one request only. The next request for the path gets the
        // standing reply from `init`, which is what lets "Try again" succeed.
        server->enqueueAdmin("GET", failing, FakeReply::json(500, Json{{"error", message.toStdString()}}));
        StudentProfile* shown = loaded(open());
        StudentSessionTab* tab = sessionTab(shown, 1);
        QTRY_COMPARE(tab->sign()->state(), LoadSign::State::Failed);
        QCOMPARE(tab->sign()->errorBox()->messageLabel()->text(), message);
        QVERIFY(tab->records()->rows().empty());
        // The session to ask for comes from the lookups, so a failure there must stop the load
        // before any fees are requested.
        if (failing == "lookups/classes")
            QVERIFY(server->requestsTo("GET", "/api/admin/students/5/fees").isEmpty());
        // "No records for this session." would be a false statement about a load that failed, so
        // the status line stays hidden until the retry has succeeded.
        QVERIFY(!tab->statusLabel()->isVisible());
        QTest::mouseClick(tab->sign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->statusLabel()->isVisible());
        QCOMPARE(tab->statusLabel()->text(), QString("No records for this session."));
        QVERIFY(tab->sign()->isHidden());
        // Holds for both rows: after failed lookups the picker is filled by the retry, and after
        // failed records it still has its session.
        QCOMPARE(tab->sessionPicker()->comboBox()->currentText(), QString("2024-2025"));
    }

    void timelineListsTheHistory()
    {
        // The second entry has an unreadable date and no conduct. It must still take up a row,
        // with both cells empty, and not be dropped.
        server->onAdmin("GET", "students/5/history",
                        FakeReply::json(200, items(Json::array({Json{{"date", "2024-01-09"}, {"conduct", "Good"}},
                                                                Json{{"date", "soon"}}}))));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(shown->tabChip(3), Qt::LeftButton);
        QWidget* timeline = shown->tabContent();
        GridTable* history = nullptr;
        QTRY_VERIFY((history = timeline->findChild<GridTable*>("history")));
        QCOMPARE(history->rowCount(), 2);
        QCOMPARE(heardCell(history, 0, 0), QString("Date: 09 Jan 2024"));
        QCOMPARE(heardCell(history, 0, 1), QString("Conduct: Good"));
        QCOMPARE(heardCell(history, 1, 0), QString("Date: "));
        QCOMPARE(heardCell(history, 1, 1), QString("Conduct: "));
    }

    void failedTimelineSaysNoHistory()
    {
        // Unlike the fee and exam tabs, the timeline does not show the error: a failed history
        // reads the same as an empty one.
        server->onAdmin("GET", "students/5/history", FakeReply::json(500, Json{{"error", "Down."}}));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(shown->tabChip(3), Qt::LeftButton);
        // Checked without waiting, right after the click. The round trip that follows gives the
        // failed reply time to arrive, and the label must still be there afterwards.
        QVERIFY(shown->tabContent()->findChild<QLabel*>("noHistory"));
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QVERIFY(shown->tabContent()->findChild<QLabel*>("noHistory"));
    }

    // ---- Reloads ----------------------------------------------------------------------------------

    void closingTheEditFormReloadsOnTheProfileTab()
    {
        auto* screen = open();
        StudentProfile* shown = loaded(screen);
        // A QPointer becomes null when its object is deleted. This proves that the old view is
        // gone, which comparing addresses could not, since a new view may get the address of the
        // old one.
        const QPointer<StudentProfile> previous(shown);
        sessionTab(shown, 1);
        QTest::mouseClick(buttonNamed(shown, "Edit"), Qt::LeftButton);
        QCOMPARE(router->location().path, QString("/students/5/edit"));
        // Taken while the edit page is open, so the one extra load can only come from closing it.
        const int before = studentLoads();
        router->pop();
        QTRY_COMPARE(studentLoads(), before + 1);
        QTRY_VERIFY(!previous && screen->profile());  // a new view, not the old one kept
        // The fee tab was selected before the edit. The rebuilt view starts on the first tab, the
        // profile, and does not restore the choice.
        QCOMPARE(screen->profile()->tab(), 0);
    }

    // ---- Expel ---------------------------------------------------------------------------------------

    void expelSendsTheBodyInOrderWithTodayAfterClearing()
    {
        server->onAdmin("POST", "students/5/expel", FakeReply::json(200, Json::object()));
        auto* screen = open();
        StudentProfile* shown = loaded(screen);
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QCOMPARE(expel->titleLabel()->text(), QString("Expel Hira Khan"));
        QCOMPARE(expel->saveButton()->text(), QString("Expel"));
        // The last class, section and campus are prefilled from the student's present ones, so
        // they are sent even if the user never touches them.
        QCOMPARE(expel->field("lastClass")->text(), QString("Grade 5"));
        QCOMPARE(expel->field("lastSection")->text(), QString("A"));
        QCOMPARE(expel->field("lastCampus")->text(), QString("Main"));
        QCOMPARE(expel->dateField()->value(), QDate(2024, 6, 15));
        // The blanks around the word are typed on purpose; the body below must carry "Good"
        // without them.
        QTest::keyClicks(expel->field("character")->lineEdit(), "  Good ");
        QTest::keyClicks(expel->field("reason")->textEdit(), "Moved");
        // A cleared date field has no valid value, but the request must still hold a date. The
        // dialog then falls back to today, here 2024-06-15.
        QTest::mouseClick(expel->dateField()->clearButton(), Qt::LeftButton);
        QVERIFY(!expel->dateField()->value().isValid());
        const int before = studentLoads();
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/5/expel").size(), 1);
        const Json body = server->requestsTo("POST", "/api/admin/students/5/expel").first().json();
        QStringList keys;
        for (const auto& [key, value] : body.items())
            keys << QString::fromStdString(key);
        // Compares the order in which the keys were sent with the list the dialog itself declares,
        // apart from the check of the values that follows.
        QCOMPARE(keys, ExpelDialog::kKeys);
        // Fields left blank are sent as empty texts and not left out, so the body has the same
        // members whatever was typed.
        QCOMPARE(body, (Json{{"date", "2024-06-15"}, {"character", "Good"}, {"expellType", ""}, {"reason", "Moved"},
                             {"slcNo", ""}, {"conduct", ""}, {"lastClass", "Grade 5"}, {"lastSection", "A"},
                             {"lastCampus", "Main"}}));
        QTRY_COMPARE(snackText(), QString("Student expelled."));
        QTRY_COMPARE(studentLoads(), before + 1);
    }

    void expelFieldErrorsShowUnderTheirFields()
    {
        // A 422 reply names the fields at fault, each with a list of messages. The dialog has to
        // match the name `slcNo` with its own field.
        server->onAdmin("POST", "students/5/expel",
                        FakeReply::json(422, Json{{"errors", {{"slcNo", Json::array({"SLC No. is taken."})}}}}));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QTest::keyClicks(expel->field("slcNo")->lineEdit(), "SLC-1");
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(expel->field("slcNo")->errorText(), std::optional<QString>("SLC No. is taken."));
        // The message belongs to one field only; the others must stay unmarked. What was typed is
        // kept and Save is enabled again, so the user can correct the number and send once more.
        QVERIFY(!expel->field("reason")->errorText());
        QVERIFY(expel->isVisible());
        QCOMPARE(expel->field("slcNo")->text(), QString("SLC-1"));
        QVERIFY(expel->saveButton()->isEnabled());
        QVERIFY(!snackText().isEmpty());
    }

    void expelDetailsLoadsTheRecordAndPutsItBack()
    {
        // The expulsion has an id of its own, 77, and the correction goes to "students/expel/77"
        // and not to a path with the student's id 5. The last section and campus are missing here
        // on purpose.
        server->onAdmin("GET", "students/5/expel",
                        FakeReply::json(200, Json{{"id", 77}, {"date", "2024-02-15"}, {"character", "Fair"},
                                                  {"expellType", "SLC"}, {"reason", "Moved"}, {"slcNo", "S-9"},
                                                  {"conduct", "Good"}, {"lastClass", "Grade 4"}}));
        server->onAdmin("PUT", "students/expel/77", FakeReply::json(200, Json::object()));
        StudentProfile* shown = loaded(open(expelled(true)));
        QTest::mouseClick(buttonNamed(shown, "Expel details"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QCOMPARE(expel->titleLabel()->text(), QString("Expel details of Hira Khan"));
        // Save stays disabled until the stored record has filled the form. Waiting for it is
        // therefore the way to know that the fields can be read.
        QTRY_VERIFY(expel->saveButton()->isEnabled());
        QCOMPARE(expel->saveButton()->text(), QString("Update"));
        QCOMPARE(expel->dateField()->value(), QDate(2024, 2, 15));
        QCOMPARE(expel->field("slcNo")->text(), QString("S-9"));
        QCOMPARE(expel->field("lastSection")->text(), QString());  // missing in the record
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("PUT", "/api/admin/students/expel/77").size(), 1);
        // The user changed nothing, yet the stored "Fair" is sent back: a correction carries
        // loaded values and not only edited ones.
        QCOMPARE(server->requestsTo("PUT", "/api/admin/students/expel/77").first().json().value("character", ""),
                 std::string("Fair"));
        QTRY_COMPARE(snackText(), QString("Record updated."));
    }

    // A correction whose record cannot be loaded (a failed request, a record without an id)
    // says so in place of the form, with "Try again", and sends nothing; Cancel still leaves.
    void expelDetailsThatCannotLoadSendNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("failed request") << 500 << Json{{"error", "Expel records are down."}} << "Expel records are down.";
        // The request succeeds here, but without an id there is no address to send a correction
        // to, so it has to count as a failed load.
        QTest::newRow("record without an id") << 200 << Json{{"date", "2024-02-15"}}
                                              << "This student's expulsion record could not be found.";
    }
    void expelDetailsThatCannotLoadSendNothing()
    {
        QFETCH(int, status);
        QFETCH(Json, answer);
        QFETCH(QString, failure);
        server->onAdmin("GET", "students/5/expel", FakeReply::json(status, answer));
        StudentProfile* shown = loaded(open(expelled(true)));
        QTest::mouseClick(buttonNamed(shown, "Expel details"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QTRY_VERIFY(!expel->isLoading());
        QCOMPARE(expel->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(expel->loadSign()->errorBox()->messageLabel()->text(), failure);
        QVERIFY(expel->loadSign()->errorBox()->retryButton()->isVisible());
        QVERIFY(!expel->field("character")->isVisible());
        QVERIFY(!expel->saveButton()->isEnabled());
        // A click on a disabled button does nothing. The path with id 0 is checked because that is
        // where a correction would go if a missing id were taken as zero.
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QCOMPARE(server->requestsTo("PUT", "/api/admin/students/expel/0").size(), 0);
        QTest::mouseClick(expel->cancelButton(), Qt::LeftButton);
        // No question is asked on the way out, since nothing could be typed. The dialog's removal
        // is waited for, as it need not happen during the click.
        QTRY_VERIFY(!host->window()->findChild<ExpelDialog*>());
    }

    // Another user corrected the expulsion's reason while this user's correction was open;
    // this user changes the SLC number: both go, and no question is asked.
    void expelDetailsKeepAnotherUsersChange()
    {
        const Json stored{{"id", 77}, {"date", "2024-02-15"}, {"character", "Good"}, {"expellType", "SLC"},
                          {"reason", "Moved"}, {"slcNo", "S-9"}, {"conduct", "Fair"}, {"lastClass", "Grade 4"},
                          {"lastSection", "B"}, {"lastCampus", "City"}};
        server->onAdmin("GET", "students/5/expel", FakeReply::json(200, stored));
        server->onAdmin("PUT", "students/expel/77", FakeReply::json(200, Json::object()));
        StudentProfile* shown = loaded(open(expelled(true)));
        QTest::mouseClick(buttonNamed(shown, "Expel details"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QTRY_VERIFY(expel->saveButton()->isEnabled());
        Json theirs = stored;
        theirs["reason"] = "Moved to Karachi";
        // Registered only after the dialog has loaded, so the form still holds "Moved" while the
        // server now holds "Moved to Karachi". The new reason can reach the sent body only if the
        // record is read again on saving.
        server->onAdmin("GET", "students/5/expel", FakeReply::json(200, theirs));
        // Selects the old number so that typing replaces it: "S-9" becomes "S-10".
        expel->field("slcNo")->lineEdit()->selectAll();
        QTest::keyClicks(expel->field("slcNo")->lineEdit(), "S-10");
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("PUT", "/api/admin/students/expel/77").size(), 1);
        const Json sent = server->requestsTo("PUT", "/api/admin/students/expel/77").first().json();
        // Field by field, the number this user changed wins with "S-10", and the reason this user
        // left alone takes the server's newer text. Sending the form as first loaded would have
        // put "Moved" back.
        QCOMPARE(sent.value("slcNo", ""), std::string("S-10"));
        QCOMPARE(sent.value("reason", ""), std::string("Moved to Karachi"));
        QTRY_COMPARE(snackText(), QString("Record updated."));
    }

    // Typed work in the expel dialog is asked about before Cancel, Escape or the window's close
    // drops it: "Cancel" keeps what was typed, "Discard" closes the dialog, and nothing is sent.
    void typedExpelWorkAsksBeforeItGoes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window's close") << "window";
    }
    void typedExpelWorkAsksBeforeItGoes()
    {
        QFETCH(QString, way);
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        // The three ways out all have to lead to the same question, so the test body is shared and
        // only this step differs.
        const auto leave = [&] {
            if (way == "cancel")
                QTest::mouseClick(expel->cancelButton(), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(expel, Qt::Key_Escape);
            else
                expel->close();
        };
        // Waits for the question, checks its title and answers it. The prompt is looked for below
        // the dialog and must be visible, so one that is still being set up is not clicked.
        const auto answer = [&](bool discard) {
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = expel->findChild<ConfirmPrompt*>()) && prompt->isVisible());
            QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
            QTest::mouseClick(discard ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        };
        expel->field("slcNo")->lineEdit()->setFocus();
        QTest::keyClicks(expel->field("slcNo")->lineEdit(), "S-11");
        leave();
        answer(false);
        // The first prompt has to be gone before leaving again; otherwise the second search could
        // find the old one.
        QTRY_VERIFY(!expel->findChild<ConfirmPrompt*>());
        QVERIFY(expel->isVisible());
        QCOMPARE(expel->field("slcNo")->text(), QString("S-11"));
        leave();
        answer(true);
        // The dialog may be deleted after the click has returned, so its absence is polled for,
        // and `expel` must not be used from here on.
        QTRY_VERIFY(!host->window()->findChild<ExpelDialog*>());
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/5/expel").size(), 0);
    }

    void whileSavingTheExpelFormIsLocked()
    {
        // The delay of 400 ms keeps the request running while the checks below are made. They
        // follow the click without waiting, so the lock has to be set within the click itself.
        server->onAdmin("POST", "students/5/expel", FakeReply::json(200, Json::object()).withDelay(400));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QVERIFY(expel->isBusy());
        QVERIFY(!expel->saveButton()->isEnabled());
        QVERIFY(!expel->cancelButton()->isEnabled());
        QVERIFY(!expel->field("reason")->isEnabled());
        // A second press during the save must not send a second expulsion; the count at the end
        // would be 2.
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Student expelled."));
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/5/expel").size(), 1);
    }

    // An expulsion whose answer was lost may have been booked: Cancel closes the dialog while it
    // is held, and the page reads the student again, so that "Expel" is not offered over an
    // expulsion the school holds. Nothing was sent twice.
    void aHeldExpulsionClosedReadsTheStudentAgain()
    {
        // Status 200 with a web page in place of JSON, as a network's sign-in page would answer.
        // The request may or may not have reached the school, so the dialog can report neither
        // success nor failure.
        server->onAdmin("POST", "students/5/expel", FakeReply::text(200, "<html>Sign in to the network</html>", "text/html"));
        auto* screen = open();
        StudentProfile* shown = loaded(screen);
        QTest::mouseClick(buttonNamed(shown, "Expel"), Qt::LeftButton);
        auto* expel = dialog<ExpelDialog>();
        QTest::mouseClick(expel->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(heldSaveButton(expel));
        // Save is held in this state, but leaving stays possible; otherwise the user would be shut
        // in the dialog.
        QVERIFY(expel->cancelButton()->isEnabled());
        Json expelled = student();
        expelled["isExpelled"] = true;
        // From here on the server reports the student as expelled, as if the first request had
        // been booked. It has to be in place before Cancel, which triggers the reload.
        server->onAdmin("GET", "students/5", FakeReply::json(200, expelled));
        const int before = studentLoads();
        QTest::mouseClick(expel->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(studentLoads(), before + 1);
        QTRY_VERIFY(screen->profile() && screen->profile()->student().isExpelled);
        // Null means that the reloaded page has no such button. "Expel details" does not count,
        // because the whole text is compared.
        QVERIFY(!buttonNamed(screen->profile(), "Expel"));
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/5/expel").size(), 1);
    }

    // The page reads the student again after a re-admission, and after one whose answer was
    // lost once its dialog is closed (it may have been booked); a cancelled one reads nothing.
    void readmissionReloadsOnlyWhenItMayHaveSaved_data()
    {
        QTest::addColumn<QString>("outcome");  // "cancelled", "re-admitted" or "lost, then closed"
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("re-admitted") << "re-admitted";
        QTest::newRow("answer lost, then closed") << "lost";
    }
    void readmissionReloadsOnlyWhenItMayHaveSaved()
    {
        QFETCH(QString, outcome);
        Json withSection = lookups();
        // Gives the dialog one class to choose, at the user's own campus with id 1; the default
        // lookups have none, and a re-admission could not be filled in.
        withSection["classSections"] = Json::array({Json{{"id", 104}, {"classId", 4}, {"sectionId", 1}, {"campusId", 1},
                                                         {"className", "Grade 5"}, {"sectionName", "A"}}});
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, withSection));
        server->onAdmin("POST", "students/5/readmit",
                        outcome == "lost" ? FakeReply::text(200, "<html>Sign in to the network</html>", "text/html")
                                          : FakeReply::json(200, Json::object()));
        auto* screen = open(expelled(true));
        StudentProfile* shown = loaded(screen);
        QTest::mouseClick(buttonNamed(shown, "Re admission"), Qt::LeftButton);
        auto* readmit = dialog<ReadmitDialog>();
        QCOMPARE(readmit->windowTitle(), QString("Re-admit Hira Khan"));
        const int before = studentLoads();
        if (outcome == "cancelled") {
            QTest::mouseClick(readmit->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!host->window()->findChild<ReadmitDialog*>());
            QCoreApplication::processEvents();
            // Neither the count nor the view has changed: the same pointer shows that the page was
            // not rebuilt for a dialog that sent nothing.
            QCOMPARE(studentLoads(), before);
            QCOMPARE(screen->profile(), shown);
            return;
        }
        // The choices come from the lookups request, so the picker may still be empty when the
        // dialog appears.
        QTRY_VERIFY(readmit->classSectionPicker()->comboBox()->count() == 1);
        FieldComboBox* combo = readmit->classSectionPicker()->comboBox();
        combo->setCurrentIndex(0);
        Q_EMIT combo->activated(0);
        QTest::mouseClick(readmit->readmitButton(), Qt::LeftButton);
        if (outcome == "lost") {
            QTRY_VERIFY(heldSaveButton(readmit));
            // While the outcome is unknown and the dialog is open the page is not reloaded; that
            // happens only when the dialog is closed.
            QCOMPARE(studentLoads(), before);
            QVERIFY(readmit->cancelButton()->isEnabled());
            QTest::mouseClick(readmit->cancelButton(), Qt::LeftButton);
        }
        // Both remaining outcomes end here: the plain success and the closed, held dialog each
        // cause a reload, and the re-admission was sent only once.
        QTRY_COMPARE(studentLoads(), before + 1);
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/5/readmit").size(), 1);
    }

    // The letter avatar takes one whole character of the name as typed.
    void theLetterIsOneWholeCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        // This character takes two QChar units, so taking just the first one would give half a
        // character. The blank after the last escape is needed: a hex escape runs on over hex
        // digits, and the "A" of "Ali" is one.
        QTest::newRow("emoji outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali")
                                                        << QString::fromUtf8("\xF0\x9F\x98\x80");
        // Markup and ampersand are taken literally, neither read as rich text nor as a shortcut
        // marker. Letters are put in upper case, and an empty name falls back to "?".
        QTest::newRow("markup") << "<b>x</b>" << "<";
        QTest::newRow("ampersand") << "&Ali" << "&";
        QTest::newRow("lower case") << "hira" << "H";
        QTest::newRow("empty") << "" << "?";
    }
    void theLetterIsOneWholeCharacter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        StudentProfile* shown = loaded(open(student(Json{{"name", name.toStdString()}})));
        QCOMPARE(shown->avatar()->letter(), letter);
    }

    void photoShowsWhenTheServerHasOne()
    {
        // Makes a real PNG in memory, so the avatar has something it can decode and no image file
        // is needed.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The 404 from `init` stands for a student without a photo, so the letter is shown.
        StudentProfile* without = loaded(open());
        QCOMPARE(without->avatar()->letter(), QString("H"));
        QVERIFY(!without->avatar()->hasPhoto());

        server->onAdmin("GET", "students/5/photo", FakeReply::bytes(200, png, "image/png"));
        // A second `open` replaces the host and with it the first page, so `without` must not be
        // used from here on.
        StudentProfile* with = loaded(open());
        QTRY_VERIFY(with->avatar()->hasPhoto());
    }

    // ---- Link parent -----------------------------------------------------------------------------

    void linkSendsTheTrimmedTextEvenEmpty_data()
    {
        // An empty CNIC is a valid input and is sent as an empty text, not stopped by the form.
        QTest::addColumn<QString>("typed");  // replaces the prefilled CNIC
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trimmed") << "  42101-2 " << "42101-2";
    }
    void linkSendsTheTrimmedTextEvenEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        server->onAdmin("PUT", "students/5/parent", FakeReply::json(200, Json::object()));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Link parent"), Qt::LeftButton);
        auto* link = dialog<FormDialog>();
        QCOMPARE(link->objectName(), QString("LinkParentDialog"));
        QCOMPARE(link->saveButton()->text(), QString("Link"));
        AppTextField* cnic = link->fields()->textField("cnic");
        QVERIFY(cnic);
        // The field starts with the CNIC the student already has, so the user sees which family is
        // about to be replaced.
        QCOMPARE(cnic->text(), QString("35202-1111111-1"));
        type(cnic, typed);
        const int before = studentLoads();
        QTest::mouseClick(link->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("PUT", "/api/admin/students/5/parent").size(), 1);
        QCOMPARE(server->requestsTo("PUT", "/api/admin/students/5/parent").first().json(),
                 (Json{{"cnic", sent.toStdString()}}));
        QTRY_COMPARE(snackText(), QString("Linked to parent"));
        // Read again before the link goes, and once it went.
        QTRY_COMPARE(studentLoads(), before + 2);
    }

    // A refused link keeps the dialog and what was typed in it, for another try.
    void failedLinkShowsTheErrorAndKeepsWhatWasTyped()
    {
        // A plain 400 with a message is a clear refusal: nothing was booked, so the dialog can
        // offer Link again at once without reading the student first.
        server->onAdmin("PUT", "students/5/parent", FakeReply::json(400, Json{{"error", "No such family."}}));
        auto* screen = open();
        StudentProfile* shown = loaded(screen);
        QTest::mouseClick(buttonNamed(shown, "Link parent"), Qt::LeftButton);
        auto* link = dialog<FormDialog>();
        type(link->fields()->textField("cnic"), "42101-7");
        QTest::mouseClick(link->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("No such family."));
        QVERIFY(link->isVisible());
        QCOMPARE(link->fields()->textField("cnic")->text(), QString("42101-7"));
        QTRY_VERIFY(link->saveButton()->isEnabled());
        // The view is still the same object, so a refused link did not rebuild the page.
        QCOMPARE(screen->profile(), shown);
    }

    // A link whose answer was lost is held in its dialog until the student has been read again:
    // carrying the CNIC sent, it was linked and the dialog closes; still carrying the one it had,
    // it was not, and the CNIC typed stays for Link. Nothing is sent twice.
    void aLostLinkIsHeldUntilTheStudentIsReadAgain_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("linked") << true;
        QTest::newRow("not linked") << false;
    }
    void aLostLinkIsHeldUntilTheStudentIsReadAgain()
    {
        QFETCH(bool, booked);
        // Queued for one request, so only the first PUT loses its answer. The outcome is unknown
        // to the dialog at this point in both data rows.
        server->enqueueAdmin("PUT", "students/5/parent", FakeReply::text(200, "<html>Sign in to the network</html>", "text/html"));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Link parent"), Qt::LeftButton);
        auto* link = dialog<FormDialog>();
        type(link->fields()->textField("cnic"), "42101-7");
        QTest::mouseClick(link->saveButton(), Qt::LeftButton);
        QPushButton* again = nullptr;
        QTRY_VERIFY((again = heldSaveButton(link)));
        QVERIFY(!link->saveButton()->isEnabled());
        // Decides what the new reading finds: the CNIC that was sent, "42101-7", or, with the
        // reply left as it was, the old "35202-1111111-1".
        if (booked)
            server->onAdmin("GET", "students/5", FakeReply::json(200, student(Json{{"cnic", "42101-7"}})));
        // The button offered while the link is held reads the student and does not send the link
        // again, as the count of one PUT at the end shows.
        QTest::mouseClick(again, Qt::LeftButton);
        if (booked) {
            // A dialog that is hidden but not yet deleted counts as closed. The search comes
            // first, so `link` is not touched once no dialog is found.
            QTRY_VERIFY(!host->window()->findChild<FormDialog*>() || !link->isVisible());
        } else {
            // The held state is over and Link is enabled again. The typed CNIC must not have been
            // overwritten by the one just read.
            QTRY_VERIFY(!heldSaveButton(link) && link->saveButton()->isEnabled());
            QCOMPARE(link->fields()->textField("cnic")->text(), QString("42101-7"));
        }
        QCOMPARE(server->requestsTo("PUT", "/api/admin/students/5/parent").size(), 1);
    }

    // ---- Delete -----------------------------------------------------------------------------------

    void deleteAsksAndLeavesOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void deleteAsksAndLeavesOnlyWhenConfirmed()
    {
        QFETCH(bool, confirm);
        server->onAdmin("DELETE", "students/5", FakeReply::json(200, Json::object()));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Delete"), Qt::LeftButton);
        auto* prompt = dialog<ConfirmPrompt>();
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete student?"));
        // The question names the student and the registration number, so the user can see who is
        // about to be deleted.
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete Hira Khan (R-5)? This cannot be undone."));
        QTest::mouseClick(confirm ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            QTRY_VERIFY(!host->window()->findChild<ConfirmPrompt*>());
            // A full round trip after the prompt has gone gives a wrongly sent delete time to
            // reach the server before its absence is checked.
            server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
            QVERIFY(runTask(api().getMap("ping")).ok());
            QVERIFY(server->requestsTo("DELETE", "/api/admin/students/5").isEmpty());
            QCOMPARE(router->location().path, QString("/students/5"));
            return;
        }
        QTRY_COMPARE(router->location().path, QString("/students"));
        QCOMPARE(server->requestsTo("DELETE", "/api/admin/students/5").size(), 1);
        // The callback given with the push ran once, so the list behind will not go on showing the
        // deleted student.
        QCOMPARE(listReloads, 1);
        QTRY_COMPARE(snackText(), QString("Student deleted"));
    }

    // While a delete is on its way the actions stay off: a second press sends nothing more.
    void actionsStayOffWhileARequestRuns()
    {
        // The request stays open for the rest of the test, so the page cannot leave the state in
        // which a request is running.
        server->onAdmin("DELETE", "students/5", FakeReply::neverAnswer());
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Delete"), Qt::LeftButton);
        QTest::mouseClick(dialog<ConfirmPrompt>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/students/5").size(), 1);
        // The confirmed prompt has to be gone first; otherwise the last check could not tell it
        // from a new one.
        QTRY_VERIFY(!host->window()->findChild<ConfirmPrompt*>());
        // Not only "Delete" is blocked: the other actions would change a student who may be gone
        // by the time they arrive. The label is passed on so that a failure names its button.
        for (const char* label : {"Delete", "Link parent", "Expel"})
            QVERIFY2(!buttonNamed(shown, label)->isEnabled(), label);
        QTest::mouseClick(buttonNamed(shown, "Delete"), Qt::LeftButton);
        QVERIFY(!host->window()->findChild<ConfirmPrompt*>());
    }

    void failedDeleteKeepsThePage()
    {
        // The server refuses because of other records. The user has to see its reason and stay on
        // the student, and the list must not be told to reload.
        server->onAdmin("DELETE", "students/5", FakeReply::json(409, Json{{"error", "The student has fee records."}}));
        StudentProfile* shown = loaded(open());
        QTest::mouseClick(buttonNamed(shown, "Delete"), Qt::LeftButton);
        QTest::mouseClick(dialog<ConfirmPrompt>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("The student has fee records."));
        QCOMPARE(router->location().path, QString("/students/5"));
        QCOMPARE(listReloads, 0);
    }
};

// Supplies `main` with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(StudentDetailTest)
#include "tst_student_detail.moc"
