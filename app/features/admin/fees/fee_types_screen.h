#pragma once
// The fee types at "/fees/types": a form that creates one, the list with edit and delete per
// row (only where the server allows editing), and the edit dialog. One configuration of
// RecordScreen.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/record_screen.h"

#include <QString>

namespace zorvane {

// The body of a create or an edit: "sortOrder" (a whole number, or null when empty or not
// whole), "typeName" and "notes" trimmed, then the two flags. A sort order that does not read
// as a number at all is refused with "Enter a number" under "sortOrder" instead.
struct FeeTypeForm {
    QString sortOrder;
    QString typeName;
    QString notes;
    bool allowDiscount = false;
    bool isOptional = false;

    FieldErrors refusal() const;
    Json body() const;
};

RecordScreenConfig feeTypesConfig();

class FeeTypesScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit FeeTypesScreen(QWidget* parent = nullptr) : RecordScreen(feeTypesConfig(), parent) {}
};

}  // namespace zorvane
