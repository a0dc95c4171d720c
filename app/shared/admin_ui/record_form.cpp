#include "shared/admin_ui/record_form.h"

#include "core/support/async.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/snack.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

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

// Whether the school holds a save whose answer was lost: the page's check against what went out;
// a new record looked for in the list it joins; an edited one read again and compared.
std::function<QCoro::Task<SaveCheck>(Json sent)> lostSaveCheck(const RecordFormOptions& options,
                                                               std::shared_ptr<RecordListHandle> listed,
                                                               const Json& values, FreshValues reread)
{
    const auto recheck = options.recheck;
    const auto asListed = options.asListed ? options.asListed : [](const Json& sent) { return sent; };
    const RecordListHandle::Before before = listed ? listed->holding(asListed(values)) : RecordListHandle::Before();
    return [recheck, reread, listed, before, asListed](Json sent) -> QCoro::Task<SaveCheck> {
        if (recheck)
            co_return co_await recheck(sent);
        if (listed)
            co_return co_await listed->checkAdded(asListed(sent), before);
        if (!reread)
            co_return SaveCheck::CannotTell;
        const std::optional<Json> fresh = co_await reread();
        if (!fresh)
            co_return SaveCheck::CannotTell;
        co_return holdsAllSent(*fresh, sent) ? SaveCheck::Booked : SaveCheck::NotBooked;
    };
}

}  // namespace

