// Fees: fee types, groups and payment methods (kept per server, so that changes show), fee
// structures, transport, the monthly slips of the last months, extra and advance fees and
// the receiving of fees.
#include "roster.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QSet>

#include <algorithm>

#include <memory>

namespace zorvane::demo {

namespace {

// What the office can change about fees apart from the slips. installFees makes one and its
// handlers share it, so a change sent to one route shows in the answers of the others.
struct FeesState {
    QList<Json> types;
    QList<Json> groups;
    QList<Json> classGroups;
    QList<Json> paymentMethods;
    // One counter for new records in all the lists. It starts above the ids given to the first fee
    // types, groups and payment methods.
    int nextId = 100;
    // Saved class structures by (campus, class): "feeGroupName" and "lines" as answered.
    QHash<QPair<int, int>, Json> classStructures;
    // Revised group lines by (campus, group), then fee type.
    QHash<QPair<int, int>, QMap<int, Json>> groupRevisions;
};

// An unknown id gives an empty name. The route for extra fees relies on this to refuse a fee type
// that is not listed.
QString typeNameOf(const FeesState& state, int feeTypeId)
{
    for (const Json& type : state.types)
        if (type.value("id", 0) == feeTypeId)
            return QString::fromStdString(type.value("typeName", ""));
    return QString();
}

// Like typeNameOf, empty for an unknown group; the answers then carry an empty group name.
QString groupNameOf(const FeesState& state, int feeGroupId)
{
    for (const Json& group : state.groups)
        if (group.value("id", 0) == feeGroupId)
            return QString::fromStdString(group.value("feeGroupName", ""));
    return QString();
}

// 0 when the section is unknown. Being below 4, that leads to the junior amounts.
int classIdOf(const DemoStudent& s)
{
    const DemoClassSection* cs = classSection(s.classSectionId);
    return cs ? cs->classId : 0;
}

// Classes from 4 up are the senior ones. The same limit is written out in slipLines, in
// structureLines and in installFees where it links classes to groups, so it has to be moved in all
// of them together.
double tuitionOf(int classId) { return classId >= 4 ? 6500.0 : 4500.0; }

// A student's slip of one month: its id carries the student and the month (0 this month,
// -1 the month before).
int slipId(const DemoStudent& s, int monthOffset) { return s.id * 100 + 50 + monthOffset; }
// Turns slipId round: student 7 last month is 7 * 100 + 50 - 1 = 749, and 749 / 100 is 7 again.
// Null when no student has that id, so callers must check.
const DemoStudent* studentOfSlip(int id)
{
    for (const DemoStudent& s : studentList())
        if (s.id == id / 100)
            return &s;
    return nullptr;
}
// The other half of the id: 749 % 100 - 50 is -1. This works for offsets from -50 to 49; beyond
// them the number runs into the next student's hundred.
int monthOfSlip(int id) { return id % 100 - 50; }

// Worked out afresh from the class and the student's id, the same for every month. Student 6 in
// class 4 has 6500 + 800 + 3000, student 7 in class 2 just 4500. slipDetail numbers the lines in
// this order, so changing the order changes which line an id means.
QList<QPair<QString, double>> slipLines(const DemoStudent& s)
{
    const int classId = classIdOf(s);
    QList<QPair<QString, double>> lines{{"Tuition Fee", tuitionOf(classId)}};
    if (classId >= 4)
        lines.append({"Computer Lab", 800.0});
    if (s.id % 2 == 0)
        lines.append({"Transport Fee", 3000.0});
    return lines;
}

// The sum of the standing lines. Changes kept in SlipEdits are not part of it; slipDetail lays
// those over the lines it shows.
double slipAmount(const DemoStudent& s)
{
    double total = 0;
    for (const auto& line : slipLines(s))
        total += line.second;
    return total;
}

// The demo's students pay every month but the current one.
bool isPaid(int monthOffset) { return monthOffset < 0; }

// Uses the C locale, so the month names are English on any machine.
QString monthLabel(int monthOffset)
{
    const QDate month = QDate::fromString(monthStart(monthOffset), Qt::ISODate);
    return QLocale::c().toString(month, QStringLiteral("MMMM yyyy"));
}

Json slipRow(const DemoStudent& s, int monthOffset)
{
    return {{"id", slipId(s, monthOffset)},
            {"registrationNo", s.registrationNo},
            {"studentName", s.name},
            {"forMonth", monthStart(monthOffset).toStdString()},
            {"amount", slipAmount(s)}};
}

// The month offset of a "yyyy-MM" text from this month; none when it is not a month.
std::optional<int> offsetOfMonth(const QString& month)
{
    // Adding the day makes it a full date, so the date parser checks the month as well: "2025-13"
    // and an empty text give none.
    const QDate date = QDate::fromString(month + "-01", Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    const QDate now = QDate::currentDate();
    // In November 2024 the text "2025-02" gives 12 + 2 - 11 = 3.
    return (date.year() - now.year()) * 12 + date.month() - now.month();
}

// A campus or class of 0 or less means any, which is what a missing value in a request becomes.
// Expelled students never match, nor does one whose section is unknown, so after a true answer the
// student's section can be used without a check.
bool inClass(const DemoStudent& s, int campusId, int classId)
{
    const DemoClassSection* cs = classSection(s.classSectionId);
    return cs && !s.expelled && (campusId <= 0 || cs->campusId == campusId) && (classId <= 0 || cs->classId == classId);
}

// What staff changed on the slips, per server: edited and deleted lines and payments,
// deleted slips and the slips booked ahead (by student, the month offsets).
struct SlipEdits {
    // Changes by line id, merged over the line when slipDetail builds it. Slips are not stored but
    // worked out at each request, so edits must be kept apart and found again by ids that come out
    // the same each time.
    QHash<int, Json> lines;
    QSet<int> deletedLines;
    // Changes by receipt id, merged over the receipt in the same way.
    QHash<int, Json> receipts;
    QSet<int> deletedReceipts;
    // By slip id. The mark hides a slip for any month until generating or booking that month takes
    // it away.
    QSet<int> deletedSlips;
    // Needed for coming months only; this month and the three before it exist without an entry.
    QHash<int, QSet<int>> ahead;
    // The lines an extra fee (a discount or fine) added to each slip, in the order applied.
    QHash<int, QList<Json>> extraLines;
    // Far above the ids slipDetail counts out, which are the slip id times ten and a little more:
    // student 7 has lines near 7500. The two ranges stay apart while student ids are below
    // 1500000, and the start leaves room within an int.
    int nextLineId = 1500000000;

    // A slip that exists: one of the last months or one booked ahead, and not deleted.
    bool exists(const DemoStudent& s, int monthOffset) const
    {
        // The deletion mark comes first, so it hides a slip booked ahead as well as one of the
        // last months.
        if (deletedSlips.contains(slipId(s, monthOffset)))
            return false;
        // Offsets -3 to 0 stand by themselves; -4 is already too old. A coming month must have
        // been booked for this student.
        return monthOffset <= 0 ? monthOffset > -4 : ahead.value(s.id).contains(monthOffset);
    }
    // The student's slips, newest last.
    QList<int> offsetsOf(const DemoStudent& s) const
    {
        QList<int> offsets;
        for (int offset = -3; offset <= 0; ++offset)
            if (exists(s, offset))
                offsets.append(offset);
        // A QSet has no order, so the booked months are sorted. They all lie after this month, so
        // appending them keeps the whole list in order.
        QList<int> later = ahead.value(s.id).values();
        std::sort(later.begin(), later.end());
        for (int offset : later)
            if (exists(s, offset))
                offsets.append(offset);
        return offsets;
    }
};

// The first student paid last month's slip in two parts, one by a method no longer listed.
bool paidInTwoParts(const DemoStudent& s, int monthOffset)
{
    // Tests for an empty list before first(), which must not be called on one.
    return monthOffset == -1 && !studentList().isEmpty() && studentList().first().id == s.id;
}

// Builds the slip from the student and the month, then lays the edits over it: deleted lines and
// receipts are left out, changed ones get the changed values. The caller checks with exists() that
// there is such a slip.
Json slipDetail(const DemoStudent& s, int monthOffset, const SlipEdits& edits)
{
    Json lines = Json::array();
    int lineId = slipId(s, monthOffset) * 10;
    for (const auto& [name, amount] : slipLines(s)) {
        Json line{{"id", ++lineId}, {"feeType", name.toStdString()}, {"amount", amount}, {"discount", 0},
                  {"discountInAmount", false}};
        // Tested after the id was counted up, so the lines behind a deleted one keep their ids.
        // Without 7491 the next line is still 7492, and edits stored for it still fit.
        if (edits.deletedLines.contains(lineId))
            continue;
        // Merges the stored keys into the line; the fee type and the discount, which a change does
        // not carry, stay.
        if (edits.lines.contains(lineId))
            line.update(edits.lines.value(lineId));
        lines.push_back(line);
    }
    // Lines from extra fees come after the standing ones. They carry ids of their own, so the same
    // sets of deleted and changed lines serve for both kinds.
    for (Json line : edits.extraLines.value(slipId(s, monthOffset))) {
        const int id = line.value("id", 0);
        if (edits.deletedLines.contains(id))
            continue;
        if (edits.lines.contains(id))
            line.update(edits.lines.value(id));
        lines.push_back(line);
    }
    Json receipts = Json::array();
    if (isPaid(monthOffset)) {
        // The seventh of the month.
        const QDate paidOn = QDate::fromString(monthStart(monthOffset), Qt::ISODate).addDays(6);
        QList<Json> paid;
        if (paidInTwoParts(s, monthOffset)) {
            // The cheque takes a fixed part and cash the rest, so both add up to the slip: 4500
            // would show as 3500 and 1000. The cheque names payment method 9, which is not in the
            // list installFees sets up, and so shows a receipt whose method is no longer offered.
            const double cheque = 1000;
            paid.append(Json{{"id", slipId(s, monthOffset)},
                         {"date", paidOn.toString(Qt::ISODate).toStdString()},
                         {"method", "Cash"},
                         {"amount", slipAmount(s) - cheque},
                         {"paymentMethodId", 1}});
            paid.append(Json{{"id", slipId(s, monthOffset) * 10 + 2},
                         {"date", paidOn.addDays(3).toString(Qt::ISODate).toStdString()},
                         {"method", "Cheque"},
                         {"amount", cheque},
                         {"paymentMethodId", 9}});
        } else {
            paid.append(Json{{"id", slipId(s, monthOffset)},
                         {"date", paidOn.toString(Qt::ISODate).toStdString()},
                         {"method", "Cash"},
                         {"amount", slipAmount(s)},
                         {"paymentMethodId", 1}});
        }
        // Edited like the lines. A stored change without a "method" leaves the name the receipt
        // was built with.
        for (Json receipt : paid) {
            const int id = receipt["id"].get<int>();
            if (edits.deletedReceipts.contains(id))
                continue;
            if (edits.receipts.contains(id))
                receipt.update(edits.receipts.value(id));
            receipts.push_back(receipt);
        }
    }
    return {{"registrationNo", s.registrationNo}, {"forMonth", monthStart(monthOffset).toStdString()},
            {"lines", lines}, {"receipts", receipts}};
}

FakeReply unknownStudent()
{
    return DemoSchool::error(404, QStringLiteral("No student has that registration number."));
}

// The standard amounts by fee type: class 5 gets 6500, 1200 and 800, class 2 gets 4500, 1200 and
// 0. The lab line stays in the list at 0 for the junior classes. With group set, the lines also
// carry the fields a revision can change.
Json structureLines(int classId, bool group)
{
    Json lines = Json::array();
    const QList<QPair<int, double>> amounts{{1, tuitionOf(classId)}, {3, 1200.0}, {5, classId >= 4 ? 800.0 : 0.0}};
    static const QHash<int, const char*> names{{1, "Tuition Fee"}, {3, "Exam Fee"}, {5, "Computer Lab"}};
    for (const auto& [typeId, amount] : amounts) {
        Json line{{"feeTypeId", typeId}, {"typeName", names.value(typeId)}, {"amount", amount}};
        if (group) {
            line["effectiveFrom"] = "2024-04-01";
            line["isActive"] = true;
            line["isDeleted"] = false;
        }
        lines.push_back(line);
    }
    return lines;
}

// A route that lists, adds to, changes and removes one of the state's lists.
void installList(DemoSchool& school, std::shared_ptr<FeesState> state, QList<Json> FeesState::*list,
                 const QByteArray& endpoint, const char* nameKey)
{
    // The list is named by a pointer to a member of FeesState, so the same handlers serve the
    // types, the groups and the payment methods. The shared pointer held by each handler keeps the
    // state alive after installFees has returned.
    route(school, "GET", endpoint, [state, list](const RecordedRequest&) {
        Json items = Json::array();
        for (const Json& row : (*state).*list)
            items.push_back(row);
        return FakeReply::json(200, Json{{"items", items}});
    });
    // A record is refused without its name, added or changed alike.
    const auto nameless = [nameKey](const Json& row) {
        // Anything that is not an object, a name that is not text and a name of blanks all count
        // as missing. Testing the type first matters, as get<std::string>() throws on other
        // values.
        const Json name = row.is_object() ? row.value(nameKey, Json()) : Json();
        return !name.is_string() || QString::fromStdString(name.get<std::string>()).trimmed().isEmpty();
    };
    // Names the field under "errors", so the message belongs to the key this list uses for its
    // name.
    const auto refusal = [nameKey] {
        return FakeReply::json(422, Json{{"errors", {{nameKey, Json::array({"This field is required."})}}}});
    };
    route(school, "POST", endpoint, [state, list, nameless, refusal](const RecordedRequest& request) {
        Json row = bodyOf(request);
        if (nameless(row))
            return refusal();
        // The new id is set first and the sent fields are laid over it.
        Json added{{"id", state->nextId++}};
        added.update(row);
        ((*state).*list).append(added);
        return emptyReply();
    });
    // Fields that are not sent stay as they were, but the name must be among those sent. An id
    // that is not in the list changes nothing and gets the same reply.
    onAdminPrefix(school, "PUT", endpoint + '/', [state, list, nameless, refusal](const RecordedRequest& request) {
        const Json change = bodyOf(request);
        if (nameless(change))
            return refusal();
        const int id = endpointParts(request).last().toInt();
        for (Json& row : (*state).*list)
            if (row.value("id", 0) == id)
                row.update(change);
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", endpoint + '/', [state, list](const RecordedRequest& request) {
        // The id is the last part of the path. Text that is no number becomes 0, which none of the
        // first records has.
        const int id = endpointParts(request).last().toInt();
        ((*state).*list).removeIf([&](const Json& row) { return row.value("id", 0) == id; });
        return emptyReply();
    });
}

}  // namespace

// Fills the first records, adds the routes and gives the book its dues, overdue and payments. What
// the routes change lives in objects made here and shared by the handlers, so running it again, as
// reset() does, starts with fresh ones. It appends payments, so the book must be empty before.
void installFees(DemoSchool& school)
{
    auto state = std::make_shared<FeesState>();
    auto edits = std::make_shared<SlipEdits>();
    // structureLines repeats the ids 1, 3 and 5 with their names, so a change here has to be made
    // there too. The fifth type has a null sort order, so the list also shows a record without
    // one.
    state->types = {
        {{"id", 1}, {"typeName", "Tuition Fee"}, {"sortOrder", 1}, {"notes", "Every month"}, {"allowDiscount", true}, {"isOptional", false}, {"allowEdit", true}},
        {{"id", 2}, {"typeName", "Admission Fee"}, {"sortOrder", 2}, {"notes", "Once, on admission"}, {"allowDiscount", false}, {"isOptional", true}, {"allowEdit", true}},
        {{"id", 3}, {"typeName", "Exam Fee"}, {"sortOrder", 3}, {"notes", ""}, {"allowDiscount", false}, {"isOptional", true}, {"allowEdit", true}},
        {{"id", 4}, {"typeName", "Transport Fee"}, {"sortOrder", 4}, {"notes", ""}, {"allowDiscount", true}, {"isOptional", false}, {"allowEdit", false}},
        {{"id", 5}, {"typeName", "Computer Lab"}, {"sortOrder", nullptr}, {"notes", ""}, {"allowDiscount", true}, {"isOptional", false}, {"allowEdit", true}},
    };
    // The ids matter: the class links below and the group structure route use 1 for the junior and
    // 2 for the senior classes by number.
    state->groups = {{{"id", 1}, {"feeGroupName", "Junior"}}, {{"id", 2}, {"feeGroupName", "Senior"}}};
    for (const DemoClassSection& cs : classSections()) {
        // A class can have several sections in a campus, and each is met in this loop. Only the
        // first makes a row, so there is one link for each campus and class.
        const bool known = std::any_of(state->classGroups.begin(), state->classGroups.end(), [&](const Json& row) {
            return row["campusId"] == cs.campusId && row["classId"] == cs.classId;
        });
        if (known)
            continue;
        const bool senior = cs.classId >= 4;
        // The id is put together from both parts: campus 2 and class 3 give 23. It keeps the rows
        // apart for class ids from 1 to 10.
        state->classGroups.append(Json{{"id", cs.campusId * 10 + cs.classId},
                                   {"campusId", cs.campusId},
                                   {"classId", cs.classId},
                                   {"className", className(cs.classId).toStdString()},
                                   {"feeGroupId", senior ? 2 : 1},
                                   {"feeGroupName", senior ? "Senior" : "Junior"},
                                   {"amount", tuitionOf(cs.classId)}});
    }
    state->paymentMethods = {
        {{"id", 1}, {"paymentMethodName", "Cash"}, {"campusId", 0}, {"allowPartialPayment", true}},
        {{"id", 2}, {"paymentMethodName", "Bank Transfer"}, {"campusId", 0}, {"allowPartialPayment", false}},
        {{"id", 3}, {"paymentMethodName", "Online"}, {"campusId", 1}, {"allowPartialPayment", true}},
    };

    // Fee types, groups, class assignments and payment methods.
    installList(school, state, &FeesState::types, "fees/types", "typeName");
    installList(school, state, &FeesState::groups, "fees/groups", "feeGroupName");
    installList(school, state, &FeesState::paymentMethods, "fees/payment-methods", "paymentMethodName");
    // Without a campus in the request the links of all campuses are listed.
    route(school, "GET", "fees/class-groups", [state](const RecordedRequest& request) {
        const std::optional<int> campus = DemoSchool::campusOf(request);
        Json items = Json::array();
        for (const Json& row : state->classGroups)
            if (!campus || row["campusId"] == *campus)
                items.push_back(row);
        return FakeReply::json(200, Json{{"items", items}});
    });
    // Links a class of a campus to a fee group: the row that exists is changed, so linking again
    // does not add a second one.
    route(school, "POST", "fees/class-groups", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const int campusId = body.value("campusId", 0);
        const int classId = body.value("classId", 0);
        const int feeGroupId = body.value("feeGroupId", 0);
        // Looked up here rather than taken from the request, so the row carries the name as the
        // group list has it now.
        const std::string groupName = groupNameOf(*state, feeGroupId).toStdString();
        bool linked = false;
        for (Json& row : state->classGroups) {
            if (row["campusId"] == campusId && row["classId"] == classId) {
                row["feeGroupId"] = feeGroupId;
                row["feeGroupName"] = groupName;
                linked = true;
            }
        }
        // A class without a fee group gets its first link.
        if (!linked)
            state->classGroups.append(Json{{"id", state->nextId++},
                                           {"campusId", campusId},
                                           {"classId", classId},
                                           {"className", className(classId).toStdString()},
                                           {"feeGroupId", feeGroupId},
                                           {"feeGroupName", groupName},
                                           {"amount", tuitionOf(classId)}});
        return emptyReply();
    });
    // Removes the link alone; the class can be linked again through the POST route and then gets a
    // new id.
    onAdminPrefix(school, "DELETE", "fees/class-groups/", [state](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        state->classGroups.removeIf([&](const Json& row) { return row.value("id", 0) == id; });
        return emptyReply();
    });

