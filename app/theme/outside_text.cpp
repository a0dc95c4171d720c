#include "theme/outside_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace zorvane {

namespace {
// The description setPlainToolTip gave the widget, so that it is replaced or cleared with the
// tooltip and a description of the screen's own is never touched.
constexpr const char* kTipDescription = "plainToolTipDescription";
}  // namespace

QString buttonText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

void setButtonText(QAbstractButton* button, const QString& text)
{
    button->setText(buttonText(text));
}

QString windowTitleText(const QString& text)
{
    QString title = text;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

void setPlainWindowTitle(QWidget* window, const QString& text)
{
    window->setWindowTitle(windowTitleText(text));
}

QString shownWindowTitle(const QWidget* window)
{
    // Qt's rule: in each run of "[*]", an odd one is the mark's place, which a window without
    // unsaved changes leaves out; then every pair shows as one.
    const QLatin1String mark("[*]");
    QString title = window->windowTitle();
    qsizetype at = title.indexOf(mark);
    while (at >= 0) {
        qsizetype end = at + mark.size();
        int count = 1;
        while (title.indexOf(mark, end) == end) {
            ++count;
            end += mark.size();
        }
        if (count % 2) {
            title.remove(end - mark.size(), mark.size());
            end -= mark.size();
        }
        at = title.indexOf(mark, end);
    }
    title.replace(QLatin1String("[*][*]"), mark);
    return title;
}

QString textShownOn(const QString& controlText)
{
    QString shown;
    shown.reserve(controlText.size());
    for (qsizetype i = 0; i < controlText.size(); ++i) {
        if (controlText.at(i) == QLatin1Char('&')) {
            if (i + 1 < controlText.size() && controlText.at(i + 1) == QLatin1Char('&'))
                shown += controlText.at(++i);
            continue;
        }
        shown += controlText.at(i);
    }
    return shown;
}

QString plainToolTip(const QString& text)
{
    // A tooltip decides between plain and rich text by this same test.
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, and kept as typed: runs of blanks, tabs and line breaks are not folded.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    const QString tip = plainToolTip(text);
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
    const QString given = widget->property(kTipDescription).toString();
    const QString description = widget->accessibleDescription();
    if (!description.isEmpty() && description != given)
        return;  // the screen's own
    const QString wanted = tip == text ? QString() : text;
    if (description != wanted)
        widget->setAccessibleDescription(wanted);
    if (given != wanted)  // asked again on every paint of a cut text
        widget->setProperty(kTipDescription, wanted);
}

void setPlainToolTip(QAction* action, const QString& text)
{
    action->setToolTip(plainToolTip(text));
}

void showPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect)
{
    QToolTip::showText(globalPos, plainToolTip(text), widget, rect);
}

QString initialOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

}  // namespace zorvane
