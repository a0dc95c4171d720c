/*
 * Creates the engine and its view once the native window exists, embeds the view and shows the
 * window from the next-frame callback. The engine comes first, its plugins are registered before
 * the view controller takes it over, and creation fails without an engine or a view. controller_
 * then holds everything until the window is destroyed.
 */
#include "host_window.h"

#include "generated_plugin_registrant.h"

#include <QEvent>
#include <cstdio>

HostWindow::HostWindow(const EngineProject& project, QString baseDir)
    : project_(project), baseDir_(std::move(baseDir))
{
}

HostWindow::~HostWindow() { controller_.reset(); }

bool HostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const QRect frame = ClientArea();

    QString error;
    auto engine = Engine::create(project_, baseDir_, &error);
    if (!engine && !error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    // The application's entry looks for the host's channels (printing, URL launching) while it
    // builds its view, so they are there before it runs.
    if (engine)
        RegisterGeneratedPlugins(engine->pluginRegistry());
    auto controller = ViewController::create(frame.width(), frame.height(), std::move(engine));
    if (!controller || !controller->view())
        std::fprintf(stderr, "Failed to create view controller.\n");
    controller_ = std::move(controller);
    if (!controller_ || !controller_->engine() || !controller_->view())
        return false;

    EmbedContent(controller_->view());
    // Set before the redraw is forced, so the frame it produces finds the callback in place.
    controller_->setNextFrameCallback([this] { ShowNormal(); });
    controller_->forceRedraw();
    return true;
}

void HostWindow::OnWindowDestroyed()
{
    // The member is already null while the controller is torn down, so changeEvent cannot reach
    // it.
    if (controller_)
        std::exchange(controller_, nullptr).reset();
}

void HostWindow::changeEvent(QEvent* event)
{
    Win32Window::changeEvent(event);
    if (event->type() == QEvent::FontChange && controller_)
        controller_->reloadSystemFonts();
}
