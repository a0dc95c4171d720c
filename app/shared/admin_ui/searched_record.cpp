/*
 * Joins a search to a RecordEditor, so that a page can load, edit and save what its criteria show.
 * A search puts its criteria in asked_ and starts a load; when the answer is applied they become
 * listed_, which saves and rereads go out with. The callbacks given to the editor are coroutines
 * that may resume after this widget is gone, so they reach it through a QPointer.
 */
#include "shared/admin_ui/searched_record.h"

#include "core/http/errors.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

SearchedRecord::SearchedRecord(QWidget* content, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(options_.beforeSearch, this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(prompt_);
    // The lambda looks up editor_ when it is called: the sign has to exist first, since the
    // editor's constructor takes it.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); }, this);
    column->addWidget(sign);
    column->addWidget(content);

    const QPointer<SearchedRecord> self(this);
    RecordEditorOptions editing = options_.editing;
    editing.load = [self]() -> QCoro::Task<std::function<void()>> {
        // Function and criteria are copied before the await: the widget may be destroyed, or
        // asked_ replaced by another search, while the read runs.
        const auto read = self ? self->options_.read : nullptr;
        const Json asked = self ? self->asked_ : Json();
        if (!read)
            co_return std::function<void()>{};
        const std::function<void()> show = co_await read(asked);
        co_return [self, asked, show] {
            if (!self)
                return;
            // Set before show(), so that code run by it already finds the new criteria in
            // listed(). A read that throws leaves listed_ as it was.
            self->listed_ = asked;
            if (show)
                show();
        };
    };
    editing.send = [self](Json body) -> QCoro::Task<QString> {
        const auto send = self ? self->options_.send : nullptr;
        // Between a search for B and its answer, asked_ is B while listed_ is still A; a body
        // belongs to the lines it was made from.
        const Json listed = self ? self->listed_ : Json();
        if (!send)
            co_return QString();
        co_return co_await send(listed, body);
    };
    if (options_.reread)
        editing.reread = [self]() -> QCoro::Task<Json> {
            const auto reread = self ? self->options_.reread : nullptr;
            const Json listed = self ? self->listed_ : Json();
            // Reached when the widget went before the reread began; throwing ends the save, where
            // an empty answer would be merged as the server's state.
            if (!reread)
                throw SaveCancelled();
            co_return co_await reread(listed);
        };
    // After an answer that was lost, what was searched is read again (the page's own read
    // again, or its lines loaded again) and compared with what went out: the editor's own
    // check.
    editor_ = new RecordEditor(this, content, sign, std::move(editing));
    column->addWidget(editor_->errorLine());
    connect(editor_, &RecordEditor::saved, this, &SearchedRecord::changed);
    // Nothing shows until Search.
    editor_->clear();
}

LoadSign* SearchedRecord::sign() const { return editor_->sign(); }

void SearchedRecord::search(Json criteria, bool sayCount, std::function<void()> leaving)
{
    if (editor_->isBusy())
        return;
    // The lambda captures nothing: parameters are kept in the coroutine's frame, while captures
    // would go with the temporary closure at the end of this statement.
    runDetached([](QPointer<SearchedRecord> self, Json asked, bool say,
                   std::function<void()> leave) -> QCoro::Task<void> {
        if (!self)
            co_return;
        if (say && self->editor_->edits()->pending()) {
            // Other criteria, or the same ones read afresh, would drop what was typed.
            const bool discard = co_await confirmDialog(self, discardChangesRequest());
            // The page may have closed or a save begun while the question was open, so both are
            // checked again.
            if (!self || !discard || self->editor_->isBusy())
                co_return;
        }
        if (leave)
            leave();
        self->prompt_->hide();
        // Must come before load(), whose callback reads asked_ as it starts.
        self->asked_ = std::move(asked);
        // What the criteria before showed leaves at once: the sign stands in its place.
        self->editor_->clear();
        RecordEditor* editor = self->editor_;
        co_await editor->load();
        // A failed load leaves nothing loaded, so no count is said for it.
        if (say && self && self->editor_->isLoaded() && self->options_.count)
            sayFound(self, self->options_.count());
    }(QPointer<SearchedRecord>(this), std::move(criteria), sayCount, std::move(leaving)));
}

// Does nothing until something is loaded. The read goes through the editor's load callback, so it
// uses asked_, and no count is said.
QCoro::Task<void> SearchedRecord::reload()
{
    const QPointer<RecordEditor> editor = editor_;
    if (editor && editor->isLoaded())
        co_await editor->load();
}

QWidget* lineInput(const QString& name, const QString& hint, double width, QString text,
                   std::function<void(const QString&)> typed, bool number)
{
    auto* edit = new FieldLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    edit->setPlaceholderText(hint);
    // This only steers on-screen keyboards; it rejects nothing, so `typed` can still receive
    // letters.
    if (number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // setText does not emit textEdited, so the starting text never reaches `typed`; only the
    // user's edits do.
    edit->setText(text);
    QObject::connect(edit, &QLineEdit::textEdited, edit, std::move(typed));
    return new FieldBox(width, edit);
}

}  // namespace zorvane
