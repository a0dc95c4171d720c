#pragma once
// The system's font configuration, read on a thread of its own from the start of the program
// while the toolkit and the application library load, so that the first text drawn does not
// wait for it. Nothing to read where the platform needs no such set-up (Windows).

// Starts reading it, unless that is under way.
void StartReadingFontConfiguration();

// Waits until it has been read; before the program ends.
void FinishReadingFontConfiguration();
