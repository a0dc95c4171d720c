#pragma once
// Leave applications that parents send for their children, at "/student-leaves": filtered by
// decision, each approved or rejected with an optional comment the parent sees.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/adaptive_data_table.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class GridTable;

// "05 Mar 2025" for one day, "28 Feb 2025 – 03 Mar 2025" for more; "" when a date is unreadable.
QString leaveRange(const Json& from, const Json& to);
// "05 Mar 2025 14:07" as written in the text; "" when unreadable.
QString leaveAppliedOn(const Json& value);

class StudentLeavesScreen : public QWidget {
    Q_OBJECT
public:
    static const QStringList kFilters;  // "Pending", "Approved", "Rejected", "All"

    explicit StudentLeavesScreen(QWidget* parent = nullptr);

    const QString& filter() const { return filter_; }
    GridTable* table() const { return table_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* chip(const QString& filter) const;
    // The comment typed for an application, as the screen keeps it.
    QString comment(qint64 id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickFilter(const QString& filter);
    void showRows();
    QCoro::Task<void> load();
    QCoro::Task<void> decide(qint64 id, bool approve);
    TableCell commentCell(int index);
    TableCell decisionCell(const Json& row);

    bool started_ = false;
    std::optional<AdminApi> api_;
    QString filter_ = QStringLiteral("Pending");
    std::optional<JsonRows> rows_;
    std::map<qint64, QString> comments_;
    RequestSerial serial_;
    QSet<qint64> deciding_;  // applications whose decision is on its way, or held after its answer was lost

    QList<QPushButton*> chips_;
    QLabel* error_;
    GridTable* table_;
};

}  // namespace zorvane
