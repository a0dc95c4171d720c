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
//
// For an endpoint path: the segment is marked as outside text, so that the log never shows it.
inline QString checkedSegment(const QString& text, QString (*encode)(const QString&) = pathSegment)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        throw AddressError("Not usable as a path segment: \"" + text.toStdString() + "\"");
    return markedSegment(encode(text));
}

// The same check and encoding for a location inside the program (a page's route), unmarked.
inline QString locationSegment(const QString& text, QString (*encode)(const QString&) = pathSegment)
{
    return unmarkedPath(checkedSegment(text, encode));
}

// path, "/" and the id in decimal.
inline QString withId(const QString& path, qint64 id) { return path + u'/' + QString::number(id); }

// path, "/" and the text as one checked segment.
inline QString withSegment(const QString& path, const QString& text) { return path + u'/' + checkedSegment(text); }

}  // namespace zorvane
