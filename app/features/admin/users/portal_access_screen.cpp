#include "features/admin/users/portal_access_screen.h"

#include "core/endpoints/portal_access_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kPortalFieldWidth = 260;
constexpr double kPortalClassWidth = 360;

const QString kPortalSaved = QStringLiteral("Logins generated and downloaded.");
const QString kPortalNotSaved = QStringLiteral("Logins were generated but the file was not saved.");

QString portalFailureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    return kGenericFailure;
}

// The id of a class row: a number truncated, a text read as a whole number, else 0.
qint64 portalClassId(const Json& value)
{
    if (value.is_number())
        return truncInt(value.get<double>());
    if (value.is_string())
        return intFromText(value.get<std::string>()).value_or(0);
    return 0;
}

QLabel* portalHelpLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, TextRole::BodySmall);
    setTextColor(label, ColorRole::Muted);
    return label;
}

// A password field whose text is hidden until its eye button shows it.
AppTextField* portalPasswordField(const QString& objectName)
{
    auto* field = new AppTextField(QStringLiteral("Password"));
    field->setObjectName(objectName);
    field->setSecret(true);
    auto* eye = new QToolButton;
    eye->setObjectName(objectName + QStringLiteral("Show"));
    eye->setCheckable(true);
    eye->setAccessibleName(QStringLiteral("Show password"));
    eye->setIcon(materialIcon(QStringLiteral("visibility"), ColorRole::Muted));
    field->setTrailingButton(eye);
    QObject::connect(eye, &QToolButton::toggled, field, [field, eye](bool shown) {
        field->setSecret(!shown);
        eye->setIcon(materialIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                  ColorRole::Muted));
        eye->setAccessibleName(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
    return field;
}

QWidget* portalFieldWithHelp(AppTextField* field, const QString& help)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    column->addWidget(portalHelpLine(help));
    return box;
}

QPushButton* portalHeaderButton(const QString& label, const QString& icon)
{
    auto* button = new QPushButton(buttonText(label));
    setButtonKind(button, ButtonKind::Filled);
    button->setIcon(materialIcon(icon, ColorRole::OnPrimary));
    return button;
}

// The text beside a wrapping check box: a click on it toggles the box, as on a check box's
// own text.
class PortalCheckText : public QLabel {
public:
    PortalCheckText(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(parent), box_(box)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setBuddy(box);
        setTextStyle(this, TextRole::BodyMedium);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && box_->isEnabled())
            box_->click();
    }

private:
    QCheckBox* box_;
};

// A check box whose text wraps when the row is narrower than the text. A QCheckBox paints its
// text on one line and cuts it; here the box carries the text as its accessible name and
// takes the keyboard, and the text beside it wraps.
class PortalWrappingCheck : public QWidget {
public:
    explicit PortalWrappingCheck(const QString& text, QWidget* parent = nullptr)
        : QWidget(parent), box_(new QCheckBox(this)), text_(new PortalCheckText(text, box_, this))
    {
        box_->setAccessibleName(text);
        setFocusProxy(box_);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QCheckBox* box() const { return box_; }
    QLabel* textLabel() const { return text_; }

    QSize sizeHint() const override
    {
        // The whole text on one line.
        text_->ensurePolished();
        const QFontMetrics metrics(text_->font());
        const int textWidth = metrics.horizontalAdvance(text_->text()) + 1;
        return {textLeft() + textWidth, std::max(box_->sizeHint().height(), metrics.height())};
    }
    QSize minimumSizeHint() const override
    {
        const QSize word = text_->minimumSizeHint();
        return {textLeft() + word.width(), std::max(box_->sizeHint().height(), word.height())};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::max(box_->sizeHint().height(), text_->heightForWidth(std::max(1, width - textLeft())));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QSize box(indicatorWidth(), box_->sizeHint().height());
        // The box stands level with the first line of the text.
        const int line = text_->fontMetrics().height();
        box_->setGeometry(0, std::max(0, (line - box.height()) / 2), box.width(), box.height());
        text_->setGeometry(textLeft(), 0, std::max(0, width() - textLeft()), height());
    }

private:
    int indicatorWidth() const { return box_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box_); }
    // Where a check box's own text would start.
    int textLeft() const
    {
        return indicatorWidth() + box_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box_);
    }

    QCheckBox* box_;
    QLabel* text_;
};

}  // namespace

