// How the kit's tables measure and draw their cells.
#include "shared/admin_ui/cell_painting.h"

#include "core/support/async.h"
#include "shared/admin_ui/cell_table_model.h"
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

namespace zorvane::tables {

int iconBox() { return AdminTheme::instance().dims().iconButtonSize; }

// A weight or size of zero or less leaves the value the role has in the theme, so a caller
// overrides just what it needs.
QFont styleFont(TextRole role, int weight, double size)
{
    TextStyle style = AdminTheme::instance().text().style(role);
    if (weight > 0)
        style = style.withWeight(weight);
    if (size > 0)
        style = style.withSize(size);
    return style.font();
}

// Mixes channel by channel: an amount of 0 gives the base, 1 the other colour. A red of 0.2 under
// 0.6 at 0.25 becomes 0.2 + 0.4 * 0.25 = 0.3. The amount is not clamped, so keep it between 0 and
// 1. The alpha of both colours is dropped and the result is opaque.
QColor blend(const QColor& base, const QColor& over, double amount)
{
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * amount),
                            float(base.greenF() + (over.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (over.blueF() - base.blueF()) * amount));
}

// Measuring and painting both take a cell's font from here. Bold text is wider, so a measure made
// in the plain base font would cut a strong cell short.
QFont cellFont(const QFont& base, const TableCell& cell)
{
    QFont font = base;
    if (cell.strong)
        font.setWeight(QFont::Bold);
    return font;
}

// The size the pill would like, with its padding on both sides. It knows no limit: whoever
// measures or paints narrows it to the room there is.
QSize pillSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * kPillPadH, metrics.height() + 2 * kPillPadV};
}

QFont noteFont() { return styleFont(TextRole::BodySmall); }

// Without wrapping, or when the note fits and holds no line break, one line's height is enough and
// no layout is done. The width returned stays within the room in either case.
QSize noteSize(const QString& note, int room, bool wrap)
{
    const QFontMetrics metrics(noteFont());
    const int advance = metrics.horizontalAdvance(note);
    if (!wrap || (advance <= room && !note.contains(u'\n')))
        return {std::min(advance, room), metrics.height()};
    // A word that cannot be broken may reach past the room, so the width is cut back to it. The
    // height is at least one line.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, note);
    return {std::min(bounds.width(), room), std::max(bounds.height(), metrics.height())};
}

// A widget without a layout may give an invalid hint of -1 by -1. It is raised to zero first, then
// to the control's minimum size.
QSize controlSize(const QWidget* control)
{
    return control->sizeHint().expandedTo(QSize(0, 0)).expandedTo(control->minimumSize());
}

