#pragma once
// Windows-only declarations of the host platform layer that callers (and the tests under wine)
// reach directly. Free of Qt.
#ifndef _WIN32
#error "win_host.h is for Windows builds only"
#endif

#include <windows.h>

#include <optional>

namespace zorvane::win {

// The key and value that hold the user's app theme choice (0 = dark, anything else = light).
inline constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t* kAppsUseLightThemeValue = L"AppsUseLightTheme";

// DWMWA_USE_IMMERSIVE_DARK_MODE: a BOOL that gives the window a dark title bar.
inline constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Reads a REG_DWORD value; none when the key or value is missing or has any other type.
std::optional<unsigned long> ReadRegistryDword(HKEY root, const wchar_t* subKey,
                                               const wchar_t* valueName);

// The signature of DwmSetWindowAttribute.
using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Applies a read "AppsUseLightTheme" value to a window through setAttribute: none changes
// nothing, 0 switches the dark title bar on, any other value switches it off.
void ApplyThemeValue(HWND window, std::optional<unsigned long> appsUseLightTheme,
                     SetWindowAttributeFn setAttribute);

} // namespace zorvane::win
