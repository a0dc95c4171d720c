#pragma once
// The engine that runs the application library inside the host window: it loads the
// library, runs its entry, keeps the plugins' channels and tells when a frame is drawn.

#include "engine_api.h"
#include "engine_project.h"

#include <QLibrary>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class PluginRegistry final : public zorvane::engine::Messenger {
public:
    // The registrar for one plugin; the registry keeps it.
    zorvane::engine::PluginRegistrar* registrarForPlugin(const QString& pluginName);
    QStringList pluginNames() const { return order_; }

    bool hasChannel(const QString& channel) const override;
    QVariant invokeMethod(const QString& channel, const QString& method, const QVariantMap& args) override;

private:
    class Registrar;
    friend class Registrar;
    std::vector<std::unique_ptr<zorvane::engine::PluginRegistrar>> registrars_;
    QStringList order_;
    QMap<QString, zorvane::engine::MethodHandler> handlers_;
};

class Engine {
public:
    // Resolves the project's paths against baseDir (the executable's directory) and loads
    // the library. nullptr with a reason in *error when the library or its entry is missing.
    static std::unique_ptr<Engine> create(const EngineProject& project, const QString& baseDir, QString* error);
    ~Engine();

    PluginRegistry& pluginRegistry() { return registry_; }
    QString assetsPath() const { return context_.assetsPath; }

    // Runs the application's entry; its root view, or nullptr.
    QWidget* runEntry();

private:
    Engine() = default;
    QLibrary library_;
    zorvane::engine::EntryFunction entry_ = nullptr;
    zorvane::engine::EntryContext context_;
    PluginRegistry registry_;
};

// Owns the engine and its view.
class ViewController {
public:
    static std::unique_ptr<ViewController> create(int width, int height, std::unique_ptr<Engine> engine);
    ~ViewController();

    Engine* engine() const { return engine_.get(); }
    QWidget* view() const { return view_; }

    // Called once, after the next frame of the view is drawn.
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();
    // Lets the view know that the system fonts changed.
    void reloadSystemFonts();

private:
    ViewController() = default;
    std::unique_ptr<Engine> engine_;
    QPointer<QWidget> view_;
    std::function<void()> nextFrame_;
};
