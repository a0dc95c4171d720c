// The settings form the server describes: groups and notes in order, the criteria table after
// the exam field, the group switches, and the save body: bools always, disabled fields never,
// secrets only as typed (a stored one never shown), the criteria rows trimmed, then the founder
// picture.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/settings/settings_form_tab.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/fake_file_dialogs.h"
#include "support/test_theme.h"
#include "support/next_load.h"
#include "support/table_keys.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;


namespace {

// Builds one field as the server would send it. The label is derived from the key, so "LateFee" is
// labelled "LateFee label".
Json formField(const char* key, const char* kind, const char* group, Json extra = Json::object())
{
    Json f{{"key", key}, {"label", std::string(key) + " label"}, {"kind", kind}, {"group", group}};
    // Keys in extra are added to the basic four, and would replace one of the same name.
    f.update(extra);
    return f;
}

// One page with every kind, both group switches, two secrets and the criteria.
Json formPage()
{
    // The values mix types on purpose: texts, a real true, the number 2 and a null, all of which
    // the form has to turn into texts. "DueDay" holds "15" though its lookup offers only 5 and 10,
    // and "Off", named by "StartTime", is no field at all. Tests that need another case copy this
    // page and change one part, so a change here reaches nearly all of them.
    return Json{
        {"title", "Fee Tariff"},
        {"fields",
         Json::array({
             formField("ApplyLibraryLateFee", "bool", "Apply Library Late Fee", {{"enabledBy", "Master"}}),
             formField("LibraryFine", "text", "Apply Library Late Fee", {{"enabledBy", "Master"}}),
             formField("Master", "bool", "Fines"),
             formField("LateFee", "text", "Fines", {{"max", 3}, {"placeholder", "e.g. 50"}}),
             formField("DueDay", "select", "Fines"),
             formField("StartTime", "time", "Fines", {{"enabledBy", "Off"}}),
             formField("Remarks", "textarea", "Fines"),
             formField("ApplyDiscount", "bool", "Apply Exam Base Discount"),
             formField("ExamHeldId", "select", "Apply Exam Base Discount",
                       {{"options", Json::array({{{"value", "1"}, {"label", "First Term"}},
                                                 {{"value", "2"}, {"label", "Mid Term"}}})}}),
             formField("DiscountNote", "text", "Apply Exam Base Discount"),
             formField("SmsPassword", "password", "Gateway", {{"secret", true}}),
             formField("ApiKey", "text", "Gateway", {{"secret", true}}),
         })},
        {"values",
         {{"ApplyLibraryLateFee", "true"}, {"LibraryFine", "10"}, {"Master", "false"}, {"LateFee", "12345"},
          {"DueDay", "15"}, {"StartTime", "08:30 PM"}, {"Remarks", nullptr}, {"ApplyDiscount", true},
          {"ExamHeldId", 2}, {"DiscountNote", "Good"}, {"SmsPassword", "stored-pw"}, {"ApiKey", "key-in-clear"}}},
        {"lookups", {{"DueDay", Json::array({{{"value", "5"}, {"label", "5th"}}, {{"value", "10"}, {"label", "10th"}}})}}},
        {"notes", {{"Fines", Json::array({"Late fee per day."})}, {"Help", Json::array({"Ask the office.", 7})}}},
        {"secretSet", {{"SmsPassword", true}, {"ApiKey", true}}},
        {"discountCriteria", Json::array({{{"percentage", "70 - 80"}, {"discount", "5"}}})},
    };
}

// Encodes a red picture in memory. The default 6 x 4 size serves for a first pick, and another
// size lets a test see that a later pick took its place.
QByteArray formPng(int width = 6, int height = 4)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Each test runs the real tab against a fake server: init() sets the replies, open() loads the
// form, the test types or clicks, and the recorded requests show what was sent. A save is more
// than one request: a fresh GET to merge with, then the PUT, then for a founder page the picture's
// POST, and after success a GET that reloads the form. The counts of GETs in the tests rest on
// that sequence. A reply set again for the same method and path takes the place of the earlier
// one.
class SettingsFormTabTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() or by the test itself, and put back to null in cleanup() so that no test
    // reaches the tab of the one before.
    SettingsFormTab* tab = nullptr;
    std::shared_ptr<testing::FakePicker> picker;
    // The same object that FileDialogs was given, kept here so that a test can set the answer to
    // the next Browse.
    std::shared_ptr<testing::FakeFileDialogs> files;

