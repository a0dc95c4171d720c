// The portal logins page against the fake server: untrimmed single logins, the bulk body and
// its replies, the generated list kept until it is saved (owner-only) or discarded, and the
// masked password fields.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/users/portal_access_screen.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "support/fake_file_dialogs.h"
#include "support/test_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::FakeFileDialogs;

namespace {

// Save dialogs that really write, through the kit's atomic writer, into a folder of the test.
class WritingFileDialogs : public FakeFileDialogs {
public:
    // Adds the real write to the base fake, which still picks the answer and records the call. The
    // parameters are taken by value, so the coroutine's frame holds its own `bytes` for the write
    // that follows the co_await.
    QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString suggestedName, QByteArray bytes,
                                                 SaveAccess access, EmptySave empty) override
    {
        const std::optional<QString> path =
            co_await FakeFileDialogs::saveFile(parent, suggestedName, bytes, access, empty);
        // A cancelled dialog has no path and writes nothing. If the write throws, co_return is
        // never reached and the error comes out at the caller's co_await, so no path is handed
        // back for a file that was not written.
        if (path)
            writeFileAtomically(*path, bytes, access);
        co_return path;
    }
};

// Compared byte for byte with what was offered and what lies on disk, so the \r\n line ends count
// too.
const QByteArray kPortalCsv = "Kind,Login,Name,Password\r\nStudent,GVS-1,Ali,pw1\r\n";

}  // namespace

// Each test runs on the server and dialogs that init() sets up. A test that needs another class
// list or other dialogs replaces them before the page opens, since the page asks for the classes
// on opening.
class PortalAccessScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // The dialogs installed by init(). A test that installs a WritingFileDialogs of its own must
    // look at that one instead: this pointer then no longer names the dialogs in use.
    std::shared_ptr<FakeFileDialogs> files;
    // Null until the page is opened. The helpers below use it unchecked, so they may only be
    // called after that.
    PortalAccessScreen* screen = nullptr;

    // Returns once the class list has been asked for, which is before its items need be in the
    // drop-down: a test that chooses a class waits for the item count itself. A failed check here
    // leaves only this helper, and the test goes on.
    void open()
    {
        screen = f.open(new PortalAccessScreen);
        QTRY_COMPARE(f.sent("GET", "portal-access/classes").size(), 1);
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    // Sends real key presses, so the text passes through the field as a user's typing does, spaces
    // at either end included.
    void type(const QString& name, const QString& text)
    {
        AppTextField* input = field(name);
        QVERIFY2(input, qPrintable(name));
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }
    // A mouse click rather than a call of click(), so it has to reach the button as a user's
    // would; a disabled button ignores it.
    void press(const QString& name) { QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton); }
    // The label's text, whether or not the label is visible: an empty string stands for no
    // message.
    QString shownMessage() { return screen->findChild<QLabel*>("portalMessage")->text(); }
    QString shownError() { return screen->findChild<QLabel*>("portalError")->text(); }

