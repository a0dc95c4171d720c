#pragma once
// What the payroll setup tests share beyond the fee fixture: picking an entry of a labelled
// drop-down, reaching a dialog's buttons and a text field's input.

#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/small_inputs.h"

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

// Picks an entry of a record form's choice as a user would.
inline void pick(PickDropdown* drop, const QString& entry)
{
    QVERIFY(drop);
    const int index = drop->comboBox()->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry + " is not offered"));
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
}

// The record form of an edit dialog, or the one on a screen.
inline RecordFields* formOf(QWidget* in)
{
    if (auto* dialog = qobject_cast<FormDialog*>(in))
        return dialog->fields();
    return in ? in->findChild<RecordFields*>() : nullptr;
}
inline AppTextField* recordField(QWidget* in, const QString& key)
{
    RecordFields* form = formOf(in);
    return form ? form->textField(key) : nullptr;
}
inline PickDropdown* recordChoice(QWidget* in, const QString& key)
{
    RecordFields* form = formOf(in);
    return form ? form->choiceBox(key) : nullptr;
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
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(field->lineEdit(), text);
}

}  // namespace zorvane::payroll_test
