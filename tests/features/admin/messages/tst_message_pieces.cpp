// The shared pieces of the message pages: the ticking order a send follows, and what the send
// wrapper shows for answers with and without text, and for refusals with field errors.
#include "../fees/fee_setup_fixture.h"

#include "core/http/errors.h"
#include "features/admin/messages/message_pieces.h"

using namespace zorvane;
using namespace zorvane::fees_test;

class MessagePiecesTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void initTestCase() { fastSnacks(); }
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Steps: "t2" ticks row 2, "u2" unticks it, "a3" ticks all of 3 rows, "n3" unticks all.
    void theTickingOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("as ticked") << QStringList{"t2", "t0", "t1"} << QList<int>{2, 0, 1};
        QTest::newRow("ticked again goes last") << QStringList{"t2", "t0", "u2", "t2"} << QList<int>{0, 2};
        QTest::newRow("ticked twice is once") << QStringList{"t1", "t1"} << QList<int>{1};
        QTest::newRow("all is table order") << QStringList{"t2", "a3"} << QList<int>{0, 1, 2};
        QTest::newRow("then a tick goes last") << QStringList{"a3", "u0", "t0"} << QList<int>{1, 2, 0};
        QTest::newRow("all off empties") << QStringList{"t1", "n3"} << QList<int>{};
        QTest::newRow("all of none is empty") << QStringList{"t1", "a0"} << QList<int>{};
    }
    void theTickingOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, order);
        RowSelection selection;
        for (const QString& step : steps) {
            const int n = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 't': selection.toggle(n, true); break;
            case 'u': selection.toggle(n, false); break;
            case 'a': selection.all(n, true); break;
            default: selection.all(n, false); break;
            }
        }
        QCOMPARE(selection.order(), order);
        QCOMPARE(selection.asSet(), (std::set<int>(order.cbegin(), order.cend())));
    }

    void theSuccessText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("snack");
        QTest::newRow("server text") << "3 queued." << QString() << "3 queued.";
        QTest::newRow("empty: fallback") << "" << QString() << "Messages sent successfully.";
        QTest::newRow("own fallback") << "" << "Data saved successfully." << "Data saved successfully.";
    }
    void theSuccessText()
    {
        QFETCH(QString, answer);
        QFETCH(QString, fallback);
        QFETCH(QString, snack);
        auto* screen = f.open(new QWidget);
        QList<bool> busy;
        const TextAction action = [answer]() -> QCoro::Task<QString> { co_return answer; };
        SendOptions options;
        if (!fallback.isNull())
            options.fallback = fallback;
        const auto result = testing::runTask(sendGuarded(screen, [&busy](bool on) { busy << on; }, action, options));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, true);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QTRY_COMPARE(f.snacks, QStringList{snack});
    }

    // Field errors reach the form before the error snack; none, no call.
    void aRefusal_data()
    {
        QTest::addColumn<FieldErrors>("errors");
        QTest::newRow("with field errors") << FieldErrors{{"message", "Too long."}};
        QTest::newRow("without") << FieldErrors{};
    }
    void aRefusal()
    {
        QFETCH(FieldErrors, errors);
        auto* screen = f.open(new QWidget);
        QList<bool> busy;
        const TextAction action = [errors]() -> QCoro::Task<QString> {
            throw ApiException(QStringLiteral("Refused."), errors);
            co_return QString();
        };
        std::optional<FieldErrors> handed;
        QStringList snacksThen;
        SendOptions options;
        options.onFieldErrors = [&](const FieldErrors& e) {
            handed = e;
            snacksThen = f.snacks;
        };
        const auto result = testing::runTask(sendGuarded(screen, [&busy](bool on) { busy << on; }, action, options));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, false);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QTRY_COMPARE(f.snacks, QStringList{"error: Refused."});
        QCOMPARE(handed.has_value(), !errors.isEmpty());
        if (handed)
            QCOMPARE(*handed, errors);
        QVERIFY(snacksThen.isEmpty());
    }

    void anyOtherFailureShowsTheGenericText()
    {
        auto* screen = f.open(new QWidget);
        const TextAction action = []() -> QCoro::Task<QString> {
            throw std::runtime_error("socket");
            co_return QString();
        };
        const auto result = testing::runTask(sendGuarded(screen, [](bool) {}, action));
        QCOMPARE(*result.value, false);
        QTRY_COMPARE(f.snacks, QStringList{"error: Something went wrong. Please try again."});
    }
};

QTEST_MAIN(MessagePiecesTest)
#include "tst_message_pieces.moc"
