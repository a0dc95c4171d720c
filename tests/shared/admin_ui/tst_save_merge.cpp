// Saving over another user's save: which value each field takes, the question asked where both
// changed one field, and a cancelled question that sends nothing and shows nothing.
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

Json parsed(const char* text) { return Json::parse(text); }

// A click on the button's text, where a user clicks (its middle may lie past the text).
void pick(QRadioButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
    QVERIFY(button->isChecked());
}

SaveConflictDialog* openQuestion(QWidget* window)
{
    SaveConflictDialog* dialog = nullptr;
    [&] { QTRY_VERIFY((dialog = window->findChild<SaveConflictDialog*>()) && dialog->isVisible()); }();
    return dialog;
}

}  // namespace

class SaveMergeTest : public QObject {
    Q_OBJECT

private slots:
    void eachFieldTakesTheRightValue_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("conflicts");

        QTest::newRow("left alone here: the server's value")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Saba","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0311"})" << R"({"name":"Saba","mobile":"0311"})" << QStringList{};
        QTest::newRow("changed here only")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})" << QStringList{};
        QTest::newRow("each changed a different field")
            << R"({"name":"Saba","mobile":"0300"})" << R"({"name":"Sabah","mobile":"0300"})"
            << R"({"name":"Saba","mobile":"0311"})" << R"({"name":"Sabah","mobile":"0311"})" << QStringList{};
        QTest::newRow("both to the same value")
            << R"({"name":"Saba"})" << R"({"name":"Sabah"})" << R"({"name":"Sabah"})" << R"({"name":"Sabah"})"
            << QStringList{};
        QTest::newRow("both to different values")
            << R"({"name":"Saba","code":"E-1"})" << R"({"name":"Sabah","code":"E-1"})"
            << R"({"name":"Saba B.","code":"E-2"})" << R"({"name":"Sabah","code":"E-2"})" << QStringList{"name"};
        QTest::newRow("a list is one value")
            << R"({"ids":[1,2]})" << R"({"ids":[1,2,3]})" << R"({"ids":[2]})" << R"({"ids":[1,2,3]})"
            << QStringList{"ids"};
        QTest::newRow("0 and null differ")
            << R"({"wage":0})" << R"({"wage":0})" << R"({"wage":null})" << R"({"wage":null})" << QStringList{};
        QTest::newRow("a key the fresh copy lacks keeps the user's value")
            << R"({"name":"Saba","note":"a"})" << R"({"name":"Saba","note":"a"})" << R"({"name":"Saba"})"
            << R"({"name":"Saba","note":"a"})" << QStringList{};
        QTest::newRow("keys stay in the form's order")
            << R"({"b":1,"a":1})" << R"({"b":1,"a":1})" << R"({"a":2,"b":2})" << R"({"b":2,"a":2})" << QStringList{};
    }
    void eachFieldTakesTheRightValue()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, body);
        QFETCH(QStringList, conflicts);
        const MergedSave merged =
            mergeSave(Json::parse(base.toStdString()), Json::parse(mine.toStdString()), Json::parse(theirs.toStdString()));
        QCOMPARE(QString::fromStdString(merged.body.dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
        QStringList keys;
        for (const SaveConflict& conflict : merged.conflicts)
            keys << QString::fromStdString(conflict.key);
        QCOMPARE(keys, conflicts);
    }

    // The question names the field and both values; the user keeps theirs for one field and
    // theirs goes out there, theirs elsewhere where the user left a field alone.
    void theUserChoosesPerField_data()
    {
        QTest::addColumn<bool>("keepMineName");
        QTest::addColumn<QString>("body");
        QTest::newRow("keep mine") << true << R"({"name":"Sabah","mobile":"0322","code":"E-2"})";
        QTest::newRow("keep theirs") << false << R"({"name":"Saba B.","mobile":"0322","code":"E-2"})";
    }
    void theUserChoosesPerField()
    {
        QFETCH(bool, keepMineName);
        QFETCH(QString, body);
        QWidget window;
        window.resize(800, 600);
        auto* screen = new QWidget(&window);
        window.show();
        TaskResult<Json> result;
        ConflictTexts texts;
        texts.label = [](const std::string& key) { return key == "name" ? QString("Employee Name") : QString("Mobile No"); };
        const Json base = parsed(R"({"name":"Saba","mobile":"0300","code":"E-1"})");
        const Json mine = parsed(R"({"name":"Sabah","mobile":"0322","code":"E-1"})");
        const Json theirs = parsed(R"({"name":"Saba B.","mobile":"0311","code":"E-2"})");
        QCoro::Task<void> running = captureInto(mergedForSave(screen, base, mine, theirs, texts), result);

        SaveConflictDialog* dialog = openQuestion(&window);
        QVERIFY(dialog);
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY(shown.contains("Employee Name"));
        QVERIFY(shown.contains("Mobile No"));
        auto* mineName = dialog->findChild<QRadioButton*>("mine.name");
        auto* theirsName = dialog->findChild<QRadioButton*>("theirs.name");
        QVERIFY(mineName && theirsName);
        QCOMPARE(mineName->text(), QString("Keep mine: Sabah"));
        QCOMPARE(theirsName->text(), QString("Keep theirs: Saba B."));
        QVERIFY(mineName->isChecked());
        if (keepMineName) {
            pick(dialog->findChild<QRadioButton*>("theirs.mobile"));
            pick(dialog->findChild<QRadioButton*>("mine.mobile"));
        } else {
            pick(theirsName);
        }
        QCOMPARE(dialog->findChildren<QPushButton*>().indexOf(dialog->cancelButton()) <
                     dialog->findChildren<QPushButton*>().indexOf(dialog->saveButton()),
                 true);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(result.value || !result.ok());
        QVERIFY(result.ok());
        QCOMPARE(QString::fromStdString(result.value->dump()), QString::fromStdString(Json::parse(body.toStdString()).dump()));
    }

    // Cancel, or the screen going while the question is open: nothing is sent, and guarded
    // answers false without a snack and clears the busy flag.
    void aCancelledQuestionSendsNothing_data()
    {
        QTest::addColumn<bool>("closeScreen");
        QTest::newRow("cancel") << false;
        QTest::newRow("screen closed") << true;
    }
    void aCancelledQuestionSendsNothing()
    {
        QFETCH(bool, closeScreen);
        QWidget window;
        window.resize(800, 600);
        QPointer<QWidget> screen = new QWidget(&window);
        window.show();
        QStringList events;
        QObject::connect(SnackHost::of(&window), &SnackHost::shown, &window,
                         [&](const QString& message, bool) { events << "snack: " + message; });
        bool sent = false;
        QWidget* context = screen.data();
        ServerAction action = [context, &sent]() -> QCoro::Task<void> {
            const Json base = Json::parse(R"({"name":"Saba"})");
            const Json mine = Json::parse(R"({"name":"Sabah"})");
            const Json theirs = Json::parse(R"({"name":"Saba B."})");
            co_await mergedForSave(context, base, mine, theirs);
            sent = true;
        };
        TaskResult<bool> result;
        const std::function<void(bool)> busy = [&](bool on) { events << (on ? "busy" : "not busy"); };
        QCoro::Task<void> running = captureInto(guarded(screen, busy, action), result);
        SaveConflictDialog* dialog = openQuestion(&window);
        QVERIFY(dialog);
        if (closeScreen)
            delete screen.data();
        else
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(result.value.has_value());
        QCOMPARE(*result.value, false);
        QVERIFY(!sent);
        QCOMPARE(events, (QStringList{"busy", "not busy"}));
        QTRY_VERIFY(!window.findChild<SaveConflictDialog*>());
    }

    void valuesAreWrittenPlainly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("<b>Saba</b>")" << "<b>Saba</b>";
        QTest::newRow("blank") << R"("  ")" << "(empty)";
        QTest::newRow("null") << "null" << "(empty)";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("real") << "12.5" << "12.5";
        QTest::newRow("true") << "true" << "Yes";
        QTest::newRow("list") << "[1,2]" << "2 entries";
        QTest::newRow("student") << R"({"id":3,"label":"GVS-1 - Ali"})" << "GVS-1 - Ali";
    }
    void valuesAreWrittenPlainly()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(conflictValueText(Json::parse(value.toStdString())), text);
    }
};

QTEST_MAIN(SaveMergeTest)
#include "tst_save_merge.moc"
