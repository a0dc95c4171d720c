#pragma once
// The fee types at "/fees/types": a form that creates one, the list with edit and delete per
// row (only where the server allows editing), and the edit dialog.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class GridTable;

// The body of a create or an edit: "sortOrder" (a whole number, or null when empty or not
// whole), "typeName" and "notes" trimmed, then the two flags. A sort order that does not read
// as a number at all is refused with "Enter a number" under "sortOrder" instead.
struct FeeTypeForm {
    QString sortOrder;
    QString typeName;
    QString notes;
    bool allowDiscount = false;
    bool isOptional = false;

    FieldErrors refusal() const;
    Json body() const;
};

class FeeTypesScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeeTypesScreen(QWidget* parent = nullptr);

    // The rows of the last good load; none before it.
    const std::optional<JsonRows>& rows() const { return rows_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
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
    bool busy_ = false;
    FieldErrors errors_;
    std::optional<JsonRows> rows_;
    std::optional<QString> loadFailure_;

    AppTextField* sort_;
    AppTextField* name_;
    AppTextField* notes_;
    QCheckBox* discount_;
    QCheckBox* optional_;
    QPushButton* save_;
    QLabel* failure_;
    QWidget* loading_;
    GridTable* table_;
};

}  // namespace zorvane
