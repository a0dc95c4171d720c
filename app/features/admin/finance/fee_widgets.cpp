/*
 * Draws the student card, the receipt dialog and the month field, and builds the receipt's text.
 * The card makes its widgets once in the constructor; setStudent and setNote afterwards change
 * texts, colours and visibility in place. A receipt is opened by openFeeReceipt, which hands back
 * the dialog at once, or by showFeeReceipt, which opens it the same way and then suspends the
 * calling coroutine until the dialog has been destroyed. MonthField keeps no pick of its own: it
 * emits the picked month and shows it only when its owner calls setValue.
 */
#include "features/admin/finance/fee_widgets.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/clipboard.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr int kNameGap = 6;
constexpr int kFeeRowPadding = 4;
constexpr int kNoteGap = 6;
constexpr int kNoteMargin = 6;
const QString kNoName = QStringLiteral(".......");

// Names and receipt values come from data, so the text is fixed as plain: with QLabel's automatic
// format a value such as "<b>x</b>" would be drawn as markup. The label has no parent until a
// layout takes it.
QLabel* feeLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The person badge: a filled circle with the icon in its middle.
class PersonBadge : public QWidget {
public:
    explicit PersonBadge(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Twice the radius of 28 gives a 56 by 56 square, so the ellipse drawn over rect() is a
        // circle.
        setFixedSize(2 * StudentCardBox::kAvatarRadius, 2 * StudentCardBox::kAvatarRadius);
        // The colours are looked up during painting and never stored, so a repaint is all that a
        // theme change needs.
        kit::followTheme(this, [this] { update(); });
    }
    void setRole(ColorRole role)
    {
        role_ = role;
        update();
    }
    ColorRole role() const { return role_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AdminTheme::instance().colors().primaryContainer);
        painter.drawEllipse(rect());
        const int size = StudentCardBox::kIconSize;
        // The icon is made for the screen's pixel ratio but placed in logical pixels: (56 - 30) /
        // 2 leaves 13 on each side of it.
        const QPixmap icon = materialPixmap(QStringLiteral("person"), colorOf(role_), size, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - size) / 2, (height() - size) / 2, size, size), icon);
    }

private:
    ColorRole role_ = ColorRole::Muted;
};

// A one-line text cut with an ellipsis when it does not fit; text() keeps the whole text.
class ElidedLabel : public QLabel {
public:
    ElidedLabel()
    {
        setTextFormat(Qt::PlainText);
        // Together with the zero minimum width below, this keeps a long value from widening the
        // card: the layout gives the label what is left over, and painting cuts the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Cut anew at each paint from the current width, so a resize needs no bookkeeping and
        // text() is never shortened.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// The end of a receipt dialog, delivered from the event loop once it has gone.
struct ClosedState {
    // Covers a dialog that has gone before the co_await is reached: await_ready then returns true
    // and the coroutine goes on without suspending.
    bool closed = false;
    std::coroutine_handle<> waiting;
};

// Parks the coroutine's handle in the state it shares with the dialog's destroyed handler. There
// is room for one waiter: a second would overwrite the first handle, and that coroutine would
// never resume.
struct ClosedAwaiter {
    std::shared_ptr<ClosedState> state;
    bool await_ready() const noexcept { return state->closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    void await_resume() const noexcept {}
};

}  // namespace

// ---- StudentCardBox ----------------------------------------------------------------------------

const QStringList& StudentCardBox::rowLabels()
{
    // The order counts: showStudent pairs each row with its reply key and placeholder by position.
    static const QStringList labels{QStringLiteral("Campus"), QStringLiteral("Class"), QStringLiteral("Section")};
    return labels;
}

StudentCardBox::StudentCardBox(std::optional<Json> student, std::optional<QString> note, QWidget* parent)
    : Card(parent), student_(std::move(student)), avatar_(new PersonBadge), name_(feeLabel()), note_(feeLabel())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    column->addSpacing(kNameGap);
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    kit::setText(name_, TextRole::TitleMedium, ColorRole::OnSurface, 700, kNameSize);
    column->addWidget(name_);

    auto* divider = new QWidget;
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    setSurface(divider, Surface::Divider);
    column->addSpacing(kNameGap);
    column->addWidget(divider);
    column->addSpacing(kNameGap);

    for (const QString& label : rowLabels()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, kFeeRowPadding, 0, kFeeRowPadding);
        row->setSpacing(8);
        QLabel* heading = feeLabel(label);
        kit::setText(heading, TextRole::BodyMedium, ColorRole::OnSurface, 700);
        auto* value = new ElidedLabel;
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        kit::setText(value, TextRole::BodyMedium, ColorRole::OnSurface);
        row->addWidget(heading);
        // The stretch goes to the value, so the heading keeps its natural width and the value
        // alone is cut.
        row->addWidget(value, 1);
        column->addLayout(row);
        values_.append(std::make_pair(label, static_cast<QLabel*>(value)));
    }

