#pragma once
// The files a user picks and saves, behind a small interface: the native file dialogs by
// default, a scripted fake in tests. Spreadsheet imports, pictures, attachments, sample
// sheets, login lists and report exports go through it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace zorvane {

// What an open dialog offers to pick.
struct FileFilter {
    enum class Kind { Extensions, Images, Any };

    Kind kind = Kind::Any;
    QStringList extensions{};  // Kind::Extensions: lower case, without the dot ("xlsx")

    // Files with one of these extensions; ".xlsx" and "xlsx" mean the same.
    static FileFilter withExtensions(const QStringList& extensions);
    static FileFilter images();
    static FileFilter anyFile();

    // The extensions the dialog lists for the filter (the image kinds for Images, none for Any).
    QStringList offeredExtensions() const;
    // The name filters of the dialog, e.g. "Files (*.xlsx *.xls)".
    QStringList nameFilters() const;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// A picked file, read whole when it was picked.
struct PickedFile {
    QString path;
    QString name;  // the file name without its folder
    QByteArray bytes;
};

// Who may read a saved file.
enum class SaveAccess {
    Default,    // as the system gives new files (an existing file keeps its own)
    OwnerOnly,  // read and write for the owner only (login lists and the like)
};

// A file that could not be read or written; its message names the file and the reason.
class FileAccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a save does without bytes.
enum class EmptySave {
    AskNothing,  // nothing to save: no dialog, answers none
    Offer,       // an empty file is still a file: the dialog is shown and an empty file written
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Asks for one existing file; answers it with its bytes, or none when the user cancels.
    // Fails with FileAccessError when the chosen file cannot be read.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QWidget* parent, FileFilter filter) = 0;

    // Asks where to save `bytes`, offering `suggestedName`, and writes them there at once and
    // whole (a failed write leaves an existing file as it was). Answers the chosen path, or
    // none when the user cancels; with no bytes it asks nothing and answers none, unless told
    // to offer the empty file. Fails with FileAccessError when the file cannot be written.
    virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString suggestedName, QByteArray bytes,
                                                         SaveAccess access = SaveAccess::Default,
                                                         EmptySave empty = EmptySave::AskNothing) = 0;

    static FileDialogs& current();
    static void install(std::shared_ptr<FileDialogs> dialogs);  // nullptr: the native dialogs again
};

// Writes `bytes` to `path` through a temporary file that replaces the target only once it is
// complete. Throws FileAccessError when that fails.
void writeFileAtomically(const QString& path, const QByteArray& bytes, SaveAccess access = SaveAccess::Default);

// Reads a file whole. Throws FileAccessError when that fails.
PickedFile readPickedFile(const QString& path);

}  // namespace zorvane
