// The value types and pure helpers of the HTTP layer: credential masking, building request
// addresses safely, headers, the log line shapes and the failure report.

#include <QtTest>

#include "support/format/OutsideJson.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/CompactLogInterceptor.h"
#include "support/rest/DetailedLogInterceptor.h"
#include "support/rest/ErrorExecutor.h"
#include "support/rest/FailedRequestInterceptor.h"
#include "support/rest/HttpError.h"
#include "support/rest/Masking.h"
#include "support/rest/RequestConfigureInterceptor.h"
#include "testsupport/RestFakes.h"

using namespace vitrel::support::rest;
using vitrel::support::format::Json;

namespace {

// Builds the response that the tests feed to decoders, log lines and reports. decodeBody() runs
// last because the decoded data depends on the body and on the content type header, so both must
// be in place first.
HttpResponse answer(int status, const std::string& body, HttpHeaders headers = {},
                    RequestOptions request = {}) {
    HttpResponse r;
    r.statusCode = status;
    r.headers = std::move(headers);
    r.body = QByteArray::fromStdString(body);
    // An empty base address is refused when the request address is built, so a caller that passes
    // no request gets a usable one here. A caller's own base address is kept.
    if (request.baseUrl.empty()) request.baseUrl = "https://api.example.test";
    r.request = std::move(request);
    r.decodeBody();
    return r;
}

// A plain, case-sensitive substring search. Callers pick secrets that do not occur elsewhere in
// the text, or pass them with their JSON quotes so that a short value cannot match inside another
// word.
bool mentions(const std::string& text, const char* secret) {
    return text.find(secret) != std::string::npos;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name. The tests work on plain values and fakes without a network, and the
// asynchronous interceptor steps are driven to their end by resttest::run.
class RestValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and after each data row, also when a check failed and returned
    // early. The registry is shared by the whole process, so without this reset a reporter
    // registered by one test would still receive the reports of the next.
    void cleanup() { vitrel::support::registry::ServiceRegistry::instance().reset(); }

    void masksSecretsAtAnyDepth() {
        // The secrets sit at three places: at the top, in an object inside a list, and below a key
        // written in another case whose value is an object. The last one shows that masking has to
        // cover a whole subtree, not just text values. "password_hint" contains a secret name
        // without being equal to it, so it must stay.
        const Json body = Json::parse(R"({"user":"u","password":"p1",
            "nested":{"list":[{"access_token":"t1"},{"Refresh_Token":{"deep":"t2"}}]},
            "password_hint":"kept"})");
        const std::string text = vitrel::support::format::dumpJson(Masking::json(body));
        QVERIFY(!mentions(text, "p1"));
        QVERIFY(!mentions(text, "t1"));
        QVERIFY(!mentions(text, "t2"));
        QVERIFY(mentions(text, "password_hint"));
        QVERIFY(mentions(text, "kept"));
        // The key survives and its value becomes exactly three asterisks, so a reader of the log
        // can still see that a token was present.
        QCOMPARE(Masking::json(body)["nested"]["list"][0]["access_token"], Json("***"));
    }

