// A record form in a dialog: a save says its success message, or nothing when it has none (the
// page's reload says it). Whose save's answer was lost, for a new record that no fresh read of
// its own finds: the page looks for it among those it joins, and the dialog closes as saved when
// it is there, else keeps what was typed; a look that fails keeps the save held. A choice list
// read as the dialog opens: what failed under its drop-down with "Try again", nothing sent
// meanwhile. A refusal's errors without a field of the form: on its error line.
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "support/messages_said.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <optional>
#include <utility>

using namespace zorvane;

namespace {

// Opened by the test when the school answers.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Opens a record form in a dialog over `window`, as a page does, and answers the dialog.
FormDialog* openForm(QWidget* window, QString title, Json values, RecordFormOptions options, DialogLook look = {})
{
    runDetached([](QWidget* window, QString title, Json values, RecordFormOptions options,
                   DialogLook look) -> QCoro::Task<void> {
        co_await RecordForm::inDialog(window, std::move(title), std::move(values), std::move(options), std::move(look));
    }(window, std::move(title), std::move(values), std::move(options), std::move(look)));
    return window->findChild<FormDialog*>();
}

// A form of one field, "Name".
QList<FieldSpec> nameOnly(const Json&)
{
    return QList<FieldSpec>{FieldSpec{.key = QStringLiteral("name"), .label = QStringLiteral("Name")}};
}

}  // namespace

class FormDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zorvane::testing::quickSnacks();
    }

    void aSaveSaysItsSuccessMessageIfAny_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("a message") << "Saved" << QStringList{"Saved"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void aSaveSaysItsSuccessMessageIfAny()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, said);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QStringList snacks;
        zorvane::testing::recordMessages(&window, snacks);
        const FieldsBuilder fields = nameOnly;
        QList<Json> sent;
        FormSave save = [&sent](Json values) -> QCoro::Task<void> {
            sent << values;
            co_return;
        };
        auto* dialog =
            openForm(&window, QStringLiteral("Section"), Json{{"name", "Blue"}},
                     {.fields = fields, .save = save, .savedMessage = message});
        const QPointer<FormDialog> shown(dialog);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QCOMPARE(sent, QList<Json>{(Json{{"name", "Blue"}})});
        QCoreApplication::processEvents();
        QCOMPARE(snacks, said);
    }

    // The page that opened the dialog goes while the save runs (the user moved on): the dialog
    // goes with it, the save goes through, and its success message is said on the window.
    void aSaveOutlivingItsPageSaysItsSuccessOnTheWindow()
    {
        QWidget window;
        window.resize(800, 600);
        auto* page = new QWidget(&window);
        window.show();
        QStringList snacks;
        zorvane::testing::recordMessages(&window, snacks);
        const FieldsBuilder fields = nameOnly;
        Gate gate;
        QList<Json> sent;
        FormSave save = [&sent, &gate](Json values) -> QCoro::Task<void> {
            sent << values;
            co_await qCoro(&gate, &Gate::opened);
        };
        openForm(page, QStringLiteral("Section"), Json{{"name", "Blue"}},
                 {.fields = fields, .save = save, .savedMessage = QStringLiteral("Saved")});
        // The dialog stands over the page's window.
        auto* dialog = window.findChild<FormDialog*>();
        QVERIFY(dialog);
        const QPointer<FormDialog> shown(dialog);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sent.size(), 1);
        delete page;
        QTRY_VERIFY(!shown);
        Q_EMIT gate.opened();
        QTRY_COMPARE(snacks, QStringList{"Saved"});
    }

    // While a save runs its fields take no typing, which that save would not carry; once it has
    // been refused they take it again, what was typed before stays, and the keyboard is back in
    // the field it was in.
    void nothingIsTypedWhileTheSaveRuns()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        const FieldsBuilder fields = nameOnly;
        Gate gate;
        QList<Json> sent;
        FormSave save = [&sent, &gate](Json values) -> QCoro::Task<void> {
            sent << values;
            co_await qCoro(&gate, &Gate::opened);
            throw ApiException(QStringLiteral("The hostel is closed."));
        };
        auto* dialog = openForm(&window, QStringLiteral("Hostel"), Json{{"name", "Blue"}}, {.fields = fields, .save = save});
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        name->setFocus();
        QTest::keyClicks(name, " Hall");
        dialog->saveButton()->click();
        QTRY_COMPARE(sent.size(), 1);
        QVERIFY(!name->isEnabled());
        QTest::keyClicks(name, " East");
        QCOMPARE(name->text(), QString("Blue Hall"));
        Q_EMIT gate.opened();
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        QVERIFY(name->isEnabled());
        QCOMPARE(name->text(), QString("Blue Hall"));
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(asText(member(sent.first(), "name")), QString("Blue Hall"));
        delete dialog;
    }

    // The school refuses a save with errors under a key the form has a field for and others it
    // has none for: the first shows under its field, read with it; the others on the form's
    // error line, by the caption of a field the form keeps without showing it or by the
    // message alone, read out as an alert. What was typed stays; the next save clears the line.
    void aRefusalShowsTheErrorsWithoutAField_data()
    {
        QTest::addColumn<FieldErrors>("errors");
        QTest::addColumn<QString>("line");  // "": no line
        QTest::newRow("a key of a hidden field")
            << FieldErrors{{"name", "Name is taken."}, {"feeTypeId", "The fee type is closed."}}
            << "Fee type: The fee type is closed.";
        QTest::newRow("a key the form does not know")
            << FieldErrors{{"name", "Name is taken."}, {"campus", "The campus is closed."}} << "The campus is closed.";
        QTest::newRow("every key has its field") << FieldErrors{{"name", "Name is taken."}} << "";
    }
    void aRefusalShowsTheErrorsWithoutAField()
    {
        QFETCH(FieldErrors, errors);
        QFETCH(QString, line);
        QWidget window;
        window.resize(800, 600);
        window.show();
        FieldsBuilder fields = [](const Json&) {
            return QList<FieldSpec>{FieldSpec{.key = QStringLiteral("name"), .label = QStringLiteral("Name")},
                                    FieldSpec{.key = QStringLiteral("feeTypeId"),
                                              .label = QStringLiteral("Fee type"),
                                              .kind = FieldKind::Choice,
                                              .hidden = true}};
        };
        QList<Json> sent;
        std::optional<FieldErrors> refusal = errors;
        FormSave save = [&sent, &refusal](Json values) -> QCoro::Task<void> {
            sent << values;
            if (refusal)
                throw ApiException(QStringLiteral("Please correct the form."), *std::exchange(refusal, std::nullopt));
            co_return;
        };
        auto* dialog = openForm(&window, QStringLiteral("Fee"), Json{{"name", "Bus"}, {"feeTypeId", 3}},
                                {.fields = fields, .save = save});
        const QPointer<FormDialog> shown(dialog);
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        name->selectAll();
        QTest::keyClicks(name, "Transport");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sent.size(), 1);
        QTRY_VERIFY(dialog->saveButton()->isEnabled());

        QVERIFY(dialog->isVisible());
        QCOMPARE(name->accessibleDescription(), QString("Name is taken."));
        FormErrorLine* said = dialog->errorLine();
        QCOMPARE(testing::errorLineRead(said), line);
        QCOMPARE(name->text(), QString("Transport"));

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QCOMPARE(sent.size(), 2);
        QCOMPARE(asText(member(sent.last(), "name")), QString("Transport"));
    }

    // The choices of a drop-down come from the school as the dialog opens; while their read has
    // failed Save is disabled and nothing is sent, and "Try again" reads them again.
    void aChoiceListIsReadUnderItsDropDown_data()
    {
        QTest::addColumn<QStringList>("reads");  // each read's outcome: "fails" or "answers"
        QTest::newRow("answers at once") << QStringList{"answers"};
        QTest::newRow("fails, then answers on Try again") << QStringList{"fails", "answers"};
        QTest::newRow("fails twice") << QStringList{"fails", "fails", "answers"};
    }
    void aChoiceListIsReadUnderItsDropDown()
    {
        QFETCH(QStringList, reads);
        QWidget window;
        window.resize(800, 600);
        window.show();
        FieldsBuilder fields = [](const Json&) {
            return QList<FieldSpec>{FieldSpec{.key = QStringLiteral("userId"), .label = QStringLiteral("User"),
                                              .kind = FieldKind::Choice}};
        };
        QList<Json> sent;
        FormSave save = [&sent](Json values) -> QCoro::Task<void> {
            sent << values;
            co_return;
        };
        const qsizetype failures = reads.count("fails");
        int asked = 0;
        ChoicesRead users = [&reads, &asked]() -> QCoro::Task<QList<std::pair<qint64, QString>>> {
            ++asked;
            if (reads.takeFirst() == "fails")
                throw ApiException(QStringLiteral("Users are being moved."));
            co_return QList<std::pair<qint64, QString>>{{7, QStringLiteral("Kamran")}, {9, QStringLiteral("Sara")}};
        };
        auto* dialog = openForm(&window, QStringLiteral("Add user"), Json::object(), {.fields = fields, .save = save},
                                {.choices = {.key = QStringLiteral("userId"),
                                             .read = users,
                                             .failurePrefix = QStringLiteral("The users could not be loaded. ")}});
        const QPointer<FormDialog> shown(dialog);
        PickDropdown* drop = dialog->fields()->choiceBox("userId");
        QVERIFY(drop);
        for (qsizetype failed = 0; failed < failures; ++failed) {
            ChoiceFailure* line = nullptr;
            QTRY_VERIFY((line = dialog->findChild<ChoiceFailure*>()) && line->isVisible() && line->failed());
            QCOMPARE(line->messageLabel()->text(), QString("The users could not be loaded. Users are being moved."));
            QVERIFY(drop->items().isEmpty());
            QVERIFY(!dialog->saveButton()->isEnabled());
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(sent.isEmpty());
            const int before = asked;
            QTest::mouseClick(line->retryButton(), Qt::LeftButton);
            QTRY_COMPARE(asked, before + 1);
        }
        QTRY_COMPARE(drop->items().size(), 2);
        QVERIFY(!dialog->findChild<ChoiceFailure*>()->isVisible());
        drop->comboBox()->setCurrentIndex(1);
        Q_EMIT drop->comboBox()->activated(1);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QCOMPARE(sent, QList<Json>{(Json{{"userId", 9}})});
    }

    void aLostNewRecordIsLookedForWhereItJoins_data()
    {
        QTest::addColumn<QStringList>("looks");  // each look's outcome: "found", "missing" or "fails"
        QTest::addColumn<bool>("closes");
        QTest::newRow("found") << QStringList{"found"} << true;
        QTest::newRow("missing") << QStringList{"missing"} << false;
        QTest::newRow("a failed look holds, then found") << QStringList{"fails", "found"} << true;
    }
    void aLostNewRecordIsLookedForWhereItJoins()
    {
        QFETCH(QStringList, looks);
        QFETCH(bool, closes);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QStringList snacks;
        zorvane::testing::recordMessages(&window, snacks);

        int sends = 0;
        QList<Json> lookedFor;
        const FieldsBuilder fields = nameOnly;
        FormSave save = [&sends](Json) -> QCoro::Task<void> {
            ++sends;
            throw outcomeUnknown(QStringLiteral("The connection broke: it may or may not have been saved."));
            co_return;
        };
        // The sections of the class, read after the loss: the new one among them, or not.
        auto lookFor = [&looks, &lookedFor](Json sent) -> QCoro::Task<JsonRows> {
            lookedFor << sent;
            const QString look = looks.takeFirst();
            if (look == "fails")
                throw ApiException(QStringLiteral("The classes could not be read."));
            co_return look == "found" ? JsonRows{Json{{"id", 7}, {"name", "Green"}}} : JsonRows{Json{{"id", 6}, {"name", "Blue"}}};
        };
        auto* dialog = openForm(&window, QStringLiteral("New section"), Json{{"name", ""}},
                                {.fields = fields, .save = save, .savedMessage = QStringLiteral("Saved"),
                                 .readBack = {.rows = lookFor}});
        const QPointer<FormDialog> shown(dialog);
        // The outcome of a check shows in the dialog's window.
        connect(SnackHost::of(dialog), &SnackHost::shown, &window,
                [&snacks](const QString& message, bool error) { snacks << (error ? "error: " : "") + message; });
        QTest::keyClicks(dialog->fields()->textField("name")->lineEdit(), "Green");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(dialog)) && reload->isVisible());
        QVERIFY(!dialog->saveButton()->isEnabled());

        while (looks.size() > 1) {
            QTest::mouseClick(reload, Qt::LeftButton);
            QTRY_COMPARE(snacks.last(), QString("error: The classes could not be read."));
            QTRY_VERIFY(heldSaveButton(dialog) && heldSaveButton(dialog)->isEnabled());
            QVERIFY(!dialog->saveButton()->isEnabled());
        }
        QTest::mouseClick(heldSaveButton(dialog), Qt::LeftButton);
        if (closes) {
            QTRY_VERIFY(!shown || !shown->isVisible());
            QCOMPARE(snacks.last(), QString("Saved"));
        } else {
            QTRY_VERIFY(dialog->saveButton()->isEnabled());
            QVERIFY(!heldSaveButton(dialog));
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->fields()->textField("name")->text(), QString("Green"));
        }
        QCOMPARE(lookedFor.last(), (Json{{"name", "Green"}}));
        QCOMPARE(sends, 1);
    }

    // A held edit found not booked goes out again over the record as it was loaded: what another
    // user changed meanwhile, and this user left alone, goes back as the school holds it, not as
    // the dialog opened with it.
    void aSaveFoundNotBookedKeepsAnotherUsersChange()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        FieldsBuilder fields = [](const Json&) {
            return QList<FieldSpec>{FieldSpec{.key = QStringLiteral("name"), .label = QStringLiteral("Name")},
                                    FieldSpec{.key = QStringLiteral("phone"), .label = QStringLiteral("Phone")}};
        };
        // The school's record: another user changed the phone after the dialog opened.
        Json school{{"name", "Blue"}, {"phone", "222"}};
        QList<Json> sent;
        bool loseAnswer = true;
        FormSave save = [&](Json values) -> QCoro::Task<void> {
            sent << values;
            if (std::exchange(loseAnswer, false))
                throw outcomeUnknown(QStringLiteral("The connection broke: it may or may not have been saved."));
            school = values;
            co_return;
        };
        FreshValues reread = [&school]() -> QCoro::Task<std::optional<Json>> { co_return Json(school); };
        auto* dialog = openForm(&window, QStringLiteral("Hostel"), Json{{"name", "Blue"}, {"phone", "111"}},
                                {.fields = fields, .save = save, .reread = reread});
        const QPointer<FormDialog> shown(dialog);
        QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
        QTest::keyClicks(name, " Hall");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(dialog)) && reload->isVisible());
        QCOMPARE(sent.last(), (Json{{"name", "Blue Hall"}, {"phone", "222"}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(name->text(), QString("Blue Hall"));

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QCOMPARE(sent.size(), 2);
        QCOMPARE(school, (Json{{"name", "Blue Hall"}, {"phone", "222"}}));
    }
};

QTEST_MAIN(FormDialogTest)
#include "tst_form_dialog.moc"
