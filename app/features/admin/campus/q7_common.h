#pragma once
// The declarative form kit of the campus-services screens and of the edit dialogs built on
// it: a screen describes each field of a record as a FieldSpec, and Q7Fields lays out one
// control per field in a form grid, edits the values map its owner holds and shows the
// server's field errors under the fields. Beside it: the time and date-time boxes that keep
// their value as text, the student search dialog, and Q7Grid, the server-paged record list
// with a search field and a pager of 15 records.

#include "core/async.h"
#include "core/errors.h"
#include "core/json.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/field_box.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class DateBox;
class FieldErrorText;
class FieldLineEdit;
class FormGrid;
class GridTable;
class PagerBar;
class PickDropdown;

// Which control edits a field's value.
enum class FieldKind { Text, Number, Multiline, Time, Date, DateTime, Choice, Student };

// Finds students by a text: the rows of "lookups/student-pick" (CampusServicesApi::studentPick).
using StudentSearch = std::function<QCoro::Task<JsonRows>(QString)>;

// One field of a generic form.
//
// What the values map keeps under `key`, per kind: the text as typed for text, number and
// multiline; "HH:mm" for time; "yyyy-MM-dd" for date (the owner may give any date text
// parseDate reads); "yyyy-MM-dd HH:mm" for dateTime; the chosen id (a whole number) for choice;
// {"id", "label"} for student. Absent or null means no value.
struct FieldSpec {
    QString key{};    // values map key, errors map key and JSON key of the request body
    QString label{};  // caption of the control
    FieldKind kind = FieldKind::Text;
    QList<std::pair<qint64, QString>> options{};  // a choice field's ids and captions, in order
    double width = 260;     // the field box's width; also decides its span in the form grid
    bool required = false;  // the caption ends with " *"; no local check
    bool readOnly = false;
    bool integer = false;   // a number field is sent as a whole number
    StudentSearch studentSearch{};  // the search a student field runs

    // The caption shown: the label, with " *" when required.
    QString shown() const;
};

// The values map of a form. Its owner holds it; Q7Fields writes into the same object. A new
// object given to Q7Fields refills every text field from it (that is how a form is reset).
using Q7Values = std::shared_ptr<Json>;
Q7Values makeValues(Json object = Json::object());

// "HH:mm" as a 12-hour clock: "13:05" gives "01:05 PM", "00:30" "12:30 AM". Parts that are
// not numbers count as 0; a text without ":" (and none) gives "".
QString clockText(const std::optional<QString>& value);

// A box that cannot be typed in, holding a time as "HH:mm" and showing it by clockText; a click
// opens the time picker.
class TimeTextBox : public FieldBox {
    Q_OBJECT
public:
    TimeTextBox(const QString& label, std::optional<QString> value, double width, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    FieldLineEdit* box() const { return box_; }
    void openPicker();

Q_SIGNALS:
    // The picked time as "HH:mm".
    void changed(const QString& value);

private:
    FieldLineEdit* box_;
    std::optional<QString> value_;
};

// A box that cannot be typed in, holding a date and time as "yyyy-MM-dd HH:mm" and showing it
// as "01/05/2024 02:30 PM"; a click opens the date picker, then the time picker. A value with
// a zone ("...+05:00", "...Z") is shown and picked on the computer's local clock, and a picked
// one goes back with that clock's offset ("2024-05-01T14:30:00+05:00").
class DateTimeBox : public FieldBox {
    Q_OBJECT
public:
    DateTimeBox(const QString& label, std::optional<QString> value, double width, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    FieldLineEdit* box() const { return box_; }
    void openPicker();

    // The text shown for a value; "" when it does not read as a date and time.
    static QString displayText(const std::optional<QString>& value);

Q_SIGNALS:
    // The picked date and time as "yyyy-MM-dd HH:mm", or with the local offset for a box whose
    // value had a zone.
    void changed(const QString& value);

private:
    FieldLineEdit* box_;
    std::optional<QString> value_;
};

// Finds a student by name, father name or registration number. Opens with open(); when it
// closes, chosen() holds the picked row (all its keys), or none when it was cancelled.
// Searches start from 2 letters as the user types, and at any length on Enter; only the
// answer to the latest search is shown.
class StudentSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit StudentSearchDialog(StudentSearch search, QWidget* parent = nullptr);

