/*
 * Draws one tile for each requested picture kind and carries picture bytes between the file
 * dialog, the server and the form's list of picked files. That list is the shared state: a tile
 * reads it when built, a pick writes to it, and a stored picture is dropped if the list has gained
 * its kind meanwhile. Picking sends nothing. The upload is a separate function that works on its
 * own copy of the list and needs the id of a student already filed, so a new student's record has
 * to be saved first.
 */
#include "features/admin/students/student_pictures_block.h"

#include "core/endpoints/students_api.h"
#include "core/support/async.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/picture_view.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace zorvane {

namespace {

constexpr int kTileWidth = 150;
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 150;
constexpr int kTileGap = 16;
constexpr int kTitleGap = 6;

}  // namespace

// The order here decides the order of the tiles, whatever order the caller lists its kinds in.
// "photo" has its own calls for reading and uploading; the other kinds are passed on by name as
// documents.
QList<std::pair<QString, QString>> studentPictureKinds()
{
    return {{QStringLiteral("photo"), QStringLiteral("Student Photo")},
            {kFatherPhoto, QStringLiteral("Father's Photo")},
            {kFatherSign, QStringLiteral("Father's Signature")},
            {kGuardianSign, QStringLiteral("Gaurdian's Signature")}};
}

// Replacing in place keeps one entry per kind: picking photo, signature, photo leaves two entries,
// with the second photo still first.
void putPicked(PickedPictures& files, const QString& kind, PickedFile file)
{
    for (auto& entry : files)
        if (entry.first == kind) {
            entry.second = std::move(file);
            return;
        }
    files.append({kind, std::move(file)});
}

// The block keeps the pointer to the list and follows it again after each wait, so the list must
// live at least as long as the block.
StudentPicturesBlock::StudentPicturesBlock(AdminApi api, QStringList kinds, std::optional<qint64> studentId,
                                           PickedPictures* files, AppTextField* photoYear, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), studentId_(studentId), files_(files)
{
    auto* flow = new FlowLayout(this, kTileGap, kTileGap);
    for (const auto& [kind, title] : studentPictureKinds()) {
        if (!kinds.contains(kind))
            continue;
        auto* tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("tile-") + kind);
        tile->setFixedWidth(kTileWidth);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* heading = kit::plainLabel(title, tile);
        heading->setAlignment(Qt::AlignHCenter);
        heading->setWordWrap(true);
        kit::setText(heading, TextRole::BodyMedium, ColorRole::OnSurface, 700);
        column->addWidget(heading);
        column->addSpacing(kTitleGap);
        auto* picture = new PictureView(tile);
        picture->setObjectName(QStringLiteral("picture-") + kind);
        picture->setFixedSize(kFrameWidth, kFrameHeight);
        picture->setAccessibleName(title);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto* choose = new QPushButton(QStringLiteral("Choose"), tile);
        choose->setObjectName(QStringLiteral("choose-") + kind);
        choose->setAccessibleName(QStringLiteral("Choose ") + title);
        setButtonKind(choose, ButtonKind::Text);
        choose->setAutoDefault(false);
        // A C++17 lambda cannot capture a structured binding, and the click comes long after the
        // loop's list is gone, so the handler gets its own copy.
        const QString k = kind;
        connect(choose, &QPushButton::clicked, this, [this, k] { runDetached(pick(k)); });
        column->addWidget(choose, 0, Qt::AlignHCenter);
        if (kind == QStringLiteral("photo") && photoYear)
            column->addWidget(photoYear);
        // Both maps must hold the tile before showPicked runs below, because it uses the looked-up
        // picture and button without a null check.
        pictures_.insert(kind, picture);
        buttons_.insert(kind, choose);
        flow->addWidget(tile);
        // A block may be built after a pick was made. The pick is then shown and the stored
        // picture is not fetched; without a student id there is nothing to fetch and the tile
        // stays as it is.
        bool pickedAlready = false;
        for (const auto& entry : *files_)
            pickedAlready = pickedAlready || entry.first == kind;
        if (pickedAlready)
            showPicked(kind);
        else if (studentId_)
            runDetached(loadStored(kind));
    }
}

void StudentPicturesBlock::showPicked(const QString& kind)
{
    // A picked file without bytes leaves the frame as it was, yet the button still changes to
    // "Change".
    for (const auto& [k, file] : *files_)
        if (k == kind && !file.bytes.isEmpty())
            pictures_.value(kind)->setBytes(file.bytes);
    QPushButton* button = buttons_.value(kind);
    button->setText(QStringLiteral("Change"));
    // Read as it reads: "Choose Student Photo" becomes "Change Student Photo".
    const QString name = button->accessibleName();
    // "Choose " is seven characters long, hence mid(7). On a later pick the name already starts
    // with "Change " and is left alone.
    if (name.startsWith(QStringLiteral("Choose ")))
        button->setAccessibleName(QStringLiteral("Change ") + name.mid(7));
}

QCoro::Task<void> StudentPicturesBlock::pick(QString kind)
{
    QPointer<StudentPicturesBlock> self(this);
    const FileFilter filter = FileFilter::images();
    std::optional<PickedFile> file;
    try {
        file = co_await FileDialogs::current().openFile(this, filter);
    } catch (const std::exception&) {
        co_return;  // an unreadable file is as good as no pick
    }
    // The block can be destroyed while the dialog is open, so self is tested before any member is
    // used.
    if (!self || !file)
        co_return;
    // The list is updated before the signal goes out, so a listener that reads it finds the new
    // file.
    putPicked(*files_, kind, std::move(*file));
    showPicked(kind);
    Q_EMIT picked(kind);
}

QCoro::Task<void> StudentPicturesBlock::loadStored(QString kind)
{
    QPointer<StudentPicturesBlock> self(this);
    // The API handle and the id are copied into the coroutine, so the request does not reach into
    // the block while it waits.
    AdminApi api = api_;
    StudentsApi students(api);
    const qint64 id = *studentId_;
    std::optional<QByteArray> bytes;
    try {
        if (kind == QStringLiteral("photo"))
            bytes = co_await students.studentPhoto(id);
        else
            bytes = co_await students.studentDocument(id, kind);
    } catch (const std::exception&) {
        co_return;  // the placeholder stays; a missing picture is not worth a message
    }
    if (!self || !bytes)
        co_return;
    // A pick made while the stored picture loaded wins.
    for (const auto& entry : *files_)
        if (entry.first == kind)
            co_return;
    if (PictureView* view = pictures_.value(kind))
        view->setBytes(*bytes);
}

// The arguments are taken by value because the uploads outlive the call. Each file has its own
// try, so a failed photo is noted and the signatures after it are still sent.
QCoro::Task<QStringList> uploadStudentPictures(AdminApi api, qint64 studentId, PickedPictures files, QString photoYear)
{
    StudentsApi students(api);
    QStringList failed;
    for (const auto& [kind, file] : files) {
        try {
            if (kind == QStringLiteral("photo"))
                co_await students.uploadStudentPhotoWithYear(studentId, file.bytes, file.name, photoYear.trimmed());
            else
                co_await students.uploadStudentDocument(studentId, kind, file.bytes, file.name);
        } catch (const std::exception&) {
            failed << kind;
        }
    }
    co_return failed;
}

}  // namespace zorvane
