#pragma once
// A homework as its forms edit it (the homework page's, the evaluation's dialog): the record a
// save sends, read from a row of the school's lists, the homework as the school holds it now,
// read again by its id, for the merge before a save, and how the question asked beside another
// user's save names its fields.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/save_merge.h"

#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

// Where the school lists a homework: its class-section and subject; and the class and campus
// among whose subjects another user may move it.
struct HomeworkPlace {
    qint64 classSectionId = 0;
    qint64 subjectId = 0;
    qint64 classId = 0;
    qint64 campusId = 0;
};

// The form's values of a homework: "date", "dueDate" (as "yyyy-MM-dd") and the trimmed
// "description".
Json homeworkValues(const QDate& date, const QDate& due, const QString& description);
// The same as a row of a list gives them (a missing day is today).
Json homeworkValues(const Json& row);
// The request body of a save of those values for a class-section's subject, which is also the
// record an edit merges: "classSectionId", "subjectId", "date", "dueDate", "description".
Json homeworkBody(qint64 classSectionId, qint64 subjectId, const Json& values);

// "Class", "Subject", "Homework Date", "Submission Date", "Description".
ConflictTexts homeworkConflictTexts();

// The homework `id` as the school lists it now, as its edit would send it untouched (the body
// of the class-section and subject it is listed under and of its row): looked for under `place`
// first, then under the other subjects of its class, as another user may have filed it under
// another subject; none when none of them lists it (removed, or moved out of its class).
QCoro::Task<std::optional<Json>> homeworkById(AdminApi api, HomeworkPlace place, qint64 id);
// The same for the read again before a save: a homework none of them lists throws the refusal
// kRecordGone, so that nothing is saved over it and it is never made again.
QCoro::Task<Json> currentHomework(AdminApi api, HomeworkPlace place, qint64 id);

}  // namespace zorvane
