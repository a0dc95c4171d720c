#pragma once
// The designations at "/hr/designation": a form that creates one (its leave days a month and
// its advance amount), the list with edit and delete per row, and the edit dialog. One
// configuration of RecordScreen.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/record_screen.h"

#include <QString>

namespace zorvane {

// The four texts of a create or an edit.
struct DesignationForm {
    QString name;
    QString leaveDays;
    QString advance;
    QString narration;

    // "Enter a number" under "leaveDays" or "advanceAmount" for a text that is not empty and
    // does not read as a number once its "," are removed.
    FieldErrors refusal() const;
    // "name" and "narration" trimmed; "leaveDays" and "advanceAmount" the integer 0 for an
    // empty text, else the number as a real.
    Json body() const;
};

// "Leaves": a whole number without decimals (nothing "0"), else the value as the server wrote it.
QString leaveDaysText(const QString& written);

RecordScreenConfig designationConfig();

class DesignationScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit DesignationScreen(QWidget* parent = nullptr) : RecordScreen(designationConfig(), parent) {}
};

}  // namespace zorvane
