#include "shared/admin_ui/record_form.h"

#include "core/support/async.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/snack.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>

namespace zorvane {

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
                               });
    column->addWidget(fields_);
    edits_ = UnsavedEdits::comparing(this, [this] { return *values_; });
    edits_->settle();
    if (options_.follow.ask) {
        follower_ = new FieldFollower(options_.follow.key, options_.follow.ask, [this] { return values_; },
                                      [this](const Json& answer) { takeValues(answer); }, this);
        followChosen();
    }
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
    reread_ = std::move(reread);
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
    // Nothing may be typed while the save runs: a new record's form starts again when it ends.
    fields_->setEnabled(!busy);
}

QCoro::Task<bool> RecordForm::save()
{
    if (busy_ || !canSave_)
        co_return false;
    QPointer<RecordForm> self(this);
    const Json values = *values_;
    if (options_.check) {
        FieldErrors refused = options_.check(values);
        if (!refused.isEmpty()) {
            showErrors(std::move(refused));
            co_return false;
        }
    }
    errors_.clear();
    rebuild();

    const QList<FieldSpec> specs = options_.fields ? options_.fields(values) : QList<FieldSpec>{};
    const QPointer<RecordForm> guard(this);
    const FreshValues reread = editing_ ? reread_ : FreshValues{};
    RecordSave save;
    save.context = this;
    save.busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    save.values = values;
    save.loaded = loaded_;
    save.reread = reread;
    save.asking = guard;
    save.texts = recordConflictTexts(specs);
    save.send = [saveFn = options_.save](Json body, std::optional<Json>) -> QCoro::Task<void> {
        co_await saveFn(body);
    };
    save.says.done = options_.savedMessage;
    save.says.onFieldErrors = [guard](const FieldErrors& errors) {
        if (guard)
            guard->showErrors(errors);
    };
    save.says.onRefusal = options_.onRefusal;
    // After an answer that was lost: the page's check against what went out, or, for a record
    // that can be read again, whether the school holds it. Booked, the form goes on as after a
    // save.
    save.says.notDone = options_.notSavedMessage;
    const auto recheck = options_.recheck;
    const auto findHeld = options_.findHeld;
    const std::shared_ptr<RecordListHandle> listed = editing_ ? nullptr : options_.listed;
    const auto asListed = options_.asListed ? options_.asListed : [](const Json& sent) { return sent; };
    const RecordListHandle::Before before = listed ? listed->holding(asListed(values)) : RecordListHandle::Before();
    save.recheck = [findHeld, recheck, reread, listed, before, asListed](Json sent) -> QCoro::Task<SaveCheck> {
        if (findHeld)
            co_return co_await findHeld(sent);
        if (recheck) {
            const bool booked = co_await recheck(sent);
            co_return booked ? SaveCheck::Booked : SaveCheck::NotBooked;
        }
        if (listed)
            co_return co_await listed->checkAdded(asListed(sent), before);
        if (!reread)
            co_return SaveCheck::CannotTell;
        const std::optional<Json> fresh = co_await reread();
        if (!fresh)
            co_return SaveCheck::CannotTell;
        co_return holdsAllSent(*fresh, sent) ? SaveCheck::Booked : SaveCheck::NotBooked;
    };
    save.edits = edits_;
    save.form = values;
    const bool done = co_await saveRecord(std::move(save));
    if (!done || !self)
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

FormOverList addFormOverList(SectionPage* page, RecordFormOptions options, const QString& formTitle,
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
