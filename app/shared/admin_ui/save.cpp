#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_flow.h"

#include "core/support/async.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "theme/accessible_parts.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QBoxLayout>
#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace zorvane {

namespace {
Q_LOGGING_CATEGORY(lcSave, "zorvane.save")

constexpr int kFieldErrorInset = 4;
constexpr int kFieldErrorFontSize = 12;
constexpr int kTickSize = 18;
// Set on the field that a FieldErrorText stands under while it shows a message.
constexpr const char* kErrorUnderProperty = keys::kErrorUnderProperty;

// Where the keyboard was when a save started and where Qt sent it when the busy flag disabled
// the focused button: after the save the focus goes back, or, after a refusal, to the first
// field in error. A user who went on elsewhere meanwhile keeps the focus there.
class FocusKeeper {
public:
    FocusKeeper() : before_(QApplication::focusWidget()) {}
    void busyShown() { during_ = QApplication::focusWidget(); }
    void settle(bool refused) const
    {
        QWidget* now = QApplication::focusWidget();
        if (now && now != during_.data() && now != before_.data())
            return;
        // Read with its message, which is also announced.
        if (refused && before_ && keys::focusFieldInErrorAround(before_))
            return;
        if (before_ && now != before_.data() && before_->isVisible() && before_->isEnabled())
            before_->setFocus(Qt::OtherFocusReason);
        if (refused && before_) {
            // Fields built again with their messages are shown when the event loop next turns.
            const QPointer<QWidget> from = before_;
            QMetaObject::invokeMethod(
                from.data(),
                [from] {
                    if (from && QApplication::focusWidget() == from.data())
                        keys::focusFieldInErrorAround(from.data());
                },
                Qt::QueuedConnection);
        }
    }

private:
    QPointer<QWidget> before_;
    QPointer<QWidget> during_;
};

// What the user would call the screen: the title of the nearest page header at or around
// `context`, else the title the frame gives the page; "" when there is none.
QString pageNameOf(QWidget* context)
{
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* header = qobject_cast<PageHeader*>(w))
            return header->title();
        if (auto* header = w->findChild<PageHeader*>())
            return header->title();
    }
    return PageTitleScope::of(context).value_or(QString());
}
// The layout that holds `widget` directly, below `layout`, and the widget's place in it.
std::pair<QLayout*, int> placeIn(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return {nullptr, -1};
    const int at = layout->indexOf(widget);
    if (at >= 0)
        return {layout, at};
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout()) {
            if (const auto found = placeIn(inner, widget); found.first)
                return found;
        }
    }
    return {nullptr, -1};
}

constexpr char kHeldSaveName[] = "reloadAndCheck";

// How a hold ended, for the guarded call that waits on it: found booked, found not booked, or
// gone with its page. Shared by the two, so that either may go first.
class HoldEnd {
public:
    enum Outcome { Booked, NotBooked, Gone };
    void end(Outcome outcome)
    {
        if (ended_)
            return;
        ended_ = true;
        outcome_ = outcome;
        if (std::coroutine_handle<> waiter = std::exchange(waiter_, {}))
            waiter.resume();
    }
    bool hasEnded() const { return ended_; }
    Outcome outcome() const { return outcome_; }

