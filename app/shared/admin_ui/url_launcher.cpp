/*
 * Passes web addresses to the installed launcher, the desktop's by default, and sifts out texts
 * that are no web address.
 */
#include "shared/admin_ui/url_launcher.h"

#include <QDesktopServices>

namespace zorvane {

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool launch(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::shared_ptr<UrlLauncher>& installedLauncher()
{
    // Made on first use; current() and install() share this one slot.
    static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
    return launcher;
}

}  // namespace

UrlLauncher& UrlLauncher::current() { return *installedLauncher(); }

void UrlLauncher::install(std::shared_ptr<UrlLauncher> launcher)
{
    installedLauncher() = launcher ? std::move(launcher) : std::make_shared<DesktopUrlLauncher>();
}

QUrl browserAddress(const QString& text)
{
    // Spaces around the text are dropped first. A host typed without a scheme parses as relative,
    // so it is refused.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

}  // namespace zorvane
