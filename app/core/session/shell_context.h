#pragma once
// What the signed-in shell offers every page inside it: the API facade and the signed-in
// user. Pages and the UI kit find it from any of their widgets, once, without subscribing to
// its changes. The shell's state object implements it and provides itself to its root widget.

#include <QObject>

#include <optional>

class QWidget;

namespace zorvane {

class AdminApi;
struct AdminMe;

class ShellContext {
public:
    virtual AdminApi& api() = 0;
    // The signed-in user; none until the profile has loaded, and none when that load failed.
    virtual const std::optional<AdminMe>& me() const = 0;

    // The context of the shell a widget is shown in (the nearest one above it, the widget
    // itself included); nullptr outside a shell or once the context has been destroyed.
    static ShellContext* of(const QWidget* widget);
    // Makes `owner`, a QObject that implements ShellContext, the context of `widget` and
    // everything inside it. The lookup stops finding it once `owner` is destroyed.
    static void provide(QWidget* widget, QObject* owner);

    virtual ~ShellContext() = default;
};

}  // namespace zorvane
