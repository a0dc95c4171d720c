#pragma once
// The student list at "/students": one server page at a time, with a keyword search, filters
// by class, section and session, a switch that brings expelled students in, and the entries
// that add a student and start the group operations (promote, change section, online
// applications, import, delete). Also the dialog that promotes a class.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "features/admin/students/campus_choices.h"
#include "features/admin/students/student_dialog_parts.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/paged_table_controller.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class ChoiceFailure;

class FilterBar;
class PageHeader;
class PagedDataTable;
class PickDropdown;

class StudentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentsScreen(QWidget* parent = nullptr);
    ~StudentsScreen() override;

    PagedTableController<StudentRow>* table() const { return table_; }
    PageHeader* header() const { return header_; }
    FilterBar* filterBar() const { return filterBar_; }
    PagedDataTable* dataTable() const { return dataTable_; }
    PickDropdown* classFilter() const { return classFilter_; }
    PickDropdown* sectionFilter() const { return sectionFilter_; }
    PickDropdown* sessionFilter() const { return sessionFilter_; }
    QPushButton* expelledChip() const { return expelledChip_; }
    QPushButton* addButton() const { return add_; }

    // The header's entries, as the menu and the buttons run them.
    void promote();
    void changeSection();
    void bulkDelete();
    void importStudents();

private:
    void attach();
    QCoro::Task<void> loadLookups();
    // Searches the keyword typed and tells a screen reader how many students it found.
    QCoro::Task<void> search(QString text);
    void showLookups();
    // Shows a pushed page; the list reloads its page when that page is closed.
    void open(const QString& path);
    // Reloads the current page when the dialog answers true.
    void reloadOnAccept(QDialog* dialog);
    void chooseClass(std::optional<qint64> classId);
    void chooseSection(std::optional<qint64> sectionId);
    void chooseSession(std::optional<qint64> sessionId);
    void setExpelled(bool on);
    void clear();
    void refreshFilters();

    PageApi api_;
    PagedTableController<StudentRow>* table_;
    std::optional<ClassLookups> lookups_;
    ChoiceFailure* classesFailure_ = nullptr;
    std::optional<qint64> classId_;
    std::optional<qint64> sectionId_;
    std::optional<qint64> sessionId_;
    bool expelled_ = false;
    PageStart pageStart_{this, api_, [this] { attach(); }, true};

    PageHeader* header_;
    QPushButton* add_;
    FilterBar* filterBar_;
    PickDropdown* classFilter_;
    PickDropdown* sectionFilter_;
    PickDropdown* sessionFilter_;
    QPushButton* expelledChip_;
    PagedDataTable* dataTable_;
};

// Moves every current student of one class-section to another class in a session, and
// optionally to another campus. Answers true (accepted) after the promotion succeeded.
class PromoteDialog : public LookupsDialog {
    Q_OBJECT
public:
    // campuses: campus id to name, in order; a campus choice is offered from two on.
    PromoteDialog(AdminApi api, QList<std::pair<qint64, QString>> campuses, QWidget* parent = nullptr);

    PickDropdown* fromPicker() const { return from_; }
    PickDropdown* campusPicker() const { return campus_; }  // nullptr with fewer than two campuses
    PickDropdown* classPicker() const { return toClass_; }
    PickDropdown* sessionPicker() const { return session_; }
    QLabel* countLabel() const { return count_; }
    QProgressBar* loadingBar() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* promoteButton() const { return promote_; }
    const std::vector<StudentRow>& students() const { return students_; }

protected:
    void lookupsArrived() override;
    void refresh() override;

private:
    QCoro::Task<void> pickFrom(std::optional<ClassSectionOption> option);
    QCoro::Task<void> save();

    QList<std::pair<qint64, QString>> campuses_;
    std::optional<ClassSectionOption> fromChoice_;
    std::optional<qint64> classId_;
    std::optional<qint64> sessionId_;
    std::optional<qint64> campusId_;
    std::vector<StudentRow> students_;

    PickDropdown* from_;
    QLabel* count_;
    PickDropdown* campus_ = nullptr;
    PickDropdown* toClass_;
    PickDropdown* session_;
    QPushButton* cancel_;
    QPushButton* promote_;
};

}  // namespace zorvane
