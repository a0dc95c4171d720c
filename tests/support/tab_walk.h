#pragma once
// A keyboard user's walk over a window: Tab (or Shift+Tab) pressed on whatever has the focus,
// one press at a time, until the focus comes back to where it started. Each stop is read as a
// screen reader reads it, through QAccessible: its name and role. The problems of a walk are
// what such a user meets: a stop without a name, a loop that never returns, a control inside
// the page that Tab never reaches.
//
//   const TabWalk walk = walkTabs(firstStopIn(page));
//   QVERIFY2(walk.problemsWithin(page).isEmpty(), qPrintable(walk.problemsWithin(page).join('\n')));

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <QtTest>

namespace zorvane::testing {

// What a screen reader announces for a widget: its accessible name (never the widget's
// object name) and role.
inline QString accessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

inline QAccessible::Role accessibleRoleOf(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->role() : QAccessible::NoRole;
}

// A short description of a widget for failure messages: class, name and where it stands.
inline QString describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    const QString name = accessibleNameOf(widget);
    if (!name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(name);
    else if (!widget->objectName().isEmpty())
        text += QStringLiteral(" #%1").arg(widget->objectName());
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return text + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

// Whether a widget is something a user operates: a button, a field, a list, a tab bar. Scroll
// bars and bare containers are not.
inline bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QSlider*>(widget)
           || qobject_cast<const QTabBar*>(widget);
}

// Whether Tab may stop on a widget as it stands (shown, enabled, taking Tab focus).
inline bool takesTab(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
           && !widget->focusProxy();
}

struct TabStop {
    QPointer<QWidget> widget;
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    QRect rect;  // in the window's coordinates, when the focus was on it
};

struct TabWalk {
    QPointer<QWidget> start;
    QList<TabStop> stops;  // in the order the presses reached them, the start first
    bool returned = false; // the focus came back to the start
    QString lostAt;        // set when the focus went nowhere (no widget had it)
    QString stuckAt;       // set when a press left the focus where it was
    QList<QPointer<QWidget>> shownControls;  // the controls shown and enabled when the walk began

    // The stops inside `area` (the area itself included), in order.
    QList<TabStop> stopsWithin(const QWidget* area) const
    {
        QList<TabStop> inside;
        for (const TabStop& stop : stops)
            if (stop.widget && (stop.widget == area || area->isAncestorOf(stop.widget)))
                inside << stop;
        return inside;
    }

    // What a keyboard and screen reader user meets inside `area`: the walk did not come back,
    // a stop has no name, a control inside the area, shown and enabled from the start of the
    // walk to its end, was never reached. A
    // control that takes no focus counts as reached when it is part of a reached compound
    // control (a date box's picker button beside its field): its parent holds a stop.
    QStringList problemsWithin(const QWidget* area) const
    {
        QStringList problems;
        if (!lostAt.isEmpty())
            problems << "the focus was lost: " + lostAt;
        else if (!stuckAt.isEmpty())
            problems << "Tab does not leave " + stuckAt;
        else if (!returned)
            problems << QStringLiteral("Tab never came back to %1").arg(describe(start));
        QSet<const QWidget*> reached;
        for (const TabStop& stop : stopsWithin(area)) {
            reached.insert(stop.widget);
            if (stop.name.isEmpty())
                problems << "a stop without a name: " + describe(stop.widget);
        }
        for (QWidget* widget : shownControls) {
            if (!widget || !area->isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled()
                || reached.contains(widget) || widget->focusProxy())
                continue;
            bool partOfReached = false;
            if (!(widget->focusPolicy() & Qt::TabFocus)) {
                for (const QWidget* stop : reached)
                    partOfReached = partOfReached || (stop && widget->parentWidget()
                                                      && widget->parentWidget()->isAncestorOf(stop));
            }
            if (!partOfReached)
                problems << "never reached by Tab: " + describe(widget);
        }
        return problems;
    }
};

// The first widget inside `area` that Tab stops on, in the window's focus chain.
inline QWidget* firstStopIn(QWidget* area)
{
    QWidget* window = area->window();
    QWidget* widget = window;
    do {
        widget = widget->nextInFocusChain();
        if ((widget == area || area->isAncestorOf(widget)) && takesTab(widget))
            return widget;
    } while (widget != window);
    return nullptr;
}

// Puts the focus on `start` in its (activated) window, then presses Tab (Shift+Tab when
// `backwards`) on the focused widget until the focus is back on `start`, at most `limit`
// presses.
inline TabWalk walkTabs(QWidget* start, bool backwards = false, int limit = 2000)
{
    TabWalk walk;
    walk.start = start;
    if (!start)
        return walk;
    QWidget* window = start->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        walk.lostAt = "the window would not become active: " + describe(window);
        return walk;
    }
    // A dialog shown over the window takes the focus once it has been laid out and shown.
    const bool startFocused = QTest::qWaitFor(
        [&] {
            start->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return QApplication::focusWidget() == start;
        },
        2000);
    if (!startFocused) {
        walk.lostAt = "the focus would not go to " + describe(start) + ", it is on "
                      + describe(QApplication::focusWidget());
        return walk;
    }
    auto record = [&](QWidget* widget) {
        walk.stops << TabStop{widget, accessibleNameOf(widget), accessibleRoleOf(widget),
                              QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())};
    };
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (isControl(widget) && widget->isVisible() && widget->isEnabled())
            walk.shownControls << widget;
    record(start);
    for (int press = 0; press < limit; ++press) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now) {
            walk.lostAt = "after " + describe(focused);
            return walk;
        }
        if (now == focused && now != start) {
            walk.stuckAt = describe(now);
            return walk;
        }
        if (now == start) {
            walk.returned = true;
            return walk;
        }
        record(now);
    }
    return walk;
}

}  // namespace zorvane::testing
