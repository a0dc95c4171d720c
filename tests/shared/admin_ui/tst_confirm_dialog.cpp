// The confirmation question as the user meets it: a dialog from 640 pixels of window width,
// a bottom sheet below; the buttons in their order; every way of answering.
#include "shared/admin_ui/confirm_dialog.h"
#include "support/test_theme.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace zorvane;

namespace {

// The ways a test can answer the question. All but Confirm mean no, and DragDown is tried on the
// bottom sheet only.
enum class Answer { Confirm, Cancel, Escape, ClickOutside, DragDown };

// In order: title, message, text of the confirm button, and whether the action is destructive.
const ConfirmRequest kDelete{QStringLiteral("Are you sure to delete this record?"), QStringLiteral("Tuition fee"),
                             QStringLiteral("Delete"), true};

// A window with a screen inside it that asks the question through confirmDialog.
struct Stage {
    // Declared first and so destroyed last of the members. It owns the screen and, through it, the
    // field.
    QWidget window;
    QWidget* screen = new QWidget(&window);
    // Has the focus before the question opens, so tests can check that the focus returns to it.
    QPushButton* field = new QPushButton(QStringLiteral("Field"), screen);
    // Stays empty while the question is open, which keeps "not answered yet" apart from an answer
    // of false.
    std::optional<bool> answer;
    // A lambda's captures live in the lambda object, not in the coroutine's frame. Storing it here
    // keeps them alive while the coroutine waits for the answer.
    std::function<QCoro::Task<void>()> ask;
    QCoro::Task<void> running;

    // The width is set before the window is shown, since it decides between dialog and sheet. The
    // constructor then waits for the window to become active, because QApplication::focusWidget
    // reports a widget only in an active window.
    explicit Stage(int width)
    {
        window.resize(width, 700);
        screen->resize(window.size());
        window.show();
        field->setFocus();
        (void)QTest::qWaitForWindowActive(&window);
    }

    // A question still open is dismissed, and its answer taken in, before the stage goes.
    ~Stage()
    {
        // Covers tests that end, or fail, with the question still open. The coroutine writes to
        // answer through this, so the destructor runs the event loop until that has happened. If
        // open was never called there is nothing to wait for.
        if (auto* prompt = window.findChild<ConfirmPrompt*>())
            prompt->reject();
        if (ask)
            (void)QTest::qWaitFor([this] { return answer.has_value(); });
    }

    // Starts the question and returns its prompt. A QCoro task runs at once up to its first
    // suspension, so the prompt already exists when ask returns and can be found among the
    // window's children.
    ConfirmPrompt* open(ConfirmRequest request)
    {
        // The request is captured by value, as the caller's may be a temporary that is gone before
        // the answer comes.
        ask = [this, request]() -> QCoro::Task<void> { answer = co_await confirmDialog(screen, request); };
        running = ask();
        return window.findChild<ConfirmPrompt*>();
    }
};

}  // namespace

Q_DECLARE_METATYPE(Answer)

