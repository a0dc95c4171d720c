#include "features/admin/students/student_actions.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace zorvane {

namespace {

constexpr int kChangeSectionWidth = 440;
constexpr int kBulkDeleteWidth = 440;
constexpr int kReadmitWidth = 400;
// The change-section dialog asks in pages of this size and takes the whole class-section;
// the bulk delete lists the first page only.
constexpr int kMovePage = 500;
constexpr int kDeletePage = 200;
constexpr int kReadmitReasonLength = 500;
constexpr int kDeletedLineWeight = 700;

}  // namespace

// ---- ChangeSectionDialog ------------------------------------------------------------------------------

ChangeSectionDialog::ChangeSectionDialog(AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Change class section"), kChangeSectionWidth, parent)
{
    from_ = new PickDropdown(QStringLiteral("From class and section"), kChangeSectionWidth);
    form()->addWidget(from_);
    loading_ = progressLine(this);
    loading_->hide();
    form()->addWidget(loading_);
    tickList_ = tickRowList(tickColumn_, this);
    form()->addWidget(tickList_);
    to_ = new PickDropdown(QStringLiteral("To class and section"), kChangeSectionWidth);
    form()->addWidget(to_);

    cancel_ = addButton(QStringLiteral("Cancel"), false);
    move_ = addButton(QStringLiteral("Move"), true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(move_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    connect(to_, &PickDropdown::changed, this, [this](qint64 id) {
        if (!lookups_)
            return;
        toChoice_ = classSectionById(*lookups_, id);
        to_->setValue(id);
        refresh();
    });
    refresh();
}

void ChangeSectionDialog::lookupsArrived()
{
    from_->setItems(classSectionItems(*lookups_));
    to_->setItems(classSectionItems(*lookups_));
}

void ChangeSectionDialog::refresh()
{
    loading_->setVisible(loadingStudents_);
    from_->setEnabled(!busy_);
    to_->setEnabled(!busy_);
    for (QCheckBox* tick : ticks_)
        tick->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    move_->setEnabled(fromChoice_ && toChoice_ && fromChoice_->id != toChoice_->id && !ticked_.isEmpty() && !busy_);
}

QCoro::Task<void> ChangeSectionDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    fromChoice_ = option;
    from_->setValue(option ? std::optional<qint64>(option->id) : std::nullopt);
    students_.clear();
    ticked_.clear();
    loadingStudents_ = option.has_value();
    showStudents();
    refresh();
    if (!option)
        co_return;

    Alive<ChangeSectionDialog> self(this);
    AdminApi api = api_;
    std::vector<StudentRow> rows;
    std::optional<QString> failure;
    try {
        rows = co_await classSectionStudents(api, *option, kMovePage, true);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || self->fromChoice_ != option)
        co_return;
    if (failure) {
        self->setError(failure);
    } else {
        self->students_ = std::move(rows);
        for (const StudentRow& row : self->students_)
            self->ticked_.append(row.id);
    }
    self->loadingStudents_ = false;
    self->showStudents();
    self->refresh();
}

void ChangeSectionDialog::showStudents()
{
    clearTickRows(ticks_);
    for (const StudentRow& row : students_) {
        QCheckBox* tick = studentTick(row, QStringLiteral("move-"), this);
        tick->setChecked(ticked_.contains(row.id));
        const qint64 id = row.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            // A re-ticked student goes to the end of the order sent.
            ticked_.removeAll(id);
            if (on)
                ticked_.append(id);
            refresh();
        });
        tickColumn_->insertWidget(tickColumn_->count() - 1, tick);
        tick->show();  // now, so that the list measures it
        ticks_.append(tick);
    }
    fitTickRows(tickList_);
}

QCoro::Task<void> ChangeSectionDialog::save()
{
    if (!move_->isEnabled())
        co_return;
    const QList<qint64> ids = ticked_;
    const ClassSectionOption target = *toChoice_;
    setError(std::nullopt);
    Alive<ChangeSectionDialog> self(this);
    AdminApi api = api_;
    ServerAction request = [api, ids, target]() -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().changeSection(ids, target.id);
    };
    const QString done = QString::number(ids.size()) + QStringLiteral(" student(s) moved to ") +
                         classSectionText(target) + QStringLiteral(".");
    // Every argument is a local: GCC 12 destroys a temporary made in a co_await twice.
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    QWidget* context = parentWidget();
    std::optional<QString> doneText = done;
    const std::optional<QString> failure =
        co_await guardedRequest(context, std::move(setBusy), std::move(request), std::move(doneText));
    if (!self)
        co_return;
    if (failure)
        self->setError(failure);
    else
        self->accept();
}

