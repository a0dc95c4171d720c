/*
 * Draws a student's card: badge, name, three labelled values and an optional note strip. The
 * constructor builds the widgets once; setStudent() and setNote() afterwards only change texts,
 * colours and visibility. Rows are tied together by position: rowLabels() sets the order, values_
 * keeps it, and showStudent() picks the matching JSON key or placeholder by the same index. The
 * badge and the value labels paint themselves, the latter shortening only what is drawn.
 */
#include "shared/admin_ui/student_card_box.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace zorvane {

namespace {

constexpr int kNameGap = 6;
constexpr int kCardRowPadding = 4;
constexpr int kNoteGap = 6;
constexpr int kNoteMargin = 6;
const QString kNoName = QStringLiteral(".......");

QLabel* cardLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    // Names and notes are data, so characters such as angle brackets must appear as typed and not
    // be taken for rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The person badge: a filled circle with the icon in its middle.
class PersonBadge : public QWidget {
public:
    explicit PersonBadge(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Twice the radius of 28 gives a 56 by 56 square, which the circle fills.
        setFixedSize(2 * StudentCardBox::kAvatarRadius, 2 * StudentCardBox::kAvatarRadius);
        // Colours are looked up at paint time, so a theme change needs no more than a repaint.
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
        // The pixmap is requested for the screen's pixel ratio to stay sharp, while the target
        // below is in logical units: (56 - 30) / 2 puts the 30-unit icon 13 units in from the left
        // and top.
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
        // With the width hint ignored and a minimum width of 0, a long value cannot widen the
        // card; it gets the space its heading leaves.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Shortened on each paint from the current width, so resizing needs no extra work and
        // text() still returns the full value to valueText().
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

}  // namespace

// ---- StudentCardBox ----------------------------------------------------------------------------

const QStringList& StudentCardBox::rowLabels()
{
    // The order matters: showStudent() reads its keys and placeholders by these positions.
    static const QStringList labels{QStringLiteral("Campus"), QStringLiteral("Class"), QStringLiteral("Section")};
    return labels;
}

StudentCardBox::StudentCardBox(std::optional<Json> student, std::optional<QString> note, QWidget* parent)
    : Card(parent), student_(std::move(student)), avatar_(new PersonBadge), name_(cardLabel()), note_(cardLabel())
{
    // The badge and labels were created without a parent; adding them to this layout makes the
    // card their owner.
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
        row->setContentsMargins(0, kCardRowPadding, 0, kCardRowPadding);
        row->setSpacing(8);
        QLabel* heading = cardLabel(label);
        kit::setText(heading, TextRole::BodyMedium, ColorRole::OnSurface, 700);
        auto* value = new ElidedLabel;
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        kit::setText(value, TextRole::BodyMedium, ColorRole::OnSurface);
        row->addWidget(heading);
        row->addWidget(value, 1);
        column->addLayout(row);
        // Appended in label order, which is the index showStudent() relies on.
        values_.append(std::make_pair(label, static_cast<QLabel*>(value)));
    }

    // The note keeps the tone pair of the theme, so it stays readable in both brightnesses.
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setMargin(kNoteMargin);
    setTone(note_, Tone::Warning);
    // This spacer must stay directly before the note, because setNote() finds it as the layout
    // item just ahead of the strip.
    column->addSpacing(kNoteGap);
    column->addWidget(note_);

    // Both calls need the finished layout: showStudent() fills the labels in values_, and
    // setNote() looks up the note's spacer.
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
    // Presence decides, not content: an empty string still shows the strip, and only a missing
    // note hides it.
    note_->setVisible(note.has_value());
    // The gap above the strip goes with it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // indexOf() gives -1 for a widget that is not in the layout, so the test for an index above 0
    // also covers that case.
    const int index = column->indexOf(note_);
    if (QSpacerItem* gap = index > 0 ? column->itemAt(index - 1)->spacerItem() : nullptr) {
        // The gap switches between 6 and 0. QSpacerItem does not tell its layout about a size
        // change, hence the invalidate() that follows.
        gap->changeSize(0, note ? kNoteGap : 0);
        column->invalidate();
    }
}

void StudentCardBox::showStudent()
{
    // The cast holds because the constructor puts a PersonBadge, and nothing else, in avatar_.
    static_cast<PersonBadge*>(avatar_)->setRole(student_ ? ColorRole::OnPrimaryContainer : ColorRole::Muted);
    name_->setText(student_ ? asText(member(*student_, "name")) : kNoName);
    // Keys and placeholders run parallel to rowLabels(): index 1 is the "Class" row, which shows
    // "className" or "...". A new row label needs an entry in both arrays, or the loop reads past
    // their ends.
    static const char* const keys[] = {"campusName", "className", "sectionName"};
    static const QString placeholders[] = {QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("..")};
    for (int i = 0; i < values_.size(); ++i)
        values_[i].second->setText(student_ ? asText(member(*student_, keys[i])) : placeholders[i]);
}

QString StudentCardBox::valueText(const QString& rowLabel) const
{
    // An unknown label gives an empty string, the same as a row whose value is empty; valueLabel()
    // tells them apart by returning null.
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

}  // namespace zorvane
