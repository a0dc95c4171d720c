#include "shared/admin_ui/form_dialog_widget.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr int kDialogContentWidth = 560;
constexpr int kDialogFieldsTop = 6;
constexpr int kSheetSide = 24;
constexpr int kSheetTitleTop = 4;
constexpr int kSheetTitleBottom = 16;
constexpr int kSheetActionsGap = 12;
constexpr int kSheetActionsVertical = 16;

// Whether a record form shows a field for `key`, under which it shows the key's error: a field
// of `specs` that is neither hidden, kept nor a note.
bool formShowsField(const QList<FieldSpec>& specs, const QString& key)
{
    return std::any_of(specs.begin(), specs.end(), [&key](const FieldSpec& spec) {
        return spec.key == key && !spec.hidden && spec.kind != FieldKind::Kept && spec.kind != FieldKind::Note;
    });
}

// The caption of `key`'s field in `specs`, shown or not; "" when none has the key.
QString formFieldLabel(const QList<FieldSpec>& specs, const QString& key)
{
    for (const FieldSpec& spec : specs)
        if (spec.key == key)
            return spec.label;
    return {};
}

}  // namespace

// ---- The form dialog ---------------------------------------------------------------------------------

FormDialog::FormDialog(QString title, QString successMessage, Form form, FieldsBuilder fields, Json initialValues,
                       FormSave save, QWidget* parent)
    : QDialog(parent), successMessage_(std::move(successMessage)), form_(form), builder_(std::move(fields)),
      saveFn_(std::move(save)), initial_(initialValues), values_(makeValues(std::move(initialValues)))
{
    setWindowTitle(title);
    setModal(true);
    const bool sheet = form_ == Form::Sheet;
    if (sheet) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setSurface(this, Surface::Sheet);
    }

    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    setTextStyle(title_, TextRole::TitleLarge);

    // The scroll area and its content are placed before the fields are built inside them: a
    // widget moved under another parent once styled is styled anew with all it holds, and the
    // fields hold every control of the form.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    scroll->setWidget(content);
    fields_ = new RecordFields(specsFor(*values_), values_, errors_,
                               [this](const QString& key) {
                                   rebuild();
                                   if (follower_)
                                       follower_->edited(key);
                               },
                               content);
    contentColumn->addWidget(fields_);
    contentColumn->addStretch();

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    save_ = filledSaveButton(QStringLiteral("Save"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(this->save()); });

    auto* actions = new QHBoxLayout;
    if (sheet) {
        column->setContentsMargins(0, kSheetTitleTop, 0, 0);
        column->setSpacing(0);
        title_->setContentsMargins(kSheetSide, 0, kSheetSide, kSheetTitleBottom);
        contentColumn->setContentsMargins(kSheetSide, 0, kSheetSide, 0);
        actions->setContentsMargins(kSheetSide, kSheetActionsVertical, kSheetSide, kSheetActionsVertical);
        actions->setSpacing(kSheetActionsGap);
        actions->addWidget(cancel_);
        actions->addWidget(save_, 1);
    } else {
        contentColumn->setContentsMargins(0, kDialogFieldsTop, 0, 0);
        content->setFixedWidth(kDialogContentWidth);
        scroll->setMinimumWidth(kDialogContentWidth);
        setTextStyle(cancel_, TextRole::LabelLarge);
        setButtonKind(cancel_, ButtonKind::Text);
        actions->addStretch();
        actions->addWidget(cancel_);
        actions->addWidget(save_);
    }
    errorLine_ = new FormErrorLine(this);
    if (sheet)
        errorLine_->setContentsMargins(kSheetSide, kSheetActionsGap, kSheetSide, 0);
    column->addWidget(title_);
    column->addWidget(scroll, 1);
    column->addWidget(errorLine_);
    column->addLayout(actions);
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (form_ == Form::Sheet)
        placeSheet();
}

