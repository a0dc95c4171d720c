#include "shared/admin_ui/record_editor.h"

#include "core/models/json_values.h"

#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/sending_doors.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/keyboard.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

// What a save of the editor says besides its field errors: a refusal where the page takes it,
// and a held save's outcome in the page's words.
GuardOptions savesSay(const RecordEditorOptions& options)
{
    GuardOptions says;
    says.onRefusal = options.onRefusal;
    if (options.bookedMessage)
        says.booked = options.bookedMessage;
    else if (options.savedMessage && !options.savedMessage->isEmpty())
        says.booked = options.savedMessage;
    says.notDone = options.notSavedMessage;
    says.cannotTell = options.cannotTellMessage;
    return says;
}

}  // namespace

RecordEditor::RecordEditor(QWidget* page, QWidget* content, LoadSign* sign, RecordEditorOptions options)
    : RecordEditor(page, content, sign, std::move(options), false)
{
}

RecordEditor::RecordEditor(QWidget* page, QWidget* content, LoadSign* sign, RecordEditorOptions options, bool ofForm)
    : QObject(page), page_(page), options_(std::move(options))
{
    if (content)
        content_.append(content);
    // A sign of the page's own, never a window of its own, until the page places it. A record
    // form's editor has nothing to load and says what no field shows on the form's own line.
    if (!ofForm) {
        sign_ = sign ? sign : new LoadSign([this] { runDetached(load()); }, page);
        errorLine_ = new FormErrorLine(page);
    }
    stopsWhenLeft_ = !ofForm;
    // The question on leaving reads this editor's form: it belongs to the editor and goes with
    // it (the page finds it among its children while the editor is the page's).
    edits_ = UnsavedEdits::comparing(this, [this] { return form(); });
    if (!options_.load) {
        loaded_ = true;
        loadedBody_ = options_.body ? options_.body() : Json::object();
        edits_->settle();
    }
    showState();
}

RecordEditor* RecordEditor::forForm(QWidget* form, RecordEditorOptions options)
{
    options.load = {};
    return new RecordEditor(form, nullptr, nullptr, std::move(options), true);
}

const Json& RecordEditor::loadedBody() const
{
    if (!loadedBody_)
        loadedBody_ = options_.loaded ? options_.loaded() : Json::object();
    return *loadedBody_;
}

Json RecordEditor::form() const
{
    // Nothing is typed into a record that is not on screen (none chosen yet, loading, or
    // failed to load).
    if (idle_ || !loaded_ || failure_)
        return loadedBody();
    if (options_.unsaved)
        return options_.unsaved();
    Json form = options_.body ? options_.body() : Json::object();
    return options_.typed ? Json{{"body", form}, {"typed", options_.typed()}} : form;
}

void RecordEditor::setSaveButton(QPushButton* button, bool connect)
{
    save_ = button;
    if (!button)
        return;
    markDoor(button, DoorRole::Save);
    if (connect)
        QObject::connect(button, &QPushButton::clicked, this, [this] { press(); });
    showState();
}

void RecordEditor::addActionButton(QPushButton* button)
{
    actions_.append(button);
    markDoor(button, DoorRole::Action);
    showState();
}

void RecordEditor::setLoadButton(SpinnerButton* button)
{
    loadButton_ = button;
    markDoor(button, DoorRole::Load);
    if (button)
        QObject::connect(button, &QPushButton::clicked, this, [this] { runDetached(load()); });
    showState();
}

void RecordEditor::addContent(QWidget* part)
{
    content_.append(part);
    showState();
}

void RecordEditor::needList(ChoiceFailure* list)
{
    lists_.append(list);
    connect(list, &ChoiceFailure::changed, this, [this] { showState(); });
    showState();
}

void RecordEditor::setCanSave(bool can)
{
    canSave_ = can;
    showState();
}

bool RecordEditor::listMissing() const
{
    return std::any_of(lists_.begin(), lists_.end(),
                       [](const QPointer<ChoiceFailure>& list) { return list && list->failed(); });
}

