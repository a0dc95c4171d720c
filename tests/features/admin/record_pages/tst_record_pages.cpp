// Every page that lists, adds, edits or deletes records, against the demo school, as one table
// of pages by cases: two users on one record keep both their changes; every way out with
// unsaved edits asks "Discard changes?", another campus in the window's selector among them
// (the page then opens anew for it), and so do Escape, Cancel and close in an edit dialog
// holding typed changes, while leaving right after an answered save asks nothing; a refusal
// that comes after the page was left is told on the window; a slow list shows its loading sign, never "No record found."; a failed list
// says what failed and offers "Try again"; a failed page of a paged list keeps the page shown
// and its pager. The rows are in pages_<area>.h (see record_page.h).
#include "features/admin/record_pages/pages_academics.h"
#include "features/admin/record_pages/pages_accounts.h"
#include "features/admin/record_pages/pages_campus.h"
#include "features/admin/record_pages/pages_employees.h"
#include "features/admin/record_pages/pages_exams.h"
#include "features/admin/record_pages/pages_fees.h"
#include "features/admin/record_pages/pages_homework.h"
#include "features/admin/record_pages/pages_leave.h"
#include "features/admin/record_pages/pages_messages.h"
#include "features/admin/record_pages/pages_payroll.h"
#include "features/admin/record_pages/pages_settings.h"
#include "features/admin/record_pages/pages_students.h"
#include "features/admin/record_pages/pages_timetable.h"
#include "features/admin/record_pages/pages_users.h"
#include "features/admin/record_pages/record_page.h"

#include "core/http/api_client.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_frame.h"
#include "features/admin/admin_menu_views.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/criteria_steps.h"
#include "support/table_keys.h"
#include "support/demo_session.h"
#include "support/test_theme.h"
#include "support/messages_said.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

QList<RecordPage> recordPages()
{
    QList<RecordPage> pages;
    for (const QList<RecordPage>& area : {academicsPages(), accountsPages(), campusPages(), employeesPages(),
                                          examsPages(), feesPages(), homeworkPages(), leavePages(), messagesPages(), payrollPages(),
                                          settingsPages(), studentsPages(), timetablePages(), usersPages()})
        pages += area;
    return pages;
}

// The side menu, the frame's back, the user menu's "Sign out", and closing the window.
enum class WayOut { Menu, Back, SignOut, Close };

bool shownIn(const QWidget* widget, const QWidget* page) { return widget->isVisibleTo(page->window()); }

// A visible label of the page (or of a dialog over it) showing `text`, or ending with it after
// the name of its list ("The stops could not be loaded. <text>").
bool showsText(const QWidget* page, const QString& text)
{
    for (const QLabel* label : page->window()->findChildren<QLabel*>())
        if (shownIn(label, page) && (label->text() == text || label->text().endsWith(". " + text)))
            return true;
    return false;
}

QList<QWidget*> holdersOf(QWidget* page);

// A visible button, in an open dialog over the page first.
QPushButton* visibleButton(QWidget* page, const QString& text)
{
    for (QWidget* holder : holdersOf(page))
        for (QPushButton* button : holder->findChildren<QPushButton*>())
            if (shownIn(button, page) && button->text() == text)
                return button;
    return nullptr;
}

// What a user meets first: an open dialog over the page, else the page.
QList<QWidget*> holdersOf(QWidget* page)
{
    QList<QWidget*> holders;
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            holders << dialog;
    return holders << page;
}

// The input of a text field, one line or several, of `widget` or inside it.
QWidget* textInputOf(QWidget* widget)
{
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return widget;
    if (auto* edit = widget->findChild<QLineEdit*>())
        return edit;
    return widget->findChild<QPlainTextEdit*>();
}

// The text in a field's input.
QString textIn(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        return line->text();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(input))
        return lines->toPlainText();
    return {};
}

// The text field a user types into: by object name, else a record form's field by its key;
// in an open dialog over the page first.
QWidget* fieldOn(QWidget* page, const QString& name)
{
    if (!page)
        return nullptr;
    for (QWidget* holder : holdersOf(page)) {
        if (auto* named = holder->findChild<QWidget*>(name)) {
            if (QWidget* input = textInputOf(named))
                return input;
        }
        for (RecordFields* fields : holder->findChildren<RecordFields*>())
            if (AppTextField* text = fields->textField(name); text && text->isVisible())
                return text->lineEdit();
    }
    // A page that keeps its lines in a table: the first line's cell of that column, its field
    // opened by Return on the cell.
    for (QWidget* holder : holdersOf(page))
        if (AppTextField* text = testing::openFieldIn(holder, name))
            return text->lineEdit();
    return nullptr;
}


// "key=text" replaces a text field's text; "key#i" picks the i-th choice of a drop-down.
void fillIn(QWidget* page, const QStringList& steps)
{
    for (const QString& step : steps) {
        const QString key = step.section(step.contains('#') ? '#' : '=', 0, 0);
        if (step.contains('#')) {
            QComboBox* box = nullptr;
            for (QWidget* holder : holdersOf(page))
                for (RecordFields* fields : holder->findChildren<RecordFields*>())
                    if (PickDropdown* choice = fields->choiceBox(key); choice && !box)
                        box = choice->comboBox();
            if (!box)
                if (auto* named = page->window()->findChild<QWidget*>(key))
                    box = qobject_cast<QComboBox*>(named) ? qobject_cast<QComboBox*>(named) : named->findChild<QComboBox*>();
            // Else a drop-down by the name a reader says for it ("Campus").
            if (!box)
                for (QComboBox* named : page->findChildren<QComboBox*>())
                    if (!box && shownIn(named, page) && named->accessibleName().startsWith(key))
                        box = named;
            QVERIFY2(box, qPrintable(step));
            const int index = step.section('#', 1).toInt();
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
            continue;
        }
        QWidget* edit = fieldOn(page, key);
        QVERIFY2(edit, qPrintable(step));
        QMetaObject::invokeMethod(edit, "selectAll");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, step.section('=', 1));
    }
}

