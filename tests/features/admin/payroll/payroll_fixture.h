#pragma once
// What the payroll setup tests share beyond the fee fixture: picking an entry of a labelled
// drop-down, reaching a dialog's buttons and a text field's input.

#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/form_fields.h"

#include <QDialog>
#include <QPushButton>

namespace zorvane::payroll_test {

using namespace zorvane::fees_test;

// Picks an entry as a user would.
inline void pick(AppDropdown* drop, const QString& entry)
{
    QVERIFY(drop);
    const int index = drop->comboBox()->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry + " is not offered"));
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
}

inline void press(QWidget* parent, const QString& text)
{
    QPushButton* button = buttonOf(parent, text);
    QVERIFY2(button, qPrintable("no button " + text));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of a one-line field as typed.
inline void type(AppTextField* field, const QString& text)
{
    QVERIFY(field && field->lineEdit());
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

}  // namespace zorvane::payroll_test
