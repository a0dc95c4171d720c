#include "shared/admin_ui/adaptive_data_table.h"

#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace zorvane {

namespace {

// Sizes of the cells and cards, in logical pixels.
constexpr int kCellIconSize = 18;     // icon of a cell's icon button
constexpr int kPillPadH = 10;         // text inset of a pill
constexpr int kPillPadV = 3;
constexpr int kNoteGap = 2;           // between a cell's text and its note
constexpr int kPhoneCardPadding = 12;      // inner margin of a phone card
constexpr int kPhoneCardGap = 8;           // between cards
constexpr int kCheckGap = 8;          // after a card's check box
constexpr int kCardTitleSize = 15;        // the bold title of a card
constexpr int kCardTitleWeight = 700;
constexpr int kPairValueWeight = 500;     // values of label-value pairs
constexpr int kLineGap = 8;           // between the lines of a card
constexpr int kPairGap = 24;          // between label-value pairs
constexpr int kLabelGap = 2;          // between a pair's label and its value
constexpr int kInlineGap = 8;         // between cells on the title line
constexpr int kChevronSize = 20;
constexpr int kSortMarkSize = 16;     // the sort arrow of a header
constexpr int kSortMarkGap = 4;
constexpr int kControlRowPad = 8;     // above and below a control in a table row
constexpr double kSelectedTint = 0.35;
constexpr double kHoverTint = 0.04;
constexpr double kDisabledOpacity = 0.38;

int iconBox() { return AdminTheme::instance().dims().iconButtonSize; }

QFont styleFont(TextRole role, int weight = 0, double size = 0)
{
    TextStyle style = AdminTheme::instance().text().style(role);
    if (weight > 0)
        style = style.withWeight(weight);
    if (size > 0)
        style = style.withSize(size);
    return style.font();
}

QColor blend(const QColor& base, const QColor& over, double amount)
{
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * amount),
                            float(base.greenF() + (over.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (over.blueF() - base.blueF()) * amount));
}

QFont cellFont(const QFont& base, const TableCell& cell)
{
    QFont font = base;
    if (cell.strong)
        font.setWeight(QFont::Bold);
    return font;
}

QSize pillSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * kPillPadH, metrics.height() + 2 * kPillPadV};
}

QFont noteFont() { return styleFont(TextRole::BodySmall); }

// The size of a cell's muted second line within `room`.
QSize noteSize(const QString& note, int room, bool wrap)
{
    const QFontMetrics metrics(noteFont());
    const int advance = metrics.horizontalAdvance(note);
    if (!wrap || (advance <= room && !note.contains(u'\n')))
        return {std::min(advance, room), metrics.height()};
    const QRect bounds = metrics.boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, note);
    return {std::min(bounds.width(), room), std::max(bounds.height(), metrics.height())};
}

// The size a control in a cell asks for: its hint, and no less than a least size it was given
// (a widget of a fixed size may give no hint). Not its least size hint: a control that flows
// onto more lines would ask for the height of its narrowest form.
QSize controlSize(const QWidget* control)
{
    return control->sizeHint().expandedTo(QSize(0, 0)).expandedTo(control->minimumSize());
}

// The size of a cell's own content (text or pill, its note under it, then its icon buttons)
// within maxWidth.
QSize measureContent(const TableCell& cell, const QFont& base, int maxWidth, bool wrap, const QWidget* control)
{
    if (control) {
        const QSize hint = controlSize(control);
        return {std::min(hint.width(), maxWidth), hint.height()};
    }
    const QFont font = cellFont(base, cell);
    int width = 0;
    int height = 0;
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    if (!cell.text.isEmpty()) {
        const int room = std::max(1, maxWidth - (actionsWidth ? actionsWidth + kInlineGap : 0));
        if (cell.pill) {
            const QSize pill = pillSize(cell.text, font);
            width = std::min(pill.width(), room);
            height = pill.height();
        } else {
            const QFontMetrics metrics(font);
            const int advance = metrics.horizontalAdvance(cell.text);
            if (!wrap || (advance <= room && !cell.text.contains(u'\n'))) {
                // One line: no need to lay the text out.
                width = std::min(advance, room);
                height = metrics.height();
            } else {
                const QRect bounds = metrics.boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, cell.text);
                width = std::min(bounds.width(), room);
                height = std::max(bounds.height(), metrics.height());
            }
        }
    }
    if (!cell.note.isEmpty()) {
        const QSize note = noteSize(cell.note, std::max(1, maxWidth - (actionsWidth ? actionsWidth + kInlineGap : 0)), wrap);
        width = std::max(width, note.width());
        height += (height ? kNoteGap : 0) + note.height();
    }
    if (actionsWidth) {
        width += (width ? kInlineGap : 0) + actionsWidth;
        height = std::max(height, iconBox());
    }
    return {std::min(width, maxWidth), height};
}

// The widths of short plain texts in one font without shaping each text: the advances of its
// characters plus, for each neighbouring pair, what shaping the pair alone adds or takes away
// (kerning). For the Latin texts of lists this agrees with the shaped width to a small
// fraction of a pixel; it decides what needs measuring, never what is drawn. Shared by every
// table and kept for the life of the program.
class AdvanceTable {
public:
    // The table of a font, made on first use.
    static AdvanceTable& of(const QFont& font)
    {
        // Never destroyed: fonts must not outlive the application object.
        static auto* tables = new std::map<QString, std::unique_ptr<AdvanceTable>>;
        auto& table = (*tables)[font.key()];
        if (!table)
            table = std::make_unique<AdvanceTable>(font);
        return *table;
    }

    explicit AdvanceTable(const QFont& font) : font_(font), metrics_(font), height_(QFontMetrics(font).height())
    {
        slot_.fill(kNone);
    }
    const QFont& font() const { return font_; }
    int height() const { return height_; }

    // The width of a line of text, or -1 when a character may need shaping, is a control, or
    // the table is full.
    qreal width(const QString& text)
    {
        qreal sum = 0;
        int previous = -1;
        for (const QChar c : text) {
            const int index = slotOf(c.unicode());
            if (index < 0)
                return -1;
            sum += advance_[std::size_t(index)];
            if (previous >= 0) {
                float& pair = pairs_[std::size_t(previous * kSlots + index)];
                if (std::isnan(pair)) {
                    const QChar both[] = {chars_[std::size_t(previous)], c};
                    pair = float(metrics_.horizontalAdvance(QString(both, 2)) - advance_[std::size_t(previous)]
                                 - advance_[std::size_t(index)]);
                }
                sum += pair;
            }
            previous = index;
        }
        return sum;
    }

private:
    static constexpr int kSlots = 128;  // distinct characters per font
    static constexpr std::uint8_t kNone = 0xff;
    static constexpr char16_t kRange = 0x250;  // Latin scripts

    int slotOf(char16_t u)
    {
        if (u >= kRange || u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad)
            return -1;
        std::uint8_t& slot = slot_[u];
        if (slot == kNone) {
            if (used_ == kSlots)
                return -1;
            slot = std::uint8_t(used_++);
            chars_[slot] = QChar(u);
            advance_[slot] = metrics_.horizontalAdvance(QChar(u));
            if (pairs_.empty())
                pairs_.assign(std::size_t(kSlots * kSlots), std::numeric_limits<float>::quiet_NaN());
        }
        return slot;
    }

    QFont font_;
    QFontMetricsF metrics_;
    int height_;
    std::array<std::uint8_t, kRange> slot_{};
    int used_ = 0;
    std::array<QChar, kSlots> chars_{};
    std::array<qreal, kSlots> advance_{};
    std::vector<float> pairs_;  // kSlots x kSlots, NaN: not measured yet
};

QSize measureCardContent(const TableCell& cell, const QFont& base, int maxWidth, const QWidget* control);

// measureCardContent from the advances of the characters; texts that wrap or may need shaping
// are measured as measureCardContent does.
QSize estimateContent(const TableCell& cell, AdvanceTable& table, int maxWidth, const QWidget* control)
{
    const qreal measured = control || !cell.note.isEmpty() ? -1 : table.width(cell.text);
    if (measured < 0)
        return measureCardContent(cell, table.font(), maxWidth, control);
    int width = 0;
    int height = 0;
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    if (!cell.text.isEmpty()) {
        const int room = std::max(1, maxWidth - (actionsWidth ? actionsWidth + kInlineGap : 0));
        if (cell.pill) {
            width = std::min(qRound(measured) + 2 * kPillPadH, room);
            height = table.height() + 2 * kPillPadV;
        } else if (measured <= room) {
            width = int(std::ceil(measured));
            height = table.height();
        } else {
            return measureCardContent(cell, table.font(), maxWidth, control);
        }
    }
    if (actionsWidth) {
        width += (width ? kInlineGap : 0) + actionsWidth;
        height = std::max(height, iconBox());
    }
    return {std::min(width, maxWidth), height};
}

// The check box that stands for a tick cell on a phone card.
QWidget* tickBox(const TableCell& cell, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setAccessibleName(cell.text);
    box->setChecked(*cell.ticked);
    box->setEnabled(static_cast<bool>(cell.onTick));
    const auto onTick = cell.onTick;
    QObject::connect(box, &QCheckBox::clicked, box, [onTick](bool on) {
        if (onTick)
            onTick(on);
    });
    return box;
}

// ---- inputs drawn in a cell --------------------------------------------------------------

constexpr int kDropArrowWidth = 24;  // the room of a drop-down's arrow at the input's end

int inputHeight() { return AdminTheme::instance().dims().controlHeight; }

// An input cell's size: its outline (as wide as asked, or as its text) and the error line
// under it.
QSize inputSize(const TableCell& cell, const QFont& font)
{
    const int arrow = cell.dropDown ? kDropArrowWidth : 0;
    const int width = cell.fieldWidth > 0 ? cell.fieldWidth
                                          : QFontMetrics(font).horizontalAdvance(cell.text) + 2 * Metrics::inputInset + arrow;
    int height = inputHeight();
    if (!cell.note.isEmpty())
        height += Metrics::fieldErrorGap + QFontMetrics(noteFont()).height();
    return {width, height};
}

// Where an input cell stands in the room of its text: aligned as the column, centred on the row.
QRect inputRect(const QRect& room, const TableCell& cell, const QFont& font, Qt::Alignment alignment,
                Qt::LayoutDirection direction)
{
    const QSize size = inputSize(cell, font).boundedTo(QSize(room.width(), QWIDGETSIZE_MAX));
    return QStyle::alignedRect(direction, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, size, room);
}

// The look of the kit's outlined input, drawn: the text, the outline, a drop-down's arrow and
// the error line under it.
void paintInput(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& font, const QColor& textColor)
{
    const QRect box(area.left(), area.top(), area.width(), inputHeight());
    const QColor outline = colorOf(cell.invalid ? ColorRole::Error : ColorRole::Outline);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::inputRadius, Metrics::inputRadius);
    const int arrow = cell.dropDown ? kDropArrowWidth : 0;
    const QRect text = box.adjusted(Metrics::inputInset, 0, -Metrics::inputInset - arrow, 0);
    painter->setFont(font);
    painter->setPen(textColor);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, std::max(0, text.width())));
    if (cell.dropDown) {
        // A small downward triangle, as the combo boxes of the theme show.
        const QPointF centre(box.right() - Metrics::inputInset - arrow / 4.0, box.center().y() + 0.5);
        const qreal half = 4.5;
        const QPointF points[] = {{centre.x() - half, centre.y() - half / 2}, {centre.x() + half, centre.y() - half / 2},
                                  {centre.x(), centre.y() + half / 2}};
        painter->setPen(Qt::NoPen);
        painter->setBrush(colorOf(ColorRole::Muted));
        painter->drawPolygon(points, 3);
    }
    if (!cell.note.isEmpty()) {
        painter->setFont(noteFont());
        painter->setPen(colorOf(cell.invalid ? ColorRole::Error : ColorRole::Muted));
        const QRect line(box.left() + Metrics::inputInset, box.bottom() + 1 + Metrics::fieldErrorGap,
                         box.width() - Metrics::inputInset, QFontMetrics(noteFont()).height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, cell.note);
    }
    painter->restore();
}

void paintPill(QPainter* painter, const QRect& area, const QString& text, Tone tone, const QFont& font,
               Qt::Alignment alignment)
{
    const QSize size = pillSize(text, font);
    const int width = std::min(size.width(), area.width());
    const int x = (alignment & Qt::AlignRight) ? area.right() - width + 1 : area.left();
    const QRect pill(x, area.top() + (area.height() - size.height()) / 2, width, size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToneColors::toneBg(tone));
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setPen(ToneColors::toneFg(tone));
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // Cut only when the pill had to be narrower than its text.
    const QString shown = width < size.width() ? metrics.elidedText(text, Qt::ElideRight, width - 2 * kPillPadH) : text;
    painter->drawText(pill.adjusted(kPillPadH, 0, -kPillPadH, 0), Qt::AlignCenter | Qt::TextDontClip, shown);
    painter->restore();
}

