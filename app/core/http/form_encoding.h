#pragma once
#include "core/http/query_map.h"

#include <QByteArray>

namespace zorvane {

// application/x-www-form-urlencoded text of one key or value: UTF-8, letters, digits and
// "*-._~" kept, a blank as "+", everything else as %XX.
QByteArray formEncode(const QString& text);

// "k=v&k2=v2" in the map's order; a key whose value is "" is written alone, without "=".
QByteArray formEncodeQuery(const QueryMap& query);

// Percent-encodes text as one URI path segment: "/" "?" "#" and the rest cannot reach
// another part of the address.
QString pathSegment(const QString& text);

// Outside text in an endpoint path is enclosed in two marks (Unicode noncharacters, which no
// encoded segment holds): the request drops them, and the log shows a placeholder instead of
// what they enclose, so that no identity-card number or name reaches a log line.
QString markedSegment(const QString& encoded);
// The path as it is sent: without the marks.
QString unmarkedPath(const QString& path);
// The path as it is logged: every marked segment as "<…>", and no query.
QString loggedPath(const QString& path);

}  // namespace zorvane
