// zorvane_win_probe.exe: a GUI-subsystem program built like zorvane.exe (same platform layer,
// same resources) that the Windows tests start under wine.
//
//   zorvane_win_probe [args...]        prepares the console like the host, then prints
//                                      {"args":[...]} and, after creating a window and
//                                      applying the system theme to it, {"window":...}
//   zorvane_win_probe --debug-console  opens a console with AttachDebugConsole and prints a
//                                      "check <name> pass|fail" line per stream that
//                                      reached it (to the standard output it started with)
//   zorvane_win_probe --console-parent starts --prepare-console children before and after
//                                      opening a console, printing "check" lines likewise
//   zorvane_win_probe --prepare-console <tag>
//                                      PrepareConsole, then writes "out:<tag>" and
//                                      "err:<tag>" to stdout and stderr; exit code 0 when a
//                                      console is attached, 1 otherwise
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "system_theme.h"
#include "win_test_support.h"

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Writes to the standard output the probe started with, through a handle of its own: the
// console set-up reopens (and so closes) the C runtime's standard streams.
class Report {
public:
    Report()
    {
        DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                        &out_, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    ~Report()
    {
        if (out_)
            CloseHandle(out_);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    void Check(const char* name, bool passed)
    {
        Line(std::string("check ") + name + (passed ? " pass" : " fail"));
    }
    void Line(const std::string& text)
    {
        const std::string line = text + "\n";
        DWORD written = 0;
        if (out_)
            WriteFile(out_, line.data(), DWORD(line.size()), &written, nullptr);
    }

private:
    HANDLE out_ = nullptr;
};

bool Contains(const std::wstring& haystack, const std::string& needle)
{
    return haystack.find(std::wstring(needle.begin(), needle.end())) != std::wstring::npos;
}

int DebugConsole()
{
    Report report;
    report.Check("starts-without-console", GetConsoleWindow() == nullptr && !GetConsoleCP());
    AttachDebugConsole();
    std::printf("debug-printf\n");
    std::fprintf(stderr, "debug-stderr\n");
    std::cout << "debug-cout" << std::endl;
    std::cerr << "debug-cerr" << std::endl;
    std::fflush(stdout);
    std::fflush(stderr);
    const std::wstring screen = wintest::ReadConsoleText();
    report.Check("console-opened", GetConsoleCP() != 0);
    for (const char* marker : {"debug-printf", "debug-stderr", "debug-cout", "debug-cerr"})
        report.Check(marker, Contains(screen, marker));
    return 0;
}

int PrepareConsoleChild(const std::string& tag)
{
    PrepareConsole();
    std::printf("out:%s\n", tag.c_str());
    std::fprintf(stderr, "err:%s\n", tag.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    return GetConsoleCP() != 0 ? 0 : 1;
}

// The children start detached, as a GUI program does from a console: without a console of
// their own, but able to attach to their parent's.
int ConsoleParent()
{
    Report report;
    const std::wstring probe = wintest::ProbePath();

    // Without a console in the parent (and no debugger) there is none to attach to.
    const auto alone = wintest::RunProgram(probe, L"--prepare-console alone",
                                           wintest::Stream::Captured, wintest::Stream::NulDevice,
                                           DETACHED_PROCESS);
    report.Check("alone-not-attached", alone.started && alone.exitCode == 1);
    report.Check("alone-stdout-kept", alone.output.find("out:alone") != std::string::npos);

    report.Check("console-opened", AllocConsole() != FALSE);

    // Neither stream redirected (both lead to the NUL device): both reach the parent's console.
    const auto plain = wintest::RunProgram(probe, L"--prepare-console plain",
                                           wintest::Stream::NulDevice, wintest::Stream::NulDevice,
                                           DETACHED_PROCESS);
    report.Check("plain-attached", plain.started && plain.exitCode == 0);
    std::wstring screen = wintest::ReadConsoleText();
    report.Check("plain-stdout-on-console", Contains(screen, "out:plain"));
    report.Check("plain-stderr-on-console", Contains(screen, "err:plain"));

    // Standard output redirected to a pipe: it stays there; standard error goes to the console.
    const auto piped = wintest::RunProgram(probe, L"--prepare-console piped",
                                           wintest::Stream::Captured, wintest::Stream::NulDevice,
                                           DETACHED_PROCESS);
    report.Check("piped-attached", piped.started && piped.exitCode == 0);
    screen = wintest::ReadConsoleText();
    report.Check("piped-stdout-in-pipe", piped.output.find("out:piped") != std::string::npos);
    report.Check("piped-stdout-not-on-console", !Contains(screen, "out:piped"));
    report.Check("piped-stderr-on-console", Contains(screen, "err:piped"));
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

int Default(HINSTANCE instance, const std::vector<std::string>& args)
{
    PrepareConsole();
    EnterComApartment();

    std::string line = "{\"args\":[";
    for (std::size_t i = 0; i < args.size(); ++i)
        line += (i ? "," : "") + JsonString(args[i]);
    std::printf("%s]}\n", line.c_str());

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZorvaneProbeWindow";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"zorvane probe",
                                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                                        240, nullptr, nullptr, instance, nullptr);
    ApplySystemTheme(window);
    const auto light = ReadAppsUseLightTheme();
    const int awareness = int(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()));
    std::printf("{\"window\":%s,\"appsUseLightTheme\":%s,\"dpiAwareness\":%d}\n",
                window ? "true" : "false", light ? std::to_string(*light).c_str() : "null",
                awareness);
    if (window)
        DestroyWindow(window);

    LeaveComApartment();
    std::fflush(stdout);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::vector<std::string> args = CommandLineArgsUtf8();
    const std::string mode = args.empty() ? "" : args[0];
    if (mode == "--debug-console")
        return DebugConsole();
    if (mode == "--console-parent")
        return ConsoleParent();
    if (mode == "--prepare-console")
        return PrepareConsoleChild(args.size() > 1 ? args[1] : "");
    return Default(instance, args);
}
