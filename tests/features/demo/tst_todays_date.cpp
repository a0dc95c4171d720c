// Today as every page takes it: with the pages' clock set to a day far from this computer's,
// each page that starts on today's day or month shows that day (and sends it, where it asks
// for the month's records at once), and the dashboard greets with it, against the demo school.
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/time_boxes.h"
#include "support/demo_session.h"
#include "support/test_theme.h"

#include <QLabel>
#include <QTabBar>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

// Neither this computer's day, month nor year while the test runs.
const QDateTime kNow(QDate(2031, 3, 14), QTime(9, 30));

// What the page in the window (and any dialog over it) shows as a day: "yyyy-MM-dd" for a
// date or date-and-time box, "yyyy-MM" for a month box, and the text of every label.
QStringList daysShown(const QWidget* page)
{
    const QWidget* window = page->window();
    const auto shown = [window](const QWidget* widget) { return widget->isVisibleTo(window); };
    QStringList days;
    for (const DateBox* box : window->findChildren<DateBox*>())
        if (shown(box) && box->value().isValid())
            days << box->value().toString(Qt::ISODate);
    for (const AppDateField* field : window->findChildren<AppDateField*>())
        if (shown(field) && field->value().isValid())
            days << field->value().toString(Qt::ISODate);
    for (const DateTimeBox* box : window->findChildren<DateTimeBox*>())
        if (shown(box) && box->value())
            days << box->value()->left(10);
    for (const MonthBox* box : window->findChildren<MonthBox*>())
        if (shown(box) && box->value().isValid())
            days << box->value().toString(QStringLiteral("yyyy-MM"));
    for (const MonthField* field : window->findChildren<MonthField*>())
        if (shown(field) && field->value().isValid())
            days << field->value().toString(QStringLiteral("yyyy-MM"));
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (shown(label) && !label->text().isEmpty())
            days << label->text();
    return days;
}

// Clicks the page's tab of that text; false when the page shows none.
bool chooseTab(QWidget* page, const QString& text)
{
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(page->window()))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i).compare(text, Qt::CaseInsensitive) == 0) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return bar->currentIndex() == i;
            }
        }
    }
    return false;
}

}  // namespace

class TodaysDateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;

private slots:
    void initTestCase()
    {
        installTestTheme();
        FieldClock::setNow([] { return kNow; });
    }
    void cleanupTestCase()
    {
        session.reset();
        FieldClock::setNow({});
    }
    void init() { QVERIFY(DemoSession::keptFor(session)); }
    void cleanup() { DemoSession::endRow(session); }

    void eachPageStartsOnTheClocksDay_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("tab");  // chosen first; "" for the page as it opens
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");  // in a request's target or body; "" when none is asked
        QTest::newRow("dashboard: the date under the greeting") << "/" << "" << "Friday, 14 March" << "";
        QTest::newRow("attendance by class: the date") << "/attendance/by-class" << "" << "2031-03-14" << "";
        QTest::newRow("attendance edited by class: the date") << "/attendance/edit-student" << "" << "2031-03-14" << "";
        QTest::newRow("attendance by selected classes: the date")
            << "/attendance/selected-class" << "" << "2031-03-14" << "";
        QTest::newRow("staff attendance edited: the date") << "/attendance/edit-staff" << "" << "2031-03-14" << "";
        QTest::newRow("hostel admission: the admission date") << "/hostel/admission" << "" << "2031-03-14" << "";
        QTest::newRow("hostel attendance: the date") << "/hostel/attendance" << "" << "2031-03-14" << "";
        QTest::newRow("hostel visitors: the date") << "/hostel/visitors" << "" << "2031-03-14" << "";
        QTest::newRow("books issued: the issue date") << "/library/issued" << "" << "2031-03-14" << "";
        QTest::newRow("new visitor: the visit's date") << "/visitors/new" << "" << "2031-03-14" << "";
        QTest::newRow("new student: the admission date")
            << "/students/new" << "Academic Information" << "2031-03-14" << "";
        QTest::newRow("homework: the homework date") << "/homework" << "" << "2031-03-14" << "";
        QTest::newRow("homework evaluated: the date") << "/homework/evaluate" << "" << "2031-03-14" << "";
        QTest::newRow("exams held: the month") << "/exams/helds" << "" << "2031-03" << "";
        QTest::newRow("issued fee messages: the bill's month") << "/messages/issued-fee" << "" << "2031-03" << "";
        QTest::newRow("received fee messages: the month") << "/messages/received-fee" << "" << "2031-03" << "";
        QTest::newRow("salary setting: the month") << "/hr/salary-setting" << "" << "2031-03" << "month=2031-03";
        QTest::newRow("books issued to staff: the issue date") << "/library/issued-staff" << "" << "2031-03-14" << "";
        QTest::newRow("receive fee: the date received") << "/fees/receive" << "" << "2031-03-14" << "";
    }
    void eachPageStartsOnTheClocksDay()
    {
        QFETCH(QString, location);
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        QVERIFY(session->open(location));
        QWidget* page = session->screen();
        QVERIFY(page);
        if (!tab.isEmpty())
            QVERIFY(chooseTab(page, tab));
        QTRY_VERIFY2(daysShown(page).contains(shown), qPrintable(daysShown(page).join(QStringLiteral(" | "))));
        if (sent.isEmpty())
            return;
        QStringList asked;
        for (const fake::RecordedRequest& request : session->server->requests())
            asked << QString::fromUtf8(QByteArray::fromPercentEncoding(request.target) + ' ' + request.body);
        const auto carries = [&sent](const QString& text) { return text.contains(sent); };
        QVERIFY2(std::any_of(asked.cbegin(), asked.cend(), carries),
                 qPrintable(asked.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TodaysDateTest)
#include "tst_todays_date.moc"
