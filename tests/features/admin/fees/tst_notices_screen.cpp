// Notices as the office meets them: sending to everybody or to one class-section, the local
// and server checks, the list with its dates, editing and deleting, and the demo school's
// one store behind list, edit and delete.
#include "core/endpoints/finance_api.h"
#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "fake_server/demo/demo_school.h"
#include "support/page_fixture.h"
#include "features/admin/fees/notices_screen.h"
#include "shared/admin_ui/class_picker.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <ctime>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;


namespace {

// The full path as the server records it, used to look requests up. Handlers are registered with
// onAdmin() under the short form "notices".
const QByteArray kNoticesPath = "/api/admin/notices";

// The one class-section on offer, shown as "Class 5 - Blue". Its own id 7 differs from the class
// id 10 and the section id 100, so a body carrying the wrong one of the three is noticed.
const Json kBlue = {{"id", 7}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 100},
                    {"sectionName", "Blue"}, {"campusId", 1}};

// The notices of the fake school, newest first.
struct NoticeStore {
    // Tests may change this while a screen is open. The GET handler reads it on every request, so
    // a change plays the part of another user and is seen at the next load.
    QList<Json> notices;
    // When empty, the POST answer is an object without "message", which makes the screen fall back
    // on its own text.
    std::string sendMessage = "Notice sent to 40 families.";

    // The GET and POST handlers keep a pointer to this store, so it has to stay alive and in place
    // while the server runs. GET and POST work on the list, whereas PUT and DELETE give fixed
    // answers and leave it as it is: after an edit or a delete the screen reloads the same
    // notices.
    void install(FakeServer& server)
    {
        server.onAdmin("GET", "notices", [this](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            const int size = r.queryValue("pageSize").value_or("20").toInt();
            Json items = Json::array();
            // Cuts one page out of the list, with pages counted from 1. With 30 notices and a size
            // of 20, page 2 covers the indexes 20 to 29; a page past the end comes back empty.
            for (int i = (page - 1) * size; i < std::min<int>(page * size, int(notices.size())); ++i)
                items.push_back(notices[i]);
            // The total counts the whole store and not the page, since the pager's "1 - 20 of 30"
            // depends on it.
            return FakeReply::json(200, Json{{"items", items}, {"total", notices.size()}});
        });
        server.onAdmin("POST", "notices", [this](const RecordedRequest& r) {
            Json notice = r.json();
            // The id is taken before the notice is added: with the two notices from init() the
            // first one sent gets 102, clear of their ids 5 and 4.
            notice["id"] = 100 + notices.size();
            notices.prepend(notice);
            return FakeReply::json(200, sendMessage.empty() ? Json::object() : Json{{"message", sendMessage}});
        });
        server.onPrefix("PUT", "/api/admin/notices/", FakeReply::json(200, Json{{"message", "Notice saved."}}));
        server.onPrefix("DELETE", "/api/admin/notices/", FakeReply::empty(204));
    }
};

// The body is derived from the title, so "Sports week" has the body "Sports week body", which the
// edit tests expect to be sent back. A null date stands for a notice without one.
Json notice(int id, const char* title, Json sentOn)
{
    return Json{{"id", id}, {"title", title}, {"body", std::string(title) + " body"}, {"audience", "all"},
                {"sentBy", "Sara Ahmed"}, {"sentOn", std::move(sentOn)}};
}

}  // namespace

// The screen's tests share one store, filled anew by init() and served through handlers that read
// it live. A test changes the store or replaces a handler, opens the screen, works its inputs and
// then compares recorded requests, snacks and the rows on show. The demo school test at the end
// uses no screen and calls the API classes directly.
class NoticesScreenTest : public QObject {
    Q_OBJECT

    PageFixture f;
    // Declared as a member because the server's handlers point to it for the length of a test.
    NoticeStore store;
    NoticesScreen* screen = nullptr;

    // Waits for the first page of rows. The class lookup may still be on its way, which is why
    // chooseClass() has a wait of its own.
    void open()
    {
        screen = f.open(new NoticesScreen);
        QTRY_VERIFY(list() && list()->rows());
    }

