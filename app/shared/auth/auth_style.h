#pragma once
// The look of the sign-in screens and of their shared layout.

namespace zorvane {

enum class AuthStyle { Clean };

}  // namespace zorvane
