#pragma once
// Reply models of the signed-in user ("me") and the dashboard, and LookupItem, one choice of a
// report criterion. Each is a plain value built once by its reader and never sent back.
//
// The readers are strict about shape and lenient about values: a list member of another
// kind, or a list element that must be an object and is not, fails the whole reader with
// TypeError; numbers and dates never fail (unreadable values give 0, "" or nothing), and a
// member that is absent or null reads as empty.

#include "core/models/json.h"
#include "core/models/money.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zorvane {

struct AdminCampus {
    std::int64_t id = 0;
    QString name;

    friend bool operator==(const AdminCampus&, const AdminCampus&) = default;
};

// One node of the server-driven menu; the menu resolver turns nodes into navigation entries
// by controller and action.
struct AdminMenuNode {
    QString text;  // trimmed
    QString controller;
    QString action;
    QString icon;
    QList<AdminMenuNode> children;

    static AdminMenuNode fromJson(const Json& object);
};

// The signed-in user as GET "me" describes it.
struct AdminMe {
    QString fullName;
    QString role;
    QStringList permissions;
    QList<std::int64_t> campusIds;
    QList<AdminCampus> campuses;  // in the reply's order
    QList<AdminMenuNode> menu;

    static AdminMe fromJson(const Json& object);

    // True when permissionNames is empty (any signed-in user may) or holds at least one of
    // the user's permissions.
    bool can(const QSet<QString>& permissionNames) const;
};

// One line of a dashboard list.
struct DashboardRow {
    QString name;
    QString subtitle;
    QString trailing;

    friend bool operator==(const DashboardRow&, const DashboardRow&) = default;
};

// The dashboard figures, as GET "dashboard" answers them.
struct DashboardStats {
    std::int64_t students = 0;
    std::int64_t attendanceMarkedToday = 0;
    std::int64_t presentToday = 0;
    Money feesDue;
    Money collectedThisMonth;
    std::optional<QDateTime> asOf;  // local time
    std::int64_t employees = 0;
    std::int64_t parents = 0;
    std::int64_t newAdmissions = 0;
    std::int64_t staffMarkedToday = 0;
    std::int64_t staffPresentToday = 0;
    std::int64_t staffAbsentToday = 0;
    Money invoicedThisMonth;
    double collectionRate = 0;
    QList<DashboardRow> recentAdmissions;
    QList<DashboardRow> recentReceipts;
    QList<DashboardRow> birthdays;
    QStringList feeTrendLabels;
    QList<double> feeTrendData;  // as it comes, even when its length differs from the labels'

    static DashboardStats fromJson(const Json& object);
};

struct LookupItem {
    QString value;
    QString text;
    bool selected = false;

    friend bool operator==(const LookupItem&, const LookupItem&) = default;
};

}  // namespace zorvane
