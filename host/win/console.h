#pragma once
// Console set-up of the host process. Free of Qt so that it builds for every platform.

// Attaches to the parent process's console; without one, opens a console when a debugger
// is attached. Without either the program has no console.
void PrepareConsole();

// Opens a new console and points standard output and standard error at it.
void AttachDebugConsole();
