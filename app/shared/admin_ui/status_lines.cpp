#include "shared/admin_ui/status_lines.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

QProgressBar* progressLine(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Metrics::progressThickness);
    return bar;
}

QLabel* dangerText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

ChoiceFailure::ChoiceFailure(std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    message_ = dangerText(this);
    message_->show();
    row->addWidget(message_, 1);
    retry_ = new QPushButton(QStringLiteral("Try again"), this);
    setButtonKind(retry_, ButtonKind::Text);
    connect(retry_, &QPushButton::clicked, this, [this, retry = std::move(retry)] {
        clear();
        if (retry)
            retry();
    });
    row->addWidget(retry_);
    hide();
}

void ChoiceFailure::setFailure(const QString& message)
{
    message_->setText(message);
    retry_->setAccessibleDescription(message);
    show();
    QAccessibleEvent event(message_, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void ChoiceFailure::clear() { hide(); }

LoadSign::LoadSign(std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    bar_ = progressLine(this);
    bar_->setAccessibleName(QStringLiteral("Loading"));
    column->addWidget(bar_);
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

bool LoadSign::event(QEvent* event)
{
    // Placed in a page: shown as its state says, unless its owner has hidden it meanwhile.
    if (event->type() == QEvent::ParentChange && !isWindow() && !testAttribute(Qt::WA_WState_ExplicitShowHide))
        setVisible(state_ != State::Done);
    return QWidget::event(event);
}

}  // namespace zorvane
