#pragma once
// Small helpers of the network tests. The loopback server runs on the test's
// own thread, so every wait runs the event loop instead of blocking the thread.
#include "HttpTestServer.h"
#include "QHttpDownLoadS.h"
#include "RunEventsUntil.h"
#include "TestCertificate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QStringList>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace nettest {

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return runEventsUntil(done, timeoutMs);
}

inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// Bytes that differ at every position, so a shifted or doubled copy shows.
inline QByteArray patternBody(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xff);
    }
    return b;
}

// A file of `size` bytes of patternBody, for a body served from disk.
inline bool writePatternFile(const QString& path, qint64 size)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = patternBody(1024 * 1024 + 7);
    for (qint64 n = 0; n < size; n += block.size()) {
        if (out.write(block.constData(), qMin<qint64>(block.size(), size - n)) < 0)
            return false;
    }
    return true;
}

inline QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result();
}

// This process's resident memory in bytes, from /proc (0 where there is none).
inline qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

// While it samples, the GUI thread is busy half of the time, as with a
// window to draw: a body waits for its reader, and may wait only in bounded
// buffers. growth() is the peak resident memory over the start's.
class BusyThreadMemoryPeak
{
public:
    BusyThreadMemoryPeak() : m_before(residentBytes()), m_peak(m_before)
    {
        QObject::connect(&m_sampler, &QTimer::timeout, [this] {
            m_peak = qMax(m_peak, residentBytes());
            QThread::msleep(4);
        });
        m_sampler.start(4);
    }
    void stop() { m_sampler.stop(); }
    qint64 growth() const { return m_peak - m_before; }

private:
    const qint64 m_before;
    qint64 m_peak;
    QTimer m_sampler;
};

// The most a socket's send buffer (tcp_wmem) and a receive buffer (tcp_rmem)
// may grow to on this system, together: what can lie between a sender and a
// reader on loopback, besides what either keeps in its own queue.
inline qint64 socketBufferCeilings()
{
    auto most = [](const char* path) -> qint64 {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            return 64 * 1024 * 1024;   // no such file: a generous stand-in
        const QList<QByteArray> fields = f.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 value = fields.value(2).toLongLong(&ok);
        return ok ? value : 64 * 1024 * 1024;
    };
    return most("/proc/sys/net/ipv4/tcp_wmem") + most("/proc/sys/net/ipv4/tcp_rmem");
}

// The longest the GUI thread went without running its event loop while this
// lives: a timer ticks every 20 ms and the largest gap between ticks is kept.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_clock.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_timer.start();
    }
    qint64 largestGapMs()
    {
        beat();
        return m_largest;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.elapsed();
        m_largest = std::max(m_largest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
};

// Test servers for both schemes: plain HTTP always, https only where TLS can
// be had (the process trusts the certificate, see trustedTestCertificate()).
struct BothSchemes
{
    HttpTestServer plain;
    HttpTestServer tls;
    bool haveTls = false;
    BothSchemes()
    {
        const TestCertificate& certificate = trustedTestCertificate();
        haveTls = QSslSocket::supportsSsl() && certificate.valid();
        if (haveTls)
            tls.useTls(certificate.certificatePem, certificate.keyPem);
    }
    std::vector<HttpTestServer*> each()
    {
        std::vector<HttpTestServer*> out{&plain};
        if (haveTls)
            out.push_back(&tls);
        return out;
    }
};

// Everything a downloader reports, in order: "network", "finish", "error".
struct Recorder
{
    QStringList events;
    QStringList paths;
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;

    explicit Recorder(QHttpDownLoadS& dl)
    {
        QObject::connect(&dl, &QHttpDownLoadS::error_network, &dl, [this] { events << QStringLiteral("network"); });
        QObject::connect(&dl, &QHttpDownLoadS::oneDownLoadFinish, &dl, [this](const QString& p) {
            events << QStringLiteral("finish");
            paths << p;
        });
        QObject::connect(&dl, &QHttpDownLoadS::errorfinish, &dl, [this](const QString& p) {
            events << QStringLiteral("error");
            paths << p;
        });
        QObject::connect(&dl, &QHttpDownLoadS::signal_updateProgress, &dl, [this](qint64 r, qint64 t) {
            lastReceived = r;
            lastTotal = t;
        });
    }
    int outcomes() const
    {
        return int(events.count(QStringLiteral("finish")) + events.count(QStringLiteral("error")));
    }
    bool waitOutcome(int timeoutMs = 20000)
    {
        return spinUntil([this] { return outcomes() > 0; }, timeoutMs);
    }
};

// A package fetched from url, paused once its first MiB is on disk (the
// server holds back the rest of its first answer) and continued: the resume
// asks for the rest, and the file ends whole.
inline void pauseAtFirstMiBAndResume(HttpTestServer& server, const QUrl& url, const QString& target,
                                     const QByteArray& body)
{
    const qint64 mib = 1024 * 1024;
    qint64 offset = 0;
    QHttpDownLoadS dl(nullptr, nullptr, nullptr, &offset);
    dl.m_nMaxBytes = QHttpDownLoadS::packageBound(body.size());
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(url, target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == mib; }));
    dl.pauseDownloads();
    EXPECT_EQ(offset, mib);
    dl.continueDownload();
    ASSERT_TRUE(rec.waitOutcome(60000));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_EQ(server.requests(url.path().toUtf8()).value(1).range, "bytes=" + QByteArray::number(mib) + "-");
    EXPECT_TRUE(readFile(target) == body);
}

} // namespace nettest
