#pragma once
// Steps on the demo school's pages that the tests of held saves and of lost answers both take:
// pressing a page's shown button once it can be pressed, picking a drop-down's first entry, and
// the sends of a few pages.

#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/small_inputs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace zorvane::held_test {

inline QPushButton* shownButton(QWidget* within, const QString& text)
{
    for (QPushButton* button : within->window()->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// Presses the page's shown button of this text, which must be enabled.
inline void press(QWidget* page, const QString& label)
{
    QPushButton* button = nullptr;
    QTRY_VERIFY((button = shownButton(page, label)) && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void pickFirst(QWidget* page, const QString& name)
{
    auto* drop = page->findChild<PickDropdown*>(name);
    QVERIFY(drop);
    QTRY_VERIFY(drop->comboBox()->count() > 0);
    drop->comboBox()->setCurrentIndex(0);
    Q_EMIT drop->comboBox()->activated(0);
}

// Sends a code on a scan attendance page with Enter, as a scanner does.
inline void scanCode(QWidget* page)
{
    auto* screen = qobject_cast<ScanAttendanceScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->codeField()->isEnabled());
    QLineEdit* code = screen->codeField()->lineEdit();
    code->setFocus();
    QTest::keyClicks(code, "1");
    QTest::keyClick(code, Qt::Key_Return);
}

// The month's slips of the campus chosen for the user, once they are listed.
inline void generateSlips(QWidget* page)
{
    auto* screen = qobject_cast<FeeSlipScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->slips().has_value());
    press(page, "Save");
}

// The first payment of the demo school's slip 149, raised in its dialog.
inline void editFirstPayment(QWidget* page)
{
    GridTable* receipts = nullptr;
    QTRY_VERIFY((receipts = page->findChild<GridTable*>("receipts")) && receipts->isVisible() && receipts->rowCount() > 0);
    tables::CellTableView* view = receipts->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, 3, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 3, 0).center());
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>("SlipEditDialog")) && dialog->isVisible());
    auto* amount = dialog->findChild<AppTextField*>("amount");
    QVERIFY(amount);
    amount->lineEdit()->selectAll();
    QTest::keyClicks(amount->lineEdit(), "2500");
    press(dialog, "Save");
}

}  // namespace zorvane::held_test
