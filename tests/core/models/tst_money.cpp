// Money in whole cents: what a typed field and a reply read as, what a total adds, what a
// request carries and what a list shows.
#include "core/models/money.h"

#include <QtTest>

#include <limits>

using namespace zorvane;

namespace {

std::string sent(const std::optional<Money>& money) { return money ? money->json().dump() : "none"; }

}  // namespace

class MoneyTest : public QObject {
    Q_OBJECT

private slots:
    // A typed amount: how it reads, what goes in a request body and what is shown. "none" is
    // an amount the field refuses with "Enter a number" (or, blank, leaves unset).
    void typed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("whole") << "1500" << "1500.0" << "1,500" << false;
        QTest::newRow("cents") << "1500.10" << "1500.1" << "1,500.10" << false;
        QTest::newRow("half a cent, away from zero") << "2.675" << "2.68" << "2.68" << false;
        QTest::newRow("negative half a cent") << "-0.125" << "-0.13" << "-0.13" << false;
        QTest::newRow("negative") << "-500" << "-500.0" << "-500" << false;
        QTest::newRow("separators") << "1,000.5" << "1000.5" << "1,000.50" << false;
        QTest::newRow("blanks around") << "  40 " << "40.0" << "40" << false;
        QTest::newRow("exponent") << "1e3" << "1000.0" << "1,000" << false;
        QTest::newRow("leading point") << ".5" << "0.5" << "0.50" << false;
        QTest::newRow("below a cent") << "0.004" << "0.0" << "0" << false;
        QTest::newRow("below a cent, negative, has no minus") << "-0.004" << "0.0" << "0" << false;
        QTest::newRow("the most cents") << "90071992547409.92" << "90071992547409.92" << "90,071,992,547,409.92"
                                        << false;
        QTest::newRow("a cent past the most") << "90071992547409.93" << "none" << "" << true;
        QTest::newRow("1e20") << "1e20" << "none" << "" << true;
        QTest::newRow("1e309") << "1e309" << "none" << "" << true;
        QTest::newRow("NaN") << "NaN" << "none" << "" << true;
        QTest::newRow("Infinity") << "Infinity" << "none" << "" << true;
        QTest::newRow("-Infinity") << "-Infinity" << "none" << "" << true;
        QTest::newRow("letters") << "4O" << "none" << "" << true;
        QTest::newRow("two points") << "1.2.3" << "none" << "" << true;
        QTest::newRow("inner blank") << "1 000" << "none" << "" << true;
        QTest::newRow("comma only") << "," << "none" << "" << true;
        QTest::newRow("empty") << "" << "none" << "" << false;
        QTest::newRow("blank") << "   " << "none" << "" << false;
    }

    void typed()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        const std::optional<Money> money = Money::typed(text);
        QCOMPARE(QString::fromStdString(sent(money)), body);
        QCOMPARE(money ? money->text() : QString(), shown);
        QCOMPARE(Money::refused(text), refused);
        // A field that never took separators refuses a text with one, and reads the rest alike.
        const bool grouped = text.contains(u',');
        QCOMPARE(Money::typed(text, Money::Separators::Refused), grouped ? std::nullopt : money);
        QCOMPARE(Money::refused(text, Money::Separators::Refused), grouped || refused);
        // What a field shows to be typed over reads back as the same cents.
        if (money)
            QCOMPARE(Money::typed(money->typedText()), money);
    }

    // Amounts typed line by line add as the school adds what is sent.
    void sums_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("total");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("2.675 twice") << QStringList{"2.675", "2.675"} << "5.36" << qint64(536);
        QTest::newRow("1500.10 + 50.10") << QStringList{"1500.10", "50.10"} << "1,550.20" << qint64(155020);
        QTest::newRow("0.1 + 0.2") << QStringList{"0.1", "0.2"} << "0.30" << qint64(30);
        QTest::newRow("a negative amount counts") << QStringList{"1,000", "-500"} << "500" << qint64(50000);
        QTest::newRow("to below zero") << QStringList{"100.10", "-200.20"} << "-100.10" << qint64(-10010);
        QTest::newRow("blank counts nothing") << QStringList{"", "25"} << "25" << qint64(2500);
    }

    void sums()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, total);
        QFETCH(qint64, cents);
        MoneyTotal sum;
        Json body = Json::array();
        for (const QString& text : typed) {
            const Money amount = Money::typed(text).value_or(Money());
            sum.add(amount);
            body.push_back(amount.json());
        }
        QVERIFY(sum.sum());
        QCOMPARE(sum.sum()->cents(), cents);
        QCOMPARE(sum.sum()->text(), total);
        // The school adds what the lines carry: the same cents as the total shown.
        MoneyTotal school;
        for (const Json& line : body)
            school.add(Money::of(line));
        QCOMPARE(school.sum(), sum.sum());
    }

    // A reply's amount: a number or a text; what the client cannot hold fails a counted read.
    void ofReply_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("held");
        QTest::newRow("integer") << "1500" << "1,500" << true;
        QTest::newRow("real") << "1500.1" << "1,500.10" << true;
        QTest::newRow("negative") << "-500" << "-500" << true;
        QTest::newRow("text") << R"("1250.5")" << "1,250.50" << true;
        QTest::newRow("null is 0") << "null" << "0" << true;
        QTest::newRow("unreadable text is 0") << R"("abc")" << "0" << true;
        QTest::newRow("text with separators is 0") << R"("1,000.5")" << "0" << true;
        QTest::newRow("sub-cent") << "66.666667" << "66.67" << true;
        QTest::newRow("NaN") << R"("NaN")" << "NaN" << false;
        QTest::newRow("Infinity") << R"("Infinity")" << "Infinity" << false;
        QTest::newRow("1e300") << "1e300" << "1e+300" << false;
    }

    void ofReply()
    {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        QFETCH(bool, held);
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(moneyText(value), shown);
        QCOMPARE(Money::of(value).has_value(), held);
        if (held)
            QCOMPARE(Money::held(value).text(), shown);
        else
            QVERIFY_THROWS_EXCEPTION(TypeError, Money::held(value));
    }

    // A total never wraps: past 2^53 cents it is none, and stays none.
    void totalRefusesWhatMoneyCannotBe_data()
    {
        QTest::addColumn<QList<qint64>>("addends");
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("sum");
        const qint64 most = Money::kMostCents;
        QTest::newRow("ordinary") << QList<qint64>{155020, -20} << true << qint64(155000);
        QTest::newRow("up to the most") << QList<qint64>{most - 1, 1} << true << most;
        QTest::newRow("sum past the most") << QList<qint64>{most, 1} << false << qint64(0);
        QTest::newRow("an addend past the most") << QList<qint64>{std::numeric_limits<qint64>::max(), 5} << false
                                                 << qint64(0);
        QTest::newRow("past, then back") << QList<qint64>{most, most, -most} << false << qint64(0);
        QTest::newRow("below the least") << QList<qint64>{-most, -1} << false << qint64(0);
    }

    void totalRefusesWhatMoneyCannotBe()
    {
        QFETCH(QList<qint64>, addends);
        QFETCH(bool, known);
        QFETCH(qint64, sum);
        MoneyTotal total;
        for (const qint64 cents : addends)
            total.add(Money::fromCents(cents));
        QCOMPARE(total.sum().has_value(), known);
        if (known)
            QCOMPARE(total.sum()->cents(), sum);
        QVERIFY(!Money::fromCents(most() + 1));
    }

private:
    static qint64 most() { return Money::kMostCents; }
};

QTEST_GUILESS_MAIN(MoneyTest)
#include "tst_money.moc"
