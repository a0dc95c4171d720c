// The criteria row of the attendance, exam and message screens: the campus chosen at start,
// the one report after the first frame, which lookups each row loads, what each choice resets
// and reloads, replies that come too late, and failed loads.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "support/task_result.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

using Opt = std::optional<qint64>;

// The order matters: with no preset campus the picker takes the first entry, so tests that leave
// the campus open expect id 1.
const QList<AdminCampus> kCampuses = {{1, "Main"}, {2, "City"}};

// Campus 1: Class 5 (Blue, Red), Class 6 (Blue). Campus 2: Class 5 (Green), Class 7 (Blue).
const Json kClassLookups = {
    {"sessions", Json::array()},
    {"classSections",
     Json::array({
         Json{{"id", 1000}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 100}, {"sectionName", "Blue"}, {"campusId", 1}},
         Json{{"id", 1001}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 101}, {"sectionName", "Red"}, {"campusId", 1}},
         Json{{"id", 1002}, {"classId", 11}, {"className", "Class 6"}, {"sectionId", 100}, {"sectionName", "Blue"}, {"campusId", 1}},
         Json{{"id", 2000}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 102}, {"sectionName", "Green"}, {"campusId", 2}},
         Json{{"id", 2001}, {"classId", 12}, {"className", "Class 7"}, {"sectionId", 100}, {"sectionName", "Blue"}, {"campusId", 2}},
     })}};

// Mid Term (7) and Finals (8) are the ids that the held-months replies build on, giving months
// such as 701 and 801. The retry test sends this same list as the recovered reply.
const Json kExams = {{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}, Json{{"id", 8}, {"name", "Finals"}}})}};

// A key missing from the query reads as 0 rather than failing, so a request sent without its
// campus yields a name such as "Maths 10/0", which matches no expected entry.
int queryInt(const RecordedRequest& request, const QString& key)
{
    return request.queryValue(key).value_or("0").toInt();
}

// Subjects of class c in campus p: id c*10+p, named "Maths c/p".
FakeReply subjectsReply(const RecordedRequest& request)
{
    // The reply is computed from the query, so the entry a test sees proves which class and campus
    // were asked for. Class 10 in campus 1 gives id 10*10+1 = 101 and "Maths 10/1"; the same class
    // in campus 2 gives 102 and "Maths 10/2".
    const int c = queryInt(request, "classId");
    const int p = queryInt(request, "campusId");
    return FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", c * 10 + p},
                                                                   {"name", QString("Maths %1/%2").arg(c).arg(p).toStdString()}}})}});
}

// Months of exam e in campus p: id e*100+p, named "March e/p".
FakeReply monthsReply(const RecordedRequest& request)
{
    // Works like the subjects reply, with the exam in the hundreds: exam 7 in campus 1 gives 701
    // and "March 7/1", exam 8 gives 801. Presets such as 701 count on this formula, so changing it
    // breaks them.
    const int e = queryInt(request, "examId");
    const int p = queryInt(request, "campusId");
    return FakeReply::json(200, Json{{"items", Json::array({Json{{"id", e * 100 + p},
                                                                   {"name", QString("March %1/%2").arg(e).arg(p).toStdString()}}})}});
}

// An unset value prints as a dash, which keeps it apart from a real 0 and from -1, the value of
// "All Sections".
QString text(Opt value) { return value ? QString::number(*value) : QStringLiteral("-"); }

// The criteria in one line, so a failed comparison shows every field.
QString describe(const Criteria& c)
{
    // For example, picking Class 6 from the full preset gives "campus 1 class 11 section - subject
    // - exam 7 month 701 cs -".
    return QStringLiteral("campus %1 class %2 section %3 subject %4 exam %5 month %6 cs %7")
        .arg(text(c.campusId), text(c.classId), text(c.sectionId), text(c.subjectId), text(c.examId),
             text(c.examHeldId), text(c.classSectionId));
}

// The arguments follow the order of describe(). The class-section comes last and defaults to empty
// because presets leave it out: the picker works it out from campus, class and section once the
// class lookups are there.
Criteria criteriaOf(Opt campus, Opt cls, Opt section, Opt subject, Opt exam, Opt month, Opt cs = std::nullopt)
{
    Criteria c;
    c.campusId = campus;
    c.classId = cls;
    c.sectionId = section;
    c.subjectId = subject;
    c.examId = exam;
    c.examHeldId = month;
    c.classSectionId = cs;
    return c;
}

// Each item is a pair of value and text. Only the texts are kept, in list order, so comparing with
// this result also checks the order of the entries.
QStringList texts(const PickDropdown* drop)
{
    QStringList out;
    for (const auto& item : drop->items())
        out << item.second;
    return out;
}

