/*
 * Sets the portal password of one student or one parent, and generates logins in bulk as a CSV the
 * user saves to disk. Three record editors made by editorFor() send the three forms, and their
 * answers and refusals meet on one message line and one error line. A bulk answer that carries a
 * CSV is held in pending_ until it is written or discarded; while it is held, generating is off
 * and "Save again" and "Discard" show. State changes go through refresh(), which redraws the lines
 * and buttons from message_, error_ and pending_. The coroutines and callbacks hold the screen
 * through a QPointer and check it before touching members after a wait.
 */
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
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"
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
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kPortalFieldWidth = 260;
constexpr double kPortalClassWidth = 360;

const QString kPortalSaved = QStringLiteral("Logins generated and downloaded.");
// Goes on the message line, not the error line: the logins do exist on the server, and only the
// file is still to be written.
const QString kPortalNotSaved = QStringLiteral("Logins were generated but the file was not saved.");

// The id of a class row: a number truncated, a text read as a whole number, else 0.
qint64 portalClassId(const Json& value)
{
    // Every JSON number goes through double, so 7 and 7.9 both give 7; the text "7" gives 7 too,
    // while null or a text that is no whole number gives 0.
    if (value.is_number())
        return truncInt(value.get<double>());
    if (value.is_string())
        return intFromText(value.get<std::string>()).value_or(0);
    return 0;
}

QLabel* portalHelpLine(const QString& text)
{
    auto* label = new QLabel(text);
    // QLabel guesses by default whether its text is markup; plain text shows each character as
    // written.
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
    // The button's object name follows from the field's: studentPassword gives
    // studentPasswordShow.
    eye->setObjectName(objectName + QStringLiteral("Show"));
    eye->setCheckable(true);
    eye->setAccessibleName(QStringLiteral("Show password"));
    eye->setIcon(materialIcon(QStringLiteral("visibility"), ColorRole::Muted));
    field->setTrailingButton(eye);
    // The field is the connection's context, so the handler goes with it. A checked button means
    // the text is shown, hence the inverted value for setSecret(); the icon and the accessible
    // name tell what the next press does, not the present state.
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
    // QPushButton takes a single "&" in its text as a shortcut mark, which matters for a label
    // such as "Generate & download"; the label therefore goes through buttonText() first.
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
        // Ties the label to its box, so that the two are known as a pair to keyboard shortcuts and
        // assistive tools.
        setBuddy(box);
        setTextStyle(this, TextRole::BodyMedium);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Only a left button let go inside the label counts, so pressing and then dragging off the
        // text cancels, as on a real button. click() is used rather than setChecked() so that the
        // box also emits clicked().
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
        // Focus given to the whole row lands on the box, which is the part that handles the space
        // key.
        setFocusProxy(box_);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Marks the height as depending on the width, so that a layout can ask heightForWidth()
        // and give wrapped text the lines it needs.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QCheckBox* box() const { return box_; }
    QLabel* textLabel() const { return text_; }

    QSize sizeHint() const override
    {
        // The whole text on one line.
        text_->ensurePolished();
        // Measured only after ensurePolished(), so that the font set by the style is the one
        // counted. With the text starting at 24 and an advance of 210, the hint is 24 + 211 = 235
        // wide.
        const QFontMetrics metrics(text_->font());
        const int textWidth = metrics.horizontalAdvance(text_->text()) + 1;
        return {textLeft() + textWidth, std::max(box_->sizeHint().height(), metrics.height())};
    }
    QSize minimumSizeHint() const override
    {
        // A wrapping label's minimum is narrower than its full line, and that is what lets a
        // layout shrink the row below sizeHint() and so makes the text wrap.
        const QSize word = text_->minimumSizeHint();
        return {textLeft() + word.width(), std::max(box_->sizeHint().height(), word.height())};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The text gets what the box and its gap leave: a row 200 wide with the text starting at
        // 24 asks for the height at 176. The floor of 1 keeps a very narrow row from passing zero
        // or a negative width, and the result is never lower than the box itself.
        return std::max(box_->sizeHint().height(), text_->heightForWidth(std::max(1, width - textLeft())));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The box has no text of its own, so it needs only the width of its indicator.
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
        // With an indicator of 18 and a spacing of 6 the text starts at 24. The size hints,
        // heightForWidth() and resizeEvent() all use this one value; if they differed, the height
        // asked for would not fit the width the text is given.
        return indicatorWidth() + box_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box_);
    }

    // Must stay declared before text_: members are initialised in the order of declaration, and
    // the label's constructor is handed this box.
    QCheckBox* box_;
    QLabel* text_;
};

}  // namespace

