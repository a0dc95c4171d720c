/*
 * Shows how an asynchronous load stands: busy, failed with a way to try again, or finished.
 * ChoiceFailure runs the read itself: load() takes a ticket, waits, and lets only the latest
 * ticket change the line or show the list. Both fill() overloads and loadClassLookups() wrap their
 * request as a Read and go through load(), so they share its error handling and retry. LoadSign
 * runs no request; its owner reports each outcome through setLoading(), setFailed() and setDone().
 */
#include "shared/admin_ui/status_lines.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <optional>

namespace zorvane {

QProgressBar* progressLine(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, which moves without a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Metrics::progressThickness);
    return bar;
}

QLabel* dangerText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text keeps markup characters in a message literal, where QLabel's automatic format
    // could render them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

ChoiceFailure::ChoiceFailure(std::function<void()> retry, QWidget* parent)
    : QWidget(parent), retryAction_(std::move(retry))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    bar_ = progressLine(this);
    bar_->setAccessibleName(QStringLiteral("Loading"));
    bar_->hide();
    row->addWidget(bar_, 1);
    message_ = dangerText(this);
    // dangerText() hands out a hidden label; here the row as a whole is hidden instead, and
    // showLoading() decides which of its parts appears.
    message_->show();
    row->addWidget(message_, 1);
    retry_ = new QPushButton(QStringLiteral("Try again"), this);
    setButtonKind(retry_, ButtonKind::Text);
    // The old failure is cleared before the retry starts, so whatever state the retry sets is not
    // wiped afterwards. A given retry action takes precedence over repeating the last read.
    connect(retry_, &QPushButton::clicked, this, [this] {
        clear();
        if (retryAction_)
            retryAction_();
        else if (lastRead_)
            runDetached(readAgain());
    });
    row->addWidget(retry_);
    hide();
}

