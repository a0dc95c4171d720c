// Staff applications as the office meets them: months shown as "Mar, 2024", the status
// chips, decisions with the trimmed comment that stays for the next one, a refused decision,
// a second press while a decision is on its way, and the demo school keeping decisions.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/approve_app_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

Json applicationList()
{
    return Json{{"items", Json::array({Json{{"id", 7}, {"employeeName", "Bushra Anwar"}, {"dateFrom", "2024-03-05"},
                                            {"dateTo", "2024-05-31T00:00:00"}, {"status", nullptr}},
                                       Json{{"id", 8}, {"employeeName", "Imran Qureshi"}, {"dateFrom", "soon"},
                                            {"status", true}},
                                       Json{{"id", 9}, {"status", false}},
                                       Json{{"id", 10}, {"employeeName", "Nadia Karim"}, {"status", "no"}}})}};
}

}  // namespace

class ApproveAppScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ApproveAppScreen* screen = nullptr;

    GridTable* table() const { return screen->findChild<GridTable*>(); }
    AppTextField* comment() const { return f.find<AppTextField>("comment"); }

    void open()
    {
        screen = f.open(new ApproveAppScreen);
        QTRY_VERIFY(screen->rows().has_value());
    }

    QWidget* actionCell(int row) const { return table()->table()->tableView()->cellWidget(row, 4); }

    QPushButton* decision(int row, const QString& text) const
    {
        for (QPushButton* button : actionCell(row)->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    void writeComment(const QString& text)
    {
        QLineEdit* line = comment()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }

private slots:
    void initTestCase()
    {
        fastSnacks();
        AdminTheme::instance().install();  // the sizes of the look, where the chip is shorter than the buttons
    }

    void init()
    {
        f.start();
        f.server->onAdmin("GET", "school/applications", FakeReply::json(200, applicationList()));
        f.server->onPrefix("PUT", "/api/admin/school/applications/", FakeReply::json(200, Json::object()));
    }

    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void monthTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "2024-03-05" << "Mar, 2024";
        QTest::newRow("date and time") << "2023-12-31T23:00:00" << "Dec, 2023";
        QTest::newRow("january") << "2025-01-01" << "Jan, 2025";
        QTest::newRow("unreadable") << "soon" << "";
    }
    void monthTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(applicationMonthText(Json(value.toStdString())), text);
        QCOMPARE(applicationMonthText(Json()), QString());
    }

    void listShowsApplicantsMonthsAndChips()
    {
        open();
        QCOMPARE(table()->headers(), QStringList({"S.No", "Applicant", "From", "To", "Action"}));
        QCOMPARE(columnTexts(table(), 1), QStringList({"Bushra Anwar", "Imran Qureshi", "", "Nadia Karim"}));
        QCOMPARE(columnTexts(table(), 2), QStringList({"Mar, 2024", "", "", ""}));
        QCOMPARE(columnTexts(table(), 3), QStringList({"May, 2024", "", "", ""}));
        const QStringList chips{"Pending", "Approved", "Not Approved", "Not Approved"};
        for (int row = 0; row < 4; ++row) {
            Pill* chip = actionCell(row)->findChild<Pill*>();
            QVERIFY(chip);
            QCOMPARE(chip->text(), chips[row]);
            QVERIFY(decision(row, "Approve") && decision(row, "Not Approve"));
            // The chip stands on the line of the buttons, not above it.
            QTRY_VERIFY(std::abs(chip->geometry().center().y() - decision(row, "Approve")->geometry().center().y()) <= 1);
        }
        Pill* approved = actionCell(1)->findChild<Pill*>();
        QCOMPARE(approved->foreground(), QColor("#0C5460"));
        QCOMPARE(approved->background(), QColor("#D1ECF1"));
        Pill* refused = actionCell(2)->findChild<Pill*>();
        QCOMPARE(refused->foreground(), QColor("#721C24"));
        QCOMPARE(refused->background(), QColor("#F8D7DA"));
        QCOMPARE(comment()->lineEdit()->placeholderText(), QString("Comment for the next decision (optional)"));
    }

    void decisionsSendTheTrimmedCommentWhichStays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("approve, no comment") << "Approve" << "" << R"({"approve":true,"comment":""})"
                                             << "Application is Approved.";
        QTest::newRow("not approve, comment") << "Not Approve" << "  Exams week  "
                                              << R"({"approve":false,"comment":"Exams week"})"
                                              << "Application is not accepted.";
    }
    void decisionsSendTheTrimmedCommentWhichStays()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        QFETCH(QString, snack);
        open();
        if (!typed.isEmpty())
            writeComment(typed);
        QTest::mouseClick(decision(0, button), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school/applications/7").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "school/applications/7").first()), body);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        QCOMPARE(comment()->text(), typed);
        // The same comment goes with the next decision.
        QTRY_VERIFY(decision(3, "Approve"));
        QTest::mouseClick(decision(3, "Approve"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school/applications/10").size(), 1);
        QCOMPARE(QString::fromStdString(f.sent("PUT", "school/applications/10").first().json()["comment"].get<std::string>()),
                 typed.trimmed());
    }

    void aRefusedDecisionReloadsNothing()
    {
        f.server->onPrefix("PUT", "/api/admin/school/applications/",
                           FakeReply::json(409, Json{{"error", "Already decided."}}));
        open();
        writeComment("Later");
        QTest::mouseClick(decision(1, "Not Approve"), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Already decided."});
        QCOMPARE(f.sent("GET", "school/applications").size(), 1);
        QCOMPARE(comment()->text(), QString("Later"));
    }

    void aDecisionOnItsWayIsNotSentTwice()
    {
        f.server->onPrefix("PUT", "/api/admin/school/applications/", FakeReply::json(200, Json::object()).withDelay(200));
        open();
        QTest::mouseClick(decision(0, "Approve"), Qt::LeftButton);
        QTest::mouseClick(decision(0, "Approve"), Qt::LeftButton);
        QTest::mouseClick(decision(0, "Not Approve"), Qt::LeftButton);
        QVERIFY(decision(0, "Approve")->isEnabled());
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        QCOMPARE(f.sent("PUT", "school/applications/7").size(), 1);
    }

    void failedLoadShowsTheMessage()
    {
        f.server->onAdmin("GET", "school/applications", FakeReply::json(500, Json{{"error", "Try later."}}));
        screen = f.open(new ApproveAppScreen);
        auto* sign = screen->findChild<LoadSign*>();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Try later."));
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisibleTo(screen));
    }

    void decidesOnANarrowDarkWindow()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        screen = f.open(new ApproveAppScreen, 420);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        QWidget* cell = nullptr;
        QTRY_VERIFY((cell = table()->table()->cardView()->cellWidget(0, 4)));
        QPushButton* approve = nullptr;
        for (QPushButton* button : cell->findChildren<QPushButton*>())
            if (button->text() == "Approve")
                approve = button;
        QVERIFY(approve);
        // Chip and buttons stand on one line: the card gives the cell no more than that line.
        QTRY_VERIFY(cell->height() <= approve->height() + 2);
        QTest::mouseClick(approve, Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "school/applications/7").size(), 1);
    }

    void theDemoSchoolKeepsTheDecision()
    {
        f.stop();
        f.startDemo();
        open();
        int pending = -1;
        for (int row = 0; row < table()->rowCount(); ++row)
            if (actionCell(row)->findChild<Pill*>()->text() == "Pending")
                pending = row;
        QVERIFY(pending >= 0);
        QTest::mouseClick(decision(pending, "Approve"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        QTRY_COMPARE(actionCell(pending)->findChild<Pill*>()->text(), QString("Approved"));
    }
};

QTEST_MAIN(ApproveAppScreenTest)
#include "tst_approve_app_screen.moc"
