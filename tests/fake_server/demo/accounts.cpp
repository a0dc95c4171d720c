// Bookkeeping: the chart of accounts, account groups and ledgers, vouchers of four kinds with
// their registers, bank reconciliation, and budgets with their targets and variance.
#include "record_store.h"

#include <QDate>
#include <cmath>

namespace zorvane::demo {

namespace {

// Seed rows only: installAccounts copies them into a RecordStore, and the group list, lookups and
// chart read that store. The budget targets and the variance names still read this array directly,
// by id.
struct Group {
    int id;
    const char* name;
    const char* nature;
    int under;  // 0 at the top
    bool isDefault;  // the server's own groups, which the school cannot change
};

// 18 and 29 hold bank ledgers, 23 and 27 party ledgers: the server's fixed ids.
const Group groups[] = {
    {1, "Assets", "Assets", 0, true},
    {2, "Liabilities", "Liabilities", 0, true},
    {3, "Income", "Income", 0, true},
    {4, "Expenses", "Expenses", 0, true},
    {5, "Current Assets", "Assets", 1, true},
    {18, "Bank Accounts", "Assets", 5, true},
    {7, "Cash-in-Hand", "Assets", 5, false},
    {23, "Sundry Debtors", "Assets", 5, true},
    {8, "Fee Income", "Income", 3, false},
    {9, "Salaries", "Expenses", 4, false},
    {10, "Utilities", "Expenses", 4, false},
    {11, "Advances Received", "Liabilities", 2, false},
    {27, "Sundry Creditors", "Liabilities", 2, true},
    {29, "Bank OD Accounts", "Liabilities", 2, true},
};

// Seed data for one ledger. openingBalance carries no sign for its side; installAccounts derives
// that from groupId, giving Cr for group 27 and Dr for the rest.
struct Ledger {
    int id;
    const char* name;
    int groupId;
    double openingBalance;
};

// The ids are used as plain numbers further down: in choices(), in the sample vouchers, in the
// bank postings and in the budget lines. Renumbering a row here means changing all of those.
// ledgerName() and accounts/lookups read this array and not the ledger store, so a ledger added
// through accounts/ledgers does not show up in them.
const Ledger ledgers[] = {
    {1, "Cash in Hand", 7, 125000.0},   {2, "HBL Current Account", 18, 2450000.0}, {3, "Meezan Bank Payroll", 18, 980000.0},
    {4, "Tuition Fee", 8, 0.0},         {5, "Admission Fee", 8, 0.0},              {6, "Teaching Salaries", 9, 0.0},
    {7, "Electricity", 10, 0.0},        {8, "Stationery", 10, 0.0},                {9, "Sui Gas", 10, 0.0},
    {10, "Advance Fee Received", 11, 0.0}, {11, "Stationery Mart", 27, 12500.5},
};

// Parallel to kindPrefixes and to the samples array in installAccounts: one index picks the path,
// the prefix and the sample vouchers of a kind, so the three must keep the same order and length.
const char* const kindPaths[] = {"payment", "receipt", "journal", "expense"};
const char* const kindPrefixes[] = {"PV", "RV", "JV", "EV"};

// Linear search over the seed ledgers. An id that is not there, such as the 0 of a journal's main
// ledger, gives an empty string and not an error.
QString ledgerName(qint64 id)
{
    for (const Ledger& l : ledgers)
        if (l.id == id)
            return QString::fromLatin1(l.name);
    return QString();
}

// Builds id and name pairs in the order given. An id without a seed ledger would still be listed,
// with an empty name.
Json choices(std::initializer_list<int> ids)
{
    Json list = Json::array();
    for (const int id : ids)
        list.push_back({{"id", id}, {"name", ledgerName(id).toStdString()}});
    return list;
}

// A group of the chart with its subgroups and ledgers, read from what the school keeps now.
Json chartNode(const Json& group, const QList<Json>& groupRows, const QList<Json>& ledgerRows)
{
    // The id stays a Json value so that it can be compared directly with groupUnder and
    // accountGroupId. A number does not equal a string holding the same digits, so the two sides
    // must have the same type.
    const Json id = group.value("id", Json());
    // Subgroups come first, each expanded by recursion, then the group's own ledgers. The
    // recursion ends at groups that no other group names as parent.
    Json children = Json::array();
    for (const Json& g : groupRows)
        if (g.value("groupUnder", Json()) == id)
            children.push_back(chartNode(g, groupRows, ledgerRows));
    // A ledger is a leaf and carries children as null, whereas a group without content gets an
    // empty array. That is how a reader of the reply can tell the two apart, since both use the
    // accountGroupName key for their name.
    for (const Json& l : ledgerRows)
        if (l.value("accountGroupId", Json()) == id)
            children.push_back({{"id", l["id"]},
                                {"accountGroupName", l.value("ledgerName", Json())},
                                {"crDr", l.value("crOrDr", Json())},
                                {"affectGrossProfit", ""},
                                {"children", nullptr}});
    // The side follows from the nature: Assets and Expenses are Dr, anything else is Cr, including
    // a group with no nature at all.
    return Json{{"id", id},
                {"accountGroupName", group.value("accountGroupName", Json())},
                {"crDr", group.value("nature", "") == "Assets" || group.value("nature", "") == "Expenses" ? "Dr" : "Cr"},
                {"affectGrossProfit", group.value("affectGrossProfit", Json())},
                {"children", children}};
}

// The type check comes first because a top group has null as its parent and get<qint64>() would
// throw on it. Null, a non-integer and an id not in the store all give an empty name.
QString groupName(const RecordStore& store, const Json& id)
{
    const auto group = id.is_number_integer() ? store.find(id.get<qint64>()) : std::nullopt;
    return group ? QString::fromStdString(group->value("accountGroupName", std::string())) : QString();
}

// The ISO form puts year, month and day in descending weight, so the date filters below can
// compare the strings as text and still get calendar order.
QString today(int daysBack)
{
    return QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate);
}

// Rounds to two decimals, halves away from zero. Sums of doubles pick up tiny errors, so totals go
// through this before they are compared or sent: 0.1 + 0.2 and 0.3 differ as doubles but both come
// out as the same value here.
double round2(double x)
{
    return std::round(x * 100.0) / 100.0;
}

// One voucher as the demo keeps it: main ledger, lines, and the derived total.
Json voucher(const char* no, const QString& date, int ledgerId, const char* narration, QList<std::pair<int, double>> lines,
             bool cheque)
{
    // Each amount is placed wholly on the debit side, which is why the journal sample, needing a
    // credit line too, is written out by hand in installAccounts. The lines have no id yet; they
    // are numbered there before the store is built.
    Json lineList = Json::array();
    double total = 0;
    for (const auto& [ledger, amount] : lines) {
        lineList.push_back({{"ledgerId", ledger}, {"amount", amount}, {"debit", amount}, {"credit", 0.0}});
        total += amount;
    }
    return Json{{"voucherNo", no},
                {"voucherDate", date.toStdString()},
                {"chequeDate", cheque ? Json(date.toStdString()) : Json()},
                {"chequeNo", cheque ? "004512" : ""},
                {"narration", narration},
                {"ledgerId", ledgerId},
                {"lines", lineList},
                {"amount", total}};
}

// State of one voucher kind, shared through a shared_ptr by all of that kind's handlers so the
// counters carry on between requests. Line ids start at 1 in each book and so repeat between
// kinds. Numbers start at 100, after the samples, which end at 99 or lower.
struct VoucherBook {
    std::shared_ptr<RecordStore> store;
    const char* prefix;
    qint64 nextLineId = 1;
    int nextNumber = 100;
};

// Checks a voucher body and numbers its new lines; the error reply when it cannot be saved.
std::optional<FakeReply> prepareVoucher(VoucherBook& book, Json& body, bool journal)
{
    // The checks run in order and the first failure is the reply, so a body with several problems
    // reports one at a time.
    if (!body.value("voucherDate", Json()).is_string())
        return fieldError(QStringLiteral("voucherDate"), QStringLiteral("Enter the voucher date."));
    // A body without lines falls back to an empty array and is refused in the same way as one that
    // sends an empty list.
    const Json lines = body.value("lines", Json::array());
    if (!lines.is_array() || lines.empty())
        return fieldError(QStringLiteral("lines"), QStringLiteral("Add at least one line."));
    // A journal has no main cash or bank ledger, as both of its sides are in the lines; its sample
    // holds 0 here. For the other kinds 0 or an absent id counts as not chosen.
    if (!journal && body.value("ledgerId", qint64(0)) == 0)
        return fieldError(QStringLiteral("ledgerId"), QStringLiteral("Choose the cash or bank account."));
    // Both ways of totalling run side by side: a journal is judged by debit and credit, the other
    // kinds by amount.
    double debit = 0;
    double credit = 0;
    double total = 0;
    Json numbered = Json::array();
    // Counts by index because the error key names the line by its position, from zero: a fault in
    // the third line is reported as lines[2].ledgerId.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Json line = lines[i];
        // is_object() must be tested first, since value() throws on anything that is not an
        // object.
        if (!line.is_object() || line.value("ledgerId", qint64(0)) == 0)
            return fieldError(QStringLiteral("lines[%1].ledgerId").arg(i), QStringLiteral("Choose a ledger."));
        // An id below 1 marks a new line; a line that already has one keeps it, so editing a
        // voucher does not renumber its lines. Ids are drawn before the remaining checks, so a
        // refused body can leave gaps in the sequence.
        if (line.value("id", qint64(0)) < 1)
            line["id"] = book.nextLineId++;
        debit += line.value("debit", 0.0);
        credit += line.value("credit", 0.0);
        total += line.value("amount", 0.0);
        numbered.push_back(line);
    }
    // Needs the full sums, so it comes after the loop. Rounding both sides first keeps a journal
    // from being refused over a floating-point remainder far below a hundredth.
    if (journal && round2(debit) != round2(credit))
        return fieldError(QStringLiteral("lines"), QStringLiteral("Debit and credit must be equal."));
    // The body is changed only from here on, once every check has passed; after a refusal the
    // caller still has it as it was sent.
    body["lines"] = numbered;
    // Overwrites any amount the client sent. A journal counts one side only: 15000 debit against
    // 15000 credit gives 15000, not 30000.
    body["amount"] = round2(journal ? debit : total);
    // A number sent by the client is kept. Otherwise the next one is drawn, so the first new
    // payment becomes PV-100. As this is the last step, refused vouchers use up no numbers.
    if (body.value("voucherNo", std::string()).empty())
        body["voucherNo"] = QStringLiteral("%1-%2").arg(QLatin1String(book.prefix)).arg(book.nextNumber++).toStdString();
    return std::nullopt;
}

