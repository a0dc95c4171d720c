#pragma once
// The fee groups at "/fees/groups": a form that adds one by name, the list, a small dialog
// that renames a group, and deleting after a question.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace zorvane {

class LoadSign;
class AppTextField;
class GridTable;

class FeeGroupsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeeGroupsScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> add();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    void setBusy(bool busy);
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    bool busy_ = false;
    FieldErrors errors_;
    std::optional<JsonRows> rows_;

    AppTextField* name_;
    QPushButton* save_;
    LoadSign* loading_;
    GridTable* table_;
};

}  // namespace zorvane
