#pragma once
// Helpers shared by the Windows test program and the probe it starts: running a program
// with chosen standard handles, and reading back what a console shows.
#include <windows.h>

#include <string>

namespace wintest {

// The directory of the running executable, with a trailing backslash.
inline std::wstring ModuleDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

inline std::wstring ProbePath() { return ModuleDirectory() + L"zorvane_win_probe.exe"; }

struct Run {
    bool started = false;
    DWORD exitCode = 0;
    std::string output; // standard output, when captured
};

// Where a child's standard stream leads.
enum class Stream {
    Null,      // no handle at all
    NulDevice, // the NUL device: a valid handle that is not a file or a pipe
    Captured,  // a pipe read back into Run::output (standard output only)
};

// Starts program with the command line `"program" tail` and waits for it. Standard input is a
// null handle. creationFlags go to CreateProcessW (DETACHED_PROCESS keeps the child off any
// console).
inline Run RunProgram(const std::wstring& program, const std::wstring& tail,
                      Stream out = Stream::Captured, Stream err = Stream::Null,
                      DWORD creationFlags = 0, DWORD timeoutMs = 60000)
{
    Run run;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (out == Stream::Captured) {
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return run;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE nul = nullptr;
    if (out == Stream::NulDevice || err == Stream::NulDevice) {
        nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
        if (nul == INVALID_HANDLE_VALUE)
            nul = nullptr;
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!tail.empty())
        commandLine += L" " + tail;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out == Stream::Captured    ? writeEnd
                         : out == Stream::NulDevice ? nul
                                                    : nullptr;
    startup.hStdError = err == Stream::NulDevice ? nul : nullptr;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                 writeEnd != nullptr || nul != nullptr, creationFlags, nullptr,
                                 nullptr, &startup, &process);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (nul)
        CloseHandle(nul);
    if (run.started) {
        if (readEnd) {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
                run.output.append(buffer, read);
        }
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    if (readEnd)
        CloseHandle(readEnd);
    return run;
}

// Everything the calling process's console shows, row by row; empty without a console.
inline std::wstring ReadConsoleText()
{
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return {};
    std::wstring text;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwCursorPosition.Y + 1);
        text.resize(cells);
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, text.data(), cells, COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(screen);
    return text;
}

} // namespace wintest
