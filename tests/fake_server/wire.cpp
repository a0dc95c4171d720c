/*
 * Takes apart what a client sent (form text, header parameters, multipart bodies) and builds small
 * zip and gzip payloads. The functions share no state: each reads a view of the caller's bytes,
 * and the public ones return copies, while the inner helpers pass views that are valid as long as
 * the input is. Both decoders are one loop with a switch for "+". parseMultipart cuts out a part,
 * has its header block split into fields, then looks up name, file name and type through
 * findHeader and headerParameter. Malformed text is kept or skipped; a malformed multipart body is
 * reported in `error`.
 */
#include "wire.h"

#include <zlib.h>

namespace zorvane::fake {

namespace {

// Gives 0 to 15, or -1 for other characters, so that decode() can test both digits before it uses
// them.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pass over the text: a "%" that comes out of an escape is not decoded again, so "%2541"
// becomes "%41".
QByteArray decode(QByteArrayView text, bool plusIsBlank)
{
    QByteArray out;
    // Decoding never lengthens the text, so its own size is room enough.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsBlank) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the byte "A"; `i` then steps over the two digits.
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// Splits a header value at ";" outside quoted strings.
QList<QByteArrayView> splitParameters(QByteArrayView value)
{
    QList<QByteArrayView> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The escaped character is skipped along with its backslash, so `\"` does not end the
        // string and `"a\";b"` stays in one piece.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            pieces << value.sliced(start, i - start);
            start = i + 1;
        }
    }
    // What follows the last ";" counts even when empty, so the list has at least one entry: "a;"
    // gives "a" and "".
    pieces << value.sliced(start);
    return pieces;
}

QByteArray unquote(QByteArrayView value)
{
    // The size check keeps a lone quote from serving as both the opening and the closing one.
    // Unquoted text is returned with its backslashes.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value.toByteArray();
    QByteArray out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // The bound leaves the closing quote out: in `"a\"`, four characters long, the backslash
        // at 2 has only that quote after it and is kept as text.
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

HeaderList parseHeaderBlock(QByteArrayView block)
{
    HeaderList headers;
    while (!block.isEmpty()) {
        qsizetype end = block.indexOf("\r\n");
        if (end < 0)
            end = block.size();
        const QByteArrayView line = block.first(end);
        // The last line has no line break of its own, so the step past it is held to the end of
        // the block.
        block = block.sliced(qMin(end + 2, block.size()));
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with no name before it, is dropped without an error.
        if (colon <= 0)
            continue;
        headers.append({line.first(colon).toByteArray(), trimmed(line.sliced(colon + 1)).toByteArray()});
    }
    return headers;
}

}  // namespace

std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray formDecode(QByteArrayView text) { return decode(text, true); }

QByteArray percentDecode(QByteArrayView text) { return decode(text, false); }

QList<QueryItem> parseForm(QByteArrayView text)
{
    QList<QueryItem> items;
    qsizetype start = 0;
    // The round at start == size covers empty text and the piece after a final "&"; both are empty
    // and skipped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('&', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView piece = text.sliced(start, end - start);
        // Advanced before the skip below, or an empty piece would be read again without end.
        start = end + 1;
        if (piece.isEmpty())
            continue;
        QueryItem item;
        // Cut at the first "=" and before decoding: "a=b=c" is key "a" with value "b=c", and an
        // escaped "%3D" or "%26" separates nothing.
        const qsizetype eq = piece.indexOf('=');
        item.bare = eq < 0;
        item.rawKey = (item.bare ? piece : piece.first(eq)).toByteArray();
        item.rawValue = item.bare ? QByteArray() : piece.sliced(eq + 1).toByteArray();
        item.key = QString::fromUtf8(formDecode(item.rawKey));
        item.value = QString::fromUtf8(formDecode(item.rawValue));
        items << item;
    }
    return items;
}

std::optional<QByteArray> headerParameter(QByteArrayView headerValue, QByteArrayView name)
{
    const QList<QByteArrayView> pieces = splitParameters(headerValue);
    // Piece 0 is the value itself, such as "form-data", so the search starts at 1. The first match
    // wins.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArrayView piece = trimmed(pieces[i]);
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || trimmed(piece.first(eq)).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArrayView value = trimmed(piece.sliced(eq + 1));
        if (name.endsWith('*')) {
            // charset'language'percent-encoded
            const qsizetype first = value.indexOf('\'');
            // In "UTF-8''a%20b.pdf" the quotes are at 5 and 6, and the text from 7 on becomes "a
            // b.pdf". The charset is not applied: the caller gets bytes. With fewer than two
            // quotes the value is read like a plain parameter.
            const qsizetype second = first < 0 ? -1 : value.indexOf('\'', first + 1);
            if (second >= 0)
                return percentDecode(value.sliced(second + 1));
        }
        return unquote(value);
    }
    return std::nullopt;
}

QByteArray mediaType(QByteArrayView headerValue)
{
    const qsizetype semicolon = headerValue.indexOf(';');
    return trimmed(semicolon < 0 ? headerValue : headerValue.first(semicolon)).toByteArray().toLower();
}

