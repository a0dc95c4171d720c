// The sign-in screens share their look through AuthStyle.
#include "shared/auth/auth_style.h"
