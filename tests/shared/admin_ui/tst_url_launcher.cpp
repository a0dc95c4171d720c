// Which texts may reach a browser, and installing a launcher in place of the desktop's.
#include "shared/admin_ui/url_launcher.h"
#include "support/fake_url_launcher.h"

#include <QtTest>

using namespace zorvane;

// Checks how browserAddress turns text into a web address or an invalid URL, and how UrlLauncher
// swaps its current launcher. The launcher is shared state: a fake is installed, records what it
// is asked to open, and is removed again with a null install.
class UrlLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void onlyWebAddressesReachTheBrowser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");  // "" for refused
        QTest::newRow("https") << "https://school.example/a?b=1" << "https://school.example/a?b=1";
        // QUrl lowercases the scheme, so the result differs from the input.
        QTest::newRow("http, scheme in capitals") << "HTTP://school.example/" << "http://school.example/";
        QTest::newRow("blanks around") << "  https://school.example/  " << "https://school.example/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("the word null") << "null" << "";
        QTest::newRow("relative") << "/Reports/ReportDesigner" << "";
        // The third slash starts the path, which leaves the host empty.
        QTest::newRow("no host") << "https:///path" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("mail") << "mailto:office@school.example" << "";
    }
    void onlyWebAddressesReachTheBrowser()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        const QUrl url = browserAddress(text);
        // An invalid URL is mapped to the empty text that marks refusal in the rows.
        QCOMPARE(url.isValid() ? url.toString() : QString(), address);
    }

    void anInstalledLauncherServesUntilRemoved()
    {
        auto fake = testing::FakeUrlLauncher::install();
        QVERIFY(UrlLauncher::current().launch(QUrl("https://school.example/")));
        QCOMPARE(fake->launched, QList<QUrl>({QUrl("https://school.example/")}));
        UrlLauncher::install(nullptr);
        // The fake is still alive here, so its address cannot have been reused by another
        // launcher.
        QVERIFY(&UrlLauncher::current() != fake.get());
    }
};

QTEST_MAIN(UrlLauncherTest)
#include "tst_url_launcher.moc"
