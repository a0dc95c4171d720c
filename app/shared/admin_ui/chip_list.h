#pragma once
// Choice chips standing for tabs (which of the school's pages a page shows below them), painted
// over a model rather than built as a button per chip, so that a school's thousands of choices
// cost what the chips in sight cost. The chips wrap onto lines and the list is as tall as they
// are (the page scrolls). It is one stop of the keyboard: the arrows move between the chips,
// Space or Return chooses the one they are on, as a click does. A screen reader meets a tab
// list under the list's name, each chip a page tab, the chosen one selected.

#include <QListView>
#include <QString>

#include <functional>
#include <optional>

class QAbstractListModel;

namespace zorvane {

class ChipList : public QListView {
    Q_OBJECT
public:
    struct Chip {
        QString id;
        QString text;
    };

    // `name`: what a screen reader calls the list; `gap`: between chips and between lines.
    ChipList(const QString& name, int gap, QWidget* parent = nullptr);

    void setChips(QList<Chip> chips);
    const QList<Chip>& chips() const { return chips_; }
    // Shows that chip chosen (none: no chip); tells nothing.
    void setChosen(const std::optional<QString>& id);
    const std::optional<QString>& chosen() const { return chosen_; }
    // The row of the chip with that id; -1 when there is none.
    int rowOf(const QString& id) const;
    // Where a chip stands, in the viewport.
    QRect chipRect(int row) const;
    // Chooses the chip of that row as a click does (`picked`).
    void pick(int row);

    // Chips the user may take away (a class's subjects): each shows a close mark at its end; a
    // click on the mark, or Delete on the chip the keys are on, calls `onRemove` with its id
    // while removal is enabled. Such a list is read as a list of items, each named by its text
    // and offering "Remove", rather than as tabs.
    void setRemovable(std::function<void(const QString& id)> onRemove);
    bool isRemovable() const { return static_cast<bool>(onRemove_); }
    // Removal on or off (off while a change is under way: the marks are drawn muted and do nothing).
    void setRemovalEnabled(bool enabled);
    bool removalEnabled() const { return removalEnabled_; }
    // Where the close mark of a chip stands, in the viewport; none when chips are not removable.
    QRect removeRect(int row) const;
    // Takes the chip of that row away as a click on its mark does; false when removal is off.
    bool remove(int row);

Q_SIGNALS:
    void picked(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Model;
    class Delegate;
    void fit();

    QList<Chip> chips_;
    std::optional<QString> chosen_;
    Model* model_;
    Delegate* delegate_ = nullptr;
    std::function<void(const QString&)> onRemove_;
    bool removalEnabled_ = true;
};

}  // namespace zorvane
