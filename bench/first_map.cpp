// Start-up as the user sees it on an X display: starts a program and prints the milliseconds
// until its first top-level window is mapped, then stops it. It watches the root window for
// map notifications, so the program itself is not touched.
//   first_map [--timeout=SECONDS] PROGRAM [ARGS...]
// Exit status 0 with the figure on standard output; 1 when no window was mapped in time.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    double timeout = 30;
    int first = 1;
    if (first < argc && std::strncmp(argv[first], "--timeout=", 10) == 0)
        timeout = std::atof(argv[first++] + 10);
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_map [--timeout=SECONDS] PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_map: no X display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("first_map: exec");
        _exit(127);
    }
    const auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    bool mapped = false;
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!mapped && elapsedMs() < timeout * 1000) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                mapped = mapped || !map->override_redirect;
            }
            std::free(event);
        }
        if (!mapped)
            poll(&fd, 1, 50);
    }
    const double ms = elapsedMs();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (!mapped) {
        std::fprintf(stderr, "first_map: no window within %.0f s\n", timeout);
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
