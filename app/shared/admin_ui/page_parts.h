#pragma once
// The small building blocks pages are put together from: the page header with its actions,
// titled form sections and plain cards, notice banners, chips and pills, the empty and error
// boxes shown in place of a list, the loading placeholder, and the search button.

#include "theme/theme.h"

#include <QLabel>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QToolButton;
class QVariantAnimation;

namespace zorvane {

// isPhone(widget), the phone switch of the whole kit (window below 640), and the 900 pixels
// from which a page header shows its first actions as buttons (isWideWidth) are in
// theme/theme.h.

// The title the application frame already shows for the current page, so that a page header
// with the same title does not repeat it. Provided by the frame on one of its widgets.
class PageTitleScope : public QObject {
    Q_OBJECT
public:
    // Gives `host` and everything inside it the title (the host's scope, made on first use).
    static PageTitleScope* provide(QWidget* host, const QString& title);
    // The nearest scope at or above `widget`, or nullptr.
    static PageTitleScope* find(const QWidget* widget);
    // The title of the nearest scope, or none.
    static std::optional<QString> of(const QWidget* widget);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);

Q_SIGNALS:
    void titleChanged(const QString& title);

private:
    explicit PageTitleScope(QWidget* host);
    QString title_;
};

// A secondary action of a page header. `icon` names a theme icon.
struct HeaderAction {
    QString label{};
    QString icon{};
    std::function<void()> onPressed{};
};

// The title block at the top of a page with the page's primary button and secondary
// actions: the first two actions are buttons from 900 pixels of window width, the rest (all
// of them below 900) are entries of the "More actions" menu.
struct PageHeaderOptions {
    QString subtitle{};            // empty: none
    QWidget* primary = nullptr;    // the page's main button; the header takes it
    QList<HeaderAction> actions{}; // in order of importance
    QString moreKey{};             // object name of the "More actions" button
};

class PageHeader : public QWidget {
    Q_OBJECT
public:
    using Options = PageHeaderOptions;
    explicit PageHeader(QString title, PageHeaderOptions options = {}, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);

    bool isTitleHidden() const { return titleHidden_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    // The actions shown as buttons, in order.
    QList<QPushButton*> inlineButtons() const { return inlineButtons_; }
    // The "More actions" button, or nullptr when no action is left for it.
    QToolButton* moreButton() const;
    // The menu the "More actions" button opens (its entries, in order).
    QMenu* moreMenu() const { return menu_; }

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void attachScope();
    void fillMenu();

    QString title_;
    QString subtitle_;
    QPointer<QWidget> primary_;
    QList<HeaderAction> actions_;
    QString moreKey_;

    QWidget* titleBlock_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    QToolButton* more_;
    QMenu* menu_;
    QList<QPushButton*> inlineButtons_;
    QPointer<PageTitleScope> scope_;
    bool titleHidden_ = false;
    bool phone_ = false;
    bool wide_ = true;
};

// A card in the theme's card look (surface, 1 px hairline border, rounded corners).
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
};

// A titled card holding one section of a form; its inner spacing is the section padding of
// the window's screen class (12 on phones, 16 otherwise).
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(QString title, QWidget* child, QWidget* trailing = nullptr, QMargins padding = {},
                QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* body() const { return child_; }
    QWidget* trailing() const { return trailing_; }
    Card* card() const { return card_; }
    // The inner spacing in force.
    int spacing() const { return spacing_; }

private:
    void relayout(int windowWidth);
    Card* card_;
    QLabel* titleLabel_;
    QWidget* child_;
    QWidget* trailing_;
    int spacing_ = -1;
};

// A plain card with an inner margin; with a tap action the whole card reacts to a click.
class Panel : public Card {
    Q_OBJECT
public:
    explicit Panel(QWidget* child, QMargins padding, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    bool isTappable() const { return static_cast<bool>(onTap_); }
    // True while a press on a tappable panel shows its pressed layer.
    bool isPressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onTap_;
    bool pressed_ = false;
};

// A full-width strip in a tone's colours with the tone's icon and a text.
class NoticeBanner : public QWidget {
    Q_OBJECT
public:
    NoticeBanner(QString text, Tone tone, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    Tone tone() const { return tone_; }
    QString iconName() const;
    QLabel* textLabel() const { return text_; }

private:
    Tone tone_;
    QWidget* icon_;
    QLabel* text_;
};

// A small fully rounded label in a tone's colours, on one line (cut with an ellipsis).
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(QString label, Tone tone, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    Tone tone() const { return tone_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    Tone tone_;
};

// A small fully rounded label in given colours (the label may wrap).
class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(QString label, QColor background, QColor foreground, QWidget* parent = nullptr);
    // In a tone's colours, following theme changes.
    Pill(QString label, Tone tone, QWidget* parent = nullptr);
    void setColors(QColor background, QColor foreground);
    QColor background() const { return background_; }
    QColor foreground() const { return foreground_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();
    QColor background_;
    QColor foreground_;
    std::optional<Tone> tone_;
};

// A circle 64 across holding an icon of size 30 (the badge of the empty and error boxes).
class IconCircle : public QWidget {
    Q_OBJECT
public:
    IconCircle(QString icon, ColorRole fill, ColorRole iconColor, QWidget* parent = nullptr);
    const QString& iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    ColorRole fill_;
    ColorRole iconColor_;
};

// The centred box shown in place of a list that has no rows.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(QString title, QString icon, QString message = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }  // nullptr without a message
    IconCircle* badge() const { return badge_; }

private:
    IconCircle* badge_;
    QLabel* title_;
    QLabel* message_ = nullptr;
};

// The centred box shown in place of a list that failed to load: "Something went wrong", the
// message and a "Try again" button.
class ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(QString message, std::function<void()> onRetry = {}, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QLabel* headingLabel() const { return heading_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }
    IconCircle* badge() const { return badge_; }

Q_SIGNALS:
    void retryRequested();

private:
    IconCircle* badge_;
    QLabel* heading_;
    QLabel* message_;
    QPushButton* retry_;
};

// A pulsing placeholder bar shown while data loads (55 % to 100 % opacity, 1.1 s each way).
// Drawn solid when animations are off.
class Skeleton : public QWidget {
    Q_OBJECT
public:
    // Without a width the bar takes the width it is given.
    Skeleton(std::optional<int> width, int height, int radius, QWidget* parent = nullptr);

    // The opacity the bar is drawn with now.
    double opacity() const;
    bool isPulsing() const;

    // Whether placeholders pulse (off when the platform asks for reduced motion).
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int radius_;
    QVariantAnimation* pulse_ = nullptr;
};

// A filled button with an icon that a 16-pixel spinner replaces while busy; it ignores presses
// while busy and is disabled without an action. Given another kind (setButtonKind), its icon
// takes that kind's content colour.
class SpinnerButton : public QPushButton {
    Q_OBJECT
public:
    SpinnerButton(QString label, QString iconName, std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // True while the spinner stands in for the icon.
    bool showsSpinner() const;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void paintSpinner(int angle);
    QString iconName_;
    std::function<void()> onPressed_;
    bool busy_ = false;
    QVariantAnimation* spin_;
};

// The busy button with a search icon. Screens label it "Search", "Load" or "View".
class SearchButton : public SpinnerButton {
    Q_OBJECT
public:
    explicit SearchButton(QString label, std::function<void()> onPressed = {}, QWidget* parent = nullptr)
        : SpinnerButton(std::move(label), QStringLiteral("search"), std::move(onPressed), parent)
    {
    }
};

}  // namespace zorvane
