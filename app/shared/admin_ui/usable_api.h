#pragma once
// The API of a screen that copied it from its shell.

#include "core/endpoints/admin_api.h"

#include <optional>

namespace zorvane {

// The API a screen copied from its shell when it was first shown; a failure with the generic
// text outside a shell.
AdminApi& usableApi(std::optional<AdminApi>& api);

}  // namespace zorvane
