#include "shared/admin_ui/exam_rules_fields.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

#include <cmath>

namespace zorvane {

namespace {

constexpr int kPartGap = 8;    // between the parts of a line, and between wrapped lines
constexpr int kTitleGap = 8;   // below a heading
constexpr int kLineGap = 8;    // between the two promotion lines
constexpr int kBlockGap = 12;  // before and after the passing percentage
const QString kHint = QStringLiteral("0%");

QLabel* plainText(const QString& text, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    kit::setText(label, TextRole::BodyMedium, ColorRole::OnSurface, bold ? 700 : 0);
    return label;
}

// A line of texts and fields, wrapping when narrow.
QWidget* line(const QList<QWidget*>& parts, Qt::Alignment alignment)
{
    auto* widget = new QWidget;
    auto* flow = new FlowLayout(widget, kPartGap, kPartGap);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setLineAlignment(alignment);
    for (QWidget* part : parts)
        flow->addWidget(part);
    return widget;
}

// The hint shows while the field has focus, or always when the field has no label (the label
// rests where the hint would be).
class HintWhileFocused : public QObject {
public:
    explicit HintWhileFocused(FieldLineEdit* edit) : QObject(edit), edit_(edit)
    {
        edit->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Not while the field is being destroyed: ~QWidget takes the focus away after the line
        // edit's own parts are gone (it is then a QWidget only).
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            && qobject_cast<QLineEdit*>(watched))
            update();
        return false;
    }

private:
    void update() { edit_->setPlaceholderText(edit_->label().isEmpty() || edit_->hasFocus() ? kHint : QString()); }
    FieldLineEdit* edit_;
};

}  // namespace

TextController* ExamRuleControllers::value(const QString& key) const
{
    for (const Entry& entry : entries_) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

const QStringList& ExamRulesFields::keys()
{
    static const QStringList list{
        QStringLiteral("coreFail"), QStringLiteral("coreWithNone"), QStringLiteral("noneCore"),
        QStringLiteral("atLeast"),  QStringLiteral("aPlus"),        QStringLiteral("a"),
        QStringLiteral("bPlus"),    QStringLiteral("b"),            QStringLiteral("c"),
        QStringLiteral("d"),        QStringLiteral("e"),
    };
    return list;
}

QString ExamRulesFields::decimalText(double x)
{
    // Whole values below 2^53 are written without a decimal part; the rest in the
    // shortest form that reads back to the same number.
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9007199254740992.0)
        return QString::number(truncInt(x));
    return QString::fromStdString(realText(x));
}

ExamRuleControllers ExamRulesFields::make(const ExamRulesForm& form, QObject* owner)
{
    const QStringList texts{
        QString::number(form.coreFail), QString::number(form.coreWithNoneCoreFail), QString::number(form.noneCoreFail),
        decimalText(form.atLeastPercentage), decimalText(form.aPlus), decimalText(form.a), decimalText(form.bPlus),
        decimalText(form.b), decimalText(form.c), decimalText(form.d), decimalText(form.e),
    };
    ExamRuleControllers controllers;
    for (int i = 0; i < keys().size(); ++i)
        controllers.add(keys()[i], new TextController(texts[i], owner));
    return controllers;
}

ExamRulesForm ExamRulesFields::read(const ExamRuleControllers& controllers)
{
    const auto textOf = [&controllers](const char* key) {
        TextController* controller = controllers.value(QString::fromLatin1(key));
        return controller ? controller->text().trimmed().toStdString() : std::string();
    };
    // A percentage that is not a finite number ("NaN" fits in three characters) cannot be
    // sent as JSON: it counts as unreadable.
    const auto decimal = [&textOf](const char* key) { return finiteFromText(textOf(key)).value_or(0.0); };
    const auto whole = [&textOf](const char* key) { return intFromText(textOf(key)).value_or(0); };

    ExamRulesForm form;
    form.coreFail = whole("coreFail");
    form.coreWithNoneCoreFail = whole("coreWithNone");
    form.noneCoreFail = whole("noneCore");
    form.atLeastPercentage = decimal("atLeast");
    form.aPlus = decimal("aPlus");
    form.a = decimal("a");
    form.bPlus = decimal("bPlus");
    form.b = decimal("b");
    form.c = decimal("c");
    form.d = decimal("d");
    form.e = decimal("e");
    return form;
}

