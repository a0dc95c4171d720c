#pragma once
// The screen at "/hr/payments": one campus's salary payments of one month, fifteen a page,
// with the way to a payment's form and deletion.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class CampusDrop;
class GridTable;
class LoadBox;
class MonthField;
class PagerBar;

class SalaryPaymentRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryPaymentRegisterScreen(QWidget* parent = nullptr);

    const std::optional<Json>& data() const { return data_; }
    LoadBox* listBox() const { return box_; }
    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void search();
    QCoro::Task<void> load(qint64 campusId, QDate month, int page);
    QCoro::Task<void> remove(Json row);
    void showData();
    void go(const QString& location);

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<qint64> campusId_;
    QDate month_;
    int page_ = 1;
    std::optional<Json> data_;
    std::optional<QString> error_;
    RequestSerial serial_;

    CampusDrop* campus_;
    MonthField* monthField_;
    LoadBox* box_;
    QWidget* content_ = nullptr;
    GridTable* table_ = nullptr;
    PagerBar* pager_ = nullptr;
};

}  // namespace zorvane
