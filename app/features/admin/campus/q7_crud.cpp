/*
 * Turns form values into request bodies and runs screens that create, list, edit and delete one
 * kind of record through callbacks in a config. On its first show a screen sets up the paged list
 * and starts loading the lookups; the values map and the create form follow once these have
 * arrived. Saving a new record, saving an edit in the form dialog and confirming a delete each
 * end, on success, in a reload through the grid controller. Specs are recomputed after an edit
 * against the same values object, and a new object resets the form. Widgets may vanish during a
 * wait, so coroutines work on copies and guarded pointers.
 */
#include "features/admin/campus/q7_crud.h"

#include "core/admin_q3.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>
#include <limits>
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
constexpr int kLookupsErrorGap = 12;
constexpr int kButtonIconSize = 18;

// Specs name fields with QString while Json is keyed by std::string, so each lookup and each body
// key passes through this UTF-8 conversion.
std::string keyOf(const FieldSpec& spec)
{
    return spec.key.toStdString();
}

// The whole number an integer field holds: a whole number in text ("7", " 7 ", "0x1F"), or a
// decimal whose value is whole ("12.0"). Fractions and other text do not read.
std::optional<std::int64_t> wholeNumberOf(const QString& trimmed)
{
    const std::string utf8 = trimmed.toStdString();
    // Tried before the decimal reading because a double holds whole numbers exactly only up to
    // 2^53; a longer number would be rounded on the way.
    if (const auto whole = intFromText(utf8))
        return whole;
    const auto real = realFromText(utf8);
    // The finite check is needed because infinity equals its own truncation. "12.0" truncates to
    // 12, which is equal, and is taken; "12.5" also truncates to 12, which differs, and is
    // refused.
    if (real && std::isfinite(*real) && std::trunc(*real) == *real)
        return truncInt(*real);
    return std::nullopt;
}

// The look shared by the Save buttons of the create card, the dialog and saveButton(). It connects
// nothing, so the caller wires the click.
QPushButton* filledSave(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, ButtonKind::Filled);
    button->setIcon(materialIcon(QStringLiteral("save"), ColorRole::OnPrimary, kButtonIconSize));
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    // Inside a QDialog an auto-default button is pressed by Enter; turning this off keeps Enter in
    // a field from saving the form.
    button->setAutoDefault(false);
    return button;
}

// The "id" of a row: a whole number, or text that reads as one. None when it is missing or
// anything else, so that no edit or delete goes to ".../0".
std::optional<qint64> recordIdOf(const Json& row)
{
    const Json& id = member(row, "id");
    // Must come before the is_number_integer() test, which is also true for unsigned numbers: an
    // id above the qint64 maximum would wrap to a negative one there instead of giving none.
    if (id.is_number_unsigned())
        return id.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(id.get<std::uint64_t>()))
                   : std::nullopt;
    if (id.is_number_integer())
        return id.get<qint64>();
    // A JSON 7.0 gives 7, while 7.5 gives none rather than the id of another record.
    if (id.is_number_float()) {
        const double value = id.get<double>();
        if (std::isfinite(value) && std::trunc(value) == value)
            return truncInt(value);
        return std::nullopt;
    }
    // Text gets only the whole-number reading here, without the decimal fallback of
    // wholeNumberOf().
    if (id.is_string())
        return intFromText(id.get_ref<const std::string&>());
    return std::nullopt;
}

