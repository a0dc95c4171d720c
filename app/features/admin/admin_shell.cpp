/*
 * Drives one stacked layout through the state of the AdminContext that the constructor makes:
 * while it loads there is a loading page, on an error an error page, otherwise the frame. The
 * constructor connects the context's change signal to rebuild(), calls rebuild() once itself and
 * then starts the load. Each page is built when first needed and kept, so going back to it brings
 * up the same widgets. New paths reach the frame through framePath_, and the sign-out buttons of
 * the error page and the frame both end in signOut().
 */
#include "features/admin/admin_shell.h"

#include "features/admin/admin_frame.h"
#include "features/admin/router.h"

#include "core/endpoints/admin_api.h"
#include "core/session/session.h"
#include "core/session/theme_mode.h"
#include "core/support/async.h"
#include "features/admin/admin_context.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/page_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zorvane {

const QString AdminShell::kSignOut = QStringLiteral("Sign out");

namespace {
QWidget* plainPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setAttribute(Qt::WA_StyledBackground);
    setSurface(page, Surface::Page);
    return page;
}
}  // namespace

AdminShell::AdminShell(AdminShellArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), layout_(new QStackedLayout(this))
{
    Session* session = args_.session;
    // The session must not be null: its name, client and store are read right below.
    Q_ASSERT(session);
    // The user's light or dark choice replaces the initial mode when it arrives; never fails.
    if (args_.themeMode)
        runDetached(args_.themeMode->loadFor(session->fullName()));

    admin_ = new AdminContext(AdminApi(session->client()), session->fullName(), session->sharedStore(), this);
    admin_->provideTo(this);
    // Connected before load() starts, so that no change it reports is missed; the direct rebuild()
    // puts a page up without waiting for a signal.
    connect(admin_, &AdminContext::changed, this, &AdminShell::rebuild);
    rebuild();
    runDetached(admin_->load());
}

void AdminShell::setPath(const QString& path)
{
    if (path == args_.path)
        return;
    // Stored even when there is no frame yet: if the location moves from "/a" to "/b" during
    // loading, framePath_ is still empty, and makeFrame() later starts the frame at "/b".
    args_.path = path;
    if (framePath_)
        framePath_(path);
}

void AdminShell::rebuild()
{
    // Loading is tested before the error, so a retry shows the loading page even if the context
    // still holds the last error.
    if (admin_->loading()) {
        state_ = State::Loading;
        if (!loadingPage_) {
            loadingPage_ = plainPage(this);
            loading_ = new LoadingState(loadingPage_);
            auto* column = new QVBoxLayout(loadingPage_);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(loading_);
            column->addStretch(1);
        }
        showPage(loadingPage_);
    } else if (admin_->error()) {
        state_ = State::Failed;
        if (!errorPage_)
            errorPage_ = makeErrorPage();
        // The box is made by makeErrorPage(), so this must come after it; the page is reused, so
        // each failure has to set its own message.
        errorBox_->setMessage(*admin_->error());
        showPage(errorPage_);
    } else {
        state_ = State::Ready;
        // The child maker runs only here, once. A later reload or failure merely covers the frame,
        // and the same routed pages come back with it.
        if (!frame_) {
            child_ = args_.child ? args_.child() : new QWidget;
            frame_ = makeFrame(child_);
        }
        showPage(frame_);
    }
}

void AdminShell::showPage(QWidget* page)
{
    if (current_ == page)
        return;
    // indexOf() gives -1 for a page not yet in the layout; a page shown before is not added twice.
    if (layout_->indexOf(page) < 0)
        layout_->addWidget(page);
    layout_->setCurrentWidget(page);
    current_ = page;
}

QWidget* AdminShell::makeErrorPage()
{
    auto* page = plainPage(this);
    QPointer<AdminContext> admin = admin_;
    errorBox_ = new ErrorBox(admin_->error().value_or(QString()),
                             [admin] {
                                 if (admin)
                                     runDetached(admin->load());
                             },
                             page);
    signOut_ = new QPushButton(kSignOut, page);
    setButtonKind(signOut_, ButtonKind::Text);
    connect(signOut_, &QPushButton::clicked, this, &AdminShell::signOut);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(signOut_);
    footer->addStretch(1);
    auto* column = new QVBoxLayout(page);
    column->addWidget(errorBox_, 1);
    column->addLayout(footer);
    return page;
}

// The frame around the routed pages: made once, on the first successful profile load, and
// handed every later path.
QWidget* AdminShell::makeFrame(QWidget* child)
{
    AdminFrameArgs frameArgs;
    frameArgs.path = args_.path;
    frameArgs.pages = args_.pages;
    frameArgs.child = child;
    frameArgs.onNavigate = args_.navigate;
    QPointer<AdminShell> self(this);
    frameArgs.onSignOut = [self] {
        if (self)
            self->signOut();
    };
    if (args_.session) {
        frameArgs.userName = args_.session->fullName();
        frameArgs.schoolName = args_.session->schoolName();
    }
    frameArgs.themeMode = args_.themeMode;
    auto* frame = new AdminFrame(admin_, Router::of(this), std::move(frameArgs), this);
    // frame_ is a plain QWidget pointer, so this function is the shell's way to the frame's
    // setPath(); with the frame destroyed it does nothing.
    framePath_ = [frame = QPointer<AdminFrame>(frame)](const QString& path) {
        if (frame)
            frame->setPath(path);
    };
    return frame;
}

void AdminShell::signOut()
{
    // Unsaved edits on any page are asked about first; "Cancel" keeps the user signed in.
    const QPointer<Session> session = args_.session;
    // The router may call this after the user has answered, so the session is held by a QPointer
    // and tested again at that time.
    const auto leave = [session] {
        if (session)
            runDetached(session->signOut());
    };
    // With no router above the shell there is nothing to ask about edits, and the sign-out starts
    // at once.
    if (Router* router = Router::of(this))
        router->leaveAll(leave);
    else
        leave();
}

}  // namespace zorvane