    const std::optional<Json>& chosen() const { return chosen_; }
    AppTextField* searchField() const { return field_; }
    QListWidget* resultList() const { return list_; }
    QLabel* errorLabel() const { return error_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    const JsonRows& rows() const { return rows_; }
    bool isBusy() const { return busy_; }

    // Closes the dialog with the row at index.
    void choose(int index);

private:
    QCoro::Task<void> go(QString text);
    void showRows();
    void setBusy(bool busy);

    StudentSearch search_;
    AppTextField* field_;
    QProgressBar* progress_;
    QLabel* error_;
    QListWidget* list_;
    QPushButton* cancel_;
    JsonRows rows_;
    std::optional<Json> chosen_;
    RequestSerial serial_;
    bool busy_ = false;
};

// One control per field, in a form grid (cells at least 200 wide, 12 apart). Edits go into the
// values map at once and are reported through onChanged with the field's key; the owner may
// then pass a new list of fields (which may depend on the values typed so far) with update().
class Q7Fields : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString& key)>;

    Q7Fields(QList<FieldSpec> fields, Q7Values values, FieldErrors errors, OnChanged onChanged,
             QWidget* parent = nullptr);

    // Shows these fields, values and errors. Controls of fields already shown stay (a text field
    // keeps what was typed); a different values object refills every text field from it.
    void update(QList<FieldSpec> fields, Q7Values values, FieldErrors errors);
    void setErrors(FieldErrors errors);

    const QList<FieldSpec>& fields() const { return fields_; }
    const Q7Values& values() const { return values_; }
    const FieldErrors& errors() const { return errors_; }

    // The cell of a field (the widget standing in the grid), and its parts; nullptr when the
    // field is not shown or is of another kind.
    QWidget* cell(const QString& key) const;
    AppTextField* textField(const QString& key) const;
    TimeTextBox* timeBox(const QString& key) const;
    DateBox* dateBox(const QString& key) const;
    DateTimeBox* dateTimeBox(const QString& key) const;
    PickDropdown* choiceBox(const QString& key) const;
    FieldLineEdit* studentBox(const QString& key) const;
    // The error line under a field that is not a text field.
    FieldErrorText* errorLine(const QString& key) const;

private:
    struct Cell {
        FieldKind kind = FieldKind::Text;
        QWidget* outer = nullptr;
        AppTextField* text = nullptr;
        TimeTextBox* time = nullptr;
        DateBox* date = nullptr;
        DateTimeBox* dateTime = nullptr;
        PickDropdown* choice = nullptr;
        FieldLineEdit* student = nullptr;
        FieldErrorText* error = nullptr;
    };

    Cell makeCell(const FieldSpec& spec);
    void showCell(Cell& cell, const FieldSpec& spec, bool refillText);
    void set(const QString& key, Json value);
    void pickStudent(const QString& key);
    const FieldSpec* specOf(const QString& key) const;
    const Cell* cellOf(const QString& key) const;
    void refresh(bool refillText);

    QList<FieldSpec> fields_;
    Q7Values values_;
    FieldErrors errors_;
    OnChanged onChanged_;
    std::map<QString, Cell> cells_;
    FormGrid* grid_;
    bool filling_ = false;
};

// The handle through which a screen asks its grid to load the current page again.
class Q7Grid;
class Q7GridController {
public:
    // Loads the attached grid's page again with its search text; nothing without a grid.
    QCoro::Task<void> reload();
    Q7Grid* grid() const { return grid_; }

private:
    friend class Q7Grid;
    QPointer<Q7Grid> grid_;
};

// One server-paged list of records: an optional search field (Enter searches from page 1),
// the last load error, a progress bar during the first load, the table of the page and a
// pager. Only the answer to the latest load is shown.
class Q7Grid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    // One page: the rows under "items", the number of all matching records under "total".
    using Loader = std::function<QCoro::Task<Json>(QString search, int page, int pageSize)>;
    using RowBuilder = std::function<std::vector<TableCell>(const Json& row, int index)>;

    struct Options {
        std::shared_ptr<Q7GridController> controller{};
        Loader loader{};
        QStringList headers{};
        RowBuilder rowBuilder{};
        QString searchHint{};
        QString emptyText = QStringLiteral("No record found.");
        int pageSize = kPageSize;
        bool searchable = true;
    };

    explicit Q7Grid(Options options, QWidget* parent = nullptr);
    ~Q7Grid() override;

    // Loads the current page with the current search text.
    QCoro::Task<void> load();

    int page() const { return page_; }
    const QString& search() const { return search_; }
    std::int64_t total() const { return total_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const QString& error() const { return error_; }

    QLineEdit* searchField() const { return searchField_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QProgressBar* progressBar() const { return progress_; }
    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }

private:
    void showState();
    void goTo(int page);

    Options options_;
    std::optional<JsonRows> rows_;
    std::int64_t total_ = 0;
    int page_ = 1;
    QString search_;
    QString error_;
    RequestSerial serial_;

    QLineEdit* searchField_ = nullptr;
    QLabel* errorLabel_;
    QProgressBar* progress_;
    GridTable* table_;
    PagerBar* pager_;
};

}  // namespace zorvane
