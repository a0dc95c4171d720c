#pragma once
// Outside text (role and user ids, settings tab and image names, report lookup kinds) placed
// in an endpoint path.

#include "core/http/errors.h"
#include "core/http/form_encoding.h"

#include <QString>

namespace zorvane {

// The text percent-encoded (by encode) as one path segment, so that a "/", "?" or "#" in it
// cannot reach another endpoint. A text that cannot be a segment of its own is refused with
// AddressError before anything is sent: "" would name the collection, and "." and ".." are
// resolved away by the HTTP layer (even when percent-encoded), so "roles/../users/x" would
// reach users/x.
inline QString checkedSegment(const QString& text, QString (*encode)(const QString&) = pathSegment)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        throw AddressError("Not usable as a path segment: \"" + text.toStdString() + "\"");
    return encode(text);
}

// path, "/" and the id in decimal.
inline QString withId(const QString& path, qint64 id) { return path + u'/' + QString::number(id); }

// path, "/" and the text as one checked segment.
inline QString withSegment(const QString& path, const QString& text) { return path + u'/' + checkedSegment(text); }

}  // namespace zorvane
