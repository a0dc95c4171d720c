#include "theme/keyboard.h"

#include "theme/accessible_parts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace zorvane::keys {

namespace {

constexpr char kMainActionProperty[] = "mainAction";
constexpr char kFormProperty[] = "keyForm";
constexpr char kSubmitsProperty[] = "submitsItself";
constexpr char kKeyLayerProperty[] = "keyLayer";
constexpr char kRegionProperty[] = "keyRegion";
constexpr char kStartProperty[] = "keyStart";
constexpr int kRevealMargin = 24;  // room kept around a widget scrolled into view

// Widgets whose inner parts Qt moves with them (their focus proxy lies inside).
bool isCompound(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The layers holding the keyboard that are shown, in the order they were shown.
QList<QPointer<QWidget>>& shownLayers()
{
    static QList<QPointer<QWidget>> layers;
    return layers;
}

// Where the keyboard last stood in each region.
QHash<const QObject*, QPointer<QWidget>>& regionFocus()
{
    static QHash<const QObject*, QPointer<QWidget>> lastFocus;
    return lastFocus;
}

bool isStop(const QWidget* widget)
{
    if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    return !widget->focusProxy() || isCompound(widget);
}

// Appends the stops of `parent` to `out` in reading order. With `found`, stops as soon as
// `found` accepts a stop appended, and answers true then.
bool collect(QWidget* parent, QList<QWidget*>& out, const std::function<bool(QWidget*)>& found = {})
{
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->isHidden())
            children.append(child);
    }
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        const QRect ra = a->geometry();
        const QRect rb = b->geometry();
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    // Rows: a widget that starts above the middle of the row's first widget stands beside it.
    for (qsizetype start = 0; start < children.size();) {
        const QRect first = children[start]->geometry();
        const int rowEnd = first.top() + std::max(1, first.height() / 2);
        qsizetype end = start + 1;
        while (end < children.size() && children[end]->geometry().top() < rowEnd)
            ++end;
        std::stable_sort(children.begin() + start, children.begin() + end,
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        start = end;
    }
    const auto add = [&out, &found](QWidget* stop) {
        out.append(stop);
        return found && found(stop);
    };
    for (QWidget* child : children) {
        if (isStop(child) && add(child))
            return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(child)) {
            // Inside a list the list decides: the controls of its rows follow it in the order
            // it gave them in the focus chain.
            QWidget* window = view->window();
            int guard = 0;
            for (QWidget* w = view->nextInFocusChain(); w && w != view && ++guard < 100000; w = w->nextInFocusChain()) {
                if (view->isAncestorOf(w) && isStop(w) && w->isVisibleTo(window) && add(w))
                    return true;
            }
            continue;
        }
        if (!isCompound(child) && collect(child, out, found))
            return true;
    }
    return false;
}

// True when the widget uses Tab itself: a table that moves between its cells, a text box that
// takes a tab character, anything in a popup.
bool keepsTab(const QWidget* widget)
{
    if (widget->window()->windowType() == Qt::Popup)
        return true;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        return view->tabKeyNavigation();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    return false;
}

bool canTakeFocus(const QWidget* widget)
{
    const QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    return widget->isEnabled() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QCheckBox*>(widget)
        || qobject_cast<const QRadioButton*>(widget);
}

bool isForm(const QWidget* widget)
{
    return qobject_cast<const QDialog*>(widget) || widget->property(kFormProperty).toBool();
}

// The one main action shown in `form`, or nullptr when it shows none or several.
QAbstractButton* mainActionOf(QWidget* form)
{
    QAbstractButton* found = nullptr;
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (!isMainAction(button) || !button->isVisibleTo(form) || button->window() != form->window())
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

void reveal(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, kRevealMargin, kRevealMargin);
    }
}

// The parts marked as where a page's keyboard starts, as they were marked.
QList<QPointer<QWidget>>& startParts()
{
    static QList<QPointer<QWidget>> parts;
    return parts;
}

// The first stop of `part` in reading order that can take the focus and shows in `window`; the
// walk ends there, so a page of thousands of fields is not walked whole for its first.
QWidget* firstStopIn(QWidget* part, const QWidget* window)
{
    QList<QWidget*> stops;
    QWidget* first = nullptr;
    collect(part, stops, [&first, window](QWidget* stop) {
        if (!canTakeFocus(stop) || !stop->isVisibleTo(window))
            return false;
        first = stop;
        return true;
    });
    return first;
}

