#pragma once
#include <optional>

// The DWORD "AppsUseLightTheme" under the current user's personalisation key; none when
// it cannot be read (or on platforms that have no such setting).
std::optional<unsigned long> ReadAppsUseLightTheme();

// Gives a native top-level window the dark title bar when apps use the dark theme.
// A failed read changes nothing. Elsewhere the window manager owns the title bar.
void ApplySystemTheme(void* nativeWindow);
