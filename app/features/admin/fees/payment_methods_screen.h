#pragma once
// The payment methods of each campus at "/fees/payment-methods": one form that creates a
// method or, once a row is loaded into it, updates that one; the list below it.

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
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class AppTextField;
class CampusClassPicker;
class GridTable;

class PaymentMethodsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameLength = 30;

    explicit PaymentMethodsScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    std::optional<qint64> campus() const { return campus_; }
    std::optional<qint64> editingId() const { return editing_; }
    CampusClassPicker* picker() const { return picker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    void reset();
    void loadRow(const Json& row);
    QCoro::Task<void> remove(Json row);
    void setBusy(bool busy);
    void showErrors();
    void showCounter();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    std::optional<qint64> campus_;
    std::optional<qint64> editing_;
    bool busy_ = false;
    FieldErrors errors_;
    std::optional<JsonRows> rows_;

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    AppTextField* name_;
    QLabel* counter_;
    QCheckBox* partial_;
    QPushButton* reset_;
    QPushButton* save_;
    LoadSign* loading_;
    GridTable* table_;
};

}  // namespace zorvane
