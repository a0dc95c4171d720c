// A page of a form card over a list card, as its user meets it: a save of the form files the
// record and reads the list again, the form starting afresh; a refusal keeps what was typed and
// reads nothing.
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "support/messages_said.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <coroutine>
#include <memory>

using namespace zorvane;

class RecordFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zorvane::testing::quickSnacks();
    }

    // A refusal keeps what was typed and reads nothing: the school's under its field with the
    // error snack, the page's own check under its field alone, before anything is sent; a number
    // that does not read as the school's refusal would be, also before anything is sent.
    void aSaveReloadsTheListCard_data()
    {
        QTest::addColumn<bool>("schoolRefuses");
        QTest::addColumn<bool>("checkRefuses");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("underName");
        QTest::addColumn<QString>("seats");  // typed in the number field
        QTest::newRow("filed") << false << false << QStringList{"Saved."} << "" << "12";
        QTest::newRow("refused by the school") << true << false << QStringList{"error: Taken."} << "Taken." << "12";
        QTest::newRow("the page's own check") << false << true << QStringList{} << "Not a role here." << "12";
        QTest::newRow("a number that does not read") << false << false << QStringList{"error: Enter a number"} << ""
                                                     << "12A";
    }
    void aSaveReloadsTheListCard()
    {
        QFETCH(bool, schoolRefuses);
        QFETCH(bool, checkRefuses);
        QFETCH(QStringList, said);
        QFETCH(QString, underName);
        QFETCH(QString, seats);
        QWidget window;
        window.resize(800, 600);
        auto* page = new SectionPage(QStringLiteral("Roles"));
        (new QVBoxLayout(&window))->addWidget(page);
        QStringList snacks;
        zorvane::testing::recordMessages(&window, snacks);

        // The school's side: the names filed, how often a save came and how often the list was read.
        auto names = std::make_shared<QStringList>(QStringList{"Admin"});
        auto sends = std::make_shared<int>(0);
        auto reads = std::make_shared<int>(0);
        RecordFormOptions options;
        options.fields = [](const Json&) {
            return QList<FieldSpec>{{.key = QStringLiteral("name"), .label = QStringLiteral("Role")},
                                    {.key = QStringLiteral("seats"), .label = QStringLiteral("Seats"), .kind = FieldKind::Number}};
        };
        options.emptyValues = [] { return Json{{"name", ""}, {"seats", ""}}; };
        if (checkRefuses)
            options.check = [](const Json&) {
                return FieldErrors{{QStringLiteral("name"), QStringLiteral("Not a role here.")}};
            };
        options.save = [names, sends, schoolRefuses](Json values) -> QCoro::Task<void> {
            ++*sends;
            if (schoolRefuses)
                throw ApiException(QStringLiteral("Taken."), FieldErrors{{QStringLiteral("name"), QStringLiteral("Taken.")}});
            *names << asText(member(values, "name"));
            co_return;
        };
        options.savedMessage = QStringLiteral("Saved.");
        auto list = std::make_shared<RecordListHandle>();
        const FormOverList made = RecordForm::overList(page, std::move(options), QStringLiteral("Add New Role"),
                                                       QStringLiteral("Save"), QStringLiteral("Role List"), list);
        RecordList::Options listOptions;
        listOptions.controller = list;
        listOptions.headers = {QStringLiteral("Role")};
        listOptions.searchable = false;
        listOptions.paged = false;
        listOptions.loader = RecordList::wholeList([names, reads]() -> QCoro::Task<JsonRows> {
            ++*reads;
            JsonRows rows;
            for (const QString& name : *names)
                rows.push_back(Json{{"name", name.toStdString()}});
            co_return rows;
        });
        listOptions.rowBuilder = [](const Json& row, int) { return std::vector<TableCell>{asText(member(row, "name"))}; };
        made.listHolder->layout()->addWidget(new RecordList(std::move(listOptions)));
        window.show();
        QTRY_COMPARE(*reads, 1);

        QLineEdit* name = made.form->fields()->textField(QStringLiteral("name"))->lineEdit();
        QTest::keyClicks(name, "Clerk");
        QLineEdit* seatsField = made.form->fields()->textField(QStringLiteral("seats"))->lineEdit();
        QTest::keyClicks(seatsField, seats);
        QTest::mouseClick(made.save, Qt::LeftButton);
        if (said == QStringList{"Saved."}) {
            QTRY_COMPARE(snacks, said);
            QTRY_COMPARE(*reads, 2);
            QTRY_COMPARE(list->grid()->rows()->size(), std::size_t(2));
            QCOMPARE(made.form->fields()->textField(QStringLiteral("name"))->text(), QString());
            return;
        }
        if (said.isEmpty())
            QTRY_COMPARE(made.form->errors().size(), qsizetype(1));
        else
            QTRY_COMPARE(snacks, said);
        QVERIFY(made.save->isEnabled());
        QCOMPARE(made.form->fields()->textField(QStringLiteral("name"))->lineEdit()->accessibleDescription(), underName);
        QCOMPARE(name->text(), QString("Clerk"));
        QCOMPARE(seatsField->text(), seats);
        QCOMPARE(made.form->fields()->textField(QStringLiteral("seats"))->errorText(),
                 seats == "12" ? std::nullopt : std::optional<QString>("Enter a number"));
        QCOMPARE(*sends, schoolRefuses ? 1 : 0);
        QCOMPARE(*reads, 1);
        QCoreApplication::processEvents();
        QCOMPARE(snacks, said);
    }
};

QTEST_MAIN(RecordFormTest)
#include "tst_record_form.moc"
