/*
 * Shows Qt file dialogs without a nested event loop, suspends the calling coroutine until they
 * finish, then reads or writes the chosen file. makeFileDialog builds the dialog, and
 * FileDialogFinish has to be attached before open() so that it sees the outcome, which is either
 * paths or none. FileDialogs::current() answers an installed replacement if there is one and the
 * native dialogs otherwise. File errors arise after the dialog has closed and reach the caller
 * through the awaited task.
 */
#include "shared/admin_ui/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

// The picture kinds every image field accepts.
const QStringList& imageExtensions()
{
    static const QStringList kinds{"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    return kinds;
}

// {"png", "jpg"} becomes "*.png *.jpg", the form Qt expects between the brackets of a name filter.
QString starPatterns(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(u' ');
}

// The paths a file dialog closed with; none when it was cancelled or went away unanswered.
struct FileDialogOutcome {
    std::optional<QStringList> chosen;
    // Null until the caller suspends, and null again once its resumption is scheduled.
    std::coroutine_handle<> waiting;
    bool finished = false;
};

// Waits for a file dialog opened with open(). The caller goes on from the event loop, once
// the dialog has finished closing.
class FileDialogFinish {
public:
    explicit FileDialogFinish(QFileDialog* dialog) : dialog_(dialog)
    {
        // The handlers hold the shared state and not the awaiter, because the dialog can be
        // destroyed after the coroutine has gone on and the awaiter is gone.
        const auto state = state_;
        const auto finish = [state](std::optional<QStringList> chosen) {
            // A closed dialog reports twice, by finished and later by destroyed. Only the first
            // report counts, so chosen paths are not replaced by none.
            if (state->finished)
                return;
            state->finished = true;
            state->chosen = std::move(chosen);
            // Emptying the handle keeps the coroutine from being resumed twice. The zero timer
            // lets the dialog's signal handler return first.
            if (auto resume = std::exchange(state->waiting, nullptr))
                QTimer::singleShot(0, [resume] { resume.resume(); });
        };
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finish](int result) {
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                finish(dialog->selectedFiles());
            else
                finish(std::nullopt);
        });
        // Covers a dialog deleted before it finished, for example along with its window; without
        // this the caller would wait for good.
        QObject::connect(dialog, &QObject::destroyed, [finish] { finish(std::nullopt); });
    }
    // When the dialog has already finished, the caller goes straight on: no later signal would
    // wake it.
    bool await_ready() const noexcept { return state_->finished; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { state_->waiting = waiting; }
    std::optional<QStringList> await_resume() const { return state_->chosen; }

private:
    QPointer<QFileDialog> dialog_;
    std::shared_ptr<FileDialogOutcome> state_ = std::make_shared<FileDialogOutcome>();
};

QFileDialog* makeFileDialog(QWidget* parent, const QString& title)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is a child of the window and not of the widget passed in, so losing that widget
    // alone would leave it open.
    if (parent) {
        // The dialog goes with the screen that opened it.
        QObject::connect(parent, &QObject::destroyed, dialog, [dialog] {
            // QFileDialog makes done() protected, so it is called through QDialog. It emits
            // finished, which ends the wait with none.
            static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
            dialog->deleteLater();
        });
    }
    return dialog;
}

class NativeFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<PickedFile>> openFile(QWidget* parent, FileFilter filter) override
    {
        QFileDialog* dialog = makeFileDialog(parent, QStringLiteral("Open"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(filter.nameFilters());
        FileDialogFinish finished(dialog);  // a local: GCC 12 destroys a temporary awaiter twice
        dialog->open();
        const std::optional<QStringList> chosen = co_await finished;
        if (!chosen)
            co_return std::nullopt;
        // There is a first path: an accepted dialog with an empty selection was already turned
        // into none.
        co_return readPickedFile(chosen->first());
    }

    QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString suggestedName, QByteArray bytes,
                                                 SaveAccess access, EmptySave empty) override
    {
        if (bytes.isEmpty() && empty == EmptySave::AskNothing)
            co_return std::nullopt;
        QFileDialog* dialog = makeFileDialog(parent, QStringLiteral("Save"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // "report.xlsx" gives "xlsx", which Qt adds when the user types a name without a suffix. A
        // suggested name without one leaves the dialog's own filters in place.
        const QString suffix = QFileInfo(suggestedName).suffix();
        if (!suffix.isEmpty()) {
            dialog->setDefaultSuffix(suffix);
            // Offers "Files (*.xlsx)" first and "All files (*)" after it.
            dialog->setNameFilters(FileFilter::withExtensions({suffix}).nameFilters() +
                                   FileFilter::anyFile().nameFilters());
        }
        dialog->selectFile(suggestedName);
        FileDialogFinish finished(dialog);
        dialog->open();
        const std::optional<QStringList> chosen = co_await finished;
        if (!chosen)
            co_return std::nullopt;
        const QString path = chosen->first();
        // Throws on failure, so a path is answered only for a completed write.
        writeFileAtomically(path, bytes, access);
        co_return path;
    }
};

// One slot for the whole process, created on first use, so it works in any order of start-up. Null
// stands for the native dialogs.
std::shared_ptr<FileDialogs>& installedFileDialogs()
{
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}

}  // namespace

// ---- FileFilter ---------------------------------------------------------------------------

FileFilter FileFilter::withExtensions(const QStringList& extensions)
{
    FileFilter filter{Kind::Extensions, {}};
    // A copy, since it is changed in place: {".XLSX", "xlsx", "."} ends as {"xlsx"}, with the
    // duplicate and the bare dot dropped.
    for (QString extension : extensions) {
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        extension = extension.toLower();
        if (!extension.isEmpty() && !filter.extensions.contains(extension))
            filter.extensions << extension;
    }
    return filter;
}

FileFilter FileFilter::images() { return FileFilter{Kind::Images, {}}; }

FileFilter FileFilter::anyFile() { return FileFilter{Kind::Any, {}}; }

QStringList FileFilter::offeredExtensions() const
{
    switch (kind) {
    case Kind::Extensions:
        return extensions;
    case Kind::Images:
        return imageExtensions();
    case Kind::Any:
        break;
    }
    return {};
}

QStringList FileFilter::nameFilters() const
{
    switch (kind) {
    case Kind::Extensions:
        // An empty list falls through to "All files (*)", as "Files ()" would match nothing.
        if (!extensions.isEmpty())
            return {QStringLiteral("Files (%1)").arg(starPatterns(extensions))};
        break;
    case Kind::Images:
        return {QStringLiteral("Images (%1)").arg(starPatterns(imageExtensions()))};
    case Kind::Any:
        break;
    }
    return {QStringLiteral("All files (*)")};
}

// ---- The service ----------------------------------------------------------------------------

FileDialogs& FileDialogs::current()
{
    static NativeFileDialogs native;
    // The reference answered here lasts only as long as something owns the installed object, so
    // callers should not keep it across an install.
    if (const auto& dialogs = installedFileDialogs())
        return *dialogs;
    return native;
}

void FileDialogs::install(std::shared_ptr<FileDialogs> dialogs) { installedFileDialogs() = std::move(dialogs); }

void writeFileAtomically(const QString& path, const QByteArray& bytes, SaveAccess access)
{
    QSaveFile file(path);
    // Always throws, so each check that calls it ends the write. The reason is read before
    // cancelling, so it is the one of the failed step.
    const auto fail = [&file, &path] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // Set on the temporary file before anything is written, so the data is never readable by
    // others, not even for a moment; the rename keeps it.
    if (access == SaveAccess::OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    // A short write counts as a failure too, as on a full disk.
    if (file.write(bytes) != bytes.size())
        fail();
    // This is the step that replaces the target; when it fails there is nothing left to cancel, so
    // it throws directly.
    if (!file.commit())
        throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

PickedFile readPickedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()).toStdString());
    PickedFile picked{path, QFileInfo(path).fileName(), file.readAll()};
    // readAll() has no failure result and hands back what it got, so only error() tells a broken
    // read from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()).toStdString());
    return picked;
}

}  // namespace zorvane
