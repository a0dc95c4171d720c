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
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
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
    QStringList served;  // the demo school's lines, a request each ("POST /api/admin/... -> 200")
    QString schoolAddress;
    AtspiReader reader;

    // The requests the school answered since `from` lines, of a method and under a path.
    int requestsSince(qsizetype from, const QString& method, const QString& under = QStringLiteral("/api/admin/"))
    {
        int count = 0;
        for (qsizetype at = from; at < served.size(); ++at)
            count += served.at(at).contains(method + QLatin1Char(' ') + under) ? 1 : 0;
        return count;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    static void typeKeys(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            QTest::keyClick(target, c.toLatin1());
        }
    }

    // Waits until the bus tells the focus of an object whose name starts with `name`; that object.
    BusObject heardFocus(const QString& name)
    {
        BusObject object;
        const bool told = QTest::qWaitFor(
            [&] {
                object = reader.focused();
                return object.isValid() && reader.name(object).startsWith(name);
            },
            20000);
        return told ? object : BusObject();
    }

    // The shown page's widget of this object name.
    template <typename T = QWidget>
    static T* shownObject(const QWidget* window, const QString& objectName)
    {
        return shown<T>(window, [&](T* w) { return w->objectName() == objectName; }).value(0);
    }

    void signedInAndActive(HostWindow& window)
    {
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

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
        // The school is remembered once a user has signed out: the sign-in comes at once.
        const bool remembered = !shown<QLineEdit>(&window, [](QLineEdit* e) {
                                     return e->echoMode() == QLineEdit::Password;
                                 }).isEmpty();
        if (!remembered) {
            QTest::keyClicks(code, schoolAddress);
            QTest::keyClick(code, Qt::Key_Return);
        }
        QLineEdit* password = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((password = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->echoMode() == QLineEdit::Password;
                                  }).value(0)) != nullptr,
                                 20000);
        QLineEdit* user = shown<QLineEdit>(&window, [](QLineEdit* e) { return e->echoMode() == QLineEdit::Normal; }).value(0);
        QVERIFY(user);
        user->clear();
        QTest::keyClicks(user, "admin");
        QTest::keyClicks(password, "admin");
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(&window, "Students", "menu-") != nullptr, 20000);
    }

    // The menu's entries by name: a group, then a page of it (a group and its page may share a
    // name, as "Users" does).
    void openFromMenu(HostWindow& window, const QStringList& entries)
    {
        for (qsizetype at = 0; at < entries.size(); ++at) {
            const QString kind = at + 1 < entries.size() ? QStringLiteral("menu-group-") : QStringLiteral("menu-/");
            QWidget* item = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((item = shownNamed(&window, entries[at], kind)) != nullptr, 20000);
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
        // Each request the school answers is printed: what a key sent is counted from it.
        connect(&demo, &QProcess::readyRead, this, [this] {
            served += QString::fromUtf8(demo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        });
        demo.start(bin + "/zorvane-demo-server", {"--port", QString::number(port)});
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

    // Signed out by keys from the account menu, whatever page is open (a form among them): the
    // sign-in screen takes the keyboard on its user name, and the bus tells that focus, so that
    // what is typed next goes there.
    void signingOutByKeysLeavesTheKeyboardOnTheUserName_data()
    {
        QTest::addColumn<QStringList>("page");  // the menu's entries, by name
        QTest::addColumn<QString>("field");     // a field of the page's form, by its object name
        QTest::newRow("Dashboard") << QStringList{} << QString();
        QTest::newRow("New Admission") << QStringList{"Students", "New Admission"} << "registrationNo";
        QTest::newRow("Users") << QStringList{"Users", "Users"} << "userName";
    }
    void signingOutByKeysLeavesTheKeyboardOnTheUserName()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, field);
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, page);
        if (QTest::currentTestFailed())
            return;
        // A page with a form: the form is shown.
        if (!field.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(shownObject(&window, field) != nullptr, 20000);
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

        // The sign-in screen's user name, not a field of the page going away.
        QPointer<QLineEdit> user;
        QTRY_VERIFY_WITH_TIMEOUT((user = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->echoMode() == QLineEdit::Normal && e->isVisible()
                                             && e->accessibleName().startsWith(QLatin1String("User name"));
                                  }).value(0)) != nullptr,
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(user && QApplication::focusWidget() == user.data(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(reader.focused().isValid() && reader.name(reader.focused()).startsWith("User name"),
                                 20000);
        // It stays there once the shell has gone, and what is typed goes there.
        QTRY_VERIFY(!window.findChild<QMenu*>("user-menu-popup"));
        QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(&window, "Students", "menu-"), 20000);
        QVERIFY(user);
        QVERIFY(QApplication::focusWidget() == user.data());
        QTest::keyClicks(user, "sara");
        QTRY_COMPARE(user->text(), QStringLiteral("sara"));
        QVERIFY(reader.focused().isValid() && reader.name(reader.focused()).startsWith("User name"));
        window.Close();
    }

    // The office day's records of lines, by keys over the bus: a three-line journal voucher and a
    // budget. Each line's ledger (and a budget's side) is chosen in its drop-down, heard with its
    // label, and Return puts it in; each amount is typed, heard with its column, and Return puts
    // it in: the keyboard stays in the lines and the school is sent nothing until Save, once.
    void aVoucherAndABudgetAreEnteredByKeys_data()
    {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QStringList>("choiceNames");
        QTest::addColumn<QList<int>>("amountAt");
        QTest::addColumn<QStringList>("amountNames");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("journal voucher") << QStringList{"Accounts", "Journal Register"} << QList<int>{1}
                                         << QStringList{"Ledger"} << QList<int>{2, 3, 3}
                                         << QStringList{"Debit", "Credit", "Credit"} << QStringList{"500", "300", "200"};
        QTest::newRow("budget") << QStringList{"Accounts", "Budgets"} << QList<int>{1, 2} << QStringList{"Ledger", "Dr/Cr"}
                                << QList<int>{3, 3} << QStringList{"Amount", "Amount"} << QStringList{"1000", "250"};
    }
    void aVoucherAndABudgetAreEnteredByKeys()
    {
        QFETCH(QStringList, menu);
        QFETCH(QList<int>, choices);
        QFETCH(QStringList, choiceNames);
        QFETCH(QList<int>, amountAt);
        QFETCH(QStringList, amountNames);
        QFETCH(QStringList, amounts);
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, menu);
        QAbstractButton* add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = shown<QAbstractButton>(&window, [](QAbstractButton* b) {
                                      return b->text() == QLatin1String("Add New Record") && b->isEnabled();
                                  }).value(0)) != nullptr,
                                 20000);
        add->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QWidget* grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = shownObject(&window, "lineGrid")) != nullptr, 20000);
        auto* view = grid->findChild<QAbstractItemView*>();
        QVERIFY(view);
        QAbstractItemModel* model = view->model();
        // The page's choices arrive, then what it asks of the header is typed: its required texts,
        // its drop-downs left at their first choice.
        QTRY_VERIFY_WITH_TIMEOUT(shownObject<QAbstractButton>(&window, "saveButton")
                                     && shownObject<QAbstractButton>(&window, "saveButton")->isEnabled(),
                                 20000);
        for (QLineEdit* line : shown<QLineEdit>(&window, [&](QLineEdit* e) {
                 return !view->isAncestorOf(e) && e->isEnabled() && !e->isReadOnly() && e->text().isEmpty()
                        && e->accessibleName().contains(QLatin1String("required"));
             })) {
            line->setFocus(Qt::TabFocusReason);
            typeKeys("K-7");
        }
        for (QComboBox* box : shown<QComboBox>(&window, [&](QComboBox* b) {
                 return !view->isAncestorOf(b) && b->isEnabled() && b->currentText().isEmpty() && b->count() > 0;
             })) {
            box->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Down);
        }
        const qsizetype from = served.size();
        const auto inEditor = [&] { return focused() && focused() != view && view->isAncestorOf(focused()); };
        const auto onCell = [&](int line, int column) {
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(model->index(line, column));
        };
        for (int line = 0; line < amountAt.size(); ++line) {
            if (line >= model->rowCount()) {
                QAbstractButton* addRow = shownObject<QAbstractButton>(&window, "addRow");
                QVERIFY(addRow);
                addRow->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Space);
                QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), line + 1, 20000);
            }
            for (int i = 0; i < choices.size(); ++i) {
                onCell(line, choices[i]);
                reader.forget();
                press(Qt::Key_F2);
                QTRY_VERIFY_WITH_TIMEOUT(inEditor(), 20000);
                const BusObject choice = heardFocus(choiceNames[i]);
                QVERIFY2(choice.isValid(), qPrintable(choiceNames[i] + " is not heard"));
                QCOMPARE(reader.roleName(choice), QStringLiteral("combo box"));
                press(Qt::Key_Down);
                press(Qt::Key_Return);
                QTRY_COMPARE_WITH_TIMEOUT(focused(), view, 20000);
                QTRY_VERIFY_WITH_TIMEOUT(!model->index(line, choices[i]).data().toString().isEmpty(), 20000);
            }
            onCell(line, amountAt[line]);
            reader.forget();
            // The first digit opens the amount's control; the others go into it.
            typeKeys(amounts[line].left(1));
            QTRY_VERIFY_WITH_TIMEOUT(inEditor(), 20000);
            typeKeys(amounts[line].mid(1));
            const BusObject amount = heardFocus(amountNames[line]);
            QVERIFY2(amount.isValid(), qPrintable(amountNames[line] + " is not heard"));
            QTRY_COMPARE_WITH_TIMEOUT(reader.text(amount), amounts[line], 20000);
            press(Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(focused(), view, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(model->index(line, amountAt[line]).data().toString(), amounts[line], 20000);
        }
        // Nothing was sent while the lines were entered.
        QCOMPARE(requestsSince(from, "POST") + requestsSince(from, "PUT"), 0);
        QAbstractButton* save = shownObject<QAbstractButton>(&window, "saveButton");
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(requestsSince(from, "POST"), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 20000);
        QCOMPARE(requestsSince(from, "POST"), 1);
        window.Close();
    }

    // Three students in a row at the fee desk, by keys: after each is added to the list (which is
    // said), the keyboard is on "Registration No", and the bus tells it, ready for the next.
    void theFeeDeskTakesThreeStudentsInARow()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Fee", "Receive Fee"});
        QLineEdit* reg = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reg = shownObject<QLineEdit>(&window, "registrationNo")) != nullptr
                                     || ((reg = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                              return e->parentWidget() && e->parentWidget()->objectName() == "registrationNo";
                                          }).value(0)) != nullptr),
                                 20000);
        QWidget* amountField = shownObject(&window, "receiveAmount");
        QVERIFY(amountField);
        QLineEdit* amount = amountField->findChild<QLineEdit*>();
        QVERIFY(amount);
        reg->setFocus(Qt::TabFocusReason);
        const qsizetype from = served.size();
        for (const QString& student : {QStringLiteral("GVS-2041"), QStringLiteral("GVS-2039"), QStringLiteral("GVS-2038")}) {
            QCOMPARE(focused(), reg);
            typeKeys(student);
            press(Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(amount->isEnabled(), 20000);
            amount->setFocus(Qt::TabFocusReason);
            amount->selectAll();
            typeKeys("100");
            reader.forget();
            press(Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(focused(), reg, 20000);
            QVERIFY2(heardFocus("Registration No").isValid(), qPrintable(student));
            QVERIFY(!amount->isEnabled());
            QCOMPARE(reg->text(), QString());
        }
        QCOMPARE(requestsSince(from, "POST"), 0);
        QAbstractButton* save = shownObject<QAbstractButton>(&window, "save");
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(requestsSince(from, "POST", "/api/admin/fees/receive/list"), 1, 20000);
        window.Close();
    }

    // New Admission refused with only the date of birth missing, the Parent tab on screen: the
    // Student tab is told selected as it is shown, and the keyboard is on the date, heard with
    // what is missing. Nothing is sent.
    void aRefusedAdmissionIsHeardOnTheDate()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Students", "New Admission"});
        QTabWidget* tabs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tabs = shownObject<QTabWidget>(&window, "student-tabs")) != nullptr, 20000);
        const auto typeInto = [&](const QString& key, const QString& text) {
            QLineEdit* line = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((line = shownObject<QLineEdit>(&window, key)) != nullptr, 20000);
            line->setFocus(Qt::TabFocusReason);
            typeKeys(text);
        };
        const auto chooseIn = [&](const QString& name) {
            QWidget* holder = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((holder = shownObject(&window, name)) != nullptr, 20000);
            QComboBox* box = holder->findChild<QComboBox*>();
            QVERIFY(box);
            QTRY_VERIFY_WITH_TIMEOUT(box->isEnabled() && box->count() > 1, 20000);
            box->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Down);
            QTRY_VERIFY_WITH_TIMEOUT(!box->currentText().isEmpty(), 20000);
        };
        typeInto("registrationNo", "GVS-3001");
        typeInto("name", "Adeel Shah");
        chooseIn("gender");
        tabs->setCurrentIndex(1);
        chooseIn("classSection");
        tabs->setCurrentIndex(2);
        typeInto("fatherName", "Shah Nawaz");
        const qsizetype from = served.size();
        reader.forget();
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), 0, 20000);
        const BusObject date = heardFocus("Date of birth");
        QVERIFY2(date.isValid(), "the date of birth is not heard");
        QTRY_COMPARE_WITH_TIMEOUT(reader.description(date), QStringLiteral("Choose the date of birth"), 20000);
        // The tab shown is told selected.
        bool selected = false;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (const BusEvent& event : reader.events)
                if (event.member == QLatin1String("StateChanged") && event.detail == QLatin1String("selected")
                    && event.detail1 == 1 && reader.name(event.source) == QLatin1String("Student Information"))
                    selected = true;
            return selected;
        }(), 20000);
        QCOMPARE(requestsSince(from, "POST"), 0);
        window.Close();
    }

    // A list drawn over a model, walked as a screen reader user walks it: Tab lands on the
    // list, each cell of the first row is heard as it shows (a yes/no mark as "Yes" or "No",
    // a chip with its decisions as all three), and Tab then reaches the row's buttons, each
    // heard as a button with its label and the record it acts on.
    void aDrawnListIsHeardStopByStop_data()
    {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("firstButton");
        QTest::newRow("Salary Packages") << QStringList{"Payroll", "Salary Packages"} << "Edit";
        QTest::newRow("Approve Application") << QStringList{"Settings", "Approve Application"} << "Approve";
        QTest::newRow("Online Admissions") << QStringList{"Students", "Online Admissions"} << "Admit";
    }
    void aDrawnListIsHeardStopByStop()
    {
        QFETCH(QStringList, menu);
        QFETCH(QString, firstButton);
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, menu);
        QAbstractItemView* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shown<QAbstractItemView>(&window, [](QAbstractItemView* v) {
                                      return v->model() && v->model()->rowCount() > 0 && v->model()->columnCount() > 1;
                                  }).value(0)) != nullptr,
                                 20000);
        QAbstractItemModel* model = list->model();
        // Drawn: no widget stands in any cell of the list.
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                QVERIFY2(!list->indexWidget(model->index(row, column)), qPrintable(QString("%1, %2").arg(row).arg(column)));
        // The keyboard on the list, then on its first cell by the arrows, as a user moves.
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(model->index(0, 1));
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(0, column);
            QString shown = cell.data(Qt::AccessibleTextRole).toString();
            if (shown.isEmpty())
                shown = cell.data(Qt::DisplayRole).toString();
            reader.forget();
            press(column == 0 ? Qt::Key_Left : Qt::Key_Right);
            QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex(), cell, 20000);
            if (shown.isEmpty())
                continue;  // an empty cell: nothing to hear
            const BusObject heard = heardFocus(shown);
            QVERIFY2(heard.isValid(), qPrintable(shown + " is not heard"));
            QCOMPARE(reader.name(heard), shown);
        }
        const QString header = model->headerData(model->columnCount() - 1, Qt::Horizontal).toString();
        if (header == QLatin1String("Action")) {
            const QString last = model->index(0, model->columnCount() - 1).data(Qt::AccessibleTextRole).toString();
            QVERIFY2(last.endsWith(QLatin1String(", Approve, Not Approve")), qPrintable(last));
        }
        if (header == QLatin1String("Active") || model->headerData(1, Qt::Horizontal).toString() == QLatin1String("Active")) {
            const QString mark = model->index(0, 1).data(Qt::AccessibleTextRole).toString();
            QVERIFY2(mark == QLatin1String("Yes") || mark == QLatin1String("No"), qPrintable(mark));
        }
        reader.forget();
        press(Qt::Key_Tab);
        const BusObject button = heardFocus(firstButton + QStringLiteral(", "));
        QVERIFY2(button.isValid(), qPrintable(firstButton + " of the first row is not heard"));
        QCOMPARE(reader.roleName(button), QStringLiteral("push button"));
        QVERIFY(list->isAncestorOf(focused()));
        window.Close();
    }

    // The fee tariff's discount criteria by keys: a row's discount, painted in its cell, is
    // opened by Return, heard with its row, typed and put in by Return, the keyboard back in the
    // table; the row's Delete, a drawn button, is the next stop, heard with its row. Save
    // sends the typed discount.
    void aDiscountCriterionIsTypedByKeys()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Settings", "Configuration"});
        // The tab list: its "Fee Tariff" chosen by Space.
        QAbstractItemView* chips = nullptr;
        QModelIndex tariff;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QAbstractItemView* view : shown<QAbstractItemView>(&window)) {
                const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                                   QStringLiteral("Fee Tariff"), 1, Qt::MatchExactly);
                if (!found.isEmpty()) {
                    chips = view;
                    tariff = found.first();
                    return true;
                }
            }
            return false;
        }(), 20000);
        chips->setFocus(Qt::TabFocusReason);
        chips->setCurrentIndex(tariff);
        press(Qt::Key_Space);
        QWidget* criteria = nullptr;
        QAbstractItemView* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((criteria = shownObject(&window, "criteriaRows")) != nullptr
                                     && (view = shown<QAbstractItemView>(criteria).value(0)) != nullptr
                                     && view->model()->rowCount() > 0,
                                 20000);
        QAbstractItemModel* model = view->model();
        int discount = -1;
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == QLatin1String("Discount (%)"))
                discount = column;
        QVERIFY(discount >= 0);
        // Drawn: no widget stands in a cell.
        for (int column = 0; column < model->columnCount(); ++column)
            QVERIFY(!view->indexWidget(model->index(0, column)));
        const qsizetype from = served.size();
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model->index(0, discount));
        reader.forget();
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(focused() && focused() != view && view->isAncestorOf(focused()), 20000);
        const BusObject field = heardFocus("Discount (%) 1");
        QVERIFY2(field.isValid(), "the discount is not heard with its row");
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys("12");
        QTRY_COMPARE_WITH_TIMEOUT(reader.text(field), QStringLiteral("12"), 20000);
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), view, 20000);
        QCOMPARE(model->index(0, discount).data(Qt::AccessibleTextRole).toString(), QStringLiteral("12"));
        reader.forget();
        press(Qt::Key_Tab);
        const BusObject remove = heardFocus(QStringLiteral("Delete 1"));
        QVERIFY2(remove.isValid(), "the row's Delete is not heard with its row");
        QCOMPARE(reader.roleName(remove), QStringLiteral("push button"));
        QCOMPARE(requestsSince(from, "PUT"), 0);
        QAbstractButton* save = shownObject<QAbstractButton>(&window, "settingsSave");
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(requestsSince(from, "PUT", QStringLiteral("/api/admin/settings/fee-tariff")), 1, 20000);
        window.Close();
    }

    // A new employee's subjects by keys: the ticks are one stop, whose arrows move from subject
    // to subject, each heard by its name; Space ticks the one the keyboard is on, which the
    // reader is told is checked.
    void aSubjectIsTickedByKeys()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Payroll", "New Employee"});
        QAbstractItemView* subjects = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((subjects = shownObject<QAbstractItemView>(&window, "subjects")) != nullptr
                                     && subjects->model()->rowCount() > 1,
                                 20000);
        QAbstractItemModel* model = subjects->model();
        const QString second = model->index(1, 0).data(Qt::DisplayRole).toString();
        subjects->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), subjects, 20000);
        reader.forget();
        press(Qt::Key_Right);
        const BusObject tick = heardFocus(second);
        QVERIFY2(tick.isValid(), qPrintable(second + " is not heard"));
        constexpr int checked = 4;  // ATSPI_STATE_CHECKED
        QVERIFY(!reader.hasState(tick, checked));
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(reader.hasState(tick, checked), 20000);
        window.Close();
    }

    // A student with a sister, opened from the list by keys: the page's first stop is the
    // student's own first action, heard as such, also once the sister's line has come.
    void aStudentsPageStartsOnTheStudentNotTheSibling()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Students", "Search Student"});
        QAbstractItemView* list = nullptr;
        QModelIndex umar;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QAbstractItemView* view : shown<QAbstractItemView>(&window)) {
                const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                                   QStringLiteral("GVS-1655"), 1, Qt::MatchExactly);
                for (int column = 0; found.isEmpty() && column < view->model()->columnCount(); ++column) {
                    const QModelIndexList again = view->model()->match(view->model()->index(0, column), Qt::DisplayRole,
                                                                       QStringLiteral("GVS-1655"), 1, Qt::MatchExactly);
                    if (!again.isEmpty()) {
                        list = view;
                        umar = again.first();
                        return true;
                    }
                }
                if (!found.isEmpty()) {
                    list = view;
                    umar = found.first();
                    return true;
                }
            }
            return false;
        }(), 20000);
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(umar);
        reader.forget();
        press(Qt::Key_Return);
        QWidget* sister = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sister = shownObject(&window, "siblingList")) != nullptr, 20000);
        QAbstractButton* edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((edit = qobject_cast<QAbstractButton*>(focused())) != nullptr
                                     && edit->text() == QLatin1String("Edit"),
                                 20000);
        QVERIFY(heardFocus("Edit").isValid());
        QVERIFY(focused() != sister && !sister->isAncestorOf(focused()));
        window.Close();
    }

    // Receive Fee by Student by keys: a slip's late fee, painted in its row, is opened by Return
    // on its cell, heard with its month, typed and put in by Return, the keyboard back in the
    // table; Space on the slip's tick books it. Nothing is sent until Save.
    void aSlipsLateFeeAndTickAreEnteredByKeys()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signedInAndActive(window);
        if (QTest::currentTestFailed())
            return;
        openFromMenu(window, {"Fee", "Receive Fee by Student"});
        QLineEdit* reg = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reg = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->parentWidget() && e->parentWidget()->objectName() == "registrationNo";
                                  }).value(0)) != nullptr,
                                 20000);
        reg->setFocus(Qt::TabFocusReason);
        typeKeys("GVS-1654");
        press(Qt::Key_Return);
        QWidget* sheet = nullptr;
        QAbstractItemView* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownObject(&window, "studentSheet")) != nullptr
                                     && (view = shown<QAbstractItemView>(sheet).value(0)) != nullptr
                                     && view->model()->rowCount() > 0,
                                 20000);
        QAbstractItemModel* model = view->model();
        const qsizetype from = served.size();
        const int lateFee = 3;
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model->index(0, lateFee));
        reader.forget();
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(focused() && focused() != view && view->isAncestorOf(focused()), 20000);
        const BusObject field = heardFocus("Late Fee ");
        QVERIFY2(field.isValid(), "the late fee is not heard with its month");
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys("75");
        QTRY_COMPARE_WITH_TIMEOUT(reader.text(field), QStringLiteral("75"), 20000);
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), view, 20000);
        QCOMPARE(model->index(0, lateFee).data(Qt::AccessibleTextRole).toString(), QStringLiteral("75"));
        view->setCurrentIndex(model->index(0, 0));
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked, 20000);
        QCOMPARE(requestsSince(from, "POST") + requestsSince(from, "PUT"), 0);
        window.Close();
    }
};

QTEST_MAIN(HostAccessibilityBusTest)
#include "tst_host_accessibility_bus.moc"
