#pragma once
// What the staff and payroll screens are built with, and the message, campus-services and
// settings screens took over: the campus and employee pair of drop-downs, the campus
// drop-down, the error / loading / content switch, the labelled inputs of the staff forms,
// table pieces, and the date texts of staff lists.

#include "core/admin_api.h"
#include "core/async.h"
#include "core/json.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/scaffolding.h"  // apiOf, campusesOf
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/text_controller.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace zorvane {

// ---- Campus and employee -------------------------------------------------------------------

// "Campus": the signed-in user's campuses (id to name, in the order of the user's record),
// read once when the drop-down first enters a shell; no "all campuses" entry. Its span
// follows the width (up to 300 normal, up to 460 wide, wider full). Reports a pick through
// changed().
class CampusDrop : public PickDropdown {
    Q_OBJECT
public:
    static constexpr double kWidth = 240;

    explicit CampusDrop(std::optional<qint64> value = std::nullopt, double width = kWidth, QWidget* parent = nullptr);

    // Reads the campuses of the shell the drop-down is in (nothing outside one).
    void readCampuses();

protected:
    bool event(QEvent* event) override;

private:
    bool read_ = false;
};

// A campus and an employee of it. Keeps no choice of its own: it reports every change
// through changed(), and the screen stores the pair and passes it back with setChoice().
//
// Without a campus, the user's first campus is reported once the selector has been shown.
// With one, the employees of that campus are loaded ("lookups/employees"); when no employee
// is chosen the first of them is reported. Only the reply of the last campus asked counts;
// a failed load empties the list without a message.
class EmployeeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCampusWidth = 260;
    static constexpr double kEmployeeWidth = 320;

    EmployeeSelector(AdminApi api, std::optional<qint64> campusId, std::optional<qint64> employeeId,
                     double width = 260, QWidget* parent = nullptr);

    // The pair the screen holds now. A new campus loads its employees; a campus that becomes
    // none keeps the list.
    void setChoice(std::optional<qint64> campusId, std::optional<qint64> employeeId);
    std::optional<qint64> campusId() const { return campusId_; }
    std::optional<qint64> employeeId() const { return employeeId_; }

    // The employees shown as choices (id, name), in reply order.
    const PickDropdown::Items& employees() const { return employees_; }
    CampusDrop* campusDrop() const { return campus_; }
    PickDropdown* employeeDrop() const { return employee_; }
    double width() const { return width_; }

Q_SIGNALS:
    void changed(std::optional<qint64> campusId, std::optional<qint64> employeeId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void load(qint64 campusId);
    QCoro::Task<void> loadEmployees(qint64 campusId, std::uint64_t ticket);

    AdminApi api_;
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    double width_;
    CampusDrop* campus_;
    PickDropdown* employee_;
    PickDropdown::Items employees_;
    std::optional<qint64> lastLoad_;
    RequestSerial serial_;
    bool started_ = false;
};

// One employee row of "lookups/employees" as a choice: "id" through asInt, "name" through
// asText ("" when it is missing or null).
std::pair<qint64, QString> employeeChoice(const Json& row);

// The id of the signed-in user's first campus; none outside a shell or without campuses.
std::optional<qint64> firstCampus(const QWidget* context);

// ---- LoadBox --------------------------------------------------------------------------------------

// The switch of the staff screens: the error alone in the danger colour, else a spinner
// (16 from every side) while there is no data, else the content built from the data.
class LoadBox : public QWidget {
    Q_OBJECT
public:
    enum class State { Error, Loading, Content };

    explicit LoadBox(QWidget* parent = nullptr);

    template <typename T>
    void display(const std::optional<T>& data, const std::optional<QString>& error,
                 const std::function<QWidget*(const T&)>& builder)
    {
        if (error)
            showError(*error);
        else if (!data)
            showLoading();
        else
            showContent(builder(*data));
    }

    void showError(const QString& error);
    void showLoading();
    // Takes the content (the previous one is deleted).
    void showContent(QWidget* content);

    State state() const { return state_; }
    QLabel* errorLabel() const { return error_; }
    QWidget* spinner() const { return spinner_; }
    QWidget* content() const { return content_; }

private:
    void switchTo(State state, QWidget* page);

    QStackedLayout* stack_;
    QLabel* error_;
    QWidget* spinner_;
    QWidget* spinnerPage_;
    QWidget* content_ = nullptr;
    State state_ = State::Loading;
};

// ---- Inputs -----------------------------------------------------------------------------------------

struct HrTextOptions {
    std::optional<QString> error{};
    QString hint{};
    int lines = 1;          // smallest and largest number of lines
    bool number = false;    // the keyboard of decimal numbers
    std::function<void(const QString&)> onChanged{};
    bool readOnly = false;
    double width = 260;
};

// A labelled text input bound to `controller`, in a field box of the given width.
FieldBox* hrText(TextController* controller, const QString& label, HrTextOptions options = {});

struct HrChoiceOptions {
    std::optional<QString> error{};
    double width = 260;
};

// A labelled drop-down of texts in a field box of the given width: the options in order; the
// value shows only when it is one of them. Build it again when the label or value changes.
FieldBox* hrChoice(const QString& label, const std::optional<QString>& value, const QStringList& options,
                   std::function<void(const QString&)> onChanged, HrChoiceOptions choice = {});

// ---- Table pieces and headings ----------------------------------------------------------------

// A compact icon button (icon 19) with a tooltip; without an action it is disabled.
QToolButton* iconAction(const QString& tooltip, const QString& icon, std::function<void()> onPressed = {});
// The icon buttons of a table row side by side, as wide as they need.
QWidget* rowActions(const QList<QWidget*>& children);
// The one-based serial of a row: index + offset + 1 (offset: the rows on earlier pages).
QString serial(int index, int offset = 0);
// A heading at size 17, bold, with 18 above and 8 below.
QLabel* sectionTitle(const QString& text);

// ---- Date texts ----------------------------------------------------------------------------------
// Each takes a server value and reads its text form as an ISO-8601 date or date-time; a
// missing or unreadable value gives "".

// "dd/MM/yyyy".
QString dateText(const Json& value);
// "dd/MM/yyyy hh:mm AM" on a 12-hour clock (hours 0 and 12 show as 12).
QString dmyTime(const Json& value);
// "09 Jan 2024".
QString dateLong(const Json& value);

}  // namespace zorvane
