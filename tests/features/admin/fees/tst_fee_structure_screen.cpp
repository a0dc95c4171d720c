// The fee structure of a class: when it loads, how amounts are shown and sent, an amount that
// is not a number, the reply of an earlier class arriving late, the save's message and the
// reload under the busy flag, and the picker starting afresh for another campus.
#include "fee_setup_fixture.h"

#include "features/admin/fees/fee_structure_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/status_lines.h"
#include "support/table_keys.h"

#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;

namespace {

using Opt = std::optional<qint64>;

// The amount is taken as Json rather than as a number, so a structure can carry a whole number, a
// fraction or a string of digits, as the Senior answer below does.
Json line(int id, const char* name, Json amount)
{
    return Json{{"feeTypeId", id}, {"typeName", name}, {"amount", std::move(amount)}};
}

// Class 1 and class 4 of campus 1 have structures of their own; class 1's answer can be held
// back.
struct Structures {
    // Held-back time for class 1's answer. A test that uses it settles for longer than the delay
    // (500 against 700, 300 against 400), so the late answer has come before the last checks.
    int class1Delay = 0;
    // Class 4 as another user saved it, once set.
    std::optional<Json> class4{};
    // The saved version of class 4 wins when set, then class 1 gets its single line, and any other
    // class gets the four Senior lines. Class 4 without an override therefore reads as 6500, 12.5,
    // 0 and the string "1234567".
    Json answerFor(int classId) const
    {
        if (classId == 4 && class4)
            return *class4;
        if (classId == 1)
            return Json{{"feeGroupName", "Junior"}, {"lines", Json::array({line(1, "Tuition Fee", 4500)})}};
        return Json{{"feeGroupName", "Senior"},
                    {"lines", Json::array({line(1, "Tuition Fee", 6500), line(3, "Exam Fee", 12.5),
                                           line(5, "Computer Lab", 0), line(7, "Building", "1234567")})}};
    }
};

}  // namespace

// Lets a test's data table hold a FakeReply as a column, read back with QFETCH. The macro has to
// stand at global scope, outside the anonymous namespace above.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class FeeStructureScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    Structures structures;
    // Set by open() or by the test itself. The screen lives in the fixture's window, so cleanup()
    // clears this pointer once the fixture has stopped.
    FeeStructureScreen* screen = nullptr;

    // Without a class the screen opens but asks for no structure; the test then picks a class
    // through the picker to start the load.
    FeeStructureScreen* open(Opt campus, Opt classId)
    {
        screen = f.open(new FeeStructureScreen(campus, classId));
        return screen;
    }
    // Asks the fixture afresh on each call, so it can stand inside QTRY_COMPARE and see requests
    // that arrive while the macro waits.
    QList<RecordedRequest> loads() { return f.sent("GET", "fees/structure/class"); }
    QList<RecordedRequest> saves() { return f.sent("POST", "fees/structure/class"); }
    AppTextField* name() { return screen->findChild<AppTextField*>("feeGroupName"); }
    // A fee type's amount as read, and typed over by keys and put in.
    QString amountAt(int row) { return cellReading(screen->table(), row, 1); }
    // QVERIFY returns from this helper only: after a failure here the calling test still runs its
    // next steps.
    void typeAmount(int row, const QString& text) { QVERIFY(typeIntoCell(screen->table(), row, 1, text)); }
    // Reads as many rows as the table has at that moment, so comparing the list checks the number
    // of lines as well as their texts.
    QStringList amounts()
    {
        QStringList texts;
        for (int row = 0; row < screen->table()->rowCount(); ++row)
            texts << amountAt(row);
        return texts;
    }
    // A real mouse click, not a call of click(): a disabled button ignores it, which the test of a
    // failed structure relies on.
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }

