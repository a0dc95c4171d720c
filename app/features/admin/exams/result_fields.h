#pragma once
// What the marks sheet, the remarks sheet and the student result share: the eleven remark
// fields of a result, how a marks text is read and a mark is written, and the drop-down of
// preset remark texts.

#include "core/models/json.h"
#include "shared/admin_ui/record_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zorvane {

class ChoiceFailure;
class FieldBox;

struct RemarkField {
    const char* key;  // the JSON key
    QString label;    // the column header of the remarks sheet
    bool choice;      // one of the preset texts; otherwise free text
};

// The eleven remark fields of a result, in their fixed order.
const std::vector<RemarkField>& remarkFields();

// A mark for display: whole numbers without a decimal part (50), others in their shortest
// decimal form (12.5).
QString markText(double value);

// A typed marks text, trimmed: nothing (left out), absent ("a" in any case), a number, or
// unreadable.
struct TypedMark {
    enum class Kind { Empty, Absent, Number, Unreadable };
    Kind kind = Kind::Empty;
    double value = 0;

    static TypedMark read(const QString& text);
};

// The starting text of a marks field from a row's "absent" and "marks".
QString markFieldText(const Json& row);

// A marks field as a save's entry: {idKey: id} with "absent": true, or "marks" as a number; an
// empty field as the id alone, and a text that reads as no number under "typed" (a save
// refuses it before anything is sent).
Json markEntry(const char* idKey, qint64 id, const QString& text);
// The text a marks field shows for such an entry.
QString markEntryText(const Json& entry);
// Whether an entry files something: marks or an absence (an empty field leaves the stored
// result as it is).
bool filesMark(const Json& entry);

// The options of a choice remark: the presets once each in their order, then the current
// text when it is not empty and not among them. No empty option (an empty preset is left out).
QStringList remarkChoices(const QStringList& presets, const QString& current);

// The preset texts of a "lookups/remark-presets" answer ("" for a null text), in order.
QStringList remarkPresetTexts(const JsonRows& items);

// Reads the remark presets under `line` (its busy line, then what failed and "Try again");
// `arrived` takes their texts once they have come, when its page is still there.
QCoro::Task<void> loadRemarkPresets(ChoiceFailure* line, PageApi api, std::function<void(QStringList)> arrived);

// A drop-down of remark texts of the given width, named `label` for the accessibility tree
// (and showing it when `shownLabel`; a table's column header says it already); shows
// `current` (nothing when empty) and reports the text the user picks.
FieldBox* remarkChoiceBox(const QString& label, bool shownLabel, double width, const QStringList& presets,
                          const QString& current, std::function<void(const QString&)> onChosen);

}  // namespace zorvane
