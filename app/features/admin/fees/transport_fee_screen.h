#pragma once
// The transport fare of one stop for one campus at "/fees/transport". The screen only sends
// fares; it shows none.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "shared/admin_ui/page_start.h"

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
class RecordEditor;

class TransportFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransportFeeScreen(QWidget* parent = nullptr);

    std::optional<qint64> campus() const { return campus_; }
    // The stops offered, as they came.
    QStringList stops() const;
    CampusClassPicker* picker() const { return picker_; }

protected:
    void start();

private:
    QCoro::Task<void> loadStops();
    void showErrors(const FieldErrors& errors);

    PageApi api_;
    std::optional<qint64> campus_;
    std::optional<QString> stop_;

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    AppDropdown* stopDrop_;
    ChoiceFailure* stopsFailure_;
    AppTextField* fare_;
    QPushButton* save_;
    RecordEditor* editor_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
