#pragma once
// The generic screen for one kind of record (a create card with a form and "Save", a list
// card with a searchable, paged grid whose rows carry edit and delete buttons, and an edit
// dialog).

#include "core/endpoints/admin_api.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
struct ReadRecord;
class RecordForm;
struct RecordFormOptions;
class SectionCard;
class SectionPage;

// What a RecordScreen shows and does, fixed for the life of the screen. The API handed to the
// functions below is the screen's own copy, valid for the call and the task it returns.
struct RecordScreenConfig {
    // The lookups are the screen's one shared copy (Lookups::choices makes a field's choices once).
    using SpecsOf = std::function<QList<FieldSpec>(const Json& values, const Lookups& lookups)>;

    QString title{};
    QString createCardTitle{};
    QString listCardTitle{};
    QString editDialogTitle{};
    QString searchHint{};
    QString savedMessage{};
    // The edit dialog's success message; empty: savedMessage.
    QString updatedMessage{};
    QString deletedMessage{};
    // The delete question; empty: "Are you sure to delete this record?".
    QString deleteTitle{};
    // The edit dialog's button that closes it unsaved.
    QString editCancelLabel = QStringLiteral("Cancel");
    // Loads the choice lists once when the screen opens; none: no lookups (an empty object).
    std::function<QCoro::Task<Json>(PageApi api)> lookupsLoader{};
    // Choice lists made of the lookups as soon as they are read, beside the window (a school's
    // thousands of copies, titles or staff), each by its name and maker as Lookups::choices
    // takes them, so that the fields asking for them get them ready made. What a maker throws
    // fails the read, shown as any failed read.
    std::vector<std::pair<std::string, std::function<Lookups::Choices(const Json&)>>> lookupsChoices{};
    // Fields of the create form, asked again after every edit.
    SpecsOf createSpecs{};
    // Fields of the edit dialog; none: createSpecs.
    SpecsOf editSpecs{};
    // Values of an empty create form: when the screen opens, and again after a save (`context`,
    // the screen, still holds the values saved, for a form that keeps some for the next record).
    std::function<Json(QWidget* context, const Json& lookups)> initialValues{};
    // One page of records: rows under "items", the count under "total".
    std::function<QCoro::Task<Json>(PageApi api, QString search, int page, int pageSize)> pageLoader{};
    QStringList columnHeaders{};
    // False when the page loader answers every record at once: the list has neither search
    // field nor pager, and a save reads that one list again.
    bool paged = true;
    // A paged list without the search field (its server does not search).
    bool searchable = true;
    // A first cell counting the rows from 1 across the pages, under the first header ("S.No").
    bool numbered = false;
    // The cells of one row; `action` (the edit and delete buttons) goes where "Action" stands.
    std::function<std::vector<TableCell>(const Json& row, TableCell action)> rowCells{};
    // Stores a record: without an id creates it, with one updates that record.
    std::function<QCoro::Task<void>(PageApi api, Json body, std::optional<qint64> id)> save{};
    // Deletes a record; none: the rows carry no delete.
    std::function<QCoro::Task<void>(PageApi api, qint64 id)> del{};
    // Values of the edit dialog for a row (for the record as recordLoader read it, when given).
    std::function<Json(const Json& row, const Json& lookups)> editValues{};
    // Reads one record whole, for a list whose rows do not carry all of it: Edit reads the
    // record before its form opens (what failed shows, and nothing opens), and a save reads it
    // again rather than the list's page.
    std::function<QCoro::Task<Json>(PageApi api, qint64 id)> recordLoader{};
    // Values that follow from one field when the user chooses it, asked of the server (in the
    // create form also when it starts with the field chosen): laid over the form's values,
    // except for fields the user changed after the ask (see FieldFollower). A failure changes
    // nothing. None: nothing follows.
    struct Follow {
        QString key;
        std::function<QCoro::Task<Json>(PageApi api, Json values)> ask;
    };
    std::optional<Follow> follow{};
    // Whether a row carries edit and delete; none: every row does.
    std::function<bool(const Json& row)> rowActions{};
    // What the delete question names.
    std::function<QString(const Json& row)> rowLabel{};
    // How the list's rows show what a new record's save sent (a parent group by its name where
    // the form sends its id, a choice by its text rather than its place), for finding the record
    // after an answer that was lost; none: as sent.
    std::function<Json(const Json& sent, const Json& lookups)> asListed{};
    // Which keys an edit sends: the record as read with the changes over it (Record), or only
    // the form's keys (Form), for a page whose records carry what must not go back (sign-in
    // details) or whose save builds its own body from the form's. Either way a value the user
    // left alone goes as it was read.
    EditKeys editKeys = EditKeys::Record;
    // How an edit writes the form's body over the record as read: the record as loaded, the
    // form's body for it as loaded, the body now. None: editedRecord; a page of typed records
    // gives typedEdit<Record>.
    std::function<Json(const Json& loaded, const Json& untouched, const Json& body)> editWriter{};
};

