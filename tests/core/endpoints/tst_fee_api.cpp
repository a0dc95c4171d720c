// The fee endpoints against a scripted server: what each operation puts on the wire and what
// it answers.
#include "core/endpoints/fee_setup_api.h"
#include "core/models/money.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::requestRow;
using zorvane::testing::runTask;

namespace {

// Lets one literal serve as both the argument of a call and the body expected on the wire.
Json j(const char* text)
{
    return Json::parse(text);
}

// For operations that take a list of rows and not a single Json value.
JsonRows rows(const char* text)
{
    return Json::parse(text).get<JsonRows>();
}

}  // namespace

// The requests table fixes what goes out; the remaining tests script replies and check how they
// are read, from tolerant conversions to failures. As init and cleanup surround every row,
// scripted replies last for one row only.
class FeeApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Built from the server's address, hence created after it and released before it.
    std::unique_ptr<AdminApi> api;

    // Returns a temporary that lives to the end of the calling statement, so the task made from it
    // has to be run in that same statement, as the tests do with runTask. The request rows don't
    // use it: inside CALL, api is the client handed to the row and not the member pointer.
    FeeSetupApi fees() { return api->feeSetup(); }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        api.reset();
        server.reset();
    }

    void requests_data()
    {
        zorvane::testing::addRequestColumns();
        // Fee types, groups and class assignments.
        requestRow("fee types", CALL(api.feeSetup().feeTypes()), "GET", "fees/types");
        // Carries a null, an empty text and a false, to show that such values are sent and not
        // dropped. Add and edit use the same text for argument and expected body.
        const char* feeType = R"({"sortOrder": null, "typeName": "Tuition", "notes": "", "allowDiscount": true,
            "isOptional": false})";
        requestRow("add fee type", CALL(api.feeSetup().addFeeType(j(feeType))), "POST", "fees/types", feeType);
        requestRow("edit fee type", CALL(api.feeSetup().editFeeType(3, j(feeType))), "PUT", "fees/types/3", feeType);
        requestRow("delete fee type", CALL(api.feeSetup().deleteFeeType(3)), "DELETE", "fees/types/3");
        requestRow("fee groups", CALL(api.feeSetup().feeGroups()), "GET", "fees/groups");
        // The blanks around the name are kept; compare the registration numbers further down, some
        // of which are trimmed.
        requestRow("add fee group: name as typed", CALL(api.feeSetup().addFeeGroup(" Senior ")), "POST", "fees/groups",
                   R"({"feeGroupName": " Senior "})");
        requestRow("edit fee group", CALL(api.feeSetup().editFeeGroup(4, "Junior")), "PUT", "fees/groups/4",
                   R"({"feeGroupName": "Junior"})");
        requestRow("delete fee group", CALL(api.feeSetup().deleteFeeGroup(4)), "DELETE", "fees/groups/4");
        requestRow("class fee groups", CALL(api.feeSetup().classFeeGroups(2)), "GET", "fees/class-groups?campusId=2");
        // The three ids differ, so a mix-up of campus, class and group would show in the body.
        requestRow("set class fee group", CALL(api.feeSetup().setClassFeeGroup(2, 5, 4)), "POST", "fees/class-groups",
                   R"({"campusId": 2, "classId": 5, "feeGroupId": 4})");
        requestRow("delete class fee group", CALL(api.feeSetup().deleteClassFeeGroup(9)), "DELETE", "fees/class-groups/9");

        // Structures, transport and payment methods.
        requestRow("class structure", CALL(api.feeSetup().classStructure(2, 5)), "GET",
                   "fees/structure/class?campusId=2&classId=5");
        // One amount is zero, and its line must still be sent.
        const char* structure = R"({"campusId": 2, "classId": 5, "feeGroupName": "Senior",
            "lines": [{"feeTypeId": 1, "amount": 12500.0}, {"feeTypeId": 2, "amount": 0.0}]})";
        requestRow("save class structure: amounts stay reals", CALL(api.feeSetup().saveClassStructure(j(structure))),
                   "POST", "fees/structure/class", structure);
        requestRow("group structure", CALL(api.feeSetup().groupStructure(2, 4)), "GET",
                   "fees/structure/group?campusId=2&feeGroupId=4");
        // The amount is null here and must reach the server as null, not as zero.
        const char* revision = R"({"campusId": 2, "feeGroupId": 4, "feeTypeId": 1, "amount": null,
            "effectiveFrom": "2024-05-01", "isActive": true, "isDeleted": false})";
        requestRow("revise structure", CALL(api.feeSetup().reviseStructure(j(revision))), "PUT", "fees/structure/group",
                   revision);
        requestRow("transport stops", CALL(api.feeSetup().transportStops()), "GET", "fees/transport/stops");
        // The fare arrives as typed text and leaves as a number: " 1500 " is trimmed and sent as
        // 1500.0.
        requestRow("transport fare between blanks", CALL(api.feeSetup().updateTransport(2, "Gulberg", " 1500 ")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": 1500.0})");
        requestRow("transport fare with a fraction", CALL(api.feeSetup().updateTransport(2, "Gulberg", "1250.5")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": 1250.5})");
        // Text that isn't a number gives a null fare; the call still goes out, and so does the
        // empty pick point.
        requestRow("transport fare unreadable", CALL(api.feeSetup().updateTransport(2, "", "abc")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "", "fare": null})");
        requestRow("transport fare empty", CALL(api.feeSetup().updateTransport(2, "Gulberg", "  ")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": null})");
        // A thousands separator isn't understood, so "1,500" becomes null and not 1 or 1500.
        requestRow("transport fare with a separator", CALL(api.feeSetup().updateTransport(2, "Gulberg", "1,500")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": null})");
        // Number parsers often accept "NaN", but JSON has no way to write it, so it must be turned
        // into null beforehand.
        requestRow("transport fare NaN", CALL(api.feeSetup().updateTransport(2, "Gulberg", "NaN")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": null})");
        // 1e400 is beyond the range of a double, which ends near 1.8e308, and is treated like
        // unreadable text.
        requestRow("transport fare too large", CALL(api.feeSetup().updateTransport(2, "Gulberg", "1e400")), "PUT",
                   "fees/transport", R"({"campusId": 2, "pickPoint": "Gulberg", "fare": null})");
        requestRow("payment methods", CALL(api.feeSetup().paymentMethods()), "GET", "fees/payment-methods");
        const char* method = R"({"paymentMethodName": "Cash", "campusId": 0, "allowPartialPayment": true})";
        requestRow("add payment method", CALL(api.feeSetup().addPaymentMethod(j(method))), "POST", "fees/payment-methods",
                   method);
        requestRow("edit payment method", CALL(api.feeSetup().editPaymentMethod(6, j(method))), "PUT",
                   "fees/payment-methods/6", method);
        requestRow("delete payment method", CALL(api.feeSetup().deletePaymentMethod(6)), "DELETE",
                   "fees/payment-methods/6");

        // Fee slips.
        requestRow("fee run status", CALL(api.feeSetup().feeRunActive()), "GET", "fees/slips/generate/status");
        requestRow("optional fees", CALL(api.feeSetup().optionalFees()), "GET", "fees/optional");
        const char* run = R"({"month": "2024-05", "campusId": 0, "classId": 0, "dueDate": "2024-05-10",
            "lastFineDate": "2024-05-20", "overWrite": true, "addTransport": false, "addSmsCharges": false,
            "sendMessage": false, "fee": [{"id": 7, "select": true, "amount": 500.0}]})";
        requestRow("generate fee slips", CALL(api.feeSetup().generateFeeSlips(j(run))), "POST", "fees/slips/generate",
                   run);
        // The class id -1 is sent as given, while page 1 and the size of 200 are added by the
        // operation.
        requestRow("monthly slips of all classes", CALL(api.feeSetup().monthlySlips(1, -1, "2024-05")), "GET",
                   "fees/slips/monthly?campusId=1&classId=-1&month=2024-05&page=1&pageSize=200");
        requestRow("delete slip", CALL(api.feeSetup().deleteSlip(31)), "DELETE", "fees/slips/31");
        requestRow("slip detail", CALL(api.feeSetup().slipDetail(31)), "GET", "fees/slips/31");
        // The discount is a whole number and the amount a real; both are passed on as given.
        const char* line = R"({"amount": 2500.0, "discount": 10, "discountInAmount": false})";
        requestRow("edit slip line", CALL(api.feeSetup().editSlipLine(77, j(line))), "PUT", "fees/lines/77", line);
        requestRow("delete slip line", CALL(api.feeSetup().deleteSlipLine(77)), "DELETE", "fees/lines/77");
        // The method comes before the amount in the call. fromAmount's result has to be
        // dereferenced to get the Money itself, which goes out as a plain number.
        requestRow("edit receipt with a method", CALL(api.feeSetup().editSlipReceipt(15, 2, *Money::fromAmount(1500))), "PUT",
                   "fees/receipts/15", R"({"amount": 1500.0, "paymentMethodId": 2})");
        // Without a method the key is still sent, with null as its value.
        requestRow("edit receipt without a method", CALL(api.feeSetup().editSlipReceipt(15, std::nullopt, *Money::fromAmount(99.5))), "PUT",
                   "fees/receipts/15", R"({"amount": 99.5, "paymentMethodId": null})");
        requestRow("delete receipt", CALL(api.feeSetup().deleteSlipReceipt(15)), "DELETE", "fees/receipts/15");
        // Unlike the monthly slips, this request names a page size but no page.
        requestRow("extra fee list", CALL(api.feeSetup().extraFeeList(1, 5, "2024-05")), "GET",
                   "fees/extra?campusId=1&classId=5&month=2024-05&pageSize=200");
        // The fee type and the rows are two arguments that the operation joins into one object. A
        // row with amount 0.0 is kept.
        requestRow("apply extra fee",
                   CALL(api.feeSetup().applyExtraFee(8, rows(R"([{"slipId": 31, "amount": 500.0},
                                                                 {"slipId": 32, "amount": 0.0}])"))),
                   "POST", "fees/extra",
                   R"({"feeTypeId": 8, "rows": [{"slipId": 31, "amount": 500.0}, {"slipId": 32, "amount": 0.0}]})");
        // This operation doesn't trim: each blank around the number travels as a plus sign. The
        // student card and the receivables do trim theirs.
        requestRow("student slips: number unchanged", CALL(api.feeSetup().studentSlips(" R-1 ")), "GET",
                   "fees/slips/student?regNo=+R-1+");
        requestRow("advance months", CALL(api.feeSetup().advanceMonths("R-1", 2024)), "GET",
                   "fees/advance/months?regNo=R-1&year=2024");
        // Here months is a number of months, so 3 means three of them; in the advance fee below,
        // months is a list of month numbers.
        requestRow("advance amount: the count of months", CALL(api.feeSetup().advanceAmount("R-1", 3)), "GET",
                   "fees/advance/amount?regNo=R-1&months=3");
        const char* advance = R"({"regNo": "R-1", "year": 2024, "months": [3, 4, 5], "dueDate": "2024-03-10",
            "overWrite": false, "addTransport": true, "addSmsCharges": false, "fee": []})";
        requestRow("advance fee", CALL(api.feeSetup().advanceFee(j(advance))), "POST", "fees/advance", advance);

        // Receiving fees.
        requestRow("student card: number trimmed", CALL(api.feeSetup().studentCard(" 1234 ")), "GET",
                   "fees/student-card?regNo=1234");
        // Trimming covers tabs as well as blanks.
        requestRow("receivables: number trimmed", CALL(api.feeSetup().receivables("\t1234 ")), "GET",
                   "fees/receivables?regNo=1234");
        const char* list = R"({"receivedOn": "2024-05-12", "sendMessage": true,
            "items": [{"registrationNo": "1234", "received": 1500.0}]})";
        requestRow("receive by list", CALL(api.feeSetup().receiveList(j(list))), "POST", "fees/receive/list", list);
        const char* student = R"({"registrationNo": "1234", "receivedOn": "2024-05-12", "sendMessage": false,
            "lines": [{"slipId": 31, "received": 1000.0, "lateFee": 50.0}]})";
        requestRow("receive by student", CALL(api.feeSetup().receiveStudent(j(student))), "POST",
                   "fees/receive/student", student);
    }
    void requests() { zorvane::testing::checkRequestRow(); }

    // Only the JSON value true means running. The text "true", the number 1 and a missing key all
    // count as false, without an error.
    void feeRunActive_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("running");
        QTest::newRow("true") << QByteArray(R"({"running": true})") << true;
        QTest::newRow("false") << QByteArray(R"({"running": false})") << false;
        QTest::newRow("text true") << QByteArray(R"({"running": "true"})") << false;
        QTest::newRow("one") << QByteArray(R"({"running": 1})") << false;
        QTest::newRow("missing") << QByteArray("{}") << false;
    }
    void feeRunActive()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, running);
        server->onAnyOther(FakeReply::json(200, reply));
        const auto result = runTask(fees().feeRunActive());
        QVERIFY(result.ok());
        QCOMPARE(*result.value, running);
    }

    // An amount may come as a number or as numeric text. Text that can't be read and a missing key
    // both give zero, and the call still succeeds.
    void advanceAmount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("amount");
        QTest::newRow("number") << QByteArray(R"({"amount": 4500})") << 4500.0;
        QTest::newRow("real") << QByteArray(R"({"amount": 4500.5})") << 4500.5;
        QTest::newRow("text") << QByteArray(R"({"amount": "4500.5"})") << 4500.5;
        QTest::newRow("unreadable") << QByteArray(R"({"amount": "n/a"})") << 0.0;
        QTest::newRow("missing") << QByteArray("{}") << 0.0;
    }
    void advanceAmount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(double, amount);
        server->onAnyOther(FakeReply::json(200, reply));
        const auto result = runTask(fees().advanceAmount("R-1", 2));
        QVERIFY(result.ok());
        // QCOMPARE allows doubles a tiny relative difference, so the check doesn't depend on the
        // last bits of the conversion.
        QCOMPARE(result.value->amount(), amount);
    }

    // Unlike a strict text field, a number is accepted and turned into text: 12 gives "12". Null,
    // a missing key and an empty reply all give an empty message.
    void messages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray(R"({"message": "Saved."})") << "Saved.";
        QTest::newRow("number") << QByteArray(R"({"message": 12})") << "12";
        QTest::newRow("null") << QByteArray(R"({"message": null})") << "";
        QTest::newRow("missing") << QByteArray("{}") << "";
        QTest::newRow("empty reply") << QByteArray() << "";
    }
    void messages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // An empty byte array in the table means a reply with no body at all, which differs from
        // the empty object of the row before it.
        server->onAnyOther(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        const auto structure = runTask(fees().saveClassStructure(Json::object()));
        const auto run = runTask(fees().generateFeeSlips(Json::object()));
        const auto extra = runTask(fees().applyExtraFee(8, {}));
        // Success is checked before the values are read, so a failed call is reported here and its
        // missing value isn't used.
        QVERIFY(structure.ok() && run.ok() && extra.ok());
        QCOMPARE(*structure.value, message);
        QCOMPARE(*run.value, message);
        QCOMPARE(*extra.value, message);
    }

    void transportStops()
    {
        // Entries that aren't text are converted, and null becomes an empty string. It keeps its
        // place, so four entries give four stops.
        server->onAdmin("GET", "fees/transport/stops", FakeReply::json(200, QByteArray(R"({"items": ["Gulberg", 12, null, 2.5]})")));
        const auto stops = runTask(fees().transportStops());
        QVERIFY(stops.ok());
        QCOMPARE(*stops.value, (QStringList{"Gulberg", "12", "", "2.5"}));

        // A reply without items counts as an empty list.
        server->onAdmin("GET", "fees/transport/stops", FakeReply::json(200, QByteArray(R"({"total": 0})")));
        QCOMPARE(runTask(fees().transportStops()).value->size(), 0);

        // Items that are present but not a list are an error, in contrast to the missing key
        // above.
        server->onAdmin("GET", "fees/transport/stops", FakeReply::json(200, QByteArray(R"({"items": "Gulberg"})")));
        QVERIFY(runTask(fees().transportStops()).failedWith<TypeError>());
    }

    void objectsAndRows()
    {
        // Registered by path alone, although studentCard adds the number as a query.
        server->onAdmin("GET", "fees/student-card",
                        FakeReply::json(200, QByteArray(R"({"name": "Ali", "months": [{"id": 3, "text": "March"}]})")));
        server->onAdmin("GET", "fees/types", FakeReply::json(200, QByteArray(R"({"items": [{"id": 1, "typeName": "Tuition"}]})")));
        // A proper list whose only entry isn't an object; reading it as rows must fail, not skip
        // the entry.
        server->onAdmin("GET", "fees/groups", FakeReply::json(200, QByteArray(R"({"items": [1]})")));
        // An array where the slip detail expects an object.
        server->onAdmin("GET", "fees/slips/9", FakeReply::json(200, QByteArray("[]")));
        server->onAdmin("POST", "fees/receive/list", FakeReply::empty(200));

        const auto card = runTask(fees().studentCard("1234"));
        QVERIFY(card.ok());
        QCOMPARE(*card.value, j(R"({"name": "Ali", "months": [{"id": 3, "text": "March"}]})"));

        const auto types = runTask(fees().feeTypes());
        QVERIFY(types.ok());
        QCOMPARE(types.value->size(), size_t(1));
        // The default makes a missing key show up as a failed comparison and not as an exception.
        QCOMPARE(types.value->at(0).value("typeName", ""), "Tuition");

        // The list itself is fine here, so the TypeError comes from the entry 1.
        QVERIFY(runTask(fees().feeGroups()).failedWith<TypeError>());
        QCOMPARE(runTask(fees().slipDetail(9)).apiMessage(), QString("The school server sent an unexpected answer."));

        // An empty reply to a POST is an empty object.
        const auto received = runTask(fees().receiveList(Json::object()));
        QVERIFY(received.ok());
        QCOMPARE(*received.value, Json::object());
    }

    // The reply holds only field errors and no message of its own, so the text of the field error
    // becomes the message. Its key, "lines[1].amount", must come through unchanged, with index and
    // dot, for a caller to find the line it belongs to.
    void refusalsKeepFieldErrors()
    {
        server->onAdmin("POST", "fees/structure/class",
                        FakeReply::json(422, QByteArray(R"({"errors": {"lines[1].amount": "Amount is too large."}})")));
        const auto result = runTask(fees().saveClassStructure(Json::object()));
        QCOMPARE(result.apiMessage(), QString("Amount is too large."));
        QCOMPARE(result.fieldErrors(), (FieldErrors{{"lines[1].amount", "Amount is too large."}}));
    }
};

// Needs no display, and the moc include below belongs to the Q_OBJECT class defined in this source
// file.
QTEST_GUILESS_MAIN(FeeApiTest)
#include "tst_fee_api.moc"
