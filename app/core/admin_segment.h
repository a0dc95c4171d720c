#pragma once
// Outside text (role and user ids, settings tab and image names, report lookup kinds) placed
// in an endpoint path.

#include "core/errors.h"
#include "core/form_encoding.h"

#include <QString>

namespace zorvane {

// path, "/" and the text percent-encoded as one segment, so that a "/", "?" or "#" in it
// cannot reach another endpoint. A text that cannot be a segment of its own is refused with
// AddressError before anything is sent: "" would name the collection, and "." and ".." are
// resolved away by the HTTP layer (even when percent-encoded), so "roles/../users/x" would
// reach users/x.
inline QString withSegment(const QString& path, const QString& text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        throw AddressError("Not usable as a path segment: \"" + text.toStdString() + "\"");
    return path + u'/' + pathSegment(text);
}

}  // namespace zorvane