void RecordEditor::showState()
{
    // A record form's editor has nothing to load, and no sign.
    if (sign_ && (idle_ || (loaded_ && !failure_)))
        sign_->setDone();
    else if (sign_ && !loaded_)
        sign_->setLoading();
    else if (sign_)
        sign_->setFailed(*failure_);
    for (const QPointer<QWidget>& part : content_)
        if (part)
            part->setVisible(!idle_ && loaded_ && !failure_);
    if (auto* spinner = qobject_cast<SpinnerButton*>(save_.data()))
        spinner->setBusy(busy_);
    if (loadButton_) {
        loadButton_->setBusy(reading_);
        loadButton_->setEnabled(!reading_);
    }
    for (const QPointer<QPushButton>& action : actions_)
        if (action)
            action->setEnabled(!busy_);
    // Nothing to save until the record has come.
    if (save_)
        save_->setEnabled(!busy_ && canSave_ && !failure_ && (loaded_ || idle_) && !listMissing());
}

std::function<void(bool)> RecordEditor::busyFlag()
{
    const QPointer<RecordEditor> guard(this);
    return [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
}

void RecordEditor::lockWhileBusy(std::function<QList<QWidget*>()> parts)
{
    auto lock = std::make_shared<SaveLock>();
    connect(this, &RecordEditor::busyChanged, this, [lock, parts = std::move(parts)](bool busy) {
        if (busy)
            lock->lock(parts());
        else
            lock->unlock();
    });
}

void RecordEditor::setBusy(bool busy)
{
    const bool changed = busy_ != busy;
    busy_ = busy;
    showState();
    if (options_.onBusy)
        options_.onBusy(busy);
    if (changed)
        Q_EMIT busyChanged(busy);
}

void RecordEditor::startAgain(std::optional<Json> untouched)
{
    if (!untouched) {
        loadedBody_ = options_.body ? options_.body() : Json::object();
        edits_->settle();
        return;
    }
    loadedBody_ = *untouched;
    const bool typed = bool(options_.typed);
    const Json fresh = *untouched;
    edits_->adjustSettled([typed, fresh](const Json& settled) {
        if (!typed)
            return fresh;
        Json adjusted = settled;
        adjusted["body"] = fresh;
        return adjusted;
    });
}

void RecordEditor::startAfresh()
{
    serial_.invalidate();
    reading_ = false;
    idle_ = false;
    failure_.reset();
    canSave_ = true;
    if (!options_.load || options_.afresh) {
        showLoaded(options_.afresh);
        return;
    }
    // Nothing of the record before stays: the sign stands until the load has shown it anew.
    loaded_ = false;
    loadedBody_ = Json::object();
    edits_->settle();
    runDetached(load());
}

void RecordEditor::rebase(const std::function<Json(const Json& loaded)>& untouched)
{
    loadedBody_ = untouched(loadedBody());
    const bool typed = bool(options_.typed);
    // The settled form holds the body as loaded (beside the typed work, when the page has any).
    edits_->adjustSettled([typed, untouched](const Json& settled) {
        if (!typed)
            return untouched(settled);
        Json adjusted = settled;
        if (adjusted.is_object() && adjusted.contains("body"))
            adjusted["body"] = untouched(adjusted["body"]);
        return adjusted;
    });
}

void RecordEditor::clear()
{
    serial_.invalidate();
    reading_ = false;
    idle_ = true;
    loaded_ = false;
    failure_.reset();
    // What the page held is dropped, not left unsaved.
    edits_->settle();
    showState();
}

QCoro::Task<void> RecordEditor::load()
{
    if (!options_.load)
        co_return;
    const auto ticket = serial_.next();
    QPointer<RecordEditor> self(this);
    // A record on screen stays while it is read again; otherwise the sign stands in its place.
    const bool refresh = loaded_ && !failure_ && !idle_;
    idle_ = false;
    if (!refresh) {
        loaded_ = false;
        failure_.reset();
        showState();
    }
    const auto loader = options_.load;
    reading_ = true;
    showState();
    std::function<void()> show;
    std::optional<QString> failure;
    try {
        show = co_await loader();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !page_ || !serial_.isLatest(ticket))
        co_return;
    reading_ = false;
    ++loadsEnded_;
    if (!failure) {
        // Showing reads the answer too: what cannot be read of it (a list of the wrong kind)
        // fails this load as any unreadable answer does, never past it with the sign left on.
        try {
            // Typed work on the record read again stays typed, and unsaved.
            const bool keep = refresh && options_.keepTyped && loaded_ && !failure_ && !idle_ && edits_->pending();
            const Json typed = keep && options_.body ? options_.body() : Json();
            const Json before = keep ? loadedBody() : Json();
            showLoaded(show);
            if (keep)
                options_.keepTyped(typed, before);
            co_return;
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        if (!self || !page_)
            co_return;
    }
    if (failure && refresh) {
        // What failed is said over the record, which stays.
        showState();
        showSnack(page_, *failure, true);
        co_return;
    }
    failure_ = failure;
    loaded_ = true;
    showState();
}

void RecordEditor::showLoaded(const std::function<void()>& show)
{
    failure_.reset();
    loaded_ = true;
    idle_ = false;
    if (show)
        show();
    // The page that keeps what it loaded makes the body as loaded when it is needed: a sheet of
    // thousands of cells is not gone through as it shows.
    if (options_.loaded)
        loadedBody_.reset();
    else
        loadedBody_ = options_.body ? options_.body() : Json::object();
    // The form as loaded is that body where nothing else of it counts: made once, not twice,
    // for a record of thousands of lines.
    if (options_.unsaved || options_.typed)
        edits_->settle();
    else
        edits_->settle(loadedBody());
    showState();
}

QCoro::Task<void> RecordEditor::recheck()
{
    if (!options_.load)
        co_return;
    const auto ticket = serial_.next();
    QPointer<RecordEditor> self(this);
    const auto loader = options_.load;
    // A failure goes to the hold, which stays.
    const std::function<void()> show = co_await loader();
    if (self && page_ && serial_.isLatest(ticket)) {
        ++loadsEnded_;
        showLoaded(show);
    }
}

QCoro::Task<bool> RecordEditor::run(ServerAction action, GuardOptions options)
{
    if (busy_ || !page_)
        co_return false;
    const QPointer<RecordEditor> guard(this);
    std::function<void(bool)> busy = busyFlag();
    // The action's own listener, then the page's.
    const std::function<void(bool)> told = options.onHeld;
    const std::function<void(bool)> page = options_.onHeld;
    options.onHeld = [guard, told, page](bool held) {
        if (guard) {
            guard->held_ = held;
            Q_EMIT guard->heldChanged(held);
        }
        if (told)
            told(held);
        if (page)
            page(held);
    };
    QWidget* context = page_;
    if (options_.saysOn) {
        context = options_.saysOn;
        if (!options.holdIn)
            options.holdIn = page_;
    }
    // "Reload and check" stands before this editor's own Save, on a page of several (a card
    // each), rather than before the first Save the page has disabled.
    if (!options.holdIn && save_ && save_->parentWidget())
        options.holdIn = save_->parentWidget();
    co_return co_await guarded(context, busy, std::move(action), std::move(options));
}

void RecordEditor::press()
{
    runDetached(pressed());
}

QCoro::Task<void> RecordEditor::pressed()
{
    co_await save();
}

QCoro::Task<bool> RecordEditor::save()
{
    co_return co_await save({});
}

QCoro::Task<bool> RecordEditor::save(std::function<void(RecordSave&)> reshape)
{
    if (busy_ || !canSave_ || !isLoaded() || !page_ || listMissing())
        co_return false;
    if (options_.showErrors)
        options_.showErrors({});
    if (errorLine_)
        errorLine_->clear();
    const Json sent = options_.body ? options_.body() : Json::object();
    // What the question on leaving compares with once the save has gone through: the form as
    // sent, so that nothing done meanwhile counts as saved.
    const Json formSent = form();
    // The record the body was loaded from, when the page edits one.
    const Json loadedRecord = options_.record ? *options_.record : Json();
    const RecordEditorOptions options = options_;
    const QPointer<RecordEditor> guard(this);
    const QPointer<QWidget> asking(page_);
    listedBefore_ = options_.listed ? options_.listed->holding(sent) : RecordListHandle::Before();
    beforeSave_ = loadedBody();
    rowsBefore_.clear();
    idsBefore_.clear();
    rowsStanding_.clear();
    countedBefore_ = true;
    // Whether the answered save filed what it sent; a save found booked after its answer was
    // lost files it once the check is done.
    auto filed = std::make_shared<bool>(false);

    RecordSave save;
    save.through = [guard](ServerAction action, GuardOptions says) -> QCoro::Task<bool> {
        if (!guard)
            co_return false;
        co_return co_await guard->run(std::move(action), std::move(says));
    };
    // The page's own refusal goes as the server's would: under the fields, with the error
    // snack, and nothing is sent.
    save.refused = options_.check ? options_.check() : FieldErrors{};
    save.values = sent;
    save.loaded = loadedBody();
    if (const auto reread = options_.reread)
        save.reread = [reread]() -> QCoro::Task<std::optional<Json>> { co_return co_await reread(); };
    save.asking = asking;
    save.texts = options_.texts;
    save.lists = options_.lists;
    save.stopsWhenLeft = stopsWhenLeft_;
    save.send = [options, formSent, base = loadedBody(), loadedRecord, guard, asking, filed,
                 sent](Json body, std::optional<Json> theirs) -> QCoro::Task<void> {
        // An edit of a loaded record sends the record, with only what the user changed written
        // over it: the record as read again when it was, else as loaded.
        const Json untouched = theirs ? *theirs : base;
        const Json record = options.record ? (theirs ? *options.record : loadedRecord) : Json();
        if (guard && theirs)
            guard->beforeSave_ = *theirs;
        // Where records equal to a new one may stand, those that do are counted before it goes.
        const ReadBack& readBack = options.readBack;
        const bool counts = readBack.countsBefore() || bool(options.foundRecord);
        if (readBack.setsRows()) {
            // The records it sets, as they stand before it goes.
            std::optional<JsonRows> read;
            try {
                read = co_await readBack.rows(body);
            } catch (const std::exception&) {
                // They could not be read: the save still goes, and a check after its answer is
                // lost cannot tell.
            }
            if (guard) {
                guard->countedBefore_ = read.has_value();
                guard->rowsStanding_ = read.value_or(JsonRows());
            }
        } else if (readBack.readsRows() && counts && (readBack.records || !namesHeldRecord(body))) {
            std::optional<JsonRows> read;
            try {
                read = co_await readBack.rows(body);
            } catch (const std::exception&) {
                // The school's records could not be counted: the save still goes, and a check
                // after its answer is lost cannot tell.
            }
            if (guard)
                guard->countedBefore_ = read.has_value();
            const JsonRows standing = read.value_or(JsonRows());
            if (guard && read) {
                guard->rowsBefore_ = rowsHoldingEach(readBack, body, standing);
                guard->idsBefore_.clear();
                for (const Json& row : standing)
                    guard->idsBefore_.append(asInt(member(row, "id")));
            }
        }
        const bool withFile = options.sendFile && options.fileChosen && options.fileChosen();
        if (guard)
            guard->fileStage_ = withFile ? FileStage::Waiting : FileStage::None;
        const QString message =
            co_await options.send(options.record ? editedRecord(record, untouched, body, options.keys) : body);
        if (withFile) {
            if (guard)
                guard->fileStage_ = FileStage::Going;
            co_await options.sendFile(sent);
        }
        if (guard)
            guard->fileStage_ = FileStage::None;
        // What was sent is filed now, even when the read after the save fails; what was typed
        // while it ran is in no save, and stays unsaved.
        if (guard) {
            *filed = true;
            guard->filedAs(sent, formSent);
        }
        if (!asking)
            co_return;
        // Said where the page's messages show: a dialog may close at once.
        QWidget* says = options.saysOn ? options.saysOn.data() : asking.data();
        if (options.showAnswer)
            options.showAnswer(message);
        else if (!options.savedMessage || !options.savedMessage->isEmpty())
            showSnack(says, options.savedMessage.value_or(message));
        // Save stays disabled until the record has been read again; what was typed meanwhile
        // is put back over the read (keepTyped).
        if (guard && options.reloadAfterSave)
            co_await guard->load();
    };
    save.recheck = [guard](Json out) -> QCoro::Task<SaveCheck> {
        if (!guard)
            co_return SaveCheck::CannotTell;
        co_return co_await guard->recheckSaved(std::move(out));
    };
    save.says = savesSay(options_);
    // The page's own refusal names what it checks; the school's may name what the page has no
    // field for, which then goes on the error line.
    const bool ownCheck = !save.refused.isEmpty();
    save.says.onFieldErrors = [guard, ownCheck](const FieldErrors& errors) {
        if (!guard)
            return;
        if (guard->options_.showErrors)
            guard->options_.showErrors(errors);
        if (!ownCheck)
            guard->sayUnplaced(errors);
    };
    save.edits = edits_;
    save.form = formSent;
    if (reshape)
        reshape(save);
    const bool done = co_await saveRecord(std::move(save));
    if (!done || !guard)
        co_return done;
    if (!*filed && !options_.reloadAfterSave)
        filedAs(sent, formSent);
    Q_EMIT saved();
    co_return true;
}

void RecordEditor::filedAs(const Json& sent, const Json& formSent)
{
    // What the page takes off once it is filed is none of the user's work: when nothing was
    // typed while the save ran, the page as it then stands is the settled one.
    const bool typedMeanwhile = form() != formSent;
    if (options_.sentAway)
        options_.sentAway(sent);
    loadedBody_ = sent;
    edits_->settle();
    if (typedMeanwhile)
        edits_->adjustSettled([formSent](const Json&) { return formSent; });
}

bool RecordEditor::showsError(const QString& /*key*/, const QString& message) const
{
    if (!page_)
        return false;
    for (QWidget* widget : page_->findChildren<QWidget*>()) {
        if (widget == errorLine_ || !widget->isVisibleTo(page_))
            continue;
        const bool inError = widget->property(keys::kInErrorProperty).toBool() || widget->property(keys::kErrorUnderProperty).toBool();
        if (inError && widget->accessibleDescription().contains(message))
            return true;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().contains(message))
            return true;
        // An input a table draws shows its error as the note under its outline.
        if (auto* view = qobject_cast<tables::CellTableView*>(widget))
            if (auto* model = qobject_cast<tables::CellTableModel*>(view->model()))
                for (const AdaptiveRow& row : model->tableData().rows)
                    for (const TableCell& cell : row.cells)
                        if (cell.invalid && cell.note.contains(message))
                            return true;
    }
    return false;
}

void RecordEditor::sayUnplaced(const FieldErrors& errors)
{
    if (!errorLine_)
        return;
    FieldErrors unplaced;
    for (const auto& [key, message] : errors)
        if (!showsError(key, message))
            unplaced.append({key, message});
    if (unplaced.isEmpty())
        return;
    // Under the content, else at the foot of the page, where the page has not placed the line
    // itself; a page without a column to stand in has only the error message of the refusal.
    if (!errorLine_->parentWidget() || !errorLine_->parentWidget()->layout()
        || errorLine_->parentWidget()->layout()->indexOf(errorLine_) < 0) {
        QWidget* content = content_.isEmpty() ? nullptr : content_.first().data();
        QWidget* holder = content ? content->parentWidget() : nullptr;
        auto* column = holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
        if (column && column->indexOf(content) >= 0) {
            errorLine_->setParent(holder);
            column->insertWidget(column->indexOf(content) + 1, errorLine_);
        } else if (auto* foot = page_ ? qobject_cast<QBoxLayout*>(page_->layout()) : nullptr) {
            foot->addWidget(errorLine_);
        } else {
            return;
        }
    }
    errorLine_->say(unplaced, {});
}

QCoro::Task<SaveCheck> RecordEditor::recheckSaved(Json sent)
{
    QPointer<RecordEditor> self(this);
    SaveCheck found = SaveCheck::CannotTell;
    const ReadBack readBack = options_.readBack;
    // The file's own answer was lost: no read shows a file.
    if (fileStage_ == FileStage::Going)
        co_return SaveCheck::CannotTell;
    const bool fileWaits = fileStage_ == FileStage::Waiting;
    if (options_.recheck) {
        const auto recheck = options_.recheck;
        found = co_await recheck(sent);
    } else if (readBack.readsRows() && !countedBefore_) {
        found = SaveCheck::CannotTell;
    } else if (readBack.setsRows()) {
        const JsonRows before = rowsStanding_;
        const JsonRows rows = co_await readBack.rows(sent);
        if (readBack.shows)
            co_await readBack.shows->recheck();
        found = setReadBack(readBack, sent, before, rows);
    } else if (readBack.readsRows()) {
        const QList<qsizetype> before = rowsBefore_;
        const Json loaded = beforeSave_;
        const JsonRows rows = co_await readBack.rows(sent);
        if (readBack.shows)
            co_await readBack.shows->recheck();
        found = rowsReadBack(readBack, sent, rows, before, loaded);
        // The new record found: the page edits it from now on.
        if (found == SaveCheck::Booked && self && options_.foundRecord && !namesHeldRecord(sent))
            if (const std::optional<Json> row = addedRow(readBack, sent, rows, idsBefore_))
                options_.foundRecord(*row);
    } else if (options_.reread) {
        const auto reread = options_.reread;
        const Json before = beforeSave_;
        const Json held = co_await reread();
        if (!self)
            co_return SaveCheck::CannotTell;
        found = editReadBack(readBack, before, sent, held);
    } else if (options_.listed) {
        const std::shared_ptr<RecordListHandle> listed = options_.listed;
        found = co_await listed->checkAdded(sent, listedBefore_);
    } else if (options_.load && loaded_ && !failure_) {
        // The record is shown again as the school holds it: as sent, it was booked; otherwise
        // the typed work goes back over it (where the page can put it back), still unsaved.
        const Json typed = options_.body ? options_.body() : Json::object();
        const Json before = loadedBody();
        const Json over = beforeSave_;
        co_await recheck();
        if (!self || !isLoaded())
            co_return SaveCheck::CannotTell;
        const Json held = loadedBody();
        found = editReadBack(readBack, over, sent, held);
        if (found != SaveCheck::Booked && options_.keepTyped)
            options_.keepTyped(typed, before);
    }
    // Filed: what was typed is filed, and the record shows as the server holds it, so a second
    // Save cannot file it again. Otherwise what was typed stays for the user to save.
    // Booked without the file that was to follow: the record as the school holds it, the file
    // kept for Save.
    if (self && fileWaits) {
        // A record that changed nothing a read shows is held as sent either way.
        const bool unchanged = !readBack.readsRows() && !changesShown(readBack, beforeSave_, sent);
        if (found == SaveCheck::Booked || (found == SaveCheck::CannotTell && unchanged))
            co_return SaveCheck::BookedWithoutFile;
    }
    if (found == SaveCheck::Booked && self && options_.foundBooked)
        options_.foundBooked();
    if (found == SaveCheck::Booked && self && options_.reloadAfterSave) {
        loadedBody_ = options_.body ? options_.body() : Json::object();
        edits_->settle();
        co_await load();
    }
    co_return found;
}

}  // namespace zorvane
