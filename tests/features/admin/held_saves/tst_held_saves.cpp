// Saves on pages that keep their own lists, against the demo school, as one table of saves by
// the ways an answer gets lost (a web page instead of the school's answer, no answer in time, a
// gateway's 504, a connection broken after sending): the page says it may or may not have been
// saved, the same save is held ("Reload and check", pressing it again sends nothing), and the
// hold ends only once "Reload and check" has read the list again. The school got the save once.
#include "core/http/api_client.h"
#include "features/admin/router.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"
#include "support/demo_session.h"
#include "support/test_theme.h"

#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/leave/student_leaves_screen.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

QByteArray adminPath(const QByteArray& endpoint) { return QByteArray(FakeServer::adminPrefix) + endpoint; }

// A save as a user makes it on one page.
struct HeldSave {
    QString location{};
    // The save's request, and the read that tells whether it was booked.
    QByteArray method = "POST";
    QByteArray endpoint{};
    QByteArray read{};
    // Makes the save through the page's controls; pressing the same controls again is `again`.
    std::function<void(QWidget* page)> send{};
    std::function<void(QWidget* page)> again{};
};

QPushButton* shownButton(QWidget* within, const QString& text)
{
    for (QPushButton* button : within->window()->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

QDialog* openDialog(QWidget* within)
{
    for (QDialog* dialog : within->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

void approveFirstLeave(QWidget* page)
{
    auto* screen = qobject_cast<StudentLeavesScreen*>(page);
    QVERIFY(screen);
    tables::CellTableView* view = screen->table()->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, 6, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 6, 0).center());
}

void addExamName(QWidget* page)
{
    QPushButton* add = shownButton(page, "New Exam");
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(page)));
    auto* name = dialog->findChild<AppTextField*>("examName");
    QVERIFY(name);
    QTest::keyClicks(name->lineEdit(), "Second Term");
    QTest::mouseClick(shownButton(dialog, "Create"), Qt::LeftButton);
}

