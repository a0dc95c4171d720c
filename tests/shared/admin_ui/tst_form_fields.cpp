// The labelled form controls and the checks of typed values, used as a person would: typing,
// picking, clearing.
#include "shared/admin_ui/fake_picker.h"
#include "support/test_theme.h"
#include "shared/admin_ui/form_fields.h"
#include "theme/fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTextCursor>
#include <QtTest>

using namespace zorvane;
using zorvane::testing::FakePicker;

namespace {

const QString kNone = QStringLiteral("<none>");  // a table's way of saying "no text at all"

// Turns a table cell into what a check takes. A QString column has no cell for "no value", so the
// marker kNone becomes nullopt, and an empty cell still goes in as an empty text: the rows "empty"
// and "none" therefore try two different inputs.
std::optional<QString> given(const QString& text)
{
    if (text == kNone)
        return std::nullopt;
    return text;
}

// Opens the drop-down's list and clicks the entry at row.
void pickEntry(QComboBox* combo, int row)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The QTRY macros return from this helper alone when they fail; the calling test goes on, so
    // its own comparisons after the pick still run and may fail as well.
    QTRY_VERIFY(view->isVisible());
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolled to before its place is asked for: visualRect is in the viewport's coordinates, and
    // for an entry out of view its centre would lie outside what can be clicked.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // The click goes to the viewport, since an item view takes the mouse there and not on its
    // outer frame.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
}

// Text set from code beyond the length limit: Return goes through, and typing adds nothing.
void returnTakesTextSetFromCode(AppTextField& field)
{
    const QString set = field.text();
    QSignalSpy submitted(&field, &AppTextField::submitted);
    QTest::keyClick(field.lineEdit(), Qt::Key_End);
    // QLineEdit holds back its returnPressed signal while its validator does not find the text
    // acceptable, so a limit that judged overlong text unacceptable would swallow this key and
    // nothing would be submitted.
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    // One plain digit at the end, where the End key left the cursor: the length is what has to
    // stop it.
    QTest::keyClicks(field.lineEdit(), "9");
    QCOMPARE(field.text(), set);
}

}  // namespace

// Whether QLineEdit's own length limit can be set on an input of this type.
template <class Edit>
constexpr bool takesLineLimit = requires(Edit& edit) { edit.setMaxLength(15); };

// Tests drive the controls by key and mouse events and then read back text, labels and signals.
// QtTest runs init() and cleanup() around each data row, so each starts with a new fake picker and
// with June 15, 2024 as today. The fake opens no dialog: it notes what it was asked, and the test
// answers through it. calendarDialog() alone takes it out, to reach the real dialog.
class FormFieldsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePicker> picker;

