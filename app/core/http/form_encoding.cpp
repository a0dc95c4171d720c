/*
 * Percent-encodes text for form data and URI paths, and derives both the sent and the logged form
 * of a path from one marked string. The encoders work on UTF-8 bytes, so "é" becomes two escapes,
 * "%C3%A9".
 */
#include "core/http/form_encoding.h"

namespace zorvane {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendEscape(QByteArray& out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

}  // namespace

QByteArray formEncode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // An escape is the longest output for one byte, so three times the input always suffices.
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Unsigned, because a negative char would make `c >> 4` index outside the hex table.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || c == '*')
            out += char(c);
        else if (c == ' ')
            out += '+';
        else
            appendEscape(out, c);
    }
    return out;
}

QByteArray formEncodeQuery(const QueryMap& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        // Tests the output, not the position: a first entry with empty key and value leaves no
        // leading "&".
        if (!out.isEmpty())
            out += '&';
        out += formEncode(key);
        if (!value.isEmpty()) {
            out += '=';
            out += formEncode(value);
        }
    }
    return out;
}

QString pathSegment(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Unlike formEncode, "*" becomes "%2A" and a blank "%20", as "+" in a path is a literal
        // plus.
        if (isUnreserved(c))
            out += char(c);
        else
            appendEscape(out, c);
    }
    return QString::fromLatin1(out);
}

namespace {
constexpr char16_t kOutsideBegin = u'\uFDD0';
constexpr char16_t kOutsideEnd = u'\uFDD1';
}  // namespace

QString markedSegment(const QString& encoded) { return QChar(kOutsideBegin) + encoded + QChar(kOutsideEnd); }

QString unmarkedPath(const QString& path)
{
    QString sent = path;
    sent.remove(QChar(kOutsideBegin));
    sent.remove(QChar(kOutsideEnd));
    return sent;
}

QString loggedPath(const QString& path)
{
    QString logged;
    bool outside = false;
    for (const QChar c : path) {
        if (c == kOutsideBegin) {
            outside = true;
            // Written at the opening mark, so an unclosed segment still hides everything after it.
            logged += QStringLiteral("<\u2026>");
        } else if (c == kOutsideEnd) {
            outside = false;
        } else if (!outside) {
            if (c == u'?' || c == u'#')
                break;
            logged += c;
        }
    }
    return logged;
}

}  // namespace zorvane
