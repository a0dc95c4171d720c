// The transport fee screen: the body of a fare (with and without a stop), a fare that is not
// a number, field errors under the stop and the fare, and what stays for the next stop.
#include "fee_setup_fixture.h"

#include "features/admin/fees/transport_fee_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/form_fields.h"

#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

// Drives a TransportFeeScreen against a faked admin server and judges it by the PUT bodies the
// server recorded, the snacks shown and the texts left in the fields. Each test first calls
// open(), which sets the server's replies and waits for the stops, then fills in the form through
// pickStop() and key clicks and presses Save. The fixture and the screen pointer are shared by the
// tests, so init() and cleanup() start and stop the fixture around each data row.
class TransportFeeScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    TransportFeeScreen* screen = nullptr;

    void open(QList<AdminCampus> campuses = {{1, "Main"}, {2, "City"}})
    {
        // init() has already started the fixture with its default campuses, so it is restarted
        // here with the test's own. The replies are registered before the screen is built, ready
        // for its first reads.
        f.stop();
        f.start(std::move(campuses));
        f.server->onAdmin("GET", "fees/transport/stops",
                          FakeReply::json(200, Json{{"items", Json::array({"Model Town", nullptr, "Johar Town"})}}));
        f.server->onAdmin("PUT", "fees/transport", FakeReply::empty(200));
        screen = f.open(new TransportFeeScreen);
        // One of the three items sent is null, and the count must still come to three.
        QTRY_COMPARE(screen->stops().size(), 3);
    }
    AppDropdown* stops() { return screen->findChild<AppDropdown*>("pickPoint"); }
    AppTextField* fare() { return screen->findChild<AppTextField*>("fare"); }
    void pickStop(const QString& stop)
    {
        const int index = stops()->comboBox()->findText(stop);
        QVERIFY(index >= 0);
        stops()->comboBox()->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // it is emitted by hand.
        Q_EMIT stops()->comboBox()->activated(index);
    }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    QList<RecordedRequest> fares() { return f.sent("PUT", "fees/transport"); }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void saveSendsTheFare_data()
    {
        QTest::addColumn<QString>("stop");  // "" none chosen
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        // The blanks are dropped from the number sent, while the field must still show " 2500.5 "
        // after the save.
        QTest::newRow("a stop and a fare with blanks") << "Johar Town" << " 2500.5 "
                                                       << R"({"campusId":1,"pickPoint":"Johar Town","fare":2500.5})";
        // An empty form is still sent: no stop goes as "" and no fare as null.
        QTest::newRow("no stop, no fare") << "" << "" << R"({"campusId":1,"pickPoint":"","fare":null})";
    }
    void saveSendsTheFare()
    {
        QFETCH(QString, stop);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        open();
        // The campus goes into the body, and open() waits only for the stops.
        QTRY_COMPARE(screen->campus(), std::optional<qint64>(1));
        if (!stop.isEmpty())
            pickStop(stop);
        QTest::keyClicks(fare()->lineEdit(), typed);
        pressSave();
        QTRY_COMPARE(fares().size(), 1);
        QCOMPARE(bodyText(fares().at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"successfull"});
        // Everything stays for the next stop.
        QCOMPARE(fare()->text(), typed);
        QCOMPARE(screen->campus(), std::optional<qint64>(1));
        if (!stop.isEmpty())
            QCOMPARE(stops()->value(), std::optional<QVariant>(stop));
    }

    void aFareThatIsNotANumberIsRefused()
    {
        open();
        pickStop("Model Town");
        QTest::keyClicks(fare()->lineEdit(), "free");
        pressSave();
        QTRY_COMPARE(fare()->errorText(), std::optional<QString>("Enter a number"));
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
        // Checked at once, the list could be empty merely because a request was still on its way.
        f.settle();
        QVERIFY(fares().isEmpty());
    }

    void fieldErrorsStandUnderStopAndFare()
    {
        open();
        // Set after open(), which registers the 200 reply that this one replaces.
        f.server->onAdmin("PUT", "fees/transport",
                          FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                    {"errors", {{"pickPoint", Json::array({"Choose a stop."})},
                                                                {"fare", Json::array({"Enter the fare."})}}}}));
        pressSave();
        QTRY_COMPARE(stops()->errorText(), std::optional<QString>("Choose a stop."));
        QCOMPARE(fare()->errorText(), std::optional<QString>("Enter the fare."));
        f.server->onAdmin("PUT", "fees/transport", FakeReply::empty(200));
        QTest::keyClicks(fare()->lineEdit(), "100");
        pressSave();
        // The count includes the refused save. The errors are then compared without a retry, so
        // they must be gone by the time the second request is recorded, even under the stop, which
        // is still not chosen.
        QTRY_COMPARE(fares().size(), 2);
        QCOMPARE(stops()->errorText(), std::nullopt);
        QCOMPARE(fare()->errorText(), std::nullopt);
    }

    void changingTheCampusKeepsStopAndFare()
    {
        open();
        pickStop("Model Town");
        QTest::keyClicks(fare()->lineEdit(), "900");
        // Changed only after the stop and fare are filled in, so a reset by the campus would show
        // in the body. The typed 900 is sent as a double, hence 900.0.
        choose(screen->picker()->campusDrop(), "City");
        pressSave();
        QTRY_COMPARE(fares().size(), 1);
        QCOMPARE(bodyText(fares().at(0)), QString(R"({"campusId":2,"pickPoint":"Model Town","fare":900.0})"));
    }

    void withoutACampusNothingIsSent()
    {
        // With no campuses there is none to select, yet the stops still load.
        open({});
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Campus is not Selected"});
        f.settle();
        QVERIFY(fares().isEmpty());
    }
};

QTEST_MAIN(TransportFeeScreenTest)
#include "tst_transport_fee_screen.moc"
