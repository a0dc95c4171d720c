#pragma once
// A clipboard that keeps what was put on it, installed for the length of a test.

#include "shared/admin_ui/clipboard.h"

#include <QStringList>

#include <memory>

namespace zorvane::testing {

class FakeClipboard : public Clipboard {
public:
    QStringList written;  // every text put on it, in order

    void setText(const QString& text) override { written << text; }
    QString text() const override { return written.isEmpty() ? QString() : written.last(); }

    static std::shared_ptr<FakeClipboard> install()
    {
        auto clipboard = std::make_shared<FakeClipboard>();
        Clipboard::install(clipboard);
        return clipboard;
    }
};

}  // namespace zorvane::testing
