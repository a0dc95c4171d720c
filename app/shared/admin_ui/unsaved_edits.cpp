#include "shared/admin_ui/unsaved_edits.h"

#include "core/support/async.h"

#include <QPointer>
#include <QWidget>

#include <coroutine>

namespace zorvane {

UnsavedEdits::UnsavedEdits(QWidget* owner, std::function<bool()> pending)
    : QObject(owner), pending_(std::move(pending))
{
}

UnsavedEdits* UnsavedEdits::comparing(QWidget* owner, std::function<Json()> form)
{
    auto* edits = new UnsavedEdits(owner, {});
    edits->form_ = std::move(form);
    return edits;
}

void UnsavedEdits::settle()
{
    if (form_)
        settled_ = form_();
}

void UnsavedEdits::adjustSettled(const std::function<Json(const Json& settled)>& adjust)
{
    if (settled_)
        settled_ = adjust(*settled_);
}

std::function<void()> UnsavedEdits::carrying(const Json& sending)
{
    const std::optional<Json> before = settled_;
    if (settled_)
        settled_ = sending;
    const QPointer<UnsavedEdits> self(this);
    return [self, before] {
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
    for (const UnsavedEdits* edits : page->findChildren<UnsavedEdits*>()) {
        if (edits->pending())
            return true;
    }
    return false;
}

ConfirmRequest discardChangesRequest()
{
    return ConfirmRequest{QStringLiteral("Discard changes?"), QStringLiteral("What you entered on this form has not been saved."),
                          QStringLiteral("Discard"), true};
}

QCoro::Task<bool> mayDiscardEdits(QWidget* context, QList<QPointer<QWidget>> pages)
{
    bool unsaved = false;
    for (const QPointer<QWidget>& page : pages)
        unsaved = unsaved || UnsavedEdits::in(page);
    if (!unsaved)
        co_return true;
    if (!context)
        co_return false;
    const ConfirmRequest request = discardChangesRequest();
    const bool discard = co_await confirmDialog(context, request);
    co_return discard;
}

namespace {
// Counts the questions asked for a page's controls: only the latest one's answer acts (an
// answer comes from the event loop, after its prompt has closed).
constexpr const char* kControlAsks = "zorvaneControlAsks";

bool questionOpenOver(const QWidget* page)
{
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
    if (!UnsavedEdits::in(page)) {
        if (proceed)
            proceed();
        return;
    }
    const int ask = page->property(kControlAsks).toInt() + 1;
    page->setProperty(kControlAsks, ask);
    runDetached([](QPointer<QWidget> self, int ask, std::function<void()> proceed,
                   std::function<void()> restore) -> QCoro::Task<void> {
        const bool discard = co_await confirmDialog(self, discardChangesRequest());
        if (!self || self->property(kControlAsks).toInt() != ask)
            co_return;
        if (discard) {
            if (proceed)
                proceed();
        } else if (restore) {
            restore();
        }
    }(QPointer<QWidget>(page), ask, std::move(proceed), std::move(restore)));
}

}  // namespace zorvane
