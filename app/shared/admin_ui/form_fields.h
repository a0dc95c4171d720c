#pragma once
// Labelled form controls that fit the form grid, the checks of a text input's value, the
// typing limits of inputs, and the date and time pickers behind a small interface.
//
// Each control states its span and keeps a 12-pixel gap below itself only outside a form
// grid. Labels float: they rest inside an empty input and move to its top edge when it has
// focus, content or a placeholder.

#include "shared/admin_ui/form_grid.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTime>
#include <QPointer>
#include <QValidator>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

class QStringListModel;

namespace zorvane {

// ---- Checks and typing limits ----------------------------------------------------------------

struct Validators {
    static const QString kRequired;      // "This field is required"
    static const QString kInvalidEmail;  // "Enter a valid email address"
    static const QString kNotANumber;    // "Enter a number"

    // Empty or blank passes; otherwise name@domain.tld without blanks or a second at-sign.
    static std::optional<QString> email(const std::optional<QString>& text);
    // Empty or blank passes; otherwise a whole number (decimal or 0x hex) or a finite decimal
    // with optional fraction and exponent, each with an optional sign. "NaN", "Infinity" and
    // "1e999" fail: a number field takes finite numbers only.
    static std::optional<QString> number(const std::optional<QString>& text);
    // Blank fails with "This field is required".
    static std::optional<QString> required(const std::optional<QString>& text);
};

// Whether text reads as a number by the rule of Validators::number (without trimming rules
// of its own: surrounding white space is ignored).
bool readsAsNumber(const QString& text);

// Limits typing to maxLength characters; text set from code is left whole and stays acceptable
// (Return still goes through): typing may shorten it but never make it longer. It tells typing
// from text set from code through the line edit it belongs to (its parent). With an `inner`
// validator, what is short enough must also pass that one.
class LengthValidator : public QValidator {
    Q_OBJECT
public:
    explicit LengthValidator(int maxLength, QObject* parent = nullptr, const QValidator* inner = nullptr);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int maxLength() const { return max_; }

private:
    // Starts following the line edit that is the parent now.
    void follow() const;

    int max_;
    // The longest text allowed now: the limit, or the longer text the field was given.
    mutable int allowed_;
    mutable QPointer<const QLineEdit> followed_;
    QPointer<const QValidator> inner_;
};

// Limits typing to a decimal amount: digits, thousands commas, one point with at most
// `decimals` digits after it (-1: any), a leading minus when allowed.
class DecimalInputValidator : public QValidator {
    Q_OBJECT
public:
    explicit DecimalInputValidator(int decimals = 2, bool allowNegative = false, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    int decimals_;
    bool negative_;
};

// Limits typing to at most maxDigits decimal digits, a leading minus when allowed.
class IntegerInputValidator : public QValidator {
    Q_OBJECT
public:
    explicit IntegerInputValidator(int maxDigits = 18, bool allowNegative = false, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    int maxDigits_;
    bool negative_;
};

// ---- Today and the pickers --------------------------------------------------------------------

// The one clock of the pages and their fields: every day, month, year or moment taken as "now"
// (a default shown, a day sent, a greeting, a file's stamp) is read here, so that a test that
// sets it sets it for all of them. This computer's local time unless a test set another.
namespace FieldClock {
QDate today();     // the day of now()
QDateTime now();   // local time
void setNow(std::function<QDateTime()> now);  // empty: the system clock again
void setToday(std::function<QDate()> today);  // that day at the system's time of day; empty: the system clock again
}  // namespace FieldClock

// The first day offered by the date fields of past events (birth, joining, admission, leaving):
// staff, parents and older students were born and hired long before 2000.
inline QDate earliestPastDate() { return QDate(1900, 1, 1); }

// Opens the date and time pickers. The dialogs are the default; tests install a fake.
class DateTimePicker {
public:
    virtual ~DateTimePicker() = default;
    // `done` gets the chosen day, or a null date when the picker was dismissed. `initial` is
    // offered even when it lies outside first..last, so confirming never changes it. `helpText`
    // replaces the picker's heading ("Select date") when given.
    virtual void pickDate(QWidget* parent, QDate initial, QDate first, QDate last, std::function<void(QDate)> done,
                          QString helpText = {}) = 0;
    // `done` gets the chosen time, or a null time when the picker was dismissed.
    virtual void pickTime(QWidget* parent, QTime initial, std::function<void(QTime)> done) = 0;

    static DateTimePicker& current();
    static void install(std::shared_ptr<DateTimePicker> picker);  // nullptr: the dialogs again
};

// The calendar dialog of the default picker: "Cancel" then "OK"; Escape cancels.
class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    CalendarDialog(QDate initial, QDate first, QDate last, QWidget* parent = nullptr, QString helpText = {});
    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nameCalendarParts();

