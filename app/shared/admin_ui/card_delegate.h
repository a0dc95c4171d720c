#pragma once
// The phone cards: the layout of a card and the delegate that draws it.

#include "shared/admin_ui/cell_table_model.h"

#include <QListView>
#include <QStyledItemDelegate>

namespace zorvane::tables {

// How the cells of a row stand on a phone card.
struct CardPlan {
    std::optional<int> title;         // cell column of the bold title
    std::vector<int> titleActions;    // cells after the title, on its line
    std::vector<int> pairs;           // label-value pairs flowing under the title line
    std::vector<int> bottom;          // cells on lines of their own, at the right
    bool chevron = false;             // a muted right chevron at the end of the title line
    bool checkbox = false;            // a leading check box
    int pairMinWidth = 72;
    int pairMaxWidth = 220;
};

// Where the parts of one card stand, relative to the card's top left corner.
struct CardGeometry {
    struct Placed {
        int column = -1;
        QRect rect;
    };
    struct Pair {
        int column = -1;
        QRect label;
        QRect value;
    };
    QRect checkbox;  // null without one
    Placed title;    // column -1 without a title line
    std::vector<Placed> titleActions;
    QRect chevron;   // null without one
    std::vector<Pair> pairs;
    std::vector<Placed> bottom;
    int height = 0;  // the card's own height, without the gap below it
};

// Measures of the parts of one card, given by whoever knows the fonts.
struct CardMeasures {
    std::function<bool(int column)> isEmpty;
    std::function<QSize(int column, int maxWidth)> cell;   // the content of a cell
    std::function<QSize(int column, int maxWidth)> label;  // the header text above a value
    std::function<QSize(int maxWidth)> title;              // the title cell in the title font
};

// The card layout: padding all round, an optional check box, the title line, the pairs in a
// wrapping flow (24 apart, lines 8 apart) and the bottom cells, each right-aligned.
CardGeometry layoutCard(const CardPlan& plan, int width, const CardMeasures& measures);

// Draws one card per row and answers taps on cards, icon buttons and check boxes.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CardDelegate(CellTableModel* model, QListView* view);
    void setPlan(CardPlan plan)
    {
        plan_ = std::move(plan);
        invalidate();
    }
    // Forgets the measured cards (rows, fonts or plan changed).
    void invalidate();
    // Forgets how one card was measured (its controls were made since): it is measured again
    // when next laid out or painted.
    void forget(int row) const;
    const CardPlan& plan() const { return plan_; }
    void setTappable(std::function<bool(int row)> tappable) { tappable_ = std::move(tappable); }
    bool isTappable(int row) const { return tappable_ && tappable_(row); }

    // The card measured exactly (what is painted and tapped).
    const CardGeometry& geometry(int row, int width) const;
    // Measures a card exactly if it was laid out from an estimate; true when its height
    // turned out different, so the list must be laid out again.
    bool settle(int row, int width) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The whole text of what a card `width` wide shows cut with an ellipsis at `local` (a point
    // relative to the card's top left corner); empty where nothing is cut.
    QString cutTextAt(int row, int width, const QPoint& local) const;

    // Lists up to this many rows measure every card exactly. Longer lists measure exactly the
    // cards of the first window height and those that come into view; the others are laid out
    // with heights estimated from character advances (no text shaping), which are almost
    // always the exact ones; rows made only when asked for are laid out as tall as the cards
    // measured so far on average, so that laying out thousands makes and reads none of them.
    static constexpr int kExactRows = 200;

private:
    CardMeasures measuresFor(int row) const;
    CardMeasures estimatesFor(int row) const;
    void checkWidth(int width) const;
    int cardHeight(int row, int width) const;
    CellTableModel* model_;
    QListView* view_;
    CardPlan plan_;
    std::function<bool(int)> tappable_;
    QFont titleFont_;
    QFont valueFont_;
    QFont labelFont_;
    // Cards measured at cacheWidth_, by row: a list of thousands lays out without measuring
    // a card twice.
    mutable std::vector<std::optional<CardGeometry>> cache_;
    // The height each row was laid out with (0: not yet), exact or estimated.
    mutable std::vector<int> heights_;
    // Rows 0..exactPrefix_-1 are measured exactly; together they are exactPrefixHeight_ tall.
    mutable int exactPrefix_ = 0;
    mutable int exactPrefixHeight_ = 0;
    mutable int cacheWidth_ = -1;
    mutable std::map<std::pair<int, int>, QSize> labelCache_;
    struct Advances;
    std::shared_ptr<Advances> advances_;  // per font: the advances of Latin characters
};

}  // namespace zorvane::tables