void applyForLeave(QWidget* page)
{
    RecordFields* fields = page->findChild<RecordFields*>();
    QVERIFY(fields);
    AppTextField* description = fields->textField("description");
    QVERIFY(description && description->textEdit());
    QTest::keyClicks(description->textEdit(), "Wedding in the family");
    QPushButton* save = shownButton(page, "Create");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void pressCreateAgain(QWidget* page)
{
    QPushButton* create = shownButton(page, "Create");
    QVERIFY(create && !create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
}

void pressSaveAgain(QWidget* page)
{
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && !save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void pickFirst(QWidget* page, const QString& name)
{
    auto* drop = page->findChild<PickDropdown*>(name);
    QVERIFY(drop);
    QTRY_VERIFY(drop->comboBox()->count() > 0);
    drop->comboBox()->setCurrentIndex(0);
    Q_EMIT drop->comboBox()->activated(0);
}

void saveTransportFare(QWidget* page)
{
    auto* screen = qobject_cast<TransportFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->campus() && !screen->stops().isEmpty());
    auto* fare = page->findChild<AppTextField*>("fare");
    QVERIFY(fare);
    QTest::keyClicks(fare->lineEdit(), "1500");
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// A fine for the first slip of the month's list.
void chargeExtraFee(QWidget* page)
{
    auto* screen = qobject_cast<ExtraFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->campusId().has_value());
    pickFirst(page, "feeTypeId");
    QTest::mouseClick(page->findChild<QPushButton*>("search"), Qt::LeftButton);
    QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
    auto* model = screen->table()->table()->tableView()->model();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(screen->selected(), QList<int>{0});
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void saveNewVoucher(QWidget* page)
{
    auto* number = page->findChild<AppTextField*>("voucherNo");
    QVERIFY(number);
    QTRY_VERIFY(number->isVisible());
    QTest::keyClicks(number->lineEdit(), "PV-900");
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

QList<std::pair<QString, HeldSave>> heldSaves()
{
    return {
        {"leave decision",
         {.location = "/student-leaves", .endpoint = "student-leaves/1/decide", .read = "student-leaves",
          .send = approveFirstLeave, .again = approveFirstLeave}},
        {"exam name",
         {.location = "/exams/helds", .endpoint = "exams/names", .read = "exams", .send = addExamName,
          .again = [](QWidget* page) {
              // A second exam name waits for the first one's outcome: nothing opens.
              QTest::mouseClick(shownButton(page, "New Exam"), Qt::LeftButton);
              QVERIFY(!openDialog(page));
          }}},
        {"leave application",
         {.location = "/teacher-leave", .endpoint = "teacher/applications", .read = "teacher/applications",
          .send = applyForLeave, .again = pressCreateAgain}},
        // The school keeps the fare where no page reads it: the stops are read again.
        {"transport fare",
         {.location = "/fees/transport", .method = "PUT", .endpoint = "fees/transport", .read = "fees/transport/stops",
          .send = saveTransportFare, .again = pressSaveAgain}},
        {"discount or fine",
         {.location = "/fees/extra", .endpoint = "fees/extra", .read = "fees/extra", .send = chargeExtraFee,
          .again = pressSaveAgain}},
        // A new voucher is looked for in its register.
        {"new voucher",
         {.location = "/accounts/payment/new", .endpoint = "accounts/payment", .read = "accounts/payment/register",
          .send = saveNewVoucher, .again = pressSaveAgain}},
    };
}

}  // namespace

Q_DECLARE_METATYPE(HeldSave)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class HeldSavesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;
    QStringList errorSnacks;

    QList<RecordedRequest> sent(const QByteArray& method, const QByteArray& endpoint) const
    {
        return session->server->requestsTo(method, adminPath(endpoint));
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        using namespace std::chrono_literals;
        SnackHost::setDefaultTimings(SnackTimings{20ms, 20ms, 0ms});
        // The demo school answers at once; a save held for longer has had no answer in time.
        ApiClient::setDefaultLimits({4000ms, 4000ms});
    }
    void cleanupTestCase() { ApiClient::setDefaultLimits({}); }
    void init()
    {
        session = std::make_unique<DemoSession>();
        errorSnacks.clear();
        QVERIFY(session->signIn());
        connect(SnackHost::of(session->root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
            if (error)
                errorSnacks << message;
        });
    }
    void cleanup() { session.reset(); }

    void aLostAnswerHoldsTheSaveUntilTheListIsReadAgain_data()
    {
        QTest::addColumn<HeldSave>("save");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        for (const auto& [name, save] : heldSaves()) {
            QTest::addRow("%s, HTML 200", qPrintable(name))
                << save << FakeReply::text(200, "<html>Sign in to the network</html>", "text/html")
                << "The school server sent an unexpected answer" + tail;
            QTest::addRow("%s, no answer in time", qPrintable(name))
                << save << FakeReply::empty(200).withDelay(8000) << "The school server did not answer in time" + tail;
            QTest::addRow("%s, 504", qPrintable(name))
                << save << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                << "The school server did not answer (code 504)" + tail;
            QTest::addRow("%s, broken after sending", qPrintable(name))
                << save << FakeReply::drop() << "The connection to the school server broke after this was sent" + tail;
        }
    }
    void aLostAnswerHoldsTheSaveUntilTheListIsReadAgain()
    {
        QFETCH(HeldSave, save);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QVERIFY(session->open(save.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        session->server->enqueueAdmin(save.method, save.endpoint, reply);
        session->server->clearRequests();

        save.send(page);
        QTRY_VERIFY_WITH_TIMEOUT(errorSnacks.contains(message), 15000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QCOMPARE(reload->text(), QString("Reload and check"));

        // The same save again sends nothing while it is held.
        save.again(page);
        QVERIFY(session->settle());
        QCOMPARE(sent(save.method, save.endpoint).size(), 1);
        QVERIFY(session->root->findChild<QPushButton*>("reloadAndCheck"));

        // A read that fails keeps the hold; one that succeeds ends it.
        session->server->enqueueAdmin("GET", save.read, FakeReply::json(500, Json{{"error", "The list is being moved."}}));
        const qsizetype readsBefore = sent("GET", save.read).size();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY2(errorSnacks.contains("The list is being moved."), qPrintable(errorSnacks.join(" / ")));
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(reload->isVisible());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        QCOMPARE(sent("GET", save.read).size(), readsBefore + 2);
        QCOMPARE(sent(save.method, save.endpoint).size(), 1);
    }
};

QTEST_MAIN(HeldSavesTest)
#include "tst_held_saves.moc"
