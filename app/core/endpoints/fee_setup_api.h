#pragma once
// The fee endpoints: fee types and groups, the fee group of each class, fee structures,
// transport stops and fares, payment methods, monthly fee slips and their lines and receipts,
// extra and advance fees, and the receiving of fees.
//
// The fee endpoints have no reply models: the screens read the answers by key. Each operation
// makes exactly one request and catches nothing. Ids are decimal text in paths and queries
// and JSON integers in bodies; months are "yyyy-MM" (hrMonth) and dates "yyyy-MM-dd" (ymd).
// A body that a screen builds goes out unchanged; the keys each screen puts in are noted.

#include "core/endpoints/admin_api.h"
#include "core/models/money.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class FeeSetupApi {
public:
    explicit FeeSetupApi(AdminApi& api) : api_(&api) {}

    // --- fee types, groups and class assignments ---
    // Rows: "id", "typeName", "sortOrder", "notes", "allowDiscount", "isOptional", "allowEdit".
    QCoro::Task<JsonRows> feeTypes();
    // body: "sortOrder" (integer or null), "typeName", "notes", "allowDiscount", "isOptional".
    QCoro::Task<void> addFeeType(Json body);
    QCoro::Task<void> editFeeType(qint64 id, Json body);
    QCoro::Task<void> deleteFeeType(qint64 id);
    // Rows: "id", "feeGroupName".
    QCoro::Task<JsonRows> feeGroups();
    QCoro::Task<void> addFeeGroup(QString name);
    QCoro::Task<void> editFeeGroup(qint64 id, QString name);
    QCoro::Task<void> deleteFeeGroup(qint64 id);
    // Rows: "id", "campusId", "classId", "className", "feeGroupId", "feeGroupName", "amount".
    QCoro::Task<JsonRows> classFeeGroups(qint64 campusId);
    QCoro::Task<void> setClassFeeGroup(qint64 campusId, qint64 classId, qint64 feeGroupId);
    QCoro::Task<void> deleteClassFeeGroup(qint64 linkId);

    // --- fee structures, transport and payment methods ---
    // "feeGroupName" and "lines" [{"feeTypeId", "typeName", "amount"}].
    QCoro::Task<Json> classStructure(qint64 campusId, qint64 classId);
    // body: "campusId", "classId", "feeGroupName", "lines" [{"feeTypeId", "amount"}];
    // answers the reply's "message".
    QCoro::Task<QString> saveClassStructure(Json body);
    // "feeGroupName" and "lines" [{"feeTypeId", "typeName", "amount", "effectiveFrom",
    // "isActive", "isDeleted"}].
    QCoro::Task<Json> groupStructure(qint64 campusId, qint64 feeGroupId);
    // body: "campusId", "feeGroupId", "feeTypeId", "amount" (or null), "effectiveFrom",
    // "isActive", "isDeleted".
    QCoro::Task<void> reviseStructure(Json body);
    // The stop names, a null stop as "".
    QCoro::Task<QStringList> transportStops();
    // The fare text is trimmed and read as a decimal number; anything else goes out as null.
    QCoro::Task<void> updateTransport(qint64 campusId, QString pickPoint, QString fare);
    // Rows: "id", "paymentMethodName", "campusId", "allowPartialPayment".
    QCoro::Task<JsonRows> paymentMethods();
    // body: "paymentMethodName", "campusId" (0 for none), "allowPartialPayment".
    QCoro::Task<void> addPaymentMethod(Json body);
    QCoro::Task<void> editPaymentMethod(qint64 id, Json body);
    QCoro::Task<void> deletePaymentMethod(qint64 id);

    // --- fee slips ---
    // True only when the reply's "running" is the JSON true.
    QCoro::Task<bool> feeRunActive();
    // Rows: "id", "typeName".
    QCoro::Task<JsonRows> optionalFees();
    // body: "month", "campusId", "classId", "dueDate", "lastFineDate", "overWrite",
    // "addTransport", "addSmsCharges", "sendMessage", "fee" [{"id", "select", "amount"}];
    // answers the reply's "message".
    QCoro::Task<QString> generateFeeSlips(Json body);
    // The first 200 slips of a month; "items": "id", "registrationNo", "studentName",
    // "forMonth", "amount".
    QCoro::Task<Json> monthlySlips(qint64 campusId, qint64 classId, QString month);
    QCoro::Task<void> deleteSlip(qint64 id);
    // "registrationNo", "forMonth", "lines" [{"id", "feeType", "amount", "discount",
    // "discountInAmount"}], "receipts" [{"id", "date", "method", "amount", "paymentMethodId"}].
    QCoro::Task<Json> slipDetail(qint64 id);
    // body: "amount", "discount", "discountInAmount".
    QCoro::Task<void> editSlipLine(qint64 lineId, Json body);
    QCoro::Task<void> deleteSlipLine(qint64 lineId);
    QCoro::Task<void> editSlipReceipt(qint64 receiptId, std::optional<qint64> paymentMethodId, Money amount);
    QCoro::Task<void> deleteSlipReceipt(qint64 receiptId);
    // Up to 200 slips; "items": "id" (the slip), "registrationNo", "studentName", "fName",
    // "className".
    QCoro::Task<Json> extraFeeList(qint64 campusId, qint64 classId, QString month);
    // rows: [{"slipId", "amount"}]; answers the reply's "message".
    QCoro::Task<QString> applyExtraFee(qint64 feeTypeId, JsonRows rows);
    // The registration number goes out as given in the three operations below.
    QCoro::Task<JsonRows> studentSlips(QString regNo);
    // Rows: "id" (the month), "text".
    QCoro::Task<JsonRows> advanceMonths(QString regNo, int year);
    // The amount for that many months; the reply's "amount" by asNum.
    QCoro::Task<Money> advanceAmount(QString regNo, int months);
    // body: "regNo", "year", "months" (the chosen month ids, ascending), "dueDate",
    // "overWrite", "addTransport", "addSmsCharges", "fee".
    QCoro::Task<void> advanceFee(Json body);

    // --- receiving fees ---
    // The registration number is trimmed in these two. "name", "className", "sectionName",
    // "campusName", "months" [{"id", "text"}].
    QCoro::Task<Json> studentCard(QString regNo);
    // "balance", "lateFee", "items" [{"id", "forMonth", "balance", "lateFee"}].
    QCoro::Task<Json> receivables(QString regNo);
    // body: "receivedOn", "sendMessage", "items" [{"registrationNo", "received"}].
    QCoro::Task<Json> receiveList(Json body);
    // body: "registrationNo", "receivedOn", "sendMessage", "lines" [{"slipId", "received",
    // "lateFee"}].
    QCoro::Task<Json> receiveStudent(Json body);

private:
    AdminApi* api_;
};

}  // namespace zorvane
