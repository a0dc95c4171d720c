#include "features/admin/homework/homework_record.h"

#include "core/endpoints/academics_api.h"
#include "core/models/json_values.h"

#include <QDate>

namespace zorvane {

Json homeworkValues(const Json& row)
{
    const auto day = [&row](const char* key) {
        return ymd(writtenDay(member(row, key)).value_or(QDate::currentDate())).toStdString();
    };
    Json values = Json::object();
    values["date"] = day("date");
    values["dueDate"] = day("dueDate");
    values["description"] = asText(member(row, "description")).toStdString();
    return values;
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