// The whole screen for one kind of record. It copies the shell's API when it is first shown
// (the copy shares the client and outlives the shell), then loads its lookups and its first
// page; when either first load fails, what failed shows in its place with "Try again". The
// dialogs it opens close when it goes. A row whose "id" is missing or not a whole
// number is neither edited nor deleted: the error snack shows instead. The create form cannot
// be typed in while its save runs.
class RecordScreen : public QWidget {
    Q_OBJECT
public:
    explicit RecordScreen(RecordScreenConfig config, QWidget* parent = nullptr);

    const RecordScreenConfig& config() const { return config_; }
    SectionPage* page() const { return page_; }
    // The create form's place until its lookups have arrived: the busy line, or what failed
    // and "Try again".
    LoadSign* formSign() const { return formSign_; }
    QLabel* lookupsErrorLabel() const;
    QProgressBar* formProgress() const;
    // The create form's fields; nullptr until the lookups have arrived.
    RecordFields* createFields() const;
    QPushButton* createSaveButton() const { return save_; }
    // The list; nullptr until the screen is first shown.
    RecordList* grid() const { return grid_; }
    const std::shared_ptr<RecordListHandle>& gridController() const { return controller_; }
    // The create form's values and field errors, and whether its save runs; none until the
    // lookups have arrived.
    const RecordValues& values() const;
    const Json& lookups() const { return lookups_.json(); }
    const FieldErrors& errors() const;
    bool isBusy() const;

protected:
    // Reads the lookups. The first time (and on "Try again") the create form comes with them,
    // or what failed shows in its place; once the form is there it takes the lookups read again
    // and keeps what was typed, and a failed read keeps the choices it had.
    QCoro::Task<void> loadLookups();
    // After every save and delete: reads the list again.
    virtual QCoro::Task<void> reloadAfterChange();

private:
    void start();
    // The create form's fields and the edit dialog's made once over `lookups` (as the form
    // starts): what cannot be read of them (a choice list of the wrong kind) throws here, inside
    // the read that brought them, and is said as that read's failure with "Try again".
    void readFields(const Lookups& lookups);
    // The lookups read again for the form that is there: a choice no longer offered is cleared.
    void takeLookupsAgain(Lookups lookups);
    RecordFormOptions formOptions();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    // The same for the row `index` of the page on screen as it stands when pressed, so that a
    // row's icons hold no copy of its record.
    QCoro::Task<void> editAt(int index);
    QCoro::Task<void> removeAt(int index);
    // Reads the record `id` again for a save, and keeps what it read in `read`.
    FreshValues freshValues(qint64 id, std::shared_ptr<ReadRecord> read) const;
    std::vector<TableCell> rowOf(const Json& row, int index);
    FollowUp followUp();

    RecordScreenConfig config_;
    PageApi api_;
    std::shared_ptr<RecordListHandle> controller_;
    // A new record the form sent, as the list's rows will show it, and the rows that already
    // held the same when it went out: the form's check after a lost answer looks for it there.
    std::shared_ptr<Json> listedSent_ = std::make_shared<Json>();
    std::shared_ptr<RecordListHandle::Before> before_ = std::make_shared<RecordListHandle::Before>();
    // Shared with every dialog and save the screen starts: never copied.
    Lookups lookups_;
    // Only the latest read of the lookups counts.
    RequestSerial lookupsSerial_;
    PageStart pageStart_{this, api_, [this] { start(); }};

    SectionPage* page_;
    QWidget* formHolder_;
    QVBoxLayout* formColumn_;
    LoadSign* formSign_;
    // The create form, once the lookups have arrived.
    RecordForm* form_ = nullptr;
    QPushButton* save_;
    QVBoxLayout* listColumn_;
    RecordList* grid_ = nullptr;
};

}  // namespace zorvane
