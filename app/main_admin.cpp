// The application's entry: the engine calls it once and shows the widget it returns.
#include "../host/engine_api.h"
#include "core/session/secure_store.h"
#include "features/admin/admin_app.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QWidget>

#include <memory>

extern "C" Q_DECL_EXPORT QWidget* zorvane_app_main(const zorvane::engine::EntryContext* context)
{
    // The command-line arguments reach the entry and are ignored.
    if (!context)
        return nullptr;
    zorvane::loadBundledFonts(context->assetsPath);

    auto& theme = zorvane::AdminTheme::instance();
    theme.setBrightness(theme.platformIsDark() ? zorvane::Brightness::Dark : zorvane::Brightness::Light);
    theme.install();

    auto* root = new zorvane::AdminApp(std::make_shared<zorvane::KeychainStore>());
    // The root fills the main window, so its width is the window's width.
    new zorvane::WindowWidthTracker(root);
    return root;
}
