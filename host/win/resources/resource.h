#pragma once
// Resource ids of zorvane.exe, shared by zorvane.rc and the code that loads them.
#define IDI_ZORVANE 101
