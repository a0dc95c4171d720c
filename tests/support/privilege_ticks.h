#pragma once
// The privilege ticks of Authentications as a keyboard user meets them: the "Allow" cell of each
// privilege's row in the tables under "privilegeSections", in the order shown.

#include "shared/admin_ui/grid_table.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <optional>

namespace zorvane::testing {

struct PrivilegeTick {
    QTableView* view = nullptr;
    QPersistentModelIndex index;

    bool isChecked() const { return index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; }
    // Turned over by Space on its cell.
    void press() const
    {
        view->setFocus();
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Space);
    }
};

// The `n`-th privilege tick on `page`, none before the sections have their rows.
inline std::optional<PrivilegeTick> privilegeTick(QWidget* page, int n)
{
    QWidget* sections = page->findChild<QWidget*>(QStringLiteral("privilegeSections"));
    if (!sections)
        return std::nullopt;
    for (GridTable* table : sections->findChildren<GridTable*>()) {
        QTableView* view = table->table()->tableView();
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 1);
            if (!index.data(Qt::CheckStateRole).isValid())
                continue;
            if (n-- == 0)
                return PrivilegeTick{view, index};
        }
    }
    return std::nullopt;
}

}  // namespace zorvane::testing