void paintActions(QPainter* painter, const std::vector<QRect>& boxes, const std::vector<CellAction>& actions,
                  qreal pixelRatio)
{
    for (std::size_t i = 0; i < actions.size() && i < boxes.size(); ++i) {
        const CellAction& action = actions[i];
        QColor color = colorOf(action.color);
        if (!action.enabled)
            color.setAlphaF(float(kDisabledOpacity));
        const QRect& box = boxes[i];
        const QPoint at(box.left() + (box.width() - kCellIconSize) / 2, box.top() + (box.height() - kCellIconSize) / 2);
        painter->drawPixmap(at, materialPixmap(action.icon, color, kCellIconSize, pixelRatio));
    }
}

// Where the icon buttons of a cell stand when its content is drawn in `area`.
std::vector<QRect> contentActionRects(const TableCell& cell, const QRect& area, const QFont& base, Qt::Alignment alignment)
{
    if (cell.actions.empty())
        return {};
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    QRect strip = area;
    if (alignment & Qt::AlignRight) {
        strip.setLeft(area.right() - actionsWidth + 1);
    } else if (!cell.text.isEmpty()) {
        const QSize text = measureContent(TableCell(cell.text), base, area.width() - actionsWidth - kInlineGap, false,
                                          nullptr);
        strip.setLeft(area.left() + text.width() + kInlineGap);
    }
    return tables::actionRects(strip, int(cell.actions.size()), false);
}

// Draws a cell's content (text or pill, then icon buttons) in `area`.
void paintContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base, const QColor& textColor,
                  Qt::Alignment alignment, bool wrap, qreal pixelRatio)
{
    const QFont font = cellFont(base, cell);
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    QRect textArea = area;
    if (actionsWidth) {
        if (alignment & Qt::AlignRight)
            textArea.setRight(area.right() - actionsWidth - kInlineGap);
        else
            textArea.setWidth(std::max(0, area.width() - actionsWidth - kInlineGap));
    }
    if (!cell.note.isEmpty()) {
        // Text and note as one block, placed as the text alone would be.
        TableCell main = cell;
        main.note.clear();
        main.actions.clear();
        const int mainHeight = cell.text.isEmpty() ? 0 : measureContent(main, base, textArea.width(), wrap, nullptr).height();
        const int noteHeight = noteSize(cell.note, std::max(1, textArea.width()), wrap).height();
        const int block = mainHeight + (mainHeight ? kNoteGap : 0) + noteHeight;
        int top = textArea.top();
        if (alignment & Qt::AlignVCenter)
            top += std::max(0, (textArea.height() - block) / 2);
        else if (alignment & Qt::AlignBottom)
            top = textArea.bottom() + 1 - block;
        const Qt::Alignment across = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        if (mainHeight)
            paintContent(painter, QRect(textArea.left(), top, textArea.width(), mainHeight), main, base, textColor,
                         across, wrap, pixelRatio);
        painter->save();
        const QFont small = noteFont();
        painter->setFont(small);
        painter->setPen(colorOf(ColorRole::Muted));
        const QRect noteArea(textArea.left(), top + block - noteHeight, textArea.width(), noteHeight);
        const int flags = int(across) | (wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
        const QString shown = wrap ? cell.note : QFontMetrics(small).elidedText(cell.note, Qt::ElideRight, noteArea.width());
        painter->drawText(noteArea, flags, shown);
        painter->restore();
    } else if (!cell.text.isEmpty()) {
        if (cell.pill) {
            paintPill(painter, textArea, cell.text, *cell.pill, font, alignment);
        } else {
            painter->save();
            painter->setFont(font);
            painter->setPen(cell.color ? colorOf(*cell.color) : textColor);
            const QFontMetrics metrics(font);
            const int flags = int(alignment) | (wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
            const QString shown = wrap ? cell.text : metrics.elidedText(cell.text, Qt::ElideRight, textArea.width());
            painter->drawText(textArea, flags, shown);
            painter->restore();
        }
    }
    paintActions(painter, contentActionRects(cell, area, base, alignment), cell.actions, pixelRatio);
}

// The lines in which a card shows a text `width` wide: the whole text on one line when it
// fits, else broken where a line may break, each line as long as fits; a word longer than a
// line is cut with an ellipsis. Widths are those of the shaped text, to the fraction of a
// pixel, and lines are measured and drawn from this one function: a text laid out at the
// width of its widest line gives the same lines, so what fits is never cut.
struct CardLines {
    QStringList lines;
    int width = 0;  // the widest line, rounded up
    int height = 0;
    bool cut = false;  // a line ends in an ellipsis
};

CardLines cardLines(const QString& text, const QFont& font, int width)
{
    CardLines result;
    if (text.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    const qreal room = std::max(1, width);
    auto endTrimmed = [](QString line) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        return line;
    };
    auto add = [&](QString line) {
        qreal advance = metrics.horizontalAdvance(line);
        if (advance > room) {
            line = metrics.elidedText(line, Qt::ElideRight, room);
            advance = metrics.horizontalAdvance(line);
            result.cut = true;
        }
        result.width = std::max(result.width, int(std::ceil(advance)));
        result.lines << line;
    };
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= room) {
        add(text);
    } else {
        for (const QString& paragraph : text.split(u'\n')) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
            int start = 0;  // of the line being filled
            int fits = 0;   // the last break up to which it fits
            for (qsizetype at = breaks.toNextBoundary(); at > 0;) {
                if (metrics.horizontalAdvance(endTrimmed(paragraph.mid(start, at - start))) <= room) {
                    fits = int(at);
                    at = breaks.toNextBoundary();
                } else if (fits > start) {
                    add(endTrimmed(paragraph.mid(start, fits - start)));
                    start = fits;  // the same break is tried again on the next line
                } else {
                    add(endTrimmed(paragraph.mid(start, at - start)));
                    start = fits = int(at);
                    at = breaks.toNextBoundary();
                }
            }
            if (start < paragraph.size() || paragraph.isEmpty())
                add(endTrimmed(paragraph.mid(start)));
        }
    }
    const QFontMetrics lineMetrics(font);
    result.width = std::min(result.width, width);
    result.height = lineMetrics.height() + int(result.lines.size() - 1) * lineMetrics.lineSpacing();
    return result;
}

void paintCardLines(QPainter* painter, const QRect& area, const CardLines& text, const QFont& font, const QColor& color)
{
    if (text.lines.isEmpty())
        return;
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    int y = area.top();
    for (const QString& line : text.lines) {
        painter->drawText(QRect(area.left(), y, area.width(), metrics.height()),
                          int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), line);
        y += metrics.lineSpacing();
    }
    painter->restore();
}

// The size of a cell's content on a card within maxWidth: its text and note in the lines
// cardLines makes, then its icon buttons; pills and controls as the table measures them.
QSize measureCardContent(const TableCell& cell, const QFont& base, int maxWidth, const QWidget* control)
{
    if (control || cell.pill)
        return measureContent(cell, base, maxWidth, true, control);
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    const int room = std::max(1, maxWidth - (actionsWidth ? actionsWidth + kInlineGap : 0));
    const CardLines text = cardLines(cell.text, cellFont(base, cell), room);
    const CardLines note = cardLines(cell.note, noteFont(), room);
    int width = std::max(text.width, note.width);
    int height = text.height + (text.height && note.height ? kNoteGap : 0) + note.height;
    if (actionsWidth) {
        width += (width ? kInlineGap : 0) + actionsWidth;
        height = std::max(height, iconBox());
    }
    return {std::min(width, maxWidth), height};
}

// Where the icon buttons of a cell stand on a card: after its text, level with the text's first
// line, so that a date and its buttons read as one line beside the other values.
std::vector<QRect> cardActionRects(const TableCell& cell, const QRect& area, const QFont& base)
{
    std::vector<QRect> boxes = contentActionRects(cell, area, base, Qt::AlignLeft);
    if (cell.text.isEmpty() || cell.pill)
        return boxes;
    const int lineCentre = area.top() + QFontMetrics(cellFont(base, cell)).height() / 2;
    for (QRect& box : boxes)
        box.moveTop(lineCentre - box.height() / 2);
    return boxes;
}

// Draws a cell's content on a card in `area` (a pill, or the lines of its text and note, then
// its icon buttons).
void paintCardContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base,
                      const QColor& textColor, qreal pixelRatio)
{
    if (cell.pill) {
        paintContent(painter, area, cell, base, textColor, Qt::AlignLeft | Qt::AlignTop, true, pixelRatio);
        return;
    }
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    const int room = std::max(1, area.width() - (actionsWidth ? actionsWidth + kInlineGap : 0));
    const QFont font = cellFont(base, cell);
    const CardLines text = cardLines(cell.text, font, room);
    paintCardLines(painter, area, text, font, cell.color ? colorOf(*cell.color) : textColor);
    const CardLines note = cardLines(cell.note, noteFont(), room);
    paintCardLines(painter, area.adjusted(0, text.height + (text.height ? kNoteGap : 0), 0, 0), note, noteFont(),
                   colorOf(ColorRole::Muted));
    paintActions(painter, cardActionRects(cell, area, base), cell.actions, pixelRatio);
}

// Whether a card shows the content of a cell cut in `area`.
bool cardContentCut(const TableCell& cell, const QFont& base, const QRect& area)
{
    const QFont font = cellFont(base, cell);
    if (cell.pill)
        return pillSize(cell.text, font).width() > area.width();
    const int actionsWidth = int(cell.actions.size()) * iconBox();
    const int room = std::max(1, area.width() - (actionsWidth ? actionsWidth + kInlineGap : 0));
    return cardLines(cell.text, font, room).cut || cardLines(cell.note, noteFont(), room).cut;
}

void paintCheck(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, const QWidget* widget)
{
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    option.state |= state == Qt::Checked ? QStyle::State_On
                                         : (state == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off);
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, widget);
}

int indicatorSize() { return Metrics::indicatorSize; }

// A label-value pair of an adaptive card is at most the window width less this.
constexpr int kPairWindowInset = 96;
int pairMaxWidthFor(int windowWidth) { return std::max(72, windowWidth - kPairWindowInset); }

// ---- Keys --------------------------------------------------------------------------------

// Puts the controls standing in a view into the Tab chain right after the view, in the order
// given, each with all its widgets: Tab enters the view once, goes through its controls and
// then leaves for what follows the view. Controls made after the page was built would
// otherwise stand where the window's chain ends.
//
// Qt moves only widgets that take the focus, and lets a focus proxy stand for its holder; a
// control's holder (a field box whose line edit is its proxy) must move too, or Tab would still
// find it, through its proxy, where the window's chain ends. So every widget of the controls
// is ordered as a plain focusable widget, then given back its policy and proxy.
void chainAfter(QWidget* view, const std::vector<QWidget*>& controls)
{
    std::vector<QWidget*> order{view};
    for (QWidget* control : controls) {
        if (!control)
            continue;
        order.push_back(control);
        for (QWidget* child : control->findChildren<QWidget*>())
            order.push_back(child);
    }
    bool inOrder = true;
    for (std::size_t i = 1; i < order.size() && inOrder; ++i)
        inOrder = order[i - 1]->nextInFocusChain() == order[i];
    if (inOrder)
        return;
    struct Held {
        QWidget* widget;
        Qt::FocusPolicy policy;
        QPointer<QWidget> proxy;
    };
    std::vector<Held> held;
    held.reserve(order.size());
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* widget = order[i];
        held.push_back({widget, widget->focusPolicy(), widget->focusProxy()});
    }
    for (const Held& h : held)
        if (h.proxy)
            h.widget->setFocusProxy(nullptr);
    for (const Held& h : held)
        if (h.policy == Qt::NoFocus)
            h.widget->setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i - 1]->nextInFocusChain() != order[i])
            QWidget::setTabOrder(order[i - 1], order[i]);
    for (const Held& h : held)
        if (h.policy == Qt::NoFocus)
            h.widget->setFocusPolicy(Qt::NoFocus);
    for (const Held& h : held)
        if (h.proxy)
            h.widget->setFocusProxy(h.proxy);
}

// The title of what holds a widget: the name its table was given, else its card, else its
// dialog, else its page's header.
QString holderTitle(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->inherits("zorvane::AdaptiveDataTable") && !up->accessibleName().isEmpty())
            return up->accessibleName();
        if (const auto* section = qobject_cast<const FormSection*>(up))
            if (!section->titleLabel()->text().isEmpty())
                return section->titleLabel()->text();
        if (const auto* dialog = qobject_cast<const QDialog*>(up))
            return dialog->windowTitle();
    }
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* header = up->findChild<const PageHeader*>())
            return header->title();
    return {};
}

