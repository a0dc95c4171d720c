/*
 * Stretches one child over a plain widget and switches the box's horizontal size policy between
 * filling the space and being capped at the requested width. The choice comes from fillsAt and is
 * made again when the width, the parent, the phone state or the form grid scope changes, and on
 * show. The vertical policy and the height hints are taken from the child, so the box adds no
 * height of its own.
 */
#include "shared/admin_ui/field_box.h"

#include <QResizeEvent>

#include <cmath>

namespace zorvane {

namespace {
constexpr double kFillFrom = 200;
}

FieldBox::FieldBox(double width, QWidget* child, QWidget* parent) : QWidget(parent), width_(width)
{
    setChild(child);
    connect(&AdminTheme::instance(), &AdminTheme::phoneChanged, this, &FieldBox::updateFill);
    updateFill();
}

bool FieldBox::fillsAt(bool inGrid, double windowWidth, double boxWidth)
{
    if (inGrid)
        return true;
    // Without a usable window width the box keeps its own width instead of being taken for one on
    // a phone.
    if (std::isnan(windowWidth))
        return false;
    return isPhoneWidth(windowWidth) && boxWidth >= kFillFrom;
}

void FieldBox::setBoxWidth(double width)
{
    if (width == width_)
        return;
    width_ = width;
    updateFill();
    updateGeometry();
}

void FieldBox::setChild(QWidget* child)
{
    // Putting in the current child again must stop here: the lines below would delete it and then
    // go on using it.
    if (child == child_)
        return;
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(this);
        child_->setGeometry(rect());
        // A box not yet shown shows its child with it: shown now, the child would be styled
        // now and again each time the box is placed in a form.
        if (isVisible() || child_->isHidden())
            child_->show();
        QSizePolicy policy = sizePolicy();
        policy.setVerticalPolicy(child_->sizePolicy().verticalPolicy());
        setSizePolicy(policy);
    }
    updateGeometry();
}

void FieldBox::updateFill()
{
    fills_ = fillsAt(inFormGrid(this), windowWidthFor(this), width_);
    QSizePolicy policy = sizePolicy();
    // Not filling: as wide as asked for, narrower when the space is narrower.
    policy.setHorizontalPolicy(fills_ ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    // Shows and parent changes come through here often, so the outer layout is only disturbed by a
    // real change.
    if (policy != sizePolicy()) {
        setSizePolicy(policy);
        updateGeometry();
    }
}

int FieldBox::childHeight(int width) const
{
    if (!child_)
        return 0;
    if (child_->hasHeightForWidth())
        return child_->heightForWidth(width);
    return child_->sizeHint().expandedTo(child_->minimumSize()).height();
}

QSize FieldBox::sizeHint() const
{
    // An infinite or NaN width cannot become an int, so the hint is then 0; 299.6 gives 300.
    const int width = std::isfinite(width_) ? int(std::lround(width_)) : 0;
    return QSize(width, childHeight(width));
}

QSize FieldBox::minimumSizeHint() const
{
    if (!child_)
        return QSize(0, 0);
    // The zero width lets a layout squeeze the box below the width it asked for.
    return QSize(0, child_->minimumSizeHint().height());
}

bool FieldBox::hasHeightForWidth() const
{
    return child_ && child_->hasHeightForWidth();
}

int FieldBox::heightForWidth(int width) const
{
    return childHeight(width);
}

bool FieldBox::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    // No layout holds the child, so Qt reports its changed size hints to the box, which has to
    // pass them on to its own layout.
    if (type == QEvent::LayoutRequest)
        updateGeometry();
    else if (type == QEvent::ParentChange || type == QEvent::Show || type == formGridScopeEvent())
        updateFill();
    return QWidget::event(event);
}

void FieldBox::resizeEvent(QResizeEvent* event)
{
    if (child_)
        child_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

}  // namespace zorvane
