#pragma once
// The days of the week a campus is closed, at "/schedules/holiday", and from when the setting
// applies: the whole session, today, or a chosen date. The screen only sends a new setting;
// it shows the campus's session as the server names it.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zorvane {

class DateBox;
class LoadSign;
class RecordEditor;

// Said when a setting whose answer was lost is checked: the school's holiday information names
// the session, not the weekly holidays, so the setting stays held.
inline const QString kWeeklyHolidaysCannotTell = QStringLiteral(
    "Whether the weekly holidays were set cannot be told: no page shows them. Open the page again and set them "
    "again; the same days set twice change nothing.");

class WeeklyHolidayScreen : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyHolidayScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    // The chosen days in the order they were chosen.
    const QStringList& chosenDays() const { return days_; }
    QLabel* sessionLabel() const { return session_; }
    // Stands in the form's place until the campus's session has come: loading, or what failed.
    LoadSign* sessionSign() const { return sign_; }
    QPushButton* createButton() const { return create_; }
    DateBox* fromDateBox() const { return fromDate_; }

protected:
    void start();

private:
    // The campus's session over the card; Back and Create; the day chips; when the days apply
    // from, with its date.
    QWidget* sessionPanel();
    QWidget* cardActions();
    QWidget* dayChips();
    void addApplyFrom(QVBoxLayout* formColumn);
    // The session's read and the days' save.
    RecordEditorOptions editorOptions();
    void toggleDay(const QString& day, bool on);
    void choose(const QString& applyFrom);
    void askInfo();
    Json holidayBody() const;

    PageApi api_;
    Criteria criteria_;
    QStringList days_{QStringLiteral("Sunday")};
    QString applyFrom_ = QStringLiteral("ApplySession");
    QDate applyDate_;
    std::optional<qint64> askedCampus_;

    QLabel* session_;
    LoadSign* sign_;
    RecordEditor* editor_;
    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    QPushButton* create_;
    DateBox* fromDate_;
    QList<QRadioButton*> radios_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
