// Money text with thousands separators, typed numbers read back, and money in whole cents.
#include "core/models/money.h"
#include "shared/admin_ui/numbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace zorvane;

// Checks how money passes between a double, whole cents and text. Data tables drive nearly all the
// tests: amountText turns a number into text, typedNumber and Money::typed read text back, and
// Money::fromAmount rounds a double to cents that can be added. The last test joins both
// directions, so shown text must read back as the same Money. Input that cannot be held gives an
// empty optional, while typedOrZero turns it into 0.
class NumbersTest : public QObject {
    Q_OBJECT

private slots:
    void amountText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero equals 0.0 in a comparison but still carries a sign bit, which plain
        // formatting can print as "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("thousands") << 1234.0 << "1,234";
        QTest::newRow("millions with half") << 1234567.5 << "1,234,567.50";
        QTest::newRow("negative thousands") << -1200.0 << "-1,200";
        // Six digits fill two whole groups, so counting the minus as a digit would give
        // "-,123,456".
        QTest::newRow("no separator after the minus") << -123456.0 << "-123,456";
        // Separators have to be placed after rounding: 999.999 has three digits before the point,
        // but its rounded text 1000.00 has four and needs a comma.
        QTest::newRow("rounds up into a new group") << 999.999 << "1,000.00";
        QTest::newRow("two decimals") << 12.5 << "12.50";
        // The value itself decides whether decimals show, not its rounded text: 0.001 is not
        // whole, so it reads "0.00" and not "0".
        QTest::newRow("small fraction keeps two decimals") << 0.001 << "0.00";
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
        QTest::newRow("exact half rounds away from zero") << 0.125 << "0.13";
        QTest::newRow("negative fraction") << -1234.56 << "-1,234.56";
        QTest::newRow("seven digits") << 1000000.0 << "1,000,000";
        // The value is below zero, but its rounded digits are all 0, so the minus has to go.
        QTest::newRow("tiny negative has no minus") << -1e-13 << "0.00";
        QTest::newRow("negative that rounds to zero") << -0.004 << "0.00";
        QTest::newRow("negative that rounds to a cent") << -0.005 << "-0.01";
    }

    void amountText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The test slot has the same name and hides the free function inside this class, so the
        // call must be qualified.
        QCOMPARE(zorvane::amountText(value), text);
    }

    void amountTextOfSpecialValues()
    {
        // Not whole, so two decimals; the fixed-point text of NaN is its name.
        QCOMPARE(zorvane::amountText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    }

    // A typed amount as a save sends it: 0 for what does not read (the page refuses that
    // before it saves).
    void typedOrZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("separators and blanks") << " 1,234.50 " << 1234.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blank") << "   " << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("two points") << "1.2.3" << 0.0;
        QTest::newRow("negative") << "-1,200" << -1200.0;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        // Exponents are accepted, so a short text can name a huge number; the row with 1e999
        // covers the one that overflows.
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("trailing text") << "12abc" << 0.0;
        // Blanks are dropped at the ends only; inside the number a blank is no separator, unlike
        // the comma.
        QTest::newRow("inner blank") << "1 000" << 0.0;
        QTest::newRow("comma only") << "," << 0.0;
        QTest::newRow("NaN") << "NaN" << 0.0;
        QTest::newRow("Infinity") << "Infinity" << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << 0.0;
        QTest::newRow("beyond a double") << "1e999" << 0.0;
        QTest::newRow("separator and fraction") << "1,500.5" << 1500.5;
        QTest::newRow("blanks around") << " 40 " << 40.0;
    }

    void typedOrZero()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Money::typedOrZero(text).amount(), expected);
    }

    // One table for the readers of typed figures: a number (typedNumber) and an amount
    // (Money::typed), and what an amount field refuses with "Enter a number". Only finite
    // numbers read; the empty text reads as nothing and is not refused.
    void typedReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typedReads");
        QTest::addColumn<bool>("amountReads");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("NaN") << "NaN" << false << false << 0.0 << true;
        QTest::newRow("Infinity") << "Infinity" << false << false << 0.0 << true;
        QTest::newRow("-Infinity") << "-Infinity" << false << false << 0.0 << true;
        QTest::newRow("1e999") << "1e999" << false << false << 0.0 << true;
        QTest::newRow("-1e999") << "-1e999" << false << false << 0.0 << true;
        // The two readers differ here: typedNumber does not take the comma, while Money::typed
        // drops it and reads 1500.5.
        QTest::newRow("1,500.5") << "1,500.5" << false << true << 1500.5 << false;
        QTest::newRow(" 40 ") << " 40 " << true << true << 40.0 << false;
        // Neither reader gives a value, yet nothing is refused, so refused() is not just the
        // opposite of typed() having a value.
        QTest::newRow("empty") << "" << false << false << 0.0 << false;
        QTest::newRow("blank") << "  " << false << false << 0.0 << false;
        // The second character is the letter O, not a zero.
        QTest::newRow("letters") << "4O" << false << false << 0.0 << true;
        QTest::newRow("exponent") << "1e3" << true << true << 1000.0 << false;
        // A figure beyond what money can be is a number, but never an amount.
        QTest::newRow("1e20 as an amount") << "1e20" << true << false << 1e20 << true;
        // This is 9007199254740992 cents, or 2 to the power 53, the end of the range in which a
        // double can hold every whole number exactly.
        QTest::newRow("the most cents") << "90071992547409.92" << true << true << 90071992547409.92 << false;
    }

    void typedReaders()
    {
        QFETCH(QString, text);
        QFETCH(bool, typedReads);
        QFETCH(bool, amountReads);
        QFETCH(double, value);
        QFETCH(bool, refused);
        const std::optional<double> typed = typedNumber(text);
        const std::optional<Money> amount = Money::typed(text);
        QCOMPARE(typed.has_value(), typedReads);
        QCOMPARE(amount.has_value(), amountReads);
        // An empty optional must not be dereferenced. Rows that expect no reading were already
        // settled by the has_value checks, and their value column goes unused.
        if (typed)
            QCOMPARE(*typed, value);
        if (amount)
            QCOMPARE(amount->amount(), value);
        QCOMPARE(Money::refused(text), refused);
    }

    // Money is added and compared in whole cents, never as binary fractions.
    void cents_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<QString>("offered");
        QTest::newRow("1500.10 + 50.10") << QList<double>{1500.10, 50.10} << "1550.20" << qint64(155020) << "1,550.20";
        QTest::newRow("1800.55 + 25.35") << QList<double>{1800.55, 25.35} << "1825.90" << qint64(182590) << "1,825.90";
        // The fee becomes 6667 cents before it is added: 150000 + 6667 = 156667.
        QTest::newRow("per-day late fee 66.666667") << QList<double>{1500, 66.666667} << "1566.67" << qint64(156667)
                                                    << "1,566.67";
        // Rounding comes before adding, so the sum is 3 x 6667 = 20001 cents; adding the doubles
        // first would give 200.000001 and round to 200.00.
        QTest::newRow("66.666667 three times") << QList<double>{66.666667, 66.666667, 66.666667} << "200.01"
                                               << qint64(20001) << "200.01";
        QTest::newRow("0.1 + 0.2") << QList<double>{0.1, 0.2} << "0.3" << qint64(30) << "0.30";
        QTest::newRow("whole") << QList<double>{1200, 300} << "1500" << qint64(150000) << "1,500";
        // 10010 - 10 = 10000 cents, a whole amount, so the shown text has no decimals.
        QTest::newRow("negative late fee") << QList<double>{100.10, -0.10} << "100" << qint64(10000) << "100";
    }

    void cents()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QString, typed);
        QFETCH(qint64, sum);
        QFETCH(QString, offered);
        Money total;
        // value() throws on an empty optional, so a row may list only amounts that fromAmount can
        // hold.
        for (const double amount : amounts)
            total += Money::fromAmount(amount).value();
        QCOMPARE(total.cents(), sum);
        QCOMPARE(total.text(), offered);
        // What is owed, typed back, is exactly what is owed.
        QCOMPARE(Money::typedOrZero(typed), total);
    }

    void centsRoundHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("held");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("1500.10") << 1500.10 << true << qint64(150010);
        QTest::newRow("a third") << 1.0 / 3 << true << qint64(33);
        // 0.125 is 12.5 cents, an exact tie, and goes to 13; the negative row mirrors it to -13.
        QTest::newRow("half a cent up") << 0.125 << true << qint64(13);
        QTest::newRow("half a cent down") << -0.125 << true << qint64(-13);
        // For rows that are not held the cents column is a filler, because the test returns before
        // it compares cents.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("beyond a double's cents") << 1e300 << false << qint64(0);
    }

    void centsRoundHalfAwayFromZero()
    {
        QFETCH(double, amount);
        QFETCH(bool, held);
        QFETCH(qint64, cents);
        const std::optional<Money> money = Money::fromAmount(amount);
        QCOMPARE(money.has_value(), held);
        if (!money)
            return;
        QCOMPARE(money->cents(), cents);
        // The rounded amount reads back as the same cents.
        QCOMPARE(Money::fromAmount(money->amount()), money);
    }

    void typedReadsBackShownText_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << 1234567.0;
        QTest::newRow("fraction") << 1234.5;
        QTest::newRow("negative") << -123456.25;
    }

    void typedReadsBackShownText()
    {
        QFETCH(double, value);
        const Money money = Money::fromAmount(value).value();
        // For 1234.5 the path is 123450 cents, then "1,234.50", then 123450 cents again. A text
        // that failed to read would give an empty optional, which is not equal to any Money.
        QCOMPARE(Money::typed(money.text()), money);
        QCOMPARE(Money::typed(zorvane::amountText(value)), money);
    }
};

// No test here makes a widget, so a core application without a display is enough.
QTEST_GUILESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
