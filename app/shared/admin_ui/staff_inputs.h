#pragma once
// The labelled text and choice inputs of the staff forms.

#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/text_controller.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorvane {

struct HrTextOptions {
    std::optional<QString> error{};
    QString hint{};
    int lines = 1;          // smallest and largest number of lines
    bool number = false;    // the keyboard of decimal numbers
    std::function<void(const QString&)> onChanged{};
    bool readOnly = false;
    double width = 260;
};

// A labelled text input bound to `controller`, in a field box of the given width.
FieldBox* hrText(TextController* controller, const QString& label, HrTextOptions options = {});

struct HrChoiceOptions {
    std::optional<QString> error{};
    double width = 260;
};

// A labelled drop-down of texts in a field box of the given width: the options in order; the
// value shows only when it is one of them. Build it again when the label or value changes.
FieldBox* hrChoice(const QString& label, const std::optional<QString>& value, const QStringList& options,
                   std::function<void(const QString&)> onChanged, HrChoiceOptions choice = {});

}  // namespace zorvane
