#pragma once
// Accounts: the voucher kinds, the voucher and lookup models, and AccountsApi, the endpoint
// group of the chart of accounts, ledgers, vouchers, bank reconciliation and budgets.

#include "core/models/json.h"
#include "core/models/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace zorvane {

class AdminApi;

// The four kinds of voucher, in this order. Every endpoint of a kind starts with
// "accounts/" and its path; the route table makes a register page per kind.
class VoucherKind {
public:
    enum Value { payment, receipt, journal, expense };

    constexpr VoucherKind(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static const std::array<VoucherKind, 4>& values();
    constexpr int index() const { return int(value_); }

    QString path() const;           // "payment"
    QString title() const;          // "Payment Voucher"
    QString registerTitle() const;  // "Payment Register"

private:
    Value value_;
};

// An id-to-name choice list in the server's order. A repeated id keeps its first place and
// takes the last name.
class ChoiceMap {
public:
    using Entry = std::pair<qint64, QString>;

    // Each row's "id" (asInt) and "name" ("" for null or missing, else its text form).
    static ChoiceMap fromRows(const JsonRows& rows);

    void set(qint64 id, const QString& name);
    bool contains(qint64 id) const;
    QString value(qint64 id, const QString& fallback = QString()) const;
    std::size_t size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const ChoiceMap&) const = default;

private:
    std::vector<Entry> entries_;
};

// One line of a voucher.
struct VoucherLine {
    qint64 id = 0;                   // 0 for a new line
    std::optional<qint64> ledgerId;  // none when the line has no ledger (read from 0 or missing)
    Money amount;
    Money debit;
    Money credit;

    static VoucherLine fromJson(const Json& object);
    // "id", "ledgerId" (0 for none), "amount", "debit", "credit"; the amounts as reals.
    Json toJson() const;

    bool operator==(const VoucherLine&) const = default;
};

// One voucher as loaded and as saved.
//
// Dates are read from the value's ISO-8601 text and reduced to the parsed calendar date, with
// no conversion to local time; null or unreadable gives none.
struct VoucherForm {
    qint64 id = 0;  // 0 or less: a new voucher
    QString voucherNo;
    std::optional<QDate> voucherDate;
    std::optional<QDate> chequeDate;
    QString chequeNo;
    QString narration;
    std::optional<qint64> ledgerId;  // the voucher's main ledger; none from 0 or missing
    QList<VoucherLine> lines;

    // Throws TypeError when "lines" is not a list of objects.
    static VoucherForm fromJson(const Json& object);
    // "id", "voucherNo" (trimmed), "voucherDate" ("yyyy-MM-dd" or null), "chequeDate",
    // "chequeNo", "narration" (trimmed), "ledgerId" (0 for none), "lines". A cash voucher
    // (paid from the school's cash ledger) sends "chequeNo" "" and "chequeDate" null whatever
    // the form holds; otherwise the trimmed number and the date or null.
    Json toJson(bool cash) const;

    bool operator==(const VoucherForm&) const = default;
};

// The choice lists of the voucher, register and reconciliation screens.
struct AccountLookups {
    ChoiceMap bankCash;
    ChoiceMap ledgers;
    ChoiceMap banks;
    qint64 cashLedgerId = 0;  // the school's cash ledger

    // Throws TypeError when a list is not a list of objects.
    static AccountLookups fromJson(const Json& object);
};

// The chart of accounts as the screen draws it: every group and ledger once, a group before
// the lines under it, each as its texts and its place. Read beside the window, so that a chart
// of thousands of ledgers costs the window only what it shows.
struct ChartOfAccounts {
    struct Line {
        QString id;    // "id" as text
        QString name;  // "accountGroupName"
        QString side;  // "crDr"
        QString agp;   // "affectGrossProfit"
        int parent = -1;            // the line of its group; -1 at the top
        int row = 0;                // its place under its group (or among the top lines)
        int depth = 0;              // 0 at the top
        std::vector<int> children;  // the lines under it, in the server's order
    };
    std::vector<Line> lines;
    std::vector<int> top;  // the top lines, in the server's order

    // The lines of "items", each with the objects of its "children" under it (other entries
    // are left out). Throws TypeError when "items" is not a list of objects.
    static ChartOfAccounts fromJson(const Json& answer);
};

