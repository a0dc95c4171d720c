#include "features/admin/homework/complaints_screen.h"

#include "core/endpoints/academics_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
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
    regNo_ = new AppTextField(QStringLiteral("Student Registration No *"));
    regNo_->setObjectName(QStringLiteral("registrationNo"));
    regNo_->setInputName(QStringLiteral("Student Registration No *"));
    lookupButton_ = new QToolButton;
    lookupButton_->setIcon(materialIcon(QStringLiteral("search"), ColorRole::Muted, kComplaintsIconSize));
    lookupButton_->setIconSize(QSize(kComplaintsIconSize, kComplaintsIconSize));
    lookupButton_->setAutoRaise(true);
    lookupButton_->setToolTip(QStringLiteral("Search student"));
    lookupButton_->setAccessibleName(QStringLiteral("Search student"));
    regNo_->setTrailingButton(lookupButton_);
    connect(lookupButton_, &QToolButton::clicked, this, [this] { runDetached(lookup()); });
    connect(regNo_, &AppTextField::submitted, this, [this] { runDetached(lookup()); });
    bodyColumn->addWidget(new FieldBox(kComplaintsRegNoWidth, regNo_));

    studentBlock_ = new QWidget;
    studentBlock_->setObjectName(QStringLiteral("student"));
    auto* grid = new FormGrid(studentBlock_);
    for (int i = 0; i < 5; ++i) {
        auto* line = new QLabel;
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        if (i == 0)
            setTextStyle(line, TextRole::TitleSmall);
        grid->addWidget(line);
        studentLines_ << line;
    }
    studentBlock_->hide();
    bodyColumn->addWidget(studentBlock_);

    description_ = new AppTextField(QStringLiteral("Description *"), 6);
    description_->setObjectName(QStringLiteral("particular"));
    description_->textEdit()->setAccessibleName(QStringLiteral("Description *"));
    bodyColumn->addWidget(description_);

    create_ = filledSaveButton(QStringLiteral("Create"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Student Complaints"), body, create_));
}

void ComplaintsScreen::showStudent()
{
    studentBlock_->setVisible(student_.has_value());
    if (!student_)
        return;
    const Json& s = *student_;
    const auto text = [&s](const char* key) { return asText(member(s, key)); };
    studentLines_[0]->setText(text("registrationNo") + QStringLiteral(" - ") + text("name"));
    studentLines_[1]->setText(QStringLiteral("Father's Name: ") + text("fatherName"));
    studentLines_[2]->setText(QStringLiteral("Class: ") + text("className") + QStringLiteral(" - ") + text("section"));
    studentLines_[3]->setText(QStringLiteral("Campus: ") + text("campus"));
    studentLines_[4]->setText(QStringLiteral("Address: ") + text("address"));
}

void ComplaintsScreen::showErrors()
{
    showErrorOf(regNo_, fieldErrors_, QStringLiteral("registrationNo"));
    showErrorOf(description_, fieldErrors_, QStringLiteral("particular"));
}

void ComplaintsScreen::setSaving(bool saving)
{
    saving_ = saving;
    create_->setEnabled(!saving);
}

QCoro::Task<void> ComplaintsScreen::lookup()
{
    const auto ticket = serial_.next();
    const QString regNo = regNo_->text().trimmed();
    if (regNo.isEmpty()) {
        student_.reset();
        showStudent();
        co_return;
    }
    if (!api_)
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    Alive<ComplaintsScreen> self(this);
    std::optional<AdminApi> api = api_;
    std::optional<Json> found;
    try {
        found = co_await usableApi(api).academics().complaintStudent(regNo);
    } catch (const std::exception&) {
        // A number the server does not know just shows nobody.
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    student_ = std::move(found);
    showStudent();
}

QCoro::Task<void> ComplaintsScreen::save()
{
    if (saving_)
        co_return;
    const QString regNo = regNo_->text().trimmed();
    const QString particular = description_->text().trimmed();
    FieldErrors refused;
    if (regNo.isEmpty())
        refused.append({QStringLiteral("registrationNo"), Validators::kRequired});
    if (particular.isEmpty())
        refused.append({QStringLiteral("particular"), Validators::kRequired});
    if (!refused.isEmpty()) {
        fieldErrors_ = refused;
        showErrors();
        co_return;
    }
    if (!api_)
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    Alive<ComplaintsScreen> self(this);
    setSaving(true);
    fieldErrors_.clear();
    showErrors();
    std::optional<AdminApi> api = api_;
    FieldErrors serverErrors;
    std::optional<QString> failure;
    try {
        co_await usableApi(api).academics().addComplaint(regNo, particular);
    } catch (const ApiException& e) {
        serverErrors = e.fieldErrors();
        failure = e.message();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    setSaving(false);
    if (failure) {
        // What names no field of this form stands under the description.
        const QString particularKey = QStringLiteral("particular");
        fieldErrors_ = !serverErrors.isEmpty()
                           ? placeFieldErrors(serverErrors, {QStringLiteral("registrationNo"), particularKey}, *failure)
                                 .withUnplacedUnder(particularKey)
                           : FieldErrors{{particularKey, *failure}};
        showErrors();
        co_return;
    }
    showSnack(this, QStringLiteral("success"));
    regNo_->setText(QString());
    description_->setText(QString());
    serial_.next();  // a look-up still on its way shows nobody
    student_.reset();
    showStudent();
}

}  // namespace zorvane
