// Saves whose answer is lost after the school booked them, against the demo school behind a
// relay (support/save_relay.h) that passes the save on and then loses the answer: the
// connection broken, a front's 502, 504 or 524 page, no answer within the limit, an answer cut
// short. The page says it may or may not have been saved and holds it; "Reload and check" says
// which it was. Booked: said, the work leaves as after an answered save, and pressing what the
// page then offers books nothing more. Not booked (the relay dropped the request before the
// school): said, and Save comes back with the work, which then books once. Where the page's
// read cannot show it, the save stays held and the page says so.
#include "core/endpoints/hr_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "features/admin/finance/fee_widgets.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "fake_server/demo/roster.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/demo_session.h"
#include "support/save_relay.h"
#include "support/task_result.h"
#include "support/test_theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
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

// What the school answers for `endpoint`, read through the session's client; an empty object
// when the read fails.
Json schoolRecord(DemoSession& session, const QString& endpoint, std::optional<QueryMap> query = std::nullopt)
{
    AdminApi api = session.shell()->context()->api();
    const auto read = runTask(api.getMap(endpoint, std::move(query)));
    return read.ok() ? *read.value : Json::object();
}

JsonRows schoolRows(DemoSession& session, const QString& endpoint, std::optional<QueryMap> query = std::nullopt)
{
    return rowsOf(schoolRecord(session, endpoint, std::move(query)), "items");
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

// 500 received from the first student of the school, on the slips the amount reaches first.
void receiveFromStudent(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveByStudentScreen*>(page);
    QVERIFY(screen);
    typeInto(page, "registrationNo", QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(input(page, "registrationNo"), Qt::Key_Return);
    QTRY_VERIFY(!screen->slips().isEmpty());
    QLineEdit* amount = input(page, "receivedAmount");
    QVERIFY(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "500");
    QTRY_COMPARE(screen->totalReceived(), 500.0);
    press(page, "Save");
}

// The payments of 500 the school holds from the first student: what the student owes, in
// 500s, counted down.
qsizetype paymentsOfFirstStudent(DemoSession& session)
{
    const Json owed = schoolRecord(session, "fees/receivables",
                                   QueryMap{{"regNo", QString::fromUtf8(demo::studentList().first().registrationNo)}});
    return qsizetype(std::floor(-(asNum(member(owed, "balance")) + asNum(member(owed, "lateFee"))) / 500.0));
}

void addBonusLine(QWidget* page)
{
    auto* screen = qobject_cast<BonusDeductionScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->lines().has_value());
    typeInto(page, "amount", "500");
    press(page, "Save");
}

void pick(QWidget* page, const QString& name, const QString& text)
{
    auto* drop = page->findChild<PickDropdown*>(name);
    QVERIFY(drop);
    int index = -1;
    QTRY_VERIFY((index = drop->comboBox()->findText(text)) >= 0);
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
}

QString thisMonth() { return hrMonth(QDate::currentDate()); }

// An exam fee of 250 charged to the first slip of the month listed.
void chargeExtraFee(QWidget* page)
{
    auto* screen = qobject_cast<ExtraFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->campusId().has_value());
    pick(page, "feeTypeId", "Exam Fee");
    QLineEdit* amount = input(page, "amount");
    QVERIFY(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "250");
    QTest::mouseClick(page->findChild<QPushButton*>("search"), Qt::LeftButton);
    QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
    auto* model = screen->table()->table()->tableView()->model();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(screen->selected(), QList<int>{0});
    press(page, "Save");
}

// The exam fees of 250 the school holds on the month's slips.
qsizetype examFeesCharged(DemoSession& session)
{
    qsizetype lines = 0;
    for (const Json& slip : schoolRows(session, "fees/extra", QueryMap{{"campusId", "0"}, {"classId", "0"}, {"month", thisMonth()}}))
        for (const Json& line : rowsOf(schoolRecord(session, "fees/slips/" + asText(member(slip, "id"))), "lines"))
            lines += asText(member(line, "feeType")) == "Exam Fee" && asNum(member(line, "amount")) == 250 ? 1 : 0;
    return lines;
}

// The students whose slip of this month was deleted before the page opened: a generation
// over the month then makes theirs and leaves the others' as they stand.
QStringList& withoutSlips()
{
    static QStringList students;
    return students;
}

void deleteTwoSlips(DemoSession& session)
{
    withoutSlips().clear();
    const QList<AdminCampus> campuses = campusesOf(session.shell());
    QVERIFY(!campuses.isEmpty());
    const JsonRows slips = schoolRows(session, "fees/slips/monthly",
                                      QueryMap{{"campusId", QString::number(campuses.first().id)},
                                               {"classId", "-1"},
                                               {"month", thisMonth()}});
    QVERIFY(slips.size() > 2);
    AdminApi api = session.shell()->context()->api();
    for (std::size_t i = 0; i < 2; ++i) {
        QVERIFY(runTask(api.del("fees/slips/" + asText(member(slips.at(i), "id")))).ok());
        withoutSlips() << asText(member(slips.at(i), "registrationNo"));
    }
}

// This month's slips the school holds for the first student whose slip was deleted.
qsizetype slipsOfTheGap(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& slip : schoolRows(session, "fees/slips/student", QueryMap{{"regNo", withoutSlips().value(0)}}))
        held += asText(member(slip, "forMonth")).startsWith(thisMonth()) ? 1 : 0;
    return held;
}

