#pragma once
// The pages that have the server message families about a school event it keeps the records
// of: today's attendance of a class, the fee slips issued for a month, the fees received in a
// month and an exam's date sheet. The user views the rows for some criteria, ticks the ones to message and sends.
// A send names the criteria the ticked rows were viewed for, not whatever the drop-downs show
// by then, so a changed month or campus cannot pair with rows of another.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"
#include "features/admin/messages/message_pieces.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class CampusDrop;
class GridTable;
class RecordEditor;
class MonthField;
class SearchButton;
class SpinnerButton;

enum class EventKind { Attendance, IssuedFee, DateSheet, ReceivedFee };

class EventMessageScreen : public QWidget {
    Q_OBJECT
public:
    explicit EventMessageScreen(EventKind kind, QWidget* parent = nullptr);

    EventKind kind() const { return kind_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const RowSelection& selection() const { return selection_; }

    CriteriaPicker* picker() const { return picker_; }           // all but received fee
    CampusDrop* campusDrop() const { return campus_; }           // received fee only
    MonthField* monthField() const { return month_; }            // the fee pages only
    QCheckBox* remarksBox() const { return remarks_; }           // issued fee only
    QCheckBox* excludeBox() const { return exclude_; }           // date sheet only
    AppTextField* excludeField() const { return excludeText_; }  // date sheet only
    SearchButton* searchButton() const { return search_; }
    SpinnerButton* sendButton() const { return send_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a load was made for; the send of its rows uses it.
    struct Viewed {
        qint64 campusId = 0;
        QDate month;
    };

    std::optional<QString> criteriaMissing() const;
    void setBusy(bool on);
    // What Send sends: the ticked rows by the criteria they were viewed for; the date sheet by
    // the criteria chosen now.
    Json body() const;
    void showRows();
    QCoro::Task<void> search();

    EventKind kind_;
    std::optional<AdminApi> api_;
    bool started_ = false;
    bool busy_ = false;
    Criteria criteria_;
    std::optional<qint64> campusId_;  // received fee: its own campus drop-down
    QDate monthValue_;
    std::optional<JsonRows> rows_;
    std::optional<Viewed> viewed_;
    RowSelection selection_;
    RequestSerial serial_;

    QVBoxLayout* pickerHolder_ = nullptr;
    CriteriaPicker* picker_ = nullptr;
    CampusDrop* campus_ = nullptr;
    MonthField* month_ = nullptr;
    QCheckBox* remarks_ = nullptr;
    QCheckBox* exclude_ = nullptr;
    AppTextField* excludeText_ = nullptr;
    SearchButton* search_;
    SpinnerButton* send_;
    GridTable* table_;
    RecordEditor* sending_;
};

class SendAttendanceScreen : public EventMessageScreen {
    Q_OBJECT
public:
    explicit SendAttendanceScreen(QWidget* parent = nullptr) : EventMessageScreen(EventKind::Attendance, parent) {}
};

class SendIssuedFeeScreen : public EventMessageScreen {
    Q_OBJECT
public:
    explicit SendIssuedFeeScreen(QWidget* parent = nullptr) : EventMessageScreen(EventKind::IssuedFee, parent) {}
};

class SendReceiveFeeScreen : public EventMessageScreen {
    Q_OBJECT
public:
    explicit SendReceiveFeeScreen(QWidget* parent = nullptr) : EventMessageScreen(EventKind::ReceivedFee, parent) {}
};

class SendDateSheetScreen : public EventMessageScreen {
    Q_OBJECT
public:
    explicit SendDateSheetScreen(QWidget* parent = nullptr) : EventMessageScreen(EventKind::DateSheet, parent) {}
};

}  // namespace zorvane
