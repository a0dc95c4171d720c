#pragma once
#include <QString>
#include <string>
#include <vector>

// Where the application lives and how the engine starts it.
struct EngineProject {
    explicit EngineProject(const QString& basePath);

    QString assetsPath;
    QString icuDataPath;  // recorded for completeness; Qt needs no separate ICU file
    QString aotLibraryPath;
    std::string entryPointName;  // empty: the library's default entry
    std::vector<std::string> entryPointArguments;

    static constexpr const char* kAssetsDirectory = "assets";
};
