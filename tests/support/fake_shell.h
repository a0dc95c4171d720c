#pragma once
// What a page or a piece of the kit meets in its tests, without the router: a fake shell (the
// API over a server and the signed-in user), the messages a window says, and typing, pressing
// and choosing as a user does. Pages' tests take it with the page fixture (page_fixture.h).

#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "support/messages_said.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <optional>

namespace zorvane::testing {

using fake::FakeReply;
using fake::FakeServer;
using fake::Json;
using fake::RecordedRequest;

// The office user of the fake school, with these campuses.
inline AdminMe officeUser(QList<AdminCampus> campuses = {{1, "Main"}, {2, "City"}})
{
    AdminMe me;
    me.fullName = QStringLiteral("Sara Ahmed");
    me.campuses = std::move(campuses);
    return me;
}

// The shell as pages and the kit see it: the API over a server, and the signed-in user (none
// until a test sets one).
class FakeShell : public QObject, public ShellContext {
public:
    explicit FakeShell(const QString& baseUrl, std::optional<AdminMe> signedIn = std::nullopt,
                       const QString& token = QStringLiteral("t"))
        : user(std::move(signedIn)), api_(ApiClient::create(baseUrl, token))
    {
    }
    AdminApi& api() override { return api_; }
    const std::optional<AdminMe>& me() const override { return user; }

    std::optional<AdminMe> user;

private:
    AdminApi api_;
};

inline QString bodyText(const RecordedRequest& request) { return QString::fromStdString(request.json().dump()); }

// The button showing `text` inside `parent`.
inline QPushButton* buttonOf(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks the button showing `text` inside `parent`.
inline void press(QWidget* parent, const QString& text)
{
    QPushButton* button = buttonOf(parent, text);
    QVERIFY2(button, qPrintable("no button " + text));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of a one-line field as typed: into the field, all of it selected and
// erased, then the new text.
inline void type(AppTextField* field, const QString& text)
{
    QVERIFY(field && field->lineEdit());
    QLineEdit* line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(line, text);
}

// Presses Enter in a one-line field.
inline void enter(AppTextField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }

// Toggles a check box or chooses a radio button from the keyboard.
inline void toggle(QAbstractButton* box)
{
    QVERIFY(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

inline QStringList entriesOf(const QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// Picks an entry of a drop-down as a user would; the entries may still be on their way, as
// they are for a user who opens the list early.
inline void choose(QComboBox* combo, const QString& entry)
{
    QVERIFY(combo);
    QTRY_VERIFY2(combo->findText(entry) >= 0,
                 qPrintable(entry + " is not offered (" + entriesOf(combo).join(", ") + ")"));
    const int index = combo->findText(entry);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}
inline void choose(PickDropdown* drop, const QString& entry)
{
    QVERIFY(drop);
    choose(drop->comboBox(), entry);
}
inline void choose(AppDropdown* drop, const QString& entry)
{
    QVERIFY(drop);
    choose(drop->comboBox(), entry);
}

// Fills a record form in: "key=text" replaces a text field's text as typed, "key#i" picks the
// i-th entry of a choice.
inline void fillIn(RecordFields* form, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step.contains('#')) {
            PickDropdown* box = form->choiceBox(step.section('#', 0, 0));
            QVERIFY2(box, qPrintable(step));
            const int index = step.section('#', 1).toInt();
            box->comboBox()->setCurrentIndex(index);
            Q_EMIT box->comboBox()->activated(index);
            continue;
        }
        AppTextField* field = form->textField(step.section('=', 0, 0));
        QVERIFY2(field, qPrintable(step));
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), step.section('=', 1));
    }
}

// The text of a cell of a table.
inline QString cellText(GridTable* table, int row, int column)
{
    return table->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).text;
}

inline QStringList columnTexts(GridTable* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << cellText(table, row, column);
    return texts;
}

// The icon buttons of a cell: their tooltips, in order.
inline QStringList actionTips(GridTable* table, int row, int column)
{
    QStringList tips;
    for (const CellAction& action : table->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).actions)
        tips << action.tooltip;
    return tips;
}

// Clicks an icon button of a cell as a user would.
inline void pressAction(GridTable* table, int row, int column, int action)
{
    auto* view = table->table()->tableView();
    QTRY_VERIFY(view && !view->actionRect(row, column, action).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, column, action).center());
}

// An impatient user on a slow server: deletes a row, and while the reply is on its way asks
// for the row's delete again, by the bin or by the Delete key on the current row, confirming
// any question that comes up. `deletes` counts the DELETE requests sent for the row.
inline void deleteRowTwice(QWidget* window, GridTable* table, int row, int column, int bin, bool byKey,
                           const std::function<qsizetype()>& deletes)
{
    pressAction(table, row, column, bin);
    ConfirmPrompt* prompt = nullptr;
    QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
    prompt->confirmButton()->click();
    QTRY_COMPARE(deletes(), 1);
    QTRY_VERIFY(!window->findChild<ConfirmPrompt*>());
    if (byKey) {
        auto* view = table->table()->tableView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Delete);
    } else {
        pressAction(table, row, column, bin);
    }
    QCoreApplication::processEvents();
    if (auto* again = window->findChild<ConfirmPrompt*>())
        again->confirmButton()->click();
}

// Answers the "Discard changes?" that the last action asked over `window`: "Discard" or "Cancel";
// over a held save the question is whether to leave before checking it.
inline void answerDiscardChanges(QWidget* window, bool discard, const QString& title = "Discard changes?")
{
    ConfirmPrompt* prompt = nullptr;
    QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
    QCOMPARE(prompt->titleLabel()->text(), title);
    QTest::mouseClick(discard ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!window->findChild<ConfirmPrompt*>());
}

}  // namespace zorvane::testing