QString PortalAccessScreen::csvFileName(const QDateTime& at)
{
    // Year first and a 24-hour clock make the names sort by time. Minutes are the finest part, so
    // two lists made within the same minute are offered the same name.
    return QStringLiteral("portal-logins-") + at.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".csv");
}

PortalAccessScreen::PortalAccessScreen(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Parent & Student Logins"));
    column->addWidget(page);

    // The status lines and the pending row come before the cards both on the page and in
    // construction: refresh() writes to them without a null check, and the editors made by the
    // cards call it.
    addStatusLines(page);
    page->addChild(pendingActions());
    addStudentCard(page);
    addParentCard(page);
    addBulkCard(page);
    // Nothing has been said and nothing is pending yet, so this first call hides both lines and
    // the pending row.
    refresh();
}

void PortalAccessScreen::addStatusLines(SectionPage* page)
{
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
    // The text may be a server's answer, so it is shown literally and never read as markup.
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
}

QWidget* PortalAccessScreen::pendingActions()
{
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
    // Writing the file again is the bulk card's, under its busy flag.
    connect(saveAgain_, &QPushButton::clicked, this, [this] {
        // The row is hidden without a pending list; the check covers a click that arrives after
        // the list has gone.
        if (!pending_)
            return;
        const QPointer<PortalAccessScreen> self(this);
        // The captures of a coroutine lambda live in the lambda and not in the coroutine's frame,
        // so this object has to outlast the run: self is read again after the wait.
        const ServerAction write = [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // Returns either the "saved" or the "not saved" sentence; a cancelled dialog is
            // therefore an ordinary answer on the message line, not a refusal.
            const QString said = co_await self->saveLogins();
            if (self)
                self->setStatus(said, std::nullopt);
        };
        RowAction writing{.send = write, .on = bulk_};
        // A refusal leaves the list pending, so the "not saved" line stands beside the error and
        // tells the user that the logins are still waiting.
        writing.onRefusal = [self](const QString& message, const FieldErrors&) {
            if (self)
                self->setStatus(self->pending_ ? std::optional<QString>(kPortalNotSaved) : std::nullopt, message);
        };
        // The outcome is already told by the two callbacks, so the bool is dropped, which also
        // leaves a task without a result for runDetached().
        runDetached(actOnRow(this, std::move(writing)).then([](bool) {}));
    });
    connect(discard_, &QPushButton::clicked, this, [this] { runDetached(discard()); });
    return pendingRow_;
}

void PortalAccessScreen::addStudentCard(SectionPage* page)
{
    auto* studentForm = new QWidget;
    auto* studentGrid = new FormGrid(studentForm);
    regNo_ = new AppTextField(QStringLiteral("Registration no"));
    regNo_->setObjectName(QStringLiteral("regNo"));
    studentGrid->addWidget(new FieldBox(kPortalFieldWidth, regNo_));
    studentPassword_ = portalPasswordField(QStringLiteral("studentPassword"));
    studentGrid->addWidget(new FieldBox(kPortalFieldWidth,
                                        portalFieldWithHelp(studentPassword_, QStringLiteral("Leave empty to generate one"))));
    auto* studentSave = filledSaveButton(QStringLiteral("Save"));
    studentSave->setObjectName(QStringLiteral("studentSave"));
    page->addChild(new SectionCard(QStringLiteral("Set a student password"), studentForm, studentSave));
    // Both go exactly as typed.
    student_ = editorFor([this] { return Json{{"regNo", regNo_->text().toStdString()},
                                             {"password", studentPassword_->text().toStdString()}}; },
                         [](AdminApi api, Json body) -> QCoro::Task<QString> {
                             // Read from the body and not from the fields, so that typing during
                             // the save cannot change what is sent.
                             const QString regNo = asText(member(body, "regNo"));
                             const QString password = asText(member(body, "password"));
                             // An empty password is passed on as it is and asks for a generated
                             // one; the text returned is what showAnswer puts on the message line.
                             co_return co_await api.portalAccess().setStudentLogin(regNo, password);
                         },
                         {{QStringLiteral("regNo"), regNo_}, {QStringLiteral("password"), studentPassword_}});
    student_->setSaveButton(studentSave);
}

