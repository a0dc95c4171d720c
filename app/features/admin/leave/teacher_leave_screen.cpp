/*
 * Lets the signed-in user apply for leave and lists the applications already made. The constructor
 * builds the form and leaves an empty holder below it, which start() later fills with the list.
 * Form and list share one RecordListHandle, and a saved application makes the list load again
 * through it. Data runs the other way too: the answer that fills the list also says whether the
 * account is linked to an employee, and setLinked() opens or closes the form by it.
 */
#include "features/admin/leave/teacher_leave_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/theme.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kOwnLeaveDateWidth = 200;
constexpr double kOwnLeaveTextWidth = 640;
constexpr int kOwnLeaveLines = 6;

// These keys name the form's fields, the members of its values and the places errors go. The
// constructor spells the same words out as literals for the empty values and the save, so a key
// changed here has to change there too.
const QString kFromKey = QStringLiteral("dateFrom");
const QString kToKey = QStringLiteral("dateTo");
const QString kDescriptionKey = QStringLiteral("description");

QList<FieldSpec> leaveFields(const Json&)
{
    return {
        {.key = kFromKey, .label = QStringLiteral("Date From"), .kind = FieldKind::Date, .width = kOwnLeaveDateWidth,
         .required = true},
        {.key = kToKey, .label = QStringLiteral("Date To"), .kind = FieldKind::Date, .width = kOwnLeaveDateWidth,
         .required = true},
        {.key = kDescriptionKey, .label = QStringLiteral("Description"), .kind = FieldKind::Multiline,
         .width = kOwnLeaveTextWidth, .required = true, .lines = kOwnLeaveLines},
    };
}

// Both refusals at once: no description, and a leave that ends before it starts.
FieldErrors leaveRefusal(const Json& values)
{
    FieldErrors errors;
    const std::optional<QDate> from = writtenDay(member(values, kFromKey.toStdString()));
    const std::optional<QDate> to = writtenDay(member(values, kToKey.toStdString()));
    // Compared only when both days could be read; a day that is missing adds no error here. The
    // same day twice passes as a one-day leave: 5 March to 5 March is accepted, 5 March to 4 March
    // is refused under Date To.
    if (from && to && *to < *from)
        errors.append({kToKey, QStringLiteral("Date To cannot be before Date From.")});
    // Trimmed as in the save below, so a description of spaces alone is refused instead of being
    // sent as an empty text.
    if (asText(member(values, kDescriptionKey.toStdString())).trimmed().isEmpty())
        errors.append({kDescriptionKey, QStringLiteral("This field is required")});
    return errors;
}

}  // namespace

QString ownLeaveStatus(const Json& value)
{
    // Compared with both booleans, not tested for truth: a null, as for an undecided application,
    // must end as "Pending" and not as "Rejected".
    if (value == Json(true))
        return QStringLiteral("Approved");
    if (value == Json(false))
        return QStringLiteral("Rejected");
    return QStringLiteral("Pending");
}

TeacherLeaveScreen::TeacherLeaveScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Leave Application"));
    column->addWidget(page);

    banner_ = new NoticeBanner(QStringLiteral("Your account is not linked to an employee, so it cannot apply for leave."),
                               Tone::Warning);
    // Hidden until a load of the list says otherwise, in step with linked_, which starts as true.
    banner_->hide();
    page->addChild(banner_);

    RecordFormOptions options;
    options.fields = leaveFields;
    options.emptyValues = [] {
        // Both ends start at today, so dates left untouched ask for a leave of one day. The day is
        // read at each call, not once when the screen is built.
        const QString today = ymd(FieldClock::today());
        return Json{{"dateFrom", today.toStdString()}, {"dateTo", today.toStdString()}, {"description", ""}};
    };
    options.check = leaveRefusal;
    const auto api = api_;
    options.save = [api](Json values) -> QCoro::Task<void> {
        const QString from = asText(member(values, "dateFrom"));
        const QString to = asText(member(values, "dateTo"));
        const QString description = asText(member(values, "description")).trimmed();
        // Everything the request needs is copied into locals before the co_await, so the coroutine
        // does not reach back into the screen, which may be gone by the time the answer comes.
        AdminApi local = apiIn(api);
        co_await local.attendance().applyLeave(from, to, description);
    };
    options.savedMessage = QStringLiteral("success");
    // A new one whose answer was lost is looked for in the list below.
    options.listed = list_;
    form_ = new RecordForm(std::move(options));
    create_ = actionButton(QStringLiteral("Create"), QStringLiteral("save"), ButtonKind::Filled);
    form_->setSaveButton(create_);
    // The slot holds the handle itself, so the reload it starts does not depend on the screen's
    // own member.
    const auto list = list_;
    connect(form_, &RecordForm::saved, this, [list] { runDetached(list->reload()); });
    page->addChild(new SectionCard(QStringLiteral("Leave Application"), form_, create_));

    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Application List"), listHolder_));
}

DateBox* TeacherLeaveScreen::fromBox() const { return form_->fields()->dateBox(kFromKey); }
DateBox* TeacherLeaveScreen::toBox() const { return form_->fields()->dateBox(kToKey); }
FieldErrorText* TeacherLeaveScreen::dateToError() const { return form_->fields()->errorLine(kToKey); }
AppTextField* TeacherLeaveScreen::description() const { return form_->fields()->textField(kDescriptionKey); }

GridTable* TeacherLeaveScreen::table() const
{
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

void TeacherLeaveScreen::setLinked(bool linked)
{
    // Flag, form and banner change together here; setting one of them elsewhere would let linked()
    // disagree with what the user sees.
    linked_ = linked;
    form_->setCanSave(linked);
    banner_->setVisible(!linked);
}

void TeacherLeaveScreen::start()
{

    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Date From"), QStringLiteral("Date To"), QStringLiteral("Description"),
                       QStringLiteral("Status"), QStringLiteral("Comments")};
    const auto api = api_;
    // A load can end after the screen is destroyed; the guarded pointer turns null then, and the
    // answer is no longer applied to the form.
    const QPointer<TeacherLeaveScreen> self(this);
    // The answer also says whether this account may apply at all.
    options.loader = [api, self](QString, int, int) -> QCoro::Task<Json> {
        AdminApi local = apiIn(api);
        const Json answer = co_await local.attendance().myLeaveApplications();
        // Only a literal true opens the form. This runs on each load that gets an answer, so a
        // reload after a save checks the link again; a request that throws leaves the form as it
        // was.
        if (self)
            self->setLinked(member(answer, "linked") == Json(true));
        // The loader ignores its three arguments and hands over the whole answer as one page, so
        // the total is simply the number of rows: 7 applications give a total of 7.
        const JsonRows rows = rowsOf(answer);
        co_return Json{{"items", Json(rows)}, {"total", rows.size()}};
    };
    options.rowBuilder = [](const Json& row, int) -> std::vector<TableCell> {
        // The cells follow the order of the headers above; a column added to one needs its place
        // in the other.
        return {dateText(member(row, "dateFrom")), dateText(member(row, "dateTo")), asText(member(row, "description")),
                ownLeaveStatus(member(row, "status")), asText(member(row, "comments"))};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("applicationList"));
}

}  // namespace zorvane
