#pragma once
// The users pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "features/admin/users/portal_access_screen.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> usersPages()
{
    return {
        // The user's edit dialog sends the user's own keys, never the role it shows.
        {.name = "Users",
         .location = "/users",
         .title = "Users",
         .list = "users",
         .field = "userName",
         .save = "users",
         .editField = "userName",
         .records = "users",
         .readsOne = true,
         .formKeys = true},
        // A student's password, set on the page; the answer (a password made up) shows on it.
        {.name = "Portal Access",
         .location = "/users/portal-access",
         .title = "Parent & Student Logins",
         .field = "regNo",
         .save = "portal-access/student",
         .fill = {"studentPassword=secret1"},
         .untold = kPortalLoginCannotTell},
        {.name = "Roles", .location = "/users/roles", .title = "Roles", .list = "roles", .field = "roleName", .save = "roles"},
        // The signed-in user's own profile: its own keys go, never the role or the confirmations.
        {.name = "Profile",
         .location = "/profile",
         .title = "Profile",
         .field = "phone",
         .openEdit = [](QWidget*) {},
         .editField = "phone",
         .record = "me/profile",
         .formKeys = true},
        // The first role's privileges, once the roles have come.
        {.name = "Authentications", .location = "/users/authentications", .title = "Authentications", .list = "privileges"},
    };
}

}  // namespace zorvane::testing
