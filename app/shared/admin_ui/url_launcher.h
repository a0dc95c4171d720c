#pragma once
// Opening a web address in the default browser, behind a small interface: the host's launcher
// (or the desktop's) in the application, a recording fake in tests.

#include <QUrl>

#include <memory>

namespace zorvane {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Answers whether the browser could be asked to open it.
    virtual bool launch(const QUrl& url) = 0;

    static UrlLauncher& current();
    static void install(std::shared_ptr<UrlLauncher> launcher);  // nullptr: the desktop's again
};

// Only an absolute http or https address with a host may go to a browser; anything else
// (another scheme, a relative or empty text) answers an invalid QUrl.
QUrl browserAddress(const QString& text);

}  // namespace zorvane