private slots:
    // Runs once, ahead of the first test, so the controls are built with the test theme in place;
    // multiLineFieldTakesTheRow() also measures against the theme's control height.
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void init()
    {
        // The test keeps its own pointer to the installed fake, to read the range a field asked
        // for and to answer in the user's place.
        picker = FakePicker::install();
        // A date field without a value opens its picker on today; with the day fixed,
        // dateFieldPicksAndClears() can expect an exact date whenever it runs.
        FieldClock::setToday([] { return QDate(2024, 6, 15); });
    }

    // Runs after a failed row too, so neither the fake nor the fixed day reaches the next one. The
    // fake is taken out of DateTimePicker before the test lets go of its own pointer.
    void cleanup()
    {
        DateTimePicker::install(nullptr);
        FieldClock::setToday({});
        picker.reset();
    }

    // Blanks at either end are forgiven, blanks inside are not. There must be exactly one at-sign
    // with text before it, and a dot after it with text behind that dot: "ali@school." fails on
    // the last rule alone.
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("name, at-sign, domain") << "ali@school.edu" << true;
        QTest::newRow("blanks around") << "  ali@school.edu \t" << true;
        QTest::newRow("several dots") << "ali.khan@mail.school.edu.pk" << true;
        QTest::newRow("no dot after the at-sign") << "ali@school" << false;
        QTest::newRow("blank inside") << "ali khan@school.edu" << false;
        QTest::newRow("tab inside") << "ali\tkhan@school.edu" << false;
        // U+00A0 looks like a blank on screen but is another character, so a check that searched
        // for ' ' only would let it through.
        QTest::newRow("no-break space inside") << QString::fromUtf8("ali\u00A0khan@school.edu") << false;
        QTest::newRow("two at-signs in a row") << "ali@@school.edu" << false;
        QTest::newRow("two at-signs apart") << "ali@x@school.edu" << false;
        QTest::newRow("nothing before the at-sign") << "@school.edu" << false;
        QTest::newRow("nothing after the last dot") << "ali@school." << false;
        // An empty, blank or absent text passes: a field may be left out, and asking for a value
        // is the task of Validators::required. A required email field needs both checks.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("none") << kNone << true;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        const auto answer = Validators::email(given(text));
        // With value_or a check that wrongly passes makes the comparison fail and show both texts,
        // where reading an empty optional would be undefined.
        if (passes)
            QCOMPARE(answer, std::nullopt);
        else
            QCOMPARE(answer.value_or(""), QStringLiteral("Enter a valid email address"));
    }

    // A number here is an optional sign, then decimal digits with or without a point and exponent,
    // or hex digits after 0x; blanks around it are dropped. The outcome must also be finite, and
    // as with the email check an empty text passes.
    void number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("whole") << "12" << true;
        QTest::newRow("negative decimal") << "-3.5" << true;
        QTest::newRow("hex") << "0x1F" << true;
        QTest::newRow("negative hex") << "-0x1f" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("signed exponent") << "-2.5E-2" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("plus sign") << "+7" << true;
        QTest::newRow("NaN") << "NaN" << false;
        QTest::newRow("Infinity") << "Infinity" << false;
        QTest::newRow("-Infinity") << "-Infinity" << false;
        // Well formed, yet too large: a double ends near 1.8e308, so this would become infinity.
        QTest::newRow("beyond a double") << "1e999" << false;
        QTest::newRow("blanks around") << " 42 " << true;
        QTest::newRow("blanks around a decimal") << " 40 " << true;
        QTest::newRow("separator and fraction") << "1,500.5" << false;
        // Checks and typing limits are separate rules: DecimalInputValidator lets "1,234.5" be
        // typed, while this check refuses a comma.
        QTest::newRow("thousands separator") << "1,000" << false;
        QTest::newRow("letter after") << "12a" << false;
        QTest::newRow("currency") << "$5" << false;
        QTest::newRow("hex without digits") << "0x" << false;
        QTest::newRow("exponent without digits") << "1e" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("blank inside") << "1 000" << false;
        QTest::newRow("lower-case nan") << "nan" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "  " << true;
        QTest::newRow("none") << kNone << true;
    }
    void number()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        const auto answer = Validators::number(given(text));
        if (passes)
            QCOMPARE(answer, std::nullopt);
        else
            QCOMPARE(answer.value_or(""), QStringLiteral("Enter a number"));
    }

    // The one check of the three that objects to a missing value. A text of blanks and tabs counts
    // as missing, just like an empty text and no text at all.
    void required_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("text") << "Ali" << true;
        QTest::newRow("blanks around") << " Ali " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " \t " << false;
        QTest::newRow("none") << kNone << false;
    }
    void required()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        const auto answer = Validators::required(given(text));
        // Compares both ways at once: a message where none is due fails the row, and so does
        // silence where one is due.
        QCOMPARE(answer.has_value(), !passes);
        if (answer)
            QCOMPARE(*answer, QStringLiteral("This field is required"));
    }

    // Typing limits stop keys, never text set from code.
    void typingLimits_data()
    {
        // Chooses the validator in the test. A kind other than "length" and "amount" falls through
        // to the whole-number one, so a misspelt kind would quietly test that instead.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("length 5") << "length" << "Muhammad" << "Muham";
        // Key by key: "12" goes in, "a" is refused, ".34" goes in, and "5" would be a third
        // decimal. A refused key is dropped alone and the typing goes on after it.
        QTest::newRow("amount, two decimals") << "amount" << "12a.345" << "12.34";
        QTest::newRow("amount with commas") << "amount" << "1,234.5" << "1,234.5";
        QTest::newRow("amount, no minus") << "amount" << "-50" << "50";
        // Here "x" is refused for not being a digit and the "5" after it for being the fifth.
        QTest::newRow("whole number, 4 digits") << "integer" << "2024x5" << "2024";
    }
    void typingLimits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        AppTextField field("Fare");
        if (kind == "length")
            field.setInputValidator(new LengthValidator(5));
        else if (kind == "amount")
            field.setInputValidator(new DecimalInputValidator(2));
        else
            field.setInputValidator(new IntegerInputValidator(4));
        field.show();
        QTest::keyClicks(field.lineEdit(), typed);
        QCOMPARE(field.text(), shown);

        // Breaks all three limits at once: too long for five characters, too many decimals and
        // letters among the digits. A stored value must be shown as it is, even where a person
        // could not have typed it.
        field.setText("33.555555 from the server");
        QCOMPARE(field.text(), QStringLiteral("33.555555 from the server"));
        // Return is tried for the length limit alone; the number kinds now hold letters, and the
        // test claims nothing about Return there.
        if (kind == "length")
            returnTakesTextSetFromCode(field);
    }


    // setMaxLength on a one-line field stops typing at the limit, beside any input validator
    // set before or after it, and keeps text set from code whole: a registration number
    // handed over from a slip is searched as it is.
    void oneLineMaxLength_data()
    {
        QTest::addColumn<QString>("validator");  // "", "before", "after": an amount validator
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The number has 19 characters, and the fifteenth is the slash after CLS10, so the last
        // four keys are dropped.
        QTest::newRow("typing stops at 15") << "" << "GVS/2024/CLS10/0012" << "GVS/2024/CLS10/";
        QTest::newRow("within the limit") << "" << "GVS-1932" << "GVS-1932";
        // The two limits are told apart by this row and the next. The amount rule alone would give
        // "12345.67"; the limit of five characters stops it at "12345".
        QTest::newRow("amount validator set before") << "before" << "12345.678x9" << "12345";
        // Here the amount rule stops first: the length alone would let in "1.234", five
        // characters, but the 4 is a third decimal, which leaves "1.23".
        QTest::newRow("amount validator set after") << "after" << "1.2345" << "1.23";
    }
    void oneLineMaxLength()
    {
        // A screen that reaches the input cannot set QLineEdit's own limit, which cuts text set
        // from code.
        static_assert(takesLineLimit<QLineEdit>);
        // The assertion on QLineEdit shows that the probe can say yes, so that the no for
        // FieldLineEdit means the call is really out of reach and not that the probe is broken.
        static_assert(!takesLineLimit<FieldLineEdit>);
        QFETCH(QString, validator);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        AppTextField field("Student Id *");
        if (validator == "before")
            field.setInputValidator(new DecimalInputValidator(2));
        // Set between the two places for the amount validator, so that the rows cover both orders:
        // neither call may replace what the other put in place.
        field.setMaxLength(validator.isEmpty() ? 15 : 5);
        if (validator == "after")
            field.setInputValidator(new DecimalInputValidator(2));
        field.show();
        QTest::keyClicks(field.lineEdit(), typed);
        QCOMPARE(field.text(), shown);

        field.setText("GVS/2024/CLS10/0012");
        QCOMPARE(field.text(), QStringLiteral("GVS/2024/CLS10/0012"));
        // A one-line field shows no counter although it has a limit; the multi-line field below
        // does show one.
        QVERIFY(!field.counterLabel());
        // With the amount validator the field now holds a text that is no amount, so Return is
        // tried only where the length is the single limit.
        if (validator.isEmpty())
            returnTakesTextSetFromCode(field);
    }

    void textFieldShowsItsCheck()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* email = new AppTextField("Email");
        email->setKeyboardKind(KeyboardKind::Email);
        email->setCheck(&Validators::email);
        column->addWidget(email);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A check set on a field stays silent until validate() is called; a new form does not open
        // full of errors.
        QVERIFY(!email->errorLabel()->isVisible());
        email->lineEdit()->setFocus();
        QTest::keyClicks(email->lineEdit(), "ali@school");
        QVERIFY(!email->validate());
        QVERIFY(email->errorLabel()->isVisible());
        QCOMPARE(email->errorLabel()->text(), QStringLiteral("Enter a valid email address"));
        QCOMPARE(email->errorLabel()->textFormat(), Qt::PlainText);
        // The input carries the error state as a property of its own beside the label, and the two
        // have to change together: both are read again after the text is mended.
        QCOMPARE(email->lineEdit()->property("error").toBool(), true);

        QTest::keyClicks(email->lineEdit(), ".edu");
        QVERIFY(email->validate());
        QVERIFY(!email->errorLabel()->isVisible());
        QCOMPARE(email->lineEdit()->property("error").toBool(), false);

        QSignalSpy submitted(email, &AppTextField::submitted);
        QTest::keyClick(email->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
    }

    void serverErrorTextIsPlain()
    {
        AppTextField field("Registration No.");
        field.setErrorText(QStringLiteral("<b>Taken</b> by another student"));
        // Left to itself a QLabel guesses the format and would draw these tags as bold type; the
        // server's words must appear letter by letter.
        QCOMPARE(field.errorLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(field.errorLabel()->text(), QStringLiteral("<b>Taken</b> by another student"));
        // nullopt, not an empty text, is what takes the error away.
        field.setErrorText(std::nullopt);
        QCOMPARE(field.errorText(), std::nullopt);
    }

    void labelFloatsWithFocusOrText()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* name = new AppTextField("Student name *");
        auto* other = new AppTextField("Father's Name");
        column->addWidget(name);
        column->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget has the focus only in an active window, and activation may come late, hence the
        // waiting checks on hasFocus() further down.
        QApplication::setActiveWindow(&window);

        // The focus is put on the other field first, since the window may have given it to the
        // name field, whose label would then float from the start.
        other->lineEdit()->setFocus();
        QVERIFY(!name->lineEdit()->isFloating());
        const int restingHeight = name->lineEdit()->height();
        name->lineEdit()->setFocus();
        QTRY_VERIFY(name->lineEdit()->hasFocus());
        QVERIFY(name->lineEdit()->isFloating());
        QTest::keyClicks(name->lineEdit(), "Ali");
        other->lineEdit()->setFocus();
        QTRY_VERIFY(!name->lineEdit()->hasFocus());
        // Without the focus the text alone keeps the label up; when setText("") takes that away
        // too, it comes down.
        QVERIFY(name->lineEdit()->isFloating());
        name->setText("");
        QVERIFY(!name->lineEdit()->isFloating());
        // The label moves, the field keeps its height.
        QCOMPARE(name->lineEdit()->height(), restingHeight);
    }

    // A placeholder stands where the resting label would: the label floats over it. A
    // drop-down's empty choice shows as an empty field, its label resting.
    void labelsNeverCoverWhatTheFieldShows()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* regNo = new AppTextField("Student's Reg. No.");
        auto* type = new AppDropdown("Type");
        type->setItems({{QString(), QString()}, {"Account Ledger", "Account Ledger"}});
        // The empty choice is a real entry with an empty string as its value, not the absence of a
        // choice. Its label rests all the same, because what decides is whether the field shows
        // any text.
        type->setValue(QVariant(QString()));
        column->addWidget(regNo);
        column->addWidget(type);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        regNo->lineEdit()->setPlaceholderText("student registration no");
        QTRY_VERIFY(regNo->lineEdit()->isFloating());
        QVERIFY(!type->comboBox()->isFloating());
        type->setValue(QVariant(QString("Account Ledger")));
        QVERIFY(type->comboBox()->isFloating());
    }

    // A label or a choice cut to fit the field reads whole in the field's tooltip.
    void cutTextsReadWholeInTheTooltip()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* start = new AppTextField("First Period Start Time *");
        auto* campus = new AppDropdown("Campus");
        campus->setItems({{1, "Main Campus on the Old Canal Road, Block C"}});
        campus->setValue(QVariant(1));
        column->addWidget(start);
        column->addWidget(campus);
        // Too narrow for either text, so both are cut.
        window.resize(120, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // grab() paints the control at once at its present width, so the tooltip is read after a
        // painting that had to cut the text, or below, at 900 pixels, one that did not.
        start->lineEdit()->grab();
        campus->comboBox()->grab();
        QCOMPARE(start->lineEdit()->toolTip(), QString("First Period Start Time *"));
        QCOMPARE(campus->comboBox()->toolTip(), QString("Main Campus on the Old Canal Road, Block C"));

        window.resize(900, 200);
        QTRY_VERIFY(start->lineEdit()->width() > 600);
        start->lineEdit()->grab();
        campus->comboBox()->grab();
        QCOMPARE(start->lineEdit()->toolTip(), QString());
        QCOMPARE(campus->comboBox()->toolTip(), QString());
        // A tooltip the screen gave stays.
        start->lineEdit()->setToolTip("When the first bell rings");
        // Narrow again, so that the label is cut once more and the control has a reason to set its
        // own tooltip over the given one.
        window.resize(120, 200);
        QTRY_VERIFY(start->lineEdit()->width() < 200);
        start->lineEdit()->grab();
        QCOMPARE(start->lineEdit()->toolTip(), QString("When the first bell rings"));
    }

    void multiLineFieldTakesTheRow()
    {
        // The second argument is the number of lines. With two the input is a text edit and
        // lineEdit() is null, so code that serves both kinds of field must look before it uses
        // either.
        AppTextField notes("Reason/Notes", 2);
        QCOMPARE(notes.formSpan(), FormSpan::Full);
        QVERIFY(notes.lineEdit() == nullptr);
        notes.show();
        QTest::keyClicks(notes.textEdit(), "Left the city");
        // Return starts a new line here, where in a one-line field it submits.
        QTest::keyClick(notes.textEdit(), Qt::Key_Return);
        QTest::keyClicks(notes.textEdit(), "Fees cleared");
        QCOMPARE(notes.text(), QStringLiteral("Left the city\nFees cleared"));
        QVERIFY(notes.textEdit()->height() > AdminTheme::instance().dims().controlHeight);

        AppTextField single("Name");
        QCOMPARE(single.formSpan(), FormSpan::Normal);
    }

    // Typing and pasting stop at the limit; the counter follows; stored text stays whole and
    // typing into it adds nothing, while deleting still works.
    void multiLineLengthLimit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typing stops") << "" << "Parent-teacher meeting" << "Parent-tea";
        QTest::newRow("within the limit") << "" << "Exams" << "Exams";
        // Fifteen characters against a limit of ten, so the counter reads 15/10: it tells the real
        // length and is not capped at the limit.
        QTest::newRow("longer stored text") << "Sports day 2025" << "x" << "Sports day 2025";
    }
    void multiLineLengthLimit()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        AppTextField notes("Description", 2);
        // The limit is in force before the stored text arrives, so it is setText that must not
        // cut, whatever the order of the calls.
        notes.setMaxLength(10);
        notes.setText(stored);
        notes.show();
        QCOMPARE(notes.counterLabel()->text(), QStringLiteral("%1/10").arg(stored.size()));
        // Moved to the end so that the typed keys follow the stored text and Backspace takes its
        // last character, as chopped(1) expects.
        QTextCursor end = notes.textEdit()->textCursor();
        end.movePosition(QTextCursor::End);
        notes.textEdit()->setTextCursor(end);
        QTest::keyClicks(notes.textEdit(), typed);
        QCOMPARE(notes.text(), shown);
        QCOMPARE(notes.counterLabel()->text(), QStringLiteral("%1/10").arg(shown.size()));
        // For the longer stored text this leaves 14 characters, still over the limit: an edit that
        // shortens is let through even when its result is too long.
        QTest::keyClick(notes.textEdit(), Qt::Key_Backspace);
        QCOMPARE(notes.text(), shown.chopped(1));

        notes.setText(QString());
        // Stands for a paste: 13 characters arrive in one piece, and the first ten are kept
        // instead of the whole piece being refused.
        notes.textEdit()->insertPlainText(QStringLiteral("0123456789abc"));
        QCOMPARE(notes.text(), QStringLiteral("0123456789"));
    }

    void disabledFieldIgnoresTyping()
    {
        AppTextField reason("Reason/Notes");
        reason.setText("Moved");
        reason.setEnabled(false);
        reason.show();
        QTest::keyClicks(reason.lineEdit(), " away");
        QCOMPARE(reason.text(), QStringLiteral("Moved"));
    }

    void dropdownPicksAndFollowsItsValue()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* gender = new AppDropdown("Gender *");
        gender->setItems({{QVariant(1), "Male"}, {QVariant(2), "Female"}, {QVariant(3), "Other"}});
        // The check receives nullopt while nothing is chosen, so it need not know any value that
        // means "none".
        gender->setCheck([](const std::optional<QVariant>& value) -> std::optional<QString> {
            if (!value)
                return QStringLiteral("Choose a gender");
            return std::nullopt;
        });
        column->addWidget(gender);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A QComboBox by itself selects its first entry when it is filled; here nothing is chosen
        // until the user picks, or a form could send "Male" unasked.
        QCOMPARE(gender->value(), std::nullopt);
        QCOMPARE(gender->comboBox()->currentText(), QString());
        QVERIFY(!gender->validate());
        QCOMPARE(gender->errorLabel()->text(), QStringLiteral("Choose a gender"));

        QSignalSpy changed(gender, &AppDropdown::changed);
        // Row 1 is "Female", whose value is 2: the signal carries the entry's value and not its
        // row.
        pickEntry(gender->comboBox(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(gender->value(), QVariant(2));
        QVERIFY(gender->validate());

        // From outside: shown at once, the user's pick forgotten; setting it reports nothing.
        gender->setValue(QVariant(3));
        QCOMPARE(gender->comboBox()->currentText(), QStringLiteral("Other"));
        // No entry has the value 7, so the field falls back to no choice instead of keeping
        // "Other" on show.
        gender->setValue(QVariant(7));
        QCOMPARE(gender->value(), std::nullopt);
        QCOMPARE(gender->comboBox()->currentIndex(), -1);
        // Still the one signal from the click: setValue, with a known value or an unknown one,
        // emits nothing, so a form can fill its fields without hearing its own changes.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(gender->formSpan(), FormSpan::Normal);
    }

    void dateFieldText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("March") << QDate(2024, 3, 5) << "Mar 5, 2024";
        QTest::newRow("December") << QDate(2023, 12, 25) << "Dec 25, 2023";
        // The year is written without leading zeros, and an invalid date, the field's way of being
        // empty, gives an empty text.
        QTest::newRow("year of three digits") << QDate(987, 1, 1) << "Jan 1, 987";
        QTest::newRow("none") << QDate() << "";
    }
    void dateFieldText()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(zorvane::dateFieldText(date), text);
    }

    void dateFieldPicksAndClears()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* dob = new AppDateField("Date of birth", QDate(1950, 1, 1));
        column->addWidget(dob);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(dob, &AppDateField::changed);

        // Empty: the calendar icon, no "Clear".
        QCOMPARE(dob->box()->text(), QString());
        QCOMPARE(dob->clearButton(), nullptr);
        QVERIFY(dob->box()->trailingButton());
        QCOMPARE(dob->box()->trailingButton()->toolTip(), QString());

        QTest::mouseClick(dob->box(), Qt::LeftButton);
        QCOMPARE(picker->dateOpened, 1);
        // The field is empty, so the picker opens on the fixed today; the last day, which this
        // field was not given, comes out as January 1, 2100.
        QCOMPARE(picker->initial, QDate(2024, 6, 15));
        QCOMPARE(picker->first, QDate(1950, 1, 1));
        QCOMPARE(picker->last, QDate(2100, 1, 1));

        // Dismissed: nothing changes.
        picker->answerDate(QDate());
        // An invalid date from the picker means dismissed, not emptied: it would not clear a
        // chosen day either. Clearing goes through the "Clear" button alone.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(dob->value(), QDate());

        QTest::mouseClick(dob->box(), Qt::LeftButton);
        picker->answerDate(QDate(2010, 3, 5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().toDate(), QDate(2010, 3, 5));
        QCOMPARE(dob->box()->text(), QStringLiteral("Mar 5, 2010"));
        QVERIFY(dob->box()->isFloating());

        // Opens again on the chosen day.
        QTest::mouseClick(dob->box(), Qt::LeftButton);
        QCOMPARE(picker->initial, QDate(2010, 3, 5));
        picker->answerDate(QDate());

        // Asked for only now, since the button exists only while there is a day to clear; before
        // the pick clearButton() was null.
        QToolButton* clear = dob->clearButton();
        QVERIFY(clear);
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear"));
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear Date of birth"));
        // The button sits in the box, and a click on the box opens the picker. The count shows
        // that a click on "Clear" does not reach the box as well.
        const int opened = picker->dateOpened;
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(picker->dateOpened, opened);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toDate(), QDate());
        QCOMPARE(dob->box()->text(), QString());
        // Waited for, because the button has just been clicked and may go only after that click
        // has been dealt with.
        QTRY_COMPARE(dob->clearButton(), nullptr);
    }

    void dateFieldOpensFromTheKeyboard()
    {
        AppDateField date("Admission date", QDate(2000, 1, 1), QDate(2024, 6, 15));
        date.show();
        QTest::keyClick(date.box(), Qt::Key_Space);
        QCOMPARE(picker->dateOpened, 1);
        QCOMPARE(picker->last, QDate(2024, 6, 15));
        // Typing does not change a date box.
        QTest::keyClicks(date.box(), "2024");
        QCOMPARE(date.box()->text(), QString());
    }

    // The dialog behind the default picker: Cancel then OK, Escape cancels, no later day.
    void calendarDialog()
    {
        // Takes out the fake that init() installed, so that current() gives the picker with the
        // real dialog.
        DateTimePicker::install(nullptr);
        QWidget window;
        window.show();
        // A valid day that no step answers with: it cannot be mistaken for a pick, nor for the
        // invalid date that a cancelled dialog gives.
        QDate answer(1, 1, 1);
        int answers = 0;
        DateTimePicker::current().pickDate(&window, QDate(2024, 6, 15), QDate(2000, 1, 1), QDate(2024, 6, 15),
                                           [&](QDate picked) { answer = picked, ++answers; });
        CalendarDialog* dialog = window.findChild<CalendarDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(2024, 6, 15));
        // July 1 lies past the last allowed day, and the selection ends on June 15, the nearest
        // day in the range.
        dialog->calendar()->setSelectedDate(QDate(2024, 7, 1));
        QCOMPARE(dialog->selectedDate(), QDate(2024, 6, 15));

        const auto buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        // Told apart by their texts, since the order of the children need not be the order on
        // screen; the positions are compared on their own below.
        QPushButton* cancel = buttons[0]->text() == "Cancel" ? buttons[0] : buttons[1];
        QPushButton* ok = buttons[0]->text() == "OK" ? buttons[0] : buttons[1];
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(cancel->x() < ok->x());

        dialog->calendar()->setSelectedDate(QDate(2024, 5, 2));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(answers, 1);
        QCOMPARE(answer, QDate(2024, 5, 2));

        DateTimePicker::current().pickDate(&window, QDate(2024, 6, 15), QDate(2000, 1, 1), QDate(2024, 6, 15),
                                           [&](QDate picked) { answer = picked, ++answers; });
        // Looked up anew at each try: the first dialog may still be a child of the window for a
        // moment, hidden, and only a visible one can be the second.
        QTRY_VERIFY((dialog = window.findChild<CalendarDialog*>()) && dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Cancelling calls back too, once and with an invalid date, so whoever waits for the
        // answer is not left waiting.
        QCOMPARE(answers, 2);
        QCOMPARE(answer, QDate());
    }
};

// Builds the QApplication that the widgets need and runs the slots. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(FormFieldsTest)
#include "tst_form_fields.moc"
