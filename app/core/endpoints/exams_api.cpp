/*
 * Maps the exam operations onto paths under exams/, results/ and lookups/. Reads return either the
 * whole answer or just the rows that rowsOf takes from it, while saves move a JSON body into a
 * POST or PUT. ExamRulesForm converts the rules both ways, and its toJson feeds the bodies of
 * createHeld and heldBody. The group keeps nothing but the AdminApi pointer, so no operation
 * depends on an earlier one, but the AdminApi has to outlive every pending call.
 */
#include "core/endpoints/exams_api.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"

#include <cmath>

namespace zorvane {

using endpoints::id;
using endpoints::wireDate;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

ExamsApi AdminApi::exams() { return ExamsApi(*this); }

namespace {

// A percentage of the rules: a threshold of NaN or infinity means nothing and cannot travel
// in JSON, so it reads as 0 like any other unreadable value.
double percentageOf(const Json& object, const char* key)
{
    const double value = asNum(member(object, key));
    // Only finiteness is checked, not the range: 87.5 comes through as it is, and so would 120 or
    // -5.
    return std::isfinite(value) ? value : 0.0;
}

// The first day of the date's month, as the exam-held endpoints take it.
std::string firstOfMonth(const QDate& date) { return wireDate(QDate(date.year(), date.month(), 1)); }

}  // namespace

// Each key is read on its own, so a partial object still gives a usable form: {"aPlus": 90} yields
// aPlus 90 and 0 in the other ten fields.
ExamRulesForm ExamRulesForm::fromJson(const Json& object)
{
    ExamRulesForm rules;
    rules.aPlus = percentageOf(object, "aPlus");
    rules.a = percentageOf(object, "a");
    rules.bPlus = percentageOf(object, "bPlus");
    rules.b = percentageOf(object, "b");
    rules.c = percentageOf(object, "c");
    rules.d = percentageOf(object, "d");
    rules.e = percentageOf(object, "e");
    rules.atLeastPercentage = percentageOf(object, "atLeastPercentage");
    rules.coreFail = asInt(member(object, "coreFail"));
    rules.coreWithNoneCoreFail = asInt(member(object, "coreWithNoneCoreFail"));
    rules.noneCoreFail = asInt(member(object, "noneCoreFail"));
    return rules;
}

Json ExamRulesForm::toJson() const
{
    // The keys must stay the same as those fromJson reads, or a loaded form would lose values when
    // saved. Every field is written, so a key that was missing on load goes back as an explicit 0.
    return Json{
        {"aPlus", aPlus},
        {"a", a},
        {"bPlus", bPlus},
        {"b", b},
        {"c", c},
        {"d", d},
        {"e", e},
        {"atLeastPercentage", atLeastPercentage},
        {"coreFail", coreFail},
        {"coreWithNoneCoreFail", coreWithNoneCoreFail},
        {"noneCoreFail", noneCoreFail},
    };
}

QCoro::Task<JsonRows> ExamsApi::heldList(qint64 campusId)
{
    // A QCoro::Task starts running at the call, so this copy is made while the group still exists.
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    // A campus's many exams held are taken apart beside the window.
    co_return co_await api->getMapRead<JsonRows>("exams/held-list", [](const Json& answer) { return rowsOf(answer); },
                                                 std::move(query));
}

QCoro::Task<Json> ExamsApi::heldDetail(qint64 heldId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap("exams/held/" + id(heldId));
}

// The date and rules are taken by value because a coroutine keeps its own copies of such
// parameters; references could dangle once it suspends.
QCoro::Task<Json> ExamsApi::createHeld(qint64 campusId, qint64 examId, QDate month, ExamRulesForm rules)
{
    AdminApi* api = api_;
    // A month of 2024-03-17 goes out as "2024-03-01". The campus is sent only on creation;
    // heldBody has no campusId.
    Json body{{"examId", examId}, {"month", firstOfMonth(month)}, {"campusId", campusId}, {"rules", rules.toJson()}};
    co_return co_await api->post("exams/held", std::move(body));
}

// Runs to its end without suspending, so taking the rules by reference is fine here, unlike in
// createHeld.
Json ExamsApi::heldBody(qint64 examId, QDate month, const ExamRulesForm& rules)
{
    return Json{{"examId", examId}, {"month", firstOfMonth(month)}, {"rules", rules.toJson()}};
}

QCoro::Task<Json> ExamsApi::updateHeld(qint64 heldId, qint64 examId, QDate month, ExamRulesForm rules)
{
    // This is a plain function, not a coroutine: it builds the body at once and hands on the task
    // of the overload below, which does the copy of api_.
    return updateHeld(heldId, heldBody(examId, month, rules));
}

QCoro::Task<Json> ExamsApi::updateHeld(qint64 heldId, Json body)
{
    AdminApi* api = api_;
    co_return co_await api->put("exams/held/" + id(heldId), std::move(body));
}

QCoro::Task<void> ExamsApi::deleteHeld(qint64 heldId)
{
    AdminApi* api = api_;
    co_await api->del("exams/held/" + id(heldId));
}

QCoro::Task<void> ExamsApi::createExamName(QString name)
{
    AdminApi* api = api_;
    // The name is sent as UTF-8 without trimming or a check for empty text.
    Json body{{"examName", name.toStdString()}};
    co_await api->post("exams/names", std::move(body));
}

QCoro::Task<JsonRows> ExamsApi::datesheetGrid(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classId", id(classId)},
        {"sectionId", id(sectionId)},
        {"campusId", id(campusId)},
    };
    // The rows are taken out here after the await resumes, not by a reader passed to getMapRead as
    // in heldList.
    co_return rowsOf(co_await api->getMap("exams/datesheet", std::move(query)));
}