MultipartBody parseMultipart(QByteArrayView body, QByteArrayView boundary)
{
    MultipartBody result;
    if (boundary.isEmpty()) {
        result.error = QStringLiteral("no boundary");
        return result;
    }
    const QByteArray delimiter = "--" + boundary.toByteArray();
    // The line break before a delimiter belongs to the delimiter: "abc\r\n--XyZ" ends a part whose
    // body is "abc".
    const QByteArray innerDelimiter = "\r\n" + delimiter;

    // The first delimiter starts the body or a line after the preamble.
    qsizetype pos;
    if (body.startsWith(delimiter)) {
        pos = delimiter.size();
    } else {
        pos = body.indexOf(innerDelimiter);
        if (pos < 0) {
            result.error = QStringLiteral("no opening delimiter");
            return result;
        }
        pos += innerDelimiter.size();
    }

    // At the top of each round `pos` is just past a delimiter. A round returns or moves it past a
    // later one, so the loop ends.
    for (;;) {
        // After a delimiter: "--" closes the body, otherwise padding and a line break.
        if (body.sliced(pos).startsWith("--"))
            return result;
        while (pos < body.size() && isBlank(body[pos]))
            ++pos;
        // Delimiters found by the content search below have already met this rule, so the error
        // can only concern the opening one.
        if (!body.sliced(pos).startsWith("\r\n")) {
            result.error = QStringLiteral("delimiter not followed by a line break");
            return result;
        }
        pos += 2;

        MultipartPart part;
        qsizetype contentStart;
        if (body.sliced(pos).startsWith("\r\n")) {
            contentStart = pos + 2;  // a part without headers
        } else {
            const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
            if (headerEnd < 0) {
                result.error = QStringLiteral("part headers not ended");
                return result;
            }
            part.headers = parseHeaderBlock(body.sliced(pos, headerEnd - pos));
            contentStart = headerEnd + 4;
        }
        // A delimiter is followed by "--", or by padding and a line break; "--XyZy" is content.
        qsizetype contentEnd = body.indexOf(innerDelimiter, contentStart);
        while (contentEnd >= 0) {
            QByteArrayView after = body.sliced(contentEnd + innerDelimiter.size());
            if (after.startsWith("--"))
                break;
            while (!after.isEmpty() && isBlank(after.front()))
                after = after.sliced(1);
            if (after.startsWith("\r\n"))
                break;
            contentEnd = body.indexOf(innerDelimiter, contentEnd + 1);
        }
        // The unfinished part is left out of the result; the parts before it stay.
        if (contentEnd < 0) {
            result.error = QStringLiteral("part not closed by a delimiter");
            return result;
        }
        part.body = body.sliced(contentStart, contentEnd - contentStart).toByteArray();
        if (const auto disposition = findHeader(part.headers, "Content-Disposition")) {
            part.name = headerParameter(*disposition, "name").value_or(QByteArray());
            // The encoded form wins when both are sent. `hasFileName` then tells an empty file
            // name from a missing one.
            auto fileName = headerParameter(*disposition, "filename*");
            if (!fileName)
                fileName = headerParameter(*disposition, "filename");
            part.hasFileName = fileName.has_value();
            part.fileName = fileName.value_or(QByteArray());
        }
        part.contentType = findHeader(part.headers, "Content-Type").value_or(QByteArray());
        result.parts << part;
        pos = contentEnd + innerDelimiter.size();
    }
}

namespace {

// Lowest byte first: 10 in two bytes is 0a 00. Bits beyond `bytes` are cut off, so the name length
// must fit in two bytes and sizes in four.
void littleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

}  // namespace

QByteArray storedZip(QByteArrayView name, QByteArrayView content)
{
    const auto nameSize = quint32(name.size());
    const auto size = quint32(content.size());
    QByteArray out;
    // Local file header: version 10, no flags, stored, no time, checksum 0.
    out += QByteArrayView("PK\x03\x04", 4);
    littleEndian(out, 10, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    // Stored content is as long packed as unpacked, hence the same size twice.
    littleEndian(out, size, 4);
    littleEndian(out, size, 4);
    littleEndian(out, nameSize, 2);
    littleEndian(out, 0, 2);
    out += name;
    out += content;
    // The local header takes 30 bytes, so name "a.txt" with content "hi" puts the directory at 30
    // + 5 + 2 = 37.
    const auto directoryOffset = quint32(out.size());
    // Central directory entry.
    out += QByteArrayView("PK\x01\x02", 4);
    littleEndian(out, 10, 2);
    littleEndian(out, 10, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, size, 4);
    littleEndian(out, size, 4);
    littleEndian(out, nameSize, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 4);
    // Offset of the local header, which starts the archive.
    littleEndian(out, 0, 4);
    out += name;
    // For "a.txt" this is 46 + 5 = 51: the fixed part of the entry and the name.
    const auto directorySize = quint32(out.size()) - directoryOffset;
    // End of the central directory, without a comment.
    out += QByteArrayView("PK\x05\x06", 4);
    littleEndian(out, 0, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 1, 2);
    littleEndian(out, 1, 2);
    littleEndian(out, directorySize, 4);
    littleEndian(out, directoryOffset, 4);
    littleEndian(out, 0, 2);
    return out;
}

QByteArray gzip(QByteArrayView bytes)
{
    z_stream stream{};
    // 16 + 15: a gzip header and trailer around the deflate stream.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Asked after the set-up, because the bound depends on the stream's settings. It covers the
    // whole output, so a single call with Z_FINISH is enough.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer is uninitialized and as long as the bound; only the bytes written may be
    // returned.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

}  // namespace zorvane::fake