QString PortalAccessScreen::csvFileName(const QDateTime& at)
{
    return QStringLiteral("portal-logins-") + at.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".csv");
}

PortalAccessScreen::PortalAccessScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Parent & Student Logins"));
    column->addWidget(page);

    auto* intro = portalHelpLine(QStringLiteral(
        "Parents sign in with the father CNIC (one login for all brothers and sisters), students with their "
        "registration no. Passwords are stored as hashes, so they cannot be looked up later — write them down or "
        "download them now. A forgotten password is simply reset here."));
    setTextStyle(intro, TextRole::BodyMedium);
    setTextColor(intro, ColorRole::OnSurface);
    // The cards below keep their own gap under them; the text keeps the same above them.
    intro->setContentsMargins(0, 0, 0, Dims::of(ScreenClass::Desktop).sectionPadding);
    page->addChild(intro);

    messageLabel_ = new QLabel;
    messageLabel_->setObjectName(QStringLiteral("portalMessage"));
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    setTextStyle(messageLabel_, TextRole::LabelLarge);
    setTextColor(messageLabel_, ColorRole::Success);
    page->addChild(messageLabel_);
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("portalError"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    setTextColor(errorLabel_, ColorRole::Error);
    page->addChild(errorLabel_);

    pendingRow_ = new QWidget;
    auto* pendingLine = new QHBoxLayout(pendingRow_);
    pendingLine->setContentsMargins(0, 0, 0, 0);
    saveAgain_ = new QPushButton(QStringLiteral("Save again"));
    setButtonKind(saveAgain_, ButtonKind::Filled);
    discard_ = new QPushButton(QStringLiteral("Discard"));
    setButtonKind(discard_, ButtonKind::Outlined);
    pendingLine->addWidget(saveAgain_);
    pendingLine->addWidget(discard_);
    pendingLine->addStretch(1);
    page->addChild(pendingRow_);
    connect(saveAgain_, &QPushButton::clicked, this, [this] {
        if (!busy_ && pending_)
            runDetached(run([this]() { return saveLogins(); }));
    });
    connect(discard_, &QPushButton::clicked, this, [this] { runDetached(discard()); });

    // The student card.
    auto* studentForm = new QWidget;
    auto* studentGrid = new FormGrid(studentForm);
    regNo_ = new AppTextField(QStringLiteral("Registration no"));
    regNo_->setObjectName(QStringLiteral("regNo"));
    studentGrid->addWidget(new FieldBox(kPortalFieldWidth, regNo_));
    studentPassword_ = portalPasswordField(QStringLiteral("studentPassword"));
    studentGrid->addWidget(new FieldBox(kPortalFieldWidth,
                                        portalFieldWithHelp(studentPassword_, QStringLiteral("Leave empty to generate one"))));
    studentSave_ = filledSaveButton(QStringLiteral("Save"));
    studentSave_->setObjectName(QStringLiteral("studentSave"));
    page->addChild(new SectionCard(QStringLiteral("Set a student password"), studentForm, studentSave_));
    connect(studentSave_, &QPushButton::clicked, this, [this] {
        if (busy_)
            return;
        const QString regNo = regNo_->text();
        const QString password = studentPassword_->text();
        const std::optional<AdminApi> api = api_;
        runDetached(run([api, regNo, password]() -> QCoro::Task<std::optional<QString>> {
            std::optional<AdminApi> local = api;
            if (!local)
                throw ApiException(kGenericFailure);
            co_return co_await local->portalAccess().setStudentLogin(regNo, password);
        }));
    });

    // The parent card.
    auto* parentForm = new QWidget;
    auto* parentGrid = new FormGrid(parentForm);
    cnic_ = new AppTextField(QStringLiteral("Father CNIC"));
    cnic_->setObjectName(QStringLiteral("cnic"));
    cnic_->setKeyboardKind(KeyboardKind::Number);
    cnic_->setPlaceholderText(QStringLiteral("35202-1234567-1"));
    parentGrid->addWidget(new FieldBox(kPortalFieldWidth, cnic_));
    parentPassword_ = portalPasswordField(QStringLiteral("parentPassword"));
    parentGrid->addWidget(new FieldBox(kPortalFieldWidth,
                                       portalFieldWithHelp(parentPassword_, QStringLiteral("Leave empty to generate one"))));
    parentSave_ = filledSaveButton(QStringLiteral("Save"));
    parentSave_->setObjectName(QStringLiteral("parentSave"));
    page->addChild(new SectionCard(QStringLiteral("Set a parent password"), parentForm, parentSave_));
    connect(parentSave_, &QPushButton::clicked, this, [this] {
        if (busy_)
            return;
        const QString cnic = cnic_->text();
        const QString password = parentPassword_->text();
        const std::optional<AdminApi> api = api_;
        runDetached(run([api, cnic, password]() -> QCoro::Task<std::optional<QString>> {
            std::optional<AdminApi> local = api;
            if (!local)
                throw ApiException(kGenericFailure);
            co_return co_await local->portalAccess().setParentLogin(cnic, password);
        }));
    });

    // The bulk card.
    auto* bulkForm = new QWidget;
    auto* bulkGrid = new FormGrid(bulkForm);
    classDrop_ = new AppDropdown(QStringLiteral("Class"));
    classDrop_->setObjectName(QStringLiteral("portalClass"));
    classDrop_->setItems({{QVariant(qint64(0)), QStringLiteral("All enrolled students (max 400 logins at a time)")}});
    classDrop_->setValue(QVariant(qint64(0)));
    connect(classDrop_, &AppDropdown::changed, this, [this](const QVariant& value) { classId_ = value.toLongLong(); });
    bulkGrid->addWidget(new FieldBox(kPortalClassWidth, classDrop_));
    // The three choices share a line of their own under the class, side by side while they
    // fit; the longest one wraps its text rather than losing its end.
    auto* choices = new QWidget;
    auto* choiceFlow = new FlowLayout(choices, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    parents_ = new QCheckBox(QStringLiteral("Parents"));
    students_ = new QCheckBox(QStringLiteral("Students"));
    auto* onlyMissing = new PortalWrappingCheck(QStringLiteral("Only those without a password yet"));
    onlyMissing->setObjectName(QStringLiteral("onlyMissing"));
    onlyMissing->textLabel()->setObjectName(QStringLiteral("onlyMissingText"));
    onlyMissing_ = onlyMissing->box();
    for (QCheckBox* box : {parents_, students_, onlyMissing_})
        box->setChecked(true);
    choiceFlow->addWidget(parents_);
    choiceFlow->addWidget(students_);
    choiceFlow->addWidget(onlyMissing);
    bulkGrid->addWidget(choices, FormSpan::Full);
    generate_ = portalHeaderButton(QStringLiteral("Generate & download"), QStringLiteral("download"));
    generate_->setObjectName(QStringLiteral("generate"));
    page->addChild(new SectionCard(QStringLiteral("Generate logins in bulk (CSV)"), bulkForm, generate_));
    connect(generate_, &QPushButton::clicked, this, [this] {
        if (!busy_ && !pending_)
            runDetached(run([this]() { return bulk(); }));
    });

    refresh();
}

void PortalAccessScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadClasses());
}

