#pragma once
// The monthly salary setting at "/hr/salary-setting": for one campus and month, the salary
// package each employee is paid by, chosen row by row and sent back in one request.

#include "core/models/json.h"
#include "core/models/money.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace zorvane {

class CampusDrop;
class GridTable;
class SearchedRecord;
class MonthField;
struct TableCell;

// The package preselected for an employee: its "defaultPackageId" when that is one of the
// packages (ids compared as integers), else the first package, else none.
std::optional<qint64> preselectedPackage(const Json& rosterRow, const JsonRows& packages);

class SalarySettingScreen : public QWidget {
    Q_OBJECT
public:
    using Choices = QList<std::pair<qint64, std::optional<qint64>>>;

    explicit SalarySettingScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return campusId_; }
    QDate month() const { return month_; }
    const std::optional<JsonRows>& roster() const { return roster_; }
    const JsonRows& packages() const { return packages_; }
    // Employee id to package id, one entry per employee, in roster order.
    const Choices& choices() const { return choices_; }
    bool isSaving() const;
    SearchedRecord* sheet() const { return sheet_; }
    // The amount of the package chosen for the employee; 0 without one.
    Money packageAmount(qint64 employeeId) const;

protected:
    void start();

private:
    // The roster of the campus and month chosen, said as found after a Search.
    void load(bool sayCount = false);
    // Takes the packages and roster read for the campus and month listed.
    void take(JsonRows packages, JsonRows roster);
    std::optional<qint64> choiceOf(qint64 employeeId) const;
    void choose(qint64 employeeId, qint64 packageId);
    void rebuildTable();
    // The amount and package cells of an employee's rows, as the choice stands.
    void showChoice(qint64 employeeId);
    TableCell packageCell(qint64 employeeId, const QString& name);

    PageApi api_;
    std::optional<qint64> campusId_;
    QDate month_;
    std::optional<JsonRows> roster_;
    JsonRows packages_;
    Choices choices_;
    CampusDrop* campus_;
    MonthField* monthField_;
    QPushButton* save_;
    SearchedRecord* sheet_;
    GridTable* table_;
    // Look-ups over the lists above, so that a thousand employees cost no more than a
    // thousand look-ups: an employee's place in choices_ and rows in the roster, and each
    // package's amount and name.
    QHash<qint64, int> choiceAt_;
    QHash<qint64, QList<int>> rowsOf_;
    QHash<qint64, Money> packageAmount_;
    QHash<qint64, QString> packageName_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
