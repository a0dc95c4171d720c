#include "features/admin/students/student_actions.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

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
    cancel_->setEnabled(!busy_ || isHeld());
    move_->setEnabled(fromChoice_ && toChoice_ && fromChoice_->id != toChoice_->id && !ticked_.isEmpty() && !busy_);
}

QCoro::Task<void> ChangeSectionDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    // Only the latest choice's load counts, also when the same class-section is picked again.
    const auto ticket = studentLoads_.next();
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
    if (!self || !self->studentLoads_.isLatest(ticket))
        co_return;
    if (failure) {
        self->setError(failure);
    } else {
        self->students_ = std::move(rows);
        // The ticks are a set: a student listed twice is still moved once.
        for (const StudentRow& row : self->students_)
            if (!self->ticked_.contains(row.id))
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
    // After an answer that was lost the class-section moved from is read again: a student
    // who was moved is no longer in it.
    const std::optional<ClassSectionOption> from = fromChoice_;
    GuardOptions hold = holdUntilRead([self, from]() -> QCoro::Task<void> {
        if (self)
            co_await self->pickFrom(from);
    });
    const std::optional<QString> failure = co_await guardedRequest(context, std::move(setBusy), std::move(request),
                                                                   std::move(doneText), std::move(hold));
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
    connect(close_, &QPushButton::clicked, this, &BulkDeleteDialog::reject);
    connect(delete_, &QPushButton::clicked, this, [this] { runDetached(remove()); });
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    connect(confirm_, &AppTextField::textEdited, this, [this] { refresh(); });
    refresh();
}

void BulkDeleteDialog::reject()
{
    if (busy_)
        return;
    if (result_) {
        accept();
        return;
    }
    LookupsDialog::reject();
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
    auto lost = std::make_shared<bool>(false);
    ServerAction request = [api, ids, answer, lost]() -> QCoro::Task<void> {
        AdminApi call = api;
        try {
            *answer = co_await call.students().bulkDeleteStudents(ids);
        } catch (const ApiException& e) {
            *lost = e.outcomeUnknown();
            throw;
        }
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
    GuardOptions options;
    options.deletes = true;
    const std::optional<QString> failure = co_await guardedRequest(context, std::move(setBusy), std::move(request),
                                                                   std::move(doneText), std::move(options));
    if (!self)
        co_return;
    if (failure) {
        self->setError(failure);
        // Deleted or not: the class-section is read again, so the students still there show.
        if (*lost)
            co_await self->pickFrom(self->choice_);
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
    cancel_->setEnabled(!busy_ || isHeld());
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
    const QString readmitted = QStringLiteral("Student re-admitted.");
    std::optional<QString> doneText = readmitted;
    // After an answer that was lost the student is read again: one no longer expelled was
    // re-admitted, and the dialog ends as saved.
    GuardOptions hold = holdUntilRead([self, api, id, readmitted]() -> QCoro::Task<void> {
        AdminApi call = api;
        const StudentDetail student = co_await call.students().student(id);
        if (!self || student.isExpelled)
            co_return;
        showSnack(self->parentWidget() ? self->parentWidget() : self.get(), readmitted);
        self->accept();
    });
    const std::optional<QString> failure = co_await guardedRequest(context, std::move(setBusy), std::move(request),
                                                                   std::move(doneText), std::move(hold));
    if (!self)
        co_return;
    if (failure)
        self->setError(failure);
    else
        self->accept();
}


namespace {

constexpr int kImportDialogContentWidth = 440;
constexpr int kSubjectsDialogContentWidth = 420;
constexpr int kClassNameMaxLength = 100;
constexpr int kActionsButtonIconSize = 18;

// The text of a failure, as every screen shows it.
QString actionsFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return kGenericFailure;
    }
}

// How a dialog that shows a refusal under its form saves through guarded: no snack for a
// refusal, and a save whose answer was lost held in the dialog, which `held` tells so that the
// dialog may be left.
template <class D>
GuardOptions heldInDialog(D* dialog, void (D::*held)(bool))
{
    const QPointer<D> self(dialog);
    GuardOptions options;
    options.onRefusal = [](const QString&, const FieldErrors&) {};
    options.holdIn = dialog;
    options.onHeld = [self, held](bool on) {
        if (self)
            (self.data()->*held)(on);
    };
    return options;
}

// The indeterminate bar shown while a dialog loads what it offers.
QProgressBar* actionsSpinner(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Metrics::progressThickness);
    bar->setAccessibleName(QStringLiteral("Loading"));
    return bar;
}

