/*
 * Tells whether a page holds unsaved work and asks before that work is lost. An UnsavedEdits is a
 * child of the object it reads, so a search below the page finds it; it either calls a given
 * function or compares the form with the settled copy. Both ways out, mayDiscardEdits for closing
 * pages and changeAfterAsking for a page's own control, get their question from leavingQuestion
 * and wait for the answer in a coroutine.
 */
#include "shared/admin_ui/unsaved_edits.h"

#include "core/support/async.h"
#include "shared/admin_ui/save.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <coroutine>
#include <optional>

namespace zorvane {

UnsavedEdits::UnsavedEdits(QObject* reader, std::function<bool()> pending)
    : QObject(reader), pending_(std::move(pending))
{
}

UnsavedEdits* UnsavedEdits::comparing(QObject* reader, std::function<Json()> form)
{
    // The empty `pending` is not called: once `form_` is set, pending() goes by the comparison
    // alone.
    auto* edits = new UnsavedEdits(reader, {});
    edits->form_ = std::move(form);
    return edits;
}

void UnsavedEdits::settle()
{
    if (form_)
        settled_ = form_();
}

void UnsavedEdits::settle(Json form)
{
    if (form_)
        settled_ = std::move(form);
}

void UnsavedEdits::adjustSettled(const std::function<Json(const Json& settled)>& adjust)
{
    if (settled_)
        settled_ = adjust(*settled_);
}

std::function<void()> UnsavedEdits::carrying(const Json& sending)
{
    // With A settled and B sent, a form still at B is not pending during the save, while one typed
    // on to C is. Putting A back makes B pending again.
    const std::optional<Json> before = settled_;
    if (settled_)
        settled_ = sending;
    const QPointer<UnsavedEdits> self(this);
    return [self, before] {
        // Does nothing when the edits have gone with their page, or when no form was settled as
        // the save began.
        if (self && before && self->settled_)
            self->settled_ = before;
    };
}

bool UnsavedEdits::pending() const
{
    if (form_)
        return settled_ && form_() != *settled_;
    return pending_ && pending_();
}

bool UnsavedEdits::in(const QWidget* page)
{
    if (!page)
        return false;
    // Every edits of the page, a record editor's among them (they belong to what they read).
    for (const UnsavedEdits* edits : page->findChildren<UnsavedEdits*>()) {
        if (edits->pending())
            return true;
    }
    return false;
}

QPushButton* UnsavedEdits::heldIn(const QWidget* page)
{
    return heldSaveButton(page);
}

bool UnsavedEdits::asksBeforeLeaving(const QWidget* page)
{
    return heldIn(page) || in(page);
}

ConfirmRequest discardChangesRequest()
{
    return ConfirmRequest{QStringLiteral("Discard changes?"), QStringLiteral("What you entered on this form has not been saved."),
                          QStringLiteral("Discard"), true};
}

ConfirmRequest heldSaveRequest()
{
    return ConfirmRequest{QStringLiteral("Leave before checking?"),
                          QStringLiteral("The school may already have booked the last save: its answer did not come. "
                                         "Choose \"") + kReloadAndCheck +
                              QStringLiteral("\" to find out before entering it again."),
                          QStringLiteral("Leave anyway"), true};
}

namespace {
// The question for leaving `pages`, and the "Reload and check" of a held save among them;
// none when leaving them asks nothing.
std::optional<ConfirmRequest> leavingQuestion(const QList<QPointer<QWidget>>& pages, QPointer<QPushButton>& check)
{
    bool unsaved = false;
    for (const QPointer<QWidget>& page : pages) {
        // The first held save found is kept, so "Cancel" has one button to go to even with several
        // pages.
        if (!check)
            check = UnsavedEdits::heldIn(page);
        unsaved = unsaved || UnsavedEdits::in(page);
    }
    // A held save wins over unsaved edits when the pages have both.
    if (check)
        return heldSaveRequest();
    if (unsaved)
        return discardChangesRequest();
    return std::nullopt;
}

// After "Cancel" on a held save's question: the keyboard goes to its check.
void offerCheck(const QPointer<QPushButton>& check)
{
    // The button may have gone, been hidden or been disabled while the question was open.
    if (check && check->isVisible() && check->isEnabled())
        check->setFocus(Qt::OtherFocusReason);
}
}  // namespace

QCoro::Task<bool> mayDiscardEdits(QWidget* context, QList<QPointer<QWidget>> pages)
{
    QPointer<QPushButton> check;
    const std::optional<ConfirmRequest> request = leavingQuestion(pages, check);
    if (!request)
        co_return true;
    // With no widget to ask over, the answer is no and the work stays.
    if (!context)
        co_return false;
    const bool leave = co_await confirmDialog(context, *request);
    if (!leave)
        offerCheck(check);
    co_return leave;
}

namespace {
// Counts the questions asked for a page's controls: only the latest one's answer acts (an
// answer comes from the event loop, after its prompt has closed).
constexpr const char* kControlAsks = "zorvaneControlAsks";

bool questionOpenOver(const QWidget* page)
{
    // Looks through the whole window, so a visible prompt opened for something else also counts.
    const QWidget* window = page->window();
    for (const ConfirmPrompt* prompt : window->findChildren<ConfirmPrompt*>())
        if (prompt->isVisible())
            return true;
    return false;
}
}  // namespace

void changeAfterAsking(QWidget* page, std::function<void()> proceed, std::function<void()> restore)
{
    if (!page)
        return;
    if (questionOpenOver(page)) {
        if (restore)
            restore();
        return;
    }
    QPointer<QPushButton> check;
    const std::optional<ConfirmRequest> request = leavingQuestion({QPointer<QWidget>(page)}, check);
    if (!request) {
        if (proceed)
            proceed();
        return;
    }
    // The first question gets 1, as a missing property reads as 0. If another is asked before its
    // answer arrives, the count is 2 and the first answer runs neither function.
    const int ask = page->property(kControlAsks).toInt() + 1;
    page->setProperty(kControlAsks, ask);
    // Everything is passed as a parameter, not captured: parameters are kept in the coroutine's
    // frame, but captures would go with the temporary lambda at the first wait.
    runDetached([](QPointer<QWidget> self, int ask, ConfirmRequest request, QPointer<QPushButton> check,
                   std::function<void()> proceed, std::function<void()> restore) -> QCoro::Task<void> {
        const bool discard = co_await confirmDialog(self, request);
        // The page may have been deleted during the wait, so it is tested before its property is
        // read.
        if (!self || self->property(kControlAsks).toInt() != ask)
            co_return;
        if (discard) {
            if (proceed)
                proceed();
            co_return;
        }
        if (restore)
            restore();
        offerCheck(check);
    }(QPointer<QWidget>(page), ask, *request, check, std::move(proceed), std::move(restore)));
}

}  // namespace zorvane
