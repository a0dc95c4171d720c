/*
 * Homework travels between list rows, forms and requests in one JSON shape, so a row read back can
 * be compared field by field with what a form would send. Both ways of reading values end in the
 * same formatting, and homeworkBody puts the class-section and subject in front. The lookup by id
 * goes through the subject lists part by part and builds its result from the part that held the
 * row; currentHomework turns an empty result into an exception.
 */
#include "features/admin/homework/homework_record.h"

#include "core/endpoints/academics_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_by_id.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QList>

#include <coroutine>
#include <memory>

namespace zorvane {

Json homeworkValues(const QDate& date, const QDate& due, const QString& description)
{
    Json values = Json::object();
    values["date"] = ymd(date).toStdString();
    values["dueDate"] = ymd(due).toStdString();
    values["description"] = description.trimmed().toStdString();
    return values;
}

Json homeworkValues(const Json& row)
{
    // Reading the row's day into a QDate and writing it again with ymd gives it the same form as a
    // day picked in the form, so an untouched date does not look edited.
    const auto day = [&row](const char* key) { return writtenDay(member(row, key)).value_or(FieldClock::today()); };
    return homeworkValues(day("date"), day("dueDate"), asText(member(row, "description")));
}

Json homeworkBody(qint64 classSectionId, qint64 subjectId, const Json& values)
{
    // Only these keys are sent; anything else in the values is left out.
    Json body = Json::object();
    body["classSectionId"] = classSectionId;
    body["subjectId"] = subjectId;
    body["date"] = member(values, "date");
    body["dueDate"] = member(values, "dueDate");
    body["description"] = member(values, "description");
    return body;
}

ConflictTexts homeworkConflictTexts()
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        if (key == "classSectionId")
            return QStringLiteral("Class");
        if (key == "subjectId")
            return QStringLiteral("Subject");
        if (key == "date")
            return QStringLiteral("Homework Date");
        if (key == "dueDate")
            return QStringLiteral("Submission Date");
        // Any key not named above ends here, so a field added to the body needs a branch of its
        // own or the question would call it Description.
        return QStringLiteral("Description");
    };
    return texts;
}

QCoro::Task<std::optional<Json>> homeworkById(AdminApi api, HomeworkPlace place, qint64 id)
{
    // A homework whose class or subject is not known cannot be looked up.
    if (place.classSectionId <= 0 || place.subjectId <= 0)
        co_return std::nullopt;
    // The subjects listed in turn: the homework's own first, then the other subjects of its
    // class, once they have been read.
    auto subjects = std::make_shared<QList<qint64>>(QList<qint64>{place.subjectId});
    // Shared, like the subjects, because each call for a part must see what earlier calls added;
    // the flag keeps the class's subjects from being read twice.
    auto walked = std::make_shared<bool>(false);
    const ListParts parts = [api, place, subjects, walked](int at) -> QCoro::Task<std::optional<JsonRows>> {
        AdminApi local = api;
        // With subject 4 in the place and 4, 7 and 9 in the class, part 0 lists 4, part 1 runs
        // past the end, appends 7 and 9 and lists 7, part 2 lists 9 and part 3 ends the search.
        if (at >= subjects->size() && !*walked && place.classId > 0 && place.campusId > 0) {
            *walked = true;
            const JsonRows rows = co_await local.academics().homeworkSubjects(place.classId, place.campusId);
            for (const Json& row : rows) {
                const qint64 subject = asInt(member(row, "subjectId"));
                if (subject > 0 && !subjects->contains(subject))
                    subjects->append(subject);
            }
        }
        if (at >= subjects->size())
            co_return std::nullopt;
        co_return rowsOf(co_await local.academics().homeworkList(place.classSectionId, subjects->at(at)));
    };
    const std::optional<RowFound> found = co_await rowByIdIn(parts, id);
    if (!found)
        co_return std::nullopt;
    // The subject comes from the part where the row was found, not from the place, so a homework
    // moved to another subject shows up as a change of subject.
    co_return homeworkBody(place.classSectionId, subjects->at(found->part), homeworkValues(found->row));
}

QCoro::Task<Json> currentHomework(AdminApi api, HomeworkPlace place, qint64 id)
{
    std::optional<Json> held = co_await homeworkById(std::move(api), place, id);
    if (!held)
        throw ApiException(kRecordGone);
    co_return std::move(*held);
}

}  // namespace zorvane
