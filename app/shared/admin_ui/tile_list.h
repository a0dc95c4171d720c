#pragma once
// Entries that lead on (the reports of a group) as tiles that wrap onto lines, each a card with
// an icon before its title, painted over a model rather than built as a card and a button per
// entry, so that a long catalogue costs what the tiles in sight cost. A tile is at least its
// least width, wider for a longer title while the line has room; on a narrower window its title
// is cut with "…" and reads whole in its tooltip. The list is as tall as its lines (the page
// scrolls). It is one stop of the keyboard: the arrows move between the tiles, Return, Enter or
// Space opens the current one, as a click does. A screen reader reads each tile as its title.

#include <QListView>
#include <QString>

#include <functional>
#include <vector>

namespace zorvane {

class TileList : public QListView {
    Q_OBJECT
public:
    struct Tile {
        QString title;
        QString icon;  // a theme icon name
    };

    // `name`: what a screen reader calls the list; `leastWidth`: a tile's least width; `gap`:
    // between tiles and between lines.
    TileList(const QString& name, int leastWidth, int gap, QWidget* parent = nullptr);

    void setTiles(std::vector<Tile> tiles);
    int count() const;
    const Tile& tile(int row) const;
    // A click on a tile, or Return, Enter or Space on the current one, calls `onActivate`.
    void setOnActivate(std::function<void(int row)> onActivate);
    // Opens the tile of that row as a click does.
    void activate(int row);
    // Where a tile stands, in the viewport, and whether its title shows cut.
    QRect tileRect(int row) const;
    bool isCut(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class Delegate;
    void fit();

    Model* model_;
    Delegate* delegate_;
    std::function<void(int)> onActivate_;
};

}  // namespace zorvane