// A control replaces the content altogether. Otherwise the text or pill comes first, the note goes
// under it and the actions stand to the right of both, so heights add up for the note but take the
// larger value for the actions. With a maxWidth of 200 and actions 40 wide, text and note each get
// 160 less kInlineGap.
QSize measureContent(const TableCell& cell, const QFont& base, int maxWidth, bool wrap, const QWidget* control)
{
    if (control) {
        const QSize hint = controlSize(control);
        return {std::min(hint.width(), maxWidth), hint.height()};
    }
    const QFont font = cellFont(base, cell);
    int width = 0;
    int height = 0;
    // The local name hides the function of the same name, hence the qualified call here and in the
    // functions below.
    const int actionsWidth = tables::actionsWidth(cell.actions);
    if (!cell.text.isEmpty()) {
        // The room is at least one pixel, so that a column narrower than its actions does not hand
        // a negative width to the layout.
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
    // The gap is added only when something stands before the actions. A cell of icons alone is
    // exactly as wide as its icons.
    if (actionsWidth) {
        width += (width ? kInlineGap : 0) + actionsWidth;
        height = std::max(height, iconBox());
    }
    return {std::min(width, maxWidth), height};
}

// The height measureContent finds for a cell without a control and without wrapping. No text is
// laid out and no width is needed, which keeps it cheap. A change to the heights there has to be
// made here too.
int contentHeight(const TableCell& cell, const QFont& base)
{
    int height = 0;
    if (!cell.text.isEmpty()) {
        const int line = QFontMetrics(cellFont(base, cell)).height();
        height = cell.pill ? line + 2 * kPillPadV : line;
    }
    if (!cell.note.isEmpty())
        height += (height ? kNoteGap : 0) + QFontMetrics(noteFont()).height();
    if (!cell.actions.empty())
        height = std::max(height, iconBox());
    return height;
}

// A quick measure for cards, made from the advances in the table instead of a text layout. It
// hands over to measureCardContent wherever one line of text is not the whole answer: for a
// control, a note, or a text wider than its room.
QSize estimateContent(const TableCell& cell, AdvanceTable& table, int maxWidth, const QWidget* control)
{
    // A negative width means there is no quick answer, either because a control or note rules it
    // out or because the table has none for this text.
    const qreal measured = control || !cell.note.isEmpty() ? -1 : table.width(cell.text);
    if (measured < 0)
        return measureCardContent(cell, table.font(), maxWidth, control);
    int width = 0;
    int height = 0;
    const int actionsWidth = tables::actionsWidth(cell.actions);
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

// The cell must have a ticked value, since it is read without a check. A cell without a handler
// gets a disabled box that just shows its state.
QWidget* tickBox(const TableCell& cell, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setAccessibleName(cell.text);
    box->setChecked(*cell.ticked);
    box->setEnabled(static_cast<bool>(cell.onTick));
    // The handler is copied, so the box does not depend on the cell living on or staying
    // unchanged. The signal is clicked and not toggled, so setting the state from code does not
    // call the handler.
    const auto onTick = cell.onTick;
    QObject::connect(box, &QCheckBox::clicked, box, [onTick](bool on) {
        if (onTick)
            onTick(on);
    });
    return box;
}

int inputHeight() { return AdminTheme::instance().dims().controlHeight; }

// A fieldWidth above zero is the whole width of the input, insets and arrow included. Otherwise
// the width follows from the text, with room for the arrow of a drop-down.
QSize inputSize(const TableCell& cell, const QFont& font)
{
    const int arrow = cell.dropDown ? kDropArrowWidth : 0;
    const int width = cell.fieldWidth > 0 ? cell.fieldWidth
                                          : QFontMetrics(font).horizontalAdvance(cell.text) + 2 * Metrics::inputInset + arrow;
    return {width, inputCellHeight(cell)};
}

// The note hangs below the box, so it adds its gap and one line. paintInput places the note by the
// same sums; change the two together.
int inputCellHeight(const TableCell& cell)
{
    int height = inputHeight();
    if (!cell.note.isEmpty())
        height += Metrics::fieldErrorGap + QFontMetrics(noteFont()).height();
    return height;
}

// The width is held to the room, the height is not. An input taller than the room is still centred
// and reaches past it equally at the top and bottom. The direction mirrors left and right
// alignment.
QRect inputRect(const QRect& room, const TableCell& cell, const QFont& font, Qt::Alignment alignment,
                Qt::LayoutDirection direction)
{
    const QSize size = inputSize(cell, font).boundedTo(QSize(room.width(), QWIDGETSIZE_MAX));
    return QStyle::alignedRect(direction, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, size, room);
}

// Expects an area as inputRect gives it: the box takes the first inputHeight() pixels from the top
// and the note goes in what is left below.
void paintInput(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& font, const QColor& textColor)
{
    const QRect box(area.left(), area.top(), area.width(), inputHeight());
    const QColor outline = colorOf(cell.invalid ? ColorRole::Error : ColorRole::Outline);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one pixel pen on the middle of the pixels, so the outline is
    // sharp and stays inside the box.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::inputRadius, Metrics::inputRadius);
    const int arrow = cell.dropDown ? kDropArrowWidth : 0;
    const QRect text = box.adjusted(Metrics::inputInset, 0, -Metrics::inputInset - arrow, 0);
    painter->setFont(font);
    // The placeholder shows only while the text is empty, and in the muted colour whatever
    // textColor was passed.
    const bool hint = cell.text.isEmpty() && !cell.placeholder.isEmpty();
    painter->setPen(hint ? colorOf(ColorRole::Muted) : textColor);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(hint ? cell.placeholder : cell.text, Qt::ElideRight,
                                                    std::max(0, text.width())));
    if (cell.dropDown) {
        // A small downward triangle, as the combo boxes of the theme show.
        const QPointF centre(box.right() - Metrics::inputInset - arrow / 4.0, box.center().y() + 0.5);
        // Half the width of the triangle: it is 9 pixels wide, and 4.5 high because its points lie
        // half / 2 above and below the centre.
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
        // QRect::bottom() is the last row inside the box, so one is added to reach the first row
        // below. A box 40 high at 0 ends at row 39, and the note starts at 40 plus the gap.
        const QRect line(box.left() + Metrics::inputInset, box.bottom() + 1 + Metrics::fieldErrorGap,
                         box.width() - Metrics::inputInset, QFontMetrics(noteFont()).height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, cell.note);
    }
    painter->restore();
}

namespace {

// Both forms of paintPill end here. The pill keeps its own height, centred in the area, and is
// narrowed to the area's width when it would be wider. Any alignment but right starts it at the
// left edge.
void paintPillIn(QPainter* painter, const QRect& area, const QString& text, const QColor& fill, const QColor& ink,
                 const QFont& font, Qt::Alignment alignment)
{
    const QSize size = pillSize(text, font);
    const int width = std::min(size.width(), area.width());
    // QRect::right() is the last column inside, hence the added one: in an area 100 wide from 0, a
    // pill 30 wide starts at 99 - 30 + 1 = 70 and covers 70 to 99.
    const int x = (alignment & Qt::AlignRight) ? area.right() - width + 1 : area.left();
    const QRect pill(x, area.top() + (area.height() - size.height()) / 2, width, size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setPen(ink);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // Cut only when the pill had to be narrower than its text.
    const QString shown = width < size.width() ? metrics.elidedText(text, Qt::ElideRight, width - 2 * kPillPadH) : text;
    // The text's rectangle is as wide as its advance, so a glyph that leans a little past it would
    // lose its edge if it were clipped.
    painter->drawText(pill.adjusted(kPillPadH, 0, -kPillPadH, 0), Qt::AlignCenter | Qt::TextDontClip, shown);
    painter->restore();
}

// The colour on a filled button of `fill`.
ColorRole onColorOf(ColorRole fill)
{
    switch (fill) {
    case ColorRole::Success:
        return ColorRole::OnSuccess;
    case ColorRole::Error:
    case ColorRole::DangerFg:
        return ColorRole::OnError;
    case ColorRole::InverseSurface:
        return ColorRole::OnInverseSurface;
    // A role without a case of its own is written on in the primary's text colour. A new fill that
    // needs another ink needs a case above.
    default:
        return ColorRole::OnPrimary;
    }
}

QFont labelFont() { return styleFont(TextRole::LabelLarge); }

// A flat action has no fill and uses its colour as ink; a filled one uses it as fill and takes the
// matching ink. Disabled, both get muted ink, and only the filled one turns its fill grey.
void paintLabelAction(QPainter* painter, const QRect& box, const CellAction& action)
{
    QColor fill = action.flat ? QColor(Qt::transparent) : colorOf(action.color);
    QColor ink = colorOf(action.flat ? action.color : onColorOf(action.color));
    if (!action.enabled) {
        fill = action.flat ? fill : colorOf(ColorRole::OutlineVariant);
        ink = colorOf(ColorRole::Muted);
    }
    // The box is as tall as an icon's, which may differ from a button's height. The button is
    // centred in it and is not drawn taller than the box.
    const int height = std::min(box.height(), AdminTheme::instance().dims().buttonHeight);
    const QRect button(box.left(), box.top() + (box.height() - height) / 2, box.width(), height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const qreal radius = std::min<qreal>(Metrics::inputRadius, button.height() / 2.0);
    painter->drawRoundedRect(QRectF(button), radius, radius);
    painter->setPen(ink);
    painter->setFont(labelFont());
    painter->drawText(button, Qt::AlignCenter | Qt::TextSingleLine, action.label);
    painter->restore();
}

}  // namespace

void paintPill(QPainter* painter, const QRect& area, const QString& text, Tone tone, const QFont& font,
               Qt::Alignment alignment)
{
    paintPillIn(painter, area, text, ToneColors::toneBg(tone), ToneColors::toneFg(tone), font, alignment);
}

void paintPill(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& font, Qt::Alignment alignment)
{
    // A pair of colours set on the cell goes before its tone. With neither set, the pill is
    // painted in the Success tone.
    if (!cell.pillColors) {
        paintPill(painter, area, cell.text, cell.pill.value_or(Tone::Success), font, alignment);
        return;
    }
    // Each colour of the pair falls back by itself: a pair with a valid fill and an invalid ink
    // keeps its fill and writes in OnSurface.
    const auto& [fill, ink] = *cell.pillColors;
    paintPillIn(painter, area, cell.text, fill.isValid() ? fill : colorOf(ColorRole::SurfaceContainerHighest),
                ink.isValid() ? ink : colorOf(ColorRole::OnSurface), font, alignment);
}

int actionWidth(const CellAction& action)
{
    if (action.label.isEmpty())
        return iconBox();
    const int text = QFontMetrics(labelFont()).horizontalAdvance(action.label);
    return std::max(Metrics::buttonMinWidth, text + 2 * Metrics::buttonInset);
}

// Icons stand edge to edge; a gap comes only between two actions of which at least one has a
// label. Widths of 40, 40 and a labelled 90 make 170 plus one kLabelActionGap. An empty list gives
// 0, which callers read as having no actions to make room for.
int actionsWidth(const std::vector<CellAction>& actions)
{
    int width = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0 && (!actions[i].label.isEmpty() || !actions[i - 1].label.isEmpty()))
            width += kLabelActionGap;
        width += actionWidth(actions[i]);
    }
    return width;
}

// Walks the actions with the same gaps as actionsWidth, and the two must stay in step or a
// right-aligned strip misses its edge. There is one box for each action in the same order:
// paintActions and CellDelegate::actionAt use a box's index to find its action.
std::vector<QRect> actionBoxes(const QRect& strip, const std::vector<CellAction>& actions, bool alignRight)
{
    std::vector<QRect> boxes;
    const int box = iconBox();
    int x = alignRight ? strip.right() - actionsWidth(actions) + 1 : strip.left();
    // A strip lower than the box gives a negative offset, so the box stays centred and reaches out
    // at both ends: 30 against 40 moves it up by 5.
    const int y = strip.top() + (strip.height() - box) / 2;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0 && (!actions[i].label.isEmpty() || !actions[i - 1].label.isEmpty()))
            x += kLabelActionGap;
        const int width = actionWidth(actions[i]);
        boxes.emplace_back(x, y, width, box);
        x += width;
    }
    return boxes;
}