// A hidden line of plain text in a colour role.
QLabel* actionsMessage(ColorRole color, QWidget* parent)
{
    auto* label = kit::plainLabel(QString(), parent);
    setTextColor(label, color);
    label->hide();
    return label;
}

void actionsShowMessage(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

QPushButton* actionsIconButton(const QString& text, const QString& icon, ButtonKind kind, ColorRole iconColor,
                               QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setButtonKind(button, kind);
    button->setIcon(materialIcon(icon, iconColor, kActionsButtonIconSize));
    button->setIconSize(QSize(kActionsButtonIconSize, kActionsButtonIconSize));
    button->setAutoDefault(false);
    return button;
}

QPushButton* actionsTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setButtonKind(button, ButtonKind::Text);
    button->setAutoDefault(false);
    return button;
}

AppDropdown::Items actionsCampusItems(const CampusChoices& campuses)
{
    AppDropdown::Items items;
    for (const auto& [id, text] : campuses)
        items.append({QVariant::fromValue(qint64(id)), text});
    return items;
}

std::optional<qint64> actionsIdOf(const QVariant& value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value.isValid() && ok ? std::optional(id) : std::nullopt;
}

// The title line of the dialogs.
QLabel* actionsTitle(const QString& text, QWidget* parent)
{
    auto* title = kit::plainLabel(text, parent);
    setTextStyle(title, TextRole::TitleLarge);
    return title;
}

// A dialog of this file over the window of `context`, closed with `context`.
template <typename D>
D* actionsPlaceDialog(D* dialog, QWidget* context)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    dialog->open();
    return dialog;
}

// The answer of a dialog, delivered from the event loop once the dialog has closed.
struct ActionsAnswer {
    std::optional<bool> value;
    std::coroutine_handle<> waiting;
};

struct ActionsAnswerAwaiter {
    std::shared_ptr<ActionsAnswer> state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    bool await_resume() const noexcept { return *state->value; }
};

template <typename D>
QCoro::Task<bool> actionsAnswerOf(D* dialog)
{
    auto state = std::make_shared<ActionsAnswer>();
    QObject::connect(dialog, &D::answered, [state](bool answer) {
        QTimer::singleShot(0, [state, answer] {
            if (state->value)
                return;
            state->value = answer;
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    });
    ActionsAnswerAwaiter awaiter{state};  // a local: GCC 12 destroys a temporary awaiter twice
    co_return co_await awaiter;
}

}  // namespace

// ---- ImportStudentsDialog ---------------------------------------------------------------------------

ImportStudentsDialog::ImportStudentsDialog(AdminApi api, CampusChoices campuses, QWidget* parent)
    : QDialog(parent), api_(std::move(api)), campuses_(std::move(campuses))
{
    setWindowTitle(QStringLiteral("Import students"));
    setModal(true);
    if (!campuses_.isEmpty())
        campus_ = campuses_.first().first;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(Dims::of(ScreenClass::Desktop).rowGap);
    title_ = actionsTitle(QStringLiteral("Import students"), this);
    column->addWidget(title_);

    auto* content = new QWidget(this);
    content->setMaximumWidth(kImportDialogContentWidth);
    content->setMinimumWidth(qMin(kImportDialogContentWidth, kPhoneLayoutWidth / 2));
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 0);
    spinner_ = actionsSpinner(content);
    body_->addWidget(spinner_);
    resultLabel_ = actionsMessage(ColorRole::Success, content);
    kit::setText(resultLabel_, TextRole::BodyMedium, ColorRole::Success, QFont::Bold);
    errorLabel_ = actionsMessage(ColorRole::DangerFg, content);
    body_->addWidget(resultLabel_);
    body_->addWidget(errorLabel_);
    column->addWidget(content, 1);

    close_ = actionsTextButton(QStringLiteral("Cancel"), this);
    import_ = new QPushButton(QStringLiteral("Import"), this);
    setButtonKind(import_, ButtonKind::Filled);
    import_->setAutoDefault(false);
    keys::markMainAction(import_);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (result_)
            accept();
        else
            QDialog::reject();
    });
    connect(import_, &QPushButton::clicked, this, [this] { runDetached(send()); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close_);
    actions->addWidget(import_);
    column->addLayout(actions);

    connect(this, &QDialog::finished, this, [this](int result) { finishWith(result == QDialog::Accepted); });
    refresh();
    runDetached(loadLookups());
}

