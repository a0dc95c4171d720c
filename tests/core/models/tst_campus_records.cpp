// The typed records of the campus services pages, read from a row and written back over it:
// unknown keys, nulls and the types the server gave stay as loaded; a changed field goes in
// the type its key was loaded with.
#include "core/models/campus_records.h"

#include <QtTest>

using namespace zorvane;

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

// An admission as a school may send it: a number, a number as text, an id as text, a day with
// its time, a null, and keys no page knows (in the middle of the row as at its end).
const char* const kAdmission = R"({"id": 7, "hostelId": "2", "roomId": 3, "warden": {"name": "Asif", "phones": [1, 2]},
    "roomNo": 12, "regNo": "GVS-1932", "studentName": null, "admissionDate": "2025-03-05T00:00:00",
    "fee": "1500", "expelled": false, "note": ""})";

}  // namespace

class CampusRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheRow()
    {
        const auto admission = readRecord<HostelAdmissionRecord>(j(kAdmission));
        QCOMPARE(admission.id, std::optional<qint64>(7));
        QCOMPARE(admission.hostelId, std::optional<qint64>(2));
        QCOMPARE(admission.roomNo, "12");
        QCOMPARE(admission.studentName, "");
        QCOMPARE(admission.admissionDate, std::optional<QDate>(QDate(2025, 3, 5)));
        QCOMPARE(admission.fee, "1500");
        QVERIFY(!admission.expelled);
        const auto empty = readRecord<HostelAdmissionRecord>(j(R"({"hostelId": "x", "admissionDate": "soon"})"));
        QVERIFY(!empty.hostelId);
        QVERIFY(!empty.roomId);
        QVERIFY(!empty.admissionDate);
    }

    // One field set (none when `key` is empty) as a form gives it, then the record written back:
    // the row as loaded but for `changed`, which holds the keys written otherwise.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::addColumn<Json>("changed");
        QTest::newRow("nothing edited") << QString() << Json() << j("{}");
        QTest::newRow("the same text again") << "regNo" << Json("GVS-1932") << j("{}");
        QTest::newRow("null read as empty, left empty") << "studentName" << Json("") << j("{}");
        QTest::newRow("a number as text, the same number") << "roomNo" << Json("12") << j("{}");
        QTest::newRow("a text edited") << "regNo" << Json("GVS-2001") << j(R"({"regNo": "GVS-2001"})");
        QTest::newRow("null given a text") << "studentName" << Json("Daniyal") << j(R"({"studentName": "Daniyal"})");
        QTest::newRow("a number stays a number") << "roomNo" << Json(14) << j(R"({"roomNo": 14})");
        QTest::newRow("a number typed as text stays a number") << "roomNo" << Json("14") << j(R"({"roomNo": 14})");
        QTest::newRow("a number given words goes as text") << "roomNo" << Json("Annexe") << j(R"({"roomNo": "Annexe"})");
        QTest::newRow("a number given a leading 0 goes as typed") << "roomNo" << Json("012") << j(R"({"roomNo": "012"})");
        QTest::newRow("a number given hex goes as typed") << "roomNo" << Json("0x1F") << j(R"({"roomNo": "0x1F"})");
        QTest::newRow("a number given a signed leading 0 goes as typed")
            << "roomNo" << Json("-05") << j(R"({"roomNo": "-05"})");
        QTest::newRow("a number given 0 stays a number") << "roomNo" << Json("0") << j(R"({"roomNo": 0})");
        QTest::newRow("a number given a fraction under one stays a number")
            << "roomNo" << Json("0.5") << j(R"({"roomNo": 0.5})");
        QTest::newRow("a text number stays a text") << "fee" << Json(1750) << j(R"({"fee": "1750"})");
        QTest::newRow("an id as text stays a text") << "hostelId" << Json(5) << j(R"({"hostelId": "5"})");
        QTest::newRow("an id as text, the same id") << "hostelId" << Json(2) << j("{}");
        QTest::newRow("an id stays a number") << "roomId" << Json("4") << j(R"({"roomId": 4})");
        QTest::newRow("an id cleared") << "roomId" << Json(nullptr) << j(R"({"roomId": null})");
        QTest::newRow("the same day keeps its time") << "admissionDate" << Json("2025-03-05") << j("{}");
        QTest::newRow("another day") << "admissionDate" << Json("2025-03-06") << j(R"({"admissionDate": "2025-03-06"})");
        QTest::newRow("a day cleared") << "admissionDate" << Json(nullptr) << j(R"({"admissionDate": null})");
        QTest::newRow("a flag set") << "expelled" << Json(true) << j(R"({"expelled": true})");
        QTest::newRow("a key the record does not know") << "warden" << Json("Bilal") << j("{}");
    }
    void roundTrip()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(Json, changed);
        const Json row = j(kAdmission);
        auto admission = readRecord<HostelAdmissionRecord>(row);
        if (!key.isEmpty())
            QCOMPARE(takeValue(admission, key.toStdString(), value), key != "warden");
        Json expected = row;
        for (const auto& [k, v] : changed.items())
            expected[k] = v;
        // The same keys in the same order: the dump compares order and types alike.
        QCOMPARE(QString::fromStdString(writeRecord(admission).dump()), QString::fromStdString(expected.dump()));
    }

    // A key the row lacks is written only once it holds something, after the row's own keys.
    void absentKeys()
    {
        auto room = readRecord<HostelRoomRecord>(j(R"({"id": 1, "floor": "Ground"})"));
        QCOMPARE(writeRecord(room), j(R"({"id": 1, "floor": "Ground"})"));
        room.capacity = "4";
        room.hostelId = 2;
        QCOMPARE(QString::fromStdString(writeRecord(room).dump()),
                 QString(R"({"id":1,"floor":"Ground","hostelId":2,"capacity":"4"})"));
        // Not an object: read as an empty record, written as an object.
        QCOMPARE(writeRecord(readRecord<HostelRoomRecord>(j("[1]"))), j("{}"));
    }

    // Read without the row kept (a list of choices); written back held to some keys, in their
    // order, each as the whole record would write it, null where the row has none.
    void valuesAndMembers()
    {
        using R = HostelAdmissionRecord;
        const auto values = readValues<R>(j(kAdmission));
        QCOMPARE(values.regNo, "GVS-1932");
        QCOMPARE(values.hostelId, std::optional<qint64>(2));
        QCOMPARE(values.loaded, j("{}"));
        auto admission = readRecord<R>(j(kAdmission));
        admission.roomNo = "14";
        QCOMPARE(QString::fromStdString(writeMembers(admission, {&R::roomNo, &R::fee, &R::hostelId, &R::studentName,
                                                                &R::admissionDate}).dump()),
                 QString(R"({"roomNo":14,"fee":"1500","hostelId":"2","studentName":null,)"
                         R"("admissionDate":"2025-03-05T00:00:00"})"));
        QCOMPARE(writeMembers(readRecord<R>(j("{}")), {&R::regNo, &R::expelled}), j(R"({"regNo": null, "expelled": null})"));
    }

    void keysAndFormValues()
    {
        using R = HostelRecord;
        QCOMPARE(keyOf(&R::hostelName), "hostelName");
        QCOMPARE(keyOf(&R::campusId), "campusId");
        const auto hostel = readRecord<R>(j(R"({"hostelName": "Iqbal House", "totalStudents": 60, "location": null})"));
        QCOMPARE(formValues(hostel, {&R::campusId, &R::hostelName, &R::totalStudents, &R::location}),
                 j(R"({"campusId": 0, "hostelName": "Iqbal House", "totalStudents": "60", "location": ""})"));
        const auto visit = readRecord<HostelVisitorRecord>(j(R"({"date": "2025-03-05T10:30:00+05:00"})"));
        QCOMPARE(formValues(visit, {&HostelVisitorRecord::date}), j(R"({"date": "2025-03-05"})"));
        QCOMPARE(formValues(HostelVisitorRecord{}, {&HostelVisitorRecord::date}), j(R"({"date": null})"));
    }
};

QTEST_GUILESS_MAIN(CampusRecordsTest)
#include "tst_campus_records.moc"
