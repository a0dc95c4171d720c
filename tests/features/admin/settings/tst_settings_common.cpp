// The settings pieces on their own: the 12-hour time texts both ways, and the picture box
// showing the pick over the stored picture with "Clear" only for a pick.
#include "features/admin/settings/settings_common.h"

#include <QBuffer>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;

namespace {

// Encodes a plain picture in memory, so no file is needed. The tests below tell one picture from
// another by its size alone.
QByteArray settingsPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Each "_data" slot fills the rows for the slot of the same name, which Qt Test then runs once per
// row. The time slots check reading and writing apart and then against each other; the picture
// slots drive one PictureBox through setPictures and read back its image, icon and Clear button.
class SettingsCommonTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");  // "" for none
        QTest::newRow("24-hour") << "8:30" << "08:30";
        // Blanks around the text and a small "pm" are accepted: 8 + 12 gives 20:30.
        QTest::newRow("pm with blanks") << " 08:30 pm " << "20:30";
        QTest::newRow("midnight") << "12:00 AM" << "00:00";
        QTest::newRow("noon") << "12:15 PM" << "12:15";
        // An hour past 12 is taken as it stands; adding twelve for the PM would give 25.
        QTest::newRow("pm on 13") << "13:00 PM" << "13:00";
        QTest::newRow("hour 24") << "24:00" << "";
        QTest::newRow("minute 60") << "7:60" << "";
        QTest::newRow("one-digit minute") << "7:5" << "";
        QTest::newRow("seconds") << "07:05:00" << "";
        QTest::newRow("empty") << "" << "";
    }
    void parsesTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, time);
        const std::optional<QTime> parsed = parseTimeText(text);
        // A text that gives no time turns into a null QString, which compares equal to the "" of
        // the row.
        QCOMPARE(parsed ? parsed->toString("HH:mm") : QString(), time);
    }

    void writesTimeTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("morning") << QTime(8, 0) << "08:00 AM";
        QTest::newRow("noon") << QTime(12, 30) << "12:30 PM";
        QTest::newRow("last minute") << QTime(23, 59) << "11:59 PM";
    }
    void writesTimeTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(timeText(time), text);
    }

    // Runs through all 24 x 60 = 1440 minutes, so both twelves are covered: 00:05 becomes "12:05
    // AM" and must come back as 00:05. Comparing optionals makes a failed parse a mismatch too.
    void everyTimeRoundTrips()
    {
        for (int h = 0; h < 24; ++h)
            for (int m = 0; m < 60; ++m)
                QCOMPARE(parseTimeText(timeText(QTime(h, m))), std::optional<QTime>(QTime(h, m)));
    }

    void pictureBoxShowsThePickOverTheStored()
    {
        PictureBox box("Signature");
        const QByteArray stored = settingsPng(40, 20);
        // The first argument is the stored picture, the second the pick; without a pick there is
        // nothing to clear.
        box.setPictures(stored, std::nullopt);
        QCOMPARE(box.picture()->image().size(), QSize(40, 20));
        QVERIFY(!box.clearButton()->isEnabled());
        box.setPictures(stored, PickedImage{"new.png", settingsPng(10, 30)});
        QCOMPARE(box.picture()->image().size(), QSize(10, 30));
        QVERIFY(box.clearButton()->isEnabled());
        QSignalSpy cleared(&box, &PictureBox::clearPressed);
        box.show();
        QTest::mouseClick(box.clearButton(), Qt::LeftButton);
        QCOMPARE(cleared.size(), 1);
        // The pick is taken away by the caller with another setPictures, and the stored 40 x 20
        // picture shows again.
        box.setPictures(stored, std::nullopt);
        QCOMPARE(box.picture()->image().size(), QSize(40, 20));
    }

    void pictureBoxIcons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("icon");
        QTest::newRow("nothing stored") << QByteArray() << "image_outlined";
        QTest::newRow("not a picture") << QByteArray("not a png") << "broken_image";
        // An empty icon name means that the picture itself is shown.
        QTest::newRow("a picture") << settingsPng(4, 4) << "";
    }
    void pictureBoxIcons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, icon);
        PictureBox box("Founder Picture");
        // Empty bytes are passed as no picture at all, which keeps "nothing stored" apart from
        // bytes that are there but can't be decoded.
        box.setPictures(bytes.isEmpty() ? std::nullopt : std::optional(bytes), std::nullopt);
        QCOMPARE(box.picture()->iconName(), icon);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the
// class.
QTEST_MAIN(SettingsCommonTest)
#include "tst_settings_common.moc"
