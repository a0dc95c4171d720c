#pragma once
// The list view of the phone cards.

#include "shared/admin_ui/card_delegate.h"
#include "shared/admin_ui/cell_table_view.h"

#include <QListView>

namespace zorvane::tables {

// The phone cards: as tall as its cards, no scrolling of its own.
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(CellTableModel* model, QWidget* parent = nullptr);

    CardDelegate* cardDelegate() const { return delegate_; }
    // A tap on a card outside its buttons and check box.
    void setOnCardTap(std::function<void(int)> onTap) { onCardTap_ = std::move(onTap); }
    // A tap on a card's check box (the row and the new state).
    void setOnCheck(std::function<void(int, bool)> onCheck) { onCheck_ = std::move(onCheck); }
    void rebuild();
    void releaseWidgets();
    // A card was measured exactly (it is in sight, or about to be): the controls its cells ask
    // for are made in the next turn, so that a list of thousands makes those of the cards seen.
    void cardSettled(int row);
    QWidget* cellWidget(int row, int cellColumn) const;
    // The rectangle of a card, and of parts of it, in viewport coordinates.
    QRect cardRect(int row) const;
    CardGeometry cardGeometry(int row) const;
    // The icons a card paints, in viewport coordinates, in the order Tab meets them.
    std::vector<RowActionButtons::Icon> cardIcons(int row) const;
    // The focusable buttons standing over the icons of the current card (the first card while
    // none is current), in order; hidden when the card has none.
    const std::vector<QToolButton*>& rowActionButtons() const { return rowButtons_.buttons(); }
    int fittedHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CardDelegate;
    // A card's height turned out different from its estimate: lay the list out again soon.
    void heightSettled();
    void placeWidgets();
    // Makes the controls of the cards measured since the last time; true when one was made.
    bool makeSettledControls();
    bool makeControls(int row);
    void placeRowButtons();
    // The view, then the current card's icon buttons, then the controls of the cards.
    void chainControls();
    void fitHeight();
    void activate(int row, const QPoint& pointInViewport);

    CellTableModel* model_;
    CardDelegate* delegate_;
    std::function<void(int)> onCardTap_;
    std::function<void(int, bool)> onCheck_;
    std::map<std::pair<int, int>, QPointer<QWidget>> widgets_;
    std::vector<int> settled_;  // cards measured whose controls are still to be made
    bool makeQueued_ = false;
    RowActionButtons rowButtons_;
    QPersistentModelIndex pressed_;
    bool deferFit_ = false;
};

}  // namespace zorvane::tables
