#include "shared/admin_ui/fee_receipt_dialog.h"

#include "shared/admin_ui/clipboard.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/snack.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr int kReceiptRowPadding = 4;

QLabel* receiptLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The end of a receipt dialog, delivered from the event loop once it has gone.
struct ClosedState {
    bool closed = false;
    std::coroutine_handle<> waiting;
};

struct ClosedAwaiter {
    std::shared_ptr<ClosedState> state;
    bool await_ready() const noexcept { return state->closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    void await_resume() const noexcept {}
};

}  // namespace

// ---- Fee receipt ----------------------------------------------------------------------------------

QString feeReceiptText(const ReceiptLines& lines)
{
    QStringList pairs;
    for (const auto& [label, value] : lines)
        pairs << label + QStringLiteral(": ") + value;
    return QStringLiteral("Fee Receipt\n") + pairs.join(QLatin1Char('\n'));
}

FeeReceiptDialog::FeeReceiptDialog(ReceiptLines lines, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)), copyText_(feeReceiptText(lines_))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fee Receipt"));
    setAttribute(Qt::WA_StyledBackground);
    setSurface(this, Surface::Dialog);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);

    title_ = receiptLabel(QStringLiteral("Fee Receipt"));
    kit::setText(title_, TextRole::TitleLarge, ColorRole::OnSurface);
    column->addWidget(title_);
    column->addSpacing(16);

    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const auto& [label, value] : lines_) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, kReceiptRowPadding, 0, kReceiptRowPadding);
        row->setSpacing(8);
        QLabel* labelText = receiptLabel(label);
        labelText->setWordWrap(true);
        kit::setText(labelText, TextRole::BodyMedium, ColorRole::OnSurface, 600);
        QLabel* valueText = receiptLabel(value);
        kit::setText(valueText, TextRole::BodyMedium, ColorRole::OnSurface);
        row->addWidget(labelText, 1);
        row->addWidget(valueText);
        list->addLayout(row);
        rows_.append(std::make_pair(labelText, valueText));
    }
    column->addWidget(content);
    column->addSpacing(24);

    // Laid out by hand, in this order: a button box would reorder them per platform.
    copy_ = new QPushButton(QStringLiteral("Copy"));
    close_ = new QPushButton(QStringLiteral("Close"));
    setButtonKind(copy_, ButtonKind::Text);
    setButtonKind(close_, ButtonKind::Text);
    copy_->setAutoDefault(false);
    close_->setAutoDefault(false);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(copy_);
    actions->addWidget(close_);
    column->addLayout(actions);
    setTabOrder(copy_, close_);

    connect(copy_, &QPushButton::clicked, this, [this] {
        Clipboard::current().setText(copyText_);
        // Said, so that the press is not met by silence.
        showSnack(this, kCopiedReceipt);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

FeeReceiptDialog* openFeeReceipt(QWidget* context, ReceiptLines lines)
{
    auto* dialog = new FeeReceiptDialog(std::move(lines), context ? context->window() : nullptr);
    closeWithOpener(dialog, context);
    dialog->open();
    return dialog;
}

QCoro::Task<void> showFeeReceipt(QWidget* context, ReceiptLines lines)
{
    auto state = std::make_shared<ClosedState>();
    FeeReceiptDialog* dialog = openFeeReceipt(context, std::move(lines));
    // The dialog deletes itself when closed, and goes with its window: either way the caller
    // goes on from the event loop, after the dialog has gone.
    QObject::connect(dialog, &QObject::destroyed, [state] {
        QTimer::singleShot(0, [state] {
            state->closed = true;
            if (auto waiting = std::exchange(state->waiting, nullptr))
                waiting.resume();
        });
    });
    // A named awaiter: a temporary holding the shared state inside the co_await expression is
    // destroyed twice by our compiler, which frees the state while the timer still holds it.
    ClosedAwaiter closed{state};
    co_await closed;
}

}  // namespace zorvane
