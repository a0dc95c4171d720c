// The host window with the real application library (data/app.so) against the demo school
// server, as a user meets it: what depends on the host, such as the printing channel, is seen
// only here.
#include "engine_project.h"
#include "host_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>
#include <utility>

namespace {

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
    const QList<QWidget*> found = shown<QWidget>(window, [&](QWidget* w) {
        return w->accessibleName() == accessibleName && w->objectName().startsWith(objectPrefix);
    });
    return found.value(0);
}

// A group's report tile shown under that title, painted in its list: the list's viewport and
// the tile's middle in it (none: no such tile in sight).
std::optional<std::pair<QWidget*, QPoint>> shownTile(const QWidget* window, const QString& title)
{
    const auto tileLists = [](QAbstractItemView* view) { return view->objectName() == QLatin1String("reportTiles"); };
    for (QAbstractItemView* tiles : shown<QAbstractItemView>(window, tileLists)) {
        const QModelIndexList found =
            tiles->model()->match(tiles->model()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly);
        if (!found.isEmpty() && tiles->visualRect(found.first()).isValid())
            return std::make_pair(tiles->viewport(), tiles->visualRect(found.first()).center());
    }
    return std::nullopt;
}

QAbstractButton* shownButton(const QWidget* window, const QString& text)
{
    return shown<QAbstractButton>(window, [&](QAbstractButton* b) { return b->text() == text && b->isEnabled(); }).value(0);
}

// The dialog or question that holds `widget`, if any: a dialog, or the page's question over
// the window (read as a dialog or an alert).
QWidget* dialogAround(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (qobject_cast<QDialog*>(at))
            return at;
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
            face && (face->role() == QAccessible::Dialog || face->role() == QAccessible::AlertMessage))
            return at;
    }
    return nullptr;
}

// Once a dialog or question has the keyboard, presses Escape in it (from inside its own event
// loop, for a dialog that runs one) and keeps its class name in `seen`; with `only`, a dialog of
// that class alone (the print system's dialog, not the busy sign that stands before it while the
// printers are looked up). Escape is pressed again while that dialog stays, so a press that came
// before the dialog took it is not the end of the wait.
struct EscapeOnceShown {
    QString seen;
    QTimer timer;
    QPointer<QWidget> escaped;

    explicit EscapeOnceShown(const QString& only = {})
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, only] {
            if (escaped) {
                if (!escaped->isVisible())
                    timer.stop();
                else if (QWidget* focus = QApplication::focusWidget(); focus && escaped->isAncestorOf(focus))
                    QTest::keyClick(focus, Qt::Key_Escape);
                return;
            }
            if (!seen.isEmpty()) {
                timer.stop();  // the dialog has gone
                return;
            }
            QWidget* focus = QApplication::focusWidget();
            QWidget* dialog = dialogAround(focus);
            if (!dialog || !dialog->isVisible())
                return;
            const QString name = QString::fromLatin1(dialog->metaObject()->className());
            if (!only.isEmpty() && name != only)
                return;
            seen = name;
            escaped = dialog;
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        timer.start();
    }
};

}  // namespace

class HostRealAppTest : public QObject {
    Q_OBJECT

    QProcess demo;
    QString schoolAddress;