// A list that takes the focus is read by the title of what holds it, unless its screen named it.
void nameAfterHolder(QWidget* view)
{
    const char* const kGivenName = "holderTitle";
    if (!view->accessibleName().isEmpty() && view->accessibleName() != view->property(kGivenName).toString())
        return;
    const QString title = holderTitle(view);
    view->setAccessibleName(title);
    view->setProperty(kGivenName, title);
}

void paintFocusRing(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AdminTheme::instance().colors().primary, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

// The button the keyboard and screen readers reach for an icon the cell paints: it stands
// over the icon and draws only its focus ring. The mouse goes through it to the cell.
class RowActionButton : public QToolButton {
public:
    explicit RowActionButton(QWidget* parent) : QToolButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        paintFocusRing(&painter, QRectF(rect()));
    }
};

}  // namespace

// ---- Cells and header rules --------------------------------------------------------------

TableCell TableCell::pillOf(QString text, Tone tone)
{
    TableCell cell(std::move(text));
    cell.pill = tone;
    return cell;
}

bool triggerCellAction(const CellAction& action)
{
    if (!action.enabled || !action.onTriggered)
        return false;
    if (action.running && *action.running > 0)
        return true;
    // Copies: the call may rebuild the table and so destroy the action.
    const auto trigger = action.onTriggered;
    const DetachedWatch watch(action.running);
    trigger();
    return true;
}

TableCell TableCell::actionsOf(std::vector<CellAction> actions)
{
    TableCell cell;
    cell.actions = std::move(actions);
    const auto running = std::make_shared<int>(0);
    for (CellAction& action : cell.actions)
        action.running = running;
    return cell;
}

TableCell TableCell::editDelete(QObject* owner, std::function<void()> onEdit, std::function<void()> onDelete,
                                QString editTip)
{
    const QPointer<QObject> guard(owner);
    const auto guarded = [guard](std::function<void()> call) {
        return [guard, call = std::move(call)] {
            if (guard && call)
                call();
        };
    };
    if (editTip.isEmpty())
        editTip = QStringLiteral("Edit");
    std::vector<CellAction> actions{CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = std::move(editTip),
                                               .onTriggered = guarded(std::move(onEdit))}};
    if (onDelete) {
        actions.push_back(CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                                     .onTriggered = guarded(std::move(onDelete))});
    }
    return actionsOf(std::move(actions));
}

TableCell TableCell::editDeleteOnce(QObject* owner, RowTask onEdit, RowTask onDelete, QString editTip)
{
    const auto detached = [](RowTask task) -> std::function<void()> {
        if (!task)
            return {};
        return [task = std::move(task)] { runDetached(task()); };
    };
    std::function<void()> del = detached(std::move(onDelete));
    return editDelete(owner, detached(std::move(onEdit)), std::move(del), std::move(editTip));
}

TableCell TableCell::input(QString text, int fieldWidth, std::function<QWidget*(QWidget* parent)> editor, bool dropDown)
{
    TableCell cell(std::move(text));
    cell.editor = std::move(editor);
    cell.dropDown = dropDown;
    cell.fieldWidth = fieldWidth;
    return cell;
}

TableCell TableCell::tick(bool on, QString accessibleName, std::function<void(bool)> onTick)
{
    TableCell cell(std::move(accessibleName));
    cell.ticked = on;
    cell.onTick = std::move(onTick);
    return cell;
}

TableCell TableCell::control(std::function<QWidget*()> make)
{
    TableCell cell;
    cell.widget = std::move(make);
    return cell;
}

bool isActionsHeader(const QString& header)
{
    const QRegularExpression actions(QStringLiteral("^actions?$"), QRegularExpression::CaseInsensitiveOption);
    return actions.match(header.trimmed()).hasMatch();
}

bool isEditAction(const CellAction& action) { return action.icon.startsWith(QLatin1String("edit")); }
bool isDeleteAction(const CellAction& action) { return action.icon.startsWith(QLatin1String("delete")); }

