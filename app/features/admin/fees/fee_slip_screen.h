#pragma once
// The screen at "/fees/slips": the server generates a month's fee slips for a campus (all
// classes or one) and the month's slips are listed with links to edit or delete each. Also
// the pieces the advance fee and fee editing screens reuse: the optional fee grid, the slip
// list and the question asked before a slip is deleted.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/numbers.h"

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
class TextController;

// Asks whether to delete a fee slip with its lines, payments and ledger entries; true when
// the user confirms. Deletes nothing.
QCoro::Task<bool> confirmSlipDelete(QWidget* context);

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
    // Marks the ticked fees whose amount does not read as a number with "Enter a number";
    // true when there was one, and while the fees could not be loaded: slips made then would
    // leave them out.
    bool refuseUnreadable();
    ChoiceFailure* failure() const { return failure_; }
    GridTable* table() const { return table_; }

private:
    struct Fee {
        qint64 id = 0;
        QString name;
        bool selected = false;
        TextController* amount = nullptr;  // owned by the grid
        std::optional<QString> error;
        QPointer<QCheckBox> box;
        QPointer<AppTextField> field;
    };

    QCoro::Task<void> load();
    void rebuild();
    void emitChange();

    AdminApi api_;
    OnChanged onChanged_;
    QList<Fee> fees_;
    // The fees could not be loaded (a retry may be under way).
    bool missing_ = false;
    ChoiceFailure* failure_;
    GridTable* table_;
};

// The fee slips of a list: registration number, name, month and amount, with "Edit" (opens
// the slip in fee editing, replacing the location) and "Delete" (calls `onDelete`).
class SlipList : public QWidget {
    Q_OBJECT
public:
    SlipList(std::function<void(const Json& row)> onDelete, QString emptyText = QStringLiteral("No record found."),
             QWidget* parent = nullptr);

    void setRows(const JsonRows& rows);
    GridTable* table() const { return table_; }

    // "/fees/edit?slip=" and the slip's id.
    static QString editLocation(const Json& row);

private:
    std::function<void(const Json&)> onDelete_;
    GridTable* table_;
};

// The choices a slip generation carries besides its fees: the three tick boxes and
// "Over Write Existing Record" against "Don't Change".
struct SlipChoices {
    bool sendMessage = false;
    bool smsCharges = false;
    bool transport = false;
    bool overwrite = true;

    // The boxes and the two radios, added to `column` and kept in `*choices` as they change.
    static void addBoxes(QVBoxLayout* column, QObject* context, SlipChoices* choices);
    // "overWrite", "addTransport", "addSmsCharges", "sendMessage", in the order the server reads them.
    void addTo(Json& body) const;
};

class FeeSlipScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeeSlipScreen(QWidget* parent = nullptr);

    QDate month() const { return month_; }
    QDate dueDate() const { return due_; }
    QDate fineDate() const { return fine_; }
    const std::optional<JsonRows>& slips() const { return slips_; }
    bool isBusy() const { return busy_; }
    CampusClassPicker* picker() const { return picker_; }
    OptionalFeeGrid* feeGrid() const { return grid_; }
    SlipList* slipList() const { return list_; }

    // The generation request's body as it would go now.
    Json generationBody() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickMonth(QDate month);
    void pickDue(QDate due);
    void pickCampusClass(std::optional<qint64> campusId, std::optional<qint64> classId);
    QCoro::Task<void> loadStatus();
    QCoro::Task<void> loadList();
    QCoro::Task<void> save();
    QCoro::Task<void> remove(Json row);
    void showDates();
    void showErrors();
    void showList();
    void setBusy(bool busy);

    std::optional<AdminApi> api_;
    bool started_ = false;
    QDate month_;
    QDate due_;
    QDate fine_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    SlipChoices choices_;
    bool busy_ = false;
    Json fee_ = Json::array();
    FieldErrors errors_;
    std::optional<JsonRows> slips_;
    RequestSerial loads_;

    QWidget* notice_;
    MonthField* monthField_;
    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    DateBox* dueBox_;
    DateBox* fineBox_;
    QList<FieldErrorText*> criteriaErrors_;
    QVBoxLayout* gridHolder_;
    OptionalFeeGrid* grid_ = nullptr;
    FieldErrorText* feeError_;
    QPushButton* save_;
    QLabel* prompt_;
    ChoiceFailure* listFailure_;
    SlipList* list_;
};

}  // namespace zorvane
