// Staff and public messages: the staff list of the chosen campus, the public contacts searched,
// added and removed, and the send of both (message check first, ids in ticking order, the
// message as typed, the server's field error under the message).
#include "../attendance/attendance_fixture.h"

#include "features/admin/messages/contact_message_screens.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

Json staffRows(const char* first)
{
    return Json{{"items", Json::array({
                              Json{{"id", 5}, {"employeeCode", first}, {"title", "Teacher"}, {"employeeName", "Sana"},
                                   {"fatherName", "Iqbal"}, {"mobileNumber", "0300"}},
                              Json{{"id", "6"}, {"employeeCode", "E-6"}, {"employeeName", "Bilal"}},
                              Json{{"id", 7.9}, {"employeeCode", "E-7"}, {"employeeName", "Zara"}, {"mobileNumber", nullptr}},
                          })}};
}

Json contactRows()
{
    return Json{{"items", Json::array({
                              Json{{"id", 31}, {"name", "City Stationers"}, {"mobileNo", "0321"}, {"address", "Mall Road"},
                                   {"groupType", "Vendors"}, {"remarks", "Paper"}},
                              Json{{"id", 32}, {"name", "Rescue"}, {"mobileNo", "1122"}, {"groupType", "Emergency"}},
                          })}};
}

void typeInto(AppTextField* field, const QString& text)
{
    QWidget* input = field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : static_cast<QWidget*>(field->textEdit());
    input->setFocus();
    QTest::keyClicks(input, text);
}

}  // namespace

class ContactMessageScreensTest : public QObject {
    Q_OBJECT

    Fixture f;

