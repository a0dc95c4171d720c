#pragma once
// The header of the wide table.

#include "shared/admin_ui/table_cells.h"

#include <QHeaderView>

namespace zorvane::tables {

// The header of the wide table, with the "Select all" check box over the check box column:
// the first stop inside the table, named "Select all".
class TableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TableHeader(QWidget* parent = nullptr);
    void setCheckBox(bool shown, Qt::CheckState state, std::function<void(bool)> onToggle);
    void setCheckState(Qt::CheckState state);
    Qt::CheckState checkState() const { return checkState_; }
    bool hasCheckBox() const { return checkShown_; }
    // The "Select all" box; nullptr or hidden while the table has no check box column.
    SelectAllBox* selectAllBox() const { return checkBox_; }
    // Presses the header check box as a user would (the callback decides what happens).
    void toggleCheckBox();
    // The arrow of the column the list is sorted by (-1: none): up ascending, down descending.
    void setSortMark(int section, bool descending);
    int sortMarkSection() const { return sortSection_; }
    bool sortMarkDescending() const { return sortDescending_; }
    // Controls that stand in a header section, kept over their sections.
    void setSectionWidgets(std::map<int, QWidget*> widgets);
    void placeSectionWidgets();
    // The controls standing in sections, left to right ("Select all" first when shown).
    std::vector<QWidget*> sectionWidgets() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void paintExtras(QPainter* painter, const QRect& rect, int logicalIndex) const;
    SelectAllBox* checkBox_ = nullptr;
    bool checkShown_ = false;
    Qt::CheckState checkState_ = Qt::Unchecked;
    std::function<void(bool)> onToggle_;
    bool pressedOnCheck_ = false;
    std::map<int, QPointer<QWidget>> sectionWidgets_;
    int sortSection_ = -1;
    bool sortDescending_ = false;
};

}  // namespace zorvane::tables
