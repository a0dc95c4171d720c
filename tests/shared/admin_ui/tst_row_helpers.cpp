// The row icon buttons, section headings, serial numbers and date texts of the staff tables.
#include "shared/admin_ui/row_helpers.h"
#include "support/test_theme.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace zorvane;

// Checks the staff-table helpers through Qt Test: widgets are built and inspected directly, while
// serial numbers and date texts are driven by data tables. Qt Test pairs each slot ending in _data
// with the slot of the same base name and runs the latter once per row, so column names and types
// must match the QFETCH calls. The theme is installed once, before the other slots run.
class RowHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void iconActionAndHeadings()
    {
        // Declared before the button because the lambda holds a reference to it.
        int pressed = 0;
        // No parent is passed, so the unique_ptr deletes the button.
        std::unique_ptr<QToolButton> edit(iconAction("Edit", "edit_outlined", [&pressed] { ++pressed; }));
        QCOMPARE(edit->toolTip(), QString("Edit"));
        QCOMPARE(edit->iconSize(), QSize(19, 19));
        QVERIFY(edit->isEnabled());
        edit->click();
        QCOMPARE(pressed, 1);
        // Without a callback the button must still be created, but disabled.
        std::unique_ptr<QToolButton> none(iconAction("Delete", "delete_outline"));
        QVERIFY(!none->isEnabled());

        std::unique_ptr<QLabel> title(sectionTitle("Pay heads"));
        QCOMPARE(title->text(), QString("Pay heads"));
        QCOMPARE(title->contentsMargins(), QMargins(0, 18, 0, 8));
        // Style-sheet fonts are applied on polishing, which otherwise waits until the widget is
        // shown, so this must precede the font checks.
        title->ensurePolished();
        QCOMPARE(title->font().pixelSize(), 17);
        QVERIFY(title->font().weight() >= QFont::Bold);
    }

    void serialText_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("first row") << 0 << 0 << "1";
        // Index is zero-based within the page: 15 + 4 + 1 gives 20.
        QTest::newRow("second page") << 4 << 15 << "20";
    }
    void serialText()
    {
        QFETCH(int, index);
        QFETCH(int, offset);
        QFETCH(QString, text);
        QCOMPARE(serial(index, offset), text);
    }

    void dateTexts_data()
    {
        // Text rows carry their own quotes, so the parser yields a JSON string, while the bare
        // null row yields a JSON null.
        QTest::addColumn<QString>("value");  // JSON
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("withTime");
        QTest::addColumn<QString>("longDate");
        // Hour 0 must print as 12 AM, not 00.
        QTest::newRow("after midnight") << R"("2024-05-01T00:05:00")" << "01/05/2024" << "01/05/2024 12:05 AM"
                                        << "01 May 2024";
        QTest::newRow("afternoon") << R"("2024-05-01T13:30:00")" << "01/05/2024" << "01/05/2024 01:30 PM"
                                   << "01 May 2024";
        QTest::newRow("noon") << R"("2024-05-01T12:00:00")" << "01/05/2024" << "01/05/2024 12:00 PM" << "01 May 2024";
        QTest::newRow("date only") << R"("2024-01-09")" << "09/01/2024" << "09/01/2024 12:00 AM" << "09 Jan 2024";
        QTest::newRow("in UTC") << R"("2024-12-31T23:10:00Z")" << "31/12/2024" << "31/12/2024 11:10 PM"
                                << "31 Dec 2024";
        // Days and times as written, whatever the offset.
        QTest::newRow("midnight +05:00") << R"("2025-03-10T00:00:00+05:00")" << "10/03/2025" << "10/03/2025 12:00 AM"
                                         << "10 Mar 2025";
        QTest::newRow("afternoon +05:00") << R"("2025-03-05T14:07:00+05:00")" << "05/03/2025" << "05/03/2025 02:07 PM"
                                          << "05 Mar 2025";
        // In UTC this is 07:00 on 11 March, so any conversion would show the wrong day.
        QTest::newRow("late evening -08:00") << R"("2025-03-10T23:00:00-08:00")" << "10/03/2025"
                                             << "10/03/2025 11:00 PM" << "10 Mar 2025";
        // Empty, unparsable and null values must all give empty text in the three formats.
        QTest::newRow("empty") << R"("")" << "" << "" << "";
        QTest::newRow("unparsable") << R"("next week")" << "" << "" << "";
        QTest::newRow("null") << "null" << "" << "" << "";
    }
    void dateTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, date);
        QFETCH(QString, withTime);
        QFETCH(QString, longDate);
        const Json json = Json::parse(value.toStdString());
        QCOMPARE(dateText(json), date);
        QCOMPARE(dmyTime(json), withTime);
        QCOMPARE(dateLong(json), longDate);
    }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(RowHelpersTest)
#include "tst_row_helpers.moc"
