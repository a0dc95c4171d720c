#include "engine.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPicture>
#include <QTimer>

using namespace zorvane::engine;

class PluginRegistry::Registrar final : public PluginRegistrar {
public:
    Registrar(PluginRegistry* owner, QString name) : owner_(owner), name_(std::move(name)) {}
    QString pluginName() const override { return name_; }
    void setMethodHandler(const QString& channel, MethodHandler handler) override
    {
        if (handler)
            owner_->handlers_.insert(channel, std::move(handler));
        else
            owner_->handlers_.remove(channel);
    }

private:
    PluginRegistry* owner_;
    QString name_;
};

PluginRegistrar* PluginRegistry::registrarForPlugin(const QString& pluginName)
{
    registrars_.push_back(std::make_unique<Registrar>(this, pluginName));
    order_ << pluginName;
    return registrars_.back().get();
}

bool PluginRegistry::hasChannel(const QString& channel) const { return handlers_.contains(channel); }

QVariant PluginRegistry::invokeMethod(const QString& channel, const QString& method, const QVariantMap& args)
{
    auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        return {};
    return it.value()(method, args);
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, const QString& baseDir, QString* error)
{
    const QDir base(baseDir);
    std::unique_ptr<Engine> engine(new Engine);
    engine->library_.setFileName(base.absoluteFilePath(project.aotLibraryPath));
    if (!engine->library_.load()) {
        if (error)
            *error = engine->library_.errorString();
        return nullptr;
    }
    const std::string symbol = project.entryPointName.empty() ? kDefaultEntryPoint : project.entryPointName;
    engine->entry_ = reinterpret_cast<EntryFunction>(engine->library_.resolve(symbol.c_str()));
    if (!engine->entry_) {
        if (error)
            *error = QString("The application library %1 has no entry point %2.")
                         .arg(engine->library_.fileName(), QString::fromStdString(symbol));
        engine->library_.unload();
        return nullptr;
    }
    engine->context_.arguments = project.entryPointArguments;
    engine->context_.assetsPath = base.absoluteFilePath(project.assetsPath);
    engine->context_.messenger = &engine->registry_;
    return engine;
}

Engine::~Engine()
{
    // Widgets of the library must be gone before it is unloaded; Qt keeps the library
    // mapped while any QLibrary refers to it, and unloading at exit gains nothing.
}

QWidget* Engine::runEntry() { return entry_ ? entry_(&context_) : nullptr; }

std::unique_ptr<ViewController> ViewController::create(int width, int height, std::unique_ptr<Engine> engine)
{
    if (!engine)
        return nullptr;
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->engine_ = std::move(engine);
    controller->view_ = controller->engine_->runEntry();
    if (controller->view_)
        controller->view_->resize(width, height);
    return controller;
}

ViewController::~ViewController()
{
    // The application shuts down with its view.
    delete view_.data();
}

void ViewController::setNextFrameCallback(std::function<void()> callback) { nextFrame_ = std::move(callback); }

void ViewController::forceRedraw()
{
    if (!view_)
        return;
    // A frame is drawn on the next turn of the event loop, once the application has
    // built what it shows first. A hidden view is drawn off screen into a recording: every
    // widget is laid out and paints as it will on screen, without filling a window-sized
    // image that nobody keeps (showing the window paints it into the window anyway).
    QTimer::singleShot(0, view_, [this] {
        if (!view_)
            return;
        if (view_->isVisible()) {
            view_->repaint();
        } else {
            QPicture frame;
            view_->render(&frame);
        }
        if (auto callback = std::exchange(nextFrame_, nullptr))
            callback();
    });
}

void ViewController::reloadSystemFonts()
{
    if (!view_)
        return;
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(view_, &fontChange);
    view_->update();
}
