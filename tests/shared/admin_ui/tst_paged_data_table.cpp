// The server-paged table as a user meets it: what it shows while loading, empty, failed and
// loaded, the footer and its buttons, sorting through the header and the phone sort chip and
// menu, phone cards at 639 and 640 pixels, and taps on rows, cards and cell buttons.
#include "fake_page_loader.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

// Odd and even ids differ only in `expelled`, which decides whether the "Status" cell holds a pill
// or is empty.
struct Student {
    int id = 0;
    QString regNo;
    QString name;
    QString father;
    bool expelled = false;
};

// Makes `count` records numbered from `from`, so students(20, 21) gives records 21 to 40. Each
// text carries its record's number, so a test can tell from a cell which record it shows. Even ids
// are expelled, and a count of 0 gives an empty page.
std::vector<Student> students(int count, int from = 1)
{
    std::vector<Student> rows;
    for (int i = from; i < from + count; ++i)
        rows.push_back({i, QStringLiteral("R-%1").arg(i), QStringLiteral("Student %1").arg(i),
                        QStringLiteral("Father %1").arg(i), i % 2 == 0});
    return rows;
}

using Loader = FakePageLoader<Student>;

// A window of a given width with a student list in it, as a screen builds it.
struct Harness {
    QWidget window;
    Loader loader;
    // Built from `loader`, so it has to stay declared after it.
    PagedTableController<Student> controller{loader.loader()};
    // Belongs to `window` once the layout takes it, so it is not deleted here.
    PagedDataTable* table = nullptr;
    // Ids in the order of the taps; a tap that should not have happened shows up as an extra
    // entry.
    QList<int> tapped;
    QList<int> deleted;

    // `width` picks the phone or the wide layout. Nothing is loaded here: a test starts the first
    // request itself, through the controller or showPage(). The callbacks keep `this`, so a
    // harness has to stay where it was built.
    explicit Harness(int width, bool withActions = false, bool tappable = true)
    {
        window.resize(width, 900);
        auto* column = new QVBoxLayout(&window);
        // The tests refer to these columns by index: 0 to 2 can be sorted, and 3, "Status", has no
        // sort key and is empty for a student who is not expelled.
        std::vector<TableColumn<Student>> columns{
            {"Reg. no", [](const Student& s) { return TableCell(s.regNo); }, QStringLiteral("regno")},
            {"Name", [](const Student& s) { return TableCell(s.name); }, QStringLiteral("name")},
            {"Father", [](const Student& s) { return TableCell(s.father); }, QStringLiteral("father")},
            {"Status",
             [](const Student& s) { return s.expelled ? TableCell::pillOf("Expelled", Tone::Danger) : TableCell(); },
             std::nullopt},
        };
        // Added last, at index 4, so that the indexes of the other columns are the same with and
        // without it.
        if (withActions)
            columns.push_back({"", [this](const Student& s) {
                                   // The id is copied into the handler because the button is
                                   // clicked long after the call that `s` was passed to.
                                   return TableCell::actionsOf(
                                       {{"delete_outline", "Delete", [this, id = s.id] { deleted << id; }}});
                               }, std::nullopt});
        std::function<void(const Student&)> onTap;
        // Otherwise `onTap` stays an empty function, which is how the table is told that its rows
        // cannot be tapped.
        if (tappable)
            onTap = [this](const Student& s) { tapped << s.id; };
        table = new PagedDataTable(&controller, std::move(columns), "No students match.", onTap);
        column->addWidget(table);
        column->addStretch();
        window.show();
    }

