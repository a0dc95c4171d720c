#pragma once
// The picture tiles of the student form: the student's photo with its year, the father's
// photo and the two signatures. Each tile shows the picked file, else the stored picture,
// else a placeholder; picked files stay in the form until it saves.

#include "core/endpoints/admin_api.h"
#include "shared/admin_ui/file_dialogs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class QPushButton;

namespace zorvane {

class AppTextField;
class PictureView;

// The kinds in the order of the tiles, with their titles.
QList<std::pair<QString, QString>> studentPictureKinds();

// Picked files by kind, in the order the kinds were first picked (a new pick of a kind keeps
// its place).
using PickedPictures = QList<std::pair<QString, PickedFile>>;
void putPicked(PickedPictures& files, const QString& kind, PickedFile file);

class StudentPicturesBlock : public QWidget {
    Q_OBJECT
public:
    // `files` and `photoYear` belong to the form and are shared by its blocks.
    StudentPicturesBlock(AdminApi api, QStringList kinds, std::optional<qint64> studentId, PickedPictures* files,
                         AppTextField* photoYear, QWidget* parent = nullptr);

    PictureView* picture(const QString& kind) const { return pictures_.value(kind); }
    QPushButton* chooseButton(const QString& kind) const { return buttons_.value(kind); }

Q_SIGNALS:
    void picked(const QString& kind);

private:
    QCoro::Task<void> pick(QString kind);
    QCoro::Task<void> loadStored(QString kind);
    void showPicked(const QString& kind);

    AdminApi api_;
    std::optional<qint64> studentId_;
    PickedPictures* files_;
    QMap<QString, PictureView*> pictures_;
    QMap<QString, QPushButton*> buttons_;
};

// Uploads the picked pictures for a saved student, one after another in pick order; answers
// the kinds whose upload failed, in that order.
QCoro::Task<QStringList> uploadStudentPictures(AdminApi api, qint64 studentId, PickedPictures files,
                                               QString photoYear);

}  // namespace zorvane
