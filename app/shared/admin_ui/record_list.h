#pragma once
// RecordList, the server-paged record list of the record screens, with a search field and a
// pager of 15 records, and the handle through which a screen reloads it.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zorvane {

class ChoiceFailure;
class GridTable;
class LoadSign;
class PagerBar;
class SpinnerButton;

// A record's id as the school writes it: a whole number, or text (a user "u-7").
class RecordKey {
public:
    RecordKey(qint64 id) : text_(QString::number(id)) {}
    RecordKey(QString id) : text_(std::move(id)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The records of a page whose own action (a decision, a delete) runs, or is held after an answer
// that was lost: no second action starts on such a record until the first is through. Copies
// share one state, which the actions under way keep while the page goes.
class ActingRecords {
public:
    bool contains(const RecordKey& id) const { return state_->ids.contains(id.text()); }
    // Told whenever a record starts or ends acting, for a page that shows its buttons off
    // meanwhile; the page guards its own target (the call may come after it has gone).
    void onChange(std::function<void()> changed) { state_->changed = std::move(changed); }
    // The busy flag of `id` for guarded.
    std::function<void(bool)> busyFlag(const RecordKey& id) const;

private:
    struct State {
        QSet<QString> ids;
        std::function<void()> changed;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One record among a page's acting records.
struct ActingRecord {
    ActingRecords records;
    RecordKey id;
};

// The handle through which a screen asks its list to load the current page again.
class RecordList;
class RecordListHandle {
public:
    // Loads the attached list's page again with its search text; nothing without a list.
    QCoro::Task<void> reload();
    // Loads it again for a Search pressed on the page's own criteria: its answer says how many
    // records it found.
    QCoro::Task<void> search();
    // Reads the list again for a held save's recheck (GuardOptions::recheck): fails with
    // kNothingReadAgain without a list, or one that still waits for its criteria, and with
    // what failed when the read fails, so that the save stays held until the list was read.
    QCoro::Task<void> recheck();
    // What the attached list shows before a save goes out: how many of its rows hold what the
    // save sends (see rowsHolding; 0 without rows on screen), and how many records it has in
    // all (none without rows on screen).
    struct Before {
        qsizetype holding = 0;
        std::optional<std::int64_t> total{};
    };
    Before holding(const Json& sent) const;
    // The check of a held save that adds a record to this list: reads it again and answers
    // booked when more rows now hold `sent` than did `before`, not booked when no more do, the
    // list shows every record it has (no search narrows it) and it has no more than it had (a
    // record added that its rows show otherwise than sent may be this one), and cannot tell
    // otherwise (the record may stand on another page or outside the search, or nothing of what
    // was sent shows in the rows).
    QCoro::Task<SaveCheck> checkAdded(Json sent, Before before);
    // The same for a list that does not show every record: the records found by `search` (what
    // names the record sent) are read through the list's own loader, and the list is read
    // again. Booked when one of them holds `sent` (one equal to it filed before is taken for
    // it), not booked when none does and the search found all it matched.
    QCoro::Task<SaveCheck> checkAddedBySearch(Json sent, QString search);
    // The three in turn, each as the one before cannot tell, over one read of the list again:
    // checkAdded where the list showed every record; then, with a `name`, the records that name
    // finds (booked when one holds `sent`; finding none tells nothing, as the server may search
    // other keys); then, with `pages`, every page, read through the list's own loader at its page
    // size: booked when more rows on all the pages hold `sent` than did on screen `before` and
    // the list has more records than it had (without more records, an equal one filed on another
    // page before leaves it unknown); not booked when none does, every page was read and the list
    // has no more records than it had; cannot tell otherwise (the rows show nothing of what was
    // sent, or the pages run past kPagesLookedAt).
    QCoro::Task<SaveCheck> findAdded(Json sent, Before before, QString name, bool pages);
    static constexpr int kPagesLookedAt = 200;
    RecordList* grid() const { return grid_; }
    // Whether a row's own action on the record `id` runs, or is held (see actOnRow).
    bool isActing(qint64 id) const { return acting_.contains(id); }
    // The records of this list whose own action runs or is held.
    const ActingRecords& acting() const { return acting_; }

private:
    friend class RecordList;
    // The checks without the list's read again.
    SaveCheck addedInRows(const Json& sent, const Before& before) const;
    QCoro::Task<SaveCheck> addedBySearch(Json sent, QString search);
    QCoro::Task<SaveCheck> addedOnEveryPage(Json sent, Before before);

    QPointer<RecordList> grid_;
    ActingRecords acting_;
};

// The row of the record `id` in the list `list` holds.
struct ListedRow {
    std::shared_ptr<RecordListHandle> list;
    qint64 id = 0;
    // The id as the school writes it, for a record it names by text (a role "r-admin", a user
    // "u-7"): given, the row is the one whose id reads as this text, and `id` is not looked at.
    QString key{};

    // Whether `row` is this record's row.
    bool isRowOf(const Json& row) const;
};

// How many of `rows` hold what a save sent: every value of `sent` under a key the row also
// has is the row's (a number and its text count as one; a blank or null sent is held by a
// null, blank or 0, as the school may keep it), and at least one key is shared; -1
// when there are rows but none shares a key with `sent`, so that a list that shows none of it
// cannot be read as telling anything.
qsizetype rowsHolding(const JsonRows& rows, const Json& sent);

// One server-paged list of records: an optional search field (Enter searches from page 1),
// the last load error, a progress bar during the first load (what failed and "Try again" when
// it fails), the table of the page and a pager. It pages through a PagedTableController, so only the answer to the latest load is
// shown, and a page that now lies past the end gives way to the last page that exists.
// Optionally each row has a tick box, for a page that acts on the rows the user picks.
class RecordList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    // One page: the rows under "items", the number of all matching records under "total".
    using Loader = std::function<QCoro::Task<Json>(QString search, int page, int pageSize)>;
    using RowBuilder = std::function<std::vector<TableCell>(const Json& row, int index)>;

    struct Options {
        std::shared_ptr<RecordListHandle> controller{};
        Loader loader{};
        QStringList headers{};
        RowBuilder rowBuilder{};
        QString searchHint{};
        QString emptyText = QStringLiteral("No record found.");
        int pageSize = kPageSize;
        bool searchable = true;
        // Without pages: the loader answers every record at once (see wholeList) and no pager
        // shows.
        bool paged = true;
        // The first load answers a Search pressed on the page: it says how many records it found.
        bool firstLoadSearched = false;
        // A tick box on every row, and one in the header for all rows of the page; ticked()
        // names the ticked rows in the order they were ticked. New rows come unticked.
        bool ticks = false;
        // A list that waits for the page's criteria: no load until startOver, and this text
        // in place of the rows until then.
        std::optional<QString> waitText{};
        // What a search says it found, by the number of records; nothing when it answers "".
        // Without it: "3 records found.".
        std::function<QString(std::int64_t count)> foundText{};
        // The page's own Search button: it spins, and takes no second press, while a load runs.
        SpinnerButton* searchButton = nullptr;
    };

    // A loader over an endpoint that answers all its records in one list, for a list
    // without pages: the rows under "items", their count under "total".
    static Loader wholeList(std::function<QCoro::Task<JsonRows>()> rows);

    explicit RecordList(Options options, QWidget* parent = nullptr);
    ~RecordList() override;

    // Loads the current page with the current search text.
    QCoro::Task<void> load();
    // Loads page 1 afresh once the page has changed what its loader asks for (other criteria,
    // another budget): the rows on screen belong to the old question, so the loading sign
    // stands in their place until the answer comes, and a failure with "Try again" after it.
    // A search: its answer says how many records it found.
    QCoro::Task<void> startOver();
    // The page's criteria are no longer complete: back to the wait text (Options::waitText) in
    // place of the rows, with nothing loaded until the next startOver; an answer still on its
    // way is not shown.
    void waitAgain();

    // The page and search text of the rows on screen (of the load under way before any).
    int page() const;
    // The page size of the rows on screen (of the load under way before any).
    int pageSize() const;
    // Loads page 1 again at `size` rows a page (a size the user chose).
    QCoro::Task<void> setPageSize(int size);
    const QString& search() const;
    std::int64_t total() const;
    // The rows of the page on screen; none before the first answer has arrived.
    std::optional<JsonRows> rows() const;
    // The row `index` of the page on screen, where it stands (no copy); nullptr when there is
    // none.
    const Json* rowAt(int index) const;
    const QString& error() const { return error_; }
    // The loader the list pages with.
    const Loader& loader() const { return options_.loader; }
    // Whether the list still waits for its first startOver.
    bool waiting() const { return waiting_; }

    // The ticked rows of the page on screen, in the order they were ticked, and their indexes.
    JsonRows ticked() const;
    const QList<int>& tickedRows() const { return ticked_; }
    // Ticks or unticks one row; every row of the page at once.
    void setTicked(int index, bool on);
    void setAllTicked(bool on);

    QLineEdit* searchField() const { return searchField_; }
    // The failure of a load after rows have arrived, and its "Try again".
    QLabel* errorLabel() const;
    QPushButton* retryButton() const;
    QProgressBar* progressBar() const;
    // The busy line of the first load, or its failure with "Try again".
    LoadSign* loadSign() const { return loadSign_; }
    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }

Q_SIGNALS:
    // The answer to a load put new rows on screen.
    void rowsShown();
    // A row was ticked or unticked (new rows untick all).
    void ticksChanged();

private:
    friend class RecordListHandle;
    void showState(bool withRows);
    void tellFound();
    void goTo(int page);

    // Whether rows of the question in force are on screen.
    bool hasRows() const;

    Options options_;
    JsonPagedTableController* paging_;
    // The rows version before the latest startOver: rows up to it answered an older question.
    int startedOverAt_ = 0;
    // The error of the last finished load: it stays on screen while the next load runs.
    QString error_;

    QLineEdit* searchField_ = nullptr;
    // A search was asked for: its answer says how many records it found.
    bool tellCount_ = false;
    // No load has been asked for yet (Options::waitText).
    bool waiting_ = false;
    // The rows version on screen: a later one brings new rows, which come unticked.
    int shownVersion_ = -1;
    QList<int> ticked_;
    QPointer<SpinnerButton> searchButton_;
    ChoiceFailure* failure_;
    LoadSign* loadSign_;
    GridTable* table_;
    PagerBar* pager_;
};

// A whole list as one page of a list that is not paged: the rows under "items", their count
// under "total".
Json wholeList(const JsonRows& rows);
// The same from rows not needed afterwards, moved into the page rather than copied.
Json wholeList(JsonRows&& rows);

// The list of a page that keeps its own list of records under its form, made once the page has
// started: a list without pages or search in `holder`, named `objectName`, with the columns,
// loader, rows and handle of `options`.
RecordList* showOwnList(QWidget* holder, RecordList::Options options, const QString& objectName);
// The list a page shows for the criteria it has just chosen, held by `handle`: the first time
// made by showOwnList with the options `make` gives, after that started over (its loading sign
// in place of the rows of the criteria before).
void showOwnListFor(QWidget* holder, const std::shared_ptr<RecordListHandle>& handle,
                    const std::function<RecordList::Options()>& make, const QString& objectName);

// The "id" of a row: a whole number, or text that reads as one. None when it is missing or
// anything else, so that no edit or delete goes to ".../0".
std::optional<qint64> recordIdIn(const Json& row);

// The record `id` wherever the list's server now holds it: looked for near where it was shown
// (with the search, on its page and the pages either side), then through the whole list without the search, page by page,
// as another user's change may have moved it out of the search or pages away. `whole` reads
// the whole list for a page whose loader filters by more than the search (its search text is
// then empty); none: `loader` with an empty search. None when the list no longer holds it.
QCoro::Task<std::optional<Json>> rowById(RecordList::Loader loader, QString search, int page, qint64 id,
                                         int pageSize = RecordList::kPageSize, RecordList::Loader whole = {});

// What a save says, sending nothing, when the record it would save over cannot be read again.
extern const QString kRecordGone;

}  // namespace zorvane
