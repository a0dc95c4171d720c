/*
 * Records a complaint about one student, sent as a registration number and a description. Looking
 * the number up only shows whom it belongs to: the save sends the typed number whether or not a
 * student was found. RecordEditor runs the save through the callbacks made in editorOptions, which
 * read the fields, check them, send the request and place refusals. Look-ups and refusals share
 * fieldErrors_, and serial_ sees to it that only the latest look-up may change the screen. After a
 * save the form is emptied for the next complaint.
 */
#include "features/admin/homework/complaints_screen.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"

#include "core/endpoints/academics_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kComplaintsRegNoWidth = 320;
constexpr int kComplaintsIconSize = 18;

}  // namespace

ComplaintsScreen::ComplaintsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Student Complaints"));
    column->addWidget(page);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(regNoField());
    bodyColumn->addWidget(studentLines());
    description_ = new AppTextField(QStringLiteral("Description *"), 6);
    description_->setObjectName(QStringLiteral("particular"));
    description_->textEdit()->setAccessibleName(QStringLiteral("Description *"));
    bodyColumn->addWidget(description_);

    create_ = filledSaveButton(QStringLiteral("Create"));
    page->addChild(new SectionCard(QStringLiteral("Student Complaints"), body, create_));

    // Nothing to load: the sign never shows.
    auto* sign = new LoadSign({}, this);
    sign->hide();
    // The callbacks read regNo_ and description_, so both fields are built before the editor that
    // will call them.
    editor_ = new RecordEditor(this, nullptr, sign, editorOptions());
    editor_->setSaveButton(create_);
    connect(editor_, &RecordEditor::saved, this, [this] {
        regNo_->setText(QString());
        description_->setText(QString());
        serial_.next();  // a look-up still on its way shows nobody
        student_.reset();
        showStudent();
        // Comes after the fields are emptied, so the editor starts again from a blank form and not
        // from the complaint just sent.
        editor_->startAgain();
    });
}

QWidget* ComplaintsScreen::regNoField()
{
    regNo_ = new AppTextField(QStringLiteral("Student Registration No *"));
    regNo_->setObjectName(QStringLiteral("registrationNo"));
    regNo_->setInputName(QStringLiteral("Student Registration No *"));
    lookupButton_ = new QToolButton;
    lookupButton_->setIcon(materialIcon(QStringLiteral("search"), ColorRole::Muted, kComplaintsIconSize));
    lookupButton_->setIconSize(QSize(kComplaintsIconSize, kComplaintsIconSize));
    lookupButton_->setAutoRaise(true);
    setPlainToolTip(lookupButton_, QStringLiteral("Search student"));
    lookupButton_->setAccessibleName(QStringLiteral("Search student"));
    regNo_->setTrailingButton(lookupButton_);
    // The button and the field's submitted signal start the same look-up. It runs detached, with
    // nobody awaiting it, so lookup() catches a failed request itself and shows it on the form.
    connect(lookupButton_, &QToolButton::clicked, this, [this] { runDetached(lookup()); });
    connect(regNo_, &AppTextField::submitted, this, [this] { runDetached(lookup()); });
    return new FieldBox(kComplaintsRegNoWidth, regNo_);
}

QWidget* ComplaintsScreen::studentLines()
{
    studentBlock_ = new QWidget;
    studentBlock_->setObjectName(QStringLiteral("student"));
    auto* grid = new FormGrid(studentBlock_);
    // showStudent fills these labels by index, 0 to 4, so the count here and the lines there must
    // change together.
    for (int i = 0; i < 5; ++i) {
        auto* line = new QLabel;
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        if (i == 0)
            setTextStyle(line, TextRole::TitleSmall);
        grid->addWidget(line);
        studentLines_ << line;
    }
    // Stays hidden until a look-up finds a student.
    studentBlock_->hide();
    return studentBlock_;
}

