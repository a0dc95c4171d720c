#pragma once
// What the payroll setup tests share beyond the page fixture: reaching a record form's fields
// and choices, on a page or in its edit dialog.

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

}  // namespace zorvane::payroll_test