ImportStudentsDialog::~ImportStudentsDialog() { finishWith(false); }

void ImportStudentsDialog::finishWith(bool imported)
{
    if (answered_)
        return;
    answered_ = true;
    Q_EMIT answered(imported);
}

void ImportStudentsDialog::reject()
{
    if (busy_ && !held_)
        return;
    // The students are in: the list behind must show them however the dialog is closed.
    if (result_) {
        accept();
        return;
    }
    QDialog::reject();
}

QCoro::Task<void> ImportStudentsDialog::loadLookups()
{
    Alive<ImportStudentsDialog> self(this);
    AdminApi api = api_;
    StudentsApi students(api);
    std::exception_ptr failure;
    std::optional<ClassLookups> loaded;
    try {
        loaded = co_await students.classLookups();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        error_ = actionsFailureText(failure);
    } else {
        lookups_ = std::move(loaded);
        sessionId_ = lookups_->currentSessionId;
        buildForm();
    }
    refresh();
}

void ImportStudentsDialog::buildForm()
{
    form_ = new QWidget;
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);

    sample_ = actionsIconButton(QStringLiteral("Download the sample sheet"), QStringLiteral("download_outlined"),
                                ButtonKind::Text, ColorRole::Primary, form_);
    connect(sample_, &QPushButton::clicked, this, [this] { runDetached(saveSample()); });
    column->addWidget(sample_, 0, Qt::AlignLeft);

    if (campuses_.size() >= 2) {
        campusDrop_ = new AppDropdown(QStringLiteral("Campus"), form_);
        campusDrop_->setItems(actionsCampusItems(campuses_));
        campusDrop_->setValue(QVariant::fromValue(campus_));
        connect(campusDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
            if (const auto id = actionsIdOf(value))
                campus_ = *id;
        });
        column->addWidget(campusDrop_);
    }

    sessionDrop_ = new AppDropdown(QStringLiteral("Session"), form_);
    AppDropdown::Items sessions;
    for (const auto& [id, text] : lookups_->sessions)
        sessions.append({QVariant::fromValue(qint64(id)), text});
    sessionDrop_->setItems(sessions);
    if (sessionId_)
        sessionDrop_->setValue(QVariant::fromValue(*sessionId_));
    connect(sessionDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        if (const auto id = actionsIdOf(value))
            sessionId_ = *id;
        refresh();
    });
    column->addWidget(sessionDrop_);

    classSectionDrop_ = new AppDropdown(
        QStringLiteral("Class and section (optional, replaces the class/section columns of the sheet)"), form_);
    AppDropdown::Items classSections{{QVariant(-1), QStringLiteral("Use the sheet")}};
    for (int i = 0; i < lookups_->classSections.size(); ++i) {
        const ClassSectionOption& option = lookups_->classSections[i];
        classSections.append({QVariant(i), option.className + QStringLiteral(" - ") + option.sectionName});
    }
    classSectionDrop_->setItems(classSections);
    classSectionDrop_->setValue(QVariant(-1));
    connect(classSectionDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const int index = value.toInt();
        classSection_ = index >= 0 ? std::optional(index) : std::nullopt;
    });
    column->addWidget(classSectionDrop_);

    fileButton_ = actionsIconButton(QString(), QStringLiteral("attach_file"), ButtonKind::Outlined,
                                    ColorRole::Primary, form_);
    connect(fileButton_, &QPushButton::clicked, this, [this] { runDetached(pick()); });
    column->addWidget(fileButton_);

    body_->insertWidget(body_->indexOf(resultLabel_), form_);
}