class ConfirmDialogTest : public QObject {
    Q_OBJECT

private slots:
    void formFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheet");
        // 639 and 640 pin the exact switch from sheet to dialog; the other two widths lie well to
        // either side.
        QTest::newRow("639 wide: sheet") << 639 << true;
        QTest::newRow("640 wide: dialog") << 640 << false;
        QTest::newRow("360 wide: sheet") << 360 << true;
        QTest::newRow("1280 wide: dialog") << 1280 << false;
    }

    void formFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sheet);
        Stage stage(width);
        ConfirmPrompt* prompt = stage.open(kDelete);
        QVERIFY(prompt);
        QCOMPARE(prompt->form(), sheet ? ConfirmPrompt::Form::Sheet : ConfirmPrompt::Form::Dialog);
        QVERIFY(prompt->isVisible());
        // The prompt covers the whole window and the panel is only a part of it, so a click beside
        // the panel still lands on the prompt.
        QCOMPARE(prompt->geometry(), stage.window.rect());
        const QRect panel = prompt->panel()->geometry();
        QVERIFY(prompt->rect().contains(panel));
        if (sheet) {
            // The sheet sits on the bottom edge and takes the full width.
            QCOMPARE(panel.bottom(), prompt->rect().bottom());
            QCOMPARE(panel.width(), width);
        } else {
            QCOMPARE(panel.center().y(), prompt->rect().center().y());
            QVERIFY(panel.left() >= 24);
            // For the narrowest dialog, 640 wide, margins of 24 on both sides would allow 592, so
            // the limit of 560 is the tighter one there.
            QVERIFY(panel.width() <= 560);
        }
    }

    void buttonsStandInTheirOrder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("order");
        // The order differs by form: Cancel is first on the left in the dialog, while the confirm
        // button is on top in the sheet.
        QTest::newRow("dialog: Cancel, then the confirm button") << 1000 << QStringList{"Cancel", "Delete"};
        QTest::newRow("sheet: the confirm button, then Cancel") << 400 << QStringList{"Delete", "Cancel"};
    }

    void buttonsStandInTheirOrder()
    {
        QFETCH(int, width);
        QFETCH(QStringList, order);
        Stage stage(width);
        ConfirmPrompt* prompt = stage.open(kDelete);
        const QList<QPushButton*> buttons = prompt->buttonsInOrder();
        QStringList texts;
        for (QPushButton* b : buttons)
            texts << b->text();
        QCOMPARE(texts, order);
        // Laid out in that order: side by side in the dialog, one under the other in the sheet.
        const QRect first = buttons[0]->geometry();
        const QRect second = buttons[1]->geometry();
        if (prompt->form() == ConfirmPrompt::Form::Dialog) {
            QVERIFY(first.right() < second.left());
            QCOMPARE(first.center().y(), second.center().y());
        } else {
            QVERIFY(first.bottom() < second.top());
            QCOMPARE(first.width(), second.width());
        }
        // Tab goes round the buttons in that order and stays inside.
        QCOMPARE(QApplication::focusWidget(), prompt->cancelButton());
        // The focus starts on Cancel in both forms, but its position differs: 0 in the dialog, 1
        // in the sheet. With two buttons the next one is (at + 1) % 2, so in the sheet Tab goes
        // from 1 to 0 and the second Tab goes back to 1.
        const int at = static_cast<int>(buttons.indexOf(prompt->cancelButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons[(at + 1) % 2]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons[at]);
    }

    void answers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("expected");
        // Both forms have to give the same result for the same answer, so each way is run at a
        // dialog width and at a sheet width.
        for (const int width : {1000, 400}) {
            const QByteArray form = width >= 640 ? "dialog" : "sheet";
            QTest::newRow(form + ": confirm") << width << Answer::Confirm << true;
            QTest::newRow(form + ": Cancel") << width << Answer::Cancel << false;
            QTest::newRow(form + ": Escape") << width << Answer::Escape << false;
            QTest::newRow(form + ": click outside") << width << Answer::ClickOutside << false;
        }
        // Only the sheet can be pulled away, so this row has no counterpart for the dialog.
        QTest::newRow("sheet: dragged down") << 400 << Answer::DragDown << false;
    }

    void answers()
    {
        QFETCH(int, width);
        QFETCH(Answer, how);
        QFETCH(bool, expected);
        Stage stage(width);
        ConfirmPrompt* prompt = stage.open(kDelete);
        // Opening the question must not answer it; otherwise the check after the switch could pass
        // without the action having done anything.
        QVERIFY(!stage.answer);

        switch (how) {
        case Answer::Confirm:
            QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
            break;
        case Answer::Cancel:
            QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
            break;
        case Answer::Escape:
            // The key goes to the widget with the focus, as from a real keyboard, and not straight
            // to the prompt.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Answer::ClickOutside:
            // The point lies in the top left corner, outside the panel in both forms: the dialog
            // keeps at least 24 pixels to its left, and the sheet rests on the bottom edge.
            QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(4, 4));
            break;
        case Answer::DragDown: {
            QWidget* panel = prompt->panel();
            // Starts 10 pixels below the panel's top edge, halfway across.
            const QPoint start(panel->width() / 2, 10);
            QTest::mousePress(panel, Qt::LeftButton, {}, start);
            // The event is built by hand so that it carries the left button as held with no button
            // newly changed, as a move during a drag does. It moves down by the panel's full
            // height, which is far enough to dismiss the sheet.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, panel->height())),
                             QPointF(panel->mapToGlobal(start + QPoint(0, panel->height()))), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(panel, &move);
            QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(0, panel->height()));
            break;
        }
        }

        // The coroutine may resume only after the event has been handled, and the prompt may be
        // deleted later still, so both are waited for instead of being checked at once.
        QTRY_VERIFY(stage.answer.has_value());
        QCOMPARE(*stage.answer, expected);
        QTRY_VERIFY(!stage.window.findChild<ConfirmPrompt*>());
        // Focus goes back to where it was.
        QCOMPARE(QApplication::focusWidget(), stage.field);
    }

    // Answered by keys, the keyboard goes straight back where it was: it never passes over the
    // other answer, which a reader would read out ("Cancel" after Delete was pressed).
    void answeringByKeysPassesOverNoOtherAnswer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("confirm");  // Space on the confirm button, else Escape on Cancel
        for (const int width : {1000, 400}) {
            const QByteArray form = width >= 640 ? "dialog" : "sheet";
            QTest::newRow(form + ": Space on confirm") << width << true;
            QTest::newRow(form + ": Escape") << width << false;
        }
    }

    void answeringByKeysPassesOverNoOtherAnswer()
    {
        QFETCH(int, width);
        QFETCH(bool, confirm);
        Stage stage(width);
        ConfirmPrompt* prompt = stage.open(kDelete);
        // The test relies on Cancel having the focus first: from there, Escape can be pressed
        // without any move of the focus.
        QTRY_COMPARE(QApplication::focusWidget(), prompt->cancelButton());
        // This move to the confirm button happens before the watch is connected, so it isn't taken
        // for part of the answer.
        if (confirm) {
            prompt->confirmButton()->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), prompt->confirmButton());
        }
        QPushButton* pressed = confirm ? prompt->confirmButton() : prompt->cancelButton();
        QPushButton* other = confirm ? prompt->cancelButton() : prompt->confirmButton();
        // The trail of widgets that got the focus after the key press. It is printed when the test
        // fails, so the path can be read from the output.
        QStringList reached;
        // The context of the connection below. It is declared after the list the lambda writes to
        // and is destroyed before it, which ends the connection before that list or the stage goes
        // away.
        QObject watch;
        connect(qApp, &QApplication::focusChanged, &watch, [&](QWidget*, QWidget* now) {
            // The new widget is null when the focus leaves all widgets; that step is recorded as
            // "(nothing)".
            reached << (now ? now->objectName() + "/" + now->accessibleName() + "/" +
                                  (qobject_cast<QPushButton*>(now) ? qobject_cast<QPushButton*>(now)->text() : QString())
                            : QStringLiteral("(nothing)"));
            // Leaves a marker as soon as the button that wasn't pressed gets the focus, even for a
            // moment. Looking only at the final focus would miss that.
            if (now == other)
                reached << QStringLiteral("THE OTHER ANSWER");
        });
        // Space presses the focused confirm button, while Escape is sent to Cancel; neither uses
        // the mouse, so the focus moves only because the prompt closes.
        if (confirm)
            QTest::keyClick(pressed, Qt::Key_Space);
        else
            QTest::keyClick(pressed, Qt::Key_Escape);
        QTRY_VERIFY(stage.answer.has_value());
        QCOMPARE(*stage.answer, confirm);
        QTRY_VERIFY(!stage.window.findChild<ConfirmPrompt*>());
        QCOMPARE(QApplication::focusWidget(), stage.field);
        QVERIFY2(!reached.contains(QStringLiteral("THE OTHER ANSWER")), qPrintable(reached.join(" > ")));
    }

    // As the application runs it, with its keyboard rules on: a screen reader hears the question
    // and its message when the prompt takes the focus; Tab and Shift+Tab go round its buttons
    // and never to the page behind; a focus sent behind it by the page comes back; Escape
    // answers no and the focus goes back to where it was.
    void theQuestionIsReadAndHoldsTheKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("dialog") << 1000;
        QTest::newRow("sheet") << 400;
    }

    void theQuestionIsReadAndHoldsTheKeyboard()
    {
        QFETCH(int, width);
        // Done before the stage is built, so the window and the prompt are created with the theme
        // in place.
        testing::installTestTheme();
        Stage stage(width);
        // A second control on the page, used later to pull the focus away from the question. It
        // needs its own show because a child added to a window already visible stays hidden.
        auto* behind = new QPushButton(QStringLiteral("Menu"), stage.screen);
        behind->show();
        // Gives the field the focus once more after the second button was added, so it is the
        // place to return to at the end.
        stage.field->setFocus();
        ConfirmPrompt* prompt = stage.open(kDelete);
        QVERIFY(prompt);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(prompt);
        QVERIFY(face);
        // Either role is accepted; both present the prompt as a question of its own and not as a
        // plain group of controls.
        QVERIFY2(face->role() == QAccessible::Dialog || face->role() == QAccessible::AlertMessage,
                 qPrintable(QString::number(face->role())));
        QCOMPARE(face->text(QAccessible::Name), kDelete.title);
        QCOMPARE(face->text(QAccessible::Description), kDelete.message);
        // The button that has the focus is read inside the question.
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        // Climbs from the focused button towards the root. It stops at the prompt, or ends with
        // null if the prompt is not among the button's accessible parents, and then the check
        // below fails.
        while (at && at->object() != prompt)
            at = at->parent();
        QVERIFY(at);

        const QList<QPushButton*> buttons = prompt->buttonsInOrder();
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            // Five steps over two buttons pass both ends of the order more than once, so a way out
            // to the page would show in either direction.
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                QVERIFY2(buttons.contains(qobject_cast<QPushButton*>(QApplication::focusWidget())),
                         qPrintable(QApplication::focusWidget()->objectName()));
            }
        }
        // The page puts the focus on one of its own controls: it comes back to the question.
        behind->setFocus();
        // The focus may come back only once the event loop runs, so this waits. Either button will
        // do.
        QTRY_VERIFY(buttons.contains(qobject_cast<QPushButton*>(QApplication::focusWidget())));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(stage.answer.has_value());
        QCOMPARE(*stage.answer, false);
        QCOMPARE(QApplication::focusWidget(), stage.field);
    }

    // The counterpart of DragDown in answers: the same press, move and release, but only 10 pixels
    // down.
    void aShortDragLeavesTheSheetOpen()
    {
        Stage stage(400);
        ConfirmPrompt* prompt = stage.open(kDelete);
        QWidget* panel = prompt->panel();
        // Kept from before the drag, since the panel has to return to exactly this place and size.
        const QRect resting = panel->geometry();
        const QPoint start(panel->width() / 2, 10);
        QTest::mousePress(panel, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 10)), QPointF(panel->mapToGlobal(start + QPoint(0, 10))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(0, 10));
        // Lets an answer that is merely queued arrive, so the empty result below means that none
        // was given.
        QCoreApplication::processEvents();
        QVERIFY(!stage.answer);
        QCOMPARE(panel->geometry(), resting);
    }

    void emptyMessageLeavesOutTheMessage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("dialog") << 1000;
        QTest::newRow("sheet") << 400;
    }

    void emptyMessageLeavesOutTheMessage()
    {
        QFETCH(int, width);
        Stage stage(width);
        // The message is empty here, and the prompt then creates no label for it: messageLabel
        // returns null, so callers must check it before use. Title and button text are unaffected.
        ConfirmPrompt* prompt = stage.open({QStringLiteral("Are You Sure To Change The Current Financial Year!"), {},
                                            QStringLiteral("Yes"), false});
        QVERIFY(!prompt->messageLabel());
        QCOMPARE(prompt->titleLabel()->text(), QStringLiteral("Are You Sure To Change The Current Financial Year!"));
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Yes"));
    }

    void textsAreShownAsGiven()
    {
        Stage stage(1000);
        ConfirmPrompt* prompt =
            stage.open({QStringLiteral("Delete"), QStringLiteral("<i>Ali</i> - voucher 12"), QStringLiteral("Delete"), true});
        // Titles and messages can hold names typed in by users, so both labels use plain text and
        // the tags appear as characters.
        QCOMPARE(prompt->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(prompt->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(prompt->messageLabel()->text(), QStringLiteral("<i>Ali</i> - voucher 12"));
    }

    void destructiveUsesTheDangerLook_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QString>("variant");
        // The last field of the request selects the look: true gives the confirm button the
        // variant "danger", false gives "filled".
        QTest::newRow("destructive") << true << "danger";
        QTest::newRow("ordinary") << false << "filled";
    }

    void destructiveUsesTheDangerLook()
    {
        QFETCH(bool, destructive);
        QFETCH(QString, variant);
        // Both forms are checked in one row. The stage lives inside the loop, so the first
        // question is dismissed by its destructor before the next window opens.
        for (const int width : {1000, 400}) {
            Stage stage(width);
            ConfirmPrompt* prompt = stage.open({QStringLiteral("Discard changes?"),
                                                QStringLiteral("What you entered on this form has not been saved."),
                                                QStringLiteral("Discard"), destructive});
            QCOMPARE(prompt->confirmButton()->property("variant").toString(), variant);
        }
    }

    void closingTheWindowAnswersFalse()
    {
        // Held by pointer instead of in a Stage, because the window has to be deleted while the
        // question is still open.
        auto window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        auto* screen = new QWidget(window.get());
        std::optional<bool> answer;
        // Kept in a named variable that outlives the coroutine, which reads its captures from it
        // on resuming. After the window is gone only answer is written; screen is no longer
        // touched by the lambda.
        auto ask = [&answer, screen]() -> QCoro::Task<void> { answer = co_await confirmDialog(screen, kDelete); };
        auto running = ask();
        QVERIFY(window->findChild<ConfirmPrompt*>());
        // The window and the prompt in it go away without an answer.
        window.reset();
        // The waiting coroutine must still finish when its prompt is destroyed, and it gets false,
        // so a caller never takes a closed window for consent.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
    }
};

QTEST_MAIN(ConfirmDialogTest)
#include "tst_confirm_dialog.moc"