    // The note keeps the tone pair of the theme, so it stays readable in both brightnesses.
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setMargin(kNoteMargin);
    setTone(note_, Tone::Warning);
    // This spacer must stay directly before the note, because setNote finds it as the item just
    // ahead of the note in the layout.
    column->addSpacing(kNoteGap);
    column->addWidget(note_);

    // Both calls write into labels made above, so they come last.
    showStudent();
    setNote(std::move(note));
}

void StudentCardBox::setStudent(std::optional<Json> student)
{
    student_ = std::move(student);
    showStudent();
}

void StudentCardBox::setNote(std::optional<QString> note)
{
    note_->setText(note.value_or(QString()));
    // Only a missing note hides the strip; an empty string is still a note and leaves an empty
    // strip showing.
    note_->setVisible(note.has_value());
    // The gap above the strip goes with it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int index = column->indexOf(note_);
    // The gap is 6 with a note and 0 without. A spacer's changed size takes effect only once the
    // layout is invalidated.
    if (QSpacerItem* gap = index > 0 ? column->itemAt(index - 1)->spacerItem() : nullptr) {
        gap->changeSize(0, note ? kNoteGap : 0);
        column->invalidate();
    }
}

void StudentCardBox::showStudent()
{
    // The cast holds because the constructor always puts a PersonBadge here; the header knows it
    // only as a QWidget, as the class is local to this file.
    static_cast<PersonBadge*>(avatar_)->setRole(student_ ? ColorRole::OnPrimaryContainer : ColorRole::Muted);
    name_->setText(student_ ? asText(member(*student_, "name")) : kNoName);
    static const char* const keys[] = {"campusName", "className", "sectionName"};
    static const QString placeholders[] = {QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("..")};
    // Row 1, "Class", reads keys[1], "className", or shows placeholders[1]. A label added to
    // rowLabels needs an entry in both arrays, or this loop reads past their ends.
    for (int i = 0; i < values_.size(); ++i)
        values_[i].second->setText(student_ ? asText(member(*student_, keys[i])) : placeholders[i]);
}

QString StudentCardBox::valueText(const QString& rowLabel) const
{
    // An unknown label and a row with empty text both give an empty string; valueLabel tells them
    // apart, returning null for the unknown label.
    QLabel* label = valueLabel(rowLabel);
    return label ? label->text() : QString();
}

QLabel* StudentCardBox::valueLabel(const QString& rowLabel) const
{
    for (const auto& [label, value] : values_) {
        if (label == rowLabel)
            return value;
    }
    return nullptr;
}

ColorRole StudentCardBox::iconRole() const
{
    return static_cast<PersonBadge*>(avatar_)->role();
}

// ---- Fee receipt ----------------------------------------------------------------------------------

QString feeReceiptText(const ReceiptLines& lines)
{
    // The pairs (Name, Sara) and (Amount, 500) give three lines: "Fee Receipt", "Name: Sara",
    // "Amount: 500". Without pairs only the heading and its line break remain.
    QStringList pairs;
    for (const auto& [label, value] : lines)
        pairs << label + QStringLiteral(": ") + value;
    return QStringLiteral("Fee Receipt\n") + pairs.join(QLatin1Char('\n'));
}

