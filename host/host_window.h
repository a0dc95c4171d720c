#pragma once
#include "engine.h"
#include "engine_project.h"
#include "win32_window.h"

#include <memory>

// The main window: runs the application in the engine's view and shows itself once the
// view's first frame is drawn.
class HostWindow : public Win32Window {
    Q_OBJECT
public:
    explicit HostWindow(const EngineProject& project, QString baseDir);
    ~HostWindow() override;

    ViewController* viewController() const { return controller_.get(); }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;
    void changeEvent(QEvent* event) override;

private:
    EngineProject project_;
    QString baseDir_;
    std::unique_ptr<ViewController> controller_;
};
