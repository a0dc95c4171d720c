// The file dialog service: what its filters offer, the atomic writer with its owner-only
// choice, the dialogs as a user answers them, and the scripted fake the screens' tests use.
#include "shared/admin_ui/file_dialogs.h"
#include "support/fake_file_dialogs.h"
#include "support/task_result.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace zorvane;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::runTask;

// Checks the file dialog service from the filters it offers to the bytes and permissions on disk,
// in a temporary folder made anew for each test. A dialog test starts openFile or saveFile as a
// task, finds the dialog that appears, answers it as a user would, and only then runs the task to
// its result. That result has two layers: whether the task succeeded, and an optional that is
// empty when nothing was chosen. The writer and reader are also called directly, where failure is
// an exception. The last test replaces the real service with a scripted fake.
Q_DECLARE_METATYPE(zorvane::FileFilter)

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file is
// never mistaken for an empty one.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Set after the file exists and is closed, so the result is exactly what the test asked for
    // rather than what the process's default mask allowed at creation.
    QVERIFY(file.setPermissions(permissions));
}

// Covers read, write and execute for group and others. Masking a file's permissions with it gives
// zero only when nobody but the owner has access.
constexpr auto kOthersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// The file dialog open now, once it shows.
QFileDialog* shownFileDialog()
{
    QFileDialog* found = nullptr;
    // QTRY_VERIFY leaves its function with a bare return on failure, which a function returning a
    // pointer cannot do, so it is wrapped in a lambda that returns nothing.
    [&] {
        QTRY_VERIFY([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }());
    }();
    // Null when no dialog showed in time, so callers verify the pointer before using it.
    return found;
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString pathOf(const QString& name) const { return dir->filePath(name); }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        // The real service comes back after a test that installed the fake, so the next one does
        // not get scripted answers.
        FileDialogs::install(nullptr);
        // Destroying the folder object deletes the folder and all the test wrote in it.
        dir.reset();
    }

    // ---- Filters ------------------------------------------------------------------------

    void filtersOfferTheirKinds_data()
    {
        QTest::addColumn<FileFilter>("filter");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("nameFilters");
        // ".xlsx" loses its dot, "XLS" becomes "xls", and the third entry then repeats the first
        // and is dropped. The order given is kept.
        QTest::newRow("spreadsheets, dots and capitals dropped")
            << FileFilter::withExtensions({".xlsx", "XLS", "xlsx"}) << QStringList{"xlsx", "xls"}
            << QStringList{"Files (*.xlsx *.xls)"};
        QTest::newRow("images") << FileFilter::images() << QStringList{"png", "jpg", "jpeg", "gif", "bmp", "webp"}
                                << QStringList{"Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"};
        QTest::newRow("any file") << FileFilter::anyFile() << QStringList{} << QStringList{"All files (*)"};
        // Once its dot is stripped, "." leaves nothing, and a filter with no extensions accepts
        // all files instead of none.
        QTest::newRow("no extension left is any file")
            << FileFilter::withExtensions({"."}) << QStringList{} << QStringList{"All files (*)"};
    }
    void filtersOfferTheirKinds()
    {
        QFETCH(FileFilter, filter);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(filter.offeredExtensions(), offered);
        QCOMPARE(filter.nameFilters(), nameFilters);
    }

    // ---- The writer ---------------------------------------------------------------------

    void writerReplacesTheFileWholeAndLeavesNoTemporaryFile()
    {
        const QString path = pathOf("Student_Upload_Format.xlsx");
        // The old content is much longer than the new: writing 3 bytes over 4096 without replacing
        // the file would leave 4093 old ones behind.
        writePlain(path, QByteArray(4096, 'o'), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFileAtomically(path, "new");
        QCOMPARE(contentsOf(path), QByteArray("new"));
        // Hidden files are listed too, since a temporary file may have a name starting with a dot.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Student_Upload_Format.xlsx"});
    }

    void ownerOnlyLeavesOthersNoAccess_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file readable by all") << true;
    }
    void ownerOnlyLeavesOthersNoAccess()
    {
        QFETCH(bool, existing);
        const QString path = pathOf("logins.xlsx");
        // The second row starts from a file open to everyone, to show that its old permissions are
        // not carried over to the owner-only one.
        if (existing)
            writePlain(path, "old", QFileDevice::ReadOwner | QFileDevice::WriteOwner | kOthersMayRead);
        writeFileAtomically(path, "secret", SaveAccess::OwnerOnly);
        QCOMPARE(contentsOf(path), QByteArray("secret"));
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        QVERIFY(permissions.testFlag(QFileDevice::ReadOwner));
        QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
        QCOMPARE(permissions & kOthersMayRead, QFileDevice::Permissions());
    }

    void defaultAccessKeepsAnExistingFilesPermissions()
    {
        const QString path = pathOf("report.xlsx");
        const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        writePlain(path, "old", wide);
        writeFileAtomically(path, "new");
        // With the default access, the replacement takes over the old file's permissions: group
        // and others can still read, and gain neither write nor execute.
        QCOMPARE(QFile::permissions(path) & kOthersMayRead, QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    void aFailedWriteThrowsAndCreatesNothing()
    {
        // Neither parent folder exists, and the writer must fail rather than create them.
        const QString path = pathOf("missing/folder/file.xlsx");
        QVERIFY_THROWS_EXCEPTION(FileAccessError, writeFileAtomically(path, "bytes"));
        QVERIFY(!QFile::exists(path));
        // Looks for folders and hidden entries as well, so a half-made path or a leftover
        // temporary file would be noticed.
        QVERIFY(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void anUnreadableFileThrows()
    {
        QVERIFY_THROWS_EXCEPTION(FileAccessError, readPickedFile(pathOf("nothing-here.xlsx")));
    }

    // ---- The dialogs, answered by a user ------------------------------------------------

    void openReadsThePickedFile()
    {
        const QString path = pathOf("students.xlsx");
        writePlain(path, "PK sheet", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QWidget screen;
        screen.show();
        // The dialog is looked for before the task is run, so openFile must start its work when
        // called, not when awaited.
        auto task = FileDialogs::current().openFile(&screen, FileFilter::withExtensions({"xlsx", "xls"}));
        QFileDialog* dialog = shownFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{"Files (*.xlsx *.xls)"});
        dialog->selectFile(path);
        // QFileDialog makes accept protected while QDialog has it public, so the call goes through
        // the base class; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        const auto picked = runTask(std::move(task));
        QVERIFY(picked.ok());
        QVERIFY(picked.value->has_value());
        // Only the file's name is handed on, without its folder.
        QCOMPARE((*picked.value)->name, QString("students.xlsx"));
        QCOMPARE((*picked.value)->bytes, QByteArray("PK sheet"));
    }

    void cancelledDialogsAnswerNoneAndWriteNothing()
    {
        QWidget screen;
        screen.show();
        auto open = FileDialogs::current().openFile(&screen, FileFilter::anyFile());
        QFileDialog* openDialog = shownFileDialog();
        QVERIFY(openDialog);
        openDialog->reject();
        const auto opened = runTask(std::move(open));
        QVERIFY(opened.ok());
        // Cancelling is an ordinary answer: the task succeeds and its optional is empty.
        QVERIFY(!opened.value->has_value());

        auto save = FileDialogs::current().saveFile(&screen, "sample.xlsx", "bytes");
        QFileDialog* saveDialog = shownFileDialog();
        QVERIFY(saveDialog);
        // A name is selected before the dialog is rejected, to show that a selection alone writes
        // nothing.
        saveDialog->selectFile(pathOf("sample.xlsx"));
        saveDialog->reject();
        const auto saved = runTask(std::move(save));
        QVERIFY(saved.ok());
        QVERIFY(!saved.value->has_value());
        QVERIFY(QDir(dir->path()).isEmpty());
    }

    void saveWritesWhereTheUserChose()
    {
        QWidget screen;
        screen.show();
        auto save = FileDialogs::current().saveFile(&screen, "Student_Upload_Format.xlsx", "PK bytes",
                                                    SaveAccess::OwnerOnly);
        QFileDialog* dialog = shownFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        const QString path = pathOf("chosen.xlsx");
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        const auto saved = runTask(std::move(save));
        QVERIFY(saved.ok());
        // value_or turns a missing path into an empty string, so a cancelled save fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(saved.value->value_or(QString()), path);
        QCOMPARE(contentsOf(path), QByteArray("PK bytes"));
        // The owner-only choice given to saveFile must reach the writer through the dialog.
        QCOMPARE(QFile::permissions(path) & kOthersMayRead, QFileDevice::Permissions());
    }

    void saveWithoutBytesAsksNothing()
    {
        QWidget screen;
        screen.show();
        // No user answers here: by default, empty bytes end the task at once with no path, so it
        // can be run straight away.
        const auto saved = runTask(FileDialogs::current().saveFile(&screen, "empty.xlsx", QByteArray()));
        QVERIFY(saved.ok());
        QVERIFY(!saved.value->has_value());
        // Passes over widgets that are not file dialogs, and over hidden ones; just a visible file
        // dialog would fail this.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QFileDialog*>(widget) || !widget->isVisible());
    }

    // An empty file that is itself the answer (an empty list) is offered and written as it is.
    void anOfferedEmptyFileIsWritten()
    {
        QWidget screen;
        screen.show();
        auto save = FileDialogs::current().saveFile(&screen, "logins.csv", QByteArray(), SaveAccess::OwnerOnly,
                                                    EmptySave::Offer);
        QFileDialog* dialog = shownFileDialog();
        QVERIFY(dialog);
        const QString path = pathOf("logins.csv");
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        const auto saved = runTask(std::move(save));
        QVERIFY(saved.ok());
        QCOMPARE(saved.value->value_or(QString()), path);
        QVERIFY(QFile::exists(path));
        // This would compare against the marker text if the file could not be read, so it proves
        // the file is there and empty.
        QCOMPARE(contentsOf(path), QByteArray());
    }

    void aDialogGoesWithTheScreenThatOpenedIt()
    {
        auto screen = std::make_unique<QWidget>();
        screen->show();
        auto task = FileDialogs::current().openFile(screen.get(), FileFilter::images());
        QVERIFY(shownFileDialog());
        // Destroys the screen while its dialog is open. The task must still finish, as if
        // cancelled, or whoever awaits it would hang.
        screen.reset();
        const auto opened = runTask(std::move(task));
        QVERIFY(opened.ok());
        QVERIFY(!opened.value->has_value());
    }

    // ---- The fake -----------------------------------------------------------------------

    void fakeAnswersInOrderAndKeepsWhatItWasAsked()
    {
        // Open and save answers are scripted apart and each is used up in the order it was added.
        // A null parent is enough, as no dialog is shown.
        auto fake = FakeFileDialogs::install();
        fake->answerOpen("a.xlsx", "A");
        fake->cancelOpen();
        fake->answerSave("/saved/a.xlsx");
        fake->cancelSave();

        const auto first = runTask(FileDialogs::current().openFile(nullptr, FileFilter::withExtensions({"xlsx"})));
        const auto second = runTask(FileDialogs::current().openFile(nullptr, FileFilter::images()));
        const auto third = runTask(FileDialogs::current().openFile(nullptr, FileFilter::anyFile()));
        QCOMPARE((*first.value)->name, QString("a.xlsx"));
        QCOMPARE((*first.value)->bytes, QByteArray("A"));
        QVERIFY(!second.value->has_value());
        QVERIFY(!third.value->has_value());  // unscripted: cancelled
        // Every request is kept with its filter, the cancelled and unscripted ones included.
        QCOMPARE(fake->opened, (QList<FileFilter>{FileFilter::withExtensions({"xlsx"}), FileFilter::images(),
                                                  FileFilter::anyFile()}));

        const auto saved = runTask(FileDialogs::current().saveFile(nullptr, "a.xlsx", "X", SaveAccess::OwnerOnly));
        const auto cancelled = runTask(FileDialogs::current().saveFile(nullptr, "b.xlsx", "Y"));
        const auto empty = runTask(FileDialogs::current().saveFile(nullptr, "c.xlsx", QByteArray()));
        QCOMPARE(saved.value->value_or(QString()), QString("/saved/a.xlsx"));
        QVERIFY(!cancelled.value->has_value());
        QVERIFY(!empty.value->has_value());
        // Of three save calls, the one with empty bytes is not recorded, which leaves two; of
        // those, the cancelled one writes nothing, which leaves one.
        QCOMPARE(fake->saves.size(), 2);
        QCOMPARE(fake->written.size(), 1);
        QCOMPARE(fake->written[0].suggestedName, QString("a.xlsx"));
        QCOMPARE(fake->written[0].bytes, QByteArray("X"));
        QVERIFY(fake->written[0].access == SaveAccess::OwnerOnly);
    }
};

QTEST_MAIN(FileDialogsTest)
#include "tst_file_dialogs.moc"
