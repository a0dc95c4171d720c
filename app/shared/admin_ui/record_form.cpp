#include "shared/admin_ui/record_form.h"

#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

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

// Whether the school holds a save whose answer was lost: the record screen's check of its list;
// a new record looked for in the list it joins; an edited one read again and compared.
// `over` answers what the save went over: the record as read again just before it.
std::function<QCoro::Task<SaveCheck>(Json sent)> lostSaveCheck(const RecordFormOptions& options,
                                                               std::function<QCoro::Task<SaveCheck>(Json sent)> recheck,
                                                               std::shared_ptr<RecordListHandle> listed,
                                                               const Json& values, FreshValues reread,
                                                               std::function<Json()> over)
{
    const ReadBack readBack = options.readBack;
    const auto asListed = [asListed = options.asListed, readBack](const Json& sent) {
        return asListed ? asListed(sent) : readBackOf(readBack, sent);
    };
    const RecordListHandle::Before before = listed ? listed->holding(asListed(values)) : RecordListHandle::Before();
    return [recheck, reread, listed, before, asListed, readBack, over](Json sent) -> QCoro::Task<SaveCheck> {
        if (recheck)
            co_return co_await recheck(sent);
        if (listed)
            co_return co_await listed->checkAdded(asListed(sent), before);
        if (!reread)
            co_return SaveCheck::CannotTell;
        const Json was = over();
        const std::optional<Json> fresh = co_await reread();
        if (!fresh)
            co_return SaveCheck::CannotTell;
        co_return editReadBack(readBack, was, sent, *fresh);
    };
}

// The values without what holds nothing (an empty text, null), as the question on leaving
// compares them: a field typed into and cleared again is no change.
Json blanksAsNothing(const Json& values)
{
    if (!values.is_object())
        return values;
    Json kept = Json::object();
    for (const auto& [key, value] : values.items())
        if (!value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty()))
            kept[key] = value;
    return kept;
}

}  // namespace

