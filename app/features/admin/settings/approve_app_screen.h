#pragma once
// The page at "/settings/approve-app": the staff applications that wait for a decision, each
// approved or not approved with an optional comment.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "core/support/async.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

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

    // The applications on screen; none before the first answer.
    std::optional<JsonRows> rows() const;

protected:
    void start();

private:
    QCoro::Task<void> decide(Json row, bool approve);
    std::vector<TableCell> rowOf(const Json& row, int index);

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    PageStart pageStart_{this, api_, [this] { start(); }};

    TextController* comment_;
    QWidget* listHolder_;
};

}  // namespace zorvane
