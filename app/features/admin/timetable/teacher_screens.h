#pragma once
// Who teaches whom: the class teacher of each section of a class ("/timetable",
// "/timetable/class-teacher") and the teacher of each subject of a class-section
// ("/timetable/teaching-subject"), both chosen in one staff picker.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/record_list.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class PickDropdown;
class SearchButton;
class SearchedRecord;

// The staff picker: one drop-down "Select Employee"; "Close" answers none, "Save" the chosen id
// and is enabled only while an id is chosen (a preselected id counts, listed or not). A kit
// record dialog: another employee chosen is asked about before "Close", Escape or the window's
// close drops it.
class EmployeePickDialog : public RecordDialog {
    Q_OBJECT
public:
    EmployeePickDialog(const QString& title, const JsonRows& staff, std::optional<qint64> preselected,
                       QWidget* parent = nullptr);

    std::optional<qint64> selected() const { return selected_; }
    PickDropdown* drop() const { return drop_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* saveButton() const { return save_; }

private:
    std::optional<qint64> selected_;
    std::optional<qint64> preselected_;
    PickDropdown* drop_;
    QPushButton* close_;
    QPushButton* save_;
};

// Loads the staff of the campus and asks for one of them; answers the chosen id, or none when
// the picker was closed without one or `context` has gone. A failed staff list is thrown to
// the caller before any dialog shows.
QCoro::Task<std::optional<qint64>> pickEmployee(QWidget* context, AdminApi api, qint64 campusId, qint64 currentStaffId,
                                                QString title);

// What the two screens share: a search for the picker's choice, the rows it lists, and an
// assignment from a row for the choice of the search that listed it.
class TeacherAssignmentScreen : public QWidget {
    Q_OBJECT
public:
    // The campus, class and section of a search (section 0 where none is needed).
    struct Choice {
        qint64 campusId = 0;
        qint64 classId = 0;
        qint64 sectionId = 0;
    };
    struct Setup {
        QString title;
        QString pickerTitle;
        QString listTitle;
        QStringList headers;
        QString beforeSearch;
        QString none;
        bool needsSection = false;
        QString missingChoice;
        QString pickTitle;
    };

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    SearchedRecord* sheet() const { return sheet_; }

protected:
    TeacherAssignmentScreen(Setup setup, QWidget* parent);
    void start();

    // The rows of a search, the shown texts of a row, and the assignment of a staff member.
    virtual QCoro::Task<JsonRows> fetch(AdminApi api, Choice choice) = 0;
    virtual QStringList texts(const Json& row) const = 0;
    virtual QCoro::Task<void> assignTo(AdminApi api, Choice choice, Json row, qint64 staffId) = 0;

private:
    void search();
    QCoro::Task<void> assign(Json row);
    void showRows();

    Setup setup_;
    PageApi api_;
    Criteria criteria_;
    std::optional<JsonRows> rows_;

    QVBoxLayout* pickerBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    GridTable* table_;
    SearchedRecord* sheet_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

class ClassTeacherScreen : public TeacherAssignmentScreen {
    Q_OBJECT
public:
    explicit ClassTeacherScreen(QWidget* parent = nullptr);

protected:
    QCoro::Task<JsonRows> fetch(AdminApi api, Choice choice) override;
    QStringList texts(const Json& row) const override;
    QCoro::Task<void> assignTo(AdminApi api, Choice choice, Json row, qint64 staffId) override;
};

class TeachingSubjectScreen : public TeacherAssignmentScreen {
    Q_OBJECT
public:
    explicit TeachingSubjectScreen(QWidget* parent = nullptr);

protected:
    QCoro::Task<JsonRows> fetch(AdminApi api, Choice choice) override;
    QStringList texts(const Json& row) const override;
    QCoro::Task<void> assignTo(AdminApi api, Choice choice, Json row, qint64 staffId) override;
};

}  // namespace zorvane