// Answers when a dialog has finished (rejected when it is destroyed without finishing).
class DialogAwaiter {
public:
    explicit DialogAwaiter(QDialog* dialog) : dialog_(dialog) {}
    // With the dialog already gone there is no signal left to wait for; the coroutine goes
    // straight on and reads the initial Rejected.
    bool await_ready() const noexcept { return dialog_.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The handlers keep their own share of the state, because the awaiter lives in the
        // coroutine's frame and may be gone by the time the dialog is destroyed.
        auto state = state_;
        state->waiting = waiting;
        const auto finish = [state](int result) {
            // Taking the handle out makes the first signal win. A dialog that deletes itself emits
            // finished and later destroyed; without the exchange the second would resume a
            // coroutine that has already moved on, and overwrite the result.
            auto resume = std::exchange(state->waiting, nullptr);
            if (!resume)
                return;
            state->result = result;
            // Resume from the event loop, once the dialog has finished closing.
            QTimer::singleShot(0, [resume] { resume.resume(); });
        };
        QObject::connect(dialog_, &QDialog::finished, finish);
        // Covers a dialog deleted along with its parent window, which never emits finished and
        // would leave the coroutine suspended for good.
        QObject::connect(dialog_, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
    }
    int await_resume() const noexcept { return state_->result; }

private:
    struct State {
        std::coroutine_handle<> waiting;
        int result = QDialog::Rejected;
    };
    QPointer<QDialog> dialog_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// ---- formBody -------------------------------------------------------------------------------------

FieldErrors numberErrors(const QList<FieldSpec>& fields, const Json& values)
{
    // Collects one error per bad number, so the user sees them all at once. Validators::number()
    // returns a value when it objects, hence the negation; an integer field is judged by
    // wholeNumberOf(), the same reading formBody() sends.
    FieldErrors errors;
    for (const FieldSpec& spec : fields) {
        if (spec.kind != FieldKind::Number || spec.readOnly)
            continue;
        const QString text = asText(member(values, keyOf(spec))).trimmed();
        // An empty number is no error here, even in a required field.
        if (text.isEmpty())
            continue;
        const bool reads = spec.integer ? wholeNumberOf(text).has_value() : !Validators::number(text).has_value();
        if (!reads)
            errors.append({spec.key, Validators::kNotANumber});
    }
    return errors;
}

// Builds the request body in two passes: the numbers are checked first and any bad one throws an
// ApiException carrying the field errors, so no partly built body is returned. The second pass
// writes each field in the form its kind needs; some kinds leave their key out when there is no
// value.
Json formBody(const QList<FieldSpec>& fields, const Json& values)
{
    if (FieldErrors refused = numberErrors(fields, values); !refused.isEmpty())
        throw ApiException(Validators::kNotANumber, std::move(refused));

    Json body = Json::object();
    for (const FieldSpec& spec : fields) {
        // Of the read-only fields just the single-line text ones are sent; a read-only multiline,
        // number, date or choice is left out.
        if (spec.readOnly && spec.kind != FieldKind::Text)
            continue;
        const std::string key = keyOf(spec);
        const Json& value = member(values, key);
        switch (spec.kind) {
        case FieldKind::Text:
        case FieldKind::Multiline:
            // The key is written even for empty text, so clearing a field reaches the server as ""
            // instead of as a missing key.
            body[key] = asText(value).trimmed().toStdString();
            break;
        case FieldKind::Number: {
            const QString text = asText(value).trimmed();
            // numberErrors() has already refused any text that does not read, so the 0 can only
            // stand for an empty field: " 7 " and "7.0" are sent as 7, an empty box as 0.
            if (spec.integer)
                body[key] = wholeNumberOf(text).value_or(0);
            else
                body[key] = text.toStdString();
            break;
        }
        case FieldKind::Time:
        case FieldKind::Date:
        case FieldKind::DateTime: {
            const QString text = asText(value);
            // An empty date or time is left out of the body rather than sent as "".
            if (!text.isEmpty())
                body[key] = text.toStdString();
            break;
        }
        case FieldKind::Choice:
            if (!value.is_null())
                body[key] = value;
            break;
        case FieldKind::Student:
            // The map keeps both id and label for display, but only the id is sent: {"id": 42,
            // "label": "A"} becomes 42.
            if (value.is_object())
                body[key] = asInt(member(value, "id"));
            break;
        }
    }
    return body;
}

// ---- Buttons and the delete question ---------------------------------------------------------------

QPushButton* saveButton(std::function<void()> onPressed, QWidget* parent)
{
    auto* button = filledSave(QStringLiteral("Save"), parent);
    // An empty function gives a disabled button. This is decided once, here; a caller whose state
    // changes must enable or disable the button itself.
    button->setEnabled(static_cast<bool>(onPressed));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

// Builds the action cell of a row. The edit action is present in every case, with "Edit" as
// tooltip when none is given; the delete action appears only when onDelete is set.
TableCell editDelete(std::function<void()> onEdit, QString editTooltip, std::function<void()> onDelete)
{
    std::vector<CellAction> actions;
    actions.push_back(CellAction{.icon = QStringLiteral("edit_outlined"),
                                 .tooltip = editTooltip.isEmpty() ? QStringLiteral("Edit") : editTooltip,
                                 .onTriggered = std::move(onEdit)});
    if (onDelete) {
        actions.push_back(CellAction{.icon = QStringLiteral("delete_outline"),
                                     .tooltip = QStringLiteral("Delete"),
                                     .onTriggered = std::move(onDelete)});
    }
    return TableCell::actionsOf(std::move(actions));
}

// Asks, deletes, then reloads, each step depending on the one before: a refusal sends nothing, and
// a failed delete leaves the list as it is. The reload function may be empty.
QCoro::Task<void> confirmDelete(QWidget* context, ServerAction action, std::function<QCoro::Task<void>()> reload,
                                QString successMessage, QString message)
{
    const QPointer<QWidget> screen(context);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = message;
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(context, request);
    // The question can stay open for any length of time; if the widget behind it has been
    // destroyed by then, the delete is dropped even after a yes.
    if (!yes || !screen)
        co_return;
    const std::optional<QString> done = successMessage;
    const bool deleted = co_await runAction(screen, action, done);
    if (deleted && reload)
        co_await reload();
}

// ---- The form dialog ---------------------------------------------------------------------------------

FormDialog::FormDialog(QString title, QString successMessage, Form form, FieldsBuilder fields, Json initialValues,
                       FormSave save, QWidget* parent)
    : QDialog(parent), successMessage_(std::move(successMessage)), form_(form), builder_(std::move(fields)),
      saveFn_(std::move(save)), values_(makeValues(std::move(initialValues)))
{
    setWindowTitle(title);
    setModal(true);
    const bool sheet = form_ == Form::Sheet;
    if (sheet) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setSurface(this, Surface::Sheet);
    }

    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    setTextStyle(title_, TextRole::TitleLarge);

    // The first specs come from the initial values. Each later edit writes into the same map and
    // then calls rebuild(), so a field can appear, vanish or change its options depending on
    // another one.
    fields_ = new Q7Fields(builder_ ? builder_(*values_) : QList<FieldSpec>{}, values_, errors_,
                           [this](const QString&) { rebuild(); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->addWidget(fields_);
    contentColumn->addStretch();
    scroll->setWidget(content);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    save_ = filledSave(QStringLiteral("Save"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A click handler cannot await, so the save runs detached; the busy_ check in save() keeps a
    // second one from starting meanwhile.
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(this->save()); });

    auto* actions = new QHBoxLayout;
    if (sheet) {
        column->setContentsMargins(0, kSheetTitleTop, 0, 0);
        column->setSpacing(0);
        title_->setContentsMargins(kSheetSide, 0, kSheetSide, kSheetTitleBottom);
        contentColumn->setContentsMargins(kSheetSide, 0, kSheetSide, 0);
        actions->setContentsMargins(kSheetSide, kSheetActionsVertical, kSheetSide, kSheetActionsVertical);
        actions->setSpacing(kSheetActionsGap);
        actions->addWidget(cancel_);
        // The stretch factor lets Save take the width that Cancel leaves over.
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
    column->addWidget(title_);
    // Only the scroll area stretches, so a long form scrolls between a title and buttons that stay
    // in view.
    column->addWidget(scroll, 1);
    column->addLayout(actions);
}

// The sheet is placed on show rather than in the constructor, so that it uses the window's
// position and size at that moment.
void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (form_ == Form::Sheet)
        placeSheet();
}

void FormDialog::placeSheet()
{
    // The whole width of the window, rising from its bottom edge; at most its whole height.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    // The dialog is a window of its own, so setGeometry() needs screen coordinates, not those of
    // the parent.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int height = qMin(sizeHint().height(), area.height());
    // QRect::bottom() is top + height - 1, hence the + 1. For a window at top 100 and 800 high,
    // bottom is 899; a sheet 300 high starts at 900 - 300 = 600 and ends on the window's last row.
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

// Passes the same values object again, so the text fields keep what was typed while the specs and
// errors are brought up to date.
void FormDialog::rebuild()
{
    fields_->update(builder_ ? builder_(*values_) : QList<FieldSpec>{}, values_, errors_);
}

void FormDialog::reject()
{
    // Escape and the window's close end here: a save under way must finish and report its
    // outcome (closing with true, so the list reloads) rather than be cut off from it.
    if (busy_)
        return;
    QDialog::reject();
}

// Disabling Cancel is not enough by itself, since Escape does not go through the button; reject()
// reads busy_ for that.
void FormDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy);
    save_->setEnabled(!busy);
}

// Sends the values through the save callback under guarded(), which switches the busy state and
// reports the outcome. Field errors come back into the form and the dialog stays open; success
// closes it as accepted.
QCoro::Task<void> FormDialog::save()
{
    if (busy_)
        co_return;
    Alive<FormDialog> self(this);
    // The errors of the last attempt are removed from the form before the new one starts.
    errors_.clear();
    rebuild();

    const FormSave saveFn = saveFn_;
    // A snapshot: the fields stay enabled during the save, and what is typed meanwhile must not
    // alter the request under way.
    const Json values = *values_;
    // A lambda coroutine reads its captures from the closure object, not from its own frame, so
    // the closure must outlive the run; a named local does so across the co_await below.
    ServerAction action = [saveFn, values]() -> QCoro::Task<void> {
        const Json body = values;
        co_await saveFn(body);
    };
    const QPointer<FormDialog> guard(this);
    // The callbacks hold a QPointer because the dialog can be destroyed, for example with its
    // parent window, while the request is still running.
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = successMessage_;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->rebuild();
    };
    // The messages go to the window the dialog stands over: the success message outlives the
    // dialog, which closes at once.
    QWidget* context = parentWidget() ? parentWidget() : this;
    const bool saved = co_await guarded(context, busy, action, options);
    // The dialog may have been destroyed or hidden during the wait; only one still on screen is
    // accepted. accept() is not held back by busy_ as reject() is.
    if (saved && self && self->isVisible())
        self->accept();
}

// Shows the form as a bottom sheet on a phone and as a dialog elsewhere, and answers true only
// when the save succeeded. Cancelling and destruction of the dialog both give false.
QCoro::Task<bool> showFormDialog(QWidget* context, QString title, Json initialValues, FieldsBuilder fields,
                                 FormSave save, QString successMessage)
{
    const auto form = isPhone(context) ? FormDialog::Form::Sheet : FormDialog::Form::Dialog;
    auto* dialog = new FormDialog(std::move(title), std::move(successMessage), form, std::move(fields),
                                  std::move(initialValues), std::move(save), context ? context->window() : nullptr);
    // The dialog deletes itself after closing, so the raw pointer must not be used once the wait
    // below is over.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    // open() returns at once, unlike exec(), so no nested event loop runs and the coroutine does
    // the waiting.
    dialog->open();
    DialogAwaiter finished(dialog);  // a local: GCC 12 destroys a temporary awaiter twice
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// ---- Q7CrudScreen ----------------------------------------------------------------------------------

Q7CrudScreen::Q7CrudScreen(Q7CrudConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), controller_(std::make_shared<Q7GridController>())
{
    // Builds only the frame of the two cards. The grid and the fields need the API, which is found
    // through the widget's surroundings, so they are added after the first show.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new Q3Page(config_.title);
    column->addWidget(page_);

    lookupsError_ = new QLabel;
    lookupsError_->setTextFormat(Qt::PlainText);
    lookupsError_->setWordWrap(true);
    lookupsError_->setContentsMargins(0, 0, 0, kLookupsErrorGap);
    setTextColor(lookupsError_, ColorRole::DangerFg);
    lookupsError_->hide();
    page_->addChild(lookupsError_);

    formHolder_ = new QWidget;
    formColumn_ = new QVBoxLayout(formHolder_);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formProgress_ = new QProgressBar(formHolder_);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage; it stands in for the
    // form until rebuildForm() first creates the fields.
    formProgress_->setRange(0, 0);
    formProgress_->setTextVisible(false);
    formProgress_->setFixedHeight(Metrics::progressThickness);
    formColumn_->addWidget(formProgress_);
    save_ = filledSave(config_.saveLabel, nullptr);
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(saveNew()); });
    page_->addChild(new Q3Card(config_.createCardTitle, formHolder_, save_));

    auto* listHolder = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    page_->addChild(new Q3Card(config_.listCardTitle, listHolder));
}

void Q7CrudScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again each time the screen is switched back to; started_ keeps the grid
    // from being added twice and the typed form from being replaced.
    if (!started_)
        start();
}

