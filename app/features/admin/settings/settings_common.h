#pragma once
// Pieces the settings screens share: the titled picture box with "Browse" and "Clear", the
// choosing of one picture or one spreadsheet, and times of day as 12-hour texts.

#include "shared/admin_ui/file_dialogs.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

// A picture chosen on this machine and not sent yet.
struct PickedImage {
    QString name;  // without its folders
    QByteArray bytes;

    friend bool operator==(const PickedImage&, const PickedImage&) = default;
};

// One image file through the file dialog; none when cancelled or unreadable.
QCoro::Task<std::optional<PickedImage>> pickImage(QWidget* parent);
// One ".xlsx" file through the file dialog; none when cancelled or unreadable.
QCoro::Task<std::optional<PickedFile>> pickSheet(QWidget* parent);

// "08:00 AM", "12:05 AM", "11:59 PM".
QString timeText(QTime time);
// "8:30", " 08:30 pm ", "12:00 AM"; none for anything else (also "24:00", "7:5", "07:05:00").
std::optional<QTime> parseTimeText(const QString& text);

// The framed picture of a PictureBox: the bytes scaled to fit, keeping their proportions; an
// outlined picture icon without bytes, a broken-picture icon for bytes that do not decode.
class FittedPicture : public QWidget {
    Q_OBJECT
public:
    explicit FittedPicture(QWidget* parent = nullptr);
    void setBytes(const QByteArray& bytes);
    const QImage& image() const { return image_; }
    // The icon shown in place of a picture, "" while a picture shows.
    QString iconName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool broken_ = false;
};

// A titled box over a stored picture and a picked one: the picked one shows when there is one.
// "Clear" is enabled only with a pick; it drops the pick, never the stored picture. The
// screen keeps both pictures and sets them again when they change.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& title, QWidget* parent = nullptr);

    void setPictures(const std::optional<QByteArray>& stored, const std::optional<PickedImage>& picked);
    void setError(const std::optional<QString>& error);

    FittedPicture* picture() const { return picture_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* clearButton() const { return clear_; }
    QLabel* errorLabel() const { return error_; }

Q_SIGNALS:
    void browsePressed();
    void clearPressed();

private:
    FittedPicture* picture_;
    QLabel* error_;
    QPushButton* browse_;
    QPushButton* clear_;
};

}  // namespace zorvane
