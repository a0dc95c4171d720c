#include "win32_window.h"

#include "win/system_theme.h"

#include <QApplication>
#include <QCloseEvent>

namespace {
int g_liveWindowCount = 0;
}

Win32Window::Win32Window() { ++g_liveWindowCount; }

Win32Window::~Win32Window()
{
    --g_liveWindowCount;
    // Only the base's hook runs from here: the derived part is already gone.
    if (created_) {
        created_ = false;
        Win32Window::OnWindowDestroyed();
    }
}

int Win32Window::liveWindowCount() { return g_liveWindowCount; }

bool Win32Window::Open(const QString& title, QPoint origin, QSize size)
{
    Close();
    setWindowTitle(title);
    // Qt works in logical pixels and scales them for the monitor itself.
    setGeometry(QRect(origin, size));
    created_ = true;
    ApplySystemTheme(nullptr);
    return OnWindowCreated();
}

void Win32Window::Close()
{
    if (!created_)
        return;
    destroyWindow();
}

void Win32Window::destroyWindow()
{
    created_ = false;
    OnWindowDestroyed();
    hide();
    if (exitOnClose_)
        QCoreApplication::exit(0);
}

void Win32Window::EmbedContent(QWidget* content)
{
    content_ = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(ClientArea());
    content->show();
    content->setFocus();
}

bool Win32Window::ShowNormal()
{
    const bool wasVisible = isVisible();
    // The window is put on screen before the content is shown in it, which still happens
    // before anything is painted: showing the first widgets starts Qt's accessibility bridge,
    // which waits for the session bus (and, where none runs, for D-Bus to start one).
    const bool holdContent = !wasVisible && content_ && !content_->isHidden();
    if (holdContent)
        content_->hide();
    showNormal();
    if (holdContent) {
        content_->show();
        content_->setFocus();
    }
    activateWindow();
    return wasVisible;
}

void Win32Window::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (created_)
        destroyWindow();
}

void Win32Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(ClientArea());
}

void Win32Window::focusContent()
{
    // Only a window whose focus is not yet inside the content hands it there: coming back from
    // a dialog, Qt gives the focus back to where it was, which must stay.
    QWidget* focus = focusWidget();
    if (content_ && (!focus || (focus != content_ && !content_->isAncestorOf(focus))))
        content_->setFocus();
}

void Win32Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusContent();
    if (event->type() == QEvent::ThemeChange)
        ApplySystemTheme(nullptr);
}

bool Win32Window::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        focusContent();
    return QWidget::event(event);
}
