#pragma once
// The demo school's people and classes, shared by the student, fee, finance and academic
// areas, and the small request helpers those areas use.

#include "demo_school.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zorvane::demo {

struct DemoSession {
    int id;
    const char* from;
    const char* to;
    bool current;
};
const QList<DemoSession>& sessions();

struct DemoClass {
    int id;
    const char* name;
};
const QList<DemoClass>& classList();

struct DemoSection {
    int id;
    const char* name;
};
const QList<DemoSection>& sectionList();

// One class with one of its sections on one campus.
struct DemoClassSection {
    int id;
    int campusId;
    int classId;
    int sectionId;
};
const QList<DemoClassSection>& classSections();
const DemoClassSection* classSection(int id);
QString className(int classId);
QString sectionName(int sectionId);
QString campusName(int campusId);

struct DemoSubject {
    int id;
    const char* name;
    bool core;
};
const QList<DemoSubject>& subjects();

struct DemoStudent {
    int id;
    const char* registrationNo;
    const char* name;
    const char* fatherName;
    const char* motherName;
    const char* gender;
    const char* dob;  // yyyy-MM-dd
    int classSectionId;
    const char* cnic;  // the father's
    const char* mobile;
    const char* address;
    bool expelled;
};
const QList<DemoStudent>& studentList();
const DemoStudent* studentByRegNo(const QString& registrationNo);

struct DemoStaff {
    int id;
    int campusId;
    const char* name;
    const char* designation;
};
const QList<DemoStaff>& staffList();

// The endpoint after "/api/admin/", split at "/" and each part decoded: "parents/1%2F2" gives
// {"parents", "1/2"}.
QStringList endpointParts(const RecordedRequest& request);
// The request body as a JSON object; an empty object when it is not one.
Json bodyOf(const RecordedRequest& request);
// A query value as an integer; fallback when absent or not a number.
int queryInt(const RecordedRequest& request, const QString& key, int fallback = 0);
QString queryText(const RecordedRequest& request, const QString& key);

// One page of rows as the list endpoints answer it ("items", "page", "pageSize", "total"),
// after the "search" of the query (any text member containing it, letter case ignored), its
// "sort" (a member name, or the member that sortMembers names for it; "dir" = "desc" reverses)
// and its "page" and "pageSize".
Json pageOf(const RecordedRequest& request, QList<Json> rows, const QHash<QString, QString>& sortMembers = {});

// The campus of the shell ("X-Campus-Id"); none when the request carries none.
std::optional<int> campusHeader(const RecordedRequest& request);

// A route under /api/admin/ for a signed-in user; a body or query of the wrong shape answers
// 400 "The request could not be read.".
void route(DemoSchool& school, const QByteArray& method, const QByteArray& endpoint, fake::Handler handler);
// The same for a route and everything below it.
void onAdminPrefix(DemoSchool& school, const QByteArray& method, const QByteArray& endpointPrefix,
                   fake::Handler handler);

// {"message": text}
FakeReply messageReply(const QString& text);
// {} with status 200.
FakeReply emptyReply();

// The first day of this month, moved by the given number of months, as "yyyy-MM-dd".
QString monthStart(int monthsFromNow);

}  // namespace zorvane::demo
