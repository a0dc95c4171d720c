// Fuzzes the path every server reply takes: the charset of its Content-Type, strict decoding,
// JSON, the refusal reader, the loose value readers over every value of the tree, the list
// readers and the reply models. Besides crashes, hangs and sanitizer reports, it aborts when a
// reader disagrees with a slow reference (fuzz/reference.h) or breaks a rule it promises.
//
// An input is one reply: its first line is the Content-Type header and the rest is the body.
// An empty first line, or no line break at all, stands for a reply without a Content-Type.

#include "reference.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/http/errors.h"
#include "core/http/reply_decoding.h"
#include "core/models/admin_models.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace zorvane;

namespace {

// How deep the walk over the decoded tree goes. Every value down to here is read by every
// reader; each reader still sees the whole of the value it is given.
constexpr int kWalkDepth = 48;

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "\n*** %s\n*** %s\n", what, detail.c_str());
    std::abort();
}

// Aborts with what failed when the condition does not hold; the detail is only built then.
#define FUZZ_CHECK(condition, what, ...)                  \
    do {                                                  \
        if (!(condition))                                 \
            fail(what, std::string(__VA_ARGS__));         \
    } while (false)

std::string printable(std::string_view text)
{
    std::string out = "\"";
    for (const unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + (text.size() > 200 ? "\"..." : "\"");
}

bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// isValidUtf8 against the reference decoder and against Qt's strict decoder, on the bytes and
// on shifted and shortened views of them (the fast path reads eight bytes at a time, so
// alignment and the tail matter).
void checkUtf8(const char* data, std::size_t size)
{
    auto one = [](const char* p, std::size_t n) {
        const bool fast = isValidUtf8(p, n);
        const bool slow = reference::isValidUtf8(reinterpret_cast<const unsigned char*>(p), n);
        QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = qt(QByteArrayView(p, static_cast<qsizetype>(n)));
        const bool byQt = !qt.hasError();
        if (fast != slow || fast != byQt)
            fail("isValidUtf8 disagrees with the reference decoders",
                 "fast " + std::to_string(fast) + ", reference " + std::to_string(slow) + ", Qt "
                     + std::to_string(byQt) + " on " + printable({p, n}));
    };
    for (std::size_t skip = 0; skip <= 8 && skip <= size; ++skip)
        one(data + skip, size - skip);
    for (std::size_t cut = 1; cut <= 8 && cut <= size; ++cut)
        one(data, size - cut);
}

void checkText(const Json& value)
{
    const std::string text = textForm(value);
    FUZZ_CHECK(isValidUtf8(text.data(), text.size()), "textForm gave malformed UTF-8", printable(text));
    const QString shown = asText(value);
    if (value.is_null())
        FUZZ_CHECK(shown.isEmpty(), "asText(null) is not empty");
    else
        FUZZ_CHECK(shown.toStdString() == text, "asText differs from textForm", printable(text));

    if (value.is_number_float()) {
        const double d = value.get<double>();
        const auto back = realFromText(text);
        FUZZ_CHECK(back && sameDouble(*back, d), "realText does not read back to its number", printable(text));
        if (std::isfinite(d) && d != 0) {
            const double m = std::fabs(d);
            const bool exponent = text.find('e') != std::string::npos;
            FUZZ_CHECK(exponent == (m >= 1e21 || m < 1e-6), "realText chose the wrong notation",
                       printable(text));
            FUZZ_CHECK(exponent || text.find('.') != std::string::npos, "realText lost its decimal point",
                       printable(text));
        }
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto n = value.get<std::int64_t>();
        FUZZ_CHECK(text == std::to_string(n), "textForm of an integer", printable(text));
        FUZZ_CHECK(intFromText(text) == n, "intFromText does not read back an integer's text", printable(text));
    }
}

void checkNumbers(const Json& value)
{
    const std::int64_t i = asInt(value);
    const double d = asNum(value);
    (void)looseCount(value);

    switch (value.type()) {
    case Json::value_t::number_integer:
        FUZZ_CHECK(i == value.get<std::int64_t>(), "asInt changed an integer");
        FUZZ_CHECK(d == static_cast<double>(value.get<std::int64_t>()), "asNum changed an integer");
        break;
    case Json::value_t::number_float:
        FUZZ_CHECK(i == truncInt(value.get<double>()), "asInt of a real is not its truncation");
        FUZZ_CHECK(sameDouble(d, value.get<double>()), "asNum changed a real");
        break;
    case Json::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        const auto whole = intFromText(s);
        const auto wholeRef = reference::intFromText(s);
        FUZZ_CHECK(whole == wholeRef, "intFromText disagrees with the reference",
                   printable(s) + ": " + (whole ? std::to_string(*whole) : "none") + " vs "
                       + (wholeRef ? std::to_string(*wholeRef) : "none"));
        FUZZ_CHECK(i == whole.value_or(0), "asInt of a text is not intFromText", printable(s));
        const auto real = realFromText(s);
        const auto realRef = reference::realFromText(s);
        FUZZ_CHECK(real.has_value() == realRef.has_value() && (!real || sameDouble(*real, *realRef)),
                   "realFromText disagrees with the reference",
                   printable(s) + ": " + (real ? realText(*real) : "none") + " vs "
                       + (realRef ? realText(*realRef) : "none"));
        FUZZ_CHECK(sameDouble(d, real.value_or(0.0)), "asNum of a text is not realFromText", printable(s));
        break;
    }
    default:
        break;
    }
}

