#pragma once
// A kit tick list as a keyboard user meets it: the entry found by its text (or its second
// line), made current, and turned over by Space.

#include "shared/admin_ui/tick_list.h"

#include <QAbstractItemModel>
#include <QString>
#include <QTest>

namespace zorvane::testing {

// The row of the entry whose text, or second line, is `text`; -1: none.
inline int tickRowOf(const TickList* list, const QString& text)
{
    if (!list)
        return -1;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::AccessibleTextRole).toString() == text
            || index.data(Qt::AccessibleDescriptionRole).toString() == text)
            return row;
    }
    return -1;
}

// Turns over the entry whose text, or second line, is `text`, as Space on it does.
inline void toggleTick(TickList* list, const QString& text)
{
    const int row = tickRowOf(list, text);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no tick reads ") + text));
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Space);
}

}  // namespace zorvane::testing
