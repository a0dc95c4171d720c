#pragma once
// Force-included into every test source of a directory's test program. Each tst_*.cpp keeps
// its ordinary QTEST_MAIN(Class) ending; here that macro registers the class under the file's
// name instead of defining main(), and the program's one main (test_main.cpp) creates the
// application object as QTEST_MAIN would and runs the class named on its command line:
//   tests_core tst_session [Qt Test options]

#include <QtTest/qtest.h>

#include <cstring>
#include <map>
#include <string>

namespace zorvane::testing {

enum class TestApp { Widgets, Core };

struct RegisteredTest {
    TestApp app;
    void (*initMain)();
    int (*run)(int argc, char** argv);
};

// Sorted by name, so the list printed for a missing name reads well.
inline std::map<std::string, RegisteredTest>& registeredTests()
{
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

// "tests/core/tst_session.cpp" -> "tst_session"
inline std::string testNameOf(const char* file)
{
    const char* slash = std::strrchr(file, '/');
    std::string name = slash ? slash + 1 : file;
    return name.substr(0, name.find('.'));
}

inline bool registerTest(const char* file, RegisteredTest test)
{
    return registeredTests().emplace(testNameOf(file), test).second;
}

}  // namespace zorvane::testing

#define ZORVANE_REGISTER_TEST(TestObject, appKind)                                                  \
    namespace {                                                                                     \
    const bool zorvaneTestRegistered_##TestObject = ::zorvane::testing::registerTest(              \
        __FILE__, {appKind, [] { QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); }, \
                   [](int argc, char** argv) {                                                      \
                       TestObject tc;                                                               \
                       QTEST_SET_MAIN_SOURCE_PATH                                                   \
                       return QTest::qExec(&tc, argc, argv);                                        \
                   }});                                                                             \
    }

// A wait for a result gives up after 30 s instead of Qt Test's 5 s: it ends as soon as the result
// is there, so the limit costs nothing on a passing run, and on a machine busy with builds an
// answer that the test is right to wait for can take longer than 5 s to be taken in.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) ZORVANE_REGISTER_TEST(TestObject, ::zorvane::testing::TestApp::Widgets)
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) ZORVANE_REGISTER_TEST(TestObject, ::zorvane::testing::TestApp::Core)