bool isSerialHeader(const QString& header)
{
    static const QRegularExpression serial(QStringLiteral(R"(^(s\.?\s*no\.?|sr\.?\s*(no\.?)?|#|no\.?|serial)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return serial.match(header.trimmed()).hasMatch();
}

AdaptiveCardColumns classifyAdaptiveColumns(const std::vector<AdaptiveColumn>& columns)
{
    AdaptiveCardColumns result;
    std::vector<int> data;
    for (int i = 0; i < int(columns.size()); ++i) {
        const AdaptiveColumn& column = columns[std::size_t(i)];
        const QString text = column.headerWidget ? QString() : column.label.trimmed();
        if (text.isEmpty()) {
            result.bottomActions.push_back(i);
            if (column.headerWidget)
                result.headerControls.push_back(i);
        } else if (isActionsHeader(text)) {
            result.titleActions.push_back(i);
        } else if (!isSerialHeader(text)) {
            data.push_back(i);
        }
    }
    if (!data.empty()) {
        result.title = data.front();
        result.pairs.assign(data.begin() + 1, data.end());
    } else {
        // Without a title line the named action columns would have nowhere to stand: they
        // join the bottom lines rather than vanish.
        result.bottomActions.insert(result.bottomActions.end(), result.titleActions.begin(), result.titleActions.end());
        std::sort(result.bottomActions.begin(), result.bottomActions.end());
        result.titleActions.clear();
    }
    return result;
}

SelectAllBox::SelectAllBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setTristate(true);
    setAccessibleName(QStringLiteral("Select all"));
}

void SelectAllBox::setShownState(Qt::CheckState state)
{
    shown_ = state;
    setCheckState(state);
}

bool SelectAllBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// A click or Space: the box does not turn itself.
void SelectAllBox::nextCheckState() { press(); }

// A state set from outside (a screen reader's toggle): the box shows what the rows say again,
// and the toggle counts as a press. The box's own state changes come through setCheckState,
// which does not call this. A partly checked box counts as checked here: a toggle unchecks it.
void SelectAllBox::checkStateSet()
{
    if (isChecked() == (shown_ != Qt::Unchecked))
        return;
    setCheckState(shown_);
    press();
}

void SelectAllBox::press()
{
    if (onPress_) {
        const auto onPress = onPress_;
        onPress(shown_);
    }
}

Qt::CheckState selectAllState(const std::vector<AdaptiveRow>& rows)
{
    const auto selected = std::count_if(rows.begin(), rows.end(), [](const AdaptiveRow& r) { return r.selected; });
    if (!rows.empty() && selected == std::ptrdiff_t(rows.size()))
        return Qt::Checked;
    return selected > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

namespace tables {

const TableCell& TableData::cell(int row, int column) const
{
    static const TableCell empty;
    if (row < 0 || row >= int(rows.size()))
        return empty;
    const auto& cells = rows[std::size_t(row)].cells;
    return column >= 0 && column < int(cells.size()) ? cells[std::size_t(column)] : empty;
}

std::vector<QRect> actionRects(const QRect& cell, int count, bool alignRight)
{
    std::vector<QRect> boxes;
    const int box = iconBox();
    const int width = count * box;
    int x = alignRight ? cell.right() - width + 1 : cell.left();
    const int y = cell.top() + (cell.height() - box) / 2;
    for (int i = 0; i < count; ++i, x += box)
        boxes.emplace_back(x, y, box, box);
    return boxes;
}

// ---- Model -------------------------------------------------------------------------------

CellTableModel::CellTableModel(QObject* parent)
    : QAbstractTableModel(parent), data_(std::make_shared<TableData>())
{
}

void CellTableModel::setTableData(std::shared_ptr<const TableData> data)
{
    beginResetModel();
    data_ = std::move(data);
    endResetModel();
}

void CellTableModel::rowsChanged(int first, int last)
{
    if (first > last || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void CellTableModel::columnChanged(int cellColumn, int lastRow)
{
    const int column = viewColumn(cellColumn);
    Q_EMIT dataChanged(index(0, column), index(lastRow, column));
}

void CellTableModel::cellChanged(int row, int cellColumn)
{
    const QModelIndex at = index(row, viewColumn(cellColumn));
    Q_EMIT dataChanged(at, at);
}

int CellTableModel::cellColumn(int viewColumn) const { return data_->checkboxColumn ? viewColumn - 1 : viewColumn; }
int CellTableModel::viewColumn(int cellColumn) const { return data_->checkboxColumn ? cellColumn + 1 : cellColumn; }

int CellTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(data_->rows.size());
}

int CellTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(data_->columns.size()) + (data_->checkboxColumn ? 1 : 0);
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const AdaptiveRow& row = data_->rows[std::size_t(index.row())];
    const int column = cellColumn(index.column());
    if (column < 0) {
        if (role == Qt::CheckStateRole)
            return row.selected ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Select row");
        return {};
    }
    const TableCell& cell = data_->cell(index.row(), column);
    switch (role) {
    case Qt::DisplayRole:
        return (cell.pill || !cell.actions.empty() || cell.ticked) ? QVariant(QString()) : QVariant(cell.text);
    case Qt::CheckStateRole:
        return cell.ticked ? QVariant(*cell.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::AccessibleTextRole: {
        QStringList parts;
        if (!cell.text.isEmpty())
            parts << cell.text;
        if (!cell.note.isEmpty())
            parts << cell.note;
        for (const CellAction& action : cell.actions)
            parts << action.tooltip;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (data_->columns[std::size_t(column)].numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (cell.strong) {
            QFont font = styleFont(TextRole::BodyMedium);
            font.setWeight(QFont::Bold);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (cell.color && !cell.pill)
            return QBrush(colorOf(*cell.color));
        return {};
    case Qt::BackgroundRole:
        if (row.selected) {
            const ColorScheme& colors = AdminTheme::instance().colors();
            return QBrush(blend(colors.surface, colors.primaryContainer, kSelectedTint));
        }
        return {};
    default:
        return {};
    }
}

bool CellTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    if (const int column = cellColumn(index.column()); column >= 0) {
        // A tick cell reports the wish too; the screen shows the new state with setCell.
        const auto callback = data_->cell(index.row(), column).onTick;
        if (!callback)
            return false;
        callback(value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    // The table holds no selection of its own: it reports the wish and the screen rebuilds.
    const auto callback = data_->rows[std::size_t(index.row())].onSelectChanged;
    if (!callback)
        return false;
    callback(value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags CellTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (cellColumn(index.column()) < 0) {
        const bool selectable = static_cast<bool>(data_->rows[std::size_t(index.row())].onSelectChanged);
        return selectable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    }
    const TableCell& cell = data_->cell(index.row(), cellColumn(index.column()));
    if (cell.editor)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (cell.ticked)
        return cell.onTick ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int column = cellColumn(section);
    if (column < 0 || column >= int(data_->columns.size()))
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const AdaptiveColumn& header = data_->columns[std::size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        return header.headerWidget ? QString() : header.label;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (header.numeric ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

// ---- Wide table --------------------------------------------------------------------------

CellDelegate::CellDelegate(CellTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    if (column < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    const auto& columns = model_->tableData().columns;
    const bool wrap = column < int(columns.size()) && columns[std::size_t(column)].wrapWidth > 0;
    const bool custom = cell.pill || !cell.actions.empty() || cell.widget || cell.editor || !cell.note.isEmpty() || wrap;
    if (custom)
        opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The style sheet draws no focus frame in lists: the current cell of a focused table
    // wears the theme's ring.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(painter, QRectF(option.rect));
    if (!custom || cell.widget)
        return;
    if (cell.editor) {
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        if (view && view->indexWidget(index))
            return;  // its control is open over it
        QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // A cell's own colour stands for an input's hint (its text muted while it is empty).
        paintInput(painter, inputRect(room, cell, opt.font, opt.displayAlignment, opt.direction), cell, opt.font,
                   cell.color ? colorOf(*cell.color) : opt.palette.color(QPalette::Text));
        return;
    }
    QStyleOptionViewItem textOpt = opt;
    if (wrap)  // a column stretched wider still wraps its text at its width
        textOpt.rect.setWidth(std::min(opt.rect.width(), columns[std::size_t(column)].wrapWidth));
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &textOpt, widget);
    if ((wrap || !cell.note.isEmpty()) && !cell.pill) {
        // Text with a note, or wrapped, starts where the style puts plain text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        area.adjust(margin, 0, -margin, 0);
    }
    paintContent(painter, area, cell, opt.font, opt.palette.color(QPalette::Text), opt.displayAlignment, wrap,
                 widget ? widget->devicePixelRatioF() : 1.0);
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (column < 0)
        return hint;
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    const QWidget* control = (cell.widget || cell.editor) && view ? view->indexWidget(index) : nullptr;
    if (!cell.pill && cell.actions.empty() && cell.note.isEmpty() && !control && !cell.editor)
        return hint;
    // Measured in the font the cell is painted in, plus the insets of the style around it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.rect = QRect(0, 0, QWIDGETSIZE_MAX / 2, hint.height());
    const int inset = opt.rect.width() - style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width();
    if (control) {
        // The control stands inside the same padding as a text.
        const QSize wanted = controlSize(control);
        return {std::max(hint.width(), wanted.width() + inset), std::max(hint.height(), wanted.height())};
    }
    if (cell.editor) {
        const QSize wanted = inputSize(cell, opt.font);
        return {std::max(hint.width(), wanted.width() + inset), std::max(hint.height(), wanted.height())};
    }
    const QSize content = measureContent(cell, opt.font, QWIDGETSIZE_MAX, false, nullptr);
    // A note cell is drawn inside the text margins of the style, and its widths are rounded:
    // one pixel more keeps a text that fits from being cut.
    const int margins =
        cell.note.isEmpty() ? 0 : 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1) + 1;
    return {content.width() + inset + margins, std::max(hint.height(), content.height())};
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room a text would have: the cell less the padding of the style on both sides.
    QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    room.setTop(option.rect.top());
    room.setBottom(option.rect.bottom());
    const QSize wanted = controlSize(editor);
    const QSizePolicy policy = editor->sizePolicy();
    int width = policy.horizontalPolicy() & QSizePolicy::ExpandFlag ? room.width() : std::min(wanted.width(), room.width());
    int height = policy.verticalPolicy() & QSizePolicy::ExpandFlag ? room.height() : std::min(wanted.height(), room.height());
    width = std::clamp(width, std::min(editor->minimumWidth(), room.width()), std::max(0, editor->maximumWidth()));
    height = std::clamp(height, std::min(editor->minimumHeight(), room.height()), std::max(0, editor->maximumHeight()));
    const Qt::Alignment alignment = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    QRect place = QStyle::alignedRect(opt.direction, alignment | Qt::AlignVCenter, QSize(width, height), room);
    editor->setGeometry(place);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    if (!cell.editor)
        return nullptr;
    const auto make = cell.editor;  // the call may change the table
    QWidget* editor = make(parent);
    if (!editor)
        return nullptr;
    if (cell.fieldWidth > 0)
        editor->setFixedWidth(cell.fieldWidth);
    // A control made of several widgets keeps its focus in a child, where the view's own
    // watch does not see it leave: the control closes once the focus is outside it (a
    // drop-down's open list still counts as inside).
    auto* self = const_cast<CellDelegate*>(this);
    connect(qApp, &QApplication::focusChanged, editor, [self, editor](QWidget*, QWidget* now) {
        if (!now || QApplication::activePopupWidget() || !editor->isVisible())
            return;
        for (QWidget* w = now; w; w = w->parentWidget())
            if (w == editor)
                return;
        Q_EMIT self->commitData(editor);
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
}

int CellDelegate::actionAt(const QRect& cellRect, const QModelIndex& index, const QPoint& point) const
{
    const auto boxes = actionBoxes(cellRect, index);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].contains(point))
            return int(i);
    return -1;
}

std::vector<QRect> CellDelegate::actionBoxes(const QRect& cellRect, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    if (column < 0)
        return {};
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    if (cell.actions.empty())
        return {};
    // The options the cell is painted with, so that the boxes stand where the icons are drawn.
    QStyleOptionViewItem opt;
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    if (const auto* table = qobject_cast<const CellTableView*>(view))
        table->itemOption(&opt);
    opt.rect = cellRect;
    opt.widget = view;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    return contentActionRects(cell, area, opt.font, opt.displayAlignment);
}

TableHeader::TableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setHighlightSections(false);
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, &TableHeader::placeSectionWidgets);
    connect(this, &QHeaderView::geometriesChanged, this, &TableHeader::placeSectionWidgets);
}

void TableHeader::setCheckBox(bool shown, Qt::CheckState state, std::function<void(bool)> onToggle)
{
    checkShown_ = shown;
    checkState_ = state;
    onToggle_ = std::move(onToggle);
    if (shown && !checkBox_) {
        // Made once a table first offers it: most tables never select rows.
        checkBox_ = new SelectAllBox(QString(), viewport());
        checkBox_->setToolTip(checkBox_->accessibleName());
        checkBox_->setOnPress([this](Qt::CheckState) { toggleCheckBox(); });
    }
    if (checkBox_) {
        checkBox_->setShownState(state);
        checkBox_->setEnabled(static_cast<bool>(onToggle_));
        checkBox_->setVisible(shown);
    }
    placeSectionWidgets();
    viewport()->update();
}

void TableHeader::setCheckState(Qt::CheckState state)
{
    if (checkState_ == state)
        return;
    checkState_ = state;
    if (checkBox_)
        checkBox_->setShownState(state);
    viewport()->update();
}

void TableHeader::toggleCheckBox()
{
    // As the header check box of a data table: unchecked or partly checked selects all,
    // checked clears all.
    if (checkShown_ && onToggle_) {
        const auto toggle = onToggle_;
        toggle(checkState_ != Qt::Checked);
    }
}

std::vector<QWidget*> TableHeader::sectionWidgets() const
{
    std::vector<std::pair<int, QWidget*>> placed;
    for (const auto& [section, widget] : sectionWidgets_)
        if (widget)
            placed.emplace_back(sectionViewportPosition(section), widget);
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> widgets;
    if (checkShown_ && checkBox_)
        widgets.push_back(checkBox_);
    for (const auto& [position, widget] : placed)
        widgets.push_back(widget);
    return widgets;
}

void TableHeader::setSectionWidgets(std::map<int, QWidget*> widgets)
{
    for (auto& [section, widget] : sectionWidgets_)
        if (widget)
            widget->deleteLater();
    sectionWidgets_.clear();
    for (auto& [section, widget] : widgets) {
        widget->setParent(viewport());
        widget->show();
        sectionWidgets_[section] = widget;
    }
    placeSectionWidgets();
}

void TableHeader::placeSectionWidgets()
{
    if (checkShown_ && checkBox_ && count() > 0) {
        const QSize size = checkBox_->sizeHint();
        checkBox_->setGeometry(sectionViewportPosition(0) + (sectionSize(0) - size.width()) / 2,
                               (height() - size.height()) / 2, size.width(), size.height());
    }
    const int pad = AdminTheme::instance().phoneDependent().tableColumnGap / 2;
    for (auto& [section, widget] : sectionWidgets_) {
        if (!widget)
            continue;
        const QSize hint = widget->sizeHint();
        const int x = sectionViewportPosition(section) + pad;
        const int width = std::min(hint.width(), std::max(0, sectionSize(section) - 2 * pad));
        widget->setGeometry(x, (height() - hint.height()) / 2, width, hint.height());
    }
}

void TableHeader::setSortMark(int section, bool descending)
{
    sortSection_ = section;
    sortDescending_ = descending;
    viewport()->update();
}

void TableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // The styled section leaves the painter clipped: draw the extras in the section itself.
    painter->save();
    painter->setClipRect(rect);
    paintExtras(painter, rect, logicalIndex);
    painter->restore();
}

void TableHeader::paintExtras(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex == sortSection_) {
        // The arrow of the sorted column: up for ascending, down for descending, after the
        // header text (before it for a right-aligned header).
        const bool right = model() && (model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole)
                                           .value<Qt::Alignment>() & Qt::AlignRight);
        const int pad = AdminTheme::instance().phoneDependent().tableColumnGap / 2;
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        QFont font = this->font();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int y = rect.top() + (rect.height() - kSortMarkSize) / 2;
        const int x = right ? rect.right() - pad - textWidth - kSortMarkGap - kSortMarkSize + 1
                            : std::min(rect.left() + pad + textWidth + kSortMarkGap, rect.right() - kSortMarkSize);
        painter->drawPixmap(x, y, materialPixmap(sortDescending_ ? QStringLiteral("arrow_downward")
                                                                 : QStringLiteral("arrow_upward"),
                                                 colorOf(ColorRole::OnSurface), kSortMarkSize, devicePixelRatioF()));
    }
}

void TableHeader::mousePressEvent(QMouseEvent* event)
{
    pressedOnCheck_ = checkShown_ && logicalIndexAt(event->position().toPoint()) == 0;
    if (pressedOnCheck_) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedOnCheck_) {
        pressedOnCheck_ = false;
        if (logicalIndexAt(event->position().toPoint()) == 0)
            toggleCheckBox();
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

QSize TableHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const int pad = AdminTheme::instance().phoneDependent().tableColumnGap;
    if (checkShown_ && logicalIndex == 0)
        size.setWidth(std::max(indicatorSize() + pad, checkBox_ ? checkBox_->sizeHint().width() : 0));
    if (logicalIndex == sortSection_)
        size.setWidth(size.width() + kSortMarkGap + kSortMarkSize);
    if (auto it = sectionWidgets_.find(logicalIndex); it != sectionWidgets_.end() && it->second)
        size = size.expandedTo(it->second->sizeHint() + QSize(pad, 0));
    return size;
}

bool RowActionButtons::place(int row, const std::vector<Icon>& icons)
{
    const TableData& data = model_->tableData();
    const bool rechain = row_ == -2 || icons.size() != actions_.size();
    while (buttons_.size() < icons.size()) {
        auto* button = new RowActionButton(viewport_);
        const std::size_t slot = buttons_.size();
        QObject::connect(button, &QToolButton::clicked, button, [this, slot] { press(slot); });
        buttons_.push_back(button);
    }
    actions_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        QToolButton* button = buttons_[i];
        if (i >= icons.size()) {
            button->hide();
            continue;
        }
        const Icon& icon = icons[i];
        const CellAction& action = data.cell(row, icon.column).actions[icon.action];
        button->setGeometry(icon.rect);
        button->setAccessibleName(action.tooltip);
        button->setToolTip(plainToolTip(action.tooltip));
        button->setEnabled(action.enabled);
        button->show();
        actions_.emplace_back(icon.column, icon.action);
    }
    row_ = row;
    return rechain;
}

std::vector<QWidget*> RowActionButtons::shown() const
{
    return {buttons_.begin(), buttons_.begin() + std::ptrdiff_t(actions_.size())};
}

void RowActionButtons::press(std::size_t button) const
{
    const TableData& data = model_->tableData();
    if (button >= actions_.size() || row_ < 0 || row_ >= int(data.rows.size()))
        return;
    const auto [column, action] = actions_[button];
    const auto& actions = data.cell(row_, column).actions;
    if (action < actions.size())
        triggerCellAction(actions[action]);
}

CellTableView::CellTableView(CellTableModel* model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new CellDelegate(model, this)), header_(new TableHeader(this)),
      rowButtons_(model, viewport())
{
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header_->setStretchLastSection(true);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Only input cells edit, and only when asked: F2, typing, Return or a click.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setFocusPolicy(Qt::StrongFocus);
    // Tab enters the table once and leaves it; arrows move inside.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        keepLastColumnWhole();
        fitHeight();
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == header_->count() - 1)
            keepLastColumnWhole();
        placeRowButtons();
    });
    // New rows (a reload after an edit or a delete) keep the keyboard where it was, when it was
    // in the table: a current cell holding a control would take the focus from elsewhere.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        QWidget* focused = QApplication::focusWidget();
        const bool inside = focused && (focused == this || isAncestorOf(focused));
        keptCurrent_ = current.isValid() && inside ? QPoint(current.column(), current.row()) : QPoint(-1, -1);
    });
}

void CellTableView::keepLastColumnWhole()
{
    // The last column stretches over the room the others leave, but never below what its
    // heading and cells need: then it keeps that width and the table scrolls sideways.
    // A hidden table has no room of its own yet: it is settled when shown.
    const int last = header_->count() - 1;
    if (last < 0 || !isVisible())
        return;
    const int room = viewport()->width() - (header_->length() - header_->sectionSize(last));
    if (lastNatural_ <= room) {
        if (!header_->stretchLastSection())
            header_->setStretchLastSection(true);
        else if (header_->sectionSize(last) < room)  // sized to its contents since it stretched
            header_->resizeSection(last, room);
    } else if (header_->stretchLastSection()) {
        header_->setStretchLastSection(false);
        header_->resizeSection(last, lastNatural_);  // from the stretched width back to its own
    } else if (header_->sectionSize(last) < lastNatural_) {
        header_->resizeSection(last, lastNatural_);
    }
}

void CellTableView::setRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight)
{
    minRowHeight_ = minHeight;
    maxRowHeight_ = maxHeight;
}

void CellTableView::setHeadingHeight(std::optional<int> height)
{
    headingHeight_ = height;
    if (height)
        header_->setFixedHeight(*height);
    else
        header_->setMinimumHeight(Metrics::tableHeadingHeight);
}

