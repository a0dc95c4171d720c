// The dashboard parts: accents and progress of the figure cards, the tile grid's rows, the
// bar list's lengths and the titled table.
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/line_list.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QtTest>

using namespace zorvane;


// Each private slot runs as one test, and a slot ending in _data fills the rows for the slot named
// without that ending. Number rules such as wrapping, clamping and column counts are checked
// directly against worked values. Rules that depend on real sizes need a shown window, and the
// QTRY macros poll there because layout settles only while events are processed.
class DashboardPiecesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The lambda captures nothing, as it must convert to a plain function pointer; it can
        // still reach the earlier handler because that is a static. Only messages containing the
        // given text are dropped; the others go on to the earlier handler.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        // QtTest runs initTestCase before the other tests, so the theme is in place when accents()
        // compares a card's colour with the theme's tones.
        AdminTheme::instance().install();
    }

    void accents_data()
    {
        QTest::addColumn<int>("accent");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("4") << 4 << 4;
        // Both wrapping rows fit a cycle of six: 7 - 6 = 1 and -1 + 6 = 5. A bare C++ remainder
        // would give -1 for the negative accent, which is no index.
        QTest::newRow("7 wraps") << 7 << 1;
        QTest::newRow("-1 counts from the end") << -1 << 5;
        // An exact negative multiple must land on 0; adding six to the remainder without reducing
        // again would give 6, one past the last index.
        QTest::newRow("-6") << -6 << 0;
    }
    void accents()
    {
        QFETCH(int, accent);
        QFETCH(int, index);
        QCOMPARE(chartIndex(accent), index);
        KpiCard card("groups", "Students", "1,204", std::nullopt, accent);
        // The card is given the raw accent, so this shows that it wraps the number in the same way
        // as chartIndex.
        QCOMPARE(card.accentColor(), AdminTheme::instance().tones().chart[std::size_t(index)]);
    }

    void progress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("filled");
        QTest::newRow("above one is full") << 1.4 << 1.0;
        QTest::newRow("below zero is empty") << -0.2 << 0.0;
        QTest::newRow("within") << 0.35 << 0.35;
        // NaN compares false with every number, so a clamp made of plain comparisons can let it
        // through; here it must end as an empty bar.
        QTest::newRow("not a number is empty") << std::nan("") << 0.0;
    }
    void progress()
    {
        QFETCH(double, progress);
        QFETCH(double, filled);
        // The figure is a ready text and independent of the progress: "82%" stays in the
        // accessible name whether the bar is full, empty or at 0.35.
        KpiCard card("event_available", "Present today", "82%", QString("410 of 500"), 1, progress);
        // Any progress handed over, even NaN or a negative one, yields a bar. QVERIFY leaves the
        // slot on failure, so the lines below never use a null pointer.
        QVERIFY(card.progressBar());
        QCOMPARE(card.progressBar()->filled(), filled);
        QCOMPARE(card.progressBar()->height(), 6);
        QCOMPARE(card.accessibleName(), QString("Present today: 82%, 410 of 500"));
        // The bar on its own clamps like the one in the card, but is 10 high instead of 6.
        MeterBar meter(progress, Qt::blue);
        QCOMPARE(meter.filled(), filled);
        QCOMPARE(meter.height(), 10);
    }

    void plainCard()
    {
        KpiCard card("groups", "Students", "1,204");
        // Without a caption or progress the card has neither part, and the accessors return null,
        // so callers must test them before use.
        QVERIFY(!card.progressBar());
        QVERIFY(!card.captionLabel());
        QCOMPARE(card.accessibleName(), QString("Students: 1,204"));
    }

    void longFigureShrinks()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* card = new KpiCard("payments", "Collected this month", "Rs 12,345,678,901.00");
        // Adding the card to the window's layout gives it the window as parent, which then deletes
        // it; the window itself lives on the stack.
        column->addWidget(card);
        window.resize(180, 200);
        window.show();
        QTRY_VERIFY(card->valueScale() < 1.0);
        auto* shortCard = new KpiCard("payments", "Fees due", "12");
        column->addWidget(shortCard);
        shortCard->show();
        // At the same window width a short figure keeps its full size, so shrinking is decided for
        // each card and not for the column.
        QTRY_COMPARE(shortCard->valueScale(), 1.0);
    }

    void tileRows_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("rows");  // per tile: row.column.span
        // 1000 gives four columns, so the fifth tile opens row 1 and keeps a span of 1; being
        // alone in a row of four does not widen it.
        QTest::newRow("5 at 1000") << 1000.0 << 4 << 5 << "0.0.1 0.1.1 0.2.1 0.3.1 1.0.1";
        // 500 gives two columns: tiles 0 to 3 fill two rows and the fifth, left alone, spans both
        // columns.
        QTest::newRow("5 at 500") << 500.0 << 4 << 5 << "0.0.1 0.1.1 1.0.1 1.1.1 2.0.2";
        QTest::newRow("2 at 500") << 500.0 << 4 << 2 << "0.0.1 0.1.1";
        // The exception to the widening: a single tile has no full row above it and stays one
        // column wide.
        QTest::newRow("1 at 500: half the row") << 500.0 << 4 << 1 << "0.0.1";
        QTest::newRow("4 at 700") << 700.0 << 4 << 4 << "0.0.1 0.1.1 0.2.1 1.0.1";
        // The limit beats the width: 1000 would allow four columns, but with two the third tile is
        // left over and spans both.
        QTest::newRow("at most 2 columns") << 1000.0 << 2 << 3 << "0.0.1 0.1.1 1.0.2";
        QTest::newRow("at most 3 columns") << 1000.0 << 3 << 4 << "0.0.1 0.1.1 0.2.1 1.0.1";
    }
    void tileRows()
    {
        QFETCH(double, width);
        QFETCH(int, maxColumns);
        QFETCH(int, count);
        QFETCH(QString, rows);
        QStringList placed;
        // The width matters only to tileColumns; tilePlaces works from the tile count and the
        // column count, so it can be checked without a widget.
        for (const TilePlace& p : tilePlaces(count, tileColumns(width, maxColumns)))
            placed << QStringLiteral("%1.%2.%3").arg(p.row).arg(p.column).arg(p.span);
        QCOMPARE(placed.join(' '), rows);
    }

    void tileColumnThresholds()
    {
        // The limits belong to the wider side: 860 still gives four columns and 560 still three,
        // one less drops a column.
        QCOMPARE(tileColumns(860, 4), 4);
        QCOMPARE(tileColumns(859, 4), 3);
        QCOMPARE(tileColumns(560, 4), 3);
        QCOMPARE(tileColumns(559, 4), 2);
        // An unusable width falls back to the allowed maximum, and a maximum of 0 is raised to one
        // column, so the count stays at least 1.
        QCOMPARE(tileColumns(std::nan(""), 4), 4);
        QCOMPARE(tileColumns(300, 1), 1);
        QCOMPARE(tileColumns(1000, 0), 1);
    }

    void tileGridGeometry()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Without margins the grid gets the full 512 of the window, which the expected widths
        // below are worked out from.
        column->setContentsMargins(0, 0, 0, 0);
        auto* a = new QLabel("a");
        auto* b = new QLabel("b\nsecond line\nthird line");
        auto* c = new QLabel("c");
        auto* grid = new TileGrid({a, b, c}, 4, 12);
        column->addWidget(grid);
        column->addStretch();
        window.resize(512, 400);
        window.show();
        // Two columns of (512 − 12) / 2; the odd last tile takes the whole row.
        QTRY_COMPARE(a->width(), 250);
        // The second column starts after the first tile and the gap: 250 + 12 = 262.
        QCOMPARE(b->x(), 262);
        QCOMPARE(a->height(), b->height());  // a row is as tall as its tallest tile
        QCOMPARE(c->width(), 512);
        QCOMPARE(c->y(), b->height() + 12);
    }

    void barLengths_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("fractions");
        // The largest value is the divisor, so a list of zeros must not turn into 0 / 0.
        QTest::newRow("all zero: empty bars") << QList<double>{0, 0} << QList<double>{0, 0};
        // 40 / 40 = 1 and 10 / 40 = 0.25.
        QTest::newRow("largest fills") << QList<double>{40, 10} << QList<double>{1, 0.25};
        // The divisor does not go below 1: 0.5 / 1 = 0.5, where dividing by the largest value
        // would fill the bar.
        QTest::newRow("below one: reference 1") << QList<double>{0.5} << QList<double>{0.5};
    }
    void barLengths()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, fractions);
        std::vector<std::pair<QString, double>> items;
        for (double v : values)
            items.emplace_back(QStringLiteral("Class"), v);
        HBarList list(items);
        const auto got = list.fractions();
        QCOMPARE(QList<double>(got.begin(), got.end()), fractions);
    }

    void barLineIsReadAsOneSentence()
    {
        HBarList list({{"7-A", 12}, {"8-B", 12.5}});
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.list());
        QVERIFY(face);
        QCOMPARE(face->childCount(), 2);
        // A whole number is read without decimals, while 12.5 keeps its fraction.
        QCOMPARE(face->child(0)->text(QAccessible::Name), QString("7-A: 12 students"));
        QCOMPARE(face->child(1)->text(QAccessible::Name), QString("8-B: 12.5 students"));
    }

    void sectionTitleAndMiniStat()
    {
        SectionTitle title("Classes and leave", QString("Today"), QMargins(0, 24, 0, 12));
        QCOMPARE(title.titleLabel()->text(), QString("Classes and leave"));
        QCOMPARE(title.subtitleLabel()->text(), QString("Today"));
        QCOMPARE(title.layout()->contentsMargins(), QMargins(0, 24, 0, 12));
        SectionTitle bare("Class-wise student strength");
        QVERIFY(!bare.subtitleLabel());
        MiniStat stat("Elapsed", "120");
        QCOMPARE(stat.valueLabel()->text(), QString("120"));
        QCOMPARE(stat.labelLabel()->text(), QString("Elapsed"));
    }

    void titledTable()
    {
        // One width on each side of the 640 limit, both far enough from it that the layout's
        // margins cannot change the outcome.
        for (int width : {1000, 500}) {
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* table = new DashboardTable("Fee defaulters", {"Name", "Class", "Due"},
                                             {{"Ali", "7-A", "1,200"}, {"Sara", "8-B", "900"}});
            auto* none = new DashboardTable("Pending leaves", {"Name", "From"}, {});
            column->addWidget(table);
            column->addWidget(none);
            window.resize(width, 600);
            window.show();
            // A table without rows stays hidden even though its window is shown, title included.
            QVERIFY(!none->isVisible());
            QCOMPARE(table->sectionTitle()->titleLabel()->text(), QString("Fee defaulters"));
            QTRY_COMPARE(table->inPanel(), width >= 640);
            QCOMPARE(table->table()->rows().size(), std::size_t(2));
            QCOMPARE(table->table()->rows()[0].cells[2].text, QString("1,200"));
        }
    }
};

// This macro defines main, so the file builds into a program of its own. The .moc include below it
// is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DashboardPiecesTest)
#include "tst_dashboard_pieces.moc"