QWidget* firstStop(QWidget* root)
{
    // A part of `root` marked as where its keyboard starts has the first stop, when it shows one;
    // the marked parts are looked up among those marked, not among every widget of the root.
    QWidget* window = root->window();
    startParts().removeIf([](const QPointer<QWidget>& part) { return !part; });
    QList<QWidget*> marked;
    for (const QPointer<QWidget>& part : std::as_const(startParts()))
        if (root->isAncestorOf(part) && part->property(kStartProperty).toBool())
            marked.append(part);
    // Several: in the order the root holds them.
    if (marked.size() > 1) {
        const QList<QWidget*> all = root->findChildren<QWidget*>();
        std::stable_sort(marked.begin(), marked.end(),
                         [&all](QWidget* a, QWidget* b) { return all.indexOf(a) < all.indexOf(b); });
    }
    for (QWidget* part : std::as_const(marked)) {
        if (!part->isVisibleTo(window))
            continue;
        if (QWidget* stop = firstStopIn(part, window))
            return stop;
    }
    return firstStopIn(root, window);
}

// Keeps the keyboard on the first stop of a page while the page is still being built: criteria
// that come or are enabled after the first look, a layout that puts a control above the one the
// focus is on. Each widget shown, enabled, moved or resized under the root looks again, once the
// layouts it set off have placed it, and the focus goes to the first stop in reading order when
// that is not where it stands. The claim ends at the user's first key or click, when the focus
// goes to a stop other than the one claimed (a page that chose its own field), or outside the
// root, and when the root is hidden.
class FirstStopWatch : public QObject {
public:
    FirstStopWatch(QWidget* root, QWidget* claimed)
        : QObject(root), root_(root), claimed_(claimed), outside_(QApplication::focusWidget())
    {
        // The focus that stays outside the root (a page still hidden takes none) is no move.
        if (outside_ && (outside_ == root || root->isAncestorOf(outside_)))
            outside_ = nullptr;
        endClaimsIn(root->window());
        watches().append(this);
        qApp->installEventFilter(this);
    }

    // One claim per window: a page opened in the frame takes over from the frame's own.
    static void endClaimsIn(const QWidget* window)
    {
        QList<QPointer<FirstStopWatch>>& all = watches();
        all.removeIf([](const QPointer<FirstStopWatch>& watch) { return !watch || watch->over_; });
        for (const QPointer<FirstStopWatch>& other : std::as_const(all))
            if (other->root_->window() == window)
                other->end();
    }

    void end()
    {
        over_ = true;
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == root_->window())
                end();
            return false;
        case QEvent::Hide:
            if (watched == root_)
                end();
            return false;
        case QEvent::Show:
        case QEvent::EnabledChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::FocusIn:
            if (!pending_ && watched->isWidgetType()
                && (watched == root_ || root_->isAncestorOf(static_cast<QWidget*>(watched)))) {
                pending_ = true;
                QMetaObject::invokeMethod(this, &FirstStopWatch::look, Qt::QueuedConnection);
            }
            return false;
        default:
            return false;
        }
    }

private:
    void look()
    {
        pending_ = false;
        if (over_ || !root_->isVisible())
            return;
        QWidget* focus = QApplication::focusWidget();
        QWidget* claimed = claimed_.data();
        // The focus went to another stop than the one claimed while that one still stands
        // (a page that chose its own field), or out of the page: it stays there.
        const bool claimedStands = claimed && claimed->isVisible() && claimed->isEnabled();
        const bool inside = focus && (focus == root_ || root_->isAncestorOf(focus));
        if (focus && focus != claimed && focus != outside_.data() && claimedStands && (isStop(focus) || !inside)) {
            end();
            return;
        }
        QWidget* stop = firstStop(root_);
        if (stop && stop != focus) {
            claimed_ = stop;
            stop->setFocus(Qt::OtherFocusReason);
        }
    }

    QWidget* root_;
    static QList<QPointer<FirstStopWatch>>& watches()
    {
        static QList<QPointer<FirstStopWatch>> all;
        return all;
    }

    QPointer<QWidget> claimed_;
    QPointer<QWidget> outside_;  // where the focus stood outside the root when the claim began
    bool pending_ = false;
    bool over_ = false;  // the claim has ended; the watch goes at the next turn
};

