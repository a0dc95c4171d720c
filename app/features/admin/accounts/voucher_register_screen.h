#pragma once
// The saved vouchers of one kind at "/accounts/<kind>": criteria (dates, cash/bank ledger,
// voucher number), a paged list of fifteen, and the way to the voucher form.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zorvane {

class AppTextField;
class ChoiceFailure;
class RecordList;
class RecordListHandle;
struct TableCell;
class DateBox;
class PickDropdown;
class SearchButton;

class VoucherRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit VoucherRegisterScreen(VoucherKind kind, QWidget* parent = nullptr);

    VoucherKind kind() const { return kind_; }
    // The rows on screen; none before the first answer.
    std::optional<JsonRows> rows() const;
    // The page on screen.
    int page() const;
    RecordList* list() const;

protected:
    void start();

private:
    // The criteria of the last search: the pages of the list are asked with them.
    struct Criteria {
        std::optional<QDate> from;
        std::optional<QDate> to;
        qint64 ledgerId = -1;
        QString number;
    };

    QCoro::Task<void> loadLedgers();
    void search();
    std::vector<TableCell> rowOf(const Json& row, int index);
    void go(const QString& location);

    VoucherKind kind_;
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    Criteria criteria_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    qint64 ledgerId_ = -1;

    DateBox* fromBox_;
    DateBox* toBox_;
    PickDropdown* ledger_;
    ChoiceFailure* ledgerFailure_;
    AppTextField* number_;
    SearchButton* searchButton_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
