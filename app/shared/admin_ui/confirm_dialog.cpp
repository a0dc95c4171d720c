/*
 * Puts a yes-or-no question on a panel over a scrim that covers the window, and brings the answer
 * back to a waiting coroutine. openConfirm() picks a bottom sheet for a phone and a centred dialog
 * otherwise, and placePanel() positions either one again whenever sizes, theme or drag change. The
 * buttons, a press on the scrim and a long drag all end in QDialog's finished signal, which emits
 * the answer once and deletes the prompt. confirmDialog() passes that answer through a timer to
 * the shared AnswerState and resumes its caller.
 */
#include "shared/admin_ui/confirm_dialog.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

using kit::plainLabel;

namespace {
// The dialog.
constexpr int kDialogMinWidth = 280;
constexpr int kDialogMaxWidth = 560;
// Both bounds are whole steps, 5 x 56 = 280 and 10 x 56 = 560, so bounding a stepped width keeps
// it on a step.
constexpr int kDialogWidthStep = 56;
constexpr int kDialogPadding = 24;
constexpr int kDialogTitleGap = 16;
constexpr int kDialogActionsInset = 16;
constexpr int kDialogVerticalInset = 24;
constexpr int kDialogActionGap = 8;
// The sheet.
constexpr int kConfirmSheetSide = 24;
constexpr int kSheetTop = 4;
constexpr int kSheetMessageGap = 8;
constexpr int kSheetButtonsGap = 24;
constexpr int kSheetBetweenButtons = 8;
constexpr int kHandleWidth = 32;
constexpr int kHandleHeight = 4;
constexpr int kHandleArea = 48;
// The scrim over the window.
constexpr double kScrimOpacity = 0.54;

// Draws the drag handle of the sheet.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget* parent) : QWidget(parent)
    {
        // The widget is far taller than the bar it paints, which gives the pointer 48 pixels to
        // grab rather than 4.
        setFixedHeight(kHandleArea);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bar((width() - kHandleWidth) / 2.0, (height() - kHandleHeight) / 2.0, kHandleWidth,
                         kHandleHeight);
        QPainterPath path;
        path.addRoundedRect(bar, kHandleHeight / 2.0, kHandleHeight / 2.0);
        painter.fillPath(path, AdminTheme::instance().colors().outline);
    }
};

// The answer of a prompt, delivered from the event loop.
struct AnswerState {
    std::optional<bool> answer;
    std::coroutine_handle<> waiting;
};

// Parks the caller's handle in the shared state, or does not suspend at all if the answer is
// already there. await_resume() reads the answer unchecked, so it must be stored before the handle
// is resumed.
struct AnswerAwaiter {
    std::shared_ptr<AnswerState> state;
    bool await_ready() const noexcept { return state->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    bool await_resume() const noexcept { return *state->answer; }
};
}  // namespace

ConfirmPrompt::ConfirmPrompt(QWidget* window, ConfirmRequest request, Form form)
    : QDialog(window), request_(std::move(request)), form_(form), window_(window)
{
    // Shown inside the window, over a scrim, rather than as a window of its own.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));

    panel_ = new QWidget(this);
    title_ = plainLabel(request_.title, panel_);
    // An empty message gets no label, which is why later uses of message_ test it first.
    if (!request_.message.isEmpty())
        message_ = plainLabel(request_.message, panel_);
    confirm_ = new QPushButton(request_.confirmLabel, panel_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), panel_);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    kit::setText(title_, TextRole::TitleLarge, ColorRole::OnSurface);
    if (message_)
        kit::setText(message_, TextRole::BodyMedium, ColorRole::Muted);

    if (form_ == Form::Dialog)
        buildDialog();
    else
        buildSheet();
    const QList<QPushButton*> order = buttonsInOrder();
    setTabOrder(order[0], order[1]);
    // Read as a dialog with its question and message when it takes the focus; it holds the
    // keyboard until it is answered.
    setAccessibleName(request_.title);
    setAccessibleDescription(request_.message);
    keys::markKeyLayer(this);

    // Accepting, rejecting and done() all arrive here. The flag is set before the signal, so the
    // destructor does not answer a second time.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (!answeredOnce_) {
            answeredOnce_ = true;
            Q_EMIT answered(result == QDialog::Accepted);
        }
        if (previousFocus_)
            previousFocus_->setFocus(Qt::OtherFocusReason);
        deleteLater();
    });

    // The prompt is a plain child that no layout manages; it learns of the window's new size
    // through eventFilter().
    window_->installEventFilter(this);
    kit::followTheme(this, [this] { applyTheme(); });
}

ConfirmPrompt::~ConfirmPrompt()
{
    // A prompt destroyed unanswered, for example along with its window, still says no; otherwise a
    // coroutine waiting on it would stay suspended.
    if (!answeredOnce_) {
        answeredOnce_ = true;
        Q_EMIT answered(false);
    }
}