    // Awaited by the guarded call until the hold ends.
    struct Wait {
        std::shared_ptr<HoldEnd> end;
        bool await_ready() const noexcept { return end->ended_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { end->waiter_ = waiter; }
        void await_resume() const noexcept {}
    };

private:
    bool ended_ = false;
    Outcome outcome_ = Gone;
    std::coroutine_handle<> waiter_;
};

// A save whose outcome is unknown, held until the page has read again what it touches and
// found whether the school booked it: the busy flag stays set, and "Reload and check" stands
// before the held Save button. It lives as long as the button, which goes with its page.
class SaveHold : public QObject {
public:
    SaveHold(QWidget* area, std::function<void(bool)> setBusy, SaveRecheck recheck, std::function<void(bool)> onHeld,
             std::shared_ptr<HoldEnd> end, QString notDone, QString cannotTell)
        : setBusy_(std::move(setBusy)), recheck_(std::move(recheck)), onHeld_(std::move(onHeld)),
          end_(std::move(end)), notDone_(std::move(notDone)), cannotTell_(std::move(cannotTell))
    {
        button_ = new QPushButton(kReloadAndCheck);
        button_->setObjectName(QLatin1String(kHeldSaveName));
        button_->setAccessibleName(kReloadAndCheck);
        button_->setAutoDefault(false);
        setButtonKind(button_, ButtonKind::Outlined);
        setParent(button_);
        QWidget* save = heldSaveOf(area);
        const auto [layout, at] = placeIn(save && save->parentWidget() ? save->parentWidget()->layout() : nullptr, save);
        if (auto* box = qobject_cast<QBoxLayout*>(layout))
            box->insertWidget(at, button_);
        else if (layout)
            layout->addWidget(button_);
        else if (auto* top = qobject_cast<QBoxLayout*>(area->layout()))
            top->insertWidget(0, button_);
        else
            button_->setParent(area);
        // Tab reaches it where it stands: just before the held Save.
        if (save)
            QWidget::setTabOrder(button_, save);
        button_->show();
        connect(button_, &QPushButton::clicked, this, [this] { runDetached(check()); });
        if (onHeld_)
            onHeld_(true);
    }
    ~SaveHold() override
    {
        // Gone with its page: the waiting save is told once the page has been taken down, not
        // from inside its destruction.
        if (end_ && !end_->hasEnded()) {
            const std::shared_ptr<HoldEnd> end = end_;
            QMetaObject::invokeMethod(
                qApp, [end] { end->end(HoldEnd::Gone); }, Qt::QueuedConnection);
        }
    }

    QPushButton* button() const { return button_; }

private:
    // The Save button the busy flag disabled: the first disabled main action of `area`.
    static QWidget* heldSaveOf(QWidget* area)
    {
        for (QPushButton* candidate : area->findChildren<QPushButton*>()) {
            // A Save in a part of the page that is not shown (a card still hidden) is not the
            // one the user pressed.
            if (keys::isMainAction(candidate) && !candidate->isEnabled() && candidate->isVisibleTo(area))
                return candidate;
        }
        return nullptr;
    }

