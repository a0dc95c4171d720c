/*
 * Builds the scrolling page on which a sign-in screen puts its header and controls. The
 * constructor does all the work: it stacks the badge, title, subtitle and the caller's widgets in
 * one column, centres that column with stretches and hands the page to the scroll area. Adding the
 * caller's widgets to the column's layout reparents them, so they are deleted with the column.
 */
#include "shared/auth/auth_layout.h"

#include "shared/auth/auth_widgets.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zorvane {

AuthLayout::AuthLayout(AuthStyle style, QString title, QString subtitle, QString icon, QList<QWidget*> children,
                       QWidget* parent)
    : QScrollArea(parent), style_(style), children_(std::move(children))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    page->setAttribute(Qt::WA_StyledBackground);
    setSurface(page, Surface::Page);

    column_ = new QWidget(page);
    column_->setMaximumWidth(AuthMetrics::maxWidth);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    badge_ = new AuthBadge(std::move(icon), column_);
    title_ = plainTextLabel(title, column_);
    setTextStyle(title_, TextRole::HeadlineMedium);
    setTextColor(title_, ColorRole::OnSurface);
    markAsHeading(title_);
    title_->setAccessibleName(title);
    subtitle_ = plainTextLabel(subtitle, column_);
    // The on-surface-variant colour; every theme of the application has one.
    setTextStyle(subtitle_, TextRole::BodyLarge);
    setTextColor(subtitle_, ColorRole::Muted);

    auto* items = new QVBoxLayout(column_);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    items->addWidget(badge_, 0, Qt::AlignLeft);
    items->addSpacing(AuthMetrics::badgeTitleGap);
    items->addWidget(title_);
    items->addSpacing(AuthMetrics::titleSubtitleGap);
    items->addWidget(subtitle_);
    items->addSpacing(AuthMetrics::headerGap);
    for (QWidget* child : children_)
        items->addWidget(child);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The column takes nearly all the width until its maximum stops it. With 952 pixels inside the
    // insets it gets 440 and each side 256; with 312 it gets about 306.
    row->addWidget(column_, 100);
    row->addStretch(1);

    auto* outer = new QVBoxLayout(page);
    const int inset = AuthMetrics::pageInset;
    outer->setContentsMargins(inset, inset, inset, inset);
    // Equal stretches centre the column vertically; once the content is taller than the viewport
    // they shrink to nothing and the area scrolls.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    setWidget(page);
}

}  // namespace zorvane
