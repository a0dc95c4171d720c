/*
 * Holds the dialogs that move, delete, re-admit and import students, and those that edit class
 * names and class subjects. In the dialog classes a refresh() derives what is enabled from the
 * fields, so code that changes a field calls it afterwards. The sending coroutines copy their
 * input first, run the request, and touch the dialog again only after checking that it still
 * exists. The import and subject dialogs load through a RecordEditor, whose load returns a
 * function that applies the answer. Where an answer may be lost, a later read decides what became
 * of the change or shows the current state.
 */
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/chip_list.h"
#include "shared/admin_ui/outside_text.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace zorvane {

namespace {

constexpr int kChangeSectionWidth = 440;
constexpr int kBulkDeleteWidth = 440;
constexpr int kReadmitWidth = 400;
// The change-section dialog asks in pages of this size and takes the whole class-section;
// the bulk delete lists the first page only.
constexpr int kMovePage = 500;
constexpr int kDeletePage = 200;
constexpr int kReadmitReasonLength = 500;
constexpr int kDeletedLineWeight = 700;

}  // namespace

// ---- ChangeSectionDialog ------------------------------------------------------------------------------

ChangeSectionDialog::ChangeSectionDialog(AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Change class section"), kChangeSectionWidth, parent)
{
    from_ = new PickDropdown(QStringLiteral("From class and section"), kChangeSectionWidth);
    form()->addWidget(from_);
    form()->addWidget(studentsLine());
    ticks_ = studentTickList(kChangeSectionWidth, this);
    // The callback is refresh() because the Move button depends on whether ticked_ is empty.
    followTicks(ticks_, students_, ticked_, [this] { refresh(); });
    form()->addWidget(ticks_);
    to_ = new PickDropdown(QStringLiteral("To class and section"), kChangeSectionWidth);
    form()->addWidget(to_);

    cancel_ = addButton(QStringLiteral("Cancel"), false);
    move_ = addButton(QStringLiteral("Move"), true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(move_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    // The dropdown reports an id, which is turned into its option through the lookups; before
    // those have arrived there is nothing to resolve it with, so the pick is ignored.
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    connect(to_, &PickDropdown::changed, this, [this](qint64 id) {
        if (!lookups_)
            return;
        toChoice_ = classSectionById(*lookups_, id);
        to_->setValue(id);
        refresh();
    });
    refresh();
}

QProgressBar* ChangeSectionDialog::loadingBar() const { return studentsLine()->bar(); }

// Both dropdowns offer the same class-sections. Choosing the same one on both sides is possible
// here and is stopped by refresh(), which keeps Move disabled.
void ChangeSectionDialog::lookupsArrived()
{
    from_->setItems(classSectionItems(*lookups_));
    to_->setItems(classSectionItems(*lookups_));
}

void ChangeSectionDialog::refresh()
{
    const bool busy = isBusy();
    from_->setEnabled(!busy);
    to_->setEnabled(!busy);
    ticks_->setEnabled(!busy);
    // A running request blocks Cancel, but a held one, which is waiting for its check, can be
    // left.
    cancel_->setEnabled(!busy || isHeld());
    // Two different class-sections and at least one tick are needed. From 7 to 7 stays disabled
    // whatever is ticked; from 7 to 9 with three ticks is enabled once nothing is running.
    move_->setEnabled(fromChoice_ && toChoice_ && fromChoice_->id != toChoice_->id && !ticked_.isEmpty() && !busy);
}

QCoro::Task<void> ChangeSectionDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    // The old students and ticks are cleared before the new ones are asked for. With ticked_
    // empty, refresh() disables Move, so the students of the previous class-section cannot be sent
    // under the new choice while the load runs. Without an option the method ends after this
    // clearing and starts no load.
    fromChoice_ = option;
    from_->setValue(option ? std::optional<qint64>(option->id) : std::nullopt);
    students_.clear();
    ticked_.clear();
    showStudents();
    refresh();
    if (!option) {
        studentsLine()->dropLoad();
        co_return;
    }
    // Only the latest choice's students show, also when the same class-section is picked again.
    const QPointer<ChangeSectionDialog> self(this);
    // The answer can come after the dialog has gone, so the function holds a QPointer and does
    // nothing once that is null.
    const std::function<void(std::vector<StudentRow>)> show = [self](std::vector<StudentRow> rows) {
        if (!self)
            return;
        self->students_ = std::move(rows);
        // Every student starts ticked; the ticks are a set: a student listed twice is still
        // moved once.
        self->ticked_.clear();
        // Rows with the ids 4, 9 and 4 leave students_ with three rows but ticked_ with 4 and 9,
        // so the count in the success message is 2. The order of first appearance is kept.
        QSet<qint64> seen;
        for (const StudentRow& row : self->students_)
            if (!seen.contains(row.id)) {
                seen.insert(row.id);
                self->ticked_.append(row.id);
            }
        self->showStudents();
        self->refresh();
    };
    const ClassSectionOption from = *option;
    // The true flag asks for the whole class-section: 1200 students come as pages of 500, 500 and
    // 200.
    co_await loadStudents(from, kMovePage, true, show);
}

void ChangeSectionDialog::showStudents() { ticks_->setTicks(studentTicks(students_, ticked_)); }

QCoro::Task<void> ChangeSectionDialog::save()
{
    // The button's state is the gate for the whole method. refresh() enables it only with both
    // choices set and a tick present, which is what makes the dereferences of toChoice_ and
    // fromChoice_ below valid.
    if (!move_->isEnabled())
        co_return;
    // The ids and the target are copied so that the request, the success message and the check
    // after a lost answer speak of the same students, whatever happens to the dialog's fields
    // meanwhile.
    const QList<qint64> ids = ticked_;
    const ClassSectionOption target = *toChoice_;
    QPointer<ChangeSectionDialog> self(this);
    AdminApi api = api_;
    ServerAction request = [api, ids, target]() -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().changeSection(ids, target.id);
    };
    std::optional<QString> done = QString::number(ids.size()) + QStringLiteral(" student(s) moved to ") +
                                  classSectionText(target) + QStringLiteral(".");
    // After an answer that was lost the class-section moved from is read again: a student
    // who was moved is no longer in it.
    const ClassSectionOption from = *fromChoice_;
    const bool moved = co_await send(std::move(request), std::move(done), studentsLeaving(from, kMovePage),
                                     studentsSent(ids));
    // The dialog may have been destroyed during the await. When the move did not go through, it
    // stays open with its choices intact.
    if (self && moved)
        self->accept();
}

// ---- BulkDeleteDialog -----------------------------------------------------------------------------------

QString keptLine(const BulkDeleteResult& result)
{
    // Gives the number of students kept and the distinct reasons in order of first appearance.
    // Three skipped students with the reasons "has fees", "has fees" and "has results" give "3
    // kept: has fees; has results".
    QStringList reasons;
    for (const auto& [id, reason] : result.skipped)
        if (!reasons.contains(reason))
            reasons.append(reason);
    return QString::number(result.skipped.size()) + QStringLiteral(" kept: ") + reasons.join(QStringLiteral("; "));
}

BulkDeleteDialog::BulkDeleteDialog(AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Delete students"), kBulkDeleteWidth, parent)
{
    form()->addWidget(dialogNote(
        QStringLiteral("Only students without fee, result or attendance records are deleted; the others are kept."), this));
    from_ = new PickDropdown(QStringLiteral("Class and section"), kBulkDeleteWidth);
    form()->addWidget(from_);
    form()->addWidget(studentsLine());
    ticks_ = studentTickList(kBulkDeleteWidth, this);
    followTicks(ticks_, students_, ticked_, [this] { refresh(); });
    form()->addWidget(ticks_);
    confirm_ = new AppTextField(QStringLiteral("Type DELETE to confirm"), 1, this);
    form()->addWidget(confirm_);

    deletedLine_ = new QLabel(this);
    deletedLine_->setTextFormat(Qt::PlainText);
    kit::setText(deletedLine_, TextRole::BodyMedium, ColorRole::Success, kDeletedLineWeight);
    deletedLine_->hide();
    form()->addWidget(deletedLine_);
    keptLine_ = new QLabel(this);
    // The reasons come from the server. Plain text keeps QLabel from reading anything that looks
    // like markup in them as formatting.
    keptLine_->setTextFormat(Qt::PlainText);
    keptLine_->setWordWrap(true);
    setTextColor(keptLine_, ColorRole::Warning);
    keptLine_->hide();
    form()->addWidget(keptLine_);

    close_ = addButton(QStringLiteral("Cancel"), false);
    delete_ = addButton(QStringLiteral("Delete"), true);
    setButtonKind(delete_, ButtonKind::Danger);
    // This connects the dialog's own reject(), so the button, like Escape, goes through the check
    // for a finished deletion.
    connect(close_, &QPushButton::clicked, this, &BulkDeleteDialog::reject);
    connect(delete_, &QPushButton::clicked, this, [this] { runDetached(remove()); });
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    // Delete depends on the typed word, so its state is worked out again at each edit.
    connect(confirm_, &AppTextField::textEdited, this, [this] { refresh(); });
    refresh();
}

QProgressBar* BulkDeleteDialog::loadingBar() const { return studentsLine()->bar(); }

// Closes the dialog in one of three ways: not at all while a request runs, as accepted once a
// deletion has been answered, and as cancelled otherwise. Accepting after a deletion matters even
// when the user presses Close or Escape, because the students are already gone and the dialog's
// result has to say so.
void BulkDeleteDialog::reject()
{
    if (isBusy())
        return;
    if (result_) {
        accept();
        return;
    }
    LookupsDialog::reject();
}

void BulkDeleteDialog::lookupsArrived() { from_->setItems(classSectionItems(*lookups_)); }

void BulkDeleteDialog::refresh()
{
    const bool busy = isBusy();
    // A dialog with a result is finished: the class-section and ticks stay frozen, the Delete
    // button disappears and Cancel becomes Close. Another deletion needs a new dialog.
    const bool frozen = busy || result_.has_value();
    from_->setEnabled(!frozen);
    ticks_->setEnabled(!frozen);
    confirm_->setEnabled(!result_);
    close_->setText(result_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    close_->setEnabled(!busy);
    delete_->setVisible(!result_);
    // Spaces around the word are ignored but its case counts: " DELETE " passes and "delete" does
    // not.
    delete_->setEnabled(!ticked_.isEmpty() && confirm_->text().trimmed() == QStringLiteral("DELETE") && !busy &&
                        !result_);
}

QCoro::Task<void> BulkDeleteDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    // A pick is ignored while a request runs and after a result. remove() also calls this method
    // after a lost answer, which works because the request has ended by then and no result was
    // set.
    if (isBusy() || result_)
        co_return;
    // The choice is remembered so that remove() can load the same class-section again after a lost
    // answer.
    choice_ = option;
    from_->setValue(option ? std::optional<qint64>(option->id) : std::nullopt);
    students_.clear();
    ticked_.clear();
    showStudents();
    refresh();
    if (!option) {
        studentsLine()->dropLoad();
        co_return;
    }
    const QPointer<BulkDeleteDialog> self(this);
    const std::function<void(std::vector<StudentRow>)> show = [self](std::vector<StudentRow> rows) {
        if (!self)
            return;
        self->students_ = std::move(rows);
        // Nothing starts ticked here, unlike in the change-section dialog, so Delete stays
        // disabled until the user ticks someone. Loading again also drops the earlier ticks.
        self->ticked_.clear();
        self->showStudents();
        self->refresh();
    };
    const ClassSectionOption chosen = *option;
    // The false flag stops after the first page. Of a class-section with 230 students, 200 are
    // listed and the other 30 cannot be ticked here.
    co_await loadStudents(chosen, kDeletePage, false, show);
}

void BulkDeleteDialog::showStudents() { ticks_->setTicks(studentTicks(students_, ticked_)); }

QCoro::Task<void> BulkDeleteDialog::remove()
{
    // An enabled button means that there are ticks, the word has been typed, nothing runs and no
    // result stands yet.
    if (!delete_->isEnabled())
        co_return;
    const QList<qint64> ids = ticked_;
    QPointer<BulkDeleteDialog> self(this);
    AdminApi api = api_;
    // The answer and the lost flag are shared with the request, so the request can write them
    // without touching the dialog, which may be gone before it ends.
    auto answer = std::make_shared<BulkDeleteResult>();
    auto lost = std::make_shared<bool>(false);
    ServerAction request = [api, ids, answer, lost]() -> QCoro::Task<void> {
        AdminApi call = api;
        try {
            *answer = co_await call.students().bulkDeleteStudents(ids);
        } catch (const ApiException& e) {
            *lost = e.outcomeUnknown();
            // The exception is passed on after its outcome has been noted; swallowing it would
            // make the failed deletion look like a success to send().
            throw;
        }
    };
    // No success message is given, because the counts are shown on the dialog's own lines, which
    // stay open for reading.
    std::optional<QString> done = std::nullopt;
    const bool deleted = co_await send(std::move(request), std::move(done), {}, {}, true);
    if (!self)
        co_return;
    if (!deleted) {
        // Deleted or not: the class-section is read again, so the students still there show.
        if (*lost)
            co_await self->pickFrom(self->choice_);
        co_return;
    }
    // The result is set before refresh(), which switches the dialog to its finished state from it.
    // From here on closing counts as accepted.
    self->result_ = *answer;
    self->deletedLine_->setText(QString::number(answer->deleted) + QStringLiteral(" student(s) deleted."));
    self->deletedLine_->show();
    self->keptLine_->setText(keptLine(*answer));
    // Without skipped students the text would read "0 kept: ", so the line is hidden.
    self->keptLine_->setVisible(!answer->skipped.isEmpty());
    self->refresh();
}

// ---- ReadmitDialog -----------------------------------------------------------------------------------------

ReadmitDialog::ReadmitDialog(qint64 studentId, const QString& studentName, AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Re-admit ") + studentName, kReadmitWidth, parent),
      studentId_(studentId)
{
    session_ = new PickDropdown(QStringLiteral("Session"), kReadmitWidth);
    form()->addWidget(session_);
    classSection_ = new PickDropdown(QStringLiteral("Class and section"), kReadmitWidth);
    form()->addWidget(classSection_);
    reason_ = new AppTextField(QStringLiteral("Reason (optional)"), 1, this);
    reason_->setInputValidator(new LengthValidator(kReadmitReasonLength));
    form()->addWidget(reason_);
    auto* counter = dialogNote(QStringLiteral("0/%1").arg(kReadmitReasonLength), this);
    counter->setObjectName(QStringLiteral("reason-counter"));
    counter->setAlignment(Qt::AlignRight);
    form()->addWidget(counter);
    // The counter counts the text as typed, while save() sends it trimmed: "moved " shows 6/500
    // and five characters are sent.
    connect(reason_, &AppTextField::textEdited, counter, [counter](const QString& text) {
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kReadmitReasonLength));
    });

    cancel_ = addButton(QStringLiteral("Cancel"), false);
    readmit_ = addButton(QStringLiteral("Re-admit"), true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(readmit_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    // The session's id is kept as it comes, while the class-section's id below is resolved to its
    // option and therefore needs the lookups.
    connect(session_, &PickDropdown::changed, this, [this](qint64 id) {
        sessionId_ = id;
        session_->setValue(id);
        refresh();
    });
    connect(classSection_, &PickDropdown::changed, this, [this](qint64 id) {
        if (!lookups_)
            return;
        choice_ = classSectionById(*lookups_, id);
        classSection_->setValue(id);
        refresh();
    });
    refresh();
}

// The session named as current by the lookups is preselected, but the class-section is left open.
// Re-admit therefore stays disabled until a class-section is picked, and that pick calls
// refresh().
void ReadmitDialog::lookupsArrived()
{
    session_->setItems(sessionItems(*lookups_));
    classSection_->setItems(classSectionItems(*lookups_));
    sessionId_ = lookups_->currentSessionId;
    session_->setValue(sessionId_);
}

void ReadmitDialog::refresh()
{
    const bool busy = isBusy();
    session_->setEnabled(!busy);
    classSection_->setEnabled(!busy);
    cancel_->setEnabled(!busy || isHeld());
    readmit_->setEnabled(sessionId_ && choice_ && !busy);
}

QCoro::Task<void> ReadmitDialog::save()
{
    // refresh() enables the button only with a session and a class-section chosen, so both
    // dereferences below are valid.
    if (!readmit_->isEnabled())
        co_return;
    Json body = Json::object();
    body["sessionId"] = *sessionId_;
    body["classSectionId"] = choice_->id;
    // An empty reason is still sent, as an empty string, so the field is present in the body
    // either way.
    body["reason"] = reason_->text().trimmed().toStdString();
    const qint64 id = studentId_;
    QPointer<ReadmitDialog> self(this);
    AdminApi api = api_;
    ServerAction request = [api, id, body]() -> QCoro::Task<void> {
        AdminApi call = api;
        // The captured body is const inside the lambda and is needed again for the check, so a
        // copy is what gets moved into the call.
        Json sent = body;
        co_await call.students().readmitStudent(id, std::move(sent));
    };
    const QString readmitted = QStringLiteral("Student re-admitted.");
    std::optional<QString> done = readmitted;
    // After an answer that was lost the student is read again: re-admitted, the student no
    // longer stands among the expelled, and the dialog ends as saved.
    ReadBack expelled;
    // Answers with one row while the student is still expelled and with none otherwise. For
    // student 42, a row with id 42 means the re-admission did not happen, and an empty list means
    // it did; leaves tells the check to read the absence that way.
    expelled.rows = [api, id](Json) -> QCoro::Task<JsonRows> {
        AdminApi call = api;
        const StudentDetail student = co_await call.students().student(id);
        co_return student.isExpelled ? JsonRows{Json{{"id", id}}} : JsonRows{};
    };
    expelled.records = [id](const Json&) { return JsonRows{Json{{"id", id}}}; };
    expelled.leaves = true;
    const bool readmittedNow = co_await send(std::move(request), std::move(done), std::move(expelled), body);
    if (self && readmittedNow)
        self->accept();
}


namespace {

constexpr int kImportDialogContentWidth = 440;
constexpr int kSubjectsDialogContentWidth = 420;
constexpr int kActionsChipGap = 8;  // between the subjects' chips, as the flow of chips had it
constexpr int kClassNameMaxLength = 100;
constexpr int kActionsButtonIconSize = 18;

// The text of a failure, as every screen shows it.
QString actionsFailureText(std::exception_ptr failure)
{
    // Throwing the stored exception again is what allows it to be sorted by type. The pointer must
    // not be null, since rethrowing a null exception_ptr is undefined.
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return kGenericFailure;
    }
}

// A hidden line of plain text in a colour role.
QLabel* actionsMessage(ColorRole color, QWidget* parent)
{
    auto* label = kit::plainLabel(QString(), parent);
    setTextColor(label, color);
    label->hide();
    return label;
}

void actionsShowMessage(QLabel* label, const std::optional<QString>& text)
{
    // What decides is whether a text is present, not whether it has characters: nullopt hides the
    // line, while a present but empty text leaves it visible.
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

QPushButton* actionsIconButton(const QString& text, const QString& icon, ButtonKind kind, ColorRole iconColor,
                               QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setButtonKind(button, kind);
    button->setIcon(materialIcon(icon, iconColor, kActionsButtonIconSize));
    button->setIconSize(QSize(kActionsButtonIconSize, kActionsButtonIconSize));
    // Push buttons inside a QDialog are auto-default, so Return could press this one. Turning that
    // off leaves Return to the main action.
    button->setAutoDefault(false);
    return button;
}

QPushButton* actionsTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setButtonKind(button, ButtonKind::Text);
    button->setAutoDefault(false);
    return button;
}

AppDropdown::Items actionsCampusItems(const CampusChoices& campuses)
{
    AppDropdown::Items items;
    for (const auto& [id, text] : campuses)
        items.append({QVariant::fromValue(qint64(id)), text});
    return items;
}

// Gives the id a dropdown value stands for, or none if the value is not a number. A value of 7
// gives 7, while an invalid QVariant or the text "abc" gives nullopt, so handlers can ignore it
// instead of taking it as id 0.
std::optional<qint64> actionsIdOf(const QVariant& value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value.isValid() && ok ? std::optional(id) : std::nullopt;
}

// The title line of the dialogs.
QLabel* actionsTitle(const QString& text, QWidget* parent)
{
    auto* title = kit::plainLabel(text, parent);
    setTextStyle(title, TextRole::TitleLarge);
    return title;
}

// A dialog of this file over the window of `context`, closed with `context`.
template <typename D>
D* actionsPlaceDialog(D* dialog, QWidget* context)
{
    // The dialog deletes itself on closing, and open() returns at once without waiting for it. The
    // pointer returned below is therefore good only until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    dialog->open();
    // It starts on its first stop once its parts have come, as a page does.
    keys::focusFirstStop(dialog);
    return dialog;
}

// The answer of a dialog, delivered from the event loop once the dialog has closed.
struct ActionsAnswer {
    // Empty until the dialog has answered. The waiting handle is set only if the awaiting
    // coroutine got there first.
    std::optional<bool> value;
    std::coroutine_handle<> waiting;
};

struct ActionsAnswerAwaiter {
    std::shared_ptr<ActionsAnswer> state;
    // An answer that is already there is taken without suspending; nothing would resume the
    // coroutine later in that case.
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    // Reached only with a value present: either await_ready() saw one, or the timer stored it
    // before resuming.
    bool await_resume() const noexcept { return *state->value; }
};

// Turns a dialog's answered signal into something to await. A QCoro task runs at once up to its
// first suspension, so the signal is connected as soon as this is called, which should happen
// before the dialog opens.
template <typename D>
QCoro::Task<bool> actionsAnswerOf(D* dialog)
{
    auto state = std::make_shared<ActionsAnswer>();
    QObject::connect(dialog, &D::answered, [state](bool answer) {
        // The answer goes through the event loop because the signal can be sent from the dialog's
        // destructor, and the waiting code must not run in the middle of that. The lambda shares
        // the state and holds no pointer to the dialog, so it works after the dialog is gone.
        QTimer::singleShot(0, [state, answer] {
            if (state->value)
                return;
            state->value = answer;
            // The handle is taken out before it is used, so the same suspension cannot be resumed
            // twice.
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    });
    ActionsAnswerAwaiter awaiter{state};  // a local: GCC 12 destroys a temporary awaiter twice
    co_return co_await awaiter;
}

}  // namespace

// ---- ImportStudentsDialog ---------------------------------------------------------------------------

ImportStudentsDialog::ImportStudentsDialog(AdminApi api, CampusChoices campuses, QWidget* parent)
    : RecordDialog(parent), api_(std::move(api)), campuses_(std::move(campuses))
{
    setWindowTitle(QStringLiteral("Import students"));
    setModal(true);
    if (!campuses_.isEmpty())
        campus_ = campuses_.first().first;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(Dims::of(ScreenClass::Desktop).rowGap);
    title_ = actionsTitle(QStringLiteral("Import students"), this);
    column->addWidget(title_);

    auto* content = new QWidget(this);
    content->setMaximumWidth(kImportDialogContentWidth);
    content->setMinimumWidth(qMin(kImportDialogContentWidth, kPhoneLayoutWidth / 2));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    // editor_ is created further down. The lambda reads it through this when it runs, not when it
    // is made, so the order here is fine.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); }, content);
    body->addWidget(sign);
    auto* formHolder = new QWidget(content);
    formHolder_ = new QVBoxLayout(formHolder);
    formHolder_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(formHolder);
    resultLabel_ = actionsMessage(ColorRole::Success, content);
    kit::setText(resultLabel_, TextRole::BodyMedium, ColorRole::Success, QFont::Bold);
    errorLabel_ = actionsMessage(ColorRole::DangerFg, content);
    body->addWidget(resultLabel_);
    body->addWidget(errorLabel_);
    column->addWidget(content, 1);

    close_ = actionsTextButton(QStringLiteral("Cancel"), this);
    import_ = new QPushButton(QStringLiteral("Import"), this);
    setButtonKind(import_, ButtonKind::Filled);
    import_->setAutoDefault(false);
    keys::markMainAction(import_);
    connect(close_, &QPushButton::clicked, this, &ImportStudentsDialog::reject);
    connect(import_, &QPushButton::clicked, this, [this] { runDetached(send()); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close_);
    actions->addWidget(import_);
    column->addLayout(actions);

    // The finished signal covers both accepting and rejecting. A dialog destroyed without
    // finishing is answered by the destructor.
    connect(this, &QDialog::finished, this, [this](int result) { finishWith(result == QDialog::Accepted); });

    const QPointer<ImportStudentsDialog> self(this);
    const AdminApi calls = api_;
    RecordEditorOptions options;
    options.load = [self, calls]() -> QCoro::Task<std::function<void()>> {
        AdminApi copy = calls;
        StudentsApi students(copy);
        const ClassLookups loaded = co_await students.classLookups();
        // The fetched lookups are applied in this second step, which holds the dialog weakly. It
        // does nothing if lookups are already there, so a repeated load neither builds the form
        // twice nor overwrites the session chosen meanwhile.
        co_return [self, loaded] {
            if (!self || self->lookups_)
                return;
            self->lookups_ = loaded;
            self->sessionId_ = loaded.currentSessionId;
            self->buildForm();
            self->refresh();
        };
    };
    // The messages show on the window the dialog stands over.
    options.saysOn = parent;
    options.onHeld = [self](bool) {
        if (self)
            self->refresh();
    };
    editor_ = new RecordEditor(this, formHolder, sign, std::move(options));
    setEditor(editor_);
    connect(editor_, &RecordEditor::busyChanged, this, [this] { refresh(); });
    // A sheet chosen, or another session, campus or class-section than the form opened with.
    new UnsavedEdits(this, [this] {
        // Once a result stands the students are in, so the chosen sheet no longer counts as
        // unsaved.
        return lookups_ && !result_ &&
               (file_ || classSection_ || sessionId_ != lookups_->currentSessionId ||
                (!campuses_.isEmpty() && campus_ != campuses_.first().first));
    });
    // Needs editor_, which isBusy() reads, so it stands after the editor's creation. It puts the
    // buttons in their state before the lookups arrive: Import disabled, Cancel enabled or not by
    // whether the editor is busy.
    refresh();
    runDetached(editor_->load());
}

bool ImportStudentsDialog::isBusy() const { return editor_->isBusy(); }

QProgressBar* ImportStudentsDialog::spinner() const { return editor_->sign()->bar(); }

LoadSign* ImportStudentsDialog::loadSign() const { return editor_->sign(); }

ImportStudentsDialog::~ImportStudentsDialog() { finishWith(false); }

// The first call decides. A dialog that closes sends finished and is then deleted, so the
// destructor calls this a second time with false; answered_ keeps that from reaching the listeners
// after a true.
void ImportStudentsDialog::finishWith(bool imported)
{
    if (answered_)
        return;
    answered_ = true;
    Q_EMIT answered(imported);
}

void ImportStudentsDialog::reject()
{
    // Closing is refused while a request runs, unless the import is held waiting for its check.
    if (isBusy() && !editor_->isHeld())
        return;
    // The students are in: the list behind must show them however the dialog is closed.
    if (result_) {
        accept();
        return;
    }
    RecordDialog::reject();
}

void ImportStudentsDialog::buildForm()
{
    // Runs from the load's second step, after lookups_ has been set, because the sessions and
    // class-sections are read from it here.
    form_ = new QWidget;
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);

    sample_ = actionsIconButton(QStringLiteral("Download the sample sheet"), QStringLiteral("download_outlined"),
                                ButtonKind::Text, ColorRole::Primary, form_);
    connect(sample_, &QPushButton::clicked, this, [this] { runDetached(saveSample()); });
    column->addWidget(sample_, 0, Qt::AlignLeft);

    // With a single campus there is nothing to choose, and campus_ already holds the first one
    // from the constructor.
    if (campuses_.size() >= 2) {
        campusDrop_ = new AppDropdown(QStringLiteral("Campus"), form_);
        campusDrop_->setItems(actionsCampusItems(campuses_));
        campusDrop_->setValue(QVariant::fromValue(campus_));
        connect(campusDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
            if (const auto id = actionsIdOf(value))
                campus_ = *id;
        });
        column->addWidget(campusDrop_);
    }

    sessionDrop_ = new AppDropdown(QStringLiteral("Session"), form_);
    AppDropdown::Items sessions;
    for (const auto& [id, text] : lookups_->sessions)
        sessions.append({QVariant::fromValue(qint64(id)), text});
    sessionDrop_->setItems(sessions);
    if (sessionId_)
        sessionDrop_->setValue(QVariant::fromValue(*sessionId_));
    connect(sessionDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        if (const auto id = actionsIdOf(value))
            sessionId_ = *id;
        refresh();
    });
    column->addWidget(sessionDrop_);

    classSectionDrop_ = new AppDropdown(
        QStringLiteral("Class and section (optional, replaces the class/section columns of the sheet)"), form_);
    // The values of this dropdown are positions in the lookups' list, not ids, and -1 stands for
    // no choice. Picking the third class-section stores 2, which send() uses to find the class id
    // and the section id.
    AppDropdown::Items classSections{{QVariant(-1), QStringLiteral("Use the sheet")}};
    for (int i = 0; i < lookups_->classSections.size(); ++i) {
        const ClassSectionOption& option = lookups_->classSections[i];
        classSections.append({QVariant(i), option.className + QStringLiteral(" - ") + option.sectionName});
    }
    classSectionDrop_->setItems(classSections);
    classSectionDrop_->setValue(QVariant(-1));
    connect(classSectionDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const int index = value.toInt();
        // No refresh() follows, because this choice is optional and the Import button does not
        // depend on it.
        classSection_ = index >= 0 ? std::optional(index) : std::nullopt;
    });
    column->addWidget(classSectionDrop_);

    // The button is made without a text. refresh() fills it with the chosen file's name or the
    // invitation to choose one, and so has to run after the form is built.
    fileButton_ = actionsIconButton(QString(), QStringLiteral("attach_file"), ButtonKind::Outlined,
                                    ColorRole::Primary, form_);
    connect(fileButton_, &QPushButton::clicked, this, [this] { runDetached(pick()); });
    column->addWidget(fileButton_);

    formHolder_->addWidget(form_);
}

void ImportStudentsDialog::refresh()
{
    const bool busy = isBusy();
    actionsShowMessage(resultLabel_, result_);
    actionsShowMessage(errorLabel_, error_);
    close_->setText(result_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    close_->setEnabled(!busy || editor_->isHeld());
    import_->setVisible(!result_);
    // A chosen file with no bytes does not count as a sheet: its name shows on the button, but
    // Import stays disabled.
    import_->setEnabled(lookups_ && file_ && !file_->bytes.isEmpty() && sessionId_ && !busy);
    // refresh() already runs before the lookups have arrived, when the form and its file button do
    // not exist yet.
    if (fileButton_) {
        fileButton_->setText(file_ ? file_->name : QStringLiteral("Choose the Excel sheet"));
        fileButton_->setEnabled(!busy);
    }
}

QCoro::Task<void> ImportStudentsDialog::pick()
{
    QPointer<ImportStudentsDialog> self(this);
    // The window for messages is settled before the wait, as a weak pointer, so that afterwards it
    // can be checked separately from the dialog.
    const QPointer<QWidget> snackContext(parentWidget() ? parentWidget() : this);
    const FileFilter sheets = FileFilter::withExtensions(QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")});
    std::optional<PickedFile> picked;
    std::exception_ptr failure;
    try {
        picked = co_await FileDialogs::current().openFile(this, sheets);
    } catch (...) {
        // The failure is kept and shown further down, after the check that the dialog still
        // exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (snackContext)
            showSnack(snackContext, actionsFailureText(failure), true);
        co_return;
    }
    if (!picked)
        co_return;  // cancelled: the earlier file stays
    file_ = std::move(picked);
    refresh();
}

QCoro::Task<void> ImportStudentsDialog::send()
{
    // Repeats the conditions under which refresh() enables Import, so the dereferences below hold
    // even if the method is reached some other way.
    if (isBusy() || !lookups_ || !file_ || file_->bytes.isEmpty() || !sessionId_)
        co_return;
    QPointer<ImportStudentsDialog> self(this);
    error_.reset();

    AdminApi api = api_;
    const QByteArray bytes = file_->bytes;
    const QString fileName = file_->name;
    const qint64 campusId = campus_;
    const qint64 sessionId = *sessionId_;
    // The two ids are set together or not at all. Left empty, they make the import take class and
    // section from the sheet's own columns.
    std::optional<qint64> classId;
    std::optional<qint64> sectionId;
    if (classSection_) {
        const ClassSectionOption& option = lookups_->classSections.at(*classSection_);
        classId = option.classId;
        sectionId = option.sectionId;
    }
    // The action leaves its outcome in these two shared values: the school's message on success,
    // the failure's text otherwise. They are read after the action has ended, when its own copies
    // may be gone.
    auto message = std::make_shared<QString>();
    auto failure = std::make_shared<std::optional<QString>>();
    ServerAction action = [self, api, bytes, fileName, campusId, classId, sectionId, sessionId, message,
                           failure]() -> QCoro::Task<void> {
        AdminApi call = api;
        StudentsApi students(call);
        try {
            *message = co_await students.importStudents(bytes, fileName, campusId, classId, sectionId, sessionId);
        } catch (...) {
            *failure = actionsFailureText(std::current_exception());
            // Held, the error line says it while the import waits for its check.
            if (self)
                self->error_ = *failure;
            // Passed on after the text is kept, so that the code running the action still sees the
            // failure and can tell a refusal from a lost answer.
            throw;
        }
    };
    // A refusal shows on the dialog's error line. After an answer that was lost the import is
    // held here until the list behind has been read again, where the students it would have
    // added show or not.
    RowAction importing{.send = std::move(action), .on = editor_};
    // Left empty because the action has already put the text in failure, which is shown on the
    // error line below.
    importing.onRefusal = [](const QString&, const FieldErrors&) {};
    const QPointer<QWidget> opener = opener_;
    // A sheet sends nothing a read shows (the students it adds are known only to the school):
    // the list behind is read again, to show what the school holds, and the import stays held.
    importing.readBack.rows = [opener](Json) -> QCoro::Task<JsonRows> {
        if (!opener)
            throw ApiException(kNothingReadAgain);
        co_await reloadShownData(opener.data());
        co_return JsonRows();
    };
    const bool imported = co_await actOnRow(this, std::move(importing));
    if (!self)
        co_return;
    // Setting the result also changes how the dialog closes: from now on reject() accepts, so the
    // caller is answered with true.
    if (imported)
        result_ = *message;
    else
        error_ = *failure;
    refresh();
}

QCoro::Task<void> ImportStudentsDialog::saveSample()
{
    QPointer<ImportStudentsDialog> self(this);
    const QPointer<QWidget> snackContext(parentWidget() ? parentWidget() : this);
    AdminApi api = api_;
    StudentsApi students(api);
    std::exception_ptr failure;
    try {
        const std::optional<QByteArray> bytes = co_await students.importSample();
        // A school without a sample sheet: nothing to offer, nothing said.
        if (self && bytes) {
            // A copy in the coroutine's frame, so the bytes stay in place while the user chooses
            // where to save them.
            const QByteArray sheet = *bytes;
            co_await FileDialogs::current().saveFile(this, sampleFileName(), sheet);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is told only while the dialog still stands; nobody is waiting for the sheet
    // after that.
    if (failure && self && snackContext)
        showSnack(snackContext, actionsFailureText(failure), true);
}

QCoro::Task<bool> showImportStudentsDialog(QWidget* context, AdminApi api, CampusChoices campuses)
{
    auto* dialog = new ImportStudentsDialog(std::move(api), std::move(campuses), context ? context->window() : nullptr);
    // Set before the dialog opens, because send() uses it to read the list behind again after a
    // lost answer.
    dialog->opener_ = context;
    // Started before the dialog is opened, so the signal is connected before any answer can be
    // given. Awaiting it comes last, since that suspends until the dialog has closed.
    QCoro::Task<bool> answer = actionsAnswerOf(dialog);
    actionsPlaceDialog(dialog, context);
    co_return co_await std::move(answer);
}

// ---- Names ------------------------------------------------------------------------------------------

namespace {

// The name of `id` as the classes now hold it, for a rename; none for a new record or a
// record the classes no longer hold.
std::optional<QString> heldName(const ClassesData& data, const QString& path, qint64 id)
{
    if (path == kClassNamesPath) {
        for (const ClassInfo& item : data.items)
            if (item.id == id)
                return item.name;
    } else if (path == kSectionNamesPath) {
        for (const auto& [sectionId, sectionName] : data.allSections)
            if (sectionId == id)
                return sectionName;
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<bool> showNameDialog(QWidget* context, AdminApi api, ClassNameRequest request)
{
    const QString path = request.path;
    const std::optional<qint64> id = request.id;
    const bool showCore = request.showCore;
    // One form serves classes, sections and subjects: the path tells the kind, and a missing id
    // means a new record. The core mark is put in only when the request asks for it.
    Json initial{{"name", request.initialName.toStdString()}};
    if (showCore)
        initial["isCoreSubject"] = request.initialCore;
    FieldsBuilder fields = [showCore](const Json&) {
        QList<FieldSpec> specs{
            FieldSpec{.key = QStringLiteral("name"), .label = QStringLiteral("Name"), .maxLength = kClassNameMaxLength}};
        if (showCore)
            specs.append(FieldSpec{.key = QStringLiteral("isCoreSubject"), .label = QStringLiteral("Core subject"),
                                   .kind = FieldKind::Check});
        return specs;
    };
    FormSave save = [api, path, id](Json values) -> QCoro::Task<void> {
        AdminApi call = api;
        const QString name = asText(member(values, "name")).trimmed();
        const Json& core = member(values, "isCoreSubject");
        // Without the core field the form holds no boolean, and asking Json for one would throw.
        // The type is checked first, and an absent mark is sent as false.
        co_await call.students().saveClassName(path, id, name, core.is_boolean() && core.get<bool>());
    };
    // A rename reads the record again before its save: another user's rename is asked about.
    FreshValues reread;
    // A new record has no earlier name to compare with, so reread stays empty for it.
    if (id) {
        reread = [api, path, id]() -> QCoro::Task<std::optional<Json>> {
            AdminApi call = api;
            const ClassesData data = co_await call.students().classes();
            const std::optional<QString> name = heldName(data, path, *id);
            if (!name)
                co_return std::nullopt;
            co_return Json{{"name", name->toStdString()}};
        };
    }
    // The names stand among the school's classes, sections or subjects (every subject of the
    // school is a subject of the first class, or one it could take); two may share a name. The
    // core subject mark is not listed.
    const std::optional<qint64> campus = firstCampus(context);
    ReadBack readBack{.unread = {QStringLiteral("isCoreSubject")},
                      .rows = [api, path, campus](Json) -> QCoro::Task<JsonRows> {
                          AdminApi call = api;
                          const ClassesData data = co_await call.students().classes();
                          JsonRows rows;
                          const auto add = [&rows](qint64 id, const QString& name) {
                              rows.push_back(Json{{"id", id}, {"name", name.toStdString()}});
                          };
                          if (path == kClassNamesPath) {
                              for (const ClassInfo& item : data.items)
                                  add(item.id, item.name);
                          } else if (path == kSectionNamesPath) {
                              for (const auto& [sectionId, sectionName] : data.allSections)
                                  add(sectionId, sectionName);
                          } else {
                              // Classes and sections come with the first read, but subjects need a
                              // second one, for a class and a campus. Missing either, the check
                              // throws instead of returning an empty list, which would look as if
                              // the name had not been saved.
                              if (data.items.isEmpty() || !campus)
                                  throw ApiException(kNothingReadAgain);
                              const ClassSubjects subjects =
                                  co_await call.students().classSubjects(data.items.first().id, *campus);
                              for (const IdTextMap* names : {&subjects.existing, &subjects.available})
                                  for (const auto& [subjectId, subjectName] : *names)
                                      add(subjectId, subjectName);
                          }
                          co_return rows;
                      },
                      .repeats = true};
    const bool saved = co_await RecordForm::inDialog(context, request.title, std::move(initial),
                                                     {.fields = std::move(fields),
                                                      .save = std::move(save),
                                                      .reread = std::move(reread),
                                                      .savedMessage = QStringLiteral("Saved"),
                                                      .readBack = std::move(readBack)});
    co_return saved;
}

// ---- ClassSubjectsDialog ---------------------------------------------------------------------------------

ClassSubjectsDialog::ClassSubjectsDialog(AdminApi api, qint64 classId, QString className, CampusChoices campuses,
                                         QWidget* parent)
    : RecordDialog(parent), api_(std::move(api)), classId_(classId), campuses_(std::move(campuses))
{
    const QString title = QStringLiteral("Subjects of ") + className;
    setPlainWindowTitle(this, title);
    setModal(true);
    if (!campuses_.isEmpty())
        campus_ = campuses_.first().first;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(Dims::of(ScreenClass::Desktop).rowGap);
    title_ = actionsTitle(title, this);
    column->addWidget(title_);

    auto* content = new QWidget(this);
    content->setMaximumWidth(kSubjectsDialogContentWidth);
    content->setMinimumWidth(qMin(kSubjectsDialogContentWidth, kPhoneLayoutWidth / 2));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    if (campuses_.size() > 1)
        body->addWidget(campusChoice(content));
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); }, content);
    body->addWidget(sign);

    // This call creates lists_, which the editor below takes as the part it looks after, so it has
    // to come first.
    body->addWidget(subjectLists(content));
    column->addWidget(content, 1);

    close_ = actionsTextButton(QStringLiteral("Close"), this);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close_);
    column->addLayout(actions);

    editor_ = new RecordEditor(this, lists_, sign, editorOptions(parent));
    setEditor(editor_);
    // Both signals lead to refresh() because Close depends on both states: it is disabled while
    // busy and enabled again when the change is held.
    connect(editor_, &RecordEditor::busyChanged, this, [this] { refresh(); });
    connect(editor_, &RecordEditor::heldChanged, this, [this] { refresh(); });
    // A subject chosen to add and not added yet.
    new UnsavedEdits(this, [this] { return chosen_.has_value(); });
    // Another campus is not chosen while a change runs or is held: its check reads the
    // subjects of the campus it went to.
    editor_->lockWhileBusy([this] { return QList<QWidget*>{campusDrop_}; });
    refresh();
    runDetached(editor_->load());
}

QWidget* ClassSubjectsDialog::campusChoice(QWidget* content)
{
    campusDrop_ = new AppDropdown(QStringLiteral("Campus"), content);
    campusDrop_->setItems(actionsCampusItems(campuses_));
    campusDrop_->setValue(QVariant::fromValue(campus_));
    connect(campusDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const auto id = actionsIdOf(value);
        if (!id)
            return;
        // The order matters: the load reads campus_ when it starts, so the new campus is stored
        // first. The old subjects are then removed from the screen before the new ones are asked
        // for.
        campus_ = *id;
        // Another campus's subjects: the loading sign stands in the old ones' place.
        subjects_.reset();
        showSubjects();
        editor_->clear();
        runDetached(editor_->load());
    });
    return campusDrop_;
}

QWidget* ClassSubjectsDialog::subjectLists(QWidget* content)
{
    lists_ = new QWidget(content);
    auto* lists = new QVBoxLayout(lists_);
    lists->setContentsMargins(0, 0, 0, 0);
    empty_ = kit::plainLabel(QStringLiteral("No subjects yet."), lists_);
    setTextColor(empty_, ColorRole::Muted);
    lists->addWidget(empty_);
    // The subjects are chips painted over a model, however many the class has: a click on a
    // chip's mark, or Delete on the chip, takes that subject away.
    chips_ = new ChipList(QStringLiteral("Subjects"), kActionsChipGap, lists_);
    chips_->setObjectName(QStringLiteral("subjects"));
    // A chip's id is the number of the link between class and subject, written as text, and not
    // the subject's own id.
    chips_->setRemovable([this](const QString& id) { removeSubject(id.toLongLong()); });
    lists->addWidget(chips_);
    addDrop_ = new AppDropdown(QStringLiteral("Add subject"), lists_);
    connect(addDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        chosen_ = actionsIdOf(value);
        refresh();
    });
    lists->addWidget(addDrop_);
    add_ = actionButton(QStringLiteral("Add"), QString(), ButtonKind::Filled, lists_);
    keys::markMainAction(add_);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!chosen_ || isBusy())
            return;
        // The values are copied at the press. The action runs on its own copies, and chosen_ is
        // reset before the action ends.
        const AdminApi api = api_;
        const qint64 classId = classId_;
        const qint64 campusId = campus_;
        const qint64 subjectId = *chosen_;
        const std::function<QCoro::Task<void>()> addition = [api, classId, campusId, subjectId]() -> QCoro::Task<void> {
            AdminApi copy = api;
            StudentsApi students(copy);
            co_await students.addClassSubject(classId, campusId, subjectId);
        };
        runDetached(run(addition, false));
    });
    lists->addWidget(add_, 0, Qt::AlignRight);
    return lists_;
}

