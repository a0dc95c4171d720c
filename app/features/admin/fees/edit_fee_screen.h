#pragma once
// The screen at "/fees/edit": one student's fee slip of a chosen month with its fee lines and
// payments. A line's amount and discount flag, a payment's amount and method, and the deletion
// of a line, a payment or the whole slip go to the server at once; the slip is read again
// afterwards. The student and the slip are a searched record: its loading sign, what failed with
// "Try again"; the deletes run through its editor.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;

namespace zorvane {

class AppTextField;
class ChoiceFailure;
class GridTable;
class PickDropdown;
class SearchedRecord;
class StudentCardBox;

// A stored amount as the edit dialogs show it: at least one digit after the point ("150.0").
QString editableAmount(Money amount);

class EditFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditFeeScreen(std::optional<qint64> slipId = std::nullopt, QWidget* parent = nullptr);

    std::optional<qint64> slipId() const { return slipId_; }
    const std::optional<Json>& student() const { return student_; }
    const std::optional<Json>& slip() const { return slip_; }
    std::optional<qint64> selectedSlip() const { return selected_; }

protected:
    void start();

private:
    QCoro::Task<void> loadMethods();
    // Search pressed: the student of the registration number typed, and the last month's slip.
    void search();
    // Another month of the student on screen: only its slip is read.
    void chooseMonth(qint64 slipId);
    // What `criteria` show: {"fromSlip"} (the slip the page was opened with, which names the
    // student), or {"regNo", "slip" (none: the last month), "card" (the student on screen)}.
    static QCoro::Task<std::function<void()>> read(QPointer<EditFeeScreen> self, PageApi api, Json criteria);
    // Edits a line or a payment of the slip shown in its dialog, and reads the slip again after;
    // `reread` reads the row as the school holds it now (before a save, and after a lost answer).
    QCoro::Task<void> editOnSlip(QString title, Json values, FieldsBuilder fields, FormSave save, FreshValues reread);
    QCoro::Task<void> editLine(Json line);
    QCoro::Task<void> editReceipt(Json receipt);
    // Deletes a line or a payment of the slip shown after asking, and reads the slip again.
    QCoro::Task<void> deleteOnSlip(QString message, ServerAction action);
    QCoro::Task<void> deleteLine(Json line);
    QCoro::Task<void> deleteReceipt(Json receipt);
    QCoro::Task<void> deleteSlip();
    void refresh();

    std::optional<qint64> slipId_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<Json> student_;
    // The registration number of the student on screen, as the server named it.
    QString shownReg_;
    JsonRows months_;
    std::optional<qint64> selected_;
    std::optional<Json> slip_;
    // The id of the slip on screen, which every action on its card goes to.
    std::optional<qint64> shownId_;
    QList<QPair<qint64, QString>> methods_;
    ChoiceFailure* methodsFailure_;
    SearchedRecord* sheet_;

    AppTextField* reg_;
    PickDropdown* monthDrop_;
    QPushButton* search_;
    StudentCardBox* cardBox_;
    QPushButton* deleteSlip_;
    GridTable* lines_;
    GridTable* receipts_;
};

}  // namespace zorvane