// What a request asked: its path under /api/admin/ and its query.
QString asked(const RecordedRequest& request)
{
    // Dropping the prefix leaves strings such as "lookups/subjects?classId=10&campusId=1". The
    // query is taken raw, so the expected strings in the data rows also fix the order of the
    // parameters.
    QString out = request.path().mid(int(qstrlen(FakeServer::adminPrefix)));
    if (request.hasQuery)
        out += "?" + QString::fromUtf8(request.rawQuery);
    return out;
}

// Data rows are filled before any picker exists, so they name a drop-down by this value and
// dropOf() turns it into the widget once the picker is built.
enum class Drop { Campus, Class, Section, Subject, Exam, Month };

}  // namespace

// Both types travel through QTest::addColumn and QFETCH, which need them known as metatypes. The
// macro has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Criteria)
Q_DECLARE_METATYPE(Drop)

class CriteriaPickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // It is created from the server's address and the picker holds on to it, so the server must
    // exist before it and the window must go before it is replaced.
    std::unique_ptr<AdminApi> api;
    std::unique_ptr<QWidget> window;
    // The picker works on this very object and writes each choice into it. Presets therefore have
    // to be set before build(), and tests read the outcome here directly.
    Criteria criteria;
    // Counts the picker's reports. The first one after showing makes it 1, and each later choice
    // adds one.
    int changes = 0;
    // Not owned here: the window deletes it as a child widget, so it is valid only between build()
    // and the reset of the window.
    CriteriaPicker* picker = nullptr;

    // Builds the row without showing it, so a test can look at the state before the first frame.
    // The options name what is shown beyond the campus, and an empty campus list is allowed.
    void build(CriteriaPicker::Options options, const QList<AdminCampus>& campuses = kCampuses)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 300);
        auto* column = new QVBoxLayout(window.get());
        picker = new CriteriaPicker(*api, campuses, criteria, [this] { ++changes; }, options);
        // The layout already belongs to the window, so adding the picker makes the window its
        // parent and owner.
        column->addWidget(picker);
    }

    void showAndSettle()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The first report marks the end of the start, not of the loads: lookups may still be on
        // their way, so callers wait for the lists they need.
        QTRY_COMPARE(changes, 1);
    }

    // The month has no option of its own because it comes along with the exam.
    static CriteriaPicker::Options all()
    {
        return {.showClass = true, .showSection = true, .allSections = true, .showSubject = true, .showExam = true};
    }

    // Every lookup of a fully preset picker on screen: classes, exams, subjects, months.
    void showFullyLoaded()
    {
        // Needs a preset campus, class and exam, since subjects are only asked for with a class
        // and months only with an exam; otherwise the last two waits run out. The fake server
        // lists one subject and one month per request, hence the sizes of 1.
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));
        QTRY_COMPARE(picker->subjects().size(), std::size_t(1));
        QTRY_COMPARE(picker->months().size(), std::size_t(1));
    }

    PickDropdown* dropOf(Drop drop) const
    {
        switch (drop) {
        case Drop::Campus: return picker->campusDrop();
        case Drop::Class: return picker->classDrop();
        case Drop::Section: return picker->sectionDrop();
        case Drop::Subject: return picker->subjectDrop();
        case Drop::Exam: return picker->examDrop();
        case Drop::Month: return picker->monthDrop();
        }
        return nullptr;
    }

    // Picks the entry with that text as a user does in the open list.
    static void choose(PickDropdown* drop, const QString& entry)
    {
        QVERIFY(drop);
        FieldComboBox* combo = drop->comboBox();
        const int index = combo->findText(entry);
        QVERIFY2(index >= 0, qPrintable("no entry " + entry + " in " + texts(drop).join(", ")));
        combo->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for choices by the
        // user, so it is sent by hand. It also goes out when the entry was already current, so
        // picking the same value again still reaches the picker.
        Q_EMIT combo->activated(index);
    }

    // Waits until every request started so far has been answered: a request made after them
    // is answered after them.
    void settle()
    {
        // This holds for replies without a delay. Tests that delay a reply outlast it with a
        // request to "later" whose own delay is longer.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api->getMap("ping")).ok());
        // Handles events still queued when the ping's answer came, so replies that have arrived
        // take effect before the caller compares.
        QCoreApplication::processEvents();
    }

    // Takes a position in the server's request log, usually the request count noted before an
    // action. The pings of settle() are left out, so the result lists what the picker asked for,
    // in order of arrival.
    QStringList askedSince(int first) const
    {
        QStringList out;
        for (int i = first; i < server->requestCount(); ++i)
            if (!server->request(i).path().endsWith("/ping"))
                out << asked(server->request(i));
        return out;
    }