QCoro::Task<Json> ExamsApi::saveDatesheet(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId,
                                          JsonRows entries)
{
    AdminApi* api = api_;
    // The ids go in as numbers here, whereas datesheetGrid sends the same four as text in its
    // query. The entries are moved, so a long sheet is not copied.
    Json body{
        {"examHeldId", examHeldId},
        {"classId", classId},
        {"sectionId", sectionId},
        {"campusId", campusId},
        {"entries", std::move(entries)},
    };
    co_return co_await api->put("exams/datesheet", std::move(body));
}

QCoro::Task<void> ExamsApi::deleteDatesheetRow(qint64 rowId)
{
    AdminApi* api = api_;
    co_await api->del("exams/datesheet/" + id(rowId));
}

QCoro::Task<JsonRows> ExamsApi::remarkConfig()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("exams/remark-config"));
}

QCoro::Task<void> ExamsApi::addRemarkConfig(qint64 code, QString remarks)
{
    AdminApi* api = api_;
    Json body{{"code", code}, {"remarks", remarks.toStdString()}};
    // The answer is dropped, so a caller that wants the updated list has to call remarkConfig
    // again.
    co_await api->post("exams/remark-config", std::move(body));
}

QCoro::Task<void> ExamsApi::deleteRemarkConfig(qint64 configId)
{
    AdminApi* api = api_;
    co_await api->del("exams/remark-config/" + id(configId));
}

QCoro::Task<JsonRows> ExamsApi::remarkPresets()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("lookups/remark-presets"));
}

QCoro::Task<JsonRows> ExamsApi::resultMissing(qint64 examHeldId, qint64 classId, qint64 subjectId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classId", id(classId)},
        {"subjectId", id(subjectId)},
        {"campusId", id(campusId)},
    };
    co_return rowsOf(co_await api->getMap("exams/result-missing", std::move(query)));
}

QCoro::Task<Json> ExamsApi::studentResults(qint64 examHeldId, QString regNo, qint64 campusId)
{
    AdminApi* api = api_;
    // regNo goes into the query untrimmed, unlike in FeeSetupApi::studentCard, so surrounding
    // spaces stay part of the value.
    QueryMap query{{"examHeldId", id(examHeldId)}, {"regNo", regNo}, {"campusId", id(campusId)}};
    co_return co_await api->getMap("results/student", std::move(query));
}

// Nothing is added to the body, so it must itself name the student and the exam held that
// studentResults takes as parameters.
QCoro::Task<Json> ExamsApi::saveStudentResults(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->put("results/student", std::move(body));
}

QCoro::Task<Json> ExamsApi::marksSheet(qint64 examHeldId, qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classSectionId", id(classSectionId)},
        {"subjectId", id(subjectId)},
    };
    // The whole answer is returned, so fields beside the rows reach the caller too.
    co_return co_await api->getMap("results/marks", std::move(query));
}

QCoro::Task<Json> ExamsApi::saveMarks(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, JsonRows entries)
{
    AdminApi* api = api_;
    // These are the three ids marksSheet queries by; passing the same values saves to the sheet
    // that was read.
    Json body{
        {"examHeldId", examHeldId},
        {"classSectionId", classSectionId},
        {"subjectId", subjectId},
        {"entries", std::move(entries)},
    };
    co_return co_await api->put("results/marks", std::move(body));
}

// Ids 7, 12, 3 and 450 give
// "results/marks?examHeldId=7&classSectionId=12&subjectId=3&admissionId=450". Decimal ids need no
// escaping in a URL; a text value joined on this way would have to be percent-encoded first.
QCoro::Task<void> ExamsApi::deleteMark(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, qint64 admissionId)
{
    AdminApi* api = api_;
    co_await api->del("results/marks?examHeldId=" + id(examHeldId) + "&classSectionId=" + id(classSectionId)
                      + "&subjectId=" + id(subjectId) + "&admissionId=" + id(admissionId));
}

QCoro::Task<JsonRows> ExamsApi::remarksSheet(qint64 examHeldId, qint64 classSectionId)
{
    AdminApi* api = api_;
    QueryMap query{{"examHeldId", id(examHeldId)}, {"classSectionId", id(classSectionId)}};
    // A class's thousands of students are taken apart beside the window.
    co_return co_await api->getMapRead<JsonRows>("results/remarks", [](const Json& answer) { return rowsOf(answer); },
                                                 std::move(query));
}

QCoro::Task<Json> ExamsApi::saveRemarks(qint64 examHeldId, qint64 classSectionId, JsonRows entries)
{
    AdminApi* api = api_;
    // No subject is sent, as in remarksSheet: remarks are addressed by exam held and class section
    // alone, while marks also need a subjectId.
    Json body{{"examHeldId", examHeldId}, {"classSectionId", classSectionId}, {"entries", std::move(entries)}};
    co_return co_await api->put("results/remarks", std::move(body));
}

}  // namespace zorvane