// Registers the handlers for one kind. kindIndex must be a valid index into kindPaths. Each lambda
// captures its own shared_ptr to the book, which keeps the book alive after this function returns.
void installVoucherKind(DemoSchool& school, int kindIndex, std::shared_ptr<VoucherBook> book)
{
    const QByteArray path = QByteArray("accounts/") + kindPaths[kindIndex];
    // The QByteArray makes this a comparison of text; two plain const char* would be compared by
    // address.
    const bool journal = QByteArray(kindPaths[kindIndex]) == "journal";
    school.onAdmin("GET", path + "/register", [book](const RecordedRequest& request) {
        // An absent filter becomes an empty string or 0, which the tests below take as no
        // restriction. Both date bounds are inclusive.
        const QString from = request.queryValue("fromDate").value_or(QString());
        const QString to = request.queryValue("toDate").value_or(QString());
        const qint64 ledger = queryId(request, "ledgerId").value_or(0);
        const QString number = request.queryValue("voucherNo").value_or(QString());
        QList<Json> rows;
        for (const Json& v : book->store->records()) {
            const QString date = QString::fromStdString(v.value("voucherDate", std::string()));
            if ((!from.isEmpty() && date < from) || (!to.isEmpty() && date > to))
                continue;
            // -1 (and 0) stand for every cash and bank ledger.
            if (ledger > 0 && v.value("ledgerId", qint64(0)) != ledger)
                continue;
            // Matches any part of the number, whatever the case: pv-9 finds PV-97, PV-98 and
            // PV-99.
            if (!number.isEmpty()
                && !QString::fromStdString(v.value("voucherNo", std::string())).contains(number, Qt::CaseInsensitive))
                continue;
            // The two sides are added up from the lines on each request, because the stored
            // voucher holds only its single amount.
            double debit = 0;
            double credit = 0;
            for (const Json& line : v.value("lines", Json::array())) {
                debit += line.value("debit", 0.0);
                credit += line.value("credit", 0.0);
            }
            rows.append(Json{{"id", v["id"]},
                         {"debit", round2(debit)},
                         {"credit", round2(credit)},
                         {"voucherNo", v.value("voucherNo", Json())},
                         {"voucherDate", v.value("voucherDate", Json())},
                         {"ledgerName", ledgerName(v.value("ledgerId", qint64(0))).toStdString()},
                         {"narration", v.value("narration", Json())},
                         {"amount", v.value("amount", Json())}});
        }
        return ok(pageOf(rows, request));
    });
    school.onAdmin("POST", path, [book, journal](const RecordedRequest& request) {
        auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Must run before add(), as it puts the line ids, the amount and the voucher number into
        // the body that gets stored. The reply below then reads voucherNo back from that same
        // body.
        if (const auto refusal = prepareVoucher(*book, *body, journal))
            return *refusal;
        const qint64 id = book->store->add(*body);
        return ok(Json{{"id", id}, {"message", QStringLiteral("Voucher %1 saved.")
                                                   .arg(QString::fromStdString((*body)["voucherNo"].get<std::string>()))
                                                   .toStdString()}});
    });
    onAdminUnder(school, "GET", path, [book](const RecordedRequest& request) {
        const auto id = lastId(request);
        const auto v = id ? book->store->find(*id) : std::nullopt;
        return v ? ok(*v) : notFound();
    });
    onAdminUnder(school, "PUT", path, [book, journal](const RecordedRequest& request) {
        auto body = bodyObject(request);
        const auto id = lastId(request);
        if (!body)
            return badBody();
        // The voucher is looked up before prepareVoucher so that a request for an unknown id draws
        // no line ids or voucher number from the book.
        if (!id || !book->store->find(*id))
            return notFound();
        if (const auto refusal = prepareVoucher(*book, *body, journal))
            return *refusal;
        book->store->replace(*id, *body);
        return message(QStringLiteral("Voucher updated."));
    });
    onAdminUnder(school, "DELETE", path, [book](const RecordedRequest& request) {
        const auto id = lastId(request);
        return id && book->store->remove(*id) ? message(QStringLiteral("Voucher deleted.")) : notFound();
    });
    onAdminUnder(school, "DELETE", path + "/lines", [book](const RecordedRequest& request) {
        const auto id = lastId(request);
        // The request names only the line, so every voucher of this kind is searched. This relies
        // on line ids being unique within a book, which the shared counter in VoucherBook
        // provides.
        for (const Json& v : book->store->records()) {
            Json lines = Json::array();
            bool found = false;
            for (const Json& line : v.value("lines", Json::array())) {
                if (id && line.value("id", qint64(0)) == *id)
                    found = true;
                else
                    lines.push_back(line);
            }
            if (found) {
                // Returning straight after the change means the loop does not go on over records
                // that have just been altered.
                book->store->replace(v["id"].get<qint64>(), Json{{"lines", lines}});
                return message(QStringLiteral("Line deleted."));
            }
        }
        return notFound();
    });
}

