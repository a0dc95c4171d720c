#pragma once
// The promotion and grading rules of an exam held, as a block of small inputs: how many
// failed subjects fail a student, the passing percentage, and the lowest percentage of each
// grade. The block keeps nothing itself; the screen owns the eleven text controllers, made
// from a rules record with make() and read back into one with read() when it saves.

#include "core/endpoints/exams_api.h"
#include "core/http/errors.h"
#include "shared/admin_ui/text_controller.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

class QObject;

namespace zorvane {

class FieldErrorText;
class FieldLineEdit;

// The controllers of the rule keys, in the order of ExamRulesFields::keys().
class ExamRuleControllers {
public:
    using Entry = std::pair<QString, TextController*>;

    void add(QString key, TextController* controller) { entries_.append(Entry(std::move(key), controller)); }
    // nullptr when the key has none.
    TextController* value(const QString& key) const;
    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }

private:
    QList<Entry> entries_;
};

class ExamRulesFields : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCountWidth = 60;
    static constexpr double kPassingWidth = 140;
    static constexpr double kGradeWidth = 90;
    // Typing stops at this many characters ("100" fits).
    static constexpr int kMaxTyped = 3;

    // "coreFail", "coreWithNone", "noneCore", "atLeast", "aPlus", "a", "bPlus", "b", "c", "d", "e".
    static const QStringList& keys();

    // Eleven new controllers, children of `owner`, holding the rules: the counts as whole
    // numbers, the percentages through decimalText.
    static ExamRuleControllers make(const ExamRulesForm& form, QObject* owner);
    // A percentage as these fields show it: "90" for 90.0, "33.5" for 33.5.
    static QString decimalText(double x);
    // A new rules record from the trimmed texts; an empty or unreadable text gives 0 (a count
    // of "1.5" among them).
    static ExamRulesForm read(const ExamRuleControllers& controllers);
    // "Enter a number" under each key whose trimmed text is not empty and is no number at all;
    // a save refuses such rules rather than send them as 0.
    static FieldErrors refusal(const ExamRuleControllers& controllers);

    explicit ExamRulesFields(ExamRuleControllers controllers, QWidget* parent = nullptr);

    const ExamRuleControllers& controllers() const { return controllers_; }
    // The input of a rule key; nullptr for an unknown key.
    FieldLineEdit* input(const QString& key) const;
    // Shows the messages of `errors` under the inputs of their keys; the others show none.
    void setErrors(const FieldErrors& errors);
    // The message line under the input of a rule key; nullptr for an unknown key.
    FieldErrorText* errorText(const QString& key) const;

private:
    QWidget* field(const QString& label, const QString& key, double width = kGradeWidth,
                   const QString& spokenName = QString());

    ExamRuleControllers controllers_;
    QList<std::pair<QString, FieldLineEdit*>> inputs_;
    QList<FieldErrorText*> errors_;
};

}  // namespace zorvane