QCoro::Task<void> PortalAccessScreen::loadClasses()
{
    Alive<PortalAccessScreen> self(this);
    std::optional<AdminApi> api = api_;
    if (!api)
        co_return;
    JsonRows rows;
    try {
        rows = co_await api->portalAccess().portalClasses();
    } catch (const std::exception& error) {
        if (self)
            self->setStatus(self->message_, portalFailureText(error));
        co_return;
    }
    if (!self)
        co_return;
    AppDropdown::Items items = classDrop_->items().mid(0, 1);
    for (const Json& row : rows)
        items.append({QVariant(portalClassId(member(row, "id"))), asText(member(row, "name"))});
    classDrop_->setItems(items);
    classDrop_->setValue(QVariant(classId_));
}

void PortalAccessScreen::setStatus(std::optional<QString> message, std::optional<QString> error)
{
    message_ = std::move(message);
    error_ = std::move(error);
    refresh();
}

void PortalAccessScreen::refresh()
{
    // Qt 6.4 has no announcement call: the lines change their accessible name, which screen
    // readers follow.
    messageLabel_->setText(message_.value_or(QString()));
    messageLabel_->setAccessibleName(message_.value_or(QString()));
    messageLabel_->setVisible(message_.has_value() && !message_->isEmpty());
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setAccessibleName(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    pendingRow_->setVisible(pending_.has_value());
    studentSave_->setEnabled(!busy_);
    parentSave_->setEnabled(!busy_);
    generate_->setEnabled(!busy_ && !pending_);
    saveAgain_->setEnabled(!busy_);
    discard_->setEnabled(!busy_);
}

QCoro::Task<void> PortalAccessScreen::run(Action action)
{
    Alive<PortalAccessScreen> self(this);
    busy_ = true;
    setStatus(std::nullopt, std::nullopt);
    std::optional<QString> answer;
    std::optional<QString> failure;
    try {
        answer = co_await action();
    } catch (const std::exception& error) {
        failure = portalFailureText(error);
    }
    if (!self)
        co_return;
    busy_ = false;
    if (failure)
        setStatus(pending_ ? std::optional<QString>(kPortalNotSaved) : std::nullopt, failure);
    else
        setStatus(answer, std::nullopt);
}

QCoro::Task<std::optional<QString>> PortalAccessScreen::bulk()
{
    Alive<PortalAccessScreen> self(this);
    std::optional<AdminApi> api = api_;
    if (!api)
        throw ApiException(kGenericFailure);
    const qint64 classId = classId_;
    const bool onlyMissing = onlyMissing_->isChecked();
    const bool parents = parents_->isChecked();
    const bool students = students_->isChecked();
    const BulkLoginResult result = co_await api->portalAccess().bulkLogins(classId, onlyMissing, parents, students);
    if (!self)
        co_return std::nullopt;
    if (!result.csv)
        co_return result.message.value_or(QString());
    // Kept until written or discarded: the passwords exist nowhere else. An empty list is the
    // server's answer too and is offered like any other.
    pending_ = PendingLogins{csvFileName(QDateTime::currentDateTime()), *result.csv};
    co_return co_await saveLogins();
}

QCoro::Task<std::optional<QString>> PortalAccessScreen::saveLogins()
{
    Alive<PortalAccessScreen> self(this);
    if (!pending_)
        co_return std::nullopt;
    const QString name = pending_->name;
    const QByteArray bytes = pending_->bytes;
    const std::optional<QString> path =
        co_await FileDialogs::current().saveFile(this, name, bytes, SaveAccess::OwnerOnly, EmptySave::Offer);
    if (!self)
        co_return std::nullopt;
    if (!path)
        co_return kPortalNotSaved;
    pending_.reset();
    co_return kPortalSaved;
}

QCoro::Task<void> PortalAccessScreen::discard()
{
    if (busy_ || !pending_)
        co_return;
    Alive<PortalAccessScreen> self(this);
    ConfirmRequest request{QStringLiteral("Discard the generated logins?"),
                           QStringLiteral("The passwords in this file cannot be looked up later."),
                           QStringLiteral("Discard"), true};
    const bool confirmed = co_await confirmDialog(this, request);
    if (!self || !confirmed)
        co_return;
    pending_.reset();
    setStatus(std::nullopt, std::nullopt);
}

}  // namespace zorvane
