// The link-styled text, as a button and as drawn in a table's cells, and the round picture of
// a person's photo.
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/link_text.h"
#include "shared/admin_ui/picture_view.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;

// Checks link-styled text and the round picture by driving real widgets: clicks and keys are sent
// to shown windows, and the picture is rendered into an image whose pixels are read. In both link
// tests the link's callback raises a counter, so the count after an input tells whether that input
// led on. The "<b>" in the link text must come back unchanged, which shows it was not read as
// markup.
class LinkTextTest : public QObject {
    Q_OBJECT

private slots:
    // The text stays as typed (never markup) and a click or Space both lead on.
    void aLinkShowsPlainTextAndRunsFromMouseAndKeyboard()
    {
        int pressed = 0;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QPushButton* link = linkText(QStringLiteral("<b>Saba</b>"), [&pressed] { ++pressed; });
        column->addWidget(link);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(link->text(), QString("<b>Saba</b>"));
        QCOMPARE(link->accessibleName(), QString("<b>Saba</b>"));
        QTest::mouseClick(link, Qt::LeftButton);
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Space);
        // One press came from the mouse and one from Space, so 2 means neither was lost or counted
        // twice.
        QCOMPARE(pressed, 2);
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
    }

    // A link cell is drawn in the table, no widget per row: it reads as its text, a click on it
    // leads on, and so does Space on the button Tab reaches on its row.
    void aLinkCellLeadsOnFromMouseAndKeyboard()
    {
        int pressed = 0;
        QWidget window;
        window.resize(1000, 600);
        auto* column = new QVBoxLayout(&window);
        auto* table = new GridTable({"Name", "Code"});
        column->addWidget(table);
        std::vector<GridTable::Row> rows;
        rows.push_back({linkCell(QStringLiteral("<b>Saba</b>"), [&pressed] { ++pressed; }), TableCell(QStringLiteral("E-1"))});
        table->setRows(std::move(rows));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tables::CellTableView* view = table->table()->tableView();
        QVERIFY(!table->findChild<QPushButton*>());
        QCOMPARE(view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QString("<b>Saba</b>"));
        // The click below aims at the centre of this rectangle, so the test waits until it is no
        // longer null.
        QTRY_VERIFY(!view->actionRect(0, 0, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 0, 0).center());
        QCOMPARE(pressed, 1);
        window.activateWindow();
        // Key focus belongs to the active window, so without this wait the focus checks below
        // could fail by chance.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Tab);
        QWidget* link = QApplication::focusWidget();
        QVERIFY(link && link != view);
        QCOMPARE(link->accessibleName(), QString("<b>Saba</b>"));
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(pressed, 2);
    }

    void aRoundPictureClipsToACircle_data()
    {
        QTest::addColumn<bool>("round");
        QTest::addColumn<bool>("cornerPainted");
        QTest::newRow("round: the corner stays clear") << true << false;
        QTest::newRow("rectangle: the corner is painted") << false << true;
    }
    void aRoundPictureClipsToACircle()
    {
        QFETCH(bool, round);
        QFETCH(bool, cornerPainted);
        QImage red(20, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // PNG loses no colour, so the red can be compared exactly after the round trip.
        red.save(&buffer, "PNG");
        PictureView view;
        view.setRound(round);
        view.setBytes(bytes);
        view.resize(60, 60);
        QImage shot(view.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so pixels the picture does not
        // cover keep the transparent fill.
        view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(view.hasPicture());
        QCOMPARE(shot.pixelColor(30, 30), QColor(Qt::red));
        // In a 60 by 60 view the circle has a radius of 30 around the middle. The point (4, 4)
        // lies 26 away on both axes, about 37 in all, so it is outside the circle but inside the
        // rectangle.
        QCOMPARE(shot.pixelColor(4, 4) == QColor(Qt::red), cornerPainted);
    }

    void withoutAPictureThePlaceholderIconShows()
    {
        PictureView view;
        view.setRound(true);
        view.setPlaceholder(QStringLiteral("person"), 44);
        // Bytes that do not decode as an image leave the view without a picture.
        view.setBytes(QByteArray("not a picture"));
        QVERIFY(!view.hasPicture());
        QCOMPARE(view.placeholderIcon(), QString("person"));
    }
};

QTEST_MAIN(LinkTextTest)
#include "tst_link_text.moc"
