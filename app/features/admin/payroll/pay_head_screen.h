#pragma once
// The pay heads at "/hr/payheads": a form that creates one (an addition to a salary or a
// deduction from it), the list with edit and delete per row, and the edit dialog.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/payroll/payroll_parts.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace zorvane {

class AppDropdown;
class AppTextField;
class TextController;

// The body of a create or an edit: "name" and "narration" trimmed, "type" as given.
Json payHeadBody(const QString& name, std::int64_t type, const QString& narration);

// "Type": "Addition" (1) and "Deduction" (-1); a pick reports its value, a cleared choice 1.
AppDropdown* payHeadTypeBox(std::int64_t type, std::function<void(std::int64_t)> onChanged);

class PayHeadScreen : public QWidget {
    Q_OBJECT
public:
    explicit PayHeadScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    std::int64_t type() const { return type_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    void setBusy(bool busy);
    void showErrors();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    TextController* name_;
    TextController* narration_;
    std::int64_t type_ = 1;
    FieldErrors errors_;
    bool busy_ = false;
    std::optional<JsonRows> rows_;
    std::optional<QString> loadError_;

    AppTextField* nameField_;
    AppDropdown* typeBox_;
    AppTextField* narrationField_;
    QPushButton* save_;
    PayrollList list_;
};

}  // namespace zorvane