bool FormDialog::focusNextPrevChild(bool next)
{
    // Save disabled while it runs keeps the focus.
    if (keys::holdsFocusWhileDisabled())
        return true;
    return QDialog::focusNextPrevChild(next);
}

void FormDialog::placeSheet()
{
    // The whole width of the window, rising from its bottom edge; at most its whole height.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int height = qMin(sizeHint().height(), area.height());
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void FormDialog::setFollowUp(const QString& key, FollowUp ask)
{
    delete follower_;
    follower_ = new FieldFollower(key, std::move(ask), [this] { return values_; },
                                  [this](const Json& answer) {
                                      values_->update(answer);
                                      rebuild();
                                  },
                                  this);
}

void FormDialog::rebuild()
{
    fields_->update(specsFor(*values_), values_, errors_);
}

QList<FieldSpec> FormDialog::specsFor(const Json& values)
{
    QList<FieldSpec> specs = builder_ ? builder_(values) : QList<FieldSpec>{};
    if (choices_) {
        for (FieldSpec& spec : specs) {
            if (spec.key != choices_->key)
                continue;
            spec.options = choices_->options;
            spec.optionsFailure = choices_->failure;
            const QPointer<FormDialog> self(this);
            spec.retryOptions = [self] {
                if (self)
                    runDetached(self->readChoices());
            };
        }
    }
    return specs;
}

void FormDialog::setChoiceList(const QString& key, ChoicesRead read, QString prefix)
{
    choices_.emplace();
    choices_->key = key;
    choices_->read = std::move(read);
    choices_->prefix = std::move(prefix);
    runDetached(readChoices());
}

QCoro::Task<void> FormDialog::readChoices()
{
    if (!choices_)
        co_return;
    const auto ticket = choices_->serial.next();
    QPointer<FormDialog> self(this);
    const ChoicesRead read = choices_->read;
    choices_->failure.clear();
    rebuild();
    showSaveState();
    QList<std::pair<qint64, QString>> options;
    std::optional<QString> failure;
    try {
        options = co_await read();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !choices_->serial.isLatest(ticket))
        co_return;
    if (failure)
        choices_->failure = choices_->prefix + *failure;
    else
        choices_->options = options;
    rebuild();
    showSaveState();
}

void FormDialog::reject()
{
    // Escape and the window's close end here: a save under way must finish and report its
    // outcome (closing with true, so the list reloads) rather than be cut off from it.
    // A held save (its outcome unknown) may be left: the page behind reads its list again.
    if (busy_ && !held_)
        return;
    // Cancel, Escape and the window's close ask before typed changes are dropped; an untouched
    // form (or one whose save is held: its page reads again) closes at once.
    if (held_ || !hasTypedChanges()) {
        QDialog::reject();
        return;
    }
    // One question at a time. Its answer comes once its prompt has closed: "Discard" closes the
    // dialog then, "Cancel" leaves it as it is.
    for (const ConfirmPrompt* open : findChildren<ConfirmPrompt*>())
        if (open->isVisible())
            return;
    runDetached([](QPointer<FormDialog> self) -> QCoro::Task<void> {
        const bool discard = co_await confirmDialog(self, discardChangesRequest());
        if (self && discard && !(self->busy_ && !self->held_))
            self->QDialog::reject();
    }(QPointer<FormDialog>(this)));
}

namespace {
// A field cleared again after typing holds "" where the record had nothing: no change.
bool sameFieldValue(const Json& a, const Json& b)
{
    const auto blank = [](const Json& value) {
        return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
    };
    return a == b || (blank(a) && blank(b));
}
}  // namespace

bool FormDialog::hasTypedChanges() const
{
    if (!values_ || !values_->is_object() || !initial_.is_object())
        return values_ && *values_ != initial_;
    for (const auto& [key, value] : values_->items())
        if (!sameFieldValue(value, member(initial_, key)))
            return true;
    for (const auto& [key, value] : initial_.items())
        if (!values_->contains(key) && !sameFieldValue(value, Json()))
            return true;
    return false;
}

void FormDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy || held_);
    showSaveState();
    lockFields();
}

