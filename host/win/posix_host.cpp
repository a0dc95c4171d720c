// The host's platform entry points where the platform is not Windows: arguments are
// already UTF-8, consoles are inherited, and the window manager draws the title bar.
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "system_theme.h"

#include <fstream>
#include <iterator>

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

std::optional<unsigned long> ReadAppsUseLightTheme() { return std::nullopt; }

void ApplySystemTheme(void*) {}