std::optional<AdminApi> Q7CrudScreen::api()
{
    // A copy, never a pointer into the shell: the shell and its state go with a sign-out while
    // a save or a dialog of this screen may still be under way.
    if (!api_) {
        // The first API found is kept for the screen's lifetime. When there is none yet, nothing
        // is stored and the next call looks again.
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    }
    return api_;
}

void Q7CrudScreen::start()
{
    started_ = true;
    Q7Grid::Options options;
    options.controller = controller_;
    const QPointer<Q7CrudScreen> self(this);
    const auto pageLoader = config_.pageLoader;
    options.loader = [self, pageLoader](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        // The copy lives in this coroutine's frame, so the pointer given to the page loader stays
        // valid until its answer has arrived, even if the screen is destroyed meanwhile.
        std::optional<AdminApi> api = self ? self->api() : std::nullopt;
        if (!api || !pageLoader)
            throw ClientError("the screen is not inside a shell");
        Json answer = co_await pageLoader(&*api, search, page, pageSize);
        co_return answer;
    };
    options.headers = config_.columnHeaders;
    options.rowBuilder = [this](const Json& row, int) { return rowOf(row); };
    options.searchHint = config_.searchHint;
    grid_ = new Q7Grid(std::move(options));
    listColumn_->addWidget(grid_);
    // Not awaited: the list does not depend on the lookups, and a failure to load them leaves it
    // usable.
    runDetached(loadLookups());
}

