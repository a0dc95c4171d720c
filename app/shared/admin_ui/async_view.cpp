/*
 * Runs a stored loader coroutine and shows one child widget for the stage it has reached: skeleton
 * cards, content, an empty state or an error box. The first showEvent(), a new key on a visible
 * view, the refresh action and the error box's retry all go through reload(), which hands each
 * widget to present() to replace the one before. A ticket from serial_, taken before the wait and
 * checked after it, keeps an outdated load from touching the view.
 */
#include "shared/admin_ui/async_view.h"

#include "shared/admin_ui/page_parts.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>

namespace zorvane {

namespace {

constexpr int kLoadingRows = 6;
constexpr int kLoadingPadding = 16;
constexpr int kSkeletonCardGap = 12;          // between skeleton cards
constexpr int kSkeletonCardPadding = 16;      // inside a skeleton card
constexpr int kCircle = 40;
constexpr int kCircleGap = 12;
constexpr int kFirstBarHeight = 14;
constexpr int kFirstBarWidth = 120;
constexpr int kFirstBarStep = 30;
constexpr int kBarGap = 8;
constexpr int kSecondBarHeight = 12;
constexpr int kSkeletonBarRadius = 6;

}  // namespace

SkeletonList::SkeletonList(int count, int padding, QWidget* parent) : QWidget(parent), count_(count)
{
    setAccessibleName(QStringLiteral("Loading"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(kSkeletonCardGap);
    for (int i = 0; i < count; ++i) {
        auto* card = new Card(this);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(kSkeletonCardPadding, kSkeletonCardPadding, kSkeletonCardPadding, kSkeletonCardPadding);
        row->setSpacing(kCircleGap);
        row->addWidget(new Skeleton(kCircle, kCircle, kCircle / 2, card));
        auto* bars = new QVBoxLayout;
        bars->setSpacing(kBarGap);
        // The first bar's width cycles with the row, 120, 150, 180, then 120 again, so that the
        // cards don't look identical.
        const int first = kFirstBarWidth + kFirstBarStep * (i % 3);
        firstBars_ << first;
        bars->addWidget(new Skeleton(first, kFirstBarHeight, kSkeletonBarRadius, card));
        bars->addWidget(new Skeleton(std::nullopt, kSecondBarHeight, kSkeletonBarRadius, card));
        row->addLayout(bars, 1);
        column->addWidget(card);
    }
    // Takes up the spare height, so the cards stay at the top instead of spreading apart.
    column->addStretch();
}

LoadingState::LoadingState(QWidget* parent) : SkeletonList(kLoadingRows, kLoadingPadding, parent) {}

AsyncView::AsyncView(Run run, QString emptyText, QString emptyIcon, QWidget* parent)
    : QWidget(parent), run_(std::move(run)), emptyText_(std::move(emptyText)), emptyIcon_(std::move(emptyIcon)),
      layout_(new QVBoxLayout(this)), refresh_(new QAction(QStringLiteral("Refresh"), this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    refresh_->setShortcut(QKeySequence::Refresh);
    // The shortcut works while the focus is in this view or a child of it, so several views in one
    // window don't compete for the same key.
    refresh_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    refresh_->setEnabled(false);
    addAction(refresh_);
    // The returned task is dropped; a QCoro coroutine starts at once and runs on without its task
    // object.
    connect(refresh_, &QAction::triggered, this, [this] { reload(); });
}

void AsyncView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Any state but Idle means a load has started since the last key change, so hiding and showing
    // the view again does not repeat it.
    if (state_ == State::Idle)
        reload();
}

void AsyncView::setRun(const QString& key, Run run)
{
    run_ = std::move(run);
    if (key == key_)
        return;
    key_ = key;
    // A new key is a new view: what the old one loaded, or is loading, no longer counts.
    serial_.invalidate();
    // A hidden view goes back to Idle, which makes the next showEvent() load the new key.
    if (isVisible())
        reload();
    else
        present(State::Idle, nullptr);
}

// Clears all the typed pointers, so a caller sets its own (content_, errorBox_, empty_ or
// loading_) after this returns, not before.
void AsyncView::present(State state, QWidget* widget)
{
    state_ = state;
    if (current_) {
        current_->hide();
        // Deletion waits for the event loop because the call can come from inside the old widget,
        // as when the error box's retry runs reload().
        current_->deleteLater();
    }
    current_ = widget;
    content_ = nullptr;
    errorBox_ = nullptr;
    empty_ = nullptr;
    loading_ = nullptr;
    refresh_->setEnabled(state == State::Content);
    if (widget) {
        layout_->addWidget(widget);
        // Shown now rather than on the layout's queued show: whoever is handed the content
        // (a caller of content(), a test clicking it) finds it on screen at once.
        if (isVisible())
            widget->show();
    }
}

QCoro::Task<void> AsyncView::reload()
{
    if (!run_)
        co_return;
    const auto ticket = serial_.next();
    loading_ = nullptr;
    auto* placeholder = new LoadingState(this);
    present(State::Loading, placeholder);
    loading_ = placeholder;

    // The view can be destroyed while the coroutine is suspended, so nothing of it may be used
    // after the wait until this pointer is checked.
    QPointer<AsyncView> alive(this);
    // A copy in the coroutine's frame: setRun() may replace run_ while this load is still waiting.
    const Run run = run_;
    std::optional<Outcome> outcome;
    QString failure;
    try {
        outcome = co_await run();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // The order matters: serial_ is a member and must not be read once the view is gone.
    if (!alive || !serial_.isLatest(ticket))
        co_return;  // the view is gone, or a later load has the say

    if (outcome && !outcome->empty) {
        QWidget* built = nullptr;
        try {
            built = outcome->build();
        } catch (...) {
            built = nullptr;
        }
        if (built) {
            auto* wrapper = new QWidget(this);
            auto* column = new QVBoxLayout(wrapper);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(built);
            // The wrapper borrows the action for its context menu; the view stays its owner, so
            // the action outlives each wrapper.
            wrapper->addAction(refresh_);
            wrapper->setContextMenuPolicy(Qt::ActionsContextMenu);
            present(State::Content, wrapper);
            content_ = built;
            co_return;
        }
        // A builder that throws or returns null counts as a failed load: with the outcome cleared,
        // control falls through to the error box.
        outcome.reset();
        failure = kGenericFailure;
    }
    if (outcome) {
        auto* empty = new EmptyState(emptyText_, emptyIcon_, QString(), this);
        present(State::Empty, empty);
        empty_ = empty;
        co_return;
    }
    auto* box = new ErrorBox(failure, [this] { reload(); }, this);
    present(State::Failed, box);
    errorBox_ = box;
}

}  // namespace zorvane
