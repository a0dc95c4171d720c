#pragma once
// The demo school "Green Valley School" (school code DEMO): sample data served by the fake
// server so the client can be tried without a real school server.
//
// Each area of the school is one source file with an install function that adds its
// routes (auth.cpp: sign-in and the signed-in user; dashboard.cpp: the dashboard figures).
// To add an area, write its file and call its install function from DemoSchool's constructor.

#include "fake_server/fake_server.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zorvane::demo {

using fake::FakeReply;
using fake::Json;
using fake::RecordedRequest;

inline constexpr char schoolName[] = "Green Valley School";
inline constexpr char schoolCode[] = "DEMO";
inline constexpr char adminUserName[] = "admin";
inline constexpr char adminPassword[] = "admin";
inline constexpr char adminFullName[] = "Sara Ahmed";

struct Campus {
    int id;
    const char* name;
};
// The school's campuses, in the order the server lists them.
const QList<Campus>& campuses();

// What one area keeps that another counts: the dashboard reads the students the student area
// holds and the fees the fee area has on its books, so that its figures follow a student
// added or a fee received. Each area fills in its part when it is installed.
struct SchoolBook {
    // The student records as the student area keeps them.
    std::function<QList<Json>()> students;
    // The campus of a class-section as the student area knows it; none when unknown.
    std::function<std::optional<int>(int classSectionId)> campusOfSection;
    // What the students of a campus (none: the whole school) owe on the slips of a month
    // (0 this month, -1 the month before, ...), as the fee area books it: billed and still open.
    struct Dues {
        double billed = 0;
        double open = 0;
    };
    std::function<Dues(std::optional<int> campus, int monthOffset)> dues;
    // What one student (by registration number) still owes on the slips before this month.
    std::function<double(const QString& registrationNo)> overdue;

    struct Payment {
        int campusId;
        QString registrationNo;
        QString name;
        QString method;
        double amount;
        QDate on;
    };
    // Every fee received, oldest first.
    QList<Payment> payments;
};

class DemoSchool {
public:
    // Installs every area's routes and the school's tenant record on the server.
    explicit DemoSchool(fake::FakeServer& server);

    // Back to the school as it starts: every record as first made, and every script of the
    // server gone, a test's own and the tenant directory's changes with them, the school's put
    // back. The users signed in stay signed in. For a test run that keeps one client signed in
    // from one test to the next.
    void reset();

    fake::FakeServer& server() { return server_; }
    SchoolBook& book() { return book_; }

    // Starts a session: a new random token valid for a day.
    QString signIn();
    QDateTime expiryOf(const QString& token) const { return sessions_.value(token); }
    // The request carries "Authorization: Bearer <token>" of a session that has not expired.
    bool isSignedIn(const RecordedRequest& request) const;

    // A route under /api/admin/ that needs a signed-in user: without one it answers 401.
    void onAdmin(const QByteArray& method, const QByteArray& endpoint, fake::Handler handler);
    // A route under /api/admin/ open to anyone (sign-in).
    void onAdminOpen(const QByteArray& method, const QByteArray& endpoint, fake::Handler handler);

    // The campus a request asks about: its "campusId" query value; none for the whole school.
    static std::optional<int> campusOf(const RecordedRequest& request);
    // {"error": message} with the given status.
    static FakeReply error(int status, const QString& message);

private:
    void install();

    fake::FakeServer& server_;
    SchoolBook book_;
    QHash<QString, QDateTime> sessions_;  // token -> expiry (UTC)
};

// The areas.
void installAuth(DemoSchool& school);
void installDashboard(DemoSchool& school);
void installStudents(DemoSchool& school);
void installFees(DemoSchool& school);
void installFinance(DemoSchool& school);
void installAcademics(DemoSchool& school);
void installStaffPayroll(DemoSchool& school);
void installAccounts(DemoSchool& school);
void installCampusServices(DemoSchool& school);
void installMessages(DemoSchool& school);
void installSettingsUsers(DemoSchool& school);
void installReports(DemoSchool& school);

// The menu tree sent with the signed-in user.
Json serverMenu();

}  // namespace zorvane::demo
