// The existence probe: only a short body with the not-found code marks a file
// as missing, and no server behaviour can hold the probe for ever.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpCheckExist.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <vector>

using Reply = HttpTestServer::Reply;

namespace {

// The answer whose code marks a file as missing. The cases below split it, pad it, move it behind
// a redirect or an error status, or change it, to find where recognition stops.
const QByteArray kNotFound = "{\"code\":1000003,\"msg\":\"file not found\"}";

// Appends spaces up to `size`, so only the length differs from the bare answer. For example,
// padded(kNotFound, 149) is the answer followed by spaces to exactly 149 bytes.
QByteArray padded(const QByteArray& text, int size)
{
    return text + QByteArray(size - text.size(), ' ');
}

} // namespace

TEST(Probe, RecognisesOnlyTheShortNotFoundAnswer)
{
    IsolatedEnv env;
    HttpTestServer server;
    server.setRoute("/missing", kNotFound);

    // Builds an ok reply and lets `change` set its throttling, stall or silence fields before the
    // reply goes into the table.
    auto with = [](const QByteArray& body, auto change) {
        Reply r = Reply::ok(body);
        change(r);
        return r;
    };
    struct Case
    {
        const char* name;
        Reply reply;
        bool notFound;
    };
    // The 149 and 150 byte rows bound how long an answer may be and still be read. The rows with
    // the code in other case, or with a different code, show the match is exact.
    const std::vector<Case> cases = {
        {"short answer with the code", Reply::ok(kNotFound), true},
        {"code arriving in pieces", with(kNotFound, [](Reply& r) { r.throttleBytes = 4; r.throttleIntervalMs = 30; }),
         true},
        {"error status with the code", Reply::error(404, kNotFound), true},
        {"no length, code inside", with(kNotFound, [](Reply& r) { r.noContentLength = true; }), true},
        {"after a redirect", Reply::redirect("/missing"), true},
        {"149 bytes", Reply::ok(padded(kNotFound, 149)), true},
        {"150 bytes are never read", Reply::ok(padded(kNotFound, 150)), false},
        {"long list", Reply::ok(padded("-----BEGIN CERTIFICATE-----", 64 * 1024)), false},
        {"short answer without the code", Reply::ok("{\"code\":1000004}"), false},
        {"code in other case", Reply::ok("{\"CODE\":1000003}"), false},
        {"error without body", Reply::error(500, ""), false},
        {"never answers", with("", [](Reply& r) { r.neverAnswer = true; }), false},
        {"stalls in the body", with(padded(kNotFound, 100), [](Reply& r) { r.stallAfter = 3; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 90 s wait: 450 ms where it ends the probe (nothing, or not all,
        // of the answer comes), 9 s where the answer must be read whole before
        // it, even in pieces on a loaded machine.
        const bool endedByTheWait = c.reply.neverAnswer || c.reply.stallAfter >= 0;
        env.set("UPDATER_TIME_SCALE", endedByTheWait ? "0.005" : "0.1");
        // Each case gets a route of its own, with spaces turned into underscores, so no case reads
        // another case's reply.
        const QByteArray path = "/probe/" + QByteArray(c.name).replace(' ', '_');
        server.setRoute(path, c.reply);
        QHttpCheckExist probe(nullptr, server.url(QString::fromLatin1(path)).toString());
        // checkExit returns true in every row, even when the server never answers or stalls. Only
        // m_bNotFound tells the rows apart.
        EXPECT_TRUE(probe.checkExit());
        EXPECT_EQ(probe.m_bNotFound, c.notFound);
    }

    // Listening and then closing frees a port, so a connection to it is refused. The probe must
    // still return and leave the flag clear.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    QHttpCheckExist unreachable(nullptr, QStringLiteral("http://127.0.0.1:%1/list").arg(port));
    EXPECT_TRUE(unreachable.checkExit());
    EXPECT_FALSE(unreachable.m_bNotFound);
}

TEST(Probe, FlagStaysSetOnceSeen)
{
    HttpTestServer server;
    // The first request (seq 0) gets the not-found answer. Every later request gets a 4096-byte
    // body that carries no code.
    server.setHandler("/list", [](const HttpTestServer::Request& r) {
        return r.seq == 0 ? Reply::ok(kNotFound) : Reply::ok(padded("present", 4096));
    });
    QHttpCheckExist probe(nullptr, server.url("/list").toString());
    probe.checkExit();
    probe.checkExit();
    // Both probes reached the server. The flag set by the first answer survives the second answer,
    // which lacks the code.
    EXPECT_EQ(server.requestCount("/list"), 2);
    EXPECT_TRUE(probe.m_bNotFound);
}