RecordEditorOptions ComplaintsScreen::editorOptions()
{
    // The callbacks hold a guarded pointer because a save can still be under way when the screen
    // is destroyed; each one checks it before touching a field.
    const QPointer<ComplaintsScreen> self(this);
    RecordEditorOptions options;
    options.body = [self] {
        if (!self)
            return Json::object();
        // Trimmed here but not in typed below: a number entered as " 12 " is sent as "12", while
        // blanks alone still count as typing that could be lost.
        return Json{{"registrationNo", self->regNo_->text().trimmed().toStdString()},
                    {"particular", self->description_->text().trimmed().toStdString()}};
    };
    // What was typed counts as unsaved as it stands, blanks and all.
    options.typed = [self] {
        if (!self)
            return Json::object();
        return Json{{"registrationNo", self->regNo_->text().toStdString()},
                    {"particular", self->description_->text().toStdString()}};
    };
    // Tests the trimmed text, the same form that is sent, so a description of nothing but spaces
    // is refused like an empty one. Both fields are tested before returning, so both messages can
    // show at once.
    options.check = [self] {
        FieldErrors refused;
        if (!self)
            return refused;
        if (self->regNo_->text().trimmed().isEmpty())
            refused.append({QStringLiteral("registrationNo"), Validators::kRequired});
        if (self->description_->text().trimmed().isEmpty())
            refused.append({QStringLiteral("particular"), Validators::kRequired});
        return refused;
    };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        // Replaces the whole list, so a message left by an earlier look-up or refusal does not
        // linger beside the new ones.
        self->fieldErrors_ = errors;
        self->showErrors();
    };
    // Every refusal shows on the form while it is there, what names no field of it under the
    // description; after the page has gone, on the window.
    options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
        if (!self)
            return;
        const QString particularKey = QStringLiteral("particular");
        // A refusal that carries only the message "Not allowed" becomes a single entry under the
        // description; one with field errors is sorted by the two keys this form knows.
        self->fieldErrors_ = !errors.isEmpty()
                                 ? placeFieldErrors(errors, {QStringLiteral("registrationNo"), particularKey}, message)
                                       .withUnplacedUnder(particularKey)
                                 : FieldErrors{{particularKey, message}};
        self->showErrors();
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        // The screen is read only before the co_await, and the API is copied into the coroutine,
        // so the request can finish after the screen has gone. The values come from body and not
        // from the fields, so typing during the save does not alter what is sent.
        PageApi api = self ? self->api_ : PageApi();
        const QString regNo = asText(member(body, "registrationNo"));
        const QString particular = asText(member(body, "particular"));
        co_await apiIn(api).academics().addComplaint(regNo, particular);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("success");
    // The page loads no data of its own, so a save leaves nothing to read again.
    options.reloadAfterSave = false;
    return options;
}

void ComplaintsScreen::showStudent()
{
    // Without a student the block is only hidden; the labels keep their old texts until the next
    // student overwrites them.
    studentBlock_->setVisible(student_.has_value());
    if (!student_)
        return;
    const Json& s = *student_;
    const auto text = [&s](const char* key) { return asText(member(s, key)); };
    // Number "R-12" and name "Sara" read "R-12 - Sara".
    studentLines_[0]->setText(text("registrationNo") + QStringLiteral(" - ") + text("name"));
    studentLines_[1]->setText(QStringLiteral("Father's Name: ") + text("fatherName"));
    studentLines_[2]->setText(QStringLiteral("Class: ") + text("className") + QStringLiteral(" - ") + text("section"));
    studentLines_[3]->setText(QStringLiteral("Campus: ") + text("campus"));
    studentLines_[4]->setText(QStringLiteral("Address: ") + text("address"));
}

void ComplaintsScreen::showErrors()
{
    // Both fields are drawn from fieldErrors_, so whoever changes that list must call this
    // afterwards.
    showErrorOf(regNo_, fieldErrors_, QStringLiteral("registrationNo"));
    showErrorOf(description_, fieldErrors_, QStringLiteral("particular"));
}

QCoro::Task<void> ComplaintsScreen::lookup()
{
    // Taken before the empty check, so looking up an emptied field also outdates a request still
    // on its way, whose answer would otherwise bring a student back.
    const auto ticket = serial_.next();
    const QString regNo = regNo_->text().trimmed();
    if (regNo.isEmpty()) {
        student_.reset();
        showStudent();
        co_return;
    }
    QPointer<ComplaintsScreen> self(this);
    // The number and the API are local copies, since the screen may be destroyed while the request
    // is awaited.
    PageApi api = api_;
    std::optional<Json> found;
    std::optional<QString> failure;
    try {
        found = co_await apiIn(api).academics().complaintStudent(regNo);
    } catch (const std::exception& e) {
        // Kept rather than shown at once, so that a failure passes the same test below as an
        // answer does.
        failure = failureText(e);
    }
    // self is tested first because serial_ belongs to the screen and cannot be read once it has
    // gone. If 12 is looked up and then 15, a late answer for 12 holds an old ticket and is
    // dropped.
    if (!self || !serial_.isLatest(ticket))
        co_return;
    // After a failure found is still empty, so this also takes the previous student off the
    // screen.
    student_ = std::move(found);
    showStudent();
    // A look-up that failed shows nobody and says why under the number, never in silence.
    fieldErrors_.clear();
    if (failure)
        fieldErrors_.append({QStringLiteral("registrationNo"), *failure});
    showErrors();
}

}  // namespace zorvane