void checkDate(const Json& value)
{
    const auto date = parseDate(value);
    if (value.is_null()) {
        FUZZ_CHECK(!date, "parseDate read a date from null");
        return;
    }
    const std::string text = value.is_string() ? value.get_ref<const std::string&>() : textForm(value);
    if (date) {
        FUZZ_CHECK(date->isValid(), "parseDate gave an invalid date-time", printable(text));
        const QDate day = date->date();
        const int year = day.year();
        const QString wire =
            QString::asprintf("%s%04d-%02d-%02d", year < 0 ? "-" : "", std::abs(year), day.month(), day.day());
        const QString screen = QString::asprintf("%02d/%02d/%d", day.day(), day.month(), year);
        FUZZ_CHECK(ymd(*date) == wire, "ymd", ymd(*date).toStdString() + " vs " + wire.toStdString());
        FUZZ_CHECK(dmy(*date) == screen, "dmy", dmy(*date).toStdString() + " vs " + screen.toStdString());
    }
    const auto plain = reference::plainDate(text);
    if (!plain)
        return;
    FUZZ_CHECK(date.has_value(), "parseDate refused a plain ISO date", printable(text));
    FUZZ_CHECK(date->toMSecsSinceEpoch() == plain->toMSecsSinceEpoch(),
               "parseDate disagrees with Qt's calendar arithmetic",
               printable(text) + ": " + date->toString(Qt::ISODateWithMs).toStdString() + " vs "
                   + plain->toString(Qt::ISODateWithMs).toStdString());
    FUZZ_CHECK((date->timeSpec() == Qt::UTC) == (plain->timeSpec() == Qt::UTC), "parseDate chose the wrong time spec",
               printable(text));
}

