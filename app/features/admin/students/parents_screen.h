#pragma once
// Families: students whose records carry the same father CNIC. "/parents" lists them one row
// per CNIC, paged by the server; "/parents/<cnic>" shows one family with its children, each
// leading to the student's page, and its mobile numbers.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/paged_table_controller.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace zorvane {

class AsyncView;
class AvatarLineList;
class FilterBar;
class PageHeader;
class PagedDataTable;

// The location of a family's page: the CNIC as one URI component.
QString familyLocation(const QString& cnic);

class ParentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentsScreen(QWidget* parent = nullptr);
    ~ParentsScreen() override;

    PagedTableController<ParentRow>* table() const { return table_; }
    FilterBar* filterBar() const { return filterBar_; }
    PagedDataTable* dataTable() const { return dataTable_; }

protected:
    void start();

private:
    void open(const ParentRow& row);

    PageApi api_;
    PagedTableController<ParentRow>* table_;
    FilterBar* filterBar_;
    PagedDataTable* dataTable_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

// The display of one family.
class FamilyView : public QWidget {
    Q_OBJECT
public:
    explicit FamilyView(Family family, QWidget* parent = nullptr);

    const Family& family() const { return family_; }
    PageHeader* header() const { return header_; }
    // A line per child, in answer order; a click, Return or Space on one opens that student.
    AvatarLineList* childList() const { return children_; }
    // A line per number, in answer order; none without numbers.
    AvatarLineList* mobileList() const { return mobiles_; }

private:
    void openChild(qint64 id);

    Family family_;
    PageHeader* header_;
    AvatarLineList* children_;
    AvatarLineList* mobiles_ = nullptr;
};

class FamilyScreen : public QWidget {
    Q_OBJECT
public:
    // cnic: the decoded path parameter.
    explicit FamilyScreen(QString cnic, QWidget* parent = nullptr);

    const QString& cnic() const { return cnic_; }
    AsyncView* loadingView() const { return view_; }
    // The family shown; nullptr while loading, after a failure or before the first show.
    FamilyView* familyView() const;

protected:
    void start();

private:
    QString cnic_;
    AsyncView* view_ = nullptr;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