RecordEditorOptions ClassSubjectsDialog::editorOptions(QWidget* saysOn)
{
    const qint64 classId = classId_;
    const QPointer<ClassSubjectsDialog> self(this);
    const AdminApi calls = api_;
    RecordEditorOptions options;
    options.load = [self, calls, classId]() -> QCoro::Task<std::function<void()>> {
        // The campus is read when the load starts, not when the options are made, so a reload
        // after a change of campus asks for the new one.
        const qint64 campusId = self ? self->campus_ : 0;
        AdminApi copy = calls;
        StudentsApi students(copy);
        const ClassSubjects loaded = co_await students.classSubjects(classId, campusId);
        co_return [self, loaded] {
            if (!self)
                return;
            self->subjects_ = loaded;
            self->showSubjects();
            self->refresh();
        };
    };
    // The messages show on the window the dialog stands over.
    options.saysOn = saysOn;
    return options;
}

void ClassSubjectsDialog::removeSubject(qint64 link)
{
    // Refused while something runs. Otherwise the removal starts at once, without a question,
    // since run() passes asks as false for it.
    if (isBusy())
        return;
    const AdminApi api = api_;
    const std::function<QCoro::Task<void>()> removal = [api, link]() -> QCoro::Task<void> {
        AdminApi copy = api;
        StudentsApi students(copy);
        co_await students.removeClassSubject(link);
    };
    runDetached(run(removal, true));
}