// ---- BulkDeleteDialog -----------------------------------------------------------------------------------

QString keptLine(const BulkDeleteResult& result)
{
    QStringList reasons;
    for (const auto& [id, reason] : result.skipped)
        if (!reasons.contains(reason))
            reasons.append(reason);
    return QString::number(result.skipped.size()) + QStringLiteral(" kept: ") + reasons.join(QStringLiteral("; "));
}

BulkDeleteDialog::BulkDeleteDialog(AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Delete students"), kBulkDeleteWidth, parent)
{
    form()->addWidget(dialogNote(
        QStringLiteral("Only students without fee, result or attendance records are deleted; the others are kept."), this));
    from_ = new PickDropdown(QStringLiteral("Class and section"), kBulkDeleteWidth);
    form()->addWidget(from_);
    loading_ = progressLine(this);
    loading_->hide();
    form()->addWidget(loading_);
    tickList_ = tickRowList(tickColumn_, this);
    form()->addWidget(tickList_);
    confirm_ = new AppTextField(QStringLiteral("Type DELETE to confirm"), 1, this);
    form()->addWidget(confirm_);

    deletedLine_ = new QLabel(this);
    deletedLine_->setTextFormat(Qt::PlainText);
    kit::setText(deletedLine_, TextRole::BodyMedium, ColorRole::Success, kDeletedLineWeight);
    deletedLine_->hide();
    form()->addWidget(deletedLine_);
    keptLine_ = new QLabel(this);
    keptLine_->setTextFormat(Qt::PlainText);
    keptLine_->setWordWrap(true);
    setTextColor(keptLine_, ColorRole::Warning);
    keptLine_->hide();
    form()->addWidget(keptLine_);

    close_ = addButton(QStringLiteral("Cancel"), false);
    delete_ = addButton(QStringLiteral("Delete"), true);
    setButtonKind(delete_, ButtonKind::Danger);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (result_)
            accept();
        else
            reject();
    });
    connect(delete_, &QPushButton::clicked, this, [this] { runDetached(remove()); });
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    connect(confirm_, &AppTextField::textEdited, this, [this] { refresh(); });
    refresh();
}

void BulkDeleteDialog::lookupsArrived() { from_->setItems(classSectionItems(*lookups_)); }

void BulkDeleteDialog::refresh()
{
    const bool frozen = busy_ || result_.has_value();
    loading_->setVisible(loadingStudents_);
    from_->setEnabled(!frozen);
    for (QCheckBox* tick : ticks_)
        tick->setEnabled(!frozen);
    confirm_->setEnabled(!result_);
    close_->setText(result_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    close_->setEnabled(!busy_);
    delete_->setVisible(!result_);
    delete_->setEnabled(!ticked_.isEmpty() && confirm_->text().trimmed() == QStringLiteral("DELETE") && !busy_ &&
                        !result_);
}

QCoro::Task<void> BulkDeleteDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    if (busy_ || result_)
        co_return;
    choice_ = option;
    from_->setValue(option ? std::optional<qint64>(option->id) : std::nullopt);
    students_.clear();
    ticked_.clear();
    loadingStudents_ = option.has_value();
    showStudents();
    refresh();
    if (!option)
        co_return;

    Alive<BulkDeleteDialog> self(this);
    AdminApi api = api_;
    std::vector<StudentRow> rows;
    std::optional<QString> failure;
    try {
        rows = co_await classSectionStudents(api, *option, kDeletePage, false);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || self->choice_ != option)
        co_return;
    if (failure)
        self->setError(failure);
    else
        self->students_ = std::move(rows);
    self->loadingStudents_ = false;
    self->showStudents();
    self->refresh();
}

void BulkDeleteDialog::showStudents()
{
    clearTickRows(ticks_);
    for (const StudentRow& row : students_) {
        QCheckBox* tick = studentTick(row, QStringLiteral("del-"), this);
        tick->setChecked(ticked_.contains(row.id));
        const qint64 id = row.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            ticked_.removeAll(id);
            if (on)
                ticked_.append(id);
            refresh();
        });
        tickColumn_->insertWidget(tickColumn_->count() - 1, tick);
        tick->show();  // now, so that the list measures it
        ticks_.append(tick);
    }
    fitTickRows(tickList_);
}

