// A record edited on a page that draws its own fields, as the page's user meets it: a load that
// fails and "Try again", a save that keeps another user's change of another line, a list that
// came after the record, the page's own refusal, and a save whose answer was lost, held until
// the record has been read again.
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/task_result.h"
#include "support/messages_said.h"

#include <QCoroSignal>

#include <QHash>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <coroutine>
#include <memory>

using namespace zorvane;

namespace {

// A stored record: a name and two lines with ids.
Json stored(const char* name, double second)
{
    return Json{{"name", name},
                {"lines", Json::array({Json{{"id", 1}, {"amount", 10.0}}, Json{{"id", 2}, {"amount", second}}})}};
}

// A page with a name field over the lines of the record it loaded, and what the server does.
struct Page {
    QWidget window;
    QWidget* page = new QWidget(&window);
    QLineEdit* name = new QLineEdit;
    QWidget* content = new QWidget;
    // The school's error for "name", under the field.
    FieldErrorText* nameError = new FieldErrorText(QStringLiteral("name"));
    // How the page names keys it has no field for.
    // A part of the record beside controls that stay (the criteria it is chosen by).
    QWidget* beside = new QWidget;
    SpinnerButton* save;
    RecordEditor* editor = nullptr;
    Json lines = Json::array();
    QStringList snacks;
    FieldErrors shownErrors;

    // The server's side.
    QStringList loadFailures;  // each load takes the next, while there are any
    int loads = 0;
    // A load that does not fail waits for a click on it, when there is one.
    QPointer<QPushButton> gate;
    Json held = stored("Fees", 20.0);
    QList<Json> sent;
    std::optional<ApiException> sendFailure;
    FieldErrors refusal;

    Page()
    {
        window.resize(800, 600);
        (new QVBoxLayout(&window))->addWidget(page);
        auto* column = new QVBoxLayout(page);
        auto* sign = new LoadSign([this] { runDetached(editor->load()); });
        column->addWidget(sign);
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->addWidget(name);
        contentColumn->addWidget(nameError);
        column->addWidget(content);
        column->addWidget(beside);
        save = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] { editor->press(); });
        column->addWidget(save);
        zorvane::testing::recordMessages(&window, snacks);

        RecordEditorOptions options;
        options.load = [this]() -> QCoro::Task<std::function<void()>> {
            ++loads;
            if (!loadFailures.isEmpty())
                throw ApiException(loadFailures.takeFirst());
            if (gate) {
                QPushButton* waitFor = gate;
                co_await qCoro(waitFor, &QPushButton::clicked);
            }
            const Json record = held;
            co_return [this, record] {
                name->setText(asText(member(record, "name")));
                lines = member(record, "lines");
            };
        };
        options.body = [this] { return Json{{"name", name->text().toStdString()}, {"lines", lines}}; };
        options.reread = [this]() -> QCoro::Task<Json> {
            const Json now = held;
            co_return now;
        };
        options.check = [this] { return refusal; };
        options.showErrors = [this](const FieldErrors& errors) {
            shownErrors = errors;
            nameError->setErrors(errors);
        };
        options.send = [this](Json body) -> QCoro::Task<QString> {
            sent << body;
            if (sendFailure)
                throw *sendFailure;
            held = body;
            co_return QStringLiteral("Saved.");
        };
        options.lists = {entriesById("lines", "id")};
        options.savedMessage = QStringLiteral("Saved.");
        options.notSavedMessage = QStringLiteral("The record was not changed.");
        editor = new RecordEditor(page, content, sign, std::move(options));
        editor->setSaveButton(save, false);
        editor->addContent(beside);
        window.show();
    }

    void open() { runDetached(editor->load()); }
};

// A bare page with a name field and its Save, for an editor a case makes itself.
struct BarePage {
    QWidget window;
    QPointer<QWidget> page = new QWidget(&window);
    QVBoxLayout* column = new QVBoxLayout(page);
    QLineEdit* name = new QLineEdit;
    QPushButton* save = new QPushButton(QStringLiteral("Save"));
    QStringList snacks;

    BarePage()
    {
        window.resize(800, 600);
        (new QVBoxLayout(&window))->addWidget(page);
        column->addWidget(name);
        column->addWidget(save);
        zorvane::testing::recordMessages(&window, snacks);
    }
};

}  // namespace

class RecordEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zorvane::testing::quickSnacks();
    }

    void aFailedLoadOffersTryAgain()
    {
        Page p;
        p.loadFailures = {"Records are being moved."};
        p.open();
        QTRY_COMPARE(p.editor->sign()->state(), LoadSign::State::Failed);
        QCOMPARE(p.editor->sign()->errorBox()->messageLabel()->text(), QString("Records are being moved."));
        QVERIFY(!p.content->isVisible());
        QVERIFY(!p.beside->isVisible());
        QVERIFY(!p.save->isEnabled());
        QVERIFY(!p.editor->isLoaded());

        QPushButton* retry = p.editor->sign()->errorBox()->retryButton();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(p.editor->isLoaded());
        QVERIFY(p.content->isVisible());
        QVERIFY(p.beside->isVisible());
        QVERIFY(p.save->isEnabled());
        QCOMPARE(p.name->text(), QString("Fees"));
        QVERIFY(!UnsavedEdits::in(p.page));

        // No record chosen: neither part shows.
        p.editor->clear();
        QVERIFY(!p.content->isVisible());
        QVERIFY(!p.beside->isVisible());
    }

    // Search reads the record for the criteria now chosen: its button spins and takes no press
    // while the read runs, the record staying on screen until the answer; a failed read keeps
    // the record and says why.
    void theLoadButtonSpinsWhileTheRecordIsRead()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        auto* search = new SpinnerButton(QStringLiteral("Search"), QStringLiteral("search"), [] {});
        p.page->layout()->addWidget(search);
        p.editor->setLoadButton(search);
        QVERIFY(search->isEnabled());
        QVERIFY(!search->isBusy());

        QPushButton gate;
        p.gate = &gate;
        p.held = stored("Transport", 20.0);
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_VERIFY(search->isBusy());
        QVERIFY(!search->isEnabled());
        QVERIFY(p.content->isVisible());
        QCOMPARE(p.name->text(), QString("Fees"));
        QTest::mouseClick(search, Qt::LeftButton);
        gate.click();
        QTRY_VERIFY(search->isEnabled());
        QVERIFY(!search->isBusy());
        QCOMPARE(p.name->text(), QString("Transport"));
        QCOMPARE(p.loads, 2);

        p.loadFailures = {"The server is busy."};
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_COMPARE(p.snacks, QStringList{"error: The server is busy."});
        QVERIFY(search->isEnabled());
        QVERIFY(!search->isBusy());
        QVERIFY(p.content->isVisible());
        QCOMPARE(p.name->text(), QString("Transport"));
    }

    // Another user changed the second line since the page loaded; this user renames: both go,
    // no question, and the record is read again after the save.
    void aSaveKeepsAnotherUsersLine()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.name->setText("Fees 2");
        QVERIFY(UnsavedEdits::in(p.page));
        p.held = stored("Fees", 55.0);
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
        QCOMPARE(p.sent.at(0), stored("Fees 2", 55.0));
        QTRY_COMPARE(p.snacks, QStringList{"Saved."});
        QTRY_COMPARE(p.loads, 2);
        QTRY_VERIFY(p.save->isEnabled());
        QVERIFY(!UnsavedEdits::in(p.page));
    }

    // A list the record's body depends on came after the record (its line for a third fee
    // type): once the editor is told, its arrival is no edit, what is typed still is, and a
    // save keeps another user's value of that line with no question.
    void aListThatCameLaterIsNoEdit()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        const Json third{{"id", 3}, {"amount", 0.0}};
        p.lines.push_back(third);
        QVERIFY(UnsavedEdits::in(p.page));
        p.editor->rebase([third](const Json& loaded) {
            Json now = loaded;
            now["lines"].push_back(third);
            return now;
        });
        QVERIFY(!UnsavedEdits::in(p.page));
        p.name->setText("Fees 2");
        QVERIFY(UnsavedEdits::in(p.page));

        Json theirs = stored("Fees", 20.0);
        theirs["lines"].push_back(Json{{"id", 3}, {"amount", 5.0}});
        p.held = theirs;
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
        QVERIFY(!p.window.findChild<SaveConflictDialog*>());
        Json expected = theirs;
        expected["name"] = "Fees 2";
        QCOMPARE(p.sent.at(0), expected);
    }

    // The page's own refusal shows under its fields and as the error snack; nothing is sent.
    void theRefusalSendsNothing()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.refusal = {{"amount#2", "Enter a number"}};
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.snacks, QStringList{"error: Enter a number"});
        QCOMPARE(p.shownErrors, p.refusal);
        QVERIFY(p.sent.isEmpty());
        QVERIFY(p.save->isEnabled());
    }

    // The school refuses a save with errors under a key the page has a field for and one it
    // has none for: the first shows under its field, read with it; the other on the editor's
    // error line, read out as an alert.
    // What was typed stays; the next save clears the line.
    void aRefusalShowsTheErrorsWithoutAField_data()
    {
        QTest::addColumn<FieldErrors>("errors");
        QTest::addColumn<QString>("line");   // "": no line
        const FieldErrors both{{"name", "Name is taken."}, {"feeTypeId", "The fee type is closed."}};
        QTest::newRow("a key without a field") << both << "The fee type is closed.";
        QTest::newRow("two keys without a field")
            << FieldErrors{{"feeTypeId", "The fee type is closed."}, {"month", "The month is locked."}}
            << "The fee type is closed.\nThe month is locked.";
        QTest::newRow("every key has its field") << FieldErrors{{"name", "Name is taken."}} << "";
    }
    void aRefusalShowsTheErrorsWithoutAField()
    {
        QFETCH(FieldErrors, errors);
        QFETCH(QString, line);
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.name->selectAll();
        QTest::keyClicks(p.name, "Transport");
        p.sendFailure = ApiException("Please correct the form.", errors);
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.snacks, QStringList{"error: Please correct the form."});

        const QString underName = fieldErrorFor(errors, "name");
        QCOMPARE(p.nameError->isVisible(), !underName.isEmpty());
        QCOMPARE(p.name->accessibleDescription(), underName);
        FormErrorLine* said = p.editor->errorLine();
        QCOMPARE(testing::errorLineRead(said), line);
        QCOMPARE(p.name->text(), QString("Transport"));
        QVERIFY(UnsavedEdits::in(p.page));

        p.sendFailure.reset();
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 2);
        QTRY_VERIFY(!said->isVisible());
    }

    // A page that fills part of its body by itself (an amount the server proposes) names what
    // counts as unsaved: its own fill asks nothing on leaving, what the user typed does.
    void whatThePageFillsIsNoUnsavedEdit()
    {
        BarePage p;
        auto* proposed = new QLineEdit;
        p.column->addWidget(proposed);
        RecordEditorOptions options;
        options.body = [&p, proposed] {
            return Json{{"name", p.name->text().toStdString()}, {"amount", proposed->text().toStdString()}};
        };
        options.unsaved = [&p] { return Json{{"name", p.name->text().toStdString()}}; };
        options.send = [](Json) -> QCoro::Task<QString> { co_return QString(); };
        auto* editor = new RecordEditor(p.page, nullptr, nullptr, std::move(options));
        editor->setSaveButton(p.save);
        p.window.show();
        proposed->setText("15000");
        QVERIFY(!UnsavedEdits::in(p.page));
        QTest::keyClicks(p.name, "March");
        QVERIFY(UnsavedEdits::in(p.page));
    }

    // A page that keeps what it loaded apart from what is typed names the body as loaded: it is
    // not made as the load shows (a sheet of thousands of cells), yet leaving the record as
    // loaded asks nothing, a typed change asks, and a save merges over the record as loaded,
    // keeping another user's change of what this user left alone.
    void theBodyAsLoadedIsMadeWhenASaveGoesOverIt()
    {
        BarePage p;
        Json held{{"name", "Fees"}, {"note", "Paid"}};
        Json kept;  // the record as the page loaded it
        int made = 0;
        QList<Json> sent;
        RecordEditorOptions options;
        options.load = [&]() -> QCoro::Task<std::function<void()>> {
            const Json record = held;
            co_return [&, record] {
                kept = record;
                p.name->setText(asText(member(record, "name")));
            };
        };
        options.body = [&] {
            Json body = kept;
            body["name"] = p.name->text().toStdString();
            return body;
        };
        options.unsaved = [&] { return Json{{"name", p.name->text().toStdString()}}; };
        options.loaded = [&] {
            ++made;
            return kept;
        };
        options.reread = [&]() -> QCoro::Task<Json> {
            const Json now = held;
            co_return now;
        };
        options.send = [&](Json body) -> QCoro::Task<QString> {
            sent << body;
            held = body;
            co_return QString();
        };
        auto* editor = new RecordEditor(p.page, nullptr, nullptr, std::move(options));
        editor->setSaveButton(p.save);
        p.window.show();
        runDetached(editor->load());
        QTRY_VERIFY(editor->isLoaded());
        QCOMPARE(made, 0);
        QVERIFY(!UnsavedEdits::in(p.page));

        p.name->selectAll();
        QTest::keyClicks(p.name, "Fees 2");
        QVERIFY(UnsavedEdits::in(p.page));
        QCOMPARE(made, 0);
        held["note"] = "Refunded";
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0), (Json{{"name", "Fees 2"}, {"note", "Refunded"}}));
        QVERIFY(made > 0);
        QTRY_VERIFY(p.save->isEnabled());
        QVERIFY(!UnsavedEdits::in(p.page));
    }

    // A record that cannot take a save (nothing open to save to): Save stays disabled through a
    // load, a save pressed anyway sends nothing, and it comes back once the page allows it.
    void aRecordThatCannotTakeASaveSendsNothing()
    {
        Page p;
        p.editor->setCanSave(false);
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        QVERIFY(!p.save->isEnabled());
        p.name->setText("Fees 2");
        QCOMPARE(QCoro::waitFor(p.editor->save()), false);
        QVERIFY(p.sent.isEmpty());
        p.editor->setCanSave(true);
        QVERIFY(p.save->isEnabled());
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
    }

    // A save whose answer was lost: Save is held with "Reload and check"; read again, a record
    // that holds what was sent shows as saved, else the typed work stays. Nothing is sent again.
    // The check compares with what went out: after a merge with another user's change, the
    // merge.
    void aLostAnswerHoldsUntilReadAgain_data()
    {
        QTest::addColumn<bool>("filed");
        QTest::addColumn<bool>("merged");
        QTest::newRow("filed") << true << false;
        QTest::newRow("not filed") << false << false;
        QTest::newRow("filed after a merge") << true << true;
        QTest::newRow("not filed after a merge") << false << true;
    }
    void aLostAnswerHoldsUntilReadAgain()
    {
        QFETCH(bool, filed);
        QFETCH(bool, merged);
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.name->setText("Fees 2");
        // Another user changed the lines meanwhile: the save sends the name typed with them.
        if (merged)
            p.held = stored("Fees", 35.0);
        p.sendFailure = outcomeUnknown("The connection broke: it may or may not have been saved.");
        // The page's controls stand still from the press until the hold ends.
        QList<bool> busy;
        QObject::connect(p.editor, &RecordEditor::busyChanged, p.page, [&busy](bool on) { busy << on; });
        QTest::mouseClick(p.save, Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(p.page)) && reload->isVisible());
        QVERIFY(!p.save->isEnabled());
        QCOMPARE(busy, QList<bool>{true});
        QVERIFY(p.editor->isHeld());
        QCOMPARE(p.snacks, QStringList{"error: The connection broke: it may or may not have been saved."});
        // What the held save carries is no unsaved edit: leaving asks about the held save.
        QVERIFY(!UnsavedEdits::in(p.page));
        QVERIFY(UnsavedEdits::asksBeforeLeaving(p.page));

        QCOMPARE(p.sent.size(), 1);
        QCOMPARE(p.sent.first(), stored("Fees 2", merged ? 35.0 : 20.0));
        if (filed)
            p.held = p.sent.first();  // the school booked what went out
        const int loads = p.loads;
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(p.save->isEnabled());
        QVERIFY(!heldSaveButton(p.page));
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(!p.editor->isHeld());
        QCOMPARE(p.loads, filed ? loads + 1 : loads);
        QCOMPARE(p.name->text(), QString("Fees 2"));
        QCOMPARE(UnsavedEdits::in(p.page), !filed);
        QCOMPARE(p.sent.size(), 1);
        // The page says which it was.
        QTRY_COMPARE(p.snacks.size(), 2);
        QCOMPARE(p.snacks.last(), filed ? QString("Saved.") : QString("error: The record was not changed."));
    }

    // A page that replaces its editor (a record started anew) is asked about what it shows
    // now: the editor that went took its question along, and nothing reads it once it has gone.
    void anEditorThatGoesTakesItsQuestionAlong()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.name->setText("Fees 2");
        QVERIFY(UnsavedEdits::in(p.page));
        const QPointer<UnsavedEdits> edits = p.editor->edits();
        delete p.editor;
        p.editor = nullptr;
        QVERIFY(!edits);
        QVERIFY(!UnsavedEdits::in(p.page));
        QVERIFY(!UnsavedEdits::asksBeforeLeaving(p.page));
    }

    // After a save the record starts afresh on the same editor: the sign stands until the load
    // has shown it anew, nothing counts as unsaved meanwhile or after, and Save comes back.
    void aRecordStartsAfreshOnTheSameEditor()
    {
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        p.name->setText("Fees 2");
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
        QTRY_VERIFY(p.save->isEnabled());
        p.editor->setCanSave(false);
        p.held = stored("Fresh", 1.0);
        auto* gate = new QPushButton(QStringLiteral("answer"), p.page);
        p.gate = gate;
        const int loads = p.loads;
        p.editor->startAfresh();
        QCOMPARE(p.loads, loads + 1);
        QVERIFY(!p.editor->isLoaded());
        QVERIFY(!p.content->isVisible());
        QVERIFY(!UnsavedEdits::asksBeforeLeaving(p.page));
        // Typed into the form that is going: none of it is the record's now.
        p.name->setText("Fees 3");
        QVERIFY(!UnsavedEdits::in(p.page));
        gate->click();
        QTRY_VERIFY(p.editor->isLoaded());
        QVERIFY(p.content->isVisible());
        QCOMPARE(p.name->text(), QString("Fresh"));
        QVERIFY(!UnsavedEdits::in(p.page));
        QVERIFY(p.save->isEnabled());
    }

    // Another action of the page on the editor's record whose answer was lost, held until the
    // record has been read again: a read that fails keeps it held; one that comes ends it,
    // shows the record and tells from it.
    void anActionHeldUntilTheRecordIsReadAgain_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("said");
        QTest::newRow("not booked") << false << "error: " + kFoundNotBooked;
        QTest::newRow("booked") << true << kFoundBooked;
    }
    void anActionHeldUntilTheRecordIsReadAgain()
    {
        QFETCH(bool, booked);
        QFETCH(QString, said);
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        ServerAction lost = []() -> QCoro::Task<void> {
            throw outcomeUnknown("The connection broke: it may or may not have been saved.");
            co_return;
        };
        RowAction acting{.send = lost, .on = p.editor};
        acting.booked = [booked](const Json*) { return booked ? SaveCheck::Booked : SaveCheck::NotBooked; };
        // Held: the action answers once its check has told.
        auto answer = std::make_shared<std::optional<bool>>();
        runDetached([](QWidget* context, RowAction action,
                       std::shared_ptr<std::optional<bool>> answered) -> QCoro::Task<void> {
            *answered = co_await actOnRow(context, std::move(action));
        }(p.page, std::move(acting), answer));
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(p.page)) && reload->isVisible());
        QVERIFY(p.editor->isHeld());

        p.loadFailures = {"Records are being moved."};
        p.held = stored("Fees 3", 20.0);
        const int loads = p.loads;
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(p.snacks.last(), QString("error: Records are being moved."));
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(p.editor->isHeld());
        QCOMPARE(p.name->text(), QString("Fees"));

        QVERIFY(!answer->has_value());
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!p.editor->isHeld());
        QTRY_COMPARE(*answer, std::optional<bool>(booked));
        QCOMPARE(p.snacks.last(), said);
        QCOMPARE(p.loads, loads + 2);
        QCOMPARE(p.name->text(), QString("Fees 3"));
        QVERIFY(p.save->isEnabled());
        QVERIFY(!UnsavedEdits::in(p.page));
    }

    // A removal answers whether what it removed is gone: removed now, already gone, or its
    // answer lost (then told, not held); a refusal keeps it. The page's controls stand still
    // while it runs.
    void aRemovalAnswersWhetherItIsGone_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("gone");
        QTest::newRow("removed") << "removed" << true;
        QTest::newRow("already gone") << "404" << true;
        QTest::newRow("answer lost") << "lost" << true;
        QTest::newRow("refused") << "403" << false;
    }
    void aRemovalAnswersWhetherItIsGone()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, gone);
        Page p;
        p.open();
        QTRY_VERIFY(p.editor->isLoaded());
        QList<bool> busy;
        QObject::connect(p.editor, &RecordEditor::busyChanged, p.page, [&busy](bool on) { busy << on; });
        ServerAction removal = [outcome]() -> QCoro::Task<void> {
            if (outcome == "404" || outcome == "403") {
                ApiException refusal(outcome == "404" ? QStringLiteral("Not found.") : QStringLiteral("Not allowed."));
                refusal.setStatus(outcome.toInt());
                throw refusal;
            }
            if (outcome == "lost")
                throw outcomeUnknown("The connection broke: it may or may not have been saved.");
            co_return;
        };
        const auto answer = testing::runTask(deleteAfterAsking(
            p.page, {.send = removal, .done = QStringLiteral("Line removed."), .under = p.editor, .asks = false}));
        QCOMPARE(answer.value, std::optional<bool>(gone));
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(!heldSaveButton(p.page));
        QVERIFY(p.save->isEnabled());
    }

    // A save whose answer is for the page (a password the server made up): it shows there and
    // in no snack; when the page has gone before the answer, it shows nowhere.
    void aSavesAnswerShowsOnThePageOnly_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("page there") << false;
        QTest::newRow("page gone") << true;
    }
    void aSavesAnswerShowsOnThePageOnly()
    {
        QFETCH(bool, leave);
        BarePage p;
        QLineEdit* name = p.name;
        QPushButton* save = p.save;
        // The server answers when the gate is pressed.
        QPushButton gate;
        const QPointer<QPushButton> opens(&gate);
        auto answered = std::make_shared<QStringList>();
        auto finished = std::make_shared<bool>(false);
        RecordEditorOptions options;
        options.body = [name] { return Json{{"name", name->text().toStdString()}}; };
        options.send = [opens, finished](Json) -> QCoro::Task<QString> {
            co_await qCoro(opens.data(), &QPushButton::clicked);
            *finished = true;
            co_return QStringLiteral("The password is Kite-42.");
        };
        options.showAnswer = [answered](const QString& answer) { *answered << answer; };
        options.reloadAfterSave = false;
        auto* editor = new RecordEditor(p.page, name, new LoadSign({}, p.page), std::move(options));
        editor->setSaveButton(save);
        p.window.show();
        name->setText("Ali");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!save->isEnabled());
        if (leave)
            delete p.page.data();
        gate.click();
        QTRY_VERIFY(*finished);
        if (leave) {
            QVERIFY(answered->isEmpty());
        } else {
            QTRY_VERIFY(save->isEnabled());
            QCOMPARE(*answered, QStringList{"The password is Kite-42."});
        }
        QVERIFY2(p.snacks.isEmpty(), qPrintable(p.snacks.join(", ")));
    }

    // Two cards on one page, each with its editor and Save; the first card's Save is disabled
    // (nothing chosen). A lost answer of the second card's save puts "Reload and check" before
    // that card's own Save.
    void aHoldStandsBeforeItsOwnSave()
    {
        BarePage p;
        auto* firstCard = new QWidget;
        auto* firstSave = new QPushButton(QStringLiteral("Save"), firstCard);
        (new QVBoxLayout(firstCard))->addWidget(firstSave);
        auto* secondCard = new QWidget;
        auto* secondSave = new QPushButton(QStringLiteral("Save"), secondCard);
        (new QVBoxLayout(secondCard))->addWidget(secondSave);
        p.column->insertWidget(0, firstCard);
        p.column->addWidget(secondCard);
        p.save->hide();
        const auto editorWith = [&p](QPushButton* save, bool loses) {
            RecordEditorOptions options;
            options.body = [] { return Json::object(); };
            options.send = [loses](Json) -> QCoro::Task<QString> {
                if (loses)
                    throw outcomeUnknown("The connection broke: it may or may not have been saved.");
                co_return QString();
            };
            auto* editor = new RecordEditor(p.page, nullptr, nullptr, std::move(options));
            editor->sign()->hide();
            editor->setSaveButton(save);
            return editor;
        };
        editorWith(firstSave, false)->setCanSave(false);
        editorWith(secondSave, true);
        p.window.show();
        QVERIFY(!firstSave->isEnabled());
        QTest::mouseClick(secondSave, Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(p.page)) && reload->isVisible());
        QCOMPARE(reload->parentWidget(), secondCard);
        QVERIFY(!secondSave->isEnabled());
    }

    // A new record with nothing of its own to read again and no check of the page's: after a
    // lost answer the editor cannot tell whether it was booked, so the save stays held and
    // says so, however often it is checked; the typed work stays and nothing is sent again.
    void aNewRecordWithoutACheckStaysHeld()
    {
        BarePage p;
        QWidget* page = p.page;
        QLineEdit* name = p.name;
        QPushButton* save = p.save;
        QStringList& snacks = p.snacks;
        int sends = 0;
        RecordEditorOptions options;
        options.body = [name] { return Json{{"name", name->text().toStdString()}}; };
        options.send = [&sends](Json) -> QCoro::Task<QString> {
            ++sends;
            throw outcomeUnknown("The connection broke: it may or may not have been saved.");
            co_return QString();
        };
        auto* editor = new RecordEditor(page, name, new LoadSign({}, page), std::move(options));
        editor->setSaveButton(save);
        p.window.show();

        name->setText("Fees");
        QTest::mouseClick(save, Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(page)) && reload->isVisible());
        for (int press = 0; press < 2; ++press) {
            snacks.clear();
            QTest::mouseClick(reload, Qt::LeftButton);
            QTRY_VERIFY(snacks.contains("error: " + kCannotTell));
            QTRY_VERIFY(reload->isEnabled());
            QVERIFY(!save->isEnabled());
            QCOMPARE(heldSaveButton(page), reload);
        }
        QCOMPARE(sends, 1);
        QCOMPARE(name->text(), QString("Fees"));
    }

    // A new record whose list is not on the page: after a lost answer the page's check looks for
    // it among the records it reads, by what went out. Held by one, it was booked, said, and the
    // page goes on as after a save; by none, it was not, said, and the typed work stays for Save;
    // rows that share nothing with it cannot tell, and the hold says so in the page's words.
    void aNewRecordIsLookedForAmongTheRecordsRead_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("savedAfter");
        QTest::newRow("booked") << QByteArray(R"([{"id":3,"name":"Fines"},{"id":4,"name":"Fees"}])") << "Saved." << false
                                << true;
        QTest::newRow("not booked") << QByteArray(R"([{"id":3,"name":"Fines"}])") << "error: " + kFoundNotBooked << false
                                    << false;
        QTest::newRow("cannot tell") << QByteArray(R"([{"id":3,"title":"Fees"}])") << "error: Check the list." << true
                                     << false;
    }
    void aNewRecordIsLookedForAmongTheRecordsRead()
    {
        QFETCH(QByteArray, read);
        QFETCH(QString, said);
        QFETCH(bool, held);
        QFETCH(bool, savedAfter);
        BarePage p;
        int sends = 0;
        RecordEditorOptions options;
        options.body = [name = p.name] { return Json{{"name", name->text().toStdString()}}; };
        options.send = [&sends](Json) -> QCoro::Task<QString> {
            ++sends;
            throw outcomeUnknown("The connection broke: it may or may not have been saved.");
            co_return QString();
        };
        options.savedMessage = QStringLiteral("Saved.");
        options.cannotTellMessage = QStringLiteral("Check the list.");
        options.reloadAfterSave = false;
        auto asked = std::make_shared<Json>();
        options.recheck = [read, asked](Json sent) -> QCoro::Task<SaveCheck> {
            *asked = sent;
            const qsizetype holding = rowsHolding(Json::parse(read.toStdString()).get<JsonRows>(), sent);
            co_return holding > 0 ? SaveCheck::Booked : holding == 0 ? SaveCheck::NotBooked : SaveCheck::CannotTell;
        };
        auto* editor = new RecordEditor(p.page, p.name, new LoadSign({}, p.page), std::move(options));
        editor->setSaveButton(p.save);
        bool saved = false;
        QObject::connect(editor, &RecordEditor::saved, &p.window, [&saved] { saved = true; });
        p.window.show();

        p.name->setText("Fees");
        QTest::mouseClick(p.save, Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(p.page)) && reload->isVisible());
        p.snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY2(p.snacks.contains(said), qPrintable(p.snacks.join(" / ")));
        QCOMPARE(*asked, (Json{{"name", "Fees"}}));
        QCOMPARE(heldSaveButton(p.page) != nullptr, held);
        QTRY_COMPARE(p.save->isEnabled(), !held);
        QCOMPARE(saved, savedAfter);
        // Still held, the work is no unsaved edit: the way out asks about the held save.
        QCOMPARE(UnsavedEdits::in(p.page), !savedAfter && !held);
        QCOMPARE(UnsavedEdits::asksBeforeLeaving(p.page), !savedAfter);
        QCOMPARE(p.name->text(), QString("Fees"));
        QCOMPARE(sends, 1);
    }
};

QTEST_MAIN(RecordEditorTest)
#include "tst_record_editor.moc"