class KeyboardFlow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched->isWidgetType())
                return keyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event));
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWidgetType() && watched->property(kKeyLayerProperty).toBool()) {
                QList<QPointer<QWidget>>& layers = shownLayers();
                layers.removeIf([watched](const QPointer<QWidget>& layer) { return !layer || layer == watched; });
                if (event->type() == QEvent::Show)
                    layers.append(static_cast<QWidget*>(watched));
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool keyPress(QWidget* receiver, QKeyEvent* key)
    {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return false;
        const int code = key->key();
        if (code == Qt::Key_F6 && receiver == focus && !(mods & ~Qt::ShiftModifier))
            return moveToRegion(focus, !(mods & Qt::ShiftModifier));
        if ((code == Qt::Key_Tab || code == Qt::Key_Backtab) && receiver == focus
            && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !keepsTab(focus)) {
            // Worked out afresh at each press: parts built after the page (a picker filled
            // once its lists arrive) stand where they are shown, not where they were made.
            const bool forward = code == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
            QWidget* next = nextInReadingOrder(focus, forward);
            if (!next)
                return false;
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            key->accept();
            return true;
        }
        if ((code == Qt::Key_Return || code == Qt::Key_Enter) && mods == Qt::NoModifier && receiver != focus
            && isForm(receiver) && receiver->isAncestorOf(focus))
            return submit(receiver, focus, key);
        return false;
    }

    static QWidget* regionOf(QWidget* widget)
    {
        for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
            if (w->property(kRegionProperty).toBool())
                return w;
        return nullptr;
    }

    static bool moveToRegion(QWidget* focus, bool forward)
    {
        QWidget* window = focus->window();
        if (shownKeyLayer(window))
            return false;
        QList<QWidget*> regions;
        for (QWidget* stop : readingOrder(window)) {
            QWidget* region = regionOf(stop);
            if (region && !regions.contains(region))
                regions.append(region);
        }
        if (regions.isEmpty())
            return false;
        const qsizetype at = regions.indexOf(regionOf(focus));
        const qsizetype n = regions.size();
        for (qsizetype step = 1; step <= n; ++step) {
            const qsizetype i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
            QWidget* region = regions[i];
            if (region == regionOf(focus))
                continue;
            QWidget* was = regionFocus().value(region);
            if (was && region->isAncestorOf(was) && was->isVisibleTo(window) && canTakeFocus(was)) {
                was->setFocus(Qt::ShortcutFocusReason);
            } else if (QWidget* stop = firstStop(region)) {
                stop->setFocus(Qt::ShortcutFocusReason);
            } else {
                continue;
            }
            return true;
        }
        return true;
    }

    // Return that the field itself left alone, reaching the nearest form around it.
    static bool submit(QWidget* form, QWidget* focus, QKeyEvent* key)
    {
        if (!isField(focus) || focus->property(kSubmitsProperty).toBool())
            return false;
        QAbstractButton* action = mainActionOf(form);
        if (!action)
            return false;
        // Held down, the key repeats: one press, one save. A busy action is not pressed.
        if (!key->isAutoRepeat() && action->isEnabled())
            action->click();
        key->accept();
        return true;
    }

    static void focusIn(QWidget* widget, QFocusEvent* event)
    {
        if (QWidget* region = regionOf(widget))
            regionFocus().insert(region, widget);
        // The focus went behind a question (a page's late load, a restore): it goes back, so
        // that typing cannot reach the page and Escape still answers.
        if (QWidget* layer = widget->isWindow() ? nullptr : shownKeyLayer(widget->window());
            layer && layer != widget && !layer->isAncestorOf(widget)) {
            const QPointer<QWidget> held(layer);
            QMetaObject::invokeMethod(
                layer,
                [held] {
                    QWidget* focus = QApplication::focusWidget();
                    if (held && held->isVisible() && (!focus || (focus != held && !held->isAncestorOf(focus))))
                        focusFirstStop(held);
                },
                Qt::QueuedConnection);
        }
        switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            reveal(widget);
            break;
        default:
            break;
        }
    }
};

}  // namespace

namespace {

// The dialog or marked form around `widget`, else its window.
QWidget* formAround(QWidget* widget)
{
    for (QWidget* up = widget; up; up = up->parentWidget())
        if (up->isWindow() || isForm(up))
            return up;
    return nullptr;
}

}  // namespace

