#pragma once
// The page at "/settings/sessions": adds the school's academic sessions (financial years)
// and makes one of them the current one.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

class RecordForm;

// "01-04-2024": day and month by two digits and the year, joined by "-"; "" without a date.
QString sessionDateText(const Json& value);

class SessionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SessionsScreen(QWidget* parent = nullptr);

    bool isBusy() const;
    // The sessions on screen; none before the first answer.
    std::optional<JsonRows> rows() const;
    RecordForm* form() const { return form_; }
    // The list of sessions; nullptr until the screen is first shown.
    RecordList* list() const { return list_->grid(); }

protected:
    void start();

private:
    QCoro::Task<void> makeCurrent(Json row);
    std::vector<TableCell> rowOf(const Json& row, int index);

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    RecordForm* form_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
