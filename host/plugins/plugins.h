#pragma once
#include "../engine_api.h"

// Each plugin puts its channel handlers into the registrar it is given.
void SecureStoragePluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar);
void PrintingPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar);
void UrlLauncherPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar);