    // Structures and transport.
    // Saved structures and revisions are kept, so a reload shows them.
    route(school, "GET", "fees/structure/class", [state](const RecordedRequest& request) {
        const int classId = queryInt(request, "classId");
        // The campus goes first, as in the key the POST route below stores under; both must keep
        // this order or a saved structure is not found.
        const QPair<int, int> key(queryInt(request, "campusId"), classId);
        // A saved structure replaces the standard one as a whole; lines left out when saving are
        // not filled in again.
        if (state->classStructures.contains(key))
            return FakeReply::json(200, state->classStructures.value(key));
        return FakeReply::json(200, Json{{"feeGroupName", classId >= 4 ? "Senior" : "Junior"},
                                         {"lines", structureLines(classId, false)}});
    });
    route(school, "POST", "fees/structure/class", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        Json lines = Json::array();
        // Entries that are not objects are skipped. The type name is taken from the list of fee
        // types, whatever name was sent, and a missing amount becomes 0.
        for (const Json& line : body.value("lines", Json::array())) {
            if (!line.is_object())
                continue;
            const int feeTypeId = line.value("feeTypeId", 0);
            lines.push_back({{"feeTypeId", feeTypeId},
                             {"typeName", typeNameOf(*state, feeTypeId).toStdString()},
                             {"amount", line.value("amount", Json(0))}});
        }
        // Saving again for the same campus and class replaces what was saved before.
        const QPair<int, int> key(body.value("campusId", 0), body.value("classId", 0));
        state->classStructures.insert(key, Json{{"feeGroupName", body.value("feeGroupName", "")}, {"lines", lines}});
        return messageReply(QStringLiteral("Fee structure saved."));
    });
    route(school, "GET", "fees/structure/group", [state](const RecordedRequest& request) {
        const int group = queryInt(request, "feeGroupId");
        // Class 4 stands for the senior group and class 1 for any other, as the amounts depend
        // only on the side of the limit a class is on.
        Json lines = structureLines(group == 2 ? 4 : 1, true);
        // A copy, so lines can be taken out of it below while the stored revisions stay.
        QMap<int, Json> revised = state->groupRevisions.value({queryInt(request, "campusId"), group});
        for (Json& line : lines) {
            const int feeTypeId = line.value("feeTypeId", 0);
            // take() removes the revision it merges, which leaves in the map just those for types
            // the standard lines lack. With revisions for types 1 and 2, the first changes the
            // tuition line and the second is added at the end by the next loop.
            if (revised.contains(feeTypeId))
                line.update(revised.take(feeTypeId));
        }
        for (const Json& line : revised)
            lines.push_back(line);
        return FakeReply::json(200, Json{{"feeGroupName", groupNameOf(*state, group).toStdString()}, {"lines", lines}});
    });
    route(school, "PUT", "fees/structure/group", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // A missing and a null amount are refused alike; 0 is an amount and passes.
        if (body.value("amount", Json()).is_null())
            return FakeReply::json(422, Json{{"errors", {{"amount", Json::array({"Enter the amount."})}}}});
        const int feeTypeId = body.value("feeTypeId", 0);
        // There is one revision for a campus, group and fee type, so a later one replaces the
        // earlier. The brackets make the inner map on first use.
        state->groupRevisions[{body.value("campusId", 0), body.value("feeGroupId", 0)}][feeTypeId] =
            Json{{"feeTypeId", feeTypeId},
                 {"typeName", typeNameOf(*state, feeTypeId).toStdString()},
                 {"amount", body["amount"]},
                 {"effectiveFrom", body.value("effectiveFrom", "")},
                 {"isActive", body.value("isActive", true)},
                 {"isDeleted", body.value("isDeleted", false)}};
        return emptyReply();
    });
    route(school, "GET", "fees/transport/stops", [](const RecordedRequest&) {
        return FakeReply::json(200, Json{{"items", {"Model Town", "Garden Town", "Johar Town", "DHA Phase 5"}}});
    });
    route(school, "PUT", "fees/transport", [](const RecordedRequest& request) {
        // As with the group amount, 0 is accepted; a missing or null fare is not.
        if (bodyOf(request).value("fare", Json()).is_null())
            return FakeReply::json(422, Json{{"errors", {{"fare", Json::array({"Enter the fare."})}}}});
        return emptyReply();
    });

    // Slips.
    route(school, "GET", "fees/slips/generate/status",
                   [](const RecordedRequest&) { return FakeReply::json(200, Json{{"running", false}}); });
    // Read from the list of types at each request, so a type just marked as optional is offered at
    // once.
    route(school, "GET", "fees/optional", [state](const RecordedRequest&) {
        Json items = Json::array();
        for (const Json& type : state->types)
            if (type.value("isOptional", false))
                items.push_back({{"id", type["id"]}, {"typeName", type["typeName"]}});
        return FakeReply::json(200, Json{{"items", items}});
    });
    // Every student of the campus and class gets the month's slip: one the month lacked is
    // made (a slip that stands stays one slip, overwritten or not).
    route(school, "POST", "fees/slips/generate", [edits](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const std::optional<int> offset = offsetOfMonth(QString::fromStdString(body.value("month", "")));
        // The lower limit is the oldest month exists() knows. The upper one protects the slip ids:
        // for student 7 an offset of 50 would give 800, which reads back as student 8.
        if (!offset || *offset <= -4 || *offset >= 50)
            return FakeReply::json(422, Json{{"errors", {{"month", Json::array({"Choose a month to generate."})}}}});
        int count = 0;
        for (const DemoStudent& s : studentList()) {
            if (!inClass(s, body.value("campusId", 0), body.value("classId", 0)))
                continue;
            // Counts the students matched, also those who had the slip already, so the message
            // tells how many now have one.
            ++count;
            // Generating a month brings back a slip that was deleted. The edits stored for its
            // lines are still there and apply again.
            edits->deletedSlips.remove(slipId(s, *offset));
            // Months up to the present exist without an entry, so coming ones alone are noted.
            if (*offset > 0)
                edits->ahead[s.id].insert(*offset);
        }
        return messageReply(QStringLiteral("Fee slips generated for %1 students.").arg(count));
    });
    route(school, "GET", "fees/slips/monthly", [edits](const RecordedRequest& request) {
        // A month that cannot be read gives no rows, not an error.
        const std::optional<int> offset = offsetOfMonth(queryText(request, "month"));
        QList<Json> rows;
        for (const DemoStudent& s : studentList())
            if (offset && edits->exists(s, *offset) && inClass(s, queryInt(request, "campusId"), queryInt(request, "classId")))
                rows.append(slipRow(s, *offset));
        return FakeReply::json(200, pageOf(request, rows));
    });
    route(school, "GET", "fees/slips/student", [edits](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo"));
        Json items = Json::array();
        // An unknown registration number gives an empty list here, whereas the student card
        // answers 404.
        for (int offset : s ? edits->offsetsOf(*s) : QList<int>())
            items.push_back(slipRow(*s, offset));
        return FakeReply::json(200, Json{{"items", items}});
    });
    onAdminPrefix(school, "GET", "fees/slips/", [edits](const RecordedRequest& request) {
        const int id = endpointParts(request).last().toInt();
        const DemoStudent* s = studentOfSlip(id);
        // The id alone tells the student and the month, but any number can be sent; so the student
        // must be known and the slip must exist before the detail is built.
        if (!s || !edits->exists(*s, monthOfSlip(id)))
            return DemoSchool::error(404, QStringLiteral("That fee slip could not be found."));
        return FakeReply::json(200, slipDetail(*s, monthOfSlip(id), *edits));
    });
    onAdminPrefix(school, "DELETE", "fees/slips/", [edits](const RecordedRequest& request) {
        // Leaves a mark by id, as there is no stored slip to remove.
        edits->deletedSlips.insert(endpointParts(request).last().toInt());
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "fees/lines/", [edits](const RecordedRequest& request) {
        edits->deletedLines.insert(endpointParts(request).last().toInt());
        return emptyReply();
    });
    onAdminPrefix(school, "DELETE", "fees/receipts/", [edits](const RecordedRequest& request) {
        edits->deletedReceipts.insert(endpointParts(request).last().toInt());
        return emptyReply();
    });
    onAdminPrefix(school, "PUT", "fees/lines/", [edits](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        // Stores the two values that can be changed. A second change replaces the first as a
        // whole, so one that leaves out the amount sets it to 0.
        edits->lines.insert(endpointParts(request).last().toInt(),
                            Json{{"amount", body.value("amount", 0.0)}, {"discountInAmount", body.value("discountInAmount", false)}});
        return emptyReply();
    });
    onAdminPrefix(school, "PUT", "fees/receipts/", [state, edits](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        Json change{{"amount", body.value("amount", 0.0)}};
        const Json method = body.value("paymentMethodId", Json());
        // Anything that is not a number becomes 0, so the receipt no longer points to a method.
        change["paymentMethodId"] = method.is_number() ? method : Json(0);
        // The name of a listed method; an unlisted one keeps the name it had.
        for (const Json& listed : state->paymentMethods)
            if (method.is_number() && listed.value("id", 0) == method.get<int>())
                change["method"] = listed["paymentMethodName"];
        // Null means the method was cleared, so the name goes too. Without this, the merge in
        // slipDetail would leave the old name beside the id 0.
        if (method.is_null())
            change["method"] = "";
        edits->receipts.insert(endpointParts(request).last().toInt(), change);
        return emptyReply();
    });

    // Extra and advance fees.
    route(school, "GET", "fees/extra", [](const RecordedRequest& request) {
        const std::optional<int> offset = offsetOfMonth(queryText(request, "month"));
        QList<Json> rows;
        for (const DemoStudent& s : studentList()) {
            // May be null, and is used below only after inClass has passed, which includes a test
            // for that.
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (offset && *offset <= 0 && inClass(s, queryInt(request, "campusId"), queryInt(request, "classId")))
                rows.append(Json{{"id", slipId(s, *offset)},
                             {"registrationNo", s.registrationNo},
                             {"studentName", s.name},
                             {"fName", s.fatherName},
                             {"className", (className(cs->classId) + " - " + sectionName(cs->sectionId)).toStdString()}});
        }
        return FakeReply::json(200, pageOf(request, rows));
    });
    // Each slip sent gets a line of the fee type at its amount, one more at every application.
    route(school, "POST", "fees/extra", [state, edits](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const Json feeType = body.is_object() ? body.value("feeTypeId", Json()) : Json();
        // Empty for a missing type, one that is not a whole number and one that is not listed, so
        // a single test below refuses all three.
        const QString typeName = feeType.is_number_integer() ? typeNameOf(*state, feeType.get<int>()) : QString();
        if (typeName.isEmpty())
            return FakeReply::json(422, Json{{"errors", {{"feeTypeId", Json::array({"Select the fee type."})}}}});
        const Json rows = body.value("rows", Json::array());
        // Rows are collected first and applied after all have passed. One bad row therefore
        // refuses the request with no slip changed, and sending it again does not charge the good
        // rows twice.
        QList<QPair<int, double>> charged;
        for (const Json& row : rows) {
            const Json slip = row.is_object() ? row.value("slipId", Json()) : Json();
            const Json amount = row.is_object() ? row.value("amount", Json()) : Json();
            const DemoStudent* s = slip.is_number_integer() ? studentOfSlip(slip.get<int>()) : nullptr;
            // The order of the tests matters: a student is found only when the slip id was a whole
            // number, so reading it as an int comes after that.
            if (!s || !edits->exists(*s, monthOfSlip(slip.get<int>())) || !amount.is_number())
                return FakeReply::json(422, Json{{"errors", {{"rows", Json::array({"A fee slip sent does not exist."})}}}});
            charged.append({slip.get<int>(), amount.get<double>()});
        }
        // Each line gets its own id, so two applications of the same fee to one slip can be edited
        // or deleted separately.
        for (const auto& [slip, amount] : charged)
            edits->extraLines[slip].append(Json{{"id", edits->nextLineId++},
                                                {"feeType", typeName.toStdString()},
                                                {"amount", amount},
                                                {"discount", 0},
                                                {"discountInAmount", false}});
        return messageReply(QStringLiteral("Extra fee added to %1 slips.").arg(qsizetype(rows.size())));
    });
    // The months still to book: a month booked ahead is no longer offered.
    route(school, "GET", "fees/advance/months", [edits](const RecordedRequest& request) {
        const QDate now = QDate::currentDate();
        const int year = queryInt(request, "year", now.year());
        Json items = Json::array();
        if (const DemoStudent* s = studentByRegNo(queryText(request, "regNo"))) {
            for (int month = 1; month <= 12; ++month) {
                const QDate first(year, month, 1);
                // Counted as in offsetOfMonth, so it fits the offsets stored in ahead: February
                // 2025 seen from November 2024 is 3.
                const int offset = (year - now.year()) * 12 + month - now.month();
                // Compares the first of the month with today, so the current month is never
                // offered; its slip exists already.
                if (first > now && !edits->ahead.value(s->id).contains(offset))
                    items.push_back({{"id", month},
                                     {"text", QLocale::c().toString(first, QStringLiteral("MMMM yyyy")).toStdString()}});
            }
        }
        return FakeReply::json(200, Json{{"items", items}});
    });
    route(school, "GET", "fees/advance/amount", [](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo"));
        // Every month costs the same, so it is one slip times the number of months: 3 months at
        // 4500 are 13500. An unknown student gives 0.
        return FakeReply::json(200, Json{{"amount", s ? slipAmount(*s) * queryInt(request, "months") : 0.0}});
    });
    route(school, "POST", "fees/advance", [edits](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const DemoStudent* s = studentByRegNo(QString::fromStdString(body.value("regNo", "")));
        if (!s)
            return FakeReply::json(422, Json{{"errors", {{"regNo", Json::array({"No student has that registration number."})}}}});
        // Checked before the loop, so an empty choice is told to the user and does not pass as a
        // booking of nothing.
        if (body.value("months", Json::array()).empty())
            return FakeReply::json(422, Json{{"errors", {{"months", Json::array({"Choose at least one month."})}}}});
        const QDate now = QDate::currentDate();
        const int year = body.value("year", now.year());
        for (const Json& month : body["months"]) {
            const int offset = (year - now.year()) * 12 + month.get<int>() - now.month();
            // The current month and those before it are passed over without an error, and so are
            // months from 50 on, where slip ids would run into the next student's.
            if (offset > 0 && offset < 50) {
                edits->ahead[s->id].insert(offset);
                // exists() looks at the deletion marks first, so a month deleted earlier would
                // stay hidden although it is booked again.
                edits->deletedSlips.remove(slipId(*s, offset));
            }
        }
        return emptyReply();
    });

    // Receiving fees.
    route(school, "GET", "fees/student-card", [edits](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo"));
        if (!s)
            return unknownStudent();
        const DemoClassSection* cs = classSection(s->classSectionId);
        Json months = Json::array();
        // The same months as the student's list of slips: the last ones that exist, then those
        // booked ahead.
        for (int offset : edits->offsetsOf(*s))
            months.push_back({{"id", slipId(*s, offset)}, {"text", monthLabel(offset).toStdString()}});
        return FakeReply::json(200, Json{{"name", s->name},
                                         {"className", className(cs->classId).toStdString()},
                                         {"sectionName", sectionName(cs->sectionId).toStdString()},
                                         {"campusName", campusName(cs->campusId).toStdString()},
                                         {"months", months}});
    });
    // What was received on each slip (late fee first) and the late fees set while receiving,
    // so that a second lookup shows what is left.
    struct Received {
        // The total received on a slip, by slip id, late fee included. How much of it went to the
        // late fee is worked out in openSlips.
        QHash<int, double> paid;
        // Holds the late fees set at the desk. A slip without an entry has the standard one: 300
        // for an earlier month, none for this month.
        QHash<int, double> lateFees;
    };
    // Shared by the handlers and the functions given to the book, so a payment changes the
    // receivables and the dashboard together.
    auto received = std::make_shared<Received>();
    // What is left on one slip, with the late fee kept apart from the balance; what the student
    // still has to pay is the sum of both.
    struct OpenSlip {
        int id;
        int offset;
        double balance;
        double lateFee;
    };
    // The student's slips with something left to pay, oldest first: this month's, and the
    // one before it as well (late) for every third student.
    auto openSlips = [received](const DemoStudent& s) {
        QList<OpenSlip> slips;
        for (int offset = s.id % 3 == 0 ? -1 : 0; offset <= 0; ++offset) {
            const int id = slipId(s, offset);
            // The default here must be the same as in the route for receiving from one student,
            // which reads the late fee as it stood before.
            const double late = received->lateFees.value(id, offset < 0 ? 300.0 : 0.0);
            const double paid = received->paid.value(id);
            // Money goes to the late fee first. On a slip of 4500 with a late fee of 300, a
            // payment of 200 leaves 4500 and 100; a payment of 1000 leaves 3800 and 0. The two
            // max() calls keep either part from giving back what the other has not used.
            const double balance = slipAmount(s) - std::max(paid - late, 0.0);
            const double lateLeft = std::max(late - paid, 0.0);
            // A slip paid in full, or beyond, is left out, so every slip returned has more than 0
            // to pay.
            if (balance + lateLeft > 0)
                slips.append({id, offset, balance, lateLeft});
        }
        return slips;
    };

    // The book the dashboard reads: what each month's slips bill and what is still open on
    // them, and every payment (the months before the last were paid in full by each student).
    const auto campusOfStudent = [](const DemoStudent& s) {
        // 0 for an unknown section, so such a student counts for the whole school but for none of
        // its campuses.
        const DemoClassSection* cs = classSection(s.classSectionId);
        return cs ? cs->campusId : 0;
    };
    // The amount billed is the same for any month asked, as slips do not change from month to
    // month. What is open comes from openSlips and so is 0 for months other than this one and the
    // last.
    school.book().dues = [openSlips, campusOfStudent](std::optional<int> campus, int monthOffset) {
        SchoolBook::Dues dues;
        for (const DemoStudent& s : studentList()) {
            if (s.expelled || (campus && campusOfStudent(s) != *campus))
                continue;
            dues.billed += slipAmount(s);
            for (const OpenSlip& slip : openSlips(s))
                if (slip.offset == monthOffset)
                    dues.open += slip.balance + slip.lateFee;
        }
        return dues;
    };
    // Adds the late fee to the balance. Student 9 in class 2 with nothing paid owes 4500 + 300 =
    // 4800. An unknown number owes 0.
    school.book().overdue = [openSlips](const QString& registrationNo) {
        const DemoStudent* s = studentByRegNo(registrationNo);
        double owed = 0;
        for (const OpenSlip& slip : s ? openSlips(*s) : QList<OpenSlip>())
            if (slip.offset < 0)
                owed += slip.balance + slip.lateFee;
        return owed;
    };
    // Runs from the oldest month to the last one, because the book promises its payments oldest
    // first and the dashboard turns that order round.
    for (int offset = -5; offset <= -1; ++offset) {
        const QDate paidOn = QDate::fromString(monthStart(offset), Qt::ISODate).addDays(9);
        // Every third student has no payment for last month. This is the same rule by which
        // openSlips starts a month earlier, so a slip shown as open has no payment in the book.
        for (const DemoStudent& s : studentList())
            if (!s.expelled && (offset < -1 || s.id % 3 != 0))
                school.book().payments.append({campusOfStudent(s), QString::fromLatin1(s.registrationNo),
                                               QString::fromUtf8(s.name), s.id % 4 == 0 ? "Bank Transfer" : "Cash",
                                               slipAmount(s), paidOn});
    }
    // Enters a payment in the book. It asks the school for the book at each call, so it writes to
    // the one in use at that time.
    const auto book = [&school, campusOfStudent](const DemoStudent& s, double amount, const Json& receivedOn) {
        QDate on = QDate::fromString(QString::fromStdString(receivedOn.is_string() ? receivedOn.get<std::string>() : "")
                                         .left(10),
                                     Qt::ISODate);
        // A missing or unreadable date counts as today, so the payment still falls into a month of
        // the dashboard.
        if (!on.isValid())
            on = QDate::currentDate();
        // A line with nothing received leaves no payment, which would otherwise show as a receipt
        // of 0.
        if (amount > 0)
            school.book().payments.append({campusOfStudent(s), QString::fromLatin1(s.registrationNo),
                                           QString::fromUtf8(s.name), QStringLiteral("Cash"), amount, on});
    };

    route(school, "GET", "fees/receivables", [openSlips](const RecordedRequest& request) {
        const DemoStudent* s = studentByRegNo(queryText(request, "regNo"));
        if (!s)
            return unknownStudent();
        Json items = Json::array();
        double balance = 0;
        double lateFee = 0;
        // The totals are added up from the same slips that are listed, so they always agree with
        // the items.
        for (const OpenSlip& slip : openSlips(*s)) {
            items.push_back({{"id", slip.id},
                             {"forMonth", monthStart(slip.offset).toStdString()},
                             {"balance", slip.balance},
                             {"lateFee", slip.lateFee}});
            balance += slip.balance;
            lateFee += slip.lateFee;
        }
        return FakeReply::json(200, Json{{"balance", balance}, {"lateFee", lateFee}, {"items", items}});
    });
    route(school, "POST", "fees/receive/list", [received, openSlips, book](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const Json items = body.value("items", Json::array());
        // All the students are checked before any money is booked. An unknown one in the middle of
        // the list would otherwise leave the first payments booked behind an error answer.
        for (const Json& item : items) {
            if (!studentByRegNo(QString::fromStdString(item.value("registrationNo", ""))))
                return unknownStudent();
        }
        // Each amount pays the student's slips in order; what is over the dues is booked nowhere.
        for (const Json& item : items) {
            const DemoStudent* s = studentByRegNo(QString::fromStdString(item.value("registrationNo", "")));
            double rest = item.value("received", 0.0);
            book(*s, rest, body.value("receivedOn", Json()));
            // Oldest slip first. Student 9 in class 2 owes 4800 for last month and 4500 for this
            // one; of 5000 received, 4800 go to the first slip and 200 to the second. The list is
            // made before the loop, so adding to paid inside it does not disturb it.
            for (const OpenSlip& slip : openSlips(*s)) {
                const double part = std::min(rest, slip.balance + slip.lateFee);
                // An open slip has more than 0 to pay, so reaching this means the money is used
                // up.
                if (part <= 0)
                    break;
                received->paid[slip.id] += part;
                rest -= part;
            }
        }
        return messageReply(QStringLiteral("Fee received from %1 students.").arg(qsizetype(items.size())));
    });
    route(school, "POST", "fees/receive/student", [received, book](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const DemoStudent* s = studentByRegNo(QString::fromStdString(body.value("registrationNo", "")));
        if (!s)
            return unknownStudent();
        for (const Json& line : body.value("lines", Json::array())) {
            const int id = line.value("slipId", 0);
            const DemoStudent* owner = studentOfSlip(id);
            // A slip must belong to the student named in the request, or one student's money would
            // pay another's slip. Coming months are passed over, as openSlips does not list them.
            if (!owner || owner->id != s->id || monthOfSlip(id) > 0)
                continue;
            // The late fee as the desk set it, counting what was paid on it before.
            const double paidBefore = received->paid.value(id);
            // Worked out as in openSlips, so it is the late fee the desk was shown before this
            // payment.
            const double lateBefore = received->lateFees.value(id, monthOfSlip(id) < 0 ? 300.0 : 0.0);
            // The desk sends what is left of the late fee, while the stored value is the whole of
            // it. With 200 of 300 paid, it sees 100; sending 100 stores 300 again, and sending 0
            // stores 200, which waives the rest. This has to come before the new money is added
            // below.
            received->lateFees[id] = line.value("lateFee", 0.0) + std::min(paidBefore, lateBefore);
            received->paid[id] += line.value("received", 0.0);
            // The date is read from "receivedOn" and, when that is not sent, from "date".
            book(*s, line.value("received", 0.0), body.value("receivedOn", body.value("date", Json())));
        }
        return messageReply(QStringLiteral("Fee received."));
    });
}

}  // namespace zorvane::demo
