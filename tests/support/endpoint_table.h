#pragma once
// Tables of endpoint calls for Qt Test: each row is one call on an AdminApi and the request
// it must put on the wire (method, raw target with its query, body as JSON text).

#include "core/endpoints/admin_api.h"
#include "fake_server/fake_server.h"
#include "support/task_result.h"

#include <QtTest>

#include <functional>

namespace zorvane::testing {

using EndpointCall = std::function<QCoro::Task<void>(AdminApi&)>;

}  // namespace zorvane::testing

// Declared before the first use below: a use ahead of it instantiates QMetaTypeId for the
// type, which an optimised build then rejects as a specialization after instantiation.
Q_DECLARE_METATYPE(zorvane::testing::EndpointCall)

namespace zorvane::testing {

// The call's answer is not what these tables look at.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The JSON text in the one form it is compared in: keys in their order, 90.0 kept apart from 90.
inline QByteArray canonicalJson(const QByteArray& text)
{
    return QByteArray::fromStdString(Json::parse(text.toStdString()).dump());
}

inline void addRequestColumns()
{
    QTest::addColumn<EndpointCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");  // "" for a request without a body
}

inline void requestRow(const char* name, EndpointCall call, const QByteArray& method, const QByteArray& target,
                       const QByteArray& body = {})
{
    QTest::newRow(name) << std::move(call) << method << target << body;
}

// Runs the row's call against a server that answers every request with `reply` and checks
// that it made exactly the one request of the row.
inline void checkRequestRow(const Json& reply = Json::object())
{
    QFETCH(EndpointCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);

    fake::FakeServer server;
    server.onAnyOther(fake::FakeReply::json(200, reply));
    AdminApi api(ApiClient::create(server.baseUrl().toString(), QString("t")));
    const auto result = runTask(call(api));
    QVERIFY2(result.ok(), qPrintable(result.apiMessage()));

    QCOMPARE(server.requestCount(), 1);
    const fake::RecordedRequest& request = server.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, QByteArray(fake::FakeServer::adminPrefix) + target);
    if (body.isEmpty())
        QCOMPARE(request.body, QByteArray());
    else
        QCOMPARE(QByteArray::fromStdString(request.json().dump()), canonicalJson(body));
}

}  // namespace zorvane::testing

// A row's call: CALL(api.students().student(42)).
#define CALL(...) \
    ::zorvane::testing::EndpointCall([=](::zorvane::AdminApi& api) { return ::zorvane::testing::discard(__VA_ARGS__); })
