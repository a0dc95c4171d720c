// The keyboard and the screen reader in the kit's forms: Tab goes by where controls stand, not
// by when they were made; Return in a field presses the Save of the form the field is in, once,
// and only when the field has no use of its own for Return; a field's error is read with it.
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "support/test_theme.h"
#include "theme/keyboard.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;

namespace {

void activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Return as the keyboard sends it to the focused field, held down (repeating) or not.
void sendReturn(QWidget* field, bool repeat)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(field, &release);
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    // Drop-downs that arrive once their lists are loaded stand above the button made before
    // them: Tab meets them first, Shift+Tab in the opposite order.
    void tabFollowsWhereControlsStandNotWhenTheyWereMade()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* pickers = new QWidget;
        auto* row = new QHBoxLayout(pickers);
        column->addWidget(pickers);
        auto* search = new QPushButton(QStringLiteral("Search"));
        column->addWidget(search);
        activate(&window);

        auto* campus = new QComboBox;
        auto* klass = new QComboBox;
        row->addWidget(campus);
        row->addWidget(klass);
        QTRY_VERIFY(klass->isVisible() && klass->x() > campus->x() && search->y() > campus->y());

        search->setFocus();
        const QList<QWidget*> forward{campus, klass, search};
        for (QWidget* expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (QWidget* expected : QList<QWidget*>{klass, campus, search}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // A control that cannot take the focus is passed over.
        klass->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), search);
    }

    void returnPressesTheSaveOfTheFieldsForm_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("saveInForm");    // false: the Save stands in another section
        QTest::addColumn<bool>("saveEnabled");   // false: a save is under way
        QTest::addColumn<bool>("repeat");        // the key held down
        QTest::addColumn<bool>("ownReturn");     // the field looks something up on Return
        QTest::addColumn<int>("saves");
        QTest::newRow("a field of a dialog") << true << true << true << false << false << 1;
        QTest::newRow("a field of a page's section") << false << true << true << false << false << 1;
        QTest::newRow("Save busy") << true << true << false << false << false << 0;
        QTest::newRow("Return held down") << false << true << true << true << false << 0;
        QTest::newRow("a field with a Return of its own") << true << true << true << false << true << 0;
        QTest::newRow("Save in another section") << false << false << true << false << false << 0;
    }

    void returnPressesTheSaveOfTheFieldsForm()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, saveInForm);
        QFETCH(bool, saveEnabled);
        QFETCH(bool, repeat);
        QFETCH(bool, ownReturn);
        QFETCH(int, saves);

        auto* field = new AppTextField(QStringLiteral("Name"));
        int lookups = 0;
        if (ownReturn)
            connect(field, &AppTextField::submitted, this, [&lookups] { ++lookups; });
        QPushButton* save = filledSaveButton(QStringLiteral("Save"));
        save->setEnabled(saveEnabled);
        int saved = 0;
        connect(save, &QPushButton::clicked, this, [&saved] { ++saved; });

        std::unique_ptr<QWidget> window;
        if (dialog) {
            window = std::make_unique<QDialog>();
            auto* column = new QVBoxLayout(window.get());
            column->addWidget(field);
            column->addWidget(save);
        } else {
            window = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(window.get());
            auto* body = new QWidget;
            (new QVBoxLayout(body))->addWidget(field);
            column->addWidget(new FormSection(QStringLiteral("Fee Type Creation"), body, saveInForm ? save : nullptr));
            if (!saveInForm)
                column->addWidget(new FormSection(QStringLiteral("Fee Type List"), new QWidget, save));
        }
        activate(window.get());
        field->lineEdit()->setFocus();
        QCOMPARE(QApplication::focusWidget(), field->lineEdit());

        sendReturn(field->lineEdit(), repeat);
        QCOMPARE(saved, saves);
        QCOMPARE(lookups, ownReturn ? 1 : 0);
        QVERIFY(!dialog || window->isVisible());
    }

    // While an error shows under a field, it is the field's accessible description; it goes
    // with the error.
    void aFieldsErrorIsReadWithIt_data()
    {
        QTest::addColumn<bool>("customField");
        QTest::newRow("a labelled field") << false;
        QTest::newRow("a custom field with an error line under it") << true;
    }

    void aFieldsErrorIsReadWithIt()
    {
        QFETCH(bool, customField);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* input = nullptr;
        std::function<void(const FieldErrors&)> show;
        if (customField) {
            auto* picker = new QComboBox;
            auto* line = new FieldErrorText(QStringLiteral("classId"));
            column->addWidget(picker);
            column->addWidget(line);
            input = picker;
            show = [line](const FieldErrors& errors) { line->setErrors(errors); };
        } else {
            auto* field = new AppTextField(QStringLiteral("Class"));
            column->addWidget(field);
            input = field->lineEdit();
            show = [field](const FieldErrors& errors) {
                const QString message = fieldErrorFor(errors, QStringLiteral("classId"));
                field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
            };
        }
        const auto description = [input] {
            return QAccessible::queryAccessibleInterface(input)->text(QAccessible::Description);
        };
        show({{QStringLiteral("classId"), QStringLiteral("This field is required.")}});
        QCOMPARE(description(), QStringLiteral("This field is required."));
        show({});
        QCOMPARE(description(), QString());
    }

    // What is shown first takes the keyboard at its first stop as the page reads, or at the
    // control it chose; a page that is still loading holds it until its first stop is shown,
    // unless the user went to a stop meanwhile.
    void theFocusStartsOnTheFirstStop_data()
    {
        QTest::addColumn<bool>("proxy");    // the page names the control it starts on
        QTest::addColumn<bool>("late");     // the controls are shown after the call
        QTest::addColumn<bool>("elsewhere"); // meanwhile the user is on a stop outside the page
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first stop as the page reads") << false << false << false << "Top";
        QTest::newRow("the control the page chose") << true << false << false << "Below";
        QTest::newRow("shown once loaded") << false << true << false << "Top";
        QTest::newRow("the user went elsewhere meanwhile") << false << true << true << "Outside";
    }
    void theFocusStartsOnTheFirstStop()
    {
        QFETCH(bool, proxy);
        QFETCH(bool, late);
        QFETCH(bool, elsewhere);
        QFETCH(QString, expected);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* outside = new QLineEdit;
        outside->setAccessibleName(QStringLiteral("Outside"));
        column->addWidget(outside);
        auto* page = new QWidget;
        column->addWidget(page);
        auto* inside = new QVBoxLayout(page);
        // Made in the opposite order to where they stand.
        auto* below = new QLineEdit;
        below->setAccessibleName(QStringLiteral("Below"));
        auto* top = new QPushButton(QStringLiteral("Top"));
        inside->addWidget(top);
        inside->addWidget(below);
        if (proxy)
            page->setFocusProxy(below);
        top->setVisible(!late);
        below->setVisible(!late);
        activate(&window);

        keys::focusFirstStop(page);
        if (late) {
            QCOMPARE(QApplication::focusWidget(), page);
            if (elsewhere)
                outside->setFocus(Qt::MouseFocusReason);
            top->show();
            below->show();
        }
        auto focusName = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name) : QString();
        };
        QTRY_COMPARE(focusName(), expected);
        // It stays once there: later controls do not take it.
        auto* more = new QPushButton(QStringLiteral("More"));
        inside->insertWidget(0, more);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(more->isVisible());
        QVERIFY(QApplication::focusWidget() != more);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
