#pragma once
// What the keyboard does in every window of the application, installed with the style:
// - Tab and Shift+Tab follow the reading order of the window (top to bottom, left to right),
//   however late a part of it was built;
// - a widget that takes the focus from the keyboard or from code is scrolled into view;
// - Return or Enter in a field presses the main action of the form the field is in (a
//   dialog, or a part of a page marked as a form), once per press, never while it is busy;
// - F6 and Shift+F6 move between the regions of the window (the menu and the page);
// - a part shown over its window that holds the keyboard (a question) keeps Tab among its own
//   stops until it is answered.

#include <QList>
#include <QString>

class QAbstractButton;
class QObject;
class QWidget;

namespace zorvane::keys {

// Marks `button` as the main action (Save, Create) of the form around it. Pressed and refused
// on the spot (the form shows a field in error once the press is handled, the action is not
// busy and the keyboard has not moved), the keyboard goes to the first field in error.
void markMainAction(QAbstractButton* button);
bool isMainAction(const QWidget* widget);

// Marks a field whose Return does work of its own (a lookup, the next field): Return in it does
// not also press the form's main action.
void markSubmitsItself(QWidget* field);

// Marks `layer`, a part shown over the rest of its window (a question over a page), as holding
// the keyboard while it is shown: Tab and Shift+Tab go round its stops only, and a focus that
// goes behind it is brought back to it.
void markKeyLayer(QWidget* layer);
// The marked layer shown over `window`, the latest shown when several are; nullptr when none.
QWidget* shownKeyLayer(QWidget* window);

// A field's label as a screen reader reads it: the star that marks a required field is read
// as the word ("Student name *" is "Student name, required").
QString spokenLabel(const QString& label);

// Marks `region` as a part of its window that F6 moves to (the menu, the page): F6 goes to the
// next region shown, Shift+F6 to the one before, each time where the keyboard last stood in
// it, else on its first stop.
void markRegion(QWidget* region);

// Marks `widget` as a form: Return in one of its fields presses its main action, and nothing
// outside it. A dialog is a form by itself.
void markForm(QWidget* widget);

// Marks `part` of a page as where the page's keyboard starts: the first stop that
// focusFirstStop and F6 find in the page is the first of this part while it shows one, whatever
// stands before it in reading order (a student's page starts on the student's own actions, not
// on a sibling's card in the summary beside them).
void markStart(QWidget* part);

// The focus stops of `root`'s shown part in reading order: siblings by rows (a widget joins a
// row when it starts above the middle of the row's first widget), each row from left to right,
// and a container's stops where the container stands.
QList<QWidget*> readingOrder(QWidget* root);

// The stop that Tab (forward) or Shift+Tab leads to from `from`, in the reading order of its
// window, going round at the ends; nullptr when there is none.
QWidget* nextInReadingOrder(QWidget* from, bool forward);

// Puts the focus on the first stop of `root`'s reading order that can take it, or on the
// control `root` chose as its focus proxy (a sign-in form starts on the user name, not on the
// link above it). While `root` shows no stop yet (a page still loading), `root` holds the
// focus. Until the user's first key or click, the claim holds: a stop shown or enabled later
// before the one the focus is on (criteria built after the page, a field enabled once its
// choices came) takes the focus, unless it went to a stop of its own meanwhile (a page that
// chose its own field) or out of `root`.
void focusFirstStop(QWidget* root);

// True when Qt is about to send the focus on because the control holding it was disabled (a
// busy Save): a widget whose focusNextPrevChild answers true then, without moving anything,
// keeps the focus on that control until it is enabled again, instead of it landing on a
// control the user did not go to (a drop-down that an arrow key would switch). The kit's busy
// button, the root of the window and the kit's dialogs do this.
bool holdsFocusWhileDisabled();

// A field in error: the kit's fields mark the control that holds the keyboard while a
// message stands under it, and make the message its accessible description.
constexpr char kInErrorProperty[] = "error";
constexpr char kErrorUnderProperty[] = "errorUnder";

// The first stop of `form`'s reading order that shows an error; nullptr when none does.
QWidget* firstFieldInError(QWidget* form);
// Puts the keyboard on that field, read with its message, which is also announced; false when
// no field of `form` shows an error.
bool focusFirstFieldInError(QWidget* form);
// The same for the innermost form around `control` (a dialog, a marked form, else its window)
// that shows a field in error: a form's Save may stand in a section of its own.
bool focusFieldInErrorAround(QWidget* control);

// The filter that does all of the above; the style installs one on the application.
QObject* createKeyboardFlow(QObject* parent);

}  // namespace zorvane::keys