// Follows the places on screen: Cancel stands left in the dialog, and the confirming button stands
// on top in the sheet. The constructor and focusNextPrevChild() both rely on there being two.
QList<QPushButton*> ConfirmPrompt::buttonsInOrder() const
{
    if (form_ == Form::Dialog)
        return {cancel_, confirm_};
    return {confirm_, cancel_};
}

void ConfirmPrompt::buildDialog()
{
    setButtonKind(cancel_, ButtonKind::Text);
    setButtonKind(confirm_, request_.destructive ? ButtonKind::Danger : ButtonKind::Filled);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, kDialogPadding);
    texts->setSpacing(kDialogTitleGap);
    texts->addWidget(title_);
    if (message_)
        texts->addWidget(message_);
    column->addLayout(texts);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(kDialogActionsInset, 0, kDialogActionsInset, kDialogActionsInset);
    actions->setSpacing(kDialogActionGap);
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    column->addLayout(actions);
}

void ConfirmPrompt::buildSheet()
{
    setButtonKind(confirm_, request_.destructive ? ButtonKind::Danger : ButtonKind::Filled);
    setButtonKind(cancel_, ButtonKind::Outlined);

    handle_ = new DragHandle(panel_);
    // The handle and the panel are both watched, so a drag may begin on either.
    handle_->installEventFilter(this);
    panel_->installEventFilter(this);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(handle_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(kConfirmSheetSide, kSheetTop, kConfirmSheetSide, kConfirmSheetSide);
    body->setSpacing(0);
    body->addWidget(title_);
    if (message_) {
        body->addSpacing(kSheetMessageGap);
        body->addWidget(message_);
    }
    body->addSpacing(kSheetButtonsGap);
    body->addWidget(confirm_);
    body->addSpacing(kSheetBetweenButtons);
    body->addWidget(cancel_);
    column->addLayout(body);
}

void ConfirmPrompt::applyTheme()
{
    // A theme may bring other fonts, and with them another panel size.
    placePanel();
    update();
}

int ConfirmPrompt::dialogWidth() const
{
    const int inset = PhoneDependent::of(screenClassOf(window_)).dialogInset;
    const int available = qMax(0, width() - 2 * inset);
    // Polishing applies the style's font; measured before that, the texts could give a wrong
    // width.
    title_->ensurePolished();
    if (message_)
        message_->ensurePolished();
    // As wide as its texts and buttons want, in steps, between the dialog's bounds.
    const QFontMetrics titleMetrics(title_->font());
    int natural = titleMetrics.horizontalAdvance(request_.title) + 2 * kDialogPadding;
    if (message_)
        natural = qMax(natural, QFontMetrics(message_->font()).horizontalAdvance(request_.message) + 2 * kDialogPadding);
    natural = qMax(natural, cancel_->sizeHint().width() + confirm_->sizeHint().width() + kDialogActionGap +
                                2 * kDialogActionsInset);
    // Rounds up to a whole step, then bounds: 300 gives 355 / 56 = 6 steps, so 336, while 600
    // gives 616 and is cut to 560. The window's room has the last word and may go below the
    // minimum.
    int stepped = ((natural + kDialogWidthStep - 1) / kDialogWidthStep) * kDialogWidthStep;
    stepped = qBound(kDialogMinWidth, stepped, kDialogMaxWidth);
    return qMin(stepped, available);
}

void ConfirmPrompt::placePanel()
{
    if (window_ && geometry() != window_->rect())
        setGeometry(window_->rect());
    QLayout* layout = panel_->layout();
    if (form_ == Form::Dialog) {
        const int w = dialogWidth();
        // The height is what the wrapped texts need at this width, but it leaves the inset free
        // above and below: in a window 300 high the panel gets at most 252.
        const int h = qMin(layout->totalHeightForWidth(w), qMax(0, height() - 2 * kDialogVerticalInset));
        panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    } else {
        const int w = qMin(width(), Metrics::sheetMaxWidth);
        const int h = qMin(layout->totalHeightForWidth(w), height());
        // The sheet stands on the window's lower edge and the drag pushes it below. In a window
        // 800 high, a sheet of 300 dragged by 40 has its top at 540.
        panel_->setGeometry((width() - w) / 2, height() - h + dragOffset_, w, h);
    }
}

void ConfirmPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Must be read before Cancel takes the focus below, or the prompt would later hand the focus
    // back to its own button.
    if (!previousFocus_)
        previousFocus_ = window_->focusWidget();
    raise();
    placePanel();
    // Starting on Cancel means that Space pressed at once does not confirm.
    cancel_->setFocus(Qt::PopupFocusReason);
}

bool ConfirmPrompt::event(QEvent* event)
{
    // The panel is placed by hand, so a change in what its contents need has to be answered here.
    if (event->type() == QEvent::LayoutRequest)
        placePanel();
    return QDialog::event(event);
}