std::vector<TableCell> Q7CrudScreen::rowOf(const Json& row)
{
    // The actions carry a copy of the row and a guarded pointer, since a menu or button may fire
    // them after the page's rows have been replaced.
    const QPointer<Q7CrudScreen> self(this);
    TableCell action = editDelete(
        [self, row] {
            if (self)
                runDetached(self->edit(row));
        },
        config_.editLabel,
        [self, row] {
            if (self)
                runDetached(self->remove(row));
        });
    if (!config_.rowCells)
        return {};
    return config_.rowCells(row, std::move(action));
}

// Loads what the form's choices need and then opens the form for use. Without a loader it goes on
// with an empty object and never suspends.
QCoro::Task<void> Q7CrudScreen::loadLookups()
{
    Alive<Q7CrudScreen> self(this);
    Json lookups = Json::object();
    std::optional<QString> failure;
    if (config_.lookupsLoader) {
        const auto loader = config_.lookupsLoader;
        std::optional<AdminApi> api = this->api();
        try {
            if (!api)
                throw ClientError("the screen is not inside a shell");
            lookups = co_await loader(&*api);
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        // The screen may have been destroyed during the load, so this check must come before any
        // member is touched.
        if (!self)
            co_return;
    }
    // After a failure values_ stays null, which is what keeps the form from being built and Save
    // from being enabled.
    if (failure) {
        lookupsError_->setText(*failure);
        lookupsError_->show();
        co_return;
    }
    // The order matters: the initial values are computed from lookups_, the specs from both, and
    // setBusy(false) enables Save only once values_ is set.
    lookups_ = std::move(lookups);
    values_ = makeValues(config_.initialValues ? config_.initialValues(this, lookups_) : Json::object());
    rebuildForm();
    setBusy(false);
}

// Called after each edit, after new errors and after a reset. The first call swaps the progress
// bar for the fields; later ones update them, and they refill their text only if values_ is
// another object than before.
void Q7CrudScreen::rebuildForm()
{
    if (!values_)
        return;
    QList<FieldSpec> specs = config_.createSpecs ? config_.createSpecs(*values_, lookups_) : QList<FieldSpec>{};
    if (!fields_) {
        formProgress_->hide();
        fields_ = new Q7Fields(std::move(specs), values_, errors_, [this](const QString&) { rebuildForm(); });
        formColumn_->addWidget(fields_);
        return;
    }
    fields_->update(std::move(specs), values_, errors_);
}

void Q7CrudScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(values_ && !busy_);
    // The form starts again from the initial values when the save succeeds: nothing may be
    // typed into it meanwhile, or it would be wiped.
    if (fields_)
        fields_->setEnabled(!busy_);
}