// The postings of a bank account in a date range, with the server's balances.
struct BankPostings {
    JsonRows rows;                 // "items"
    Json totals = Json::object();  // "totals" when it is an object

    // Throws TypeError when "items" is not a list of objects.
    static BankPostings fromJson(const Json& answer);
};

// The query of the budget list; designated initialisers name what differs from the defaults:
// budgets({.pageSize = 200}).
struct BudgetQuery {
    QString name{};  // sent trimmed, when not blank
    int page = 1;
    int pageSize = 15;
    QString type{};  // sent as given, when not empty
};

// The school's bookkeeping: chart of accounts, account groups and ledgers, vouchers of four
// kinds with their registers, bank reconciliation, and budgets.
//
// A short-lived value over the facade (api.accounts().voucher(kind, 3)): every operation
// makes one request, keeps no state and catches nothing. Paged lists ask for 15 rows.
// Saves POST to the collection when the id is below 1 and PUT to the record's path
// otherwise. "Message" answers are the reply's "message" as text, "" when absent.
class AccountsApi {
public:
    explicit AccountsApi(AdminApi& api) : api_(&api) {}

    // Chart, groups and ledgers.
    QCoro::Task<ChartOfAccounts> chartOfAccounts();
    QCoro::Task<Json> accountGroups(int page);
    QCoro::Task<Json> accountGroup(qint64 id);
    QCoro::Task<ChoiceMap> groupLookup();
    // The reply's "nature" as text; none when missing or null.
    QCoro::Task<std::optional<QString>> groupNature(qint64 groupId);
    // body: "accountGroupName", "nature", "groupUnder", "affectGrossProfit", "narration".
    QCoro::Task<void> saveAccountGroup(Json body, qint64 id = 0);
    QCoro::Task<void> deleteAccountGroup(qint64 id);
    QCoro::Task<Json> accountLedgers(int page);
    QCoro::Task<Json> accountLedger(qint64 id);
    QCoro::Task<void> saveAccountLedger(Json body, qint64 id = 0);
    QCoro::Task<void> deleteAccountLedger(qint64 id);

    // Vouchers.
    QCoro::Task<AccountLookups> accountLookups();
    // Query "fromDate" and "toDate" when given, "ledgerId" always (0 too), "voucherNo"
    // trimmed when not blank, "page", "pageSize".
    QCoro::Task<Json> voucherRegister(VoucherKind kind, std::optional<QDate> fromDate, qint64 ledgerId, int page,
                                      std::optional<QDate> toDate, QString voucherNo);
    QCoro::Task<VoucherForm> voucher(VoucherKind kind, qint64 id);
    // The voucher as the server gave it, every key as it came.
    QCoro::Task<Json> voucherRecord(VoucherKind kind, qint64 id);
    QCoro::Task<QString> saveVoucher(VoucherKind kind, VoucherForm form, bool cash);
    // An edit of voucher `id` with the body as the edit built it (the voucher as loaded with the
    // user's changes over it).
    QCoro::Task<QString> saveVoucher(VoucherKind kind, Json body, qint64 id);
    QCoro::Task<void> deleteVoucher(VoucherKind kind, qint64 id);
    QCoro::Task<void> deleteVoucherLine(VoucherKind kind, qint64 lineId);

    // Bank reconciliation and budgets.
    // Taken apart beside the window: an account may have thousands of postings.
    QCoro::Task<BankPostings> bankReconciliation(qint64 bankAccount, QDate dateFrom, QString status, QDate dateTo);
    // items: list of {"ledgerPostingId", "statementDate"}.
    QCoro::Task<QString> saveBankReconciliation(Json items);
    QCoro::Task<Json> budgets(BudgetQuery query = {});
    QCoro::Task<Json> budget(qint64 id);
    QCoro::Task<ChoiceMap> budgetTargets(QString type);
    QCoro::Task<QString> saveBudget(Json body, qint64 id);
    QCoro::Task<void> deleteBudget(qint64 id);
    QCoro::Task<void> deleteBudgetLine(qint64 lineId);
    QCoro::Task<JsonRows> budgetVariance(qint64 id);

private:
    AdminApi* api_;
};

}  // namespace zorvane
