/*
 * Hands out the clipboard last installed, or the system one when none is.
 */
#include "shared/admin_ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zorvane {

namespace {

class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

std::shared_ptr<Clipboard>& installed()
{
    // Built at first use, so install() works however early it is called.
    static std::shared_ptr<Clipboard> clipboard;
    return clipboard;
}

}  // namespace

Clipboard& Clipboard::current()
{
    static SystemClipboard system;
    // Checked at each call, so a reference taken earlier does not follow a later install().
    if (const auto& clipboard = installed())
        return *clipboard;
    return system;
}

void Clipboard::install(std::shared_ptr<Clipboard> clipboard)
{
    installed() = std::move(clipboard);
}

}  // namespace zorvane