void PortalAccessScreen::addParentCard(SectionPage* page)
{
    auto* parentForm = new QWidget;
    auto* parentGrid = new FormGrid(parentForm);
    cnic_ = new AppTextField(QStringLiteral("Father CNIC"));
    cnic_->setObjectName(QStringLiteral("cnic"));
    cnic_->setKeyboardKind(KeyboardKind::Number);
    // Shows the expected form only; the field's text is sent as typed.
    cnic_->setPlaceholderText(QStringLiteral("35202-1234567-1"));
    parentGrid->addWidget(new FieldBox(kPortalFieldWidth, cnic_));
    parentPassword_ = portalPasswordField(QStringLiteral("parentPassword"));
    parentGrid->addWidget(new FieldBox(kPortalFieldWidth,
                                       portalFieldWithHelp(parentPassword_, QStringLiteral("Leave empty to generate one"))));
    auto* parentSave = filledSaveButton(QStringLiteral("Save"));
    parentSave->setObjectName(QStringLiteral("parentSave"));
    page->addChild(new SectionCard(QStringLiteral("Set a parent password"), parentForm, parentSave));
    parent_ = editorFor([this] { return Json{{"cnic", cnic_->text().toStdString()},
                                            {"password", parentPassword_->text().toStdString()}}; },
                        [](AdminApi api, Json body) -> QCoro::Task<QString> {
                            // The key "cnic" appears in the body, here and in the field list
                            // below; the last is what places an error the server gives under that
                            // key beneath the right field.
                            const QString cnic = asText(member(body, "cnic"));
                            const QString password = asText(member(body, "password"));
                            co_return co_await api.portalAccess().setParentLogin(cnic, password);
                        },
                        {{QStringLiteral("cnic"), cnic_}, {QStringLiteral("password"), parentPassword_}});
    parent_->setSaveButton(parentSave);
}

