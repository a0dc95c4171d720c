// The application's entry: the engine calls it once and shows the widget it returns.
#include "../host/engine_api.h"
#include "theme/fonts.h"

#include <QVBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* zorvane_app_main(const zorvane::engine::EntryContext* context)
{
    if (!context)
        return nullptr;
    zorvane::loadBundledFonts(context->assetsPath);
    auto* root = new QWidget;
    root->setObjectName("appRoot");
    root->setLayout(new QVBoxLayout);
    return root;
}
