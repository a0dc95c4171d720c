#pragma once
// Small pieces of the sign-in screens: the circular progress indicator, the full-width submit
// button that shows it while busy, and the rounded icon box of the sign-in header.

#include "theme/theme.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace zorvane {

// A turning arc in a colour role; it turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int size, ColorRole role = ColorRole::Primary, QWidget* parent = nullptr);
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColorRole role_;
    QVariantAnimation* turn_;
};

// A filled button of full width and the sign-in height. While busy it is disabled and shows a
// small progress ring instead of its text.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(QString label, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    const QString& label() const { return label_; }
    ProgressRing* ring() const { return ring_; }
    // Always the sign-in button height, whatever the style asks of buttons.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRing();
    QString label_;
    bool busy_ = false;
    ProgressRing* ring_;
};

// The 56 by 56 box with rounded corners in the primary colour holding an icon in the colour
// on primary.
class AuthBadge : public QWidget {
    Q_OBJECT
public:
    explicit AuthBadge(QString icon, QWidget* parent = nullptr);
    const QString& iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
};

// A label that shows its text as plain text, never as markup.
QLabel* plainTextLabel(const QString& text, QWidget* parent = nullptr);

// Tells assistive technology that a label is a heading.
void markAsHeading(QLabel* label);
bool isMarkedAsHeading(const QWidget* widget);

}  // namespace zorvane