void paintActions(QPainter* painter, const std::vector<QRect>& boxes, const std::vector<CellAction>& actions,
                  qreal pixelRatio)
{
    for (std::size_t i = 0; i < actions.size() && i < boxes.size(); ++i) {
        const CellAction& action = actions[i];
        if (!action.label.isEmpty()) {
            paintLabelAction(painter, boxes[i], action);
            continue;
        }
        QColor color = colorOf(action.color);
        if (!action.enabled)
            color.setAlphaF(float(kDisabledOpacity));
        const QRect& box = boxes[i];
        // The box is the part that answers the mouse; the icon is centred inside it at its own
        // size.
        const QPoint at(box.left() + (box.width() - kCellIconSize) / 2, box.top() + (box.height() - kCellIconSize) / 2);
        painter->drawPixmap(at, materialPixmap(action.icon, color, kCellIconSize, pixelRatio));
    }
}

// Finds where the actions stand: at the right edge for right alignment, otherwise straight after
// the text, or at the left when there is none. Painting and the delegate's hit test both use it,
// so a click lands on the icon that is seen.
std::vector<QRect> contentActionRects(const TableCell& cell, const QRect& area, const QFont& base, Qt::Alignment alignment)
{
    if (cell.actions.empty())
        return {};
    const int actionsWidth = tables::actionsWidth(cell.actions);
    QRect strip = area;
    if (alignment & Qt::AlignRight) {
        strip.setLeft(area.right() - actionsWidth + 1);
    } else if (!cell.text.isEmpty()) {
        TableCell shown(cell.text);  // its text or pill alone
        shown.pill = cell.pill;
        shown.strong = cell.strong;
        // The text is measured on one line and held to what the actions leave. With an area 200
        // wide, actions of 40 and a gap of 8, a text of 60 puts the strip at 68; a long one is
        // held to 152 and puts it at 160, which leaves exactly the 40 needed.
        const QSize text = measureContent(shown, base, area.width() - actionsWidth - kInlineGap, false, nullptr);
        strip.setLeft(area.left() + text.width() + kInlineGap);
    }
    return actionBoxes(strip, cell.actions, false);
}

