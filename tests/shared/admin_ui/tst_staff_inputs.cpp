// The labelled text and choice inputs of the staff forms.
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/form_fields.h"
#include "support/test_theme.h"

#include <QtTest>

using namespace zorvane;

// Checks the helpers that build a labelled text or choice input inside a FieldBox of a given
// width. Each test takes the inner field from box->child() and works on its Qt editor as a user
// would. Text is tied to a TextController in both directions, while a choice is reported through
// its callback.
class StaffInputsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void hrText()
    {
        TextController amount("12.5");
        QString edited;
        FieldBox* box = zorvane::hrText(&amount, "Amount", {.error = QString("Too high"), .hint = "0.00", .number = true,
                                                            .onChanged = [&edited](const QString& t) { edited = t; },
                                                            .width = 180});
        // The box has no parent, so the test owns it. Declared after amount, it is destroyed
        // before the controller it is tied to.
        std::unique_ptr<FieldBox> owner(box);
        QCOMPARE(box->boxWidth(), 180.0);
        auto* field = qobject_cast<AppTextField*>(box->child());
        QVERIFY(field);
        QCOMPARE(field->label(), QString("Amount"));
        QCOMPARE(field->lineEdit()->text(), QString("12.5"));
        QCOMPARE(field->lineEdit()->placeholderText(), QString("0.00"));
        QCOMPARE(field->errorText(), std::optional<QString>("Too high"));
        QVERIFY(field->lineEdit()->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
        // The cursor stands at the end of the preset text, so "12.5" becomes "12.50"; the error on
        // display does not stop typing.
        QTest::keyClicks(field->lineEdit(), "0");
        QCOMPARE(amount.text(), QString("12.50"));
        QCOMPARE(edited, QString("12.50"));

        TextController notes;
        std::unique_ptr<FieldBox> multi(zorvane::hrText(&notes, "Notes", {.lines = 3, .readOnly = true}));
        auto* multiField = qobject_cast<AppTextField*>(multi->child());
        QVERIFY(multiField->textEdit());
        QVERIFY(multiField->textEdit()->isReadOnly());
        // Read-only bars the user's typing, not changes made through the controller.
        notes.setText("from the server");
        QCOMPARE(multiField->textEdit()->toPlainText(), QString("from the server"));
    }

    void hrChoice_data()
    {
        QTest::addColumn<QString>("value");  // "<none>" for none
        QTest::addColumn<QString>("shown");
        QTest::newRow("an option") << "Female" << "Female";
        // An unknown value shows as blank and is not added to the list: the count stays 2.
        QTest::newRow("not an option") << "Other" << "";
        QTest::newRow("none") << "<none>" << "";
    }
    void hrChoice()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QString picked;
        std::unique_ptr<FieldBox> box(zorvane::hrChoice(
            "Gender", value == "<none>" ? std::nullopt : std::optional<QString>(value), {"Male", "Female"},
            [&picked](const QString& v) { picked = v; }));
        QCOMPARE(box->boxWidth(), 260.0);
        auto* dropdown = qobject_cast<AppDropdown*>(box->child());
        QVERIFY(dropdown);
        QCOMPARE(dropdown->label(), QString("Gender"));
        QCOMPARE(dropdown->comboBox()->currentText(), shown);
        QCOMPARE(dropdown->comboBox()->count(), 2);
        // Emitting the signal does not move the combo box. In the "Female" row index 1 stays
        // current, so "Male" can only come from the index passed along.
        Q_EMIT dropdown->comboBox()->activated(0);
        QCOMPARE(picked, QString("Male"));
    }
};

QTEST_MAIN(StaffInputsTest)
#include "tst_staff_inputs.moc"
