#pragma once
// The pages that have the server message families about a school event it keeps the records
// of: today's attendance of a class, the fee slips issued for a month, the fees received in a
// month and an exam's date sheet. The user views the rows for some criteria, ticks the ones to message and sends.
// A send names the criteria the ticked rows were viewed for, not whatever the drop-downs show
// by then, so a changed month or campus cannot pair with rows of another.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/message_pieces.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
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
    // The rows viewed, with tick boxes on all but the date sheet's.
    RecordList* list() const { return list_; }

    CriteriaPicker* picker() const { return picker_; }           // all but received fee
    CampusDrop* campusDrop() const { return campus_; }           // received fee only
    MonthField* monthField() const { return month_; }            // the fee pages only
    QCheckBox* remarksBox() const { return remarks_; }           // issued fee only
    QCheckBox* excludeBox() const { return exclude_; }           // date sheet only
    AppTextField* excludeField() const { return excludeText_; }  // date sheet only
    SearchButton* searchButton() const { return search_; }
    SpinnerButton* sendButton() const { return send_; }
    GridTable* table() const;

protected:
    void start();

private:
    // The criteria with Search (a campus and month for received fee); the rows with their
    // ticks and Send (and the date sheet's registration numbers to leave out).
    QWidget* criteriaCard();
    QWidget* listCard();
    // The send of the ticked rows, or of the date sheet.
    MessageSendOptions sendOptions();
    // What a load was made for; the send of its rows uses it.
    struct Viewed {
        Criteria criteria;
        QDate month;
    };

    std::optional<QString> criteriaMissing() const;
    // What Send sends: the ticked rows by the criteria they were viewed for; the date sheet by
    // the criteria chosen now.
    Json body() const;
    RecordList::Loader loader() const;
    void search();

    EventKind kind_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    Criteria criteria_;
    std::optional<qint64> campusId_;  // received fee: its own campus drop-down
    QDate monthValue_;
    // What the list is asked for; what the rows on screen were viewed for.
    std::shared_ptr<Viewed> asked_ = std::make_shared<Viewed>();
    std::optional<Viewed> viewed_;

    QVBoxLayout* pickerHolder_ = nullptr;
    CriteriaPicker* picker_ = nullptr;
    CampusDrop* campus_ = nullptr;
    MonthField* month_ = nullptr;
    QCheckBox* remarks_ = nullptr;
    QCheckBox* exclude_ = nullptr;
    AppTextField* excludeText_ = nullptr;
    SearchButton* search_;
    SpinnerButton* send_;
    RecordList* list_;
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
