#pragma once
// The layout the connect and login screens share: a centred, vertically scrolling column at
// most 440 pixels wide with the rounded icon box, the title and the subtitle, then the
// screen's own controls.

#include "shared/auth/auth_style.h"

#include <QList>
#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AuthBadge;

class AuthLayout : public QScrollArea {
    Q_OBJECT
public:
    AuthLayout(AuthStyle style, QString title, QString subtitle, QString icon, QList<QWidget*> children,
               QWidget* parent = nullptr);

    AuthStyle style() const { return style_; }
    AuthBadge* badge() const { return badge_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    // The column holding the header and the children, in order.
    QWidget* column() const { return column_; }
    const QList<QWidget*>& children() const { return children_; }

private:
    AuthStyle style_;
    AuthBadge* badge_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* column_;
    QList<QWidget*> children_;
};

}  // namespace zorvane