    AppTextField* title() const { return screen->findChild<AppTextField*>("title"); }
    AppTextField* message() const { return screen->findChild<AppTextField*>("message"); }
    QPushButton* sendButton() const { return screen->findChild<QPushButton*>("send"); }
    PickDropdown* sendTo() const { return screen->findChild<PickDropdown*>("sendTo"); }
    ClassSectionPicker* classPicker() const { return screen->findChild<ClassSectionPicker*>("classPicker"); }
    FieldErrorText* classError() const { return screen->findChild<FieldErrorText*>("classError"); }
    RecordList* list() const { return screen->list(); }
    // The notices on screen, newest first.
    QList<NoticeItem> shown() const
    {
        QList<NoticeItem> notices;
        for (const Json& row : list()->rows().value_or(JsonRows{}))
            notices << NoticeItem::fromJson(row);
        return notices;
    }
    tables::CellTableView* view() const { return list()->table()->table()->tableView(); }
    QList<RecordedRequest> sent() const { return f.server->requestsTo("POST", kNoticesPath); }
    QList<RecordedRequest> listLoads() const { return f.server->requestsTo("GET", kNoticesPath); }

    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the signal
    // is sent by hand to make the screen react. Index 0 is everybody and index 1 one class.
    void chooseAudience(int index)
    {
        FieldComboBox* combo = sendTo()->comboBox();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // The entries come from the class lookup, so it has to be loaded before the text is searched
    // for. The index check stops on an unknown entry, for which findText() gives -1.
    void chooseClass(const QString& entry)
    {
        QTRY_VERIFY(classPicker() && classPicker()->lookups());
        FieldComboBox* combo = classPicker()->dropdown()->comboBox();
        const int index = combo->findText(entry);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // Replaces both texts. The message is a multi-line editor, so it is selected and emptied with
    // Backspace first; without that an empty messageText would leave the old message standing.
    void write(const QString& titleText, const QString& messageText)
    {
        type(title(), titleText);
        QPlainTextEdit* edit = message()->textEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!messageText.isEmpty())
            QTest::keyClicks(edit, messageText);
    }

    // The actions are painted by the table view and are no widgets, so the click goes to the
    // viewport at the middle of the action's rectangle. Column 4 holds the actions, with 0 for
    // Edit and 1 for Delete. The wait covers a table not yet laid out, where the rectangle is
    // null.
    void press(int row, int action)
    {
        QTRY_VERIFY(!view()->actionRect(row, 4, action).isNull());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->actionRect(row, 4, action).center());
    }

private slots:
    void initTestCase()
    {
        // A clock far from UTC, so that a conversion to local time would show.
        qputenv("TZ", "Asia/Tokyo");
        // The C library keeps the zone it has read, so changing the variable takes effect for
        // certain only after this call.
        tzset();
    }

