#pragma once
// The fee structure of one fee group of one campus at "/fees/structure-group": one amount per
// fee type, each revised in a dialog from a date on.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;

namespace zorvane {

class GridTable;

// What the revision dialog starts from and sends for one line.
struct Revision {
    QString amount;  // the line's amount in its shortest real form ("15.0", "12.5")
    QDate effectiveFrom;
    bool isActive = true;
    bool isDeleted = false;

    // The dialog's values for a line; `today` when its date is absent or unreadable.
    static Revision of(const Json& line, QDate today);
    // "amount" a real or null (empty); "Enter a number" under "amount" when it is typed but
    // not a number.
    FieldErrors refusal() const;
    Json body(qint64 campusId, qint64 feeGroupId, qint64 feeTypeId) const;
};

class GroupStructureScreen : public QWidget {
    Q_OBJECT
public:
    GroupStructureScreen(qint64 campusId, qint64 feeGroupId, QWidget* parent = nullptr);

    // The last answer read; none before it has come.
    const std::optional<Json>& answer() const { return answer_; }
    QLabel* groupLabel() const { return group_; }
    // The table of the lines; none before the screen is first shown.
    GridTable* table() const;

protected:
    void start();

private:
    QCoro::Task<void> edit(Json line);
    void go(const QString& location);

    qint64 campusId_;
    qint64 feeGroupId_;
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    std::optional<Json> answer_;

    QLabel* group_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
