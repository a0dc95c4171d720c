#pragma once
// Leave applications that parents send for their children, at "/student-leaves": filtered by
// decision, each approved or rejected with an optional comment the parent sees.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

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
    // The list's table; nullptr until the screen is first shown.
    GridTable* table() const;
    RecordList* list() const { return list_->grid(); }
    QPushButton* chip(const QString& filter) const;
    // The comment typed for an application, as the screen keeps it.
    QString comment(qint64 id) const;

protected:
    void start();

private:
    void pickFilter(const QString& filter);
    QCoro::Task<void> decide(qint64 id, bool approve);
    TableCell commentCell(const Json& row, int index);
    TableCell decisionCell(const Json& row);

    PageApi api_;
    QString filter_ = QStringLiteral("Pending");
    // The filter the list asks for, shared with its loads.
    std::shared_ptr<QString> listed_ = std::make_shared<QString>(filter_);
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();
    // The comment typed for each application, and the one the school holds.
    std::map<qint64, QString> comments_;
    std::map<qint64, QString> stored_;

    QList<QPushButton*> chips_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
