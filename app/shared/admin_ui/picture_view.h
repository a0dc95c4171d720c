#pragma once
// A picture shown from its bytes (a stored photo, a picked file), scaled to cover its frame
// and clipped to rounded corners; the image_outlined icon in the muted colour while there are
// no bytes or they are not a picture.

#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace zorvane {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Empty or unreadable bytes show the placeholder icon.
    void setBytes(const QByteArray& bytes);
    bool hasPicture() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace zorvane
