// The client's rules that need no server: addresses, query encoding, charsets, refusal bodies
// and paging queries.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/http/form_encoding.h"
#include "core/http/reply_decoding.h"

#include <QtTest>

using namespace zorvane;

// Checks the client's pure rules by feeding fixed input to the functions and comparing the exact
// output, without sending a request. Qt Test runs each private slot as a test; where a slot has a
// partner ending in _data, that partner runs first and the test is repeated for each row it adds.
// QFETCH reads a cell by column name, so names and types must agree between the two. The tests
// share no members, so they do not depend on one another's order. Several of them also pin the
// order of keys, which the JSON and query containers must preserve.
Q_DECLARE_METATYPE(zorvane::Charset)

class ApiRulesTest : public QObject {
    Q_OBJECT

private slots:
    void normalizeUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and slash") << "  10.0.0.5/  " << "https://10.0.0.5";
        QTest::newRow("http kept, slashes removed") << "http://10.0.0.5:8080///" << "http://10.0.0.5:8080";
        QTest::newRow("https kept") << "https://school.example/" << "https://school.example";
        QTest::newRow("scheme in capitals") << "HTTPS://10.0.0.5" << "https://10.0.0.5";
        QTest::newRow("http in mixed case") << "Http://host" << "http://host";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("other scheme gets https") << "ftp://x" << "https://ftp://x";
        QTest::newRow("path kept") << "school.example/sub/" << "https://school.example/sub";
    }
    void normalizeUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ApiClient::normalizeUrl(input), expected);
    }

    // 400 and 422 share one text, and the 5xx rows carry the code in a server message. Codes
    // without a text of their own, including 401, 302 and 204, fall through to the general message
    // with the number in it.
    void defaultMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        const QString invalid = "Some of the information is not valid. Please check and try again.";
        QTest::newRow("400") << 400 << invalid;
        QTest::newRow("422") << 422 << invalid;
        QTest::newRow("401") << 401 << "Something went wrong (code 401). Please try again.";
        QTest::newRow("403") << 403 << "You do not have permission to do this.";
        QTest::newRow("404") << 404 << "That could not be found. It may have been removed.";
        QTest::newRow("409") << 409 << "This conflicts with existing data. Please refresh and try again.";
        QTest::newRow("418") << 418 << "Something went wrong (code 418). Please try again.";
        QTest::newRow("423") << 423 << "This account is locked. Try again later.";
        QTest::newRow("302") << 302 << "Something went wrong (code 302). Please try again.";
        QTest::newRow("204") << 204 << "Something went wrong (code 204). Please try again.";
        QTest::newRow("500") << 500 << "The school server had a problem (code 500). Please try again shortly.";
        QTest::newRow("502") << 502 << "The school server had a problem (code 502). Please try again shortly.";
    }
    void defaultMessage()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        QCOMPARE(ApiClient::defaultMessage(status), expected);
    }

    // The message is taken from "error" if that is a string, otherwise from the first field error,
    // otherwise from the default text for the status. With whole set, the field step is skipped
    // and lists are kept complete.
    void refusalBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("fields");  // key=value, in order
        // "name" comes before "code" in the body and in the expected list, although sorting would
        // swap them. The message "A" depends on this, because it is the first entry of the first
        // field.
        QTest::newRow("errors lists, first wins")
            << 422 << R"({"errors": {"name": ["A", "B"], "code": "C"}})" << false << "A"
            << QStringList{"name=A", "code=C"};
        QTest::newRow("error before errors") << 400 << R"({"error": "E", "errors": {"x": ["y"]}})" << false << "E"
                                             << QStringList{"x=y"};
        QTest::newRow("errors as list ignored") << 400 << R"({"errors": ["a"]})" << false
                                                << ApiClient::defaultMessage(400) << QStringList{};
        QTest::newRow("error as number ignored") << 409 << R"({"error": 5})" << false
                                                 << ApiClient::defaultMessage(409) << QStringList{};
        // An empty list has no first entry to take, so its JSON text "[]" becomes both the field's
        // value and the message.
        QTest::newRow("empty list kept as text") << 422 << R"({"errors": {"a": []}})" << false << "[]"
                                                 << QStringList{"a=[]"};
        // A null becomes an empty string, also as the first entry of a list. The message is then
        // empty too: the first field still supplies it, and the default text for 422 is not used.
        QTest::newRow("null never shown as null") << 422 << R"({"errors": {"a": null, "b": [null]}})" << false << ""
                                                  << QStringList{"a=", "b="};
        QTest::newRow("numbers keep their form") << 422 << R"({"errors": {"n": 12.0}})" << false << "12.0"
                                                 << QStringList{"n=12.0"};
        QTest::newRow("not an object") << 502 << R"([1])" << false << ApiClient::defaultMessage(502) << QStringList{};
        // The same list that would give "R" with whole unset is written here as "[R]", and the
        // message stays the default one for 422.
        QTest::newRow("whole values: list kept, no message from fields")
            << 422 << R"({"errors": {"from": ["R"]}})" << true << ApiClient::defaultMessage(422)
            << QStringList{"from=[R]"};
        QTest::newRow("whole values: error still wins") << 422 << R"({"error": "E", "errors": {"from": ["R", "S"]}})"
                                                        << true << "E" << QStringList{"from=[R, S]"};
    }
    void refusalBodies()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, whole);
        QFETCH(QString, message);
        QFETCH(QStringList, fields);
        // Json::parse throws on malformed text, so every row's body must be valid JSON, even those
        // whose shape is meant to be ignored.
        const ApiException error = refusalFromBody(status, Json::parse(body.toStdString()), whole);
        QCOMPARE(error.message(), message);
        QStringList got;
        // Flattening the pairs to key=value strings lets one comparison check keys, values and
        // order together.
        for (const auto& [k, v] : error.fieldErrors())
            got << k + "=" + v;
        QCOMPARE(got, fields);
    }

    // A blank is written as a plus, so a real plus has to become %2B or the two could not be told
    // apart. Other text is escaped per UTF-8 byte: ü is C3 BC and gives %C3%BC.
    void formEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("blank as plus") << "a b" << QByteArray("a+b");
        QTest::newRow("plus escaped") << "1+1" << QByteArray("1%2B1");
        QTest::newRow("delimiters") << "x&app=7#f" << QByteArray("x%26app%3D7%23f");
        QTest::newRow("utf8") << QString::fromUtf8("ü") << QByteArray("%C3%BC");
        QTest::newRow("unreserved kept") << "a-b_c.d~e*f" << QByteArray("a-b_c.d~e*f");
        QTest::newRow("percent and slash") << "50%/x" << QByteArray("50%25%2Fx");
    }
    void formEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(formEncode(text), expected);
    }

    // Keys keep the order in which they were added, z before a, and a key with an empty value is
    // written without an equals sign.
    void queryOrderAndBareKeys()
    {
        const QueryMap query{{"z", "1"}, {"a", ""}, {"m", "x y"}};
        QCOMPARE(formEncodeQuery(query), QByteArray("z=1&a&m=x+y"));
    }

    // In a path a blank must be %20, since a plus stands for itself there. The slash is escaped so
    // that one value such as "12345 6/7" stays one segment.
    void pathSegments()
    {
        QCOMPARE(pathSegment("12345 6/7"), QString("12345%206%2F7"));
        QCOMPARE(pathSegment("a?b#c"), QString("a%3Fb%23c"));
        QCOMPARE(pathSegment(".."), QString(".."));
    }

    void endpointAddress()
    {
        auto client = ApiClient::create("https://s.example");
        // Without a query map, a query already in the path is kept. With a map, as in the next
        // check, it is replaced and not merged: x=1 disappears and only page=1 remains.
        QCOMPARE(client->endpointUrl("students?x=1", std::nullopt).toString(QUrl::FullyEncoded),
                 QString("https://s.example/api/admin/students?x=1"));
        QCOMPARE(client->endpointUrl("students?x=1", QueryMap{{"page", "1"}}).toString(QUrl::FullyEncoded),
                 QString("https://s.example/api/admin/students?page=1"));
        // The query is already form encoded when it enters the QUrl. The check proves it is not
        // altered again: %2B stays %2B and the plus for the blank stays a plus.
        QCOMPARE(client->endpointUrl("s", QueryMap{{"q", "a+b c"}, {"e", ""}}).toString(QUrl::FullyEncoded),
                 QString("https://s.example/api/admin/s?q=a%2Bb+c&e"));
        // An escaped segment must not be escaped twice, which would turn %20 into %2520.
        QCOMPARE(client->endpointUrl("parents/" + pathSegment("1 2/3"), std::nullopt).toString(QUrl::FullyEncoded),
                 QString("https://s.example/api/admin/parents/1%202%2F3"));
        // A host with a blank in it shows up as an invalid QUrl, not as an exception from create
        // or endpointUrl.
        QVERIFY(!ApiClient::create("https://bad host")->endpointUrl("me", std::nullopt).isValid());
    }

    // A missing charset means UTF-8 for JSON and Latin-1 for plain text. An unknown charset gives
    // Latin-1 even for JSON, and so does a missing header.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("present");
        // Qt Test stores cells by meta type, which is why Charset is registered above the class.
        QTest::addColumn<zorvane::Charset>("expected");
        QTest::newRow("json without charset") << QByteArray("application/json") << true << Charset::Utf8;
        QTest::newRow("json with utf-8") << QByteArray("application/json; charset=UTF-8") << true << Charset::Utf8;
        QTest::newRow("utf8 alias mended") << QByteArray("application/json; charset=utf8") << true << Charset::Utf8;
        QTest::newRow("quoted") << QByteArray("text/plain; charset=\"utf-8\"") << true << Charset::Utf8;
        QTest::newRow("text without charset") << QByteArray("text/plain") << true << Charset::Latin1;
        QTest::newRow("latin1 alias") << QByteArray("text/html; charset=latin1") << true << Charset::Latin1;
        QTest::newRow("ascii") << QByteArray("application/json; charset=US-ASCII") << true << Charset::Ascii;
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=koi8-r") << true << Charset::Latin1;
        QTest::newRow("no header") << QByteArray() << false << Charset::Latin1;
        QTest::newRow("type in capitals") << QByteArray("Application/JSON") << true << Charset::Utf8;
    }
    void charsets()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, present);
        QFETCH(zorvane::Charset, expected);
        QCOMPARE(replyCharset(header, present), expected);
    }

    // A header that is present but empty is an error, unlike an absent one, which is what the
    // separate flag is for. The others lack a slash, a parameter value or the closing quote.
    void malformedContentTypeFails()
    {
        for (const QByteArray& header : {QByteArray("json"), QByteArray(""), QByteArray("a/b; charset"),
                                        QByteArray("a/b; c=\"open")})
            QVERIFY_THROWS_EXCEPTION(DecodeError, replyCharset(header, true));
    }

    // Bytes that do not fit the charset raise DecodeError instead of being replaced. FC is ü in
    // Latin-1 and becomes C3 BC, but alone it is not UTF-8. The rejected samples also include a
    // sequence cut short, E2 82, and a lone continuation byte, 80.
    void strictDecoding()
    {
        QCOMPARE(decodeToUtf8("\xc3\xbc", Charset::Utf8), QByteArray("\xc3\xbc"));
        QCOMPARE(decodeToUtf8("\xfc", Charset::Latin1), QByteArray("\xc3\xbc"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeToUtf8("\xfc", Charset::Utf8));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeToUtf8("\xc3\xbc", Charset::Ascii));
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"})
            QVERIFY2(!isValidUtf8(bad, std::strlen(bad)), bad);
        for (const char* good : {"", "plain ascii text longer than eight", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
            QVERIFY2(isValidUtf8(good, std::strlen(good)), good);
    }

    // Empty text, invalid text and a literal null all give a null value, so a caller cannot tell
    // them apart from the result.
    void jsonOrNull()
    {
        QVERIFY(parseJsonOrNull("").is_null());
        QVERIFY(parseJsonOrNull("not json").is_null());
        QVERIFY(parseJsonOrNull("null").is_null());
        const Json value = parseJsonOrNull(R"({"b": 1, "a": 2.0})");
        // The first key must be "b" as written, not "a" as sorting would have it.
        QCOMPARE(value.begin().key(), std::string("b"));
        QVERIFY(value["b"].is_number_integer());
        QVERIFY(value["a"].is_number_float());
    }

    // Filters come first, then page, pageSize, the trimmed search, and last sort and dir.
    void pageQueryToQuery()
    {
        PageQuery query;
        query.page = 2;
        query.pageSize = 50;
        query.search = "  ali ";
        query.sortKey = "name";
        query.descending = true;
        query.filters = QueryMap{{"classId", "7"}};
        QCOMPARE(formEncodeQuery(query.toQuery()), QByteArray("classId=7&page=2&pageSize=50&search=ali&sort=name&dir=desc"));

        // A search of blanks is left out, and so is the direction, because it means nothing
        // without a sort key. Page 1 and size 20 are the defaults.
        PageQuery blank;
        blank.search = "   ";
        blank.descending = true;
        QCOMPARE(formEncodeQuery(blank.toQuery()), QByteArray("page=1&pageSize=20"));

        // A filter named like a paging key does not produce a duplicate. The real page, 4,
        // replaces the filter's 9 but keeps its place between x and y.
        PageQuery shadow;
        shadow.page = 4;
        shadow.filters = QueryMap{{"x", "1"}, {"page", "9"}, {"y", "2"}};
        QCOMPARE(formEncodeQuery(shadow.toQuery()), QByteArray("x=1&page=4&y=2&pageSize=20"));
    }

    void pageQueryCopyWith()
    {
        PageQuery base;
        base.page = 2;
        base.pageSize = 50;
        base.search = "a";
        base.sortKey = "name";
        base.descending = true;
        base.filters = QueryMap{{"k", "v"}};
        PageQuery third = base.copyWith(3);
        QCOMPARE(third.page, 3);
        // Setting the page back to the base's 2 lets a single equality check show that the
        // remaining compared fields were carried over.
        third.page = 2;
        QVERIFY(third == base);
        const PageQuery searched = base.copyWith(1, {.search = QString("b")});
        QCOMPARE(searched.page, 1);
        QCOMPARE(searched.search, QString("b"));
        QCOMPARE(searched.sortKey, std::optional<QString>("name"));
    }

    // The total is independent of the number of rows delivered: two rows may come with a total of
    // 57. Only a missing total is counted from the rows; unreadable text gives 0 and decimals are
    // cut off.
    void pagedResult_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("total");
        QTest::newRow("total from rows") << R"({"items": [{}, {}]})" << 2 << qint64(2);
        QTest::newRow("total as text") << R"({"items": [{}, {}], "total": "57"})" << 2 << qint64(57);
        QTest::newRow("total unreadable") << R"({"items": [{}], "total": "n/a"})" << 1 << qint64(0);
        QTest::newRow("no items") << R"({"total": 9})" << 0 << qint64(9);
        QTest::newRow("null items, null total") << R"({"items": null, "total": null})" << 0 << qint64(0);
        QTest::newRow("decimal total truncated") << R"({"items": [], "total": "12.9"})" << 0 << qint64(12);
    }
    void pagedResult()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        QFETCH(qint64, total);
        const auto result =
            PagedResult<Json>::fromJson(Json::parse(answer.toStdString()), [](const Json& row) { return row; });
        QCOMPARE(int(result.items.size()), rows);
        QCOMPARE(result.total, total);
    }

    // Null or missing items count as an empty page, but an object in their place is an error. The
    // row reader accepts any value, so the error for the row 1 comes from fromJson itself.
    void pagedResultShapeErrors()
    {
        auto read = [](const char* text) {
            return PagedResult<Json>::fromJson(Json::parse(text), [](const Json& row) { return row; });
        };
        QVERIFY_THROWS_EXCEPTION(TypeError, read(R"({"items": {}})"));
        QVERIFY_THROWS_EXCEPTION(TypeError, read(R"({"items": [1]})"));
    }

    void requireObject()
    {
        QVERIFY(AdminApi::requireObject(Json::object()).is_object());
        for (const Json& bad : {Json(nullptr), Json::array({1, 2}), Json("x"), Json(3)}) {
            // Caught by hand because the message and the empty field errors are checked as well as
            // the type. QFAIL ends the test if nothing was thrown.
            try {
                AdminApi::requireObject(bad);
                QFAIL("accepted a non-object");
            } catch (const ApiException& e) {
                QCOMPARE(e.message(), QString("The school server sent an unexpected answer."));
                QVERIFY(e.fieldErrors().isEmpty());
            }
        }
    }
};

// Starts the tests with a core application only, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ApiRulesTest)
#include "tst_api_rules.moc"
