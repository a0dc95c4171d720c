// Send message by student: the query of each search mode, the send list (newest on top, no
// doubles), the checks before a send in their order, the body sent and what a send keeps.
#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/message_pieces.h"
#include "features/admin/messages/send_by_student_screen.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"

#include <QAccessible>
#include <QCheckBox>
#include <QRadioButton>

using namespace zorvane;

using namespace zorvane::fees_test;

namespace {

Json byStudentRows()
{
    return Json{{"items", Json::array({
                              Json{{"registrationNo", "R-1"}, {"studentName", "Ali"}, {"mobileno", "0300"}},
                              Json{{"registrationNo", "R-2"}, {"studentName", "Hina"}, {"mobileno", nullptr}},
                              Json{{"registrationNo", 3}, {"studentName", "Omar"}},
                          })},
                {"total", 72}};
}

}  // namespace

class SendByStudentScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    SendByStudentScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new SendByStudentScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    }
    void search()
    {
        const auto before = f.sent("GET", "messages/students").size();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "messages/students").size(), before + 1);
        QTRY_VERIFY(screen->foundList()->rows().has_value());
    }
    void add(int row) { pressAction(screen->foundTable(), row, 0, 0); }
    void typeMessage(const QString& text)
    {
        screen->messageField()->textEdit()->setFocus();
        QTest::keyClicks(screen->messageField()->textEdit(), text);
    }
    void pressSend() { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "messages/students", FakeReply::json(200, byStudentRows()));
        f.server->onAdmin("POST", "messages/by-student", FakeReply::json(200, Json{{"message", "2 queued."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The message box keeps its width on a wide window and fills the card on a narrow one,
    // leaving no empty band beside it.
    void theMessageBoxFillsANarrowCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fills");
        QTest::newRow("wide") << 1280 << false;
        QTest::newRow("tablet") << 600 << true;
    }
    void theMessageBoxFillsANarrowCard()
    {
        QFETCH(int, width);
        QFETCH(bool, fills);
        screen = f.open(new SendByStudentScreen, width);
        AppTextField* message = screen->messageField();
        QTRY_VERIFY(message->isVisible() && message->width() > 0);
        QWidget* column = message->parentWidget()->parentWidget();  // the card's body
        if (fills)
            QTRY_COMPARE(message->width(), column->contentsRect().width());
        else
            QTRY_COMPARE(message->width(), kMessageWidth);
    }

    void theQueryOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("regNo");
        QTest::addColumn<QString>("mobile");
        QTest::newRow("class") << "class" << "4" << "" << "";
        QTest::newRow("registration") << "regno" << "0" << "R-1" << "";
        QTest::newRow("mobile") << "mobile" << "0" << "" << "0300";
    }
    void theQueryOfEachMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, classId);
        QFETCH(QString, regNo);
        QFETCH(QString, mobile);
        open();
        choose(screen->picker()->classDrop(), "Class 4");
        // Every mode's text is typed; only the chosen mode's goes out, trimmed.
        toggle(screen->modeButton("regno"));
        QTest::keyClicks(screen->regNoField()->lineEdit(), " R-1 ");
        toggle(screen->modeButton("mobile"));
        QTest::keyClicks(screen->mobileField()->lineEdit(), "0300 ");
        toggle(screen->modeButton(mode));
        QCOMPARE(screen->mode(), mode);
        QCOMPARE(screen->mobileField()->isVisible(), mode == "mobile");
        QCOMPARE(screen->regNoField()->isVisible(), mode == "regno");
        QCOMPARE(screen->picker()->isVisible(), mode == "class");
        search();
        const RecordedRequest request = f.sent("GET", "messages/students").at(0);
        const QList<std::pair<QString, QString>> expected{{"campusId", "1"}, {"classId", classId}, {"regNo", regNo},
                                                          {"mobile", mobile}, {"page", "1"}, {"pageSize", "50"}};
        for (const auto& [key, value] : expected)
            QCOMPARE(request.queryValue(key), std::optional<QString>(value));
        QTRY_COMPARE(f.snacks, QStringList{"72 students found."});
        QCOMPARE(columnTexts(screen->foundTable(), 1), (QStringList{"R-1", "R-2", "3"}));
        QCOMPARE(columnTexts(screen->foundTable(), 3), (QStringList{"0300", "", ""}));
        QCOMPARE(actionTips(screen->foundTable(), 0, 0), QStringList{"Add"});
    }

    void nothingFoundKeepsTheHint()
    {
        f.server->onAdmin("GET", "messages/students", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        open();
        search();
        QTRY_COMPARE(f.snacks, QStringList{"0 students found."});
        QVERIFY(screen->foundTable()->showsEmptyText());
        QCOMPARE(screen->foundTable()->emptyLabel()->text(), QString("Search to find students."));
    }

    // The newest student stands on top and goes first; a second add of one is refused.
    // A screen reader's action on a found row's "Add" (the one action the bus offers on the
    // cell) adds the student to the send list, as the keys do.
    void aReadersActionOnAFoundRowsAddAddsTheStudent()
    {
        open();
        search();
        auto* view = screen->foundTable()->table()->tableView();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
        QVERIFY(face && face->tableInterface());
        QAccessibleInterface* add = face->tableInterface()->cellAt(1, 0);
        QVERIFY(add && add->actionInterface());
        QCOMPARE(add->text(QAccessible::Name), QString("Add"));
        add->actionInterface()->doAction(add->actionInterface()->actionNames().value(0));
        QTRY_COMPARE(columnTexts(screen->sendTable(), 0), (QStringList{"R-2"}));
    }

    void theSendListAndItsBody()
    {
        open();
        search();
        add(0);
        add(2);
        add(0);
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), QString("error: this student is alread added."));
        QCOMPARE(columnTexts(screen->sendTable(), 0), (QStringList{"3", "R-1"}));
        add(1);
        QCOMPARE(columnTexts(screen->sendTable(), 0), (QStringList{"R-2", "3", "R-1"}));
        pressAction(screen->sendTable(), 1, 3, 0);  // Remove the middle one
        QCOMPARE(columnTexts(screen->sendTable(), 0), (QStringList{"R-2", "R-1"}));

        typeMessage("  Fees due  ");
        toggle(screen->rtlBox());
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/by-student").size(), 1);
        const Json body = f.sent("POST", "messages/by-student").at(0).json();
        QCOMPARE(body, (Json{{"regNos", Json::array({"R-2", "R-1"})}, {"message", "  Fees due  "}, {"isRtl", true}}));
        QTRY_COMPARE(f.snacks.last(), QString("2 queued."));
        // The list empties; the message, the flag and the found rows stay.
        QTRY_VERIFY(screen->sendTable()->showsEmptyText());
        QCOMPARE(screen->sendTable()->emptyLabel()->text(), QString("No student added yet."));
        QCOMPARE(screen->messageField()->text(), QString("  Fees due  "));
        QVERIFY(screen->rtlBox()->isChecked());
        QCOMPARE(screen->foundTable()->rowCount(), 3);
    }

    // The message is checked first, under its field and by snack; then the list, by snack.
    void theChecksBeforeASend_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withStudent");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("spaces, no student") << "   " << false << "Please type message before continue"
                                            << QStringList{"error: Please type message before continue"};
        QTest::newRow("spaces, a student") << "   " << true << "Please type message before continue"
                                           << QStringList{"error: Please type message before continue"};
        QTest::newRow("no student")
            << "Hi" << false << "" << QStringList{"error: Please select at least one student before continue"};
    }
    void theChecksBeforeASend()
    {
        QFETCH(QString, message);
        QFETCH(bool, withStudent);
        QFETCH(QString, fieldError);
        QFETCH(QStringList, snacks);
        open();
        if (withStudent) {
            search();
            add(0);
            f.snacks.clear();
        }
        typeMessage(message);
        pressSend();
        QTRY_COMPARE(f.snacks, snacks);
        QCOMPARE(screen->messageField()->errorText().value_or(QString()), fieldError);
        f.settle();
        QVERIFY(f.sent("POST", "messages/by-student").isEmpty());
    }

    // A refused send keeps the list and the message and shows the server's word under the field.
    void aRefusedSendKeepsEverything()
    {
        f.server->onAdmin("POST", "messages/by-student",
                          FakeReply::json(422, Json{{"message", "Not sent."}, {"errors", Json{{"message", Json::array({"Too long."})}}}}));
        open();
        search();
        add(0);
        typeMessage("Hello");
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Too long."));
        QCOMPARE(screen->messageField()->errorText().value_or(QString()), QString("Too long."));
        QCOMPARE(columnTexts(screen->sendTable(), 0), QStringList{"R-1"});
        QCOMPARE(screen->messageField()->text(), QString("Hello"));
        QVERIFY(screen->sendButton()->isEnabled());
    }

    void aSendRunsOnce()
    {
        f.server->onAdmin("POST", "messages/by-student", FakeReply::json(200, Json::object()).withDelay(200));
        open();
        search();
        add(0);
        typeMessage("Hello");
        pressSend();
        QTRY_VERIFY(!screen->sendButton()->isEnabled());
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("Messages sent successfully."));
        QCOMPARE(f.sent("POST", "messages/by-student").size(), 1);
    }

    // A student added while the send runs was not messaged: only the students sent leave the list.
    void aStudentAddedDuringASendStays()
    {
        f.server->onAdmin("POST", "messages/by-student", FakeReply::json(200, Json{{"message", "1 queued."}}).withDelay(300));
        open();
        search();
        add(0);
        typeMessage("Hello");
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/by-student").size(), 1);
        add(1);
        QCOMPARE(columnTexts(screen->sendTable(), 0), (QStringList{"R-2", "R-1"}));
        QTRY_COMPARE(f.snacks.last(), QString("1 queued."));
        QCOMPARE(f.sent("POST", "messages/by-student").at(0).json()["regNos"], Json::array({"R-1"}));
        QCOMPARE(columnTexts(screen->sendTable(), 0), QStringList{"R-2"});
    }

    // A send whose answer was lost is held until today's sent messages have been read: the page
    // says whether the message is among them, beyond those of the same words sent earlier today
    // (counted before it goes); one that went out leaves the send list as after an answered send,
    // one that did not keeps it, and Send is offered again. Nothing is sent twice.
    void aLostAnswerIsCheckedInTodaysSentMessages_data()
    {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("sent") << 0 << 1 << "This message is among today's sent messages: it was sent." << QStringList{};
        QTest::newRow("not sent") << 0 << 0 << "error: This message is not among today's sent messages: it was not sent."
                                  << QStringList{"R-1"};
        // The same words sent earlier today are not this send.
        QTest::newRow("not sent, the same words sent earlier")
            << 1 << 1 << "error: This message is not among today's sent messages: it was not sent." << QStringList{"R-1"};
        QTest::newRow("sent beside the same words sent earlier")
            << 1 << 2 << "This message is among today's sent messages: it was sent." << QStringList{};
    }
    void aLostAnswerIsCheckedInTodaysSentMessages()
    {
        QFETCH(int, earlier);
        QFETCH(int, found);
        QFETCH(QString, told);
        QFETCH(QStringList, left);
        const QString words = QStringLiteral("Fees are due on Monday.");
        const auto history = [words](int count) {
            Json items = Json::array();
            for (int n = 0; n < count; ++n)
                items.push_back(Json{{"message", words.toStdString()}, {"name", "Ali"}, {"mobile", "0300"}});
            return FakeReply::json(200, Json{{"items", items}, {"total", count}});
        };
        f.server->onAdmin("POST", "messages/by-student", FakeReply::drop());
        f.server->onAdmin("GET", "messages/history", history(earlier));
        open();
        search();
        add(0);
        typeMessage(words);
        pressSend();
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = screen->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QVERIFY(f.snacks.last().endsWith("it may or may not have been saved. Reload and check before saving again."));
        QVERIFY(!screen->sendButton()->isEnabled());

        f.server->onAdmin("GET", "messages/history", history(found));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(f.snacks.last(), told);
        QTRY_VERIFY(screen->sendButton()->isEnabled());
        // Read before the send and again after it.
        const auto reads = f.sent("GET", "messages/history");
        QCOMPARE(reads.size(), 2);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        for (const auto& read : reads) {
            QCOMPARE(read.queryValue("search"), std::optional<QString>(words));
            QCOMPARE(read.queryValue("fromDate"), std::optional<QString>(today));
            QCOMPARE(read.queryValue("toDate"), std::optional<QString>(today));
        }
        QCOMPARE(columnTexts(screen->sendTable(), 0), left);
        QCOMPARE(screen->messageField()->text(), words);
        QCOMPARE(f.sent("POST", "messages/by-student").size(), 1);
    }

    // The demo school answers the keys the page reads and keeps what was sent in its history.
    void againstTheDemoSchool()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new SendByStudentScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        search();
        QTRY_VERIFY(screen->foundTable()->rowCount() > 0);
        QVERIFY(!cellText(screen->foundTable(), 0, 1).isEmpty());
        QVERIFY(!cellText(screen->foundTable(), 0, 2).isEmpty());
        add(0);
        typeMessage("School closes early today.");
        pressSend();
        QTRY_VERIFY(f.snacks.last().endsWith("queued for sending."));
    }
};

QTEST_MAIN(SendByStudentScreenTest)
#include "tst_send_by_student_screen.moc"
