#pragma once
// Whether an answer of the fake server is still on its way to the client, and the wait for none
// before the server goes, so that no request of a test outlives its server.

#include "core/http/api_client.h"
#include "fake_server/fake_server.h"

#include <QtTest>

namespace zorvane::testing {

// No answer is on its way: the server owes none, and every call of the client has been answered
// and its answer taken in (a long one is read aside, off the event loop).
inline bool nothingUnderWay(const fake::FakeServer& server)
{
    return !server.owesReplies() && ApiClient::callsUnderWay() == 0;
}

// Before the screens close: every request the test sent is answered and its answer taken in
// while its page is still there, so that none of them, nor one its answer leads to, goes on
// after the test (a reply scripted never to come aside, which its time limit ends).
inline void awaitLastAnswers(const fake::FakeServer* server, int timeoutMs = 5000)
{
    if (server)
        (void)QTest::qWaitFor([server] { return nothingUnderWay(*server); }, timeoutMs);
}

// Once the screens are closed, before the server goes: what they asked before is answered, what
// they ask now is refused, and every answer is taken in (a reply scripted never to come aside,
// which its time limit ends).
inline void finishCalls(fake::FakeServer* server)
{
    if (!server)
        return;
    // What comes after the test no longer reaches its scripts.
    server->refuseNewRequests();
    awaitLastAnswers(server, 3000);
}

}  // namespace zorvane::testing