void markMainAction(QAbstractButton* button)
{
    if (button->property(kMainActionProperty).toBool())
        return;
    button->setProperty(kMainActionProperty, true);
    // Refused on the spot: the page's own check put messages under its fields and sent
    // nothing. A save that went out (the action busy) is settled when it ends.
    // Looked at once the press is handled and the fields it built again are shown (Qt shows a
    // widget put in a shown layout when the event loop next turns).
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        const QPointer<QWidget> pressedFrom = QApplication::focusWidget();
        const auto look = [button, pressedFrom] {
            QWidget* focus = QApplication::focusWidget();
            if (!button->isEnabled() || !pressedFrom || focus != pressedFrom.data())
                return;
            if (!shownKeyLayer(button->window()))
                focusFieldInErrorAround(button);
        };
        QMetaObject::invokeMethod(
            button, [button, look] { QMetaObject::invokeMethod(button, look, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    });
}

bool isMainAction(const QWidget* widget) { return widget && widget->property(kMainActionProperty).toBool(); }

void markSubmitsItself(QWidget* field) { field->setProperty(kSubmitsProperty, true); }

void markForm(QWidget* widget) { widget->setProperty(kFormProperty, true); }

void markStart(QWidget* part)
{
    part->setProperty(kStartProperty, true);
    if (!startParts().contains(part))
        startParts().append(part);
}

QString spokenLabel(const QString& label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.size() < 2 || !trimmed.endsWith(QLatin1Char('*')))
        return label;
    return trimmed.chopped(1).trimmed() + QStringLiteral(", required");
}

void markRegion(QWidget* region)
{
    region->setProperty(kRegionProperty, true);
    QObject::connect(region, &QObject::destroyed, [region] { regionFocus().remove(region); });
}

void markKeyLayer(QWidget* layer) { layer->setProperty(kKeyLayerProperty, true); }

QWidget* shownKeyLayer(QWidget* window)
{
    if (!window)
        return nullptr;
    // The latest shown is on top. Kept as they are shown, not searched for: the search would
    // walk a window whose parts may be going away.
    const QList<QPointer<QWidget>>& layers = shownLayers();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        QWidget* layer = it->data();
        if (layer && layer->isVisible() && layer->window() == window)
            return layer;
    }
    return nullptr;
}

QList<QWidget*> readingOrder(QWidget* root)
{
    QList<QWidget*> stops;
    collect(root, stops);
    return stops;
}

QWidget* nextInReadingOrder(QWidget* from, bool forward)
{
    // A question over the window holds Tab among its own stops.
    QWidget* layer = shownKeyLayer(from->window());
    QList<QWidget*> stops = readingOrder(layer ? layer : from->window());
    stops.removeIf([from](const QWidget* stop) { return !canTakeFocus(stop) && stop != from; });
    if (stops.isEmpty())
        return nullptr;
    // Where the focus stands: the stop that holds it (a drop-down holds its inner edit).
    qsizetype at = -1;
    for (const QWidget* w = from; w && at < 0; w = w->isWindow() ? nullptr : w->parentWidget())
        at = stops.indexOf(const_cast<QWidget*>(w));
    const qsizetype n = stops.size();
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
        if (stops[i] != from && canTakeFocus(stops[i]))
            return stops[i];
    }
    return nullptr;
}

void focusFirstStop(QWidget* root)
{
    FirstStopWatch::endClaimsIn(root->window());
    if (root->focusProxy() && canTakeFocus(root)) {
        root->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* stop = firstStop(root);
    (stop ? stop : root)->setFocus(Qt::OtherFocusReason);
    new FirstStopWatch(root, stop ? stop : root);
}

QWidget* firstFieldInError(QWidget* form)
{
    if (!form)
        return nullptr;
    for (QWidget* stop : readingOrder(form)) {
        if (stop->isEnabled() && (stop->property(kInErrorProperty).toBool() || stop->property(kErrorUnderProperty).toBool()))
            return stop;
    }
    return nullptr;
}

bool focusFirstFieldInError(QWidget* form)
{
    QWidget* field = firstFieldInError(form);
    if (!field)
        return false;
    if (QApplication::focusWidget() != field)
        field->setFocus(Qt::OtherFocusReason);
    // Read with its message (its description) as it takes the focus; the message is also
    // announced, for a reader that says only the name of a field it lands on.
    if (!field->accessibleDescription().isEmpty()) {
        QAccessibleEvent event(field, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

bool focusFieldInErrorAround(QWidget* control)
{
    for (QWidget* form = control ? formAround(control) : nullptr; form;
         form = form->isWindow() ? nullptr : formAround(form->parentWidget())) {
        if (focusFirstFieldInError(form))
            return true;
        if (qobject_cast<QDialog*>(form))
            return false;
    }
    return false;
}

bool holdsFocusWhileDisabled()
{
    // Only a control disabled by itself asks: one in a disabled container loses the focus
    // without asking.
    const QWidget* focus = QApplication::focusWidget();
    return focus && !focus->isEnabled() && (focus->isWindow() || focus->parentWidget()->isEnabled());
}

QObject* createKeyboardFlow(QObject* parent)
{
    installAccessibleParts();
    return new KeyboardFlow(parent);
}

}  // namespace zorvane::keys
