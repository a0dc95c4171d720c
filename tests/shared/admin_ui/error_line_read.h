#pragma once
// What a form's error line shows and a screen reader reads of it: nothing while it is hidden,
// else its text, announced as an alert under that name.

#include "shared/admin_ui/save.h"

#include <QAccessible>
#include <QString>
#include <QtTest>

namespace zorvane::testing {

// "" for a hidden line; else its text, once the reader's role and name have been checked.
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