    void masksTextBodies_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // "password" appears here both as a value and as a key, and just the key's value is
        // masked. The secret holds an encoded ampersand: decoding before splitting would cut
        // "s3cr&t" in two and leave its tail in the output.
        QTest::newRow("form") << "grant_type=password&username=vitrel-app&password=s3cr%26t"
                              << "grant_type=password&username=vitrel-app&password=***";
        // %5F is an underscore, so the key has to be decoded before it is compared with the secret
        // names. The output still carries the key as it was written.
        QTest::newRow("form, encoded key") << "access%5Ftoken=abc&x=1"
                                           << "access%5Ftoken=***&x=1";
        // The expected text keeps "refresh_token" before "a", so this row also fails if parsing
        // and writing back sorts the keys.
        QTest::newRow("json text") << R"({"refresh_token":"abc","a":1})"
                                   << R"({"refresh_token":"***","a":1})";
        QTest::newRow("plain text") << "nothing secret here"
                                    << "nothing secret here";
        // This text is valid JSON but has no keys to mask, so it must come back unchanged.
        QTest::newRow("json scalar") << "42"
                                     << "42";
        QTest::newRow("form without secrets") << "a=1&b=2"
                                              << "a=1&b=2";
    }
    void masksTextBodies() {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(Masking::text(body.toStdString())), expected);
    }

    void masksHeadersFormsAndAddresses() {
        // The header is stored in lower case and read back in mixed case, so both the masking and
        // the lookup have to ignore case.
        const HttpHeaders headers{{"authorization", "Bearer abc"}, {"Accept", "*/*"}};
        const HttpHeaders masked = Masking::headers(headers);
        QCOMPARE(masked.get("Authorization").value(), std::string("***"));
        QCOMPARE(masked.get("accept").value(), std::string("*/*"));

        // A form is an ordered list of pairs, and masking keeps the order and the count, which is
        // why the entries can be checked by index.
        const auto form = Masking::form({{"username", "u"}, {"password", "p"}});
        QCOMPARE(form[1].second, std::string("***"));
        QCOMPARE(form[0].second, std::string("u"));

        // The exact mask inside an address is not pinned down here: the token must be gone and the
        // neighbouring parameter must remain.
        const QUrl url("https://h.test/p?access_token=abc&x=1");
        const std::string text = Masking::uri(url);
        QVERIFY(!mentions(text, "abc"));
        QVERIFY(mentions(text, "x=1"));
    }

    void safeJsonRefusesDeepNestingAndBadText() {
        // With its closing brackets added this is well-formed JSON, so the refusal must come from
        // the nesting depth and not from a syntax error. A recursive reader without a depth limit
        // could exhaust the stack on such input.
        const std::string deep(100000, '[');
        QVERIFY(!vitrel::support::format::tryParseOutsideJson(deep + std::string(100000, ']'))
                     .has_value());
        // Truncated input gives an empty optional instead of an exception, and the next check
        // shows that ordinary nesting is still accepted.
        QVERIFY(!vitrel::support::format::tryParseOutsideJson(R"({"a":)").has_value());
        QVERIFY(vitrel::support::format::tryParseOutsideJson(R"({"a":[1,2]})").has_value());
        // Invalid UTF-8 never makes writing throw.
        const Json bad = std::string("\xff\xfe");
        QVERIFY(!vitrel::support::format::dumpJson(bad).empty());
    }

    void buildsAddresses_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("plain") << "https://h.test"
                               << "/api/v1/payload/abc"
                               << "https://h.test/api/v1/payload/abc";
        // The base ends with a slash and the path starts with one, yet the result has a single
        // slash between them.
        QTest::newRow("base prefix") << "https://h.test/auth/"
                                     << "/realms/master"
                                     << "https://h.test/auth/realms/master";
        QTest::newRow("no leading slash") << "https://h.test/a"
                                          << "b"
                                          << "https://h.test/a/b";
        QTest::newRow("http with port") << "http://127.0.0.1:8080"
                                        << "/x"
                                        << "http://127.0.0.1:8080/x";
        // Encoded characters stay encoded. Decoding %2F would add a path segment, and decoding %3F
        // or %23 would start a query or a fragment, so an identifier could change which resource
        // is addressed.
        QTest::newRow("encoded slash kept") << "https://h.test"
                                            << "/p/a%2Fb%3F%23"
                                            << "https://h.test/p/a%2Fb%3F%23";
        QTest::newRow("dot dot") << "https://h.test"
                                 << "/p/.."
                                 << "";
        // The dots are checked after decoding, whatever the case of the hex digits: %2E%2e is the
        // same segment as "..".
        QTest::newRow("encoded dot dot") << "https://h.test"
                                         << "/p/%2E%2e"
                                         << "";
        // Splitting on literal slashes gives the harmless looking segment x%2F..%2Fy. Decoded it
        // reads x/../y, so the check has to look for separators again after decoding.
        QTest::newRow("dot dot behind encoded slash") << "https://h.test"
                                                      << "/p/x%2F..%2Fy"
                                                      << "";
        // %5C is a backslash, which some servers treat as a slash, so it counts as a separator
        // when looking for dot segments.
        QTest::newRow("dot dot behind backslash") << "https://h.test"
                                                  << "/p/x%5C.."
                                                  << "";
        QTest::newRow("single dot") << "https://h.test"
                                    << "/p/./x"
                                    << "";
        // Parameters have to go through the query list, where they are encoded. A question mark in
        // the path is refused rather than passed on or escaped.
        QTest::newRow("query in path") << "https://h.test"
                                       << "/p?x=1"
                                       << "";
        QTest::newRow("fragment in path") << "https://h.test"
                                          << "/p#x"
                                          << "";
        // The path is expected in encoded form already; a raw space is refused instead of being
        // turned into %20.
        QTest::newRow("space in path") << "https://h.test"
                                       << "/p x"
                                       << "";
        QTest::newRow("file scheme") << "file:///etc"
                                     << "/passwd"
                                     << "";
        QTest::newRow("relative base") << "h.test/x"
                                       << "/y"
                                       << "";
        QTest::newRow("empty base") << ""
                                    << "/y"
                                    << "";
        // Credentials in the base would become part of the address and so appear wherever the
        // address is written out.
        QTest::newRow("user info") << "https://u:p@h.test"
                                   << "/y"
                                   << "";
    }
    void buildsAddresses() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        RequestOptions options;
        options.baseUrl = base.toStdString();
        options.path = path.toStdString();
        // An empty expectation stands for a refusal. The fields accept any text, and the checks
        // happen when uri() assembles the address, so that call is where the exception has to be
        // expected.
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(InvalidRequestError, options.uri());
        } else {
            // toEncoded() is compared because the default readable form of QUrl decodes some
            // escapes, which would hide the differences these rows are about.
            QCOMPARE(QString::fromUtf8(options.uri().toEncoded()), expected);
        }
    }

    void encodesQueryAndForm() {
        RequestOptions options;
        options.baseUrl = "https://h.test";
        options.path = "/t";
        // Names and values are encoded one by one before they are joined, so the & and = inside
        // "c&d=e" become %26 and %3D and cannot be read as separators. The order of the pairs is
        // kept.
        options.query = {{"sync", "true"}, {"a b", "c&d=e"}};
        QCOMPARE(QString::fromUtf8(options.uri().toEncoded()),
                 QString("https://h.test/t?sync=true&a%20b=c%26d%3De"));
        // A space becomes %20 and a plus becomes %2B. Form decoders read a bare plus as a space,
        // so leaving it would change the password.
        const auto body = RequestBody::form({{"grant_type", "password"}, {"password", "a&b=c d+"}});
        QCOMPARE(body.encode(), QByteArray("grant_type=password&password=a%26b%3Dc%20d%2B"));
        QCOMPARE(body.contentType(), std::string("application/x-www-form-urlencoded"));
    }

    void readsExtraSwitches() {
        RequestOptions options;
        // "not_auth" holds null on purpose: hasExtra() asks whether the key exists, while
        // extraIsTrue() looks at the value.
        options.extra = Json{{"public", true}, {"ignoreTokenError", "true"}, {"not_auth", nullptr}};
        QVERIFY(options.extraIsTrue("public"));
        QVERIFY(!options.extraIsTrue("ignoreTokenError"));  // only the boolean true counts
        QVERIFY(options.hasExtra("not_auth"));
        QVERIFY(!options.hasExtra("other"));
    }

    void headersAreCaseInsensitive() {
        HttpHeaders h;
        h.set("Content-Type", "a");
        // Setting the same name in another case replaces the value and adds no second entry. The
        // spelling of the first call stays, as the text form below shows.
        h.set("content-type", "b");
        QCOMPARE(h.entries().size(), std::size_t(1));
        QCOMPARE(h.get("CONTENT-TYPE").value(), std::string("b"));
        // The line break in the value has become a comma and a space in the text form, so one
        // header cannot split a log line in two.
        h.add("Set-Cookie", "x=1\ny=2");
        QCOMPARE(QString::fromStdString(h.toText()),
                 QString("Content-Type: b; Set-Cookie: x=1, y=2"));
        h.remove("content-type");
        QVERIFY(!h.contains("Content-Type"));
    }

    void readsContentLength_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qlonglong>("expected");  // -1: left out
        QTest::newRow("number") << "123" << 123LL;
        QTest::newRow("spaces") << " 7 " << 7LL;
        QTest::newRow("negative") << "-5" << -1LL;
        QTest::newRow("text") << "abc" << -1LL;
        QTest::newRow("fraction") << "1.5" << -1LL;
        // The number does not fit into 64 bits. It is left out, neither wrapped around nor cut to
        // the largest value.
        QTest::newRow("overflow") << "99999999999999999999999" << -1LL;
        QTest::newRow("missing") << "" << -1LL;
    }
    void readsContentLength() {
        QFETCH(QString, value);
        QFETCH(qlonglong, expected);
        HttpHeaders headers;
        // The empty row sets no header at all, so it tests an absent header and not one with an
        // empty value.
        if (!value.isEmpty()) headers.set("content-length", value.toStdString());
        const auto length = answer(500, "", headers).contentLength();
        // -1 can stand for "no length" because negative lengths are themselves rejected, as the
        // "-5" row checks.
        QCOMPARE(length.has_value() ? *length : -1LL, expected);
    }

    void decodesBodiesByContentType() {
        // The same bytes give an object or a text depending on the content type alone. The next
        // checks cover the fallbacks: an empty JSON body becomes null, and a broken one is kept as
        // text instead of raising an error.
        QVERIFY(answer(200, R"({"a":1})", {{"Content-Type", "application/json"}}).data.is_object());
        QVERIFY(answer(200, R"({"a":1})", {{"Content-Type", "text/plain"}}).data.is_string());
        QVERIFY(answer(200, "", {{"Content-Type", "application/json"}}).data.is_null());
        QVERIFY(answer(200, "{broken", {{"Content-Type", "application/json"}}).data.is_string());
        // Invalid UTF-8 becomes text with replacement characters, which can be written.
        const auto bad = answer(200, "\xff\xfe ok", {{"Content-Type", "text/plain"}});
        QVERIFY(bad.data.is_string());
        QVERIFY(!vitrel::support::format::dumpJson(bad.data).empty());
    }

    void logLineShapes() {
        RequestOptions request;
        request.method = "POST";
        request.baseUrl = "https://auth.test";
        request.path = "/token";
        request.headers.set("Authorization", "Bearer sekret");
        request.body = RequestBody::form({{"username", "vitrel-app"}, {"password", "pw123"}});
        // The log functions mask on their own, so they are handed the real request. The form body
        // is shown as a JSON object, with its fields in the order they were given.
        const std::string requestLine = CompactLogInterceptor::requestLine(request);
        QCOMPARE(QString::fromStdString(requestLine),
                 QString(R"(=> [POST https://auth.test/token] headers[{"Authorization":"***"}] )"
                         R"(data[{"username":"vitrel-app","password":"***"}])"));

        // A request without a body prints null as its data. Just the end of the line is compared,
        // so the check does not depend on the default method.
        RequestOptions get;
        get.baseUrl = "https://h.test";
        get.path = "/x";
        QVERIFY(
            QString::fromStdString(CompactLogInterceptor::requestLine(get)).endsWith("data[null]"));

        const HttpResponse ok =
            answer(200, R"({"access_token":"tok","expires_in":300})",
                   {{"content-type", "application/json"}, {"x-a", "1"}}, request);
        // The address comes from the request stored in the response. Response headers are printed
        // as "name: value" pairs, unlike the JSON form used for request headers.
        QCOMPARE(
            QString::fromStdString(CompactLogInterceptor::responseLine(ok)),
            QString(R"(<= [POST https://auth.test/token] code[200] headers[content-type: )"
                    R"(application/json; x-a: 1] data[{"access_token":"***","expires_in":300}])"));
        // The line for a slow request leaves out the status code and the body.
        QCOMPARE(
            QString::fromStdString(CompactLogInterceptor::slowLine(ok)),
            QString("!= [POST https://auth.test/token] headers[content-type: application/json; "
                    "x-a: 1] Запрос замедлен!"));

        const HttpError failed = HttpError::badResponse(answer(
            401, R"({"error":"invalid_grant"})", {{"content-type", "application/json"}}, request));
        // When an answer exists the line has two halves: the request with its masked headers, then
        // the answer with its code and data. The address appears in both.
        QCOMPARE(
            QString::fromStdString(CompactLogInterceptor::errorLine(failed)),
            QString(
                R"(Request <= [POST https://auth.test/token] ERROR 401 headers[{"Authorization":"***"}] )"
                R"([POST https://auth.test/token] code[401] data[{"error":"invalid_grant"}])"));

        // Without an answer there is no status code, and the exception's type and text take the
        // place of the second half. The line break in the text becomes ", " so that the entry
        // stays on one line.
        const HttpError refused(HttpErrorType::ConnectionError, request,
                                "Connection refused\nby peer");
        QCOMPARE(
            QString::fromStdString(CompactLogInterceptor::errorLine(refused)),
            QString(
                R"(Request <= [POST https://auth.test/token] headers[{"Authorization":"***"}] )"
                R"(Exception [HttpError] [HttpError [connection error]: Connection refused, by peer])"));
    }

    void responseBodyTextForms_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << R"({"a":1})"
                                << R"({"a":1})";
        QTest::newRow("list of objects") << R"([{"a":1},{"b":2}])"
                                         << R"([{"a":1},{"b":2}])";
        QTest::newRow("mixed list") << R"([1,{"b":2}])"
                                    << R"([1,{"b":2}])";
        // A JSON text is printed without its quotes, whereas objects, lists, numbers and null keep
        // their JSON form.
        QTest::newRow("text") << R"("plain")"
                              << "plain";
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("number") << "5"
                                << "5";
    }
    void responseBodyTextForms() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(
                     CompactLogInterceptor::responseBodyText(Json::parse(json.toStdString()))),
                 expected);
    }

    void failureReportOfAnErrorAnswer() {
        RequestOptions request;
        request.method = "GET";
        request.baseUrl = "https://pay.test";
        request.path = "/api/v1/payload/abc";
        request.query = {{"sync", "true"}};
        request.headers.set("Authorization", "Bearer tok");
        // The body offers both "code" and "error_code" with different values, to show which one
        // wins, and the answer carries two headers so that they can be told apart from the single
        // request header.
        const HttpError error = HttpError::badResponse(answer(
            404, R"({"detail":"not found","code":"E404","error_code":"other","access_token":"x"})",
            {{"content-type", "application/json"}, {"content-length", "-3"}}, request));

        // The first policy governs the request body and the second the response body.
        const FailedRequestInterceptor interceptor(BodyPolicy::Small, BodyPolicy::Small);
        const RequestFailureReport report = interceptor.buildReport(error);
        // The message carries the full address with its query, while the url field drops the query
        // and queryString holds it separately. The transaction is the path alone, without the
        // host.
        QCOMPARE(
            QString::fromStdString(report.message),
            QString("Failed GET https://pay.test/api/v1/payload/abc?sync=true,  status code: 404"));
        QCOMPARE(QString::fromStdString(report.url),
                 QString("https://pay.test/api/v1/payload/abc"));
        QCOMPARE(report.queryString.value_or(""), std::string("sync=true"));
        QCOMPARE(QString::fromStdString(report.transaction), QString("/api/v1/payload/abc"));
        QCOMPARE(report.mechanismType, std::string(kHttpClientMechanism));
        QCOMPARE(QString::fromStdString(report.mechanismDescription),
                 QString("The request returned an invalid status code of 404."));
        QVERIFY(!report.bodySize.has_value());  // negative content-length
        QCOMPARE(report.statusCode, 404);
        QVERIFY(!report.requestBody.has_value());
        QVERIFY(report.responseBody.has_value());
        // The quotes tie the search to the complete JSON value of the masked token.
        QVERIFY(!mentions(*report.responseBody, "\"x\""));
        // One entry means that these are the request's headers, since the answer had two.
        QCOMPARE(report.headers.size(), std::size_t(1));
        QCOMPARE(report.headers[0].second, std::string("***"));
        // error_message is taken from "detail" and error_code from "code", which is preferred to
        // "error_code". The comparison also fixes the order of the tags.
        const std::vector<std::pair<std::string, std::string>> tags = {
            {"error_message", "not found"}, {"error_code", "E404"}, {"status_code", "404"}};
        QCOMPARE(report.tags, tags);
    }

    void failureReportTagsAndPolicies() {
        RequestOptions request;
        request.baseUrl = "https://pay.test";
        request.method = "POST";
        // The filler makes the body a little longer than 5000 characters: too long for the Small
        // policy, but accepted by Medium.
        request.body = RequestBody::json(Json{{"password", "pw"}, {"big", std::string(5000, 'x')}});
        const HttpError error = HttpError::badResponse(
            answer(500, R"(["not","an","object"])",
                   {{"content-type", "application/json"}, {"content-length", "21"}}, request));
        const auto small =
            FailedRequestInterceptor(BodyPolicy::Small, BodyPolicy::Never).buildReport(error);
        QVERIFY(!small.requestBody);  // more than 4 000 characters
        QVERIFY(!small.responseBody);
        // The size is read from the content-length header, so it is reported even when the policy
        // leaves the body out.
        QCOMPARE(small.bodySize.value_or(-1), 21LL);
        QCOMPARE(small.tags.size(), std::size_t(1));  // a list gives no error tags
        // The same error is reported again with wider policies, so any difference comes from the
        // policies alone. Being allowed into the report does not lift the masking of the password.
        const auto medium =
            FailedRequestInterceptor(BodyPolicy::Medium, BodyPolicy::Always).buildReport(error);
        QVERIFY(medium.requestBody);
        QVERIFY(!mentions(*medium.requestBody, "\"pw\""));
        QCOMPARE(medium.responseBody.value_or(""), std::string(R"(["not","an","object"])"));

        // Limits count characters, not bytes.
        QVERIFY(FailedRequestInterceptor::allows(BodyPolicy::Small, std::string(4000, 'a')));
        // The limit is inclusive: 4000 characters pass and 4001 do not.
        QVERIFY(!FailedRequestInterceptor::allows(BodyPolicy::Small, std::string(4001, 'a')));
        // This letter takes two bytes in UTF-8, so the text is 8000 bytes long but still 4000
        // characters, and a byte count would refuse it.
        std::string cyrillic;
        for (int i = 0; i < 4000; ++i) cyrillic += "ж";
        QVERIFY(FailedRequestInterceptor::allows(BodyPolicy::Small, cyrillic));
        // Never refuses even an empty text, so it is not simply a limit of zero characters.
        QVERIFY(!FailedRequestInterceptor::allows(BodyPolicy::Never, ""));
    }

    void reportsThroughTheRegisteredReporter() {
        const FailedRequestInterceptor interceptor(BodyPolicy::Never, BodyPolicy::Never);
        RequestOptions request;
        request.baseUrl = "https://h.test";
        const HttpError noAnswer(HttpErrorType::ConnectionTimeout, request, "late");
        // This call has to come before the registration. The counts below also show that its error
        // is dropped and not kept for a reporter that arrives later.
        interceptor.report(noAnswer);  // nothing registered: nothing happens

        // The test keeps its own shared pointer so that it can read what was recorded after
        // handing the reporter to the registry.
        auto reporter = std::make_shared<resttest::RecordingFailureReporter>();
        vitrel::support::registry::ServiceRegistry::instance().registerSingleton<FailureReporter>(
            reporter);
        // The two calls take different routes: an error without an answer is recorded as a plain
        // error, and one with a status code as a failed request. One entry in each list shows that
        // neither is reported twice.
        interceptor.report(noAnswer);
        interceptor.report(HttpError::badResponse(answer(502, "", {}, request)));
        QCOMPARE(reporter->errors.size(), std::size_t(1));
        QCOMPARE(reporter->errors[0].type, std::string("HttpError"));
        QVERIFY(!reporter->errors[0].stackTrace);
        QCOMPARE(reporter->failures.size(), std::size_t(1));
    }

    void bearerTokenConfiguration_data() {
        QTest::addColumn<bool>("notAuth");
        QTest::addColumn<bool>("holdsToken");
        QTest::addColumn<QString>("header");  // empty: none
        QTest::newRow("token held") << false << true << "Bearer tok-1";
        QTest::newRow("no auth data") << false << false << "";
        // The switch in the request wins over a token that is held, so no header is sent.
        QTest::newRow("not_auth request") << true << true << "";
    }
    void bearerTokenConfiguration() {
        QFETCH(bool, notAuth);
        QFETCH(bool, holdsToken);
        QFETCH(QString, header);
        // The interceptor gets a function and not a fixed token. An empty optional means that
        // there is nothing to send and the header is left out; otherwise "Bearer " is put in front
        // of the value.
        RequestConfigureInterceptor interceptor(
            RequestConfigureInterceptor::bearerToken([holdsToken]() -> std::optional<std::string> {
                if (!holdsToken) return std::nullopt;
                return "tok-1";
            }));
        RequestOptions options;
        if (notAuth) options.extra["not_auth"] = true;
        // The result is kept in a named variable because the reference below points into it.
        // std::get also acts as a check, since it throws if the step holds something other than a
        // request to continue with.
        RequestStep step = resttest::run(interceptor.onRequest(options));
        const auto& out = std::get<RequestOptions>(step.value());
        QCOMPARE(QString::fromStdString(out.headers.get("Authorization").value_or("")), header);
    }

    void detailedLogMasksAndTags() {
        // The capture has to exist before the first interceptor call, or the lines of that call
        // would be missed.
        resttest::LogCapture log;
        DetailedLogInterceptor interceptor;
        RequestOptions request;
        request.method = "POST";
        request.baseUrl = "https://auth.test";
        // Each secret in this test contains the same marker, so one search through the whole log
        // covers the header, the form and the answer.
        request.headers.set("Authorization", "Bearer tok-SECRET");
        request.body = RequestBody::form({{"password", "pw-SECRET"}, {"username", "u"}});
        resttest::run(interceptor.onRequest(request));
        resttest::run(
            interceptor.onResponse(answer(200, R"({"refresh_token":"rt-SECRET"})",
                                          {{"content-type", "application/json"}}, request)));
        resttest::run(interceptor.onError(HttpError::badResponse(answer(401, "no", {}, request))));
        // Without this check an interceptor that logs nothing would pass the loop and the search
        // for the marker.
        QVERIFY(!log.events().empty());
        for (const auto& e : log.events())
            QVERIFY2(e.message.rfind("ControllerApiBase ", 0) == 0, e.message.c_str());
        QVERIFY(log.all().find("SECRET") == std::string::npos);
        QCOMPARE(log.matching("*** Request ***").size(), std::size_t(1));
        QCOMPARE(log.matching("statusCode: 401").size(), std::size_t(1));
    }

    void executorTextForm() {
        // Unset fields print null and a handler prints Closure, so the empty function is there
        // just to be present. The comparison is exact, including the missing space before
        // displayTextProvider and the space at the end.
        ErrorExecutor<RequestException> e;
        e.forCode = 404;
        e.handler = [](const RequestException&) {};
        QCOMPARE(
            QString::fromStdString(e.toString()),
            QString("ErrorExecutor<RequestException> forCode[404] forKey[null] forKeyPart[null] "
                    "forApiData[null] forApiDataPart[null] displayText[null]"
                    "displayTextProvider[null] isDefault[false] handler[Closure] "));
        // An executor for the general error value is named Object in the text form, not by its C++
        // type.
        ErrorExecutor<ErrorValue> any;
        any.isDefault = true;
        QVERIFY(QString::fromStdString(any.toString())
                    .startsWith("ErrorExecutor<Object> forCode[null]"));
        QVERIFY(QString::fromStdString(any.toString()).contains("isDefault[true]"));
    }

    void errorValues() {
        const ErrorValue text = ErrorValue::fromText("Was Skip");
        QVERIFY(text.isText());
        QCOMPARE(text.typeName(), std::string("String"));
        QVERIFY(!text.is<RequestException>());

        // The type name comes without its namespace and the text is the exception's message. Type
        // checks follow inheritance, so the value also counts as a std::runtime_error, and asking
        // for ErrorValue itself succeeds.
        const ErrorValue json =
            ErrorValue::of(vitrel::support::format::JsonFormatError("bad port"));
        QCOMPARE(json.typeName(), std::string("JsonFormatError"));
        QCOMPARE(json.text(), std::string("bad port"));
        QVERIFY(json.is<std::runtime_error>());
        QVERIFY(json.as<ErrorValue>().has_value());

        // C++ can throw things that are not exceptions. A captured int still becomes an error
        // value with a readable type name.
        const ErrorValue odd = ErrorValue::fromException(std::make_exception_ptr(42));
        QCOMPARE(odd.typeName(), std::string("int"));
    }
};

// Runs the tests with a core application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RestValuesTest)
#include "restvaluestest.moc"
