/*
 * Turns the signed-in user's record into the campuses a dialog can offer, and shows an error when
 * there are none.
 */
#include "features/admin/students/campus_choices.h"

#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "shared/admin_ui/snack.h"

namespace zorvane {

CampusChoices campusChoices(const std::optional<AdminMe>& me)
{
    CampusChoices choices;
    if (!me)
        return choices;
    for (const AdminCampus& campus : me->campuses)
        choices.append({campus.id, campus.name});
    // Ids stand in just when no campus is listed by name: ids 4 and 7 give "Campus 4" and "Campus
    // 7".
    if (choices.isEmpty()) {
        for (const std::int64_t id : me->campusIds)
            choices.append({id, QStringLiteral("Campus %1").arg(id)});
    }
    return choices;
}

std::optional<CampusChoices> campusChoicesOrSnack(QWidget* context)
{
    const ShellContext* shell = ShellContext::of(context);
    CampusChoices choices = campusChoices(shell ? shell->me() : std::nullopt);
    if (choices.isEmpty()) {
        showSnack(context, QStringLiteral("No campus is assigned to your account."), true);
        return std::nullopt;
    }
    return choices;
}

}  // namespace zorvane
