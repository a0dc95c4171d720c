// Opens a web address in the default browser.
#include "plugins.h"

#include <QDesktopServices>
#include <QUrl>

void UrlLauncherPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(zorvane::engine::kUrlLauncherChannel,
        [](const QString& method, const QVariantMap& args) -> QVariant {
            if (method == "canLaunch") {
                const QUrl url(args.value("url").toString(), QUrl::StrictMode);
                // QUrl counts relative text as valid, so the scheme is checked too: "index.html"
                // parses as a bare path and answers false.
                return url.isValid() && !url.scheme().isEmpty();
            }
            if (method == "launch") {
                const QUrl url(args.value("url").toString(), QUrl::StrictMode);
                if (!url.isValid() || url.scheme().isEmpty())
                    return false;
                // True means the system took the request; the browser may still fail to show the
                // page.
                return QDesktopServices::openUrl(url);
            }
            return {};
        });
}
