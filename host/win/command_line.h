#pragma once
#include <string>
#include <vector>

// The process's arguments without the program path, as UTF-8.
std::vector<std::string> CommandLineArgsUtf8();

// UTF-16 to UTF-8; "" for null, empty or invalid input (such as an unpaired surrogate).
// At most 32767 units are converted.
std::string Utf16ToUtf8(const char16_t* text);
#ifdef _WIN32
std::string WideToUtf8(const wchar_t* text);
#endif