private slots:
    void initTestCase()
    {
        // The shipped fonts and the theme's sizes, so that what fits here fits on screen.
        zorvane::testing::installTestTheme();
    }
    void init()
    {
        f.start();
        files = FakeFileDialogs::install();
        // Ids come in two awkward forms, a text and a fraction. The page has to send whole
        // numbers: 32.9 goes out as 32 in bulkSendsTheChosenClassAndFlags.
        f.server->onAdmin("GET", "portal-access/classes",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "31"}, {"name", "Grade 3"}},
                                                                           Json{{"id", 32.9}, {"name", "Grade 4"}}})}}));
    }
    void cleanup()
    {
        f.stop();
        // The installed dialogs are not part of the fixture, so f.stop() is not relied on to
        // remove them; their unused answers must not reach the next test.
        FileDialogs::install(nullptr);
        screen = nullptr;
    }

    void singleLoginsGoUntrimmedAndShowTheMessage()
    {
        f.server->onAdmin("POST", "portal-access/student", FakeReply::json(200, Json{{"message", "Set."}}));
        f.server->onAdmin("POST", "portal-access/parent",
                          FakeReply::json(422, Json{{"message", "Unknown CNIC."}}));
        open();
        type("regNo", " GVS-1 ");
        type("studentPassword", " pw 1 ");
        press("studentSave");
        QTRY_COMPARE(shownMessage(), QString("Set."));
        QCOMPARE(bodyText(f.sent("POST", "portal-access/student").at(0)),
                 QString(R"({"regNo":" GVS-1 ","password":" pw 1 "})"));

        // The parent password is left alone on purpose: it goes out as "" in the body below, not
        // left out and not stopped by the page.
        type("cnic", " 35202 ");
        press("parentSave");
        // For a 422 the page shows its own general sentence; the server's "Unknown CNIC." does not
        // appear.
        QTRY_COMPARE(shownError(), QString("Some of the information is not valid. Please check and try again."));
        QVERIFY(screen->message() == std::nullopt);  // each run clears the previous message
        QCOMPARE(bodyText(f.sent("POST", "portal-access/parent").at(0)), QString(R"({"cnic":" 35202 ","password":""})"));
        QVERIFY(!screen->isBusy());
    }

    void passwordsAreMaskedUntilShown()
    {
        open();
        for (const QString name : {"studentPassword", "parentPassword"}) {
            QCOMPARE(field(name)->lineEdit()->echoMode(), QLineEdit::Password);
            auto* eye = screen->findChild<QToolButton*>(name + "Show");
            QVERIFY(eye);
            eye->click();
            QCOMPARE(field(name)->lineEdit()->echoMode(), QLineEdit::Normal);
            // The name tells what the next press does, so it reads "Hide" once the password is
            // shown.
            QCOMPARE(eye->accessibleName(), QString("Hide password"));
        }
    }

    void bulkSendsTheChosenClassAndFlags()
    {
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::json(200, Json{{"message", "Done."}}));
        open();
        auto* drop = screen->findChild<AppDropdown*>("portalClass");
        // The "All" item plus the two classes from init(). Waiting for all three matters, as index
        // 2 does not exist before the reply is taken in.
        QTRY_COMPARE(drop->comboBox()->count(), 3);
        QCOMPARE(drop->comboBox()->itemText(0), QString("All enrolled students (max 400 logins at a time)"));
        drop->comboBox()->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test
        // emits it itself.
        Q_EMIT drop->comboBox()->activated(2);
        // Found without a name, so this is the first check box in the page's child order. Another
        // one placed before it would be switched off instead, and the body below would differ.
        screen->findChild<QCheckBox*>()->click();  // "Parents" off
        press("generate");
        QTRY_COMPARE(shownMessage(), QString("Done."));
        QCOMPARE(bodyText(f.sent("POST", "portal-access/bulk").at(0)),
                 QString(R"({"classSectionId":32,"parents":false,"students":true,"onlyMissing":true})"));
    }

    // On a narrow window every choice and button of the page reads whole and the page stays
    // inside the window: the long choice wraps its text rather than losing its end.
    void narrowWindowShowsEveryChoiceWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("tablet") << 600;
        QTest::newRow("phone") << 360;
    }
    void narrowWindowShowsEveryChoiceWhole()
    {
        QFETCH(int, width);
        screen = f.open(new PortalAccessScreen, width);
        QTRY_COMPARE(f.sent("GET", "portal-access/classes").size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The window must really have the width asked for, or the checks below would measure a
        // roomier layout.
        QCOMPARE(f.window->width(), width);
        QCoreApplication::processEvents();

        for (QCheckBox* box : screen->findChildren<QCheckBox*>()) {
            // The check box without text is the wrapped choice; its words stand in a label of
            // their own, measured below.
            if (box->text().isEmpty())
                continue;
            // A check box keeps its text on one line, so one narrower than its size hint cuts the
            // text off.
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
            QVERIFY(f.window->rect().contains(QRect(box->mapTo(f.window.get(), QPoint()), box->size())));
        }
        auto* text = screen->findChild<QLabel*>("onlyMissingText");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QString("Only those without a password yet"));
        // The narrower the label, the more lines it wraps to and the more height it needs; a lower
        // label would lose its last line.
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QString("%1 high, needs %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
        QVERIFY(f.window->rect().contains(QRect(text->mapTo(f.window.get(), QPoint()), text->size())));
        for (QPushButton* button : screen->findChildren<QPushButton*>()) {
            if (button->isVisible())
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
    }

    // The long choice is a check box like the others: named by its text, reached with Tab from
    // the choice before it, toggled by Space or by a click on its text.
    void theWrappedChoiceWorksLikeACheckBox()
    {
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::json(200, Json{{"message", "Done."}}));
        open();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // A widget reports focus only in the active window, so without this the hasFocus() waits
        // below could time out.
        QApplication::setActiveWindow(f.window.get());
        auto* text = screen->findChild<QLabel*>("onlyMissingText");
        // The label's buddy is the check box it speaks for; this link is how the test gets from
        // the text to the box.
        auto* box = qobject_cast<QCheckBox*>(text->buddy());
        QVERIFY(box);
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), text->text());
        QVERIFY(box->isChecked());

        QCheckBox* students = nullptr;
        for (QCheckBox* candidate : screen->findChildren<QCheckBox*>())
            if (candidate->text() == QLatin1String("Students"))
                students = candidate;
        QVERIFY(students);
        students->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(students->hasFocus());
        QTest::keyClick(students, Qt::Key_Tab);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        // From checked, Space clears it, this click sets it and the next clears it again, so the
        // request below carries onlyMissing false.
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(!box->isChecked());

        press("generate");
        QTRY_COMPARE(shownMessage(), QString("Done."));
        // No class was chosen, and "All" is sent as id 0.
        QCOMPARE(bodyText(f.sent("POST", "portal-access/bulk").at(0)),
                 QString(R"({"classSectionId":0,"parents":true,"students":true,"onlyMissing":false})"));
    }

    void theGenerateButtonReadsItsAmpersand()
    {
        open();
        auto* generate = screen->findChild<QPushButton*>("generate");
        // A single & in a button's text marks a shortcut letter and is not read out, so the name
        // has this & only if the text escapes it as &&.
        QCOMPARE(QAccessible::queryAccessibleInterface(generate)->text(QAccessible::Name),
                 QString("Generate & download"));
    }

    void bulkReplies_data()
    {
        // The body alone decides the outcome: a JSON object is a message, text that opens like one
        // but does not parse is an error, and everything else, even the JSON list [1] or nothing
        // at all, is the file.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("saveDialogs");
        QTest::newRow("message") << QByteArray(R"({"message":"Nobody is missing."})") << "Nobody is missing." << "" << 0;
        QTest::newRow("object without message") << QByteArray(R"({"count":3})") << "" << "" << 0;
        QTest::newRow("bad json") << QByteArray("{oops") << "" << "Something went wrong. Please try again." << 0;
        QTest::newRow("csv") << kPortalCsv << "Logins generated and downloaded." << "" << 1;
        QTest::newRow("json list is a csv") << QByteArray("[1]") << "Logins generated and downloaded." << "" << 1;
        QTest::newRow("empty") << QByteArray() << "Logins generated and downloaded." << "" << 1;
    }
    void bulkReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(int, saveDialogs);
        // Every row is sent as text/csv, the JSON ones too, so the page cannot tell them apart by
        // content type.
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, reply, "text/csv"));
        files->answerSave("/saved/logins.csv");
        open();
        const QDateTime before = QDateTime::currentDateTime();
        press("generate");
        // The page is also not busy before the run begins, so the count of requests is needed to
        // know that it took place.
        QTRY_VERIFY(!screen->isBusy() && f.sent("POST", "portal-access/bulk").size() == 1);
        QCOMPARE(shownMessage(), message);
        QCOMPARE(shownError(), error);
        QCOMPARE(files->saves.size(), saveDialogs);
        if (saveDialogs) {
            const QString name = files->saves.at(0).suggestedName;
            // The minute may turn between the press and the reply, so the name for either end of
            // the run is accepted.
            QVERIFY2(name == PortalAccessScreen::csvFileName(before)
                         || name == PortalAccessScreen::csvFileName(QDateTime::currentDateTime()),
                     qPrintable(name));
            QCOMPARE(files->saves.at(0).bytes, reply);
            QCOMPARE(files->saves.at(0).access, SaveAccess::OwnerOnly);
        }
        QVERIFY(!screen->hasUnsavedLogins());
    }

    void fileNameIsTheMinuteOfTheReply()
    {
        // 07:05:59 gives 0705: the seconds are dropped, not rounded up to 0706, and single digits
        // are padded.
        QCOMPARE(PortalAccessScreen::csvFileName(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 59))),
                 QString("portal-logins-20260304-0705.csv"));
    }

    // A cancelled save keeps the list; "Save again" writes the same bytes for the owner only.
    void cancelledSaveKeepsTheLoginsUntilSavedAgain()
    {
        auto writing = std::make_shared<WritingFileDialogs>();
        FileDialogs::install(writing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, kPortalCsv, "text/csv"));
        // Answers are used in the order they are queued: the first dialog is cancelled, and the
        // one from "Save again" gets the path.
        writing->cancelSave();
        writing->answerSave(dir.filePath("logins.csv"));
        open();
        press("generate");
        QTRY_COMPARE(shownMessage(), QString("Logins were generated but the file was not saved."));
        QVERIFY(screen->hasUnsavedLogins());
        // While a list is held no new one can be generated, so the only copy of these passwords is
        // not replaced.
        QVERIFY(!screen->findChild<QPushButton*>("generate")->isEnabled());
        QPushButton* again = buttonOf(screen, "Save again");
        QVERIFY(again && again->isVisible());
        again->click();
        QTRY_COMPARE(shownMessage(), QString("Logins generated and downloaded."));
        QCOMPARE(writing->saves.size(), 2);
        // The name is kept along with the bytes, so saving again in a later minute does not change
        // it.
        QCOMPARE(writing->saves.at(1).suggestedName, writing->saves.at(0).suggestedName);
        QFile saved(dir.filePath("logins.csv"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kPortalCsv);
        // Only the group and other bits are compared, and none may be set; the owner's bits are
        // left out of the check.
        QCOMPARE(saved.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(!screen->hasUnsavedLogins());
        QVERIFY(screen->findChild<QPushButton*>("generate")->isEnabled());
        QCOMPARE(f.sent("POST", "portal-access/bulk").size(), 1);  // never generated twice
    }

    // An empty list is a file like any other: it is offered for saving, and "saved" is said only
    // once it was written; a cancelled dialog keeps it for "Save again" or "Discard".
    void anEmptyListIsOfferedAndSavedOnlyWhenWritten()
    {
        auto writing = std::make_shared<WritingFileDialogs>();
        FileDialogs::install(writing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, QByteArray(), "text/csv"));
        writing->cancelSave();
        writing->answerSave(dir.filePath("logins.csv"));
        open();
        press("generate");
        QTRY_COMPARE(writing->saves.size(), 1);
        QTRY_COMPARE(shownMessage(), QString("Logins were generated but the file was not saved."));
        QVERIFY(screen->hasUnsavedLogins());
        QPushButton* again = buttonOf(screen, "Save again");
        QVERIFY(again && again->isVisible());
        QVERIFY(buttonOf(screen, "Discard")->isVisible());
        again->click();
        QTRY_COMPARE(shownMessage(), QString("Logins generated and downloaded."));
        QCOMPARE(writing->written.size(), 1);
        QFile saved(dir.filePath("logins.csv"));
        // QFile::size() is 0 for a missing file as well, so the size below proves an empty file
        // only together with this.
        QVERIFY(saved.exists());
        QCOMPARE(saved.size(), qint64(0));
        QVERIFY(!screen->hasUnsavedLogins());
    }

    void failedWriteKeepsTheLoginsAndDiscardAsksFirst()
    {
        auto writing = std::make_shared<WritingFileDialogs>();
        FileDialogs::install(writing);
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, kPortalCsv, "text/csv"));
        // The dialog gives a path, but its folder does not exist, so the write is what fails, not
        // the choice of file.
        writing->answerSave("/nonexistent-folder/sub/logins.csv");
        open();
        press("generate");
        QTRY_COMPARE(shownError(), QString("Something went wrong. Please try again."));
        QCOMPARE(shownMessage(), QString("Logins were generated but the file was not saved."));
        QVERIFY(screen->hasUnsavedLogins());

        // Cancelling comes first because it must leave the list in place for the second round,
        // which confirms and drops it.
        for (const bool confirm : {false, true}) {
            buttonOf(screen, "Discard")->click();
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
            QTest::mouseClick(confirm ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
            // The closed prompt must be gone before the next round, or findChild could return it
            // in place of the new one.
            QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
            QTRY_COMPARE(screen->hasUnsavedLogins(), !confirm);
        }
        QVERIFY(screen->findChild<QPushButton*>("generate")->isEnabled());
    }

    void failedClassListLeavesTheAllItem()
    {
        // Takes the place of the good reply from init(), so it has to be set before open() asks.
        f.server->onAdmin("GET", "portal-access/classes", FakeReply::json(500, Json{{"message", "Down."}}));
        open();
        // Said under the drop-down, with "Try again"; "All" stays to choose.
        auto* line = screen->findChild<ChoiceFailure*>("portalClassError");
        QTRY_VERIFY(line->failed());
        QCOMPARE(line->messageLabel()->text(),
                 QString("The classes could not be loaded. The school server had a problem (code 500). Please try again shortly."));
        QCOMPARE(screen->findChild<AppDropdown*>("portalClass")->comboBox()->count(), 1);
        f.server->onAdmin("GET", "portal-access/classes",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 31}, {"name", "Grade 3 - A"}}})}}));
        line->retryButton()->click();
        // "All" plus the one class that the second reply holds.
        QTRY_COMPARE(screen->findChild<AppDropdown*>("portalClass")->comboBox()->count(), 2);
        QVERIFY(!line->failed());
    }
};

QTEST_MAIN(PortalAccessScreenTest)
#include "tst_portal_access_screen.moc"
