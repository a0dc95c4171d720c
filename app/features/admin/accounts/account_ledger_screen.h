#pragma once
// The account ledgers at "/accounts/ledgers": a two-tab form that creates a ledger (bank or
// party details by its group), the paged list of ledgers, and the edit dialog.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class AccountsListCard;
class LedgerForm;  // the two-tab form of the page and of the edit dialog
class UnsavedEdits;

class AccountLedgerScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountLedgerScreen(QWidget* parent = nullptr);

    // The rows of the last good load; none before it.
    const std::optional<JsonRows>& rows() const { return rows_; }
    // The group choices; none until the lookup answers.
    const std::optional<ChoiceMap>& groups() const { return groups_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadGroups();
    QCoro::Task<void> load(int page);
    QCoro::Task<void> save();
    QCoro::Task<void> edit(qint64 id);
    QCoro::Task<void> remove(Json row);
    void setBusy(bool busy);
    void showForm();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial listSerial_;
    std::optional<ChoiceMap> groups_;
    // What the creation form last reported; empty while the user has changed nothing.
    Json values_ = Json::object();
    FieldErrors errors_;
    std::optional<JsonRows> rows_;
    int page_ = 1;
    std::int64_t total_ = 0;
    bool busy_ = false;
    std::optional<QString> lookupFailure_;
    std::optional<QString> listFailure_;

    QVBoxLayout* formColumn_;
    LoadSign* formLoading_;
    LedgerForm* form_ = nullptr;
    QPushButton* save_;
    LoadSign* listLoading_;
    AccountsListCard* list_;
    // What is typed in the creation form and not saved: leaving asks first.
    UnsavedEdits* edits_ = nullptr;
};

}  // namespace zorvane
