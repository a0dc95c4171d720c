/*
 * Builds paths under basePath by appending fixed names; Engine::create resolves those it uses.
 */
#include "engine_project.h"

EngineProject::EngineProject(const QString& basePath)
    : assetsPath(basePath + "/" + kAssetsDirectory),
      icuDataPath(basePath + "/icudtl.dat"),
      aotLibraryPath(basePath + "/app.so")
{
}
