#pragma once
// A launcher that keeps the addresses it was asked to open, installed for the length of a test.

#include "shared/admin_ui/url_launcher.h"

#include <QList>

#include <memory>

namespace zorvane::testing {

class FakeUrlLauncher : public UrlLauncher {
public:
    QList<QUrl> launched;  // in order
    bool answer = true;    // what every launch answers

    bool launch(const QUrl& url) override
    {
        launched << url;
        return answer;
    }

    static std::shared_ptr<FakeUrlLauncher> install()
    {
        auto launcher = std::make_shared<FakeUrlLauncher>();
        UrlLauncher::install(launcher);
        return launcher;
    }
};

}  // namespace zorvane::testing