// Text and actions share the area: the actions' room is taken off first and the text is cut or
// wrapped in the rest. A cell with a note paints its text by calling this function again for a
// copy without the note.
void paintContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base, const QColor& textColor,
                  Qt::Alignment alignment, bool wrap, qreal pixelRatio)
{
    const QFont font = cellFont(base, cell);
    const int actionsWidth = tables::actionsWidth(cell.actions);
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
        // Without its note the copy takes the plain branch, which ends the recursion. Its actions
        // go as well, since they would be painted twice and take their room from the text a second
        // time.
        main.note.clear();
        main.actions.clear();
        const int mainHeight = cell.text.isEmpty() ? 0 : measureContent(main, base, textArea.width(), wrap, nullptr).height();
        const int noteHeight = noteSize(cell.note, std::max(1, textArea.width()), wrap).height();
        const int block = mainHeight + (mainHeight ? kNoteGap : 0) + noteHeight;
        // The block starts at the top unless the alignment says otherwise. When centred, a block
        // taller than the area also starts at the top, so its first line stays in sight.
        int top = textArea.top();
        if (alignment & Qt::AlignVCenter)
            top += std::max(0, (textArea.height() - block) / 2);
        else if (alignment & Qt::AlignBottom)
            top = textArea.bottom() + 1 - block;
        // The vertical place is settled by now, so both parts are drawn from the top of their own
        // rectangles. Keeping the original vertical alignment would apply it twice.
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
            paintPill(painter, textArea, cell, font, alignment);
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
    // Gets the whole area and not textArea, because contentActionRects takes off the actions'
    // width itself.
    paintActions(painter, contentActionRects(cell, area, base, alignment), cell.actions, pixelRatio);
}