// Clicks the first action of row `row` that `matches`, in the first table of the page that
// shows one.
bool pressRowAction(QWidget* page, int row, const std::function<bool(const CellAction&)>& matches)
{
    for (tables::CellTableView* view : page->findChildren<tables::CellTableView*>()) {
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        if (!shownIn(view, page) || !model || model->rowCount() <= row)
            continue;
        const tables::TableData& data = model->tableData();
        for (int column = 0; column < int(data.columns.size()); ++column) {
            const std::vector<CellAction>& actions = data.cell(row, column).actions;
            for (int i = 0; i < int(actions.size()); ++i) {
                if (!matches(actions[std::size_t(i)]))
                    continue;
                const QRect rect = view->actionRect(row, column, i);
                if (rect.isNull())
                    return false;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
                return true;
            }
        }
    }
    return false;
}

QByteArray adminPath(const QByteArray& endpoint) { return QByteArray(FakeServer::adminPrefix) + endpoint; }

}  // namespace

Q_DECLARE_METATYPE(zorvane::testing::RecordPage)
Q_DECLARE_METATYPE(WayOut)

class RecordPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;
    QStringList errorSnacks;
    QStringList savedSnacks;

    AdminFrame* frame() const
    {
        return session->shell() ? qobject_cast<AdminFrame*>(session->shell()->frame()) : nullptr;
    }
    Router* router() const { return session->root->router(); }

    ConfirmPrompt* prompt() const
    {
        for (ConfirmPrompt* prompt : session->root->window()->findChildren<ConfirmPrompt*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }

    QAbstractButton* dashboardEntry() const
    {
        for (QAbstractButton* row : frame()->navMenu()->findChildren<QAbstractButton*>())
            if (row->objectName().startsWith("menu-/-") && row->isVisible())
                return row;
        return nullptr;
    }

    // Opens the page over the dashboard, so that there is a way back, once it has loaded.
    QWidget* openOverDashboard(const QString& location)
    {
        router()->go("/");
        if (!session->settle())
            return nullptr;
        session->server->clearRequests();
        router()->push(location);
        return session->settle() ? session->screen() : nullptr;
    }

    void takeWayOut(WayOut way)
    {
        switch (way) {
        case WayOut::Menu:
            QVERIFY(dashboardEntry());
            QTest::mouseClick(dashboardEntry(), Qt::LeftButton);
            break;
        case WayOut::Back:
            QTest::mouseClick(frame()->leadingButton(), Qt::LeftButton);
            break;
        case WayOut::SignOut:
            for (QAction* action : frame()->userMenu()->actions())
                if (action->data() == QStringLiteral("signout"))
                    action->trigger();
            break;
        case WayOut::Close:
            session->root->close();
            break;
        }
    }

    // The rows that fill in what a case needs.
    static void addRows(const std::function<bool(const RecordPage&)>& takes)
    {
        QTest::addColumn<RecordPage>("page");
        int rows = 0;
        for (const RecordPage& page : recordPages())
            if (takes(page) && ++rows)
                QTest::newRow(qPrintable(page.name)) << page;
        if (rows == 0)
            QTest::newRow("no page yet") << RecordPage{};
    }

    // The requests sent to an endpoint or a record under it ("hostel-rooms", "hostel-rooms/1").
    QList<RecordedRequest> sentUnder(const QByteArray& method, const QByteArray& endpoint) const
    {
        QList<RecordedRequest> sent;
        for (const RecordedRequest& r : session->server->requests())
            if (r.method == method && (r.rawPath == adminPath(endpoint) || r.rawPath.startsWith(adminPath(endpoint) + '/')))
                sent << r;
        return sent;
    }

    // The demo school as a case needs it, before the page opens.
    void prepare(const RecordPage& page)
    {
        if (!page.prepare)
            return;
        AdminApi other(ApiClient::create(session->server->baseUrl().toString(), session->school->signIn()));
        QCoro::waitFor(page.prepare(other));
    }

    // Waits as DemoSession::settle does, or until the page has asked for `list` (a list that
    // comes once its criteria are chosen, which may never answer).
    bool settleOrAsked(const QByteArray& list)
    {
        qsizetype seen = -1;
        int quiet = 0;
        return QTest::qWaitFor(
            [&] {
                if (!list.isEmpty() && !session->server->requestsTo("GET", adminPath(list)).isEmpty())
                    return true;
                const qsizetype now = session->server->requestCount();
                quiet = now == seen && nothingUnderWay(*session->server) && session->screen()
                            && !demoScreenBusy(session->screen())
                        ? quiet + 1
                        : 0;
                seen = now;
                return quiet >= 2;
            },
            10000);
    }

    // Fills in `steps` as fillIn reads them; "criteria": the first choice of each of the page's
    // criteria left empty, each once the choices it brings have come, until `list` is asked for.
    void fillSteps(QWidget* screen, const QStringList& steps, const QByteArray& list = {})
    {
        for (const QString& step : steps) {
            if (step != QLatin1String("criteria")) {
                // Each once the choices the step before brings have come.
                fillIn(screen, {step});
                QVERIFY(session->settle());
                continue;
            }
            for (int round = 0; round < 8 && chooseFirstCriterion(screen); ++round) {
                QVERIFY(settleOrAsked(list));
                if (!list.isEmpty() && !session->server->requestsTo("GET", adminPath(list)).isEmpty())
                    break;
            }
        }
    }

    // On a page whose list comes with a search, fills in what it asks and presses its button.
    void bringList(const RecordPage& page)
    {
        if (page.listButton.isEmpty() && page.listSteps.isEmpty())
            return;
        QVERIFY(session->settle());
        QWidget* screen = session->screen();
        QVERIFY(screen);
        if (page.listButton.isEmpty()) {
            fillSteps(screen, page.listSteps, page.list);
            return;
        }
        fillSteps(screen, page.listSteps);
        QPushButton* button = visibleButton(screen, page.listButton);
        QVERIFY2(button, qPrintable(page.listButton));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Waits for the page's first form field and types into it.
    QWidget* typeInto(QWidget* page, const QString& field)
    {
        QWidget* edit = nullptr;
        if (!QTest::qWaitFor([&] { return (edit = fieldOn(page, field)) && edit->isVisible() && edit->isEnabled(); }))
            return nullptr;
        edit->setFocus();
        QTest::keyClicks(edit, " typed");
        return edit;
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        quickSnacks();
    }
    void cleanupTestCase() { session.reset(); }
    void init()
    {
        errorSnacks.clear();
        savedSnacks.clear();
        // Through a relay that passes everything on, but for the answer a case tells it to lose.
        QVERIFY(DemoSession::keptFor(session, {1440, 900}, true, [this](DemoSession& made) {
            connect(SnackHost::of(made.root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
                (error ? errorSnacks : savedSnacks) << message;
            });
        }));
    }
    void cleanup() { DemoSession::endRow(session); }

    // Two users on one record: the other user saves a change of one field while this user's
    // edit is open; this user changes another field and saves. Both changes are sent, no
    // question is asked, this user is told the record was saved, and the other user's change
    // is still on the school.
    void twoUsersKeepBothChanges_data()
    {
        addRows([](const RecordPage& page) { return bool(page.otherUser); });
    }
    void twoUsersKeepBothChanges()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        prepare(page);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        // A record that comes with a search is searched, then edited where it shows.
        bringList(page);
        if (page.openEdit)
            page.openEdit(screen);
        else if (page.listButton.isEmpty())
            QTRY_VERIFY(pressRowAction(screen, page.editRow, isEditAction));
        // An edit that reads its record first opens once the read has come.
        QVERIFY(session->settle());
        QWidget* edit = nullptr;
        if (!page.change)
            QTRY_VERIFY((edit = fieldOn(screen, page.editField)) && edit->isVisible());
        QVERIFY(session->settle());

        QueryMap read;
        if (!page.list.isEmpty())
            if (const QList<RecordedRequest> reads = session->server->requestsTo("GET", adminPath(page.list)); !reads.isEmpty())
                for (const auto& [key, value] : reads.last().queryPairs())
                    read.set(key, value);
        AdminApi other(ApiClient::create(session->server->baseUrl().toString(), session->school->signIn()));
        QCoro::waitFor(page.otherUser(other, read));

        session->server->clearRequests();
        savedSnacks.clear();
        if (page.change) {
            page.change(screen);
            if (QTest::currentTestFailed())
                return;
        } else if (page.editText.isEmpty()) {
            QTest::keyClicks(edit, " 2");
        } else {
            QMetaObject::invokeMethod(edit, "selectAll");
            QTest::keyClicks(edit, page.editText);
        }
        const QString typed = edit ? textIn(edit) : QString();
        QPushButton* save = nullptr;
        QTRY_VERIFY((save = visibleButton(screen, page.saveLabel)) && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QList<RecordedRequest> saves;
        QTRY_VERIFY(!(saves = sentUnder(page.editMethod, page.save)).isEmpty());
        QVERIFY(!session->root->window()->findChild<SaveConflictDialog*>());
        const Json sent = saves.last().json();
        if (edit && page.editText.isEmpty())
            QCOMPARE(QString::fromStdString(sent.value(page.editField.toStdString(), std::string())), typed.trimmed());
        if (edit)
            QCOMPARE(typed, page.editText.isEmpty() ? typed : page.editText);
        if (page.bothKept)
            page.bothKept(sent);
        if (!page.savedText.isEmpty()) {
            const auto told = [&] {
                return std::any_of(savedSnacks.begin(), savedSnacks.end(),
                                   [&](const QString& said) { return said.startsWith(page.savedText); });
            };
            QTRY_VERIFY2(told() || !errorSnacks.isEmpty(), qPrintable(savedSnacks.join(", ")));
            QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(", ")));
        }
        if (page.otherKept) {
            const QString lost = QCoro::waitFor(page.otherKept(other, read));
            QVERIFY2(lost.isEmpty(), qPrintable(lost));
        }
    }

    // Another user moves the record this user edits off the list as it was read (out of the
    // search, pages on, or deletes it) before this user saves: the save reads it again by its
    // id, and sends the other user's change with this user's; a record that is gone is not
    // saved over, and the page says so. Nothing of the other user's is undone.
    void aRecordMovedOffTheListIsReadAgainByItsId_data()
    {
        addRows([](const RecordPage& page) { return bool(page.moveAway); });
    }
    void aRecordMovedOffTheListIsReadAgainByItsId()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        prepare(page);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        if (!page.movedSearch.isEmpty()) {
            RecordList* list = screen->findChild<RecordList*>();
            QVERIFY(list && list->searchField());
            session->server->clearRequests();
            list->searchField()->setFocus();
            QTest::keyClicks(list->searchField(), page.movedSearch);
            QTest::keyClick(list->searchField(), Qt::Key_Return);
            QTRY_COMPARE(list->search(), page.movedSearch);
            QVERIFY(session->settle());
        } else if (page.searchFirst) {
            session->server->clearRequests();
            page.searchFirst(screen);
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY(!session->server->requests().isEmpty());
            QVERIFY(session->settle());
        }
        QTRY_VERIFY(pressRowAction(screen, page.editRow, isEditAction));
        QVERIFY(session->settle());
        QWidget* edit = nullptr;
        if (!page.change)
            QTRY_VERIFY((edit = fieldOn(screen, page.editField)) && edit->isVisible());

        AdminApi other(ApiClient::create(session->server->baseUrl().toString(), session->school->signIn()));
        QCoro::waitFor(page.moveAway(other));
        session->server->clearRequests();
        errorSnacks.clear();
        if (page.change) {
            page.change(screen);
            if (QTest::currentTestFailed())
                return;
        } else if (page.editText.isEmpty()) {
            QTest::keyClicks(edit, " 2");
        } else {
            QMetaObject::invokeMethod(edit, "selectAll");
            QTest::keyClicks(edit, page.editText);
        }
        const QString typed = edit ? textIn(edit) : QString();
        QPushButton* save = nullptr;
        QTRY_VERIFY((save = visibleButton(screen, page.saveLabel)) && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        if (page.movedKept) {
            QList<RecordedRequest> saves;
            QTRY_VERIFY(!(saves = sentUnder(page.editMethod, page.save)).isEmpty());
            page.movedKept(saves.last().json());
            QVERIFY(session->settle());
            QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(", ")));
            return;
        }
        QTRY_VERIFY2(errorSnacks.contains(kRecordGone), qPrintable(errorSnacks.join(", ")));
        QVERIFY(session->settle());
        QVERIFY(sentUnder(page.editMethod, page.save).isEmpty());
        QVERIFY(sentUnder("POST", page.save).isEmpty());
        // The edit stays open with what was typed.
        if (edit) {
            QVERIFY(edit->isVisible());
            QCOMPARE(textIn(edit), typed);
        }
    }

    // A record another client wrote with nulls, keys no form shows and numbers as text, saved
    // unchanged and with one change: what this user did not touch goes back exactly as loaded.
    void anEditSendsBackWhatItDidNotTouch_data()
    {
        QTest::addColumn<RecordPage>("page");
        QTest::addColumn<bool>("changed");
        for (const RecordPage& page : recordPages()) {
            if (page.records.isEmpty() && page.record.isEmpty())
                continue;
            QTest::newRow(qPrintable(page.name + ", unchanged")) << page << false;
            QTest::newRow(qPrintable(page.name + ", one change")) << page << true;
        }
    }
    void anEditSendsBackWhatItDidNotTouch()
    {
        QFETCH(RecordPage, page);
        QFETCH(bool, changed);
        prepare(page);
        AdminApi other(ApiClient::create(session->server->baseUrl().toString(), session->school->signIn()));
        // A record as the other client writes it: an empty text as null, numbers (other than ids)
        // as text, and two keys no form of ours has.
        const auto written = [](Json record) {
            for (auto& [key, value] : record.items()) {
                const bool anId = key == "id" || QString::fromStdString(key).endsWith("Id");
                if (value.is_string() && value.get<std::string>().empty())
                    value = nullptr;
                else if (value.is_number() && !anId)
                    value = asText(value).toStdString();
            }
            record["remark"] = nullptr;
            record["legacyCode"] = "0";
            return record;
        };
        std::map<std::string, Json> loaded;
        QByteArray putUnder = page.records;
        if (!page.record.isEmpty()) {
            // The one record the page opens with.
            putUnder = page.recordSave.isEmpty() ? page.record : page.recordSave;
            const QString path = QString::fromLatin1(page.record);
            const auto read = [&] {
                const Json answer = QCoro::waitFor(other.getMap(path));
                return page.recordIn.isEmpty() ? answer : member(answer, page.recordIn.toStdString());
            };
            const Json record = read();
            const QString putPath =
                page.recordSave.isEmpty() ? path : QString::fromLatin1(page.recordSave) + "/" + asText(member(record, "id"));
            QCoro::waitFor(other.put(putPath, written(record)));
            loaded[""] = read();
        } else {
            const QString records = QString::fromLatin1(page.records);
            for (const Json& row : rowsOf(QCoro::waitFor(other.getMap(records)))) {
                const QString path = records + "/" + asText(member(row, "id"));
                const Json record = page.readsOne ? QCoro::waitFor(other.getMap(path)) : row;
                QCoro::waitFor(other.put(path, written(record)));
            }
            for (const Json& row : rowsOf(QCoro::waitFor(other.getMap(records)))) {
                const QString id = asText(member(row, "id"));
                loaded[id.toStdString()] = page.readsOne ? QCoro::waitFor(other.getMap(records + "/" + id)) : row;
            }
        }
        QVERIFY(!loaded.empty());

        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        if (page.openEdit)
            page.openEdit(screen);
        else
            QTRY_VERIFY(pressRowAction(screen, page.editRow, isEditAction));
        QVERIFY(session->settle());
        QWidget* edit = nullptr;
        QTRY_VERIFY((edit = fieldOn(screen, page.editField)) && edit->isVisible());
        session->server->clearRequests();
        if (changed)
            QTest::keyClicks(edit, " 2");
        const QString typed = textIn(edit).trimmed();
        QPushButton* save = nullptr;
        QTRY_VERIFY((save = visibleButton(screen, page.saveLabel)) && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QList<RecordedRequest> saves;
        QTRY_VERIFY(!(saves = sentUnder("PUT", putUnder)).isEmpty());
        const Json sent = saves.last().json();
        const std::string id =
            page.record.isEmpty() ? QString::fromLatin1(saves.last().rawPath).section('/', -1).toStdString() : "";
        QVERIFY2(loaded.count(id), id.c_str());
        QVERIFY(sent.is_object());
        for (const auto& [key, value] : loaded.at(id).items()) {
            const Json expected = changed && key == page.editField.toStdString() ? Json(typed.toStdString()) : value;
            if (page.formKeys && !sent.contains(key))
                continue;
            QVERIFY2(sent.contains(key), key.c_str());
            if (page.numbers.contains(QString::fromStdString(key))) {
                QVERIFY2(sent.at(key).is_number() && asNum(sent.at(key)) == asNum(expected), key.c_str());
                continue;
            }
            QVERIFY2(sent.at(key) == expected, qPrintable(QString::fromStdString(key + ": " + sent.at(key).dump() +
                                                                                    " sent, " + expected.dump() + " loaded")));
        }
        if (page.formKeys)
            QVERIFY2(sent.contains(page.editField.toStdString()), qPrintable(page.editField));
    }

    // Every way out of a page with unsaved edits asks first; "Cancel" keeps the page and what
    // was typed.
    void everyWayOutAsksFirst_data()
    {
        QTest::addColumn<RecordPage>("page");
        QTest::addColumn<WayOut>("way");
        const QPair<const char*, WayOut> ways[] = {
            {"menu", WayOut::Menu}, {"back", WayOut::Back}, {"sign out", WayOut::SignOut}, {"close", WayOut::Close}};
        for (const RecordPage& page : recordPages())
            if (!page.field.isEmpty())
                for (const auto& [name, way] : ways)
                    QTest::addRow("%s, %s", qPrintable(page.name), name) << page << way;
    }
    void everyWayOutAsksFirst()
    {
        QFETCH(RecordPage, page);
        QFETCH(WayOut, way);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        QVERIFY(!UnsavedEdits::in(screen));
        QWidget* edit = typeInto(screen, page.field);
        QVERIFY(edit);
        const QString typed = textIn(edit);
        QVERIFY(UnsavedEdits::in(screen));

        takeWayOut(way);
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt() && !router()->isAsking());
        QCOMPARE(session->screen(), screen.data());
        QCOMPARE(textIn(edit), typed);
        QVERIFY(session->root->isVisible());

        takeWayOut(way);
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        if (way == WayOut::Close)
            QTRY_VERIFY(!session->root->isVisible());
        else
            QTRY_VERIFY(!screen);
    }

    // Another campus in the window's selector is a way out of the page: with work typed it asks
    // first, and "Cancel" keeps the campus before, selected, and the work. Then the page opens
    // anew for the new campus: everything it reads (and so every change it sends) goes to the
    // campus the selector shows.
    void aCampusSwitchReopensThePageForTheNewCampus_data()
    {
        QTest::addColumn<RecordPage>("page");
        QTest::addColumn<bool>("typed");
        // With work typed where the page has a field to type into; untouched elsewhere. A page
        // with several rows (each a record moved away another way) is tried once per field.
        QSet<QString> tried;
        for (const RecordPage& page : recordPages()) {
            const QString key = page.location + '\n' + page.field;
            if (tried.contains(key))
                continue;
            tried.insert(key);
            QTest::addRow("%s, %s", qPrintable(page.name), page.field.isEmpty() ? "untouched" : "typed")
                << page << !page.field.isEmpty();
        }
    }
    void aCampusSwitchReopensThePageForTheNewCampus()
    {
        QFETCH(RecordPage, page);
        QFETCH(bool, typed);
        auto* campus = frame()->findChild<QComboBox*>("campus-select");
        QVERIFY(campus && campus->isVisible() && campus->count() >= 3);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        const int before = campus->currentIndex();
        QVERIFY(before + 1 < campus->count());
        const QString after = campus->itemText(before + 1);
        const QByteArray afterId = QByteArray::number(campus->itemData(before + 1).toLongLong());
        const auto chooseNext = [campus] {
            campus->setFocus();
            QTest::keyClick(campus, Qt::Key_Down);
        };
        ConfirmPrompt* question = nullptr;
        if (typed) {
            QWidget* edit = typeInto(screen, page.field);
            QVERIFY(edit);
            const QString text = textIn(edit);
            QVERIFY(UnsavedEdits::in(screen));
            session->server->clearRequests();
            chooseNext();
            QTRY_VERIFY((question = prompt()));
            QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!prompt() && !router()->isAsking());
            QCOMPARE(campus->currentIndex(), before);
            QCOMPARE(session->screen(), screen.data());
            QCOMPARE(textIn(edit), text);
            QVERIFY(!AdminContext::of(screen) || !AdminContext::of(screen)->campusId()
                    || QByteArray::number(*AdminContext::of(screen)->campusId()) != afterId);
            QVERIFY(session->settle());
            QCOMPARE(session->server->requestCount(), 0);
        }

        session->server->clearRequests();
        chooseNext();
        if (typed) {
            QTRY_VERIFY((question = prompt()));
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        } else {
            QVERIFY(!prompt());
        }
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(session->screen());
        QCOMPARE(campus->currentText(), after);
        QCOMPARE(router()->location().toString(), page.location);
        // The page reads again, all of it for the campus shown.
        if (!page.list.isEmpty() && page.listButton.isEmpty() && page.listSteps.isEmpty())
            QTRY_VERIFY(!session->server->requestsTo("GET", adminPath(page.list)).isEmpty());
        QTRY_VERIFY(session->server->requestCount() > 0);
        QVERIFY(session->settle());
        for (const RecordedRequest& r : session->server->requests())
            QVERIFY2(r.header("X-Campus-Id") == afterId, r.target.constData());
    }

    // Escape, Cancel and the window's close in a record's edit dialog: untouched, it closes at
    // once; holding typed changes, it asks "Discard changes?" (a question that takes the
    // keyboard and holds Tab), "Cancel" keeps the dialog and what was typed, "Discard" closes
    // it and sends nothing.
    void anEditDialogAsksBeforeDroppingTypedChanges_data()
    {
        QTest::addColumn<RecordPage>("page");
        QTest::addColumn<QString>("way");
        for (const RecordPage& page : recordPages())
            if (!page.editField.isEmpty() && !page.moveAway && page.listButton.isEmpty() && !page.change)
                for (const char* way : {"Escape", "Cancel", "close"})
                    QTest::addRow("%s, %s", qPrintable(page.name), way) << page << QString(way);
    }
    void anEditDialogAsksBeforeDroppingTypedChanges()
    {
        QFETCH(RecordPage, page);
        QFETCH(QString, way);
        prepare(page);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        bringList(page);
        const auto shownDialog = [&]() -> FormDialog* {
            for (FormDialog* dialog : session->root->window()->findChildren<FormDialog*>())
                if (dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        // The row's Edit answers again once the edit before has wound up: pressed until a
        // dialog opens (or the page shows its edit in place).
        const auto openEdit = [&]() -> QPointer<FormDialog> {
            if (page.openEdit)
                page.openEdit(screen);
            else if (!QTest::qWaitFor([&] {
                         if (shownDialog())
                             return true;
                         pressRowAction(screen, page.editRow, isEditAction);
                         return false;
                     }, 10000) && !session->settle())
                return nullptr;
            if (!session->settle())
                return nullptr;
            return shownDialog();
        };
        const auto dismiss = [&way](FormDialog* dialog) {
            if (way == "Escape")
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
            else if (way == "Cancel")
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            else
                dialog->close();
        };
        QPointer<FormDialog> dialog = openEdit();
        if (!dialog)
            QSKIP("This page edits its record in place, not in a dialog");

        // Untouched: it closes at once.
        dismiss(dialog);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QVERIFY(!prompt());

        QVERIFY((dialog = openEdit()));
        QWidget* edit = nullptr;
        QTRY_VERIFY((edit = fieldOn(screen, page.editField)) && edit->isVisible() && edit->isEnabled());
        edit->setFocus();
        QTest::keyClicks(edit, " 2");
        const QString typed = textIn(edit);
        session->server->clearRequests();

        dismiss(dialog);
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QCOMPARE(question->confirmButton()->text(), QString("Discard"));
        // The keyboard is on the question and Tab stays in it.
        QTRY_VERIFY(QApplication::focusWidget() && question->isAncestorOf(QApplication::focusWidget()));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() && question->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(textIn(edit), typed);

        dismiss(dialog);
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QVERIFY(session->settle());
        QVERIFY(sentUnder(page.editMethod, page.save).isEmpty());
    }

    // The user left the page while its save was out, and was asked nothing, as what was typed
    // is in that save; the school's server refused it: the refusal is told on the window,
    // naming the page.
    void aRefusalAfterLeavingIsToldOnTheWindow_data()
    {
        addRows([](const RecordPage& page) { return (!page.field.isEmpty() || page.act) && !page.save.isEmpty(); });
    }
    void aRefusalAfterLeavingIsToldOnTheWindow()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        fillSteps(screen, page.formSteps);
        const QString refusal = "This record was changed by another user. Please refresh and try again.";
        session->server->enqueueAdmin(page.saveMethod, page.save,
                                      FakeReply::json(409, Json{{"error", refusal.toStdString()}}).withDelay(400));
        if (page.act) {
            page.act(screen);
        } else {
            QVERIFY(typeInto(screen, page.field));
            fillIn(screen, page.fill);
            QPushButton* save = visibleButton(screen, page.saveLabel);
            QVERIFY(save);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(!session->server->requestsTo(page.saveMethod, adminPath(page.save)).isEmpty());

        // What was typed is in the save under way: leaving asks nothing about it.
        takeWayOut(WayOut::Menu);
        QTRY_VERIFY(!screen);
        QVERIFY(!prompt());
        QTRY_COMPARE(errorSnacks, QStringList{page.title + " not saved: " + refusal});
    }

    // A save whose answer is lost after it reached the school (the relay breaks the connection
    // once the school has answered): "Reload and check" says in words whether it was booked,
    // by what the school answered it. Booked, the hold ends and Save, if it is offered, sends
    // nothing the school then holds twice; not booked (the school refused it), the hold ends
    // and says so. It is never left untold on a page whose reads can show it.
    void aLostAnswerIsCheckedAndSaid_data()
    {
        addRows([](const RecordPage& page) { return (!page.field.isEmpty() || page.act) && !page.save.isEmpty(); });
    }
    void aLostAnswerIsCheckedAndSaid()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        prepare(page);
        const QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        bringList(page);
        QVERIFY(session->settle());
        fillSteps(screen, page.formSteps);
        session->relay->loseNext(page.saveMethod, adminPath(page.save), SaveRelay::Loss::BrokenAfterSending);
        if (page.act) {
            page.act(screen);
        } else {
            QVERIFY(typeInto(screen, page.field));
            fillIn(screen, page.fill);
            QPushButton* save = visibleButton(screen, page.saveLabel);
            QVERIFY(save);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostAnswerStatus().has_value(), 10000);
        const bool booked = *session->relay->lostAnswerStatus() / 100 == 2;
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 10000);
        QVERIFY2(errorSnacks.filter("it may or may not have been saved").size() == 1, qPrintable(errorSnacks.join(" / ")));
        const QList<RecordedRequest> sent = sentUnder(page.saveMethod, page.save);
        QCOMPARE(sent.size(), 1);

        errorSnacks.clear();
        savedSnacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        if (!page.untold.isEmpty()) {
            // No read shows it: held, and said in the page's words.
            QTRY_VERIFY2(errorSnacks.contains(page.untold), qPrintable(errorSnacks.join(" / ")));
            QVERIFY(session->root->findChild<QPushButton*>("reloadAndCheck"));
            QCOMPARE(sentUnder(page.saveMethod, page.save).size(), 1);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!session->root->findChild<QPushButton*>("reloadAndCheck") || !errorSnacks.isEmpty(), 10000);
        QVERIFY2(!session->root->findChild<QPushButton*>("reloadAndCheck"),
                 qPrintable("still held: " + errorSnacks.join(" / ")));
        if (!booked) {
            QTRY_VERIFY2(!errorSnacks.isEmpty(), "not booked, and nothing said");
            QVERIFY(savedSnacks.isEmpty());
            return;
        }
        QTRY_VERIFY2(!savedSnacks.isEmpty(), qPrintable("booked, and said: " + errorSnacks.join(" / ")));
        QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(" / ")));
        // As after an answered save: a new record's form starts afresh, and pressed again adds
        // none like it; a form that keeps what it saved (a structure, a record edited) holds
        // nothing unsaved.
        if (page.saveMethod != "POST")
            return;
        if (QWidget* typed = page.act || !screen ? nullptr : fieldOn(screen, page.field); typed && typed->isVisible()) {
            if (textIn(typed).contains("typed")) {
                QVERIFY(!UnsavedEdits::in(screen));
            } else if (QPushButton* again = visibleButton(screen, page.saveLabel); again && again->isEnabled()) {
                QTest::mouseClick(again, Qt::LeftButton);
                QVERIFY(session->settle());
            }
        }
        qsizetype same = 0;
        for (const RecordedRequest& r : sentUnder(page.saveMethod, page.save))
            same += r.body == sent.first().body && r.rawPath == sent.first().rawPath ? 1 : 0;
        QCOMPARE(same, 1);
    }

    // A save answered: what the page showed is replaced (its list read again, a new record's
    // form started afresh, the record read again), and the user leaves at once through the
    // side menu: the dashboard opens, and nothing asks about unsaved work there.
    void leavingRightAfterASaveAsksNothing_data()
    {
        addRows([](const RecordPage& page) {
            return (!page.field.isEmpty() || page.act) && !page.save.isEmpty() && !page.refused;
        });
    }
    void leavingRightAfterASaveAsksNothing()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        prepare(page);
        QVERIFY(openOverDashboard(page.location));
        bringList(page);
        QVERIFY(session->settle());
        QPointer<QWidget> screen = session->screen();
        QVERIFY(screen);
        fillSteps(screen, page.formSteps);
        const qsizetype before = sentUnder(page.saveMethod, page.save).size();
        if (page.act) {
            page.act(screen);
        } else {
            QVERIFY(typeInto(screen, page.field));
            fillIn(screen, page.fill);
            QVERIFY(UnsavedEdits::in(screen));
            QPushButton* save = visibleButton(screen, page.saveLabel);
            QVERIFY(save);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(sentUnder(page.saveMethod, page.save).size() > before);
        // Once what the answer brought is shown: the page, or where its save led.
        QVERIFY(session->settle());
        QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        if (router()->location().toString() == QLatin1String("/")) {
            // The save itself led back to the dashboard the page was opened over.
            QTRY_VERIFY(!screen);
            QVERIFY(!prompt());
            return;
        }
        screen = session->screen();
        QVERIFY(screen);
        QVERIFY(!UnsavedEdits::asksBeforeLeaving(screen));

        takeWayOut(WayOut::Menu);
        QCOMPARE(router()->location().toString(), QString("/"));
        QVERIFY(!prompt());
        QTRY_VERIFY(!screen);
        QVERIFY(session->settle());
        QVERIFY(!prompt());
    }

    // Save pressed by keys and refused, on the spot or by the school with a message for a
    // field: the keyboard goes to the first field in error, which is read with its message; a
    // field marked required is read as required.
    void aRefusedSaveTakesTheKeyboardToTheFieldInError_data()
    {
        addRows([](const RecordPage& page) { return !page.field.isEmpty() && !page.save.isEmpty(); });
    }
    void aRefusedSaveTakesTheKeyboardToTheFieldInError()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        QPointer<QWidget> screen = openOverDashboard(page.location);
        QVERIFY(screen);
        fillSteps(screen, page.formSteps);
        QWidget* field = nullptr;
        QTRY_VERIFY((field = fieldOn(screen, page.field)) && field->isVisible() && field->isEnabled());
        QStringList unread;
        for (QWidget* widget : screen->findChildren<QWidget*>()) {
            QString label;
            if (auto* line = qobject_cast<FieldLineEdit*>(widget))
                label = line->label();
            else if (auto* combo = qobject_cast<FieldComboBox*>(widget))
                label = combo->label();
            else if (auto* text = qobject_cast<FieldTextEdit*>(widget); text && text->findChild<QLabel*>())
                label = text->findChild<QLabel*>()->text();
            if (widget->isVisibleTo(screen) && label.trimmed().endsWith('*')
                && !widget->accessibleName().endsWith(", required"))
                unread << QStringLiteral("\"%1\" read as \"%2\"").arg(label, widget->accessibleName());
        }
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join(", ")));

        const auto pressSave = [&]() -> QPushButton* {
            QPushButton* save = visibleButton(screen, page.saveLabel);
            if (!save)
                return nullptr;
            save->setFocus(Qt::TabFocusReason);
            QTest::keyClick(save, Qt::Key_Space);
            return save;
        };
        // What a screen reader reads where the keyboard is.
        const auto readHere = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? QStringLiteral("%1 \"%2\" (%3)")
                               .arg(focus->metaObject()->className(), focus->accessibleName(), focus->accessibleDescription())
                         : QStringLiteral("nothing");
        };

        // The form as it opens, empty: refused on the spot or by the school.
        QPointer<QPushButton> save = pressSave();
        QVERIFY(save);
        QTRY_VERIFY(!save || save->isEnabled());
        QVERIFY(session->settle());
        QWidget* focus = QApplication::focusWidget();
        if (!screen) {
            // Nothing refused: the school took the form as it opened, and the page moved on (a
            // saved edit goes back to its register); it is opened again to be refused.
            QVERIFY(!sentUnder(page.saveMethod, page.save).isEmpty());
            screen = openOverDashboard(page.location);
            QVERIFY(screen);
            fillSteps(screen, page.formSteps);
        } else if (focus != save) {
            QVERIFY2(focus && !focus->accessibleDescription().isEmpty() && showsText(screen, focus->accessibleDescription()),
                     qPrintable(readHere()));
        } else {
            // Nothing refused: the school took the empty form.
            QVERIFY2(!sentUnder(page.saveMethod, page.save).isEmpty(), qPrintable(readHere()));
        }

        // Filled in, and refused by the school with a message for the field.
        session->server->clearRequests();
        fillIn(screen, page.fill);
        QVERIFY(typeInto(screen, page.field));
        const QString message = "Refused here.";
        session->server->enqueueAdmin(
            page.saveMethod, page.save,
            FakeReply::json(422, Json{{"error", "Please correct the form."},
                                      {"errors", {{(page.errorKey.isEmpty() ? page.field : page.errorKey).toStdString(),
                                                   Json::array({message.toStdString()})}}}}));
        save = pressSave();
        QVERIFY(save);
        QTRY_VERIFY(!session->server->requestsTo(page.saveMethod, adminPath(page.save)).isEmpty());
        QTRY_VERIFY(save->isEnabled());
        QTRY_VERIFY2(QApplication::focusWidget() == fieldOn(screen, page.field), qPrintable(readHere()));
        QCOMPARE(QApplication::focusWidget()->accessibleDescription(), message);
    }

    // A list still on its way shows the loading sign, and never "No record found.".
    void aSlowListShowsItsLoadingSign_data()
    {
        addRows([](const RecordPage& page) { return !page.list.isEmpty(); });
    }
    void aSlowListShowsItsLoadingSign()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        router()->go("/");
        QVERIFY(session->settle());
        session->server->enqueueAdmin("GET", page.list, FakeReply::neverAnswer());
        router()->go(page.location);
        bringList(page);
        QTRY_VERIFY(!session->server->requestsTo("GET", adminPath(page.list)).isEmpty());
        QWidget* screen = session->screen();
        QVERIFY(screen);
        QTRY_VERIFY(demoScreenBusy(screen));
        QVERIFY(!showsText(screen, "No record found."));
        QVERIFY(!visibleButton(screen, "Try again"));
    }

    // A list that fails says what failed, with "Try again", which loads it.
    void aFailedListOffersTryAgain_data()
    {
        addRows([](const RecordPage& page) { return !page.list.isEmpty(); });
    }
    void aFailedListOffersTryAgain()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        router()->go("/");
        QVERIFY(session->settle());
        session->server->clearRequests();
        session->server->enqueueAdmin("GET", page.list, FakeReply::json(500, Json{{"error", "The records are being moved."}}));
        router()->go(page.location);
        bringList(page);
        QWidget* screen = nullptr;
        QTRY_VERIFY((screen = session->screen()) && showsText(screen, "The records are being moved."));
        QPushButton* retry = visibleButton(screen, "Try again");
        QVERIFY(retry);
        QVERIFY(!showsText(screen, "No record found."));
        if (page.listFeedsForm) {
            // Without its choices the form files nothing (a group would go to the top of the chart).
            if (QPushButton* save = visibleButton(screen, page.saveLabel))
                QTest::mouseClick(save, Qt::LeftButton);
            QVERIFY(session->settle());
            QVERIFY(sentUnder(page.saveMethod, page.save).isEmpty());
        }
        QCOMPARE(session->server->requestsTo("GET", adminPath(page.list)).size(), 1);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(session->server->requestsTo("GET", adminPath(page.list)).size(), 2);
        QVERIFY(session->settle());
        QVERIFY(!showsText(screen, "The records are being moved."));
        QVERIFY(!visibleButton(screen, "Try again"));
    }

    // Page 2 of a paged list fails: page 1 stays with its pager, what failed shows with "Try
    // again", and Next asks for page 2 again, never page 3.
    void aFailedPageKeepsThePageShown_data()
    {
        addRows([](const RecordPage& page) { return page.paged; });
    }
    void aFailedPageKeepsThePageShown()
    {
        QFETCH(RecordPage, page);
        if (page.location.isEmpty())
            QSKIP("No page has this case yet");
        prepare(page);
        QWidget* screen = openOverDashboard(page.location);
        QVERIFY(screen);
        QAbstractButton* next = nullptr;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>())
            if (shownIn(button, screen) && button->accessibleName().startsWith("Next"))
                next = button;
        QVERIFY(next);
        QLabel* range = nullptr;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (shownIn(label, screen) && label->text().contains(" of "))
                range = label;
        QVERIFY(range);
        const QString shown = range->text();

        session->server->enqueueAdmin("GET", page.list, FakeReply::json(500, Json{{"error", "Page is down."}}));
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY(showsText(screen, "Page is down."));
        QVERIFY(visibleButton(screen, "Try again"));
        QCOMPARE(range->text(), shown);
        QCOMPARE(session->server->requestsTo("GET", adminPath(page.list)).last().queryValue("page"),
                 std::optional<QString>("2"));

        // Next again asks again: the page it asks for is that of the read this press sent.
        const qsizetype asked = session->server->requestsTo("GET", adminPath(page.list)).size();
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY(session->server->requestsTo("GET", adminPath(page.list)).size() > asked);
        QTRY_VERIFY(!showsText(screen, "Page is down."));
        QCOMPARE(session->server->requestsTo("GET", adminPath(page.list)).last().queryValue("page"),
                 std::optional<QString>("2"));
        QTRY_VERIFY(range->text() != shown);
    }
};

QTEST_MAIN(RecordPagesTest)
#include "tst_record_pages.moc"
