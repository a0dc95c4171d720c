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

}  // namespace zorvane
