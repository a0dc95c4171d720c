/*
 * Tests enter a shared list while static objects are initialised, before main, and RunTests later
 * walks that list in the order of entry. A failed check goes through Fail, which raises one shared
 * counter; a test counts as failed when the counter has moved while it ran. The list, the counter
 * and the context text are plain shared state without locks, so checks belong on the thread that
 * runs the tests.
 */
#pragma once
// A very small test runner for the Windows platform tests (no Qt, no framework): TEST
// registers a function, CHECK and CHECK_EQ record failures and carry on, RunTests runs the
// tests whose names contain the first command-line argument (all without one).
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace check {

struct Test {
    // The pointer is kept, not the text, so the name must outlive the run; TEST passes a string
    // literal.
    const char* name;
    void (*run)();
};

inline std::vector<Test>& Tests()
{
    // Built on first use, so a Registration in one source file finds a live list whatever the
    // order in which the files are initialised.
    static std::vector<Test> tests;
    return tests;
}

inline int& Failures()
{
    static int failures = 0;
    return failures;
}

struct Registration {
    Registration(const char* name, void (*run)()) { Tests().push_back({name, run}); }
};

// Printable form of a compared value; bytes outside printable ASCII are shown as \xNN.
inline std::string Describe(const std::string& text)
{
    std::string out = "\"";
    // As unsigned char, a byte above 0x7F stays positive and prints as two hex digits: the byte
    // 0xE9 becomes \xE9.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    // The cut applies to the escaped form, while the size given is that of the original: 100 zero
    // bytes make 401 characters and end in "...(100 bytes)".
    if (out.size() > 200)
        out = out.substr(0, 200) + "...(" + std::to_string(text.size()) + " bytes)";
    return out + "\"";
}
inline std::string Describe(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null is caught first.
    return text ? Describe(std::string(text)) : "null";
}
inline std::string Describe(bool value) { return value ? "true" : "false"; }
template <typename T>
std::string Describe(const T& value)
{
    if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else {
        // Lets CHECK_EQ take types that have == but no printable form.
        return "<value>";
    }
}
template <typename T>
std::string Describe(const std::optional<T>& value)
{
    // An empty optional reads none without quotes, unlike a string holding that word.
    return value ? Describe(*value) : "none";
}
template <typename T>
std::string Describe(const std::vector<T>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + Describe(values[i]);
    return out + "]";
}

inline void Fail(const char* file, int line, const std::string& what)
{
    ++Failures();
    std::fprintf(stderr, "  FAIL %s:%d: %s\n", file, line, what.c_str());
}

// Context printed with a failure: the row of a table, for instance.
inline std::string& Context()
{
    static std::string context;
    return context;
}

inline int RunTests(const char* filter)
{
    int failedTests = 0;
    for (const Test& test : Tests()) {
        // A plain, case-sensitive search within the name; a null filter runs the whole list.
        if (filter && std::string(test.name).find(filter) == std::string::npos)
            continue;
        const int before = Failures();
        // Keeps the table row set by one test from labelling the failures of the next.
        Context().clear();
        const auto start = std::chrono::steady_clock::now();
        test.run();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        const bool failed = Failures() != before;
        failedTests += failed;
        std::fprintf(stderr, "%s %s (%lld ms)\n", failed ? "FAILED" : "ok    ", test.name,
                     static_cast<long long>(ms.count()));
    }
    std::fprintf(stderr, "%d test(s) failed, %d check(s) failed\n", failedTests, Failures());
    // Also 0 when the filter matches no test.
    return Failures() == 0 ? 0 : 1;
}

} // namespace check

// The function is declared first because the registration takes its address before the body, which
// follows the macro. The name must be a valid identifier, unique within its source file.
#define TEST(name)                                                                         \
    static void name();                                                                    \
    static const check::Registration name##Registration(#name, name);                     \
    static void name()

// The do-while makes the macro a single statement, so it works in an if-else without braces.
#define CHECK(condition)                                                                   \
    do {                                                                                   \
        if (!(condition))                                                                  \
            check::Fail(__FILE__, __LINE__,                                                \
                        check::Context() + (check::Context().empty() ? "" : ": ")         \
                            + #condition);                                                 \
    } while (0)

// Each operand is bound once, so a call with side effects runs once although its value is used for
// both the comparison and the message.
#define CHECK_EQ(actual, expected)                                                         \
    do {                                                                                   \
        const auto& checkActual = (actual);                                                \
        const auto& checkExpected = (expected);                                            \
        if (!(checkActual == checkExpected))                                               \
            check::Fail(__FILE__, __LINE__,                                                \
                        check::Context() + (check::Context().empty() ? "" : ": ")         \
                            + #actual " is " + check::Describe(checkActual)               \
                            + ", expected " + check::Describe(checkExpected));            \
    } while (0)