RecordForm::RecordForm(RecordFormOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), values_(makeValues(emptyValues()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    fields_ = new RecordFields(fieldsFor(*values_), values_, errors_,
                               [this](const QString& key) {
                                   rebuild();
                                   if (follower_)
                                       follower_->edited(key);
                               },
                               this);
    column->addWidget(fields_);

    // The editor saves the values as they stand; the form says what it knows of its fields as
    // each save starts (save()).
    const QPointer<RecordForm> self(this);
    RecordEditorOptions editing;
    editing.body = [self] { return self ? *self->values_ : Json::object(); };
    editing.unsaved = [self] { return self ? blanksAsNothing(*self->values_) : Json::object(); };
    editing.send = [send = options_.save](Json body) -> QCoro::Task<QString> {
        co_await send(body);
        co_return QString();
    };
    // Said once the save is through (save()), where the form's messages show.
    editing.savedMessage = QString();
    editing.notSavedMessage = options_.notSavedMessage;
    editing.readBack = options_.readBack;
    editing.onRefusal = options_.onRefusal;
    editing.showErrors = [self](const FieldErrors& errors) {
        if (self)
            self->showErrors(errors);
    };
    // The form goes on by itself after a save (afterSave): nothing to read again.
    editing.reloadAfterSave = false;
    const auto state = [self](bool) {
        if (self)
            self->showSaveState();
    };
    editing.onBusy = state;
    editing.onHeld = state;
    editor_ = RecordEditor::forForm(this, std::move(editing));
    if (options_.follow.ask) {
        follower_ = new FieldFollower(options_.follow.key, options_.follow.ask, [this] { return values_; },
                                      [this](const Json& answer) { takeValues(answer); }, this);
    }
}

Json RecordForm::emptyValues() const
{
    return options_.emptyValues ? options_.emptyValues() : Json::object();
}

QList<FieldSpec> RecordForm::fieldsFor(const Json& values) const
{
    return options_.fields ? options_.fields(values) : QList<FieldSpec>{};
}

void RecordForm::placeInDialog(InDialog dialog)
{
    dialog_ = std::move(dialog);
    editor_->setSaysOn(dialog_->saysOn);
    // The values the form was built over are a loaded record's.
    editing_ = true;
    reread_ = options_.reread;
    editor_->startAgain();
}

void RecordForm::setSaveButton(QPushButton* button)
{
    save_ = button;
    editor_->setSaveButton(button, false);
    if (button)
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
    editor_->startAgain();
}

void RecordForm::followChosen()
{
    if (follower_ && !editing_ && !member(*values_, follower_->key().toStdString()).is_null())
        follower_->ask();
}

void RecordForm::startAgain()
{
    editing_ = false;
    reread_ = {};
    fill(emptyValues());
    followChosen();
}

void RecordForm::edit(Json loaded, FreshValues reread)
{
    editing_ = true;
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
    const bool typed = hasUnsavedEdits();
    values_->update(values);
    rebuild();
    if (!typed)
        editor_->edits()->settle();
}

bool RecordForm::isBusy() const
{
    return editor_->isBusy();
}

bool RecordForm::isHeld() const
{
    return editor_->isHeld();
}

bool RecordForm::hasUnsavedEdits() const
{
    return editor_->edits()->pending();
}

void RecordForm::rebuild()
{
    fields_->update(fieldsFor(*values_), values_, errors_);
}

void RecordForm::setCanSave(bool can)
{
    editor_->setCanSave(can);
}

void RecordForm::showSaveState()
{
    if (dialog_) {
        if (dialog_->onState)
            dialog_->onState();
        return;
    }
    // Nothing may be typed while the save runs: a new record's form starts again when it ends.
    fields_->setEnabled(!editor_->isBusy());
}

void RecordForm::refuse(RecordSave& save, const QList<FieldSpec>& specs, const Json& values) const
{
    // In a dialog, without the choices a list was for, nothing is read or sent; then a number
    // that does not read; then the page's own check. On a page, a number that does not read.
    if (FieldErrors refused = dialog_ ? choiceListErrors(specs) : FieldErrors{}; !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = kChoicesNotLoaded;
    } else if (FieldErrors refused = numberErrors(specs, values); !refused.isEmpty()) {
        save.refused = std::move(refused);
        save.refusedMessage = Validators::kNotANumber;
    } else if (dialog_ && options_.check) {
        save.refused = options_.check(values);
        save.refusedMessage.clear();
    }
}

QCoro::Task<bool> RecordForm::save()
{
    if (editor_->isBusy() || !editor_->canSave())
        co_return false;
    const Json values = *values_;
    const QList<FieldSpec> specs = fieldsFor(values);
    FormErrorLine* errorLine = dialog_ ? dialog_->errorLine : nullptr;
    if (errorLine)
        errorLine->clear();
    // On a page, the page's own check is said under the fields, and nothing more.
    if (!dialog_ && options_.check) {
        if (FieldErrors refused = options_.check(values); !refused.isEmpty()) {
            showErrors(std::move(refused));
            co_return false;
        }
    }

    const QPointer<RecordForm> guard(this);
    const FreshValues reread = editing_ ? reread_ : FreshValues{};
    // After an answer that was lost: the page's check against what went out, or, for a record
    // that can be read again, whether the school holds it. Booked, the form goes on as after a
    // save; not booked, what was typed stays for the next save, over the record as loaded.
    const QPointer<RecordEditor> editor(editor_);
    std::function<QCoro::Task<SaveCheck>(Json)> recheck;
    // Declared rows are read by the editor's own check, which counts them before the save too.
    if (ownCheck_ || !options_.readBack.readsRows()) {
        // The form's number fields read back as the same number however the school writes it.
        RecordFormOptions checked = options_;
        for (const FieldSpec& spec : specs)
            if (spec.kind == FieldKind::Number && !checked.readBack.numbers.contains(spec.key))
                checked.readBack.numbers << spec.key;
        recheck = lostSaveCheck(checked, ownCheck_, editing_ ? nullptr : options_.listed, values, reread,
                                [editor] { return editor ? editor->beforeSave_ : Json(); });
    }
    // "Reload and check" stands before the form's Save, which stands outside the form on a page.
    QPointer<QWidget> holdIn = dialog_ ? dialog_->holdIn : nullptr;
    if (!dialog_ && save_ && save_->parentWidget())
        holdIn = save_->parentWidget();
    const bool done = co_await editor_->save([&](RecordSave& save) {
        refuse(save, specs, values);
        save.reread = reread;
        save.texts = recordConflictTexts(specs);
        if (recheck)
            save.recheck = std::move(recheck);
        save.says.holdIn = holdIn;
        // Said on the window behind a dialog even when the dialog has gone with its page.
        if (options_.savedMessage && !options_.savedMessage->isEmpty())
            save.says.done = *options_.savedMessage;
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
    });
    if (!done || !guard)
        co_return done;
    afterSave();
    co_return true;
}

void RecordForm::afterSave()
{
    if (!editing_) {
        fill(emptyValues());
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
