#pragma once
// Objects a widget offers to everything inside it: a provider puts an object on a widget under
// a name, and any widget below it (the widget itself included) finds the nearest one above.
// The lookup stops finding an object once it has been destroyed.

class QObject;
class QWidget;

namespace zorvane {

void provideInScope(QWidget* widget, const char* name, QObject* object);
// The object of this name on the nearest widget above (the widget itself included) that has
// one; nullptr when there is none or it has been destroyed.
QObject* providedInScope(const QWidget* widget, const char* name);

}  // namespace zorvane
