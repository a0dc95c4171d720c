// Saves whose answer is lost after the school booked them, against the demo school behind a
// relay (support/save_relay.h) that passes the save on and then loses the answer: the
// connection broken, a front's 502, 504 or 524 page, no answer within the limit, an answer cut
// short. The page says it may or may not have been saved and holds it; "Reload and check" says
// which it was. Booked: said, the work leaves as after an answered save, and pressing what the
// page then offers books nothing more. Not booked (the relay dropped the request before the
// school): said, and Save comes back with the work, which then books once. Where the page's
// read cannot show it, the save stays held and the page says so.
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "fake_server/demo/roster.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/demo_session.h"
#include "support/save_relay.h"
#include "support/task_result.h"
#include "support/test_theme.h"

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

QPushButton* shownButton(QWidget* within, const QString& text)
{
    for (QPushButton* button : within->window()->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

void press(QWidget* page, const QString& label)
{
    QPushButton* button = nullptr;
    QTRY_VERIFY((button = shownButton(page, label)) && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// The text input of a form key or a field's object name.
QLineEdit* input(QWidget* page, const QString& key)
{
    for (RecordFields* fields : page->findChildren<RecordFields*>())
        if (AppTextField* field = fields->textField(key); field && field->lineEdit())
            return field->lineEdit();
    if (auto* field = page->findChild<AppTextField*>(key))
        return field->lineEdit();
    return nullptr;
}

void typeInto(QWidget* page, const QString& key, const QString& text)
{
    QLineEdit* edit = nullptr;
    QTRY_VERIFY2((edit = input(page, key)) && edit->isVisible() && edit->isEnabled(), qPrintable(key));
    QTest::keyClicks(edit, text);
}

QString typed(QWidget* page, const QString& key)
{
    QLineEdit* edit = input(page, key);
    return edit ? edit->text() : QStringLiteral("<no field>");
}

// 1,000 received from the first student of the school.
void receiveFee(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveFeeScreen*>(page);
    QVERIFY(screen);
    QLineEdit* reg = input(page, "registrationNo");
    QLineEdit* amount = input(page, "receiveAmount");
    QVERIFY(reg && amount);
    QTest::keyClicks(reg, QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg, Qt::Key_Return);
    QTRY_VERIFY(screen->isLoaded());
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, "1000");
    QTest::mouseClick(page->findChild<QPushButton*>("add"), Qt::LeftButton);
    QTRY_COMPARE(screen->rows().size(), 1);
    press(page, "Save");
}

void addBonusLine(QWidget* page)
{
    auto* screen = qobject_cast<BonusDeductionScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->lines().has_value());
    typeInto(page, "amount", "500");
    press(page, "Save");
}

void pickFirst(QWidget* page, const QString& name)
{
    auto* drop = page->findChild<PickDropdown*>(name);
    QVERIFY(drop);
    QTRY_VERIFY(drop->comboBox()->count() > 0);
    drop->comboBox()->setCurrentIndex(0);
    Q_EMIT drop->comboBox()->activated(0);
}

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
    press(page, "Save");
}

void generateSlips(QWidget* page)
{
    auto* screen = qobject_cast<FeeSlipScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->slips().has_value());
    press(page, "Save");
}

void scanCode(QWidget* page)
{
    auto* screen = qobject_cast<ScanAttendanceScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->codeField()->isEnabled());
    QLineEdit* code = screen->codeField()->lineEdit();
    code->setFocus();
    QTest::keyClicks(code, "1");
    QTest::keyClick(code, Qt::Key_Return);
}

// What a check after a lost answer can find on a page.
enum class Finds { Whether, CannotTell };

// A save as a user makes it on one page.
struct LostSave {
    QString location{};
    QByteArray method = "POST";
    QByteArray endpoint{};
    // Before the save: another user's change (the merge that then goes with it), through the
    // session's client.
    std::function<void(DemoSession& session)> before{};
    std::function<void(QWidget* page)> send{};
    // The work typed is still on the page, unsaved (not booked); has left it (booked).
    std::function<bool(QWidget* page)> workStays{};
    std::function<bool(QWidget* page)> workLeft{};
    Finds finds = Finds::Whether;
    // Said once found booked / not booked.
    QString booked = kFoundBooked;
    QString notBooked = kFoundNotBooked;
    // What the school holds afterwards shows both this save and the other user's change.
    std::function<bool(DemoSession& session)> holdsBoth{};
};

