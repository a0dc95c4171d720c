#pragma once
// The home page at "/": a greeting, shortcut chips to the most common tasks, the school's
// figures for today and for the month, the fee collection trend, the latest admissions, fee
// receipts and today's birthdays, and the extras below them. It follows the campus chosen in
// the frame: another campus loads afresh.

#include "core/endpoints/admin_api.h"
#include "core/models/admin_models.h"
#include "features/admin/dashboard_extras.h"
#include "shared/admin_ui/page_start.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AsyncView;
class AvatarLineList;
class LineList;
class DashboardExtras;
class KpiCard;
class BarChartCard;

// ---- Texts and numbers -------------------------------------------------------------------

// roundHalfAway, groupedNumber and roundedGrouped are in dashboard_extras.h.

// "Good morning" before 12, "Good afternoon" before 17, "Good evening" from 17 on.
QString greeting(const QDateTime& at);
// The greeting, ", " and the first word of the trimmed name; the greeting alone without a name.
QString greetingLine(const QDateTime& at, const QString& fullName);
// "Monday, 14 December".
QString dateLine(const QDate& date);
// "Updated 9:41 AM · press F5 to refresh".
QString updatedLine(const QDateTime& asOf);
// The collection rate: the shortest decimal that reads back the same, ".0" after a whole
// number, and "%": 85 gives "85.0%", 92.5 "92.5%".
QString rateText(double rate);

// What a figure card shows.
struct FigureText {
    QString value;
    std::optional<QString> caption;
    std::optional<double> progress;

    friend bool operator==(const FigureText&, const FigureText&) = default;
};
FigureText presentTodayFigure(const DashboardStats& stats);
FigureText staffPresentFigure(const DashboardStats& stats);
FigureText collectionRateFigure(const DashboardStats& stats);

// The letter of a row's avatar: the first character of the trimmed name in upper case, "?"
// when the name is empty.
QString avatarLetter(const QString& name);

// ---- Quick actions -----------------------------------------------------------------------

struct QuickAction {
    QString label;
    QString icon;
    QString path;

    friend bool operator==(const QuickAction&, const QuickAction&) = default;
};

// The shortcuts offered to a user whose resolved menu has these leaf paths; all four when
// the menu resolves to nothing.
QList<QuickAction> quickActions(const QList<QString>& leafPaths);
// The same for a profile: its menu resolved against the pages of the route table; all four
// without a profile.
QList<QuickAction> quickActionsFor(const std::optional<AdminMe>& me);

// ---- Widgets -----------------------------------------------------------------------------

// A titled list of dashboard rows: an avatar letter, the name, the subtitle and the trailing
// text, painted over a model however many rows the school sends. Made only when there are rows.
class DashboardRowList : public QWidget {
    Q_OBJECT
public:
    DashboardRowList(QString title, QList<DashboardRow> rows, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    const QList<DashboardRow>& rows() const { return rows_; }
    // The avatar letters, in row order.
    QStringList avatarLetters() const;
    // The lines as shown and read.
    LineList* list() const;

private:
    QString title_;
    QList<DashboardRow> rows_;
    AvatarLineList* lines_;
};

// The dashboard drawn from one answer.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(DashboardStats stats, AdminApi api, std::optional<qint64> campusId, QString name,
                  QList<QuickAction> actions, QWidget* parent = nullptr);

    // Draws the greeting, the date and the chips again (the profile or the clock moved on).
    void setHeader(QString name, QList<QuickAction> actions);

    QLabel* greetingLabel() const { return greeting_; }
    QLabel* dateLabel() const { return date_; }
    QList<QPushButton*> actionChips() const { return chips_; }
    // The figure card with that label; nullptr when there is none.
    KpiCard* card(const QString& label) const;
    BarChartCard* feeChart() const { return feeChart_; }
    QList<DashboardRowList*> rowLists() const { return rowLists_; }
    DashboardExtras* extras() const { return extras_; }
    QLabel* updatedLabel() const { return updated_; }  // nullptr without "asOf"

private:
    void relayout(int windowWidth);

    DashboardStats stats_;
    QVBoxLayout* column_;
    QLabel* greeting_;
    QLabel* date_;
    QWidget* chipRow_;
    QVBoxLayout* chipHolder_;
    QList<QPushButton*> chips_;
    QList<KpiCard*> cards_;
    BarChartCard* feeChart_ = nullptr;
    QList<DashboardRowList*> rowLists_;
    DashboardExtras* extras_ = nullptr;
    QLabel* updated_ = nullptr;
};

// The page. It starts on its first show inside the shell, loads for the selected campus, and
// loads again when the campus changes.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr);

    AsyncView* loadingView() const { return view_; }
    // The dashboard shown now; nullptr while loading, after a failure or before the first show.
    DashboardView* dashboard() const;

private:
    // Puts the loading view in and follows the shell's campus.
    void start();
    // Reads the context again: a new campus loads afresh, the same one redraws the header.
    void sync();

    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
