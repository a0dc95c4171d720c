#pragma once
// Reading what a client put on the wire, by our own rules rather than Qt's: form-encoded
// text (queries and bodies), header parameters and multipart/form-data bodies.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace zorvane::fake {

// Header fields in the order they were sent, names and values as sent (values without the
// white space around them).
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The first value of a header, the name compared without letter case; none when absent.
std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name);

// One pair of form-encoded text. `key` and `value` are decoded ("+" is a blank, %XX a byte)
// and read as UTF-8; `rawKey` and `rawValue` are the text as sent. A key without "=" is
// bare: its value is "".
struct QueryItem {
    QString key;
    QString value;
    bool bare = false;
    QByteArray rawKey;
    QByteArray rawValue;

    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// "+" becomes a blank and %XX the byte XX; a "%" not followed by two hex digits is kept.
QByteArray formDecode(QByteArrayView text);
// Percent escapes only: "+" stays "+" (the rule of paths).
QByteArray percentDecode(QByteArrayView text);
// The pairs of "a=1&b=x+y&bare" in order. Empty pieces ("a=1&&b=2", a final "&") carry no
// pair and are skipped.
QList<QueryItem> parseForm(QByteArrayView text);

// A parameter of a header value such as `form-data; name="file"; filename="a.pdf"` or
// `multipart/form-data; boundary=xyz`: the name compared without letter case, quotes and
// backslash escapes removed. `filename*` in the RFC 5987 form (UTF-8''a%20b.pdf) is
// decoded when asked for by that name. None when the parameter is absent.
std::optional<QByteArray> headerParameter(QByteArrayView headerValue, QByteArrayView name);
// The value before the first ";", trimmed and in lower case ("multipart/form-data").
QByteArray mediaType(QByteArrayView headerValue);

struct MultipartPart {
    QByteArray name;         // Content-Disposition "name"
    QByteArray fileName;     // Content-Disposition "filename" (or decoded "filename*")
    bool hasFileName = false;
    QByteArray contentType;  // the part's Content-Type, "" when it has none
    HeaderList headers;      // the part's own headers, in order
    QByteArray body;         // the bytes between the part's blank line and the next delimiter
};

struct MultipartBody {
    QList<MultipartPart> parts;
    QString error;  // "" when the body was well formed; otherwise what broke (parts hold those read before)
    bool ok() const { return error.isEmpty(); }
};

// Splits a multipart body at "--boundary" delimiters (RFC 2046): an optional preamble,
// parts each with headers, a blank line and content, the closing "--boundary--" and an
// ignored epilogue.
MultipartBody parseMultipart(QByteArrayView body, QByteArrayView boundary);

// A zip archive holding one file, stored uncompressed (its checksum left at 0): the stand-in
// for a spreadsheet or document export.
QByteArray storedZip(QByteArrayView name, QByteArrayView content);

// The bytes in the gzip format, as a server sends them under "Content-Encoding: gzip".
QByteArray gzip(QByteArrayView bytes);

}  // namespace zorvane::fake
