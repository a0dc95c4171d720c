#include "core/endpoints/fee_setup_api.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"

#include <cmath>

namespace zorvane {

using endpoints::id;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

FeeSetupApi AdminApi::feeSetup() { return FeeSetupApi(*this); }

namespace {

QString objectMessage(const Json& answer) { return asText(answer.value("message", Json())); }

// A typed amount for the wire: the trimmed text as a decimal number, null when it is not one.
// NaN and the infinities count as not a number: JSON cannot carry them.
Json amountOrNull(const QString& text)
{
    const auto value = finiteFromText(text.trimmed().toStdString());
    if (!value)
        return nullptr;
    return *value;
}

// Every page of a slip list, up to the answer's "total": a class or a whole campus may hold
// more slips than one page, and a slip left off the list can be neither seen nor charged.
// The first request goes as given; each later one asks the next page. The answer is the
// first one with all the rows under "items".
QCoro::Task<Json> everyPage(AdminApi* api, QString path, QueryMap query)
{
    Json answer = co_await api->getMap(path, query);
    // A page's rows are moved, not copied: a class may hold thousands of slips.
    JsonRows rows = moveRowsOut(answer, "items");
    const std::int64_t total = asInt(member(answer, "total"));
    for (int page = 2; std::int64_t(rows.size()) < total; ++page) {
        query.set(QStringLiteral("page"), QString::number(page));
        Json next = co_await api->getMap(path, query);
        JsonRows more = moveRowsOut(next, "items");
        // A page without rows ends the load, so a total the server miscounts cannot keep it asking.
        if (more.empty())
            break;
        for (Json& row : more)
            rows.push_back(std::move(row));
    }
    answer["items"] = Json(std::move(rows));
    co_return answer;
}

}  // namespace

// --- fee types, groups and class assignments ---

QCoro::Task<JsonRows> FeeSetupApi::feeTypes()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("fees/types"));
}

QCoro::Task<void> FeeSetupApi::addFeeType(Json body)
{
    AdminApi* api = api_;
    co_await api->post("fees/types", std::move(body));
}

QCoro::Task<void> FeeSetupApi::editFeeType(qint64 feeTypeId, Json body)
{
    AdminApi* api = api_;
    co_await api->put("fees/types/" + id(feeTypeId), std::move(body));
}

QCoro::Task<void> FeeSetupApi::deleteFeeType(qint64 feeTypeId)
{
    AdminApi* api = api_;
    co_await api->del("fees/types/" + id(feeTypeId));
}

QCoro::Task<JsonRows> FeeSetupApi::feeGroups()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("fees/groups"));
}

QCoro::Task<void> FeeSetupApi::addFeeGroup(QString name)
{
    AdminApi* api = api_;
    Json body{{"feeGroupName", name.toStdString()}};
    co_await api->post("fees/groups", std::move(body));
}

QCoro::Task<void> FeeSetupApi::editFeeGroup(qint64 feeGroupId, QString name)
{
    AdminApi* api = api_;
    Json body{{"feeGroupName", name.toStdString()}};
    co_await api->put("fees/groups/" + id(feeGroupId), std::move(body));
}

QCoro::Task<void> FeeSetupApi::deleteFeeGroup(qint64 feeGroupId)
{
    AdminApi* api = api_;
    co_await api->del("fees/groups/" + id(feeGroupId));
}

QCoro::Task<JsonRows> FeeSetupApi::classFeeGroups(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("fees/class-groups", std::move(query)));
}

QCoro::Task<void> FeeSetupApi::setClassFeeGroup(qint64 campusId, qint64 classId, qint64 feeGroupId)
{
    AdminApi* api = api_;
    Json body{{"campusId", campusId}, {"classId", classId}, {"feeGroupId", feeGroupId}};
    co_await api->post("fees/class-groups", std::move(body));
}

QCoro::Task<void> FeeSetupApi::deleteClassFeeGroup(qint64 linkId)
{
    AdminApi* api = api_;
    co_await api->del("fees/class-groups/" + id(linkId));
}

// --- fee structures, transport and payment methods ---

QCoro::Task<Json> FeeSetupApi::classStructure(qint64 campusId, qint64 classId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}, {"classId", id(classId)}};
    co_return co_await api->getMap("fees/structure/class", std::move(query));
}

QCoro::Task<QString> FeeSetupApi::saveClassStructure(Json body)
{
    AdminApi* api = api_;
    co_return objectMessage(co_await api->post("fees/structure/class", std::move(body)));
}

QCoro::Task<Json> FeeSetupApi::groupStructure(qint64 campusId, qint64 feeGroupId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}, {"feeGroupId", id(feeGroupId)}};
    co_return co_await api->getMap("fees/structure/group", std::move(query));
}

QCoro::Task<void> FeeSetupApi::reviseStructure(Json body)
{
    AdminApi* api = api_;
    co_await api->put("fees/structure/group", std::move(body));
}

QCoro::Task<QStringList> FeeSetupApi::transportStops()
{
    AdminApi* api = api_;
    const Json answer = co_await api->getMap("fees/transport/stops");
    QStringList stops;
    const Json items = answer.value("items", Json());
    if (items.is_null())
        co_return stops;
    if (!items.is_array())
        throw TypeError("\"items\" is not a list");
    for (const Json& stop : items)
        stops.append(asText(stop));
    co_return stops;
}

QCoro::Task<void> FeeSetupApi::updateTransport(qint64 campusId, QString pickPoint, QString fare)
{
    AdminApi* api = api_;
    Json body{{"campusId", campusId}, {"pickPoint", pickPoint.toStdString()}, {"fare", amountOrNull(fare)}};
    co_await api->put("fees/transport", std::move(body));
}