    QCoro::Task<void> check()
    {
        if (checking_)
            co_return;
        checking_ = true;
        const QPointer<QPushButton> button(button_);
        button_->setEnabled(false);
        const auto recheck = recheck_;
        std::optional<QString> failure;
        SaveCheck found = SaveCheck::CannotTell;
        try {
            if (recheck)
                found = co_await recheck();
        } catch (const std::exception& e) {
            failure = failureText(e);
        } catch (...) {
            failure = kGenericFailure;
        }
        if (!button)
            co_return;
        checking_ = false;
        if (failure || found == SaveCheck::CannotTell) {
            // Still not known: the save stays held, and the page says why.
            button_->setEnabled(true);
            showSnack(button_, failure.value_or(cannotTell_), true);
            QAccessibleEvent alert(button_, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
            co_return;
        }
        const auto setBusy = setBusy_;
        const auto onHeld = onHeld_;
        const std::shared_ptr<HoldEnd> end = end_;
        const QString notDone = found == SaveCheck::BookedWithoutFile ? kFoundBookedWithoutFile : notDone_;
        QPointer<QWidget> parent = button_->parentWidget();
        button_->hide();
        button_->setObjectName(QString());  // no longer a held save's
        button_->deleteLater();  // this hold goes with it
        end_.reset();
        if (onHeld)
            onHeld(false);
        if (found == SaveCheck::Booked) {
            // The waiting save goes on as answered: it says so and clears the busy flag.
            end->end(HoldEnd::Booked);
            return_focus(parent);
            co_return;
        }
        // Not booked, or booked without its file: the typed work stays for Save.
        setBusy(false);
        if (parent)
            showSnack(parent, notDone, true);
        end->end(HoldEnd::NotBooked);
        return_focus(parent);
    }

    static void return_focus(const QPointer<QWidget>& parent)
    {
        if (!parent)
            return;
        for (QPushButton* save : parent->findChildren<QPushButton*>()) {
            if (keys::isMainAction(save) && save->isEnabled() && save->isVisible()) {
                save->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }

    QPushButton* button_;
    std::function<void(bool)> setBusy_;
    SaveRecheck recheck_;
    std::function<void(bool)> onHeld_;
    std::shared_ptr<HoldEnd> end_;
    QString notDone_;
    QString cannotTell_;
    bool checking_ = false;
};

bool outcomeIsUnknown(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.outcomeUnknown();
    } catch (...) {
    }
    return false;
}
}  // namespace

bool holdsAllSent(const Json& record, const Json& sent)
{
    if (!record.is_object() || !sent.is_object())
        return false;
    for (const auto& [key, value] : sent.items()) {
        const auto it = record.find(key);
        if (it == record.end() || *it != value)
            return false;
    }
    return true;
}

QPushButton* heldSaveButton(const QWidget* area)
{
    return area ? area->findChild<QPushButton*>(QLatin1String(kHeldSaveName)) : nullptr;
}

QCoro::Task<void> reloadShownData(QWidget* page)
{
    QList<QPointer<PagedTableControllerBase>> lists;
    for (PagedTableControllerBase* list : page->findChildren<PagedTableControllerBase*>())
        lists.append(list);
    QList<QPointer<AsyncView>> views;
    for (AsyncView* view : page->findChildren<AsyncView*>())
        views.append(view);
    if (lists.isEmpty() && views.isEmpty())
        throw ApiException(kNothingReadAgain);
    // A read that fails leaves the outcome unknown: its failure is passed on.
    for (const QPointer<PagedTableControllerBase>& list : lists) {
        if (list)
            co_await list->load();
        if (list && list->error())
            throw ApiException(*list->error());
    }
    for (const QPointer<AsyncView>& view : views) {
        if (view)
            co_await view->reload();
        if (view && view->state() == AsyncView::State::Failed)
            throw ApiException(view->errorBox()->messageLabel()->text());
    }
}

std::function<QCoro::Task<void>()> recheckThrough(QWidget* page, std::function<QCoro::Task<void>()> load,
                                                  std::function<std::optional<QString>()> failure)
{
    const QPointer<QWidget> around(page);
    return [around, load = std::move(load), failure = std::move(failure)]() -> QCoro::Task<void> {
        const QPointer<QWidget> shown = around;
        const auto read = load;
        const auto failed = failure;
        if (shown)
            co_await read();
        if (!shown)
            throw ApiException(kNothingReadAgain);
        if (const std::optional<QString> message = failed())
            throw ApiException(*message);
    };
}

std::function<QCoro::Task<void>()> recheckThrough(QWidget* page, std::function<QCoro::Task<void>()> load,
                                                  QLabel* errorLine)
{
    const QPointer<QLabel> line(errorLine);
    return recheckThrough(page, std::move(load), [line]() -> std::optional<QString> {
        if (line && !line->isHidden() && !line->text().isEmpty())
            return line->text();
        return std::nullopt;
    });
}

bool focusFirstFieldInError(QWidget* form)
{
    return keys::focusFirstFieldInError(form);
}

LeftPageReport::LeftPageReport(QWidget* context)
{
    QWidget* top = context ? context->window() : nullptr;
    while (top && top->parentWidget())  // a dialog's window goes with the dialog
        top = top->parentWidget()->window();
    window = top;
    pageName = context ? pageNameOf(context) : QString();
}

void LeftPageReport::show(const QString& text) const
{
    if (window)
        showSnack(window, text, true);
}

QString notSavedText(const QString& pageName, const QString& message)
{
    const QString what = pageName.trimmed();
    return what.isEmpty() ? QStringLiteral("Not saved: ") + message : what + QStringLiteral(" not saved: ") + message;
}

QCoro::Task<bool> guarded(QWidget* context, std::function<void(bool)> setBusy, ServerAction action,
                          GuardOptions options)
{
    const QPointer<QWidget> screen(context);
    FocusKeeper focus;
    // A refusal that arrives after the screen has gone is told on the window instead.
    const LeftPageReport afterLeaving(context);
    setBusy(true);
    focus.busyShown();

    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        // The save has happened: nothing from here on turns it into a failure.
        if (screen && options.done) {
            try {
                showSnack(screen, *options.done);
            } catch (const std::exception& e) {
                qCWarning(lcSave) << "success message not shown:" << e.what();
            } catch (...) {
                qCWarning(lcSave) << "success message not shown";
            }
        }
        setBusy(false);
        focus.settle(false);
        co_return true;
    }