    void init()
    {
        f.start();
        // Assigning a new value clears what the test before left, including its send message,
        // while the store's address stays the one the handlers are given in install().
        store = NoticeStore();
        store.notices = {notice(5, "Sports week", "2026-12-14T09:30:00Z"), notice(4, "Fee reminder", nullptr)};
        store.install(*f.server);
        f.server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(200, Json{{"sessions", Json::array()}, {"classSections", Json::array({kBlue})}}));
    }

    void cleanup()
    {
        // Cleared before the fixture stops, so the pointer is not left aimed at a screen that goes
        // with it.
        screen = nullptr;
        f.stop();
    }

    // ---- Sending -----------------------------------------------------------------------

    void blankInputsAreRefused_data()
    {
        QTest::addColumn<QString>("titleText");
        QTest::addColumn<QString>("messageText");
        QTest::addColumn<bool>("titleRefused");
        QTest::addColumn<bool>("messageRefused");
        QTest::newRow("both blank") << "" << "  " << true << true;
        QTest::newRow("message blank") << "Holiday" << "" << false << true;
        QTest::newRow("title blank") << "   " << "Closed on Monday" << true << false;
    }
    void blankInputsAreRefused()
    {
        QFETCH(QString, titleText);
        QFETCH(QString, messageText);
        QFETCH(bool, titleRefused);
        QFETCH(bool, messageRefused);
        open();
        write(titleText, messageText);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        const std::optional<QString> required("Title and message are required.");
        QCOMPARE(title()->errorText(), titleRefused ? required : std::nullopt);
        QCOMPARE(message()->errorText(), messageRefused ? required : std::nullopt);
        // Gives a request that was started by mistake the chance to go out before the count is
        // taken.
        QCoreApplication::processEvents();
        QCOMPARE(sent().size(), 0);
    }

    // Follows one screen through both audiences and back. The point is what is remembered and what
    // is sent: the chosen class survives a send to everybody, yet it appears in the body only when
    // the audience is one class.
    void audienceSwitching()
    {
        open();
        write("Trip", "Bring lunch.");
        chooseAudience(1);
        QVERIFY(screen->toClass());
        // Title and message are filled, so the missing class is the one thing that can hold this
        // send back.
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QCOMPARE(classError()->text(), QString("Choose a class."));
        QVERIFY(classError()->isVisibleTo(screen));
        QCOMPARE(sent().size(), 0);

        // A class chosen, then everybody again: the class is not sent.
        chooseClass("Class 5 - Blue");
        chooseAudience(0);
        QVERIFY(!classPicker()->isVisibleTo(screen));
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(sent().size(), 1);
        // Comparing the whole text means that a "classSectionId" sent along with "all" would fail
        // here.
        QCOMPARE(QString::fromStdString(sent().at(0).json().dump()),
                 QString(R"({"title":"Trip","body":"Bring lunch.","audience":"all"})"));
        QVERIFY(!classError()->isVisibleTo(screen));

        // The choice and the class stay after a send.
        QTRY_COMPARE(f.snacks.count("Notice sent to 40 families."), 1);
        // The button is waited for because the next send needs it enabled again.
        QTRY_VERIFY(sendButton()->isEnabled());
        QCOMPARE(sendTo()->value(), std::optional<qint64>(0));
        chooseAudience(1);
        QCOMPARE(classPicker()->value()->id, 7);
        // Written again because the send before emptied both inputs.
        write("Trip", "Bring lunch.");
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(sent().size(), 2);
        QCOMPARE(QString::fromStdString(sent().at(1).json().dump()),
                 QString(R"({"title":"Trip","body":"Bring lunch.","audience":"class","classSectionId":7})"));
        QTRY_COMPARE(f.snacks.count("Notice sent to 40 families."), 2);
        QTRY_VERIFY(sendButton()->isEnabled());
        QCOMPARE(sendTo()->value(), std::optional<qint64>(1));
        QVERIFY(classPicker()->isVisibleTo(screen));
    }

    // The answer's own message is shown when there is one. With none, the screen says "Notice
    // sent." itself.
    void sentNoticeEmptiesTheForm_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("snack");
        QTest::newRow("server's message") << "Notice sent to 40 families." << "Notice sent to 40 families.";
        QTest::newRow("no message") << "" << "Notice sent.";
    }
    void sentNoticeEmptiesTheForm()
    {
        QFETCH(QString, answer);
        QFETCH(QString, snack);
        store.sendMessage = answer.toStdString();
        open();
        QCOMPARE(listLoads().size(), 1);
        // The send form trims both texts, unlike the edit dialog, which sends them as typed.
        write("  Exams  ", "  Start on Monday. ");
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        QCOMPARE(QString::fromStdString(sent().at(0).json().dump()),
                 QString(R"({"title":"Exams","body":"Start on Monday.","audience":"all"})"));
        QCOMPARE(title()->text(), QString());
        QCOMPARE(message()->text(), QString());
        // The list is read again from page 1, where the new notice stands first. The store had two
        // notices and the POST handler added the third.
        QTRY_COMPARE(listLoads().size(), 2);
        QCOMPARE(listLoads().last().queryValue("page"), std::optional<QString>("1"));
        QTRY_COMPARE(shown().size(), 3);
        QCOMPARE(shown().front().title, QString("Exams"));
    }

    void refusedSendKeepsTheTexts()
    {
        // Takes the place of the store's own POST handler, so nothing is added to the list. The
        // error for the class is shown in its own label even though the audience is everybody and
        // no class was sent.
        f.server->onAdmin("POST", "notices",
                        FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                  {"errors", {{"classSectionId", Json::array({"That class has left."})},
                                                              {"title", Json::array({"Too long."})}}}}));
        open();
        write("A long title", "Text");
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(title()->errorText(), std::optional<QString>("Too long."));
        QCOMPARE(classError()->text(), QString("That class has left."));
        QCOMPARE(title()->text(), QString("A long title"));
        QCOMPARE(message()->text(), QString("Text"));
        QTRY_VERIFY(sendButton()->isEnabled());
        // A refusal leaves the list as loaded, with no second GET.
        QCOMPARE(listLoads().size(), 1);
    }

    // ---- The list ----------------------------------------------------------------------

    void dateShowsTheClockThatWasSent_data()
    {
        QTest::addColumn<Json>("sentOn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Z") << Json("2026-12-14T09:30:00Z") << "14 Dec 2026 09:30";
        QTest::newRow("+05:00") << Json("2026-12-14T09:30:00+05:00") << "14 Dec 2026 04:30";
        QTest::newRow("offset over midnight") << Json("2026-03-01T02:15:00+05:00") << "28 Feb 2026 21:15";
        QTest::newRow("unzoned") << Json("2026-12-14T09:30:00") << "14 Dec 2026 09:30";
        QTest::newRow("none") << Json() << "";
        // A value that cannot be read as a date gives an empty cell, just like a missing one.
        QTest::newRow("not a date") << Json("soon") << "";
    }
    void dateShowsTheClockThatWasSent()
    {
        QFETCH(Json, sentOn);
        QFETCH(QString, shown);
        store.notices = {notice(9, "Any", sentOn)};
        open();
        // The local text fetched above hides the method of the same name, so the method is called
        // through this.
        QTRY_COMPARE(this->shown().size(), 1);
        QCOMPARE(noticeDateText(this->shown().front().sentOn), shown);
        QCOMPARE(view()->model()->index(0, 0).data().toString(), shown);
    }

    void emptyList()
    {
        store.notices.clear();
        open();
        // The wait is for the empty text itself, since a loaded list without rows may not have
        // been drawn yet.
        QTRY_VERIFY(list()->table()->isVisible() && list()->table()->showsEmptyText());
        QCOMPARE(list()->table()->emptyLabel()->text(), QString("No notices sent yet."));
    }

    // The list opens at 20 notices a page; Next and "Rows per page" ask the school for the page
    // and the size shown.
    void theListPagesAtTheSizeChosen()
    {
        store.notices.clear();
        // Ids run from 30 down to 1 to keep the store's order of newest first. Page 2 at 20 a page
        // then begins with "Notice 10".
        for (int id = 30; id >= 1; --id)
            store.notices << notice(id, qPrintable(QString("Notice %1").arg(id)), nullptr);
        open();
        // Page and size of the latest list request, so each step below can check what was asked
        // for and not just how many rows came back.
        const auto lastAsked = [this] {
            const RecordedRequest last = listLoads().last();
            return QStringList{last.queryValue("page").value_or(""), last.queryValue("pageSize").value_or("")};
        };
        QCOMPARE(listLoads().size(), 1);
        QCOMPARE(lastAsked(), (QStringList{"1", "20"}));
        QCOMPARE(shown().size(), 20);
        QCOMPARE(list()->pager()->textLabel()->text(), QString("1 - 20 of 30"));

        QTest::mouseClick(list()->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(shown().size(), 10);
        QCOMPARE(lastAsked(), (QStringList{"2", "20"}));
        QCOMPARE(shown().front().title, QString("Notice 10"));

        QComboBox* sizes = screen->pageSizeBox();
        QVERIFY(sizes && sizes->isVisible());
        QCOMPARE(sizes->accessibleName(), QString("Rows per page"));
        QCOMPARE(sizes->currentText(), QString("20"));
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered << sizes->itemText(i);
        QCOMPARE(offered, (QStringList{"10", "20", "50", "100"}));
        // Changed while page 2 is on show. The request must go back to page 1, because page 2 at
        // 50 a page would lie beyond the 30 notices. activated() is again emitted by hand.
        sizes->setCurrentIndex(sizes->findText("50"));
        Q_EMIT sizes->activated(sizes->currentIndex());
        QTRY_COMPARE(shown().size(), 30);
        QCOMPARE(lastAsked(), (QStringList{"1", "50"}));
        // Everything on one page: the pager goes, the sizes stay to choose a smaller one.
        QVERIFY(!list()->pager()->isVisible());
        QVERIFY(sizes->isVisible());
        QCOMPARE(sizes->currentText(), QString("50"));
    }

    void narrowDarkWindowShowsCards()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        // The theme is one shared instance, so it has to be put back for the tests that follow.
        // The guard does this also when a failed check returns early.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        screen = f.open(new NoticesScreen, 420);
        QTRY_VERIFY(list() && list()->rows());
        QTRY_VERIFY(list()->table()->table()->isPhoneLayout() && list()->table()->table()->cardView()->isVisible());
        QCOMPARE(shown().size(), 2);
    }

    // The blanks around the new title reach the server untouched, and the message goes along
    // unchanged because the request carries both texts. The snack is the screen's own, not the
    // "Notice saved." of the server's answer.
    void editSendsTheTextsAsTyped()
    {
        open();
        press(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        QCOMPARE(dialog->titleLabel()->text(), QString("Edit Notice"));
        QCOMPARE(dialog->fields()->textField("title")->text(), QString("Sports week"));
        QLineEdit* titleEdit = dialog->fields()->textField("title")->lineEdit();
        titleEdit->selectAll();
        QTest::keyClicks(titleEdit, " Sports day ");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("PUT", "/api/admin/notices/5").size(), 1);
        QCOMPARE(QString::fromStdString(f.server->requestsTo("PUT", "/api/admin/notices/5").at(0).json().dump()),
                 QString(R"({"title":" Sports day ","body":"Sports week body"})"));
        QTRY_COMPARE(listLoads().size(), 3);  // the first load, the save's fresh read, the reload
        QTRY_COMPARE(f.snacks, QStringList{"Notice updated."});
    }

    // The list was loaded before another user changed the notice's message: a new title from it
    // keeps that message.
    void anEditFromAnOlderListKeepsAnotherUsersMessage()
    {
        open();
        press(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        // Changed behind the open dialog, which still holds the old message. The old text in the
        // PUT would mean that the save had relied on the loaded list.
        store.notices[0]["body"] = "Sports week moves to Friday.";
        QLineEdit* titleEdit = dialog->fields()->textField("title")->lineEdit();
        titleEdit->selectAll();
        QTest::keyClicks(titleEdit, "Sports day");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("PUT", "/api/admin/notices/5").size(), 1);
        QCOMPARE(QString::fromStdString(f.server->requestsTo("PUT", "/api/admin/notices/5").at(0).json().dump()),
                 QString(R"({"title":"Sports day","body":"Sports week moves to Friday."})"));
    }

    // Another user's notices push the one being edited pages on, or that notice is deleted,
    // before the save: it is read again by its id wherever it now stands, and its message as
    // that user left it goes back; a notice gone is not saved over, and the dialog says so.
    void anEditReadsTheNoticeAgainByItsId_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("moved pages on") << false;
        QTest::newRow("deleted") << true;
    }
    void anEditReadsTheNoticeAgainByItsId()
    {
        QFETCH(bool, deleted);
        open();
        press(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        if (deleted) {
            // Takes away notice 5, the first in the store and the one the dialog is editing.
            store.notices.removeFirst();
        } else {
            store.notices[0]["body"] = "Sports week moves to Friday.";
            // Sixty newer notices move number 5 to index 60, which is page 4 at 20 a page. A save
            // that looked for it on the page the list was showing would not find it.
            for (int i = 0; i < 60; ++i)
                store.notices.prepend(notice(200 + i, "Newer", "2026-12-01T09:00:00"));
        }
        QLineEdit* titleEdit = dialog->fields()->textField("title")->lineEdit();
        titleEdit->selectAll();
        QTest::keyClicks(titleEdit, "Sports day");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        if (deleted) {
            // The typed title is not lost: the dialog stays open with the error, and no PUT is
            // sent for the missing notice.
            QTRY_VERIFY(f.snacks.contains("error: " + kRecordGone));
            QVERIFY(f.server->requestsTo("PUT", "/api/admin/notices/5").isEmpty());
            QVERIFY(dialog->isVisible());
            return;
        }
        QTRY_COMPARE(f.server->requestsTo("PUT", "/api/admin/notices/5").size(), 1);
        QCOMPARE(QString::fromStdString(f.server->requestsTo("PUT", "/api/admin/notices/5").at(0).json().dump()),
                 QString(R"({"title":"Sports day","body":"Sports week moves to Friday."})"));
    }

    void deleteAsksFirst()
    {
        open();
        press(0, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Sports week"));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requestsTo("DELETE", "/api/admin/notices/5").size(), 0);

        // The same action again after a cancel, which shows that cancelling leaves the row usable.
        // The old prompt is gone by now, so the pointer is set anew before it is used.
        press(0, 1);
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("DELETE", "/api/admin/notices/5").size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{"Notice deleted."});
        // The first load and the reload after the delete. The cancelled attempt added none.
        QTRY_COMPARE(listLoads().size(), 2);
    }

    void failedDeleteDoesNotReload()
    {
        // Registered after the store's handlers and for the same prefix, so this refusal is the
        // answer given instead of the 204.
        f.server->onPrefix("DELETE", "/api/admin/notices/", FakeReply::json(409, Json{{"error", "Already read."}}));
        open();
        // The second row is used, so the DELETE must name notice 4. A path built from the first
        // row would not match.
        press(1, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Already read."});
        QCOMPARE(f.server->requestsTo("DELETE", "/api/admin/notices/4").size(), 1);
        QCOMPARE(listLoads().size(), 1);
    }

    // ---- The demo school ---------------------------------------------------------------

    void demoSchoolListsEditsAndDeletesOneStore()
    {
        demo::DemoSchool school(*f.server);
        AdminApi api(ApiClient::create(f.server->baseUrl().toString(), school.signIn()));
        FinanceApi finance = api.finance();
        MessageMenuApi messages = api.messageMenu();
        // No class is given, which makes it a notice to everybody. It then leads the list, as the
        // newest comes first.
        QVERIFY(runTask(finance.sendNotice("Picnic", "On Friday.", std::nullopt)).ok());
        const PagedResult<NoticeItem> before = *runTask(finance.notices(PageQuery{})).value;
        const NoticeItem first = before.items.front();
        QCOMPARE(first.title, QString("Picnic"));

        QVERIFY(runTask(messages.updateNotice(first.id, "Picnic moved", "On Saturday.")).ok());
        const PagedResult<NoticeItem> edited = *runTask(finance.notices(PageQuery{})).value;
        QCOMPARE(edited.items.front().title, QString("Picnic moved"));
        QCOMPARE(edited.items.front().body, QString("On Saturday."));

        // Goes through the list read before the edit, whose ids still hold. For the total to reach
        // 0, that one page must have contained every notice of the demo school.
        for (const NoticeItem& item : before.items)
            QVERIFY2(runTask(messages.deleteNotice(item.id)).ok(), qPrintable(item.title));
        QCOMPARE(runTask(finance.notices(PageQuery{})).value->total, 0);
        // A second delete of the same id is refused with a message and does not pass as done.
        QCOMPARE(runTask(messages.deleteNotice(first.id)).apiMessage(), QString("The notice was not found."));
    }
};

QTEST_MAIN(NoticesScreenTest)
#include "tst_notices_screen.moc"