void PortalAccessScreen::addBulkCard(SectionPage* page)
{
    auto* bulkForm = new QWidget;
    auto* bulkGrid = new FormGrid(bulkForm);
    classDrop_ = new AppDropdown(QStringLiteral("Class"));
    classDrop_->setObjectName(QStringLiteral("portalClass"));
    // The value 0 stands for all classes. This entry must stay first, because loadClasses() keeps
    // the first item and replaces the rest.
    classDrop_->setItems({{QVariant(qint64(0)), QStringLiteral("All enrolled students (max 400 logins at a time)")}});
    classDrop_->setValue(QVariant(qint64(0)));
    // The choice is kept in classId_, which the body reads and which outlives a reload of the
    // list; a value that is no number becomes 0, the "All" entry.
    connect(classDrop_, &AppDropdown::changed, this, [this](const QVariant& value) { classId_ = value.toLongLong(); });
    auto* classBox = new QWidget;
    auto* classColumn = new QVBoxLayout(classBox);
    classColumn->setContentsMargins(0, 0, 0, 0);
    classColumn->addWidget(classDrop_);
    // A class list that failed says so under the drop-down, with "Try again"; "All" stays.
    classFailure_ = new ChoiceFailure([this] { runDetached(loadClasses()); });
    classFailure_->setObjectName(QStringLiteral("portalClassError"));
    classColumn->addWidget(classFailure_);
    bulkGrid->addWidget(new FieldBox(kPortalClassWidth, classBox));
    // The three choices share a line of their own under the class, side by side while they
    // fit; the longest one wraps its text rather than losing its end.
    auto* choices = new QWidget;
    auto* choiceFlow = new FlowLayout(choices, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    parents_ = new QCheckBox(QStringLiteral("Parents"));
    students_ = new QCheckBox(QStringLiteral("Students"));
    auto* onlyMissing = new PortalWrappingCheck(QStringLiteral("Only those without a password yet"));
    onlyMissing->setObjectName(QStringLiteral("onlyMissing"));
    onlyMissing->textLabel()->setObjectName(QStringLiteral("onlyMissingText"));
    // Only the inner box is kept as a member, since its state is what the body needs; the wrapper
    // is what goes into the layout.
    onlyMissing_ = onlyMissing->box();
    // An untouched form thus asks for parents and students, but only for those who have no
    // password yet.
    for (QCheckBox* box : {parents_, students_, onlyMissing_})
        box->setChecked(true);
    choiceFlow->addWidget(parents_);
    choiceFlow->addWidget(students_);
    choiceFlow->addWidget(onlyMissing);
    bulkGrid->addWidget(choices, FormSpan::Full);
    generate_ = portalHeaderButton(QStringLiteral("Generate & download"), QStringLiteral("download"));
    generate_->setObjectName(QStringLiteral("generate"));
    page->addChild(new SectionCard(QStringLiteral("Generate logins in bulk (CSV)"), bulkForm, generate_));
    bulk_ = editorFor(
        [this] {
            return Json{{"classId", classId_}, {"onlyMissing", onlyMissing_->isChecked()},
                        {"parents", parents_->isChecked()}, {"students", students_->isChecked()}};
        },
        [self = QPointer<PortalAccessScreen>(this)](AdminApi api, Json body) -> QCoro::Task<QString> {
            // With the screen gone nothing is requested: there would be no place to keep the
            // passwords that come back.
            if (!self)
                co_return QString();
            co_return co_await self->bulk(std::move(api), std::move(body));
        });
    bulk_->setSaveButton(generate_);
}

RecordEditor* PortalAccessScreen::editorFor(std::function<Json()> body, Send send, Fields fields)
{
    const QPointer<PortalAccessScreen> self(this);
    const PageApi api = api_;
    RecordEditorOptions options;
    options.body = std::move(body);
    // The API is taken anew from api_'s copy for each send, and the local object lives in this
    // coroutine's frame until the answer has come.
    options.send = [api, send](Json sent) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        co_return co_await send(local, std::move(sent));
    };
    // The answer (a password the server made up) shows on the page's line, and nowhere else.
    options.showAnswer = [self](const QString& answer) {
        // Passing no error clears an earlier one. An empty answer is allowed: refresh() hides the
        // line for it.
        if (self)
            self->setStatus(answer, std::nullopt);
    };
    // The fields' own errors under them, cleared as each save starts.
    options.showErrors = [self, fields](const FieldErrors& errors) {
        if (!self)
            return;
        // Every listed field is visited, not just those with an error, so an empty set of errors
        // clears them all. The bulk form lists no fields and skips the loop.
        for (const auto& [key, field] : fields) {
            const QString error = fieldErrorFor(errors, key);
            field->setErrorText(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        }
    };
    // Copied out here because onRefusal needs it too and options is moved into the editor below.
    const auto showErrors = options.showErrors;
    // What was refused is said on the page's error line, and under the fields it names.
    options.onRefusal = [self, showErrors](const QString& message, const FieldErrors& errors) {
        if (!self)
            return;
        // A student or parent save can be refused while a bulk list is still waiting; the reminder
        // about that list is then put back, since the start of the save cleared it.
        self->setStatus(self->pending_ ? std::optional<QString>(kPortalNotSaved) : std::nullopt, message);
        showErrors(errors);
    };
    // Each save clears what the last one said.
    options.onBusy = [self](bool busy) {
        // Clears only at the start, so the result set during the save survives its end. Refreshing
        // at both ends is what turns "Save again" and "Discard" off and on again.
        if (self && busy)
            self->setStatus(std::nullopt, std::nullopt);
        if (self)
            self->refresh();
    };
    // What was typed counts as unsaved until saved; the form keeps it after a save.
    options.reloadAfterSave = false;
    options.cannotTellMessage = kPortalLoginCannotTell;
    auto* editor = new RecordEditor(this, nullptr, nullptr, std::move(options));
    // These forms have nothing to load, so the editor's loading sign would only take up room.
    editor->sign()->hide();
    return editor;
}

void PortalAccessScreen::start()
{
    runDetached(loadClasses());
}

QCoro::Task<void> PortalAccessScreen::loadClasses()
{
    // Without an API there is nothing to read, and the list keeps its "All" entry.
    if (!api_)
        co_return;
    const QPointer<PortalAccessScreen> self(this);
    const PageApi api = api_;
    // Reading and applying are split: the coroutine only fetches, and the function it returns
    // changes the drop-down. A failed read therefore leaves the present items untouched.
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.portalAccess().portalClasses();
        co_return [self, rows] {
            if (!self)
                return;
            // Starts from the "All" entry alone, so that loading again replaces the classes: with
            // three classes the list has four items after each load, not seven after the second.
            AppDropdown::Items items = self->classDrop_->items().mid(0, 1);
            for (const Json& row : rows)
                items.append({QVariant(portalClassId(member(row, "id"))), asText(member(row, "name"))});
            self->classDrop_->setItems(items);
            // Selects the stored class again after the items were replaced, so that the drop-down
            // shows what a save would send.
            self->classDrop_->setValue(QVariant(self->classId_));
        };
    };
    const QString prefix = QStringLiteral("The classes could not be loaded. ");
    co_await classFailure_->load(read, prefix);
}

