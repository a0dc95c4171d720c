#pragma once
// Reading a reply's bytes: the charset of its Content-Type, strict decoding, then JSON.

#include "core/models/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace zorvane {

struct MediaType {
    QString type;     // lower case
    QString subtype;  // lower case
    QList<QPair<QString, QString>> parameters;  // names lower case, values unquoted

    std::optional<QString> parameter(const QString& name) const;
};

// Parses "type/subtype; name=value; name=\"quoted\"". None when malformed.
std::optional<MediaType> parseMediaType(const QByteArray& header);

enum class Charset { Utf8, Latin1, Ascii };

// The charset by which a reply is decoded. Throws DecodeError for a malformed header.
// headerPresent false: the reply had no Content-Type (treated as application/octet-stream).
Charset replyCharset(const QByteArray& contentType, bool headerPresent);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(const char* data, std::size_t size);

// The body as UTF-8 text. Throws DecodeError when the bytes are not valid in a strict charset.
QByteArray decodeToUtf8(const QByteArray& body, Charset charset);

// Lists and objects nested deeper than this are not read: no reply the client understands
// comes near it, and the code that walks a value recurses once per level.
inline constexpr int kMaxJsonDepth = 512;

// The decoded JSON value of UTF-8 text; null for an empty or non-JSON text, and for one that
// nests lists and objects more than kMaxJsonDepth levels deep.
Json parseJsonOrNull(const QByteArray& utf8);

}  // namespace zorvane
