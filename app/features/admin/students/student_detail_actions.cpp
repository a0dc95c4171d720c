#include "features/admin/students/student_detail_actions.h"

#include "core/endpoints/students_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace zorvane {

namespace {

constexpr int kExpelContentWidth = 420;
constexpr int kLinkContentWidth = 380;
constexpr int kLinkNoteGap = 12;

// The fields of the expel form in the order they stand, with their body keys.
struct ExpelFieldLine {
    const char* key;
    const char* label;
    int lines;
};
constexpr ExpelFieldLine kExpelFieldsBeforeDate[] = {{"character", "Character", 1}};
constexpr ExpelFieldLine kExpelFieldsAfterDate[] = {
    {"slcNo", "SLC No.", 1},           {"lastClass", "Last Class", 1},   {"conduct", "Conduct", 1},
    {"lastSection", "Last Section", 1}, {"lastCampus", "Last Campus", 1}, {"expellType", "Type", 1},
    {"reason", "Reason/Notes", 2}};

QLabel* expelHeading(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    setTextStyle(heading, TextRole::TitleLarge);
    return heading;
}

QPushButton* expelButton(const QString& label, ButtonKind kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, kind);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- ExpelDialog ------------------------------------------------------------------------------------

ExpelDialog::ExpelDialog(StudentDetail student, AdminApi api, bool editing, QWidget* parent)
    : QDialog(parent), student_(std::move(student)), api_(std::move(api)), editing_(editing)
{
    const QString title = (editing_ ? QStringLiteral("Expel details of ") : QStringLiteral("Expel ")) + student_.name;
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    title_ = expelHeading(title, this);
    column->addWidget(title_);

    spinner_ = progressLine(this);
    spinner_->setAccessibleName(QStringLiteral("Loading"));
    spinner_->setFixedWidth(kExpelContentWidth);
    spinner_->hide();
    column->addWidget(spinner_);

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedWidth(kExpelContentWidth);
    auto* inner = new QWidget;
    auto* fields = new QVBoxLayout(inner);
    fields->setContentsMargins(0, 0, 0, 0);
    const auto addField = [&](const ExpelFieldLine& line) {
        auto* field = new AppTextField(QString::fromLatin1(line.label), line.lines, inner);
        field->setObjectName(QString::fromLatin1(line.key));
        fields->addWidget(field);
        fields_.insert(QString::fromLatin1(line.key), field);
    };
    for (const ExpelFieldLine& line : kExpelFieldsBeforeDate)
        addField(line);
    date_ = new AppDateField(QStringLiteral("Date"), QDate(1950, 1, 1), QDate(), inner);
    date_->setValue(FieldClock::today());
    fields->addWidget(date_);
    for (const ExpelFieldLine& line : kExpelFieldsAfterDate)
        addField(line);
    fields->addStretch();
    scroller->setWidget(inner);
    column->addWidget(scroller, 1);
    form_ = scroller;

    fields_.value(QStringLiteral("lastClass"))->setText(student_.str(QStringLiteral("className")));
    fields_.value(QStringLiteral("lastSection"))->setText(student_.str(QStringLiteral("sectionName")));
    fields_.value(QStringLiteral("lastCampus"))->setText(student_.str(QStringLiteral("campusName")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = expelButton(QStringLiteral("Cancel"), ButtonKind::Text, this);
    save_ = expelButton(editing_ ? QStringLiteral("Update") : QStringLiteral("Expel"),
                        editing_ ? ButtonKind::Filled : ButtonKind::Danger, this);
    keys::markMainAction(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    // A correction starts loading at once, so that nothing can be sent over the placeholders.
    loading_ = editing_;
    refresh();
}

void ExpelDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (editing_)
        runDetached(loadRecord());
}

void ExpelDialog::reject()
{
    if (!busy_ || held_)
        QDialog::reject();
}

Json ExpelDialog::body() const
{
    Json body = Json::object();
    const QDate date = date_->value().isValid() ? date_->value() : FieldClock::today();
    body["date"] = ymd(date).toStdString();
    for (const QString& key : kKeys.mid(1))
        body[key.toStdString()] = fields_.value(key)->text().trimmed().toStdString();
    return body;
}

QCoro::Task<void> ExpelDialog::loadRecord()
{
    Alive<ExpelDialog> self(this);
    AdminApi api = api_;
    const qint64 studentId = student_.id;
    Json record;
    std::optional<QString> failure;
    try {
        record = co_await api.students().expelDetail(studentId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self)
        co_return;
    loading_ = false;
    if (failure) {
        // Without the record there is nothing to correct: the form stays, "Update" stays off.
        showSnack(parentWidget() ? parentWidget() : this, *failure, true);
        refresh();
        co_return;
    }
    const qint64 id = asInt(member(record, "id"));
    if (id != 0)
        recordId_ = id;
    if (const std::optional<QDate> date = writtenDay(member(record, "date")))
        date_->setValue(*date);
    for (const QString& key : kKeys.mid(1))
        fields_.value(key)->setText(asText(member(record, key.toStdString())));
    refresh();
}

void ExpelDialog::refresh()
{
    spinner_->setVisible(loading_);
    form_->setVisible(!loading_);
    for (AppTextField* field : fields_)
        field->setEnabled(!busy_);
    cancel_->setEnabled(!busy_ || held_);
    const bool canSend = !editing_ || recordId_.has_value();
    save_->setEnabled(!busy_ && !loading_ && canSend);
}

void ExpelDialog::showErrors(const FieldErrors& errors)
{
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QString message = fieldErrorFor(errors, it.key());
        it.value()->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }
}

QCoro::Task<void> ExpelDialog::save()
{
    if (!save_->isEnabled())
        co_return;
    showErrors({});
    Alive<ExpelDialog> self(this);
    AdminApi api = api_;
    const Json sent = body();
    const bool editing = editing_;
    const qint64 target = editing_ ? *recordId_ : student_.id;
    ServerAction action = [api, sent, editing, target]() -> QCoro::Task<void> {
        AdminApi call = api;
        Json record = sent;
        if (editing)
            co_await call.students().updateExpel(target, std::move(record));
        else
            co_await call.students().expelStudent(target, std::move(record));
    };
    std::function<void(bool)> setBusy = [self](bool busy) {
        if (self) {
            self->busy_ = busy;
            self->refresh();
        }
    };
    GuardOptions options;
    options.done = editing ? QStringLiteral("Record updated.") : QStringLiteral("Student expelled.");
    options.onFieldErrors = [self](const FieldErrors& errors) {
        if (self)
            self->showErrors(errors);
    };
    // After an answer that was lost the expulsion is read again: when the school holds it as
    // sent, the dialog ends as saved; otherwise what was typed stays for another try.
    options.holdIn = this;
    options.onHeld = [self](bool held) {
        if (self) {
            self->held_ = held;
            self->refresh();
        }
    };
    const qint64 studentId = student_.id;
    const QString done = *options.done;
    options.recheck = [self, api, sent, editing, studentId, done]() -> QCoro::Task<void> {
        AdminApi call = api;
        bool booked = false;
        if (editing) {
            const Json record = co_await call.students().expelDetail(studentId);
            booked = true;
            for (const auto& [key, value] : sent.items())
                if (key != "date" && asText(member(record, key)).trimmed() != asText(value))
                    booked = false;
        } else {
            const StudentDetail student = co_await call.students().student(studentId);
            booked = student.isExpelled;
        }
        if (!self || !booked)
            co_return;
        showSnack(self->parentWidget() ? self->parentWidget() : self.get(), done);
        self->held_ = false;
        self->busy_ = true;
        self->refresh();
        self->accept();
    };
    QWidget* context = parentWidget() ? parentWidget() : this;
    const bool saved = co_await guarded(context, std::move(setBusy), std::move(action), std::move(options));
    if (self && saved) {
        // The dialog is gone with its answer; the busy flag may stay.
        self->busy_ = true;
        self->refresh();
        self->accept();
    }
}

// ---- LinkParentDialog ---------------------------------------------------------------------------

LinkParentDialog::LinkParentDialog(const QString& cnic, QWidget* parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Link to parent");
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(expelHeading(title, this));
    auto* note = new QLabel(QStringLiteral("Students with the same father CNIC are shown as one family. Enter the "
                                           "CNIC of the family to join."),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFixedWidth(kLinkContentWidth);
    column->addWidget(note);
    column->addSpacing(kLinkNoteGap);
    field_ = new AppTextField(QStringLiteral("Father CNIC"), 1, this);
    field_->setText(cnic);
    column->addWidget(field_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = expelButton(QStringLiteral("Cancel"), ButtonKind::Text, this);
    link_ = expelButton(QStringLiteral("Link"), ButtonKind::Filled, this);
    buttons->addWidget(cancel_);
    buttons->addWidget(link_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(link_, &QPushButton::clicked, this, &QDialog::accept);
    connect(field_, &AppTextField::submitted, this, &QDialog::accept);
}

void LinkParentDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    field_->input()->setFocus();
}

QString LinkParentDialog::answer() const { return field_->text().trimmed(); }

// ---- The flows ---------------------------------------------------------------------------------------

QCoro::Task<bool> expelStudentWithDialog(QWidget* context, AdminApi api, StudentDetail student, bool editing)
{
    auto* dialog = new ExpelDialog(std::move(student), std::move(api), editing, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> linkStudentToParent(QWidget* context, AdminApi api, qint64 studentId, QString cnic)
{
    QPointer<QWidget> opener(context);
    auto* dialog = new LinkParentDialog(cnic, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    // Read as the dialog closes: it is deleted soon after.
    std::optional<QString> answer;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &answer] { answer = dialog->answer(); });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (!opener || result != QDialog::Accepted || !answer)
        co_return false;
    const QString text = *answer;
    ServerAction action = [api, studentId, text]() -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().linkParent(studentId, text);
    };
    GuardOptions options;
    options.done = QStringLiteral("Linked to parent");
    // A lost answer holds the link until the page has read the student again.
    co_return co_await guarded(opener, [](bool) {}, std::move(action), std::move(options));
}

QCoro::Task<bool> deleteStudentAfterAsking(QWidget* context, AdminApi api, StudentDetail student)
{
    QPointer<QWidget> opener(context);
    ConfirmRequest request{QStringLiteral("Delete student?"),
                           QStringLiteral("Delete ") + student.name + QStringLiteral(" (") + student.registrationNo +
                               QStringLiteral(")? This cannot be undone."),
                           QStringLiteral("Delete"), true};
    const bool confirmed = co_await confirmDialog(context, std::move(request));
    if (!opener || !confirmed)
        co_return false;
    const qint64 id = student.id;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().deleteStudent(id);
    };
    const std::optional<QString> done = QStringLiteral("Student deleted");
    co_return co_await runDelete(opener, std::move(action), done);
}

}  // namespace zorvane
