// The fee widgets: the receipt dialog and its copy text, and the student card with its
// placeholders and a note that stays readable in light and dark.
#include "core/support/async.h"
#include "support/colour_checks.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "support/fake_clipboard.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "shared/admin_ui/snack.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace zorvane;
using zorvane::testing::contrast;
using namespace zorvane::testing;

namespace {



}  // namespace

// Drives the fee receipt, the student card and the month field through their public accessors and
// checks their text, visibility and colours. The clipboard, the theme and the date picker are
// shared services, so tests swap in fakes or change the brightness, and the cleanup puts the
// clipboard and brightness back. A slot ending in _data builds rows that the slot of the same name
// fetches one at a time. The receipt tests start a coroutine that waits on the dialog, act on the
// window, then wait for the flag the coroutine sets after its await.
Q_DECLARE_METATYPE(zorvane::Brightness)

class FeeWidgetsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClipboard> clipboard;

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void init() { clipboard = FakeClipboard::install(); }

    void cleanup()
    {
        // The service lets go of the fake before the test drops its own handle, so nothing can
        // copy through it between tests.
        Clipboard::install(nullptr);
        clipboard.reset();
        // The dark row of the note test leaves the shared theme dark. Qt Test runs this after each
        // row, even one that failed and returned early, so the next one starts light.
        AdminTheme::instance().setBrightness(Brightness::Light);
    }

    void receiptText_data()
    {
        QTest::addColumn<ReceiptLines>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("date and total") << ReceiptLines{{"Received on", "05/03/2025"}, {"Total", "1,500"}}
                                        << "Fee Receipt\nReceived on: 05/03/2025\nTotal: 1,500";
        QTest::newRow("one student") << ReceiptLines{{"R-12 Ali Khan", "2,500.50"}}
                                     << "Fee Receipt\nR-12 Ali Khan: 2,500.50";
        // The heading's line break is written even when nothing follows it, while the last pair
        // never ends in one: two pairs make three lines with two breaks.
        QTest::newRow("no pairs") << ReceiptLines{} << "Fee Receipt\n";
    }
    void receiptText()
    {
        QFETCH(ReceiptLines, lines);
        QFETCH(QString, text);
        QCOMPARE(feeReceiptText(lines), text);
    }

    void receiptCopiesAndCloses()
    {
        QWidget window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const ReceiptLines lines{{"Received on", "05/03/2025"}, {"R-7 <b>Sara</b>", "1,000"}, {"Total", "1,000"}};
        bool closed = false;
        // Everything the coroutine needs comes in as parameters, which are copied into its frame
        // and so outlive the first suspension. The flag is passed by address, so it has to live
        // until the await ends.
        auto watch = [](QWidget* context, ReceiptLines shown, bool* done) -> QCoro::Task<void> {
            co_await showFeeReceipt(context, std::move(shown));
            *done = true;
        };
        // The lookup below does not wait, so showFeeReceipt must have opened the dialog by the
        // time this call returns at the first suspension.
        runDetached(watch(&window, lines, &closed));

        // QPointer turns null when the dialog is destroyed, which is what the wait after the close
        // button tests; a raw pointer would dangle there.
        QPointer<FeeReceiptDialog> dialog = window.findChild<FeeReceiptDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->titleLabel()->text(), QString("Fee Receipt"));
        QCOMPARE(dialog->rows().size(), 3);
        QCOMPARE(dialog->rows()[1].first->text(), QString("R-7 <b>Sara</b>"));
        // A label left on automatic format would take the tags in this name as markup and show it
        // in bold, so plain text is required for names typed by people.
        QCOMPARE(dialog->rows()[1].first->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->rows()[2].second->text(), QString("1,000"));

        // Copy: the text goes on the clipboard and the dialog stays.
        QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard->written,
                 QStringList{"Fee Receipt\nReceived on: 05/03/2025\nR-7 <b>Sara</b>: 1,000\nTotal: 1,000"});
        QVERIFY(dialog->isVisible());
        QVERIFY(!closed);
        // And says so, read as an alert, rather than leave the press in silence.
        SnackBar* said = nullptr;
        // The search is repeated on each try because the message may appear only after events have
        // run; the assignment keeps the pointer for the checks below.
        QTRY_VERIFY((said = dialog->findChild<SnackBar*>()) && said->isVisible());
        QCOMPARE(said->message(), QString("Copied to the clipboard."));
        QCOMPARE(QAccessible::queryAccessibleInterface(said)->role(), QAccessible::AlertMessage);

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Closing must destroy the dialog, not merely hide it. The flag is awaited separately
        // because the coroutine may resume at a later turn of the event loop.
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(closed);
    }

    void receiptEndsWithItsWindow()
    {
        // Made on the heap so the test can destroy it while the receipt is still open.
        auto* window = new QWidget;
        window->show();
        bool closed = false;
        auto watch = [](QWidget* context, bool* done) -> QCoro::Task<void> {
            ReceiptLines lines;
            lines.append(std::make_pair(QString("Total"), QString("0")));
            co_await showFeeReceipt(context, std::move(lines));
            *done = true;
        };
        runDetached(watch(window, &closed));
        // The receipt goes with its window, and the await must still end. Otherwise the code after
        // it in the caller would never run.
        delete window;
        QTRY_VERIFY(closed);
        QVERIFY(clipboard->written.isEmpty());
    }

    void cardPlaceholdersAndValues_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("student");  // JSON
        QTest::addColumn<QStringList>("shown");  // name, campus, class, section
        // The placeholders differ in length: seven dots for the name, three for campus and class,
        // two for the section.
        QTest::newRow("no student") << false << "" << QStringList{".......", "...", "...", ".."};
        QTest::newRow("found") << true
                               << R"({"name":"Ali Khan","campusName":"Main","className":"Class 5","sectionName":"A"})"
                               << QStringList{"Ali Khan", "Main", "Class 5", "A"};
        // A student with a field missing shows it blank, not as dots, and a number is written as
        // text, so 7 becomes "7".
        QTest::newRow("section missing") << true << R"({"name":"Ali","campusName":"Main","className":7})"
                                         << QStringList{"Ali", "Main", "7", ""};
        QTest::newRow("null values") << true << R"({"name":null,"campusName":null,"className":"C","sectionName":null})"
                                     << QStringList{"", "", "C", ""};
    }
    void cardPlaceholdersAndValues()
    {
        QFETCH(bool, found);
        QFETCH(QString, student);
        QFETCH(QStringList, shown);
        // Left empty for the first row: that is how the card is told there is no student, as
        // opposed to a student whose fields are blank.
        std::optional<Json> value;
        if (found)
            value = Json::parse(student.toStdString());
        StudentCardBox card(value);
        card.resize(320, 300);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.nameLabel()->text(), shown[0]);
        QCOMPARE(card.valueText("Campus"), shown[1]);
        QCOMPARE(card.valueText("Class"), shown[2]);
        QCOMPARE(card.valueText("Section"), shown[3]);
        QCOMPARE(card.iconRole(), found ? ColorRole::OnPrimaryContainer : ColorRole::Muted);
        // No note was passed, so its label must be hidden itself, whatever its parent's state.
        QVERIFY(card.noteLabel()->isHidden());
    }

    void cardFollowsTheStudent()
    {
        // This card is never shown; its texts have to be right as soon as setStudent returns.
        StudentCardBox card;
        card.setStudent(Json{{"name", "Sara"}, {"sectionName", "B"}});
        QCOMPARE(card.nameLabel()->text(), QString("Sara"));
        QCOMPARE(card.valueText("Section"), QString("B"));
        // Taking the student away must bring the dots back, or the card would go on showing the
        // last student's details.
        card.setStudent(std::nullopt);
        QCOMPARE(card.nameLabel()->text(), QString("......."));
        QCOMPARE(card.valueText("Section"), QString(".."));
    }

    void noteIsReadableInBothBrightnesses_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void noteIsReadableInBothBrightnesses()
    {
        QFETCH(Brightness, brightness);
        // Set before the card is built, so the note takes its colours from the brightness under
        // test.
        AdminTheme::instance().setBrightness(brightness);
        StudentCardBox card(Json{{"name", "Ali"}}, QString("March, 2025"));
        card.resize(320, 320);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        QLabel* note = card.noteLabel();
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("March, 2025"));
        // The alignment also carries a vertical part, so only the horizontal centre bit is
        // compared.
        QCOMPARE(note->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        const QColor fg = ToneColors::toneFg(Tone::Warning);
        const QColor bg = ToneColors::toneBg(Tone::Warning);
        QCOMPARE(note->palette().color(QPalette::WindowText), fg);
        // Renders the label so the colour is read from what is painted, not from a style setting.
        // The sample is halfway across and one row below the top, so a strip 300 wide is read at
        // (150, 1), above the text.
        const QImage strip = note->grab().toImage();
        QCOMPARE(QColor(strip.pixel(strip.width() / 2, 1)), bg);
        // The ratio is printed when it falls under 4.5, which shows how far off the colour pair
        // is.
        QVERIFY2(contrast(fg, bg) >= 4.5, qPrintable(QString::number(contrast(fg, bg))));
    }

    void noteComesAndGoes()
    {
        // A note does not depend on a student: it shows above the placeholders' card just as well.
        StudentCardBox card(std::nullopt, QString("April, 2025"));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.noteLabel()->isVisible());
        card.setNote(std::nullopt);
        QVERIFY(card.noteLabel()->isHidden());
        card.setNote(QString("May, 2025"));
        QVERIFY(card.noteLabel()->isVisible());
        QCOMPARE(card.noteLabel()->text(), QString("May, 2025"));
    }

    void monthLongWritesTheMonthInWords_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("mid-month") << QDate(2024, 3, 15) << "March, 2024";
        QTest::newRow("first day") << QDate(2000, 1, 1) << "January, 2000";
        QTest::newRow("last month") << QDate(2099, 12, 31) << "December, 2099";
        // An invalid date gives an empty text rather than a made-up month.
        QTest::newRow("no date") << QDate() << "";
    }

    void monthLongWritesTheMonthInWords()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(monthLong(date), text);
    }

    void monthFieldReportsTheFirstOfThePickedMonth()
    {
        auto picker = zorvane::testing::FakePicker::install();
        // The 9th is kept as given: the box shows only month and year, but the picker opens on
        // that very day.
        MonthField field(QStringLiteral("Month"), QDate(2025, 3, 9));
        QCOMPARE(field.box()->text(), QStringLiteral("March, 2025"));
        QList<QDate> reported;
        connect(&field, &MonthField::changed, [&](QDate d) { reported << d; });

        field.openPicker();
        QCOMPARE(picker->dateOpened, 1);
        QCOMPARE(picker->initial, QDate(2025, 3, 9));
        QCOMPARE(picker->first, QDate(2000, 1, 1));
        QCOMPARE(picker->last, QDate(2100, 1, 1));
        QCOMPARE(picker->helpText, QStringLiteral("Select any day of the month"));
        // Any day stands for its month, so 17 August is reported as 1 August.
        picker->answerDate(QDate(2025, 8, 17));
        QCOMPARE(reported, QList<QDate>{QDate(2025, 8, 1)});
        // The screen hands the month back; the field shows only what it is given.
        QCOMPARE(field.box()->text(), QStringLiteral("March, 2025"));

        field.openPicker();
        picker->answerDate(QDate());  // dismissed
        // A dismissed picker answers with an invalid date, which must not be reported, so the
        // count stays at one.
        QCOMPARE(reported.size(), 1);

        // A stored month before the calendar's first day opens on itself, so OK keeps it.
        MonthField old(QStringLiteral("Month"), QDate(1998, 5, 1));
        old.openPicker();
        QCOMPARE(picker->initial, QDate(1998, 5, 1));
        DateTimePicker::install(nullptr);
    }
};

QTEST_MAIN(FeeWidgetsTest)
#include "tst_fee_widgets.moc"
