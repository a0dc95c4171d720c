#pragma once
// The messages a window says, as its tests read them, what a screen reader reads of a form's
// error line, and the quick timings that let a page's messages follow one another as fast as
// the page says them (set by the page fixture, and by a test of the whole client that records
// what it says).

#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>

namespace zorvane::testing {

// Messages shown from now on come and go within a few milliseconds, so that a page's messages
// follow one another as fast as the page says them.
inline void quickSnacks()
{
    using namespace std::chrono_literals;
    SnackHost::setDefaultTimings(SnackTimings{20ms, 20ms, 0ms});
}

// Every message `window` says from now on, in order, as "message" or "error: message".
inline void recordMessages(QWidget* window, QStringList& said)
{
    QObject::connect(SnackHost::of(window), &SnackHost::shown, window,
                     [&said](const QString& message, bool error) { said << (error ? "error: " : "") + message; });
}

// What a form's error line shows and a screen reader reads of it: "" while it is hidden, else
// its text, once the reader's role (an alert) and name have been checked.
inline QString errorLineRead(FormErrorLine* line)
{
    if (!line || !line->isVisible())
        return {};
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
    if (!read || read->role() != QAccessible::AlertMessage || read->text(QAccessible::Name) != line->text())
        return QStringLiteral("<not read out: %1>").arg(line->text());
    return line->text();
}

}  // namespace zorvane::testing
