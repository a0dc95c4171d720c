// The complaint form as staff meet it: both fields required (blanks count as empty), the
// look-up showing the student and staying silent when it fails, a create for a number never
// looked up, the form emptied after it, and the server's refusals under their fields.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/homework/complaints_screen.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/form_fields.h"

#include <QLabel>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The look-up's standard answer. theLookUpShowsTheStudent repeats these values in the lines it
// expects, so a change here needs one there too. The address carries tags so that a label reading
// them as markup would show.
Json studentReply()
{
    return Json{{"registrationNo", "GVS-9"}, {"name", "Ayesha"}, {"fatherName", "Khalid"}, {"className", "Class 1"},
                {"section", "A"}, {"campus", "Main"}, {"address", "<b>12 Mall Road</b>"}};
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row of one.
// init() scripts the two standard replies before a screen exists. A test can therefore replace a
// reply before open(), or halfway through for the requests that follow.
class ComplaintsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() and null until then. It is a raw pointer, so the test that deletes the screen
    // itself must also reset it by hand.
    ComplaintsScreen* screen = nullptr;

    void open() { screen = f.open(new ComplaintsScreen); }
    void pressCreate() { QTest::mouseClick(buttonOf(screen, "Create"), Qt::LeftButton); }
    // The look-up has no button of its own in the form: it is the trailing button inside the
    // number's line edit. Return in that field is the other way to start it.
    void pressLookup() { QTest::mouseClick(screen->registrationNo()->lineEdit()->trailingButton(), Qt::LeftButton); }
    // Collects the labels at any depth, hidden ones too, in the order findChildren gives them. The
    // comparison with the expected lines therefore depends on their order as well as their text.
    QStringList studentLines()
    {
        QStringList lines;
        for (QLabel* label : screen->studentBlock()->findChildren<QLabel*>())
            lines << label->text();
        return lines;
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "complaints/student", FakeReply::json(200, studentReply()));
        f.server->onAdmin("POST", "complaints", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void bothFieldsAreRequired_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numberRefused");
        QTest::addColumn<bool>("textRefused");
        QTest::newRow("both empty") << "" << "" << true << true;
        // Three typed spaces are not an empty string, so this row fails if the form tests the
        // length without trimming first.
        QTest::newRow("blanks") << "   " << "   " << true << true;
        QTest::newRow("no description") << "GVS-9" << "" << false << true;
        QTest::newRow("no number") << "" << "Rude" << true << false;
    }
    void bothFieldsAreRequired()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, numberRefused);
        QFETCH(bool, textRefused);
        open();
        QTest::keyClicks(screen->registrationNo()->lineEdit(), number);
        QTest::keyClicks(screen->description()->textEdit(), text);
        pressCreate();
        // An errorText() of nullopt means no message. The value is built as an optional because
        // the conditional below needs a common type for both branches, which a bare QString and
        // std::nullopt do not have.
        const auto required = std::optional<QString>("This field is required");
        QCOMPARE(screen->registrationNo()->errorText(), numberRefused ? required : std::nullopt);
        QCOMPARE(screen->description()->errorText(), textRefused ? required : std::nullopt);
        // A request sent by mistake could still be on its way right after the click, so the list
        // of requests is read only after settling.
        f.settle();
        QVERIFY(f.sent("POST", "complaints").isEmpty());
    }

    void theLookUpShowsTheStudent()
    {
        open();
        // Typed with blanks on both sides: the query below must carry "GVS-9" alone.
        QTest::keyClicks(screen->registrationNo()->lineEdit(), "  GVS-9 ");
        QCOMPARE(screen->registrationNo()->lineEdit()->trailingButton()->toolTip(), QString("Search student"));
        pressLookup();
        QTRY_VERIFY(screen->studentBlock()->isVisible());
        QCOMPARE(f.sent("GET", "complaints/student").at(0).queryValue("regNo"), std::optional<QString>("GVS-9"));
        // Five lines come from seven values: number and name share the first, and "Class 1" with
        // section "A" becomes "Class: Class 1 - A". The address keeps its tags as characters.
        QCOMPARE(studentLines(), (QStringList{"GVS-9 - Ayesha", "Father's Name: Khalid", "Class: Class 1 - A",
                                              "Campus: Main", "Address: <b>12 Mall Road</b>"}));
        // A QLabel left at its default format guesses, and would draw the address in bold. text()
        // returns the same string either way, so the format has to be checked separately.
        for (QLabel* label : screen->studentBlock()->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // A failed look-up hides the student and says why under the number, never in silence.
        f.server->onAdmin("GET", "complaints/student", FakeReply::json(404, Json{{"error", "No such student."}}));
        // The field still holds the number typed earlier, so Return asks for the same student
        // again. The block was visible before this, which is what makes its hiding meaningful.
        QTest::keyClick(screen->registrationNo()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!screen->studentBlock()->isVisible());
        QCOMPARE(f.sent("GET", "complaints/student").size(), 2);
        QVERIFY(f.snacks.isEmpty());
        QTRY_COMPARE(screen->registrationNo()->errorText(), std::optional<QString>("No such student."));

        // An empty number hides it without asking; a look-up that works clears the message.
        f.server->onAdmin("GET", "complaints/student", FakeReply::json(200, studentReply()));
        pressLookup();
        QTRY_VERIFY(screen->studentBlock()->isVisible());
        QCOMPARE(screen->registrationNo()->errorText(), std::nullopt);
        screen->registrationNo()->setText("  ");
        pressLookup();
        // Checked without waiting, because no answer is involved: the click itself must hide the
        // block. The count of three below is the first look-up, the failed one and the one that
        // worked again.
        QVERIFY(!screen->studentBlock()->isVisible());
        f.settle();
        QCOMPARE(f.sent("GET", "complaints/student").size(), 3);
    }

    // The user left while the complaint was out; the refusal shows on the window, and typed
    // work counted as unsaved until then.
    void aRefusalAfterLeavingShowsOnTheWindow()
    {
        // The 300 ms delay leaves time to delete the screen while the complaint is still
        // unanswered.
        f.server->onAdmin("POST", "complaints", FakeReply::json(422, Json{{"error", "Complaints are closed."}}).withDelay(300));
        open();
        // An untouched form must not count as unsaved; otherwise the same check after typing would
        // prove nothing.
        QVERIFY(!UnsavedEdits::in(screen));
        QTest::keyClicks(screen->registrationNo()->lineEdit(), "GVS-9");
        QTest::keyClicks(screen->description()->textEdit(), "Rude");
        QVERIFY(UnsavedEdits::in(screen));
        pressCreate();
        // The screen may go only once the server has the complaint, or the test would not cover an
        // answer arriving after the user left.
        QTRY_COMPARE(f.sent("POST", "complaints").size(), 1);
        delete screen;
        screen = nullptr;
        // The server's text follows the name of the form, since the field it would stand under is
        // gone. The whole list is compared, so a second message would fail too.
        QTRY_COMPARE(f.snacks, QStringList{"error: Student Complaints not saved: Complaints are closed."});
    }

    void aCreateEmptiesTheForm()
    {
        open();
        QTest::keyClicks(screen->registrationNo()->lineEdit(), "GVS-9");
        pressLookup();
        QTRY_VERIFY(screen->studentBlock()->isVisible());
        QTest::keyClicks(screen->description()->textEdit(), "  Bullied a classmate. ");
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "complaints").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "complaints").at(0)),
                 QString(R"({"registrationNo":"GVS-9","particular":"Bullied a classmate."})"));
        // The success message is waited for first, because the checks of the emptied form below
        // compare at once.
        QTRY_COMPARE(f.snacks, QStringList{"success"});
        QCOMPARE(screen->registrationNo()->text(), QString());
        QCOMPARE(screen->description()->text(), QString());
        QVERIFY(!screen->studentBlock()->isVisible());
    }

    // An empty string in the last two columns means that no message is expected under that field.
    void aRefusalStandsUnderItsField_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("underNumber");
        QTest::addColumn<QString>("underText");
        QTest::newRow("number named") << R"({"errors":{"registrationNo":["No student has this registration number."]}})"
                                      << "No student has this registration number." << "";
        // A bare "error" names no field, so it is expected under the description.
        QTest::newRow("a message") << R"({"error":"Complaints are closed."})" << "" << "Complaints are closed.";
        // The form has no student field: the message stands under the description.
        QTest::newRow("a key the form lacks") << R"({"errors":{"studentId":["The student has left."]}})" << ""
                                              << "The student has left.";
    }
    void aRefusalStandsUnderItsField()
    {
        QFETCH(QString, body);
        QFETCH(QString, underNumber);
        QFETCH(QString, underText);
        f.server->onAdmin("POST", "complaints", FakeReply::json(422, Json::parse(body.toStdString())));
        open();
        QTest::keyClicks(screen->registrationNo()->lineEdit(), "GVS-404");
        QTest::keyClicks(screen->description()->textEdit(), "Late");
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "complaints").size(), 1);
        // A refused complaint can be corrected and sent again, so Create must be enabled once
        // more.
        QTRY_VERIFY(buttonOf(screen, "Create")->isEnabled());
        QTRY_COMPARE(screen->registrationNo()->errorText().value_or(QString()), underNumber);
        // value_or turns "no message" into an empty string, to match the empty cells of the data
        // rows.
        QCOMPARE(screen->description()->errorText().value_or(QString()), underText);
        // Only a successful create empties the form; after a refusal both texts stay as typed.
        QCOMPARE(screen->registrationNo()->text(), QString("GVS-404"));
        QCOMPARE(screen->description()->text(), QString("Late"));
        // A complaint goes for the typed number without a look-up.
        QVERIFY(f.sent("GET", "complaints/student").isEmpty());
    }
};

// The class is declared in this source file, so the moc output included below is what supplies its
// meta-object code.
QTEST_MAIN(ComplaintsScreenTest)
#include "tst_complaints_screen.moc"
