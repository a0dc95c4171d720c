#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/outside_text.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save_merge.h"
#include "theme/theme.h"
#include "theme/keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr int kDialogContentWidth = 560;
constexpr int kDialogFieldsTop = 6;
constexpr int kSheetSide = 24;
constexpr int kSheetTitleTop = 4;
constexpr int kSheetTitleBottom = 16;
constexpr int kSheetActionsGap = 12;
constexpr int kSheetActionsVertical = 16;

}  // namespace

// ---- The form dialog ---------------------------------------------------------------------------------

FormDialog::FormDialog(QString title, Form form, Json values, RecordFormOptions options, DialogLook look,
                       QWidget* parent)
    : EditDialog(parent), form_(form)
{
    setPlainWindowTitle(this, title);
    setModal(true);
    if (!look.name.isEmpty())
        setObjectName(look.name);
    const bool sheet = form_ == Form::Sheet;
    if (sheet) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setSurface(this, Surface::Sheet);
    }

    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    setTextStyle(title_, TextRole::TitleLarge);

    // The scroll area and its content are placed before the fields are built inside them: a
    // widget moved under another parent once styled is styled anew with all it holds, and the
    // fields hold every control of the form.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    scroll->setWidget(content);
    if (!look.choices.key.isEmpty()) {
        choices_.emplace();
        choices_->key = look.choices.key;
        choices_->read = std::move(look.choices.read);
        choices_->prefix = std::move(look.choices.failurePrefix);
    }
    // The form is built over the values it opens with, its choice list laid into its field.
    const FieldsBuilder pageFields = std::move(options.fields);
    options.fields = [this, pageFields](const Json& typed) {
        return withChoices(pageFields ? pageFields(typed) : QList<FieldSpec>{});
    };
    options.emptyValues = [values] { return values; };
    record_ = new RecordForm(std::move(options), content);
    contentColumn->addWidget(record_);
    contentColumn->addStretch();

    cancel_ = new QPushButton(look.cancelLabel, this);
    cancel_->setAutoDefault(false);
    save_ = filledSaveButton(look.saveLabel, this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* actions = new QHBoxLayout;
    if (sheet) {
        column->setContentsMargins(0, kSheetTitleTop, 0, 0);
        column->setSpacing(0);
        title_->setContentsMargins(kSheetSide, 0, kSheetSide, kSheetTitleBottom);
        contentColumn->setContentsMargins(kSheetSide, 0, kSheetSide, 0);
        actions->setContentsMargins(kSheetSide, kSheetActionsVertical, kSheetSide, kSheetActionsVertical);
        actions->setSpacing(kSheetActionsGap);
        actions->addWidget(cancel_);
        actions->addWidget(save_, 1);
    } else {
        contentColumn->setContentsMargins(0, kDialogFieldsTop, 0, 0);
        content->setFixedWidth(kDialogContentWidth);
        scroll->setMinimumWidth(kDialogContentWidth);
        setTextStyle(cancel_, TextRole::LabelLarge);
        setButtonKind(cancel_, ButtonKind::Text);
        actions->addStretch();
        actions->addWidget(cancel_);
        actions->addWidget(save_);
    }
    errorLine_ = new FormErrorLine(this);
    if (sheet)
        errorLine_->setContentsMargins(kSheetSide, kSheetActionsGap, kSheetSide, 0);
    column->addWidget(title_);
    column->addWidget(scroll, 1);
    column->addWidget(errorLine_);
    column->addLayout(actions);

    // The messages go to the window the dialog stands over: the success message outlives the
    // dialog, which closes at once. The hold stays in the dialog.
    const QPointer<FormDialog> self(this);
    record_->placeInDialog(RecordForm::InDialog{.saysOn = parent ? parent : this,
                                                 .holdIn = this,
                                                 .errorLine = errorLine_,
                                                 .onState = [self] {
                                                     if (self)
                                                         self->saveState();
                                                 }});
    record_->setSaveButton(save_);
    connect(record_, &RecordForm::saved, this, [this] {
        if (isVisible())
            accept();
    });
    if (choices_)
        runDetached(readChoices());
}

RecordFields* FormDialog::fields() const
{
    return record_->fields();
}

const RecordValues& FormDialog::values() const
{
    return record_->values();
}

const FieldErrors& FormDialog::errors() const
{
    return record_->errors();
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (form_ == Form::Sheet)
        placeSheet();
}

bool FormDialog::focusNextPrevChild(bool next)
{
    // Save disabled while it runs keeps the focus.
    if (keys::holdsFocusWhileDisabled())
        return true;
    return QDialog::focusNextPrevChild(next);
}

void FormDialog::placeSheet()
{
    // The whole width of the window, rising from its bottom edge; at most its whole height.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int height = qMin(sizeHint().height(), area.height());
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

QList<FieldSpec> FormDialog::withChoices(QList<FieldSpec> specs)
{
    if (!choices_)
        return specs;
    for (FieldSpec& spec : specs) {
        if (spec.key != choices_->key)
            continue;
        spec.options = choices_->options;
        spec.optionsFailure = choices_->failure;
        const QPointer<FormDialog> self(this);
        spec.retryOptions = [self] {
            if (self)
                runDetached(self->readChoices());
        };
    }
    return specs;
}

QCoro::Task<void> FormDialog::readChoices()
{
    if (!choices_)
        co_return;
    const auto ticket = choices_->serial.next();
    QPointer<FormDialog> self(this);
    const ChoicesRead read = choices_->read;
    choices_->failure.clear();
    record_->rebuild();
    showSaveState();
    QList<std::pair<qint64, QString>> options;
    std::optional<QString> failure;
    try {
        options = co_await read();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !choices_->serial.isLatest(ticket))
        co_return;
    if (failure)
        choices_->failure = choices_->prefix + *failure;
    else
        choices_->options = options;
    record_->rebuild();
    showSaveState();
}

bool FormDialog::requestRuns() const
{
    // A save under way must finish and report its outcome (closing with true, so the list
    // reloads) rather than be cut off from it; a held one may be left.
    return record_->isBusy() && !record_->isHeld();
}

bool FormDialog::saveHeld() const
{
    return record_->isHeld();
}

void FormDialog::saveState()
{
    const bool busy = record_->isBusy();
    const bool held = record_->isHeld();
    noteHeld(held);
    cancel_->setEnabled(!busy || held);
    // Nothing is typed that the running save does not carry; a held save sends nothing more.
    if (busy && !held)
        lock_.lock({record_->fields()});
    else
        lock_.unlock();
}

void FormDialog::showSaveState()
{
    // Without the choices its list was for, the form has nothing to send.
    record_->setCanSave(!(choices_ && !choices_->failure.isEmpty()));
}

}  // namespace zorvane

namespace zorvane {

QCoro::Task<bool> RecordForm::inDialog(QWidget* context, QString title, Json values, RecordFormOptions options,
                                       DialogLook look)
{
    const auto form = isPhone(context) ? FormDialog::Form::Sheet : FormDialog::Form::Dialog;
    auto* dialog = new FormDialog(std::move(title), form, std::move(values), std::move(options), std::move(look),
                                  context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    dialog->open();
    const QPointer<FormDialog> shown(dialog);
    const std::function<bool()> held = [shown] { return shown && shown->mayHaveSaved(); };
    co_return co_await savedOrHeld(dialog, held);
}

}  // namespace zorvane
