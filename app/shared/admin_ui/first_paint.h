#pragma once
// Work a component does once its first frame is on screen: a picker that chose a default
// tells its screen about it only then, never while the screen is still being built.

#include <QWidget>

#include <functional>

namespace zorvane {

// Runs `action` once, from the event loop, after `widget` has been painted on screen for the
// first time (drawing it off screen while hidden does not count). Nothing runs when the
// widget is destroyed before.
void runAfterFirstPaint(QWidget* widget, std::function<void()> action);

}  // namespace zorvane
