#pragma once
// The screen at "/fees/slips": the server generates a month's fee slips for a campus (all
// classes or one) and the month's slips are listed with links to edit or delete each. Also
// the pieces the advance fee and fee editing screens reuse: the optional fee grid with the
// generation's choices, the slip list and the question asked before a slip is deleted.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class AppTextField;
class CampusClassPicker;
class DateBox;
class FieldErrorText;
class GridTable;
class MonthField;
class RecordEditor;
class TextController;

// What the question before a fee slip's delete says of it: it goes with its lines, payments and
// ledger entries.
inline const QString kSlipDeleted =
    QStringLiteral("The fee slip is deleted with its fee lines, its payments and its ledger entries.");

// The optional fee types, each with a select box and an amount. Reports every entry
// ({"id", "select", "amount"}, in the server's order) on each change; shows nothing while
// the server lists none. When they cannot be loaded it says so, with "Try again".
class OptionalFeeGrid : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const Json& entries)>;

    OptionalFeeGrid(AdminApi api, OnChanged onChanged, QWidget* parent = nullptr);

    // Every entry as reported.
    Json entries() const;
    // The ticked fees whose amount does not read as a number, each as "fee[i].amount" with
    // "Enter a number"; none when the entries can be sent.
    FieldErrors refusal() const;
    // Shows the errors of "fee[i].amount" under the amounts.
    void showErrors(const FieldErrors& errors);
    // Says whether the fees could be loaded: a save waits while they could not, since slips
    // made then would leave them out.
    ChoiceFailure* failure() const { return failure_; }
    GridTable* table() const { return table_; }

private:
    struct Fee {
        qint64 id = 0;
        QString name;
        bool selected = false;
        QString amount = QStringLiteral("0");  // as typed
        std::optional<QString> error{};
    };
    static constexpr int kSelectColumn = 0;
    static constexpr int kAmountColumn = 2;

    QCoro::Task<void> load();
    void rebuild();
    TableCell selectCell(int index);
    TableCell amountCell(int index);
    void emitChange();

    AdminApi api_;
    OnChanged onChanged_;
    QList<Fee> fees_;
    ChoiceFailure* failure_;
    GridTable* table_;
};

// "/fees/edit?slip=" and the slip's id.
QString slipEditLocation(const Json& row);

// Shows the fee slips `rows` reads in `holder` as the record list `list` (the first time made,
// after that started over for what `rows` now reads): registration number, name, month and
// amount, with "Edit" (opens the slip in fee editing, replacing the location) and "Delete"
// (asks first, naming kSlipDeleted, deletes the slip and reads the list again).
void showSlipList(QWidget* page, const PageApi& api, QWidget* holder, const std::shared_ptr<RecordListHandle>& list,
                  std::function<QCoro::Task<JsonRows>()> rows);

// What a slip generation carries besides its criteria, laid out under them: the optional fee
// grid (once the page has the shell's API), the error of "fee", the three tick boxes and
// "Over Write Existing Record" against "Don't Change". Its choices and fees are the typed work
// of the generation form.
class SlipExtras : public QWidget {
    Q_OBJECT
public:
    explicit SlipExtras(QWidget* parent = nullptr);

    // Puts the optional fee grid in, reading its fees through `api`; the save of `editor`
    // waits while they could not be loaded.
    void start(AdminApi api, RecordEditor* editor);
    // "overWrite", "addTransport", "addSmsCharges", "sendMessage" and "fee", in the order the
    // server reads them; "fee" holds every optional fee once the grid was touched, else none.
    void addTo(Json& body) const;
    // The page's own refusal: fees ticked with an amount that reads as no number.
    FieldErrors refusal() const;
    void showErrors(const FieldErrors& errors);
    OptionalFeeGrid* feeGrid() const { return grid_; }

private:
    bool sendMessage_ = false;
    bool smsCharges_ = false;
    bool transport_ = false;
    bool overwrite_ = true;
    Json fee_ = Json::array();
    QVBoxLayout* gridHolder_;
    OptionalFeeGrid* grid_ = nullptr;
    FieldErrorText* feeError_;
};

class FeeSlipScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeeSlipScreen(QWidget* parent = nullptr);

    QDate month() const { return month_; }
    QDate dueDate() const { return due_; }
    QDate fineDate() const { return fine_; }
    // The month's slips on screen; none before they have come or when they failed.
    std::optional<JsonRows> slips() const;
    bool isBusy() const;
    CampusClassPicker* picker() const { return picker_; }
    OptionalFeeGrid* feeGrid() const { return extras_->feeGrid(); }
    // The list of the month's slips; none before a campus and class are chosen.
    RecordList* slipList() const { return list_->grid(); }

    // The generation request's body as it would go now.
    Json generationBody() const;

protected:
    void start();

private:
    // The month, campus and class, due and last fine dates; the month's slips listed.
    QWidget* criteriaRow();
    QWidget* slipListBody();
    // The generation's save, and how a lost answer is told from the notice and the slips.
    RecordEditorOptions editorOptions();
    void pickMonth(QDate month);
    void pickDue(QDate due);
    void pickCampusClass(std::optional<qint64> campusId, std::optional<qint64> classId);
    QCoro::Task<void> loadStatus();
    void showList();
    void showDates();
    void showErrors(const FieldErrors& errors);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    QDate month_;
    QDate due_;
    QDate fine_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    // The criteria the list reads its slips by.
    struct Listed {
        qint64 campus = 0;
        qint64 classId = 0;
        QString month;
    };
    std::shared_ptr<Listed> listed_;
    std::shared_ptr<RecordListHandle> list_;

    QWidget* notice_;
    MonthField* monthField_;
    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    DateBox* dueBox_;
    DateBox* fineBox_;
    QList<FieldErrorText*> criteriaErrors_;
    SlipExtras* extras_;
    QLabel* prompt_;
    QWidget* listHolder_;
    RecordEditor* editor_;
};

}  // namespace zorvane