void FormDialog::lockFields()
{
    // Nothing is typed that the running save does not carry; a held save sends nothing more.
    if (busy_ && !held_)
        lock_.lock({fields_});
    else
        lock_.unlock();
}

void FormDialog::showSaveState()
{
    // Without the choices its list was for, the form has nothing to send.
    save_->setEnabled(!busy_ && !(choices_ && !choices_->failure.isEmpty()));
}

void FormDialog::setHeld(bool held)
{
    held_ = held;
    if (held)
        mayHaveSaved_ = true;
    cancel_->setEnabled(!busy_ || held_);
    lockFields();
}


QCoro::Task<void> FormDialog::save()
{
    if (busy_)
        co_return;
    QPointer<FormDialog> self(this);
    errors_.clear();
    errorLine_->clear();
    rebuild();

    const Json values = *values_;
    const QList<FieldSpec> specs = specsFor(values);
    const QPointer<FormDialog> guard(this);
    RecordSave save;
    // The messages go to the window the dialog stands over: the success message outlives the
    // dialog, which closes at once.
    save.context = parentWidget() ? parentWidget() : this;
    save.busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    // Without the choices a list was for, nothing is read or sent; a number that does not read
    // is refused before the record is read again; then the form's own check.
    if (FieldErrors refused = choiceListErrors(specs); !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = kChoicesNotLoaded;
    } else if (FieldErrors refused = numberErrors(specs, values); !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = Validators::kNotANumber;
    } else if (check_) {
        save.refused = check_(values);
    }
    save.values = values;
    save.loaded = initial_;
    save.reread = reread_;
    // A dialog closed meanwhile (its page was left) still saves what has no conflict; a
    // conflict it cannot ask about is said on the window, unsent.
    save.asking = guard;
    save.texts = recordConflictTexts(specs);
    save.send = [saveFn = saveFn_](Json body, std::optional<Json>) -> QCoro::Task<void> { co_await saveFn(body); };
    // After an unknown outcome the record is read again: when the school holds what was sent,
    // the save was booked and the dialog closes as saved (guarded then answers true); else the
    // read values become the base of the next save, and the typed values stay. A dialog with
    // neither a check of its own nor a record to read again cannot tell.
    save.recheck = [guard, reread = reread_, lookFor = recheck_](Json sent) -> QCoro::Task<SaveCheck> {
        if (lookFor) {
            const bool found = co_await lookFor(sent);
            co_return found ? SaveCheck::Booked : SaveCheck::NotBooked;
        }
        if (!reread)
            co_return SaveCheck::CannotTell;
        const std::optional<Json> fresh = co_await reread();
        if (!fresh)
            co_return SaveCheck::CannotTell;
        if (holdsAllSent(*fresh, sent))
            co_return SaveCheck::Booked;
        if (guard)
            guard->initial_ = *fresh;
        co_return SaveCheck::NotBooked;
    };
    // Without a success message the page's reload says it.
    if (!successMessage_.isEmpty())
        save.says.done = successMessage_;
    save.says.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->rebuild();
        // What has no field here is said on the form's error line, by the field's name where
        // the form knows one.
        const QList<FieldSpec> specs = guard->fields_->fields();
        guard->errorLine_->say(
            errors, [specs](const QString& key) { return formShowsField(specs, key); },
            [specs](const QString& key) { return formFieldLabel(specs, key); });
    };
    save.says.holdIn = this;
    save.says.onHeld = [guard](bool held) {
        if (guard)
            guard->setHeld(held);
    };
    const bool saved = co_await saveRecord(std::move(save));
    if (saved && self && self->isVisible())
        self->accept();
}

}  // namespace zorvane