int CellTableView::rowHeightFor(int row) const
{
    const int floor = minRowHeight_.value_or(AdminTheme::instance().phoneDependent().tableMinRowHeight);
    int height = floor;
    const TableData& data = model_->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column) {
        if (QWidget* control = cellWidget(row, column))
            height = std::max(height, controlSize(control).height() + 2 * kControlRowPad);
        else if (data.cell(row, column).editor)
            height = std::max(height, inputSize(data.cell(row, column), font()).height() + 2 * kControlRowPad);
        else if (!data.cell(row, column).note.isEmpty())
            height = std::max(height, measureContent(data.cell(row, column), font(), QWIDGETSIZE_MAX, false, nullptr).height()
                                          + 2 * kControlRowPad);
        else if (!data.cell(row, column).actions.empty())
            height = std::max(height, iconBox());
        if (const int wrapped = wrappedHeight(row, column))
            height = std::max(height, wrapped + 2 * kControlRowPad);
    }
    if (maxRowHeight_)
        height = std::min(height, std::max(*maxRowHeight_, floor));
    return height;
}

void CellTableView::refitRow(int row)
{
    const int height = rowHeightFor(row);
    if (verticalHeader()->sectionSize(row) != height)
        verticalHeader()->resizeSection(row, height);
    fitHeight();
}

void CellTableView::rebuild()
{
    const TableData& data = model_->tableData();
    const int base = minRowHeight_.value_or(AdminTheme::instance().phoneDependent().tableMinRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    if (verticalHeader()->defaultSectionSize() != base)
        verticalHeader()->setDefaultSectionSize(base);
    if (!headingHeight_)
        header_->setMinimumHeight(Metrics::tableHeadingHeight);

    std::map<int, QWidget*> headerWidgets;
    for (int column = 0; column < int(data.columns.size()); ++column)
        if (data.columns[std::size_t(column)].headerWidget)
            headerWidgets[model_->viewColumn(column)] = data.columns[std::size_t(column)].headerWidget();
    header_->setSectionWidgets(std::move(headerWidgets));

    // Controls only where a cell asks for one; every other cell is drawn by the delegate.
    // The rows' header works out where a resized row stands only while it updates: each
    // resize would walk all the rows above it. The view repaints the resized rows anyway.
    // (Updates a parent turned off are left to that parent.)
    QHeaderView* rowHeader = verticalHeader();
    const bool rowHeaderUpdates = rowHeader->updatesEnabled();
    const auto holdRowHeader = [&](bool hold) {
        if (rowHeaderUpdates)
            rowHeader->setUpdatesEnabled(!hold);
    };
    holdRowHeader(true);
    for (int row = 0; row < int(data.rows.size()); ++row) {
        bool tall = false;
        const auto& cells = data.rows[std::size_t(row)].cells;
        for (int column = 0; column < int(cells.size()); ++column) {
            const TableCell& cell = cells[std::size_t(column)];
            if (cell.widget) {
                if (QWidget* control = cell.widget()) {
                    setIndexWidget(model_->index(row, model_->viewColumn(column)), control);
                    // The view's editor keys would take Tab and Return from the control
                    // (moving the current cell instead of the focus): it keeps its own keys.
                    control->removeEventFilter(itemDelegate());
                    tall = true;
                }
            } else if (!cell.note.isEmpty() || cell.editor) {
                tall = true;
            } else if (!cell.actions.empty()) {
                tall = tall || iconBox() > base;
            }
        }
        if (tall)
            rowHeader->resizeSection(row, rowHeightFor(row));
    }
    holdRowHeader(false);
    // The view would repaint the resized columns once more after the next frame; the widths
    // are in place before that frame, so it repaints them once, then.
    const bool wasConnected = disconnect(header_, SIGNAL(sectionResized(int,int,int)), this, SLOT(columnResized(int,int,int)));
    measuring_ = true;
    resizeColumnsToContents();
    // The stretched last column is left out of that: measure what it needs.
    if (const int last = header_->count() - 1; last >= 0)
        lastNatural_ = std::max(sizeHintForColumn(last), header_->sectionSizeHint(last));
    measuring_ = false;
    measured_.clear();
    keepLastColumnWhole();
    // Wrapping text needs its column's width before its row's height is known.
    std::vector<int> wrapping;
    for (int column = 0; column < int(data.columns.size()); ++column)
        if (data.columns[std::size_t(column)].wrapWidth > 0)
            wrapping.push_back(column);
    if (!wrapping.empty()) {
        holdRowHeader(true);
        for (int row = 0; row < int(data.rows.size()); ++row)
            for (int column : wrapping)
                if (wrappedHeight(row, column) + 2 * kControlRowPad > rowHeader->sectionSize(row)) {
                    rowHeader->resizeSection(row, rowHeightFor(row));
                    break;
                }
        holdRowHeader(false);
    }
    if (wasConnected) {
        updateGeometries();  // the header stretches its last section here, still unheard
        viewport()->update();
        connect(header_, SIGNAL(sectionResized(int,int,int)), this, SLOT(columnResized(int,int,int)));
    }
    fitHeight();
    if (!currentIndex().isValid() && keptCurrent_.y() >= 0 && model_->rowCount() > 0)
        setCurrentIndex(model_->index(std::min(keptCurrent_.y(), model_->rowCount() - 1),
                                      std::min(keptCurrent_.x(), model_->columnCount() - 1)));
    keptCurrent_ = QPoint(-1, -1);
    rowButtons_.reset();  // chained again
    placeRowButtons();
}

void CellTableView::placeRowButtons()
{
    const TableData& data = model_->tableData();
    const int rows = int(data.rows.size());
    const int row = currentIndex().isValid() ? currentIndex().row() : (rows > 0 ? 0 : -1);
    std::vector<RowActionButtons::Icon> icons;
    if (row >= 0 && row < rows)
        for (int column = 0; column < int(data.columns.size()); ++column)
            for (std::size_t action = 0; action < data.cell(row, column).actions.size(); ++action)
                icons.push_back({column, action, actionRect(row, column, int(action))});
    if (rowButtons_.place(row, icons))
        chainControls();
}

bool CellTableView::triggerCurrentRowAction(const std::function<bool(const CellAction&)>& matches)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    const TableData& data = model_->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column)
        for (const CellAction& action : data.cell(current.row(), column).actions)
            if (matches(action) && triggerCellAction(action))
                return true;
    return false;
}

