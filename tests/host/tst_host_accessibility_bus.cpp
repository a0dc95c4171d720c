// The host window with the real application library against the demo school, read as a
// screen reader reads it: over the accessibility bus (AT-SPI), on an X display, with the
// events a screen reader registers for. What Qt's in-process interface says is not enough
// here: only what the Linux bridge carries is heard. Runs under scripts/with-atspi-bus.sh.
#include "engine_project.h"
#include "host_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// An object on the bus: the connection that serves it and its path.
struct BusObject {
    QString service;
    QString path;
    bool isValid() const { return !service.isEmpty() && !path.isEmpty(); }
    bool operator==(const BusObject&) const = default;
};

// An event as the bus carried it: its interface's last part ("Object", "Focus"), its member
// ("PropertyChange", "StateChanged"), its detail ("accessible-name", "checked") and first number.
struct BusEvent {
    BusObject source;
    QString kind;
    QString member;
    QString detail;
    int detail1 = 0;
};

// A screen reader's view of this process over the accessibility bus. It registers the events a
// screen reader listens to with the bus's registry, keeps the events the client sends, and reads
// an object's name, description, role, text and states. Every call is made without blocking the
// thread: the client that answers it lives in this same thread, so a call waits for its answer
// in an event loop.
class AtspiReader : public QObject {
    Q_OBJECT
public:
    // What a screen reader registers for: focus, names and descriptions, states, selection,
    // values and text.
    static QStringList screenReaderEvents()
    {
        return {"object:property-change:accessible-name", "object:property-change:accessible-description",
                "object:state-changed", "object:selection-changed", "object:value-changed",
                "object:text-changed", "object:children-changed", "window:activate", "focus:"};
    }

    // Connects to the accessibility bus of the session; empty when that worked, else why not.
    QString connectToBus()
    {
        QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        const QDBusMessage address = QDBusConnection::sessionBus().call(ask);
        if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
            return "no accessibility bus in this session: " + address.errorMessage();
        bus_ = QDBusConnection::connectToBus(address.arguments().at(0).toString(), QStringLiteral("atspi-reader"));
        if (!bus_.isConnected())
            return "the accessibility bus does not take connections: " + bus_.lastError().message();
        for (const char* member : {"PropertyChange", "StateChanged", "SelectionChanged", "ValueChanged",
                                   "ChildrenChanged", "TextChanged", "ActiveDescendantChanged"})
            bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Object", member, this, SLOT(take(QDBusMessage)));
        bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Focus", "Focus", this, SLOT(take(QDBusMessage)));
        bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Window", "Activate", this, SLOT(take(QDBusMessage)));
        return {};
    }

    // Registers each event with the registry, as a screen reader does when it starts; the
    // client sends only what someone registered for.
    QString listen(const QStringList& events = screenReaderEvents())
    {
        for (const QString& event : events) {
            const QDBusMessage reply = call(QDBusMessage::createMethodCall(
                "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent")
                                                << event);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return "the registry refused " + event + ": " + reply.errorMessage();
        }
        return {};
    }

    QList<BusEvent> events;  // in the order they came
    void forget() { events.clear(); }

    // The events of one object, of one member (and detail, when given).
    QList<BusEvent> eventsOf(const BusObject& source, const QString& member, const QString& detail = {}) const
    {
        QList<BusEvent> found;
        for (const BusEvent& event : events)
            if (event.source == source && event.member == member && (detail.isEmpty() || event.detail == detail))
                found << event;
        return found;
    }