bool PortalAccessScreen::isBusy() const
{
    // bulk_ is the last of the three editors to be made, so once it is set the other two can be
    // used without a check.
    return bulk_ && (student_->isBusy() || parent_->isBusy() || bulk_->isBusy());
}

void PortalAccessScreen::setStatus(std::optional<QString> message, std::optional<QString> error)
{
    // Both lines are replaced together; a caller that wants to keep one has to pass it again.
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
    // The card that makes bulk_ is built last, so a refresh before then stops after the lines and
    // the row.
    if (!bulk_)
        return;
    // A list not yet saved is never generated over: generating again would reset every login.
    bulk_->setCanSave(!pending_);
    // The bulk editor is also busy while its file dialog is open, so the list can neither be
    // written twice at once nor be discarded under the dialog.
    saveAgain_->setEnabled(!bulk_->isBusy());
    discard_->setEnabled(!bulk_->isBusy());
}

QCoro::Task<QString> PortalAccessScreen::bulk(AdminApi api, Json body)
{
    QPointer<PortalAccessScreen> self(this);
    const qint64 classId = asInt(member(body, "classId"));
    // Only a JSON true counts; a missing member or the text "true" gives false.
    const bool onlyMissing = member(body, "onlyMissing") == Json(true);
    const bool parents = member(body, "parents") == Json(true);
    const bool students = member(body, "students") == Json(true);
    const BulkLoginResult result = co_await api.portalAccess().bulkLogins(classId, onlyMissing, parents, students);
    if (!self)
        co_return QString();
    // No CSV means no file to offer: the server's message, if there is one, becomes the answer and
    // pending_ stays as it was.
    if (!result.csv)
        co_return result.message.value_or(QString());
    // Kept until written or discarded: the passwords exist nowhere else. An empty list is the
    // server's answer too and is offered like any other.
    pending_ = PendingLogins{csvFileName(FieldClock::now()), *result.csv};
    // Saving is part of the same send, so the editor stays busy until the dialog closes, and the
    // sentence returned here is the one shown.
    co_return co_await saveLogins();
}

QCoro::Task<QString> PortalAccessScreen::saveLogins()
{
    QPointer<PortalAccessScreen> self(this);
    if (!pending_)
        co_return QString();
    // Name and bytes are copied before the wait: the screen, and pending_ with it, may be gone
    // while the dialog is open.
    const QString name = pending_->name;
    const QByteArray bytes = pending_->bytes;
    const std::optional<QString> path =
        co_await FileDialogs::current().saveFile(this, name, bytes, SaveAccess::OwnerOnly, EmptySave::Offer);
    if (!self)
        co_return QString();
    // pending_ is left alone here, so the same list can be written with "Save again". An exception
    // from saveFile() leaves it too, as the reset below is then not reached.
    if (!path)
        co_return kPortalNotSaved;
    pending_.reset();
    // Hides the pending row and allows generating again; the "saved" sentence is set later by
    // whoever awaited this.
    refresh();
    co_return kPortalSaved;
}

QCoro::Task<void> PortalAccessScreen::discard()
{
    // Does nothing while the bulk editor works, since saveLogins() may be writing this very list.
    if (bulk_->isBusy() || !pending_)
        co_return;
    QPointer<PortalAccessScreen> self(this);
    ConfirmRequest request{QStringLiteral("Discard the generated logins?"),
                           QStringLiteral("The passwords in this file cannot be looked up later."),
                           QStringLiteral("Discard"), true};
    const bool confirmed = co_await confirmDialog(this, request);
    if (!self || !confirmed)
        co_return;
    // Cleared before setStatus(), whose refresh() reads pending_ to hide the row and allow
    // generating again.
    pending_.reset();
    setStatus(std::nullopt, std::nullopt);
}

}  // namespace zorvane