void ImportStudentsDialog::refresh()
{
    spinner_->setVisible(!lookups_ && !error_);
    actionsShowMessage(resultLabel_, result_);
    actionsShowMessage(errorLabel_, error_);
    close_->setText(result_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    close_->setEnabled(!busy_ || held_);
    import_->setVisible(!result_);
    import_->setEnabled(lookups_ && file_ && !file_->bytes.isEmpty() && sessionId_ && !busy_);
    if (fileButton_) {
        fileButton_->setText(file_ ? file_->name : QStringLiteral("Choose the Excel sheet"));
        fileButton_->setEnabled(!busy_);
    }
}

QCoro::Task<void> ImportStudentsDialog::pick()
{
    Alive<ImportStudentsDialog> self(this);
    const QPointer<QWidget> snackContext(parentWidget() ? parentWidget() : this);
    const FileFilter sheets = FileFilter::withExtensions(QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")});
    std::optional<PickedFile> picked;
    std::exception_ptr failure;
    try {
        picked = co_await FileDialogs::current().openFile(this, sheets);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (snackContext)
            showSnack(snackContext, actionsFailureText(failure), true);
        co_return;
    }
    if (!picked)
        co_return;  // cancelled: the earlier file stays
    file_ = std::move(picked);
    refresh();
}

void ImportStudentsDialog::setHeld(bool held)
{
    held_ = held;
    refresh();
}

QCoro::Task<void> ImportStudentsDialog::send()
{
    if (busy_ || !lookups_ || !file_ || file_->bytes.isEmpty() || !sessionId_)
        co_return;
    Alive<ImportStudentsDialog> self(this);
    error_.reset();

    AdminApi api = api_;
    const QByteArray bytes = file_->bytes;
    const QString fileName = file_->name;
    const qint64 campusId = campus_;
    const qint64 sessionId = *sessionId_;
    std::optional<qint64> classId;
    std::optional<qint64> sectionId;
    if (classSection_) {
        const ClassSectionOption& option = lookups_->classSections.at(*classSection_);
        classId = option.classId;
        sectionId = option.sectionId;
    }
    auto message = std::make_shared<QString>();
    auto failure = std::make_shared<std::optional<QString>>();
    ServerAction action = [api, bytes, fileName, campusId, classId, sectionId, sessionId, message,
                           failure]() -> QCoro::Task<void> {
        AdminApi call = api;
        StudentsApi students(call);
        try {
            *message = co_await students.importStudents(bytes, fileName, campusId, classId, sectionId, sessionId);
        } catch (...) {
            *failure = actionsFailureText(std::current_exception());
            throw;
        }
    };
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    // After an answer that was lost the import is held here until the list behind has been
    // read again, where the students it would have added show or not.
    GuardOptions options = heldInDialog(this, &ImportStudentsDialog::setHeld);
    const QPointer<QWidget> opener = opener_;
    options.recheck = [opener]() -> QCoro::Task<void> {
        if (!opener)
            throw ApiException(kNothingReadAgain);
        co_await reloadShownData(opener.data());
    };
    const bool imported = co_await guarded(this, std::move(setBusy), std::move(action), std::move(options));
    if (!self)
        co_return;
    if (imported)
        result_ = *message;
    else
        error_ = *failure;
    refresh();
}

QCoro::Task<void> ImportStudentsDialog::saveSample()
{
    Alive<ImportStudentsDialog> self(this);
    const QPointer<QWidget> snackContext(parentWidget() ? parentWidget() : this);
    AdminApi api = api_;
    StudentsApi students(api);
    std::exception_ptr failure;
    try {
        const std::optional<QByteArray> bytes = co_await students.importSample();
        // A school without a sample sheet: nothing to offer, nothing said.
        if (self && bytes) {
            const QByteArray sheet = *bytes;
            co_await FileDialogs::current().saveFile(this, sampleFileName(), sheet);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self && snackContext)
        showSnack(snackContext, actionsFailureText(failure), true);
}

QCoro::Task<bool> showImportStudentsDialog(QWidget* context, AdminApi api, CampusChoices campuses)
{
    auto* dialog = new ImportStudentsDialog(std::move(api), std::move(campuses), context ? context->window() : nullptr);
    dialog->opener_ = context;
    QCoro::Task<bool> answer = actionsAnswerOf(dialog);
    actionsPlaceDialog(dialog, context);
    co_return co_await std::move(answer);
}

// ---- NameDialog ---------------------------------------------------------------------------------------

NameDialog::NameDialog(AdminApi api, Request request, QWidget* parent)
    : QDialog(parent), api_(std::move(api)), request_(std::move(request))
{
    setWindowTitle(request_.title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Dims::of(ScreenClass::Desktop).rowGap);
    title_ = actionsTitle(request_.title, this);
    column->addWidget(title_);

    name_ = new AppTextField(QStringLiteral("Name"), 1, this);
    name_->setText(request_.initialName);
    name_->setInputValidator(new LengthValidator(kClassNameMaxLength));
    column->addWidget(name_);
    if (request_.showCore) {
        core_ = new QCheckBox(QStringLiteral("Core subject"), this);
        core_->setChecked(request_.initialCore);
        column->addWidget(core_);
    }
    error_ = actionsMessage(ColorRole::DangerFg, this);
    column->addWidget(error_);

    cancel_ = actionsTextButton(QStringLiteral("Cancel"), this);
    save_ = filledSaveButton(QStringLiteral("Save"), this);
    keys::markMainAction(save_);
    connect(cancel_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(name_, &AppTextField::submitted, this, [this] { runDetached(save()); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    column->addLayout(actions);

    connect(this, &QDialog::finished, this, [this](int result) {
        if (!answered_) {
            answered_ = true;
            Q_EMIT answered(result == QDialog::Accepted);
        }
    });
}

NameDialog::~NameDialog()
{
    if (!answered_) {
        answered_ = true;
        Q_EMIT answered(false);
    }
}

void NameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* input = name_->input())
        input->setFocus(Qt::OtherFocusReason);
}

void NameDialog::reject()
{
    if (busy_ && !held_)
        return;
    QDialog::reject();
}

void NameDialog::setHeld(bool held)
{
    held_ = held;
    setBusy(busy_);
}

void NameDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy || held_);
    save_->setEnabled(!busy);
}

QCoro::Task<void> NameDialog::save()
{
    if (busy_)
        co_return;
    Alive<NameDialog> self(this);
    actionsShowMessage(error_, std::nullopt);

    AdminApi api = api_;
    const QString path = request_.path;
    const std::optional<qint64> id = request_.id;
    const QString name = name_->text().trimmed();
    const bool core = core_ && core_->isChecked();
    auto failure = std::make_shared<std::optional<QString>>();
    ServerAction action = [api, path, id, name, core, failure]() -> QCoro::Task<void> {
        AdminApi call = api;
        StudentsApi students(call);
        try {
            co_await students.saveClassName(path, id, name, core);
        } catch (...) {
            *failure = actionsFailureText(std::current_exception());
            throw;
        }
    };
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self)
            self->setBusy(busy);
    };
    GuardOptions options = heldInDialog(this, &NameDialog::setHeld);
    // After an answer that was lost the classes are read again: a class or section name the
    // school now holds as sent was saved, and the dialog ends as saved.
    options.recheck = [self, api, path, id, name]() -> QCoro::Task<void> {
        AdminApi call = api;
        const ClassesData data = co_await call.students().classes();
        if (!self)
            co_return;
        bool booked = false;
        if (path == kClassNamesPath) {
            for (const ClassInfo& item : data.items)
                booked = booked || ((!id || item.id == *id) && item.name == name);
        } else if (path == kSectionNamesPath) {
            for (const auto& [sectionId, sectionName] : data.allSections)
                booked = booked || ((!id || sectionId == *id) && sectionName == name);
        }
        if (booked) {
            self->held_ = false;
            self->accept();
        }
    };
    // The messages show on the window the dialog stands over.
    QWidget* context = parentWidget() ? parentWidget() : this;
    const bool saved = co_await guarded(context, std::move(setBusy), std::move(action), std::move(options));
    if (!self)
        co_return;
    if (saved) {
        accept();
        co_return;
    }
    actionsShowMessage(error_, *failure);
}