private slots:
    // Runs before each test and each data row. A fresh server starts with an empty request log and
    // these default replies, so a route replaced by one test does not reach the next.
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, kClassLookups));
        server->onAdmin("GET", "exams", FakeReply::json(200, kExams));
        // Handlers instead of fixed replies, because the answer depends on the class, exam and
        // campus in the query.
        server->onAdmin("GET", "lookups/subjects", Handler(subjectsReply));
        server->onAdmin("GET", "exams/held-months", Handler(monthsReply));
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
        criteria = Criteria{};
        changes = 0;
    }

    void cleanup()
    {
        // The window goes first and takes the picker with it, before init() replaces the server
        // and the api and clears the criteria that the picker works on.
        window.reset();
        picker = nullptr;
    }

    void startChoosesTheFirstCampusAndReportsOnceAfterTheFirstFrame()
    {
        build(all());
        // The campus is set while the picker is being constructed, before any event runs, so the
        // owner can read it right after building the row.
        QCOMPARE(criteria.campusId, Opt(1));
        QCOMPARE(changes, 0);  // not while the screen is being built
        QCOMPARE(picker->campusDrop()->shownValue(), Opt(1));
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));
        settle();
        QCOMPARE(changes, 1);  // the loads themselves report nothing
    }

    void aPresetCampusStays()
    {
        criteria.campusId = 2;
        build({.showClass = true});
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QCOMPARE(criteria.campusId, Opt(2));
        // Class 5 exists in both campuses and Class 6 only in campus 1, so this list shows that
        // the preset campus did the filtering.
        QCOMPARE(texts(picker->classDrop()), (QStringList{"Class 5", "Class 7"}));
    }

    void withoutCampusesNothingIsChosen()
    {
        // Class and exam are preset so that only the missing campus can hold back the subject and
        // month requests checked below.
        criteria.classId = 10;
        criteria.examId = 7;
        build({.showClass = true, .showSection = true, .showSubject = true, .showExam = true}, {});
        QCOMPARE(criteria.campusId, Opt());
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));
        settle();
        QVERIFY(picker->campusDrop()->items().isEmpty());
        // The classes of every campus, each once, where it first appears.
        QCOMPARE(texts(picker->classDrop()), (QStringList{"Class 5", "Class 6", "Class 7"}));
        QVERIFY(server->requestsTo("GET", "/api/admin/lookups/subjects").isEmpty());
        QVERIFY(server->requestsTo("GET", "/api/admin/exams/held-months").isEmpty());
        // A class-section belongs to a campus, so none can be worked out here.
        QCOMPARE(criteria.classSectionId, Opt());
    }

    void loadsOnlyWhatTheShownDropdownsNeed_data()
    {
        QTest::addColumn<bool>("showClass");
        QTest::addColumn<bool>("showSection");
        QTest::addColumn<bool>("showSubject");
        QTest::addColumn<bool>("showExam");
        QTest::addColumn<Opt>("presetClass");
        QTest::addColumn<Opt>("presetExam");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("dropdowns");

        QTest::newRow("campus only") << false << false << false << false << Opt() << Opt() << QStringList{}
                                     << QStringList{"Campus"};
        QTest::newRow("class") << true << false << false << false << Opt() << Opt()
                               << QStringList{"lookups/classes"} << QStringList{"Campus", "Class"};
        // Sections have no lookup of their own: they come in the same reply as the classes, so
        // this row asks for the class lookups although no class drop-down is shown.
        QTest::newRow("section alone") << false << true << false << false << Opt() << Opt()
                                       << QStringList{"lookups/classes"} << QStringList{"Campus", "Section"};
        QTest::newRow("subject, no class yet") << true << false << true << false << Opt() << Opt()
                                               << QStringList{"lookups/classes"}
                                               << QStringList{"Campus", "Class", "Subject"};
        QTest::newRow("subject of a preset class")
            << true << false << true << false << Opt(10) << Opt()
            << QStringList{"lookups/classes", "lookups/subjects?classId=10&campusId=1"}
            << QStringList{"Campus", "Class", "Subject"};
        // The preset class alone asks for no subjects; the subject drop-down must be shown as
        // well.
        QTest::newRow("subject hidden, class preset") << true << false << false << false << Opt(10) << Opt()
                                                      << QStringList{"lookups/classes"} << QStringList{"Campus", "Class"};
        QTest::newRow("exam") << false << false << false << true << Opt() << Opt() << QStringList{"exams"}
                              << QStringList{"Campus", "Exam", "Month"};
        QTest::newRow("preset exam") << false << false << false << true << Opt() << Opt(7)
                                     << QStringList{"exams", "exams/held-months?examId=7&campusId=1"}
                                     << QStringList{"Campus", "Exam", "Month"};
    }

    void loadsOnlyWhatTheShownDropdownsNeed()
    {
        QFETCH(bool, showClass);
        QFETCH(bool, showSection);
        QFETCH(bool, showSubject);
        QFETCH(bool, showExam);
        QFETCH(Opt, presetClass);
        QFETCH(Opt, presetExam);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, dropdowns);

        criteria.classId = presetClass;
        criteria.examId = presetExam;
        build({.showClass = showClass, .showSection = showSection, .showSubject = showSubject, .showExam = showExam});
        QCOMPARE(server->requestCount(), 0);  // nothing before the picker is shown
        showAndSettle();
        // Waits for the expected number only. The settle() that follows gives a surplus request
        // time to arrive, and the comparison of the full lists then catches it.
        QTRY_COMPARE(askedSince(0).size(), requests.size());
        settle();
        QStringList got = askedSince(0);
        // The lookups run side by side, so their order of arrival is not part of the rule; both
        // lists are sorted before comparing.
        got.sort();
        requests.sort();
        QCOMPARE(got, requests);

        QStringList shown;
        // This search also finds hidden widgets, so the comparison shows that drop-downs left out
        // by the options are not created at all, and that the others stand in the expected order.
        for (PickDropdown* drop : picker->findChildren<PickDropdown*>())
            shown << drop->label();
        QCOMPARE(shown, dropdowns);
    }

    void eachChoiceResetsWhatDependsOnIt_data()
    {
        QTest::addColumn<Drop>("drop");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Criteria>("after");
        QTest::addColumn<QStringList>("requests");

        // Before: Main, Class 5, Blue (class-section 1000), subject 101, Mid Term, month 701.
        QTest::newRow("campus") << Drop::Campus << "City" << criteriaOf(2, {}, {}, {}, 7, {})
                                << QStringList{"exams/held-months?examId=7&campusId=2"};
        // Section and subject belong to the class and are cleared with it. Exam and month do not,
        // so 7 and 701 stay and no months are asked for again.
        QTest::newRow("class") << Drop::Class << "Class 6" << criteriaOf(1, 11, {}, {}, 7, 701)
                               << QStringList{"lookups/subjects?classId=11&campusId=1"};
        // Section 101 of class 10 in campus 1 is class-section 1001. The subject depends on class
        // and campus only, so it stays and nothing is loaded.
        QTest::newRow("section") << Drop::Section << "Red" << criteriaOf(1, 10, 101, 101, 7, 701, 1001) << QStringList{};
        QTest::newRow("all sections") << Drop::Section << "All Sections" << criteriaOf(1, 10, -1, 101, 7, 701)
                                      << QStringList{};
        // Picks the subject that is already chosen: nothing changes in the criteria, yet the
        // choice is still reported.
        QTest::newRow("subject") << Drop::Subject << "Maths 10/1" << criteriaOf(1, 10, 100, 101, 7, 701, 1000)
                                 << QStringList{};
        QTest::newRow("exam") << Drop::Exam << "Finals" << criteriaOf(1, 10, 100, 101, 8, {}, 1000)
                              << QStringList{"exams/held-months?examId=8&campusId=1"};
        QTest::newRow("month") << Drop::Month << "March 7/1" << criteriaOf(1, 10, 100, 101, 7, 701, 1000)
                               << QStringList{};
    }

    void eachChoiceResetsWhatDependsOnIt()
    {
        QFETCH(Drop, drop);
        QFETCH(QString, entry);
        QFETCH(Criteria, after);
        QFETCH(QStringList, requests);

        criteria = criteriaOf(1, 10, 100, 101, 7, 701);
        build(all());
        showFullyLoaded();
        // The preset had no class-section; 1000 was worked out from campus 1, class 10 and section
        // 100 when the lookups came. The report count below shows that filling it in is not
        // reported.
        QCOMPARE(describe(criteria), describe(criteriaOf(1, 10, 100, 101, 7, 701, 1000)));

        // Taken when all first loads are in, so the requests after it are those caused by the
        // choice.
        const int before = server->requestCount();
        choose(dropOf(drop), entry);
        QCOMPARE(describe(criteria), describe(after));
        QCOMPARE(changes, 2);
        settle();
        QCOMPARE(askedSince(before), requests);
        QCOMPARE(describe(criteria), describe(after));  // the replies change no choice
        QCOMPARE(changes, 2);

        // Every dropdown shows its value when it is among its entries, else nothing.
        const QList<std::pair<Drop, Opt>> values = {{Drop::Campus, after.campusId},   {Drop::Class, after.classId},
                                                    {Drop::Section, after.sectionId}, {Drop::Subject, after.subjectId},
                                                    {Drop::Exam, after.examId},       {Drop::Month, after.examHeldId}};
        for (const auto& [which, value] : values)
            QCOMPARE(dropOf(which)->shownValue(), value);
    }

    void newListsFollowTheChoices()
    {
        criteria = criteriaOf(1, 10, 100, 101, 7, 701);
        build(all());
        showFullyLoaded();
        QCOMPARE(texts(picker->classDrop()), (QStringList{"Class 5", "Class 6"}));
        QCOMPARE(texts(picker->sectionDrop()), (QStringList{"Blue", "Red", "All Sections"}));

        choose(picker->campusDrop(), "City");
        QCOMPARE(texts(picker->classDrop()), (QStringList{"Class 5", "Class 7"}));
        // The new campus has cleared the class, and without a class only the entry for all
        // sections remains.
        QCOMPARE(texts(picker->sectionDrop()), QStringList{"All Sections"});
        QVERIFY(picker->subjects().empty());  // no class, no subjects
        QTRY_COMPARE(texts(picker->monthDrop()), QStringList{"March 7/2"});
        // The exam survives the change of campus but its month does not, and the reloaded list
        // does not choose one by itself.
        QCOMPARE(picker->monthDrop()->shownValue(), Opt());

        choose(picker->classDrop(), "Class 5");
        QCOMPARE(texts(picker->sectionDrop()), (QStringList{"Green", "All Sections"}));
        QTRY_COMPARE(texts(picker->subjectDrop()), QStringList{"Maths 10/2"});
        choose(picker->sectionDrop(), "Green");
        // Campus 2, class 10 and section 102 meet in the lookup row with id 2000. Class 5 in
        // campus 1 has the same class id, so the campus has to take part in the match.
        QCOMPARE(criteria.classSectionId, Opt(2000));
        // One report at the start and one for each of the three choices; the reloads in between
        // add none.
        QCOMPARE(changes, 4);
    }

    void aPresetExamMonthSurvivesTheFirstMonthsLoad()
    {
        // Month 801 is what the fake server lists for exam 8 in campus 1. The campus is left open,
        // so this also shows that filling in the first campus does not clear the month as a user's
        // choice of campus would.
        criteria.examId = 8;
        criteria.examHeldId = 801;
        build({.showExam = true});
        QCOMPARE(criteria.campusId, Opt(1));
        showAndSettle();
        QTRY_COMPARE(texts(picker->monthDrop()), QStringList{"March 8/1"});
        QCOMPARE(criteria.examHeldId, Opt(801));
        QCOMPARE(picker->monthDrop()->shownValue(), Opt(801));
        // The exam list is a request of its own and may come after the months, so this value is
        // waited for too.
        QTRY_COMPARE(picker->examDrop()->shownValue(), Opt(8));
    }

    void aPresetValueOutsideTheListShowsNothingButStays()
    {
        criteria.classId = 12;  // a class of the other campus
        build({.showClass = true, .showSection = true});
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QCOMPARE(picker->classDrop()->shownValue(), Opt());
        // Class 12 is kept although campus 1 does not list it. Subject and month behave
        // differently: a value missing from their loaded list is cleared.
        QCOMPARE(criteria.classId, Opt(12));
    }

    void allSectionsIsTheLastSection()
    {
        criteria.classId = 10;
        build({.showClass = true, .showSection = true, .allSections = true});
        showAndSettle();
        QTRY_COMPARE(texts(picker->sectionDrop()), (QStringList{"Blue", "Red", "All Sections"}));
        QCOMPARE(picker->sectionDrop()->items().last().first, qint64(-1));

        choose(picker->sectionDrop(), "Red");
        QCOMPARE(criteria.classSectionId, Opt(1001));
        choose(picker->sectionDrop(), "All Sections");
        QCOMPARE(criteria.sectionId, Opt(-1));
        // All sections together match no single class-section, so the 1001 of the choice before
        // must not remain beside the -1.
        QCOMPARE(criteria.classSectionId, Opt());
        QCOMPARE(picker->sectionDrop()->shownValue(), Opt(-1));
    }

    void withoutAllSectionsThereIsNoSuchEntry()
    {
        criteria.classId = 10;
        build({.showClass = true, .showSection = true});
        showAndSettle();
        QTRY_COMPARE(texts(picker->sectionDrop()), (QStringList{"Blue", "Red"}));
    }

    // A slow reply for an earlier choice comes after the reply for the latest one.
    void onlyTheLatestReplyCounts_data()
    {
        QTest::addColumn<QByteArray>("slowPath");
        QTest::addColumn<int>("slowStatus");
        QTest::addColumn<Drop>("firstDrop");
        QTest::addColumn<QString>("firstEntry");
        QTest::addColumn<Drop>("secondDrop");
        QTest::addColumn<QString>("secondEntry");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("months");

        QTest::newRow("subjects of an earlier class")
            << QByteArray("lookups/subjects") << 200 << Drop::Class << "Class 5" << Drop::Class << "Class 6"
            << QStringList{"Maths 11/1"} << QStringList{};
        QTest::newRow("subjects that failed for an earlier class")
            << QByteArray("lookups/subjects") << 500 << Drop::Class << "Class 5" << Drop::Class << "Class 6"
            << QStringList{"Maths 11/1"} << QStringList{};
        // Here the second choice clears the class, so no newer subject request follows. The late
        // reply has to be dropped because its choice is gone, not because another reply replaced
        // it.
        QTest::newRow("subjects of a campus left before they came")
            << QByteArray("lookups/subjects") << 200 << Drop::Class << "Class 5" << Drop::Campus << "City"
            << QStringList{} << QStringList{};
        QTest::newRow("months of an earlier exam")
            << QByteArray("exams/held-months") << 200 << Drop::Exam << "Mid Term" << Drop::Exam << "Finals"
            << QStringList{} << QStringList{"March 8/1"};
        // The exam stays at 7 and only the campus changes, so the two month requests differ in
        // campusId alone.
        QTest::newRow("months of an earlier campus")
            << QByteArray("exams/held-months") << 200 << Drop::Exam << "Mid Term" << Drop::Campus << "City"
            << QStringList{} << QStringList{"March 7/2"};
    }

    void onlyTheLatestReplyCounts()
    {
        QFETCH(QByteArray, slowPath);
        QFETCH(int, slowStatus);
        QFETCH(Drop, firstDrop);
        QFETCH(QString, firstEntry);
        QFETCH(Drop, secondDrop);
        QFETCH(QString, secondEntry);
        QFETCH(QStringList, subjects);
        QFETCH(QStringList, months);

        build(all());
        showAndSettle();
        QTRY_VERIFY(picker->classLookups().has_value());
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));

        const int before = server->requestsTo("GET", "/api/admin/" + slowPath).size();
        // The stale entry carries both "subjectId" and "id", so one body serves the subject rows
        // and the month rows. If it were taken, "Stale" would appear in the list.
        FakeReply slow = slowStatus == 200 ? FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", 99}, {"id", 99}, {"name", "Stale"}}})}})
                                           : FakeReply::json(slowStatus, Json{{"error", "Stale failure"}});
        // The queued reply answers just the next request to this path; the request of the second
        // choice gets the normal handler's reply.
        server->enqueueAdmin("GET", slowPath, slow.withDelay(400));
        choose(dropOf(firstDrop), firstEntry);
        // The first request has to be at the server before the second choice is made. Otherwise
        // the request of the second choice could take the slow reply.
        QVERIFY(server->waitForRequests(server->requestCount() + 1));
        QCOMPARE(server->requestsTo("GET", "/api/admin/" + slowPath).size(), before + 1);
        choose(dropOf(secondDrop), secondEntry);

        // Outlast the slow reply: a request sent after it and answered later still.
        server->onAdmin("GET", "later", FakeReply::json(200, Json::object()).withDelay(800));
        // The slow reply is due 400 ms after a request already made and this one 800 ms after a
        // later request, so the slow one has come by the time this returns.
        QVERIFY(runTask(api->getMap("later")).ok());
        settle();

        QCOMPARE(texts(picker->subjectDrop()), subjects);
        QCOMPARE(texts(picker->monthDrop()), months);
        // Matters most for the row with status 500: a failure that belongs to an earlier choice
        // must not show a message either.
        QCOMPARE(picker->errorText(), std::optional<QString>());
        QVERIFY(!picker->listsLine()->failed());
    }

    // A list that belongs to an earlier choice empties as soon as the choice changes, so
    // nothing of it can be picked for the new one; a failed load leaves it empty under its
    // message.
    void aListOfAnEarlierChoiceEmptiesAtOnce_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<Drop>("drop");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Drop>("list");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("subjects while the new class loads")
            << QByteArray("lookups/subjects") << 200 << Drop::Class << "Class 6" << Drop::Subject
            << QStringList{"Maths 11/1"};
        QTest::newRow("subjects when the new class's load fails")
            << QByteArray("lookups/subjects") << 500 << Drop::Class << "Class 6" << Drop::Subject << QStringList{};
        QTest::newRow("months while the new exam's load runs")
            << QByteArray("exams/held-months") << 200 << Drop::Exam << "Finals" << Drop::Month
            << QStringList{"March 8/1"};
        QTest::newRow("months when the new exam's load fails")
            << QByteArray("exams/held-months") << 500 << Drop::Exam << "Finals" << Drop::Month << QStringList{};
    }
    void aListOfAnEarlierChoiceEmptiesAtOnce()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(Drop, drop);
        QFETCH(QString, entry);
        QFETCH(Drop, list);
        QFETCH(QStringList, after);

        criteria = criteriaOf(1, 10, 100, 101, 7, 701);
        build(all());
        showFullyLoaded();
        // The list has to hold an entry first, or finding it empty after the choice would prove
        // nothing.
        QCOMPARE(texts(dropOf(list)).size(), 1);

        const FakeReply failure = FakeReply::json(status, Json{{"error", "Lists are offline."}});
        const auto reply = path == "lookups/subjects" ? subjectsReply : monthsReply;
        // Replaces the handler from init(). The 300 ms keep the new list away long enough to look
        // at the drop-down while its load is still running.
        server->onAdmin("GET", path, [status, failure, reply](const RecordedRequest& r) {
            return (status == 200 ? reply(r) : failure).withDelay(300);
        });
        choose(dropOf(drop), entry);
        // No event is handled between the choice and this check, so the list was emptied by the
        // choice itself and not by a reply.
        QCOMPARE(texts(dropOf(list)), QStringList{});
        QCOMPARE(dropOf(list)->shownValue(), Opt());

        if (status == 200) {
            QTRY_COMPARE(texts(dropOf(list)), after);
            QCOMPARE(picker->errorText(), std::optional<QString>());
        } else {
            QTRY_COMPARE(picker->errorText(), std::optional<QString>("Lists are offline."));
            QCOMPARE(texts(dropOf(list)), after);
        }
    }

    // A value the new list lacks is cleared and reported, so the screen never asks with it.
    void aChosenValueTheNewListLacksIsClearedAndReported_data()
    {
        QTest::addColumn<Criteria>("preset");
        QTest::addColumn<Criteria>("expected");
        QTest::addColumn<Drop>("list");
        // Class 10 in campus 1 lists only subject 101, so 999 is cleared; in the next row exam 8
        // lists only 801, so 799 is.
        QTest::newRow("subject of another class") << criteriaOf(1, 10, {}, 999, {}, {}) << criteriaOf(1, 10, {}, {}, {}, {})
                                                  << Drop::Subject;
        QTest::newRow("month of another exam") << criteriaOf(1, {}, {}, {}, 8, 799) << criteriaOf(1, {}, {}, {}, 8, {})
                                               << Drop::Month;
        QTest::newRow("a listed subject stays") << criteriaOf(1, 10, {}, 101, {}, {}) << criteriaOf(1, 10, {}, 101, {}, {})
                                                << Drop::Subject;
    }
    void aChosenValueTheNewListLacksIsClearedAndReported()
    {
        QFETCH(Criteria, preset);
        QFETCH(Criteria, expected);
        QFETCH(Drop, list);
        criteria = preset;
        build({.showClass = true, .showSubject = true, .showExam = true});
        // Shown directly instead of through showAndSettle(): the clearing brings a second report,
        // which could come before that helper has seen the count at exactly 1.
        window->show();
        QTRY_COMPARE(texts(dropOf(list)).size(), 1);
        settle();
        QCOMPARE(describe(criteria), describe(expected));
        // One report for the start, and a second only if the loaded list made the picker clear a
        // value.
        QTRY_COMPARE(changes, preset == expected ? 1 : 2);
        QCOMPARE(dropOf(list)->shownValue(), list == Drop::Subject ? expected.subjectId : expected.examHeldId);
    }

    void aFailedLoadShowsItsMessageAndTheRestWorks_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("exams refused") << QByteArray("exams") << QByteArray(R"({"error":"No exams here."})") << 400
                                       << "No exams here.";
        // The request succeeds but "exams" is a string instead of a list. The reply holds no
        // message of its own, so the general one is expected.
        QTest::newRow("exams not a list") << QByteArray("exams") << QByteArray(R"({"exams":"none"})") << 200
                                          << "Something went wrong. Please try again.";
    }

    void aFailedLoadShowsItsMessageAndTheRestWorks()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);

        server->onAdmin("GET", path, FakeReply::json(status, body));
        build(all());
        showAndSettle();
        QTRY_COMPARE(picker->errorText(), std::optional<QString>(message));
        QCOMPARE(picker->errorLabel()->text(), message);
        QVERIFY(picker->listsLine()->failed() && picker->listsLine()->retryButton()->isVisible());
        // The message can come from the server, so it is shown letter by letter and markup in it
        // is not rendered.
        QCOMPARE(picker->errorLabel()->textFormat(), Qt::PlainText);

        // The other lists still load, and later choices still work; the message stays.
        QTRY_VERIFY(picker->classLookups().has_value());
        choose(picker->classDrop(), "Class 5");
        QTRY_COMPARE(texts(picker->subjectDrop()), QStringList{"Maths 10/1"});
        // The subjects that just loaded do not remove the message, because the exams it speaks of
        // are still missing.
        QCOMPARE(picker->errorText(), std::optional<QString>(message));

        // "Try again" reads the failed list again: come, it is offered and nothing is said.
        server->onAdmin("GET", path, FakeReply::json(200, kExams));
        const int asked = int(server->requestsTo("GET", "/api/admin/" + path).size());
        QTest::mouseClick(picker->listsLine()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));
        // Exactly one more request: the retry reads the failed list once.
        QCOMPARE(int(server->requestsTo("GET", "/api/admin/" + path).size()), asked + 1);
        QCOMPARE(picker->errorText(), std::optional<QString>());
        QVERIFY(!picker->listsLine()->failed());
    }

    // The classes and sections, slow to come, show the busy line under the drop-downs; failed,
    // why with "Try again", which reads them again. The other lists go on meanwhile.
    void theClassListSaysItIsLoadingAndWhyItFailed()
    {
        // The delay keeps the load running while the busy line is checked; without it the failure
        // could already be showing.
        server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(500, Json{{"error", "Lookups are offline."}}).withDelay(300));
        build(all());
        showAndSettle();
        ChoiceFailure* line = picker->classesLine();
        QVERIFY(line);
        QVERIFY(line->isVisible() && line->isLoading() && line->bar()->isVisible());
        QCOMPARE(line->bar()->accessibleName(), QString("Loading"));
        QVERIFY(picker->classDrop()->items().isEmpty());
        QTRY_VERIFY(line->failed());
        QVERIFY(line->isVisible());
        // The line puts its own sentence about the classes before the reason the server gave.
        QCOMPARE(line->messageLabel()->text(), QString("The classes could not be loaded. Lookups are offline."));
        QCOMPARE(line->messageLabel()->textFormat(), Qt::PlainText);
        QVERIFY(line->retryButton()->isVisible());
        QTRY_COMPARE(picker->exams().size(), std::size_t(2));
        // A failed class load is told on its own line only, so the line for the other lists stays
        // free of it.
        QVERIFY(!picker->listsLine()->failed());

        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, kClassLookups).withDelay(300));
        const int asked = int(server->requestsTo("GET", "/api/admin/lookups/classes").size());
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        // Checked straight after the click, while the delayed reply is still due: the message has
        // to give way to the busy state at once.
        QVERIFY(line->isVisible() && line->isLoading());
        QTRY_COMPARE(int(server->requestsTo("GET", "/api/admin/lookups/classes").size()), asked + 1);
        QTRY_VERIFY(picker->classLookups().has_value());
        QVERIFY(!line->isVisible());
        choose(picker->classDrop(), "Class 5");
        QTRY_COMPARE(texts(picker->subjectDrop()), QStringList{"Maths 10/1"});
    }

    void repliesAfterThePickerClosedAreDropped()
    {
        criteria = criteriaOf(1, 10, 100, {}, 7, {});
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, kClassLookups).withDelay(200));
        server->onAdmin("GET", "exams/held-months", FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}}})}}).withDelay(200));
        build(all());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Classes, exams, subjects and months make four requests. All must be at the server before
        // the window closes, so that the two delayed replies, classes and months, are due after
        // the picker is gone.
        QVERIFY(server->waitForRequests(4));
        window.reset();  // closes the screen with its picker
        server->onAdmin("GET", "later", FakeReply::json(200, Json::object()).withDelay(400));
        // Its 400 ms outlast the 200 ms of the delayed replies, so both have come back before the
        // criteria are compared.
        QVERIFY(runTask(api->getMap("later")).ok());
        QCoreApplication::processEvents();
        // The criteria outlive the picker, so a late write would show. Had the classes reply still
        // been applied, the class-section would read 1000 instead of a dash.
        QCOMPARE(describe(criteria), describe(criteriaOf(1, 10, 100, {}, 7, {})));
    }
};

QTEST_MAIN(CriteriaPickerTest)
#include "tst_criteria_picker.moc"
