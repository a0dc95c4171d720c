// The payment methods screen: the body of a create and of an update (campus 0 included),
// where a campus error shows, the 30-character name, and the campus kept by Reset and a save.
#include "fee_setup_fixture.h"

#include "features/admin/fees/payment_methods_screen.h"
#include "features/admin/finance/fee_pickers.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

const Json kMethods = {{"items", Json::array({
                                     Json{{"id", 1}, {"paymentMethodName", "Cash"}, {"campusId", 2}, {"allowPartialPayment", true}},
                                     Json{{"id", 3}, {"paymentMethodName", "Online"}},
                                 })}};

}  // namespace

class PaymentMethodsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    PaymentMethodsScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new PaymentMethodsScreen);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_COMPARE(screen->campus(), std::optional<qint64>(1));
    }
    AppTextField* name() { return screen->findChild<AppTextField*>("paymentMethodName"); }
    QCheckBox* partial() { return screen->findChild<QCheckBox*>("Allow Partial Payment"); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    QPushButton* saveButton()
    {
        QPushButton* b = buttonOf(screen, "Save");
        return b ? b : buttonOf(screen, "Update");
    }

private slots:
    void initTestCase() { fastSnacks(); }
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "fees/payment-methods", FakeReply::json(200, kMethods));
        f.server->onAdmin("POST", "fees/payment-methods", FakeReply::empty(200));
        f.server->onAdmin("PUT", "fees/payment-methods/3", FakeReply::empty(200));
        f.server->onAdmin("PUT", "fees/payment-methods/1", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void saveSendsTheForm_data()
    {
        QTest::addColumn<int>("editRow");  // -1: a new method
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("done");
        QTest::addColumn<qint64>("campusAfter");

        QTest::newRow("create, name as typed") << -1 << "  Card " << QByteArray("POST fees/payment-methods")
                                               << R"({"paymentMethodName":"  Card ","campusId":1,"allowPartialPayment":true})"
                                               << "Information added to database successfully." << qint64(1);
        QTest::newRow("update a row without campus") << 1 << " Web" << QByteArray("PUT fees/payment-methods/3")
                                                      << R"({"paymentMethodName":"Online Web","campusId":0,"allowPartialPayment":true})"
                                                      << "Saved" << qint64(0);
        QTest::newRow("update a row of another campus") << 0 << "" << QByteArray("PUT fees/payment-methods/1")
                                                        << R"({"paymentMethodName":"Cash","campusId":2,"allowPartialPayment":false})"
                                                        << "Saved" << qint64(2);
    }
    void saveSendsTheForm()
    {
        QFETCH(int, editRow);
        QFETCH(QString, typed);
        QFETCH(QByteArray, request);
        QFETCH(QString, body);
        QFETCH(QString, done);
        QFETCH(qint64, campusAfter);
        open();
        if (editRow >= 0) {
            pressAction(table(), editRow, 2, 0);
            QTRY_VERIFY(buttonOf(screen, "Update"));
            QCOMPARE(screen->picker()->campusDrop()->shownValue(),
                     campusAfter == 0 ? std::nullopt : std::optional<qint64>(campusAfter));
        }
        name()->lineEdit()->end(false);
        QTest::keyClicks(name()->lineEdit(), typed);
        partial()->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        const QList<QByteArray> parts = request.split(' ');
        QTRY_COMPARE(f.sent(parts[0], parts[1]).size(), 1);
        QCOMPARE(bodyText(f.sent(parts[0], parts[1]).at(0)), body);
        QTRY_COMPARE(f.sent("GET", "fees/payment-methods").size(), 2);
        QTRY_COMPARE(f.snacks, QStringList{done});
        // Reset after the save: a new method of the same campus.
        QCOMPARE(name()->text(), QString());
        QVERIFY(!partial()->isChecked());
        QVERIFY(buttonOf(screen, "Save"));
        QCOMPARE(screen->editingId(), std::nullopt);
        QCOMPARE(screen->campus(), std::optional<qint64>(campusAfter));
    }

    void aCampusErrorStandsUnderTheNameWithoutANameError_data()
    {
        QTest::addColumn<Json>("errors");
        QTest::addColumn<QString>("shown");
        QTest::newRow("campus only") << Json{{"campusId", Json::array({"Pick a campus."})}} << "Pick a campus.";
        QTest::newRow("name first") << Json{{"campusId", Json::array({"Pick a campus."})},
                                            {"paymentMethodName", Json::array({"Name taken."})}}
                                    << "Name taken.";
    }
    void aCampusErrorStandsUnderTheNameWithoutANameError()
    {
        QFETCH(Json, errors);
        QFETCH(QString, shown);
        f.server->onAdmin("POST", "fees/payment-methods",
                          FakeReply::json(422, Json{{"error", "Please correct the form."}, {"errors", errors}}));
        open();
        QTest::keyClicks(name()->lineEdit(), "Card");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(name()->errorText(), std::optional<QString>(shown));
        QCOMPARE(name()->text(), QString("Card"));
        QTest::mouseClick(buttonOf(screen, "Reset"), Qt::LeftButton);
        QCOMPARE(name()->errorText(), std::nullopt);
    }

    void theNameTakesThirtyCharacters()
    {
        open();
        auto* counter = screen->findChild<QLabel*>("nameCounter");
        QCOMPARE(counter->text(), QString("0/30"));
        QTest::keyClicks(name()->lineEdit(), QString(35, 'x'));
        QCOMPARE(name()->text(), QString(30, 'x'));
        QCOMPARE(counter->text(), QString("30/30"));
    }

    void resetKeepsTheChosenCampus()
    {
        open();
        choose(screen->picker()->campusDrop(), "City");
        QCOMPARE(screen->campus(), std::optional<qint64>(2));
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(name()->text(), QString("Cash"));
        QVERIFY(partial()->isChecked());
        QTest::mouseClick(buttonOf(screen, "Reset"), Qt::LeftButton);
        QCOMPARE(name()->text(), QString());
        QVERIFY(!partial()->isChecked());
        QVERIFY(buttonOf(screen, "Save"));
        QCOMPARE(screen->campus(), std::optional<qint64>(2));
    }

    void deletingTheLoadedRowLeavesTheFormLoaded()
    {
        f.server->onAdmin("DELETE", "fees/payment-methods/1", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 2, 0);
        QTRY_VERIFY(buttonOf(screen, "Update"));
        pressAction(table(), 0, 2, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Cash"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "fees/payment-methods").size(), 2);
        QVERIFY(buttonOf(screen, "Update"));
        QCOMPARE(screen->editingId(), std::optional<qint64>(1));
    }
};

QTEST_MAIN(PaymentMethodsScreenTest)
#include "tst_payment_methods_screen.moc"