bool listsTheGap(QWidget* page)
{
    const std::optional<JsonRows> slips = qobject_cast<FeeSlipScreen*>(page)->slips();
    if (!slips)
        return false;
    qsizetype found = 0;
    for (const Json& slip : *slips)
        found += withoutSlips().contains(asText(member(slip, "registrationNo"))) ? 1 : 0;
    return found == withoutSlips().size();
}

void generateSlips(QWidget* page)
{
    auto* screen = qobject_cast<FeeSlipScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->slips().has_value());
    press(page, "Save");
}

// A package of its own name, 1,200 on its first pay head.
void saveNewPackage(QWidget* page)
{
    typeInto(page, "name", "Night shift");
    typeInto(page, "amount", "1200");
    press(page, "Save");
}

// The packages the school holds under that name.
qsizetype nightShiftPackages(DemoSession& session)
{
    qsizetype named = 0;
    for (const Json& row : schoolRows(session, "payroll/packages", QueryMap{{"name", "Night shift"}, {"active", ""}}))
        named += asText(member(row, "name")) == "Night shift" ? 1 : 0;
    return named;
}

void setFare(QWidget* page)
{
    auto* screen = qobject_cast<TransportFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->campus() && !screen->stops().isEmpty());
    typeInto(page, "fare", "1800");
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
    // Before the page opens: the school as the user then finds it, through the session's client.
    std::function<void(DemoSession& session)> first{};
    // How many times the school holds what this save sent, read through the session's client;
    // none: the requests with the body that was lost that reached it.
    std::function<qsizetype(DemoSession& session)> holdings{};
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
          .booked = "Information added to database successfully.",
          // Every fee type the school holds: the emptied form it then offers adds none.
          .holdings = [](DemoSession& session) { return qsizetype(schoolRows(session, "fees/types").size()); }}},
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
        // The student's slips are read again: what each owes shows the payment, or not. Booked,
        // what was received leaves and the receipt opens.
        {"fee by student",
         {.location = "/fees/receive-student", .endpoint = "fees/receive/student", .send = receiveFromStudent,
          .workStays = [](QWidget* page) { return qobject_cast<ReceiveByStudentScreen*>(page)->totalReceived() == 500.0; },
          .workLeft =
              [](QWidget* page) {
                  auto* receipt = page->window()->findChild<FeeReceiptDialog*>();
                  return receipt && receipt->isVisible();
              },
          .booked = "Information added to database successfully.",
          .notBooked = "The fee was not received: what the student owes is unchanged. Save again when ready.",
          .holdings = paymentsOfFirstStudent}},
        // The slip charged is read again: its line of the fee type at the amount sent. Booked,
        // the ticks leave, so that Save charges nothing again; an answered save keeps them for
        // another fee type.
        {"discount or fine",
         {.location = "/fees/extra", .endpoint = "fees/extra", .send = chargeExtraFee,
          .workStays =
              [](QWidget* page) {
                  return qobject_cast<ExtraFeeScreen*>(page)->selected() == QList<int>{0} && typed(page, "amount") == "250";
              },
          // Through: the page is no longer busy (what Save then offers is counted below).
          .workLeft = [](QWidget* page) { return !qobject_cast<ExtraFeeScreen*>(page)->isBusy(); },
          .notBooked = "The slips were not charged. Save again when ready.",
          .holdings = examFeesCharged}},
        // Two students lacked this month's slip: the month read again shows theirs, or not (they
        // had the month before's). The form stays as after an answered generation.
        {"slip generation over existing slips",
         {.location = "/fees/slips", .endpoint = "fees/slips/generate", .send = generateSlips,
          .workStays = [](QWidget* page) { return !qobject_cast<FeeSlipScreen*>(page)->isBusy() && !listsTheGap(page); },
          .workLeft = [](QWidget* page) { return !qobject_cast<FeeSlipScreen*>(page)->isBusy(); },
          .notBooked = "The fee slips were not generated. Save again when ready.",
          .first = deleteTwoSlips, .holdings = slipsOfTheGap}},
        // A new package is looked for among the packages of its name: the form it loads from is
        // the school's template, which shows nothing of it.
        {"new salary package",
         {.location = "/hr/packages/new", .endpoint = "payroll/packages", .send = saveNewPackage,
          .workStays = [](QWidget* page) { return typed(page, "name") == "Night shift"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Salary package saved.", .notBooked = "The package was not saved. Save again when ready.",
          .holdings = nightShiftPackages}},
        // No read shows a stop's fare.
        {"transport fare",
         {.location = "/fees/transport", .method = "PUT", .endpoint = "fees/transport", .send = setFare,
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
        if (save.first)
            save.first(*session);
        QVERIFY(session->open(save.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        if (save.before)
            save.before(*session);
        const qsizetype heldBefore = save.holdings ? save.holdings(*session) : 0;
        const auto holds = [&] { return save.holdings(*session) - heldBefore; };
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
        if (save.holdings)
            QCOMPARE(holds(), schoolGotIt ? 1 : 0);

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
            if (save.holdings) {
                QCOMPARE(holds(), 1);
                return;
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
        if (save.holdings)
            QCOMPARE(holds(), 0);
        snacks.clear();
        press(page, "Save");
        QTRY_COMPARE(booked(save), 1);
        QTRY_VERIFY2(snacks.contains(save.booked) || save.booked == kFoundBooked, qPrintable(snacks.join(" / ")));
        QTRY_VERIFY(save.workLeft(page));
        if (save.holdsBoth)
            QVERIFY(save.holdsBoth(*session));
        QCOMPARE(booked(save), 1);
        if (save.holdings)
            QCOMPARE(holds(), 1);
    }
};

QTEST_MAIN(LostAnswersTest)
#include "tst_lost_answers.moc"
