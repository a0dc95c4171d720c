// The generic CRUD screen as a user meets it, against a hostel resource kept by the fake
// server: create, list, page, search, edit, delete, and field errors under their fields.
#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/snack.h"
#include "support/under_way.h"
#include "support/limit_after_arrival.h"
#include "support/fake_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <map>

#include <algorithm>
#include <optional>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::LimitAfterArrival;

Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The hostel records of the fake school: list with search and paging, create, update and
// delete; a blank name is refused with a field error.
class HostelStore {
public:
    std::vector<Json> records;
    qint64 nextId = 1;
    bool failDelete = false;
    // Every list asked for after an edit was saved is held without an answer (a loaded server).
    bool holdListsAfterEdit = false;
    bool edited = false;
    // Every list is answered this much later.
    int listDelay = 0;

    void add(const std::string& name)
    {
        records.push_back({{"id", nextId++}, {"campusId", 1}, {"campus", "Main"}, {"name", name}, {"totalRooms", 4},
                           {"location", "Block A"}});
    }

    void install(FakeServer& server)
    {
        server.onAdmin("GET", "hostels", [this](const RecordedRequest& r) {
            if (holdListsAfterEdit && edited)
                return FakeReply::neverAnswer();
            const QString search = r.queryValue("search").value_or("");
            const int page = r.queryValue("page").value_or("1").toInt();
            const int size = r.queryValue("pageSize").value_or("20").toInt();
            std::vector<Json> matching;
            for (const Json& record : records) {
                if (QString::fromStdString(record["name"].get<std::string>()).contains(search, Qt::CaseInsensitive))
                    matching.push_back(record);
            }
            Json items = Json::array();
            for (int i = (page - 1) * size; i < std::min<int>(page * size, int(matching.size())); ++i)
                items.push_back(matching[std::size_t(i)]);
            return FakeReply::json(200, Json{{"items", items}, {"total", matching.size()}}).withDelay(listDelay);
        });
        server.onAdmin("POST", "hostels", [this](const RecordedRequest& r) {
            Json body = r.json();
            if (auto refused = refuse(body))
                return *refused;
            body["id"] = nextId++;
            body["campus"] = "Main";
            records.push_back(body);
            return FakeReply::json(200, Json{{"id", body["id"]}});
        });
        server.onPrefix("PUT", "/api/admin/hostels/", [this](const RecordedRequest& r) {
            const Json body = r.json();
            if (auto refused = refuse(body))
                return *refused;
            const qint64 id = r.path().section('/', -1).toLongLong();
            edited = true;
            for (Json& record : records) {
                if (record["id"] == id) {
                    for (const auto& [key, value] : body.items())
                        record[key] = value;
                }
            }
            return FakeReply::json(200, Json{{"id", id}});
        });
        server.onPrefix("DELETE", "/api/admin/hostels/", [this](const RecordedRequest& r) {
            if (failDelete)
                return FakeReply::json(409, Json{{"error", "This hostel has rooms."}});
            const qint64 id = r.path().section('/', -1).toLongLong();
            if (std::erase_if(records, [id](const Json& record) { return record["id"] == id; }) == 0)
                return FakeReply::json(404, Json{{"error", "The record was not found."}});
            return FakeReply::empty(204);
        });
    }

private:
    static std::optional<FakeReply> refuse(const Json& body)
    {
        if (body.value("name", std::string()).empty())
            return FakeReply::json(422, Json{{"error", "Please correct the form."},
                                             {"errors", {{"name", Json::array({"Hostel name is required."})}}}});
        return std::nullopt;
    }
};

RecordScreenConfig hostelScreen()
{
    RecordScreenConfig c;
    c.title = "Hostel";
    c.createCardTitle = "Create Hostel";
    c.listCardTitle = "Hostel List";
    c.editDialogTitle = "Edit Hostel";
    c.searchHint = "Search hostel, address or campus";
    c.savedMessage = "Hostel saved.";
    c.deletedMessage = "Hostel record deleted successfully.";
    c.lookupsLoader = [](PageApi api) { return api->campusServices().hostelLookups(); };
    c.createSpecs = [](const Json&, const Json& lookups) {
        QList<std::pair<qint64, QString>> campuses;
        for (const Json& row : rowsOf(lookups, "campuses"))
            campuses.append({asInt(member(row, "id")), asText(member(row, "name"))});
        return QList<FieldSpec>{
            {.key = "campusId", .label = "Campus", .kind = FieldKind::Choice, .options = campuses, .width = 220, .required = true},
            {.key = "name", .label = "Hostel Name", .width = 260, .required = true},
            {.key = "totalRooms", .label = "Total Rooms", .kind = FieldKind::Number, .width = 160, .integer = true},
            {.key = "location", .label = "Location", .kind = FieldKind::Multiline, .width = 480},
            {.key = "openedOn", .label = "Opened On", .kind = FieldKind::Date, .width = 200},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        const JsonRows campuses = rowsOf(lookups, "campuses");
        Json values = Json::object();
        if (!campuses.empty())
            values["campusId"] = asInt(member(campuses.front(), "id"));
        return values;
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostels(page, pageSize, search);
    };
    c.columnHeaders = {"Campus", "Hostel Name", "Total Rooms", "Location", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "campus")), asText(member(row, "name")),
                                      asText(member(row, "totalRooms")), asText(member(row, "location")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostel(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostel(id); };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"campusId", member(row, "campusId")}, {"name", member(row, "name")},
                    {"totalRooms", member(row, "totalRooms")}, {"location", member(row, "location")}};
    };
    c.rowLabel = [](const Json& row) { return asText(member(row, "name")); };
    return c;
}

