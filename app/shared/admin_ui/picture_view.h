#pragma once
// A picture shown from its bytes (a stored photo, a picked file), scaled to cover its frame
// and clipped to rounded corners; the image_outlined icon in the muted colour while there are
// no bytes or they are not a picture. A round view clips to the largest centred circle
// instead, and may show an icon of its own in place of a missing picture (a person's photo).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace zorvane {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Empty or unreadable bytes show the placeholder icon.
    void setBytes(const QByteArray& bytes);
    bool hasPicture() const { return !image_.isNull(); }
    void setRound(bool round);
    // The theme icon shown without a picture, and its size (0: a third of the view).
    void setPlaceholder(const QString& icon, int size = 0);
    const QString& placeholderIcon() const { return placeholder_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool round_ = false;
    QString placeholder_ = QStringLiteral("image");
    int placeholderSize_ = 0;
};

}  // namespace zorvane
