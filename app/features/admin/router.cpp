/*
 * Keeps a stack of locations and shows the screen of the top one. Router turns location text into
 * a RouteMatch and changes the stack; its changed() signal makes RouterView choose between error
 * page and shell, and PageNavigator keep, make or close screens. The navigator gives its screens
 * back through setScreens(), which lets the router ask about unsaved edits before go(), pop(),
 * leaveAll() or reopenAfter() closes them. On consent the stored step runs, for go() and pop() the
 * same call with Edits::Drop. The lists stack_, onPopped_ and holds_ share their indexes and must
 * grow and shrink together.
 */
#include "features/admin/router.h"

#include "core/session/widget_scope.h"
#include "core/support/async.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace zorvane {

namespace {

constexpr const char* kRouterProperty = "zorvane_router";
constexpr int kErrorButtonGap = 12;  // between the error page's text and its button

// Leaves "+" alone, as a path needs; only queryDecoded() reads it as a blank.
QString percentDecoded(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

// A query key or value: "+" stands for a blank.
QString queryDecoded(QString text) { return percentDecoded(text.replace(u'+', u' ')); }

// One URI component: everything but letters, digits and "-_.!~*'()" as UTF-8 percent escapes.
QString componentEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()")); }

// Matches the segments from `from` on against the routes, in order, and their children; the
// first route that takes every segment and builds a screen wins.
std::optional<RoutedScreen> matchRoutes(const QList<SubRoute>& routes, const QStringList& segments, int from,
                                        const QString& base, RouteState& state)
{
    // `state` is written only on success, so a route that fails leaves no parameters or pattern
    // behind for its later siblings.
    for (const SubRoute& route : routes) {
        const QStringList own = route.path.split(u'/');
        // Keeps segments.at(from + i) below in range.
        if (from + own.size() > segments.size())
            continue;
        QMap<QString, QString> params = state.pathParams;
        bool fits = true;
        for (int i = 0; i < own.size() && fits; ++i) {
            const QString& segment = segments.at(from + i);
            if (!own.at(i).startsWith(u':'))
                fits = own.at(i) == segment;
            else if ((fits = !segment.isEmpty()))
                params.insert(own.at(i).mid(1), segment);
        }
        if (!fits)
            continue;
        // Built from the route paths, not from the segments: every employee shares the pattern
        // "/hr/employees/:id".
        const QString pattern = base + u'/' + route.path;
        RouteState inner = state;
        inner.pathParams = params;
        // For "/hr/employees/e7/edit" there are 4 segments. A route "employees/:id" tried from 1
        // takes 2 of them, so next is 3 and its children are matched against "edit".
        const int next = from + int(own.size());
        if (next == segments.size()) {
            inner.pattern = pattern;
            // A missing builder or a screen without `make` counts as no match, and the next
            // sibling gets its turn.
            RoutedScreen screen = route.builder ? route.builder(inner) : RoutedScreen{};
            if (screen.make) {
                state = inner;
                return screen;
            }
            continue;
        }
        if (auto screen = matchRoutes(route.children, segments, next, pattern, inner)) {
            // `inner` now holds the pattern and the parameters of the deepest route, which pass up
            // through each level to the caller.
            state = inner;
            return screen;
        }
    }
    return std::nullopt;
}

}  // namespace

// ---- Location ----------------------------------------------------------------------------

Location Location::parse(const QString& text)
{
    Location location;
    // Only the first "?" divides: "/a?x=1?2" has the path "/a" and the query "x=1?2".
    const qsizetype mark = text.indexOf(u'?');
    location.rawPath = mark < 0 ? text : text.left(mark);
    if (location.rawPath.isEmpty())
        location.rawPath = QStringLiteral("/");
    // Decoding loses the difference between "%2F" and a real "/", which is why match() splits
    // rawPath instead.
    location.path = percentDecoded(location.rawPath);
    location.queryText = mark < 0 ? QString() : text.mid(mark + 1);
    // Split before decoding, so an escaped "%26" or "%3D" stays inside its key or value. Empty
    // parts vanish: "a=1&&b" gives (a, "1") and (b, "").
    for (const QString& part : location.queryText.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            location.query.append({queryDecoded(part), QString()});
        else
            location.query.append({queryDecoded(part.left(eq)), queryDecoded(part.mid(eq + 1))});
    }
    return location;
}

// A key given without "=" yields an empty string, which differs from none.
std::optional<QString> Location::queryValue(const QString& key) const
{
    for (const auto& [k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QString Location::toString() const
{
    // parse() never leaves rawPath empty; the fallbacks serve a Location filled in by hand.
    const QString pathText = rawPath.isEmpty() ? (path.isEmpty() ? QStringLiteral("/") : path) : rawPath;
    return queryText.isEmpty() ? pathText : pathText + u'?' + queryText;
}

QString locationWith(const QString& path, const QList<QPair<QString, QString>>& query)
{
    // The path goes in as it is, so the caller must have escaped it already.
    if (query.isEmpty())
        return path;
    QStringList pairs;
    // Blanks become "%20" and "+" becomes "%2B", so queryDecoded() reads back the same text
    // although it turns a bare "+" into a blank.
    for (const auto& [key, value] : query)
        pairs.append(componentEncoded(key) + u'=' + componentEncoded(value));
    return path + u'?' + pairs.join(u'&');
}

// ---- Router ------------------------------------------------------------------------------

Router::Router(const QList<AdminPage>& pages, QObject* parent) : QObject(parent), pages_(pages)
{
    // The stack is never empty: it starts with "/", go() puts in one location and pop() refuses to
    // take the last. location() and holdBack() rely on this when they call last().
    stack_.append(Location::parse(QStringLiteral("/")));
    onPopped_.append(nullptr);
    holds_.append(BackHold{});
}

const Location& Router::location() const { return stack_.last(); }

std::optional<RouteMatch> Router::match(const Location& location) const
{
    const QString& raw = location.rawPath.isEmpty() ? location.path : location.rawPath;
    QStringList segments;
    if (raw.isEmpty() || raw == QLatin1String("/")) {
        // The root: only a page whose path is "/".
    } else if (raw.startsWith(u'/')) {
        // Split first, decoded after: "/hr/employees/a%2Fb" gives three segments, the last of them
        // "a/b".
        for (const QString& segment : raw.mid(1).split(u'/'))
            segments.append(percentDecoded(segment));
    } else {
        return std::nullopt;
    }

    for (const AdminPage& page : pages_) {
        RouteState state;
        state.location = location;
        if (page.path == QLatin1String("/")) {
            if (!segments.isEmpty())
                continue;
        } else if (segments.isEmpty() || segments.first() != page.path.mid(1)) {
            continue;
        }
        // "/hr/" does not come here: its trailing slash makes a second, empty segment, which has
        // to match a sub-route.
        if (segments.size() <= 1) {
            state.pattern = page.path;
            RoutedScreen screen = page.builder ? page.builder() : RoutedScreen{};
            if (!screen.make)
                continue;
            // The page pointer leads into pages_, so a match must not outlive its router.
            return RouteMatch{&page, std::move(screen), std::move(state)};
        }
        if (auto screen = matchRoutes(page.subRoutes, segments, 1, page.path, state))
            return RouteMatch{&page, std::move(*screen), std::move(state)};
    }
    return std::nullopt;
}

// With Edits::Ask this may return before anything has changed; the navigation then follows later
// or not at all.
void Router::go(const QString& location, Edits edits)
{
    const Location next = Location::parse(location);
    if (edits == Edits::Ask && hasUnsavedEdits()) {
        QList<QPointer<QWidget>> closing = screensClosedBy({next});
        // The location is captured by value because the answer comes after this call has returned.
        // The bare `this` holds because confirmLeave() checks that the router lives before it runs
        // the step.
        askThen(std::move(closing), [this, location] { go(location, Edits::Drop); });
        return;
    }
    // Tells a question still open in confirmLeave() that its way out is out of date.
    ++changes_;
    stack_ = {next};
    // The callbacks of the replaced locations are dropped without a call; only pop() runs one.
    onPopped_ = {nullptr};
    holds_ = {BackHold{}};
    Q_EMIT changed();
}

// Asks nothing, since the screens below stay open with their edits.
void Router::push(const QString& location, std::function<void(const QVariant&)> onPopped)
{
    ++changes_;
    stack_.append(Location::parse(location));
    onPopped_.append(std::move(onPopped));
    holds_.append(BackHold{});
    Q_EMIT changed();
}

void Router::pop(const QVariant& result, Edits edits)
{
    if (!canPop())
        return;
    if (edits == Edits::Ask && hasUnsavedEdits()) {
        QList<Location> next = stack_;
        next.removeLast();
        QList<QPointer<QWidget>> closing = screensClosedBy(next);
        askThen(std::move(closing), [this, result] { pop(result, Edits::Drop); });
        return;
    }
    ++changes_;
    stack_.removeLast();
    holds_.removeLast();
    // Taken off before changed() goes out, because a slot may navigate and reshape the lists. It
    // runs after the signal, so that what it opens comes on top of the stack already popped.
    const std::function<void(const QVariant&)> onPopped = onPopped_.takeLast();
    Q_EMIT changed();
    if (onPopped)
        onPopped(result);
}

void Router::back()
{
    if (!canPop())
        return;
    // A copy, because the hold may pop or replace the location and so destroy its own entry while
    // it runs.
    const BackHold top = holds_.last();
    // Once the owner is destroyed its hold counts for nothing, and the page pops as usual.
    if (top.owner && top.hold && top.hold())
        return;
    pop();
}

// Binds to whatever location is on top at the time of the call and replaces an earlier hold there,
// so a screen must call it while its own location is the top one.
void Router::holdBack(QObject* owner, std::function<bool()> hold) { holds_.last() = BackHold{owner, std::move(hold)}; }

void Router::setScreens(QObject* owner, std::function<QList<QWidget*>()> screens)
{
    screensOwner_ = owner;
    screens_ = std::move(screens);
}

QList<QWidget*> Router::screens() const
{
    // The function may reach into its owner, as the navigator's does, so it is not called once the
    // owner is gone.
    if (!screensOwner_ || !screens_)
        return {};
    return screens_();
}

bool Router::hasUnsavedEdits() const
{
    const QList<QWidget*> shown = screens();
    return std::any_of(shown.begin(), shown.end(),
                       [](const QWidget* screen) { return UnsavedEdits::asksBeforeLeaving(screen); });
}

QList<QPointer<QWidget>> Router::screensClosedBy(const QList<Location>& next) const
{
    // The navigator keeps the screens whose route and identity stay the same from the bottom.
    const QList<QWidget*> shown = screens();
    // The index means the same in `shown`, stack_ and `next`. With "/hr" below "/hr/employees/e7"
    // and `next` holding only "/hr", keep ends at 1 and the employee's screen is the one to close.
    qsizetype keep = 0;
    while (keep < shown.size() && keep < next.size() && keep < stack_.size()) {
        const auto now = match(stack_.at(keep));
        const auto then = match(next.at(keep));
        // The key decides, not the location text, by the same rule as in showTop(). The two must
        // agree, or the user is asked about the wrong screens.
        if (!now || !then || now->screen.key != then->screen.key)
            break;
        ++keep;
    }
    QList<QPointer<QWidget>> closing;
    for (qsizetype i = keep; i < shown.size(); ++i) {
        if (shown.at(i))
            closing.append(shown.at(i));
    }
    return closing;
}

void Router::leaveAll(std::function<void()> then)
{
    if (!hasUnsavedEdits()) {
        then();
        return;
    }
    QList<QPointer<QWidget>> closing;
    for (QWidget* screen : screens()) {
        if (screen)
            closing.append(screen);
    }
    // While another question is open `then` is dropped without notice, as no `otherwise` is given.
    askThen(std::move(closing), std::move(then));
}

void Router::reopenAfter(std::function<void()> change, std::function<void()> kept, std::function<void()> reopened)
{
    // Guards against a `change` that destroys the router.
    const QPointer<Router> self(this);
    std::function<void()> reopen = [self, change, reopened] {
        if (change)
            change();
        if (!self)
            return;
        ++self->changes_;
        // The keys are the same as before, so only the new generation makes showTop() close the
        // old screens.
        ++self->generation_;
        Q_EMIT self->changed();
        if (reopened)
            reopened();
    };
    if (!hasUnsavedEdits()) {
        reopen();
        return;
    }
    if (asking_) {
        if (kept)
            kept();
        return;
    }
    QList<QPointer<QWidget>> closing;
    for (QWidget* screen : screens()) {
        if (screen)
            closing.append(screen);
    }
    askThen(std::move(closing), std::move(reopen), std::move(kept));
}

void Router::askThen(QList<QPointer<QWidget>> closing, std::function<void()> then, std::function<void()> otherwise)
{
    // One question at a time: a way out taken while it is open is not taken.
    if (asking_) {
        if (otherwise)
            otherwise();
        return;
    }
    // The coroutine takes its arguments by value, so they outlive this call while the question is
    // open.
    runDetached(confirmLeave(std::move(closing), std::move(then), std::move(otherwise)));
}

QCoro::Task<void> Router::confirmLeave(QList<QPointer<QWidget>> closing, std::function<void()> then,
                                       std::function<void()> otherwise)
{
    QWidget* context = nullptr;
    // The list runs bottom first and the last hit wins, so the topmost screen with something to
    // ask about becomes the context.
    for (const QPointer<QWidget>& screen : closing) {
        if (screen && UnsavedEdits::asksBeforeLeaving(screen))
            context = screen;
    }
    const QPointer<Router> self(this);
    // If changes_ is 5 here and a sign-out calls go() with Edits::Drop meanwhile, it is 6 at the
    // answer: even "Discard" then runs `otherwise`.
    const quint64 changes = changes_;
    asking_ = true;
    const bool discard = co_await mayDiscardEdits(context, closing);
    // The router may have died during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    // Cleared before the callbacks, which may need to ask a question of their own.
    asking_ = false;
    // A stack that moved meanwhile (a sign-out) leaves nothing of this way out to take.
    if (discard && changes == changes_)
        then();
    else if (otherwise)
        otherwise();
}

Router* Router::of(const QWidget* widget) { return qobject_cast<Router*>(providedInScope(widget, kRouterProperty)); }

void Router::provideTo(QWidget* widget) { provideInScope(widget, kRouterProperty, this); }

// ---- RouterView --------------------------------------------------------------------------

namespace {

QWidget* errorPage(Router* router)
{
    auto* page = new QWidget;
    page->setObjectName("routerErrorPage");
    setSurface(page, Surface::Page);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* text = new QLabel("That page does not exist.", page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addSpacing(kErrorButtonGap);
    auto* button = new QPushButton("Go to dashboard", page);
    setButtonKind(button, ButtonKind::Filled);
    // The router as context object ends the connection when it is destroyed before the button.
    QObject::connect(button, &QPushButton::clicked, router, [router] { router->go(QStringLiteral("/")); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

}  // namespace

RouterView::RouterView(Router* router, std::function<QWidget*(Router&)> shellRoute, QWidget* parent)
    : QWidget(parent), router_(router), shellRoute_(std::move(shellRoute)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // Before the first sync(), so that a shell built there can already find its router.
    router_->provideTo(this);
    connect(router_, &Router::changed, this, &RouterView::sync);
    // changed() tells only of later changes; the location already on the stack is shown here.
    sync();
}

void RouterView::dispose()
{
    if (!current_)
        return;
    // Deleted later: the change may come from a button inside it.
    layout_->removeWidget(current_);
    current_->hide();
    current_->deleteLater();
    current_ = nullptr;
}

// If `once` builds a screen that calls go(), changed() leads back in here while running_ is set.
// That inner call only leaves a mark, and the outer loop makes another round after the build has
// finished.
void SettledSync::run(const std::function<void()>& once)
{
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    do {
        // Cleared before the call, so that a change made during it is not lost.
        again_ = false;
        once();
    } while (again_);
    running_ = false;
}

void RouterView::sync()
{
    sync_.run([this] { syncOnce(); });
}

// Rebuilds only on crossing between match and no match. From one valid page to another the shell
// stays, and PageNavigator swaps the screen inside it.
void RouterView::syncOnce()
{
    if (!router_->match(router_->location())) {
        if (current_ && showingError_)
            return;
        dispose();
        current_ = errorPage(router_);
        showingError_ = true;
    } else {
        if (current_ && !showingError_)
            return;
        dispose();
        current_ = shellRoute_(*router_);
        showingError_ = false;
    }
    layout_->addWidget(current_);
    current_->show();
}

// ---- PageNavigator -----------------------------------------------------------------------

struct PageNavigator::Entry {
    // Together with the generation this decides in showTop() whether the entry may stay.
    QString key;
    quint64 generation = 0;  // the router's, when the entry was made
    std::function<QWidget*()> make;  // empty: the location matches no route
    // Null until the entry is first on top.
    QPointer<QWidget> screen;
    QPointer<QWidget> lastFocus;  // where the keyboard stood when another page covered it
};

PageNavigator::PageNavigator(Router* router, QWidget* parent)
    : QWidget(parent), router_(router), layout_(new QStackedLayout(this)), blank_(new QWidget(this))
{
    router_->provideTo(this);
    // One element per entry, nulls included, because screensClosedBy() uses the positions as stack
    // indexes.
    router_->setScreens(this, [this] {
        QList<QWidget*> screens;
        for (const Entry* entry : entries_)
            screens.append(entry->screen.data());
        return screens;
    });
    layout_->addWidget(blank_);
    connect(router_, &Router::changed, this, &PageNavigator::sync);
    sync();
}

// Frees only the entries; the screens are child widgets, which Qt deletes with this one.
PageNavigator::~PageNavigator() { qDeleteAll(entries_); }

QWidget* PageNavigator::currentScreen() const { return entries_.isEmpty() ? nullptr : entries_.last()->screen.data(); }

void PageNavigator::dispose(QWidget* screen)
{
    if (!screen)
        return;
    // Deleted later: the change may come from a button inside the screen.
    layout_->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

void PageNavigator::sync()
{
    sync_.run([this] { syncOnce(); });
}

void PageNavigator::syncOnce()
{
    // Guarded, because showTop() may close this page.
    const QPointer<QWidget> before = layout_->currentWidget();
    QWidget* focus = QApplication::focusWidget();
    // Has to come before showTop(), which hides the page and may move the focus.
    for (Entry* entry : entries_) {
        if (entry->screen && entry->screen == before && focus && before->isAncestorOf(focus))
            entry->lastFocus = focus;
    }
    showTop();
    // The page the user left takes its error messages along.
    QWidget* after = layout_->currentWidget();
    // The same widget on top, as after a change of query that keeps the key, leaves messages and
    // focus alone.
    if (before && before != blank_ && before != after) {
        dismissSnacksOf(before);
        if (after != blank_)
            focusPage(after);
    }
}

void PageNavigator::focusPage(QWidget* page)
{
    // A page opened from the menu or a list takes the keyboard on its first stop; one shown
    // again (the list behind a record) where it was. A page that chose its own field keeps it;
    // the bare page, where Qt leaves the focus that stood on the page it hid, is no choice.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != page && page->isAncestorOf(focus))
        return;
    // A page not on screen (its shell hidden as the user signs out) takes no keyboard: Qt would
    // give it a hidden control, taking it from the sign-in screen shown instead.
    if (!page->isVisible())
        return;
    for (const Entry* entry : entries_) {
        QWidget* was = entry->screen == page ? entry->lastFocus.data() : nullptr;
        // A control that has since been hidden or disabled cannot take the keyboard; the page's
        // first stop gets it instead.
        if (was && was->isVisibleTo(page) && was->isEnabled()) {
            was->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    keys::focusFirstStop(page);
}

void PageNavigator::showTop()
{
    const QList<Location>& stack = router_->stack();
    QList<std::optional<RouteMatch>> matches;
    for (const Location& location : stack)
        matches.append(router_->match(location));

    // The entries that still show the same route with the same identity stay as they are.
    qsizetype keep = 0;
    while (keep < entries_.size() && keep < stack.size()) {
        const Entry* entry = entries_.at(keep);
        const auto& m = matches.at(keep);
        // After reopenAfter() the router's generation is one ahead of each entry's, so keep stays
        // 0 and the whole stack is made anew.
        if (!m || !entry->make || entry->key != m->screen.key || entry->generation != router_->generation())
            break;
        ++keep;
    }
    while (entries_.size() > keep) {
        Entry* entry = entries_.takeLast();
        dispose(entry->screen);
        delete entry;
    }
    for (qsizetype i = keep; i < stack.size(); ++i) {
        auto* entry = new Entry;
        entry->generation = router_->generation();
        // A location without a match still gets an entry, with `make` empty, so that entries_ and
        // the stack keep the same length and order.
        if (const auto& m = matches.at(i)) {
            entry->key = m->screen.key;
            entry->make = m->screen.make;
        }
        entries_.append(entry);
    }

    Entry* top = entries_.isEmpty() ? nullptr : entries_.last();
    if (!top || !top->make) {
        layout_->setCurrentWidget(blank_);
        return;
    }
    if (!top->screen) {
        // A screen that navigates while it is being made only marks another round in sync_, so
        // entries_ and `top` stay valid here. `stack` may have changed by then and is not read
        // again.
        top->screen = top->make();
        layout_->addWidget(top->screen);
    }
    layout_->setCurrentWidget(top->screen);
}

}  // namespace zorvane
