#pragma once
// The page at "/settings/approve-app": the staff applications that wait for a decision, each
// approved or not approved with an optional comment.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace zorvane {

class LoadSign;
class GridTable;
class TextController;

// "Mar, 2024": the short English month name and the year; "" without a date.
QString applicationMonthText(const Json& value);
// The status chip's text: "Pending" for none, "Approved" for true, "Not Approved" otherwise.
QString applicationStatusText(const Json& status);

class ApproveAppScreen : public QWidget {
    Q_OBJECT
public:
    explicit ApproveAppScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> decide(Json row, bool approve);
    void showRows();

    std::optional<AdminApi> api_;
    RequestSerial serial_;
    bool started_ = false;
    std::optional<JsonRows> rows_;
    QSet<qint64> deciding_;  // applications whose decision is on its way, or held after its answer was lost
    std::optional<QString> lastFailure_;  // of the last load, while the rows it read are not shown

    TextController* comment_;
    QLabel* error_;
    LoadSign* loading_;
    GridTable* table_;
};

}  // namespace zorvane
