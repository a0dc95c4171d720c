#pragma once
// The thin busy line and the error text in the danger colour that lists and dialogs of the
// record screens show above their content.


class QLabel;
class QProgressBar;
class QWidget;

namespace zorvane {

// An endless progress line of the theme's thickness.
QProgressBar* progressLine(QWidget* parent);

// A hidden, word-wrapped plain-text label in the danger colour.
QLabel* dangerText(QWidget* parent);

}  // namespace zorvane
