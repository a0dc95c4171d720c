#include "engine_project.h"
#include "host_window.h"
#include "win/com_apartment.h"
#include "win/command_line.h"
#include "win/console.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareConsole();
    EnterComApartment();

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the main window ends the loop itself

    EngineProject project("data");
    project.entryPointArguments = CommandLineArgsUtf8();

    int exitCode = 1;
    {
        HostWindow window(project, QCoreApplication::applicationDirPath());
        if (window.Open("Zorvane", QPoint(10, 10), QSize(1280, 720))) {
            window.SetExitOnClose(true);
            // The first frame is drawn and the window shown before the loop starts: starting
            // it starts Qt's accessibility bridge, which waits for the session bus (and, where
            // none runs, for D-Bus to start one) before the window could go on screen.
            QCoreApplication::processEvents();
            exitCode = app.exec();
        }
    }
    LeaveComApartment();
    return exitCode;
}
