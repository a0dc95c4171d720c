#pragma once
// The look of the sign-in screens and of their shared layout.

namespace zorvane {

enum class AuthStyle { Clean };

// The sizes of the clean sign-in look, in logical pixels.
namespace AuthMetrics {
constexpr int maxWidth = 440;       // the column of the layout
constexpr int pageInset = 24;       // around the column
constexpr int badgeSize = 56;       // the rounded box of the header icon
constexpr int badgeRadius = 16;
constexpr int badgeIconSize = 30;
constexpr int badgeTitleGap = 24;
constexpr int titleSubtitleGap = 6;
constexpr int headerGap = 32;       // between the header and the screen's controls
constexpr int buttonHeight = 56;    // the full-width submit buttons
constexpr int buttonSpinnerSize = 20;
constexpr int sectionGap = 16;      // before the submit button and before the help text
constexpr int blockGap = 12;        // below the school box
constexpr int pageSpinnerSize = 40;
}  // namespace AuthMetrics

}  // namespace zorvane
