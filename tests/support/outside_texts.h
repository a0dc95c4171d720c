#pragma once
// The one table of outside texts (names and titles a school could send) that every place
// showing outside text in a tooltip, an accessible name or a button is tried with, and how a
// tooltip shows a text.

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace zorvane::testing {

// A document as a tooltip lays it out, counting what it would load.
class LoadCountingDocument : public QTextDocument {
public:
    int loads = 0;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        ++loads;
        return QTextDocument::loadResource(type, name);
    }
};

// The text a tooltip shows for `tip`, laid out as a tooltip lays it out; `loads` counts the
// files or images it would have loaded.
inline QString shownTip(const QString& tip, int* loads = nullptr)
{
    LoadCountingDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    document.documentLayout()->documentSize();
    if (loads)
        *loads = document.loads;
    return document.toPlainText();
}

// Asks the widget for its tooltip where the pointer rests at `pos`, as the pointer does, and
// answers the tooltip's text ("" when none is shown).
inline QString askedTip(QWidget* widget, QPoint pos = QPoint(2, 2))
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The outside texts: markup that would draw or load something, "&" that would take a key,
// control characters, and a text far longer than any place shows.
inline QList<QPair<const char*, QString>> outsideTexts()
{
    return {
        {"image markup", "<img src=\"file:///etc/hostname\"> Main Campus on Canal Road"},
        {"font markup", "<font color=red size=7>PAY NOW</font> to keep your seat"},
        {"entity", "Arts &lt;b&gt; and Crafts &amp; more, Block Two"},
        {"ampersand before a letter", "R&D fair for the senior classes"},
        {"ampersand before a blank", "Sports & Games, all of the senior classes"},
        {"control characters", QStringLiteral("Main\tCampus  \x01 North \x7f Block Two Wing")},
        {"line break in markup", "<b>Main</b>\nCampus  on   Canal Road"},
        {"very long markup", "<i>" + QString(3000, u'x') + "</i>"},
    };
}

// Titles a school could give a page or a role, with the "[*]" that Qt reads in a window title
// as the place of its unsaved-changes mark.
inline QList<QPair<const char*, QString>> markedTitles()
{
    return {
        {"a mark inside", "Phone List [*] 2026"},
        {"two marks", "[*][*]"},
        {"a mark alone", "[*]"},
        {"three marks and a blank", "[*][*][*] List"},
        {"a mark in brackets", "Fees [[*]] 2026"},
        {"no mark", "Phone List 2026"},
    };
}

// What a window's title shows on screen (the title its platform window was given) and what a
// screen reader hears as the window's name.
inline QString titleOnScreen(QWidget* window)
{
    return window->windowHandle() ? window->windowHandle()->title() : QString();
}
inline QString titleHeard(QWidget* window)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    return face ? face->text(QAccessible::Name) : QString();
}

inline void addOutsideTextColumn()
{
    QTest::addColumn<QString>("text");
    for (const auto& [name, text] : outsideTexts())
        QTest::newRow(name) << text;
}

}  // namespace zorvane::testing
