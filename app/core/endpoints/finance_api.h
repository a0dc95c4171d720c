#pragma once
// Finance: the summary of cash, bank and fee collections that the accounts landing page
// shows, the notices that the notices screen lists and sends, their reply models, and the
// amount text of the accounts page.

#include "core/endpoints/admin_api.h"
#include "core/models/money.h"
#include "core/models/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace zorvane {

// One cash or bank account of the summary.
struct LedgerAccount {
    std::int64_t id = 0;
    QString name;
    QString kind;  // "Bank" for a bank account
    Money balance;

    static LedgerAccount fromJson(const Json& object);
};

// The answer of GET "accounts/summary". "accounts" that is not a list, or holds an element
// that is not an object, fails the reading with TypeError.
struct AccountsSummary {
    QList<LedgerAccount> accounts;
    Money cashTotal;
    Money bankTotal;
    Money feesCollectedToday;
    Money feesCollectedMonth;
    Money feesCollectedYear;

    static AccountsSummary fromJson(const Json& object);
};

// One sent notice of the paged notices list.
struct NoticeItem {
    std::int64_t id = 0;
    QString title;
    QString body;
    QString audience;
    QString sentBy;
    std::optional<QDateTime> sentOn;
    Json raw = Json::object();  // the row as it came

    static NoticeItem fromJson(const Json& object);
};

class FinanceApi {
public:
    explicit FinanceApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<AccountsSummary> accountsSummary();
    QCoro::Task<PagedResult<NoticeItem>> notices(PageQuery query);
    // The same page as the school answers it, for a record list: the notices under "items"
    // (each read by NoticeItem::fromJson), their number under "total".
    QCoro::Task<Json> noticePage(PageQuery query);
    // Title and body trimmed; the audience is "all" without a class-section and "class" with
    // one, which then goes out as "classSectionId". Answers the reply's "message".
    QCoro::Task<QString> sendNotice(QString title, QString body, std::optional<qint64> classSectionId);

private:
    AdminApi* api_;
};

// An amount as the accounts page shows it: no decimals when the amount is whole, otherwise
// two (rounded to the nearest, halves away from zero); "," between groups of three digits
// of the whole part; "-" in front only when the amount is below zero, so -0.0 gives "0" and
// -0.004 gives "-0.00". NaN gives "NaN", the infinities "Infinity" and "-Infinity"; amounts
// of 1e21 and more are written out in full digits.
QString money(double x);

}  // namespace zorvane
