#pragma once
// The fee structure of one fee group of one campus at "/fees/structure-group": one amount per
// fee type, each revised in a dialog from a date on.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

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

    const std::optional<Json>& answer() const { return answer_; }
    QLabel* groupLabel() const { return group_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> edit(Json line);
    void go(const QString& location);
    void showAnswer();

    qint64 campusId_;
    qint64 feeGroupId_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    std::optional<Json> answer_;

    QLabel* group_;
    QWidget* loading_;
    GridTable* table_;
};

}  // namespace zorvane
