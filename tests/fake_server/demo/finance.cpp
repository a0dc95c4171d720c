// Finance: the cash, bank and fee-collection summary of the accounts page, and the notices
// (kept per server in one store, so that a sent, edited or deleted notice shows in the list).
#include "roster.h"

#include <QDateTime>

#include <memory>

namespace zorvane::demo {

namespace {

// Newest first holds by position alone: the seeds are listed in that order and a sent notice goes
// to the front. Nothing sorts by id or date.
struct NoticesState {
    QList<Json> notices;  // newest first
    // Only goes up, so the id of a deleted notice is not given out again.
    int nextId = 1;
};

// Builds a notice and uses up the next id, but does not store it; the caller must put it in the
// list.
Json notice(NoticesState& state, const std::string& title, const std::string& body, const std::string& audience,
            const QDateTime& sentOn)
{
    return {{"id", state.nextId++},
            {"title", title},
            {"body", body},
            {"audience", audience},
            {"sentBy", adminFullName},
            {"sentOn", sentOn.toString(Qt::ISODate).toStdString()}};
}

// The two totals are summed from the accounts, so they follow a change to the list; the fee
// figures are fixed and must be edited by hand.
Json accountsSummary()
{
    const Json accounts = Json::array({
        {{"id", 1}, {"name", "Cash in Hand - Main"}, {"kind", "Cash"}, {"balance", 184250.0}},
        {{"id", 2}, {"name", "Cash in Hand - City"}, {"kind", "Cash"}, {"balance", 62300.5}},
        {{"id", 3}, {"name", "Meezan Bank 0102"}, {"kind", "Bank"}, {"balance", 2456780.0}},
        {{"id", 4}, {"name", "HBL Current 7781"}, {"kind", "Bank"}, {"balance", -15400.0}},
    });
    double cash = 0;
    double bank = 0;
    // Any kind other than "Bank" counts as cash. Negative balances reduce the total: bank is
    // 2456780 - 15400 = 2441380, and cash is 184250 + 62300.5 = 246550.5.
    for (const Json& account : accounts)
        (account["kind"] == "Bank" ? bank : cash) += account["balance"].get<double>();
    return {{"accounts", accounts},
            {"cashTotal", cash},
            {"bankTotal", bank},
            {"feesCollectedToday", 48250.0},
            {"feesCollectedMonth", 1414700.0},
            {"feesCollectedYear", 11862450.5}};
}

}  // namespace

void installFinance(DemoSchool& school)
{
    route(school, "GET", "accounts/summary", [](const RecordedRequest&) { return FakeReply::json(200, accountsSummary()); });

    // The handlers capture this pointer by value, which keeps the store alive after the function
    // returns and lets them all see the same list. Each call of installFinance starts a fresh one.
    auto state = std::make_shared<NoticesState>();
    const QDateTime now = QDateTime::currentDateTime();
    // The braces evaluate left to right, so the seeds get ids 1, 2 and 3 and the first notice sent
    // gets 4.
    state->notices = {
        notice(*state, "Parent-teacher meeting", "The parent-teacher meeting is on Saturday at 10 am.", "all",
               now.addDays(-1)),
        notice(*state, "Mid term date sheet", "The mid term date sheet is on the notice board.", "Grade 5 - A",
               now.addDays(-4)),
        notice(*state, "Sports week", "Sports week starts on Monday. Students may come in sports kit.", "all",
               now.addDays(-9)),
    };

    route(school, "GET", "notices", [state](const RecordedRequest& request) {
        return FakeReply::json(200, pageOf(request, state->notices));
    });
    route(school, "POST", "notices", [state](const RecordedRequest& request) {
        const Json body = bodyOf(request);
        const std::string title = body.value("title", "");
        const std::string text = body.value("body", "");
        // One error is reported at a time: with both fields empty, the key is "title".
        if (title.empty() || text.empty())
            return FakeReply::json(422, Json{{"errors", {{title.empty() ? "title" : "body",
                                                          Json::array({"Title and message are required."})}}}});
        std::string audience = "all";
        // Any other audience value, or none, leaves the notice addressed to "all".
        if (body.value("audience", "") == "class") {
            const DemoClassSection* cs = classSection(body.value("classSectionId", 0));
            if (!cs)
                return FakeReply::json(422, Json{{"errors", {{"classSectionId", Json::array({"Choose a class."})}}}});
            // Same shape as the seeded "Grade 5 - A".
            audience = (className(cs->classId) + " - " + sectionName(cs->sectionId)).toStdString();
        }
        state->notices.prepend(notice(*state, title, text, audience, QDateTime::currentDateTime()));
        return messageReply(QStringLiteral("Notice sent."));
    });

    // "notices/<id>": the id of the notice, or none.
    auto noticeAt = [state](const RecordedRequest& request) -> Json* {
        const QStringList parts = endpointParts(request);
        bool ok = false;
        // An id that is not a number leaves ok false, and so does a path without exactly two
        // parts; the loop then matches nothing and the result is null.
        const qint64 id = parts.size() == 2 ? parts.at(1).toLongLong(&ok) : 0;
        for (Json& notice : state->notices) {
            if (ok && notice.value("id", qint64(0)) == id)
                return &notice;
        }
        return nullptr;
    };
    onAdminPrefix(school, "PUT", "notices/", [noticeAt](const RecordedRequest& request) {
        Json* notice = noticeAt(request);
        if (!notice)
            return DemoSchool::error(404, QStringLiteral("The notice was not found."));
        const Json body = bodyOf(request);
        // Checked before any key is written, so a refused edit leaves the notice as it was.
        if (QString::fromStdString(body.value("title", "")).trimmed().isEmpty())
            return FakeReply::json(422, Json{{"errors", {{"title", Json::array({"Enter a title."})}}}});
        // Kept as given, every key but the id.
        for (const auto& [key, value] : body.items())
            if (key != "id")
                (*notice)[key] = value;
        return messageReply(QStringLiteral("Notice saved."));
    });
    onAdminPrefix(school, "DELETE", "notices/", [state, noticeAt](const RecordedRequest& request) {
        const Json* notice = noticeAt(request);
        if (!notice)
            return DemoSchool::error(404, QStringLiteral("The notice was not found."));
        // A copy, not a reference: removeIf shifts later notices into the freed slot, which would
        // change the id being compared halfway through.
        const Json id = (*notice)["id"];
        state->notices.removeIf([&id](const Json& n) { return n["id"] == id; });
        return messageReply(QStringLiteral("Notice deleted."));
    });
}

}  // namespace zorvane::demo