// Breaks the text to the width and returns it with line breaks, cut to the given number of lines;
// zero or less means no limit. CellDelegate::paint then draws the result as wrapped text.
QString linesShown(const QString& text, const QFont& font, int width, int lines)
{
    const CardLines laid = cardLines(text, font, width);
    if (lines <= 0 || laid.lines.size() <= lines)
        return laid.lines.join(u'\n');
    QStringList shown = laid.lines.mid(0, lines);
    // The last line shown runs into the next and is cut with an ellipsis; one the next would
    // follow on (after a break of the text's own) ends in the ellipsis as it stands.
    const QFontMetrics metrics(font);
    const QChar ellipsis(0x2026);
    // There are more lines than are shown, so the first hidden one exists. With two lines allowed
    // and "one", "two", "three" laid out, "two three" is cut to the width.
    QString last = metrics.elidedText(shown.last() + QStringLiteral(" ") + laid.lines.at(lines), Qt::ElideRight,
                                      std::max(1, width));
    // Both lines fitted side by side, so nothing was cut and no ellipsis came. The last line is
    // taken again by itself and loses characters until the ellipsis fits behind it.
    if (!last.endsWith(ellipsis)) {
        last = shown.last();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        last += ellipsis;
    }
    shown.last() = last;
    return shown.join(u'\n');
}

