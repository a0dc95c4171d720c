// The campuses the students dialogs offer, and the opener's refusal when there are none.
#include "core/models/admin_models.h"
#include "features/admin/students/campus_choices.h"

#include <QtTest>

using namespace zorvane;

// Runs campusChoices() over a table of user records and compares its id and text pairs, joined
// into one string each, in order. Named campuses win over bare ids, bare ids get a made-up name,
// and a missing user gives an empty list. This declaration lets the optional record travel through
// a test table column.
Q_DECLARE_METATYPE(std::optional<zorvane::AdminMe>)

class CampusChoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choicesComeFromTheUserRecord_data();
    void choicesComeFromTheUserRecord();
};

void CampusChoicesTest::choicesComeFromTheUserRecord_data()
{
    QTest::addColumn<std::optional<AdminMe>>("me");
    QTest::addColumn<QStringList>("expected");

    AdminMe named;
    // Id 2 stands before id 1 so that sorting by id would be noticed.
    named.campuses = {{2, "City"}, {1, "Main"}};
    named.campusIds = {7};
    AdminMe idsOnly;
    idsOnly.campusIds = {3, 9};

    QTest::newRow("campuses by name, in order, ids ignored") << std::optional(named) << QStringList{"2 City", "1 Main"};
    QTest::newRow("ids only") << std::optional(idsOnly) << QStringList{"3 Campus 3", "9 Campus 9"};
    QTest::newRow("neither") << std::optional(AdminMe{}) << QStringList{};
    QTest::newRow("user not loaded") << std::optional<AdminMe>() << QStringList{};
}

void CampusChoicesTest::choicesComeFromTheUserRecord()
{
    QFETCH(std::optional<AdminMe>, me);
    QFETCH(QStringList, expected);

    QStringList shown;
    for (const auto& [id, text] : campusChoices(me))
        shown << QStringLiteral("%1 %2").arg(id).arg(text);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(CampusChoicesTest)
#include "tst_campus_choices.moc"
