// The configuration tabs: campus and tab chosen first of each, a fresh body for every change of
// either (and none for the chip pressed again), typed work asking before another tab or campus, the exam-view switches sent in row order, the
// signature before the background, and the demo school keeping a saved setting.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/settings/configurations_screen.h"
#include "features/admin/settings/settings_form_tab.h"
#include "shared/admin_ui/chip_list.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "support/next_answer.h"
#include "support/fake_file_dialogs.h"

#include <QAccessible>
#include <QBuffer>
#include <QTableView>
#include <QImage>
#include <QLabel>

#include <optional>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// A plain blue picture. The tests tell pictures apart by size, so the sizes used within a test
// should differ.
QByteArray configPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds {"items": [{"id": ..., label: ...}]}. The id is Json, so one list can mix ids sent as
// numbers and as text; label is the key of the shown text, "name" for campuses and "title" for
// tabs.
Json configRows(std::initializer_list<std::pair<Json, const char*>> rows, const char* label)
{
    Json items = Json::array();
    for (const auto& [id, text] : rows)
        items.push_back(Json{{"id", id}, {label, text}});
    return Json{{"items", items}};
}

}  // namespace

// Each test runs between init(), which sets up the fake server and the fake file dialogs, and
// cleanup(). A test may replace an answer, then open() the screen and pick a tab with chip() or a
// campus with choose(). It checks the body widget now shown, the requests the server recorded and
// the messages in f.snacks. Changing tab or campus replaces the body, so examTab() and
// pictureTab() look it up anew on each call.
class ConfigurationsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ConfigurationsScreen* screen = nullptr;
    // Shared with FileDialogs. A test sets the next answer here before it presses a browse button.
    std::shared_ptr<testing::FakeFileDialogs> files;

    void open()
    {
        screen = f.open(new ConfigurationsScreen);
        // Ends once the pages list has been asked for or an error shows, so it also works for
        // tests where a list fails. The request alone does not mean its answer has arrived, hence
        // the settle() after it.
        QTRY_VERIFY(!f.sent("GET", "settings/pages").isEmpty() || screen->errorLabel()->isVisible());
        f.settle();
    }
    // A tab's chip as a user meets it: clicked where it is painted, shown chosen or not.
    struct Chip {
        // Borrowed from the screen. The chip keeps the list and an id, not a state, so isChecked()
        // tells the choice at the moment of the call.
        ChipList* list;
        QString id;
        bool isChecked() const { return list->chosen() == id; }
        void click() const
        {
            const int row = list->rowOf(id);
            // The chips are laid out once the list is shown.
            (void)QTest::qWaitFor([&] { return list->isVisible() && !list->chipRect(row).isEmpty(); });
            // The chips are painted rather than being widgets, so the click goes to the viewport
            // at the middle of the chip's rectangle.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->chipRect(row).center());
        }
    };
    // The chip of that tab; none while no such tab is shown.
    std::optional<Chip> chip(const QString& id)
    {
        // An unknown tab and a missing list both give nullopt. Tests that write chip("x")->click()
        // rely on the tab being there; where it may come late, they wait for chip() first.
        ChipList* list = screen->tabList();
        if (!list || list->rowOf(id) < 0)
            return std::nullopt;
        return Chip{list, id};
    }
    // The GETs sent after the two lists, as "path?query".
    QStringList bodyLoads()
    {
        QStringList loads;
        for (const RecordedRequest& r : f.server->requests()) {
            // Cuts the common prefix by its length: "/api/admin/settings/general" becomes
            // "settings/general".
            const QString path = QString::fromUtf8(r.rawPath).mid(int(strlen("/api/admin/")));
            // The campus list, the pages list and pings are left out, so what remains are the
            // loads made by the bodies, in the order sent.
            if (r.method == "GET" && path != "settings/campuses" && path != "settings/pages" && path != "ping")
                loads << path + (r.rawQuery.isEmpty() ? QString() : "?" + QString::fromUtf8(r.rawQuery));
        }
        return loads;
    }
    // Null when the body is of another kind, so these casts also tell which tab is shown.
    ViewExamTab* examTab() { return qobject_cast<ViewExamTab*>(screen->body()); }
    LogoSignatureTab* pictureTab() { return qobject_cast<LogoSignatureTab*>(screen->body()); }

    // The "View" cell of an exam's row, as the table holds it.
    QModelIndex viewCell(int row)
    {
        // Column 3 holds the tick, after the serial number, the exam id and the exam name.
        return examTab()->table()->table()->tableView()->model()->index(row, 3);
    }
    // The "View" ticks of the exam rows, as the table paints them.
    QList<bool> viewTicks()
    {
        QList<bool> ticks;
        // Compared with Qt::Checked, so a cell without a check state counts as not ticked.
        for (int row = 0; row < examTab()->table()->rowCount(); ++row)
            ticks << (viewCell(row).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
        return ticks;
    }
    // Ticks or unticks an exam's "View" from the keyboard: Space on its cell.
    void pressView(int row)
    {
        QTableView* view = examTab()->table()->table()->tableView();
        view->setFocus();
        // Space acts on the current cell, so the cell is made current before the key is sent.
        view->setCurrentIndex(viewCell(row));
        QTest::keyClick(view, Qt::Key_Space);
    }

private slots:
    void init()
    {
        files = std::make_shared<testing::FakeFileDialogs>();
        // Replaces the real file dialogs, which would wait for a person.
        FileDialogs::install(files);
        f.start();
        // One id is a number and the other text. Both must be read as ids: choosing "City" gives
        // campus 2.
        f.server->onAdmin("GET", "settings/campuses", FakeReply::json(200, configRows({{1, "Main"}, {"2", "City"}}, "name")));
        f.server->onAdmin("GET", "settings/pages",
                          FakeReply::json(200, configRows({{"general", "General"}, {"founder", "Founder"},
                                                           {"exam-view", "Exam View"}, {"logo-signature", "Logo"}},
                                                          "title")));
        // These two tabs answer with a title and no fields, enough for a form to count as loaded.
        for (const char* tab : {"settings/general", "settings/founder"})
            f.server->onAdmin("GET", tab, FakeReply::json(200, Json{{"title", "Settings"}}));
        // A 404 stands for a picture that was never stored, here for the founder and the
        // background. The signature does exist, as a 30 by 10 PNG.
        f.server->onAdmin("GET", "settings/images/founder", FakeReply::empty(404));
        f.server->onAdmin("GET", "settings/images/signature", FakeReply::bytes(200, configPng(30, 10), "image/png"));
        f.server->onAdmin("GET", "settings/images/background", FakeReply::empty(404));
        // Three shapes of row: a number id with a true tick, a text id with the tick as the text
        // "true", and a null name with no tick at all.
        f.server->onAdmin("GET", "settings/exam-view/list",
                          FakeReply::json(200, Json{{"items", Json::array({{{"id", 7}, {"examName", "Mid Term"}, {"viewAble", true}},
                                                                           {{"id", "3"}, {"examName", "First Term"}, {"viewAble", "true"}},
                                                                           {{"id", 9}, {"examName", nullptr}}})}}));
        f.server->onAdmin("PUT", "settings/exam-view/list", FakeReply::json(200, Json{{"message", "Saved."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        // Takes the fake away again, so it does not outlive the test that set its answers.
        FileDialogs::install(nullptr);
    }

    void firstCampusAndFirstTabAreChosen()
    {
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Application Configuration"));
        QByteArrayList lists;
        for (const RecordedRequest& r : f.server->requests())
            lists << r.rawPath;
        // Only the first two requests are compared, because the body's own load follows them.
        QCOMPARE(lists.mid(0, 2), QByteArrayList({"/api/admin/settings/campuses", "/api/admin/settings/pages"}));
        QCOMPARE(screen->campusId(), std::optional<qint64>(1));
        QCOMPARE(screen->tab(), std::optional<QString>("general"));
        QCOMPARE(screen->campusDrop()->comboBox()->itemText(1), QString("City"));
        ChipList* tabs = screen->tabList();
        QStringList chips;
        for (const ChipList::Chip& c : tabs->chips())
            chips << c.text + (tabs->chosen() == c.id ? "*" : "");
        QCOMPARE(chips, QStringList({"General*", "Founder", "Exam View", "Logo"}));
        // Read as the tabs they stand for, the one shown selected, in a named list.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs);
        QCOMPARE(list->childCount(), 4);
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), tabs->chips().at(i).text);
            // The state is a bit field, cast to bool so that QCOMPARE compares two values of one
            // type.
            QCOMPARE(bool(tab->state().selected), i == 0);
            QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
            QCOMPARE(tab->parent()->text(QAccessible::Name), QString("Configuration"));
        }
        auto* form = qobject_cast<SettingsFormTab*>(screen->body());
        QVERIFY(form);
        QCOMPARE(form->campusId(), qint64(1));
        // The founder's picture box belongs to the founder tab; the general form has none.
        QVERIFY(!form->founderBox());
        QCOMPARE(bodyLoads(), QStringList{"settings/general?campusId=1"});
    }

    // Every change of tab or campus loads a fresh body; the chosen chip pressed again does not.
    void tabAndCampusChangesLoadAFreshBody()
    {
        open();
        // A QPointer turns null when its widget is destroyed. "!first" below therefore proves the
        // old body is gone, not merely hidden.
        QPointer<QWidget> first = screen->body();
        chip("general")->click();
        QVERIFY(chip("general")->isChecked());
        // The same widget is still there, so pressing the chosen chip did not rebuild the body.
        QCOMPARE(screen->body(), first.data());
        chip("founder")->click();
        QVERIFY(!chip("general")->isChecked());
        QTRY_VERIFY(!first);
        auto* founder = qobject_cast<SettingsFormTab*>(screen->body());
        QVERIFY(founder);
        QTRY_VERIFY(founder->isLoaded());
        QVERIFY(founder->founderBox());
        choose(screen->campusDrop(), "City");
        QCOMPARE(screen->campusId(), std::optional<qint64>(2));
        // The body made for the campus chosen now, loaded.
        QTRY_VERIFY(screen->body()->objectName() == "body-founder-2"
                    && qobject_cast<SettingsFormTab*>(screen->body())->isLoaded());
        chip("logo-signature")->click();
        QTRY_VERIFY(screen->body()->objectName() == "body-logo-signature-2" && pictureTab()->isLoaded());
        choose(screen->campusDrop(), "Main");
        QTRY_VERIFY(screen->body()->objectName() == "body-logo-signature-1" && pictureTab()->isLoaded());
        chip("logo-signature")->click();
        // Gives a load wrongly started by the last press time to show up in the list below.
        f.settle();
        // Each founder body reads its settings and a picture, and each logo body two pictures.
        // Five bodies give nine loads; the picture loads have no query.
        QCOMPARE(bodyLoads(), QStringList({"settings/general?campusId=1", "settings/founder?campusId=1",
                                           "settings/images/founder", "settings/founder?campusId=2",
                                           "settings/images/founder", "settings/images/signature",
                                           "settings/images/background", "settings/images/signature",
                                           "settings/images/background"}));
    }

    // Typed work on a tab asks "Discard changes?" before another tab or campus replaces it:
    // "Cancel" keeps the body, what was typed, the chosen chip and campus; "Discard" moves on.
    void anotherTabOrCampusAsksFirst_data()
    {
        QTest::addColumn<bool>("byCampus");
        QTest::newRow("another tab") << false;
        QTest::newRow("another campus") << true;
    }
    void anotherTabOrCampusAsksFirst()
    {
        QFETCH(bool, byCampus);
        // One text field with the value "GV", so there is something to type into.
        f.server->onAdmin("GET", "settings/general",
                          FakeReply::json(200, Json{{"title", "Settings"},
                                                    {"fields", Json::array({{{"key", "SmsMask"}, {"label", "Sender"},
                                                                             {"kind", "text"}, {"group", ""}}})},
                                                    {"values", {{"SmsMask", "GV"}}}}));
        open();
        QPointer<SettingsFormTab> first = qobject_cast<SettingsFormTab*>(screen->body());
        QTRY_VERIFY(first && first->isLoaded());
        // Leaves by the way the data row names; the rest of the test is the same for both.
        const auto leave = [&] {
            if (byCampus)
                choose(screen->campusDrop(), "City");
            else
                chip("founder")->click();
        };
        // Nothing typed: no question.
        chip("general")->click();
        QCOMPARE(screen->body(), first.data());
        // A form field is named "box-" and its key.
        auto* sender = first->findChild<AppTextField*>("box-SmsMask");
        QTest::keyClicks(sender->lineEdit(), "X");

        leave();
        ConfirmPrompt* question = nullptr;
        // The prompt is looked up under the window, since it is not part of the tab's body.
        QTRY_VERIFY((question = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        question->cancelButton()->click();
        QTRY_VERIFY(chip("general")->isChecked());
        // The drop had already been set to "City", so after "Cancel" it has to return to campus 1.
        QTRY_COMPARE(screen->campusDrop()->value(), std::optional<qint64>(1));
        QCOMPARE(screen->body(), first.data());
        QCOMPARE(sender->text(), QString("GVX"));
        QVERIFY(!chip("founder")->isChecked());
        QCOMPARE(screen->campusDrop()->shownValue(), std::optional<qint64>(1));

        leave();
        // A visible prompt is asked for, so the cancelled one does not count if it has not been
        // deleted yet.
        QTRY_VERIFY((question = f.window->findChild<ConfirmPrompt*>()) && question->isVisible());
        question->confirmButton()->click();
        QTRY_VERIFY(!first);
        // Only the choice that was made moves. By campus it ends at campus 2 with "general"; by
        // tab it stays at campus 1 with "founder".
        QCOMPARE(screen->campusId(), std::optional<qint64>(byCampus ? 2 : 1));
        QCOMPARE(screen->tab(), std::optional<QString>(byCampus ? "general" : "founder"));
        QCOMPARE(chip("founder")->isChecked(), !byCampus);
        // The body made for the new choice, loaded.
        QTRY_VERIFY(qobject_cast<SettingsFormTab*>(screen->body())->isLoaded());
    }

    void noCampusOrNoTabShowsNoBody_data()
    {
        // Tells whether there are campuses; the other list is the empty one.
        QTest::addColumn<bool>("campuses");
        QTest::newRow("no campus") << false;
        QTest::newRow("no tab") << true;
    }
    void noCampusOrNoTabShowsNoBody()
    {
        QFETCH(bool, campuses);
        f.server->onAdmin("GET", campuses ? "settings/pages" : "settings/campuses",
                          FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        QVERIFY(!screen->body());
        // The list that did arrive is still shown in full: two campuses without tabs, or four tabs
        // without a campus.
        QCOMPARE(screen->campusDrop()->comboBox()->count(), campuses ? 2 : 0);
        QCOMPARE(screen->tabList()->chips().size(), campuses ? 0 : 4);
        // Without both a campus and a tab, no settings are asked for.
        QVERIFY(bodyLoads().isEmpty());
    }

    void aFailedLoadShowsItsMessage()
    {
        // Only the pages list fails. The message comes from the "error" key of the answer.
        f.server->onAdmin("GET", "settings/pages", FakeReply::json(422, Json{{"error", "Pages unavailable."}}));
        open();
        QTRY_COMPARE(screen->errorLabel()->text(), QString("Pages unavailable."));
        QVERIFY(screen->errorLabel()->isVisible());
        QVERIFY(!screen->body());
    }

    void editSchoolOpensTheSchoolRecord()
    {
        open();
        screen->editSchoolButton()->click();
        // Checks where the router went, not the page found there.
        QCOMPARE(f.router->location().path, QString("/settings/school"));
    }

    void examViewSendsEveryExamInRowOrder()
    {
        open();
        chip("exam-view")->click();
        QTRY_COMPARE(examTab()->table()->rowCount(), 3);
        QCOMPARE(bodyLoads().last(), QString("settings/exam-view/list?campusId=1"));
        QCOMPARE(columnTexts(examTab()->table(), 0), QStringList({"1", "2", "3"}));
        // The text id "3" shows like the numbers around it.
        QCOMPARE(columnTexts(examTab()->table(), 1), QStringList({"7", "3", "9"}));
        QCOMPARE(columnTexts(examTab()->table(), 2), QStringList({"Mid Term", "First Term", ""}));
        QCOMPARE(viewTicks(), QList<bool>({true, false, false}));  // "true" as text is not true
        QCOMPARE(viewCell(0).data(Qt::AccessibleTextRole).toString(), QString("View Mid Term"));
        // Ticked from the last row to the first, yet the body below still follows the rows: 7, 3,
        // 9.
        pressView(2);
        pressView(0);
        QCOMPARE(viewTicks(), QList<bool>({false, false, true}));
        examTab()->saveButton()->click();
        QTRY_COMPARE(f.sent("PUT", "settings/exam-view/list").size(), 1);
        const RecordedRequest put = f.sent("PUT", "settings/exam-view/list").at(0);
        QCOMPARE(put.rawQuery, QByteArray("campusId=1"));
        // The body holds every exam, not just the two that changed, and the text id "3" goes out
        // as a number.
        QCOMPARE(bodyText(put), QString(R"({"exams":[{"id":7,"viewAble":false},{"id":3,"viewAble":false},{"id":9,"viewAble":true}]})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        f.settle();
        // Read when shown and again before the save; nothing after it.
        QCOMPARE(bodyLoads().count("settings/exam-view/list?campusId=1"), 2);
    }

    // A school of thousands of pages and exams: the tabs and the exams are painted over models,
    // not a widget each; every tab and every exam's tick is read, and one tick changes its row.
    void thousandsOfTabsAndExamsAreListsOverModels()
    {
        // The exam tab comes first, so it is chosen on opening and the test needs no click.
        Json pages = Json::array({Json{{"id", "exam-view"}, {"title", "Exam View"}}});
        Json exams = Json::array();
        // Starts at 1 because the exam tab is already item 0. That makes 3000 tabs, with "Page
        // 2999" at index 2999.
        for (int i = 1; i < 3000; ++i)
            pages.push_back(Json{{"id", "page-" + std::to_string(i)}, {"title", "Page " + std::to_string(i)}});
        // Even rows are ticked, so the last two, 2998 and 2999, start as true and false.
        for (int i = 0; i < 3000; ++i)
            exams.push_back(Json{{"id", 100 + i}, {"examName", "Exam " + std::to_string(i)}, {"viewAble", i % 2 == 0}});
        f.server->onAdmin("GET", "settings/pages", FakeReply::json(200, Json{{"items", pages}}));
        f.server->onAdmin("GET", "settings/exam-view/list", FakeReply::json(200, Json{{"items", exams}}));
        open();
        QTRY_VERIFY(examTab() && examTab()->table()->rowCount() == 3000);
        // One widget for each tab or exam would make thousands, so a limit of 400 catches it and
        // still leaves ample room for the rest of the window.
        QVERIFY2(screen->findChildren<QWidget*>().size() < 400,
                 qPrintable(QString::number(screen->findChildren<QWidget*>().size()) + " widgets"));

        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(screen->findChild<QWidget*>("tabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->childCount(), 3000);
        QCOMPARE(tabs->child(2999)->text(QAccessible::Name), QString("Page 2999"));
        QVERIFY(tabs->child(0)->state().selected);

        QCOMPARE(viewCell(2999).data(Qt::AccessibleTextRole).toString(), QString("View Exam 2999"));
        // mid(2998) leaves the last two rows. After the key press the second changes and its
        // neighbour does not.
        QCOMPARE(viewTicks().mid(2998), QList<bool>({true, false}));
        pressView(2999);
        QCOMPARE(viewTicks().mid(2998), QList<bool>({true, true}));
    }

    void examViewWithoutExams_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no exams") << 200 << "No record found.";
        QTest::newRow("failed") << 422 << "Exams unavailable.";
    }
    void examViewWithoutExams()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        // One handler serves both data rows: an empty list for 200, an error otherwise.
        f.server->onAdmin("GET", "settings/exam-view/list",
                          FakeReply::json(status, status == 200 ? Json{{"items", Json::array()}}
                                                                : Json{{"error", "Exams unavailable."}}));
        open();
        // Created before the click, so it is already watching when the tab asks for its list.
        testing::NextAnswer listed(*f.server, "GET", "/api/admin/settings/exam-view/list");
        chip("exam-view")->click();
        // A new table shows its empty text before anything is read: the list's answer first.
        QTRY_VERIFY(listed.taken());
        if (status == 200) {
            QVERIFY(examTab()->table()->showsEmptyText());
            QCOMPARE(examTab()->table()->emptyLabel()->text(), shown);
        } else {
            QTRY_COMPARE(examTab()->errorLabel()->text(), shown);
            // A failed load hides the table, so "No record found." cannot be taken for the answer.
            QVERIFY(!examTab()->table()->isVisible());
        }
        // With no exams loaded there is nothing to send, whether the list was empty or failed.
        QVERIFY(!examTab()->saveButton()->isEnabled());
    }

    void picturesSaveOnlyWithAPick()
    {
        // Both uploads would succeed, so a missing signature POST below can only mean the tab did
        // not send it.
        f.server->onAdmin("POST", "settings/images/signature", FakeReply::json(200, Json::object()));
        f.server->onAdmin("POST", "settings/images/background", FakeReply::json(200, Json::object()));
        open();
        chip("logo-signature")->click();
        QTRY_VERIFY(pictureTab()->isLoaded());
        LogoSignatureTab* tab = pictureTab();
        // The stored signature is recognised by its size; the background, answered with 404, shows
        // a placeholder icon.
        QCOMPARE(tab->signatureBox()->picture()->image().size(), QSize(30, 10));
        QCOMPARE(tab->backgroundBox()->picture()->iconName(), QString("image_outlined"));
        QVERIFY(!tab->saveButton()->isEnabled());
        files->answerOpen("bg.png", configPng(8, 8));
        tab->backgroundBox()->browseButton()->click();
        QTRY_VERIFY(tab->saveButton()->isEnabled());
        // Clearing withdraws the only pick, and Save turns off with it.
        tab->backgroundBox()->clearButton()->click();
        QVERIFY(!tab->saveButton()->isEnabled());
        // A dialog closed without a file must not count as a pick.
        files->cancelOpen();
        tab->signatureBox()->browseButton()->click();
        f.settle();
        QVERIFY(!tab->saveButton()->isEnabled());
        files->answerOpen("bg.png", configPng(8, 8));
        tab->backgroundBox()->browseButton()->click();
        QTRY_VERIFY(tab->saveButton()->isEnabled());
        tab->saveButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // Only the box with a new pick is sent; the signature stored on the server is left alone.
        QVERIFY(f.sent("POST", "settings/images/signature").isEmpty());
        QCOMPARE(f.sent("POST", "settings/images/background").size(), 1);
        QCOMPARE(f.sent("POST", "settings/images/background").at(0).part("file")->fileName, QByteArray("bg.png"));
        // Read as the tab opened, again before the save, and once more after it.
        QTRY_COMPARE(f.sent("GET", "settings/images/background").size(), 3);
        QVERIFY(!tab->saveButton()->isEnabled());
    }

    // A picture picked after the save left was not sent: it stays picked, and Save stays on.
    void aPicturePickedDuringASaveStays_data()
    {
        QTest::addColumn<bool>("sameBox");
        QTest::newRow("the other box") << false;
        QTest::newRow("the same box again") << true;
    }
    void aPicturePickedDuringASaveStays()
    {
        QFETCH(bool, sameBox);
        // The delay of 300 ms keeps the save running while the test picks another picture.
        f.server->onAdmin("POST", "settings/images/signature", FakeReply::json(200, Json::object()).withDelay(300));
        f.server->onAdmin("POST", "settings/images/background", FakeReply::json(200, Json::object()));
        open();
        chip("logo-signature")->click();
        QTRY_VERIFY(pictureTab()->isLoaded());
        LogoSignatureTab* tab = pictureTab();
        files->answerOpen("sig.png", configPng(4, 4));
        QTest::mouseClick(tab->signatureBox()->browseButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->saveButton()->isEnabled());
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        // Waits until the upload has reached the server, so the next pick surely comes after it
        // was sent.
        QTRY_COMPARE(f.sent("POST", "settings/images/signature").size(), 1);
        PictureBox* later = sameBox ? tab->signatureBox() : tab->backgroundBox();
        files->answerOpen("later.png", configPng(6, 6));
        QTest::mouseClick(later->browseButton(), Qt::LeftButton);
        // The sizes tell the picks apart: the one sent is 4 by 4, the later one 6 by 6.
        QTRY_COMPARE(later->picture()->image().size(), QSize(6, 6));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The third read is the reload after the save. Both pictures are read then, although only
        // the signature was sent, so this is when a later pick could be lost.
        QTRY_COMPARE(f.sent("GET", "settings/images/background").size(), 3);
        f.settle();
        // The running save did not take the later background along. It goes with the next save.
        QVERIFY(f.sent("POST", "settings/images/background").isEmpty());
        QCOMPARE(later->picture()->image().size(), QSize(6, 6));
        QVERIFY(later->clearButton()->isEnabled());
        QVERIFY(tab->saveButton()->isEnabled());
        if (!sameBox)
            QVERIFY(!tab->signatureBox()->clearButton()->isEnabled());  // the sent one is dropped
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        const char* path = sameBox ? "settings/images/signature" : "settings/images/background";
        // For the same box this is the second signature upload; for the other box it is the first
        // background upload.
        QTRY_COMPARE(f.sent("POST", path).size(), sameBox ? 2 : 1);
        QCOMPARE(f.sent("POST", path).last().part("file")->fileName, QByteArray("later.png"));
    }

    void aFailedSignatureStopsTheBackground()
    {
        f.server->onAdmin("POST", "settings/images/signature", FakeReply::json(422, Json{{"error", "Upload failed."}}));
        f.server->onAdmin("POST", "settings/images/background", FakeReply::json(200, Json::object()));
        open();
        chip("logo-signature")->click();
        QTRY_VERIFY(pictureTab()->isLoaded());
        LogoSignatureTab* tab = pictureTab();
        files->answerOpen("sig.png", configPng(4, 4));
        tab->signatureBox()->browseButton()->click();
        // Waits for this box's own Clear button. Save would not do for the second pick, because
        // the first has already turned it on.
        QTRY_VERIFY(tab->signatureBox()->clearButton()->isEnabled());
        files->answerOpen("bg.png", configPng(8, 8));
        tab->backgroundBox()->browseButton()->click();
        QTRY_VERIFY(tab->backgroundBox()->clearButton()->isEnabled());
        tab->saveButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"error: Upload failed."});
        f.settle();
        // One try at the signature and none at the background: the uploads go one after the other
        // and stop at the first failure.
        QCOMPARE(f.sent("POST", "settings/images/signature").size(), 1);
        QVERIFY(f.sent("POST", "settings/images/background").isEmpty());
        QVERIFY(tab->saveButton()->isEnabled());  // both picks kept
        QCOMPARE(tab->signatureBox()->picture()->image().size(), QSize(4, 4));
    }

    // The demo school serves the tabs and keeps a saved value: a fresh screen shows it.
    void theDemoSchoolKeepsASavedSetting()
    {
        // The demo school replaces the fake server init() started. The default answers above do
        // not apply here, which is why there are six tabs.
        f.stop();
        f.startDemo();
        open();
        QTRY_VERIFY(qobject_cast<SettingsFormTab*>(screen->body()));
        QCOMPARE(screen->tabList()->chips().size(), 6);
        chip("fee-tariff")->click();
        // Read once, straight after the click, so it relies on the click having replaced the body
        // by then.
        auto* form = qobject_cast<SettingsFormTab*>(screen->body());
        QTRY_VERIFY(form && form->isLoaded());
        QCOMPARE(form->criteriaGrid()->rowCount(), 2);
        auto* lateFee = form->findChild<AppTextField*>("box-LateFee");
        lateFee->setText("75");
        form->saveButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // Opening, the save's fresh read, the reload.
        QTRY_COMPARE(f.sent("GET", "settings/fee-tariff").size(), 3);
        // Drops the first window, so the value can come back only from the demo school. Pointers
        // into the old screen must not be used from here on; screen and form are set again below.
        f.window.reset();
        open();
        // The first screen's pages request is already on record, so open() may return before the
        // new screen has its tabs.
        QTRY_VERIFY(chip("fee-tariff"));
        chip("fee-tariff")->click();
        form = qobject_cast<SettingsFormTab*>(screen->body());
        QTRY_VERIFY(form && form->isLoaded());
        QCOMPARE(form->findChild<AppTextField*>("box-LateFee")->text(), QString("75"));
        chip("logo-signature")->click();
        QTRY_VERIFY(pictureTab()->isLoaded());
        // The demo school has a signature picture but no background.
        QVERIFY(!pictureTab()->signatureBox()->picture()->image().isNull());
        QCOMPARE(pictureTab()->backgroundBox()->picture()->iconName(), QString("image_outlined"));
    }
};

// Runs these tests as a program of their own, separate from the campuses tests.
QTEST_MAIN(ConfigurationsScreenTest)
#include "tst_configurations_screen.moc"
