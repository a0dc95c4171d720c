#pragma once
// The page at "/students/applications": admission applications made online, page by page,
// with a search and a class filter. An application is admitted into a prefilled student form
// (which removes it once the student is saved) or removed after a question.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/paged_table_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;

class AppDropdown;
class FieldBox;
class FilterBar;
class PagedDataTable;

class ApplicationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationsScreen(QWidget* parent = nullptr);
    ~ApplicationsScreen() override;

    PagedTableController<ApplicationRow>* table() const { return table_; }
    PagedDataTable* dataTable() const { return dataTable_; }
    FilterBar* filterBar() const { return filterBar_; }
    AppDropdown* classFilter() const { return classFilter_; }  // nullptr until the classes load

    void admit(const ApplicationRow& row);
    QCoro::Task<void> remove(ApplicationRow row);

protected:
    void start();

private:
    QCoro::Task<void> loadClasses();
    void placeFilterBar();
    void showClassFilter();

    PageApi api_;
    PagedTableController<ApplicationRow>* table_ = nullptr;
    std::optional<ClassLookups> lookups_;
    std::optional<qint64> classId_;
    QVBoxLayout* column_ = nullptr;
    ChoiceFailure* classesFailure_ = nullptr;
    FilterBar* filterBar_ = nullptr;
    FieldBox* classBox_ = nullptr;
    AppDropdown* classFilter_ = nullptr;
    PagedDataTable* dataTable_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
