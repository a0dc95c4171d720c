// The main window and the keyboard: a dialog over the window (a calendar, a file window, a
// receipt, an edit form) gives the focus back where it was when it closes, and the first
// activation still puts the focus in the content.
#include "win32_window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The content as the application library hands it over: a page with a few stops.
struct Content {
    QWidget* root = new QWidget;
    QPushButton* menu = new QPushButton(QStringLiteral("Dashboard"), root);
    QLineEdit* field = new QLineEdit(root);
    QPushButton* open = new QPushButton(QStringLiteral("Pick date"), root);

    Content()
    {
        auto* column = new QVBoxLayout(root);
        column->addWidget(menu);
        column->addWidget(field);
        column->addWidget(open);
    }
};

bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

}  // namespace

class WindowFocusTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstActivationFocusesTheContent()
    {
        Win32Window window;
        Content content;
        QVERIFY(window.Open(QStringLiteral("Zorvane"), QPoint(0, 0), QSize(800, 600)));
        window.EmbedContent(content.root);
        window.ShowNormal();
        QVERIFY(activate(&window));
        QVERIFY(QApplication::focusWidget() == content.root || content.root->isAncestorOf(QApplication::focusWidget()));
    }

    // Modal or not, accepted or dismissed: back on the window the keyboard is where it was.
    void aDialogGivesTheFocusBackWhenItCloses_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("modal dialog, accepted") << true << true;
        QTest::newRow("modal dialog, dismissed") << true << false;
        QTest::newRow("window of its own, closed") << false << false;
    }

    void aDialogGivesTheFocusBackWhenItCloses()
    {
        QFETCH(bool, modal);
        QFETCH(bool, accepted);
        Win32Window window;
        Content content;
        QVERIFY(window.Open(QStringLiteral("Zorvane"), QPoint(0, 0), QSize(800, 600)));
        window.EmbedContent(content.root);
        window.ShowNormal();
        QVERIFY(activate(&window));
        content.open->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), content.open);

        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* inside = new QLineEdit(dialog);
        if (modal)
            dialog->open();
        else
            dialog->show();
        QVERIFY(activate(dialog));
        inside->setFocus();
        QCOMPARE(QApplication::focusWidget(), inside);
        if (accepted)
            dialog->accept();
        else
            dialog->close();
        QVERIFY(activate(&window));
        QTRY_COMPARE(QApplication::focusWidget(), content.open);
        // Deactivated and activated again, too.
        auto* other = new QWidget;
        other->show();
        QVERIFY(activate(other));
        delete other;
        QVERIFY(activate(&window));
        QTRY_COMPARE(QApplication::focusWidget(), content.open);
    }
};

QTEST_MAIN(WindowFocusTest)
#include "tst_window_focus.moc"
