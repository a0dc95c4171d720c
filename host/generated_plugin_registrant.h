#pragma once
class PluginRegistry;

// Registers the host's native plugins with the engine, in a fixed order.
void RegisterGeneratedPlugins(PluginRegistry& registry);