    // Opens the window and signs in to the demo school by its address, as admin/admin, unless
    // it opens signed in.
    void signIn(HostWindow& window)
    {
        QVERIFY(window.Open("Zorvane", QPoint(10, 10), QSize(1280, 720)));
        QTRY_VERIFY(window.isVisible());
        // The session is kept in the protected store: a second window opens signed in.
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

private slots:
    void initTestCase()
    {
        // A port that was free a moment ago.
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
        // It takes connections once it listens.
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

    // Signed in, a report's document offers Print, and Print reaches the system's print dialog,
    // whose "Print to File" writes the document.
    void aReportOffersPrintAndPrints()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;

        // Reports › Admin Reports › Income Map, then Search.
        QWidget* reports = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reports = shownNamed(&window, "Reports", "menu-")) != nullptr, 20000);
        QTest::mouseClick(reports, Qt::LeftButton);
        QWidget* adminReports = nullptr;
        QTRY_VERIFY((adminReports = shownNamed(&window, "Admin Reports", "menu-")) != nullptr);
        QTest::mouseClick(adminReports, Qt::LeftButton);
        std::optional<std::pair<QWidget*, QPoint>> incomeMap;
        QTRY_VERIFY_WITH_TIMEOUT((incomeMap = shownTile(&window, "Income Map")).has_value(), 20000);
        QTest::mouseClick(incomeMap->first, Qt::LeftButton, {}, incomeMap->second);
        QAbstractButton* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = shownButton(&window, "Search")) != nullptr, 20000);
        QTest::mouseClick(search, Qt::LeftButton);

        QAbstractButton* print = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((print = shownButton(&window, "Print")) != nullptr, 20000);
        QVERIFY(shownButton(&window, QString::fromUtf8("Save a copy\u2026")));

        // The system's print dialog, as a user fills it in: "Print to File (PDF)" and a path.
        QTemporaryDir dir;
        const QString path = dir.filePath("Income_Map.pdf");
        bool dialogSeen = false;
        bool paperOfferedForAFile = true;
        // Why the dialog did not print, when it did not: it then is closed, so the test fails
        // with that instead of waiting in the dialog.
        QString refused;
        QPointer<QPrintDialog> filled;
        int looksSinceOk = 0;
        QTimer filler;
        filler.setInterval(20);
        connect(&filler, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                refused = "the print dialog said: " + box->text();
                box->reject();
                if (filled)
                    filled->reject();
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog || !dialog->isVisible()) {
                if (dialogSeen)
                    filler.stop();  // it has gone
                return;
            }
            if (dialog == filled) {
                // OK was pressed and the dialog is still there, with nothing to say.
                if (++looksSinceOk >= 250) {
                    refused = QStringLiteral("the print dialog stayed open after OK");
                    dialog->reject();
                }
                return;
            }
            dialogSeen = true;
            auto* printers = dialog->findChild<QComboBox*>("printers");
            auto* fileName = dialog->findChild<QLineEdit*>("filename");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!printers || !fileName || !buttons) {
                refused = QStringLiteral("the print dialog has no printer list, file name or buttons");
                dialog->reject();
                return;
            }
            printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
            // A file gets the document's own pages: paper and the like are not offered for it.
            if (auto* properties = dialog->findChild<QPushButton*>("properties"))
                paperOfferedForAFile = properties->isEnabled();
            fileName->clear();
            QTest::keyClicks(fileName, path);
            if (fileName->text() != path) {
                refused = "the file name took \"" + fileName->text() + "\" of the path typed";
                dialog->reject();
                return;
            }
            filled = dialog;
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        filler.start();
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_VERIFY(dialogSeen);
        // The dialog has gone, answered: what it said, when it did not print, is known by then.
        QTRY_VERIFY_WITH_TIMEOUT(!filler.isActive() || !refused.isEmpty(), 20000);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QVERIFY(!paperOfferedForAFile);
        // The whole document, not the first bytes of one still being written.
        QPdfDocument written;
        QTRY_VERIFY(QFileInfo(path).size() > 0 && written.load(path) == QPdfDocument::Error::None);
        QVERIFY(written.pageCount() > 0);

        window.Close();
    }

    // A dialog opened by keys over the real window (the date of birth's calendar on New
    // Admission), closed by Escape or by Return on its day: the window is active again with the
    // keyboard on the field the user was on, not on the bare content.
    void theKeyboardIsBackWhereItWasAfterADialog()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(shownNamed(&window, "Students", "menu-"), Qt::LeftButton);
        QWidget* admission = nullptr;
        QTRY_VERIFY((admission = shownNamed(&window, "New Admission", "menu-")) != nullptr);
        QTest::mouseClick(admission, Qt::LeftButton);
        QLineEdit* birth = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((birth = shown<QLineEdit>(&window, [](QLineEdit* e) {
                                      return e->accessibleName().startsWith("Date of birth");
                                  }).value(0)) != nullptr,
                                 20000);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        for (const int close : {Qt::Key_Escape, Qt::Key_Return}) {
            birth->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), birth);
            QTest::keyClick(birth, Qt::Key_Space);
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr
                        && dialog->isVisible());
            QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(close));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // The window system gives the window back its activation, as a desktop does when a
            // dialog over it closes (this platform has no window manager to do it).
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTRY_COMPARE(QApplication::focusWidget(), birth);
        }
        // Return took the day the calendar opened on.
        QVERIFY(!birth->text().isEmpty());

        window.Close();
    }

    // Each kind of dialog over the real window, opened by keys from where the user is and
    // closed by Escape: an edit dialog and the delete question over a list, the print system's
    // dialog and the file dialog of a report's document. The window is active again with the
    // keyboard where it was.
    void theKeyboardIsBackAfterEachKindOfDialog_data()
    {
        QTest::addColumn<QStringList>("menu");        // the menu's entries clicked, in turn
        QTest::addColumn<QString>("first");           // a button pressed first, if any
        QTest::addColumn<QString>("control");         // "list", or the text of the button
        QTest::addColumn<int>("key");                 // what opens the dialog
        QTest::addColumn<QString>("dialog");          // the class of the dialog closed, where a sign comes first
        QTest::newRow("edit dialog") << QStringList{"Fee", "Fee Types"} << "" << "list" << int(Qt::Key_F2) << "";
        QTest::newRow("delete question") << QStringList{"Fee", "Fee Types"} << "" << "list" << int(Qt::Key_Delete)
                                         << "";
        QTest::newRow("print dialog") << QStringList{"Reports", "Admin Reports", "Income Map"} << "Search" << "Print"
                                      << int(Qt::Key_Space) << "QPrintDialog";
        QTest::newRow("file dialog") << QStringList{"Reports", "Admin Reports", "Income Map"} << "Search"
                                     << QString::fromUtf8("Save a copy\u2026") << int(Qt::Key_Space) << "";
    }

    void theKeyboardIsBackAfterEachKindOfDialog()
    {
        QFETCH(QStringList, menu);
        QFETCH(QString, first);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, dialog);
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        for (const QString& entry : menu) {
            QWidget* item = nullptr;
            std::optional<std::pair<QWidget*, QPoint>> tile;
            QTRY_VERIFY_WITH_TIMEOUT((item = shownNamed(&window, entry, "menu-")) != nullptr
                                         || (tile = shownTile(&window, entry)).has_value(),
                                     20000);
            if (item)
                QTest::mouseClick(item, Qt::LeftButton);
            else
                QTest::mouseClick(tile->first, Qt::LeftButton, {}, tile->second);
        }
        if (!first.isEmpty()) {
            QAbstractButton* button = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((button = shownButton(&window, first)) != nullptr, 20000);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QWidget* target = nullptr;
        if (control == QLatin1String("list")) {
            QAbstractItemView* list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = shown<QAbstractItemView>(&window, [](QAbstractItemView* view) {
                                          return view->model() && view->model()->rowCount() > 0
                                                 && (view->focusPolicy() & Qt::TabFocus);
                                      }).value(0)) != nullptr,
                                     20000);
            list->setCurrentIndex(list->model()->index(0, 0));
            target = list;
        } else {
            QTRY_VERIFY_WITH_TIMEOUT((target = shownButton(&window, control)) != nullptr, 20000);
        }
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);

        EscapeOnceShown closer(dialog);
        QTest::keyClick(target, Qt::Key(key));
        const QString& dialogSeen = closer.seen;
        QTRY_VERIFY_WITH_TIMEOUT(!dialogSeen.isEmpty(), 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget() && !dialogAround(QApplication::focusWidget()));
        // The window system gives the window back its activation (this platform has no
        // window manager to do it).
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY2(QApplication::focusWidget() == target,
                     qPrintable(QStringLiteral("after %1 the keyboard is on %2 \"%3\"")
                                    .arg(dialogSeen,
                                         QApplication::focusWidget()
                                             ? QApplication::focusWidget()->metaObject()->className()
                                             : "nothing",
                                         QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName()
                                                                     : QString())));
        window.Close();
    }

    // A fee received by keys: Save pressed with Space, the receipt over the window closed by
    // Escape. The keyboard is back on Save, where the user was, once the window is active again.
    void theKeyboardIsBackOnSaveAfterTheFeeReceipt()
    {
        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed())
            return;
        for (const QString& entry : {QStringLiteral("Fee"), QStringLiteral("Receive Fee by Student")}) {
            QWidget* item = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((item = shownNamed(&window, entry, "menu-")) != nullptr, 20000);
            QTest::mouseClick(item, Qt::LeftButton);
        }
        // The one-line editor inside the page's field of that name.
        auto lineIn = [&window](const char* field) {
            return shown<QLineEdit>(&window, [field](QLineEdit* edit) {
                       for (QWidget* at = edit; at; at = at->parentWidget())
                           if (at->objectName() == QLatin1String(field))
                               return true;
                       return false;
                   }).value(0);
        };
        QLineEdit* reg = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reg = lineIn("registrationNo")) != nullptr, 20000);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        reg->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(reg, "GVS-2041");
        QTest::keyClick(reg, Qt::Key_Return);
        QLineEdit* amount = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((amount = lineIn("receivedAmount")) != nullptr && amount->isEnabled(), 20000);
        // The student's slips are shown, each with its tick (a cell read "Select <month>"): the
        // amount is spread over them.
        QTRY_VERIFY_WITH_TIMEOUT(!shown<QAbstractItemView>(&window, [](QAbstractItemView* view) {
                                      const QAbstractItemModel* model = view->model();
                                      for (int row = 0; model && row < model->rowCount(); ++row)
                                          for (int column = 0; column < model->columnCount(); ++column)
                                              if (model->index(row, column)
                                                      .data(Qt::AccessibleTextRole)
                                                      .toString()
                                                      .startsWith(QLatin1String("Select ")))
                                                  return true;
                                      return false;
                                  }).isEmpty(),
                                 20000);
        amount->setFocus(Qt::TabFocusReason);
        amount->selectAll();
        QTest::keyClicks(amount, "500");
        QPushButton* save = shown<QPushButton>(&window, [](QPushButton* b) {
                                return b->objectName() == QLatin1String("save") && b->isEnabled();
                            }).value(0);
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), save);

        EscapeOnceShown closer;
        QTest::keyClick(save, Qt::Key_Space);
        const QString& dialogSeen = closer.seen;
        QTRY_VERIFY_WITH_TIMEOUT(!dialogSeen.isEmpty(), 20000);
        QVERIFY2(dialogSeen.endsWith(QLatin1String("FeeReceiptDialog")), qPrintable(dialogSeen));
        QTRY_VERIFY(!QApplication::activeModalWidget() && !dialogAround(QApplication::focusWidget()));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY2(QApplication::focusWidget() == save,
                     qPrintable(QStringLiteral("after the receipt the keyboard is on %1 \"%2\"")
                                    .arg(QApplication::focusWidget()
                                             ? QApplication::focusWidget()->metaObject()->className()
                                             : "nothing",
                                         QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName()
                                                                     : QString())));
        window.Close();
    }
    // The report designer's link reaches the browser exactly as the school signed it ("%20"
    // kept), through the host's own launcher; only the desktop's browser command is ours, on
    // PATH, and writes down what it was given.
    void theDesignerLinkReachesTheBrowserAsSigned()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("The offscreen platform opens no address; run under a display (tst_host_real_app_browser).");
        QTemporaryDir dir;
        const QString opened = dir.filePath("opened");
        QFile browser(dir.filePath("xdg-open"));
        QVERIFY(browser.open(QIODevice::WriteOnly));
        browser.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" '" + opened.toUtf8() + "'\n");
        browser.close();
        QVERIFY(browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8() + ':' + path);
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");

        HostWindow window(EngineProject("data"), qEnvironmentVariable("ZORVANE_BIN"));
        signIn(window);
        if (QTest::currentTestFailed()) {
            qputenv("PATH", path);
            return;
        }
        QWidget* reports = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reports = shownNamed(&window, "Reports", "menu-")) != nullptr, 20000);
        QTest::mouseClick(reports, Qt::LeftButton);
        QWidget* designer = nullptr;
        QTRY_VERIFY((designer = shownNamed(&window, "Report Designer", "menu-")) != nullptr);
        QTest::mouseClick(designer, Qt::LeftButton);
        QAbstractButton* open = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((open = shownButton(&window, "Open the report designer")) != nullptr, 20000);
        QTest::mouseClick(open, Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opened), 20000);
        qputenv("PATH", path);
        QFile written(opened);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString link = QString::fromUtf8(written.readAll());
        QVERIFY2(link.startsWith(schoolAddress + "/Reports/ReportDesigner?campusId="), qPrintable(link));
        QVERIFY2(link.endsWith("&user=School%20Admin"), qPrintable(link));
        window.Close();
    }
};

QTEST_MAIN(HostRealAppTest)
#include "tst_host_real_app.moc"
