// The host's platform entry points where the platform is not Windows: arguments are
// already UTF-8, consoles are inherited, and the window manager draws the title bar.
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "font_configuration.h"
#include "system_theme.h"

#include <fstream>
#include <iterator>
#include <thread>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define ZORVANE_FONTCONFIG 1
#endif

void PrepareConsole() {}
void AttachDebugConsole() {}
void EnterComApartment() {}
void LeaveComApartment() {}

std::vector<std::string> CommandLineArgsUtf8()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string current;
    bool first = true;
    for (char c : all) {
        if (c != '\0') {
            current += c;
            continue;
        }
        if (!first)
            args.push_back(current);
        first = false;
        current.clear();
    }
    return args;
}

namespace {
std::thread& fontConfigurationThread()
{
    static std::thread thread;
    return thread;
}
}  // namespace

void StartReadingFontConfiguration()
{
#ifdef ZORVANE_FONTCONFIG
    // Fontconfig parses its configuration files and opens the caches of every font directory
    // when first asked, which takes several milliseconds. Asked here, whoever asks next (Qt's
    // font database, the application's own fonts) finds it done.
    std::thread& thread = fontConfigurationThread();
    if (!thread.joinable())
        thread = std::thread([] { FcInit(); });
#endif
}

void FinishReadingFontConfiguration()
{
    std::thread& thread = fontConfigurationThread();
    if (thread.joinable())
        thread.join();
}

std::optional<unsigned long> ReadAppsUseLightTheme() { return std::nullopt; }

void ApplySystemTheme(void*) {}
