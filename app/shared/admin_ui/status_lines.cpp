#include "shared/admin_ui/status_lines.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/theme.h"

#include <QAccessible>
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
    setVisible(state != State::Done);
}

}  // namespace zorvane
