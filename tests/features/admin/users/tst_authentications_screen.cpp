// The privileges page against the fake server: the first role on opening, sections by
// controller, only changed flags saved in row order (read again first: another user's flag
// stays theirs), and a slow reply for a role no longer chosen dropped.
#include "../fees/fee_setup_fixture.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include "features/admin/users/authentications_screen.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/next_answer.h"
#include "support/next_load.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>

#include <optional>

using namespace zorvane;
using namespace zorvane::fees_test;

class AuthenticationsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    AuthenticationsScreen* screen = nullptr;

    static Json row(const Json& id, const char* controller, const char* text, const Json& allow)
    {
        Json r{{"id", id}, {"displayText", text}, {"allow", allow}};
        if (controller)
            r["controller"] = controller;
        return r;
    }
    static Json privilegesOfA()
    {
        return Json{{"items", Json::array({row(1, "Students", "View students", true), row("3", "Fees", "Collect fees", false),
                                           row(2, "Students", "Edit students", "true"), row(4, "Fees", "Waive fines", 1),
                                           row(9, nullptr, "Loose", false)})}};
    }
    static Json privilegesOfB() { return Json{{"items", Json::array({row(20, "Reports", "Run reports", true)})}}; }

    void open()
    {
        f.server->onAdmin("GET", "privileges/roles",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "a"}, {"name", "Admin"}},
                                                                           Json{{"id", "b"}, {"name", "Clerk"}}})}}));
        f.server->onAdmin("GET", "privileges", [](const RecordedRequest& request) {
            return FakeReply::json(200, request.queryValue("roleId") == QString("a") ? privilegesOfA() : privilegesOfB());
        });
        screen = f.open(new AuthenticationsScreen);
        QTRY_VERIFY(screen->hasRows());
    }
    // A privilege's tick in the table that shows it, read and pressed as a keyboard user does.
    struct Tick {
        QTableView* view;
        QModelIndex index;
        bool isChecked() const { return index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; }
        void click() const
        {
            view->setFocus();
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Space);
        }
    };
    // The tick of that name shown now.
    std::optional<Tick> shownBox(const QString& text)
    {
        for (GridTable* table : screen->findChildren<GridTable*>()) {
            if (!table->isVisible())
                continue;
            QTableView* view = table->table()->tableView();
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 1);
                if (index.data(Qt::AccessibleTextRole).toString() == text && view->isVisible())
                    return Tick{view, index};
            }
        }
        return std::nullopt;
    }
    // The tick of that name as the user sees it, once shown (rows are laid out after they come).
    std::optional<Tick> box(const QString& text)
    {
        std::optional<Tick> found;
        (void)QTest::qWaitFor([&] { return (found = shownBox(text)).has_value(); });
        return found;
    }
    // The controllers' heading lines shown: the lines without a tick.
    QStringList headings()
    {
        QStringList texts;
        for (GridTable* table : screen->findChildren<GridTable*>()) {
            if (!table->isVisible())
                continue;
            const QAbstractItemModel* model = table->table()->tableView()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (!model->index(row, 1).data(Qt::CheckStateRole).isValid())
                    texts << model->index(row, 0).data(Qt::AccessibleTextRole).toString();
        }
        return texts;
    }
    QPushButton* saveButton() { return screen->findChild<QPushButton*>("privilegesSave"); }
    void chooseRole(const QString& name)
    {
        auto* drop = screen->findChild<AppDropdown*>("role");
        const int index = drop->comboBox()->findText(name);
        QVERIFY(index >= 0);
        drop->comboBox()->setCurrentIndex(index);
        Q_EMIT drop->comboBox()->activated(index);
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void firstRoleShowsItsSectionsOnOpening()
    {
        open();
        QCOMPARE(screen->roleId(), std::optional<QString>("a"));
        const auto asked = f.sent("GET", "privileges");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).rawQuery, QByteArray("roleId=a&search"));
        QTRY_COMPARE(headings(), QStringList({"Parent: Students", "Parent: Fees", "Parent: "}));
        QTRY_VERIFY(box("View students"));
        QVERIFY(box("View students")->isChecked());
        QVERIFY(!box("Edit students")->isChecked());  // the text "true" is no flag
        QVERIFY(!box("Waive fines")->isChecked());    // nor is 1
        QVERIFY(!saveButton()->isEnabled());
        // Each controller's heading line over its rows in reply order.
        const auto tables = screen->findChildren<GridTable*>();
        QCOMPARE(tables.size(), 1);
        QCOMPARE(columnTexts(tables.at(0), 0),
                 QStringList({"Parent: Students", "View students", "Edit students", "Parent: Fees", "Collect fees",
                              "Waive fines", "Parent: ", "Loose"}));
        QCOMPARE(tables.at(0)->headers(), QStringList({"Description", "Allow"}));
    }

    void onlyChangedFlagsGoInRowOrder()
    {
        f.server->onAdmin("PUT", "privileges/a", FakeReply::json(200, Json::object()));
        open();
        QTRY_VERIFY(box("Loose"));
        box("Loose")->click();
        QVERIFY(saveButton()->isEnabled());
        box("Loose")->click();
        QVERIFY(!saveButton()->isEnabled());  // ticked and cleared again: nothing changed
        box("Waive fines")->click();
        box("View students")->click();
        box("Edit students")->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "privileges/a").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "privileges/a").at(0)),
                 QString(R"({"changes":[{"id":1,"allow":false},{"id":2,"allow":true},{"id":4,"allow":true}]})"));
        QTRY_COMPARE(f.snacks, QStringList{"Prvilidges saved successfully."});
        // Read again before the save and after it: the server's flags again, nothing to save.
        QTRY_COMPARE(f.sent("GET", "privileges").size(), 3);
        // Unticked here, ticked on the server: the reload's answer is on screen.
        QTRY_VERIFY(shownBox("View students") && shownBox("View students")->isChecked());
        QVERIFY(!saveButton()->isEnabled());
    }

    void changedTextIdGoesAsAnInteger()
    {
        f.server->onAdmin("PUT", "privileges/a", FakeReply::json(200, Json::object()));
        open();
        QTRY_VERIFY(box("Collect fees"));
        box("Collect fees")->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "privileges/a").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "privileges/a").at(0)), QString(R"({"changes":[{"id":3,"allow":true}]})"));
    }

    void failedSaveKeepsTheChanges()
    {
        f.server->onAdmin("PUT", "privileges/a", FakeReply::json(500, Json{{"error", "Down."}}));
        open();
        QTRY_VERIFY(box("Collect fees"));
        box("Collect fees")->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.snacks.isEmpty());
        QVERIFY(f.snacks.last().startsWith("error: "));
        QTRY_VERIFY(saveButton()->isEnabled());
        QVERIFY(box("Collect fees")->isChecked());
        // Read again before the save only.
        QCOMPARE(f.sent("GET", "privileges").size(), 2);
    }

    // Another role would drop the flags set for this one: asked first. "Cancel" keeps the role
    // and the flags; "Discard" reads the other role's.
    void anotherRoleAsksBeforeDroppingUnsavedChanges()
    {
        open();
        QTRY_VERIFY(box("Collect fees"));
        box("Collect fees")->click();
        auto* role = screen->findChild<AppDropdown*>("role");
        const QString before = role->comboBox()->currentText();
        const auto reads = f.sent("GET", "privileges").size();
        chooseRole("Clerk");
        answerDiscardChanges(f.window.get(), false);
        QCOMPARE(role->comboBox()->currentText(), before);
        QVERIFY(box("Collect fees")->isChecked());
        QVERIFY(!screen->changes().isEmpty());
        QVERIFY(saveButton()->isEnabled());
        QCOMPARE(f.sent("GET", "privileges").size(), reads);

        f.server->onAdmin("GET", "privileges", FakeReply::json(200, privilegesOfB()).withDelay(200));
        chooseRole("Clerk");
        answerDiscardChanges(f.window.get(), true);
        QCOMPARE(role->comboBox()->currentText(), QString("Clerk"));
        QVERIFY(!screen->hasRows());
        QVERIFY(!saveButton()->isEnabled());
        QVERIFY(screen->changes().isEmpty());
        QTRY_VERIFY(screen->hasRows());
        QTRY_VERIFY(box("Run reports"));
        QVERIFY(!shownBox("Collect fees"));
        QVERIFY(!saveButton()->isEnabled());
    }

    // What the user ticks while a save runs is not that save's: the reload after it keeps the
    // tick, still unsaved. The save goes to the role on screen: no other role is chosen meanwhile.
    void ticksMadeWhileASaveRunsStay()
    {
        f.server->onAdmin("PUT", "privileges/a", FakeReply::json(200, Json::object()).withDelay(300));
        open();
        QTRY_VERIFY(box("Loose"));
        box("Loose")->click();
        testing::NextAnswer reads(*f.server, "GET", "/api/admin/privileges");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "privileges/a").size(), 1);
        QVERIFY(!screen->findChild<AppDropdown*>("role")->isEnabled());
        chooseRole("Clerk");
        QCOMPARE(screen->roleId(), std::optional<QString>("a"));
        box("Collect fees")->click();
        QTRY_COMPARE(f.snacks, QStringList{"Prvilidges saved successfully."});
        // The read before the save and the reload after it, both answered and taken in.
        QTRY_VERIFY(reads.count() == 2 && testing::nothingUnderWay(*f.server));
        // The tick as the rows laid out after the reload hold it.
        QTRY_COMPARE(screen->changes(), (IdFlags{{3, true}}));
        QTRY_VERIFY(saveButton()->isEnabled());
        // The rows as the reload shows them.
        QTRY_VERIFY(box("Collect fees") && box("Collect fees")->isChecked());
        QTRY_VERIFY(box("Loose") && !box("Loose")->isChecked());  // what the server now has
        QVERIFY(UnsavedEdits::in(screen));
        QVERIFY(screen->findChild<AppDropdown*>("role")->isEnabled());
        for (const RecordedRequest& r : f.sent("GET", "privileges"))
            QCOMPARE(r.queryValue("roleId"), QString("a"));
    }

    // Another user allows "Collect fees" while this user clears "View students": the save reads
    // the role's flags again and sends only this user's change.
    void anotherUsersFlagStaysTheirs()
    {
        f.server->onAdmin("PUT", "privileges/a", FakeReply::json(200, Json::object()));
        open();
        QTRY_VERIFY(box("View students"));
        Json changed = privilegesOfA();
        changed["items"][1]["allow"] = true;
        f.server->onAdmin("GET", "privileges", FakeReply::json(200, changed));
        box("View students")->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "privileges/a").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "privileges/a").at(0)), QString(R"({"changes":[{"id":1,"allow":false}]})"));
        QTRY_VERIFY(box("Collect fees") && box("Collect fees")->isChecked());
    }

    // A slow answer (or failure) for the role chosen before must not show, nor be saved, under
    // the role chosen now.
    void aLateReplyForAnEarlierRoleIsDropped_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("late rows") << false;
        QTest::newRow("late failure") << true;
    }
    void aLateReplyForAnEarlierRoleIsDropped()
    {
        QFETCH(bool, fails);
        open();
        chooseRole("Clerk");
        QTRY_VERIFY(box("Run reports"));
        const bool failing = fails;
        f.server->onAdmin("GET", "privileges", [failing](const RecordedRequest& request) {
            if (request.queryValue("roleId") == QString("a"))
                return (failing ? FakeReply::json(500, Json{{"error", "Down."}}) : FakeReply::json(200, privilegesOfA()))
                    .withDelay(300);
            return FakeReply::json(200, privilegesOfB());
        });
        chooseRole("Admin");
        chooseRole("Clerk");
        QTRY_VERIFY(box("Run reports"));
        f.settle(400);
        QVERIFY(box("Run reports"));
        QVERIFY(!shownBox("View students"));
        QVERIFY(!screen->loadError());
        QCOMPARE(screen->roleId(), std::optional<QString>("b"));
        box("Run reports")->click();
        QCOMPARE(screen->changes(), (IdFlags{{20, false}}));
    }

    // Without roles there are no privileges to ask for: the busy line ends and says so.
    void noRolesIsSaidAndRequestsNothing()
    {
        f.server->onAdmin("GET", "privileges/roles", FakeReply::json(200, Json{{"items", Json::array()}}));
        screen = f.open(new AuthenticationsScreen);
        auto* noRoles = screen->findChild<QLabel*>("noRoles");
        QVERIFY(noRoles);
        QTRY_VERIFY(noRoles->isVisible());
        QCOMPARE(noRoles->text(), QString("No role found."));
        QCOMPARE(f.sent("GET", "privileges/roles").size(), 1);
        f.settle();
        QVERIFY(f.sent("GET", "privileges").isEmpty());
        auto* sign = screen->findChild<LoadSign*>();
        QCOMPARE(sign->state(), LoadSign::State::Done);
        QVERIFY(!sign->isVisible());
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisible());
        QVERIFY(!screen->loadError());
        QVERIFY(!saveButton()->isEnabled());
    }

    // The roles or the first role's privileges fail: the busy line ends, the failure stands in
    // the privileges' place, and "Try again" asks again for what failed and shows the rows.
    void aFailedLoadEndsTheBusyLineWithTryAgain_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::newRow("roles") << QByteArray("privileges/roles");
        QTest::newRow("privileges") << QByteArray("privileges");
    }
    void aFailedLoadEndsTheBusyLineWithTryAgain()
    {
        QFETCH(QByteArray, failing);
        f.server->onAdmin("GET", "privileges/roles",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "a"}, {"name", "Admin"}}})}}));
        f.server->onAdmin("GET", "privileges", FakeReply::json(200, privilegesOfB()));
        f.server->enqueueAdmin("GET", failing, FakeReply::json(500, Json{{"error", "Down."}}));
        screen = f.open(new AuthenticationsScreen);
        QTRY_VERIFY(screen->loadError());
        auto* sign = screen->findChild<LoadSign*>();
        QCOMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Down."));
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisible());
        QVERIFY(!screen->findChild<QLabel*>("noRoles")->isVisible());
        QVERIFY(!screen->hasRows());
        QCOMPARE(f.sent("GET", failing).size(), 1);

        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->hasRows());
        QCOMPARE(f.sent("GET", failing).size(), 2);
        QCOMPARE(f.sent("GET", "privileges/roles").size(), failing == "privileges/roles" ? 2 : 1);
        QVERIFY(!screen->loadError());
        QVERIFY(!sign->isVisible());
        QTRY_VERIFY(box("Run reports"));
        QVERIFY(f.snacks.isEmpty());
    }

    void theDemoSchoolKeepsTheFlags()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new AuthenticationsScreen);
        QTRY_VERIFY(screen->hasRows());
        QTRY_VERIFY(headings().size() >= 2);
        QCOMPARE(headings().mid(0, 2), QStringList({"Parent: Students", "Parent: Fees"}));
        chooseRole("Teacher");
        QTRY_VERIFY(screen->hasRows() && box("Collect fees"));
        QVERIFY(!box("Collect fees")->isChecked());
        box("Collect fees")->click();
        testing::NextLoad reload(screen);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Prvilidges saved successfully."});
        // Ticked here before the save: the flags as the school holds them after it.
        QTRY_VERIFY(reload.ended());
        QVERIFY(box("Collect fees") && box("Collect fees")->isChecked());
        QVERIFY(!saveButton()->isEnabled());
    }
};

QTEST_MAIN(AuthenticationsScreenTest)
#include "tst_authentications_screen.moc"
