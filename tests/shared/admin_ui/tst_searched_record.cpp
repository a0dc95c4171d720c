// What a page reads for the criteria it chose and Search, as its user meets it: the prompt
// before the first Search, the loading sign while the answer is on its way and what failed
// with "Try again" in the place of the lines, only the latest Search's answer shown, a save
// that goes for the criteria on screen, reads them again first and keeps what another user
// changed meanwhile, after an answer that was lost is held until they have been read again,
// a Search that would drop typed work asked first, and a delete asked first and followed by a
// read that keeps what was typed.
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/next_load.h"
#include "support/messages_said.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <memory>

using namespace zorvane;

namespace {

// Holds back the answer to a read of one class until it is opened.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A page with a searched record of a class's lines: one typed field per record, and Save.
struct Page {
    QWidget window;
    QWidget* content = new QWidget;
    QLineEdit* typed = new QLineEdit(content);
    QLabel* shown = new QLabel(content);
    QPushButton* save = new QPushButton(QStringLiteral("Save"));
    SearchedRecord* record = nullptr;
    QStringList snacks;

    // The server's side.
    QStringList reads;  // the class of each read, in order
    QStringList readFailures;  // each read takes the next, while there are any
    Gate* gateOfA = nullptr;  // holds back the reads of class "A" while set
    QString note;  // a value of the record that another user may change
    QString noteShown;  // as the page read it
    QStringList rereads;  // the class of each read before a save
    QList<Json> sent;  // {"class", "body"} of each save
    std::optional<ApiException> sendFailure;
    int deletes = 0;

    Page()
    {
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        (new QVBoxLayout(content))->addWidget(typed);
        content->layout()->addWidget(shown);
        zorvane::testing::recordMessages(&window, snacks);

        SearchedRecord::Options options;
        options.beforeSearch = QStringLiteral("Choose the class and press Search.");
        options.read = [this](Json criteria) -> QCoro::Task<std::function<void()>> {
            const QString cls = asText(member(criteria, "class"));
            reads << cls;
            if (cls == QLatin1String("A") && gateOfA)
                co_await qCoro(gateOfA, &Gate::opened);
            if (!readFailures.isEmpty())
                throw ApiException(readFailures.takeFirst());
            co_return [this, cls, note = note] {
                shown->setText(QStringLiteral("Lines of ") + cls);
                noteShown = note;
                typed->clear();
            };
        };
        options.reread = [this](Json criteria) -> QCoro::Task<Json> {
            rereads << asText(member(criteria, "class"));
            co_return Json{{"typed", ""}, {"note", note.toStdString()}};
        };
        options.count = [] { return std::int64_t(2); };
        options.send = [this](Json criteria, Json body) -> QCoro::Task<QString> {
            sent << Json{{"class", member(criteria, "class")}, {"body", body}};
            if (sendFailure)
                throw *sendFailure;
            co_return QString();
        };
        options.editing.body = [this] {
            return Json{{"typed", typed->text().toStdString()}, {"note", noteShown.toStdString()}};
        };
        options.editing.keepTyped = [this](const Json& typedBody, const Json&) {
            typed->setText(asText(member(typedBody, "typed")));
        };
        options.editing.savedMessage = QStringLiteral("Saved.");
        record = new SearchedRecord(content, std::move(options));
        record->editor()->setSaveButton(save);
        column->addWidget(record);
        column->addWidget(save);
        window.show();
    }

    void search(const char* cls) { record->search(Json{{"class", cls}}); }
    bool showsLinesOf(const QString& cls) const
    {
        return content->isVisible() && shown->text() == QStringLiteral("Lines of ") + cls;
    }
};

ConfirmPrompt* openPrompt(QWidget* window)
{
    for (ConfirmPrompt* prompt : window->findChildren<ConfirmPrompt*>())
        if (prompt->isVisible())
            return prompt;
    return nullptr;
}

}  // namespace

class SearchedRecordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zorvane::testing::quickSnacks();
    }

    // Before the first Search only the prompt shows; a Search says how many it found.
    void thePromptUntilTheFirstSearch()
    {
        Page p;
        QVERIFY(p.record->prompt()->isVisible());
        QVERIFY(!p.content->isVisible());
        QVERIFY(!p.record->sign()->isVisible());
        QTest::mouseClick(p.save, Qt::LeftButton);
        QVERIFY(p.sent.isEmpty());

        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        QVERIFY(!p.record->prompt()->isVisible());
        QTRY_VERIFY(p.snacks.contains(foundText(2)));
    }

    // A Search for other criteria leaves the lines of the ones before at once: the sign stands
    // in their place, and what failed with "Try again", which reads the same criteria again.
    void aFailedSearchStandsInThePlaceOfTheLines()
    {
        Page p;
        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        p.readFailures << QStringLiteral("Lines are down.");
        p.search("B");
        QVERIFY(!p.content->isVisible());
        QTRY_COMPARE(p.record->sign()->state(), LoadSign::State::Failed);
        QCOMPARE(p.record->sign()->errorBox()->messageLabel()->text(), QString("Lines are down."));
        QVERIFY(!p.content->isVisible());
        QVERIFY(!p.save->isEnabled());
        QTest::mouseClick(p.record->sign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(p.showsLinesOf("B"));
        QCOMPARE(p.reads, (QStringList{"A", "B", "B"}));
        QCOMPARE(p.record->listed(), (Json{{"class", "B"}}));
    }

    // The answer to an older Search that comes after a newer one's is never shown, and a save
    // goes for the criteria whose lines are on screen.
    void onlyTheLatestSearchCounts()
    {
        Page p;
        Gate gate;
        p.gateOfA = &gate;
        p.search("A");
        QTRY_COMPARE(p.reads, QStringList{"A"});
        p.gateOfA = nullptr;
        p.search("B");
        QTRY_VERIFY(p.showsLinesOf("B"));
        gate.open();
        QCoreApplication::processEvents();
        QVERIFY(p.showsLinesOf("B"));

        QTest::keyClicks(p.typed, "7");
        QVERIFY(UnsavedEdits::in(&p.window));
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
        QCOMPARE(p.sent.first(), (Json{{"class", "B"}, {"body", Json{{"typed", "7"}, {"note", ""}}}}));
        // Read again after the save: nothing is left unsaved.
        QTRY_COMPARE(p.reads.size(), 3);
        QTRY_VERIFY(p.snacks.contains("Saved."));
        QVERIFY(!UnsavedEdits::in(&p.window));
    }

    // Before a save what is on screen is read again, for its criteria: what another user
    // changed meanwhile goes back as they left it, and nothing is asked.
    void aSaveKeepsWhatAnotherUserChanged()
    {
        Page p;
        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        p.note = QStringLiteral("Moved to Friday");
        QTest::keyClicks(p.typed, "7");
        QTest::mouseClick(p.save, Qt::LeftButton);
        QTRY_COMPARE(p.sent.size(), 1);
        QCOMPARE(p.rereads, QStringList{"A"});
        QCOMPARE(p.sent.first(), (Json{{"class", "A"}, {"body", Json{{"typed", "7"}, {"note", "Moved to Friday"}}}}));
    }

    // A Search that would drop typed work asks first: "Cancel" keeps it, reads nothing and
    // leaves the page's choices for the criteria on screen (the months of A) as they were;
    // "Discard" drops them and searches.
    void aSearchOverTypedWorkAsksFirst()
    {
        Page p;
        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        QTest::keyClicks(p.typed, "7");
        QStringList choices{"Months of A"};
        const auto searchB = [&] { p.record->search(Json{{"class", "B"}}, true, [&] { choices.clear(); }); };
        searchB();
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = openPrompt(&p.window)));
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        QCOMPARE(choices, QStringList{"Months of A"});
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openPrompt(&p.window));
        QCOMPARE(p.reads, QStringList{"A"});
        QVERIFY(p.showsLinesOf("A"));
        QCOMPARE(p.typed->text(), QString("7"));
        QCOMPARE(choices, QStringList{"Months of A"});

        searchB();
        QTRY_VERIFY((prompt = openPrompt(&p.window)));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(p.showsLinesOf("B"));
        QCOMPARE(p.reads, (QStringList{"A", "B"}));
        QVERIFY(choices.isEmpty());
        QVERIFY(!UnsavedEdits::in(&p.window));
    }

    // A save whose answer was lost is held: Save disabled, "Reload and check" beside it, and
    // no other Search, until what was searched has been read again; nothing is sent again.
    void aLostAnswerHoldsTheSaveUntilReadAgain()
    {
        Page p;
        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        QTest::keyClicks(p.typed, "7");
        p.sendFailure = outcomeUnknown("The connection broke: it may or may not have been saved.");
        QTest::mouseClick(p.save, Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(&p.window)) && reload->isVisible());
        QVERIFY(!p.save->isEnabled());
        QCOMPARE(p.typed->text(), QString("7"));
        p.search("B");
        QCOMPARE(p.reads, QStringList{"A"});

        // What was searched is read again as the school holds it: without what was typed, so
        // the save was not booked; the hold ends, and the typed work stays for Save.
        p.sendFailure.reset();
        const qsizetype rereads = p.rereads.size();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!heldSaveButton(&p.window));
        QTRY_VERIFY(p.save->isEnabled());
        QCOMPARE(p.rereads.size(), rereads + 1);
        QCOMPARE(p.typed->text(), QString("7"));
        QCOMPARE(p.sent.size(), 1);
    }

    // A delete asks first; "Cancel" sends nothing; "Delete" removes and reads again.
    void aDeleteAsksThenReadsAgain()
    {
        Page p;
        p.search("A");
        QTRY_VERIFY(p.showsLinesOf("A"));
        int changed = 0;
        QObject::connect(p.record, &SearchedRecord::changed, &p.window, [&changed] { ++changed; });
        const auto remove = [&p] {
            ServerAction action = [&p]() -> QCoro::Task<void> {
                ++p.deletes;
                co_return;
            };
            runDetached(deleteAfterAsking(p.record, {.question = QStringLiteral("Delete"),
                                                     .send = std::move(action),
                                                     .done = QStringLiteral("Deleted."),
                                                     .under = p.record})
                            .then([](bool) {}));
        };
        remove();
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = openPrompt(&p.window)));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openPrompt(&p.window));
        QCOMPARE(p.deletes, 0);

        // What was typed stays over the read after the delete, and is still unsaved.
        QTest::keyClicks(p.typed, "7");
        remove();
        QTRY_VERIFY((prompt = openPrompt(&p.window)));
        testing::NextLoad reread(p.record->editor());
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(p.reads.size(), 2);
        QCOMPARE(p.deletes, 1);
        QCOMPARE(changed, 1);
        QTRY_VERIFY(p.snacks.contains("Deleted."));
        // The read after the delete is on screen, and the delete is over.
        QTRY_VERIFY(reread.ended() && !p.record->editor()->isBusy());
        QVERIFY(p.record->editor()->isLoaded());
        QCOMPARE(p.typed->text(), QString("7"));
        QVERIFY(UnsavedEdits::in(&p.window));
    }
};

QTEST_MAIN(SearchedRecordTest)
#include "tst_searched_record.moc"