// The copied text is built from lines_, not from the moved-from parameter. That works because
// lines_ is declared before copyText_ in the class, and members are initialised in declaration
// order.
FeeReceiptDialog::FeeReceiptDialog(ReceiptLines lines, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)), copyText_(feeReceiptText(lines_))
{
    // Closing frees the dialog, so a caller who keeps the pointer from openFeeReceipt must not use
    // it after that. The destroyed signal this leads to is also what ends the wait in
    // showFeeReceipt.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fee Receipt"));
    setAttribute(Qt::WA_StyledBackground);
    setSurface(this, Surface::Dialog);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);

    title_ = feeLabel(QStringLiteral("Fee Receipt"));
    kit::setText(title_, TextRole::TitleLarge, ColorRole::OnSurface);
    column->addWidget(title_);
    column->addSpacing(16);

    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const auto& [label, value] : lines_) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, kFeeRowPadding, 0, kFeeRowPadding);
        row->setSpacing(8);
        QLabel* labelText = feeLabel(label);
        labelText->setWordWrap(true);
        kit::setText(labelText, TextRole::BodyMedium, ColorRole::OnSurface, 600);
        QLabel* valueText = feeLabel(value);
        kit::setText(valueText, TextRole::BodyMedium, ColorRole::OnSurface);
        row->addWidget(labelText, 1);
        row->addWidget(valueText);
        list->addLayout(row);
        rows_.append(std::make_pair(labelText, valueText));
    }
    column->addWidget(content);
    column->addSpacing(24);

    // Laid out by hand, in this order: a button box would reorder them per platform.
    copy_ = new QPushButton(QStringLiteral("Copy"));
    close_ = new QPushButton(QStringLiteral("Close"));
    setButtonKind(copy_, ButtonKind::Text);
    setButtonKind(close_, ButtonKind::Text);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    copy_->setAutoDefault(false);
    close_->setAutoDefault(false);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(copy_);
    actions->addWidget(close_);
    column->addLayout(actions);
    setTabOrder(copy_, close_);

    connect(copy_, &QPushButton::clicked, this, [this] {
        Clipboard::current().setText(copyText_);
        // Said, so that the press is not met by silence.
        showSnack(this, kCopiedReceipt);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

FeeReceiptDialog* openFeeReceipt(QWidget* context, ReceiptLines lines)
{
    // Without a context the dialog has no parent window. QDialog::open below shows it and returns
    // without waiting for it to close.
    auto* dialog = new FeeReceiptDialog(std::move(lines), context ? context->window() : nullptr);
    closeWithOpener(dialog, context);
    dialog->open();
    return dialog;
}

QCoro::Task<void> showFeeReceipt(QWidget* context, ReceiptLines lines)
{
    // Shared by the coroutine and the destroyed handler, since either may be finished with it
    // first.
    auto state = std::make_shared<ClosedState>();
    FeeReceiptDialog* dialog = openFeeReceipt(context, std::move(lines));
    // The dialog deletes itself when closed, and goes with its window: either way the caller
    // goes on from the event loop, after the dialog has gone.
    QObject::connect(dialog, &QObject::destroyed, [state] {
        // destroyed is emitted from inside the dialog's destructor. The zero timer lets that
        // destructor finish first, so the caller never resumes halfway through the teardown.
        QTimer::singleShot(0, [state] {
            state->closed = true;
            // The handle is taken out before resuming, so it is used once; the resumed coroutine
            // may run to its end and free its own frame.
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    });
    // A named awaiter: a temporary holding the shared state inside the co_await expression is
    // destroyed twice by our compiler, which frees the state while the timer still holds it.
    ClosedAwaiter closed{state};
    co_await closed;
}

// ---- MonthField ----------------------------------------------------------------------------------

QString monthLong(QDate date)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // An invalid date has month 0, which would index before the array; it becomes an empty text
    // instead.
    if (!date.isValid())
        return {};
    // Months count from 1 and the array from 0: 15 March 2024 reads names[2].
    return QStringLiteral("%1, %2").arg(QLatin1String(names[date.month() - 1])).arg(date.year());
}

MonthField::MonthField(const QString& label, QDate value, double width, QWidget* parent)
    : QWidget(parent), box_(new FieldLineEdit(label))
{
    box_->setPressable(true);
    auto* icon = new QToolButton;
    icon->setIcon(materialIcon(QStringLiteral("calendar_month"), ColorRole::Muted, 18));
    icon->setIconSize(QSize(18, 18));
    icon->setAutoRaise(true);
    // The icon stays out of the tab order, so the field is a single stop; the focus proxy below
    // passes the widget's focus on to the box.
    icon->setFocusPolicy(Qt::NoFocus);
    box_->setTrailingButton(icon);
    connect(icon, &QToolButton::clicked, this, &MonthField::openPicker);
    connect(box_, &FieldLineEdit::pressed, this, &MonthField::openPicker);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new FieldBox(width, box_));
    setFocusProxy(box_);
    setValue(value);
}

// Emits nothing, so an owner can call it from its handler of changed without starting a loop. An
// invalid date empties the box.
void MonthField::setValue(QDate value)
{
    value_ = value;
    box_->setText(monthLong(value));
}

void MonthField::openPicker()
{
    // The answer arrives through a callback that may come after the field has been deleted; the
    // guarded pointer is then null and the pick is dropped.
    QPointer<MonthField> self(this);
    const QDate initial = value_.isValid() ? value_ : FieldClock::today();
    DateTimePicker::current().pickDate(
        this, initial, firstDate(), lastDate(),
        [self](QDate picked) {
            if (!self || !picked.isValid())
                return;
            // A pick of 17 March 2024 is reported as 1 March 2024. value_ is left as it was until
            // the owner calls setValue.
            Q_EMIT self->changed(QDate(picked.year(), picked.month(), 1));
        },
        QStringLiteral("Select any day of the month"));
}

}  // namespace zorvane
