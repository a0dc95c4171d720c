// Saving over another user's save: which value each field takes, the question asked where both
// changed one field, and a cancelled question that sends nothing and shows nothing.
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

Json parsed(const char* text) { return Json::parse(text); }

// A student's lists as the student form names them: a mobile number by its holder's relation,
// a discount by its fee type.
EntryLists studentLists()
{
    // The identity is the relation text, and an entry without one yields an empty string, which
    // the merge rows below expect to be matched by place in the list. No name function is set
    // here; the rows expect such an entry to be called by its relation, as in "mobiles: Father".
    ListEntries mobiles;
    mobiles.key = "mobiles";
    mobiles.identity = [](const Json& entry) { return QString::fromStdString(entry.value("relation", std::string())); };
    // The fee type id pairs the entries, while the name function supplies what the user reads: id
    // 1 gives "Tuition Fee", and any other id, or an entry with none (read as 0), gives "Lab Fee".
    ListEntries discounts = entriesById("discounts", "feeTypeId");
    discounts.name = [](const Json& entry) { return entry.value("feeTypeId", 0) == 1 ? QString("Tuition Fee") : QString("Lab Fee"); };
    return {mobiles, discounts};
}

// A click on the button's text, where a user clicks (its middle may lie past the text).
void pick(QRadioButton* button)
{
    // QVERIFY returns only from this helper when it fails. The test is then marked failed, but the
    // calling slot carries on with its next line.
    QVERIFY(button);
    // Half the height is used for both coordinates, so the click stays near the left edge however
    // wide the layout stretches the button: one 400 wide and 20 high is clicked at (10, 10), not
    // at (200, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
    QVERIFY(button->isChecked());
}