    QCalendarWidget* calendar_;
};

// The time dialog of the default picker.
class TimeDialog : public QDialog {
    Q_OBJECT
public:
    TimeDialog(QTime initial, QWidget* parent = nullptr);
    QTime selectedTime() const;
    QTimeEdit* editor() const { return editor_; }

private:
    QTimeEdit* editor_;
};

// ---- Inputs with a floating label -------------------------------------------------------------

// A one-line input with the floating label of the theme and an optional button at its end.
class FieldLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldLineEdit(const QString& label = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    bool isFloating() const { return floating_; }
    bool hasError() const;

    // A button at the end of the input (replaces an earlier one; nullptr removes it).
    void setTrailingButton(QToolButton* button);
    QToolButton* trailingButton() const { return trailing_; }
    // An icon in front of the text (a theme icon name; empty removes it). The text and the
    // label move right to make room for it.
    void setLeadingIcon(const QString& name);
    const QString& leadingIcon() const { return leading_; }

    // A read-only input that reacts to a click, Space or Enter as a whole (date and time boxes).
    void setPressable(bool pressable);

    // QLineEdit's own limit cuts text set from code too (a registration number handed over
    // from a slip would be searched cut): typing is limited through AppTextField::setMaxLength,
    // a length validator, and never here.
    void setMaxLength(int) = delete;

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool wantsFloating() const;
    void updateFloating();
    void placeTrailing();
    void updateTextMargins();

    QString label_;
    bool floating_ = false;
    bool pressable_ = false;
    QToolButton* trailing_ = nullptr;
    QString leading_;
};

// A drop-down with the floating label of the theme; entries are elided to the field's width.
class FieldComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FieldComboBox(const QString& label = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    bool isFloating() const { return floating_; }
    // Text shown in the muted colour while nothing is chosen ("Loading...", "Choose"); the
    // label then stands at the top edge. Empty: no hint.
    QString hint() const { return hint_; }
    void setHint(const QString& hint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The choices' texts, all at once, in a list of texts (no item is made for each): for a
    // field that keeps the choices' values beside it (PickDropdown, AppDropdown). The list then
    // holds texts only: no data or icons are kept for them.
    void setTexts(const QStringList& texts);

    // Typing in the open list keeps the choices whose text holds what was typed (any case);
    // the search is shown above the list and forgotten when the list closes.
    void hidePopup() override;
    QString search() const { return search_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFloating();
    void setSearch(const QString& search);
    QStringListModel* texts_ = nullptr;
    void showSearch();

    QString label_;
    QString hint_;
    bool floating_ = false;
    QString search_;
    QList<int> hiddenRows_;
    QLineEdit* searchLine_ = nullptr;
};

// A multi-line input whose label stands at its top.
class FieldTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    FieldTextEdit(const QString& label, int lines, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    int lines() const { return lines_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLook();
    QLabel* labelWidget_;
    int lines_;
};

// ---- The three labelled controls ----------------------------------------------------------------

// What the three controls share: the control, the error line under it and the gap below.
class FormFieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FormFieldFrame(QWidget* parent = nullptr);

    std::optional<QString> errorText() const { return error_; }
    // Shows the text under the control in the error colour (none hides it).
    void setErrorText(const std::optional<QString>& text);
    QLabel* errorLabel() const { return errorLabel_; }
    int bottomGap() const;

protected:
    void setControl(QWidget* control);
    // A line between the control and the error text.
    void addUnderControl(QWidget* widget);
    bool event(QEvent* event) override;
    virtual void errorChanged(bool hasError) = 0;

private:
    void updateBottomGap();
    QVBoxLayout* column_;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

// The on-screen keyboard a text input asks for.
enum class KeyboardKind { Text, Multiline, Phone, Number, Email };

// A labelled one-line (maxLines 1) or multi-line input. The screen reads text().
class AppTextField : public FormFieldFrame, public FormSpanned {
    Q_OBJECT
public:
    AppTextField(const QString& label, int maxLines = 1, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    QString text() const;
    void setText(const QString& text);
    int maxLines() const { return maxLines_; }
    void setKeyboardKind(KeyboardKind kind);
    // Limits typing (one-line inputs only); the field owns it.
    void setInputValidator(QValidator* validator);
    // Typing stops at maxLength characters; text set from code is left whole, also when longer
    // (QLineEdit's own limit would cut it: a registration number set from a slip would be
    // searched cut). One line: a length validator beside the input validator. More lines: a
    // paste is cut to fit and a muted counter "n/maxLength" stands under the input.
    void setMaxLength(int maxLength);
    QLabel* counterLabel() const { return counter_; }
    // The input's own settings; screens set them here rather than on the input.
    void setPlaceholderText(const QString& text);
    void setReadOnly(bool readOnly);
    // Name the input for screen readers when the label does not say enough.
    void setInputName(const QString& name);
    // A password or a token: hidden while typed, and kept from predictive text and suggestions.
    void setSecret(bool secret);
    // One-line inputs: a button at the input's end, an icon at its start.
    void setTrailingButton(QToolButton* button);
    void setLeadingIcon(const QString& name);
    // Puts the keyboard focus into the input.
    void focusInput();

    // An optional check run by validate(): its message becomes the error text.
    void setCheck(std::function<std::optional<QString>(const std::optional<QString>&)> check);
    bool validate();

    // normal for one line, full for more.
    FormSpan formSpan() const override { return maxLines_ <= 1 ? FormSpan::Normal : FormSpan::Full; }

    // The inputs themselves, for the kit and for tests that type into them; screens go through
    // the field's own functions above.
    FieldLineEdit* lineEdit() const { return line_; }    // nullptr when multi-line
    FieldTextEdit* textEdit() const { return multi_; }   // nullptr when one line
    QWidget* input() const;

Q_SIGNALS:
    void textEdited(const QString& text);
    void submitted();  // Enter in a one-line input

protected:
    void errorChanged(bool hasError) override;
    void connectNotify(const QMetaMethod& signal) override;

private:
    QString label_;
    int maxLines_;
    FieldLineEdit* line_ = nullptr;
    FieldTextEdit* multi_ = nullptr;
    std::function<std::optional<QString>(const std::optional<QString>&)> check_;
    std::optional<int> maxLength_;
    QPointer<QValidator> inputValidator_;
    QPointer<LengthValidator> lengthValidator_;
    QLabel* counter_ = nullptr;
    int typedAt_ = 0;      // where the latest change of a multi-line input was made
    int typedCount_ = 0;   // and how many characters it added
    bool trimming_ = false;
    bool settingText_ = false;
};

// A labelled choice among values, each shown by its text, in the given order. Values are
// QVariants (whole numbers, texts, bools or registered types comparable with ==).
class AppDropdown : public FormFieldFrame, public FormSpanned {
    Q_OBJECT
public:
    using Items = QList<std::pair<QVariant, QString>>;

    explicit AppDropdown(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    void setItems(const Items& items);
    const Items& items() const { return items_; }
    // The shown choice; a value that is not among the items (or none) shows the empty field.
    // Setting it from outside drops whatever the user picked before.
    void setValue(const std::optional<QVariant>& value);
    std::optional<QVariant> value() const;

    FormSpan formSpan() const override { return span_; }

    void setCheck(std::function<std::optional<QString>(const std::optional<QVariant>&)> check);
    bool validate();

    FieldComboBox* comboBox() const { return combo_; }

Q_SIGNALS:
    // The user picked an entry.
    void changed(const QVariant& value);

protected:
    void errorChanged(bool hasError) override;

private:
    FieldComboBox* combo_;
    Items items_;
    FormSpan span_ = FormSpan::Normal;
    std::function<std::optional<QString>(const std::optional<QVariant>&)> check_;
};

// "Mar 5, 2024": abbreviated month, day, year (en_US).
QString dateFieldText(const QDate& date);

// A labelled read-only date box: a click opens the date picker; a set value shows a "Clear"
// button that empties it without opening the picker.
class AppDateField : public FormFieldFrame, public FormSpanned {
    Q_OBJECT
public:
    static QDate defaultLastDate() { return QDate(2100, 1, 1); }

    AppDateField(const QString& label, QDate firstDate, QDate lastDate = {}, QWidget* parent = nullptr);

    // A null date is none.
    void setValue(QDate value);
    QDate value() const { return value_; }
    void setRange(QDate firstDate, QDate lastDate = {});
    QDate firstDate() const { return first_; }
    QDate lastDate() const { return last_.isValid() ? last_ : defaultLastDate(); }

    FormSpan formSpan() const override { return span_; }

    FieldLineEdit* box() const { return box_; }
    QToolButton* clearButton() const;  // nullptr while there is no value

    // Opens the picker as a click on the box does.
    void openPicker();

Q_SIGNALS:
    // A picked date, or a null date when the user cleared the box.
    void changed(QDate value);

protected:
    void errorChanged(bool hasError) override;

private:
    void showValue();

    FieldLineEdit* box_;
    QDate value_;
    QDate first_;
    QDate last_;
    FormSpan span_ = FormSpan::Normal;
};

}  // namespace zorvane
