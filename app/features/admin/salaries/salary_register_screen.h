#pragma once
// The screen at "/hr/salary-register": one campus's salaries of one month, fifteen a page,
// with the way to a salary's editing screen, to the employee's pay slip, and deletion.

#include "features/admin/salaries/month_register.h"

namespace zorvane {

class SalaryRegisterScreen : public MonthRegister {
    Q_OBJECT
public:
    explicit SalaryRegisterScreen(QWidget* parent = nullptr);

protected:
    QCoro::Task<Json> fetch(AdminApi api, qint64 campusId, QString monthKey, int page) override;
    std::vector<TableCell> rowOf(const Json& row, const QString& number, const Listed& listed) override;
};

}  // namespace zorvane
