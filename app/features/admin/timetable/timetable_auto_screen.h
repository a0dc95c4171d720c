#pragma once
// The timetable of a whole campus drawn up by the server, at "/timetable/auto": the campus's
// configuration (first period, period length, periods a day and the periods that are no
// lessons), a proposal asked for it, and the proposal saved as it came.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QString>
#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class RecordEditor;
class TimeBox;

// A period that is no lesson (a break, the assembly); the table's inputs write into it.
struct OtherPeriodLine {
    QString periodNo;
    QString description;
    QString duration;
};

class TimetableAutoScreen : public QWidget {
    Q_OBJECT
public:
    explicit TimetableAutoScreen(QWidget* parent = nullptr);

    // The first period's start as the server's configuration gives it ("7:5", "9", "25:70"):
    // an hour that is no whole number of 0 to 23 gives 8, a minute that is none of 0 to 59
    // (or is missing) gives 0.
    static QTime startTimeOf(const QString& text);

    CriteriaPicker* picker() const { return picker_; }
    TimeBox* startBox() const { return start_; }
    AppTextField* durationField() const { return duration_; }
    AppTextField* perDayField() const { return perDay_; }
    QCheckBox* autoBox() const { return auto_; }
    const std::vector<std::shared_ptr<OtherPeriodLine>>& others() const { return others_; }
    const std::optional<JsonRows>& proposal() const { return proposal_; }
    // The campus's configuration, and the proposal drawn up for it.
    RecordEditor* configEditor() const { return config_; }
    RecordEditor* proposalEditor() const { return table_; }

protected:
    void start();

private:
    // The first period's start, its duration, the periods a day and Auto, with the parts of
    // them that the configuration's editor shows and hides.
    struct SettingsRow {
        QWidget* row;
        std::vector<QWidget*> configured;
    };
    SettingsRow settingsRow();
    // The other periods (break, assembly) with their Add.
    QWidget* otherPeriodsPart();
    // The campus's configuration: read, checked and saved; and the proposal drawn up from it.
    RecordEditorOptions configOptions();
    RecordEditorOptions proposalOptions();
    // A campus was chosen: its configuration loads, once for each campus chosen in turn.
    void campusChosen();
    // Reads the settings of the campus chosen.
    void configure();
    // The configuration as the fields stand, as it is sent.
    Json configBody() const;
    // Why the configuration cannot be sent, under its keys; none when it can.
    FieldErrors refusal() const;
    void showErrors(const FieldErrors& errors);
    // The proposal as it is sent back: the rows as they came, absent values as null.
    Json proposalBody() const;
    void pressApply();
    void showOthers();
    void showProposal();

    PageApi api_;
    Criteria criteria_;
    std::optional<qint64> configured_;
    std::vector<std::shared_ptr<OtherPeriodLine>> others_;
    std::optional<JsonRows> proposal_;
    RecordEditor* config_;
    RecordEditor* table_;

    QVBoxLayout* pickerBox_;
    CriteriaPicker* picker_ = nullptr;
    TimeBox* start_;
    AppTextField* duration_;
    AppTextField* perDay_;
    QCheckBox* auto_;
    GridTable* othersTable_;
    QPushButton* saveConfig_;
    QPushButton* apply_;
    QWidget* proposalCard_;
    GridTable* proposalTable_;
    QPushButton* saveTable_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