void CellTableView::chainControls()
{
    // Header controls first, then the current row's icon buttons (arrows choose the row), then
    // row by row the controls standing in cells, each row in column order.
    std::vector<QWidget*> controls = header_->sectionWidgets();
    const std::vector<QWidget*> icons = rowButtons_.shown();
    controls.insert(controls.end(), icons.begin(), icons.end());
    const TableData& data = model_->tableData();
    for (int row = 0; row < int(data.rows.size()); ++row)
        for (int column = 0; column < int(data.columns.size()); ++column)
            if (QWidget* control = cellWidget(row, column))
                controls.push_back(control);
    chainAfter(this, controls);
    for (QWidget* control : controls) {
        control->installEventFilter(this);
        for (QWidget* child : control->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

void CellTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    placeRowButtons();
}

bool CellTableView::eventFilter(QObject* watched, QEvent* event)
{
    // A control or icon button reached by Tab is scrolled into the table's view.
    if (event->type() == QEvent::FocusIn) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && viewport()->isAncestorOf(widget)) {
            const QPoint centre = widget->mapTo(viewport(), widget->rect().center());
            const QModelIndex index = indexAt(centre);
            if (index.isValid()) {
                const QRect cell = visualRect(index);
                if (cell.left() < 0 || cell.right() > viewport()->width())
                    scrollTo(index);
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

int CellTableView::sizeHintForColumn(int viewColumn) const
{
    const int natural = naturalWidthForColumn(viewColumn);
    const int column = model_->cellColumn(viewColumn);
    const TableData& data = model_->tableData();
    if (column < 0 || column >= int(data.columns.size()) || data.columns[std::size_t(column)].wrapWidth <= 0)
        return natural;
    return std::min(natural, data.columns[std::size_t(column)].wrapWidth);
}

int CellTableView::wrappedHeight(int row, int column) const
{
    const TableData& data = model_->tableData();
    if (column >= int(data.columns.size()) || data.columns[std::size_t(column)].wrapWidth <= 0)
        return 0;
    const TableCell& cell = data.cell(row, column);
    if (cell.text.isEmpty() || cell.pill || cell.widget || cell.editor)
        return 0;
    // The text stands where the style puts plain text, inside its margins on both sides, as
    // the delegate draws it.
    const int viewColumn = model_->viewColumn(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = columnWidth(viewColumn) > 0 ? columnWidth(viewColumn) : sizeHintForColumn(viewColumn);
    option.rect = QRect(0, 0, std::min(width, data.columns[std::size_t(column)].wrapWidth), QWIDGETSIZE_MAX / 2);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = cell.text;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = std::max(1, style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).width() - 2 * margin);
    return measureContent(cell, font(), room, true, nullptr).height();
}

int CellTableView::naturalWidthForColumn(int viewColumn) const
{
    // As QTableView: the widest of the rows in view and then of those around them, up to the
    // header's precision. Cells that would measure alike are measured once, and of the plain
    // texts only those that may be the widest: the others are narrower by their estimate.
    const int column = model_->cellColumn(viewColumn);
    const int rows = model_->rowCount();
    if (rows == 0)
        return QTableView::sizeHintForColumn(viewColumn);
    ensurePolished();
    if (column < 0) {
        // The rows' check boxes, ticked or not, measure alike.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const int hint = delegate_->sizeHint(option, model_->index(0, viewColumn)).width();
        return showGrid() ? hint + 1 : hint;
    }
    const QHeaderView* vertical = verticalHeader();
    const int precision = vertical->resizeContentsPrecision();
    const int top = std::max(0, vertical->visualIndexAt(0));
    int bottom = vertical->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = rows - 1;
    // While rebuild() sizes the columns nothing they show changes: a column measured there
    // once, over the same rows, keeps its width.
    const Measured measuredKey{viewColumn, top, bottom, precision, 0};
    if (measuring_)
        for (const Measured& done : measured_)
            if (done.viewColumn == viewColumn && done.top == top && done.bottom == bottom && done.precision == precision)
                return done.width;
    const auto remember = [&](int width) {
        if (measuring_) {
            Measured done = measuredKey;
            done.width = width;
            measured_.push_back(done);
        }
        return width;
    };
    const int limit = precision > 0 ? precision : std::numeric_limits<int>::max();  // 0 and -1: every row in view
    std::vector<int> chosen;
    int row = top;
    for (; row <= bottom && int(chosen.size()) != limit; ++row)
        if (!vertical->isSectionHidden(vertical->logicalIndex(row)))
            chosen.push_back(vertical->logicalIndex(row));
    int above = top;
    int below = row - 1;
    while (precision != 0 && int(chosen.size()) != precision && (above > 0 || below < rows - 1)) {
        int logical = -1;
        if ((chosen.size() % 2 && above > 0) || below == rows - 1) {
            while (above > 0) {
                logical = vertical->logicalIndex(--above);
                if (!vertical->isSectionHidden(logical))
                    break;
                logical = -1;
            }
        } else {
            while (below < rows - 1) {
                logical = vertical->logicalIndex(++below);
                if (!vertical->isSectionHidden(logical))
                    break;
                logical = -1;
            }
        }
        if (logical >= 0)
            chosen.push_back(logical);
    }

    // Cells that measure alike: the delegate reads only these of a cell (the rest, such as
    // a row's selection or a text's colour, changes no width).
    struct Key {
        QString text;
        QString note;
        std::size_t actions;
        int fieldWidth;
        bool strong;
        bool pill;
        bool editor;
        bool dropDown;
        bool operator==(const Key& other) const
        {
            return text == other.text && note == other.note && actions == other.actions && fieldWidth == other.fieldWidth
                   && strong == other.strong && pill == other.pill && editor == other.editor && dropDown == other.dropDown;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return qHashMulti(0, key.text, key.note, key.actions, key.fieldWidth, key.strong, key.pill, key.editor,
                              key.dropDown);
        }
    };
    // A row of each kind of cell, in the order first met.
    std::unordered_map<Key, int, KeyHash> seen;
    seen.reserve(chosen.size());
    std::vector<std::pair<const Key*, int>> distinct;
    std::vector<int> measure;
    const TableData& data = model_->tableData();
    // A column of inputs is measured by the delegate throughout, its open control too.
    const bool inputs = !chosen.empty() && data.cell(chosen.front(), column).editor;
    for (int logical : chosen) {
        const TableCell& cell = data.cell(logical, column);
        if (cell.widget || cell.ticked || indexWidget(model_->index(logical, viewColumn))) {
            if (!inputs)
                return remember(QTableView::sizeHintForColumn(viewColumn));  // controls: measured as the view does
            measure.push_back(logical);
            continue;
        }
        const auto [at, added] = seen.try_emplace(Key{cell.text, cell.note, cell.actions.size(), cell.fieldWidth, cell.strong,
                                                      cell.pill.has_value(), static_cast<bool>(cell.editor), cell.dropDown},
                                                  logical);
        if (added)
            distinct.emplace_back(&at->first, logical);
    }

    // Plain texts in the view's font whose estimate falls short of another's by more than its
    // error cannot be the widest. Bold cells, pills and icon buttons are always measured.
    constexpr qreal kSlack = 0.5;
    AdvanceTable& plain = AdvanceTable::of(font());
    std::vector<std::pair<qreal, int>> estimated;
    qreal floor = -1;
    for (const auto& [key, logical] : distinct) {
        const bool estimable =
            !key->pill && !key->actions && !key->strong && !key->editor && !key->text.isEmpty() && key->note.isEmpty();
        const qreal width = estimable ? plain.width(key->text) : -1;
        if (width < 0) {
            measure.push_back(logical);
            continue;
        }
        estimated.emplace_back(width, logical);
        floor = std::max(floor, width - kSlack);
    }
    for (const auto& [width, logical] : estimated)
        if (width + kSlack >= floor)
            measure.push_back(logical);

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (int logical : measure)
        hint = std::max(hint, delegate_->sizeHint(option, model_->index(logical, viewColumn)).width());
    return remember(showGrid() ? hint + 1 : hint);
}

QWidget* CellTableView::cellWidget(int row, int cellColumn) const
{
    if (row < 0 || row >= model_->rowCount())
        return nullptr;
    return indexWidget(model_->index(row, model_->viewColumn(cellColumn)));
}

QRect CellTableView::actionRect(int row, int cellColumn, int action) const
{
    const QModelIndex index = model_->index(row, model_->viewColumn(cellColumn));
    const auto boxes = delegate_->actionBoxes(visualRect(index), index);
    return action >= 0 && action < int(boxes.size()) ? boxes[std::size_t(action)] : QRect();
}

int CellTableView::fittedHeight() const
{
    int height = 2 * frameWidth() + verticalHeader()->length();
    if (!header_->isHidden())
        height += header_->height() > 0 ? std::max(header_->height(), header_->sizeHint().height())
                                        : header_->sizeHint().height();
    if (horizontalScrollBar()->maximum() > 0)
        height += horizontalScrollBar()->sizeHint().height();
    return height;
}

void CellTableView::fitHeight()
{
    const int height = fittedHeight();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize CellTableView::sizeHint() const { return {QTableView::sizeHint().width(), fittedHeight()}; }
QSize CellTableView::minimumSizeHint() const { return {0, fittedHeight()}; }

void CellTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    keepLastColumnWhole();  // a table that grows wide enough stretches its last column again
    header_->placeSectionWidgets();
    fitHeight();
    placeRowButtons();
}

void CellTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    keepLastColumnWhole();
    nameAfterHolder(this);
}

void CellTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    header_->placeSectionWidgets();
    placeRowButtons();
}

void CellTableView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void CellTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == QModelIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    const int column = index.isValid() ? model_->cellColumn(index.column()) : -1;
    if (!click || column < 0 || model_->tableData().cell(index.row(), column).ticked) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const int row = index.row();
    if (model_->flags(index) & Qt::ItemIsEditable) {
        setCurrentIndex(index);
        edit(index);
        return;
    }
    const int action = delegate_->actionAt(visualRect(index), index, point);
    if (action >= 0) {
        triggerCellAction(model_->tableData().cell(row, column).actions[std::size_t(action)]);
        return;
    }
    if (onRowTap_) {
        const auto tap = onRowTap_;
        tap(row);
    }
}

void CellTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    bool pointing = false;
    if (index.isValid() && model_->cellColumn(index.column()) >= 0) {
        const int action = delegate_->actionAt(visualRect(index), index, point);
        pointing = action >= 0 || onRowTap_;
    }
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void CellTableView::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and F2 on an input open its control, as typing does; elsewhere they do what
    // the row's pen does (or a tap on the row), and Delete what its bin does.
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool opening = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2;
    if (plain && opening && currentIndex().isValid() && (model_->flags(currentIndex()) & Qt::ItemIsEditable)
        && state() != EditingState) {
        edit(currentIndex());
        event->accept();
        return;
    }
    if (plain && opening && currentIndex().isValid()) {
        if (triggerCurrentRowAction(isEditAction)) {
            event->accept();
            return;
        }
        if (onRowTap_) {
            const auto tap = onRowTap_;
            tap(currentIndex().row());
            event->accept();
            return;
        }
    }
    if (plain && key == Qt::Key_Delete && triggerCurrentRowAction(isDeleteAction)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CellTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const int column = index.isValid() ? model_->cellColumn(index.column()) : -1;
        const int action = column >= 0 ? delegate_->actionAt(visualRect(index), index, help->pos()) : -1;
        if (action >= 0)
            QToolTip::showText(help->globalPos(),
                               plainToolTip(model_->tableData().cell(index.row(), column).actions[std::size_t(action)].tooltip),
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

// ---- Phone cards -------------------------------------------------------------------------

CardGeometry layoutCard(const CardPlan& plan, int width, const CardMeasures& measures)
{
    CardGeometry geometry;
    const int left = kPhoneCardPadding + (plan.checkbox ? indicatorSize() + kCheckGap : 0);
    const int content = std::max(1, width - left - kPhoneCardPadding);
    int y = kPhoneCardPadding;

    auto nonEmpty = [&](const std::vector<int>& columns) {
        std::vector<int> kept;
        for (int column : columns)
            if (!measures.isEmpty(column))
                kept.push_back(column);
        return kept;
    };

    // The title line: the title taking the free width, then the title-line cells, then the
    // chevron.
    if (plan.title) {
        std::vector<std::pair<int, QSize>> inline_;
        int trailing = 0;
        for (int column : plan.titleActions) {
            if (measures.isEmpty(column))
                continue;
            const QSize size = measures.cell(column, content);
            inline_.emplace_back(column, size);
            trailing += size.width() + kInlineGap;
        }
        if (plan.chevron)
            trailing += kChevronSize + kInlineGap;
        const int titleWidth = std::max(1, content - trailing);
        const QSize title = measures.title(titleWidth);
        int lineHeight = title.height();
        for (const auto& [column, size] : inline_)
            lineHeight = std::max(lineHeight, size.height());
        if (plan.chevron)
            lineHeight = std::max(lineHeight, kChevronSize);
        if (plan.checkbox)
            lineHeight = std::max(lineHeight, indicatorSize());
        geometry.title = {*plan.title, QRect(left, y + (lineHeight - title.height()) / 2, titleWidth, title.height())};
        int x = left + content;
        if (plan.chevron) {
            x -= kChevronSize;
            geometry.chevron = QRect(x, y + (lineHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
            x -= kInlineGap;
        }
        for (auto it = inline_.rbegin(); it != inline_.rend(); ++it) {
            x -= it->second.width();
            geometry.titleActions.insert(geometry.titleActions.begin(),
                                         {it->first, QRect(x, y + (lineHeight - it->second.height()) / 2,
                                                           it->second.width(), it->second.height())});
            x -= kInlineGap;
        }
        if (plan.checkbox)
            geometry.checkbox = QRect(kPhoneCardPadding, y + (lineHeight - indicatorSize()) / 2, indicatorSize(), indicatorSize());
        y += lineHeight;
    } else if (plan.checkbox) {
        geometry.checkbox = QRect(kPhoneCardPadding, y, indicatorSize(), indicatorSize());
    }

    // The label-value pairs, flowing left to right and wrapping.
    const std::vector<int> pairs = nonEmpty(plan.pairs);
    const std::vector<int> bottom = nonEmpty(plan.bottom);
    if (!pairs.empty()) {
        if (plan.title)
            y += kLineGap;
        const int maxWidth = std::max(1, std::min(plan.pairMaxWidth, content));
        const int minWidth = std::min(plan.pairMinWidth, maxWidth);
        int x = 0;
        int lineHeight = 0;
        for (int column : pairs) {
            const QSize label = measures.label(column, maxWidth);
            const QSize valueNatural = measures.cell(column, maxWidth);
            const int pairWidth = std::clamp(std::max(label.width(), valueNatural.width()), minWidth, maxWidth);
            const QSize value = valueNatural.width() <= pairWidth ? valueNatural : measures.cell(column, pairWidth);
            const int pairHeight = label.height() + kLabelGap + value.height();
            if (x > 0 && x + pairWidth > content) {
                y += lineHeight + kLineGap;
                x = 0;
                lineHeight = 0;
            }
            CardGeometry::Pair pair;
            pair.column = column;
            pair.label = QRect(left + x, y, pairWidth, label.height());
            pair.value = QRect(left + x, y + label.height() + kLabelGap, pairWidth, value.height());
            geometry.pairs.push_back(pair);
            x += pairWidth + kPairGap;
            lineHeight = std::max(lineHeight, pairHeight);
        }
        y += lineHeight;
    }

    // Cells on lines of their own, at the right.
    for (int column : bottom) {
        if (plan.title || !pairs.empty() || !geometry.bottom.empty())
            y += kLineGap;
        const QSize size = measures.cell(column, content);
        geometry.bottom.push_back({column, QRect(left + content - size.width(), y, size.width(), size.height())});
        y += size.height();
    }
    if (plan.checkbox)
        y = std::max(y, geometry.checkbox.bottom() + 1);
    geometry.height = y + kPhoneCardPadding;
    return geometry;
}

struct CardDelegate::Advances {
    AdvanceTable* value;
    AdvanceTable* valueStrong;
    AdvanceTable* title;
    AdvanceTable* titleStrong;
};

CardDelegate::CardDelegate(CellTableModel* model, QListView* view)
    : QStyledItemDelegate(view), model_(model), view_(view)
{
    invalidate();
    connect(model_, &QAbstractItemModel::modelReset, this, &CardDelegate::invalidate);
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, &CardDelegate::invalidate);
}

void CardDelegate::invalidate()
{
    titleFont_ = styleFont(TextRole::BodyMedium, kCardTitleWeight, kCardTitleSize);
    valueFont_ = styleFont(TextRole::BodyMedium, kPairValueWeight);
    labelFont_ = styleFont(TextRole::BodySmall);
    TableCell strong;
    strong.strong = true;
    advances_ = std::make_shared<Advances>(Advances{&AdvanceTable::of(valueFont_), &AdvanceTable::of(cellFont(valueFont_, strong)),
                                                    &AdvanceTable::of(titleFont_), &AdvanceTable::of(cellFont(titleFont_, strong))});
    cache_.clear();
    heights_.clear();
    labelCache_.clear();
    cacheWidth_ = -1;
}

CardMeasures CardDelegate::measuresFor(int row) const
{
    const TableData& data = model_->tableData();
    auto* list = static_cast<CardListView*>(view_);
    const QFont& valueFont = valueFont_;
    const QFont& labelFont = labelFont_;
    const QFont& titleFont = titleFont_;
    CardMeasures measures;
    measures.isEmpty = [&data, row](int column) { return data.cell(row, column).isEmpty(); };
    measures.cell = [&data, row, valueFont, list](int column, int maxWidth) {
        return measureCardContent(data.cell(row, column), valueFont, maxWidth, list->cellWidget(row, column));
    };
    // Every card has the same labels: each is measured once per width.
    measures.label = [this, &data, labelFont](int column, int maxWidth) {
        const auto key = std::make_pair(column, maxWidth);
        if (auto it = labelCache_.find(key); it != labelCache_.end())
            return it->second;
        const QString label = column < int(data.columns.size()) ? data.columns[std::size_t(column)].label.trimmed()
                                                                : QString();
        const CardLines lines = cardLines(label, labelFont, maxWidth);
        const QSize size(lines.width, lines.height);
        labelCache_[key] = size;
        return size;
    };
    const std::optional<int> title = plan_.title;
    measures.title = [&data, row, title, titleFont, list](int maxWidth) {
        if (!title)
            return QSize(0, 0);
        return measureCardContent(data.cell(row, *title), titleFont, maxWidth, list->cellWidget(row, *title));
    };
    return measures;
}

CardMeasures CardDelegate::estimatesFor(int row) const
{
    CardMeasures measures = measuresFor(row);  // the same emptiness and labels
    const TableData& data = model_->tableData();
    auto* list = static_cast<CardListView*>(view_);
    Advances* advances = advances_.get();
    measures.cell = [&data, row, advances, list](int column, int maxWidth) {
        const TableCell& cell = data.cell(row, column);
        return estimateContent(cell, cell.strong ? *advances->valueStrong : *advances->value, maxWidth,
                               list->cellWidget(row, column));
    };
    const std::optional<int> title = plan_.title;
    measures.title = [&data, row, title, advances, list](int maxWidth) {
        if (!title)
            return QSize(0, 0);
        const TableCell& cell = data.cell(row, *title);
        return estimateContent(cell, cell.strong ? *advances->titleStrong : *advances->title, maxWidth,
                               list->cellWidget(row, *title));
    };
    return measures;
}

void CardDelegate::checkWidth(int width) const
{
    const auto rows = std::size_t(model_->rowCount());
    if (width == cacheWidth_ && cache_.size() == rows)
        return;
    cache_.assign(rows, std::nullopt);
    heights_.assign(rows, 0);
    exactPrefix_ = 0;
    exactPrefixHeight_ = 0;
    cacheWidth_ = width;
}

const CardGeometry& CardDelegate::geometry(int row, int width) const
{
    const int before = row >= 0 && std::size_t(row) < heights_.size() && width == cacheWidth_ ? heights_[std::size_t(row)] : 0;
    if (settle(row, width) && before != 0)
        static_cast<CardListView*>(view_)->heightSettled();
    static const CardGeometry none;
    return row >= 0 && row < model_->rowCount() ? *cache_[std::size_t(row)] : none;
}

bool CardDelegate::settle(int row, int width) const
{
    checkWidth(width);
    if (row < 0 || row >= model_->rowCount())
        return false;
    auto& slot = cache_[std::size_t(row)];
    if (slot)
        return false;
    slot = layoutCard(plan_, width, measuresFor(row));
    int& height = heights_[std::size_t(row)];
    const bool changed = height != 0 && height != slot->height;
    height = slot->height;
    return changed;
}

int CardDelegate::cardHeight(int row, int width) const
{
    checkWidth(width);
    if (row < 0 || row >= model_->rowCount())
        return 0;
    if (const int known = heights_[std::size_t(row)])
        return known;
    // The cards of the first window height are seen first (and shown by the first frame).
    const int leading = std::max(view_->window()->height(), 1080);
    if (model_->rowCount() <= kExactRows || (row == exactPrefix_ && exactPrefixHeight_ < leading)) {
        settle(row, width);
        if (row == exactPrefix_) {
            ++exactPrefix_;
            exactPrefixHeight_ += heights_[std::size_t(row)] + kPhoneCardGap;
        }
    } else {
        heights_[std::size_t(row)] = layoutCard(plan_, width, estimatesFor(row)).height;
    }
    return heights_[std::size_t(row)];
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = view_->viewport()->width();
    const bool last = index.row() == model_->rowCount() - 1;
    return {width, cardHeight(index.row(), width) + (last ? 0 : kPhoneCardGap)};
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const TableData& data = model_->tableData();
    const AdaptiveRow& rowData = data.rows[std::size_t(row)];
    const ColorScheme& colors = AdminTheme::instance().colors();
    const CardGeometry geometry = this->geometry(row, option.rect.width());
    const QRect card(option.rect.topLeft(), QSize(option.rect.width(), geometry.height));
    const qreal ratio = view_->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.surface;
    if (rowData.selected)
        fill = blend(colors.surface, colors.primaryContainer, kSelectedTint);
    if ((option.state & QStyle::State_MouseOver) && isTappable(row))
        fill = blend(fill, colors.onSurface, kHoverTint);
    painter->setPen(QPen(colors.outlineVariant, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::cardRadius, Metrics::cardRadius);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(colors.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), Metrics::cardRadius, Metrics::cardRadius);
    }
    painter->restore();

    const QPoint origin = card.topLeft();
    if (!geometry.checkbox.isNull())
        paintCheck(painter, geometry.checkbox.translated(origin), rowData.selected ? Qt::Checked : Qt::Unchecked,
                   static_cast<bool>(rowData.onSelectChanged), view_);

    const QFont& valueFont = valueFont_;
    const QFont& labelFont = labelFont_;
    const QFont& titleFont = titleFont_;
    const auto* list = static_cast<const CardListView*>(view_);
    auto drawCell = [&](int column, const QRect& rect, const QFont& font) {
        if (list->cellWidget(row, column))
            return;  // the control stands there itself
        paintCardContent(painter, rect.translated(origin), data.cell(row, column), font, colors.onSurface, ratio);
    };
    if (geometry.title.column >= 0)
        drawCell(geometry.title.column, geometry.title.rect, titleFont);
    for (const auto& placed : geometry.titleActions)
        drawCell(placed.column, placed.rect, valueFont);
    if (!geometry.chevron.isNull())
        painter->drawPixmap(geometry.chevron.translated(origin).topLeft(),
                            materialPixmap(QStringLiteral("chevron_right"), PalTheme::muted(), kChevronSize, ratio));
    for (const auto& pair : geometry.pairs) {
        const QRect label = pair.label.translated(origin);
        const QString text = data.columns[std::size_t(pair.column)].label.trimmed();
        paintCardLines(painter, label, cardLines(text, labelFont, label.width()), labelFont, PalTheme::muted());
        drawCell(pair.column, pair.value, valueFont);
    }
    for (const auto& placed : geometry.bottom)
        drawCell(placed.column, placed.rect, valueFont);
}

QString CardDelegate::cutTextAt(int row, int width, const QPoint& local) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    const CardGeometry geometry = this->geometry(row, width);
    const TableData& data = model_->tableData();
    const auto* list = static_cast<const CardListView*>(view_);
    auto wholeText = [](const TableCell& cell) {
        return cell.note.isEmpty() ? cell.text : cell.text.isEmpty() ? cell.note : cell.text + u'\n' + cell.note;
    };
    auto cutHere = [&](int column, const QRect& rect, const QFont& font) {
        return rect.contains(local) && !list->cellWidget(row, column)
               && cardContentCut(data.cell(row, column), font, rect);
    };
    if (geometry.title.column >= 0 && cutHere(geometry.title.column, geometry.title.rect, titleFont_))
        return wholeText(data.cell(row, geometry.title.column));
    std::vector<CardGeometry::Placed> values = geometry.titleActions;
    values.insert(values.end(), geometry.bottom.begin(), geometry.bottom.end());
    for (const auto& pair : geometry.pairs) {
        values.push_back({pair.column, pair.value});
        const QString label = data.columns[std::size_t(pair.column)].label.trimmed();
        if (pair.label.contains(local) && cardLines(label, labelFont_, pair.label.width()).cut)
            return label;
    }
    for (const auto& placed : values)
        if (cutHere(placed.column, placed.rect, valueFont_))
            return wholeText(data.cell(row, placed.column));
    return {};
}

CardListView::CardListView(CellTableModel* model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new CardDelegate(model, this)), rowButtons_(model, viewport())
{
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    viewport()->setAttribute(Qt::WA_Hover);
    // The cards stand on the page: no view background or border of its own.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The controls belong to the rows they were made for.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &CardListView::releaseWidgets);
}

void CardListView::releaseWidgets()
{
    for (auto& [key, widget] : widgets_)
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    widgets_.clear();
}

void CardListView::rebuild()
{
    releaseWidgets();
    const TableData& data = model_->tableData();
    const CardPlan& plan = delegate_->plan();
    std::vector<int> shown = plan.pairs;
    if (plan.title)
        shown.push_back(*plan.title);
    shown.insert(shown.end(), plan.titleActions.begin(), plan.titleActions.end());
    shown.insert(shown.end(), plan.bottom.begin(), plan.bottom.end());
    for (int row = 0; row < int(data.rows.size()); ++row)
        for (int column : shown) {
            const TableCell& cell = data.cell(row, column);
            if (!cell.widget && !cell.editor && !cell.ticked)
                continue;
            if (QWidget* control = cell.widget   ? cell.widget()
                                   : cell.editor ? cell.editor(viewport())
                                                 : tickBox(cell, viewport())) {
                control->setParent(viewport());
                control->show();
                widgets_[{row, column}] = control;
            }
        }
    // Cards measured before their controls existed (when the window became narrow) are
    // measured again with them.
    delegate_->invalidate();
    doItemsLayout();
    fitHeight();
    rowButtons_.reset();
    placeWidgets();
}

void CardListView::chainControls()
{
    std::vector<QWidget*> controls = rowButtons_.shown();
    for (const auto& [key, widget] : widgets_)  // by row, then column
        if (widget)
            controls.push_back(widget);
    chainAfter(this, controls);
}

void CardListView::placeRowButtons()
{
    const int rows = model_->rowCount();
    const int row = currentIndex().isValid() ? currentIndex().row() : (rows > 0 ? 0 : -1);
    if (rowButtons_.place(row, row >= 0 && row < rows ? cardIcons(row) : std::vector<RowActionButtons::Icon>()))
        chainControls();
}

void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    placeRowButtons();
}

std::vector<RowActionButtons::Icon> CardListView::cardIcons(int row) const
{
    const QRect card = cardRect(row);
    const CardGeometry geometry = delegate_->geometry(row, card.width());
    const TableData& data = model_->tableData();
    // As the card reads: the title line, the pairs, the lines at the bottom.
    std::vector<CardGeometry::Placed> placed;
    if (geometry.title.column >= 0)
        placed.push_back(geometry.title);
    placed.insert(placed.end(), geometry.titleActions.begin(), geometry.titleActions.end());
    for (const auto& pair : geometry.pairs)
        placed.push_back({pair.column, pair.value});
    placed.insert(placed.end(), geometry.bottom.begin(), geometry.bottom.end());
    std::vector<RowActionButtons::Icon> icons;
    for (const auto& cell : placed) {
        const TableCell& content = data.cell(row, cell.column);
        if (content.actions.empty())
            continue;
        const QFont font = cell.column == geometry.title.column
                               ? styleFont(TextRole::BodyMedium, kCardTitleWeight, kCardTitleSize)
                               : styleFont(TextRole::BodyMedium, kPairValueWeight);
        const auto boxes = cardActionRects(content, cell.rect, font);
        for (std::size_t i = 0; i < boxes.size() && i < content.actions.size(); ++i)
            icons.push_back({cell.column, i, boxes[i].translated(card.topLeft())});
    }
    return icons;
}

QWidget* CardListView::cellWidget(int row, int cellColumn) const
{
    const auto it = widgets_.find({row, cellColumn});
    return it == widgets_.end() ? nullptr : it->second.data();
}

QRect CardListView::cardRect(int row) const
{
    const QRect item = visualRect(model_->index(row, 0));
    return {item.topLeft(), QSize(item.width(), delegate_->geometry(row, item.width()).height)};
}

CardGeometry CardListView::cardGeometry(int row) const { return delegate_->geometry(row, viewport()->width()); }

void CardListView::placeWidgets()
{
    for (auto& [key, widget] : widgets_) {
        if (!widget)
            continue;
        const auto [row, column] = key;
        const QRect card = cardRect(row);
        const CardGeometry geometry = delegate_->geometry(row, card.width());
        QRect rect;
        if (geometry.title.column == column)
            rect = geometry.title.rect;
        for (const auto& placed : geometry.titleActions)
            if (placed.column == column)
                rect = placed.rect;
        for (const auto& pair : geometry.pairs)
            if (pair.column == column)
                rect = pair.value;
        for (const auto& placed : geometry.bottom)
            if (placed.column == column)
                rect = placed.rect;
        widget->setVisible(!rect.isNull());
        if (!rect.isNull())
            widget->setGeometry(rect.translated(card.topLeft()));
    }
    placeRowButtons();
}

int CardListView::fittedHeight() const
{
    if (model_->rowCount() == 0)
        return 0;
    return contentsSize().height() + 2 * frameWidth();
}

void CardListView::fitHeight()
{
    const int height = fittedHeight();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize CardListView::sizeHint() const { return {QListView::sizeHint().width(), fittedHeight()}; }
QSize CardListView::minimumSizeHint() const { return {0, fittedHeight()}; }

void CardListView::updateGeometries()
{
    QListView::updateGeometries();
    if (deferFit_)
        return;
    fitHeight();
    placeWidgets();
}

void CardListView::heightSettled() { scheduleDelayedItemsLayout(); }

void CardListView::paintEvent(QPaintEvent* event)
{
    // Cards laid out from an estimate are measured as they come into view. Should one turn out
    // taller or shorter, the cards are laid out again before they are painted; the list's own
    // height follows after this paint.
    const QRect area = event->rect();
    const int width = viewport()->width();
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        for (int row = indexAt(QPoint(0, area.top())).row(); row >= 0 && row < model_->rowCount(); ++row) {
            if (visualRect(model_->index(row, 0)).top() > area.bottom())
                break;
            changed = delegate_->settle(row, width) || changed;
        }
        if (!changed)
            break;
        deferFit_ = true;
        doItemsLayout();
        deferFit_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitHeight();
                placeWidgets();
            },
            Qt::QueuedConnection);
    }
    QListView::paintEvent(event);
}

void CardListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placeWidgets();
}

void CardListView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == QModelIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    if (!click) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    activate(index.row(), point);
}

void CardListView::activate(int row, const QPoint& pointInViewport)
{
    const QRect card = cardRect(row);
    if (!card.contains(pointInViewport))
        return;  // the gap below a card
    const QPoint local = pointInViewport - card.topLeft();
    const CardGeometry geometry = delegate_->geometry(row, card.width());
    const TableData& data = model_->tableData();
    const AdaptiveRow& rowData = data.rows[std::size_t(row)];

    if (!geometry.checkbox.isNull() && geometry.checkbox.adjusted(-kCheckGap, -kCheckGap, kCheckGap, kCheckGap).contains(local)) {
        if (rowData.onSelectChanged && onCheck_) {
            const auto check = onCheck_;
            check(row, !rowData.selected);
        }
        return;
    }
    for (const RowActionButtons::Icon& icon : cardIcons(row))
        if (icon.rect.contains(pointInViewport)) {
            triggerCellAction(data.cell(row, icon.column).actions[icon.action]);
            return;
        }
    if (delegate_->isTappable(row) && onCardTap_) {
        const auto tap = onCardTap_;
        tap(row);
    }
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(index.isValid() && delegate_->isTappable(index.row()) ? Qt::PointingHandCursor
                                                                                 : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // As on the wide table: Return, Enter and F2 do what the card's pen does, Delete what its
    // bin does; without them Return, Enter and Space tap the card.
    auto trigger = [&](const std::function<bool(const CellAction&)>& matches) {
        if (!current.isValid())
            return false;
        const TableData& data = model_->tableData();
        for (int column = 0; column < int(data.columns.size()); ++column)
            for (const CellAction& action : data.cell(current.row(), column).actions)
                if (matches(action) && triggerCellAction(action))
                    return true;
        return false;
    };
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) && trigger(isEditAction)) {
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Delete && trigger(isDeleteAction)) {
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        current.isValid() && delegate_->isTappable(current.row()) && onCardTap_) {
        const auto tap = onCardTap_;
        tap(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    nameAfterHolder(this);
}

bool CardListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            const QRect card = cardRect(index.row());
            const QPoint local = help->pos() - card.topLeft();
            for (const RowActionButtons::Icon& icon : cardIcons(index.row()))
                if (icon.rect.contains(help->pos()))
                    tip = model_->tableData().cell(index.row(), icon.column).actions[icon.action].tooltip;
            // A text shown cut reads whole in its tooltip.
            if (tip.isEmpty())
                tip = delegate_->cutTextAt(index.row(), card.width(), local);
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

}  // namespace tables

