#pragma once
// The lower part of the dashboard: classes and leave figures, the student strength of each
// class, the progress of the academic session, the attendance trend and four short tables.
// It loads on its own (GET "dashboard/widgets") after the figures above it, and a failure
// here leaves them in place and offers "Retry".

#include "core/endpoints/admin_api.h"
#include "core/models/money.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/table_cells.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLocale;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

// What the dashboard's own sections and its extra panels have in common.
namespace dashboard {
constexpr int kSectionAbove = 24;
constexpr int kSectionBelow = 12;
constexpr int kPanelPadding = 16;
constexpr int kChartHeight = 160;
// Figures and dates are written the same way whatever the system's locale.
const QLocale& usLocale();
}  // namespace dashboard

class BarChartCard;
class DashboardTable;
class HBarList;
class KpiCard;
class MeterBar;
class MiniStat;

// ---- Numbers as the dashboard writes them -------------------------------------------------

// Rounds to a whole number, halves away from zero; not a number and values out of range give 0.
std::int64_t roundHalfAway(double value);
// A whole number with "," every three digits: 1234567 gives "1,234,567".
QString groupedNumber(std::int64_t value);
// An amount rounded to a whole number (halves away from zero) and grouped.
QString roundedGrouped(Money value);

// ---- Reading the answer ------------------------------------------------------------------

// An amount of the fee tables: a number, or a text read as a decimal number, cut to its whole
// part and written with "," separators; anything unreadable gives "0".
QString feeAmount(const Json& value);

// "classStrength" summed per class name, in the order each name first occurs.
std::vector<std::pair<QString, double>> classStrength(const Json& data);

// What the session meter shows.
struct SessionFigures {
    QString dates;          // "01 Apr 2026 to 31 Mar 2027"
    double fraction = 0;    // elapsed share of the session, 0 .. 1
    QString elapsed;        // "150 days"
    QString remaining;      // "50 days"
    QString holidays;       // "12"
    QString working;        // "180"
};
SessionFigures sessionFigures(const Json& session);

// The attendance trend: labels as texts, each value a number or none (null or not a number).
struct AttendanceTrend {
    QStringList labels;
    std::vector<std::optional<double>> values;
    // A chart is drawn when at least one value is above 0.
    bool shown() const;
};
AttendanceTrend attendanceTrend(const Json& data);

// The rows of the four tables, cells as they are shown.
QList<QStringList> feeByMonthRows(const Json& data);
QList<QStringList> feeDefaulterRows(const Json& data);
QList<QStringList> pendingLeaveRows(const Json& data);
QList<QStringList> libraryOverdueRows(const Json& data);

// What the extras show of one answer, read once.
struct DashboardExtrasData {
    QString classes;
    QString scholarships;
    QString studentsPresent;
    QString studentsOnLeave;
    QString staffOnLeave;
    std::vector<std::pair<QString, double>> strength;
    std::optional<SessionFigures> session;  // none when the answer has no session object
    AttendanceTrend trend;
    // The four tables' texts, read as the answer is read; their cells are made when shown.
    QList<QStringList> feeByMonth;
    QList<QStringList> feeDefaulters;
    QList<QStringList> pendingLeaves;
    QList<QStringList> libraryOverdue;

    static DashboardExtrasData fromJson(const Json& data);
};

// GET "dashboard/widgets", with "campusId" only when a campus is selected, read beside the
// window (its lists may hold thousands of rows).
QCoro::Task<DashboardExtrasData> loadDashboardWidgets(AdminApi api, std::optional<qint64> campusId);

// ---- Widgets -----------------------------------------------------------------------------

// The session line, its meter and the four small figures.
class SessionMeter : public QWidget {
    Q_OBJECT
public:
    explicit SessionMeter(const Json& session, QWidget* parent = nullptr);
    explicit SessionMeter(SessionFigures figures, QWidget* parent = nullptr);
    const SessionFigures& figures() const { return figures_; }
    QLabel* datesLabel() const { return dates_; }
    MeterBar* meter() const { return meter_; }
    QList<MiniStat*> stats() const { return stats_; }

private:
    SessionFigures figures_;
    QLabel* dates_;
    MeterBar* meter_;
    QList<MiniStat*> stats_;
};

// The extras drawn from one answer.
class DashboardExtrasView : public QWidget {
    Q_OBJECT
public:
    explicit DashboardExtrasView(const Json& data, QWidget* parent = nullptr);
    explicit DashboardExtrasView(DashboardExtrasData data, QWidget* parent = nullptr);

    // The figure card with that label; nullptr when there is none.
    KpiCard* card(const QString& label) const;
    HBarList* classStrengthBars() const { return bars_; }
    SessionMeter* sessionMeter() const { return session_; }
    BarChartCard* attendanceChart() const { return chart_; }
    // The tables shown, in order (tables without rows are left out).
    QList<DashboardTable*> tables() const { return tables_; }
    // Section titles shown, in order.
    QStringList sectionTitles() const { return sections_; }

private:
    void addSection(QVBoxLayout* column, const QString& title);

    QList<KpiCard*> cards_;
    HBarList* bars_ = nullptr;
    SessionMeter* session_ = nullptr;
    BarChartCard* chart_ = nullptr;
    QList<DashboardTable*> tables_;
    QStringList sections_;
};

// Loads the extras for one campus choice (none: all campuses) and shows a spinner, the
// failure with "Retry", or the extras. The request starts when the part is made.
class DashboardExtras : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Content };

    DashboardExtras(AdminApi api, std::optional<qint64> campusId, QWidget* parent = nullptr);

    State state() const { return state_; }
    // Runs the request again (spinner first); completes when it ends.
    QCoro::Task<void> reload();

    DashboardExtrasView* view() const { return view_; }
    QLabel* messageLabel() const { return message_; }   // nullptr unless failed
    QPushButton* retryButton() const { return retry_; } // nullptr unless failed
    QWidget* spinner() const { return spinner_; }       // nullptr unless loading

private:
    void present(State state, QWidget* widget);

    AdminApi api_;
    std::optional<qint64> campusId_;
    RequestSerial serial_;
    State state_ = State::Loading;
    QVBoxLayout* layout_;
    QWidget* current_ = nullptr;
    DashboardExtrasView* view_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* spinner_ = nullptr;
};

}  // namespace zorvane
