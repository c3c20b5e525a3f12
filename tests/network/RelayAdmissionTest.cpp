// A relay port takes connections from this process only: another process
// (a forked child, another user's process) is refused before any host is
// reached, however many times it tries, while the agent's own transfer goes
// on; and this process gets no more connections at once than the cap,
// where an idle connection gives way only once its answer is handed on.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "OwnConnection.h"
#include "TestSocksProxy.h"
#include "TransferRelay.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace nettest;

namespace {

const uid_t kNobody = 65534;

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits for the other side to close `fd` (true) or for data or the time to
// run out (false).
bool closedUnanswered(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char c;
    return ::read(fd, &c, 1) <= 0;
}

// In a forked child (as `uid` when it is not ours): `tries` connections, each
// sending a request; the child exits 0 when every one was closed unanswered.
pid_t connectFromChild(quint16 port, int tries, uid_t uid)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0))
        ::_exit(3);
    const char request[] = "GET /file HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < tries; ++i) {
        const int fd = connectTo(port);
        if (fd < 0)
            ::_exit(2);
        if (::write(fd, request, sizeof request - 1) < 0) {
            // refused before the request went: as good
        }
        if (!closedUnanswered(fd, 10000))
            ::_exit(1);
        ::close(fd);
    }
    ::_exit(0);
}

int exitOf(pid_t pid)
{
    int status = -1;
    spinUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The application's SOCKS5 proxy while this lives.
struct SocksInUse
{
    explicit SocksInUse(quint16 port)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), port));
    }
    ~SocksInUse() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

