// The shared pieces of the message pages: what a send through its record editor shows for
// answers with and without text and for refusals with field errors.
#include "../fees/fee_setup_fixture.h"

#include "core/http/errors.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

class MessagePiecesTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // A page in the shell that takes the shell's API into `api` on its first show, as the
    // message pages do.
    QWidget* openPage(const PageApi& api)
    {
        auto* screen = new QWidget;
        new PageStart(screen, api, [] {}, true);
        return f.open(screen);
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
        const PageApi api;
        QWidget* screen = openPage(api);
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
        RecordEditor* sender = messageSender(screen, api, button, options);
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
        const PageApi api;
        QWidget* screen = openPage(api);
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
        messageSender(screen, api, button, options);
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
};

QTEST_MAIN(MessagePiecesTest)
#include "tst_message_pieces.moc"
