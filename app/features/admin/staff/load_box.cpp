/*
 * Shows one of three pages in a stacked layout: an error text, a turning spinner or a content
 * widget handed in from outside. The error and spinner pages are made once and kept, while the
 * content page is replaced as new content arrives. Each show method ends in switchTo(), which
 * keeps state_ and the visible page in step; a new box starts on the spinner.
 */
#include "features/admin/staff/load_box.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace zorvane {

namespace {

constexpr int kSpinnerSize = 36;
constexpr int kSpinnerMargin = 16;

// A turning arc in the primary colour.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr) : QWidget(parent), turn_(new QVariantAnimation(this))
    {
        setFixedSize(kSpinnerSize, kSpinnerSize);
        turn_->setStartValue(0);
        turn_->setEndValue(360);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The endless animation runs just while the spinner is shown, so a hidden page causes no
    // repaints.
    void showEvent(QShowEvent*) override { turn_->start(); }
    void hideEvent(QHideEvent*) override { turn_->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AdminTheme::instance().colors().primary, Metrics::progressThickness / 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Half the pen width plus one pixel keeps the round stroke inside the widget instead of
        // being cut at its edge.
        const qreal inset = pen.widthF() / 2 + 1;
        const int angle = turn_->currentValue().toInt();
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // the arc turn clockwise: at 90 degrees it starts at -1440 and sweeps 4320, three quarters
        // of a circle.
        painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
    }

private:
    QVariantAnimation* turn_;
};

}  // namespace

LoadBox::LoadBox(QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this)), error_(new QLabel)
{
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The theme's error colour (PalStatus::danger), following theme switches.
    kit::setText(error_, TextRole::BodyMedium, ColorRole::Error);

    spinnerPage_ = new QWidget;
    auto* centre = new QVBoxLayout(spinnerPage_);
    centre->setContentsMargins(kSpinnerMargin, kSpinnerMargin, kSpinnerMargin, kSpinnerMargin);
    spinner_ = new Spinner;
    centre->addWidget(spinner_, 0, Qt::AlignCenter);

    stack_->addWidget(error_);
    stack_->addWidget(spinnerPage_);
    stack_->setCurrentWidget(spinnerPage_);
}

void LoadBox::switchTo(State state, QWidget* page)
{
    state_ = state;
    stack_->setCurrentWidget(page);
}

void LoadBox::showError(const QString& error)
{
    error_->setText(error);
    switchTo(State::Error, error_);
}

void LoadBox::showLoading()
{
    switchTo(State::Loading, spinnerPage_);
}

void LoadBox::showContent(QWidget* content)
{
    // Passing the widget that is already shown keeps it. Another one takes its place, and the old
    // one is deleted later, so a handler still running inside it can finish.
    if (content_ && content_ != content) {
        stack_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (stack_->indexOf(content) < 0)
        stack_->addWidget(content);
    switchTo(State::Content, content);
}

}  // namespace zorvane
