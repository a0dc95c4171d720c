// Money text with thousands separators and typed amounts read back.
#include "shared/admin_ui/numbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace zorvane;

class NumbersTest : public QObject {
    Q_OBJECT

private slots:
    void amountText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("thousands") << 1234.0 << "1,234";
        QTest::newRow("millions with half") << 1234567.5 << "1,234,567.50";
        QTest::newRow("negative thousands") << -1200.0 << "-1,200";
        QTest::newRow("no separator after the minus") << -123456.0 << "-123,456";
        QTest::newRow("rounds up into a new group") << 999.999 << "1,000.00";
        QTest::newRow("two decimals") << 12.5 << "12.50";
        QTest::newRow("small fraction keeps two decimals") << 0.001 << "0.00";
        QTest::newRow("exact half rounds away from zero") << 0.125 << "0.13";
        QTest::newRow("negative fraction") << -1234.56 << "-1,234.56";
        QTest::newRow("seven digits") << 1000000.0 << "1,000,000";
    }

    void amountText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(zorvane::amountText(value), text);
    }

    void amountTextOfSpecialValues()
    {
        // Not whole, so two decimals; the fixed-point text of NaN is its name.
        QCOMPARE(zorvane::amountText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    }

    void numOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("separators and blanks") << " 1,234.50 " << 1234.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blank") << "   " << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("two points") << "1.2.3" << 0.0;
        QTest::newRow("negative") << "-1,200" << -1200.0;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("trailing text") << "12abc" << 0.0;
        QTest::newRow("inner blank") << "1 000" << 0.0;
        QTest::newRow("comma only") << "," << 0.0;
    }

    void numOf()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(zorvane::numOf(text), value);
    }

    void numOfReadsBackAmountText_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << 1234567.0;
        QTest::newRow("fraction") << 1234.5;
        QTest::newRow("negative") << -123456.25;
    }

    void numOfReadsBackAmountText()
    {
        QFETCH(double, value);
        QCOMPARE(zorvane::numOf(zorvane::amountText(value)), value);
    }
};

QTEST_GUILESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