    // The object that the last focus event named.
    BusObject focused() const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            if (it->kind == QLatin1String("Focus"))
                return it->source;
        return {};
    }

    QString name(const BusObject& object) { return property(object, "org.a11y.atspi.Accessible", "Name").toString(); }
    QString description(const BusObject& object)
    {
        return property(object, "org.a11y.atspi.Accessible", "Description").toString();
    }
    QString roleName(const BusObject& object) { return first(object, "org.a11y.atspi.Accessible", "GetRoleName").toString(); }
    QStringList interfaces(const BusObject& object)
    {
        return first(object, "org.a11y.atspi.Accessible", "GetInterfaces").toStringList();
    }
    // The text of its text interface, when it has one.
    QString text(const BusObject& object)
    {
        if (!interfaces(object).contains(QLatin1String("org.a11y.atspi.Text")))
            return {};
        QDBusMessage ask = QDBusMessage::createMethodCall(object.service, object.path, "org.a11y.atspi.Text", "GetText");
        ask << 0 << -1;
        return firstOf(call(ask)).toString();
    }
    // The states it has, as AT-SPI numbers them (ATSPI_STATE_CHECKED is 4, FOCUSED 12).
    bool hasState(const BusObject& object, int state)
    {
        const QDBusMessage reply =
            call(QDBusMessage::createMethodCall(object.service, object.path, "org.a11y.atspi.Accessible", "GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        QList<uint> words;
        reply.arguments().at(0).value<QDBusArgument>() >> words;
        return state / 32 < words.size() && (words.at(state / 32) >> (state % 32)) & 1u;
    }
    QList<BusObject> children(const BusObject& object)
    {
        const QDBusMessage reply =
            call(QDBusMessage::createMethodCall(object.service, object.path, "org.a11y.atspi.Accessible", "GetChildren"));
        QList<BusObject> found;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return found;
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            BusObject child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            found << child;
        }
        list.endArray();
        return found;
    }

    // Everything a screen reader may read of an object, in one line: "name | description | text".
    QString reading(const BusObject& object)
    {
        return QStringList{name(object), description(object), text(object)}.join(QStringLiteral(" | "));
    }

private:
    QDBusMessage call(const QDBusMessage& message, int timeoutMs = 30000)
    {
        QDBusPendingCall pending = bus_.asyncCall(message, timeoutMs);
        QDBusPendingCallWatcher watcher(pending);
        if (!watcher.isFinished()) {
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return watcher.reply();
    }

    static QVariant firstOf(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        QVariant value = reply.arguments().at(0);
        if (value.canConvert<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        return value;
    }

    QVariant first(const BusObject& object, const QString& interface, const QString& method)
    {
        return firstOf(call(QDBusMessage::createMethodCall(object.service, object.path, interface, method)));
    }

    QVariant property(const BusObject& object, const QString& interface, const QString& name)
    {
        QDBusMessage ask =
            QDBusMessage::createMethodCall(object.service, object.path, "org.freedesktop.DBus.Properties", "Get");
        ask << interface << name;
        return firstOf(call(ask));
    }

public Q_SLOTS:
    void take(const QDBusMessage& message)
    {
        BusEvent event;
        event.source = {message.service(), message.path()};
        event.kind = message.interface().section(QLatin1Char('.'), -1);
        event.member = message.member();
        const QList<QVariant> args = message.arguments();
        if (!args.isEmpty())
            event.detail = args.at(0).toString();
        if (args.size() > 1)
            event.detail1 = args.at(1).toInt();
        events << event;
    }

private:
    QDBusConnection bus_{QString()};
};


// The widgets shown in the window, in creation order, that match.
template <typename T = QWidget>
QList<T*> shown(const QWidget* window, const std::function<bool(T*)>& match = {})
{
    QList<T*> found;
    for (T* widget : window->findChildren<T*>())
        if (widget->isVisibleTo(window) && (!match || match(widget)))
            found << widget;
    return found;
}

QWidget* shownNamed(const QWidget* window, const QString& accessibleName, const QString& objectPrefix = {})
{
    return shown<QWidget>(window, [&](QWidget* w) {
               return w->accessibleName() == accessibleName && w->objectName().startsWith(objectPrefix);
           }).value(0);
}

}  // namespace

class HostAccessibilityBusTest : public QObject {
    Q_OBJECT

    QProcess demo;
    QString schoolAddress;
    AtspiReader reader;

    void signIn(HostWindow& window)
    {
        QVERIFY(window.Open("Zorvane", QPoint(10, 10), QSize(1280, 800)));
        QTRY_VERIFY(window.isVisible());
        QLineEdit* code = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((code = shown<QLineEdit>(&window).value(0)) != nullptr
                                     || shownNamed(&window, "Students", "menu-") != nullptr,
                                 20000);
        if (!code)
            return;
        QTest::keyClicks(code, schoolAddress);
        QTest::keyClick(code, Qt::Key_Return);
        QLineEdit* password = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((password = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->echoMode() == QLineEdit::Password;
                                  }).value(0)) != nullptr,
                                 20000);
        QLineEdit* user = shown<QLineEdit>(&window, [](QLineEdit* e) { return e->echoMode() == QLineEdit::Normal; }).value(0);
        QVERIFY(user);
        QTest::keyClicks(user, "admin");
        QTest::keyClicks(password, "admin");
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(&window, "Students", "menu-") != nullptr, 20000);
    }

    void openFromMenu(HostWindow& window, const QStringList& entries)
    {
        for (const QString& entry : entries) {
            QWidget* item = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((item = shownNamed(&window, entry, "menu-")) != nullptr, 20000);
            QTest::mouseClick(item, Qt::LeftButton);
        }
    }

    // Puts the keyboard on `widget` and waits until the bus tells the focus of an object whose
    // name starts with `name`; that object.
    BusObject focusOnBus(QWidget* widget, const QString& name)
    {
        reader.forget();
        widget->setFocus(Qt::TabFocusReason);
        BusObject object;
        const bool told = QTest::qWaitFor(
            [&] {
                object = reader.focused();
                return object.isValid() && reader.name(object).startsWith(name);
            },
            20000);
        return told ? object : BusObject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == 1,
                 "run under scripts/with-atspi-bus.sh with the bridge always on");
        const QString failed = reader.connectToBus();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString refused = reader.listen();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));

        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        const QString bin = qEnvironmentVariable("ZORVANE_BIN");
        QVERIFY2(QFile::exists(bin + "/data/app.so"), "the application library is built");
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(bin + "/zorvane-demo-server", {"--port", QString::number(port), "--quiet"});
        QVERIFY(demo.waitForStarted());
        auto listening = [port] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(1000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(listening() || demo.state() != QProcess::Running, 20000);
        QCOMPARE(demo.state(), QProcess::Running);
        schoolAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void cleanupTestCase()
    {
        demo.kill();
        demo.waitForFinished();
    }

    // "Gender, Male": the label and the choice are read from the bus on the focus, and a
    // change of choice by the keys is told as a change of the name, which then holds the new
    // choice, so that it is heard.
    void aDropDownIsHeardWithItsLabelAndItsChoice_data()
    {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("label");
        QTest::newRow("New Employee, Gender") << QStringList{"Payroll", "New Employee"} << "Gender";
        QTest::newRow("Salary Payment, Employee") << QStringList{"Payroll", "Salary Payment"} << "Employee";
    }
    void aDropDownIsHeardWithItsLabelAndItsChoice()
    {
        QFETCH(QStringList, menu);
        QFETCH(QString, label);
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, menu);
        if (QTest::currentTestFailed())
            return;
        QComboBox* combo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((combo = shown<QComboBox>(&window, [&](QComboBox* box) {
                                      return box->accessibleName() == label && box->isEnabled() && box->count() > 1
                                             && !box->currentText().isEmpty();
                                  }).value(0)) != nullptr,
                                 20000);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const BusObject onBus = focusOnBus(combo, label);
        QVERIFY2(onBus.isValid(), "the bus tells the focus on the drop-down");
        QCOMPARE(reader.roleName(onBus), QStringLiteral("combo box"));
        const QString first = combo->currentText();
        QCOMPARE(reader.name(onBus), QStringLiteral("%1, %2").arg(label, first));

        reader.forget();
        const bool last = combo->currentIndex() == combo->count() - 1;
        QSignalSpy picked(combo, &QComboBox::currentIndexChanged);
        // With a screen reader listening, Qt's bridge hands each key to the bus first and
        // delivers it once the bus has answered.
        QTest::keyClick(combo, last ? Qt::Key_Up : Qt::Key_Down);
        QTRY_VERIFY2_WITH_TIMEOUT(!picked.isEmpty(), "the arrow key picks another choice", 20000);
        const QString second = combo->itemText(picked.first().first().toInt());
        QVERIFY(second != first);
        // Told as a change of its name, the name now holding the new choice.
        QTRY_VERIFY_WITH_TIMEOUT(!reader.eventsOf(onBus, "PropertyChange", "accessible-name").isEmpty(), 20000);
        QCOMPARE(reader.name(onBus), QStringLiteral("%1, %2").arg(label, second));
        window.Close();
    }

    // Signed out by keys from the account menu: the sign-in screen takes the keyboard on its
    // user name, and the bus tells that focus, so that what is typed next goes there.
    void signingOutByKeysLeavesTheKeyboardOnTheUserName()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* account = shown<QWidget>(&window, [](QWidget* w) { return w->objectName() == "user-menu"; }).value(0);
        QVERIFY(account);
        account->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), account);
        QTest::keyClick(account, Qt::Key_Return);
        QMenu* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = window.findChild<QMenu*>("user-menu-popup")) && menu->isVisible()
                                     && menu->activeAction(),
                                 20000);
        // Down to "Sign out", the last entry, and Return.
        QAction* signOut = menu->actions().constLast();
        QCOMPARE(signOut->data().toString(), QStringLiteral("signout"));
        for (int press = 0; press < 6 && menu->activeAction() != signOut; ++press) {
            QAction* was = menu->activeAction();
            QTest::keyClick(menu, Qt::Key_Down);
            QTRY_VERIFY_WITH_TIMEOUT(menu->activeAction() != was, 20000);
        }
        QCOMPARE(menu->activeAction(), signOut);
        reader.forget();
        QTest::keyClick(menu, Qt::Key_Return);

        QLineEdit* user = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((user = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->echoMode() == QLineEdit::Normal && e->isVisible();
                                  }).value(0)) != nullptr,
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), user, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(reader.focused().isValid() && reader.name(reader.focused()).startsWith("User name"),
                                 20000);
        // It stays there once the shell has gone.
        QTRY_VERIFY(!window.findChild<QMenu*>("user-menu-popup"));
        QCOMPARE(QApplication::focusWidget(), user);
        window.Close();
    }
};

QTEST_MAIN(HostAccessibilityBusTest)
#include "tst_host_accessibility_bus.moc"
