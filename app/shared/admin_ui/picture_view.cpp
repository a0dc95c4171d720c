/*
 * Paints a decoded picture, or an icon when there is none, inside a rounded or circular outline.
 * The setters only store state and request a repaint; paintEvent() works out all geometry from the
 * current size.
 */
#include "shared/admin_ui/picture_view.h"

#include "theme/icons.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zorvane {

PictureView::PictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void PictureView::setBytes(const QByteArray& bytes)
{
    // Bytes that cannot be decoded also give a null image, so isNull() covers both cases.
    image_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    update();
}

void PictureView::setRound(bool round)
{
    round_ = round;
    update();
}

void PictureView::setPlaceholder(const QString& icon, int size)
{
    placeholder_ = icon;
    placeholderSize_ = size;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the one-pixel border inside the widget.
    QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    if (round_) {
        const qreal side = qMin(frame.width(), frame.height());
        frame = QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
        clip.addEllipse(frame);
    } else {
        clip.addRoundedRect(frame, Metrics::inputRadius * 2 / 3, Metrics::inputRadius * 2 / 3);
    }
    if (!image_.isNull()) {
        // Saved so that the clip is gone before the border is drawn; otherwise its outer half
        // would be cut away.
        painter.save();
        painter.setClipPath(clip);
        // Cover: the picture fills the frame and its overflow is cut off at the centre.
        const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A 200x200 picture in a 100x60 view scales to 100x100 and starts at y = -20, losing 20
        // pixels at the top and bottom.
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        painter.drawImage(target, image_);
        painter.restore();
    } else {
        const int side = placeholderSize_ > 0 ? placeholderSize_ : qMin(width(), height()) / 3;
        const QIcon icon = materialIcon(placeholder_, ColorRole::Muted, side);
        icon.paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side));
    }
    QColor border = colorOf(ColorRole::Muted);
    border.setAlphaF(0.4);
    painter.setPen(QPen(border, 1));
    painter.drawPath(clip);
}

}  // namespace zorvane
