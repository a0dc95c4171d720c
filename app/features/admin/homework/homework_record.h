#pragma once
// A homework as its forms edit it (the homework page's, the evaluation's dialog): the values a
// save sends, read from a row of the school's lists, the homework as the school holds it now
// for the merge before a save, and how the question asked beside another user's save names
// its fields.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/save_merge.h"

#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zorvane {

// The form's values of a homework: "date", "dueDate" (as "yyyy-MM-dd") and the trimmed
// "description".
Json homeworkValues(const QDate& date, const QDate& due, const QString& description);
// The same as a row of a list gives them (a missing day is today).
Json homeworkValues(const Json& row);
// The request body of a save of those values for a class-section's subject.
Json homeworkBody(qint64 classSectionId, qint64 subjectId, const Json& values);

// "Homework Date", "Submission Date", "Description".
ConflictTexts homeworkConflictTexts();

// The values of homework `id` as the school lists it now for its class-section and subject;
// `unlisted` when it is no longer listed, or its class or subject is not known (nothing to
// merge with).
QCoro::Task<Json> currentHomework(AdminApi api, qint64 classSectionId, qint64 subjectId, qint64 id, Json unlisted);

}  // namespace zorvane
