#pragma once
// How a screen reader meets the controls whose reading Qt leaves short on this platform,
// installed with the keyboard's rules: a drop-down is read by its label with its value (Qt
// reads it by its current text alone on Linux, so "Male" would be heard without "Gender"); a
// day of the date picker is read with its month and year ("Monday 16 March 2026", not "16"); the
// date typed on the picker's days is an edit named "Date typed" with what it shows as its value.

namespace zorvane::keys {

// Installs the interfaces once; later calls do nothing.
void installAccessibleParts();

}  // namespace zorvane::keys
