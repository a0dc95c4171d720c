#pragma once
// The standard wrapper of one form control: gives the control the width the screen chose and
// derives its span from that width, so the same field looks right in a form grid and
// outside one.

#include "shared/admin_ui/form_grid.h"

#include <QWidget>

namespace zorvane {

class FieldBox : public QWidget, public FormSpanned {
    Q_OBJECT
public:
    explicit FieldBox(double width, QWidget* child = nullptr, QWidget* parent = nullptr);

    double boxWidth() const { return width_; }
    void setBoxWidth(double width);
    QWidget* child() const { return child_; }
    // Puts a control into the box (the previous one is deleted).
    void setChild(QWidget* child);

    // Up to 300 normal, up to 460 wide, wider full.
    FormSpan formSpan() const override { return spanForWidth(width_); }

    // Stretches over the width it is given: inside a form grid, or on a phone-sized window
    // (below 640) when the box is at least 200 wide.
    bool fills() const { return fills_; }
    static bool fillsAt(bool inGrid, double windowWidth, double boxWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFill();
    int childHeight(int width) const;

    double width_;
    QWidget* child_ = nullptr;
    bool fills_ = false;
};

}  // namespace zorvane
