// The record list as a page that picks rows meets it: rows ticked by keys and by the header's
// "Select all", named in the order they were ticked; new rows come unticked while a failed load
// keeps the rows and their ticks; a list that waits for its criteria shows what to choose and
// loads nothing until asked, and waits again when they go; a search says what it found in the
// page's words; pages of the size the user chooses; a held save's read of the list again. A
// record's own action (a delete too) runs once at a time, also while it is held after an
// answer that was lost.
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/table_header.h"
#include "support/table_keys.h"
#include "support/task_result.h"
#include "support/messages_said.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <coroutine>
#include <map>
#include <memory>

using namespace zorvane;
using zorvane::testing::runTask;

namespace {

// Opened by the test when the school may answer.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The school's side of the list: the names it answers, whether it fails, how often it was read;
// with a gate, each answer waits for it to open.
struct Names {
    QStringList names{"Ali", "Sara", "Omar"};
    bool failing = false;
    int reads = 0;
    Gate* gate = nullptr;
};

RecordList::Options namesList(const std::shared_ptr<Names>& school)
{
    RecordList::Options options;
    options.headers = {"Name"};
    options.searchable = false;
    options.paged = false;
    options.ticks = true;
    options.rowBuilder = [](const Json& row, int) { return std::vector<TableCell>{asText(member(row, "name"))}; };
    options.loader = RecordList::wholeList([school]() -> QCoro::Task<JsonRows> {
        ++school->reads;
        if (school->gate)
            co_await qCoro(school->gate, &Gate::opened);
        if (school->failing)
            throw ApiException(QStringLiteral("The names could not be read."));
        JsonRows rows;
        for (const QString& name : school->names)
            rows.push_back(Json{{"name", name.toStdString()}});
        co_return rows;
    });
    return options;
}

QStringList namesOf(const JsonRows& rows)
{
    QStringList names;
    for (const Json& row : rows)
        names << asText(member(row, "name"));
    return names;
}

// The list in a window wide enough for the table's header, shown.
RecordList* shownList(QWidget& window, RecordList::Options options)
{
    window.resize(900, 600);
    auto* list = new RecordList(std::move(options));
    (new QVBoxLayout(&window))->addWidget(list);
    window.show();
    return list;
}

// Ticks or unticks row `row` as a keyboard user does: the row made current, then Space.
void pressTick(RecordList& list, int row)
{
    QTableView* view = list.table()->table()->tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Space);
}

// A record's action as the school answers it once `gate` opens: "refused", "lost" (no answer
// came) or else done; `sent` counts the times it went out.
ServerAction gatedAction(Gate* gate, int* sent, QString outcome)
{
    return [gate, sent, outcome]() -> QCoro::Task<void> {
        ++*sent;
        co_await qCoro(gate, &Gate::opened);
        if (outcome == "refused")
            throw ApiException(QStringLiteral("Not allowed."));
        if (outcome == "lost")
            throw outcomeUnknown(QStringLiteral("No answer came: it may or may not have been saved."));
    };
}

// The action of record `id`, as a page's button starts it.
QCoro::Task<void> act(QWidget* page, ActingRecords acting, qint64 id, ServerAction action,
                      std::function<QCoro::Task<void>()> reload)
{
    co_await actOnRow(
        page, {.send = action, .done = QStringLiteral("Done"), .on = ActingRecord{acting, id}, .reload = reload});
}

// The delete of record 7, its answer put in `answer`.
QCoro::Task<void> removeAfterAsking(std::optional<bool>* answer, QWidget* page, ActingRecords acting,
                                    ServerAction action)
{
    *answer = co_await deleteAfterAsking(page, {.question = QStringLiteral("Delete?"),
                                                .send = action,
                                                .done = QStringLiteral("Deleted"),
                                                .under = ActingRecord{acting, 7}});
}

}  // namespace

class RecordListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zorvane::testing::quickSnacks();
    }

    // A second press on a record while its action runs, or is held, starts nothing; other records
    // act meanwhile. Once through the records are read again; a refusal reads nothing.
    void aRecordActsOnceAtATime_data()
    {
        QTest::addColumn<QString>("outcome");  // "done", "refused" or "lost"
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("done") << "done" << true;
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("lost answer") << "lost" << false;
    }
    void aRecordActsOnceAtATime()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, readAgain);
        QWidget page;
        page.resize(600, 400);
        new QVBoxLayout(&page);
        page.show();
        Gate gate;
        int sent = 0;
        int reads = 0;
        const ServerAction action = gatedAction(&gate, &sent, outcome);
        const std::function<QCoro::Task<void>()> reload = [&reads]() -> QCoro::Task<void> {
            ++reads;
            co_return;
        };
        ActingRecords acting;
        // A held action ends with its page, after this test: what it tells outlives the test.
        auto changes = std::make_shared<int>(0);
        acting.onChange([changes] { ++*changes; });
        runDetached(act(&page, acting, 7, action, reload));
        QVERIFY(acting.contains(7));
        runDetached(act(&page, acting, 7, action, reload));
        QCOMPARE(sent, 1);
        runDetached(act(&page, acting, 8, action, reload));
        QCOMPARE(sent, 2);
        Q_EMIT gate.opened();
        if (outcome == "lost")
            QTRY_VERIFY(heldSaveButton(&page));
        else
            QTRY_VERIFY(!acting.contains(7) && !acting.contains(8));
        QTRY_COMPARE(reads, readAgain ? 2 : 0);
        if (outcome == "lost") {
            // Held until "Reload and check": a press meanwhile sends nothing.
            QVERIFY(acting.contains(7));
            runDetached(act(&page, acting, 7, action, reload));
            QCOMPARE(sent, 2);
            QPushButton* check = heldSaveButton(&page);
            QVERIFY(check);
            // The page holds no list to read again: the hold stays until one is read.
            QTest::mouseClick(check, Qt::LeftButton);
            QTRY_VERIFY(check->isEnabled());
            QVERIFY(acting.contains(7));
        } else {
            QVERIFY(!acting.contains(7));
        }
        QVERIFY(*changes >= 2);
    }

    // A record's delete is asked once: while the question shows or the delete runs, a second
    // press asks nothing; an answer that was lost counts as gone, for the page to read again.
    void aRecordsDeleteIsAskedOnce_data()
    {
        QTest::addColumn<QString>("outcome");  // "done", "refused", "lost" or "no"
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted") << "done" << true;
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("lost answer") << "lost" << true;
        QTest::newRow("not confirmed") << "no" << false;
    }
    void aRecordsDeleteIsAskedOnce()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, gone);
        QWidget page;
        page.resize(600, 400);
        page.show();
        Gate gate;
        int sent = 0;
        const ServerAction action = gatedAction(&gate, &sent, outcome);
        ActingRecords acting;
        std::optional<bool> answer;
        runDetached(removeAfterAsking(&answer, &page, acting, action));
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = page.findChild<ConfirmPrompt*>()) && prompt->isVisible());
        std::optional<bool> second;
        runDetached(removeAfterAsking(&second, &page, acting, action));
        QCOMPARE(second, std::optional<bool>(false));
        QCOMPARE(page.findChildren<ConfirmPrompt*>().size(), 1);
        QTest::mouseClick(outcome == "no" ? prompt->cancelButton() : prompt->confirmButton(), Qt::LeftButton);
        if (outcome != "no") {
            QTRY_COMPARE(sent, 1);
            QVERIFY(acting.contains(7));
            Q_EMIT gate.opened();
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, gone);
        QVERIFY(!acting.contains(7));
        QCOMPARE(sent, outcome == "no" ? 0 : 1);
    }

    void ticksNameTheRowsInTheOrderTheyWereTicked()
    {
        auto school = std::make_shared<Names>();
        QWidget window;
        RecordList* list = shownList(window, namesList(school));
        QTRY_COMPARE(list->table()->rowCount(), 3);
        QSignalSpy changes(list, &RecordList::ticksChanged);

        pressTick(*list, 2);
        pressTick(*list, 0);
        QCOMPARE(list->tickedRows(), (QList<int>{2, 0}));
        QCOMPARE(namesOf(list->ticked()), (QStringList{"Omar", "Ali"}));
        pressTick(*list, 2);
        QCOMPARE(namesOf(list->ticked()), QStringList{"Ali"});
        QCOMPARE(changes.size(), 3);

        // "Select all" in the header ticks every row of the page in table order, and clears them.
        SelectAllBox* all = list->table()->table()->tableView()->header()->selectAllBox();
        QVERIFY(all && all->isVisible());
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(namesOf(list->ticked()), (QStringList{"Ali", "Sara", "Omar"}));
        QCOMPARE(all->checkState(), Qt::Checked);
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(list->ticked().empty());
        QCOMPARE(all->checkState(), Qt::Unchecked);
    }

    // A school of tens of thousands of records: the list shows them all, yet makes cells only
    // for the rows it shows and measures, so the window is not held for every record and the
    // memory does not grow with them. A row far down reads its own record when it is reached,
    // ticks as any other, and a note it carries gives it the height the note needs.
    void aLongListMakesOnlyTheRowsItShows()
    {
        auto school = std::make_shared<Names>();
        constexpr int kRecords = 20000;
        school->names.clear();
        for (int i = 0; i < kRecords; ++i)
            school->names << QStringLiteral("Name %1").arg(i);
        RecordList::Options options = namesList(school);
        auto made = std::make_shared<int>(0);
        options.rowBuilder = [made](const Json& row, int index) {
            ++*made;
            TableCell name(asText(member(row, "name")));
            if (index == kRecords - 2)
                name.note = QStringLiteral("Left the school");
            return std::vector<TableCell>{name};
        };
        // In a page that scrolls, as every page is.
        QWidget window;
        window.resize(900, 600);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto* list = new RecordList(std::move(options));
        scroll->setWidget(list);
        (new QVBoxLayout(&window))->addWidget(scroll);
        window.show();
        QTRY_COMPARE(list->table()->rowCount(), kRecords);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(*made < kRecords / 10, qPrintable(QString::number(*made)));

        QTableView* view = list->table()->table()->tableView();
        const int plain = view->rowHeight(kRecords - 1);
        QCOMPARE(testing::cellReading(list->table(), kRecords - 1, 0), QString("Name 19999"));
        // Read by a screen reader, the row with a note is made, then laid out to show it.
        QCOMPARE(testing::cellReading(list->table(), kRecords - 2, 0), QString("Name 19998, Left the school"));
        QTRY_VERIFY(view->rowHeight(kRecords - 2) > plain);
        pressTick(*list, kRecords - 1);
        QCOMPARE(namesOf(list->ticked()), QStringList{"Name 19999"});
        QVERIFY2(*made < kRecords / 10, qPrintable(QString::number(*made)));
    }

    // Steps: "t2" ticks row 2 of three by keys, "u2" unticks it, "a" ticks all, "n" unticks all.
    void theTickingOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("as ticked") << QStringList{"t2", "t0", "t1"} << QList<int>{2, 0, 1};
        QTest::newRow("ticked again goes last") << QStringList{"t2", "t0", "u2", "t2"} << QList<int>{0, 2};
        QTest::newRow("all is table order") << QStringList{"t2", "a"} << QList<int>{0, 1, 2};
        QTest::newRow("then a tick goes last") << QStringList{"a", "u0", "t0"} << QList<int>{1, 2, 0};
        QTest::newRow("all off empties") << QStringList{"t1", "n"} << QList<int>{};
    }
    void theTickingOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, order);
        auto school = std::make_shared<Names>();
        QWidget window;
        RecordList* list = shownList(window, namesList(school));
        QTRY_COMPARE(list->table()->rowCount(), 3);
        for (const QString& step : steps) {
            const bool ticked = list->tickedRows().contains(step.mid(1).toInt());
            switch (step.at(0).toLatin1()) {
            case 't': QVERIFY(!ticked); pressTick(*list, step.mid(1).toInt()); break;
            case 'u': QVERIFY(ticked); pressTick(*list, step.mid(1).toInt()); break;
            case 'a': list->setAllTicked(true); break;
            default: list->setAllTicked(false); break;
            }
        }
        QCOMPARE(list->tickedRows(), order);
    }

    // A reload that fails leaves the rows on screen as they are, with what was ticked on them
    // and a cell the page changed; new rows come unticked, so that nothing ticked on old rows
    // is acted on in new ones.
    void newRowsComeUntickedAFailedLoadKeepsTheTicks()
    {
        auto school = std::make_shared<Names>();
        QWidget window;
        RecordList* list = shownList(window, namesList(school));
        QTRY_COMPARE(list->table()->rowCount(), 3);
        pressTick(*list, 1);
        QCOMPARE(namesOf(list->ticked()), QStringList{"Sara"});

        list->table()->setCell(0, 0, TableCell(QStringLiteral("Ali (changed)")));

        school->failing = true;
        QCoro::waitFor(list->load());
        QVERIFY(list->errorLabel()->text().contains("The names could not be read."));
        QCOMPARE(list->table()->rowCount(), 3);
        QCOMPARE(list->table()->table()->rows().at(0).cells.at(0).text, QString("Ali (changed)"));
        QCOMPARE(namesOf(list->ticked()), QStringList{"Sara"});

        school->failing = false;
        school->names = {"Zara", "Ali"};
        QSignalSpy shown(list, &RecordList::rowsShown);
        QCoro::waitFor(list->load());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(list->table()->rowCount(), 2);
        QVERIFY(list->ticked().empty());
        QVERIFY(list->tickedRows().isEmpty());
        QCOMPARE(list->table()->table()->tableView()->header()->selectAllBox()->checkState(), Qt::Unchecked);
    }

    // A list that waits for the page's criteria reads nothing and says what to choose; asked,
    // it shows its loading sign, its page's Search spinning, then its rows or, when none, its
    // empty text.
    void aWaitingListLoadsOnlyWhenAsked_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("said");
        QTest::newRow("some found") << QStringList{"Ali", "Sara"} << "2 students.";
        QTest::newRow("none found") << QStringList{} << "No student in this class.";
    }
    void aWaitingListLoadsOnlyWhenAsked()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, said);
        auto school = std::make_shared<Names>();
        school->names = names;
        Gate gate;
        school->gate = &gate;
        QWidget window;
        QStringList snacks;
        connect(SnackHost::of(&window), &SnackHost::shown, &window,
                [&snacks](const QString& message, bool) { snacks << message; });
        RecordList::Options options = namesList(school);
        auto* search = new SearchButton(QStringLiteral("Search"), [] {}, &window);
        options.searchButton = search;
        options.waitText = QStringLiteral("Choose the class and press Search.");
        options.emptyText = QStringLiteral("No student in this class.");
        options.foundText = [](std::int64_t count) {
            return count == 0 ? QStringLiteral("No student in this class.") : QStringLiteral("%1 students.").arg(count);
        };
        RecordList* list = shownList(window, options);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(list->waiting());
        QVERIFY(list->table()->isVisible() && list->table()->showsEmptyText());
        QCOMPARE(list->table()->emptyLabel()->text(), QString("Choose the class and press Search."));
        QVERIFY(!list->loadSign()->isVisible());
        QCOMPARE(school->reads, 0);

        QVERIFY(!search->isBusy());
        runDetached(list->startOver());
        QVERIFY(!list->waiting());
        QVERIFY(list->loadSign()->isVisible());
        QVERIFY(!list->table()->isVisible());
        // The page's Search spins while the list loads, and takes no second press.
        QVERIFY(search->isBusy() && !search->isEnabled());
        Q_EMIT gate.opened();
        QTRY_VERIFY(list->table()->isVisible());
        QVERIFY(!search->isBusy());
        QCOMPARE(school->reads, 1);
        QCOMPARE(list->table()->rowCount(), int(names.size()));
        if (names.isEmpty())
            QCOMPARE(list->table()->emptyLabel()->text(), QString("No student in this class."));
        QTRY_COMPARE(snacks, QStringList{said});
    }

    // Criteria no longer complete: the list says what to choose again, in place of its rows, and
    // an answer still on its way for the criteria before is not shown; chosen again, it loads.
    void aListWaitsAgainWhenItsCriteriaGo()
    {
        auto school = std::make_shared<Names>();
        QWidget window;
        RecordList::Options options = namesList(school);
        options.waitText = QStringLiteral("Choose the class.");
        options.foundText = [](std::int64_t) { return QString(); };
        RecordList* list = shownList(window, options);
        QCoro::waitFor(list->startOver());
        QCOMPARE(list->table()->rowCount(), 3);

        list->waitAgain();
        QVERIFY(list->waiting());
        QVERIFY(!list->rows());
        QVERIFY(list->table()->isVisible() && list->table()->showsEmptyText());
        QCOMPARE(list->table()->emptyLabel()->text(), QString("Choose the class."));

        // Chosen, then left again while the answer is on its way.
        Gate gate;
        school->gate = &gate;
        school->names = {"Zara"};
        runDetached(list->startOver());
        QVERIFY(list->loadSign()->isVisible());
        list->waitAgain();
        QVERIFY(!list->loadSign()->isVisible());
        Q_EMIT gate.opened();
        QTRY_COMPARE(school->reads, 2);
        QCoreApplication::processEvents();
        QVERIFY(list->waiting());
        QVERIFY(!list->rows());
        QCOMPARE(list->table()->rowCount(), 0);
        QCOMPARE(list->table()->emptyLabel()->text(), QString("Choose the class."));

        school->gate = nullptr;
        QCoro::waitFor(list->startOver());
        QCOMPARE(school->reads, 3);
        QCOMPARE(namesOf(*list->rows()), QStringList{"Zara"});
        QCOMPARE(list->table()->rowCount(), 1);
    }

    // A page size set asks for page 1 at that size, and the pager counts by it.
    void aPageSizeSetLoadsPageOneAtThatSize()
    {
        auto asked = std::make_shared<QList<QPair<int, int>>>();
        RecordList::Options options;
        options.searchable = false;
        options.headers = {"Name"};
        options.pageSize = 20;
        options.rowBuilder = [](const Json& row, int) { return std::vector<TableCell>{asText(member(row, "name"))}; };
        options.loader = [asked](QString, int page, int pageSize) -> QCoro::Task<Json> {
            asked->append({page, pageSize});
            Json items = Json::array();
            for (int i = (page - 1) * pageSize; i < std::min(45, page * pageSize); ++i)
                items.push_back(Json{{"name", "Name " + std::to_string(i + 1)}});
            co_return Json{{"items", items}, {"total", 45}};
        };
        QWidget window;
        RecordList* list = shownList(window, options);
        QTRY_COMPARE(list->table()->rowCount(), 20);
        QCOMPARE(*asked, (QList<QPair<int, int>>{{1, 20}}));
        QCOMPARE(list->pager()->textLabel()->text(), QString("1 - 20 of 45"));

        QTest::mouseClick(list->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(list->pager()->textLabel()->text(), QString("21 - 40 of 45"));

        QCoro::waitFor(list->setPageSize(50));
        QCOMPARE(list->table()->rowCount(), 45);
        QCOMPARE(asked->last(), (QPair<int, int>{1, 50}));
        QCOMPARE(list->pageSize(), 50);
        QVERIFY(!list->pager()->isVisible());

        QCoro::waitFor(list->setPageSize(10));
        QCOMPARE(list->table()->rowCount(), 10);
        QCOMPARE(list->pager()->textLabel()->text(), QString("1 - 10 of 45"));
        QTest::mouseClick(list->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(asked->last(), (QPair<int, int>{2, 10}));
    }

    // A held save is released only by a read of the list that happened: none without a list or
    // while it waits for its criteria, and a read that failed says what failed.
    void aRecheckReadsTheListAgain_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("reads");
        QTest::addColumn<QString>("failure");
        QTest::newRow("read") << "shown" << false << 1 << "";
        QTest::newRow("read fails") << "shown" << true << 1 << "The names could not be read.";
        QTest::newRow("waiting") << "waiting" << false << 0 << kNothingReadAgain;
        QTest::newRow("no list") << "none" << false << 0 << kNothingReadAgain;
    }
    void aRecheckReadsTheListAgain()
    {
        QFETCH(QString, list);
        QFETCH(bool, failing);
        QFETCH(int, reads);
        QFETCH(QString, failure);
        auto school = std::make_shared<Names>();
        auto handle = std::make_shared<RecordListHandle>();
        QWidget window;
        RecordList::Options options = namesList(school);
        options.controller = handle;
        if (list == "waiting")
            options.waitText = QStringLiteral("Choose the class.");
        if (list != "none") {
            RecordList* shown = shownList(window, options);
            if (list == "shown")
                QTRY_COMPARE(shown->table()->rowCount(), 3);
        }
        const int before = school->reads;
        school->failing = failing;
        const auto result = runTask(handle->recheck());
        QCOMPARE(school->reads - before, reads);
        QCOMPARE(result.ok(), failure.isEmpty());
        if (!failure.isEmpty())
            QVERIFY2(result.apiMessage().contains(failure), qPrintable(result.apiMessage()));
    }

    // Found text that answers "" keeps a list's loads quiet.
    void anEmptyFoundTextSaysNothing()
    {
        auto school = std::make_shared<Names>();
        QWidget window;
        QStringList snacks;
        connect(SnackHost::of(&window), &SnackHost::shown, &window,
                [&snacks](const QString& message, bool) { snacks << message; });
        RecordList::Options options = namesList(school);
        options.waitText = QString();
        options.foundText = [](std::int64_t) { return QString(); };
        RecordList* list = shownList(window, options);
        QCoro::waitFor(list->startOver());
        QCOMPARE(list->table()->rowCount(), 3);
        QCOMPARE(school->reads, 1);
        QVERIFY(snacks.isEmpty());
    }

    // A save reads its record again by its id wherever another user's change has put it: out
    // of the search the list was read with, or pages away in a list sorted by name; a record
    // no longer listed is not found, and a server that pages wrongly is read no further than
    // it counts.
    void aRecordIsFoundByItsIdWhereverItNowStands_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("rename");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("found");
        QTest::newRow("renamed out of the search") << "Green" << "Blue Hall" << false << true;
        QTest::newRow("renamed two pages on") << "" << "Zz Hall" << false << true;
        QTest::newRow("deleted") << "Green" << QString() << true << false;
    }
    void aRecordIsFoundByItsIdWhereverItNowStands()
    {
        QFETCH(QString, search);
        QFETCH(QString, rename);
        QFETCH(bool, deleted);
        QFETCH(bool, found);
        // Fifty-one hostels sorted by name, fifteen a page; "Green House" (id 7) stood on page 1,
        // with the search and without.
        auto hostels = std::make_shared<std::map<qint64, QString>>();
        for (qint64 id = 1; id <= 50; ++id)
            (*hostels)[id] = QStringLiteral("M Hall %1").arg(id, 2, 10, QChar('0'));
        (*hostels)[51] = QStringLiteral("Green Annex");
        (*hostels)[7] = QStringLiteral("Green House");
        auto reads = std::make_shared<QStringList>();
        const RecordList::Loader loader = [hostels, reads](QString search, int page, int size) -> QCoro::Task<Json> {
            reads->append(search + "#" + QString::number(page));
            QList<std::pair<QString, qint64>> sorted;
            for (const auto& [id, name] : *hostels)
                if (name.contains(search, Qt::CaseInsensitive))
                    sorted.append({name, id});
            std::sort(sorted.begin(), sorted.end());
            Json items = Json::array();
            for (qsizetype at = qsizetype(page - 1) * size; at < sorted.size() && at < qsizetype(page) * size; ++at)
                items.push_back(Json{{"id", sorted[at].second}, {"hostelName", sorted[at].first.toStdString()}});
            co_return Json{{"items", items}, {"total", sorted.size()}};
        };
        if (deleted)
            hostels->erase(7);
        else
            (*hostels)[7] = rename;
        const auto row = runTask(rowById(loader, search, 1, 7));
        QVERIFY(row.ok());
        QCOMPARE(row.value->has_value(), found);
        if (found)
            QCOMPARE(asText(member(**row.value, "hostelName")), rename);
        else
            // The whole list without the search, page by page, and no further than it holds.
            QVERIFY2(reads->endsWith("#4"), qPrintable(reads->join(", ")));
    }
    void aServerThatPagesWronglyIsReadNoFurtherThanItCounts()
    {
        int reads = 0;
        const RecordList::Loader sameRows = [&reads](QString, int, int size) -> QCoro::Task<Json> {
            ++reads;
            Json items = Json::array();
            for (int i = 0; i < size; ++i)
                items.push_back(Json{{"id", 100 + i}});
            co_return Json{{"items", items}, {"total", 45}};
        };
        const auto row = runTask(rowById(sameRows, QString(), 1, 7));
        QVERIFY(row.ok());
        QVERIFY(!row.value->has_value());
        // Pages 1 and 2 near the page shown, then the three pages the count gives.
        QCOMPARE(reads, 5);
    }

    // A new record whose answer was lost, looked for in the list it joins: on the page shown, or
    // on every page of a list that cannot search. Booked wherever it stands; not booked only
    // when no row holds it and the list has no more records than it had; a record filed that
    // the rows show otherwise than sent (the school wrote the name its own way) leaves it untold,
    // never "not booked", and so do an equal record filed before on another page and a list
    // narrowed by the user's search, which the record may stand outside of, and an equal record
    // on the page shown, which the save may have set again.
    void aHeldNewRecordIsLookedForWhereItCanStand_data()
    {
        QTest::addColumn<bool>("everyPage");
        QTest::addColumn<int>("records");  // before the save, fifteen a page
        QTest::addColumn<QString>("equal");  // a record equal to the one sent, last, before the save
        QTest::addColumn<QString>("searched");  // what the user searched the list for
        QTest::addColumn<QString>("filed");  // what the school then holds more; none: nothing
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("reads");
        QTest::newRow("every page, booked on the second") << true << 20 << "" << "" << "Zara" << int(SaveCheck::Booked) << 3;
        QTest::newRow("every page, not booked") << true << 20 << "" << "" << "" << int(SaveCheck::NotBooked) << 3;
        QTest::newRow("every page, filed otherwise") << true << 20 << "" << "" << "zara" << int(SaveCheck::CannotTell) << 3;
        QTest::newRow("every page, one page") << true << 3 << "" << "" << "Zara" << int(SaveCheck::Booked) << 1;
        QTest::newRow("page shown, booked") << false << 3 << "" << "" << "Zara" << int(SaveCheck::Booked) << 1;
        QTest::newRow("page shown, not booked") << false << 3 << "" << "" << "" << int(SaveCheck::NotBooked) << 1;
        QTest::newRow("page shown, filed otherwise") << false << 3 << "" << "" << "zara" << int(SaveCheck::CannotTell) << 1;
        QTest::newRow("page shown, booked on the next") << false << 15 << "" << "" << "Zara" << int(SaveCheck::CannotTell) << 1;
        QTest::newRow("every page, an equal one before, booked")
            << true << 20 << "Zara" << "" << "Zara" << int(SaveCheck::Booked) << 3;
        QTest::newRow("every page, an equal one before, not booked")
            << true << 20 << "Zara" << "" << "" << int(SaveCheck::CannotTell) << 3;
        // An equal record the school holds may be the one it set again (a class's one fee group
        // link): as many as before tell nothing.
        QTest::newRow("page shown, an equal one before, not booked")
            << false << 3 << "Zara" << "" << "" << int(SaveCheck::CannotTell) << 1;
        QTest::newRow("page shown, an equal one before, booked")
            << false << 3 << "Zara" << "" << "Zara" << int(SaveCheck::Booked) << 1;
        QTest::newRow("page shown, searched, booked outside the search")
            << false << 3 << "" << "Name" << "Zara" << int(SaveCheck::CannotTell) << 1;
        QTest::newRow("page shown, searched, booked in the search")
            << false << 3 << "" << "a" << "Zara" << int(SaveCheck::Booked) << 1;
    }
    void aHeldNewRecordIsLookedForWhereItCanStand()
    {
        QFETCH(bool, everyPage);
        QFETCH(int, records);
        QFETCH(QString, equal);
        QFETCH(QString, searched);
        QFETCH(QString, filed);
        QFETCH(int, found);
        QFETCH(int, reads);
        auto names = std::make_shared<QStringList>();
        for (int n = 1; n <= records; ++n)
            names->append(QStringLiteral("Name %1").arg(n));
        if (!equal.isEmpty())
            names->append(equal);
        auto read = std::make_shared<int>(0);
        auto handle = std::make_shared<RecordListHandle>();
        RecordList::Options options;
        options.controller = handle;
        options.headers = {"Name"};
        options.searchable = !searched.isEmpty();
        options.rowBuilder = [](const Json& row, int) { return std::vector<TableCell>{asText(member(row, "name"))}; };
        options.loader = [names, read](QString search, int page, int size) -> QCoro::Task<Json> {
            ++*read;
            QStringList found;
            for (const QString& name : *names)
                if (name.contains(search))
                    found.append(name);
            Json items = Json::array();
            for (qsizetype at = qsizetype(page - 1) * size; at < found.size() && at < qsizetype(page) * size; ++at)
                items.push_back(Json{{"name", found.at(at).toStdString()}});
            co_return Json{{"items", items}, {"total", found.size()}};
        };
        QWidget window;
        RecordList* list = shownList(window, options);
        const int shown = int(names->size());
        QTRY_COMPARE(list->table()->rowCount(), std::min(shown, RecordList::kPageSize));
        if (!searched.isEmpty()) {
            const int readBefore = *read;
            list->searchField()->setText(searched);
            QTest::keyClick(list->searchField(), Qt::Key_Return);
            QTRY_VERIFY(*read > readBefore && !list->waiting());
            QCOMPARE(list->search(), searched);
        }
        const Json sent{{"name", "Zara"}};
        const RecordListHandle::Before before = handle->holding(sent);
        if (!filed.isEmpty())
            names->append(filed);
        *read = 0;
        const auto check = runTask(everyPage ? handle->findAdded(sent, before, QString(), true) : handle->checkAdded(sent, before));
        QVERIFY(check.ok());
        QCOMPARE(int(*check.value), found);
        // The pages looked at, and the page shown read again.
        QCOMPARE(*read, reads);
    }
};

QTEST_MAIN(RecordListTest)
#include "tst_record_list.moc"
