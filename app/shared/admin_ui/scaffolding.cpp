/*
 * Builds the scrolling page and the card frames that screens are put together from, looks up what
 * the shell offers, and starts a page's work once it is shown. A SectionPage keeps its header and
 * children in one column inside a scroll area, and a watch on the window's width picks that
 * column's margins. PageStart filters the page's events and asks for the ShellContext at the show
 * event, not in its constructor, where the page may not stand in a shell yet.
 */
#include "shared/admin_ui/scaffolding.h"

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/session/shell_context.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/snack.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace zorvane {

namespace {
constexpr int kPageInsetWide = 24;
constexpr int kPageInsetNarrow = 16;
constexpr int kPageInsetWidth = 600;
constexpr int kCardGapBelow = 16;

// The page's column. Where the page stands on the page background (the usual case) it paints
// that colour itself and counts as opaque, so a scroll moves what is drawn and paints only the
// strip that comes into view; a see-through column would have every visible row drawn again
// on each step. Elsewhere it stays see-through.
class PageColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* event) override
    {
        // The answer depends on the ancestors, and the column is created without a parent, so it
        // is worked out on each show and each change of parent. A move higher up sends this widget
        // no ParentChange; the next show catches it.
        if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
            setAttribute(Qt::WA_OpaquePaintEvent, standsOnPage());
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (!testAttribute(Qt::WA_OpaquePaintEvent))
            return;
        // Qt paints no background for an opaque widget, so the exposed part must be filled here or
        // old pixels would stay.
        QPainter painter(this);
        painter.fillRect(event->rect(), AdminTheme::instance().colors().scaffold);
    }

private:
    // The nearest ancestor that has a surface of its own is the page background.
    bool standsOnPage() const
    {
        // The nearest widget with a "surface" property decides, whatever its value: a column
        // inside a "card" that stands on a "page" gives false.
        for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            const QVariant surface = w->property("surface");
            if (surface.isValid())
                return surface.toString() == QLatin1String("page");
            if (w->autoFillBackground() && w->palette().brush(w->backgroundRole()).isOpaque())
                return false;  // a colour of its own, not the page's
        }
        return false;
    }
};
}  // namespace

// --- SectionPage ---------------------------------------------------------------------------------

SectionPage::SectionPage(QString title, QList<QWidget*> children, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    content_ = new PageColumn;
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    header_ = new PageHeader(std::move(title), {}, content_);
    column_->addWidget(header_);
    // Takes the spare height so that a short page stays at the top. It must remain the last item,
    // as addChild counts on it.
    column_->addStretch(1);
    setWidget(content_);

    for (QWidget* child : children)
        addChild(child);

    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

// With the header, two children and the stretch, count() is 4, so the new child goes in at index
// 3. The header is not part of children_.
void SectionPage::addChild(QWidget* child)
{
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, child);
    children_.append(child);
}

void SectionPage::relayout(int windowWidth)
{
    const int inset = windowWidth >= kPageInsetWidth ? kPageInsetWide : kPageInsetNarrow;
    // inset_ starts at -1, so the first call always sets the margins. Afterwards a resize from 700
    // to 900 pixels ends here, while one from 600 to 599 goes from 24 to 16.
    if (inset == inset_)
        return;
    inset_ = inset;
    column_->setContentsMargins(inset, inset, inset, inset);
}

// --- SectionCard ---------------------------------------------------------------------------------

SectionCard::SectionCard(QString title, QWidget* body, QWidget* trailing, QWidget* parent)
    : FormSection(std::move(title), body, trailing, QMargins(0, 0, 0, kCardGapBelow), parent)
{
}

// The holder comes back without a parent, for the caller to place; the layout makes `child` the
// holder's own.
QWidget* withCardGap(QWidget* child)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, kCardGapBelow);
    column->setSpacing(0);
    column->addWidget(child);
    return holder;
}

// --- Shell lookups --------------------------------------------------------------------------

QList<AdminCampus> campusesOf(const QWidget* context)
{
    ShellContext* shell = ShellContext::of(context);
    if (!shell || !shell->me())
        return {};
    return shell->me()->campuses;
}

AdminApi apiIn(const PageApi& api)
{
    if (!api)
        throw ClientError("the screen is not inside a shell");
    return *api;
}

PageStart::PageStart(QWidget* page, PageApi api, std::function<void()> start, bool inShellOnly)
    : QObject(page), page_(page), api_(std::move(api)), start_(std::move(start)), inShellOnly_(inShellOnly)
{
    page->installEventFilter(this);
}

PageStart::PageStart(QWidget* page, std::function<void()> start, bool inShellOnly)
    : PageStart(page, PageApi(), std::move(start), inShellOnly)
{
}

bool PageStart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != page_ || event->type() != QEvent::Show || started_)
        return false;
    ShellContext* shell = ShellContext::of(page_);
    AdminApi* shellApi = shell ? &shell->api() : nullptr;
    // started_ is still unset and the filter still installed here, so a later show inside a shell
    // tries again. Without inShellOnly_ the start runs at the first show, even with no API.
    if (!shellApi && inShellOnly_)
        return false;
    // Set before start_ runs, so that a show event it causes cannot start the page twice.
    started_ = true;
    page_->removeEventFilter(this);
    // An API given to the constructor takes precedence over the shell's.
    if (shellApi && !api_)
        api_.take(*shellApi);
    if (start_)
        start_();
    return false;
}

}  // namespace zorvane
