// Message subscriptions: the query of a search, which values show as on, the rows a save sends
// (changed ones, in the order of their first change, with all four kinds), "Nothing to save."
// and what a search or a failed save does to the changes.
#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "shared/admin_ui/page_parts.h"

#include <QCheckBox>
#include <QTableView>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Only R-2's attendance and R-1's and R-2's result are the JSON value true.
Json subscriptionRows()
{
    return Json{{"items", Json::array({
                              Json{{"studentId", 5}, {"registrationNo", "R-1"}, {"studentName", "Ali"}, {"fName", "Aslam"},
                                   {"attendance", false}, {"result", true}, {"receiveFee", 1}, {"issuedFee", "true"}},
                              Json{{"studentId", "6"}, {"registrationNo", "R-2"}, {"studentName", "Hina"}, {"fName", nullptr},
                                   {"attendance", true}, {"result", true}, {"receiveFee", nullptr}},
                              Json{{"studentId", 7.8}, {"registrationNo", "R-3"}, {"studentName", "Omar"},
                                   {"attendance", true}, {"result", false}, {"receiveFee", false}, {"issuedFee", false}},
                          })}};
}

Json subscriptionItem(qint64 id, bool attendance, bool result, bool receiveFee, bool issuedFee)
{
    return Json{{"studentId", id}, {"attendance", attendance}, {"result", result}, {"receiveFee", receiveFee}, {"issuedFee", issuedFee}};
}

}  // namespace

class MessageSubscriptionScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    MessageSubscriptionScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new MessageSubscriptionScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    }
    void search()
    {
        const auto before = f.sent("GET", "messages/subscriptions").size();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "messages/subscriptions").size(), before + 1);
        QTRY_VERIFY(screen->list()->rows().has_value());
    }
    void save() { QTest::mouseClick(screen->saveButton(), Qt::LeftButton); }
    // The tick of a kind in a row, as the table shows it.
    QModelIndex tickAt(int row, const QString& kind)
    {
        QAbstractItemModel* model = screen->table()->table()->tableView()->model();
        return model->index(row, MessageSubscriptionScreen::kindColumn(kind));
    }
    QList<bool> boxes(const QString& kind)
    {
        QList<bool> ticks;
        for (int row = 0; row < screen->table()->rowCount(); ++row)
            ticks << (tickAt(row, kind).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
        return ticks;
    }
    // Ticks or unticks a row's box from the keyboard: Space on the cell in the table, or on
    // the card's box on a phone.
    void pressTick(int row, const QString& kind)
    {
        AdaptiveDataTable* table = screen->table()->table();
        if (table->isPhoneLayout()) {
            toggle(qobject_cast<QAbstractButton*>(
                table->cardView()->cellWidget(row, MessageSubscriptionScreen::kindColumn(kind))));
            return;
        }
        QTableView* view = table->tableView();
        view->setFocus();
        view->setCurrentIndex(tickAt(row, kind));
        QTest::keyClick(view, Qt::Key_Space);
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "messages/subscriptions", FakeReply::json(200, subscriptionRows()));
        f.server->onAdmin("PUT", "messages/subscriptions", FakeReply::json(200, Json{{"message", "Saved 2 students."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theQueryOfASearch_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("sectionId");
        QTest::newRow("class and section") << "Class 4" << "A" << "4" << "1";
        QTest::newRow("all sections") << "Class 4" << "All Sections" << "4" << "0";
        QTest::newRow("campus only") << "" << "" << "0" << "0";
    }
    void theQueryOfASearch()
    {
        QFETCH(QString, className);
        QFETCH(QString, section);
        QFETCH(QString, classId);
        QFETCH(QString, sectionId);
        open();
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("Choose the criteria and press Search."));
        QVERIFY(!screen->saveButton()->isVisible());
        QVERIFY(!screen->selectAllLine()->isVisible());
        if (!className.isEmpty())
            choose(screen->picker()->classDrop(), className);
        if (!section.isEmpty())
            choose(screen->picker()->sectionDrop(), section);
        search();
        const RecordedRequest request = f.sent("GET", "messages/subscriptions").at(0);
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("classId"), std::optional<QString>(classId));
        QCOMPARE(request.queryValue("sectionId"), std::optional<QString>(sectionId));
        QTRY_COMPARE(f.snacks, QStringList{"3 students."});
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"R-1", "R-2", "R-3"}));
        QCOMPARE(columnTexts(screen->table(), 2), (QStringList{"Aslam", "", ""}));
        QVERIFY(screen->saveButton()->isVisible());
        QVERIFY(screen->selectAllLine()->isVisible());
    }

    void anEmptyAnswerSaysSo()
    {
        f.server->onAdmin("GET", "messages/subscriptions", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        search();
        QTRY_COMPARE(f.snacks, QStringList{"No data found to display"});
        QVERIFY(screen->table()->showsEmptyText());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No data found to display"));
        QVERIFY(!screen->saveButton()->isVisible());
        QVERIFY(!screen->selectAllLine()->isVisible());
    }

    void aUserWithoutCampusesIsAskedForOne()
    {
        f.stop();
        f.start({});
        screen = f.open(new MessageSubscriptionScreen);
        QTRY_VERIFY(screen->picker());
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select a campus."});
        QVERIFY(f.sent("GET", "messages/subscriptions").isEmpty());
    }

    // 1 and "true" are not on; a "Select All:" box is ticked only while every row has its kind.
    void onlyTrueIsOn()
    {
        open();
        search();
        QCOMPARE(boxes("attendance"), (QList<bool>{false, true, true}));
        QCOMPARE(boxes("result"), (QList<bool>{true, true, false}));
        QCOMPARE(boxes("receiveFee"), (QList<bool>{false, false, false}));
        QCOMPARE(boxes("issuedFee"), (QList<bool>{false, false, false}));
        QCOMPARE(tickAt(0, "receiveFee").data(Qt::AccessibleTextRole).toString(), QString("ReceiveFee R-1"));
        QVERIFY(!screen->selectAllBox("attendance")->isChecked());
        QCOMPARE(screen->selectAllBox("attendance")->text(), QString("Attendence"));
        QCOMPARE(screen->table()->headers().mid(3), (QStringList{"Attendance", "Result", "ReceiveFee", "IssuedFee"}));

        pressTick(0, "attendance");
        QVERIFY(screen->selectAllBox("attendance")->isChecked());
        pressTick(2, "attendance");
        QVERIFY(!screen->selectAllBox("attendance")->isChecked());
    }

    // Rows go in the order of their first change, each with its four kinds by its own values.
    void aSaveSendsTheChangedRowsInOrder()
    {
        open();
        search();
        f.snacks.clear();
        save();
        QTRY_COMPARE(f.snacks, QStringList{"error: Nothing to save."});

        pressTick(2, "result");      // R-3 first
        pressTick(0, "attendance");  // then R-1
        pressTick(2, "issuedFee");   // R-3 again keeps its place
        QCOMPARE(screen->changedRows(), (QList<int>{2, 0}));
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(0).json(),
                 (Json{{"items", Json::array({subscriptionItem(7, true, true, false, true),
                                              subscriptionItem(5, true, true, false, false)})}}));
        QTRY_COMPARE(f.snacks.last(), QString("Saved 2 students."));
        // What was saved is not sent again; the boxes keep their ticks.
        save();
        QTRY_COMPARE(f.snacks.last(), QString("error: Nothing to save."));
        QCOMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
        QCOMPARE(boxes("issuedFee"), (QList<bool>{false, false, true}));
    }

    // A save whose answer was lost is held until "Reload and check" has read the rows shown
    // again: rows the school holds as sent are saved, the others keep their ticks to save.
    // Nothing is sent twice.
    void aLostSaveIsCheckedOnTheRowsShown_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QList<int>>("stillChanged");
        QTest::newRow("saved") << true << "Data saved successfully." << QList<int>{};
        QTest::newRow("not saved") << false << "error: The changes were not saved." << QList<int>{0};
    }
    void aLostSaveIsCheckedOnTheRowsShown()
    {
        QFETCH(bool, booked);
        QFETCH(QString, told);
        QFETCH(QList<int>, stillChanged);
        f.server->onAdmin("PUT", "messages/subscriptions", FakeReply::drop());
        open();
        search();
        pressTick(0, "attendance");
        save();
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = screen->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QVERIFY(!screen->saveButton()->isEnabled());
        save();

        Json after = subscriptionRows();
        if (booked)
            after["items"][0]["attendance"] = true;
        f.server->onAdmin("GET", "messages/subscriptions", FakeReply::json(200, after));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(f.snacks.last(), told);
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QCOMPARE(screen->changedRows(), stillChanged);
        QCOMPARE(boxes("attendance").first(), true);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
    }

    // A "Select All:" box sets the kind in every row and marks every row, in table order.
    void selectAllMarksEveryRow()
    {
        f.server->onAdmin("PUT", "messages/subscriptions", FakeReply::json(200, Json::object()));
        open();
        search();
        pressTick(1, "result");
        toggle(screen->selectAllBox("receiveFee"));
        QCOMPARE(boxes("receiveFee"), (QList<bool>{true, true, true}));
        QVERIFY(screen->selectAllBox("receiveFee")->isChecked());
        QCOMPARE(screen->changedRows(), (QList<int>{1, 0, 2}));
        toggle(screen->selectAllBox("receiveFee"));
        QCOMPARE(boxes("receiveFee"), (QList<bool>{false, false, false}));
        save();
        QTRY_COMPARE(f.snacks.last(), QString("Data saved successfully."));
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(0).json(),
                 (Json{{"items", Json::array({subscriptionItem(6, true, false, false, false),
                                              subscriptionItem(5, false, true, false, false),
                                              subscriptionItem(7, true, false, false, false)})}}));
    }

    // A search would drop unsaved changes: asked first ("Cancel" keeps them, nothing is read);
    // a failed save keeps them for the next save.
    void whatASearchAndAFailedSaveDo()
    {
        open();
        search();
        pressTick(0, "result");
        const auto reads = f.sent("GET", "messages/subscriptions").size();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        answerDiscardChanges(f.window.get(), false);
        QCOMPARE(boxes("result"), (QList<bool>{false, true, false}));
        QCOMPARE(screen->changedRows(), QList<int>{0});
        f.settle();
        QCOMPARE(f.sent("GET", "messages/subscriptions").size(), reads);
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        answerDiscardChanges(f.window.get(), true);
        QTRY_COMPARE(f.sent("GET", "messages/subscriptions").size(), reads + 1);
        QTRY_COMPARE(boxes("result"), (QList<bool>{true, true, false}));
        f.snacks.clear();
        save();
        QTRY_COMPARE(f.snacks, QStringList{"error: Nothing to save."});

        pressTick(1, "issuedFee");
        f.server->enqueueAdmin("PUT", "messages/subscriptions", FakeReply::json(400, Json{{"error", "Try later."}}));
        save();
        QTRY_COMPARE(f.snacks.last(), QString("error: Try later."));
        QVERIFY(boxes("issuedFee").at(1));
        QVERIFY(screen->saveButton()->isEnabled());
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 2);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(1).json(),
                 (Json{{"items", Json::array({subscriptionItem(6, true, true, false, true)})}}));
    }

    // Another user turned a student's result messages off after this user's list was read;
    // this user ticks the same student's attendance. The rows are read again before the save:
    // the item carries this user's attendance and the other user's result, and the row then
    // shows both.
    void anotherUsersKindStaysInTheSave()
    {
        open();
        search();
        Json now = subscriptionRows();
        now["items"][0]["result"] = false;
        f.server->onAdmin("GET", "messages/subscriptions", FakeReply::json(200, now));
        pressTick(0, "attendance");
        const auto reads = f.sent("GET", "messages/subscriptions").size();
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
        // Counted before the save, and read again to merge.
        QCOMPARE(f.sent("GET", "messages/subscriptions").size(), reads + 2);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(0).json(),
                 (Json{{"items", Json::array({subscriptionItem(5, true, false, false, false)})}}));
        QTRY_VERIFY(screen->changedRows().isEmpty());
        QCOMPARE(boxes("result"), (QList<bool>{false, true, false}));
        QCOMPARE(boxes("attendance"), (QList<bool>{true, true, true}));
        // Turned back by this user, the result goes as this user left it.
        now["items"][0]["attendance"] = true;
        f.server->onAdmin("GET", "messages/subscriptions", FakeReply::json(200, now));
        pressTick(0, "result");
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 2);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(1).json(),
                 (Json{{"items", Json::array({subscriptionItem(5, true, true, false, false)})}}));
    }

    // The save button is off while a save runs; a box changed meanwhile differs from what was
    // sent and stays to be saved.
    void aChangeDuringASaveStaysToSave()
    {
        f.server->onAdmin("PUT", "messages/subscriptions", FakeReply::json(200, Json::object()).withDelay(300));
        open();
        search();
        pressTick(0, "attendance");
        pressTick(1, "attendance");
        save();
        QTRY_VERIFY(!screen->saveButton()->isEnabled());
        save();
        pressTick(1, "result");
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QCOMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
        QCOMPARE(screen->changedRows(), QList<int>{1});
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 2);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(1).json(),
                 (Json{{"items", Json::array({subscriptionItem(6, false, false, false, false)})}}));
    }

    // On a phone-wide window the rows are cards whose boxes work the same.
    void aPhoneWideWindowSavesToo()
    {
        screen = f.open(new MessageSubscriptionScreen, 480);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        search();
        QTRY_VERIFY(screen->table()->table()->isPhoneLayout());
        QTRY_VERIFY(screen->table()->table()->cardView()->cellWidget(1, MessageSubscriptionScreen::kindColumn("issuedFee")));
        pressTick(1, "issuedFee");
        save();
        QTRY_COMPARE(f.sent("PUT", "messages/subscriptions").size(), 1);
        QCOMPARE(f.sent("PUT", "messages/subscriptions").at(0).json(),
                 (Json{{"items", Json::array({subscriptionItem(6, true, true, false, true)})}}));
    }

    // The demo school keeps what was saved: a new search shows it.
    void againstTheDemoSchool()
    {
        f.stop();
        f.startDemo();
        open();
        search();
        QTRY_VERIFY(screen->table()->rowCount() > 0);
        QVERIFY(!cellText(screen->table(), 0, 2).isEmpty());
        QVERIFY(!screen->selectAllBox("issuedFee")->isChecked());
        toggle(screen->selectAllBox("issuedFee"));
        save();
        QTRY_VERIFY(!f.snacks.isEmpty() && f.snacks.last().startsWith("Subscriptions saved for"));
        search();
        QTRY_VERIFY(screen->selectAllBox("issuedFee")->isChecked());
        QVERIFY(screen->changedRows().isEmpty());
    }
};

QTEST_MAIN(MessageSubscriptionScreenTest)
#include "tst_message_subscription_screen.moc"
