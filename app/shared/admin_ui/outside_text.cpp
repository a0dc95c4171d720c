/*
 * Turns labels and names that come from outside into text Qt widgets show literally: ampersands
 * doubled for buttons, markup escaped for tooltips, and a name reduced to its upper-case initial.
 */
#include "shared/admin_ui/outside_text.h"

#include <QAbstractButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace zorvane {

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

QString plainToolTip(const QString& text)
{
    // A tooltip decides between plain and rich text by this same test.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString initialOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps a letter together with its combining marks.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

}  // namespace zorvane