RecordForm::RecordForm(RecordFormOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      values_(makeValues(options_.emptyValues ? options_.emptyValues() : Json::object()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    fields_ = new RecordFields(options_.fields ? options_.fields(*values_) : QList<FieldSpec>{}, values_, errors_,
                               [this](const QString& key) {
                                   rebuild();
                                   if (follower_)
                                       follower_->edited(key);
                               },
                               this);
    column->addWidget(fields_);
    edits_ = UnsavedEdits::comparing(this, [this] { return *values_; });
    edits_->settle();
    if (options_.follow.ask) {
        follower_ = new FieldFollower(options_.follow.key, options_.follow.ask, [this] { return values_; },
                                      [this](const Json& answer) { takeValues(answer); }, this);
    }
}

void RecordForm::editAsBuilt()
{
    editing_ = true;
    loaded_ = *values_;
    reread_ = options_.reread;
    edits_->settle();
}

void RecordForm::setSaveButton(QPushButton* button)
{
    save_ = button;
    if (!button)
        return;
    button->setEnabled(canSave_ && !busy_);
    connect(button, &QPushButton::clicked, this, [this] { runDetached(press()); });
}

QCoro::Task<void> RecordForm::press()
{
    co_await save();
}

void RecordForm::fill(Json values)
{
    // A new values object: every text field is filled again from it.
    values_ = makeValues(std::move(values));
    errors_.clear();
    rebuild();
    edits_->settle();
}

void RecordForm::followChosen()
{
    if (follower_ && !editing_ && !member(*values_, follower_->key().toStdString()).is_null())
        follower_->ask();
}

void RecordForm::startAgain()
{
    editing_ = false;
    loaded_ = Json();
    reread_ = {};
    fill(options_.emptyValues ? options_.emptyValues() : Json::object());
    followChosen();
}

void RecordForm::edit(Json loaded, FreshValues reread)
{
    editing_ = true;
    loaded_ = loaded;
    reread_ = reread ? std::move(reread) : options_.reread;
    fill(std::move(loaded));
}

void RecordForm::showErrors(FieldErrors errors)
{
    errors_ = std::move(errors);
    rebuild();
}

void RecordForm::takeValues(const Json& values)
{
    const bool typed = edits_->pending();
    values_->update(values);
    rebuild();
    if (!typed)
        edits_->settle();
}

bool RecordForm::hasUnsavedEdits() const
{
    return edits_->pending();
}

void RecordForm::rebuild()
{
    fields_->update(options_.fields ? options_.fields(*values_) : QList<FieldSpec>{}, values_, errors_);
}

void RecordForm::setCanSave(bool can)
{
    canSave_ = can;
    if (save_)
        save_->setEnabled(canSave_ && !busy_);
}

void RecordForm::setBusy(bool busy)
{
    busy_ = busy;
    if (save_)
        save_->setEnabled(canSave_ && !busy);
    if (dialog_ && dialog_->onState) {
        dialog_->onState(busy_, held_);
        return;
    }
    // Nothing may be typed while the save runs: a new record's form starts again when it ends.
    fields_->setEnabled(!busy);
}

void RecordForm::setHeld(bool held)
{
    held_ = held;
    if (dialog_ && dialog_->onState)
        dialog_->onState(busy_, held_);
}

bool RecordForm::refuse(RecordSave& save, const QList<FieldSpec>& specs, const Json& values)
{
    // On a page, the page's own check is said under the fields, and nothing more; then a number
    // that does not read is refused as the school's refusal would be, before the record is read
    // again.
    if (!dialog_) {
        if (FieldErrors refused = options_.check ? options_.check(values) : FieldErrors{}; !refused.isEmpty()) {
            showErrors(std::move(refused));
            return false;
        }
        if (FieldErrors refused = numberErrors(specs, values); !refused.isEmpty()) {
            save.refused = std::move(refused);
            save.refusedMessage = Validators::kNotANumber;
        }
        return true;
    }
    // In a dialog, as the school's refusal would be: without the choices a list was for, nothing
    // is read or sent; then a number that does not read; then the page's own check.
    if (FieldErrors refused = choiceListErrors(specs); !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = kChoicesNotLoaded;
    } else if (FieldErrors refused = numberErrors(specs, values); !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = Validators::kNotANumber;
    } else if (options_.check) {
        save.refused = options_.check(values);
    }
    return true;
}

QCoro::Task<bool> RecordForm::save()
{
    if (busy_ || !canSave_)
        co_return false;
    const Json values = *values_;
    const QList<FieldSpec> specs = options_.fields ? options_.fields(values) : QList<FieldSpec>{};
    FormErrorLine* errorLine = dialog_ ? dialog_->errorLine : nullptr;
    if (errorLine)
        errorLine->clear();
    RecordSave save;
    if (!refuse(save, specs, values))
        co_return false;
    errors_.clear();
    rebuild();

    const QPointer<RecordForm> guard(this);
    const FreshValues reread = editing_ ? reread_ : FreshValues{};
    save.context = dialog_ && dialog_->saysOn ? dialog_->saysOn.data() : this;
    save.busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    save.values = values;
    save.loaded = loaded_;
    save.reread = reread;
    // A form left meanwhile (its page, or its dialog, closed) still saves what has no conflict; a
    // conflict it cannot ask about is said on the window, unsent.
    save.asking = guard;
    save.texts = recordConflictTexts(specs);
    save.send = [saveFn = options_.save](Json body, std::optional<Json>) -> QCoro::Task<void> {
        co_await saveFn(body);
    };
    if (options_.savedMessage && !options_.savedMessage->isEmpty())
        save.says.done = options_.savedMessage;
    save.says.onFieldErrors = [guard, errorLine](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->showErrors(errors);
        // What has no field here is said on the form's error line, by the field's name where
        // the form knows one.
        if (!errorLine)
            return;
        const QList<FieldSpec> shown = guard->fields_->fields();
        errorLine->say(
            errors, [shown](const QString& key) { return formShowsField(shown, key); },
            [shown](const QString& key) { return formFieldLabel(shown, key); });
    };
    save.says.onRefusal = options_.onRefusal;
    // "Reload and check" stands before the form's Save, which stands outside the form on a page.
    if (dialog_)
        save.says.holdIn = dialog_->holdIn;
    else if (save_ && save_->parentWidget())
        save.says.holdIn = save_->parentWidget();
    save.says.onHeld = [guard](bool held) {
        if (guard)
            guard->setHeld(held);
    };
    // After an answer that was lost: the page's check against what went out, or, for a record
    // that can be read again, whether the school holds it. Booked, the form goes on as after a
    // save; not booked, what was typed stays for the next save, over the record as loaded.
    save.says.notDone = options_.notSavedMessage;
    save.recheck = lostSaveCheck(options_, editing_ ? nullptr : options_.listed, values, reread);
    save.edits = edits_;
    save.form = values;
    const bool done = co_await saveRecord(std::move(save));
    if (!done || !guard)
        co_return done;
    afterSave();
    co_return true;
}

void RecordForm::afterSave()
{
    if (editing_) {
        loaded_ = *values_;
        edits_->settle();
    } else {
        fill(options_.emptyValues ? options_.emptyValues() : Json::object());
        followChosen();
    }
    Q_EMIT saved();
}

FormOverList RecordForm::overList(SectionPage* page, RecordFormOptions options, const QString& formTitle,
                                  const QString& saveLabel, const QString& listTitle,
                                  std::shared_ptr<RecordListHandle> list)
{
    FormOverList made;
    if (!options.listed)
        options.listed = list;
    made.form = new RecordForm(std::move(options));
    made.save = filledSaveButton(saveLabel);
    made.form->setSaveButton(made.save);
    QObject::connect(made.form, &RecordForm::saved, made.form, [list] { runDetached(list->reload()); });
    page->addChild(new SectionCard(formTitle, made.form, made.save));
    made.listHolder = new QWidget;
    auto* listColumn = new QVBoxLayout(made.listHolder);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(listTitle, made.listHolder));
    return made;
}

}  // namespace zorvane