// The list readers on an object: each throws exactly when "items" is present, not null, and
// not a list of objects, and otherwise gives the rows in order; a page's total is "total" read
// loosely, or the number of rows when it is absent or null.
void checkRows(const Json& object)
{
    const auto items = object.find("items");
    const bool noItems = items == object.end() || items->is_null();
    bool shapeOk = noItems || items->is_array();
    if (!noItems && shapeOk)
        for (const auto& row : *items)
            shapeOk = shapeOk && row.is_object();
    const std::size_t expected = noItems ? 0 : items->size();
    const auto total = object.find("total");
    const std::int64_t expectedTotal = (total == object.end() || total->is_null())
                                           ? static_cast<std::int64_t>(expected)
                                           : looseCount(*total);

    auto checkReader = [&](const char* name, auto read) {
        try {
            const auto [rows, pageTotal] = read();
            FUZZ_CHECK(shapeOk, "a list reader accepted a malformed list", name);
            FUZZ_CHECK(rows.size() == expected, "a list reader lost rows", name);
            for (std::size_t k = 0; k < rows.size(); ++k)
                FUZZ_CHECK(rows[k] == (*items)[k], "a list reader changed a row", name);
            FUZZ_CHECK(pageTotal == expectedTotal, "a list reader read the wrong total", name);
        } catch (const TypeError&) {
            FUZZ_CHECK(!shapeOk, "a list reader refused a well-formed list", name);
        }
    };
    checkReader("rowsOf", [&] { return std::pair(rowsOf(object), expectedTotal); });
    checkReader("PagedResult::fromJson", [&] {
        auto page = PagedResult<Json>::fromJson(object, [](const Json& row) { return row; });
        return std::pair(std::move(page.items), page.total);
    });
    // listRaw's reading, which moves the rows out of its own copy of the answer.
    checkReader("AdminApi::rawPage", [&] {
        auto page = AdminApi::rawPage(Json(object));
        return std::pair(std::move(page.items), page.total);
    });
}

void readModels(const Json& value)
{
    try {
        const AdminMe me = AdminMe::fromJson(value);
        (void)me.can({QStringLiteral("students.view")});
    } catch (const TypeError&) {
    }
    try {
        (void)DashboardStats::fromJson(value);
    } catch (const TypeError&) {
    }
}

void walk(const Json& value, int depth)
{
    checkText(value);
    checkNumbers(value);
    checkDate(value);
    if (value.is_object()) {
        checkRows(value);
        readModels(value);
    }
    if (depth < kWalkDepth && value.is_structured())
        for (const auto& element : value)
            walk(element, depth + 1);
}

void checkRefusal(int status, const Json& body)
{
    for (const bool wholeValues : {false, true}) {
        const ApiException refusal = refusalFromBody(status, body, wholeValues);
        // Empty only when the server's own text is.
        const auto error = body.is_object() ? body.find("error") : body.end();
        const bool serverText = (body.is_object() && error != body.end() && error->is_string())
                                || (!wholeValues && !refusal.fieldErrors().isEmpty());
        FUZZ_CHECK(!refusal.message().isEmpty() || serverText, "a refusal without a message");
        const auto errors = body.is_object() ? body.find("errors") : body.end();
        if (body.is_object() && errors != body.end() && errors->is_object())
            FUZZ_CHECK(refusal.fieldErrors().size() == static_cast<qsizetype>(errors->size()),
                       "a refusal lost field errors");
        else
            FUZZ_CHECK(refusal.fieldErrors().isEmpty(), "a refusal made up field errors");
    }
}

// Every lead byte with every second byte, and the edges of the continuation range after them,
// alone, cut short, and inside ASCII text at an odd offset: the whole of the UTF-8 table's
// boundaries, once, before any input is tried.
void checkUtf8Table()
{
    static constexpr unsigned char edges[] = {0x7F, 0x80, 0xBF, 0xC0};
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second)
            for (const unsigned char third : edges)
                for (const unsigned char fourth : edges) {
                    const unsigned char sequence[4] = {static_cast<unsigned char>(first),
                                                       static_cast<unsigned char>(second), third, fourth};
                    char text[19] = "abcdefg";
                    std::memcpy(text + 7, sequence, 4);
                    std::memcpy(text + 11, "hijklmn", 7);
                    for (std::size_t n = 1; n <= 4; ++n) {
                        const char* bytes = reinterpret_cast<const char*>(sequence);
                        if (isValidUtf8(bytes, n) != reference::isValidUtf8(sequence, n))
                            fail("isValidUtf8 disagrees with the reference decoder", printable({bytes, n}));
                    }
                    const auto* whole = reinterpret_cast<const unsigned char*>(text);
                    if (isValidUtf8(text, 18) != reference::isValidUtf8(whole, 18))
                        fail("isValidUtf8 disagrees with the reference decoder", printable({text, 18}));
                }
}

