#pragma once
// The transport fare of one stop for one campus at "/fees/transport". The screen only sends
// fares; it shows none.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"

#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppDropdown;
class AppTextField;
class CampusClassPicker;
class ChoiceFailure;

class TransportFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransportFeeScreen(QWidget* parent = nullptr);

    std::optional<qint64> campus() const { return campus_; }
    const QStringList& stops() const { return stops_; }
    CampusClassPicker* picker() const { return picker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadStops();
    QCoro::Task<void> save();
    void setBusy(bool busy);
    void showErrors();

    bool started_ = false;
    std::optional<AdminApi> api_;
    std::optional<qint64> campus_;
    std::optional<QString> stop_;
    QStringList stops_;
    bool busy_ = false;
    // The stops could not be loaded: nothing is saved until they are.
    bool stopsFailed_ = false;
    FieldErrors errors_;

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    AppDropdown* stopDrop_;
    ChoiceFailure* stopsFailure_;
    AppTextField* fare_;
    QPushButton* save_;
};

}  // namespace zorvane
