/*
 * Gives each host plugin its own registrar for adding channel handlers.
 */
#include "generated_plugin_registrant.h"

#include "engine.h"
#include "plugins/plugins.h"

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    // The registry owns the registrars, so plugins must not delete them.
    SecureStoragePluginRegisterWithRegistrar(registry.registrarForPlugin("SecureStoragePlugin"));
    PrintingPluginRegisterWithRegistrar(registry.registrarForPlugin("PrintingPlugin"));
    UrlLauncherPluginRegisterWithRegistrar(registry.registrarForPlugin("UrlLauncherPlugin"));
}