// How deep lists and objects nest in the value, counted without recursion.
int depthOf(const Json& root)
{
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto& element : *value)
            pending.emplace_back(&element, depth + 1);
    }
    return deepest;
}

void readReply(const QByteArray& body, int status);

// Replies nested as deep as the client reads, and deeper: every reader must get through the
// first (the walk included, which is where the stack runs out if anything recurses without
// bound) and the second must read as no JSON at all.
void checkDeepReplies()
{
    auto nested = [](int depth, const QByteArray& open, const QByteArray& inner, const QByteArray& close) {
        return open.repeated(depth - 1) + inner + close.repeated(depth - 1);
    };
    // The errors of a refusal, a menu, and rows: all at the limit (the outer object is a level).
    const QByteArray errors = "{\"errors\":{\"name\":" + nested(kMaxJsonDepth - 2, "[", "[]", "]") + "}}";
    const QByteArray menu =
        "{\"menu\":[" + nested(kMaxJsonDepth / 2 - 1, "{\"children\":[", "{\"children\":[]}", "]}") + "]}";
    const QByteArray rows = "{\"items\":[" + nested(kMaxJsonDepth - 2, "{\"a\":", "{}", "}") + "]}";
    for (const QByteArray& body : {errors, menu, rows}) {
        const Json value = parseJsonOrNull(body);
        FUZZ_CHECK(depthOf(value) == kMaxJsonDepth, "a reply at the nesting limit was not read",
                   std::to_string(depthOf(value)));
        readReply(body, 422);
        const QByteArray deeper = "[" + body + "]";
        FUZZ_CHECK(parseJsonOrNull(deeper).is_null(), "a reply past the nesting limit was read");
        readReply(deeper, 422);
    }
    readReply(nested(200000, "[", "[]", "]"), 500);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with daylight saving time, so that local times fall into gaps and overlaps.
    setenv("TZ", "Europe/London", 0);
    checkUtf8Table();
    checkDeepReplies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    checkUtf8(bytes, size);

    const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', size));
    const bool hasHeader = newline != nullptr && newline != bytes;
    const QByteArray contentType = hasHeader ? QByteArray(bytes, newline - bytes) : QByteArray();
    const QByteArray body = newline ? QByteArray(newline + 1, bytes + size - newline - 1) : QByteArray(bytes, size);

    (void)parseMediaType(contentType);
    Charset charset = Charset::Utf8;
    try {
        charset = replyCharset(contentType, hasHeader);
    } catch (const DecodeError&) {
        // The client stops here; the body is still read as UTF-8 so that it gets exercised.
    }
    QByteArray utf8;
    try {
        utf8 = decodeToUtf8(body, charset);
    } catch (const DecodeError&) {
        FUZZ_CHECK(charset != Charset::Latin1, "Latin-1 decoding failed");
        return 0;
    }
    FUZZ_CHECK(isValidUtf8(utf8.constData(), std::size_t(utf8.size())), "decoding gave malformed UTF-8");
    if (charset == Charset::Latin1)
        FUZZ_CHECK(QString::fromUtf8(utf8) == QString::fromLatin1(body), "Latin-1 decoding changed the text");
    else
        FUZZ_CHECK(utf8 == body, "strict decoding changed the bytes");
    if (charset == Charset::Ascii)
        FUZZ_CHECK(std::none_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
                   "ASCII decoding let a byte past 0x7f through");

    static const int statuses[] = {400, 401, 403, 404, 409, 422, 429, 500, 502, 503};
    readReply(utf8, statuses[size % (sizeof statuses / sizeof *statuses)]);
    return 0;
}

namespace {

void readReply(const QByteArray& utf8, int status)
{
    const Json root = parseJsonOrNull(utf8);
    FUZZ_CHECK(depthOf(root) <= kMaxJsonDepth, "a reply past the nesting limit was read");
    checkRefusal(status, root);
    walk(root, 0);
}

}  // namespace