// Waits for the question by running the event loop until a visible dialog exists under the window.
// The result is null if none was ever found, so callers check it before touching the dialog.
SaveConflictDialog* openQuestion(QWidget* window)
{
    SaveConflictDialog* dialog = nullptr;
    // QTRY_VERIFY leaves its function with a bare return on failure, which would not compile in
    // one that returns a pointer. The void lambda takes that return instead.
    [&] { QTRY_VERIFY((dialog = window->findChild<SaveConflictDialog*>()) && dialog->isVisible()); }();
    return dialog;
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, and QFETCH reads the
// row's columns by name and exact type. The merge rules are checked on mergeSave alone, with plain
// values; the question is checked through mergedForSave in a real window, because there a
// coroutine waits for clicks.
class SaveMergeTest : public QObject {
    Q_OBJECT

private slots:
    // Base is the record as the form loaded it, mine what the user is about to save, theirs the
    // fresh copy from the server. The body column is what the merge must yield before any question
    // is answered, and conflicts lists the keys that need one.
    void eachFieldTakesTheRightValue_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("conflicts");

        // Mine equals base, so the user did not touch the mobile and "0311" comes in from theirs
        // without a question. Sending "0300" would undo the other user's change.
        QTest::newRow("left alone here: the server's value")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Saba","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0311"})" << R"({"name":"Saba","mobile":"0311"})" << QStringList{};
        QTest::newRow("changed here only")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})" << QStringList{};
        QTest::newRow("each changed a different field")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0311"})" << R"({"name":"Sabah","mobile":"0311"})" << QStringList{};
        // Both differ from base but agree with each other, so there is nothing to choose between.
        QTest::newRow("both to the same value")
            << R"({"name":"Saba"})" << R"({"name":"Sabah"})" << R"({"name":"Sabah"})" << R"({"name":"Sabah"})"
            << QStringList{};
        // Only the name is a conflict, and the body holds the user's "Sabah" for it until a choice
        // is made. The code was changed by the other user alone, so "E-2" is taken silently.
        QTest::newRow("both to different values")
            << R"({"name":"Saba","code":"E-1"})" << R"({"name":"Sabah","code":"E-1"})"
            << R"({"name":"Saba B.","code":"E-2"})" << R"({"name":"Sabah","code":"E-2"})" << QStringList{"name"};
        // No entry lists are passed in this test, so an array is compared whole: [1,2,3] and [2]
        // both differ from [1,2], which makes one conflict on "ids" with the user's array in the
        // body.
        QTest::newRow("a list is one value")
            << R"({"ids":[1,2]})" << R"({"ids":[1,2,3]})" << R"({"ids":[2]})" << R"({"ids":[1,2,3]})"
            << QStringList{"ids"};
        // The comparison is strict: theirs went from 0 to null, which counts as a change, so null
        // wins over the untouched 0.
        QTest::newRow("0 and null differ")
            << R"({"wage":0})" << R"({"wage":0})" << R"({"wage":null})" << R"({"wage":null})" << QStringList{};
        // A key missing from theirs is not read as a removal. The user's "note" stays in the body
        // even though it was not changed here.
        QTest::newRow("a key the fresh copy lacks keeps the user's value")
            << R"({"name":"Saba","note":"a"})" << R"({"name":"Saba","note":"a"})" << R"({"name":"Saba"})"
            << R"({"name":"Saba","note":"a"})" << QStringList{};
        // The values come from theirs, but the order of the keys comes from mine: b before a.
        QTest::newRow("keys stay in the form's order")
            << R"({"b":1,"a":1})" << R"({"b":1,"a":1})" << R"({"a":2,"b":2})" << R"({"b":2,"a":2})" << QStringList{};
    }
    void eachFieldTakesTheRightValue()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, body);
        QFETCH(QStringList, conflicts);
        const MergedSave merged =
            mergeSave(Json::parse(base.toStdString()), Json::parse(mine.toStdString()), Json::parse(theirs.toStdString()));
        // The expected text is parsed and dumped too, so spacing in a row's literal cannot matter,
        // and a failure prints both bodies as readable text.
        QCOMPARE(QString::fromStdString(merged.body.dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
        QStringList keys;
        for (const SaveConflict& conflict : merged.conflicts)
            keys << QString::fromStdString(conflict.key);
        // Whole lists are compared, so an unexpected conflict fails the row just as a missing one
        // does.
        QCOMPARE(keys, conflicts);
    }

    // The question names the field and both values; the user keeps theirs for one field and
    // theirs goes out there, theirs elsewhere where the user left a field alone.
    void theUserChoosesPerField_data()
    {
        // The rows differ only in the name. In both, the mobile ends as the user's "0322", and the
        // code is "E-2" because only the other user changed it.
        QTest::addColumn<bool>("keepMineName");
        QTest::addColumn<QString>("body");
        QTest::newRow("keep mine") << true << R"({"name":"Sabah","mobile":"0322","code":"E-2"})";
        QTest::newRow("keep theirs") << false << R"({"name":"Saba B.","mobile":"0322","code":"E-2"})";
    }
    void theUserChoosesPerField()
    {
        QFETCH(bool, keepMineName);
        QFETCH(QString, body);
        QWidget window;
        window.resize(800, 600);
        auto* screen = new QWidget(&window);
        window.show();
        TaskResult<Json> result;
        ConflictTexts texts;
        // A label is expected only for the two fields in conflict, so whatever is not "name" can
        // be answered as the mobile. The code never reaches the question.
        texts.label = [](const std::string& key) { return key == "name" ? QString("Employee Name") : QString("Mobile No"); };
        const Json base = parsed(R"({"name":"Saba","mobile":"0300","code":"E-1"})");
        const Json mine = parsed(R"({"name":"Sabah","mobile":"0322","code":"E-1"})");
        const Json theirs = parsed(R"({"name":"Saba B.","mobile":"0311","code":"E-2"})");
        // The task stops at the open question, and the test then plays the user from outside. The
        // result is declared before the task that fills it, so it is destroyed after it.
        QCoro::Task<void> running = captureInto(mergedForSave(screen, base, mine, theirs, texts), result);

        SaveConflictDialog* dialog = openQuestion(&window);
        QVERIFY(dialog);
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY(shown.contains("Employee Name"));
        QVERIFY(shown.contains("Mobile No"));
        // The buttons are found by object name, built from the side and the field's key. Renaming
        // either part in the dialog breaks these lookups.
        auto* mineName = dialog->findChild<QRadioButton*>("mine.name");
        auto* theirsName = dialog->findChild<QRadioButton*>("theirs.name");
        QVERIFY(mineName && theirsName);
        QCOMPARE(mineName->text(), QString("Keep mine: Sabah"));
        QCOMPARE(theirsName->text(), QString("Keep theirs: Saba B."));
        // The user's own value is preselected, so saving without touching a field keeps what was
        // typed.
        QVERIFY(mineName->isChecked());
        // The first row switches the mobile to theirs and back, which shows that the last choice
        // counts and that one field's buttons do not disturb another's: the name must stay on
        // mine. The second row switches only the name and leaves the mobile at its default.
        if (keepMineName) {
            pick(dialog->findChild<QRadioButton*>("theirs.mobile"));
            pick(dialog->findChild<QRadioButton*>("mine.mobile"));
        } else {
            pick(theirsName);
        }
        // Pins the order of the two buttons among the dialog's children: Cancel comes before Save.
        QCOMPARE(dialog->findChildren<QPushButton*>().indexOf(dialog->cancelButton()) <
                     dialog->findChildren<QPushButton*>().indexOf(dialog->saveButton()),
                 true);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Waiting for either a value or a failure ends the wait at once if the task throws,
        // instead of running into the time-out.
        QTRY_VERIFY(result.value || !result.ok());
        QVERIFY(result.ok());
        QCOMPARE(QString::fromStdString(result.value->dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
    }

    // Cancel, or the screen going while the question is open: nothing is sent, and guarded
    // answers false and clears the busy flag; a cancel says nothing, while a screen that went
    // leaves the window saying that nothing was sent.
    void aCancelledQuestionSendsNothing_data()
    {
        QTest::addColumn<bool>("closeScreen");
        QTest::newRow("cancel") << false;
        QTest::newRow("screen closed") << true;
    }
    void aCancelledQuestionSendsNothing()
    {
        QFETCH(bool, closeScreen);
        QWidget window;
        window.resize(800, 600);
        // The guarded pointer turns null when the screen is deleted, so it can be handed on
        // without dangling in the row that deletes it.
        QPointer<QWidget> screen = new QWidget(&window);
        window.show();
        QStringList events;
        // Connected before the action starts so that no message is missed. The prefix lets
        // messages and busy changes share one list and still be told apart afterwards.
        QObject::connect(SnackHost::of(&window), &SnackHost::shown, &window,
                         [&](const QString& message, bool) { events << "snack: " + message; });
        bool sent = false;
        QWidget* context = screen.data();
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so the closure has to outlive each suspension. Here it is a named local declared ahead
        // of the task, as is the flag it refers to.
        ServerAction action = [context, &sent]() -> QCoro::Task<void> {
            const Json base = Json::parse(R"({"name":"Saba"})");
            const Json mine = Json::parse(R"({"name":"Sabah"})");
            const Json theirs = Json::parse(R"({"name":"Saba B."})");
            co_await mergedForSave(context, base, mine, theirs);
            // Reached only if mergedForSave returns a body. A question that ends without an answer
            // must leave the action before this line, which stands for the request.
            sent = true;
        };
        TaskResult<bool> result;
        const std::function<void(bool)> busy = [&](bool on) { events << (on ? "busy" : "not busy"); };
        QCoro::Task<void> running = captureInto(guarded(screen, busy, action), result);
        SaveConflictDialog* dialog = openQuestion(&window);
        QVERIFY(dialog);
        // Deleting the screen while the question is open must still end the waiting task. The
        // window outlives the screen and is where the message can then appear.
        if (closeScreen)
            delete screen.data();
        else
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(result.value.has_value());
        QCOMPARE(*result.value, false);
        QVERIFY(!sent);
        // Messages are split off before the busy changes are compared, so their order relative to
        // each other is not checked.
        const QStringList said = events.filter("snack: ");
        for (const QString& snack : said)
            events.removeAll(snack);
        // Busy is switched on once and off once, in that order, in both rows: the flag must be
        // cleared even when the screen no longer exists.
        QCOMPARE(events, (QStringList{"busy", "not busy"}));
        QCOMPARE(said, closeScreen ? QStringList{"snack: Not saved: " + kNotSentConflict} : QStringList{});
        // The dialog may be deleted later by the event loop, so its removal is waited for.
        QTRY_VERIFY(!window.findChild<SaveConflictDialog*>());
    }

    // Lists inside a record merge entry by entry: what one user added, changed or removed stays
    // as that user left it; only an entry both changed (or one changed and the other removed)
    // is asked about, named by the entry.
    void listsMergeEntryByEntry_data()
    {
        // The same columns as for plain fields, except that a conflict is written as "key: entry
        // name", because a key alone would not say which entry of the list is meant.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("conflicts");

        const char* father = R"({"number":"0300","relation":"Father"})";
        // A list with only the father's "0300", the starting point of most rows.
        const QString one = QString(R"({"mobiles":[%1]})").arg(father);
        // Father is the same in base and mine, so "0311" comes from theirs. Mother is in neither
        // base nor theirs, so she is an addition by this user and is kept after him.
        QTest::newRow("mine adds the mother's, theirs changes the father's")
            << one << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << QStringList{};
        QTest::newRow("mine changes the father's, theirs adds the mother's")
            << one << R"({"mobiles":[{"number":"0311","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << QStringList{};
        // The order of the result is part of the expectation: the shared entry first, then the
        // user's own addition, then the other user's.
        QTest::newRow("both add different relations")
            << one << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0345","relation":"Uncle"}]})"
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"},)"
               R"({"number":"0345","relation":"Uncle"}]})"
            << QStringList{};
        // Mother is unchanged in theirs but missing from mine, so the removal stands. Without base
        // to compare with, she would look like an addition by the other user.
        QTest::newRow("mine removes one theirs left alone")
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << one << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})" << one
            << QStringList{};
        QTest::newRow("theirs removes one mine left alone")
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})" << one << one
            << QStringList{};
        // Both numbers differ from "0300" and from each other. The body carries the user's "0311"
        // until the question is answered.
        QTest::newRow("both change the father's differently")
            << one << R"({"mobiles":[{"number":"0311","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0322","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << QStringList{"mobiles: Father"};
        QTest::newRow("both change the father's alike")
            << one << R"({"mobiles":[{"number":"0311","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << QStringList{};
        // A change against a removal is a conflict as well, and the user's changed entry stays in
        // the body meanwhile.
        QTest::newRow("mine changes what theirs removed")
            << one << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << R"({"mobiles":[]})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << QStringList{"mobiles: Father"};
        // "Father" and "father" pair up, and since mine left the entry alone, theirs replaces it
        // whole: the new number and also the lower-case spelling.
        QTest::newRow("relations in any letter case are one entry")
            << one << R"({"mobiles":[{"number":"0300","relation":"Father"},{"number":"0321","relation":"Mother"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"father"}]})"
            << R"({"mobiles":[{"number":"0311","relation":"father"},{"number":"0321","relation":"Mother"}]})"
            << QStringList{};
        // With empty identities, first pairs with first and second with second: "0311" is theirs
        // for the first place, "0399" is mine for the second, and no conflict arises.
        QTest::newRow("entries without a relation go by place")
            << R"({"mobiles":[{"number":"0300"},{"number":"0321"}]})" << R"({"mobiles":[{"number":"0300"},{"number":"0399"}]})"
            << R"({"mobiles":[{"number":"0311"},{"number":"0321"}]})" << R"({"mobiles":[{"number":"0311"},{"number":"0399"}]})"
            << QStringList{};
        // Three independent results in one record: fee type 1 takes the user's 150, fee type 2
        // takes the other user's 50, and the plain name field takes "Ali K." from theirs.
        QTest::newRow("discounts by fee type, beside a field")
            << R"({"name":"Ali","discounts":[{"feeTypeId":1,"discount":100},{"feeTypeId":2,"discount":0}]})"
            << R"({"name":"Ali","discounts":[{"feeTypeId":1,"discount":150},{"feeTypeId":2,"discount":0}]})"
            << R"({"name":"Ali K.","discounts":[{"feeTypeId":1,"discount":100},{"feeTypeId":2,"discount":50}]})"
            << R"({"name":"Ali K.","discounts":[{"feeTypeId":1,"discount":150},{"feeTypeId":2,"discount":50}]})"
            << QStringList{};
        // The entry is named through the name function, so the user reads "Tuition Fee" and not
        // the id 1.
        QTest::newRow("a discount both changed is named by its fee type")
            << R"({"discounts":[{"feeTypeId":1,"discount":100}]})" << R"({"discounts":[{"feeTypeId":1,"discount":150}]})"
            << R"({"discounts":[{"feeTypeId":1,"discount":200}]})" << R"({"discounts":[{"feeTypeId":1,"discount":150}]})"
            << QStringList{"discounts: Tuition Fee"};
        // A missing list differs from an empty one: the row above with [] counts as a removal and
        // asks, this one does not. The "name" that only theirs has is not added to the body
        // either.
        QTest::newRow("a list the fresh copy lacks keeps the user's")
            << one << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << R"({"name":"Ali"})"
            << R"({"mobiles":[{"number":"0311","relation":"Father"}]})" << QStringList{};
    }
    void listsMergeEntryByEntry()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, body);
        QFETCH(QStringList, conflicts);
        const MergedSave merged = mergeSave(Json::parse(base.toStdString()), Json::parse(mine.toStdString()),
                                            Json::parse(theirs.toStdString()), studentLists());
        QCOMPARE(QString::fromStdString(merged.body.dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
        QStringList named;
        for (const SaveConflict& conflict : merged.conflicts)
            named << QString::fromStdString(conflict.key) + ": " + conflict.entryName;
        QCOMPARE(named, conflicts);
    }

    // Where both changed one entry the question names the entry and both its values, never a
    // count of entries; keeping theirs puts their entry back in its place, and what else either
    // user did to the list stays.
    void theQuestionNamesTheEntry_data()
    {
        QTest::addColumn<bool>("keepMine");
        QTest::addColumn<QString>("body");
        // Both rows keep the mother's "0321", which the user added and nobody contested. Only the
        // father's number follows the choice.
        QTest::newRow("keep mine") << true
                                   << R"({"mobiles":[{"number":"0311","relation":"Father"},{"number":"0321","relation":"Mother"}]})";
        QTest::newRow("keep theirs") << false
                                     << R"({"mobiles":[{"number":"0322","relation":"Father"},{"number":"0321","relation":"Mother"}]})";
    }
    void theQuestionNamesTheEntry()
    {
        QFETCH(bool, keepMine);
        QFETCH(QString, body);
        QWidget window;
        window.resize(800, 600);
        auto* screen = new QWidget(&window);
        window.show();
        TaskResult<Json> result;
        ConflictTexts texts;
        texts.label = [](const std::string&) { return QString("Mobile numbers"); };
        const Json base = parsed(R"({"mobiles":[{"number":"0300","relation":"Father"}]})");
        const Json mine = parsed(R"({"mobiles":[{"number":"0311","relation":"Father"},{"number":"0321","relation":"Mother"}]})");
        const Json theirs = parsed(R"({"mobiles":[{"number":"0322","relation":"Father"}]})");
        QCoro::Task<void> running = captureInto(mergedForSave(screen, base, mine, theirs, texts, studentLists()), result);

        SaveConflictDialog* dialog = openQuestion(&window);
        QVERIFY(dialog);
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY2(shown.contains("Mobile numbers: Father"), qPrintable(shown.join('|')));
        QList<QRadioButton*> choices = dialog->findChildren<QRadioButton*>();
        // Two buttons mean one question: the added mother must not be asked about.
        QCOMPARE(choices.size(), 2);
        // The choices are taken by position, mine first and theirs second, and the click below
        // relies on that order.
        QCOMPARE(choices.at(0)->text(), QString("Keep mine: 0311, Father"));
        QCOMPARE(choices.at(1)->text(), QString("Keep theirs: 0322, Father"));
        for (QRadioButton* choice : choices)
            QVERIFY(!choice->text().contains("entries"));
        // Nothing is clicked for the first row, because mine is already selected when the dialog
        // opens.
        if (!keepMine)
            pick(choices.at(1));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(result.value || !result.ok());
        QVERIFY(result.ok());
        QCOMPARE(QString::fromStdString(result.value->dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
    }

    void valuesAreWrittenPlainly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // Markup in a value comes back unchanged as characters of the text; this function neither
        // strips nor escapes it.
        QTest::newRow("text") << R"("<b>Saba</b>")" << "<b>Saba</b>";
        // A text of spaces only reads as empty, like null, so that a choice never shows as a
        // blank.
        QTest::newRow("blank") << R"("  ")" << "(empty)";
        QTest::newRow("null") << "null" << "(empty)";
        // Zero is a value and must not be shown as empty.
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("real") << "12.5" << "12.5";
        QTest::newRow("true") << "true" << "Yes";
        QTest::newRow("list: its entries, never their count") << "[1,2]" << "1; 2";
        // Only the texts are joined, in the order of the keys; the true of "isDefault" is left
        // out, although a lone true is written as "Yes".
        QTest::newRow("entry of a list: its texts")
            << R"({"number":"0300 1234567","holder":"Ali","relation":"Father","isDefault":true})"
            << "0300 1234567, Ali, Father";
        // An object with a label is written as that label alone, without its id.
        QTest::newRow("student") << R"({"id":3,"label":"GVS-1 - Ali"})" << "GVS-1 - Ali";
    }
    void valuesAreWrittenPlainly()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(conflictValueText(Json::parse(value.toStdString())), text);
    }
};

QTEST_MAIN(SaveMergeTest)
#include "tst_save_merge.moc"
