// Complaint messages: the student fetched per registration number (newest on top, counted down),
// the complaint kept for the next add, the checks that send nothing, the body of a send and
// what a send keeps.
#include "../fees/fee_setup_fixture.h"

#include "fake_server/demo/roster.h"
#include "features/admin/messages/send_complaints_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/unsaved_edits.h"

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The server's student for a registration number; "R-3" answers its own spelling "r-3".
FakeReply complaintStudent(const RecordedRequest& request)
{
    const QString regNo = request.queryValue("regNo").value_or(QString());
    const QHash<QString, Json> students{
        {"R-1", Json{{"regNo", "R-1"}, {"name", "Ali"}, {"className", "Class 4 A"}, {"campus", "Main"}, {"fatherName", "Aslam"}}},
        {"R-2", Json{{"regNo", "R-2"}, {"name", "Hina"}, {"className", "Class 1 A"}, {"campus", "City"}}},
        {"R-3", Json{{"regNo", "r-3"}, {"name", "Omar"}, {"className", nullptr}}},
    };
    if (!students.contains(regNo))
        return FakeReply::json(400, Json{{"error", "No student has that registration number."}});
    return FakeReply::json(200, students.value(regNo));
}

}  // namespace

class SendComplaintsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    SendComplaintsScreen* screen = nullptr;

    void open() { screen = f.open(new SendComplaintsScreen); }
    // Types both fields and presses "Add" from the keyboard; waits for the answer.
    void add(const QString& regNo, const QString& complaint)
    {
        const auto before = f.sent("GET", "messages/complaint-student").size();
        const int rows = screen->table()->rowCount();
        const int snacks = f.snacks.size();
        type(screen->regNoField(), regNo);
        type(screen->messageField(), complaint);
        screen->addButton()->setFocus();
        QTest::keyClick(screen->addButton(), Qt::Key_Space);
        QTRY_COMPARE(f.sent("GET", "messages/complaint-student").size(), before + 1);
        QTRY_VERIFY(screen->table()->rowCount() > rows || f.snacks.size() > snacks);
    }
    void pressSend() { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "messages/complaint-student", complaintStudent);
        f.server->onAdmin("POST", "messages/complaints", FakeReply::json(200, Json{{"message", "3 complaints queued."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The two fields stand side by side, each filling its share of the row: no empty band
    // opens between them, on a wide window or a narrow one.
    void theFieldsFillTheirShareOfTheRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("tablet") << 600;
    }
    void theFieldsFillTheirShareOfTheRow()
    {
        QFETCH(int, width);
        screen = f.open(new SendComplaintsScreen, width);
        AppTextField* regNo = screen->regNoField();
        AppTextField* message = screen->messageField();
        QTRY_VERIFY(regNo->isVisible() && regNo->width() > 0);
        const QRect left(regNo->mapTo(f.window.get(), QPoint()), regNo->size());
        const QRect right(message->mapTo(f.window.get(), QPoint()), message->size());
        QCOMPARE(right.top(), left.top());
        // Up to a pixel of rounding.
        QVERIFY(qAbs(right.left() - left.right() - 1 - int(FormGrid::kSpacing)) <= 1);
        QVERIFY(qAbs(right.width() - left.width()) <= 1);
    }

    // Newest on top with the highest number; the complaint stays for the next student and the
    // registration number empties; removing renumbers the rest.
    void addedStudentsCountDown()
    {
        open();
        QVERIFY(screen->table()->showsEmptyText());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No student added yet."));
        add(" R-1 ", "  Late again  ");
        QCOMPARE(f.sent("GET", "messages/complaint-student").at(0).queryValue("regNo"), std::optional<QString>("R-1"));
        QCOMPARE(screen->regNoField()->text(), QString());
        QCOMPARE(screen->messageField()->text(), QString("  Late again  "));
        // The complaint is kept: only the next registration number is typed.
        type(screen->regNoField(), "R-2");
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        add("R-3", "No homework");

        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"3", "2", "1"}));
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"r-3", "R-2", "R-1"}));
        QCOMPARE(columnTexts(screen->table(), 2), (QStringList{"Omar", "Hina", "Ali"}));
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"", "Class 1 A", "Class 4 A"}));
        QCOMPARE(columnTexts(screen->table(), 4), (QStringList{"", "City", "Main"}));
        QCOMPARE(columnTexts(screen->table(), 5), (QStringList{"No homework", "Late again", "Late again"}));
        QCOMPARE(actionTips(screen->table(), 0, 6), QStringList{"Remove"});
        // The entry is the server's student with the two keys set.
        QCOMPARE(screen->sendList().back(), (Json{{"regNo", "R-1"}, {"name", "Ali"}, {"className", "Class 4 A"},
                                                  {"campus", "Main"}, {"fatherName", "Aslam"}, {"message", "Late again"}}));

        pressAction(screen->table(), 0, 6, 0);
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"2", "1"}));
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"R-2", "R-1"}));
        QVERIFY(f.snacks.isEmpty());
    }

    void nothingIsFetchedWithoutBothTexts_data()
    {
        QTest::addColumn<QString>("regNo");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no registration number") << "" << "Late";
        QTest::newRow("blank registration number") << "   " << "Late";
        QTest::newRow("no complaint") << "R-1" << "";
        QTest::newRow("blank complaint") << "R-1" << "  ";
    }
    void nothingIsFetchedWithoutBothTexts()
    {
        QFETCH(QString, regNo);
        QFETCH(QString, complaint);
        open();
        type(screen->regNoField(), regNo);
        type(screen->messageField(), complaint);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.sent("GET", "messages/complaint-student").isEmpty());
        QVERIFY(f.snacks.isEmpty());
        QCOMPARE(screen->regNoField()->text(), regNo);
    }

    // The check compares with the server's "regNo": a student the server spells otherwise is
    // fetched and added again.
    void aStudentIsAddedOnce()
    {
        open();
        add("R-1", "Late");
        type(screen->regNoField(), "R-1");
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: This student is alread added."});
        QCOMPARE(f.sent("GET", "messages/complaint-student").size(), 1);
        QCOMPARE(screen->regNoField()->text(), QString("R-1"));

        add("R-3", "Late");
        add("R-3", "Late");
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"r-3", "r-3", "R-1"}));
    }

    void aStudentNotFoundAddsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("the server's message") << 400 << QByteArray(R"({"error":"No such student."})")
                                              << "error: No such student.";
        QTest::newRow("not a student") << 200 << QByteArray("[]") << "error: The school server sent an unexpected answer.";
    }
    void aStudentNotFoundAddsNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        f.server->onAdmin("GET", "messages/complaint-student", FakeReply::json(status, body));
        open();
        add("R-9", "Late");
        QTRY_COMPARE(f.snacks, QStringList{snack});
        QVERIFY(screen->table()->showsEmptyText());
        QCOMPARE(screen->regNoField()->text(), QString("R-9"));
        QCOMPARE(screen->messageField()->text(), QString("Late"));
    }

    // The items go top first; a successful send empties the list, a refused one keeps it.
    void theSendAndWhatItKeeps()
    {
        open();
        pressSend();
        QTRY_COMPARE(f.snacks, QStringList{"error: No data found"});
        add("R-1", "Late");
        add("R-2", "Rude");
        f.server->enqueueAdmin("POST", "messages/complaints", FakeReply::json(400, Json{{"error", "Gateway down."}}));
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Gateway down."));
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"R-2", "R-1"}));
        QVERIFY(screen->sendButton()->isEnabled());

        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("3 complaints queued."));
        const QList<RecordedRequest> sends = f.sent("POST", "messages/complaints");
        QCOMPARE(sends.size(), 2);
        const Json items{{"items", Json::array({Json{{"regNo", "R-2"}, {"message", "Rude"}},
                                                Json{{"regNo", "R-1"}, {"message", "Late"}}})}};
        QCOMPARE(sends.at(0).json(), items);
        QCOMPARE(sends.at(1).json(), items);
        QVERIFY(screen->table()->showsEmptyText());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No student added yet."));
    }

    // The send button is off while a send runs; "Add" is not, and what is added meanwhile was
    // not sent, so it stays on the list.
    void anEntryAddedDuringASendStays()
    {
        f.server->onAdmin("POST", "messages/complaints", FakeReply::json(200, Json::object()).withDelay(300));
        open();
        add("R-1", "Late");
        pressSend();
        QTRY_VERIFY(!screen->sendButton()->isEnabled());
        pressSend();
        QVERIFY(screen->addButton()->isEnabled());
        add("R-2", "Rude");
        QTRY_COMPARE(f.snacks, QStringList{"Messages sent successfully."});
        QCOMPARE(f.sent("POST", "messages/complaints").size(), 1);
        QCOMPARE(f.sent("POST", "messages/complaints").at(0).json(),
                 (Json{{"items", Json::array({Json{{"regNo", "R-1"}, {"message", "Late"}}})}}));
        QCOMPARE(columnTexts(screen->table(), 1), QStringList{"R-2"});
        QCOMPARE(columnTexts(screen->table(), 0), QStringList{"1"});
        // It is in no send: it counts as unsaved until it goes.
        QVERIFY(UnsavedEdits::in(screen));
        QTRY_VERIFY(screen->sendButton()->isEnabled());
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/complaints").size(), 2);
        QTRY_VERIFY(!UnsavedEdits::in(screen));
    }

    void againstTheDemoSchool()
    {
        f.stop();
        f.startDemo();
        open();
        QString regNo;
        for (const demo::DemoStudent& student : demo::studentList())
            if (!student.expelled && regNo.isEmpty())
                regNo = QString::fromLatin1(student.registrationNo);
        add(regNo, "Came late to school.");
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        for (int column = 1; column <= 5; ++column)
            QVERIFY2(!cellText(screen->table(), 0, column).isEmpty(), qPrintable(QString::number(column)));
        pressSend();
        QTRY_VERIFY(!f.snacks.isEmpty() && f.snacks.last().endsWith("queued for sending."));
        QVERIFY(screen->table()->showsEmptyText());
    }
};

QTEST_MAIN(SendComplaintsScreenTest)
#include "tst_send_complaints_screen.moc"