bool ClassSubjectsDialog::isBusy() const { return editor_->isBusy(); }

LoadSign* ClassSubjectsDialog::loadSign() const { return editor_->sign(); }

QLabel* ClassSubjectsDialog::errorLabel() const { return editor_->sign()->errorBox()->messageLabel(); }

void ClassSubjectsDialog::showSubjects()
{
    // Without subjects only the chips are cleared. A choice made earlier is left as it is and is
    // checked against the new list when that arrives.
    if (!subjects_) {
        chips_->setChips({});
        return;
    }
    QList<ChipList::Chip> chips;
    // The two lists have different keys: existing subjects are keyed by link, available ones by
    // subject. Link 31 becomes the chip "31", and removing that chip hands 31 back to
    // removeSubject().
    for (const auto& [linkId, name] : subjects_->existing)
        chips.append({QString::number(linkId), name});
    chips_->setChips(std::move(chips));
    AppDropdown::Items available;
    for (const auto& [id, name] : subjects_->available)
        available.append({QVariant::fromValue(qint64(id)), name});
    // A choice the campus does not offer is no choice: it must not be sent for this campus.
    if (chosen_ && !subjects_->available.contains(*chosen_))
        chosen_.reset();
    addDrop_->setItems(available);
    addDrop_->setValue(chosen_ ? std::optional<QVariant>(QVariant::fromValue(*chosen_)) : std::nullopt);
}