// The one place where card text is broken into lines. Measuring, painting and cardContentCut all
// call it, so they agree as long as they pass the same font and width. An empty text gives no
// lines.
CardLines cardLines(const QString& text, const QFont& font, int width)
{
    CardLines result;
    if (text.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    const qreal room = std::max(1, width);
    // Spaces at a line's end neither count towards its width nor get drawn, so a word that just
    // fits is not pushed down by the space after it.
    auto endTrimmed = [](QString line) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        return line;
    };
    // A line still too wide here is a single piece with no break inside. It gets an ellipsis and
    // marks the result as cut. Widths are rounded up, so a fraction of a pixel is not lost.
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
            // Fills each line greedily. Take "alpha beta gamma" with room for 11 equal characters
            // and breaks at 6, 11 and 16: the first two fit, 16 does not, so "alpha beta" is added
            // and start becomes 11. Break 16 is tried again, "gamma" fits, and the next call
            // returns -1. The loop's header does not step on, because of that second try.
            for (qsizetype at = breaks.toNextBoundary(); at > 0;) {
                if (metrics.horizontalAdvance(endTrimmed(paragraph.mid(start, at - start))) <= room) {
                    fits = int(at);
                    at = breaks.toNextBoundary();
                } else if (fits > start) {
                    add(endTrimmed(paragraph.mid(start, fits - start)));
                    start = fits;  // the same break is tried again on the next line
                } else {
                    // Even the piece up to the nearest break is too wide, so it gets a line to
                    // itself. Moving both start and fits past it keeps the loop going forward.
                    add(endTrimmed(paragraph.mid(start, at - start)));
                    start = fits = int(at);
                    at = breaks.toNextBoundary();
                }
            }
            // Adds the last line, which the loop fills but does not add. An empty paragraph adds a
            // blank line, so an empty line in the text keeps its height.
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

// Pills and controls are measured as in the table; text and note are broken by cardLines. The room
// must be worked out as in paintCardContent, or the painted text breaks into other lines than the
// height was made for.
QSize measureCardContent(const TableCell& cell, const QFont& base, int maxWidth, const QWidget* control)
{
    if (control || cell.pill)
        return measureContent(cell, base, maxWidth, true, control);
    const int actionsWidth = tables::actionsWidth(cell.actions);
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

// A wrapped text can be many lines tall, so the boxes are centred on its first line instead of the
// whole area. With the area at 100, a line of 20 and boxes of 40, the centre is 110 and the boxes
// start at 90, above the area. Pills and cells without text keep the centred place.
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

void paintCardContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base,
                      const QColor& textColor, qreal pixelRatio)
{
    if (cell.pill) {
        paintContent(painter, area, cell, base, textColor, Qt::AlignLeft | Qt::AlignTop, true, pixelRatio);
        return;
    }
    const int actionsWidth = tables::actionsWidth(cell.actions);
    const int room = std::max(1, area.width() - (actionsWidth ? actionsWidth + kInlineGap : 0));
    const QFont font = cellFont(base, cell);
    const CardLines text = cardLines(cell.text, font, room);
    paintCardLines(painter, area, text, font, cell.color ? colorOf(*cell.color) : textColor);
    const CardLines note = cardLines(cell.note, noteFont(), room);
    // The note starts below the height of the laid out text, with the gap only when there is a
    // text above it, just as measureCardContent adds them up.
    paintCardLines(painter, area.adjusted(0, text.height + (text.height ? kNoteGap : 0), 0, 0), note, noteFont(),
                   colorOf(ColorRole::Muted));
    paintActions(painter, cardActionRects(cell, area, base), cell.actions, pixelRatio);
}

bool cardContentCut(const TableCell& cell, const QFont& base, const QRect& area)
{
    const QFont font = cellFont(base, cell);
    if (cell.pill)
        return pillSize(cell.text, font).width() > area.width();
    const int actionsWidth = tables::actionsWidth(cell.actions);
    // The same room paintCardContent gives the text, so the answer matches the ellipses on screen.
    // Wrapping alone does not count as cut.
    const int room = std::max(1, area.width() - (actionsWidth ? actionsWidth + kInlineGap : 0));
    return cardLines(cell.text, font, room).cut || cardLines(cell.note, noteFont(), room).cut;
}

// Draws the style's own check box indicator without a widget behind it. A partly checked state
// maps to State_NoChange, and the application's style serves when no widget is given.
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

int pairMaxWidthFor(int windowWidth) { return std::max(72, windowWidth - kPairWindowInset); }

// Puts the controls, each followed by its child widgets, behind the view in the Tab order. Null
// entries are skipped. The view's own focus policy and proxy are left alone, so it must be able to
// take focus itself.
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
    // The chain is compared first, so a repeated call with the same controls changes no focus
    // setting at all.
    bool inOrder = true;
    for (std::size_t i = 1; i < order.size() && inOrder; ++i)
        inOrder = order[i - 1]->nextInFocusChain() == order[i];
    if (inOrder)
        return;
    // What is changed on a widget for the reordering and put back afterwards. The proxy is a
    // QPointer, so one deleted meanwhile reads as null.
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
    // setTabOrder would put a proxy in its widget's place, so proxies come off first. They must
    // also be off before the policies change, because setFocusPolicy passes the policy on to the
    // proxy.
    for (const Held& h : held)
        if (h.proxy)
            h.widget->setFocusProxy(nullptr);
    // setTabOrder ignores a widget that takes no focus, which would break the chain there, so such
    // widgets accept Tab for the moment.
    for (const Held& h : held)
        if (h.policy == Qt::NoFocus)
            h.widget->setFocusPolicy(Qt::TabFocus);
    // Goes from front to back, since each call moves the second widget behind the first and leaves
    // the links already made before it.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i - 1]->nextInFocusChain() != order[i])
            QWidget::setTabOrder(order[i - 1], order[i]);
    for (const Held& h : held)
        if (h.policy == Qt::NoFocus)
            h.widget->setFocusPolicy(Qt::NoFocus);
    // Comes after the policies are restored, or NoFocus would be passed on to the proxies.
    for (const Held& h : held)
        if (h.proxy)
            h.widget->setFocusProxy(h.proxy);
}