ExamRulesFields::ExamRulesFields(ExamRuleControllers controllers, QWidget* parent)
    : QWidget(parent), controllers_(std::move(controllers))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(plainText(QStringLiteral("Student Promotion Rules"), true));
    column->addSpacing(kTitleGap);
    column->addWidget(line({plainText(QStringLiteral("Any Student Who Fail In")),
                            field(QString(), QStringLiteral("coreFail"), kCountWidth,
                                  QStringLiteral("Any Student Who Fail In Subjects will be considered as Fail.")),
                            plainText(QStringLiteral("Subjects will be considered as Fail."))},
                           Qt::AlignVCenter));
    column->addSpacing(kLineGap);
    column->addWidget(line({plainText(QStringLiteral("Any Student Who Fail In")),
                            field(QString(), QStringLiteral("coreWithNone"), kCountWidth,
                                  QStringLiteral("Any Student Who Fail In core Subjects")),
                            plainText(QStringLiteral("core Subjects and")),
                            field(QString(), QStringLiteral("noneCore"), kCountWidth, QStringLiteral("and non core Subjects")),
                            plainText(QStringLiteral("non core Subjects"))},
                           Qt::AlignVCenter));
    column->addSpacing(kBlockGap);
    column->addWidget(line({field(QStringLiteral("Passing %age *"), QStringLiteral("atLeast"), kPassingWidth)},
                           Qt::AlignTop));
    column->addSpacing(kBlockGap);
    column->addWidget(plainText(QStringLiteral("Grading Rules"), true));
    column->addSpacing(kTitleGap);
    column->addWidget(line({field(QStringLiteral("A+"), QStringLiteral("aPlus")),
                            field(QStringLiteral("A"), QStringLiteral("a")),
                            field(QStringLiteral("B+"), QStringLiteral("bPlus")),
                            field(QStringLiteral("B"), QStringLiteral("b")),
                            field(QStringLiteral("C"), QStringLiteral("c")),
                            field(QStringLiteral("D"), QStringLiteral("d")),
                            field(QStringLiteral("E"), QStringLiteral("e"))},
                           Qt::AlignTop));
}

QWidget* ExamRulesFields::field(const QString& label, const QString& key, double width, const QString& spokenName)
{
    auto* edit = new FieldLineEdit(label);
    edit->setObjectName(key);
    // A count inside a sentence has no label of its own: the screen reader reads the sentence.
    if (label.isEmpty())
        edit->setAccessibleName(spokenName);
    edit->setAlignment(Qt::AlignCenter);
    // A validator rather than a length limit: a stored "33.5" is shown whole.
    edit->setValidator(new LengthValidator(kMaxTyped, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    new HintWhileFocused(edit);
    if (TextController* controller = controllers_.value(key))
        bindText(edit, controller);
    inputs_.append(std::make_pair(key, edit));
    // The message line under the box takes no room while it is empty.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new FieldBox(width, edit));
    auto* error = new FieldErrorText(key, column);
    errors_.append(error);
    stack->addWidget(error);
    return column;
}

FieldErrors ExamRulesFields::refusal(const ExamRuleControllers& controllers)
{
    FieldErrors errors;
    for (const auto& [key, controller] : controllers.entries()) {
        const QString text = controller ? controller->text().trimmed() : QString();
        if (!text.isEmpty() && !readsAsNumber(text))
            errors.append({key, Validators::kNotANumber});
    }
    return errors;
}

void ExamRulesFields::setErrors(const FieldErrors& errors)
{
    for (FieldErrorText* error : errors_)
        error->setErrors(errors);
}

FieldErrorText* ExamRulesFields::errorText(const QString& key) const
{
    for (FieldErrorText* error : errors_) {
        if (error->key() == key)
            return error;
    }
    return nullptr;
}

FieldLineEdit* ExamRulesFields::input(const QString& key) const
{
    for (const auto& [name, edit] : inputs_) {
        if (name == key)
            return edit;
    }
    return nullptr;
}

}  // namespace zorvane
