/*
 * Puts a two-field create form above the list of stored remark entries. The constructor builds the
 * form and an empty list holder, and start() later fills that holder with the list, which loads at
 * once. Form, list and delete share one RecordListHandle, so the screen reaches the list through
 * it and keeps no rows of its own. Requests hold copies of the API handle and of the list handle,
 * while callbacks that touch the screen check a QPointer first, so an answer may come after the
 * page has closed.
 */
#include "features/admin/exams/remark_config_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kRemarkCodeWidth = 140;
constexpr double kRemarkTextWidth = 320;

// The same two names are written out as literals in the empty values, the check and the save
// below, so a key changed here has to change there too.
const QString kRemarkCodeKey = QStringLiteral("code");
const QString kRemarkTextKey = QStringLiteral("remarks");

}  // namespace

// Judges the code in two steps, so that a wrong kind of text and a missing value get different
// messages: "abc" is answered with kNotANumber, while a blank code, "0" and "-3" are answered with
// kRequired.
FieldErrors remarkConfigRefusal(const QString& code, const QString& remarks)
{
    FieldErrors errors;
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty() && !readsAsNumber(trimmed)) {
        errors.append({kRemarkCodeKey, Validators::kNotANumber});
    } else {
        // Blank text comes this way too, because the first branch takes only text that is not
        // empty.
        const std::optional<std::int64_t> whole = intFromText(trimmed.toStdString());
        if (!whole || *whole < 1)
            errors.append({kRemarkCodeKey, Validators::kRequired});
    }
    // Checked apart from the code, so one press of Create can mark both fields.
    if (remarks.trimmed().isEmpty())
        errors.append({kRemarkTextKey, Validators::kRequired});
    return errors;
}

// Builds everything that needs no request. The list is left to start(), so listHolder_ stays empty
// until then.
RemarkConfigScreen::RemarkConfigScreen(QWidget* parent)
    : QWidget(parent),
      list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Remark Configuration"));
    column->addWidget(page);

    RecordFormOptions options;
    options.fields = [](const Json&) {
        return QList<FieldSpec>{
            {.key = kRemarkCodeKey, .label = QStringLiteral("Code"), .kind = FieldKind::Number,
             .width = kRemarkCodeWidth, .required = true, .integer = true},
            {.key = kRemarkTextKey, .label = QStringLiteral("Remarks"), .width = kRemarkTextWidth,
             .required = true, .maxLength = kMaxRemarks},
        };
    };
    options.emptyValues = [] { return Json{{"code", ""}, {"remarks", ""}}; };
    // Uses the same rules as remarkConfigRefusal, read from the form's values, so a refused entry
    // is marked under its field.
    options.check = [](const Json& values) {
        return remarkConfigRefusal(asText(member(values, "code")), asText(member(values, "remarks")));
    };
    const auto api = api_;
    options.save = [api](Json values) -> QCoro::Task<void> {
        // Trimmed just as in the check, so " 7 " passes there and is sent here as 7.
        const qint64 code = intFromText(asText(member(values, "code")).trimmed().toStdString()).value_or(0);
        const QString remarks = asText(member(values, "remarks")).trimmed();
        // The client is a local of the coroutine and is made before the await, so nothing after
        // the suspension reads the lambda's capture.
        AdminApi local = apiIn(api);
        co_await local.exams().addRemarkConfig(code, remarks);
    };
    options.savedMessage = QStringLiteral("Record uploaded successfully.");
    // Every outcome of a create shows under the two fields, never as a snack; a failure that
    // names no field of this form goes under the remarks.
    const QPointer<RemarkConfigScreen> self(this);
    // The refusal can arrive after the page has closed, hence the guard before form_ is touched.
    options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
        if (!self)
            return;
        self->form_->showErrors(errors.isEmpty() ? FieldErrors{{kRemarkTextKey, message}}
                                                 : placeFieldErrors(errors, {kRemarkCodeKey, kRemarkTextKey}, message)
                                                       .withUnplacedUnder(kRemarkTextKey));
    };
    // The list is made once the screen stands in the shell, since it loads at once.
    const FormOverList made = RecordForm::overList(page, std::move(options), QStringLiteral("Remark Configuration"),
                                                   QStringLiteral("Create"),
                                                   QStringLiteral("Remark Configuration"), list_);
    // Both pointers are set only here; isBusy() and start() use them without a null check.
    form_ = made.form;
    listHolder_ = made.listHolder;
}

void RemarkConfigScreen::start()
{

    RecordList::Options options;
    // The handle that the form was given in the constructor, and the one entries() and remove() go
    // through.
    options.controller = list_;
    options.headers = {QStringLiteral("Code"), QStringLiteral("Remarks"), QStringLiteral("Action")};
    const auto api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.exams().remarkConfig();
    });
    const QPointer<RemarkConfigScreen> self(this);
    // Returns one cell per header, in the order of the headers. The click handler keeps its own
    // copy of the entry, since it runs long after the reference passed in has ended.
    options.rowBuilder = [self](const Json& entry, int) -> std::vector<TableCell> {
        TableCell action = TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                            .tooltip = QStringLiteral("Delete"),
                                                            .onTriggered = [self, entry] {
                                                                if (self)
                                                                    self->remove(entry);
                                                            }}});
        return {asText(member(entry, "code")), asText(member(entry, "remarks")), action};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("remarkList"));
}

// None has two sources: the list has not been made yet, or it exists and has no rows to report.
std::optional<JsonRows> RemarkConfigScreen::entries() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

bool RemarkConfigScreen::isBusy() const
{
    return form_->isBusy();
}

// Gathers the question, the request and the reload, and leaves their order to deleteAfterAsking.
// The entry is deleted by its "id"; the code appears only in the question.
void RemarkConfigScreen::remove(const Json& entry)
{
    const qint64 id = asInt(member(entry, "id"));
    const auto api = api_;
    // Holds the id and the API by value, so a delete already sent does not depend on the row or on
    // the screen.
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.exams().deleteRemarkConfig(id);
    };
    // The reload goes through the shared handle and not through `this`, for the same reason.
    const auto list = list_;
    std::function<QCoro::Task<void>()> reload = [list] { return list->reload(); };
    runDetached(
        deleteAfterAsking(this, {.record = QStringLiteral("Delete remark %1?").arg(asText(member(entry, "code"))),
                                 .question = QStringLiteral("Delete"),
                                 .send = std::move(action),
                                 .done = QStringLiteral("Success"),
                                 .reload = std::move(reload),
                                 .listed = {list, id}})
            .then([](bool) {}));
}

}  // namespace zorvane
