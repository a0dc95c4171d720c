#pragma once
// What a signed-in user of an allowed type sees: the shell creates the user's API facade and
// AdminContext for as long as the user stays signed in, loads the user's theme choice and
// profile, and shows the frame around the current page, or a loading or error page while
// the profile is not there.

#include "features/admin/route_table.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedLayout;

namespace zorvane {

class AdminContext;
class ErrorBox;
class LoadingState;
class Session;
class ThemeModeController;

struct AdminShellArgs {
    Session* session = nullptr;
    ThemeModeController* themeMode = nullptr;
    QString path{};              // of the current location, without the query
    QList<AdminPage> pages{};    // the route table
    // Makes the routed page area (the shell route's navigator) once the profile is there, so
    // that no page is built before the context can tell who is signed in.
    std::function<QWidget*()> child{};
    // Goes to a location (the router's "go").
    std::function<void(const QString&)> navigate{};
};

class AdminShell : public QWidget {
    Q_OBJECT
public:
    static const QString kSignOut;  // "Sign out"

    explicit AdminShell(AdminShellArgs args, QWidget* parent = nullptr);

    enum class State { Loading, Failed, Ready };
    State state() const { return state_; }

    AdminContext* context() const { return admin_; }
    const QString& path() const { return args_.path; }
    // Takes the path of a new location; the context and the page area stay.
    void setPath(const QString& path);

    // The page shown now (the loading page, the error page or the frame).
    QWidget* current() const { return current_; }
    LoadingState* loadingState() const { return loading_; }
    ErrorBox* errorBox() const { return errorBox_; }
    QPushButton* signOutButton() const { return signOut_; }
    // The frame holding the page area; nullptr until the profile has loaded.
    QWidget* frame() const { return frame_; }
    // The page area made by the child maker; nullptr until the profile has loaded.
    QWidget* child() const { return child_; }

private:
    void rebuild();
    void showPage(QWidget* page);
    QWidget* makeErrorPage();
    QWidget* makeFrame(QWidget* child);
    void signOut();

    AdminShellArgs args_;
    AdminContext* admin_ = nullptr;
    QStackedLayout* layout_;
    // Hands a new path to the frame (set by makeFrame when its frame takes one).
    std::function<void(const QString&)> framePath_;
    State state_ = State::Loading;
    QWidget* current_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    LoadingState* loading_ = nullptr;
    QWidget* errorPage_ = nullptr;
    ErrorBox* errorBox_ = nullptr;
    QPushButton* signOut_ = nullptr;
    QWidget* frame_ = nullptr;
    QWidget* child_ = nullptr;
};

}  // namespace zorvane