    // Opens the tab for campus 1 and returns once it has settled. The founder flag is what gives
    // the tab its picture box.
    void open(const QString& id = "fee-tariff", bool founder = false)
    {
        AdminApi api = f.shell->api();
        tab = f.open(new SettingsFormTab(api, id, 1, founder));
        // A load that fails never makes the form, so the error counts as an end too; otherwise a
        // test of a failed load would only time out.
        QTRY_VERIFY(tab->isLoaded() || tab->loadError());
        // The window has the keyboard, as a user's does: a cell's input hands it back on Return.
        QApplication::setActiveWindow(tab->window());
    }
    QList<RecordedRequest> puts() { return f.sentWith("PUT"); }
    // Reads of one settings page since the test began. After opening and one successful save there
    // are 3: the opening, the save's fresh read and the reload. A refused save stops at 2.
    QList<RecordedRequest> gets(const QByteArray& tabId = "fee-tariff") { return f.sent("GET", "settings/" + tabId); }
    // Finds a field's input by its object name, "box-" and the key. The result is null if the
    // field isn't made yet or its widget is of another type, which the tests of slow making and of
    // missing fields use.
    template <typename T = QWidget>
    T* box(const QString& key) const
    {
        return tab->findChild<T*>("box-" + key);
    }
    // Dropdowns are told apart by their "settingsKey" property, not by object name, so box() is no
    // help for them.
    AppDropdown* drop(const QString& key) const
    {
        for (AppDropdown* d : tab->findChildren<AppDropdown*>())
            if (d->property("settingsKey").toString() == key)
                return d;
        return nullptr;
    }
    // Presses Save and returns the "values" of the first PUT of the test. It waits for exactly one
    // PUT, so it suits one save per test; a test with more reads puts() itself.
    Json savedValues()
    {
        tab->saveButton()->click();
        // QTRY_COMPARE leaves its function with a plain return when it fails, which a function
        // returning Json doesn't allow. The lambda gives it a void function to leave.
        [&] { QTRY_COMPARE(puts().size(), 1); }();
        return puts().at(0).json()["values"];
    }

private slots:
    void initTestCase()
    {
        // The theme's sizes, so that the fields are as tall as on screen.
        zorvane::testing::installTestTheme();
    }
    // Runs before each test, and before each row of a data test, so request counts and messages
    // start from nothing. The fakes for picker and file dialogs go in first, then the server's
    // default replies for the fee tariff.
    void init()
    {
        picker = testing::FakePicker::install();
        files = std::make_shared<testing::FakeFileDialogs>();
        FileDialogs::install(files);
        f.start();
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, formPage()));
        f.server->onAdmin("PUT", "settings/fee-tariff", FakeReply::json(200, Json{{"message", "Saved."}}));
    }
    void cleanup()
    {
        // The fixture stops while the fakes are still installed; only then are they taken out, so
        // nothing in the closing tab can meet a real dialog.
        f.stop();
        tab = nullptr;
        DateTimePicker::install(nullptr);
        FileDialogs::install(nullptr);
    }

    // Reads the drawn form from its widgets: the titles, the labels and the neighbours in the
    // layout.
    void drawsGroupsInOrderOfFirstFieldThenNotes()
    {
        open();
        QCOMPARE(QString::fromUtf8(gets().at(0).rawQuery), QString("campusId=1"));
        QCOMPARE(tab->card()->titleLabel()->text(), QString("Fee Tariff"));
        // A group takes its place from its first field. "Help" has notes but no field, so it comes
        // after all the groups that have one.
        QCOMPARE(tab->groupNames(),
                 QStringList({"Apply Library Late Fee", "Fines", "Apply Exam Base Discount", "Gateway", "Help"}));
        QStringList titles;
        for (SectionTitle* title : tab->findChildren<SectionTitle*>())
            titles << title->titleLabel()->text();
        QCOMPARE(titles, tab->groupNames());
        QStringList texts;
        for (QLabel* label : tab->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Late fee per day."));
        QVERIFY(texts.contains("Ask the office."));
        // The second note of "Help" is the number 7 in the page, and is drawn as text.
        QVERIFY(texts.contains("7"));
        // The criteria table stands right after the exam field, within the same row of boxes.
        QWidget* exam = drop("ExamHeldId")->parentWidget();
        // The exam dropdown and the criteria table are both wrapped in a parent widget, and it is
        // these wrappers that are neighbours in the layout.
        QLayout* flow = exam->parentWidget()->layout();
        QCOMPARE(flow->itemAt(flow->indexOf(exam) + 1)->widget(), tab->criteriaTable()->parentWidget());
        QCOMPARE(tab->criteriaGrid()->rowCount(), 1);
        QCOMPARE(cellReading(tab->criteriaGrid(), 0, 0), QString("70 - 80"));
        // "max" limits typing, never the loaded text.
        QCOMPARE(box<AppTextField>("LateFee")->text(), QString("12345"));
        QCOMPARE(box<AppTextField>("LateFee")->lineEdit()->placeholderText(), QString("e.g. 50"));
        // The loaded "12345" is already longer than the limit of 3, so it is cleared first. Of the
        // five keys typed next only "987" stays.
        box<AppTextField>("LateFee")->setText("");
        QTest::keyClicks(box<AppTextField>("LateFee")->lineEdit(), "98765");
        QCOMPARE(box<AppTextField>("LateFee")->text(), QString("987"));
    }

    // A group switch rules its group's other fields; the switch itself follows only its own
    // "enabledBy".
    // A switch stands level with the field beside it in its line.
    void aSwitchIsLevelWithTheFieldBesideIt()
    {
        open();
        auto* check = box<QCheckBox>("ApplyLibraryLateFee");
        auto* field = box<AppTextField>("LibraryFine");
        // Positions mean nothing until the layout has run, so the test waits for a real width.
        QTRY_VERIFY(check->isVisible() && field->isVisible() && field->width() > 0);
        // The two widgets have different parents, so both centres are brought into the window's
        // coordinates before they are compared.
        const auto centre = [this](QWidget* w) { return w->mapTo(f.window.get(), w->rect().center()); };
        QVERIFY(centre(check).x() < centre(field->lineEdit()).x());  // one line, the switch first
        // One pixel is allowed, since the centre of a box of even height is rounded.
        QVERIFY2(qAbs(centre(check).y() - centre(field->lineEdit()).y()) <= 1,
                 qPrintable(QString("%1 against %2").arg(centre(check).y()).arg(centre(field->lineEdit()).y())));
    }

    // Follows one switch from the click to the save body. With "ApplyDiscount" off, the exam, the
    // note and the criteria table are disabled, and what is disabled is left out of the PUT. The
    // library group shows the other side: its own switch is on, so its fine stays enabled although
    // "Master" is false.
    void groupSwitchesEnableTheirFields()
    {
        open();
        QVERIFY(box<QCheckBox>("ApplyLibraryLateFee")->isChecked());
        QVERIFY(box<AppTextField>("LibraryFine")->isEnabled());  // the switch is on, "Master" does not count
        QVERIFY(box<QCheckBox>("ApplyLibraryLateFee")->isEnabled());
        QVERIFY(drop("ExamHeldId")->isEnabled());
        QVERIFY(tab->criteriaGrid()->isEnabled());
        QVERIFY(box<FieldLineEdit>("StartTime")->isEnabled());  // time boxes always work
        QVERIFY(box<AppTextField>("SmsPassword")->isEnabled());
        box<QCheckBox>("ApplyDiscount")->click();
        QCOMPARE(tab->valueOf("ApplyDiscount"), QString("false"));
        QVERIFY(!drop("ExamHeldId")->isEnabled());
        QVERIFY(!box<AppTextField>("DiscountNote")->isEnabled());
        QVERIFY(!tab->criteriaGrid()->isEnabled());
        QVERIFY(!openField(tab->criteriaGrid(), 0, 0));  // nothing to type in
        QVERIFY(!tab->findChild<QPushButton*>("addCriteria")->isEnabled());
        const Json values = savedValues();
        // The switch itself is still sent, as the text "false" and not as a JSON bool.
        QCOMPARE(values["ApplyDiscount"], Json("false"));
        QVERIFY(!values.contains("ExamHeldId"));
        QVERIFY(!values.contains("DiscountNote"));
        QVERIFY(!puts().at(0).json().contains("discountCriteria"));
    }

    // "ApplyLibraryLateFee" is "true" among the values but isn't in the fields, so there is no box
    // to be on. The fine in its group is then disabled, and with no other field the save sends an
    // empty object.
    void aSwitchThatIsNoFieldIsNeverOn()
    {
        f.server->onAdmin("GET", "settings/fee-tariff",
                          FakeReply::json(200, Json{{"fields", Json::array({formField("Fine", "text", "Apply Library Late Fee")})},
                                                    {"values", {{"Fine", "5"}, {"ApplyLibraryLateFee", "true"}}}}));
        open();
        QVERIFY(!box<AppTextField>("Fine")->isEnabled());
        QCOMPARE(savedValues(), Json::object());
        QVERIFY(!puts().at(0).json().contains("discountCriteria"));  // "ApplyDiscount" is no field either
    }

    // The whole body of an untouched save: bools always, disabled fields not, the select's
    // stored value unchanged, secrets not at all (one is in "values": never shown, never sent).
    void anUntouchedSaveSendsTheStoredValues()
    {
        open();
        // The stored "15" is not one of the offered days, so the dropdown shows no choice. The
        // body below still carries "15": an untouched select must not lose a value it can't show.
        QCOMPARE(drop("DueDay")->value(), std::nullopt);
        // The page stores the number 2 while the option's value is the text "2"; they have to
        // match as texts.
        QCOMPARE(drop("ExamHeldId")->value(), std::optional<QVariant>(QVariant(QString("2"))));
        QCOMPARE(box<AppTextField>("SmsPassword")->text(), QString());
        QCOMPARE(box<AppTextField>("ApiKey")->text(), QString());
        // "ApiKey" is of kind "text", so it is the secret flag and not the kind that masks it.
        QCOMPARE(box<AppTextField>("ApiKey")->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(box<AppTextField>("SmsPassword")->lineEdit()->echoMode(), QLineEdit::Password);
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        QCOMPARE(puts().at(0).rawPath, QByteArray("/api/admin/settings/fee-tariff"));
        QCOMPARE(puts().at(0).rawQuery, QByteArray("campusId=1"));
        // Comparing the body as text also fixes the order of the keys, which is that of the
        // fields. The null of "Remarks" goes as "", the true of "ApplyDiscount" as "true" and the
        // number 2 as "2". "StartTime" is absent because its "enabledBy" is not on, and both
        // secrets are absent.
        QCOMPARE(bodyText(puts().at(0)),
                 QString(R"({"values":{"ApplyLibraryLateFee":"true","LibraryFine":"10","Master":"false","LateFee":"12345",)"
                         R"("DueDay":"15","Remarks":"","ApplyDiscount":"true","ExamHeldId":"2","DiscountNote":"Good"},)"
                         R"("discountCriteria":[{"percentage":"70 - 80","discount":"5"}]})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        QTRY_COMPARE(gets().size(), 3);  // opening, the save's fresh read, the reload
    }

    // Another user saved the page after it was opened: their late fee stands beside the note
    // typed here, and a switch they turned off stays off.
    void aSaveKeepsAnotherUsersValues()
    {
        open();
        Json theirs = formPage();
        theirs["values"]["LateFee"] = "500";
        // "Master" was "false" when the form was opened, so sending the form's own value would
        // undo the other user's change.
        theirs["values"]["Master"] = "true";
        // Set after open() and before Save: the form was filled from the old page, and the save's
        // fresh read gets the new one.
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, theirs));
        box<AppTextField>("DiscountNote")->setText("Very good");
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        const Json values = savedValues();
        // Only "DiscountNote" was edited here, so the fields left alone take the fresh values:
        // "500" and not the "12345" still in the form.
        QCOMPARE(values["LateFee"], Json("500"));
        QCOMPARE(values["Master"], Json("true"));
        QCOMPARE(values["DiscountNote"], Json("Very good"));
        QCOMPARE(values["LibraryFine"], Json("10"));
    }

    void secretsGoOnlyAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("remove");
        // The difference between null and "" matters: an absent key keeps the stored secret, while
        // an empty text removes it.
        QTest::addColumn<Json>("sent");  // null: not sent
        QTest::newRow("blank keeps the stored one") << "" << false << Json();
        QTest::newRow("blank and ticked removes it") << "" << true << Json("");
        QTest::newRow("typed goes as typed") << " new pw " << false << Json(" new pw ");
        QTest::newRow("typed wins over the tick") << "new" << true << Json("new");
    }
    void secretsGoOnlyAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, remove);
        QFETCH(Json, sent);
        open();
        auto* saved = tab->findChild<QLabel*>("saved-SmsPassword");
        auto* clear = tab->findChild<QCheckBox*>("clear-SmsPassword");
        QVERIFY(saved && clear);
        // A QPointer turns null when its object is deleted, so it can show later that the old form
        // is really gone, where a plain pointer would dangle.
        const QPointer<QCheckBox> before = clear;  // goes with the form the save reloads
        QVERIFY(saved->isVisible());
        // Only "password" fields offer the remove box.
        QVERIFY(!tab->findChild<QCheckBox*>("clear-ApiKey"));
        QTest::keyClicks(box<AppTextField>("SmsPassword")->lineEdit(), typed);
        if (remove) {
            clear->click();
            // Ticking the remove box hides the note about the saved secret at once, before
            // anything is sent.
            QVERIFY(!saved->isVisible());
        }
        const Json values = savedValues();
        // An absent key is turned into a null Json, so that one comparison covers both the rows
        // that send something and the one that must not.
        QCOMPARE(values.contains("SmsPassword") ? values["SmsPassword"] : Json(), sent);
        QVERIFY(!values.contains("ApiKey"));
        // After the save the form is loaded again: the secret field and its box start afresh.
        QTRY_COMPARE(gets().size(), 3);  // opening, the save's fresh read, the reload
        // The third GET has only been sent at this point. Looking up the field before the old form
        // is gone could find the old one.
        QTRY_VERIFY(!before);
        // The form read again is made a slice a turn: its secret field once it is all made.
        QTRY_VERIFY(tab->isLoaded());
        QCOMPARE(box<AppTextField>("SmsPassword")->text(), QString());
        QVERIFY(!tab->findChild<QCheckBox*>("clear-SmsPassword")->isChecked());
    }

    // With an empty "secretSet" there is nothing to keep or remove, so neither the note nor the
    // remove box is made. A typed secret still goes out, here for a field of kind "text".
    void aSecretWithNothingStoredAndNothingTypedIsNotSent()
    {
        Json page = formPage();
        page["secretSet"] = Json::object();
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, page));
        open();
        QVERIFY(!tab->findChild<QCheckBox*>("clear-SmsPassword"));
        QVERIFY(!tab->findChild<QLabel*>("saved-SmsPassword"));
        QTest::keyClicks(box<AppTextField>("ApiKey")->lineEdit(), "k-2");
        const Json values = savedValues();
        QVERIFY(!values.contains("SmsPassword"));
        QCOMPARE(values["ApiKey"], Json("k-2"));
    }

    // The text goes through the picker and back: "08:30 PM" opens it at 20:30, and the answer 7:05
    // is written as "07:05 AM".
    void timeFieldsPickAndFollowTheirSwitch()
    {
        open();
        FieldLineEdit* time = box<FieldLineEdit>("StartTime");
        QCOMPARE(time->text(), QString("08:30 PM"));
        QTest::mouseClick(time, Qt::LeftButton);
        // The picker doesn't have to open within the click itself, so its count is waited for
        // before the answer is given.
        QTRY_COMPARE(picker->timeOpened, 1);
        QCOMPARE(picker->initialTime, QTime(20, 30));
        picker->answerTime(QTime(7, 5));
        QCOMPARE(time->text(), QString("07:05 AM"));
        QCOMPARE(tab->valueOf("StartTime"), QString("07:05 AM"));
        // Changed while its switch is off: still not sent.
        QVERIFY(!savedValues().contains("StartTime"));
    }

    void anUnreadableTimeOpensAtEight()
    {
        Json page = formPage();
        page["values"]["StartTime"] = "soon";
        // Index 5 is "StartTime" in the order of formPage(), so a field put in before it would
        // move this. Without its "enabledBy" the time is sent, which the last check needs.
        page["fields"][5].erase("enabledBy");
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, page));
        open();
        QTest::mouseClick(box<FieldLineEdit>("StartTime"), Qt::LeftButton);
        QTRY_COMPARE(picker->timeOpened, 1);
        QCOMPARE(picker->initialTime, QTime(8, 0));
        picker->answerTime(QTime());  // dismissed
        // An invalid time stands for a dismissed picker. The text that couldn't be read is left
        // alone and goes back as it was stored; the 8:00 was only where the picker started.
        QCOMPARE(savedValues()["StartTime"], Json("soon"));
    }

    void editsGoOutAsChosen()
    {
        open();
        QComboBox* due = drop("DueDay")->comboBox();
        due->setCurrentIndex(due->findText("10th"));
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the signal
        // is sent by hand to act as a real choice.
        Q_EMIT due->activated(due->currentIndex());
        box<AppTextField>("DiscountNote")->setText("Well done");
        box<QCheckBox>("Master")->click();  // switches the library fine's own "enabledBy" on
        const Json values = savedValues();
        QCOMPARE(values["DueDay"], Json("10"));
        QCOMPARE(values["DiscountNote"], Json("Well done"));
        QCOMPARE(values["Master"], Json("true"));
    }

    // Walks the criteria table by keyboard and mouse, then saves. It starts with the one stored
    // row, adds two, fills the second and deletes the first. What is left is one filled row and
    // one empty row, and only the filled one is sent.
    void criteriaRowsAreTrimmedAndEmptyOnesDropped()
    {
        open();
        QApplication::setActiveWindow(tab->window());
        GridTable* rows = tab->criteriaGrid();
        QPushButton* add = tab->findChild<QPushButton*>("addCriteria");
        // The button is pressed by key and not by click(), because the test is about where the
        // keyboard goes afterwards.
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        // The keyboard goes to the new row's first input, and the row is said.
        QTRY_COMPARE(QApplication::focusWidget(), wideViewOf(rows));
        QCOMPARE(wideViewOf(rows)->currentIndex(), cellIndex(rows, 1, 0));
        QTRY_COMPARE(f.snacks, QStringList{"Row 2 added."});
        // Typing on the current cell opens its input, which takes the rest.
        QTest::keyClick(wideViewOf(rows), Qt::Key_8);
        auto* field = qobject_cast<AppTextField*>(wideViewOf(rows)->indexWidget(cellIndex(rows, 1, 0)));
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field->lineEdit());
        QTest::keyClicks(field->lineEdit(), "0 - 90 ");
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), wideViewOf(rows));
        // The blank at the end is still there: the table keeps the text as typed, and trimming is
        // left to the save.
        QCOMPARE(cellReading(rows, 1, 0), QString("80 - 90 "));
        // This third row is never filled in, which makes it the empty row that the save has to
        // drop.
        add->click();
        QCOMPARE(rows->rowCount(), 3);
        QTRY_COMPARE(wideViewOf(rows)->currentIndex(), cellIndex(rows, 2, 0));
        QCOMPARE(cellReading(rows, 0, 0), QString("70 - 80"));
        QVERIFY(typeIntoCell(rows, 1, 1, " 10 "));
        // Delete the first row by keys: the typed rows move up, and the keyboard is on the
        // Delete now in the pressed one's place.
        wideViewOf(rows)->setCurrentIndex(cellIndex(rows, 0, 0));
        // The list of buttons follows the rows, so the front one deletes row 0. It has to be
        // visible before it can take the focus.
        QToolButton* remove = rows->table()->tableView()->rowActionButtons().front();
        QTRY_VERIFY(remove->isVisible());
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Space);
        QTRY_COMPARE(rows->rowCount(), 2);
        QCOMPARE(cellReading(rows, 0, 0), QString("80 - 90 "));
        QCOMPARE(cellReading(rows, 0, 1), QString(" 10 "));
        // The focus may be on nothing for a moment while the rows are made again, so a null widget
        // is read as an empty name and the check is tried again.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(),
                     QString("Delete 1"));
        QCOMPARE(wideViewOf(rows)->currentIndex().row(), 0);
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        // "80 - 90 " and " 10 " have lost their blanks.
        QCOMPARE(puts().at(0).json()["discountCriteria"], Json::array({{{"percentage", "80 - 90"}, {"discount", "10"}}}));
    }

    // Another user changed the criteria after the page was opened; this user changes the first
    // row's discount. The rows merge one by one, told apart by their percentage: what the other
    // user added, changed or removed stays as they left it; only a row both changed is asked.
    void criteriaMergeRowByRow_data()
    {
        QTest::addColumn<Json>("theirs");
        QTest::addColumn<Json>("sent");
        // The percentage the question has to name, or empty when no question is expected.
        QTest::addColumn<QString>("asked");
        const Json first{{"percentage", "70 - 80"}, {"discount", "5"}};
        const Json second{{"percentage", "80 - 100"}, {"discount", "10"}};
        const Json mine{{"percentage", "70 - 80"}, {"discount", "7"}};
        QTest::newRow("they added a row") << Json::array({first, second, {{"percentage", "90 - 100"}, {"discount", "15"}}})
                                          << Json::array({mine, second, {{"percentage", "90 - 100"}, {"discount", "15"}}})
                                          << QString();
        QTest::newRow("they changed another row") << Json::array({first, {{"percentage", "80 - 100"}, {"discount", "12"}}})
                                                  << Json::array({mine, {{"percentage", "80 - 100"}, {"discount", "12"}}})
                                                  << QString();
        // The second row was not touched here, so its removal by the other user stands and it
        // isn't sent back.
        QTest::newRow("they removed another row") << Json::array({first}) << Json::array({mine}) << QString();
        // From 5 the other user went to 6 and this user to 7, so neither can win without asking.
        // The row expects 7 because the question is answered with this user's value.
        QTest::newRow("they changed the same row") << Json::array({{{"percentage", "70 - 80"}, {"discount", "6"}}, second})
                                                   << Json::array({mine, second}) << QString("70 - 80");
    }
    void criteriaMergeRowByRow()
    {
        QFETCH(Json, theirs);
        QFETCH(Json, sent);
        QFETCH(QString, asked);
        Json loaded = formPage();
        // Replaces the single row of formPage() with two, so that there is one row to edit here
        // and one that only the other user touches.
        loaded["discountCriteria"] = Json::array({{{"percentage", "70 - 80"}, {"discount", "5"}},
                                                  {{"percentage", "80 - 100"}, {"discount", "10"}}});
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, loaded));
        open();
        Json now = loaded;
        now["discountCriteria"] = theirs;
        // The form already holds the two rows as loaded; only the save's fresh read sees the other
        // user's.
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, now));
        QVERIFY(typeIntoCell(tab->criteriaGrid(), 0, 1, "7"));
        tab->saveButton()->click();
        if (!asked.isEmpty()) {
            SaveConflictDialog* question = nullptr;
            // The question comes only after the fresh read has been answered, so the search is
            // repeated until the dialog exists. The assignment inside the condition keeps the one
            // found by the last try.
            QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
            bool named = false;
            for (QLabel* label : question->findChildren<QLabel*>())
                named = named || label->text().contains(asked);
            QVERIFY(named);
            // Keeping one's own value is the choice already made when the question opens, so
            // saving it needs no further click.
            QVERIFY(question->keepsMine(0));
            question->saveButton()->click();
        }
        QTRY_COMPARE(puts().size(), 1);
        // In the rows without a question this also shows that the save went through by itself,
        // since nothing here would have answered one.
        QCOMPARE(puts().at(0).json()["discountCriteria"], sent);
    }

    // Typed work counts as unsaved until it is saved; the form as loaded does not.
    void typedWorkIsUnsavedUntilSaved()
    {
        open();
        QVERIFY(!UnsavedEdits::in(tab));
        QVERIFY(typeIntoCell(tab->criteriaGrid(), 0, 1, "50"));
        QVERIFY(UnsavedEdits::in(tab));
        // Typing the loaded "5" again ends the unsaved state: what counts is the difference from
        // what was loaded, not that something was typed.
        QVERIFY(typeIntoCell(tab->criteriaGrid(), 0, 1, "5"));
        QVERIFY(!UnsavedEdits::in(tab));
        box<QCheckBox>("Master")->click();
        QVERIFY(UnsavedEdits::in(tab));
        tab->saveButton()->click();
        QTRY_COMPARE(gets().size(), 3);
        // The third GET is only the request; the edits stop counting once the save and its reload
        // are through, so this is waited for as well.
        QTRY_VERIFY(!UnsavedEdits::in(tab));
    }

    // A tab of thousands of fields is made a slice a turn, the first fields at once and the last
    // ones later (the window is never held for all of them); what it sends and what counts as
    // unsaved never depend on how far it has come.
    void manyFieldsAreMadeInTurns_data()
    {
        QTest::addColumn<bool>("saveWhileMade");
        QTest::newRow("Save while the fields are made") << true;
        QTest::newRow("typed once they are all made") << false;
    }
    void manyFieldsAreMadeInTurns()
    {
        QFETCH(bool, saveWhileMade);
        // Enough fields that one slice can't hold them all, which the check for a missing last
        // field relies on.
        constexpr int kFields = 500;
        Json fields = Json::array();
        Json values = Json::object();
        for (int i = 0; i < kFields; ++i) {
            const std::string key = "Field" + std::to_string(i);
            // Fields 2, 5, 8 and so on are bools, the others texts. The first 250 go to "First"
            // and the rest to "Second". Fields 1 and 499 are looked up below, and both are texts,
            // as 1 % 3 and 499 % 3 are both 1.
            fields.push_back(formField(key.c_str(), i % 3 == 2 ? "bool" : "text", i < kFields / 2 ? "First" : "Second"));
            values[key] = i % 3 == 2 ? "true" : "value " + std::to_string(i);
        }
        f.server->onAdmin("GET", "settings/general",
                          FakeReply::json(200, Json{{"title", "General"}, {"fields", fields}, {"values", values}}));
        f.server->onAdmin("PUT", "settings/general", FakeReply::json(200, Json{{"message", "Saved."}}));
        // open() isn't used here, because it returns only when the whole form is made, and this
        // test needs the time before that.
        tab = f.open(new SettingsFormTab(f.shell->api(), "general", 1, false));
        const QString last = QStringLiteral("Field%1").arg(kFields - 1);
        // Turn by turn until the read shows (QTRY's steps would let many slices pass).
        QDeadlineTimer limit(10000);
        // The loop stops at the first turn in which an early field exists, and the limit of ten
        // seconds keeps a form that never comes from hanging the test.
        while (!box("Field1") && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QVERIFY(box("Field1"));
        // These two checks show that the form is caught half made; without them the rest would
        // prove nothing about slices.
        QVERIFY(!box(last));
        QVERIFY(!tab->isLoaded());
        // The form as read, made or not, is no unsaved work.
        QVERIFY(!UnsavedEdits::in(tab));
        if (saveWhileMade) {
            tab->saveButton()->click();
            QTRY_COMPARE(puts().size(), 1);
            // All 500 values have to be in the body, including those of fields that had no widget
            // when Save was pressed.
            QCOMPARE(puts().at(0).json()["values"], values);
            return;
        }
        QTRY_VERIFY(tab->isLoaded());
        QCOMPARE(tab->groupNames(), QStringList({"First", "Second"}));
        QVERIFY(!UnsavedEdits::in(tab));
        QTest::keyClicks(box<AppTextField>(last)->lineEdit(), "9");
        QVERIFY(UnsavedEdits::in(tab));
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        Json typed = values;
        // The key went to the end of the loaded text, so "value 499" is now "value 4999".
        typed[last.toStdString()] = "value " + std::to_string(kFields - 1) + "9";
        QCOMPARE(puts().at(0).json()["values"], typed);
    }

    // A page without criteria still gets one row to type in, so the hints can be seen. That row is
    // empty and is dropped on saving, and the list goes out as [] instead of being left out.
    void noCriteriaShowOneEmptyRowAndSendAnEmptyList()
    {
        Json page = formPage();
        page.erase("discountCriteria");
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, page));
        open();
        QCOMPARE(tab->criteriaGrid()->rowCount(), 1);
        QCOMPARE(cellReading(tab->criteriaGrid(), 0, 0), QString());
        QCOMPARE(openField(tab->criteriaGrid(), 0, 0)->lineEdit()->placeholderText(), QString("e.g. 70 - 80"));
        QCOMPARE(openField(tab->criteriaGrid(), 0, 1)->lineEdit()->placeholderText(), QString("e.g. 10%"));
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        QCOMPARE(puts().at(0).json()["discountCriteria"], Json::array());
    }

    // Only the fee tariff has criteria: another tab shows no table and sends none.
    void otherTabsHaveNoCriteria()
    {
        // The page is the same as the fee tariff's, criteria included, so only the tab's id can be
        // what keeps the table away.
        f.server->onAdmin("GET", "settings/general", FakeReply::json(200, formPage()));
        f.server->onAdmin("PUT", "settings/general", FakeReply::json(200, Json::object()));
        open("general");
        QVERIFY(!tab->criteriaTable());
        tab->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        QVERIFY(!puts().at(0).json().contains("discountCriteria"));
    }

    // Runs a refused save and then one that succeeds. The errors are keyed by field, and each kind
    // of input shows its own: text field, dropdown, time box and criteria table.
    void aRefusedSaveKeepsWhatWasTyped()
    {
        f.server->onAdmin("PUT", "settings/fee-tariff",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", {{"LateFee", Json::array({"Enter an amount."})},
                                                                {"DueDay", Json::array({"Choose a day."})},
                                                                {"StartTime", Json::array({"Too late."})},
                                                                {"DiscountCriteria", Json::array({"Overlapping rows."})}}}}));
        open();
        box<AppTextField>("LateFee")->setText("");
        QTest::keyClicks(box<AppTextField>("LateFee")->lineEdit(), "ab");
        QTest::keyClicks(box<AppTextField>("SmsPassword")->lineEdit(), "typed-pw");
        tab->saveButton()->click();
        // The message shown is the first field's error and not the general "Check the form." of
        // the reply.
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter an amount."});
        QCOMPARE(box<AppTextField>("LateFee")->errorText(), std::optional<QString>("Enter an amount."));
        QCOMPARE(drop("DueDay")->errorText(), std::optional<QString>("Choose a day."));
        QCOMPARE(tab->findChild<QLabel*>("error-StartTime")->text(), QString("Too late."));
        QCOMPARE(tab->findChild<QLabel*>("error-DiscountCriteria")->text(), QString("Overlapping rows."));
        QVERIFY(tab->saveButton()->isEnabled());
        QCOMPARE(box<AppTextField>("LateFee")->text(), QString("ab"));
        QCOMPARE(box<AppTextField>("SmsPassword")->text(), QString("typed-pw"));
        // Gives a wrongly started reload time to show up, since the count below could otherwise be
        // read too early.
        f.settle();
        QCOMPARE(gets().size(), 2);  // opening and the save's fresh read: no reload
        // The next save starts without the old errors.
        f.server->onAdmin("PUT", "settings/fee-tariff", FakeReply::json(200, Json::object()).withDelay(200));
        tab->saveButton()->click();
        QTRY_VERIFY(!tab->saveButton()->isEnabled());
        QVERIFY(!box<AppTextField>("LateFee")->errorText());
        tab->saveButton()->click();  // busy: a second press sends nothing
        QTRY_COMPARE(gets().size(), 4);  // the second save's fresh read and the reload
        // One refused and one accepted; the press made while busy added none.
        QCOMPARE(puts().size(), 2);
    }

    // open() returns here through loadError(), not isLoaded(). The message takes the place of the
    // card, which stays hidden.
    void aFailedLoadShowsItsMessage()
    {
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(422, Json{{"error", "Tab unavailable."}}));
        open();
        QTRY_COMPARE(tab->errorLabel()->text(), QString("Tab unavailable."));
        QVERIFY(tab->errorLabel()->isVisible());
        QVERIFY(!tab->card()->isVisible());
    }

    void theFounderPictureGoesAfterTheValues()
    {
        f.server->onAdmin("GET", "settings/founder", FakeReply::json(200, Json{{"title", "Founder"}}));
        f.server->onAdmin("PUT", "settings/founder", FakeReply::json(200, Json::object()));
        // No picture stored is answered with 404, which the box shows as its empty icon and not as
        // an error.
        f.server->onAdmin("GET", "settings/images/founder", FakeReply::empty(404));
        f.server->onAdmin("POST", "settings/images/founder", FakeReply::json(200, Json::object()));
        open("founder", true);
        QVERIFY(tab->founderBox());
        QCOMPARE(tab->founderBox()->picture()->iconName(), QString("image_outlined"));
        // The answer has to be set before Browse is pressed, because the dialog takes it as soon
        // as it opens.
        files->answerOpen("rauf.png", formPng());
        tab->founderBox()->browseButton()->click();
        QTRY_COMPARE(tab->founderBox()->picture()->image().size(), QSize(6, 4));
        // Made before Save is pressed, so that it watches for the reload and can't miss it.
        testing::NextLoad reload(tab);
        tab->saveButton()->click();
        QTRY_COMPARE(f.sent("POST", "settings/images/founder").size(), 1);
        QCOMPARE(f.sent("POST", "settings/images/founder").at(0).part("file")->fileName, QByteArray("rauf.png"));
        QByteArrayList order;
        // The GETs are left out, so the list shows only what changes the server: the values first,
        // then the picture. The PUT is sent even though this page has no fields.
        for (const RecordedRequest& r : f.server->requests())
            if (r.method != "GET")
                order << r.method + " " + r.rawPath;
        QCOMPARE(order, QByteArrayList({"PUT /api/admin/settings/founder", "POST /api/admin/settings/images/founder"}));
        QTRY_COMPARE(f.sent("GET", "settings/founder").size(), 3);  // opening, fresh read, reload
        QTRY_VERIFY(reload.ended());
        // Once it is uploaded and the page reloaded, the picture is no longer a pick, so there is
        // nothing to clear.
        QVERIFY(!tab->founderBox()->clearButton()->isEnabled());
    }

    // A founder picture picked after the save left was not sent: it stays picked for the next save.
    void aFounderPicturePickedDuringASaveStays()
    {
        f.server->onAdmin("GET", "settings/founder", FakeReply::json(200, Json{{"title", "Founder"}}));
        // The slow reply leaves time to pick another picture between the PUT and the picture's
        // POST.
        f.server->onAdmin("PUT", "settings/founder", FakeReply::json(200, Json::object()).withDelay(300));
        f.server->onAdmin("GET", "settings/images/founder", FakeReply::empty(404));
        f.server->onAdmin("POST", "settings/images/founder", FakeReply::json(200, Json::object()));
        open("founder", true);
        files->answerOpen("rauf.png", formPng());
        QTest::mouseClick(tab->founderBox()->browseButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->founderBox()->clearButton()->isEnabled());
        testing::NextLoad reload(tab);
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        // The PUT is on its way, so the save has already settled which picture it will send.
        QTRY_COMPARE(puts().size(), 1);
        files->answerOpen("later.png", formPng(3, 3));
        QTest::mouseClick(tab->founderBox()->browseButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->founderBox()->picture()->image().size(), QSize(3, 3));
        QTRY_COMPARE(f.snacks.size(), 1);
        QTRY_COMPARE(f.sent("GET", "settings/founder").size(), 3);  // opening, fresh read, reload
        QTRY_VERIFY(reload.ended());
        f.settle();
        // By the time of the POST the box showed "later.png", yet the file sent is the one picked
        // when Save was pressed.
        QCOMPARE(f.sent("POST", "settings/images/founder").at(0).part("file")->fileName, QByteArray("rauf.png"));
        // The reload clears a pick only if it was the one sent. A newer one survives it, and the
        // second save below uploads it.
        QVERIFY(tab->founderBox()->clearButton()->isEnabled());
        QCOMPARE(tab->founderBox()->picture()->image().size(), QSize(3, 3));
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "settings/images/founder").size(), 2);
        QCOMPARE(f.sent("POST", "settings/images/founder").at(1).part("file")->fileName, QByteArray("later.png"));
    }

    // The values are accepted and only the picture is refused. The save then counts as failed: the
    // error is shown, the form isn't read again and the picked picture stays.
    void aFailedFounderUploadReloadsNothing()
    {
        f.server->onAdmin("GET", "settings/founder", FakeReply::json(200, Json{{"title", "Founder"}}));
        f.server->onAdmin("PUT", "settings/founder", FakeReply::json(200, Json::object()));
        f.server->onAdmin("GET", "settings/images/founder", FakeReply::empty(404));
        f.server->onAdmin("POST", "settings/images/founder", FakeReply::json(422, Json{{"error", "Too big."}}));
        open("founder", true);
        files->answerOpen("rauf.png", formPng());
        tab->founderBox()->browseButton()->click();
        QTRY_VERIFY(tab->founderBox()->clearButton()->isEnabled());
        tab->saveButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"error: Too big."});
        f.settle();
        QCOMPARE(f.sent("GET", "settings/founder").size(), 2);  // opening and the fresh read: no reload
        QVERIFY(tab->founderBox()->clearButton()->isEnabled());  // the pick is kept for another try
    }

    // The reply is held back for 200 ms, and the tab is deleted once its request has arrived, so
    // the answer finds no tab. There is nothing to compare: the test passes if waiting 300 ms,
    // longer than the delay, brings no crash.
    void aReplyAfterTheTabClosedIsIgnored()
    {
        f.server->onAdmin("GET", "settings/fee-tariff", FakeReply::json(200, formPage()).withDelay(200));
        AdminApi api = f.shell->api();
        tab = f.open(new SettingsFormTab(api, "fee-tariff", 1, false));
        QTRY_COMPARE(gets().size(), 1);
        delete tab;
        // The tab is already deleted, so the pointer must not be left dangling.
        tab = nullptr;
        f.settle(300);
    }
};

QTEST_MAIN(SettingsFormTabTest)
#include "tst_settings_form_tab.moc"
