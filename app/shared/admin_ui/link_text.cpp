#include "shared/admin_ui/link_text.h"

#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <utility>

namespace zorvane {

QPushButton* linkText(const QString& text, std::function<void()> onPressed, QWidget* parent)
{
    auto* link = new QPushButton(buttonText(text), parent);
    setButtonKind(link, ButtonKind::Text);
    setTextColor(link, ColorRole::Primary);
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoDefault(false);
    link->setAccessibleName(text);
    if (onPressed)
        QObject::connect(link, &QPushButton::clicked, link, [onPressed = std::move(onPressed)] { onPressed(); });
    return link;
}

TableCell linkCell(const QString& text, std::function<void()> onPressed)
{
    // Drawn in its cell as a text button, not made as a widget per row: the current row's
    // link is the one Tab reaches, read as its text.
    return TableCell::actionsOf({CellAction{.tooltip = text,
                                            .onTriggered = std::move(onPressed),
                                            .color = ColorRole::Primary,
                                            .label = text,
                                            .flat = true}});
}

}  // namespace zorvane
