#include "ProxyAnswer.h"

#include <cstring>

void ProxyAnswer::expect(bool headRequest)
{
    m_scanner = AnswerScanner();
    // The head as the proxy sent it: a chunked 407 keeps its connection
    // unless it says otherwise, and its body ends at its last chunk.
    m_scanner.keepChunkedHeads();
    m_scanner.requestSent(headRequest);
    m_headRequest = headRequest;
    m_headDone = false;
    m_untilClose = false;
    m_allowanceShort = false;
    m_status = 0;
    m_statusLine.clear();
    m_fields.clear();
    m_fault.clear();
}

ProxyAnswer::Step ProxyAnswer::readHead(const char* data, qint64 size, qint64* used)
{
    // A line at a time, so that the head's end is known to the byte.
    qint64 pos = 0;
    while (pos < size && !m_headDone) {
        const void* nl = std::memchr(data + pos, '\n', size_t(size - pos));
        const qint64 take = nl ? static_cast<const char*>(nl) - (data + pos) + 1 : size - pos;
        if (m_scanner.feed(data + pos, take, *this) != AnswerScanner::Result::More) {
            m_fault = m_scanner.fault();
            *used = pos + take;
            return Step::Refused;
        }
        pos += take;
    }
    *used = pos;
    return m_headDone ? Step::Head : Step::More;
}

ProxyAnswer::Step ProxyAnswer::readBody(const char* data, qint64 size)
{
    const AnswerScanner::Result result = m_scanner.feed(data, size, *this);
    if (result == AnswerScanner::Result::Refused) {
        m_fault = m_scanner.fault();
        return Step::Refused;
    }
    if (result == AnswerScanner::Result::Cut || m_allowanceShort) {
        m_fault = QStringLiteral("body past its allowance");
        return Step::Refused;
    }
    return m_scanner.idle() ? Step::Ended : Step::More;
}

void ProxyAnswer::forward(const char* data, qint64 size)
{
    if (m_headDone)
        return;   // body bytes: read and dropped
    const QByteArray head(data, int(size));
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    const QByteArray statusLine = lines.value(0);
    const int status = statusLine.mid(9, 3).toInt();
    if (status < 200)
        return;   // an interim head: the answer comes after it
    m_headDone = true;
    m_status = status;
    m_statusLine = statusLine;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        if ((line.at(0) == ' ' || line.at(0) == '\t') && !m_fields.isEmpty()) {
            m_fields.last().second += ' ' + line.trimmed();
            continue;
        }
        const int colon = line.indexOf(':');
        m_fields.append(qMakePair(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()));
    }
    // Whether the body runs to the close, read as the answer reader frames it.
    const bool noBody = m_headRequest || m_status == 204 || m_status == 304;
    bool chunked = false;
    for (const QByteArray& te : values("transfer-encoding"))
        chunked = chunked || te.toLower().contains("chunked");
    m_untilClose = !noBody && !chunked && values("content-length").isEmpty();
}

qint64 ProxyAnswer::admitBody(int status, qint64 size)
{
    const qint64 allowed = m_allowance ? m_allowance(status, size) : size;
    if (allowed < size)
        m_allowanceShort = true;
    return allowed;
}

QList<QByteArray> ProxyAnswer::values(const QByteArray& name) const
{
    QList<QByteArray> out;
    for (const auto& field : m_fields)
        if (field.first == name)
            out << field.second;
    return out;
}

bool ProxyAnswer::closes() const
{
    // A connection persists as HTTP/1.1 says: unless the proxy says close,
    // or speaks HTTP/1.0 without promising keep-alive. A Digest nonce may be
    // good on this connection only, so leaving one that persists loses it.
    if (m_untilClose || hasOption("close"))
        return true;
    const bool http10 = m_statusLine.startsWith("HTTP/1.0") || !m_statusLine.startsWith("HTTP/1.");
    return http10 && !keepAliveSaid();
}

bool ProxyAnswer::keepAliveSaid() const
{
    return hasOption("keep-alive") && !hasOption("close");
}

bool ProxyAnswer::hasOption(const QByteArray& option) const
{
    for (const QByteArray& value : values("connection") + values("proxy-connection")) {
        for (const QByteArray& named : value.toLower().split(','))
            if (named.trimmed() == option)
                return true;
    }
    return false;
}