    QStringList queryOf(const RecordedRequest& request)
    {
        QStringList pairs;
        for (const auto& [key, value] : request.queryPairs())
            pairs << key + "=" + value;
        return pairs;
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "messages/staff", FakeReply::json(200, staffRows("E-5")));
        f.server->onAdmin("POST", "messages/staff", FakeReply::json(200, Json::object()));
        f.server->onAdmin("GET", "messages/public-contacts", FakeReply::json(200, contactRows()));
        f.server->onAdmin("POST", "messages/public-contacts", FakeReply::json(200, Json{{"id", 33}}));
        f.server->onAdmin("DELETE", "messages/public-contacts/32", FakeReply::json(200, Json::object()));
        f.server->onAdmin("POST", "messages/public", FakeReply::json(200, Json{{"message", "2 queued."}}));
    }
    void cleanup() { f.stop(); }

    // The staff of the first campus load on opening; the checks before a send come in their
    // order; the send names the ticked ids by the row id rule and the message untrimmed.
    void staffLoadAndSend()
    {
        auto* screen = f.open(new SendStaffMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        QCOMPARE(queryOf(f.sent("GET", "messages/staff").at(0)), QStringList{"campusId=1"});
        QCOMPARE(screen->campusDrop()->value(), std::optional<qint64>(1));
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"E-5", "E-6", "E-7"}));
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"Iqbal", "", ""}));
        QCOMPARE(columnTexts(screen->table(), 4), (QStringList{"0300", "", ""}));
        QVERIFY(f.snacks.isEmpty());  // a load shows no snack

        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->messageField()->errorText(), std::optional<QString>("Please type message before continue"));
        // Only the message error, though nothing is ticked.
        QTRY_COMPARE(f.snacks, QStringList{"error: Please type message before continue"});
        f.snacks.clear();
        typeInto(screen->messageField(), "  Staff meeting at 2 ");
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select at least one employee before continue"});
        QCOMPARE(screen->messageField()->errorText(), std::nullopt);

        tick(screen->table(), 2);
        tick(screen->table(), 1);
        tick(screen->table(), 0);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "messages/staff").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "messages/staff").at(0)),
                 QString(R"({"employeeIds":[7,6,5],"message":"  Staff meeting at 2 "})"));
        QTRY_COMPARE(f.snacks.last(), QString("Messages sent successfully."));
        QCOMPARE(screen->list()->tickedRows(), (QList<int>{2, 1, 0}));
        QCOMPARE(screen->messageField()->text(), QString("  Staff meeting at 2 "));
    }

    void staffWithoutCampusAsksNothing()
    {
        f.stop();
        f.start({});
        f.server->onAdmin("GET", "messages/staff", FakeReply::json(200, staffRows("E-5")));
        auto* screen = f.open(new SendStaffMessageScreen);
        f.settle();
        QVERIFY(!screen->list());
        QVERIFY(f.sent("GET", "messages/staff").isEmpty());
    }

    // Another campus: the rows and ticks of the campus before give way to the loading sign
    // until its answer comes; an empty answer then says so.
    void staffCampusChange()
    {
        auto* screen = f.open(new SendStaffMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        tick(screen->table(), 1);
        f.server->onAdmin("GET", "messages/staff", FakeReply::json(200, Json{{"items", Json::array()}}).withDelay(150));
        choose(screen->campusDrop(), "City");
        QCOMPARE(screen->campusId(), std::optional<qint64>(2));
        QVERIFY(screen->list()->loadSign()->isVisible());
        QVERIFY(!screen->table()->isVisible());
        QVERIFY(screen->list()->ticked().empty());
        QTRY_VERIFY(screen->table()->isVisible());
        QCOMPARE(screen->table()->rowCount(), 0);
        QCOMPARE(queryOf(f.sent("GET", "messages/staff").last()), QStringList{"campusId=2"});
        QVERIFY(screen->list()->tickedRows().isEmpty());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No staff found."));
        QVERIFY(f.snacks.isEmpty());
    }

    // The staff of another campus fail to load: what failed shows with "Try again" in place of
    // the rows of the campus before, which are not the chosen campus's staff.
    void staffLoadFailureOffersTryAgain()
    {
        auto* screen = f.open(new SendStaffMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        f.server->onAdmin("GET", "messages/staff", FakeReply::json(500, Json{{"error", "Staff list is down."}}));
        choose(screen->campusDrop(), "City");
        QTRY_COMPARE(screen->list()->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(screen->list()->loadSign()->errorBox()->messageLabel()->text(), QString("Staff list is down."));
        QVERIFY(!screen->table()->isVisible());
        f.server->onAdmin("GET", "messages/staff", FakeReply::json(200, staffRows("C-1")));
        QTest::mouseClick(screen->list()->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table()->isVisible());
        QCOMPARE(cellText(screen->table(), 0, 0), QString("C-1"));
        QCOMPARE(queryOf(f.sent("GET", "messages/staff").last()), QStringList{"campusId=2"});
    }

    // A refusal naming "message" puts its text under the message field before the snack.
    void staffRefusalShowsTheMessageError()
    {
        f.server->onAdmin("POST", "messages/staff",
                          FakeReply::json(422, Json{{"errors", Json{{"message", Json::array({"Too long."})}}}}));
        auto* screen = f.open(new SendStaffMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        typeInto(screen->messageField(), "Hello");
        tick(screen->table(), 0);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Too long."});
        QCOMPARE(screen->messageField()->errorText(), std::optional<QString>("Too long."));
        QTRY_VERIFY(screen->sendButton()->isEnabled());
    }

    // Opening lists every contact; "Search" sends the three filter texts trimmed, in order.
    void publicSearch()
    {
        auto* screen = f.open(new SendPublicMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        QCOMPARE(queryOf(f.sent("GET", "messages/public-contacts").at(0)), (QStringList{"mobileNo=", "name=", "groupType="}));
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"Vendors", "Emergency"}));
        QCOMPARE(columnTexts(screen->table(), 4), (QStringList{"Paper", ""}));
        QCOMPARE(actionTips(screen->table(), 0, 5), QStringList{"Remove"});
        typeInto(screen->field("name"), " City ");
        typeInto(screen->field("mobileNo"), " 0321 ");
        typeInto(screen->field("group"), " Vendors ");
        typeInto(screen->field("address"), "Mall");
        tick(screen->table(), 0);
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "messages/public-contacts").size(), 2);
        QCOMPARE(queryOf(f.sent("GET", "messages/public-contacts").at(1)),
                 (QStringList{"mobileNo=0321", "name=City", "groupType=Vendors"}));
        QTRY_VERIFY(screen->list()->tickedRows().isEmpty());
        // Search says what it found; the list read on opening said nothing.
        QTRY_COMPARE(f.snacks, QStringList{foundText(screen->table()->rowCount())});
    }

    // The first list on its way shows the loading sign, a failed one its message with "Try
    // again", never "No contact found."; a later failed search keeps the list, with what failed
    // and "Try again" above it.
    void publicListLoadsThroughTheLoadingSign()
    {
        f.server->enqueueAdmin("GET", "messages/public-contacts",
                               FakeReply::json(500, Json{{"error", "Contacts are down."}}).withDelay(300));
        auto* screen = f.open(new SendPublicMessageScreen);
        // The list's sign: the one shown (the page's saves have signs of their own, never shown).
        const auto shownSign = [screen]() -> LoadSign* {
            for (LoadSign* sign : screen->findChildren<LoadSign*>())
                if (sign->isVisible())
                    return sign;
            return nullptr;
        };
        LoadSign* sign = nullptr;
        QTRY_VERIFY((sign = shownSign()));
        QCOMPARE(sign->state(), LoadSign::State::Loading);
        QVERIFY(!screen->table()->isVisible());
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Contacts are down."));
        QVERIFY(f.snacks.isEmpty());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        QVERIFY(screen->table()->isVisible());
        QVERIFY(!sign->isVisible());

        f.server->enqueueAdmin("GET", "messages/public-contacts", FakeReply::json(500, Json{{"error", "Contacts are down."}}));
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->list()->errorLabel()->text(), QString("Contacts are down."));
        QVERIFY(screen->list()->retryButton()->isVisible());
        QCOMPARE(screen->table()->rowCount(), 2);
        QVERIFY(!sign->isVisible());
    }

    // A new contact goes with "group" and "remark", trimmed; then the form empties and every
    // contact is listed again, whatever filter was typed.
    void publicAdd()
    {
        auto* screen = f.open(new SendPublicMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        typeInto(screen->field("name"), " Gate Keeper ");
        typeInto(screen->field("mobileNo"), "0345");
        typeInto(screen->field("address"), "Block B");
        typeInto(screen->field("group"), "Staff ");
        typeInto(screen->field("remark"), "night shift");
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "messages/public-contacts").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "messages/public-contacts").at(0)),
                 QString(R"({"name":"Gate Keeper","mobileNo":"0345","address":"Block B","group":"Staff","remark":"night shift"})"));
        // The contacts of that name counted before the add, then every contact listed again.
        QTRY_COMPARE(f.sent("GET", "messages/public-contacts").size(), 3);
        QVERIFY(queryOf(f.sent("GET", "messages/public-contacts").at(1)).contains("name=Gate Keeper"));
        QCOMPARE(queryOf(f.sent("GET", "messages/public-contacts").at(2)), (QStringList{"mobileNo=", "name=", "groupType="}));
        QCOMPARE(f.snacks, QStringList{"Contact added."});
        for (const char* key : {"name", "mobileNo", "address", "group", "remark"})
            QCOMPARE(screen->field(key)->text(), QString());
    }

    void publicAddRefused()
    {
        f.server->onAdmin("POST", "messages/public-contacts",
                          FakeReply::json(422, Json{{"errors", Json{{"mobileNo", Json::array({"Mobile No is taken."})},
                                                                    {"group", Json::array({"Choose a group."})}}}}));
        auto* screen = f.open(new SendPublicMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        typeInto(screen->field("name"), "Gate");
        typeInto(screen->field("mobileNo"), "1122");
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Mobile No is taken."});
        QCOMPARE(screen->field("mobileNo")->errorText(), std::optional<QString>("Mobile No is taken."));
        QCOMPARE(screen->field("group")->errorText(), std::optional<QString>("Choose a group."));
        QCOMPARE(screen->field("name")->errorText(), std::nullopt);
        QCOMPARE(screen->field("name")->text(), QString("Gate"));
        QCOMPARE(screen->field("mobileNo")->text(), QString("1122"));
        QTRY_VERIFY(screen->addButton()->isEnabled());
        // Only the count before the add: the list is not read again after a refusal.
        QCOMPARE(f.sent("GET", "messages/public-contacts").size(), 2);
    }

    // A removal asks nothing and lists again with the filter as typed; a refused one does not
    // (one the school no longer has is gone: see the delete wrapper).
    void publicRemove_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("removed") << false;
        QTest::newRow("refused") << true;
    }
    void publicRemove()
    {
        QFETCH(bool, fails);
        if (fails)
            f.server->onAdmin("DELETE", "messages/public-contacts/32",
                              FakeReply::json(409, Json{{"error", "The contact is in use."}}));
        auto* screen = f.open(new SendPublicMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        typeInto(screen->field("group"), "Emergency");
        pressAction(screen->table(), 1, 5, 0);
        QTRY_COMPARE(f.sent("DELETE", "messages/public-contacts/32").size(), 1);
        if (fails) {
            QTRY_COMPARE(f.snacks, QStringList{"error: The contact is in use."});
            f.settle();
            QCOMPARE(f.sent("GET", "messages/public-contacts").size(), 1);
            return;
        }
        QTRY_COMPARE(f.sent("GET", "messages/public-contacts").size(), 2);
        QCOMPARE(queryOf(f.sent("GET", "messages/public-contacts").at(1)), (QStringList{"mobileNo=", "name=", "groupType=Emergency"}));
        QCOMPARE(f.snacks, QStringList{"Contact removed."});
    }

    // The message check before the tick check; the send names the ticked contact ids; Search
    // stays usable while the send runs, Add and the send button do not.
    void publicSend()
    {
        f.server->onAdmin("POST", "messages/public", FakeReply::json(200, Json{{"message", "2 queued."}}).withDelay(200));
        auto* screen = f.open(new SendPublicMessageScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->messageField()->errorText(), std::optional<QString>("Please type message before continue"));
        QTRY_COMPARE(f.snacks, QStringList{"error: Please type message before continue"});
        f.snacks.clear();
        typeInto(screen->messageField(), "Road closed ");
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select at least one contact before continue"});
        tickAll(screen->table());
        tick(screen->table(), 0, false);
        tick(screen->table(), 0);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->sendButton()->isEnabled());
        QVERIFY(!screen->addButton()->isEnabled());
        QVERIFY(screen->searchButton()->isEnabled());
        QTRY_COMPARE(f.sent("POST", "messages/public").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "messages/public").at(0)), QString(R"({"contactIds":[32,31],"message":"Road closed "})"));
        QTRY_COMPARE(f.snacks.last(), QString("2 queued."));
        QVERIFY(screen->sendButton()->isEnabled());
    }

    // Against the demo school: a contact added is listed with its group, and staff of the
    // first campus come with the keys the table reads.
    void theDemoSchool()
    {
        f.stop();
        f.startDemo();
        auto* contacts = f.open(new SendPublicMessageScreen);
        QTRY_VERIFY(contacts->table()->rowCount() > 0);
        const int before = contacts->table()->rowCount();
        typeInto(contacts->field("name"), "Gate Keeper");
        typeInto(contacts->field("mobileNo"), "0345-1112223");
        typeInto(contacts->field("group"), "Guards");
        QTest::mouseClick(contacts->addButton(), Qt::LeftButton);
        QTRY_COMPARE(contacts->table()->rowCount(), before + 1);
        QVERIFY(columnTexts(contacts->table(), 0).contains("Gate Keeper"));
        QVERIFY(columnTexts(contacts->table(), 3).contains("Guards"));

        auto* staff = f.open(new SendStaffMessageScreen);
        QTRY_VERIFY(staff->table()->rowCount() > 0);
        QVERIFY(!cellText(staff->table(), 0, 0).isEmpty());
        QVERIFY(!cellText(staff->table(), 0, 2).isEmpty());
        typeInto(staff->messageField(), "Meeting");
        tick(staff->table(), 0);
        QTest::mouseClick(staff->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.snacks.isEmpty() && f.snacks.last().endsWith("queued for sending."));
    }
};

QTEST_MAIN(ContactMessageScreensTest)
#include "tst_contact_message_screens.moc"
