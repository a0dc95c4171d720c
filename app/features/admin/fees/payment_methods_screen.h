#pragma once
// The payment methods of each campus at "/fees/payment-methods": one form that creates a
// method or, once a row is loaded into it, updates that one; the list below it. One
// configuration of RecordScreen.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig paymentMethodsConfig();

class PaymentMethodsScreen : public RecordScreen {
    Q_OBJECT
public:
    static constexpr int kNameLength = 30;

    explicit PaymentMethodsScreen(QWidget* parent = nullptr) : RecordScreen(paymentMethodsConfig(), parent) {}
};

}  // namespace zorvane
