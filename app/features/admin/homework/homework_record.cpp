#include "features/admin/homework/homework_record.h"

#include "core/endpoints/academics_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"

#include <QDate>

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
    const auto day = [&row](const char* key) { return writtenDay(member(row, key)).value_or(FieldClock::today()); };
    return homeworkValues(day("date"), day("dueDate"), asText(member(row, "description")));
}

Json homeworkBody(qint64 classSectionId, qint64 subjectId, const Json& values)
{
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
        if (key == "date")
            return QStringLiteral("Homework Date");
        if (key == "dueDate")
            return QStringLiteral("Submission Date");
        return QStringLiteral("Description");
    };
    return texts;
}

QCoro::Task<Json> currentHomework(AdminApi api, qint64 classSectionId, qint64 subjectId, qint64 id, Json unlisted)
{
    // A homework whose class or subject is not known cannot be looked up.
    if (classSectionId <= 0 || subjectId <= 0)
        co_return unlisted;
    const Json reply = co_await api.academics().homeworkList(classSectionId, subjectId);
    for (const Json& row : rowsOf(reply))
        if (asInt(member(row, "id")) == id)
            co_return homeworkValues(row);
    co_return unlisted;
}

}  // namespace zorvane
