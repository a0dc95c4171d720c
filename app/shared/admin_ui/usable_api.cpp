/*
 * Unwraps a screen's optional API by reference and throws when it is empty.
 */
#include "shared/admin_ui/usable_api.h"

#include "core/http/errors.h"

namespace zorvane {

AdminApi& usableApi(std::optional<AdminApi>& api)
{
    if (!api)
        throw ClientError("the screen is not inside a shell");
    return *api;
}

}  // namespace zorvane
