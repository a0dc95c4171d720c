#pragma once
// The screen at "/fees/advance": fee slips of one student for months ahead. Staff look the
// student up, choose a year and months, see the total the server computes for that many
// months and send the request; the student's existing slips are listed below.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/searched_record.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <set>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class DateBox;
class FieldErrorText;
class OptionalFeeGrid;
class PickDropdown;
class RecordEditor;
class SearchedRecord;

class AdvanceFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdvanceFeeScreen(QWidget* parent = nullptr);

    const std::optional<Json>& student() const { return student_; }
    const JsonRows& months() const { return months_; }
    const std::set<qint64>& chosen() const { return chosen_; }
    Money total() const { return total_; }
    int year() const { return year_; }
    // The student's slips on screen; none before they have come or when they failed.
    std::optional<JsonRows> slips() const;
    bool isBusy() const;
    OptionalFeeGrid* feeGrid() const { return extras_->feeGrid(); }
    // The list of the student's slips; none before a student was looked up.
    RecordList* slipList() const { return list_->grid(); }
    // The registration number a save goes to: the one the months on screen were looked up
    // with, or the typed one while no lookup has succeeded.
    QString saveRegNo() const;

protected:
    void start();

private:
    // The page's parts, top to bottom: the registration number, year, due date and total; why
    // the total failed; the student and the months title; the open months; the refusals and
    // the fee choices; the student's slips.
    QWidget* entryRow();
    QWidget* totalFailureRow();
    void addStudentLines(QVBoxLayout* formColumn);
    QWidget* monthChoices();
    void addMonthErrorsAndExtras(QVBoxLayout* formColumn);
    QWidget* slipListBody();
    // The save of the months chosen, and the student's read that the save sits in.
    RecordEditorOptions editorOptions();
    SearchedRecord::Options sheetOptions(RecordEditorOptions options);
    // Looks the student up with the year chosen (the searched record's read); the months stand
    // in its place until then.
    void lookup(const QString& reg);
    // Reads the months of `reg` for the year chosen in place of those on screen.
    void readStudent(const QString& reg);
    // Shows the student `reg` names, the open months, and lists the student's slips; the same
    // student's months chosen stay where they are still open.
    void take(const QString& reg, const Json& card, const JsonRows& months);
    QCoro::Task<void> computeTotal();
    void toggleMonth(qint64 id, bool on);
    void showMonths();
    void showStudent();
    void showTotal();
    void showErrors(const FieldErrors& errors);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<Json> student_;
    std::optional<QString> lookedUp_;
    // The student whose slips the list reads.
    std::shared_ptr<QString> listed_;
    int year_;
    JsonRows months_;
    std::set<qint64> chosen_;
    QDate due_;
    Money total_;
    // Why the total of the months chosen could not be fetched; none while it is known.
    std::optional<QString> totalFailureText_;
    RequestSerial totals_;
    std::shared_ptr<RecordListHandle> list_;

    AppTextField* reg_;
    PickDropdown* yearDrop_;
    DateBox* dueBox_;
    QLabel* totalBox_;
    QWidget* totalFailure_;
    QLabel* totalError_;
    QLabel* studentLine_;
    QWidget* chips_;
    QVBoxLayout* chipsColumn_;
    QLabel* noMonths_;
    FieldErrorText* monthsError_;
    FieldErrorText* dueError_;
    SlipExtras* extras_;
    QLabel* prompt_;
    QWidget* listHolder_;
    SearchedRecord* sheet_;
};

}  // namespace zorvane
