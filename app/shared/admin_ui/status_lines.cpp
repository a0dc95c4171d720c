#include "shared/admin_ui/status_lines.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QLabel>
#include <QProgressBar>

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

}  // namespace zorvane
