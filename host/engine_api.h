#pragma once
// The contract between the host program and the application library it loads.
// Header only: both sides compile it, neither links the other.

#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zorvane::engine {

// Answers one call on a named channel: a method name and its arguments.
using MethodHandler = std::function<QVariant(const QString& method, const QVariantMap& args)>;

// What a native plugin receives when it registers: a place to put its channel handlers.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual QString pluginName() const = 0;
    virtual void setMethodHandler(const QString& channel, MethodHandler handler) = 0;
};

// What the application sees of the plugins: calls by channel name, looked up at call time.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual bool hasChannel(const QString& channel) const = 0;
    // An invalid QVariant when nobody serves the channel.
    virtual QVariant invokeMethod(const QString& channel, const QString& method, const QVariantMap& args) = 0;
};

// Handed to the application's entry.
struct EntryContext {
    std::vector<std::string> arguments;  // UTF-8, without the program path
    QString assetsPath;                  // absolute
    Messenger* messenger = nullptr;      // lives as long as the view
};

// The application's entry: builds and returns its root view, or nullptr when it cannot.
using EntryFunction = QWidget* (*)(const EntryContext* context);

// The symbol the engine looks for when the project names no entry.
inline constexpr const char* kDefaultEntryPoint = "zorvane_app_main";

// Channel names of the host's plugins.
inline constexpr const char* kSecureStorageChannel = "zorvane/secure_storage";
inline constexpr const char* kPrintingChannel = "zorvane/printing";
inline constexpr const char* kUrlLauncherChannel = "zorvane/url_launcher";

}  // namespace zorvane::engine
