#pragma once
// Shared plumbing of the UI kit's components: following theme changes, text styles with
// another weight or size, theme icons drawn in a colour role, and watching the width of the
// window that decides a component's layout.

#include "theme/theme.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace zorvane::kit {

// A word-wrapped label that shows its text as it is, never as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent);

// An icon button of a table's pager; the tip is also its accessible name.
QToolButton* pagerButton(const QString& icon, const QString& tip, QWidget* parent);

// Calls `apply` now and again after every theme change, for as long as `widget` lives.
void followTheme(QWidget* widget, std::function<void()> apply);

// Gives a widget a text style and colour of the theme, with another weight and, when
// `size` is positive, another size (the Parts' "medium title at weight 700 and size 15").
void setText(QWidget* widget, TextRole role, ColorRole color, int weight = 0, double size = 0);

// A theme icon in a colour role, size × size, repainted on theme changes.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(QString name, ColorRole role, int size, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    ColorRole role() const { return role_; }
    void setIcon(const QString& name, ColorRole role);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    ColorRole role_;
    int size_;
};

// Follows the width that decides a widget's layout (windowWidthFor: the main window's while
// a tracker follows it, else the widget's own window), also when the widget moves to another
// window. `onWidth` is called with the width after every change; callers relayout only when
// a threshold is crossed.
class WindowWidthWatch : public QObject {
    Q_OBJECT
public:
    WindowWidthWatch(QWidget* target, std::function<void(int)> onWidth);
    int width() const;
    // Reads the width again and reports it when it changed.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    QWidget* target_;
    QPointer<QWidget> window_;
    std::function<void(int)> onWidth_;
    int lastWidth_ = -1;
};

}  // namespace zorvane::kit