QCoro::Task<bool> showNameDialog(QWidget* context, AdminApi api, NameDialog::Request request)
{
    auto* dialog = new NameDialog(std::move(api), std::move(request), context ? context->window() : nullptr);
    QCoro::Task<bool> answer = actionsAnswerOf(dialog);
    actionsPlaceDialog(dialog, context);
    co_return co_await std::move(answer);
}

// ---- ClassSubjectsDialog ---------------------------------------------------------------------------------

ClassSubjectsDialog::ClassSubjectsDialog(AdminApi api, qint64 classId, QString className, CampusChoices campuses,
                                         QWidget* parent)
    : QDialog(parent), api_(std::move(api)), classId_(classId), campuses_(std::move(campuses))
{
    const QString title = QStringLiteral("Subjects of ") + className;
    setWindowTitle(title);
    setModal(true);
    if (!campuses_.isEmpty())
        campus_ = campuses_.first().first;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(Dims::of(ScreenClass::Desktop).rowGap);
    title_ = actionsTitle(title, this);
    column->addWidget(title_);

    auto* content = new QWidget(this);
    content->setMaximumWidth(kSubjectsDialogContentWidth);
    content->setMinimumWidth(qMin(kSubjectsDialogContentWidth, kPhoneLayoutWidth / 2));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    if (campuses_.size() > 1) {
        campusDrop_ = new AppDropdown(QStringLiteral("Campus"), content);
        campusDrop_->setItems(actionsCampusItems(campuses_));
        campusDrop_->setValue(QVariant::fromValue(campus_));
        connect(campusDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
            const auto id = actionsIdOf(value);
            if (!id)
                return;
            campus_ = *id;
            runDetached(load());
        });
        body->addWidget(campusDrop_);
    }
    error_ = actionsMessage(ColorRole::DangerFg, content);
    body->addWidget(error_);
    spinner_ = actionsSpinner(content);
    body->addWidget(spinner_);

    lists_ = new QWidget(content);
    auto* lists = new QVBoxLayout(lists_);
    lists->setContentsMargins(0, 0, 0, 0);
    empty_ = kit::plainLabel(QStringLiteral("No subjects yet."), lists_);
    setTextColor(empty_, ColorRole::Muted);
    lists->addWidget(empty_);
    chips_ = new QWidget(lists_);
    new FlowLayout(chips_);
    lists->addWidget(chips_);
    addDrop_ = new AppDropdown(QStringLiteral("Add subject"), lists_);
    connect(addDrop_, &AppDropdown::changed, this, [this](const QVariant& value) {
        chosen_ = actionsIdOf(value);
        refresh();
    });
    lists->addWidget(addDrop_);
    add_ = new QPushButton(QStringLiteral("Add"), lists_);
    setButtonKind(add_, ButtonKind::Filled);
    add_->setAutoDefault(false);
    keys::markMainAction(add_);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!chosen_ || busy_)
            return;
        const AdminApi api = api_;
        const qint64 classId = classId_;
        const qint64 campusId = campus_;
        const qint64 subjectId = *chosen_;
        const std::function<QCoro::Task<void>()> addition = [api, classId, campusId, subjectId]() -> QCoro::Task<void> {
            AdminApi copy = api;
            StudentsApi students(copy);
            co_await students.addClassSubject(classId, campusId, subjectId);
        };
        runDetached(run(addition, false));
    });
    lists->addWidget(add_, 0, Qt::AlignRight);
    body->addWidget(lists_);
    column->addWidget(content, 1);

    close_ = actionsTextButton(QStringLiteral("Close"), this);
    connect(close_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close_);
    column->addLayout(actions);

    refresh();
    runDetached(load());
}