// One entry on a bank ledger as the books have it: debit is money in, credit is money out. An
// empty statementDate means the bank has not cleared it yet.
struct Posting {
    qint64 id;
    QString date;
    QString voucherNo;
    QString narration;
    qint64 ledgerId;
    double debit;
    double credit;
    QString statementDate;
};

}  // namespace

// Builds the stores from the seed arrays and registers the handlers that share them. The data
// lives in shared_ptrs captured by the handlers, so each call sets up a separate set of books with
// its own counters.
void installAccounts(DemoSchool& school)
{
    // A top group's parent is stored as null and not as 0, because the chart finds its starting
    // points by testing groupUnder for null.
    QList<Json> groupRows;
    for (const Group& g : groups)
        groupRows.append(Json{{"id", g.id},
                          {"accountGroupName", g.name},
                          {"nature", g.nature},
                          {"groupUnder", g.under == 0 ? Json() : Json(g.under)},
                          {"affectGrossProfit", QByteArray(g.nature) == "Expenses" ? "Yes" : "No"},
                          {"narration", ""},
                          {"isDefault", g.isDefault}});
    auto groupStore = std::make_shared<RecordStore>(groupRows, QList<const char*>{"accountGroupName"},
                                                    QList<const char*>{"accountGroupName", "nature"});
    installRecords(school, "accounts/groups", groupStore, Listing::Paged);
    // The list names the parent group; a single group carries its id.
    school.onAdmin("GET", "accounts/groups", [groupStore](const RecordedRequest& request) {
        QList<Json> rows;
        // Takes a copy on purpose: the parent's id is replaced by its name for the list, while the
        // stored record must keep the id for the chart. A top group shows an empty name.
        for (Json g : groupStore->records()) {
            g["groupUnder"] = groupName(*groupStore, g.value("groupUnder", Json())).toStdString();
            rows.append(g);
        }
        return ok(pageOf(rows, request));
    });
    school.onAdmin("GET", "accounts/lookups/groups", [groupStore](const RecordedRequest&) {
        Json items = Json::array();
        for (const Json& g : groupStore->records())
            items.push_back({{"id", g["id"]}, {"name", g.value("accountGroupName", Json())}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("GET", "accounts/groups/nature", [groupStore](const RecordedRequest& request) {
        // An absent or unknown group still gets an ok reply, with nature set to null, and not a
        // not-found.
        const auto group = groupStore->find(queryId(request, "groupId").value_or(0));
        return ok(group ? Json{{"nature", (*group)["nature"]}} : Json{{"nature", nullptr}});
    });

    QList<Json> ledgerRows;
    for (const Ledger& l : ledgers) {
        // The group decides which details a ledger gets: 18 fills in the bank fields, 27 the
        // supplier's contact and credit terms, and the others leave them blank or zero. Ledger 1,
        // the cash ledger, is the only one marked as default.
        const bool bank = l.groupId == 18;
        const bool party = l.groupId == 27;
        ledgerRows.append(Json{{"id", l.id},
                               {"ledgerName", l.name},
                               {"accountGroupId", l.groupId},
                               {"openingBalance", l.openingBalance},
                               {"crOrDr", party ? "Cr" : "Dr"},
                               {"narration", ""},
                               {"accountNo", bank ? (l.id == 2 ? "0042-7781-0012" : "0102-4455-9001") : ""},
                               {"branchName", bank ? "Gulberg" : ""},
                               {"branchCode", bank ? "0042" : ""},
                               {"mailingName", party ? "Stationery Mart (Pvt) Ltd" : ""},
                               {"address", party ? "12 Liberty Market, Lahore" : ""},
                               {"phone", party ? "042-35761234" : ""},
                               {"email", party ? "orders@stationerymart.pk" : ""},
                               {"mobile", party ? "0300-1234567" : ""},
                               {"creditPeriod", party ? 30 : 0},
                               {"creditLimit", party ? 50000.0 : 0.0},
                               {"isDefault", l.id == 1}});
    }
    auto ledgerStore = std::make_shared<RecordStore>(ledgerRows, QList<const char*>{"ledgerName"},
                                                     QList<const char*>{"ledgerName", "accountGroupId"});
    installRecords(school, "accounts/ledgers", ledgerStore, Listing::Paged);
    // The list names each ledger's group.
    school.onAdmin("GET", "accounts/ledgers", [ledgerStore, groupStore](const RecordedRequest& request) {
        QList<Json> rows;
        // Works on a copy, so the added accountGroup is not stored. Here the name is added beside
        // accountGroupId and does not replace it, unlike in the group list.
        for (Json l : ledgerStore->records()) {
            l["accountGroup"] = groupName(*groupStore, l.value("accountGroupId", Json())).toStdString();
            rows.append(l);
        }
        return ok(pageOf(rows, request));
    });

    school.onAdmin("GET", "accounts/chart", [groupStore, ledgerStore](const RecordedRequest&) {
        Json items = Json::array();
        // Starts from the groups without a parent and lets chartNode descend. The stores are read
        // on each request, so edits to groups and ledgers show at once. A group whose parent id
        // does not exist is reached from no root and does not appear.
        for (const Json& g : groupStore->records())
            if (g.value("groupUnder", Json()).is_null())
                items.push_back(chartNode(g, groupStore->records(), ledgerStore->records()));
        return ok(Json{{"items", items}});
    });

    school.onAdmin("GET", "accounts/lookups", [](const RecordedRequest&) {
        Json all = Json::array();
        for (const Ledger& l : ledgers)
            all.push_back({{"id", l.id}, {"name", l.name}});
        // The ids match the seed ledgers: 1 is cash, 2 and 3 are the bank accounts in group 18.
        return ok(Json{{"bankCash", choices({1, 2, 3})}, {"ledgers", all}, {"banks", choices({2, 3})}, {"cashLedgerId", 1}});
    });

    // Vouchers
    const QList<Json> samples[] = {
        {voucher("PV-97", today(9), 1, "Stationery for the staff room", {{8, 4350.0}}, false),
         voucher("PV-98", today(6), 2, "Electricity bill", {{7, 38720.0}}, true),
         voucher("PV-99", today(2), 1, "Sui gas bill", {{9, 6120.0}}, false)},
        {voucher("RV-97", today(8), 2, "Tuition fee deposited", {{4, 412500.0}}, true),
         voucher("RV-98", today(3), 1, "Admission fee, counter", {{5, 25000.0}}, false)},
        {Json{{"voucherNo", "JV-97"},
              {"voucherDate", today(5).toStdString()},
              {"chequeDate", nullptr},
              {"chequeNo", ""},
              {"narration", "Advance fee adjusted"},
              {"ledgerId", 0},
              {"lines", Json::array({{{"ledgerId", 10}, {"amount", 15000.0}, {"debit", 15000.0}, {"credit", 0.0}},
                                     {{"ledgerId", 4}, {"amount", 15000.0}, {"debit", 0.0}, {"credit", 15000.0}}})},
              {"amount", 15000.0}}},
        {voucher("EV-97", today(4), 1, "Refreshments, parents' meeting", {{8, 2800.0}}, false)},
    };
    // The bound must equal the length of kindPaths, kindPrefixes and samples, which k indexes
    // together.
    for (int k = 0; k < 4; ++k) {
        auto book = std::make_shared<VoucherBook>();
        book->prefix = kindPrefixes[k];
        QList<Json> rows = samples[k];
        // Numbers the sample lines from the book's own counter before the store takes the rows, so
        // later lines continue the sequence. The three payment samples take 1 to 3, and the first
        // line added by a client gets 4.
        for (Json& v : rows)
            for (Json& line : v["lines"])
                line["id"] = book->nextLineId++;
        book->store = std::make_shared<RecordStore>(rows, QList<const char*>{"voucherNo", "narration"});
        installVoucherKind(school, k, book);
    }

    // Bank reconciliation
    auto postings = std::make_shared<QList<Posting>>(QList<Posting>{
        {501, today(8), "RV-97", "Tuition fee deposited", 2, 412500.0, 0.0, today(7)},
        {502, today(6), "PV-98", "Electricity bill", 2, 0.0, 38720.0, QString()},
        {503, today(4), "RV-96", "Fee by bank transfer", 2, 18750.0, 0.0, QString()},
        {504, today(3), "PV-95", "Salaries, March", 3, 0.0, 612000.0, today(2)},
    });
    // The postings are a list of their own: saving a voucher adds nothing here. The POST handler
    // below changes the same shared list, so its dates show in the next reply.
    school.onAdmin("GET", "accounts/bank-reconciliation", [postings](const RecordedRequest& request) {
        // Without a bank the id is 0, which no posting has, so the reply has no items and zero
        // totals.
        const qint64 bank = queryId(request, "bankAccount").value_or(0);
        const QString status = request.queryValue("status").value_or(QString());
        const QString from = request.queryValue("dateFrom").value_or(QString());
        const QString to = request.queryValue("dateTo").value_or(QString());
        Json items = Json::array();
        double debit = 0;
        double credit = 0;
        double bankDebit = 0;
        double bankCredit = 0;
        for (const Posting& p : *postings) {
            if (p.ledgerId != bank || (!from.isEmpty() && p.date < from) || (!to.isEmpty() && p.date > to))
                continue;
            const bool cleared = !p.statementDate.isEmpty();
            // Any status other than these two, including none, lets both cleared and open entries
            // through.
            if ((status == QLatin1String("Reconciled") && !cleared) || (status == QLatin1String("Unreconciled") && cleared))
                continue;
            debit += p.debit;
            credit += p.credit;
            // The books count every entry that passed the filters, the bank only those with a
            // statement date; the gap between the two is what remains to be reconciled.
            if (cleared) {
                bankDebit += p.debit;
                bankCredit += p.credit;
            }
            // The serial number is taken from the size before the push, so it starts at 1 and has
            // no gaps after filtering. Only credit entries, money paid out, carry a cheque number
            // and date.
            items.push_back({{"slNo", int(items.size()) + 1},
                             {"ledgerPostingId", p.id},
                             {"date", p.date.toStdString()},
                             {"ledgerName", p.narration.toStdString()},
                             {"voucherType", p.voucherNo.startsWith(QLatin1String("RV")) ? "Receipt" : "Payment"},
                             {"voucherNo", p.voucherNo.toStdString()},
                             {"chequeNo", p.credit > 0 ? "004512" : ""},
                             {"chequeDate", p.credit > 0 ? Json(p.date.toStdString()) : Json()},
                             {"narration", p.narration.toStdString()},
                             {"debit", p.debit},
                             {"credit", p.credit},
                             {"statementDate", cleared ? Json(p.statementDate.toStdString()) : Json()}});
        }
        // Balances on the debit or the credit side, as the books and the bank have them.
        const auto sides = [](double balance) {
            return std::pair{balance > 0 ? round2(balance) : 0.0, balance < 0 ? round2(-balance) : 0.0};
        };
        // With the seed data for bank 2 and no filters: the books have 431250 in and 38720 out, so
        // companyDr is 392530. The bank has cleared only the 412500 deposit, so bankDr is 412500.
        // The difference is -19970 and appears as differenceCr 19970. A zero balance leaves both
        // sides at 0.
        const auto [companyDr, companyCr] = sides(debit - credit);
        const auto [bankDr, bankCr] = sides(bankDebit - bankCredit);
        const auto [differenceDr, differenceCr] = sides((debit - credit) - (bankDebit - bankCredit));
        return ok(Json{{"items", items},
                       {"totals", {{"companyDr", companyDr}, {"companyCr", companyCr}, {"bankDr", bankDr},
                                   {"bankCr", bankCr}, {"differenceDr", differenceDr}, {"differenceCr", differenceCr}}}});
    });
    school.onAdmin("POST", "accounts/bank-reconciliation", [postings](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        int count = 0;
        for (const Json& item : body->value("items", Json::array())) {
            if (!item.is_object())
                continue;
            // An id that matches no posting is passed over without an error and is not counted.
            for (Posting& p : *postings)
                if (p.id == item.value("ledgerPostingId", qint64(0))) {
                    // A date marks the entry as cleared; null or an absent date empties the field
                    // and makes it open again. Both count as an entry in the message.
                    const Json date = item.value("statementDate", Json());
                    p.statementDate = date.is_string() ? QString::fromStdString(date.get<std::string>()) : QString();
                    ++count;
                }
        }
        return message(QStringLiteral("%1 entries reconciled.").arg(count));
    });

    // Budgets: lines give a debit or credit amount to a ledger ("Account Ledger") or a group
    // ("Account Group"); the list adds the sides up.
    const int year = QDate::currentDate().year();
    // The key is ledgerId even when the target is a group; the type of the budget decides which it
    // means. Target 9 is the gas ledger in the first budget below and the Salaries group in the
    // second.
    const auto budgetLine = [](int id, int target, const char* side, double amount) {
        return Json{{"id", id}, {"ledgerId", target}, {"crDr", side}, {"amount", amount}};
    };
    auto budgets = std::make_shared<RecordStore>(
        QList<Json>{{{"budgetName", QStringLiteral("Utilities %1").arg(year).toStdString()},
                     {"type", "Account Ledger"},
                     {"fromDate", QStringLiteral("%1-01-01").arg(year).toStdString()},
                     {"toDate", QStringLiteral("%1-12-31").arg(year).toStdString()},
                     {"narration", ""},
                     {"lines", Json::array({budgetLine(1, 7, "Dr", 480000.0), budgetLine(2, 9, "Dr", 90000.0),
                                            budgetLine(3, 4, "Cr", 650000.0)})}},
                    {{"budgetName", QStringLiteral("Expenses %1").arg(year).toStdString()},
                     {"type", "Account Group"},
                     {"fromDate", QStringLiteral("%1-01-01").arg(year).toStdString()},
                     {"toDate", QStringLiteral("%1-12-31").arg(year).toStdString()},
                     {"narration", ""},
                     {"lines", Json::array({budgetLine(4, 9, "Dr", 9600000.0)})}}},
        QList<const char*>{"budgetName"}, QList<const char*>{"budgetName", "type"});
    // Continues after the four seeded lines. It is one counter for all budgets, held by shared_ptr
    // because the POST and PUT handlers each own a copy of numberLines and must not hand out the
    // same id twice.
    auto nextBudgetLine = std::make_shared<qint64>(5);
    // Numbers the new lines of a budget body.
    const auto numberLines = [nextBudgetLine](Json& body) {
        Json lines = Json::array();
        for (Json line : body.value("lines", Json::array())) {
            // Lines that already have an id keep it; an entry that is not an object is passed on
            // unchanged.
            if (line.is_object() && line.value("id", qint64(0)) < 1)
                line["id"] = (*nextBudgetLine)++;
            lines.push_back(line);
        }
        // Written even when the body had no lines, so a stored budget then has an empty array.
        body["lines"] = lines;
    };
    school.onAdmin("GET", "budgets", [budgets](const RecordedRequest& request) {
        const QString type = request.queryValue("type").value_or(QString());
        QList<Json> rows;
        // A copy, so the debit and credit sums added for the list do not end up in the stored
        // budget.
        for (Json b : budgets->matching(request.queryValue("name").value_or(QString()))) {
            if (!type.isEmpty() && QString::fromStdString(b.value("type", std::string())) != type)
                continue;
            double debit = 0;
            double credit = 0;
            // The conditional picks which sum to add to. Anything that is not Cr counts as debit.
            // The Utilities budget gives 480000 + 90000 = 570000 debit and 650000 credit.
            for (const Json& line : b.value("lines", Json::array()))
                (line.value("crDr", std::string()) == "Cr" ? credit : debit) += line.value("amount", 0.0);
            b["debit"] = round2(debit);
            b["credit"] = round2(credit);
            rows.append(b);
        }
        return ok(pageOf(rows, request));
    });
    school.onAdmin("POST", "budgets", [budgets, numberLines](const RecordedRequest& request) {
        auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Checked before numberLines so that a refused body uses up no line ids.
        if (const auto key = budgets->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        numberLines(*body);
        const qint64 id = budgets->add(*body);
        return ok(Json{{"id", id}, {"message", "Budget saved."}});
    });
    school.onAdmin("GET", "budgets/targets", [](const RecordedRequest& request) {
        Json items = Json::array();
        // Only this exact type returns groups; any other value, or none, returns the ledgers.
        if (request.queryValue("type") == QStringLiteral("Account Group")) {
            for (const Group& g : groups)
                items.push_back({{"id", g.id}, {"name", g.name}});
        } else {
            for (const Ledger& l : ledgers)
                items.push_back({{"id", l.id}, {"name", l.name}});
        }
        return ok(Json{{"items", items}});
    });
    onAdminUnder(school, "GET", "budgets", [budgets](const RecordedRequest& request) {
        // One handler answers both for the budget itself and for its variance. The id is therefore
        // taken from a set position in the path, as the last segment may be the word variance.
        // Text that is not a number turns into 0.
        const bool variance = request.rawPath.endsWith("/variance");
        const qint64 id = request.rawPath.split('/').value(4).toLongLong();
        const auto budget = budgets->find(id);
        if (!budget)
            return notFound();
        if (!variance)
            return ok(*budget);
        const bool group = budget->value("type", std::string()) == "Account Group";
        Json rows = Json::array();
        // The share of the year gone so far: day 73 gives 0.2.
        const double spentShare = QDate::currentDate().dayOfYear() / 365.0;
        for (const Json& line : budget->value("lines", Json::array())) {
            const double amount = line.value("amount", 0.0);
            const qint64 target = line.value("ledgerId", qint64(0));
            // The actual figure is invented, not read from the vouchers: an even spread over the
            // year, raised by 8% for odd targets and lowered by 7% for even ones. On day 73,
            // ledger 7 with 480000 gives 480000 * 0.2 * 1.08 = 103680 and a variance of 376320.
            // The result is the same all day, so repeated requests agree.
            const double actual = round2(amount * spentShare * (target % 2 ? 1.08 : 0.93));
            const bool credit = line.value("crDr", std::string()) == "Cr";
            QString name;
            // Group and ledger ids overlap, so the name has to be looked up in the table the
            // budget's type points to. An unknown target leaves it empty.
            if (group) {
                for (const Group& g : groups)
                    if (g.id == target)
                        name = QString::fromLatin1(g.name);
            } else {
                name = ledgerName(target);
            }
            // Each row fills one side and leaves the other at 0. The variance is budget minus
            // actual, so a negative value means the budget is exceeded, which odd targets reach
            // from day 338 on.
            rows.push_back({{"name", name.toStdString()},
                            {"budgetDr", credit ? 0.0 : amount},
                            {"actualDr", credit ? 0.0 : actual},
                            {"varianceDr", credit ? 0.0 : round2(amount - actual)},
                            {"budgetCr", credit ? amount : 0.0},
                            {"actualCr", credit ? actual : 0.0},
                            {"varianceCr", credit ? round2(amount - actual) : 0.0}});
        }
        return ok(Json{{"items", rows}});
    });
    onAdminUnder(school, "PUT", "budgets", [budgets, numberLines](const RecordedRequest& request) {
        auto body = bodyObject(request);
        const auto id = lastId(request);
        if (!body)
            return badBody();
        if (const auto key = budgets->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        numberLines(*body);
        // An unknown id shows only here, through the result of replace(), after the body has been
        // checked and numbered.
        return id && budgets->replace(*id, *body) ? message(QStringLiteral("Budget saved.")) : notFound();
    });
    onAdminUnder(school, "DELETE", "budgets", [budgets](const RecordedRequest& request) {
        const auto id = lastId(request);
        return id && budgets->remove(*id) ? message(QStringLiteral("Budget deleted.")) : notFound();
    });
    onAdminUnder(school, "DELETE", "budgets/lines", [budgets](const RecordedRequest& request) {
        const auto id = lastId(request);
        // Searches all budgets for the line, which works because their line ids come from the one
        // shared counter. The loop ends with the first budget that has it; a request without a
        // usable id matches nothing and falls through to not-found.
        for (const Json& b : budgets->records()) {
            Json lines = Json::array();
            bool found = false;
            for (const Json& line : b.value("lines", Json::array())) {
                if (id && line.value("id", qint64(0)) == *id)
                    found = true;
                else
                    lines.push_back(line);
            }
            if (found) {
                budgets->replace(b["id"].get<qint64>(), Json{{"lines", lines}});
                return message(QStringLiteral("Line deleted."));
            }
        }
        return notFound();
    });
}

}  // namespace zorvane::demo