private slots:
    void init()
    {
        // One test object serves all tests and data rows, and init() runs before each of them, so
        // a delay or an override set by one test has to be wiped here.
        f.start();
        structures = Structures();
        // The answer is built when the request arrives, not now. A test can therefore change
        // structures after the first load and the next read sees it. A test that registers its own
        // answer for the same path takes the place of this one.
        f.server->onAdmin("GET", "fees/structure/class", [this](const RecordedRequest& r) {
            const int classId = r.queryValue("classId").value_or("0").toInt();
            FakeReply reply = FakeReply::json(200, structures.answerFor(classId));
            return classId == 1 ? reply.withDelay(structures.class1Delay) : reply;
        });
        f.server->onAdmin("POST", "fees/structure/class", FakeReply::json(200, Json{{"message", "Structure saved."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void loadsAtOnceOnlyWithCampusAndClass_data()
    {
        // Each row is a route, so the screen is made by the router as in the program and not by
        // open(). The last row names neither campus nor class.
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("loadsAtOnce");
        QTest::newRow("campus and class") << "/fees/structure?campusId=1&classId=4" << true;
        QTest::newRow("campus only") << "/fees/structure?campusId=1" << false;
        QTest::newRow("the fee area's root") << "/fees" << false;
    }
    void loadsAtOnceOnlyWithCampusAndClass()
    {
        QFETCH(QString, location);
        QFETCH(bool, loadsAtOnce);
        const std::optional<RouteMatch> match = f.router->match(Location::parse(location));
        // The left side guards the right: match is only looked into when the route was found.
        QVERIFY(match && match->screen.make);
        screen = qobject_cast<FeeStructureScreen*>(f.open(match->screen.make()));
        QVERIFY(screen);
        // Lookups are awaited and the fixture settled before counting. Without that, the expected
        // count of 0 would pass before an unwanted load had its chance to go out.
        QTRY_VERIFY(screen->picker() && screen->picker()->lookups().has_value());
        f.settle();
        QCOMPARE(loads().size(), loadsAtOnce ? 1 : 0);
        // Holds for the "/fees" row too, where the address gives no campus.
        QCOMPARE(screen->campus(), Opt(1));
        if (loadsAtOnce) {
            QTRY_VERIFY(screen->isLoaded());
            return;
        }
        QVERIFY(!screen->table()->isVisible());
        // Choosing the class is what starts the load here, and the query has to carry the campus
        // the screen already had.
        choose(screen->picker()->classDrop(), "Class 4");
        QTRY_COMPARE(loads().size(), 1);
        QCOMPARE(QString::fromUtf8(loads().at(0).rawQuery), QString("campusId=1&classId=4"));
        QTRY_VERIFY(screen->isLoaded());
    }

    // The empty name shows its label where the text goes, not floated above the same words
    // again; a loaded name lifts it.
    void anEmptyNameShowsItsLabelOnce()
    {
        open(1, std::nullopt);
        QLineEdit* edit = name()->lineEdit();
        QVERIFY(edit->text().isEmpty());
        QVERIFY(edit->placeholderText().isEmpty());
        QCOMPARE(edit->property("floating").toBool(), false);
        // The label still has to reach assistive tools, since the placeholder that could have
        // carried it is empty.
        QCOMPARE(edit->accessibleName(), QString("Enter Structure Name"));
        name()->setText("Junior");
        QCOMPARE(edit->property("floating").toBool(), true);
    }

    void amountsAreShownWithoutSeparators()
    {
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"Tuition Fee", "Exam Fee", "Computer Lab", "Building"}));
        // A whole amount has no decimals, a fraction gets two (12.5 becomes "12.50"), zero is
        // shown as "0", and an amount sent as a string reads like a number.
        QTRY_COMPARE(amounts(), (QStringList{"6500", "12.50", "0", "1234567"}));
        QCOMPARE(name()->text(), QString("Senior"));
    }

    void saveSendsTheStructure_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QStringList>("typed");  // per row; "" keeps what is there
        QTest::addColumn<QString>("structureName");
        QTest::addColumn<QString>("body");

        const Json two = Json{{"feeGroupName", "Senior"},
                              {"lines", Json::array({line(1, "Tuition Fee", 6500), line(3, "Exam Fee", 12.5)})}};
        // Typed "1,500" is sent as 1500.0 and a cleared amount as 0.0, while the spaces around the
        // name are sent as typed.
        QTest::newRow("thousands separators and an empty amount")
            << two << QStringList{"1,500", "<empty>"} << "  Senior 2 "
            << R"({"campusId":1,"classId":4,"feeGroupName":"  Senior 2 ","lines":[{"feeTypeId":1,"amount":1500.0},{"feeTypeId":3,"amount":0.0}]})";
        QTest::newRow("amounts as loaded") << two << QStringList{"", ""} << "Senior"
                                           << R"({"campusId":1,"classId":4,"feeGroupName":"Senior","lines":[{"feeTypeId":1,"amount":6500.0},{"feeTypeId":3,"amount":12.5}]})";
        // With no lines key in the answer the table shows its empty text, and the save still sends
        // a lines array, with nothing in it.
        QTest::newRow("an answer without lines") << Json{{"feeGroupName", "Senior"}} << QStringList{} << "Senior"
                                                 << R"({"campusId":1,"classId":4,"feeGroupName":"Senior","lines":[]})";
    }
    void saveSendsTheStructure()
    {
        QFETCH(Json, answer);
        QFETCH(QStringList, typed);
        QFETCH(QString, structureName);
        QFETCH(QString, body);
        // Registered before the screen opens, so the first load and the read the save makes get
        // the same answer and no conflict can arise.
        f.server->onAdmin("GET", "fees/structure/class", FakeReply::json(200, answer));
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        if (typed.isEmpty())
            QVERIFY(screen->table()->showsEmptyText());
        for (int row = 0; row < typed.size(); ++row) {
            if (typed[row].isEmpty())
                continue;
            // The marker "<empty>" stands for clearing the cell, because an empty entry already
            // means that the row is left alone.
            typeAmount(row, typed[row] == "<empty>" ? QString() : typed[row]);
        }
        name()->lineEdit()->setText(structureName);
        pressSave();
        QTRY_COMPARE(saves().size(), 1);
        // Compared as text, so the order of the keys and the form of the numbers (1500.0, not
        // 1500) count too.
        QCOMPARE(bodyText(saves().at(0)), body);
    }

    // Another user saved class 4's structure after it loaded here: the save reads it again,
    // and what this user left alone (the name, the other amounts) goes back as the server now
    // holds it, amount by amount. Only an amount both changed is asked about, naming its fee
    // type.
    void anotherUsersChangeIsKept_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("body");
        // This user changes Tuition Fee from 6500 to 7000 and the other changes Exam Fee from 12.5
        // to 15. Both go into the body, with the other user's name "Seniors", and nothing is
        // asked.
        QTest::newRow("another amount")
            << 0 << QString()
            << R"({"campusId":1,"classId":4,"feeGroupName":"Seniors","lines":[{"feeTypeId":1,"amount":7000.0},{"feeTypeId":3,"amount":15.0},{"feeTypeId":5,"amount":0.0},{"feeTypeId":7,"amount":1234567.0}]})";
        // Both users change Exam Fee, to 7000 here and to 15 there, so the question comes up.
        // Keeping this user's amount sends 7000.0, and Tuition Fee stays at 6500.0.
        QTest::newRow("the same amount")
            << 1 << "Exam Fee"
            << R"({"campusId":1,"classId":4,"feeGroupName":"Seniors","lines":[{"feeTypeId":1,"amount":6500.0},{"feeTypeId":3,"amount":7000.0},{"feeTypeId":5,"amount":0.0},{"feeTypeId":7,"amount":1234567.0}]})";
    }
    void anotherUsersChangeIsKept()
    {
        QFETCH(int, row);
        QFETCH(QString, asked);
        QFETCH(QString, body);
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        // Done only after the load, so the screen started from the old values and meets the new
        // ones first when the save reads again. Index 1 is the Exam Fee line.
        Json theirs = structures.answerFor(4);
        theirs["feeGroupName"] = "Seniors";
        theirs["lines"][1]["amount"] = 15;
        structures.class4 = theirs;
        typeAmount(row, "7000");
        pressSave();
        if (!asked.isEmpty()) {
            SaveConflictDialog* question = nullptr;
            // The dialog appears some time after the click, so the search is part of the retried
            // expression and question is set on the round that finds it.
            QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
            QStringList shown;
            for (QLabel* label : question->findChildren<QLabel*>())
                shown << label->text();
            QVERIFY2(shown.join('|').contains(asked), qPrintable(shown.join('|')));
            // This user's amount is already chosen when the question opens; the test confirms
            // without touching it.
            QVERIFY(question->keepsMine(0));
            question->saveButton()->click();
        }
        QTRY_COMPARE(saves().size(), 1);
        QCOMPARE(bodyText(saves().at(0)), body);
    }

    void anAmountThatIsNotANumberIsRefused()
    {
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        // Only row 1 is spoiled, so the checks below can tell that the error stands at that row
        // and that one bad amount stops the whole save.
        typeAmount(1, "12x");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
        QVERIFY(saves().isEmpty());
        // Said under the amount refused, read with it; the others say nothing.
        QCOMPARE(amountAt(1), QString("12x, Enter a number"));
        QVERIFY(!amountAt(0).contains("Enter a number"));
        QCOMPARE(openField(screen->table(), 1, 1)->errorText(), std::optional<QString>("Enter a number"));

        // Put right, it is sent.
        typeAmount(1, "12");
        pressSave();
        QTRY_COMPARE(saves().size(), 1);
    }

    // Class 1's answer arrives after class 4 was chosen and loaded: it is dropped, and the
    // save sends class 4's amounts with class 4.
    void onlyTheLatestClassCounts()
    {
        // Set before the screen opens, because the request for class 1 goes out at once. Waiting
        // for that request below makes sure class 1 was really asked for before class 4 is chosen.
        structures.class1Delay = 500;
        open(1, 1);
        QTRY_COMPARE(loads().size(), 1);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        choose(screen->picker()->classDrop(), "Class 4");
        QTRY_VERIFY(screen->isLoaded());
        QTRY_COMPARE(amounts().size(), 4);
        f.settle(700);  // class 1's answer has come meanwhile
        QCOMPARE(screen->classId(), Opt(4));
        QCOMPARE(name()->text(), QString("Senior"));
        QCOMPARE(amounts(), (QStringList{"6500", "12.50", "0", "1234567"}));
        pressSave();
        QTRY_COMPARE(saves().size(), 1);
        const Json sent = saves().at(0).json();
        QCOMPARE(sent["classId"], Json(4));
        QCOMPARE(sent["lines"].size(), std::size_t(4));
        QCOMPARE(sent["lines"][0]["amount"], Json(6500.0));
    }

    void theSnackIsTheServersMessageAndTheReloadRunsUnderBusy_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("snack");
        QTest::newRow("a message") << Json{{"message", "Structure saved."}} << "Structure saved.";
        QTest::newRow("no message") << Json::object() << "";
    }
    void theSnackIsTheServersMessageAndTheReloadRunsUnderBusy()
    {
        QFETCH(Json, reply);
        QFETCH(QString, snack);
        f.server->onAdmin("POST", "fees/structure/class", FakeReply::json(200, reply));
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        // Registered after the first load, so only the save's own read and the reload are slowed.
        // The 300 keeps the reload running long enough for the busy flag and the disabled button
        // to be seen.
        f.server->onAdmin("GET", "fees/structure/class",
                          FakeReply::json(200, structures.answerFor(4)).withDelay(300));
        pressSave();
        QTRY_COMPARE(saves().size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        QVERIFY(screen->isBusy());
        QVERIFY(!buttonOf(screen, "Save")->isEnabled());
        // The first load, the save's own read before it sends, and the reload after it.
        QTRY_COMPARE(loads().size(), 3);
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(buttonOf(screen, "Save")->isEnabled());
        // The reload must add no message of its own, so the list is compared again after it ends.
        QCOMPARE(f.snacks, QStringList{snack});
    }

    void fieldErrorsStandUnderTheNameAndBelowIt()
    {
        // One reply feeds three places: the name's error goes under its field, the class's error
        // to a text of its own, and the general error to the snack.
        f.server->onAdmin("POST", "fees/structure/class",
                          FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                    {"errors", {{"feeGroupName", Json::array({"Name it."})},
                                                                {"classId", Json::array({"No such class."})}}}}));
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        pressSave();
        QTRY_COMPARE(name()->errorText(), std::optional<QString>("Name it."));
        auto* classError = screen->findChild<FieldErrorText*>();
        QVERIFY(classError->isVisible());
        QCOMPARE(classError->text(), QString("No such class."));
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
    }

    // Nothing is sent without a class.
    void withoutAClassNothingIsSent()
    {
        open(1, std::nullopt);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        // With no class chosen Save can still be pressed and answers with a message; after a
        // failed load it is disabled and says nothing.
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select a class before continue."});
        f.settle();
        QVERIFY(saves().isEmpty());
    }

    // The chosen class's structure does not come: the failure stands in its place, Save waits
    // and sends nothing, and "Try again" asks for that class's structure again.
    void aFailedStructureIsSaidWithTryAgain_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // Three kinds of failure: an error status with the server's own words, a body that is no
        // object, and an object whose lines have the wrong type. Each has its own message.
        QTest::newRow("500 with an error") << FakeReply::json(500, Json{{"error", "Structures are down."}})
                                           << "Structures are down.";
        QTest::newRow("200 with null") << FakeReply::json(200, QByteArray("null"))
                                       << "The school server sent an unexpected answer.";
        QTest::newRow("lines that are no list") << FakeReply::json(200, Json{{"feeGroupName", "Senior"}, {"lines", "none"}})
                                                << "Something went wrong. Please try again.";
    }
    void aFailedStructureIsSaidWithTryAgain()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        open(1, std::nullopt);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        auto* sign = screen->findChild<LoadSign*>();
        QVERIFY(!sign->isVisible());
        // A queued reply serves one request, so the retry further down falls through to the answer
        // set in init() and succeeds.
        f.server->enqueueAdmin("GET", "fees/structure/class", reply);
        choose(screen->picker()->classDrop(), "Class 4");
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), message);
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(!sign->bar()->isVisible());
        QVERIFY(!screen->table()->isVisible());
        QVERIFY(!screen->isLoaded());
        QVERIFY(f.snacks.isEmpty());
        QPushButton* save = buttonOf(screen, "Save");
        QVERIFY(!save->isEnabled());
        // The click falls on a disabled button; settling gives a wrongly sent save time to show
        // before the lists are checked.
        pressSave();
        f.settle();
        QVERIFY(saves().isEmpty());
        QVERIFY(f.snacks.isEmpty());

        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->isLoaded());
        // The failed request and the retry, and no more.
        QCOMPARE(loads().size(), 2);
        QCOMPARE(QString::fromUtf8(loads().at(1).rawQuery), QString("campusId=1&classId=4"));
        QVERIFY(!sign->isVisible());
        QVERIFY(screen->table()->isVisible());
        QCOMPARE(amounts(), (QStringList{"6500", "12.50", "0", "1234567"}));
        QVERIFY(save->isEnabled());
        pressSave();
        QTRY_COMPARE(saves().size(), 1);
        QCOMPARE(saves().at(0).json()["classId"], Json(4));
    }

    void theDemoSchoolKeepsASavedStructure()
    {
        // Swaps the server that init() started for the demo school, so the amounts below come from
        // the demo's data and not from structures.
        f.stop();
        f.startDemo();
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        QTRY_COMPARE(amounts(), (QStringList{"6500", "1200", "800"}));
        typeAmount(0, "7,250.5");
        name()->lineEdit()->setText("Senior Plus");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Fee structure saved."});
        // The reload after the save has to end before a second screen is opened, so that what
        // follows reads the saved state.
        QTRY_VERIFY(!screen->isBusy());

        // A fresh screen reads it back.
        screen = f.open(new FeeStructureScreen(1, 4));
        QTRY_VERIFY(screen->isLoaded());
        QTRY_COMPARE(amounts(), (QStringList{"7250.50", "1200", "800"}));
        QCOMPARE(name()->text(), QString("Senior Plus"));
    }

    void aReplyAfterTheScreenClosedIsIgnored()
    {
        structures.class1Delay = 300;
        open(1, 1);
        // The request must be on its way before the window goes, or there would be no late reply
        // to ignore. After the reset the test no longer touches screen.
        QTRY_COMPARE(loads().size(), 1);
        f.window.reset();  // closes the screen before its structure arrives
        f.settle(400);
        QVERIFY(f.snacks.isEmpty());
    }

    void anotherCampusStartsThePickerAfresh()
    {
        open(1, 4);
        QTRY_VERIFY(screen->isLoaded());
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        // A QPointer turns null by itself if the old picker is deleted, so the comparison below
        // works whether or not that picker still exists.
        const QPointer<CampusClassPicker> first = screen->picker();
        QCOMPARE(f.sent("GET", "lookups/classes").size(), 1);
        choose(first->campusDrop(), "City");
        // Checked without waiting: the structure, the class and the picker of the old campus are
        // given up as soon as the campus is chosen.
        QVERIFY(!screen->isLoaded());
        QVERIFY(!screen->table()->isVisible());
        QCOMPARE(screen->classId(), std::nullopt);
        QVERIFY(screen->picker() != first.data());
        QTRY_COMPARE(f.sent("GET", "lookups/classes").size(), 2);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        // The new picker opens on City, which is campus 2, and loads its own class lookups instead
        // of using those of the first.
        QCOMPARE(screen->picker()->campusDrop()->shownValue(), Opt(2));
        choose(screen->picker()->classDrop(), "Class 2");
        QTRY_COMPARE(loads().size(), 2);
        QCOMPARE(QString::fromUtf8(loads().at(1).rawQuery), QString("campusId=2&classId=2"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(FeeStructureScreenTest)
#include "tst_fee_structure_screen.moc"
