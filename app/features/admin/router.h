#pragma once
// The application's own path-based router: one shell route around every page of the route
// table, locations with path and query, "go", "push" and "pop".

#include "features/admin/route_table.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace zorvane {

// A location: a path and its query, kept in the order and the raw text they were given in.
struct Location {
    QString path;       // decoded path, "/" when empty
    QString rawPath;    // the path as given, percent escapes kept; "/" when empty
    QString queryText;  // the raw query after "?", "" when none
    QList<QPair<QString, QString>> query;  // decoded pairs, in order

    static Location parse(const QString& text);
    // The first value of a key; none when the key is missing.
    std::optional<QString> queryValue(const QString& key) const;
    // The raw path and, when there is one, "?" and the raw query.
    QString toString() const;
};

// Builds "path?k=v&..." with each key and value encoded as one URI component, so a value
// holding "&" or "=" stays one value.
QString locationWith(const QString& path, const QList<QPair<QString, QString>>& query);

// What a sub-route's builder reads: the location and the path parameters of the matched route.
struct RouteState {
    Location location;
    QMap<QString, QString> pathParams;  // decoded
    // The full pattern of the matched route ("/hr/employees/:id/edit").
    QString pattern;

    QString param(const QString& name) const { return pathParams.value(name); }
    std::optional<QString> queryValue(const QString& key) const { return location.queryValue(key); }
};

// A location resolved against the route table.
struct RouteMatch {
    const AdminPage* page = nullptr;
    RoutedScreen screen;
    RouteState state;
};

class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(const QList<AdminPage>& pages, QObject* parent = nullptr);

    const QList<AdminPage>& pages() const { return pages_; }
    // The location on top of the stack.
    const Location& location() const;
    const QList<Location>& stack() const { return stack_; }

    // Resolves a location against the route table; none when no route matches.
    std::optional<RouteMatch> match(const Location& location) const;

    // What a navigation does with a screen it would close that holds unsaved edits: ask
    // "Discard changes?" first (and stay where it is unless the user discards), or drop them
    // (the session ended, the user already said so).
    enum class Edits { Ask, Drop };

    // Replaces the pages shown by the one at this location.
    void go(const QString& location, Edits edits = Edits::Ask);
    // Shows this location on top of the current page; `onPopped` runs when it is popped again,
    // with the result given to pop().
    void push(const QString& location, std::function<void(const QVariant&)> onPopped = {});
    bool canPop() const { return stack_.size() > 1; }
    void pop(const QVariant& result = {}, Edits edits = Edits::Ask);
    // The back of the frame: asks the hold of the top location first. A hold that answers
    // true keeps the page (it asks the user and pops itself when it may); false pops.
    void back();
    // Lets the screen of the top location hold back(), for as long as `owner` lives and its
    // location stays on the stack (a screen with a question of its own to ask first).
    void holdBack(QObject* owner, std::function<bool()> hold);

    // Runs `then` once every screen of the stack may close (a sign-out, the window closing):
    // at once when none holds unsaved edits, otherwise only after the user chose "Discard".
    void leaveAll(std::function<void()> then);
    // A change that everything shown follows (the campus chosen in the window's selector): runs
    // `change` once every screen of the stack may be left, then opens every screen of the stack
    // anew, so that what they show and where their next change goes both follow it. At once
    // when none holds unsaved edits, otherwise after "Discard"; "Cancel" (or a question already
    // open) runs `kept` and everything stays as it is. `reopened` runs once the screens are new.
    void reopenAfter(std::function<void()> change, std::function<void()> kept, std::function<void()> reopened = {});
    // Raised each time reopenAfter opens the screens anew.
    quint64 generation() const { return generation_; }
    // Whether a screen of the stack holds unsaved edits, or a save held after its answer was
    // lost: leaving it asks first (see mayDiscardEdits).
    bool hasUnsavedEdits() const;
    // True while "Discard changes?" is open for a navigation.
    bool isAsking() const { return asking_; }
    // The screens made for the stack's locations, bottom first (nullptr where none is made
    // yet); given by the navigator that shows them, for as long as `owner` lives.
    void setScreens(QObject* owner, std::function<QList<QWidget*>()> screens);

    // The router a widget is shown under; nullptr outside one.
    static Router* of(const QWidget* widget);
    void provideTo(QWidget* widget);

Q_SIGNALS:
    // The location stack changed.
    void changed();

private:
    QList<QWidget*> screens() const;
    // The screens that showing `next` would close.
    QList<QPointer<QWidget>> screensClosedBy(const QList<Location>& next) const;
    // Asks about `closing` and runs `then` on "Discard", unless the stack changed meanwhile.
    // `otherwise` runs when the user keeps the work (or the stack moved meanwhile).
    QCoro::Task<void> confirmLeave(QList<QPointer<QWidget>> closing, std::function<void()> then,
                                   std::function<void()> otherwise);
    void askThen(QList<QPointer<QWidget>> closing, std::function<void()> then, std::function<void()> otherwise = {});

    QList<AdminPage> pages_;
    QList<Location> stack_;
    quint64 changes_ = 0;  // raised on every change of the stack
    quint64 generation_ = 0;
    bool asking_ = false;
    QPointer<QObject> screensOwner_;
    std::function<QList<QWidget*>()> screens_;
    QList<std::function<void(const QVariant&)>> onPopped_;
    struct BackHold {
        QPointer<QObject> owner;
        std::function<bool()> hold;
    };
    QList<BackHold> holds_;  // one per location of the stack
};

// Brings a view in line with the router, once more for every change made while it was doing
// so (a screen or the shell that navigates while it is being built).
class SettledSync {
public:
    void run(const std::function<void()>& once);

private:
    bool running_ = false;
    bool again_ = false;
};

// The root of the routed UI: the error page ("That page does not exist.", "Go to dashboard")
// when the current location matches no route; otherwise the shell route's widget, made by
// `shellRoute` when the shell route is entered and kept while locations keep matching.
class RouterView : public QWidget {
    Q_OBJECT
public:
    RouterView(Router* router, std::function<QWidget*(Router&)> shellRoute, QWidget* parent = nullptr);

private:
    void sync();
    void syncOnce();
    void dispose();

    Router* router_;
    std::function<QWidget*(Router&)> shellRoute_;
    QVBoxLayout* layout_;
    QWidget* current_ = nullptr;
    bool showingError_ = false;
    SettledSync sync_;
};

// The shell route's own navigator: shows the screen of the location on top of the router's
// stack and keeps the screens of the pages below it. Screens are made when first shown (never
// before the navigator exists, so no page is built before the gate lets a user through), kept
// while their route key stays the same, and closed when popped or replaced.
class PageNavigator : public QWidget {
    Q_OBJECT
public:
    explicit PageNavigator(Router* router, QWidget* parent = nullptr);
    ~PageNavigator() override;

    // The screen shown now; nullptr when the top location matches no route.
    QWidget* currentScreen() const;

private:
    void sync();
    void syncOnce();
    void showTop();
    void focusPage(QWidget* page);
    void dispose(QWidget* screen);

    Router* router_;
    SettledSync sync_;
    QStackedLayout* layout_;
    QWidget* blank_;  // shown while the top location matches no route
    struct Entry;
    QList<Entry*> entries_;
};

}  // namespace zorvane
