#pragma once
// File dialogs that answer from a script and keep what they were asked, installed for the
// length of a test. Unscripted, an open is cancelled and a save is cancelled.

#include "shared/admin_ui/file_dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace zorvane::testing {

class FakeFileDialogs : public FileDialogs {
public:
    struct SaveAsked {
        QString suggestedName;
        QByteArray bytes;
        SaveAccess access;
    };

    // The answers of the next open dialogs, in order; none is a cancel.
    std::deque<std::optional<PickedFile>> openAnswers;
    // The paths the next save dialogs choose, in order; none is a cancel.
    std::deque<std::optional<QString>> saveAnswers;

    QList<FileFilter> opened;  // every open dialog shown, with its filter
    QList<SaveAsked> saves;    // every save dialog shown
    QList<SaveAsked> written;  // the saves that were not cancelled
    // When set, a save that picked a path fails to write with this reason.
    std::optional<QString> saveFailure;
    // When set, an open dialog with no scripted answer left picks this file, named with the
    // first extension the dialog offers ("png" for pictures, none for any file).
    std::optional<QByteArray> anyOpenPicks;

    void answerOpen(QString name, QByteArray bytes)
    {
        openAnswers.push_back(PickedFile{QStringLiteral("/picked/") + name, name, std::move(bytes)});
    }
    void cancelOpen() { openAnswers.push_back(std::nullopt); }
    void answerSave(QString path) { saveAnswers.push_back(std::move(path)); }
    void cancelSave() { saveAnswers.push_back(std::nullopt); }

    QCoro::Task<std::optional<PickedFile>> openFile(QWidget*, FileFilter filter) override
    {
        opened << filter;
        std::optional<PickedFile> answer;
        if (!openAnswers.empty()) {
            answer = std::move(openAnswers.front());
            openAnswers.pop_front();
        } else if (anyOpenPicks) {
            const QStringList offered = filter.offeredExtensions();
            const QString name = QStringLiteral("picked")
                                 + (offered.isEmpty() ? QString() : QStringLiteral(".") + offered.first());
            answer = PickedFile{QStringLiteral("/picked/") + name, name, *anyOpenPicks};
        }
        co_return answer;
    }

    QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString suggestedName, QByteArray bytes,
                                                 SaveAccess access, EmptySave empty) override
    {
        if (bytes.isEmpty() && empty == EmptySave::AskNothing)
            co_return std::nullopt;  // as the real one: nothing to save, nothing asked
        saves << SaveAsked{suggestedName, bytes, access};
        std::optional<QString> path;
        if (!saveAnswers.empty()) {
            path = std::move(saveAnswers.front());
            saveAnswers.pop_front();
        }
        if (path && saveFailure)
            throw FileAccessError(saveFailure->toStdString());
        if (path)
            written << SaveAsked{suggestedName, bytes, access};
        co_return path;
    }

    static std::shared_ptr<FakeFileDialogs> install()
    {
        auto dialogs = std::make_shared<FakeFileDialogs>();
        FileDialogs::install(dialogs);
        return dialogs;
    }
};

}  // namespace zorvane::testing
