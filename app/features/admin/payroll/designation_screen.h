#pragma once
// The designations at "/hr/designation": a form that creates one (its leave days a month and
// its advance amount), the list with edit and delete per row, and the edit dialog.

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

class AppTextField;
class TextController;

// The four texts of a create or an edit.
struct DesignationForm {
    QString name;
    QString leaveDays;
    QString advance;
    QString narration;

    // "Enter a number" under "leaveDays" or "advanceAmount" for a text that is not empty and
    // does not read as a number once its "," are removed.
    FieldErrors refusal() const;
    // "name" and "narration" trimmed; "leaveDays" and "advanceAmount" the integer 0 for an
    // empty text, else the number as a real.
    Json body() const;
};

// "Leaves": a whole number without decimals (a missing value "0"), else the value as sent.
QString leaveDaysText(const Json& value);

class DesignationScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesignationScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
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
    TextController* leaveDays_;
    TextController* advance_;
    TextController* narration_;
    FieldErrors errors_;
    bool busy_ = false;
    std::optional<JsonRows> rows_;
    std::optional<QString> loadError_;

    AppTextField* nameField_;
    AppTextField* leaveDaysField_;
    AppTextField* advanceField_;
    QPushButton* save_;
    PayrollList list_;
};

}  // namespace zorvane
