// The application's entry: the engine calls it once and shows the widget it returns.
#include "../host/engine_api.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QVBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* zorvane_app_main(const zorvane::engine::EntryContext* context)
{
    if (!context)
        return nullptr;
    zorvane::loadBundledFonts(context->assetsPath);

    auto& theme = zorvane::AdminTheme::instance();
    theme.setBrightness(theme.platformIsDark() ? zorvane::Brightness::Dark : zorvane::Brightness::Light);
    theme.install();

    auto* root = new QWidget;
    root->setObjectName("appRoot");
    root->setLayout(new QVBoxLayout);
    // The root fills the main window, so its width is the window's width.
    new zorvane::WindowWidthTracker(root);
    return root;
}
