/*
 * Turns the raw bytes of a reply into a JSON value in three steps, each feeding the next. The
 * Content-Type header is parsed and reduced to one of three charsets, the body is checked or
 * converted to UTF-8 under that charset, and the text is fed to a SAX parser whose builder bounds
 * the nesting. The steps fail differently: a malformed header or a body that breaks its charset
 * throws DecodeError, while text that does not parse quietly becomes null. The functions keep no
 * state between calls apart from constant lookup tables.
 */
#include "core/http/reply_decoding.h"

#include "core/http/errors.h"

#include <QSet>

#include <cstdint>
#include <cstring>

namespace zorvane {

// The comparison is exact, so the name must be passed in lower case, as parseMediaType stores it.
// When a parameter is repeated, the first one wins.
std::optional<QString> MediaType::parameter(const QString& name) const
{
    for (const auto& [k, v] : parameters)
        if (k == name)
            return v;
    return std::nullopt;
}

namespace {

bool isTokenChar(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c <= 32 || c >= 127)
        return false;
    static const QByteArray separators = "()<>@,;:\\\"/[]?={}";
    return !separators.contains(c);
}

void skipSpace(const QByteArray& s, qsizetype& i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

// Leaves the index on the first byte that is not a token character. An empty result means nothing
// was consumed, which the callers take as malformed.
QByteArray readToken(const QByteArray& s, qsizetype& i)
{
    const qsizetype start = i;
    while (i < s.size() && isTokenChar(s[i]))
        ++i;
    return s.mid(start, i - start);
}

}  // namespace

std::optional<MediaType> parseMediaType(const QByteArray& header)
{
    qsizetype i = 0;
    skipSpace(header, i);
    const QByteArray type = readToken(header, i);
    if (type.isEmpty() || i >= header.size() || header[i] != '/')
        return std::nullopt;
    ++i;
    const QByteArray subtype = readToken(header, i);
    if (subtype.isEmpty())
        return std::nullopt;
    MediaType result{QString::fromLatin1(type).toLower(), QString::fromLatin1(subtype).toLower(), {}};
    skipSpace(header, i);
    // Each pass must begin at a ";", so "text/html charset=x" is refused at the "c".
    while (i < header.size()) {
        if (header[i] != ';')
            return std::nullopt;
        ++i;
        skipSpace(header, i);
        if (i >= header.size())
            break;  // a trailing ";" is tolerated
        const QByteArray name = readToken(header, i);
        if (name.isEmpty() || i >= header.size() || header[i] != '=')
            return std::nullopt;
        ++i;
        QByteArray value;
        if (i < header.size() && header[i] == '"') {
            ++i;
            bool closed = false;
            while (i < header.size()) {
                const char c = header[i++];
                // A backslash makes the next byte literal, so an escaped quote does not end the
                // value. A backslash as the very last byte is kept as text, and the value then
                // fails as unclosed.
                if (c == '\\' && i < header.size()) {
                    value += header[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            value = readToken(header, i);
            // An empty value is accepted only in quotes: charset="" parses, a bare charset= does
            // not.
            if (value.isEmpty())
                return std::nullopt;
        }
        // Only the name is lowered; the value keeps its case, so replyCharset lowers it before its
        // lookup.
        result.parameters.append({QString::fromLatin1(name).toLower(), QString::fromLatin1(value)});
        skipSpace(header, i);
    }
    return result;
}

// A header that is present but empty is malformed and throws, unlike an absent one.
Charset replyCharset(const QByteArray& contentType, bool headerPresent)
{
    if (!headerPresent)
        return Charset::Latin1;
    const auto media = parseMediaType(contentType);
    if (!media)
        throw DecodeError("Malformed Content-Type: " + contentType.toStdString());
    const auto charset = media->parameter("charset");
    // Only exactly application/json defaults to UTF-8; a type such as application/problem+json
    // without a charset is read as Latin-1.
    if (!charset)
        return media->type == "application" && media->subtype == "json" ? Charset::Utf8 : Charset::Latin1;

    // IANA names and aliases; "utf8" is not registered but is what servers mean by it.
    static const QSet<QString> utf8{"utf-8", "csutf8", "utf8"};
    static const QSet<QString> latin1{"iso-8859-1", "iso_8859-1:1987", "iso-ir-100", "iso_8859-1", "latin1",
                                      "l1", "ibm819", "cp819", "csisolatin1"};
    static const QSet<QString> ascii{"us-ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
                                     "iso_646.irv:1991", "iso646-us", "us", "ibm367", "cp367", "csascii"};
    const QString name = charset->toLower();
    if (utf8.contains(name))
        return Charset::Utf8;
    if (ascii.contains(name))
        return Charset::Ascii;
    return Charset::Latin1;  // Latin-1 and every charset that is not known
}

bool isValidUtf8(const char* data, std::size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t word;
            // Copied because s + i may not be aligned for a 64-bit read.
            std::memcpy(&word, s + i, 8);
            // The mask picks the top bit of each byte, so byte order does not matter. On a hit the
            // index stays put, and the code below walks byte by byte to the one that is not ASCII.
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        // Bounds of the second byte, narrowed below for four lead bytes. E0 80 80 is overlong and
        // fails as 80 < A0; ED A0 80 would be the surrogate U+D800 and fails as A0 > 9F; F4 90
        // would pass U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            // Stray continuation bytes, C0 and C1 (always overlong) and F5 upwards.
            return false;
        }
        // i + extra is the index of the last byte of the sequence, so a sequence cut off by the
        // end is refused before its bytes are read.
        if (i + extra >= size)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

QByteArray decodeToUtf8(const QByteArray& body, Charset charset)
{
    switch (charset) {
    case Charset::Utf8:
        if (!isValidUtf8(body.constData(), std::size_t(body.size())))
            throw DecodeError("The reply is not valid UTF-8");
        return body;
    case Charset::Ascii:
        for (char c : body)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw DecodeError("The reply is not valid ASCII");
        return body;
    case Charset::Latin1:
        break;
    }
    // Pure ASCII is the same in Latin-1 and UTF-8, so such a body is returned unconverted.
    // Otherwise each high byte becomes two: E9 turns into C3 A9.
    bool plain = true;
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x80) {
            plain = false;
            break;
        }
    return plain ? body : QString::fromLatin1(body).toUtf8();
}

namespace {

// A DOM builder on nlohmann's public SAX interface that stops at the first list or object
// nested deeper than kMaxJsonDepth. Parsing keeps its own stack, but copying, comparing,
// printing and the text form of a value recurse once per level, so a reply of a few hundred
// kilobytes of "[" would otherwise overflow the stack far from the network code. It builds as
// nlohmann's own parser does: a repeated key keeps its first place and takes the last value.
class DepthLimitedBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit DepthLimitedBuilder(Json& root) : root_(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override
    {
        // Creates the member, or finds the existing one when the key repeats, and remembers it for
        // the value that follows. The pointer is used before the object can gain another member.
        slot_ = &(*open_.back())[std::move(name)];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    // Returning false makes sax_parse report failure instead of throwing.
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

private:
    // Places a value where the parse stands: the root, the end of the open list, or the slot of
    // the open object's last key.
    Json* place(Json&& value)
    {
        // The returned pointer stays good while its container is open, because a parent gains no
        // element until the child is closed.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.get_ref<Json::array_t&>().push_back(std::move(value));
            return &parent.get_ref<Json::array_t&>().back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container)
    {
        // Checked before placing: with 512 containers open, the next one is refused, and the false
        // ends the parse.
        if (open_.size() >= std::size_t(kMaxJsonDepth))
            return false;
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    Json* slot_ = nullptr;
};

}  // namespace

Json parseJsonOrNull(const QByteArray& utf8)
{
    if (utf8.isEmpty())
        return nullptr;
    Json value;
    DepthLimitedBuilder builder(value);
    // A failed parse may leave a half-built value, which is dropped. A reply of literal null gives
    // the same result as unreadable text, so callers cannot tell them apart.
    if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder))
        return nullptr;
    return value;
}

}  // namespace zorvane
