#pragma once
// How the kit's tables measure and draw their cells, shared by the wide table's delegate, the
// phone cards and the views; inside the kit only.

#include "shared/admin_ui/table_cells.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace zorvane::tables {

// Sizes of the cells and cards, in logical pixels.
inline constexpr int kCellIconSize = 18;     // icon of a cell's icon button
inline constexpr int kPillPadH = 10;         // text inset of a pill
inline constexpr int kPillPadV = 3;
inline constexpr int kNoteGap = 2;           // between a cell's text and its note
inline constexpr int kPhoneCardPadding = 12;      // inner margin of a phone card
inline constexpr int kPhoneCardGap = 8;           // between cards
inline constexpr int kCheckGap = 8;          // after a card's check box
inline constexpr int kCardTitleSize = 15;        // the bold title of a card
inline constexpr int kCardTitleWeight = 700;
inline constexpr int kPairValueWeight = 500;     // values of label-value pairs
inline constexpr int kLineGap = 8;           // between the lines of a card
inline constexpr int kPairGap = 24;          // between label-value pairs
inline constexpr int kLabelGap = 2;          // between a pair's label and its value
inline constexpr int kInlineGap = 8;         // between cells on the title line
inline constexpr int kChevronSize = 20;
inline constexpr int kSortMarkSize = 16;     // the sort arrow of a header
inline constexpr int kSortMarkGap = 4;
inline constexpr int kControlRowPad = 8;     // above and below a control in a table row
inline constexpr double kSelectedTint = 0.35;
inline constexpr double kHoverTint = 0.04;
inline constexpr double kDisabledOpacity = 0.38;
int iconBox();

QFont styleFont(TextRole role, int weight = 0, double size = 0);

QColor blend(const QColor& base, const QColor& over, double amount);

QFont cellFont(const QFont& base, const TableCell& cell);

QSize pillSize(const QString& text, const QFont& font);

QFont noteFont();

// The size of a cell's muted second line within `room`.
QSize noteSize(const QString& note, int room, bool wrap);

// The size a control in a cell asks for: its hint, and no less than a least size it was given
// (a widget of a fixed size may give no hint). Not its least size hint: a control that flows
// onto more lines would ask for the height of its narrowest form.
QSize controlSize(const QWidget* control);

// The size of a cell's own content (text or pill, its note under it, then its icon buttons)
// within maxWidth.
QSize measureContent(const TableCell& cell, const QFont& base, int maxWidth, bool wrap, const QWidget* control);

// The height measureContent gives a cell on one line (no wrapping, no control), found without
// measuring its texts: on one line it depends only on the fonts, not on what the texts say.
int contentHeight(const TableCell& cell, const QFont& base);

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

// measureCardContent from the advances of the characters; texts that wrap or may need shaping
// are measured as measureCardContent does.
QSize estimateContent(const TableCell& cell, AdvanceTable& table, int maxWidth, const QWidget* control);

// The check box that stands for a tick cell on a phone card.
QWidget* tickBox(const TableCell& cell, QWidget* parent);

// ---- inputs drawn in a cell --------------------------------------------------------------

inline constexpr int kDropArrowWidth = 24;  // the room of a drop-down's arrow at the input's end
int inputHeight();

// An input cell's size: its outline (as wide as asked, or as its text) and the error line
// under it.
QSize inputSize(const TableCell& cell, const QFont& font);
// Its height alone, without measuring its text.
int inputCellHeight(const TableCell& cell);

// Where an input cell stands in the room of its text: aligned as the column, centred on the row.
QRect inputRect(const QRect& room, const TableCell& cell, const QFont& font, Qt::Alignment alignment,
                Qt::LayoutDirection direction);

// The look of the kit's outlined input, drawn: the text, the outline, a drop-down's arrow and
// the error line under it.
void paintInput(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& font, const QColor& textColor);

void paintPill(QPainter* painter, const QRect& area, const QString& text, Tone tone, const QFont& font,
               Qt::Alignment alignment);
// A cell's pill, in its own colours when it has them, else in its tone's.
void paintPill(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& font, Qt::Alignment alignment);

// ---- a cell's actions: icon buttons, marks and buttons of a text --------------------------

inline constexpr int kLabelActionGap = 6;  // between buttons of a text
// The width an action takes: an icon's box, or a button of its text.
int actionWidth(const CellAction& action);
// The width of a cell's actions side by side.
int actionsWidth(const std::vector<CellAction>& actions);
// Where a cell's actions stand in `strip` (left to right, or ending at its right edge),
// centred on its height.
std::vector<QRect> actionBoxes(const QRect& strip, const std::vector<CellAction>& actions, bool alignRight);

void paintActions(QPainter* painter, const std::vector<QRect>& boxes, const std::vector<CellAction>& actions,
                  qreal pixelRatio);

// Where the icon buttons of a cell stand when its content is drawn in `area`.
std::vector<QRect> contentActionRects(const TableCell& cell, const QRect& area, const QFont& base, Qt::Alignment alignment);

// Draws a cell's content (text or pill, then icon buttons) in `area`.
void paintContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base, const QColor& textColor,
                  Qt::Alignment alignment, bool wrap, qreal pixelRatio);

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

CardLines cardLines(const QString& text, const QFont& font, int width);

// What a column of at most `lines` lines `width` wide shows of a text: its lines as a card lays
// them out, the last one shown cut with an ellipsis when more follow.
QString linesShown(const QString& text, const QFont& font, int width, int lines);

void paintCardLines(QPainter* painter, const QRect& area, const CardLines& text, const QFont& font, const QColor& color);

// The size of a cell's content on a card within maxWidth: its text and note in the lines
// cardLines makes, then its icon buttons; pills and controls as the table measures them.
QSize measureCardContent(const TableCell& cell, const QFont& base, int maxWidth, const QWidget* control);

// Where the icon buttons of a cell stand on a card: after its text, level with the text's first
// line, so that a date and its buttons read as one line beside the other values.
std::vector<QRect> cardActionRects(const TableCell& cell, const QRect& area, const QFont& base);

// Draws a cell's content on a card in `area` (a pill, or the lines of its text and note, then
// its icon buttons).
void paintCardContent(QPainter* painter, const QRect& area, const TableCell& cell, const QFont& base,
                      const QColor& textColor, qreal pixelRatio);

// Whether a card shows the content of a cell cut in `area`.
bool cardContentCut(const TableCell& cell, const QFont& base, const QRect& area);

void paintCheck(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, const QWidget* widget);

int indicatorSize();

// A label-value pair of an adaptive card is at most the window width less this.
inline constexpr int kPairWindowInset = 96;
int pairMaxWidthFor(int windowWidth);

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
void chainAfter(QWidget* view, const std::vector<QWidget*>& controls);

// The title of what holds a widget: the name its table was given, else its card, else its
// dialog, else its page's header.
QString holderTitle(const QWidget* widget);

// A list that takes the focus is read by the title of what holds it, unless its screen named it.
void nameAfterHolder(QWidget* view);

void paintFocusRing(QPainter* painter, const QRectF& rect);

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

}  // namespace zorvane::tables
