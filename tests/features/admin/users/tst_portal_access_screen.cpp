// The portal logins page against the fake server: untrimmed single logins, the bulk body and
// its replies, the generated list kept until it is saved (owner-only) or discarded, and the
// masked password fields.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/users/portal_access_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "support/fake_file_dialogs.h"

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
    QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString suggestedName, QByteArray bytes,
                                                 SaveAccess access, EmptySave empty) override
    {
        const std::optional<QString> path =
            co_await FakeFileDialogs::saveFile(parent, suggestedName, bytes, access, empty);
        if (path)
            writeFileAtomically(*path, bytes, access);
        co_return path;
    }
};

const QByteArray kPortalCsv = "Kind,Login,Name,Password\r\nStudent,GVS-1,Ali,pw1\r\n";

}  // namespace

class PortalAccessScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    std::shared_ptr<FakeFileDialogs> files;
    PortalAccessScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new PortalAccessScreen);
        QTRY_COMPARE(f.sent("GET", "portal-access/classes").size(), 1);
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    void type(const QString& name, const QString& text)
    {
        AppTextField* input = field(name);
        QVERIFY2(input, qPrintable(name));
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }
    void press(const QString& name) { QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton); }
    QString shownMessage() { return screen->findChild<QLabel*>("portalMessage")->text(); }
    QString shownError() { return screen->findChild<QLabel*>("portalError")->text(); }

private slots:
    void initTestCase() { fastSnacks(); }
    void init()
    {
        f.start();
        files = FakeFileDialogs::install();
        f.server->onAdmin("GET", "portal-access/classes",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "31"}, {"name", "Grade 3"}},
                                                                           Json{{"id", 32.9}, {"name", "Grade 4"}}})}}));
    }
    void cleanup()
    {
        f.stop();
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

        type("cnic", " 35202 ");
        press("parentSave");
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
            QCOMPARE(eye->accessibleName(), QString("Hide password"));
        }
    }

    void bulkSendsTheChosenClassAndFlags()
    {
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::json(200, Json{{"message", "Done."}}));
        open();
        auto* drop = screen->findChild<AppDropdown*>("portalClass");
        QTRY_COMPARE(drop->comboBox()->count(), 3);
        QCOMPARE(drop->comboBox()->itemText(0), QString("All enrolled students (max 400 logins at a time)"));
        drop->comboBox()->setCurrentIndex(2);
        Q_EMIT drop->comboBox()->activated(2);
        screen->findChild<QCheckBox*>()->click();  // "Parents" off
        press("generate");
        QTRY_COMPARE(shownMessage(), QString("Done."));
        QCOMPARE(bodyText(f.sent("POST", "portal-access/bulk").at(0)),
                 QString(R"({"classSectionId":32,"parents":false,"students":true,"onlyMissing":true})"));
    }

    void bulkReplies_data()
    {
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
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, reply, "text/csv"));
        files->answerSave("/saved/logins.csv");
        open();
        const QDateTime before = QDateTime::currentDateTime();
        press("generate");
        QTRY_VERIFY(!screen->isBusy() && f.sent("POST", "portal-access/bulk").size() == 1);
        QCOMPARE(shownMessage(), message);
        QCOMPARE(shownError(), error);
        QCOMPARE(files->saves.size(), saveDialogs);
        if (saveDialogs) {
            const QString name = files->saves.at(0).suggestedName;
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
        writing->cancelSave();
        writing->answerSave(dir.filePath("logins.csv"));
        open();
        press("generate");
        QTRY_COMPARE(shownMessage(), QString("Logins were generated but the file was not saved."));
        QVERIFY(screen->hasUnsavedLogins());
        QVERIFY(!screen->findChild<QPushButton*>("generate")->isEnabled());
        QPushButton* again = buttonOf(screen, "Save again");
        QVERIFY(again && again->isVisible());
        again->click();
        QTRY_COMPARE(shownMessage(), QString("Logins generated and downloaded."));
        QCOMPARE(writing->saves.size(), 2);
        QCOMPARE(writing->saves.at(1).suggestedName, writing->saves.at(0).suggestedName);
        QFile saved(dir.filePath("logins.csv"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kPortalCsv);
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
        QVERIFY(saved.exists());
        QCOMPARE(saved.size(), qint64(0));
        QVERIFY(!screen->hasUnsavedLogins());
    }

    void failedWriteKeepsTheLoginsAndDiscardAsksFirst()
    {
        auto writing = std::make_shared<WritingFileDialogs>();
        FileDialogs::install(writing);
        f.server->onAdmin("POST", "portal-access/bulk", FakeReply::bytes(200, kPortalCsv, "text/csv"));
        writing->answerSave("/nonexistent-folder/sub/logins.csv");
        open();
        press("generate");
        QTRY_COMPARE(shownError(), QString("Something went wrong. Please try again."));
        QCOMPARE(shownMessage(), QString("Logins were generated but the file was not saved."));
        QVERIFY(screen->hasUnsavedLogins());

        for (const bool confirm : {false, true}) {
            buttonOf(screen, "Discard")->click();
            ConfirmPrompt* prompt = nullptr;
            QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
            QTest::mouseClick(confirm ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
            QTRY_COMPARE(screen->hasUnsavedLogins(), !confirm);
        }
        QVERIFY(screen->findChild<QPushButton*>("generate")->isEnabled());
    }

    void failedClassListLeavesTheAllItem()
    {
        f.server->onAdmin("GET", "portal-access/classes", FakeReply::json(500, Json{{"message", "Down."}}));
        open();
        QTRY_COMPARE(shownError(), QString("The school server had a problem (code 500). Please try again shortly."));
        QCOMPARE(screen->findChild<AppDropdown*>("portalClass")->comboBox()->count(), 1);
    }
};

QTEST_MAIN(PortalAccessScreenTest)
#include "tst_portal_access_screen.moc"
