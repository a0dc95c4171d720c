#include "shared/admin_ui/scaffolding.h"

#include "core/admin_api.h"
#include "core/shell_context.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/snack.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace zorvane {

namespace {
Q_LOGGING_CATEGORY(lcAction, "zorvane.action")

constexpr int kPageInsetWide = 24;
constexpr int kPageInsetNarrow = 16;
constexpr int kPageInsetWidth = 600;
constexpr int kCardGapBelow = 16;
}  // namespace

// --- Q3Page ---------------------------------------------------------------------------------

Q3Page::Q3Page(QString title, QList<QWidget*> children, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    header_ = new PageHeader(std::move(title), {}, content_);
    column_->addWidget(header_);
    column_->addStretch(1);
    setWidget(content_);

    for (QWidget* child : children)
        addChild(child);

    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

void Q3Page::addChild(QWidget* child)
{
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, child);
    children_.append(child);
}

void Q3Page::relayout(int windowWidth)
{
    const int inset = windowWidth >= kPageInsetWidth ? kPageInsetWide : kPageInsetNarrow;
    if (inset == inset_)
        return;
    inset_ = inset;
    column_->setContentsMargins(inset, inset, inset, inset);
}

// --- Q3Card ---------------------------------------------------------------------------------

Q3Card::Q3Card(QString title, QWidget* body, QWidget* trailing, QWidget* parent)
    : FormSection(std::move(title), body, trailing, QMargins(0, 0, 0, kCardGapBelow), parent)
{
}

// --- runAction ------------------------------------------------------------------------------

QCoro::Task<bool> runAction(QWidget* context, ServerAction action, std::optional<QString> done)
{
    const QPointer<QWidget> screen(context);
    bool completed = false;
    QString failure;
    try {
        co_await action();
        completed = true;
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }

    // The outcome is settled: showing it never changes the answer, nor escapes.
    try {
        if (screen && completed && done)
            showSnack(screen, *done);
        else if (screen && !completed)
            showSnack(screen, failure, true);
    } catch (const std::exception& e) {
        qCWarning(lcAction) << "outcome message not shown:" << e.what();
    } catch (...) {
        qCWarning(lcAction) << "outcome message not shown";
    }
    co_return completed;
}

// --- Shell lookups --------------------------------------------------------------------------

QList<AdminCampus> campusesOf(const QWidget* context)
{
    ShellContext* shell = ShellContext::of(context);
    if (!shell || !shell->me())
        return {};
    return shell->me()->campuses;
}

AdminApi* apiOf(const QWidget* context)
{
    ShellContext* shell = ShellContext::of(context);
    return shell ? &shell->api() : nullptr;
}

}  // namespace zorvane