const Json kLookups = {{"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})}};

}  // namespace

class RecordScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<testing::FakeShell> shell;
    std::unique_ptr<QWidget> window;
    HostelStore store;
    QStringList snacks;
    RecordScreen* screen = nullptr;

    void open(RecordScreenConfig config = hostelScreen())
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 900);
        ShellContext::provide(window.get(), shell.get());
        testing::recordMessages(window.get(), snacks);
        auto* column = new QVBoxLayout(window.get());
        screen = new RecordScreen(std::move(config), window.get());
        column->addWidget(screen);
        window->show();
    }

    QList<RecordedRequest> sent(const QByteArray& method)
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest& r : server->requests()) {
            if (r.method == method)
                result << r;
        }
        return result;
    }

    QList<RecordedRequest> pageLoads() { return server->requestsTo("GET", "/api/admin/hostels"); }

    // The name shown in a row of the list.
    QString nameAt(int row) const
    {
        return screen->grid()->table()->table()->rows().at(std::size_t(row)).cells.at(1).text;
    }

    void pressAction(int row, int action)
    {
        auto* view = screen->grid()->table()->table()->tableView();
        QTRY_VERIFY(!view->actionRect(row, 4, action).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, 4, action).center());
    }

    void waitForList()
    {
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value());
        QTRY_VERIFY(screen->createFields());
    }

    // The edit dialog held typed changes: "Discard changes?" is asked, and answered "Discard".
    void answerDiscard()
    {
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // Messages follow each other quickly, so each one is seen while the test goes on.
        using namespace std::chrono_literals;
        testing::quickSnacks();
    }

    void init()
    {
        server = std::make_unique<FakeServer>();
        shell = std::make_unique<testing::FakeShell>(server->baseUrl().toString());
        store = HostelStore();
        snacks.clear();
        for (int i = 1; i <= 16; ++i)
            store.add("Hostel " + std::to_string(i));
        store.install(*server);
        server->onAdmin("GET", "lookups/hostel-form", FakeReply::json(200, kLookups));
    }

    void cleanup()
    {
        window.reset();
        screen = nullptr;
        // What the screen asked is answered before its server goes.
        testing::finishCalls(server.get());
        shell.reset();
        server.reset();
    }

    void roundTrip()
    {
        open();
        waitForList();
        RecordList* grid = screen->grid();
        QCOMPARE(pageLoads().size(), 1);
        QCOMPARE(pageLoads().at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"search", ""}, {"page", "1"}, {"pageSize", "15"}}));
        QCOMPARE(grid->table()->rowCount(), 15);
        QCOMPARE(grid->pager()->textLabel()->text(), QString("1 - 15 of 16"));
        QVERIFY(grid->pager()->nextButton()->isEnabled());
        QVERIFY(!grid->pager()->previousButton()->isEnabled());

        // Create: the body as the form builds it, then an empty form and the page again.
        RecordFields* form = screen->createFields();
        QCOMPARE(form->choiceBox("campusId")->value(), std::optional<qint64>(1));
        QTest::keyClicks(form->textField("name")->lineEdit(), "  East Wing ");
        QTest::keyClicks(form->textField("totalRooms")->lineEdit(), " 12");
        QTest::keyClicks(form->textField("location")->textEdit(), "Near the gate");
        QVERIFY(screen->createSaveButton()->isEnabled());
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(pageLoads().size(), 2);
        QCOMPARE(sent("POST").size(), 1);
        QCOMPARE(QString::fromStdString(sent("POST").at(0).json().dump()),
                 QString(R"({"campusId":1,"name":"East Wing","totalRooms":12,"location":"Near the gate"})"));
        QTRY_COMPARE(snacks, QStringList{"Hostel saved."});
        QCOMPARE(form->textField("name")->text(), QString());
        QCOMPARE(form->textField("totalRooms")->text(), QString());
        QCOMPARE(form->textField("location")->text(), QString());
        QCOMPARE(pageLoads().at(1).queryValue("page"), std::optional<QString>("1"));
        QTRY_COMPARE(grid->pager()->textLabel()->text(), QString("1 - 15 of 17"));

        // Page: the next page holds the last two records.
        QTest::mouseClick(grid->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->table()->rowCount(), 2);
        QCOMPARE(pageLoads().last().queryValue("page"), std::optional<QString>("2"));
        QCOMPARE(grid->pager()->textLabel()->text(), QString("16 - 17 of 17"));
        QCOMPARE(nameAt(1), QString("East Wing"));

        // Edit: the dialog starts from the row, sends the record as listed with the change over
        // it, and the list shows the same page again.
        const int loadsBeforeEdit = pageLoads().size();
        pressAction(1, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QCOMPARE(dialog->titleLabel()->text(), QString("Edit Hostel"));
        QCOMPARE(dialog->fields()->textField("name")->text(), QString("East Wing"));
        QCOMPARE(dialog->fields()->textField("totalRooms")->text(), QString("12"));
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        name->selectAll();
        QTest::keyClicks(name, "East Hall");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The save reads the record's page again first, then the list shows the page again.
        QTRY_COMPARE(pageLoads().size(), loadsBeforeEdit + 2);
        QCOMPARE(pageLoads().at(loadsBeforeEdit).queryValue("page"), std::optional<QString>("2"));
        QCOMPARE(sent("PUT").size(), 1);
        QCOMPARE(sent("PUT").at(0).path(), QString("/api/admin/hostels/17"));
        QCOMPARE(QString::fromStdString(sent("PUT").at(0).json().dump()),
                 QString(R"({"campusId":1,"name":"East Hall","totalRooms":12,"location":"Near the gate","id":17,"campus":"Main"})"));
        QCOMPARE(pageLoads().last().queryValue("page"), std::optional<QString>("2"));
        QTRY_COMPARE(nameAt(1), QString("East Hall"));
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QTRY_COMPARE(snacks.last(), QString("Hostel saved."));

        // Delete: asked first, naming the record; then deleted and the page loaded again.
        const int loadsBeforeDelete = pageLoads().size();
        pressAction(1, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("East Hall"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(pageLoads().size(), loadsBeforeDelete + 1);
        QCOMPARE(sent("DELETE").size(), 1);
        QCOMPARE(sent("DELETE").at(0).path(), QString("/api/admin/hostels/17"));
        QTRY_COMPARE(snacks.last(), QString("Hostel record deleted successfully."));
        QTRY_COMPARE(grid->table()->rowCount(), 1);

        // Search: Enter loads page 1 with the trimmed text.
        grid->searchField()->setText("  hostel 1 ");
        QTest::keyClick(grid->searchField(), Qt::Key_Return);
        QTRY_COMPARE(pageLoads().last().queryValue("search"), std::optional<QString>("hostel 1"));
        QCOMPARE(pageLoads().last().queryValue("page"), std::optional<QString>("1"));
        QTRY_COMPARE(grid->table()->rowCount(), 8);  // Hostel 1 and Hostel 10 to 16
        QVERIFY(grid->pager()->isHidden());
    }

    // A search says how many records it found, read out as a message; loading a page does not.
    void aSearchSaysHowManyRecordsItFound_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("said");
        QTest::newRow("several") << "hostel 1" << "8 records found.";
        QTest::newRow("one") << "hostel 16" << "1 record found.";
        QTest::newRow("none") << "nowhere" << "No record found.";
        QTest::newRow("nothing typed: all") << "" << "16 records found.";
    }

    void aSearchSaysHowManyRecordsItFound()
    {
        QFETCH(QString, search);
        QFETCH(QString, said);
        open();
        waitForList();
        QVERIFY(snacks.isEmpty());
        RecordList* grid = screen->grid();
        grid->searchField()->setFocus();
        QTest::keyClicks(grid->searchField(), search);
        QTest::keyClick(grid->searchField(), Qt::Key_Return);
        QTRY_COMPARE(snacks, QStringList{said});
        // Paging on says nothing more.
        if (grid->total() > RecordList::kPageSize) {
            const int loads = pageLoads().size();
            QTest::mouseClick(grid->pager()->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(pageLoads().size(), loads + 1);
            QTRY_COMPARE(grid->page(), 2);
        }
        QCOMPARE(snacks, QStringList{said});
    }

    // A search hint longer than its field is cut by the field; it reads whole in the tooltip.
    void aLongSearchHintReadsWholeInTheTooltip()
    {
        RecordScreenConfig config = hostelScreen();
        config.searchHint = "Search hostel name, address, campus, warden, phone number or remarks";
        open(config);
        waitForList();
        QLineEdit* search = screen->grid()->searchField();
        QTRY_VERIFY(search->isVisible() && search->width() > 0);
        QVERIFY(search->fontMetrics().horizontalAdvance(search->placeholderText()) > search->width());
        QCOMPARE(search->toolTip(), search->placeholderText());
        QCOMPARE(search->accessibleName(), search->placeholderText());
    }

    void serverFieldErrorsStandUnderTheirFields()
    {
        open();
        waitForList();
        RecordFields* form = screen->createFields();
        QTest::keyClicks(form->textField("totalRooms")->lineEdit(), "3");
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(form->textField("name")->errorText(), std::optional<QString>("Hostel name is required."));
        const auto readError = [form] {
            return QAccessible::queryAccessibleInterface(form->textField("name")->lineEdit())
                ->text(QAccessible::Description);
        };
        QCOMPARE(readError(), QString("Hostel name is required."));
        // The typed values stay and nothing is reloaded.
        QCOMPARE(form->textField("totalRooms")->text(), QString("3"));
        QCOMPARE(pageLoads().size(), 1);
        QTRY_VERIFY(screen->createSaveButton()->isEnabled());

        // The next save starts without the old errors.
        QTest::keyClicks(form->textField("name")->lineEdit(), "North");
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(pageLoads().size(), 2);
        QCOMPARE(form->textField("name")->errorText(), std::nullopt);
        // Put right, the field is no longer read with the message.
        QCOMPARE(readError(), QString());
    }

    // A number field holding "12A" is refused on the form: nothing is sent, nothing is
    // reported as saved.
    void unreadableNumberIsRefusedOnTheForm()
    {
        open();
        waitForList();
        RecordFields* form = screen->createFields();
        QTest::keyClicks(form->textField("name")->lineEdit(), "North");
        QTest::keyClicks(form->textField("totalRooms")->lineEdit(), "12A");
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(form->textField("totalRooms")->errorText(), std::optional<QString>("Enter a number"));
        QCOMPARE(sent("POST").size(), 0);
        QTRY_COMPARE(snacks, QStringList{"error: Enter a number"});
        QCOMPARE(form->textField("totalRooms")->text(), QString("12A"));

        // The same in the edit dialog.
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QLineEdit* rooms = dialog->fields()->textField("totalRooms")->lineEdit();
        rooms->selectAll();
        QTest::keyClicks(rooms, "4x");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->fields()->textField("totalRooms")->errorText(), std::optional<QString>("Enter a number"));
        QCOMPARE(sent("PUT").size(), 0);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        answerDiscard();
        QTRY_VERIFY(!window->findChild<FormDialog*>());
    }

    void editErrorsKeepTheDialogOpenAndCancelDoesNotReload()
    {
        open();
        waitForList();
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->fields()->textField("name")->errorText(), std::optional<QString>("Hostel name is required."));
        QTRY_COMPARE(snacks, QStringList{"error: Please correct the form."});
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        answerDiscard();
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QCoreApplication::processEvents();
        // The first load and the refused save's fresh read of the record: no reload.
        QCOMPARE(pageLoads().size(), 2);
        QCOMPARE(store.records.front()["name"], Json("Hostel 1"));
    }

    void deleteDeclinedOrRefused()
    {
        open();
        waitForList();
        // Declined: nothing is called.
        pressAction(0, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<ConfirmPrompt*>());
        QCoreApplication::processEvents();
        QCOMPARE(sent("DELETE").size(), 0);

        // Refused: the error snack, no reload.
        store.failDelete = true;
        pressAction(0, 1);
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snacks, QStringList{"error: This hostel has rooms."});
        QCOMPARE(sent("DELETE").size(), 1);
        QCOMPARE(pageLoads().size(), 1);
    }

    // While a row's delete runs on a slow server, its buttons start nothing more: the record
    // is deleted once.
    void aSlowDeleteIsSentOnce()
    {
        open();
        waitForList();
        server->enqueueAdmin("DELETE", "hostels/1", FakeReply::empty(204).withDelay(400));
        pressAction(0, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sent("DELETE").size(), 1);
        pressAction(0, 1);
        pressAction(0, 0);
        QCoreApplication::processEvents();
        QVERIFY(!window->findChild<ConfirmPrompt*>());
        QVERIFY(!window->findChild<FormDialog*>());
        QTRY_COMPARE(pageLoads().size(), 2);
        QCOMPARE(sent("DELETE").size(), 1);
    }

    // The list reloads after an edit on a loaded server: the row's Edit and Delete answer as
    // soon as the dialog has closed, and act on the record the row shows.
    void rowActionsAnswerRightAfterAnEdit_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("Delete") << 1;
        QTest::newRow("Edit") << 0;
    }
    void rowActionsAnswerRightAfterAnEdit()
    {
        QFETCH(int, action);
        open();
        waitForList();
        store.holdListsAfterEdit = true;
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QTest::keyClicks(dialog->fields()->textField("location")->lineEdit(), " North");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sent("PUT").size(), 1);
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        // The first load, the read again before the save, and the reload after it, held.
        QTRY_COMPARE(pageLoads().size(), 3);
        QVERIFY(screen->grid()->table()->isVisible());

        pressAction(0, action);
        if (action == 1) {
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
            QCOMPARE(prompt->messageLabel()->text(), QString("Hostel 1"));
            QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(sent("DELETE").size(), 1);
            QCOMPARE(sent("DELETE").at(0).path(), QString("/api/admin/hostels/1"));
            // Its answer has come: the list is read again (held too).
            QTRY_COMPARE(pageLoads().size(), 4);
        } else {
            QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
            QCOMPARE(dialog->fields()->textField("name")->text(), QString("Hostel 1"));
        }
    }

    // Another user deleted the record first: the list is read again, so its row goes too.
    void deletingARecordAnotherUserDeletedReloadsTheList()
    {
        open();
        waitForList();
        QCOMPARE(nameAt(0), QString("Hostel 1"));
        store.records.erase(store.records.begin());
        pressAction(0, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snacks, QStringList{"error: The record was not found."});
        QTRY_COMPARE(pageLoads().size(), 2);
        QTRY_COMPARE(nameAt(0), QString("Hostel 2"));
    }

    // A save whose outcome is unknown, in each of the screen's saves and for each way it can
    // end so: the message says so, the save is held (Save disabled, "Reload and check" before
    // it) until the list has been read again, the typed work stays, and the server got it once.
    void unknownOutcomeHoldsTheSave_data()
    {
        QTest::addColumn<QByteArray>("save");  // "create", "edit" or "delete"
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        FakeReply gateway = FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html");
        for (const QByteArray save : {"create", "edit", "delete"}) {
            auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", save.constData(), name); };
            row("HTML 200") << save << FakeReply::text(200, "<html>Sign in</html>", "text/html")
                            << "The school server sent an unexpected answer" + tail;
            row("no answer in time") << save << FakeReply::neverAnswer()
                                     << "The school server did not answer in time" + tail;
            row("504") << save << gateway << "The school server did not answer (code 504)" + tail;
            row("broken after sending") << save << FakeReply::drop()
                                        << "The connection to the school server broke after this was sent" + tail;
        }
    }
    void unknownOutcomeHoldsTheSave()
    {
        QFETCH(QByteArray, save);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        if (message.startsWith("The school server did not answer in time")) {
            arrival.emplace(*server);
            shell->api().sharedClient()->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        open();
        waitForList();
        const int loads = int(pageLoads().size());
        if (save == "create") {
            server->enqueueAdmin("POST", "hostels", reply);
            RecordFields* form = screen->createFields();
            QTest::keyClicks(form->textField("name")->lineEdit(), "East Wing");
            QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
            QTRY_COMPARE(snacks, QStringList{"error: " + message});
            QPushButton* reload = heldSaveButton(screen);
            QVERIFY(reload && reload->isVisible());
            QVERIFY(!screen->createSaveButton()->isEnabled());
            QCOMPARE(form->textField("name")->text(), QString("East Wing"));
            QCOMPARE(int(pageLoads().size()), loads);
            QTest::mouseClick(reload, Qt::LeftButton);
            // The school never got it: the record is looked for by its name (the list shows a
            // page of more) and the list read again; not found so, it is looked for on both
            // pages of the list, which has no more records than it had (the list, read once,
            // is not read again). Save comes back with the typed work.
            QTRY_VERIFY2(screen->createSaveButton()->isEnabled(), qPrintable(snacks.join(" / ")));
            QVERIFY(snacks.contains("error: " + kFoundNotBooked));
            QCOMPARE(int(pageLoads().size()), loads + 4);
            QCOMPARE(pageLoads().at(loads + 1).queryValue("search"), std::optional<QString>(""));
            QCOMPARE(pageLoads().at(loads).queryValue("search"), std::optional<QString>("East Wing"));
            QCOMPARE(pageLoads().at(loads + 3).queryValue("page"), std::optional<QString>("2"));
            QVERIFY(!heldSaveButton(screen));
            QCOMPARE(form->textField("name")->text(), QString("East Wing"));
            QCOMPARE(sent("POST").size(), 1);
        } else if (save == "edit") {
            server->enqueueAdmin("PUT", "hostels/1", reply);
            pressAction(0, 0);
            FormDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
            QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
            name->selectAll();
            QTest::keyClicks(name, "North Wing");
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(snacks, QStringList{"error: " + message});
            QPushButton* reload = heldSaveButton(dialog);
            QVERIFY(reload && reload->isVisible());
            QVERIFY(!dialog->saveButton()->isEnabled());
            QVERIFY(dialog->cancelButton()->isEnabled());
            // The record is read again; the school does not hold the new name: the typed
            // name stays, and Save is offered again.
            QTest::mouseClick(reload, Qt::LeftButton);
            QTRY_VERIFY(dialog->saveButton()->isEnabled());
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->fields()->textField("name")->text(), QString("North Wing"));
            QCOMPARE(sent("PUT").size(), 1);
            // Closed: the list behind is read again, as the save may have been booked.
            const int before = int(pageLoads().size());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            answerDiscard();
            QTRY_VERIFY(!window->findChild<FormDialog*>());
            QTRY_COMPARE(int(pageLoads().size()), before + 1);
        } else {
            server->enqueueAdmin("DELETE", "hostels/1", reply);
            pressAction(0, 1);
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
            QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
            // A delete whose answer was lost reads its list again and says, as a delete, what
            // it shows: the school never got it, and the record is still listed.
            QTRY_COMPARE(snacks, QStringList{"error: " + kDeleteLostStands});
            QTRY_COMPARE(int(pageLoads().size()), loads + 1);
            QCOMPARE(sent("DELETE").size(), 1);
        }
    }

    // A new record whose answer was lost, the school holding it as the list cannot match (its
    // name written otherwise): "Reload and check" reads the list once and cannot tell. Once the
    // school holds it as sent, the next press reads the list again and finds it booked.
    void eachReloadAndCheckReadsTheListAgain()
    {
        store.records.resize(3);
        open();
        waitForList();
        server->enqueueAdmin("POST", "hostels", FakeReply::drop());
        RecordFields* form = screen->createFields();
        QTest::keyClicks(form->textField("name")->lineEdit(), "East Wing");
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(screen)));
        Json filed = sent("POST").at(0).json();
        filed["id"] = store.nextId++;
        filed["campus"] = "Main";
        filed["name"] = "east wing";
        store.records.push_back(filed);

        snacks.clear();
        const int loads = int(pageLoads().size());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(snacks, QStringList{"error: " + kCannotTell});
        // The list as shown, the name searched, the one page read: the list once.
        QCOMPARE(int(pageLoads().size()), loads + 3);
        QCOMPARE(pageLoads().at(loads + 1).queryValue("search"), std::optional<QString>("East Wing"));
        QCOMPARE(heldSaveButton(screen), reload);
        QCOMPARE(form->textField("name")->text(), QString("East Wing"));

        store.records.back()["name"] = "East Wing";
        snacks.clear();
        QTRY_VERIFY(reload->isEnabled());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(snacks, QStringList{"Hostel saved."});
        QCOMPARE(pageLoads().at(loads + 3).queryValue("search"), std::optional<QString>(""));
        QTRY_COMPARE(form->textField("name")->text(), QString());
        QVERIFY(!heldSaveButton(screen));
        QCOMPARE(sent("POST").size(), 1);
    }

    // The edit dialog's record, read again after an unknown outcome, holds what was sent:
    // the save was booked, and the dialog closes as saved.
    void aHeldEditThatWasBookedClosesAsSaved()
    {
        open();
        waitForList();
        server->enqueueAdmin("PUT", "hostels/1", FakeReply::drop());
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        name->selectAll();
        QTest::keyClicks(name, "North Wing");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(dialog)));
        store.records.front()["name"] = "North Wing";  // the school had booked it
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QTRY_COMPARE(nameAt(0), QString("North Wing"));
        QCOMPARE(sent("PUT").size(), 1);
    }

    void editOpensAsASheetOnPhoneWidth()
    {
        open();
        window->resize(500, 900);
        waitForList();
        QTRY_VERIFY(screen->grid()->table()->table()->rows().size() == 15);
        screen->grid()->table()->table()->rows().at(0).cells.at(4).actions.at(0).onTriggered();
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QCOMPARE(dialog->form(), FormDialog::Form::Sheet);
        QCOMPARE(dialog->fields()->textField("name")->text(), QString("Hostel 1"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QCOMPARE(sent("PUT").size(), 1);
        QCOMPARE(sent("PUT").at(0).path(), QString("/api/admin/hostels/1"));
        QTRY_COMPARE(pageLoads().size(), 3);  // the first load, the save's fresh read, the reload
    }

    void failedLookupsKeepTheFormClosed()
    {
        server->enqueueAdmin("GET", "lookups/hostel-form", FakeReply::json(500, Json{{"error", "Lookups are down."}}));
        open();
        QVERIFY(!screen->createSaveButton()->isEnabled());
        QVERIFY(screen->formProgress()->isVisible());
        QTRY_COMPARE(screen->formSign()->state(), LoadSign::State::Failed);
        QVERIFY(screen->lookupsErrorLabel()->isVisible());
        QCOMPARE(screen->lookupsErrorLabel()->text(), QString("Lookups are down."));
        QVERIFY(!screen->formProgress()->isVisible());
        QVERIFY(!screen->createSaveButton()->isEnabled());
        QVERIFY(!screen->createFields());
        // The list works regardless.
        QTRY_COMPARE(screen->grid()->table()->rowCount(), 15);
        // "Try again" asks for the lookups again, and the form opens.
        QTest::mouseClick(screen->formSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->createFields());
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/hostel-form").size(), 2);
        QVERIFY(screen->createSaveButton()->isEnabled());
        QVERIFY(!screen->formSign()->isVisible());
    }

    // A list whose first page fails says why in its place and offers "Try again"; the failure
    // of a later page stays above the rows it keeps (below).
    void failedFirstPageOffersTryAgain()
    {
        server->enqueueAdmin("GET", "hostels", FakeReply::text(503, "<html>Down for maintenance</html>", "text/html"));
        open();
        QTRY_VERIFY(screen->grid());
        LoadSign* sign = screen->grid()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(),
                 QString("The school server had a problem (code 503). Please try again shortly."));
        QVERIFY(!screen->grid()->progressBar()->isVisible());
        QVERIFY(!screen->grid()->errorLabel()->isVisible());
        QVERIFY(!screen->grid()->table()->isVisible());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->grid()->table()->rowCount(), 15);
        QCOMPARE(pageLoads().size(), 2);
        QVERIFY(!sign->isVisible());
        QVERIFY(!screen->grid()->errorLabel()->isVisible());
    }

    // Page 2 fails: page 1's rows stay under what failed and "Try again", and the pager stays
    // on the page shown. Next, "Try again" and the screen's reload each ask for page 2 again,
    // never page 3.
    void failedPageKeepsTheRowsAndThePager_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Next") << "next";
        QTest::newRow("Try again") << "retry";
        QTest::newRow("the screen's reload") << "reload";
    }
    void failedPageKeepsTheRowsAndThePager()
    {
        QFETCH(QString, way);
        open();
        waitForList();
        server->enqueueAdmin("GET", "hostels", FakeReply::json(500, Json{{"error", "List is down."}}));
        QTest::mouseClick(screen->grid()->pager()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->grid()->errorLabel()->isVisible());
        QCOMPARE(screen->grid()->errorLabel()->text(), QString("List is down."));
        QVERIFY(screen->grid()->retryButton()->isVisible());
        QCOMPARE(screen->grid()->retryButton()->text(), QString("Try again"));
        QCOMPARE(screen->grid()->table()->rowCount(), 15);
        QCOMPARE(screen->grid()->pager()->textLabel()->text(), QString("1 - 15 of 16"));
        QCOMPARE(screen->grid()->page(), 1);

        const qsizetype before = pageLoads().size();
        if (way == "next") {
            QTest::mouseClick(screen->grid()->pager()->nextButton(), Qt::LeftButton);
        } else if (way == "retry") {
            QTest::mouseClick(screen->grid()->retryButton(), Qt::LeftButton);
        } else {
            auto controller = screen->gridController();
            QCoro::waitFor(controller->reload());
        }
        QTRY_COMPARE(screen->grid()->table()->rowCount(), 1);
        QCOMPARE(pageLoads().size(), before + 1);
        QCOMPARE(pageLoads().last().queryValue("page"), std::optional<QString>("2"));
        QVERIFY(!screen->grid()->errorLabel()->isVisible());
        QCOMPARE(screen->grid()->pager()->textLabel()->text(), QString("16 - 16 of 16"));
    }

    // Deleting the only record of the last page shows the last page that exists, with
    // its pager, instead of an empty list with no way back.
    void deletingTheLastPagesOnlyRecordStepsBack()
    {
        for (int i = 17; i <= 31; ++i)
            store.add("Hostel " + std::to_string(i));
        open();
        waitForList();
        RecordList* grid = screen->grid();
        QTest::mouseClick(grid->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->page(), 2);
        QTRY_VERIFY(grid->pager()->nextButton()->isEnabled());
        QTest::mouseClick(grid->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->page(), 3);
        QTRY_COMPARE(grid->table()->rowCount(), 1);
        pressAction(0, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sent("DELETE").size(), 1);
        QTRY_COMPARE(grid->page(), 2);
        QTRY_COMPARE(grid->table()->rowCount(), 15);
        QCOMPARE(pageLoads().last().queryValue("page"), std::optional<QString>("2"));
        QVERIFY(!grid->pager()->isHidden());
        QCOMPARE(grid->pager()->textLabel()->text(), QString("16 - 30 of 30"));
        QVERIFY(!grid->table()->showsEmptyText());
    }

    // The dialogs a screen opens go with it: when the shell (and the screen in it) is
    // deleted, say by a sign-out, nothing is left standing over the next screen.
    void dialogsCloseWithTheirScreen_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("edit dialog") << 0;
        QTest::newRow("delete question") << 1;
    }
    void dialogsCloseWithTheirScreen()
    {
        QFETCH(int, action);
        open();
        waitForList();
        pressAction(0, action);
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = window->findChild<QDialog*>()));
        QVERIFY(dialog->isVisible());
        delete screen;
        screen = nullptr;
        shell.reset();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(sent("PUT").size() + sent("DELETE").size(), 0);
    }

    // The screen keeps its own copy of the API (it shares the client), never a pointer
    // into the shell: a save after the shell's state went still reaches the server.
    void anEditOutlivesTheShellsState()
    {
        open();
        waitForList();
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        shell.reset();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sent("PUT").size(), 1);
        QCOMPARE(sent("PUT").at(0).path(), QString("/api/admin/hostels/1"));
        QTRY_COMPARE(pageLoads().size(), 3);  // the first load, the save's fresh read, the reload
    }

    // While its save runs the edit dialog cannot be dismissed; the save completes, the
    // dialog closes and the list shows the change.
    void aBusyDialogCannotBeDismissed_data()
    {
        QTest::addColumn<QString>("dismiss");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window close") << "close";
    }
    void aBusyDialogCannotBeDismissed()
    {
        QFETCH(QString, dismiss);
        open();
        waitForList();
        server->onPrefix("PUT", "/api/admin/hostels/", FakeReply::json(200, Json{{"id", 1}}).withDelay(400));
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isBusy());
        if (dismiss == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(sent("PUT").size(), 1);
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QTRY_COMPARE(pageLoads().size(), 3);  // the first load, the save's fresh read, the reload
        QTRY_COMPARE(snacks, QStringList{"Hostel saved."});
    }

    // The create form cannot be typed in while its save runs, so nothing typed then is
    // wiped when the saved form starts again.
    void theCreateFormIsReadOnlyWhileSaving()
    {
        open();
        waitForList();
        server->onAdmin("POST", "hostels", FakeReply::json(200, Json{{"id", 40}}).withDelay(400));
        RecordFields* form = screen->createFields();
        QLineEdit* name = form->textField("name")->lineEdit();
        QTest::keyClicks(name, "North");
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->isBusy());
        QTest::keyClicks(name, " Wing");
        QCOMPARE(form->textField("name")->text(), QString("North"));
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(sent("POST").size(), 1);
        QCOMPARE(form->textField("name")->text(), QString());
        QTest::keyClicks(form->textField("name")->lineEdit(), "South");
        QCOMPARE(form->textField("name")->text(), QString("South"));
    }

    // A field typed into and cleared again where the record had nothing is no change: the edit
    // dialog closes at Cancel without asking, and the page can be left without the question.
    void aFieldTypedIntoAndClearedAgainIsNoChange()
    {
        store.records.front()["location"] = nullptr;
        open();
        waitForList();
        QLineEdit* createName = screen->createFields()->textField("name")->lineEdit();
        QTest::keyClicks(createName, "N");
        QVERIFY(UnsavedEdits::in(screen));
        QTest::keyClick(createName, Qt::Key_Backspace);
        QVERIFY(!UnsavedEdits::in(screen));

        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QPlainTextEdit* location = dialog->fields()->textField("location")->textEdit();
        QVERIFY(location->toPlainText().isEmpty());
        QTest::keyClicks(location, "Go");
        QTest::keyClick(location, Qt::Key_Backspace);
        QTest::keyClick(location, Qt::Key_Backspace);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QVERIFY(!window->findChild<ConfirmPrompt*>());
    }

    // A row without a usable "id" is neither edited nor deleted: nothing goes to ".../0".
    void aRowWithoutAnIdIsRefused_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("id");  // "" leaves the key out
        QTest::newRow("edit, no id") << 0 << QByteArray();
        QTest::newRow("edit, id not a number") << 0 << QByteArray(R"("abc")");
        QTest::newRow("delete, no id") << 1 << QByteArray();
        QTest::newRow("delete, id null") << 1 << QByteArray("null");
    }
    void aRowWithoutAnIdIsRefused()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, id);
        if (id.isEmpty())
            store.records.front().erase("id");
        else
            store.records.front()["id"] = Json::parse(id.toStdString());
        open();
        waitForList();
        pressAction(0, action);
        QTRY_COMPARE(snacks, QStringList{"error: Something went wrong. Please try again."});
        QVERIFY(!window->findChild<QDialog*>());
        QCOMPARE(sent("PUT").size() + sent("DELETE").size(), 0);
    }

    void reloadWithoutAGridDoesNothing()
    {
        auto controller = std::make_shared<RecordListHandle>();
        {
            RecordList::Options options;
            options.controller = controller;
            options.loader = [](QString, int, int) -> QCoro::Task<Json> { co_return Json{{"items", Json::array()}}; };
            RecordList grid(options);
            QCOMPARE(controller->grid(), &grid);
            QTRY_VERIFY(grid.table()->showsEmptyText());
            QVERIFY(grid.pager()->isHidden());
        }
        QVERIFY(!controller->grid());
        QCoro::waitFor(controller->reload());
    }

    void onlyTheLatestPageCounts()
    {
        // Each load answers when the test opens its gate; the answer names the page asked for.
        std::map<int, std::unique_ptr<Gate>> gates;
        for (int page = 1; page <= 2; ++page)
            gates[page] = std::make_unique<Gate>();
        auto* g = &gates;
        RecordList::Options options;
        options.headers = {"Page"};
        options.rowBuilder = [](const Json& row, int) { return std::vector<TableCell>{asText(member(row, "page"))}; };
        options.loader = [g](QString, int page, int) -> QCoro::Task<Json> {
            Gate* gate = g->at(page).get();
            co_await qCoro(gate, &Gate::opened);
            co_return Json{{"items", Json::array({Json{{"page", page}}})}, {"total", 30}};
        };
        RecordList grid(options);
        grid.show();
        QVERIFY(!grid.progressBar()->parentWidget()->isHidden());
        Q_EMIT gates[1]->opened();
        QTRY_COMPARE(grid.table()->rowCount(), 1);
        QVERIFY(grid.progressBar()->parentWidget()->isHidden());

        // Page 2 answers, then a reload of page 1 started before it (a stale answer) arrives.
        gates[1] = std::make_unique<Gate>();
        auto stale = grid.load();  // page 1 again
        QTest::mouseClick(grid.pager()->nextButton(), Qt::LeftButton);
        Q_EMIT gates[2]->opened();
        QTRY_COMPARE(grid.table()->table()->rows().at(0).cells.at(0).text, QString("2"));
        Q_EMIT gates[1]->opened();
        QCoro::waitFor(std::move(stale));
        QCOMPARE(grid.table()->table()->rows().at(0).cells.at(0).text, QString("2"));
        QCOMPARE(grid.page(), 2);
    }

    // The page is left (the dialog goes with it) while an edit's save reads the record again:
    // with nothing to ask about, the save still goes out with the user's change, and nothing
    // is said; a refusal would be told on the window.
    void anEditLeftWhileItReadsAgainIsStillSaved()
    {
        store.add("East Wing");
        open();
        waitForList();
        pressAction(0, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FormDialog*>()));
        QPlainTextEdit* location = dialog->fields()->findChild<QPlainTextEdit*>();
        QVERIFY(location);
        location->setFocus();
        location->moveCursor(QTextCursor::End);
        QTest::keyClicks(location, ", east gate");
        store.listDelay = 300;
        const qsizetype reads = pageLoads().size();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(pageLoads().size(), reads + 1);
        delete screen;
        screen = nullptr;
        QTRY_VERIFY(!window->findChild<FormDialog*>());
        QTRY_COMPARE(sent("PUT").size(), 1);
        QCOMPARE(asText(member(sent("PUT").at(0).json(), "location")), QString("Block A, east gate"));
        QCOMPARE(asText(member(sent("PUT").at(0).json(), "campus")), QString("Main"));
        QVERIFY(!snacks.join(" ").contains("error: "));
    }
};

QTEST_MAIN(RecordScreenTest)
#include "tst_record_screen.moc"
