#pragma once
// How a screen reader meets the controls whose reading Qt leaves short on this platform,
// installed with the keyboard's rules: a drop-down is read by its label with its value (Qt
// reads it by its current text alone on Linux, so "Male" would be heard without "Gender").

namespace zorvane::keys {

// Installs the interfaces once; later calls do nothing.
void installAccessibleParts();

}  // namespace zorvane::keys