QList<std::pair<QString, LostSave>> lostSaves()
{
    return {
        {"fee receipt",
         {.location = "/fees/receive", .endpoint = "fees/receive/list", .send = receiveFee,
          .workStays = [](QWidget* page) { return qobject_cast<ReceiveFeeScreen*>(page)->rows().size() == 1; },
          .workLeft =
              [](QWidget* page) {
                  // The rows leave the list and the receipt opens.
                  auto* receipt = page->window()->findChild<FeeReceiptDialog*>();
                  return qobject_cast<ReceiveFeeScreen*>(page)->rows().isEmpty() && receipt && receipt->isVisible();
              },
          .booked = "Information added to database successfully.",
          .notBooked = "The fee was not received: what the students owe is unchanged. Save again when ready."}},
        {"bonus line",
         {.location = "/hr/bonus", .endpoint = "payroll/bonus", .send = addBonusLine,
          .workStays = [](QWidget* page) { return typed(page, "amount") == "500"; },
          .workLeft = [](QWidget* page) { return typed(page, "amount").isEmpty(); },
          .booked = "Line added.", .notBooked = "The line was not added. Save again when ready."}},
        // A record screen's create form: the record is looked for in its list.
        {"fee type",
         {.location = "/fees/types", .endpoint = "fees/types",
          .send =
              [](QWidget* page) {
                  typeInto(page, "typeName", "Science lab");
                  typeInto(page, "sortOrder", "12");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "typeName") == "Science lab"; },
          .workLeft = [](QWidget* page) { return typed(page, "typeName").isEmpty(); },
          .booked = "Information added to database successfully."}},
        // A record form on a page of its own: the visitor is looked for among the visitors.
        {"record form",
         {.location = "/visitors/new", .endpoint = "visitors",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", "Nasreen Akhtar");
                  typeInto(page, "relationship", "Aunt");
                  typeInto(page, "cnic", "35202-1234567-8");
                  typeInto(page, "contact", "0300-1234567");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "name") == "Nasreen Akhtar"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Info! Visitor Saved successfully.", .notBooked = "The visitor was not saved."}},
        // The school record, saved over another user's change of its address: what went out is
        // the merge, and the check compares with it.
        {"merged record editor",
         {.location = "/settings/school", .method = "PUT", .endpoint = "school",
          .before =
              [](DemoSession& session) {
                  AdminApi api = session.shell()->context()->api();
                  const auto read = runTask(api.getMap("school"));
                  QVERIFY(read.ok());
                  Json school = member(*read.value, "school");
                  school["address"] = "7 Mall Road, Lahore";
                  QVERIFY(runTask(api.put("school", school)).ok());
              },
          .send =
              [](QWidget* page) {
                  typeInto(page, "companyName", " School");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return UnsavedEdits::in(page) && typed(page, "companyName").endsWith(" School"); },
          .workLeft = [](QWidget* page) { return !UnsavedEdits::in(page) && typed(page, "companyName").endsWith(" School"); },
          .booked = "Information added to database successfully.", .notBooked = "The school record was not changed.",
          .holdsBoth =
              [](DemoSession& session) {
                  AdminApi api = session.shell()->context()->api();
                  const auto read = runTask(api.getMap("school"));
                  const Json school = read.ok() ? member(*read.value, "school") : Json();
                  return asText(member(school, "address")) == "7 Mall Road, Lahore" &&
                         asText(member(school, "companyName")).endsWith(" School");
              }}},
        // The school books a fine on the slips, but their list does not show it.
        {"discount or fine",
         {.location = "/fees/extra", .endpoint = "fees/extra", .send = chargeExtraFee, .finds = Finds::CannotTell}},
        // The month's slips stood before: a second generation cannot be told from the first.
        {"slip generation",
         {.location = "/fees/slips", .endpoint = "fees/slips/generate", .send = generateSlips,
          .finds = Finds::CannotTell}},
        // The day's counts show marks, not scans.
        {"attendance scan",
         {.location = "/attendance/student", .endpoint = "attendance/scan", .send = scanCode,
          .finds = Finds::CannotTell}},
    };
}

}  // namespace

Q_DECLARE_METATYPE(LostSave)
Q_DECLARE_METATYPE(zorvane::testing::SaveRelay::Loss)

class LostAnswersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;
    QStringList errorSnacks;
    QStringList snacks;

    // What of this save reached the school, which books each one it gets.
    qsizetype booked(const LostSave& save) const
    {
        return session->server->requestsTo(save.method, adminPath(save.endpoint)).size();
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        using namespace std::chrono_literals;
        SnackHost::setDefaultTimings(SnackTimings{20ms, 20ms, 0ms});
        // The demo school answers at once: a save without an answer for longer had none in time.
        ApiClient::setDefaultLimits({4000ms, 4000ms});
    }
    void cleanupTestCase() { ApiClient::setDefaultLimits({}); }
    void init()
    {
        session = std::make_unique<DemoSession>();
        session->relayed();
        errorSnacks.clear();
        snacks.clear();
        QVERIFY(session->signIn());
        connect(SnackHost::of(session->root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
            (error ? errorSnacks : snacks) << message;
        });
    }
    void cleanup() { session.reset(); }

    void afterReloadAndCheckThePageSaysWhichItWas_data()
    {
        QTest::addColumn<LostSave>("save");
        QTest::addColumn<SaveRelay::Loss>("loss");
        const std::pair<SaveRelay::Loss, const char*> losses[] = {
            {SaveRelay::Loss::BrokenAfterSending, "broken after sending"},
            {SaveRelay::Loss::Gateway502, "502"},
            {SaveRelay::Loss::Gateway504, "504"},
            {SaveRelay::Loss::FrontTimeout524, "524 page"},
            {SaveRelay::Loss::NoAnswer, "no answer in time"},
            {SaveRelay::Loss::CutShort, "cut short"},
            {SaveRelay::Loss::DroppedBeforeSchool, "not booked"},
        };
        for (const auto& [name, save] : lostSaves())
            for (const auto& [loss, how] : losses)
                QTest::addRow("%s, %s", qPrintable(name), how) << save << loss;
    }
    void afterReloadAndCheckThePageSaysWhichItWas()
    {
        QFETCH(LostSave, save);
        QFETCH(SaveRelay::Loss, loss);
        QVERIFY(session->open(save.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        if (save.before)
            save.before(*session);
        session->server->clearRequests();
        session->relay->loseNext(save.method, adminPath(save.endpoint), loss);

        save.send(page);
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        QVERIFY2(errorSnacks.filter("it may or may not have been saved").size() == 1, qPrintable(errorSnacks.join(" / ")));
        const bool schoolGotIt = loss != SaveRelay::Loss::DroppedBeforeSchool;
        QCOMPARE(booked(save), schoolGotIt ? 1 : 0);

        errorSnacks.clear();
        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        if (save.finds == Finds::CannotTell) {
            // The read cannot show it: still held, and said.
            QTRY_VERIFY2(errorSnacks.contains(kCannotTell), qPrintable(errorSnacks.join(" / ")));
            QTRY_VERIFY(reload->isEnabled());
            QCOMPARE(session->root->findChild<QPushButton*>("reloadAndCheck"), reload);
            QPushButton* held = shownButton(page, "Save");
            QVERIFY(!held || !held->isEnabled());
            QCOMPARE(booked(save), schoolGotIt ? 1 : 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!session->root->findChild<QPushButton*>("reloadAndCheck"), 10000);
        if (schoolGotIt) {
            QTRY_VERIFY2(snacks.contains(save.booked), qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
            QTRY_VERIFY(save.workLeft(page));
            if (save.holdsBoth)
                QVERIFY(save.holdsBoth(*session));
            // Whatever the page now offers sends nothing that books it again: the form it now
            // shows may go as a record of its own, never as the one booked.
            const QByteArray lost = session->server->requestsTo(save.method, adminPath(save.endpoint)).first().body;
            if (save.method == "POST")
                if (QPushButton* again = shownButton(page, "Save"); again && again->isEnabled()) {
                    QTest::mouseClick(again, Qt::LeftButton);
                    QVERIFY(session->settle());
                }
            qsizetype same = 0;
            for (const RecordedRequest& r : session->server->requestsTo(save.method, adminPath(save.endpoint)))
                same += r.body == lost ? 1 : 0;
            QCOMPARE(same, 1);
            return;
        }
        // Not booked: said, and Save comes back with the work, which then books once.
        QTRY_VERIFY2(errorSnacks.contains(save.notBooked), qPrintable(errorSnacks.join(" / ")));
        QVERIFY(save.workStays(page));
        snacks.clear();
        press(page, "Save");
        QTRY_COMPARE(booked(save), 1);
        QTRY_VERIFY2(snacks.contains(save.booked) || save.booked == kFoundBooked, qPrintable(snacks.join(" / ")));
        QTRY_VERIFY(save.workLeft(page));
        if (save.holdsBoth)
            QVERIFY(save.holdsBoth(*session));
        QCOMPARE(booked(save), 1);
    }
};

QTEST_MAIN(LostAnswersTest)
#include "tst_lost_answers.moc"
