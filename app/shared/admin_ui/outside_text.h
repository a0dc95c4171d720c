#pragma once
// Text from outside the program (names, titles and labels from the server, file names) on
// controls that would otherwise read it as something else: a tooltip reads markup, and a
// button, tick or radio button takes "&" as the mark of a shortcut key.

#include <QString>

class QAbstractButton;

namespace zorvane {

// The text for a button, tick or radio button: every "&" shows as itself and no key presses
// the control. "R&D Store" shows as "R&D Store", not as "RD Store" pressed with Alt+D.
QString buttonText(const QString& text);

// Sets the control's text with buttonText; screen readers read the text as typed.
void setButtonText(QAbstractButton* button, const QString& text);

// A tooltip that shows the text as typed: text that a tooltip would read as markup (and so
// load an image it names) is escaped first; other text is returned unchanged.
QString plainToolTip(const QString& text);

// The first whole character of the name in upper case, "?" for an empty name: a letter with
// its accents, or an emoji outside the basic plane, is never cut in half.
QString initialOf(const QString& name);

}  // namespace zorvane
