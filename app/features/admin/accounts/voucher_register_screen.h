#pragma once
// The saved vouchers of one kind at "/accounts/<kind>": criteria (dates, cash/bank ledger,
// voucher number), a paged list of fifteen, and the way to the voucher form.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class QLabel;

namespace zorvane {

class AccountsListCard;
class AppTextField;
class DateBox;
class PickDropdown;
class SearchButton;

class VoucherRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit VoucherRegisterScreen(VoucherKind kind, QWidget* parent = nullptr);

    VoucherKind kind() const { return kind_; }
    // The rows of the last good search; none before it.
    const std::optional<JsonRows>& rows() const { return rows_; }
    bool isBusy() const { return busy_; }
    int page() const { return page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadLedgers();
    QCoro::Task<void> search(int page = 1);
    QCoro::Task<void> remove(Json row);
    void showRows();
    void go(const QString& location);

    VoucherKind kind_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    qint64 ledgerId_ = -1;
    std::optional<JsonRows> rows_;
    int page_ = 1;
    std::int64_t total_ = 0;
    bool busy_ = false;
    std::optional<QString> failure_;

    DateBox* fromBox_;
    DateBox* toBox_;
    PickDropdown* ledger_;
    AppTextField* number_;
    SearchButton* searchButton_;
    AccountsListCard* list_;
};

}  // namespace zorvane
