// Pictures of the pages of the demo school for reviewing the look: signs in to the demo school
// served in-process, opens every entry of its menu at each width and brightness, and writes
// what the window shows. Not part of the product.
//
//   zorvane_page_shots --out DIR [--widths 1440,600] [--themes light,dark] [--height 900]
//                      [--only TEXT]
//
// Writes DIR/<nn>-<page>-<brightness>-<width>.png; --only keeps the entries whose label or
// path contains TEXT (any case). Runs offscreen unless a platform is chosen.

#include "core/session/secure_store.h"
#include "core/session/tenant.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_frame.h"
#include "features/admin/admin_shell.h"
#include "features/admin/router.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <functional>

using namespace zorvane;

namespace {

// Runs main as one straight sequence in which each step needs the one before: the server's address
// is set before the root widget exists, and the connect and login screens lead to the frame whose
// menu lists the pages. Each wait runs a nested event loop, so timers, replies and painting go on
// while main stands still. Sign-in waits poll a condition and end the run on timeout, while a page
// counts as ready once the server's request count stops rising.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before the clock, so one that already holds returns at once, and one that
// comes true during the last 20 ms spin still counts.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        spin(20);
    }
    return true;
}

// Until the server has heard nothing new for a while: the page has loaded what it loads.
void settle(const fake::FakeServer& server)
{
    QElapsedTimer clock;
    clock.start();
    int seen = server.requestCount();
    // Starting at zero gives a page that asks for nothing the same 500 ms to draw itself. A last
    // request noticed at 300 ms ends the wait at about 800 ms.
    qint64 quietSince = 0;
    // The cap lets a page that keeps asking get its picture too; the caller isn't told which way
    // the wait ended.
    while (clock.elapsed() < 8000) {
        spin(50);
        if (server.requestCount() != seen) {
            seen = server.requestCount();
            quietSince = clock.elapsed();
        } else if (clock.elapsed() - quietSince >= 500) {
            break;
        }
    }
}

struct Leaf {
    QString label;
    QString path;
};

// Walks depth first, so the leaves keep menu order and groups leave no entry of their own. An
// entry that isn't a group must hold a path, as it is dereferenced unchecked.
void collect(const QList<MenuEntry>& entries, QList<Leaf>& out)
{
    for (const MenuEntry& entry : entries) {
        if (entry.isGroup())
            collect(entry.children, out);
        else
            out.append({entry.label, *entry.path});
    }
}

QString slug(const QString& text)
{
    QString s = text.toLower();
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // Trims after the cut, so a dash left at the 60th character goes too. "Fees & Dues /fees"
    // becomes "fees-dues-fees".
    return s.mid(0, 60).remove(QRegularExpression(QStringLiteral("^-+|-+$")));
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Directory of the pictures."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("widths"), QStringLiteral("Window widths."), QStringLiteral("list"),
                      QStringLiteral("1440,600")});
    parser.addOption({QStringLiteral("themes"), QStringLiteral("light, dark or both."), QStringLiteral("list"),
                      QStringLiteral("light,dark")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                      QStringLiteral("900")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Entries whose label or path holds this."),
                      QStringLiteral("text")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        QTextStream(stderr) << "--out DIR is needed\n";
        // 2 marks wrong usage; the failed waits further down return 1.
        return 2;
    }
    QDir().mkpath(out);

    loadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"));
    AdminTheme::instance().install();

    // Declared before the root widget, so it is destroyed after it and outlives the client that
    // talks to it.
    fake::FakeServer server;
    demo::DemoSchool school(server);
    TenantResolver::setDirectoryBase(server.baseUrl().toString());

    AdminApp root(std::make_shared<MemoryStore>());
    // Owned by root through its parent, so nothing deletes it here.
    new WindowWidthTracker(&root);
    const int height = parser.value(QStringLiteral("height")).toInt();
    root.resize(1440, height);
    root.show();

    // Connects with the school code and signs in through the screens.
    if (!waitFor([&] { return root.gate() && qobject_cast<ConnectScreen*>(root.gate()->current()); })) {
        QTextStream(stderr) << "no connect screen\n";
        return 1;
    }
    auto* connectScreen = qobject_cast<ConnectScreen*>(root.gate()->current());
    connectScreen->input()->lineEdit()->setText(QString::fromLatin1(demo::schoolCode));
    // Emits the signal that the Enter key would, so the window needs neither focus nor key events.
    Q_EMIT connectScreen->input()->lineEdit()->returnPressed();
    if (!waitFor([&] { return qobject_cast<LoginScreen*>(root.gate()->current()) != nullptr; })) {
        QTextStream(stderr) << "no login screen\n";
        return 1;
    }
    auto* login = qobject_cast<LoginScreen*>(root.gate()->current());
    login->userNameField()->lineEdit()->setText(QString::fromLatin1(demo::adminUserName));
    login->passwordField()->lineEdit()->setText(QString::fromLatin1(demo::adminPassword));
    Q_EMIT login->passwordField()->lineEdit()->returnPressed();
    AdminFrame* frame = nullptr;
    // The condition also stores the frame it finds, so the pointer is set once the wait succeeds.
    if (!waitFor([&] { return (frame = root.findChild<AdminFrame*>()) != nullptr; })) {
        QTextStream(stderr) << "not signed in\n";
        return 1;
    }

    QList<Leaf> leaves;
    // Copied out once, so an index means the same page at every width and brightness.
    collect(frame->menu(), leaves);
    const QString only = parser.value(QStringLiteral("only"));
    QStringList widths = parser.value(QStringLiteral("widths")).split(u',', Qt::SkipEmptyParts);
    QStringList themes = parser.value(QStringLiteral("themes")).split(u',', Qt::SkipEmptyParts);

    int written = 0;
    for (const QString& widthText : widths) {
        const int width = widthText.toInt();
        root.resize(width, height);
        for (const QString& theme : themes) {
            AdminTheme::instance().setBrightness(theme == QLatin1String("dark") ? Brightness::Dark : Brightness::Light);
            for (int i = 0; i < leaves.size(); ++i) {
                const Leaf& leaf = leaves.at(i);
                // Skipped entries still use up their index, so a page keeps its number with or
                // without --only.
                if (!only.isEmpty() && !leaf.label.contains(only, Qt::CaseInsensitive)
                    && !leaf.path.contains(only, Qt::CaseInsensitive))
                    continue;
                root.router()->go(leaf.path);
                settle(server);
                // Entry 7, "Fees" at "/fees", dark and 600 wide, gives
                // "007-fees-fees-dark-600.png"; the zero padding makes names sort in menu order.
                const QString name = QStringLiteral("%1/%2-%3-%4-%5.png")
                                         .arg(out)
                                         .arg(i, 3, 10, QLatin1Char('0'))
                                         .arg(slug(leaf.label + QLatin1Char(' ') + leaf.path), theme)
                                         .arg(width);
                // Renders the widget tree into a pixmap instead of reading a screen, which is why
                // offscreen works.
                root.grab().save(name);
                ++written;
            }
        }
    }
    QTextStream(stdout) << written << " pictures in " << out << "\n";
    return 0;
}