// Saves a new record from the create form. On success the form is reset and then the list
// reloaded; on failure the typed values stay.
QCoro::Task<void> Q7CrudScreen::saveNew()
{
    if (!values_ || busy_)
        co_return;
    Alive<Q7CrudScreen> self(this);
    errors_.clear();
    rebuildForm();

    // Shares the live map instead of copying it as the dialog does; the fields are disabled while
    // the save is busy, so it does not change under the request.
    const Q7Values values = values_;
    const Json lookups = lookups_;
    const auto specsOf = config_.createSpecs;
    const auto save = config_.save;
    const std::optional<AdminApi> shellApi = this->api();
    ServerAction action = [values, lookups, specsOf, save, shellApi]() -> QCoro::Task<void> {
        const QList<FieldSpec> specs = specsOf ? specsOf(*values, lookups) : QList<FieldSpec>{};
        // formBody() runs inside the action so that a number it refuses is thrown into guarded(),
        // the same path a refusal by the server takes.
        const Json body = formBody(specs, *values);
        std::optional<AdminApi> api = shellApi;
        if (!api || !save)
            throw ClientError("the screen is not inside a shell");
        // No id tells the save callback to create a record; edit() passes the row's id to the same
        // callback.
        const std::optional<qint64> none;
        co_await save(&*api, body, none);
    };
    const QPointer<Q7CrudScreen> guard(this);
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    GuardOptions options;
    options.done = config_.savedMessage;
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->rebuildForm();
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // A new values object: every field starts again from the initial values.
    self->values_ = makeValues(self->config_.initialValues ? self->config_.initialValues(self.get(), self->lookups_)
                                                           : Json::object());
    self->rebuildForm();
    // A local share keeps the controller alive through the reload even if the screen is destroyed
    // during it.
    const auto controller = self->controller_;
    co_await controller->reload();
}

