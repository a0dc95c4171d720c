#pragma once
// The screen at "/fees/advance": fee slips of one student for months ahead. Staff look the
// student up, choose a year and months, see the total the server computes for that many
// months and send the request; the student's existing slips are listed below.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/fees/fee_slip_screen.h"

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

class AdvanceFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdvanceFeeScreen(QWidget* parent = nullptr);

    const std::optional<Json>& student() const { return student_; }
    const JsonRows& months() const { return months_; }
    const std::set<qint64>& chosen() const { return chosen_; }
    double total() const { return total_; }
    int year() const { return year_; }
    const std::optional<JsonRows>& slips() const { return slips_; }
    bool isBusy() const { return busy_; }
    OptionalFeeGrid* feeGrid() const { return grid_; }
    SlipList* slipList() const { return list_; }
    // The registration number a save goes to: the one the months on screen were looked up
    // with, or the typed one while no lookup has succeeded.
    QString saveRegNo() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> lookup(QString reg);
    QCoro::Task<void> computeTotal();
    QCoro::Task<void> save();
    QCoro::Task<void> remove(Json row);
    void toggleMonth(qint64 id, bool on);
    void showMonths();
    void showStudent();
    void showTotal();
    void showErrors();
    void setBusy(bool busy);

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<Json> student_;
    std::optional<QString> lookedUp_;
    int year_;
    JsonRows months_;
    std::set<qint64> chosen_;
    QDate due_;
    double total_ = 0;
    // Why the total of the months chosen could not be fetched; none while it is known.
    std::optional<QString> totalFailureText_;
    SlipChoices choices_;
    bool busy_ = false;
    Json fee_ = Json::array();
    std::optional<JsonRows> slips_;
    FieldErrors errors_;
    RequestSerial lookups_;
    RequestSerial totals_;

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
    QVBoxLayout* gridHolder_;
    OptionalFeeGrid* grid_ = nullptr;
    QPushButton* save_;
    QLabel* prompt_;
    SlipList* list_;
};

}  // namespace zorvane
