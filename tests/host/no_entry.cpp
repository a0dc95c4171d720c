// A shared object that lacks the application's entry.
extern "C" int zorvane_something_else() { return 0; }
