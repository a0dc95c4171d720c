/*
 * Gives the settings screens dialogs that hand back one chosen file, a pair of converters between
 * QTime and 12-hour text, and a fixed-size picture box. The box owns no pictures: the screen
 * passes the stored and the picked one to PictureBox::setPictures, which forwards the winner's
 * bytes to FittedPicture to decode and paint. Browse and Clear only emit signals, so the screen
 * changes its own pick and calls setPictures again, as SettingsFormTab::refresh does.
 */
#include "features/admin/settings/settings_common.h"

#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <exception>

namespace zorvane {

namespace {

constexpr int kPictureWidth = 220;
constexpr int kPictureHeight = 160;
constexpr int kPictureIconSize = 48;
constexpr int kTitleGap = 10;
constexpr int kButtonGap = 8;

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// The parent is not touched once the dialog has answered, so a caller must check for itself that
// its widget still exists, as browseFounder does with a QPointer.
QCoro::Task<std::optional<PickedImage>> pickImage(QWidget* parent)
{
    const FileFilter filter = FileFilter::images();
    std::optional<PickedFile> file;
    try {
        file = co_await FileDialogs::current().openFile(parent, filter);
    } catch (const std::exception&) {
        co_return std::nullopt;  // an unreadable file counts as no pick
    }
    if (!file)
        co_return std::nullopt;
    co_return PickedImage{file->name, file->bytes};
}

QCoro::Task<std::optional<PickedFile>> pickSheet(QWidget* parent)
{
    const FileFilter filter = FileFilter::withExtensions({QStringLiteral("xlsx")});
    std::optional<PickedFile> file;
    try {
        file = co_await FileDialogs::current().openFile(parent, filter);
    } catch (const std::exception&) {
        // Only exceptions derived from std::exception end as no pick; others reach the awaiting
        // caller.
        co_return std::nullopt;
    }
    co_return file;
}

// Needs a valid time, since an invalid QTime gives -1 for its hour; timeBox drops invalid picks
// first.
QString timeText(QTime time)
{
    // Hours 0 and 12 both leave remainder 0 and must read 12: 0:05 becomes "12:05 AM", 13:05
    // becomes "01:05 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(time.minute()) +
           (time.hour() >= 12 ? QStringLiteral(" PM") : QStringLiteral(" AM"));
}

std::optional<QTime> parseTimeText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const QString suffix = match.captured(3).toUpper();
    // 12 PM stays 12 and 12 AM becomes 0, while 8:30 PM becomes 20:30. Without a suffix neither
    // branch runs and the hour is read on the 24-hour clock.
    if (suffix == u"PM" && hour < 12)
        hour += 12;
    else if (suffix == u"AM" && hour == 12)
        hour = 0;
    // The pattern limits only the number of digits, so "24:00" and "8:75" get this far and are
    // refused here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

FittedPicture::FittedPicture(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kPictureWidth, kPictureHeight);
}

void FittedPicture::setBytes(const QByteArray& bytes)
{
    image_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    // Kept apart from having no bytes, because both cases leave image_ null but need different
    // icons.
    broken_ = !bytes.isEmpty() && image_.isNull();
    update();
}

QString FittedPicture::iconName() const
{
    if (!image_.isNull())
        return {};
    return broken_ ? QStringLiteral("broken_image") : QStringLiteral("image_outlined");
}

void FittedPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (!image_.isNull()) {
        // Small pictures are enlarged too. A 400x200 image in the 218x158 inner area becomes
        // 218x109 and is drawn at (1, 25).
        const QSize size = image_.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect target(inner.x() + (inner.width() - size.width()) / 2,
                           inner.y() + (inner.height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, image_);
    } else {
        const QIcon icon = materialIcon(iconName(), ColorRole::Outline, kPictureIconSize);
        icon.paint(&painter, QRect((width() - kPictureIconSize) / 2, (height() - kPictureIconSize) / 2,
                                   kPictureIconSize, kPictureIconSize));
    }
    painter.setPen(QPen(colorOf(ColorRole::Outline), 1));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // shrink its right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PictureBox::PictureBox(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionTitle(title));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addSpacing(kTitleGap);
    picture_ = new FittedPicture(this);
    picture_->setAccessibleName(title);
    column->addWidget(picture_);
    error_ = kit::plainLabel(QString(), this);
    error_->setWordWrap(true);
    setTextColor(error_, ColorRole::DangerFg);
    setTextStyle(error_, TextRole::BodySmall);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(kButtonGap);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    browse_ = new QPushButton(materialIcon(QStringLiteral("folder_open"), ColorRole::Primary, 18),
                              QStringLiteral("Browse"), this);
    browse_->setAccessibleName(QStringLiteral("Browse ") + title);
    clear_ = new QPushButton(materialIcon(QStringLiteral("cleaning_services"), ColorRole::Primary, 18),
                             QStringLiteral("Clear"), this);
    clear_->setAccessibleName(QStringLiteral("Clear ") + title);
    for (QPushButton* b : {browse_, clear_}) {
        setButtonKind(b, ButtonKind::Outlined);
        // Keeps Enter in a surrounding dialog from pressing these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    connect(browse_, &QPushButton::clicked, this, &PictureBox::browsePressed);
    connect(clear_, &QPushButton::clicked, this, &PictureBox::clearPressed);
    // Must follow the creation of picture_ and clear_, which it uses; the box starts with the
    // placeholder icon and Clear disabled.
    setPictures(std::nullopt, std::nullopt);
}

void PictureBox::setPictures(const std::optional<QByteArray>& stored, const std::optional<PickedImage>& picked)
{
    // A pick wins even if its bytes do not decode: the broken icon then shows, not the stored
    // picture. Each call decodes the bytes again.
    picture_->setBytes(picked ? picked->bytes : stored.value_or(QByteArray()));
    clear_->setEnabled(picked.has_value());
}

void PictureBox::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    // Visibility follows the optional, not the text: nullopt hides the line, while an empty string
    // would still show it.
    error_->setVisible(error.has_value());
}

}  // namespace zorvane