    bool cancelled = false;
    try {
        std::rethrow_exception(failure);
    } catch (const SaveCancelled&) {
        cancelled = true;
    } catch (...) {
    }
    if (cancelled) {
        setBusy(false);
        focus.settle(false);
        co_return false;
    }

    // A refusal that arrives after the page has gone, as the window tells it.
    const auto leftPageText = [&afterLeaving, &options](const QString& message) {
        if (!options.deletes)
            return notSavedText(afterLeaving.pageName, message);
        return afterLeaving.pageName.isEmpty() ? message : afterLeaving.pageName + QStringLiteral(": ") + message;
    };

    if (!options.deletes && outcomeIsUnknown(failure)) {
        QString message = kGenericFailure;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            message = e.message();
        } catch (...) {
        }
        QWidget* area = options.holdIn ? options.holdIn.data() : screen.data();
        if (!screen || !area) {
            // It may have been booked: never "not saved", which would invite saving it again.
            const QString name = afterLeaving.pageName.trimmed();
            afterLeaving.show(name.isEmpty() ? message : name + QStringLiteral(": ") + message);
            setBusy(false);
            co_return false;
        }
        // The same save is not offered until the page has found whether it was booked.
        auto end = std::make_shared<HoldEnd>();
        auto* hold = new SaveHold(area, setBusy, options.recheck, options.onHeld, end,
                                  options.notDone.value_or(kFoundNotBooked), options.cannotTell.value_or(kCannotTell));
        showSnack(screen, message, true);
        hold->button()->setFocus(Qt::OtherFocusReason);
        QAccessibleEvent alert(hold->button(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
        if (!end->hasEnded())
            co_await HoldEnd::Wait{end};
        if (end->outcome() != HoldEnd::Booked) {
            if (end->outcome() == HoldEnd::Gone)
                setBusy(false);
            co_return false;
        }
        if (screen) {
            try {
                const QString said = options.booked.value_or(options.done.value_or(kFoundBooked));
                showSnack(screen, said.isEmpty() ? kFoundBooked : said);
            } catch (...) {
                qCWarning(lcSave) << "success message not shown";
            }
        }
        setBusy(false);
        co_return true;
    }

    bool refused = false;
    try {
        FieldErrors fieldErrors;
        QString message = kGenericFailure;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            fieldErrors = e.fieldErrors();
            message = e.message();
        } catch (...) {
        }
        if (screen && options.onRefusal) {
            options.onRefusal(message, fieldErrors);
            refused = true;
        } else {
            if (!fieldErrors.isEmpty() && options.onFieldErrors) {
                options.onFieldErrors(fieldErrors);
                refused = true;
            }
            if (screen)
                showSnack(screen, message, true);
            else
                afterLeaving.show(leftPageText(message));
        }
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    focus.settle(refused);
    co_return false;
}

QString fieldErrorFor(const FieldErrors& errors, const QString& key)
{
    for (const auto& [k, message] : errors) {
        if (k == key)
            return message;
    }
    return {};
}

PlacedFieldErrors placeFieldErrors(const FieldErrors& errors, const QStringList& formKeys, const QString& message)
{
    PlacedFieldErrors result;
    const auto hasField = [&formKeys](const QString& key) { return formKeys.contains(key); };
    bool anyUnplaced = false;
    for (const auto& entry : errors) {
        if (hasField(entry.first))
            result.placed.append(entry);
        else
            anyUnplaced = true;
    }
    const QStringList lines = unplacedErrorLines(errors, hasField);
    if (anyUnplaced)
        result.unplaced = lines.isEmpty() ? (message.trimmed().isEmpty() ? kGenericFailure : message)
                                          : lines.join(u'\n');
    return result;
}

QStringList unplacedErrorLines(const FieldErrors& errors, const std::function<bool(const QString& key)>& hasField,
                               const std::function<QString(const QString& key)>& labelOf)
{
    QStringList lines;
    for (const auto& [key, message] : errors) {
        if ((hasField && hasField(key)) || message.trimmed().isEmpty())
            continue;
        const QString label = labelOf ? labelOf(key).trimmed() : QString();
        const QString line = label.isEmpty() ? message : label + QStringLiteral(": ") + message;
        if (!lines.contains(line))
            lines << line;
    }
    return lines;
}

namespace {
// A screen reader takes a form's error line for an alert, read out as it appears.
QAccessibleInterface* errorLineAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("zorvane::FormErrorLine") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}
}  // namespace

FormErrorLine::FormErrorLine(QWidget* parent) : QLabel(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(errorLineAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("errorsWithoutField"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    kit::setText(this, TextRole::BodyMedium, ColorRole::Error);
    hide();
}

bool FormErrorLine::say(const FieldErrors& errors, const std::function<bool(const QString& key)>& hasField,
                        const std::function<QString(const QString& key)>& labelOf)
{
    const QString text = unplacedErrorLines(errors, hasField, labelOf).join(u'\n');
    if (text.isEmpty()) {
        clear();
        return false;
    }
    setText(text);
    setAccessibleName(text);
    show();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return true;
}

void FormErrorLine::clear()
{
    setText(QString());
    setAccessibleName(QString());
    hide();
}

FieldErrors PlacedFieldErrors::withUnplacedUnder(const QString& key) const
{
    FieldErrors errors = placed;
    if (unplaced.isEmpty())
        return errors;
    for (auto& entry : errors) {
        if (entry.first == key) {
            entry.second = entry.second.isEmpty() ? unplaced : entry.second + u'\n' + unplaced;
            return errors;
        }
    }
    errors.append({key, unplaced});
    return errors;
}

FieldErrorText::FieldErrorText(QString key, QWidget* parent) : QLabel(parent), key_(std::move(key))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(kFieldErrorInset, kFieldErrorInset, 0, 0);
    kit::setText(this, TextRole::BodySmall, ColorRole::Error, 0, kFieldErrorFontSize);
    hide();
}

QWidget* FieldErrorText::fieldAbove() const
{
    QWidget* parent = parentWidget();
    const auto [layout, at] = placeIn(parent ? parent->layout() : nullptr, const_cast<FieldErrorText*>(this));
    for (int i = at - 1; layout && i >= 0; --i) {
        QWidget* above = layout->itemAt(i)->widget();
        if (!above || above->isHidden())
            continue;
        if ((above->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !above->focusProxy())
            return above;
        const QList<QWidget*> stops = keys::readingOrder(above);
        if (!stops.isEmpty())
            return stops.first();
        if (above->focusProxy())
            return above->focusProxy();
    }
    return nullptr;
}

void FieldErrorText::setErrors(const FieldErrors& errors)
{
    const QString message = fieldErrorFor(errors, key_);
    setText(message);
    setVisible(!message.isEmpty());
    // A screen reader reads the message with the field while it is shown.
    if (field_) {
        keys::setDescription(field_, QString());
        field_->setProperty(kErrorUnderProperty, false);
    }
    field_ = message.isEmpty() ? nullptr : fieldAbove();
    if (field_) {
        keys::setDescription(field_, message);
        field_->setProperty(kErrorUnderProperty, true);
    }
}

FieldErrorText* fieldError(const FieldErrors& errors, const QString& key, QWidget* parent)
{
    auto* label = new FieldErrorText(key, parent);
    label->setErrors(errors);
    return label;
}

namespace {
QString tickIcon(bool value) { return value ? QStringLiteral("check_circle") : QStringLiteral("cancel"); }
ColorRole tickColor(bool value) { return value ? ColorRole::Success : ColorRole::Error; }
}  // namespace

TickIcon::TickIcon(bool value, QWidget* parent)
    : kit::IconView(tickIcon(value), tickColor(value), kTickSize, parent), value_(value)
{
}

void TickIcon::setValue(bool value)
{
    value_ = value;
    setIcon(tickIcon(value), tickColor(value));
}

TickIcon* tick(bool value, QWidget* parent) { return new TickIcon(value, parent); }

}  // namespace zorvane