QList<QWidget*> ClassSubjectsDialog::chips() const
{
    QList<QWidget*> found;
    for (QObject* child : chips_->children())
        if (auto* chip = qobject_cast<QWidget*>(child); chip && !chip->isHidden())
            found << chip;
    return found;
}

QCoro::Task<void> ClassSubjectsDialog::load()
{
    const auto ticket = serial_.next();
    Alive<ClassSubjectsDialog> self(this);
    subjects_.reset();
    errorText_.reset();
    refresh();

    AdminApi api = api_;
    StudentsApi students(api);
    const qint64 classId = classId_;
    const qint64 campusId = campus_;
    std::exception_ptr failure;
    std::optional<ClassSubjects> loaded;
    try {
        loaded = co_await students.classSubjects(classId, campusId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;  // closed, or a later load (another campus) has the say
    if (failure)
        errorText_ = actionsFailureText(failure);
    else
        subjects_ = std::move(loaded);
    showSubjects();
    refresh();
}

void ClassSubjectsDialog::showSubjects()
{
    for (QWidget* chip : chips()) {
        chip->hide();
        chip->deleteLater();
    }
    if (!subjects_)
        return;
    for (const auto& [linkId, name] : subjects_->existing) {
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("subject-%1").arg(linkId));
        setSurface(chip, Surface::Field);
        auto* row = new QHBoxLayout(chip);
        row->addWidget(kit::plainLabel(name, chip));
        auto* remove = new QPushButton(chip);
        setButtonKind(remove, ButtonKind::FieldIcon);
        remove->setIcon(materialIcon(QStringLiteral("close"), ColorRole::Muted, kActionsButtonIconSize));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setAccessibleName(QStringLiteral("Remove ") + name);
        remove->setAutoDefault(false);
        const AdminApi api = api_;
        const qint64 link = linkId;
        connect(remove, &QPushButton::clicked, this, [this, api, link] {
            if (busy_)
                return;
            const std::function<QCoro::Task<void>()> removal = [api, link]() -> QCoro::Task<void> {
                AdminApi copy = api;
                StudentsApi students(copy);
                co_await students.removeClassSubject(link);
            };
            runDetached(run(removal, true));
        });
        row->addWidget(remove);
        chips_->layout()->addWidget(chip);
    }
    AppDropdown::Items available;
    for (const auto& [id, name] : subjects_->available)
        available.append({QVariant::fromValue(qint64(id)), name});
    // A choice the campus does not offer is no choice: it must not be sent for this campus.
    if (chosen_ && !subjects_->available.contains(*chosen_))
        chosen_.reset();
    addDrop_->setItems(available);
    addDrop_->setValue(chosen_ ? std::optional<QVariant>(QVariant::fromValue(*chosen_)) : std::nullopt);
}

void ClassSubjectsDialog::refresh()
{
    spinner_->setVisible(!subjects_ && !errorText_);
    actionsShowMessage(error_, errorText_);
    lists_->setVisible(subjects_.has_value() && !errorText_);
    empty_->setVisible(subjects_ && subjects_->existing.isEmpty());
    add_->setEnabled(chosen_.has_value() && !busy_);
    for (QWidget* chip : chips())
        for (QPushButton* remove : chip->findChildren<QPushButton*>())
            remove->setEnabled(!busy_);
}

QCoro::Task<void> ClassSubjectsDialog::run(std::function<QCoro::Task<void>()> request, bool removes)
{
    if (busy_)
        co_return;
    Alive<ClassSubjectsDialog> self(this);
    // The messages show on the window the dialog stands over.
    QWidget* context = parentWidget() ? parentWidget() : this;
    const ServerAction action = std::move(request);
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    bool done = false;
    if (removes) {
        // A removal whose answer was lost reads the subjects again at once.
        done = co_await runDelete(context, action, std::nullopt, setBusy);
    } else {
        // An addition whose answer was lost is held until the subjects have been read again.
        GuardOptions options;
        options.holdIn = this;
        options.recheck = recheckThrough(this, &ClassSubjectsDialog::load, &ClassSubjectsDialog::errorText_);
        done = co_await guarded(context, setBusy, action, options);
    }
    if (!self || !done)
        co_return;
    chosen_.reset();
    co_await load();
}

ClassSubjectsDialog* openClassSubjectsDialog(QWidget* context, AdminApi api, qint64 classId, QString className,
                                             CampusChoices campuses)
{
    auto* dialog = new ClassSubjectsDialog(std::move(api), classId, std::move(className), std::move(campuses),
                                           context ? context->window() : nullptr);
    return actionsPlaceDialog(dialog, context);
}

}  // namespace zorvane