// The check itself, on a listening socket of the test's own.
TEST(OwnConnection, TellsThisProcessesConnectionsFromOthers)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const quint16 port = ntohs(at.sin_port);

    const int own = connectTo(port);
    ASSERT_GE(own, 0);
    const int fromOwn = ::accept(listener, nullptr, nullptr);
    EXPECT_TRUE(Platform::connectionFromThisProcess(fromOwn));

    // A child's socket, made after the fork, is not among ours.
    int connected[2], looked[2];
    ASSERT_EQ(::pipe(connected), 0);
    ASSERT_EQ(::pipe(looked), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = connectTo(port);
        char c = 0;
        if (::write(connected[1], &c, 1) < 0 || fd < 0)
            ::_exit(1);
        if (::read(looked[0], &c, 1) < 0)   // until the parent has looked
            ::_exit(1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(connected[0], &c, 1), 1);
    const int fromChild = ::accept(listener, nullptr, nullptr);
    EXPECT_FALSE(Platform::connectionFromThisProcess(fromChild));
    ASSERT_EQ(::write(looked[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);

    // Once our end is closed, the connection is nobody's of ours either.
    ::close(own);
    EXPECT_FALSE(Platform::connectionFromThisProcess(fromOwn));
    EXPECT_FALSE(Platform::connectionFromThisProcess(-1));
    for (int fd : {fromOwn, fromChild, listener, connected[0], connected[1], looked[0], looked[1]})
        ::close(fd);
}

TEST(RelayAdmission, AnotherProcessIsRefusedBeforeAnyHostIsReached)
{
    IsolatedEnv env;
    HttpTestServer server;
    const QByteArray body = patternBody(2 * 1024 * 1024);
    server.setRoute("/file", body);
    const int before = openDescriptors();
    TransferRelay relay;
    QNetworkAccessManager manager;
    relay.serve(manager);
    relay.beginTransfer(0);
    const QNetworkRequest request = relay.requestFor(server.url("/file"));
    const quint16 port = quint16(request.url().port());
    ASSERT_GT(port, 0);

    // Another user (when the test may become one) and a forked child, many
    // times over, and the agent's own transfer meanwhile.
    const bool root = ::getuid() == 0;
    const pid_t stranger = connectFromChild(port, 200, root ? kNobody : ::getuid());
    const pid_t child = connectFromChild(port, 20, ::getuid());
    QNetworkReply* reply = manager.get(request);
    EXPECT_EQ(exitOf(stranger), 0);
    EXPECT_EQ(exitOf(child), 0);
    ASSERT_TRUE(spinUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(reply->readAll() == body);
    delete reply;

    EXPECT_EQ(server.requestCount(), 1) << server.describeTraffic().toStdString();
    EXPECT_EQ(server.connectionsAccepted(), 1);
    // Every refusal is counted by the time its client sees the close.
    EXPECT_EQ(relay.refusedConnections(), 220);
    EXPECT_LT(openDescriptors() - before, 20);
}

// Connections of this process past the cap on one port are closed at once
// and reach no host; those within it do.
TEST(RelayAdmission, OwnConnectionsPastTheCapAreRefused)
{
    IsolatedEnv env;
    HttpTestServer server;
    TransferRelay relay;
    relay.beginTransfer(0);
    const quint16 port = quint16(relay.requestFor(server.url("/file")).url().port());
    std::vector<int> fds;
    for (int i = 0; i < TransferRelay::kLinksPerPort + 3; ++i) {
        fds.push_back(connectTo(port));
        ASSERT_GE(fds.back(), 0);
    }
    // Once three are refused, every connection has been taken or refused:
    // the relay takes them in the order they came, and counts a refusal
    // before it closes the connection.
    ASSERT_TRUE(spinUntil([&] {
        return relay.refusedConnections() == 3 && server.connectionsAccepted() >= TransferRelay::kLinksPerPort;
    })) << relay.refusedConnections() << " refused";
    for (size_t i = 0; i < fds.size(); ++i) {
        const bool pastTheCap = i >= size_t(TransferRelay::kLinksPerPort);
        EXPECT_EQ(closedUnanswered(fds[i], pastTheCap ? 20000 : 0), pastTheCap) << i;
    }
    EXPECT_EQ(server.connectionsAccepted(), TransferRelay::kLinksPerPort);
    EXPECT_EQ(relay.refusedConnections(), 3);
    for (int fd : fds)
        ::close(fd);
}

// Past the cap in all, the connection that has waited longest for a request
// gives way, but only once its last answer is handed on whole: an answer
// whose tail still waits in the relay for a reader that is not reading keeps
// its connection, and another idle one is closed.
TEST(RelayAdmission, AConnectionGivesWayOnlyOnceItsAnswerIsHandedOn)
{
    IsolatedEnv env;
    HttpTestServer a, b, c;
    const QByteArray body = patternBody(3 * 1024 * 1024);
    a.setRoute("/file", body);
    TransferRelay relay;
    QNetworkAccessManager manager;
    relay.serve(manager);
    relay.beginTransfer(0);
    QNetworkReply* reply = manager.get(relay.requestFor(a.url("/file")));
    reply->setReadBufferSize(64 * 1024);   // and nothing read yet
    ASSERT_TRUE(spinUntil([&] { return a.bodyBytesSent("/file") == body.size(); }));
    // The relay reads the answer's end; its tail waits for the reader.
    ASSERT_TRUE(spinUntil([&] { return relay.bodyLetIn() == body.size(); })) << relay.bodyLetIn();

    // Idle connections up to the cap in all, on three ports, and one more.
    std::vector<int> fds;
    const quint16 ports[] = {quint16(relay.requestFor(b.url("/")).url().port()),
                             quint16(relay.requestFor(c.url("/")).url().port()),
                             quint16(reply->url().port())};
    for (int i = 1; i < TransferRelay::kLinks; ++i)
        fds.push_back(connectTo(ports[(i - 1) / (TransferRelay::kLinksPerPort - 1) % 3]));
    const auto upstream = [&] { return a.connectionCount() + b.connectionCount() + c.connectionCount(); };
    ASSERT_TRUE(spinUntil([&] { return upstream() == TransferRelay::kLinks; }));
    // One gives way to it: a raw one, or the reader's once all of its
    // answer is handed on (then the kernel's buffers still deliver it).
    fds.push_back(connectTo(ports[0]));
    EXPECT_TRUE(spinUntil([&] {
        return b.connectionsAccepted() == TransferRelay::kLinksPerPort && upstream() == TransferRelay::kLinks;
    }));

    QByteArray read;
    ASSERT_TRUE(spinUntil([&] {
        read += reply->readAll();
        return reply->isFinished() && reply->bytesAvailable() == 0;
    }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(read == body) << read.size();
    for (int fd : fds)
        ::close(fd);
    delete reply;
}

// Past the cap in all, a connection whose way to its host is still being made
// (a proxy that never answers its greeting, or a relay thread that has not
// yet seen its connect complete) carries no request: it gives way as an idle
// one does, and the newcomer is not refused.
TEST(RelayAdmission, AConnectionStillReachingItsHostGivesWay)
{
    IsolatedEnv env;
    TestSocksProxy socks;
    socks.setFault(TestSocksProxy::Fault::Silent);
    SocksInUse applied(socks.port());
    TransferRelay relay;
    relay.beginTransfer(0);
    // Not loopback names: Qt asks no proxy for those.
    std::vector<quint16> ports;
    for (const char* host : {"one.silent.test", "two.silent.test", "three.silent.test"})
        ports.push_back(quint16(relay.requestFor(QUrl(QStringLiteral("http://%1/").arg(QLatin1String(host)))).url().port()));

    std::vector<int> fds;
    for (int i = 0; i < TransferRelay::kLinks; ++i) {
        fds.push_back(connectTo(ports[size_t(i / TransferRelay::kLinksPerPort)]));
        ASSERT_GE(fds.back(), 0);
    }
    ASSERT_TRUE(spinUntil([&] { return socks.connectionsAccepted() == TransferRelay::kLinks; }));
    fds.push_back(connectTo(ports.back()));
    EXPECT_TRUE(spinUntil([&] { return socks.connectionsAccepted() == TransferRelay::kLinks + 1; }))
        << relay.refusedConnections() << " refused";
    // The oldest gave way.
    EXPECT_TRUE(closedUnanswered(fds.front(), 20000));
    EXPECT_EQ(relay.refusedConnections(), 0);
    for (int fd : fds)
        ::close(fd);
}