// ---- The adaptive table ------------------------------------------------------------------

AdaptiveDataTable::AdaptiveDataTable(QWidget* parent)
    : QWidget(parent), data_(std::make_shared<tables::TableData>()), model_(new tables::CellTableModel(this)),
      layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kPhoneCardGap);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

AdaptiveDataTable::AdaptiveDataTable(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows, QWidget* parent)
    : AdaptiveDataTable(parent)
{
    setContent(std::move(columns), std::move(rows));
}

void AdaptiveDataTable::setContent(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows)
{
    data_->columns = std::move(columns);
    data_->rows = std::move(rows);
    rebuild();
}

void AdaptiveDataTable::setContent(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows,
                                   bool showCheckboxColumn, std::function<void(bool)> onSelectAll)
{
    data_->columns = std::move(columns);
    data_->rows = std::move(rows);
    showCheckboxColumn_ = showCheckboxColumn;
    onSelectAll_ = std::move(onSelectAll);
    rebuild();
}

void AdaptiveDataTable::setRows(std::vector<AdaptiveRow> rows)
{
    data_->rows = std::move(rows);
    rebuild();
}

void AdaptiveDataTable::setRowSelected(int row, bool selected)
{
    if (row < 0 || row >= int(data_->rows.size()) || data_->rows[std::size_t(row)].selected == selected)
        return;
    data_->rows[std::size_t(row)].selected = selected;
    selectionChanged(row, row);
}

void AdaptiveDataTable::setSelectedRows(const std::vector<bool>& selected)
{
    int first = -1;
    int last = -1;
    for (int row = 0; row < int(data_->rows.size()); ++row) {
        const bool on = row < int(selected.size()) && selected[std::size_t(row)];
        if (data_->rows[std::size_t(row)].selected == on)
            continue;
        data_->rows[std::size_t(row)].selected = on;
        first = first < 0 ? row : first;
        last = row;
    }
    if (first >= 0)
        selectionChanged(first, last);
}

void AdaptiveDataTable::selectionChanged(int first, int last)
{
    model_->rowsChanged(first, last);
    const Qt::CheckState all = selectAllState(data_->rows);
    if (table_)
        table_->header()->setCheckState(all);
    if (selectAll_)
        selectAll_->setShownState(all);
}

void AdaptiveDataTable::appendRow(AdaptiveRow row)
{
    if (phone_ || !table_ || data_->rows.empty()) {
        // Cards lay themselves out anew anyway; a first row may bring the columns' widths.
        data_->rows.push_back(std::move(row));
        rebuild();
        return;
    }
    model_->beginAppendRow();
    data_->rows.push_back(std::move(row));
    model_->endAppendRow();
    table_->refitRow(int(data_->rows.size()) - 1);
    table_->header()->setCheckState(selectAllState(data_->rows));
    updateGeometry();
}

namespace {

// Whether a cell's content may set its row's height (plain texts and ticks fit any row).
bool shapesRow(const TableCell& cell)
{
    return !cell.note.isEmpty() || cell.editor || cell.widget || !cell.actions.empty();
}

}  // namespace

bool AdaptiveDataTable::replaceCell(int row, int column, TableCell cell)
{
    TableCell& old = data_->rows[std::size_t(row)].cells[std::size_t(column)];
    const bool wraps = data_->columns[std::size_t(column)].wrapWidth > 0;
    const bool reshape = wraps || shapesRow(old) || shapesRow(cell);
    old = std::move(cell);
    // A phone card's box is the kit's own: it shows the tick the screen set.
    if (phone_ && cards_ && old.ticked)
        if (auto* box = qobject_cast<QCheckBox*>(cards_->cellWidget(row, column)))
            box->setChecked(*old.ticked);
    return reshape;
}

void AdaptiveDataTable::setCell(int row, int column, TableCell cell)
{
    if (row < 0 || row >= int(data_->rows.size()) || column < 0
        || column >= int(data_->rows[std::size_t(row)].cells.size()) || column >= int(data_->columns.size()))
        return;
    const bool reshape = replaceCell(row, column, std::move(cell));
    model_->cellChanged(row, column);
    if (!reshape)
        return;
    if (table_ && !phone_) {
        table_->refitRow(row);
    } else if (cards_ && phone_) {
        cards_->cardDelegate()->invalidate();
        cards_->doItemsLayout();
    }
}

void AdaptiveDataTable::setColumnCells(int column, std::vector<TableCell> cells)
{
    if (column < 0 || column >= int(data_->columns.size()))
        return;
    std::vector<int> reshaped;
    const int count = std::min(int(cells.size()), int(data_->rows.size()));
    for (int row = 0; row < count; ++row)
        if (column < int(data_->rows[std::size_t(row)].cells.size())
            && replaceCell(row, column, std::move(cells[std::size_t(row)])))
            reshaped.push_back(row);
    if (count == 0)
        return;
    model_->columnChanged(column, count - 1);
    if (reshaped.empty())
        return;
    if (table_ && !phone_) {
        for (int row : reshaped)
            table_->refitRow(row);
    } else if (cards_ && phone_) {
        cards_->cardDelegate()->invalidate();
        cards_->doItemsLayout();
    }
}

void AdaptiveDataTable::setShowCheckboxColumn(bool show)
{
    showCheckboxColumn_ = show;
    rebuild();
}

void AdaptiveDataTable::setOnSelectAll(std::function<void(bool)> onSelectAll)
{
    onSelectAll_ = std::move(onSelectAll);
    rebuild();
}

void AdaptiveDataTable::setHeadingRowHeight(std::optional<int> height)
{
    headingHeight_ = height;
    rebuild();
}

void AdaptiveDataTable::setDataRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight)
{
    minRowHeight_ = minHeight;
    maxRowHeight_ = maxHeight;
    rebuild();
}

bool AdaptiveDataTable::anySelectable() const
{
    return std::any_of(data_->rows.begin(), data_->rows.end(),
                       [](const AdaptiveRow& row) { return static_cast<bool>(row.onSelectChanged); });
}

void AdaptiveDataTable::relayout(int windowWidth)
{
    const bool phone = isPhoneWidth(windowWidth);
    const bool first = !table_ && !cards_;
    if (phone == phone_ && !first) {
        if (phone_ && cards_) {
            tables::CardPlan plan = cards_->cardDelegate()->plan();
            plan.pairMaxWidth = pairMaxWidthFor(windowWidth);
            cards_->cardDelegate()->setPlan(plan);
            cards_->doItemsLayout();
        }
        return;
    }
    phone_ = phone;
    rebuild();
}

void AdaptiveDataTable::pressSelectAll()
{
    // Unchecked selects all; checked or partly checked clears all.
    if (onSelectAll_) {
        const auto select = onSelectAll_;
        select(selectAllState(data_->rows) == Qt::Unchecked);
    }
}

void AdaptiveDataTable::rebuild()
{
    const bool selectable = showCheckboxColumn_ && anySelectable();
    data_->checkboxColumn = selectable && !phone_;
    // The views read the rows the table keeps.
    model_->setTableData(data_);

    if (phone_) {
        if (table_)
            table_->hide();
        if (!cards_) {
            headerControls_ = new QWidget(this);
            headerControlsLayout_ = new QHBoxLayout(headerControls_);
            headerControlsLayout_->setContentsMargins(0, 0, 0, 0);
            headerControlsLayout_->setSpacing(kInlineGap);
            selectAllLine_ = new QWidget(this);
            auto* line = new QHBoxLayout(selectAllLine_);
            line->setContentsMargins(0, 0, 0, 0);
            selectAll_ = new SelectAllBox(QStringLiteral("Select all"), selectAllLine_);
            kit::setText(selectAll_, TextRole::LabelLarge, ColorRole::OnSurface);
            line->addWidget(selectAll_);
            line->addStretch();
            selectAll_->setOnPress([this](Qt::CheckState) { pressSelectAll(); });
            cards_ = new tables::CardListView(model_, this);
            cards_->setOnCheck([this](int row, bool checked) {
                const auto callback = data_->rows[std::size_t(row)].onSelectChanged;
                if (callback)
                    callback(checked);
            });
            cards_->setOnCardTap([this](int row) {
                const AdaptiveRow& target = data_->rows[std::size_t(row)];
                if (target.onSelectChanged) {
                    const auto callback = target.onSelectChanged;
                    callback(!target.selected);
                }
            });
            layout_->addWidget(headerControls_);
            layout_->addWidget(selectAllLine_);
            layout_->addWidget(cards_);
        }
        const AdaptiveCardColumns roles = classifyAdaptiveColumns(data_->columns);

        while (QLayoutItem* item = headerControlsLayout_->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        headerControlsLayout_->addStretch();
        for (int column : roles.headerControls)
            headerControlsLayout_->addWidget(data_->columns[std::size_t(column)].headerWidget());
        headerControls_->setVisible(!roles.headerControls.empty());

        const bool offerSelectAll = selectable && static_cast<bool>(onSelectAll_);
        selectAllLine_->setVisible(offerSelectAll && !data_->rows.empty());
        selectAll_->setShownState(selectAllState(data_->rows));

        tables::CardPlan plan;
        plan.title = roles.title;
        plan.titleActions = roles.titleActions;
        plan.pairs = roles.pairs;
        plan.bottom = roles.bottomActions;
        plan.checkbox = selectable;
        plan.pairMaxWidth = pairMaxWidthFor(int(windowWidthFor(this)));
        cards_->cardDelegate()->setPlan(plan);
        cards_->cardDelegate()->setTappable(
            [this](int row) { return static_cast<bool>(data_->rows[std::size_t(row)].onSelectChanged); });
        cards_->show();
        cards_->rebuild();
    } else {
        if (cards_) {
            cards_->hide();
            headerControls_->hide();
            selectAllLine_->hide();
        }
        if (!table_) {
            table_ = new tables::CellTableView(model_, this);
            table_->setOnRowTap([this](int row) {
                const AdaptiveRow& target = data_->rows[std::size_t(row)];
                if (target.onSelectChanged) {
                    const auto callback = target.onSelectChanged;
                    callback(!target.selected);
                }
            });
            layout_->addWidget(table_);
        }
        table_->setHeadingHeight(headingHeight_);
        table_->setRowHeights(minRowHeight_, maxRowHeight_);
        table_->header()->setCheckBox(data_->checkboxColumn, selectAllState(data_->rows),
                                      onSelectAll_ ? std::function<void(bool)>([this](bool checked) {
                                          const auto select = onSelectAll_;
                                          select(checked);
                                      })
                                                   : std::function<void(bool)>());
        table_->show();
        table_->rebuild();
    }
    updateGeometry();
}

}  // namespace zorvane
