// The homework page as staff meet it: the list following the picker (another choice's list
// gone at once, only the latest answer shown), both local checks at once, a create with a
// document and an upload that failed retried on the same homework, editing and deleting
// from the list, a refused save, and the demo school keeping a created homework.
#include "../exams/results_fixture.h"
#include "support/test_theme.h"

#include "core/models/json_values.h"
#include "features/admin/homework/homework_page_screen.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/fake_file_dialogs.h"
#include "support/limit_after_arrival.h"
#include "support/table_keys.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QToolButton>
#include <optional>

using namespace zorvane;
using namespace zorvane::results_test;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::FakePicker;
using zorvane::testing::LimitAfterArrival;
using namespace zorvane::testing;

namespace {

Json homeworkRow(int id, const char* description, const Json& date = "2025-03-10")
{
    return Json{{"id", id},           {"campusName", "Main"}, {"className", "Class 1 A"}, {"subject", "Maths"},
                {"date", date},       {"dueDate", "2025-03-12"}, {"description", description}};
}

Json listReply(Json rows) { return Json{{"items", std::move(rows)}}; }

}  // namespace

class HomeworkPageScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    HomeworkPageScreen* screen = nullptr;
    std::shared_ptr<FakeFileDialogs> files;
    std::shared_ptr<FakePicker> dates;

    void open()
    {
        screen = f.open(new HomeworkPageScreen);
        awaitPicker(screen);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    AppTextField* description() { return screen->findChild<AppTextField*>("description"); }
    QPushButton* attach() { return screen->findChild<QPushButton*>("attach"); }
    QLabel* failure() { return screen->findChild<QLabel*>("failure"); }
    QLabel* dueError() { return screen->findChild<QLabel*>("dueDateError"); }
    QPushButton* saveButton()
    {
        QPushButton* button = buttonOf(screen, "Create");
        return button ? button : buttonOf(screen, "Update");
    }
    void pressSave() { QTest::mouseClick(saveButton(), Qt::LeftButton); }
    QString formTitle()
    {
        for (auto* card : screen->findChildren<SectionCard*>())
            if (card->titleLabel()->text().endsWith("Homework"))
                return card->titleLabel()->text();
        return {};
    }
    DateBox* dateBox(const QString& label)
    {
        for (DateBox* box : screen->findChildren<DateBox*>())
            if (box->box()->label() == label)
                return box;
        return nullptr;
    }
    void pickDate(const QString& label, QDate day)
    {
        dateBox(label)->openPicker();
        QVERIFY(dates->answerDate);
        dates->answerDate(day);
    }
    void chooseList(const QString& className = "Class 1", const QString& subject = "Maths")
    {
        chooseSheet(screen->picker(), className, subject);
    }
    // What the description cell of a row shows, drawn in the table (no widget of its own).
    QString descriptionText(int row)
    {
        QTableView* view = wideViewOf(table());
        return view->indexWidget(cellIndex(table(), row, 5)) ? QString() : cellReading(table(), row, 5);
    }
    // What the pointer resting on the description cell of a row shows.
    QString descriptionTip(int row)
    {
        QTableView* view = wideViewOf(table());
        const QPoint at = view->visualRect(cellIndex(table(), row, 5)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::text();
    }
    void typeDescription(const QString& text)
    {
        description()->setText(QString());
        QTest::keyClicks(description()->textEdit(), text);
    }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();  // controls take their real heights
    }
    void init()
    {
        f.start();
        scriptCriteria(f);
        files = FakeFileDialogs::install();
        dates = FakePicker::install();
        f.server->onAdmin("GET", "homework", FakeReply::json(200, listReply(Json::array({homeworkRow(5, "Exercise 4.2")}))));
        f.server->onAdmin("POST", "homework", FakeReply::json(200, Json{{"id", 55}}));
        f.server->onAdmin("PUT", "homework/5", FakeReply::empty(200));
        f.server->onAdmin("PUT", "homework/55", FakeReply::empty(200));
        f.server->onAdmin("POST", "homework/55/attachment", FakeReply::empty(200));
        f.server->onAdmin("POST", "homework/5/attachment", FakeReply::empty(200));
        f.server->onAdmin("DELETE", "homework/5", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        FileDialogs::install(nullptr);
        DateTimePicker::install(nullptr);
        screen = nullptr;
    }

    // "Attach Document" stands level with the two dates of its row.
    void theAttachButtonIsLevelWithTheDates()
    {
        open();
        QWidget* date = dateBox("Homework Date");
        QVERIFY(date);
        const auto middle = [this](QWidget* w) { return w->mapTo(screen, w->rect().center()).y(); };
        QTRY_VERIFY2(qAbs(middle(attach()) - middle(date)) <= 1,
                     qPrintable(QString("button %1, date %2").arg(middle(attach())).arg(middle(date))));
    }

    void theListFollowsThePicker()
    {
        open();
        QCOMPARE(table()->emptyLabel()->text(), QString("Choose the class and subject to see the homework."));
        choose(screen->picker()->classDrop(), "Class 1");
        choose(screen->picker()->sectionDrop(), "A");
        f.settle();
        QVERIFY(f.sent("GET", "homework").isEmpty());
        QTRY_VERIFY(!screen->picker()->subjects().empty());
        choose(screen->picker()->subjectDrop(), "Maths");
        QTRY_COMPARE(table()->rowCount(), 1);
        const RecordedRequest request = f.sent("GET", "homework").at(0);
        QCOMPARE(request.queryValue("classSectionId"), std::optional<QString>("100"));
        QCOMPARE(request.queryValue("subjectId"), std::optional<QString>("30"));
        QCOMPARE(request.queryValue("pageSize"), std::optional<QString>("200"));
        QCOMPARE(table()->headers(), (QStringList{"Campus", "Class", "Subject", "HomeworkDate", "SubmissionDate",
                                                  "Description", "Action"}));
        QCOMPARE(cellText(table(), 0, 3), QString("10/03/2025"));
        QCOMPARE(descriptionText(0), QString("Exercise 4.2"));
        QCOMPARE(actionTips(table(), 0, 6), (QStringList{"Edit", "Delete"}));

        // Another subject: the list on display goes at once; only the latest answer counts.
        // Answered by subject: the two loads may go out together on kept connections and
        // reach the server in either order.
        f.server->onAdmin("GET", "homework", [](const RecordedRequest& request) {
            if (request.queryValue("subjectId") == QString("30"))
                return FakeReply::json(200, listReply(Json::array()));
            return FakeReply::json(200, listReply(Json::array({homeworkRow(6, "Old answer")}))).withDelay(300);
        });
        choose(screen->picker()->subjectDrop(), "English");
        QVERIFY(!screen->list().has_value());
        QVERIFY(!table()->isVisible());
        choose(screen->picker()->subjectDrop(), "Maths");
        QTRY_VERIFY(screen->list().has_value());
        f.settle(400);
        QCOMPARE(f.sent("GET", "homework").size(), 3);
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
    }

    // A list on its way shows the loading sign in its place, never "No record found."; a list
    // that fails says why with "Try again", which loads it again.
    void aListOnItsWayShowsTheLoadingSign()
    {
        f.server->enqueueAdmin("GET", "homework", FakeReply::neverAnswer());
        // The list that never comes ends by the client's time limit before the test does, once
        // the test has seen it on its way: the limit may not run out before.
        LimitAfterArrival seen;
        f.shell->api().sharedClient()->setLimits({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
        open();
        chooseList();
        QTRY_COMPARE(f.sent("GET", "homework").size(), 1);
        f.shell->api().sharedClient()->setLimits({});
        auto* sign = screen->findChild<RecordList*>()->loadSign();
        QVERIFY(sign);
        QTRY_VERIFY(sign->isVisible());
        QCOMPARE(sign->state(), LoadSign::State::Loading);
        QVERIFY(!table()->isVisible());
        seen.release();

        f.server->enqueueAdmin("GET", "homework", FakeReply::json(500, Json{{"error", "Homework is being moved."}}));
        chooseList("Class 1", "English");
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QVERIFY(sign->isVisible());
        QVERIFY(!table()->isVisible());
        QPushButton* retry = buttonOf(sign, "Try again");
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(!sign->isVisible());
        QCOMPARE(table()->rowCount(), 1);
        QTRY_COMPARE(ApiClient::callsUnderWay(), 0);
    }

    // A long task takes two lines of its row, no more, cut as it is drawn; it is read, and shown
    // where the pointer rests, whole.
    void aLongDescriptionIsCutToTwoLines()
    {
        const std::string words = "Read the whole of chapter three and answer every question at its end, then learn the "
                                  "new words by heart and write each of them five times in the copy.";
        f.server->onAdmin("GET", "homework", FakeReply::json(200, listReply(Json::array({homeworkRow(5, words.c_str())}))));
        open();
        chooseList();
        QTRY_COMPARE(table()->rowCount(), 1);
        QTableView* view = wideViewOf(table());
        const QFontMetrics metrics(view->font());
        QVERIFY(metrics.horizontalAdvance(QString::fromStdString(words)) > 3 * view->columnWidth(cellIndex(table(), 0, 5).column()));
        const int twoLines = metrics.lineSpacing() + metrics.height();
        QTRY_VERIFY(view->rowHeight(0) >= twoLines);
        QVERIFY2(view->rowHeight(0) < twoLines + metrics.lineSpacing(), qPrintable(QString::number(view->rowHeight(0))));
        QCOMPARE(descriptionText(0), QString::fromStdString(words));
        QCOMPARE(descriptionTip(0), QString::fromStdString(words));
    }

    // The list taking the keyboard, the arrows move to a homework, and Delete asks before it
    // deletes that one.
    void aKeyboardUserDeletesTheCurrentRow()
    {
        f.server->onAdmin("GET", "homework",
                          FakeReply::json(200, listReply(Json::array({homeworkRow(5, "Exercise 4.2"), homeworkRow(6, "Read")}))));
        f.server->onAdmin("DELETE", "homework/6", FakeReply::empty(200));
        open();
        chooseList();
        QTRY_COMPARE(table()->rowCount(), 2);
        QTableView* view = wideViewOf(table());
        f.window->activateWindow();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QTest::keyClick(view, Qt::Key_Delete);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete this homework?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "homework/6").size(), 1);
        QVERIFY(f.sent("DELETE", "homework/5").isEmpty());
    }

    void bothChecksAtOnce()
    {
        open();
        chooseList();
        QTRY_VERIFY(screen->list().has_value());
        pickDate("Homework Date", QDate::currentDate().addDays(1));
        pressSave();
        QTRY_VERIFY(dueError()->isVisible());
        QCOMPARE(dueError()->text(), QString("The due date cannot be before the homework date."));
        QCOMPARE(description()->errorText(), std::optional<QString>("This field is required"));
        f.settle();
        QVERIFY(f.sent("POST", "homework").isEmpty());
        // The same day passes.
        pickDate("Submission Date", QDate::currentDate().addDays(1));
        typeDescription("Read chapter 2");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "homework").size(), 1);
        const QString day = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QCOMPARE(bodyText(f.sent("POST", "homework").at(0)),
                 QString(R"({"classSectionId":100,"subjectId":30,"date":"%1","dueDate":"%1","description":"Read chapter 2"})").arg(day));
    }

    void saveWithoutASubjectSendsNothing()
    {
        open();
        chooseList("Class 1", "");
        typeDescription("Read");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, section and subject."});
        f.settle();
        QVERIFY(f.sent("POST", "homework").isEmpty());
    }

    // The homework exists once the create succeeded: a failed upload leaves the form editing
    // it, so the retry updates it and attaches the document to it.
    // Outside text is shown as typed: a description's full text in its tooltip names no image
    // to load, and a picked file's name on the attach button keeps its "&" and takes no key.
    void outsideTextIsShownAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("image") << "Draw <img src=\"file:///etc/hostname\"> a map";
        QTest::newRow("bold") << "<b>x</b>";
        QTest::newRow("ampersand") << "R&D";
        QTest::newRow("double ampersand") << "A&&B";
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali");
    }
    void outsideTextIsShownAsTyped()
    {
        QFETCH(QString, text);
        f.server->onAdmin("GET", "homework",
                          FakeReply::json(200, listReply(Json::array({homeworkRow(5, text.toUtf8().constData())}))));
        open();
        chooseList();
        QTRY_COMPARE(table()->rowCount(), 1);
        // Drawn as plain text by the table; its tooltip as a tooltip reads it: rich text only when
        // it looks like markup.
        QCOMPARE(descriptionText(0), text);
        const QString tip = descriptionTip(0);
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), text);
        QVERIFY(!shown.toHtml().contains("<img"));

        files->answerOpen(text + ".pdf", "PDF-BYTES");
        QTest::mouseClick(attach(), Qt::LeftButton);
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(attach())->text(QAccessible::Name), text + ".pdf");
        QVERIFY(QKeySequence::mnemonic(attach()->text()).isEmpty());
    }

    void aFailedUploadIsRetriedOnTheSameHomework()
    {
        f.server->enqueueAdmin("POST", "homework/55/attachment", FakeReply::json(500, Json{{"error", "Upload failed."}}));
        open();
        chooseList();
        QTRY_VERIFY(screen->list().has_value());
        files->answerOpen("plan.pdf", "PDF-BYTES");
        QTest::mouseClick(attach(), Qt::LeftButton);
        QTRY_COMPARE(attach()->text(), QString("plan.pdf"));
        QCOMPARE(files->opened.at(0), FileFilter::anyFile());
        typeDescription("  Draw a map  ");
        pressSave();
        QTRY_VERIFY(failure()->isVisible());
        QCOMPARE(failure()->text(), QString("Upload failed."));
        QCOMPARE(f.sent("POST", "homework").size(), 1);
        QCOMPARE(formTitle(), QString("Edit Homework"));
        QCOMPARE(saveButton()->text(), QString("Update"));
        QCOMPARE(attach()->text(), QString("plan.pdf"));
        QCOMPARE(description()->text(), QString("  Draw a map  "));

        // The school lists the homework it made; the update reads it again there.
        Json made = homeworkRow(55, "Draw a map", ymd(QDate::currentDate()).toStdString());
        made["dueDate"] = ymd(QDate::currentDate()).toStdString();
        f.server->onAdmin("GET", "homework", FakeReply::json(200, listReply(Json::array({made}))));
        pressSave();
        QTRY_COMPARE(f.sent("POST", "homework/55/attachment").size(), 2);
        QCOMPARE(f.sent("POST", "homework").size(), 1);
        QCOMPARE(f.sent("PUT", "homework/55").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "homework/55").at(0)).endsWith(R"("description":"Draw a map"})"));
        const RecordedRequest upload = f.sent("POST", "homework/55/attachment").at(1);
        QVERIFY(upload.part("file"));
        QCOMPARE(upload.part("file")->fileName, QByteArray("plan.pdf"));
        QCOMPARE(upload.part("file")->body, QByteArray("PDF-BYTES"));
        QTRY_VERIFY(f.snacks.contains("success"));
        QCOMPARE(formTitle(), QString("Create Homework"));
        QCOMPARE(attach()->text(), QString("Attach Document"));
        QCOMPARE(description()->text(), QString());
        // The error text stays until the next save starts: that one cleared it.
        QVERIFY(!failure()->isVisible());
        // The list, the homework equal to it counted before each of the two saves, the read
        // again before the update, and the list after it.
        QTRY_COMPARE(f.sent("GET", "homework").size(), 5);
    }

    // An upload refused under "file", a field the form does not have, says why; the homework
    // it belongs to is being edited from then on.
    void anUploadRefusedUnderFileSaysWhy()
    {
        f.server->onAdmin("POST", "homework/55/attachment",
                          FakeReply::json(422, Json{{"errors", Json{{"file", Json::array({"The file is too large."})}}}}));
        open();
        chooseList();
        QTRY_VERIFY(screen->list().has_value());
        files->answerOpen("plan.pdf", "PDF-BYTES");
        QTest::mouseClick(attach(), Qt::LeftButton);
        QTRY_COMPARE(attach()->text(), QString("plan.pdf"));
        typeDescription("Draw a map");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "homework/55/attachment").size(), 1);
        QTRY_VERIFY(failure()->isVisible());
        QCOMPARE(failure()->text(), QString("The file is too large."));
        QCOMPARE(formTitle(), QString("Edit Homework"));
        QCOMPARE(attach()->text(), QString("plan.pdf"));
    }

    // Homework days written with an offset are listed as written, and an edit saved without a
    // change sends the same days back.
    void anEditSendsTheDaysWritten()
    {
        Json row = homeworkRow(5, "Exercise 4.2", "2025-03-10T00:00:00+05:00");
        row["dueDate"] = "2025-03-12T23:00:00-08:00";
        f.server->onAdmin("GET", "homework", FakeReply::json(200, listReply(Json::array({row}))));
        open();
        chooseList();
        QTRY_COMPARE(table()->rowCount(), 1);
        QCOMPARE(cellText(table(), 0, 3), QString("10/03/2025"));
        QCOMPARE(cellText(table(), 0, 4), QString("12/03/2025"));
        pressAction(table(), 0, 6, 0);
        QTRY_COMPARE(formTitle(), QString("Edit Homework"));
        QCOMPARE(screen->homeworkDate(), QDate(2025, 3, 10));
        QCOMPARE(screen->dueDate(), QDate(2025, 3, 12));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "homework/5").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "homework/5").at(0)),
                 QString(R"({"classSectionId":100,"subjectId":30,"date":"2025-03-10","dueDate":"2025-03-12","description":"Exercise 4.2"})"));
    }

    void editingAndDeletingFromTheList()
    {
        f.server->onAdmin("GET", "homework",
                          FakeReply::json(200, listReply(Json::array({homeworkRow(5, "Exercise 4.2", "not a date")}))));
        open();
        chooseList();
        QTRY_COMPARE(table()->rowCount(), 1);
        QCOMPARE(cellText(table(), 0, 3), QString());
        pressAction(table(), 0, 6, 0);
        QTRY_COMPARE(formTitle(), QString("Edit Homework"));
        QCOMPARE(description()->text(), QString("Exercise 4.2"));
        QCOMPARE(screen->homeworkDate(), QDate::currentDate());
        QCOMPARE(screen->dueDate(), QDate(2025, 3, 12));
        QVERIFY(buttonOf(screen, "Cancel")->isVisible());
        // The homework date is today, after the stored submission date.
        pickDate("Homework Date", QDate(2025, 3, 11));
        files->answerOpen("key.txt", "42");
        QTest::mouseClick(attach(), Qt::LeftButton);
        QTRY_COMPARE(attach()->text(), QString("key.txt"));
        pressSave();
        QTRY_COMPARE(f.sent("POST", "homework/5/attachment").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "homework/5").at(0)),
                 QString(R"({"classSectionId":100,"subjectId":30,"date":"2025-03-11","dueDate":"2025-03-12","description":"Exercise 4.2"})"));
        QTRY_COMPARE(formTitle(), QString("Create Homework"));

        // Deleting the homework in the form returns it to creating.
        pressAction(table(), 0, 6, 0);
        QTRY_COMPARE(formTitle(), QString("Edit Homework"));
        pressAction(table(), 0, 6, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete this homework?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "homework/5").size(), 1);
        QTRY_VERIFY(f.snacks.contains("delete"));
        QTRY_COMPARE(formTitle(), QString("Create Homework"));
        QCOMPARE(description()->text(), QString());
    }

    void aRefusedSaveKeepsTheForm_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("underDescription");
        QTest::addColumn<QString>("text");
        QTest::newRow("field errors") << R"({"errors":{"description":["Too short."]}})" << "Too short." << "";
        QTest::newRow("a message") << R"({"error":"Homework is closed."})" << "" << "Homework is closed.";
        // The form has no class-section field: the message takes the error line.
        QTest::newRow("a key the form lacks") << R"({"errors":{"classSectionId":["Unknown class-section."]}})" << ""
                                              << "Unknown class-section.";
        QTest::newRow("a known and an unknown key")
            << R"({"error":"Check the form.","errors":{"description":["Too short."],"subjectId":["No such subject."]}})"
            << "Too short." << "No such subject.";
    }
    void aRefusedSaveKeepsTheForm()
    {
        QFETCH(QString, body);
        QFETCH(QString, underDescription);
        QFETCH(QString, text);
        f.server->onAdmin("POST", "homework", FakeReply::json(422, Json::parse(body.toStdString())));
        open();
        chooseList();
        QTRY_VERIFY(screen->list().has_value());
        typeDescription("Read");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "homework").size(), 1);
        f.settle();
        QTRY_COMPARE(description()->errorText().value_or(QString()), underDescription);
        QCOMPARE(failure()->isVisible(), !text.isEmpty());
        QCOMPARE(failure()->text(), text);
        QCOMPARE(formTitle(), QString("Create Homework"));
        QCOMPARE(description()->text(), QString("Read"));
    }

    void theDemoSchoolKeepsACreatedHomework()
    {
        f.stop();
        f.startDemo();
        files = FakeFileDialogs::install();
        screen = f.open(new HomeworkPageScreen);
        awaitPicker(screen);
        PickDropdown* cls = screen->picker()->classDrop();
        choose(cls, cls->comboBox()->itemText(0));
        choose(screen->picker()->sectionDrop(), screen->picker()->sectionDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(!screen->picker()->subjects().empty());
        choose(screen->picker()->subjectDrop(), screen->picker()->subjectDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(screen->list().has_value());
        const int before = table()->rowCount();
        files->answerOpen("sheet.pdf", "PDF");
        QTest::mouseClick(attach(), Qt::LeftButton);
        QTRY_COMPARE(attach()->text(), QString("sheet.pdf"));
        typeDescription("Learn the poem");
        pressSave();
        QTRY_COMPARE(table()->rowCount(), before + 1);
        QStringList shown;
        for (int row = 0; row < table()->rowCount(); ++row)
            shown << descriptionText(row);
        QVERIFY(shown.contains("Learn the poem"));
    }
};

QTEST_MAIN(HomeworkPageScreenTest)
#include "tst_homework_page_screen.moc"
