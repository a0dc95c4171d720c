// The host's platform entry points on Windows: console attach, the UTF-16 command line,
// the COM apartment and the dark title bar. Free of Qt; built by the mingw-w64 cross build
// (host/win/CMakeLists.txt) and by the Windows build of the host.
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "system_theme.h"
#include "win_host.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

namespace {

// True when the parent pointed the stream at a file or a pipe (`zorvane > log.txt`). Anything
// else is replaced by the console once attached: a null handle, a handle that is not valid in
// this process (a GUI process may be handed its parent's console handles), a console handle
// or the NUL device.
bool IsRedirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

} // namespace

void PrepareConsole()
{
    // A stream the parent redirected keeps its target; the others are pointed at the
    // parent's console.
    const bool stdoutRedirected = IsRedirected(STD_OUTPUT_HANDLE);
    const bool stderrRedirected = IsRedirected(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!stdoutRedirected)
            std::freopen("CONOUT$", "w", stdout);
        if (!stderrRedirected)
            std::freopen("CONOUT$", "w", stderr);
        return;
    }
    if (IsDebuggerPresent())
        AttachDebugConsole();
}

void AttachDebugConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
}

void EnterComApartment()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void LeaveComApartment()
{
    CoUninitialize();
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    constexpr std::size_t kMaxUnits = 32767;
    const int length = static_cast<int>(wcsnlen(text, kMaxUnits));
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr,
                            nullptr) != size)
        return {};
    return out;
}

std::vector<std::string> CommandLineArgsUtf8()
{
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(WideToUtf8(argv[i]));
    LocalFree(argv);
    return args;
}

namespace zorvane::win {

std::optional<unsigned long> ReadRegistryDword(HKEY root, const wchar_t* subKey,
                                               const wchar_t* valueName)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, subKey, valueName, RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void ApplyThemeValue(HWND window, std::optional<unsigned long> appsUseLightTheme,
                     SetWindowAttributeFn setAttribute)
{
    if (!appsUseLightTheme || !setAttribute)
        return;
    const BOOL dark = *appsUseLightTheme == 0 ? TRUE : FALSE;
    setAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark);
}

} // namespace zorvane::win

namespace {

// dwmapi is loaded on first use and kept for the life of the process.
zorvane::win::SetWindowAttributeFn LoadDwmSetWindowAttribute()
{
    static const zorvane::win::SetWindowAttributeFn function = [] {
        const HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dwm)
            return zorvane::win::SetWindowAttributeFn{};
        return reinterpret_cast<zorvane::win::SetWindowAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    return function;
}

} // namespace

std::optional<unsigned long> ReadAppsUseLightTheme()
{
    return zorvane::win::ReadRegistryDword(HKEY_CURRENT_USER, zorvane::win::kPersonalizeKey,
                                           zorvane::win::kAppsUseLightThemeValue);
}

void ApplySystemTheme(void* nativeWindow)
{
    const auto value = ReadAppsUseLightTheme();
    if (!value)
        return;
    zorvane::win::ApplyThemeValue(static_cast<HWND>(nativeWindow), value,
                                  LoadDwmSetWindowAttribute());
}
