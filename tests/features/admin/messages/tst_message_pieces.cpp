// The shared pieces of the message pages: the ticking order a send follows, what a send through
// its record editor shows for answers with and without text and for refusals with field errors,
// and what a search says.
#include "../fees/fee_setup_fixture.h"

#include "core/http/errors.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/record_editor.h"

#include <QPushButton>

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

    // A send through its record editor: the server's text, or "Messages sent successfully." for
    // none; what went out is handed to sentAway, once.
    void aSendSaysTheServersText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("snack");
        QTest::newRow("server text") << "3 queued." << "3 queued.";
        QTest::newRow("empty") << "" << "Messages sent successfully.";
    }
    void aSendSaysTheServersText()
    {
        QFETCH(QString, answer);
        QFETCH(QString, snack);
        auto* screen = f.open(new QWidget);
        auto* button = new QPushButton(QStringLiteral("Send"), screen);
        QList<Json> sent;
        QList<Json> away;
        MessageSendOptions options;
        options.body = [] { return Json{{"message", "Hello"}}; };
        options.send = [&sent, answer](AdminApi, Json body) -> QCoro::Task<QString> {
            sent << body;
            co_return answer;
        };
        options.sentAway = [&away](const Json& body) { away << body; };
        RecordEditor* sender = messageSender(screen, button, options);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        QCOMPARE(sent, (QList<Json>{Json{{"message", "Hello"}}}));
        QCOMPARE(away, sent);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!sender->isHeld());
    }

    // The page's check and the server's field errors reach the page's fields before the error
    // snack; a check that refuses sends nothing.
    void aRefusal_data()
    {
        QTest::addColumn<bool>("pageRefuses");
        QTest::addColumn<FieldErrors>("errors");
        QTest::newRow("the page's check") << true << FieldErrors{{"message", "Please type message before continue"}};
        QTest::newRow("the server, with field errors") << false << FieldErrors{{"message", "Too long."}};
        QTest::newRow("the server, without") << false << FieldErrors{};
    }
    void aRefusal()
    {
        QFETCH(bool, pageRefuses);
        QFETCH(FieldErrors, errors);
        auto* screen = f.open(new QWidget);
        auto* button = new QPushButton(QStringLiteral("Send"), screen);
        int sends = 0;
        std::optional<FieldErrors> handed;
        QStringList snacksThen;
        MessageSendOptions options;
        options.body = [] { return Json{{"message", "Hello"}}; };
        if (pageRefuses)
            options.check = [errors] { return errors; };
        options.showErrors = [&](const FieldErrors& e) {
            if (e.isEmpty())
                return;  // cleared before a send
            handed = e;
            snacksThen = f.snacks;
        };
        options.send = [&sends, errors](AdminApi, Json) -> QCoro::Task<QString> {
            ++sends;
            throw ApiException(QStringLiteral("Refused."), errors);
            co_return QString();
        };
        messageSender(screen, button, options);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString said = pageRefuses ? errors.first().second : QStringLiteral("Refused.");
        QTRY_COMPARE(f.snacks, QStringList{"error: " + said});
        QCOMPARE(sends, pageRefuses ? 0 : 1);
        QCOMPARE(handed.has_value(), !errors.isEmpty());
        if (handed)
            QCOMPARE(*handed, errors);
        QVERIFY(snacksThen.isEmpty());
        QTRY_VERIFY(button->isEnabled());
    }

    // A search says the text it answers; a failure says what failed, the generic text for
    // anything but the server's word; the busy flag is set while it runs.
    void aSearchSaysWhatItFound_data()
    {
        QTest::addColumn<int>("failure");  // 0 none, 1 the server's, 2 another
        QTest::addColumn<QString>("snack");
        QTest::newRow("found") << 0 << "12 students found.";
        QTest::newRow("refused") << 1 << "error: Refused.";
        QTest::newRow("anything else") << 2 << "error: Something went wrong. Please try again.";
    }
    void aSearchSaysWhatItFound()
    {
        QFETCH(int, failure);
        QFETCH(QString, snack);
        auto* screen = f.open(new QWidget);
        QList<bool> busy;
        const TextAction action = [failure]() -> QCoro::Task<QString> {
            if (failure == 1)
                throw ApiException(QStringLiteral("Refused."));
            if (failure == 2)
                throw std::runtime_error("socket");
            co_return QStringLiteral("12 students found.");
        };
        const auto result = testing::runTask(searchGuarded(screen, [&busy](bool on) { busy << on; }, action));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, failure == 0);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QTRY_COMPARE(f.snacks, QStringList{snack});
    }
};

QTEST_MAIN(MessagePiecesTest)
#include "tst_message_pieces.moc"