void ChoiceFailure::setFailure(const QString& message)
{
    // Leaving the loading state comes first because failed() is true only when the line is not
    // hidden and loading_ is false.
    showLoading(false);
    message_->setText(message);
    retry_->setAccessibleDescription(message);
    show();
    // The alert event tells assistive technology about the new message, which gets no keyboard
    // focus; it is sent once the text is set and the line is shown.
    QAccessibleEvent event(message_, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    Q_EMIT changed();
}

void ChoiceFailure::setLoading()
{
    showLoading(true);
    show();
    Q_EMIT changed();
}

void ChoiceFailure::clear()
{
    showLoading(false);
    hide();
    Q_EMIT changed();
}

void ChoiceFailure::showLoading(bool loading)
{
    loading_ = loading;
    bar_->setVisible(loading);
    message_->setVisible(!loading);
    retry_->setVisible(!loading);
}

// The load under way is not cancelled: its ticket becomes stale, so on return it answers false and
// touches nothing. A failure already on show stays, since only a loading line is cleared.
void ChoiceFailure::dropLoad()
{
    serial_.invalidate();
    if (loading_)
        clear();
}

// load() turns exceptions into a shown failure and a bool, so the failure is thrown anew here for
// the caller. The guarded pointer is tested first because the line may be destroyed during the
// wait.
QCoro::Task<void> ChoiceFailure::recheck()
{
    QPointer<ChoiceFailure> self(this);
    co_await load(lastRead_, lastPrefix_);
    if (self && failed())
        throw ApiException(reason_);
}

QCoro::Task<void> ChoiceFailure::readAgain()
{
    // Both members are copied into load()'s by-value parameters, so load() can safely assign them
    // back to the same members.
    co_await load(lastRead_, lastPrefix_);
}

QCoro::Task<bool> ChoiceFailure::load(Read read, QString prefix)
{
    // Remembered before the wait, so that "Try again" and recheck() can repeat this read even if
    // it fails.
    lastRead_ = read;
    lastPrefix_ = prefix;
    const auto ticket = serial_.next();
    QPointer<ChoiceFailure> self(this);
    setLoading();
    std::function<void()> show;
    // Failures are noted here and handled below the try block, after the check that this load
    // still counts.
    std::optional<QString> failure;
    try {
        show = co_await read();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // This covers answers and failures alike. If load A is followed by load B, A returns false
    // here without clearing the busy line that now belongs to B. self is tested first, as serial_
    // is gone with the line.
    if (!self || !serial_.isLatest(ticket))
        co_return false;
    if (!failure) {
        clear();
        // Showing the list reads it too: a list of the wrong kind fails this read.
        try {
            if (show)
                show();
            co_return true;
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        // The show function is the caller's code and may have destroyed the line before it threw,
        // so self is checked again before members are written.
        if (!self)
            co_return false;
    }
    // The bare reason is kept for recheck(), while the line shows it behind the prefix.
    reason_ = *failure;
    setFailure(prefix + *failure);
    co_return false;
}

QCoro::Task<bool> ChoiceFailure::fill(PickDropdown* drop, std::function<QCoro::Task<Choices>()> read, QString prefix,
                                      Choices first)
{
    const QPointer<PickDropdown> target(drop);
    const Read show = [target, read, first]() -> QCoro::Task<std::function<void()>> {
        // The copy lives in this coroutine's frame, so the callable outlasts the wait even when it
        // is itself a coroutine that uses its captures.
        const std::function<QCoro::Task<Choices>()> ask = read;
        const Choices choices = co_await ask();
        // Filling is returned as a function so that load() can skip it for a stale answer. A
        // drop-down destroyed meanwhile is passed over without an error, so load() still answers
        // true.
        co_return [target, first, choices] {
            if (!target)
                return;
            // Read when the list is applied, not when the request starts, so a pick made during
            // the wait is the one kept.
            const std::optional<qint64> shown = target->shownValue() ? target->shownValue() : target->value();
            target->setChoices(first + choices, shown);
        };
    };
    co_return co_await load(show, prefix);
}

QCoro::Task<bool> ChoiceFailure::fill(AppDropdown* drop, std::function<QCoro::Task<QStringList>()> read, QString prefix)
{
    const QPointer<AppDropdown> target(drop);
    const Read show = [target, read]() -> QCoro::Task<std::function<void()>> {
        const std::function<QCoro::Task<QStringList>()> ask = read;
        const QStringList texts = co_await ask();
        co_return [target, texts] {
            if (!target)
                return;
            AppDropdown::Items items;
            for (const QString& text : texts)
                items.append({QVariant(text), text});
            // Unlike the id version, this one hands over no current value along with the new
            // items.
            target->setItems(items);
        };
    };
    co_return co_await load(show, prefix);
}

ChoiceFailure::Choices choicesOf(const JsonRows& rows, const char* caption)
{
    ChoiceFailure::Choices choices;
    choices.reserve(qsizetype(rows.size()));
    // With the caption key "name", a row of id 3 and name "A" becomes the pair 3 and "A".
    for (const Json& row : rows)
        choices.append({asInt(member(row, "id")), asText(member(row, caption))});
    return choices;
}

QCoro::Task<bool> loadClassLookups(ChoiceFailure* line, AdminApi api, std::function<void(const ClassLookups&)> show)
{
    const ChoiceFailure::Read read = [api, show]() -> QCoro::Task<std::function<void()>> {
        // Captures are const in this lambda; the local is a modifiable copy that lives in the
        // coroutine's frame through the wait.
        AdminApi local = api;
        StudentsApi students = local.students();
        ClassLookups loaded = co_await students.classLookups();
        co_return [show, loaded] { show(loaded); };
    };
    const QString prefix = QStringLiteral("The classes could not be loaded. ");
    const bool shown = co_await line->load(read, prefix);
    co_return shown;
}

LoadSign::LoadSign(std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    bar_ = progressLine(this);
    bar_->setAccessibleName(QStringLiteral("Loading"));
    column->addWidget(bar_);
    // The busy state is set before the retry runs, so a retry that reports its outcome at once is
    // not overwritten.
    errorBox_ = new ErrorBox(QString(), [this, retry = std::move(retry)] {
        setLoading();
        if (retry)
            retry();
    }, this);
    column->addWidget(errorBox_);
    show(State::Loading);
}

void LoadSign::setLoading() { show(State::Loading); }

void LoadSign::setFailed(const QString& message)
{
    errorBox_->setMessage(message);
    show(State::Failed);
    QAccessibleEvent event(errorBox_->messageLabel(), QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void LoadSign::setDone() { show(State::Done); }

// Taking a State, this hides QWidget::show() within the class. The state is stored even while the
// widget has no parent, so event() can apply it later.
void LoadSign::show(State state)
{
    state_ = state;
    bar_->setVisible(state == State::Loading);
    errorBox_->setVisible(state == State::Failed);
    // Made without a parent, shown it would be a window of its own and take the activation
    // from the main window: it is shown once it is placed in a page.
    if (!isWindow())
        setVisible(state != State::Done);
}

// Qt sets the explicit show/hide attribute on setVisible() too, so this acts only on a sign whose
// visibility has not yet been set by anyone. One built with a parent was already handled in the
// constructor.
bool LoadSign::event(QEvent* event)
{
    // Placed in a page: shown as its state says, unless its owner has hidden it meanwhile.
    if (event->type() == QEvent::ParentChange && !isWindow() && !testAttribute(Qt::WA_WState_ExplicitShowHide))
        setVisible(state_ != State::Done);
    return QWidget::event(event);
}

}  // namespace zorvane
