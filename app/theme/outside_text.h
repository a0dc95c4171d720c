#pragma once
// Text from outside the program (names, titles and labels from the server, file names) on
// controls that would otherwise read it as something else: a tooltip reads markup, a button,
// tick, radio button, tab or menu entry takes "&" as the mark of a shortcut key, and a window
// title takes "[*]" as the place of its unsaved-changes mark.
// Every tooltip of the program goes through here, outside text or not, so that no other way
// of setting one is left to copy.

#include <QRect>
#include <QString>

class QAbstractButton;
class QAction;
class QPoint;
class QWidget;

namespace zorvane {

// The text for a button, tick, radio button, tab or menu entry: every "&" shows as itself
// and no key presses the control. "R&D Store" shows as "R&D Store", not as "RD Store"
// pressed with Alt+D.
QString buttonText(const QString& text);

// Sets the control's text with buttonText; screen readers read the text as typed.
void setButtonText(QAbstractButton* button, const QString& text);

// What a control shows for a text given to it as a button text: "R&&D" shows as "R&D", and a
// single "&" marks a key and is not shown.
QString textShownOn(const QString& controlText);

// The text for a window title: every "[*]" shows as itself. Qt reads "[*]" in a title as the
// place of the unsaved-changes mark and shows nothing there ("Phone List [*] 2026" would show
// as "Phone List  2026"); doubled, it shows once.
QString windowTitleText(const QString& text);

// Sets the window's title with windowTitleText: on screen and for a screen reader, the title
// reads as written.
void setPlainWindowTitle(QWidget* window, const QString& text);

// What a window shows of its title (of a window without unsaved changes): the title read by
// Qt's rule, so that a title set with setPlainWindowTitle reads as written.
QString shownWindowTitle(const QWidget* window);

// A tooltip that shows the text as typed: text that a tooltip would read as markup (and so
// load an image it names) is escaped first, with its blanks and line breaks kept; other text
// is returned unchanged.
QString plainToolTip(const QString& text);

// Sets the widget's tooltip to show the text as typed ("" removes it). A screen reader reads a
// widget's tooltip as its description: where the tooltip had to be escaped, the description
// is the text as typed, unless the screen gave the widget a description of its own.
void setPlainToolTip(QWidget* widget, const QString& text);

// The same for an action's tooltip (a menu entry, a button inside a field).
void setPlainToolTip(QAction* action, const QString& text);

// Shows a tooltip now, the text as typed (for tips that depend on where the pointer rests).
void showPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect = QRect());

// The first whole character of the name in upper case, "?" for an empty name: a letter with
// its accents, or an emoji outside the basic plane, is never cut in half.
QString initialOf(const QString& name);

}  // namespace zorvane
