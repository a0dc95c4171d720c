#pragma once
// Part of the test programs' precompiled header only (ZORVANE_TEST_APP_PCH in
// cmake/zorvane.cmake). It uses the templates over the JSON value type that most test files
// use: comparing two values in QCOMPARE and printing them when they differ, reading a reply's
// text, and the value as a QVariant (a meta type with its ordering). The header is compiled with
// its templates instantiated (-fpch-instantiate-templates), so each unity batch of test files
// takes these instantiations from it instead of making its own: some 3-7 s of CPU of a batch's
// 20-26 s (clang's -ftime-trace). Nothing calls the function.
// The JSON value type's meta type is declared here, once for every test file, before anything
// instantiates it: a test file that declared it itself would come after this header's
// instantiations (an explicit specialization after instantiation when the files are compiled
// alone, -DZORVANE_TEST_UNITY=OFF).

#include <QMetaType>
#include <QVariant>
#include <QtTest/qtest.h>

#include <nlohmann/json.hpp>

#include <string>

Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace zorvane::testing::shared_instantiations {

inline void use()
{
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(std::string());
    (void)QTest::qCompare(value, value, "", "", "", 0);
    (void)QMetaType::fromType<nlohmann::ordered_json>();
    (void)QVariant::fromValue(value);
}

}  // namespace zorvane::testing::shared_instantiations
