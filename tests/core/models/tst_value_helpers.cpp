// The loose-value readers, the text form of values, the date forms, the amount text and the
// payroll month key.
#include "core/models/json_values.h"
#include "core/endpoints/finance_api.h"
#include "core/endpoints/hr_api.h"

#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>

using namespace zorvane;


namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Parses the text as JSON, so the row decides the type through its spelling: j("[1]") is a list,
// while Json("[1]") would be a text holding those three characters. A real written 2.0 also
// arrives as a real, just as it would in a reply.
Json j(const char* text)
{
    return Json::parse(text);
}

// Changing TZ alone is not enough, because the C library keeps the zone it has already read; tzset
// makes it read the variable again. The setting holds for the whole process until the next call,
// so a test that changes it relies on cleanup() to put it back.
void setZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// A date-time in the computer's zone, the kind a text without Z or offset is expected to give. The
// _data functions build these while the zone is Asia/Karachi, before a test function switches to
// the zone of its row.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// The same fields in UTC, the kind a text with Z or an offset is expected to give once the offset
// has been taken off.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

}  // namespace

// Qt Test runs each slot ending in _data first, to fill a table, and then the slot of the same
// name once per row. Many slots share their name with the function they test, so calls in the
// bodies need the zorvane:: prefix; without it the name would find the slot itself.
class ValueHelpersTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first _data function, so the first tables are built in a known zone
    // too; cleanup() comes too late for them.
    void initTestCase()
    {
        // A zone away from UTC, so that a conversion where none belongs shows.
        setZone("Asia/Karachi");
    }
    // Qt Test calls this after every test function and every data row, also after a failed one.
    // Without it a zone set by one row would reach the later tests and the local() values their
    // tables build.
    void cleanup()
    {
        setZone("Asia/Karachi");
    }

    // The text has the fewest digits that read back as the same double. It is written in full from
    // 1e-6 up to but not including 1e21, with ".0" added to whole numbers, and with an exponent
    // outside that range.
    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("whole keeps a decimal") << 12.0 << "12.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        // Negative zero equals 0.0 under ==, so its sign shows only if the sign itself is looked
        // at and not the result of a comparison with zero.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("shortest of a third") << 1.0 / 3 << "0.3333333333333333";
        // The sum is not the double nearest 0.3, so "0.3" would read back as a different value and
        // all 17 digits are needed.
        QTest::newRow("shortest of 0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("1e20 in full") << 1e20 << "100000000000000000000.0";
        QTest::newRow("21 digits in full") << 123456789012345680000.0 << "123456789012345680000.0";
        // The first power of ten written with an exponent: a plus sign is kept and no ".0" is
        // added, unlike 1e20 above.
        QTest::newRow("1e21 exponent") << 1e21 << "1e+21";
        QTest::newRow("2.5e25") << 2.5e25 << "2.5e+25";
        QTest::newRow("-1.5e300") << -1.5e300 << "-1.5e+300";
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        QTest::newRow("1e-6 in full") << 0.000001 << "0.000001";
        QTest::newRow("1.5e-6 in full") << 0.0000015 << "0.0000015";
        QTest::newRow("1.2345e-5") << 0.000012345 << "0.000012345";
        // The exponent is not padded to two digits, as printf would do with 1e-07.
        QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7";
        QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-7";
        QTest::newRow("-1e-7") << -1e-7 << "-1e-7";
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "5e-324";
        // 2^53+1 lies halfway between two doubles, and the literal becomes the even one, 2^53. The
        // lost unit is gone before realText sees the value.
        QTest::newRow("2^53+1 rounds") << 9007199254740993.0 << "9007199254740992.0";
        QTest::newRow("NaN") << notANumber << "NaN";
        QTest::newRow("Infinity") << infinity << "Infinity";
        QTest::newRow("-Infinity") << -infinity << "-Infinity";
    }
    // Each row is checked twice, directly and wrapped in a Json, so a real inside a reply must
    // read exactly as the bare double does.
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(zorvane::realText(value)), expected);
        QCOMPARE(QString::fromStdString(zorvane::textForm(Json(value))), expected);
    }

    // This form is for any JSON value and does not give JSON back: texts lose their quotes at
    // every depth, so the text "12" and the integer 12 look alike.
    void textForm_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << Json() << "null";
        QTest::newRow("integer") << j("12") << "12";
        QTest::newRow("negative integer") << j("-7") << "-7";
        QTest::newRow("real from the wire stays real") << j("2.0") << "2.0";
        QTest::newRow("real with exponent on the wire") << j("1E2") << "100.0";
        QTest::newRow("int64 max") << j("9223372036854775807") << "9223372036854775807";
        QTest::newRow("int64 min") << j("-9223372036854775808") << "-9223372036854775808";
        // The number is 2^64-1, too large for a signed 64-bit integer. As a double it becomes
        // 2^64, whose shortest digits are 18446744073709552; zeros fill the remaining places, and
        // it stays below 1e21, so no exponent appears.
        QTest::newRow("beyond int64 reads as real") << j("18446744073709551615") << "18446744073709552000.0";
        QTest::newRow("true") << Json(true) << "true";
        QTest::newRow("false") << Json(false) << "false";
        QTest::newRow("text unquoted") << Json("x y") << "x y";
        QTest::newRow("empty text") << Json("") << "";
        QTest::newRow("list") << j(R"([1, "a", null, 2.5, false])") << "[1, a, null, 2.5, false]";
        QTest::newRow("empty list") << j("[]") << "[]";
        // The keys are in neither alphabetical nor reverse order, so the row fails if the object
        // is sorted anywhere between parsing and printing. It also covers nesting, where the inner
        // object and list use the same form.
        QTest::newRow("object in key order") << j(R"({"k": 1, "b": {"c": [true]}, "a": "t"})")
                                             << "{k: 1, b: {c: [true]}, a: t}";
        QTest::newRow("empty object") << j("{}") << "{}";
    }
    void textForm()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(zorvane::textForm(value)), expected);
    }

    // Reals are cut to whole numbers, while a text must be a whole number by itself, decimal or
    // hex, with an optional sign and blanks around it. Anything else gives 0 with no error, so a
    // caller cannot tell an unreadable value from a real 0.
    void asInt_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << Json(12) << qint64(12);
        QTest::newRow("real truncated") << Json(42.99) << qint64(42);
        // Rounding down instead of cutting would give -13.
        QTest::newRow("negative real truncated toward zero") << Json(-12.9) << qint64(-12);
        QTest::newRow("blanks around") << Json(" 42 ") << qint64(42);
        QTest::newRow("tabs and newline around") << Json("\t42\n") << qint64(42);
        // U+00A0 takes two bytes in UTF-8, so trimming that looks at ASCII blanks alone would
        // leave it in place and the row would read 0.
        QTest::newRow("no-break spaces around") << Json("\u00a042\u00a0") << qint64(42);
        QTest::newRow("plus") << Json("+42") << qint64(42);
        QTest::newRow("minus") << Json("-42") << qint64(-42);
        // 0x2A is 2 * 16 + 10 = 42.
        QTest::newRow("hex") << Json("0x2A") << qint64(42);
        QTest::newRow("hex capital X, small digits") << Json("0X2a") << qint64(42);
        QTest::newRow("negative hex") << Json("-0x2A") << qint64(-42);
        QTest::newRow("leading zeros") << Json("007") << qint64(7);
        QTest::newRow("int64 max text") << Json("9223372036854775807") << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min text") << Json("-9223372036854775808") << std::numeric_limits<qint64>::min();
        // One past the largest int64. The result is 0, neither held at the largest value nor
        // wrapped round to a negative one.
        QTest::newRow("beyond int64 text") << Json("9223372036854775808") << qint64(0);
        // This is 2^63. Taken as a bare bit pattern it would turn into the smallest int64, so the
        // range has to be checked for hex as well.
        QTest::newRow("hex beyond int64") << Json("0x8000000000000000") << qint64(0);
        // A text with a point is refused even when the fraction is zero, although a JSON real such
        // as 42.99 is cut to 42. The difference lies in the type, not the amount.
        QTest::newRow("text with fraction") << Json("42.0") << qint64(0);
        QTest::newRow("text 12.5") << Json("12.5") << qint64(0);
        QTest::newRow("exponent text") << Json("1e3") << qint64(0);
        QTest::newRow("thousands separator") << Json("1,000") << qint64(0);
        QTest::newRow("inner blank") << Json("12 34") << qint64(0);
        QTest::newRow("bare 0x") << Json("0x") << qint64(0);
        QTest::newRow("sign alone") << Json("-") << qint64(0);
        QTest::newRow("empty") << Json("") << qint64(0);
        QTest::newRow("null") << Json() << qint64(0);
        QTest::newRow("true") << Json(true) << qint64(0);
        QTest::newRow("list") << j("[1]") << qint64(0);
        QTest::newRow("NaN text") << Json("NaN") << qint64(0);
        QTest::newRow("Infinity text") << Json("Infinity") << qint64(0);
        // Converting NaN, an infinity or an out-of-range double to an integer is undefined in C++,
        // so these rows need a check before the cast and not after it.
        QTest::newRow("NaN real") << Json(notANumber) << qint64(0);
        QTest::newRow("Infinity real") << Json(infinity) << qint64(0);
        QTest::newRow("-Infinity real") << Json(-infinity) << qint64(0);
        QTest::newRow("real beyond int64") << Json(9.3e18) << qint64(0);
        QTest::newRow("real below int64") << Json(-1e19) << qint64(0);
        // -2^63 is exactly representable as a double and is the smallest int64, so the lower bound
        // of the range belongs to it.
        QTest::newRow("real -2^63 fits") << Json(-9223372036854775808.0) << std::numeric_limits<qint64>::min();
        // 2^64-1 does not fit a signed integer; a plain cast from unsigned would give -1 instead
        // of 0.
        QTest::newRow("unsigned beyond int64") << j("18446744073709551615") << qint64(0);
    }
    // The cast gives both sides of QCOMPARE the same type, which it needs, even if asInt returns
    // another 64-bit integer type.
    void asInt()
    {
        QFETCH(Json, value);
        QFETCH(qint64, expected);
        QCOMPARE(qint64(zorvane::asInt(value)), expected);
    }

    // Texts are read as decimal numbers with optional sign, point and exponent. Unreadable input
    // gives 0, but a well-formed number too large for a double gives an infinity, so a caller that
    // must not pass on NaN or infinities needs finiteFromText instead.
    void asNum_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("real") << Json(3.25) << 3.25;
        QTest::newRow("integer") << Json(5) << 5.0;
        QTest::newRow("blanks around") << Json(" 7 ") << 7.0;
        QTest::newRow("negative fraction") << Json("-3.5") << -3.5;
        QTest::newRow("plus") << Json("+2.5") << 2.5;
        QTest::newRow("leading point") << Json(".5") << 0.5;
        QTest::newRow("trailing point") << Json("5.") << 5.0;
        QTest::newRow("exponent") << Json("1e3") << 1000.0;
        QTest::newRow("signed exponent") << Json("2.5E-2") << 0.025;
        QTest::newRow("NaN") << Json("NaN") << notANumber;
        QTest::newRow("Infinity") << Json("Infinity") << infinity;
        QTest::newRow("-Infinity") << Json("-Infinity") << -infinity;
        QTest::newRow("too large") << Json("1e400") << infinity;
        QTest::newRow("too large negative") << Json("-1e400") << -infinity;
        QTest::newRow("too small") << Json("1e-400") << 0.0;
        // The value is 1e394, still far above the largest double of about 1.8e308. The zeros after
        // the point must not make an out-of-range number pass for one that is too small.
        QTest::newRow("many zeros then too large") << Json("0.000001e400") << infinity;
        QTest::newRow("abc") << Json("abc") << 0.0;
        QTest::newRow("null") << Json() << 0.0;
        QTest::newRow("thousands separator") << Json("1,234.50") << 0.0;
        QTest::newRow("hex is not decimal") << Json("0x10") << 0.0;
        QTest::newRow("point alone") << Json(".") << 0.0;
        QTest::newRow("exponent without digits") << Json("1e") << 0.0;
        QTest::newRow("exponent alone") << Json("e5") << 0.0;
        // The words NaN and Infinity are matched with their capitals; any other spelling is
        // ordinary unreadable text.
        QTest::newRow("small infinity word") << Json("infinity") << 0.0;
        QTest::newRow("empty") << Json("") << 0.0;
        QTest::newRow("true") << Json(true) << 0.0;
    }
    void asNum()
    {
        QFETCH(Json, value);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a small relative tolerance and takes two NaNs, or two
        // infinities of the same sign, as equal. A plain == would fail the NaN row.
        QCOMPARE(zorvane::asNum(value), expected);
    }

    // Typed text: only a finite number reads, so nothing can send NaN or an infinity.
    void finiteFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("blanks around") << " 40 " << true << 40.0;
        QTest::newRow("exponent") << "-2.5E-2" << true << -0.025;
        // Too small differs from too large: the nearest double is 0, which is finite, so the text
        // reads, while 1e999 has no finite value and is refused.
        QTest::newRow("too small is zero") << "1e-400" << true << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << false << 0.0;
        QTest::newRow("1e999") << "1e999" << false << 0.0;
        QTest::newRow("-1e999") << "-1e999" << false << 0.0;
        QTest::newRow("thousands separator") << "1,500.5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void finiteFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> read = zorvane::finiteFromText(text.toStdString());
        QCOMPARE(read.has_value(), reads);
        // The value column in refused rows is a filler and is not compared; reading *read there
        // would be undefined, since the optional is empty.
        if (reads)
            QCOMPARE(*read, value);
    }

    // Follows textForm except for a null at the top level, which becomes empty so that the word
    // "null" is not shown. A null inside a list keeps its word, as the last row checks.
    void asText_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null is empty, never the word") << Json() << "";
        QTest::newRow("integer") << Json(12) << "12";
        QTest::newRow("whole real") << Json(2.0) << "2.0";
        QTest::newRow("false") << Json(false) << "false";
        QTest::newRow("text unchanged, blanks kept") << Json(" a ") << " a ";
        // The bytes must be decoded as UTF-8 on the way into a QString; decoding them as Latin-1
        // would give two or more wrong characters for each non-ASCII letter.
        QTest::newRow("non-ASCII text") << Json("Zoë – ٹیسٹ") << QString::fromUtf8("Zoë – ٹیسٹ");
        QTest::newRow("null inside a list") << j("[null]") << "[null]";
    }
    void asText()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(zorvane::asText(value), expected);
    }

    // A missing or null key means no rows, but a key holding anything other than a list is an
    // error. Each element must be an object, and one wrong element fails the whole read instead of
    // being skipped.
    void rowsOf_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::newRow("no items") << j("{}") << QByteArray("items") << false << 0;
        QTest::newRow("null items") << j(R"({"items": null})") << QByteArray("items") << false << 0;
        QTest::newRow("two rows") << j(R"({"items": [{"a": 1}, {}]})") << QByteArray("items") << false << 2;
        QTest::newRow("items an object") << j(R"({"items": {}})") << QByteArray("items") << true << 0;
        QTest::newRow("items a text") << j(R"({"items": "x"})") << QByteArray("items") << true << 0;
        QTest::newRow("element a number") << j(R"({"items": [1]})") << QByteArray("items") << true << 0;
        QTest::newRow("element null") << j(R"({"items": [{}, null]})") << QByteArray("items") << true << 0;
        QTest::newRow("element a list") << j(R"({"items": [[]]})") << QByteArray("items") << true << 0;
        // The wrong type under "items" does no harm here because only the requested key is looked
        // at.
        QTest::newRow("named key, items ignored")
            << j(R"({"items": 5, "roles": [{"id": 1}]})") << QByteArray("roles") << false << 1;
        QTest::newRow("named key absent") << j(R"({"items": [{}]})") << QByteArray("roles") << false << 0;
        QTest::newRow("reply not an object") << j("[]") << QByteArray("items") << true << 0;
    }
    void rowsOf()
    {
        QFETCH(Json, reply);
        QFETCH(QByteArray, key);
        QFETCH(bool, fails);
        QFETCH(int, count);
        // Read where they stand and moved out of the reply alike.
        Json moved = reply;
        // Four ways to the same rows must fail alike: copied, read in place, moved out, and taken
        // from a temporary. The moving call gets its own copy, since the reply is used again
        // afterwards.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(TypeError, zorvane::rowsOf(reply, key.toStdString()));
            QVERIFY_THROWS_EXCEPTION(TypeError, zorvane::rowsIn(reply, key.toStdString()));
            QVERIFY_THROWS_EXCEPTION(TypeError, zorvane::moveRowsOut(moved, key.toStdString()));
            QVERIFY_THROWS_EXCEPTION(TypeError, zorvane::rowsOf(Json(reply), key.toStdString()));
            // Past this point the calls stand outside the exception macros, so a failing reply
            // would throw straight out of the test.
            return;
        }
        const JsonRows rows = zorvane::rowsOf(reply, key.toStdString());
        QCOMPARE(int(rows.size()), count);
        // This is a reference to the list inside the reply, not a copy, so it is valid only while
        // the reply lives and is unchanged. A JsonRows is built from it to compare it with the
        // copied rows.
        const Json::array_t& standing = zorvane::rowsIn(reply, key.toStdString());
        QCOMPARE(JsonRows(standing.begin(), standing.end()), rows);
        QCOMPARE(zorvane::moveRowsOut(moved, key.toStdString()), rows);
        // From an answer not needed afterwards: the same rows, moved out of it.
        QCOMPARE(zorvane::rowsOf(Json(reply), key.toStdString()), rows);
    }

    // Checks that rows taken from a reply that stays in use are independent: writing to them must
    // leave the reply as it was. The first row has "z" before "a", so sorted keys would show at
    // once.
    void rowsOfCopiesInOrder()
    {
        const Json reply = j(R"({"items": [{"z": 1, "a": 2}, {"id": 3}]})");
        JsonRows rows = zorvane::rowsOf(reply);
        QCOMPARE(rows.front().begin().key(), std::string("z"));
        QCOMPARE(rows.back()["id"].get<int>(), 3);
        rows.front()["z"] = 99;
        rows.front()["new"] = true;
        QCOMPARE(reply["items"][0]["z"].get<int>(), 1);
        QVERIFY(!reply["items"][0].contains("new"));
        QCOMPARE(zorvane::rowsOf(reply).front(), reply["items"][0]);
    }

    // Pads with a zero on the left to at least two characters. Longer values are left whole, and
    // the minus sign counts as a character, which is why -5 gets no zero.
    void two_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7") << qint64(7) << "07";
        QTest::newRow("0") << qint64(0) << "00";
        QTest::newRow("12") << qint64(12) << "12";
        QTest::newRow("123") << qint64(123) << "123";
        QTest::newRow("-5 is already two characters") << qint64(-5) << "-5";
    }
    void two()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(zorvane::two(value), expected);
    }

    // One date is written in three forms: year first for the wire, day first for display, and the
    // year and month used for payroll.
    void dateForms_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("ymd");
        QTest::addColumn<QString>("dmy");
        QTest::addColumn<QString>("month");
        QTest::newRow("5 March 2024") << QByteArray("Asia/Karachi") << local(2024, 3, 5, 10) << "2024-03-05"
                                      << "05/03/2024" << "2024-03";
        // Midnight in Karachi is 19:00 UTC on 8 January, so a form that converted to UTC first
        // would give the wrong day.
        QTest::newRow("9 January 2025") << QByteArray("Asia/Karachi") << local(2025, 1, 9) << "2025-01-09"
                                        << "09/01/2025" << "2025-01";
        // ymd and hrMonth fill the year to four digits, while dmy writes it as it is: 0987-06-01
        // against 01/06/987.
        QTest::newRow("year 987 padded for the wire only")
            << QByteArray("Asia/Karachi") << local(987, 6, 1) << "0987-06-01" << "01/06/987" << "0987-06";
        // A UTC date-time late on 31 December is already 1 January in Karachi and still
        // 31 December in New York: its own fields are used in both.
        QTest::newRow("UTC 23:30 31 Dec, east of UTC")
            << QByteArray("Asia/Karachi") << utc(2024, 12, 31, 23, 30) << "2024-12-31" << "31/12/2024" << "2024-12";
        QTest::newRow("UTC 00:30 1 Jan, west of UTC")
            << QByteArray("America/New_York") << utc(2025, 1, 1, 0, 30) << "2025-01-01" << "01/01/2025" << "2025-01";
        QTest::newRow("local 23:30 31 Dec, east of UTC")
            << QByteArray("Asia/Karachi") << local(2024, 12, 31, 23, 30) << "2024-12-31" << "31/12/2024" << "2024-12";
        QTest::newRow("fixed offset keeps its fields")
            << QByteArray("America/New_York") << QDateTime(QDate(2024, 7, 31), QTime(23, 0), Qt::OffsetFromUTC, 5 * 3600)
            << "2024-07-31" << "31/07/2024" << "2024-07";
    }
    void dateForms()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, date);
        QFETCH(QString, ymd);
        QFETCH(QString, dmy);
        QFETCH(QString, month);
        setZone(zone);
        QCOMPARE(zorvane::ymd(date), ymd);
        QCOMPARE(zorvane::dmy(date), dmy);
        QCOMPARE(hrMonth(date), month);
        // The overloads taking a bare QDate must agree with those taking a QDateTime, which holds
        // only if the latter use the date's own fields without conversion.
        QCOMPARE(zorvane::ymd(date.date()), ymd);
        QCOMPARE(hrMonth(date.date()), month);
    }

    // A text without a zone becomes a local date-time, and one with Z or an offset becomes UTC.
    // Digits have fixed widths, but a month, day or hour past its end carries over instead of
    // being refused.
    void parseDate_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QDateTime>("expected");  // invalid: no date
        const QDateTime none;
        QTest::newRow("date") << Json("2024-05-01") << local(2024, 5, 1);
        QTest::newRow("date and time") << Json("2024-05-01T08:30:00") << local(2024, 5, 1, 8, 30);
        QTest::newRow("blank before time, Z") << Json("2024-05-01 08:30:00Z") << utc(2024, 5, 1, 8, 30);
        QTest::newRow("offset +05:00") << Json("2024-02-10T10:00:00+05:00") << utc(2024, 2, 10, 5);
        // Taking off a negative offset adds to the time: 10:00 + 5:30 = 15:30 UTC.
        QTest::newRow("offset -05:30") << Json("2024-02-10T10:00:00-05:30") << utc(2024, 2, 10, 15, 30);
        QTest::newRow("offset +0530") << Json("2024-02-10T10:00+0530") << utc(2024, 2, 10, 4, 30);
        QTest::newRow("offset hours only") << Json("2024-02-10T10+05") << utc(2024, 2, 10, 5);
        // 02:00 less five hours is 21:00 the day before, which here changes the month and the year
        // as well.
        QTest::newRow("offset crosses midnight back") << Json("2024-01-01T02:00+05:00") << utc(2023, 12, 31, 21);
        QTest::newRow("hour only") << Json("2024-05-01T08") << local(2024, 5, 1, 8);
        QTest::newRow("hour and minute") << Json("2024-05-01T08:30") << local(2024, 5, 1, 8, 30);
        QTest::newRow("no dashes") << Json("20240210") << local(2024, 2, 10);
        QTest::newRow("integer spelling a date") << Json(20240210) << local(2024, 2, 10);
        QTest::newRow("one dash left out") << Json("2024-0210") << local(2024, 2, 10);
        QTest::newRow("no colons") << Json("20240210T103015") << local(2024, 2, 10, 10, 30, 15);
        QTest::newRow("fraction with point") << Json("2024-02-10T10:00:00.5") << local(2024, 2, 10, 10, 0, 0, 500);
        QTest::newRow("fraction with comma") << Json("2024-02-10T10:00:00,25Z") << utc(2024, 2, 10, 10, 0, 0, 250);
        // Digits past the third are dropped, not rounded; rounding .123999 would give 124
        // milliseconds.
        QTest::newRow("fraction beyond millis") << Json("2024-02-10T10:00:00.123999") << local(2024, 2, 10, 10, 0, 0, 123);
        // February 2024 has 29 days, so day 30 is one past the end and lands on 1 March.
        QTest::newRow("day past month end carries") << Json("2024-02-30") << local(2024, 3, 1);
        QTest::newRow("hour 24 carries") << Json("2024-12-31T24:00:00") << local(2025, 1, 1);
        QTest::newRow("month 13 carries") << Json("2024-13-01") << local(2025, 1, 1);
        QTest::newRow("null") << Json() << none;
        QTest::newRow("day first") << Json("10/02/2024") << none;
        QTest::newRow("empty") << Json("") << none;
        QTest::newRow("single-digit month") << Json("2024-5-01") << none;
        QTest::newRow("single-digit hour") << Json("2024-05-01T8:30") << none;
        QTest::newRow("T without time") << Json("2024-05-01T") << none;
        QTest::newRow("zone without time") << Json("2024-05-01Z") << none;
        QTest::newRow("small z") << Json("2024-05-01T08:30:00z") << none;
        QTest::newRow("blank before Z") << Json("2024-05-01T08:30:00 Z") << none;
        QTest::newRow("point without fraction") << Json("2024-05-01T08:30:00.") << none;
        QTest::newRow("fraction without seconds") << Json("2024-05-01T08:30.5") << none;
        QTest::newRow("trailing colon") << Json("2024-05-01T08:30:") << none;
        QTest::newRow("leading blank") << Json(" 2024-05-01") << none;
        QTest::newRow("trailing text") << Json("2024-05-01x") << none;
        QTest::newRow("offset with a dangling colon") << Json("2024-05-01T08:30+05:") << none;
        QTest::newRow("real") << Json(2024.5) << none;
        QTest::newRow("boolean") << Json(true) << none;
    }
    void parseDate()
    {
        QFETCH(Json, value);
        QFETCH(QDateTime, expected);
        const auto parsed = zorvane::parseDate(value);
        // The table has no optional column, so an invalid QDateTime stands for "no date" and has
        // to match an empty result.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (!parsed)
            return;
        // QDateTime's == compares instants, so a UTC value and a local one for the same moment
        // would pass as equal. Comparing the spec, date and time separately also checks which kind
        // was returned.
        QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        QCOMPARE(parsed->date(), expected.date());
        QCOMPARE(parsed->time(), expected.time());
    }

    // New York skips 02:00 to 03:00 on 10 March 2024: a local time in the gap is still a date.
    void parseDateInTheSpringGap()
    {
        setZone("America/New_York");
        const auto parsed = zorvane::parseDate(Json("2024-03-10T02:30:00"));
        QVERIFY(parsed && parsed->isValid());
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        // The skipped 02:30 is taken with the offset in force before the change, five hours behind
        // UTC: 02:30 + 5:00 = 07:30 UTC, which clocks there show as 03:30.
        QCOMPARE(parsed->toUTC(), utc(2024, 3, 10, 7, 30));
        QCOMPARE(zorvane::ymd(*parsed), "2024-03-10");
    }

    // A value that is a day keeps the day the server wrote, whatever offset follows it and
    // whatever the computer's zone; sent back with ymd it is the same day.
    void writtenDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("day");  // "" for none
        // The zones lie on both sides of UTC, out to +14:00, so a reader that converted to local
        // time would move some of the days below. Midnight +05:00 on 10 March, for example, is
        // still 9 March in Los Angeles.
        const QList<QByteArray> zones{"Asia/Karachi", "America/Los_Angeles", "UTC", "Pacific/Kiritimati"};
        for (const QByteArray& zone : zones) {
            // The zone in the row name keeps the names distinct between rounds of the loop. The
            // return type is spelled out because a lambda would otherwise return by value, and the
            // << chain has to fill the row Qt Test holds.
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s: %s", zone.constData(), name); };
            row("midnight +05:00") << zone << Json("2025-03-10T00:00:00+05:00") << "2025-03-10";
            row("late evening -08:00") << zone << Json("2025-03-10T23:00:00-08:00") << "2025-03-10";
            row("midnight -08:00") << zone << Json("2025-03-10T00:00:00-08:00") << "2025-03-10";
            row("midnight Z") << zone << Json("2025-03-10T00:00:00Z") << "2025-03-10";
            row("late Z") << zone << Json("2025-03-10T23:30:00Z") << "2025-03-10";
            row("no zone") << zone << Json("2025-03-10T00:00:00") << "2025-03-10";
            row("a bare day") << zone << Json("2025-03-10") << "2025-03-10";
            row("first of a month +05:00") << zone << Json("2024-11-01T00:00:00+05:00") << "2024-11-01";
            row("new year's day +14:00") << zone << Json("2025-01-01T00:00:00+14:00") << "2025-01-01";
            row("fraction and offset") << zone << Json("2025-03-10T00:00:00.000+05:30") << "2025-03-10";
            row("day past month end carries") << zone << Json("2024-02-30T00:00:00+05:00") << "2024-03-01";
            // The carry works on the written fields alone: 24:00 on 31 December is 1 January, and
            // the -08:00 plays no part.
            row("hour 24 carries, offset ignored") << zone << Json("2024-12-31T24:00:00-08:00") << "2025-01-01";
            row("integer spelling a day") << zone << Json(20250310) << "2025-03-10";
            row("null") << zone << Json() << "";
            row("day first") << zone << Json("10/03/2025") << "";
            row("dangling offset") << zone << Json("2025-03-10T00:00+05:") << "";
        }
    }
    void writtenDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Json, value);
        QFETCH(QString, day);
        // Set before the read, so the value is parsed while the computer is in the row's zone.
        setZone(zone);
        const std::optional<QDate> read = zorvane::writtenDay(value);
        QCOMPARE(read ? zorvane::ymd(*read) : QString(), day);
        if (!read)
            return;
        // What a screen sends back reads as the same day again.
        QCOMPARE(zorvane::writtenDay(Json(zorvane::ymd(*read).toStdString())), read);
    }

    // A time shown as written is the hour and minute of the text, with no zone conversion.
    void writtenTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("written");  // "yyyy-MM-dd HH:mm:ss.zzz", "" for none
        for (const QByteArray& zone : {QByteArray("Asia/Karachi"), QByteArray("America/Los_Angeles")}) {
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s: %s", zone.constData(), name); };
            row("+05:00") << zone << Json("2025-03-05T14:07:00+05:00") << "2025-03-05 14:07:00.000";
            row("-08:00 late") << zone << Json("2025-03-05T23:59:30-08:00") << "2025-03-05 23:59:30.000";
            row("Z") << zone << Json("2025-03-05T00:15:00Z") << "2025-03-05 00:15:00.000";
            row("no zone") << zone << Json("2025-03-05 14:07") << "2025-03-05 14:07:00.000";
            row("fraction") << zone << Json("2025-03-05T14:07:09.25+05:00") << "2025-03-05 14:07:09.250";
            row("a bare day is midnight") << zone << Json("2025-03-05") << "2025-03-05 00:00:00.000";
            // New York and Los Angeles skip 02:00 to 03:00 on 9 March 2025: as written it stays 02:30.
            row("in the spring gap") << zone << Json("2025-03-09T02:30:00") << "2025-03-09 02:30:00.000";
            row("unreadable") << zone << Json("14:07") << "";
            row("null") << zone << Json() << "";
        }
    }
    void writtenTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Json, value);
        QFETCH(QString, written);
        setZone(zone);
        // The result holds a QDate and a QTime side by side instead of a local QDateTime. That
        // lets it keep 02:30 on a day when the zone has no such time, where a local date-time
        // could be shifted.
        const std::optional<WrittenTime> read = zorvane::writtenTime(value);
        QCOMPARE(read ? zorvane::ymd(read->date) + u' ' + read->time.toString(QStringLiteral("HH:mm:ss.zzz")) : QString(),
                 written);
    }

    // Whole amounts show no decimals, others show two, and thousands are separated by commas.
    // Rounding works on the stored double, so 2.675 shows as 2.67 here, while Money::typed reads
    // the text "2.675" as 2.68.
    void money_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("-0.0 has no sign") << -0.0 << "0";
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("1234") << 1234.0 << "1,234";
        QTest::newRow("-5") << -5.0 << "-5";
        QTest::newRow("1000000") << 1000000.0 << "1,000,000";
        QTest::newRow("-1234.5") << -1234.5 << "-1,234.50";
        QTest::newRow("1500.5") << 1500.5 << "1,500.50";
        QTest::newRow("1234567.891") << 1234567.891 << "1,234,567.89";
        // Whether decimals are shown depends on the value before rounding: 999.999 is not whole,
        // so it becomes 1,000.00 and not 1,000.
        QTest::newRow("999.999 rounds up") << 999.999 << "1,000.00";
        QTest::newRow("just below a whole") << 0.999999999 << "1.00";
        QTest::newRow("0.004") << 0.004 << "0.00";
        // The sign comes from the value before rounding, so it stays although the digits shown are
        // all zero. Negative zero itself, in the second row, has none.
        QTest::newRow("-0.004 keeps its sign") << -0.004 << "-0.00";
        // 0.125 is exact in binary, so this is a true tie. Rounding ties to even would give 0.12.
        QTest::newRow("exact half rounds away from zero") << 0.125 << "0.13";
        QTest::newRow("exact half, negative") << -1234.625 << "-1,234.63";
        // The double nearest 1.005 is slightly smaller, about 1.00499999999999989, so there is no
        // tie to round up.
        QTest::newRow("stored below the half") << 1.005 << "1.00";
        QTest::newRow("stored above the half") << 2.675 << "2.67";
        QTest::newRow("tiny") << 1e-300 << "0.00";
        // There is no switch to an exponent at 1e21, unlike realText.
        QTest::newRow("1e21 in full") << 1e21 << "1,000,000,000,000,000,000,000";
        QTest::newRow("NaN has no sign") << notANumber << "NaN";
        // Negating a NaN can set its sign bit, so the sign must not be taken from that bit before
        // NaN has been ruled out.
        QTest::newRow("negative NaN has no sign") << -notANumber << "NaN";
        QTest::newRow("Infinity") << infinity << "Infinity";
        QTest::newRow("-Infinity") << -infinity << "-Infinity";
    }
    void money()
    {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(zorvane::money(x), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(ValueHelpersTest)
#include "tst_value_helpers.moc"
