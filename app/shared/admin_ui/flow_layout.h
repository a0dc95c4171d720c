#pragma once
// A layout that puts its items side by side and wraps to a new line when the row is full.
// Items keep their natural width (at most the row's); items that expand horizontally take
// a whole line. Lines are aligned at their tops and start at the left edge.

#include <QLayout>
#include <QList>
#include <QRect>

#include <optional>
#include <utility>

namespace zorvane {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalGap = 8, int verticalGap = 8);
    ~FlowLayout() override;

    int horizontalGap() const { return hGap_; }
    int verticalGap() const { return vGap_; }
    // How the items of a line sit in its height (top by default, or Qt::AlignVCenter).
    void setLineAlignment(Qt::Alignment alignment);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

    // The number of lines at the last layout.
    int lineCount() const { return lines_; }

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int hGap_;
    int vGap_;
    Qt::Alignment lineAlignment_ = Qt::AlignTop;
    mutable int lines_ = 0;
    // The heights for the widths asked since the items last changed: a layout pass asks the
    // same widths several times, and a flow of thousands of boxes is walked once for each.
    mutable QList<std::pair<int, int>> heights_;
    // Where the items were last placed, until they change.
    std::optional<QRect> placedIn_;
};

}  // namespace zorvane