    // Answers the newest request and waits until the answer has arrived, so the caller can check
    // the table on the next line. A request must have been made before. A failed QVERIFY leaves
    // only this helper, and the calling test runs on with the failure recorded.
    void answer(std::vector<Student> rows, std::int64_t total)
    {
        loader.last().succeed(std::move(rows), total);
        QVERIFY(Loader::settle(loader.last()));
    }
    // Loads page `page` of `total` records at the page size in force.
    void showPage(int page, std::int64_t total)
    {
        // The size is read from the controller, so the rows made below match what the request asks
        // for even after a change of page size.
        const int size = controller.query().pageSize;
        if (page == 1)
            controller.load();
        else
            controller.setPage(page);
        // Page 7 of 135 records at 20 a page starts at record 121 and has min(20, 15) = 15 rows.
        // Page 8 would start at 141 and give a count of -5, which is raised to 0 below and
        // answered with an empty page.
        const int first = (page - 1) * size + 1;
        const int count = int(std::min<std::int64_t>(size, total - first + 1));
        answer(students(std::max(count, 0), first), total);
    }
    // Reads the text from the model and not from the screen, so a row that is scrolled out of view
    // can be checked too.
    QString cellText(int row, int column) const
    {
        auto* model = table->tableView()->model();
        return model->index(row, column).data().toString();
    }
};

// Sends a real mouse click 4 pixels inside the left edge of the section, so the header's own click
// handling is tested. The position is relative to the viewport and stays right when the header is
// scrolled.
void clickHeader(PagedDataTable* table, int column)
{
    QHeaderView* header = table->tableView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

}  // namespace

class PagedDataTableTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test. The theme set here is shared by the tests
    // that follow, so one that changes the brightness has to put it back.
    void initTestCase()
    {
        // The offscreen platform warns each time a window's size limits change.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Only this one warning is dropped; other messages go on to the earlier handler.
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        AdminTheme::instance().install();
        Skeleton::setAnimationsEnabled(false);
    }

    void footerRange_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("rows");
        // The column is 64 bits wide, and Qt Test checks the type of each value streamed into a
        // row, so the totals below need their qint64().
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("second page") << 2 << 20 << 20 << qint64(135) << "21-40 of 135";
        // The end comes from the rows received and not from the page size: the page starts at 6 *
        // 20 + 1 = 121, and 15 rows end at 135, where a full page would end at 140.
        QTest::newRow("last short page") << 7 << 20 << 15 << qint64(135) << "121-135 of 135";
        QTest::newRow("one row") << 1 << 20 << 1 << qint64(1) << "1-1 of 1";
        // Twenty rows from record 1 would end at 20, but the end is held to the total of 5, so the
        // text never reads "1-20 of 5".
        QTest::newRow("more rows than the total says") << 1 << 20 << 20 << qint64(5) << "1-5 of 5";
        // Without records the text is empty and not "1-0 of 0".
        QTest::newRow("no records") << 1 << 20 << 0 << qint64(0) << "";
    }
    void footerRange()
    {
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(int, rows);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(pageRangeText(page, pageSize, rows, total), text);
    }

    // The size in force is always offered: it is put in its sorted place when the list lacks it,
    // and is not added twice when the list has it.
    void pageSizeChoices_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("offered");
        QTest::newRow("size among the list") << 20 << QList<int>{10, 20, 50, 100};
        QTest::newRow("size not in the list") << 15 << QList<int>{10, 15, 20, 50, 100};
        QTest::newRow("larger than all") << 500 << QList<int>{10, 20, 50, 100, 500};
    }
    void pageSizeChoices()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, offered);
        // The namespace is needed: inside this class the bare name finds the test method of the
        // same name first.
        const auto choices = zorvane::pageSizeChoices(kDefaultPageSizes, current);
        QCOMPARE(QList<int>(choices.begin(), choices.end()), offered);
    }

    // The request is left unanswered on purpose, which holds the table in its first loading state.
    void firstLoadShowsPlaceholders()
    {
        Harness h(1000);
        h.controller.load();
        QCOMPARE(h.table->body(), PagedDataTable::Body::Skeleton);
        QVERIFY(h.table->skeleton()->isVisible());
        QVERIFY(!h.table->footer()->isVisible());
        // The thin bar is for loading over rows that are already shown; with no rows yet, the
        // placeholders stand alone.
        QVERIFY(!h.table->progressShown());
        QCOMPARE(h.table->skeleton()->accessibleName(), QString("Loading"));
    }

    void loadedPageInATableWithAModel()
    {
        Harness h(1000);
        h.showPage(1, 135);
        QCOMPARE(h.table->body(), PagedDataTable::Body::Table);
        QTableView* view = h.table->tableView();
        QVERIFY(view->isVisible());
        // The model holds the one page of 20 rows and not the 135 records of the total.
        QCOMPARE(view->model()->rowCount(), 20);
        QCOMPARE(view->model()->columnCount(), 4);
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(h.cellText(0, 1), QString("Student 1"));
        QCOMPARE(h.cellText(19, 0), QString("R-20"));
        // The table is as tall as its rows: the page scrolls, not the table.
        QVERIFY(view->height() >= view->verticalHeader()->length());
        QCOMPARE(h.table->rangeLabel()->text(), QString("1-20 of 135"));
        QVERIFY(!h.table->previousButton()->isEnabled());
        QVERIFY(h.table->nextButton()->isEnabled());
        QVERIFY(h.table->footer()->isVisible());
        QVERIFY(h.table->rowsPerPageLabel()->isVisible());
        QCOMPARE(h.table->rowsPerPageLabel()->text(), QString("Rows per page"));
    }

    // Walks from page 1 to 2, then from the last page back to 6. The requested page is read before
    // an answer is given, so it shows what the click itself asked for.
    void pagingThroughTheFooter()
    {
        Harness h(1000);
        h.showPage(1, 135);
        QTest::mouseClick(h.table->nextButton(), Qt::LeftButton);
        QCOMPARE(h.loader.lastQuery().page, 2);
        // While the page loads both buttons wait and the rows stay, under a thin bar.
        QVERIFY(!h.table->nextButton()->isEnabled());
        QVERIFY(!h.table->previousButton()->isEnabled());
        QVERIFY(h.table->progressShown());
        QCOMPARE(h.table->body(), PagedDataTable::Body::Table);
        h.answer(students(20, 21), 135);
        QCOMPARE(h.table->rangeLabel()->text(), QString("21-40 of 135"));
        QCOMPARE(h.cellText(0, 1), QString("Student 21"));  // the new page's rows
        QVERIFY(!h.table->progressShown());

        // 135 records at 20 a page make six full pages and a seventh of 15 rows, so "Next" has
        // nowhere to go from here.
        h.showPage(7, 135);
        QCOMPARE(h.table->rangeLabel()->text(), QString("121-135 of 135"));
        QVERIFY(!h.table->nextButton()->isEnabled());
        QVERIFY(h.table->previousButton()->isEnabled());
        QTest::mouseClick(h.table->previousButton(), Qt::LeftButton);
        QCOMPARE(h.loader.lastQuery().page, 6);
    }

    // A page of thousands of rows (a school that answers more than was asked): every row reads
    // as its record, the first again after the last, and the table is as tall as all of them.
    void aLongPageReadsEveryRow()
    {
        Harness h(1000);
        h.controller.load();
        // The request asked for the usual page size; the answer brings 3000 rows and all of them
        // have to be kept.
        h.answer(students(3000), 3000);
        QTableView* view = h.table->tableView();
        QCOMPARE(view->model()->rowCount(), 3000);
        // Going back to row 0 would fail if reading the late rows changed what the early ones
        // return.
        for (const int row : {0, 1500, 2999, 0})
            QCOMPARE(h.cellText(row, 1), QString("Student %1").arg(row + 1));
        // Record 3000 has left, 2999 not.
        QCOMPARE(view->model()->index(2999, 3).data(Qt::AccessibleTextRole).toString(), QString("Expelled"));
        QCOMPARE(view->model()->index(2998, 3).data(Qt::AccessibleTextRole).toString(), QString());
        QVERIFY(view->height() >= view->verticalHeader()->length());
        QVERIFY(view->verticalHeader()->length() >= 3000 * view->verticalHeader()->defaultSectionSize());
    }

    void pageSizeFromTheFooter()
    {
        Harness h(1000);
        h.showPage(1, 135);
        // Starts the size change from page 3. From page 1 the last check would pass even if the
        // page were not reset.
        h.showPage(3, 135);
        QComboBox* box = h.table->pageSizeBox();
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        QCOMPARE(offered, (QStringList{"10", "20", "50", "100"}));
        QCOMPARE(box->currentText(), QString("20"));
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is emitted by hand. Index 2 is the entry "50".
        box->setCurrentIndex(2);
        Q_EMIT box->activated(2);
        QCOMPARE(h.loader.lastQuery().pageSize, 50);
        QCOMPARE(h.loader.lastQuery().page, 1);
    }

    void footerHiddenWithoutRecords()
    {
        Harness h(1000);
        h.controller.load();
        h.answer({}, 0);
        QVERIFY(!h.table->footer()->isVisible());
    }

    // `hint` says whether the message under the title is expected: it appears as soon as a search
    // or a filter is set.
    void emptyState_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<bool>("hint");
        QTest::newRow("nothing set") << "" << "" << false;
        QTest::newRow("a search") << "zz" << "" << true;
        // Two blanks are not trimmed away before the table decides whether a search is set.
        QTest::newRow("blanks count as a search") << "  " << "" << true;
        QTest::newRow("a filter") << "" << "7" << true;
    }
    void emptyState()
    {
        QFETCH(QString, search);
        QFETCH(QString, classId);
        QFETCH(bool, hint);
        Harness h(1000);
        h.controller.setSearch(search);
        if (!classId.isEmpty())
            h.controller.setFilter("classId", classId);
        // Loads only if setting the search and the filter made no request of their own, so that
        // there is a request to answer in each row of the data.
        if (h.loader.calls() == 0)
            h.controller.load();
        h.answer({}, 0);
        QCOMPARE(h.table->body(), PagedDataTable::Body::Empty);
        EmptyState* empty = h.table->emptyState();
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->titleLabel()->text(), QString("No students match."));
        QCOMPARE(empty->badge()->iconName(), QString("search_off"));
        if (hint) {
            // Without a hint there is no label at all, rather than an empty one, so the pointer
            // itself is checked.
            QVERIFY(empty->messageLabel());
            QCOMPARE(empty->messageLabel()->text(), QString("Try a different search or clear the filters."));
        } else {
            QVERIFY(!empty->messageLabel());
        }
    }

    // With no rows to keep, a failure takes over the whole body, unlike a failed page change,
    // which leaves the rows and shows a banner.
    void failedFirstLoadShowsTheErrorBoxAndRetries()
    {
        Harness h(1000);
        h.controller.load();
        h.loader.last().failApi("No campus selected.");
        QVERIFY(Loader::settle(h.loader.last()));
        QCOMPARE(h.table->body(), PagedDataTable::Body::Error);
        ErrorBox* box = h.table->errorBox();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->messageLabel()->text(), QString("No campus selected."));
        QVERIFY(!h.table->footer()->isVisible());
        // The retry makes the second request and goes back to the placeholders, since there are
        // still no rows to show under a thin bar.
        QTest::mouseClick(box->retryButton(), Qt::LeftButton);
        QCOMPARE(h.loader.calls(), 2);
        QCOMPARE(h.table->body(), PagedDataTable::Body::Skeleton);
        // `box` was fetched before the retry, so this check relies on the box being hidden and not
        // yet destroyed.
        QVERIFY(!box->isVisible());
        h.answer(students(3), 3);
        QCOMPARE(h.table->body(), PagedDataTable::Body::Table);
    }

    // A page change that fails keeps the old rows under a danger banner with "Try again", and
    // the pager goes on from the page those rows belong to: Next, like "Try again", asks for
    // the page that failed, never the one after it.
    void failedPageChangeKeepsRowsAndTheirRange_data()
    {
        QTest::addColumn<bool>("tryAgain");
        QTest::newRow("Next") << false;
        QTest::newRow("Try again") << true;
    }
    void failedPageChangeKeepsRowsAndTheirRange()
    {
        QFETCH(bool, tryAgain);
        Harness h(1000);
        h.showPage(1, 135);
        h.showPage(2, 135);
        QTest::mouseClick(h.table->nextButton(), Qt::LeftButton);
        // This failure carries no text of its own, so the banner is expected to show the general
        // sentence, where failApi() has its text shown as given.
        h.loader.last().failOther();
        QVERIFY(Loader::settle(h.loader.last()));
        QCOMPARE(h.table->body(), PagedDataTable::Body::Table);
        QVERIFY(h.table->banner()->isVisible());
        QCOMPARE(h.table->banner()->text(), QString("Something went wrong. Please try again."));
        QCOMPARE(h.table->banner()->tone(), Tone::Danger);
        QCOMPARE(h.cellText(0, 1), QString("Student 21"));
        // The range has gone back to page 2, the page of the rows on screen, so "Next" works out
        // to 2 + 1 = 3 and not 4.
        QCOMPARE(h.table->rangeLabel()->text(), QString("21-40 of 135"));
        QVERIFY(h.table->retryButton()->isVisible());
        QCOMPARE(h.table->retryButton()->text(), QString("Try again"));
        // The two buttons have different pointer types; the cast gives both branches a common one.
        QTest::mouseClick(tryAgain ? static_cast<QAbstractButton*>(h.table->retryButton()) : h.table->nextButton(),
                          Qt::LeftButton);
        QCOMPARE(h.loader.lastQuery().page, 3);
        h.answer(students(20, 41), 135);
        QVERIFY(!h.table->banner()->isVisible());
        QVERIFY(!h.table->retryButton()->isVisible());
        QCOMPARE(h.table->rangeLabel()->text(), QString("41-60 of 135"));
    }

    void sortingThroughTheHeader()
    {
        Harness h(1000);
        h.showPage(1, 135);
        // Sorting starts from page 3 so that the return to page 1 can be seen. These two loads are
        // also the first two of the calls counted below.
        h.showPage(3, 135);
        // An unchecked cast: it holds only while the table installs a tables::TableHeader as its
        // header.
        auto* header = static_cast<tables::TableHeader*>(h.table->tableView()->header());
        // -1 means that no section carries the mark.
        QCOMPARE(header->sortMarkSection(), -1);
        QVERIFY(!header->isSortIndicatorShown());  // the header never sorts by itself

        clickHeader(h.table, 1);
        QCOMPARE(h.loader.calls(), 3);
        QCOMPARE(h.loader.lastQuery().sortKey, std::optional<QString>("name"));
        QVERIFY(!h.loader.lastQuery().descending);
        QCOMPARE(h.loader.lastQuery().page, 1);
        // The mark moves with the click, before the sorted page has been answered.
        QCOMPARE(header->sortMarkSection(), 1);
        QVERIFY(!header->sortMarkDescending());
        h.answer(students(20), 135);

        // A second click on the same column turns the order round, and makes the fourth request.
        clickHeader(h.table, 1);
        QVERIFY(h.loader.lastQuery().descending);
        QVERIFY(header->sortMarkDescending());
        h.answer(students(20), 135);

        // A column without a sort key does nothing, and the mark stays where it was.
        clickHeader(h.table, 3);
        QCOMPARE(h.loader.calls(), 4);
        QCOMPARE(header->sortMarkSection(), 1);
        QVERIFY(header->sortMarkDescending());
        QVERIFY(!header->isSortIndicatorShown());

        // Another column starts ascending, although the last one was left descending.
        clickHeader(h.table, 2);
        QCOMPARE(h.loader.lastQuery().sortKey, std::optional<QString>("father"));
        QVERIFY(!h.loader.lastQuery().descending);
        QCOMPARE(header->sortMarkSection(), 2);

        // A sort key that no column has: no mark at all.
        h.controller.setSort("dob");
        QCOMPARE(header->sortMarkSection(), -1);
    }

    void phoneAndWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("phone");
        // The two widths on either side of the switch. They are widths of the window, not of the
        // table inside its layout.
        QTest::newRow("639 is a phone") << 639 << true;
        QTest::newRow("640 is wide") << 640 << false;
    }
    void phoneAndWide()
    {
        QFETCH(int, width);
        QFETCH(bool, phone);
        Harness h(width);
        h.showPage(1, 135);
        QCOMPARE(h.table->isPhoneLayout(), phone);
        QCOMPARE(h.table->body(), phone ? PagedDataTable::Body::Cards : PagedDataTable::Body::Table);
        QCOMPARE(h.table->cardView()->isVisible(), phone);
        QCOMPARE(h.table->tableView()->isVisible(), !phone);
        QCOMPARE(h.table->sortChip()->isVisible(), phone);
        QCOMPARE(h.table->rowsPerPageLabel()->isVisible(), !phone);
        QCOMPARE(h.table->pageSizeBox()->isVisible(), !phone);
        // The range and the "Next" button stay at both widths; the phone footer gives up only the
        // page size choice and its label.
        QVERIFY(h.table->rangeLabel()->isVisible());
        QVERIFY(h.table->nextButton()->isVisible());
    }

    void switchesWhenTheWindowCrossesTheThreshold()
    {
        Harness h(1000);
        h.showPage(1, 40);
        QCOMPARE(h.table->body(), PagedDataTable::Body::Table);
        h.window.resize(500, 900);
        // The switch follows the resize event, so the check is repeated while the event loop runs,
        // instead of being made once.
        QTRY_COMPARE(h.table->body(), PagedDataTable::Body::Cards);
        // The cards show the rows that were loaded for the table; the test answers no second
        // request.
        QCOMPARE(h.table->cardView()->model()->rowCount(), 20);
        h.window.resize(800, 900);
        QTRY_COMPARE(h.table->body(), PagedDataTable::Body::Table);
    }

    void phoneCardOfAStudent()
    {
        // Two records are enough for both kinds of card: card 0 is student 1, not expelled, and
        // card 1 is student 2, expelled.
        Harness h(400);
        h.showPage(1, 2);
        const auto odd = h.table->cardView()->cardGeometry(0);   // not expelled
        const auto even = h.table->cardView()->cardGeometry(1);  // expelled
        QCOMPARE(odd.title.column, 1);  // "Name"
        QList<int> oddPairs;
        for (const auto& pair : odd.pairs)
            oddPairs << pair.column;
        QCOMPARE(oddPairs, (QList<int>{0, 2}));  // the empty "Status" cell is left out
        QList<int> evenPairs;
        for (const auto& pair : even.pairs)
            evenPairs << pair.column;
        QCOMPARE(evenPairs, (QList<int>{0, 2, 3}));
        QVERIFY(!odd.chevron.isNull());  // tappable, no action column

        // The rectangles in a card's geometry count from the card's own corner, and cardRect()
        // places the card in the viewport, so the two are added to get the point to click.
        const QRect card = h.table->cardView()->cardRect(0);
        QTest::mouseClick(h.table->cardView()->viewport(), Qt::LeftButton, {},
                          card.topLeft() + odd.title.rect.center());
        QCOMPARE(h.tapped, QList<int>{1});
    }

    void phoneCardWithAnActionColumn()
    {
        Harness h(400, true);
        h.showPage(1, 2);
        const auto geometry = h.table->cardView()->cardGeometry(0);
        // The card can still be tapped, but with an action column the chevron gives way to the
        // buttons in the title line.
        QVERIFY(geometry.chevron.isNull());
        QCOMPARE(int(geometry.titleActions.size()), 1);
        QCOMPARE(geometry.titleActions.front().column, 4);
        const QRect card = h.table->cardView()->cardRect(0);
        QTest::mouseClick(h.table->cardView()->viewport(), Qt::LeftButton, {},
                          card.topLeft() + geometry.titleActions.front().rect.center());
        QCOMPARE(h.deleted, QList<int>{1});
        // The click on the button is used up there and does not also count as a tap on the card.
        QVERIFY(h.tapped.isEmpty());
    }

    void phoneCardsWithoutTap()
    {
        Harness h(400, false, false);
        h.showPage(1, 2);
        QVERIFY(h.table->cardView()->cardGeometry(0).chevron.isNull());
    }

    // The menu does the header's work on a phone, where there is no header to click. "Status" is
    // missing from the entries because it has no sort key.
    void sortChipAndMenu()
    {
        Harness h(400);
        h.showPage(1, 135);
        QCOMPARE(h.table->sortChip()->text(), QString("Sort"));
        QMenu* menu = h.table->sortMenu();
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{"Reg. no", "Name", "Father"}));
        menu->actions().at(1)->trigger();
        QCOMPARE(h.loader.lastQuery().sortKey, std::optional<QString>("name"));
        QCOMPARE(h.table->sortChip()->text(), QString("Sort: Name"));
        // The icon marks the entry in force. The menu is asked for again through the table, so the
        // check does not depend on the entries being the same objects as before the sort.
        QVERIFY(!h.table->sortMenu()->actions().at(1)->icon().isNull());
        QVERIFY(h.table->sortMenu()->actions().at(0)->icon().isNull());

        // A sort key no column has: the chip reads "Sort".
        h.controller.setSort("dob");
        QCOMPARE(h.table->sortChip()->text(), QString("Sort"));
    }

    // The sort chip is a tonal stadium with its drop-down arrow inside, level with its label:
    // nothing stands in its corners, where a plain tool button draws its menu mark.
    void sortChipDrawsItsArrowInside_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void sortChipDrawsItsArrowInside()
    {
        QFETCH(bool, dark);
        // Set before the harness is built, so the chip is made and drawn under the brightness
        // being tested.
        AdminTheme::instance().setBrightness(dark ? Brightness::Dark : Brightness::Light);
        const QColor tonal = AdminTheme::instance().colors().secondaryContainer;
        Harness h(400);
        h.showPage(1, 135);
        QToolButton* chip = h.table->sortChip();
        QTRY_VERIFY(chip->isVisible());
        // Starts fully transparent, so a pixel whose alpha is still 0 was not drawn on.
        QImage image(chip->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Leaves out the DrawWindowBackground flag that render() uses by default, as a painted
        // background would fill the corners checked below.
        chip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Put back before the pixel checks, because a failing one returns at once and would leave
        // the dark theme to the tests that follow.
        AdminTheme::instance().setBrightness(Brightness::Light);

        const int width = image.width();
        const int height = image.height();
        // The top left points of four patches of 3 by 3 pixels; with a width of 100 the right ones
        // cover x = 97 to 99.
        const QPoint corners[] = {{0, 0}, {width - 3, 0}, {0, height - 3}, {width - 3, height - 3}};
        for (const QPoint corner : corners)
            for (int dx = 0; dx < 3; ++dx)
                for (int dy = 0; dy < 3; ++dy)
                    QVERIFY2(image.pixelColor(corner + QPoint(dx, dy)).alpha() == 0,
                             qPrintable(QStringLiteral("drawn at %1,%2").arg(corner.x() + dx).arg(corner.y() + dy)));
        // Taken 6 pixels from the left edge at half height, inside the rounded end. It is compared
        // with the theme's colour first, since the colour distances below are measured from it.
        const QColor fill = image.pixelColor(6, height / 2);
        QCOMPARE(fill.rgb(), tonal.rgb());
        // What is drawn on the fill in the chip's last quarter (the arrow) is centred on its height.
        QRect ink;
        for (int x = width * 3 / 4; x < width - 4; ++x)
            for (int y = 2; y < height - 2; ++y) {
                const QColor c = image.pixelColor(x, y);
                // The differences of the three channels added up: 20 in each makes 60, which still
                // counts as the fill, and 61 does not.
                const int away = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                                 + std::abs(c.blue() - fill.blue());
                if (away > 60)
                    ink |= QRect(x, y, 1, 1);
            }
        QVERIFY(!ink.isEmpty());
        // Two pixels of play cover the rounding, as both QRect::center() and height / 2 drop
        // halves.
        QVERIFY2(std::abs(ink.center().y() - height / 2) <= 2,
                 qPrintable(QStringLiteral("centred at %1 of %2").arg(ink.center().y()).arg(height)));
    }

    // Row 1 is student 2 and row 2 is student 3, so the ids tell which row each click reached. The
    // list of taps is checked again at the end to show that the button's click did not also tap
    // its row.
    void tapsOnRowsAndCellButtons()
    {
        Harness h(1000, true);
        h.showPage(1, 3);
        QTableView* view = h.table->tableView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
        QCOMPARE(h.tapped, QList<int>{2});
        auto* cells = static_cast<tables::CellTableView*>(view);
        // Row 2, column 4, first button, in viewport coordinates. A null rectangle would mean that
        // no button is there.
        const QRect button = cells->actionRect(2, 4, 0);
        QVERIFY(!button.isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(h.deleted, QList<int>{3});
        QCOMPARE(h.tapped, QList<int>{2});
    }

    void serverTextIsPlain()
    {
        Harness h(1000);
        h.controller.load();
        // Markup in a record has to come back from the model character for character.
        std::vector<Student> rows{{1, "<b>R</b>", "<i>Ali</i>", "x", false}};
        h.answer(rows, 1);
        QCOMPARE(h.cellText(0, 1), QString("<i>Ali</i>"));
        // Loads again over the row already shown, so the failure goes to the banner and not to the
        // error box.
        h.controller.load();
        h.loader.last().failApi("<b>bold</b>");
        QVERIFY(Loader::settle(h.loader.last()));
        // QLabel guesses the format by default and would render the tags in a server's message; a
        // fixed plain format shows them as typed.
        QCOMPARE(h.table->banner()->textLabel()->textFormat(), Qt::PlainText);
    }

    // Not a timed test: reports how long a full page takes to fill.
    void benchmarkFullPage()
    {
        // As a screen holds it: in a scrolling page under the page header.
        QScrollArea window;
        window.resize(1200, 900);
        window.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        window.setWidget(page);
        FakePageLoader<int> loader;
        PagedTableController<int> controller(loader.loader());
        std::vector<TableColumn<int>> columns;
        for (int c = 0; c < 8; ++c)
            columns.push_back({QStringLiteral("Column %1").arg(c),
                               [c](const int& row) { return TableCell(QStringLiteral("Value %1.%2").arg(row).arg(c)); },
                               QStringLiteral("k%1").arg(c)});
        auto* table = new PagedDataTable(&controller, std::move(columns), "Nothing");
        column->addWidget(table);
        window.show();
        // This is also what makes the first request: load() is not called here, and the answer
        // below needs a request to go to.
        controller.setPageSize(100);
        std::vector<int> rows(100);
        std::iota(rows.begin(), rows.end(), 1);
        QElapsedTimer clock;
        // Started after the widgets are built and the request is made, so only the arrival of the
        // answer, the filling and the layout are timed.
        clock.start();
        loader.last().succeed(rows, 5000);
        QVERIFY(FakePageLoader<int>::settle(loader.last()));
        // Runs the layout and paint events that the new rows have posted, so that their cost is
        // part of the time reported.
        QCoreApplication::processEvents();
        qInfo("100-row page of 8 columns filled and laid out in %lld ms", clock.elapsed());
        QCOMPARE(table->tableView()->model()->rowCount(), 100);
    }
};

// Supplies main() with an application object. The .moc file has to be included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PagedDataTableTest)
#include "tst_paged_data_table.moc"