// Opens the form dialog on a row and reloads the list if it was saved. The row is taken by value
// because the coroutine outlives the click that started it.
QCoro::Task<void> Q7CrudScreen::edit(Json row)
{
    Alive<Q7CrudScreen> self(this);
    const std::optional<qint64> recordId = recordIdOf(row);
    if (!recordId) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    // Without specs of its own the edit form shows the same fields as the create form.
    const Q7CrudConfig::SpecsOf specsOf = config_.editSpecs ? config_.editSpecs : config_.createSpecs;
    const qint64 id = *recordId;
    const Json lookups = lookups_;
    const auto save = config_.save;
    const std::optional<AdminApi> shellApi = this->api();

    FieldsBuilder fields = [specsOf, lookups](const Json& values) {
        return specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
    };
    FormSave saveFn = [specsOf, lookups, save, shellApi, id](Json values) -> QCoro::Task<void> {
        // The specs are computed again from the values being saved, so the body holds the fields
        // that those values call for, not the ones the dialog opened with.
        const QList<FieldSpec> specs = specsOf ? specsOf(values, lookups) : QList<FieldSpec>{};
        const Json body = formBody(specs, values);
        std::optional<AdminApi> api = shellApi;
        if (!api || !save)
            throw ClientError("the screen is not inside a shell");
        const std::optional<qint64> recordId = id;
        co_await save(&*api, body, recordId);
    };
    Json initial = config_.editValues ? config_.editValues(row, lookups) : Json::object();
    const bool saved = co_await showFormDialog(this, config_.editDialogTitle, std::move(initial), std::move(fields),
                                               std::move(saveFn), config_.savedMessage);
    if (!saved || !self)
        co_return;
    const auto controller = self->controller_;
    co_await controller->reload();
}

// Deletes a row after the question. After its wait this coroutine touches no member, so unlike
// edit() it needs no check that the screen is still there.
QCoro::Task<void> Q7CrudScreen::remove(Json row)
{
    const std::optional<qint64> recordId = recordIdOf(row);
    if (!recordId) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    const qint64 id = *recordId;
    const auto del = config_.del;
    const std::optional<AdminApi> shellApi = this->api();
    ServerAction action = [del, shellApi, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> api = shellApi;
        if (!api || !del)
            throw ClientError("the screen is not inside a shell");
        co_await del(&*api, id);
    };
    const auto controller = controller_;
    std::function<QCoro::Task<void>()> reload = [controller]() { return controller->reload(); };
    // The row's label becomes the message under the question, so the user sees which record is
    // meant; without rowLabel the message is empty.
    const QString label = config_.rowLabel ? config_.rowLabel(row) : QString();
    co_await confirmDelete(this, std::move(action), std::move(reload), config_.deletedMessage, label);
}

}  // namespace zorvane