void ClassSubjectsDialog::refresh()
{
    const bool busy = isBusy();
    // The note shows only when subjects were loaded and there are none; while they are still
    // loading it stays hidden.
    empty_->setVisible(subjects_ && subjects_->existing.isEmpty());
    add_->setEnabled(chosen_.has_value() && !busy);
    close_->setEnabled(!busy || editor_->isHeld());
    chips_->setRemovalEnabled(!busy);
}

// Runs an addition or a removal and makes sure the subjects are read again afterwards. The
// readAgain flag is shared by the action, the check after a lost answer and the last step, so that
// a change that succeeded is not followed by a needless second read.
QCoro::Task<void> ClassSubjectsDialog::run(std::function<QCoro::Task<void>()> request, bool removes)
{
    if (isBusy())
        co_return;
    QPointer<ClassSubjectsDialog> self(this);
    const QPointer<ClassSubjectsDialog> shown(this);
    // The subjects are read again before the action ends, so that nothing else is pressed on
    // the old ones; the choice made is cleared first.
    auto readAgain = std::make_shared<bool>(false);
    const ServerAction action = [request, shown, readAgain]() -> QCoro::Task<void> {
        co_await request();
        // The change has been made by now; without the dialog there is nothing left to update, so
        // the action ends as a success.
        if (!shown)
            co_return;
        shown->chosen_.reset();
        *readAgain = true;
        co_await shown->editor_->load();
    };
    bool done = false;
    if (removes) {
        // A removal whose answer was lost reads the subjects again at once.
        done = co_await deleteAfterAsking(this, {.send = action, .under = editor_, .asks = false});
    } else {
        // An addition whose answer was lost is held until the subjects have been read again.
        // The subject read among the class's: booked.
        QString adding;
        // The name is looked up now because it is what the two lists have in common: once added,
        // the subject stands among the existing ones under a link id that is not known here.
        if (subjects_ && chosen_)
            for (const auto& [id, name] : subjects_->available)
                if (id == *chosen_)
                    adding = name;
        RowAction adds{.send = action, .notDone = QStringLiteral("The subject was not added."), .on = editor_};
        // The check has read the subjects again: an addition found booked needs no other read.
        adds.booked = [shown, adding, readAgain](const Json*) {
            // Without the dialog, the subjects or a name there is nothing to compare, and saying
            // that the subject is missing would be a guess.
            if (!shown || !shown->subjects_ || adding.isEmpty())
                return SaveCheck::CannotTell;
            *readAgain = true;
            // If "Physics" was being added and the list just read holds "Physics", the addition
            // went through although its answer was lost.
            for (const auto& [linkId, name] : shown->subjects_->existing)
                if (name == adding)
                    return SaveCheck::Booked;
            return SaveCheck::NotBooked;
        };
        done = co_await actOnRow(this, std::move(adds));
    }
    // Reached with readAgain still false when the change counts as done but neither the action nor
    // the check got as far as marking a new read.
    if (self && done && !*readAgain)
        co_await editor_->load();
}

ClassSubjectsDialog* openClassSubjectsDialog(QWidget* context, AdminApi api, qint64 classId, QString className,
                                             CampusChoices campuses)
{
    // The dialog belongs to the opener's window, or to none without a context, and deletes itself
    // on closing, so the returned pointer must not be used after that.
    auto* dialog = new ClassSubjectsDialog(std::move(api), classId, std::move(className), std::move(campuses),
                                           context ? context->window() : nullptr);
    return actionsPlaceDialog(dialog, context);
}

}  // namespace zorvane
