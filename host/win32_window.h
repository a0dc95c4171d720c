#pragma once
// A reusable top-level window: opened at a position and size in logical pixels, keeps one
// content widget filling its client area and the focus in it (where it was, when the window
// is active again), follows the system's light or dark title bar, and reports its creation
// and destruction through two hooks.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

class Win32Window : public QWidget {
    Q_OBJECT
public:
    Win32Window();
    ~Win32Window() override;

    // True when the window and its content were created. The window stays hidden.
    bool Open(const QString& title, QPoint origin, QSize size);
    void Close();
    QRect ClientArea() const { return rect(); }
    void EmbedContent(QWidget* content);
    void SetExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }
    // Shows the window in its normal state; true when it was visible before.
    bool ShowNormal();

    static int liveWindowCount();

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void destroyWindow();
    void focusContent();

    bool exitOnClose_ = false;
    bool created_ = false;
    QPointer<QWidget> content_;
};
