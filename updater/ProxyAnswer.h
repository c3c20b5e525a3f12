#pragma once
// Reads one answer of an HTTP proxy itself (to CONNECT, or a 407 to a
// proxied request) with the answer reader, under the bounds of every answer:
// the head within AnswerScanner's bytes and lines, a body counted by the
// caller's allowance as it arrives. The head is read up to its exact end, so
// that what follows it (a tunnel's first bytes, or an answer to pass on
// unread) stays with the caller.
#include "AnswerScanner.h"

#include <QByteArray>
#include <QList>
#include <functional>

class ProxyAnswer : private AnswerSink
{
public:
    // How many of `size` body bytes of an answer with `status` may be read.
    using Allowance = std::function<qint64(int status, qint64 size)>;

    enum class Step {
        More,      // all taken, the head (or body) goes on
        Head,      // the head ended: `used` bytes were taken
        Ended,     // the body ended
        Refused    // past a bound or unreadable: fault() says why
    };

    explicit ProxyAnswer(Allowance allowance) : m_allowance(std::move(allowance)) {}

    // A request went out: its answer is read next, from the start.
    void expect(bool headRequest);
    // Reads head bytes, stopping right after the head's end (Head).
    Step readHead(const char* data, qint64 size, qint64* used);
    // Reads (and drops) body bytes until the answer's end.
    Step readBody(const char* data, qint64 size);
    // Whether the body ends only with the connection.
    bool bodyUntilClose() const { return m_untilClose; }

    int status() const { return m_status; }
    QByteArray statusLine() const { return m_statusLine; }
    // Every value of the field `name` (lower case), in order.
    QList<QByteArray> values(const QByteArray& name) const;
    // Whether the connection is to be left after this answer: the proxy
    // names close in Connection or Proxy-Connection, speaks HTTP/1.0 without
    // keep-alive, or ends the body with the connection.
    bool closes() const;
    // Whether the proxy promised in so many words to keep the connection.
    bool keepAliveSaid() const;
    QString fault() const { return m_fault; }

private:
    bool hasOption(const QByteArray& option) const;
    void forward(const char* data, qint64 size) override;
    qint64 admitBody(int status, qint64 size) override;

    Allowance m_allowance;
    AnswerScanner m_scanner;
    bool m_headDone = false;
    bool m_headRequest = false;
    bool m_untilClose = false;
    bool m_allowanceShort = false;
    int m_status = 0;
    QByteArray m_statusLine;
    QList<QPair<QByteArray, QByteArray>> m_fields;
    QString m_fault;
};