bool ConfirmPrompt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize) {
        placePanel();
        // Only looked at, not used up: the window goes on to handle its own resize.
        return false;
    }
    const QEvent::Type type = event->type();
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (form_ == Form::Sheet && mouseEvent && (watched == panel_ || watched == handle_)) {
        // Dragging the sheet down far enough dismisses it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                // Kept in screen coordinates, because the panel moves under the pointer and its
                // local ones would shift with it. -1 stands for no drag.
                dragStartY_ = mouse->globalPosition().toPoint().y();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (dragStartY_ >= 0) {
                // An upward drag counts as 0, so the sheet does not leave the lower edge.
                dragOffset_ = qMax(0, mouse->globalPosition().toPoint().y() - dragStartY_);
                placePanel();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragStartY_ >= 0) {
                dragStartY_ = -1;
                // More than a third of the height is needed: a sheet 300 high springs back at 100
                // and is dismissed at 101.
                if (dragOffset_ > panel_->height() / 3) {
                    reject();
                } else {
                    dragOffset_ = 0;
                    placePanel();
                }
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ConfirmPrompt::focusNextPrevChild(bool next)
{
    // Answered and hiding, Qt sends the keyboard on from the button pressed: it goes back where
    // the user was at once, never over the other answer (which a reader would read out as if
    // it were chosen).
    if (!isVisible()) {
        if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled()) {
            previousFocus_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QDialog::focusNextPrevChild(next);
    }
    // Tab stays inside the prompt, in the buttons' reading order.
    const QList<QPushButton*> order = buttonsInOrder();
    const qsizetype at = order.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    const qsizetype count = order.size();
    // Wraps around at both ends; going back adds count - 1 so that the number stays positive. From
    // the first of two buttons, back gives (0 + 1) % 2 = 1. When neither button has the focus, the
    // first one gets it.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ConfirmPrompt::mousePressEvent(QMouseEvent* event)
{
    // The prompt covers the whole window, so a press outside the panel is one on the scrim and
    // counts as Cancel.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ConfirmPrompt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor scrim = palette().color(QPalette::Shadow);
    scrim.setAlphaF(static_cast<float>(kScrimOpacity));
    painter.fillRect(rect(), scrim);
    const QRectF box = panel_->geometry();
    QPainterPath path;
    if (form_ == Form::Dialog) {
        path.addRoundedRect(box, Metrics::dialogRadius, Metrics::dialogRadius);
    } else {
        // Rounded at the top only.
        path.addRoundedRect(box.adjusted(0, 0, 0, Metrics::dialogRadius), Metrics::dialogRadius, Metrics::dialogRadius);
        // The shape was made one radius taller than the panel, so its lower curves lie below the
        // box and this cut leaves square bottom corners.
        path = path.intersected([&] {
            QPainterPath clip;
            clip.addRect(box);
            return clip;
        }());
    }
    painter.fillPath(path, AdminTheme::instance().colors().surface);
}

// Returns at once, with the prompt still open. The prompt deletes itself after it finishes, so a
// caller should not hold the pointer beyond the answer.
ConfirmPrompt* openConfirm(QWidget* context, ConfirmRequest request)
{
    QWidget* window = context->window();
    const auto form = isPhone(context) ? ConfirmPrompt::Form::Sheet : ConfirmPrompt::Form::Dialog;
    auto* prompt = new ConfirmPrompt(window, std::move(request), form);
    closeWithOpener(prompt, context);
    prompt->open();
    return prompt;
}

void closeWithOpener(QDialog* dialog, QObject* opener)
{
    if (!dialog || !opener || opener == dialog)
        return;
    // With the dialog as the receiver, the connection ends if the dialog goes first, and the
    // lambda does not run on a deleted one.
    QObject::connect(opener, &QObject::destroyed, dialog, [dialog] {
        // done() rather than reject(): a dialog may refuse to be dismissed while it is busy,
        // but its opener is gone.
        dialog->done(QDialog::Rejected);
        // For dialogs that do not delete themselves on finishing; for a ConfirmPrompt, which does,
        // the second request changes nothing.
        dialog->deleteLater();
    });
}

QCoro::Task<bool> confirmDialog(QWidget* context, ConfirmRequest request)
{
    // Shared by this coroutine and the lambdas below, so it lives until the last of them is done,
    // whichever that is.
    auto state = std::make_shared<AnswerState>();
    ConfirmPrompt* prompt = openConfirm(context, std::move(request));
    QObject::connect(prompt, &ConfirmPrompt::answered, [state](bool confirmed) {
        // Resume the caller from the event loop, once the prompt has finished closing.
        QTimer::singleShot(0, [state, confirmed] {
            // Stored before resuming, since await_resume() reads it straight away. The exchange
            // empties the handle first, so the coroutine cannot be resumed twice through it.
            state->answer = confirmed;
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    });
    // The awaiter is a local: GCC 12 destroys a temporary awaiter twice, and with it the
    // shared state.
    AnswerAwaiter awaiter{state};
    const bool confirmed = co_await awaiter;
    co_return confirmed;
}

}  // namespace zorvane
