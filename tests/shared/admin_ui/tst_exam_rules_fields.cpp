// The exam rules editor: the texts it shows, the rules read back from what was typed, and
// the typing limit that must not cut a stored value.
#include "shared/admin_ui/exam_rules_fields.h"
#include "support/test_theme.h"
#include "shared/admin_ui/form_fields.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QLabel>
#include <QtTest>

using namespace zorvane;

namespace {

// The new-exam defaults.
ExamRulesForm defaults()
{
    // The two rule counts not set here keep the form's own initial values, which show up as 0 in
    // the text test below.
    ExamRulesForm form;
    form.aPlus = 90;
    form.a = 80;
    form.bPlus = 70;
    form.b = 60;
    form.c = 50;
    form.d = 40;
    form.e = 33;
    form.atLeastPercentage = 40;
    form.coreFail = 1;
    return form;
}

// Keeps the order of entries(), so comparing the result checks the key order as well as the texts.
QStringList textsOf(const ExamRuleControllers& controllers)
{
    QStringList texts;
    for (const auto& [key, controller] : controllers.entries())
        texts << key + "=" + controller->text();
    return texts;
}

}  // namespace

// The rules pass through three stages: make() turns a form into one text controller for each key,
// the block shows those controllers in inputs, and read() turns their texts back into a form. The
// controllers are the shared state, so a test can type into an input or set a text and see the
// effect at the other end. Most tests start from defaults() and change a single field.
class ExamRulesFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void makeWritesTheRulesInKeyOrder()
    {
        QObject owner;
        const ExamRuleControllers controllers = ExamRulesFields::make(defaults(), &owner);
        QCOMPARE(textsOf(controllers),
                 (QStringList{"coreFail=1", "coreWithNone=0", "noneCore=0", "atLeast=40", "aPlus=90", "a=80",
                              "bPlus=70", "b=60", "c=50", "d=40", "e=33"}));
        // The screen owns them: they go with their owner.
        QCOMPARE(owner.findChildren<TextController*>().size(), 11);
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole values are written without ".0", which also keeps 100 within the three characters
        // an input accepts.
        QTest::newRow("whole") << 90.0 << "90";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("a half") << 33.5 << "33.5";
        // 0.1 has no exact binary form; the text is the shortest one that stands for the same
        // double, not a long row of digits.
        QTest::newRow("shortest form") << 0.1 << "0.1";
        QTest::newRow("hundred") << 100.0 << "100";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ExamRulesFields::decimalText(value), text);
    }

    void read_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("aPlus");
        QTest::addColumn<qint64>("coreFail");
        // Each row types into one field; the expected value of the other column is its default, 90
        // or 1.
        QTest::newRow("cleared grade") << "aPlus" << "" << 0.0 << qint64(1);
        QTest::newRow("blanks around") << "aPlus" << " 45 " << 45.0 << qint64(1);
        QTest::newRow("a decimal") << "aPlus" << "33.5" << 33.5 << qint64(1);
        QTest::newRow("not a number") << "aPlus" << "abc" << 0.0 << qint64(1);
        // A double can hold NaN, so this text could pass as a number; it has to end as 0 like
        // other text that is no percentage.
        QTest::newRow("NaN is no percentage") << "aPlus" << "NaN" << 0.0 << qint64(1);
        // A count with a fraction is refused as a whole and becomes 0; it is not cut down to 1.
        QTest::newRow("count with a fraction") << "coreFail" << "1.5" << 90.0 << qint64(0);
        QTest::newRow("count with blanks") << "coreFail" << " 2 " << 90.0 << qint64(2);
        QTest::newRow("empty count") << "coreFail" << "" << 90.0 << qint64(0);
    }
    void read()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(double, aPlus);
        QFETCH(qint64, coreFail);
        QObject owner;
        const ExamRuleControllers controllers = ExamRulesFields::make(defaults(), &owner);
        // The collection is const, but it holds pointers, so the text of a controller can still be
        // changed and read() sees it.
        controllers.value(key)->setText(typed);
        const ExamRulesForm form = ExamRulesFields::read(controllers);
        QCOMPARE(form.aPlus, aPlus);
        QCOMPARE(form.coreFail, coreFail);
        // The others are read back as they were made.
        QCOMPARE(form.e, 33.0);
        QCOMPARE(form.atLeastPercentage, 40.0);
        QCOMPARE(form.coreWithNoneCoreFail, qint64(0));
    }

    void blockShowsTheTextsAndLabels()
    {
        QObject owner;
        // Declared after the owner, so the block is destroyed first and its controllers outlive
        // it.
        ExamRulesFields block(ExamRulesFields::make(defaults(), &owner));
        block.resize(900, 400);
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));

        QStringList texts;
        for (QLabel* label : block.findChildren<QLabel*>())
            texts << label->text();
        for (const char* text : {"Student Promotion Rules", "Any Student Who Fail In", "Subjects will be considered as Fail.",
                                 "core Subjects and", "non core Subjects", "Grading Rules"})
            QVERIFY2(texts.contains(text), text);
        // Two of the rule sentences open with the same words.
        QCOMPARE(texts.count("Any Student Who Fail In"), 2);

        // Matched by position with keys(): three counts inside sentences, the passing percentage,
        // then the seven grades. A new or moved key needs the same change here.
        const QStringList labels{"", "", "", "Passing %age *", "A+", "A", "B+", "B", "C", "D", "E"};
        for (int i = 0; i < ExamRulesFields::keys().size(); ++i) {
            FieldLineEdit* input = block.input(ExamRulesFields::keys()[i]);
            QVERIFY(input);
            QCOMPARE(input->label(), labels[i]);
            // The mask leaves out the vertical flags, so only the centring across is checked.
            QCOMPARE(input->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            // The counts inside the sentences have no label: a screen reader reads the sentence.
            QVERIFY2(!input->accessibleName().isEmpty(), qPrintable(ExamRulesFields::keys()[i]));
        }
        // The grades stand side by side, the passing percentage on a line above them.
        QCOMPARE(block.input("aPlus")->mapTo(&block, QPoint()).y(), block.input("e")->mapTo(&block, QPoint()).y());
        // Inputs may sit in different parents, so both positions are mapped to the block before
        // they are compared.
        QVERIFY(block.input("atLeast")->mapTo(&block, QPoint()).y() < block.input("aPlus")->mapTo(&block, QPoint()).y());
    }

    void storedValueIsShownWholeButTypingStopsAtThree()
    {
        QObject owner;
        ExamRulesForm form = defaults();
        // Four characters, one more than typing allows; a limit applied to stored texts would cut
        // it to "33." and save 33.
        form.e = 33.5;
        ExamRuleControllers controllers = ExamRulesFields::make(form, &owner);
        ExamRulesFields block(controllers);
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));

        // Shown and saved back unchanged.
        QCOMPARE(block.input("e")->text(), QString("33.5"));
        QCOMPARE(ExamRulesFields::read(controllers).e, 33.5);

        // Typed: three characters at most, and what is typed reaches the controller.
        FieldLineEdit* aPlus = block.input("aPlus");
        aPlus->clear();
        // The keys arrive one by one, so the fourth is refused and "100" remains.
        QTest::keyClicks(aPlus, "1000");
        QCOMPARE(aPlus->text(), QString("100"));
        QCOMPARE(controllers.value("aPlus")->text(), QString("100"));
        aPlus->clear();
        QTest::keyClicks(aPlus, "33.5");
        QCOMPARE(aPlus->text(), QString("33."));
        // The limit cuts a typed 33.5 to "33.", and the trailing point still reads as 33.
        QCOMPARE(ExamRulesFields::read(controllers).aPlus, 33.0);

        // A text set on the controller shows in the input.
        controllers.value("d")->setText("45");
        // The link works both ways: typing changed the controller above, and here the controller
        // changes the input.
        QCOMPARE(block.input("d")->text(), QString("45"));
    }
};

QTEST_MAIN(ExamRulesFieldsTest)
#include "tst_exam_rules_fields.moc"