// The nearest named table, titled section or dialog above the widget gives the title; those tables
// and sections without one are passed over. Only when none is found does the second walk look for
// a page header under each ancestor. The result is empty when that fails too.
QString holderTitle(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        // The class is matched by its name as text, so renaming it or moving its namespace means
        // changing this string.
        if (up->inherits("zorvane::AdaptiveDataTable") && !up->accessibleName().isEmpty())
            return up->accessibleName();
        if (const auto* section = qobject_cast<const FormSection*>(up))
            if (!section->titleLabel()->text().isEmpty())
                return section->titleLabel()->text();
        // A dialog ends the search whatever its title is, so a widget in it is not named after the
        // page behind.
        if (const auto* dialog = qobject_cast<const QDialog*>(up))
            return shownWindowTitle(dialog);
    }
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* header = up->findChild<const PageHeader*>())
            return header->title();
    return {};
}

void nameAfterHolder(QWidget* view)
{
    const char* const kGivenName = "holderTitle";
    // A name that differs from the one recorded here was set by someone else and is kept. If
    // "Orders" was given and recorded, a later call may replace it with the holder's new title; a
    // name changed to "Open orders" stays.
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
    // The pen is 2 wide and reaches one pixel to each side of its path, so moving the path in by
    // one keeps the ring inside the rectangle, where a neighbouring cell does not paint over it.
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}
}  // namespace zorvane::tables