QCoro::Task<JsonRows> FeeSetupApi::paymentMethods()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("fees/payment-methods"));
}

QCoro::Task<void> FeeSetupApi::addPaymentMethod(Json body)
{
    AdminApi* api = api_;
    co_await api->post("fees/payment-methods", std::move(body));
}

QCoro::Task<void> FeeSetupApi::editPaymentMethod(qint64 paymentMethodId, Json body)
{
    AdminApi* api = api_;
    co_await api->put("fees/payment-methods/" + id(paymentMethodId), std::move(body));
}

QCoro::Task<void> FeeSetupApi::deletePaymentMethod(qint64 paymentMethodId)
{
    AdminApi* api = api_;
    co_await api->del("fees/payment-methods/" + id(paymentMethodId));
}

// --- fee slips ---

QCoro::Task<bool> FeeSetupApi::feeRunActive()
{
    AdminApi* api = api_;
    const Json answer = co_await api->getMap("fees/slips/generate/status");
    const Json running = answer.value("running", Json());
    co_return running.is_boolean() && running.get<bool>();
}

QCoro::Task<JsonRows> FeeSetupApi::optionalFees()
{
    AdminApi* api = api_;
    // A school's many fee types are taken apart beside the window.
    co_return co_await api->getMapRead<JsonRows>("fees/optional", [](const Json& answer) { return rowsOf(answer); });
}

QCoro::Task<QString> FeeSetupApi::generateFeeSlips(Json body)
{
    AdminApi* api = api_;
    co_return objectMessage(co_await api->post("fees/slips/generate", std::move(body)));
}

QCoro::Task<Json> FeeSetupApi::monthlySlips(qint64 campusId, qint64 classId, QString month)
{
    AdminApi* api = api_;
    QueryMap query{
        {"campusId", id(campusId)},
        {"classId", id(classId)},
        {"month", month},
        {"page", "1"},
        {"pageSize", "200"},
    };
    co_return co_await everyPage(api, QStringLiteral("fees/slips/monthly"), std::move(query));
}

QCoro::Task<void> FeeSetupApi::deleteSlip(qint64 slipId)
{
    AdminApi* api = api_;
    co_await api->del("fees/slips/" + id(slipId));
}

QCoro::Task<Json> FeeSetupApi::slipDetail(qint64 slipId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap("fees/slips/" + id(slipId));
}

QCoro::Task<void> FeeSetupApi::editSlipLine(qint64 lineId, Json body)
{
    AdminApi* api = api_;
    co_await api->put("fees/lines/" + id(lineId), std::move(body));
}

QCoro::Task<void> FeeSetupApi::deleteSlipLine(qint64 lineId)
{
    AdminApi* api = api_;
    co_await api->del("fees/lines/" + id(lineId));
}

QCoro::Task<void> FeeSetupApi::editSlipReceipt(qint64 receiptId, std::optional<qint64> paymentMethodId, Money amount)
{
    AdminApi* api = api_;
    Json body{{"amount", amount.json()}, {"paymentMethodId", paymentMethodId ? Json(*paymentMethodId) : Json()}};
    co_await api->put("fees/receipts/" + id(receiptId), std::move(body));
}

QCoro::Task<void> FeeSetupApi::deleteSlipReceipt(qint64 receiptId)
{
    AdminApi* api = api_;
    co_await api->del("fees/receipts/" + id(receiptId));
}

QCoro::Task<Json> FeeSetupApi::extraFeeList(qint64 campusId, qint64 classId, QString month)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}, {"classId", id(classId)}, {"month", month}, {"pageSize", "200"}};
    co_return co_await everyPage(api, QStringLiteral("fees/extra"), std::move(query));
}

QCoro::Task<QString> FeeSetupApi::applyExtraFee(qint64 feeTypeId, JsonRows rows)
{
    AdminApi* api = api_;
    Json body{{"feeTypeId", feeTypeId}, {"rows", std::move(rows)}};
    co_return objectMessage(co_await api->post("fees/extra", std::move(body)));
}

QCoro::Task<JsonRows> FeeSetupApi::studentSlips(QString regNo)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo}};
    co_return rowsOf(co_await api->getMap("fees/slips/student", std::move(query)));
}

QCoro::Task<JsonRows> FeeSetupApi::advanceMonths(QString regNo, int year)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo}, {"year", QString::number(year)}};
    co_return rowsOf(co_await api->getMap("fees/advance/months", std::move(query)));
}

QCoro::Task<Money> FeeSetupApi::advanceAmount(QString regNo, int months)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo}, {"months", QString::number(months)}};
    const Json answer = co_await api->getMap("fees/advance/amount", std::move(query));
    co_return Money::held(answer.value("amount", Json()));
}

QCoro::Task<void> FeeSetupApi::advanceFee(Json body)
{
    AdminApi* api = api_;
    co_await api->post("fees/advance", std::move(body));
}

// --- receiving fees ---

QCoro::Task<Json> FeeSetupApi::studentCard(QString regNo)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo.trimmed()}};
    co_return co_await api->getMap("fees/student-card", std::move(query));
}

QCoro::Task<Json> FeeSetupApi::receivables(QString regNo)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo.trimmed()}};
    co_return co_await api->getMap("fees/receivables", std::move(query));
}

QCoro::Task<Json> FeeSetupApi::receiveList(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("fees/receive/list", std::move(body));
}

QCoro::Task<Json> FeeSetupApi::receiveStudent(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("fees/receive/student", std::move(body));
}

}  // namespace zorvane
