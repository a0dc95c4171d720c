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
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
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
        if (isUnreserved(c))
            out += char(c);
        else
            appendEscape(out, c);
    }
    return QString::fromLatin1(out);
}

}  // namespace zorvane