QCoro::Task<void> BulkDeleteDialog::remove()
{
    if (!delete_->isEnabled())
        co_return;
    const QList<qint64> ids = ticked_;
    setError(std::nullopt);
    Alive<BulkDeleteDialog> self(this);
    AdminApi api = api_;
    auto answer = std::make_shared<BulkDeleteResult>();
    ServerAction request = [api, ids, answer]() -> QCoro::Task<void> {
        AdminApi call = api;
        *answer = co_await call.students().bulkDeleteStudents(ids);
    };
    // Every argument is a local: GCC 12 destroys a temporary made in a co_await twice.
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    QWidget* context = parentWidget();
    std::optional<QString> doneText = std::nullopt;
    const std::optional<QString> failure =
        co_await guardedRequest(context, std::move(setBusy), std::move(request), std::move(doneText));
    if (!self)
        co_return;
    if (failure) {
        self->setError(failure);
        co_return;
    }
    self->result_ = *answer;
    self->deletedLine_->setText(QString::number(answer->deleted) + QStringLiteral(" student(s) deleted."));
    self->deletedLine_->show();
    self->keptLine_->setText(keptLine(*answer));
    self->keptLine_->setVisible(!answer->skipped.isEmpty());
    self->refresh();
}

// ---- ReadmitDialog -----------------------------------------------------------------------------------------

ReadmitDialog::ReadmitDialog(qint64 studentId, const QString& studentName, AdminApi api, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Re-admit ") + studentName, kReadmitWidth, parent),
      studentId_(studentId)
{
    session_ = new PickDropdown(QStringLiteral("Session"), kReadmitWidth);
    form()->addWidget(session_);
    classSection_ = new PickDropdown(QStringLiteral("Class and section"), kReadmitWidth);
    form()->addWidget(classSection_);
    reason_ = new AppTextField(QStringLiteral("Reason (optional)"), 1, this);
    reason_->setInputValidator(new LengthValidator(kReadmitReasonLength));
    form()->addWidget(reason_);
    auto* counter = dialogNote(QStringLiteral("0/%1").arg(kReadmitReasonLength), this);
    counter->setObjectName(QStringLiteral("reason-counter"));
    counter->setAlignment(Qt::AlignRight);
    form()->addWidget(counter);
    connect(reason_, &AppTextField::textEdited, counter, [counter](const QString& text) {
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kReadmitReasonLength));
    });

    cancel_ = addButton(QStringLiteral("Cancel"), false);
    readmit_ = addButton(QStringLiteral("Re-admit"), true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(readmit_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(session_, &PickDropdown::changed, this, [this](qint64 id) {
        sessionId_ = id;
        session_->setValue(id);
        refresh();
    });
    connect(classSection_, &PickDropdown::changed, this, [this](qint64 id) {
        if (!lookups_)
            return;
        choice_ = classSectionById(*lookups_, id);
        classSection_->setValue(id);
        refresh();
    });
    refresh();
}

void ReadmitDialog::lookupsArrived()
{
    session_->setItems(sessionItems(*lookups_));
    classSection_->setItems(classSectionItems(*lookups_));
    sessionId_ = lookups_->currentSessionId;
    session_->setValue(sessionId_);
}

void ReadmitDialog::refresh()
{
    session_->setEnabled(!busy_);
    classSection_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    readmit_->setEnabled(sessionId_ && choice_ && !busy_);
}

QCoro::Task<void> ReadmitDialog::save()
{
    if (!readmit_->isEnabled())
        co_return;
    Json body = Json::object();
    body["sessionId"] = *sessionId_;
    body["classSectionId"] = choice_->id;
    body["reason"] = reason_->text().trimmed().toStdString();
    const qint64 id = studentId_;
    setError(std::nullopt);
    Alive<ReadmitDialog> self(this);
    AdminApi api = api_;
    ServerAction request = [api, id, body]() -> QCoro::Task<void> {
        AdminApi call = api;
        Json sent = body;
        co_await call.students().readmitStudent(id, std::move(sent));
    };
    // Every argument is a local: GCC 12 destroys a temporary made in a co_await twice.
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    QWidget* context = parentWidget();
    std::optional<QString> doneText = QStringLiteral("Student re-admitted.");
    const std::optional<QString> failure =
        co_await guardedRequest(context, std::move(setBusy), std::move(request), std::move(doneText));
    if (!self)
        co_return;
    if (failure)
        self->setError(failure);
    else
        self->accept();
}

}  // namespace zorvane
