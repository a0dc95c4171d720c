/*
 * Converts marks between the text of a field, a stored row and the entry of a save, and builds the
 * drop-downs of remark texts. Typed text passes through TypedMark::read into markEntry, and
 * markEntryText turns such an entry back into text, so unsaved typing can be shown again. For
 * remarks, the loaded presets go through remarkChoices, which settles the options and their order;
 * remarkChoiceBox relies on that order. Apart from the fixed table of remark fields, nothing is
 * kept between calls.
 */
#include "features/admin/exams/result_fields.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/exam_rules_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/row_helpers.h"
#include "core/endpoints/exams_api.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/status_lines.h"

#include <QComboBox>

namespace zorvane {

// The table is built on the first call and then handed out by reference, so a caller may hold on
// to its entries.
const std::vector<RemarkField>& remarkFields()
{
    static const std::vector<RemarkField> fields{
        {"attendance", QStringLiteral("Attendance"), false},
        {"confid", QStringLiteral("Confidance"), true},
        {"coTeamWork", QStringLiteral("Co. Teamwork"), true},
        {"discpline", QStringLiteral("Discpline"), true},
        {"manners", QStringLiteral("Manners"), true},
        {"neatness", QStringLiteral("Neatness"), true},
        {"oralExp", QStringLiteral("Oral Expression"), true},
        {"phyFit", QStringLiteral("Physical Fitness"), true},
        {"punctuality", QStringLiteral("Punctuality"), true},
        {"socBeh", QStringLiteral("Social Behaviour"), true},
        {"remarks", QStringLiteral("Remarks"), false},
    };
    return fields;
}

QString markText(double value) { return ExamRulesFields::decimalText(value); }

// Tries the cases in order: "  " is Empty, " A " is Absent, "12.5" is Number with 12.5, and what
// is left is Unreadable. The value is 0 for every kind but Number, so look at the kind first: a
// typed 0 is a real mark.
TypedMark TypedMark::read(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.compare(QStringLiteral("a"), Qt::CaseInsensitive) == 0)
        return {Kind::Absent, 0};
    const std::optional<double> number = typedNumber(trimmed);
    if (!number)
        return {Kind::Unreadable, 0};
    return {Kind::Number, *number};
}

// An absence wins over marks in the same row. Null marks give an empty field and not "0", which
// would read as a mark of zero.
QString markFieldText(const Json& row)
{
    if (flagOf(row, "absent"))
        return QStringLiteral("A");
    const Json& marks = member(row, "marks");
    if (marks.is_null())
        return QString();
    return markText(asNum(marks));
}

Json markEntry(const char* idKey, qint64 id, const QString& text)
{
    Json entry = Json::object();
    entry[idKey] = id;
    const TypedMark mark = TypedMark::read(text);
    switch (mark.kind) {
    case TypedMark::Kind::Empty:
        break;
    case TypedMark::Kind::Absent:
        entry["absent"] = true;
        break;
    case TypedMark::Kind::Number:
        entry["marks"] = mark.value;
        break;
    case TypedMark::Kind::Unreadable:
        // Kept as typed, without trimming, so that markEntryText gives back exactly what the user
        // wrote.
        entry["typed"] = text.toStdString();
        break;
    }
    return entry;
}

// The reverse of markEntry, with readable text tidied on the way: " a " comes back as "A" and
// "50.0" as "50".
QString markEntryText(const Json& entry)
{
    if (entry.contains("typed"))
        return asText(entry["typed"]);
    if (flagOf(entry, "absent"))
        return QStringLiteral("A");
    if (entry.contains("marks"))
        return markText(asNum(entry["marks"]));
    return QString();
}

// Tests for the key and not the value, so a mark of 0 counts as filed. An entry with only "typed"
// does not.
bool filesMark(const Json& entry) { return entry.contains("marks") || flagOf(entry, "absent"); }

// Presets "Good", "", "Good", "Fair" with the current text "Poor" give "Good", "Fair", "Poor". The
// comparison is case-sensitive, and an added current text is the last option.
QStringList remarkChoices(const QStringList& presets, const QString& current)
{
    QStringList choices;
    for (const QString& preset : presets)
        if (!preset.isEmpty() && !choices.contains(preset))
            choices << preset;
    if (!current.isEmpty() && !choices.contains(current))
        choices << current;
    return choices;
}

// Keeps empty and repeated texts; remarkChoices drops them when the options are made.
QStringList remarkPresetTexts(const JsonRows& items)
{
    QStringList texts;
    for (const Json& item : items)
        texts << asText(member(item, "text"));
    return texts;
}

QCoro::Task<void> loadRemarkPresets(ChoiceFailure* line, PageApi api, std::function<void(QStringList)> arrived)
{
    const ChoiceFailure::Read read = [api, arrived]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        const QStringList texts = remarkPresetTexts(co_await local.exams().remarkPresets());
        co_return [arrived, texts] { arrived(texts); };
    };
    co_await line->load(read, QStringLiteral("The remark presets could not be loaded. "));
}

FieldBox* remarkChoiceBox(const QString& label, bool shownLabel, double width, const QStringList& presets,
                          const QString& current, std::function<void(const QString&)> onChosen)
{
    auto* combo = new FieldComboBox(shownLabel ? label : QString());
    combo->setObjectName(label);
    combo->setAccessibleName(label);
    const QStringList choices = remarkChoices(presets, current);
    // The number of options without the stored text, and so the index of that text when it is an
    // extra one: with three presets and one extra, the extra stands at 3.
    const int offered = int(remarkChoices(presets, QString()).size());
    combo->addItems(choices);
    combo->setCurrentIndex(current.isEmpty() ? -1 : int(choices.indexOf(current)));
    // `activated` fires for the user's picks only, so setting the current index above reports
    // nothing.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, offered, onChosen](int index) {
        // Read before the extra option is removed. That option stands after every preset, so the
        // picked index stays right.
        const QString chosen = combo->itemText(index);
        // A stored text outside the presets is offered only while it is the current one.
        if (combo->count() > offered && index < offered)
            combo->removeItem(offered);
        if (onChosen)
            onChosen(chosen);
    });
    return new FieldBox(width, combo);
}

}  // namespace zorvane
