// Sign-in and the signed-in user.
#include "demo_school.h"

namespace zorvane::demo {

namespace {

// Answers the demo school's admin login and its request for the signed-in user. A POST to login
// compares the posted name and password with fixed values, then replies with a token from
// school.signIn() and that token's expiry. A GET of me returns the admin's name, role, campuses
// and menu, with the campus data built from campuses() on each request, once with names and once
// as bare ids.
Json campusList()
{
    Json list = Json::array();
    for (const Campus& campus : campuses())
        list.push_back({{"id", campus.id}, {"name", campus.name}});
    return list;
}

Json campusIds()
{
    Json ids = Json::array();
    for (const Campus& campus : campuses())
        ids.push_back(campus.id);
    return ids;
}

}  // namespace

void installAuth(DemoSchool& school)
{
    // The handler keeps a reference to school, so the school must outlive its registered routes.
    school.onAdminOpen("POST", "login", [&school](const RecordedRequest& request) {
        Json body;
        try {
            body = request.json();
        } catch (const Json::exception&) {
            return DemoSchool::error(400, QStringLiteral("The request could not be read."));
        }
        // is_object() has to come first, because value() throws on JSON that is not an object. A
        // missing key yields null, which equals neither expected string, so it ends in the 401
        // below.
        const bool valid = body.is_object() && body.value("userName", Json()) == adminUserName
            && body.value("password", Json()) == adminPassword;
        if (!valid)
            return DemoSchool::error(401, QStringLiteral("Invalid user name or password."));
        const QString token = school.signIn();
        return FakeReply::json(200, Json{
                                        {"token", token.toStdString()},
                                        {"expiresAt", school.expiryOf(token).toString(Qt::ISODateWithMs).toStdString()},
                                        {"userType", "Admin"},
                                        {"fullName", adminFullName},
                                    });
    });

    school.onAdmin("GET", "me", [](const RecordedRequest&) {
        return FakeReply::json(200, Json{
                                        {"fullName", adminFullName},
                                        {"role", "Administrator"},
                                        {"permissions", Json::array()},
                                        {"campusIds", campusIds()},
                                        {"campuses", campusList()},
                                        {"menu", serverMenu()},
                                    });
    });
}

}  // namespace zorvane::demo
