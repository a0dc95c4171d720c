#pragma once
// The screen at "/hr/payments": one campus's salary payments of one month, fifteen a page,
// with the way to a payment's form and deletion.

#include "features/admin/salaries/month_register.h"

namespace zorvane {

class SalaryPaymentRegisterScreen : public MonthRegister {
    Q_OBJECT
public:
    explicit SalaryPaymentRegisterScreen(QWidget* parent = nullptr);

protected:
    QCoro::Task<Json> fetch(AdminApi api, qint64 campusId, QString monthKey, int page) override;
    std::vector<TableCell> rowOf(const Json& row, const QString& number, const Listed& listed) override;
};

}  // namespace zorvane
