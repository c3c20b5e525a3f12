/*
 * Runs the test HTTP server. A listener passes each accepted descriptor to the server, which wraps
 * it in a plain or TLS socket. Each socket gets a connection object that buffers input, parses one
 * request head and body at a time, and asks the server for a Reply (which also records the
 * request). It then writes the head and streams the body from memory, a file or a repeating
 * pattern. pump() drives the streaming and runs again whenever the socket reports bytes written or
 * the throttle ticks, and the Reply's fault fields decide the status, the framing and whether the
 * connection is kept alive, closed, stalled or ended by a TLS-specific close.
 */
#include "HttpTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The most body bytes one pass of the pump() loop reads and writes; added to kHighWater it gives
// HttpTestServer::kQueuedAtMost, since one write may land just under the high-water mark.
const qint64 kChunk = 256 * 1024;
// pump() stops writing once queued() reaches this, and the next bytesWritten signal brings it
// back.
const qint64 kHighWater = 1024 * 1024;   // bytes queued in the socket before we wait

// An unlisted code still gets a non-empty phrase ("Status"), so the status line keeps its three
// parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Header names match regardless of case, so "content-type" equals "Content-Type".
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Used to decide whether the default Content-Type must be added.
bool hasHeaderNamed(const HttpTestServer::HeaderList& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

// Parses "bytes=S-", "bytes=S-E" or "bytes=-N" against a body of `size`
// bytes. Returns false when the header is not a single byte range we know.
bool parseRange(const QByteArray& value, qint64 size, qint64* first, qint64* last, bool* satisfiable)
{
    QByteArray v = value.trimmed();
    if (!v.startsWith("bytes="))
        return false;
    v = v.mid(6).trimmed();
    // A list of ranges is refused, so the caller falls back to a 200 with the whole body.
    if (v.contains(','))
        return false;
    const int dash = v.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArray a = v.left(dash).trimmed();
    const QByteArray b = v.mid(dash + 1).trimmed();
    bool okA = true, okB = true;
    if (a.isEmpty()) {   // suffix: the last N bytes
        // The suffix must be a positive number: "bytes=-0" and "bytes=-x" are refused. With size
        // 1000, "bytes=-200" gives 800..999, and "bytes=-5000" is clamped to 0..999.
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n <= 0)
            return false;
        *first = std::max<qint64>(0, size - n);
        *last = size - 1;
        *satisfiable = size > 0;
        return true;
    }
    *first = a.toLongLong(&okA);
    *last = b.isEmpty() ? size - 1 : std::min(b.toLongLong(&okB), size - 1);
    // A start that is not a number ("bytes=x-") or is negative is refused; an end past the body
    // was already clamped, so with size 1000 "bytes=900-2000" gives 900..999.
    if (!okA || !okB || *first < 0)
        return false;
    *satisfiable = *first < size && *first <= *last;
    return true;
}

} // namespace

// Hands each accepted descriptor to the server, which makes it a plain or a
// TLS socket.
class HttpTestListener : public QTcpServer
{
public:
    // The listener is a child of the server, so it is deleted along with it.
    explicit HttpTestListener(HttpTestServer* server) : QTcpServer(server), m_owner(server) {}

protected:
    // The socket is built by the server from the raw descriptor so it can be a QSslSocket; when
    // socketFor() returns null, nothing is queued for this descriptor.
    void incomingConnection(qintptr descriptor) override
    {
        if (QTcpSocket* socket = m_owner->socketFor(descriptor))
            addPendingConnection(socket);
    }

private:
    HttpTestServer* m_owner;
};

// One client connection: reads requests one after another and writes each
// answer, honouring the faults of its reply.
class HttpTestConnection : public QObject
{
public:
    // The connection is a child of the server and takes the socket as its own child, so deleting
    // the connection deletes the socket. readyRead feeds input, bytesWritten resumes sending, and
    // disconnected tears the connection down.
    HttpTestConnection(HttpTestServer* server, QTcpSocket* socket, int id)
        : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        // A TLS socket reports bytes written once they are encrypted; what
        // waits encrypted counts as queued too.
        m_tls = qobject_cast<QSslSocket*>(socket);
        if (m_tls)
            connect(m_tls, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        // Each tick refills the throttle budget to throttleBytes and resumes sending; between
        // ticks pump() stops once the budget is spent.
        connect(&m_throttle, &QTimer::timeout, this, [this] {
            m_budget = m_reply.throttleBytes;
            pump();
        });
        // Started only after a kept-alive answer; any new input stops it (onReadyRead).
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, [this] { sayFarewell(); });
    }

    // m_dead is set before the abort so anything the abort triggers does no further work; finish()
    // runs only once whether or not disconnected also fires.
    void closeNow()
    {
        m_dead = true;
        m_socket->abort();
        finish();
    }

    // A held answer goes out now (see Reply::held).
    bool release()
    {
        // Only a connection waiting in Held answers; the return value lets releaseHeld() count how
        // many went out.
        if (m_dead || m_state != State::Held)
            return false;
        send();
        return true;
    }

private:
    // Only ReadingHead and ReadingBody consume input; in every other state, bytes that arrive just
    // collect in m_in.
    enum class State { ReadingHead, ReadingBody, Sending, Silent, Held, Closing };

    // Guarded by m_finished so it runs once. Removing the connection from the server's list takes
    // it out of connectionCount(), releaseHeld() and closeAllConnections(). deleteLater is used
    // because this often runs inside one of the socket's own signals.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_dead = true;
        m_throttle.stop();
        m_idle.stop();
        m_server->m_connections.removeAll(this);
        deleteLater();
    }

    // An idle kept-alive connection ends with words nobody asked for.
    void sayFarewell()
    {
        // The farewell is skipped once a new request has begun arriving or the connection is busy
        // with something else.
        if (m_dead || m_state != State::ReadingHead || !m_in.isEmpty())
            return;
        m_socket->write(m_farewell);
        ++m_server->m_idleFarewells;
        m_state = State::Closing;
        m_socket->disconnectFromHost();   // after the queued bytes
    }

    void onReadyRead()
    {
        if (m_dead)
            return;
        // Any bytes from the client mean it is not idle, so a pending farewell is cancelled.
        m_idle.stop();
        m_in += m_socket->readAll();
        processInput();
    }

    // Loops so that pipelined requests already buffered are answered one after another; it returns
    // when more bytes are needed or an answer is still under way.
    void processInput()
    {
        while (!m_dead) {
            if (m_state == State::ReadingHead) {
                // The head ends at the first blank line; whatever follows stays in m_in as this
                // request's body or the next request.
                const int end = m_in.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = m_in.left(end);
                m_in.remove(0, end + 4);
                // A request line without at least a method and a target closes the connection.
                if (!parseHead(head)) {
                    closeNow();
                    return;
                }
                m_state = State::ReadingBody;
            }
            if (m_state == State::ReadingBody) {
                // Waits until the whole Content-Length body has arrived; without that header
                // m_bodyLength is 0 and the request is answered at once.
                if (m_in.size() < m_bodyLength)
                    return;
                m_request.body = m_in.left(int(m_bodyLength));
                m_in.remove(0, int(m_bodyLength));
                answer();
                // When the answer finished at once (a keep-alive answer sets ReadingHead inside
                // pump()), the loop moves on to the next buffered request; otherwise the state
                // checks end it.
                continue;
            }
            return;   // sending, silent or closing: later requests wait
        }
    }

    bool parseHead(const QByteArray& head)
    {
        // Splitting on LF and trimming each line accepts both CRLF and bare LF heads. The HTTP
        // version on the request line is not checked.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 2)
            return false;
        // Reset so that fields of the previous request on this connection do not carry over.
        m_request = HttpTestServer::Request();
        m_request.method = first.at(0);
        m_request.target = first.at(1);
        const int q = m_request.target.indexOf('?');
        m_request.path = q < 0 ? m_request.target : m_request.target.left(q);
        m_request.query = q < 0 ? QByteArray() : m_request.target.mid(q + 1);
        m_bodyLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Lines with no colon, or with a colon first, are skipped rather than rejected.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            m_request.headers.append({name, value});
            // A negative or unparseable Content-Length counts as 0, so no body is read.
            if (sameName(name, "Range"))
                m_request.range = value;
            else if (sameName(name, "Content-Length"))
                m_bodyLength = std::max<qint64>(0, value.toLongLong());
        }
        return true;
    }

    void answer()
    {
        // Set before replyFor() so the recorded request carries its connection number.
        m_request.connection = m_id;
        m_reply = m_server->replyFor(m_request);   // records the request
        // The handler may have closed this connection (for example through closeAllConnections()),
        // so nothing more is sent.
        if (m_dead)
            return;
        // In Silent the connection stays open, and later requests collect in m_in without ever
        // being parsed.
        if (m_reply.neverAnswer) {
            m_state = State::Silent;
            return;
        }
        if (m_reply.held) {
            m_state = State::Held;
            return;
        }
        send();
    }

    // Builds and writes the head, sets up the body window and end action, then starts pump();
    // release() calls it for a held answer.
    void send()
    {
        const QByteArray path = m_request.path;
        m_headFiller.clear();
        m_file.reset();
        m_body = QByteArray();
        qint64 size = 0;
        // The file is opened afresh for each answer; if it cannot be opened, the answer becomes a
        // 500 with a short body.
        if (!m_reply.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(m_reply.bodyFile);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                m_reply = HttpTestServer::Reply::error(500, "cannot open body file");
                m_body = m_reply.body;
                size = m_body.size();
            } else {
                size = m_file->size();
            }
        } else {
            m_body = m_reply.body;
            size = m_body.size();
        }
        // An endless reply with an empty pattern is sent as an ordinary empty body, because pump()
        // takes offsets modulo the pattern's size.
        const bool endless = m_reply.endless && !m_body.isEmpty();

        int status = m_reply.status;
        HttpTestServer::HeaderList headers = m_reply.headers;
        // By default the whole body is sent from offset 0.
        qint64 first = 0, length = size;
        // A redirect forces 302 unless the reply's status is already 3xx; the reply's body, if
        // any, still goes as the body.
        if (!m_reply.redirectTo.isEmpty()) {
            if (status < 300 || status > 399)
                status = 302;
            headers.append({"Location", m_reply.redirectTo});
        } else if (endless) {
            // With no announced length, the limit is the largest qint64, so pump() in effect never
            // reaches it.
            length = m_reply.announcedLength >= 0 ? m_reply.announcedLength : std::numeric_limits<qint64>::max();
        } else if (status == 200 && m_reply.partialLength >= 0 && size > 0) {
            // Example: body of 1000, Range "bytes=400-", partialLength 100 gives 206 with
            // "Content-Range: bytes 400-499/1000". With no Range or an unsatisfiable one, it
            // starts at 0 and gives "bytes 0-99/1000".
            qint64 a = 0, b = 0;
            bool satisfiable = false;
            if (!m_request.range.isEmpty() && parseRange(m_request.range, size, &a, &b, &satisfiable) && satisfiable)
                first = a;
            length = std::min(m_reply.partialLength, size - first);
            status = 206;
            headers.append({"Content-Range", QByteArray("bytes ") + QByteArray::number(first) + '-'
                                                 + QByteArray::number(first + length - 1) + '/'
                                                 + (m_reply.unknownCompleteLength ? QByteArray("*")
                                                                                  : QByteArray::number(size))});
        } else if (status == 200 && !m_request.range.isEmpty() && !m_reply.ignoreRange && size > 0) {
            qint64 a = 0, b = 0;
            bool satisfiable = false;
            if (parseRange(m_request.range, size, &a, &b, &satisfiable)) {
                if (satisfiable) {
                    status = 206;
                    first = a;
                    length = b - a + 1;
                    headers.append({"Content-Range", QByteArray("bytes ") + QByteArray::number(a) + '-'
                                                         + QByteArray::number(b) + '/' + QByteArray::number(size)});
                } else {
                    status = 416;
                    length = 0;
                    headers.append({"Content-Range", QByteArray("bytes */") + QByteArray::number(size)});
                }
            }
        }
        // A HEAD answer sends no body bytes, and any Content-Length it carries reads 0.
        const bool headOnly = m_request.method == "HEAD";
        if (headOnly)
            length = 0;

        QByteArray out;
        // Interim heads go first, in the same write as the rest of the head.
        for (int i = 0; i < m_reply.interimHeads; ++i)
            out += "HTTP/1.1 100 Continue\r\n\r\n";
        // Only the head's opening is written here; m_headFiller stays set, so pump() repeats it
        // and no status line, field end or body ever follows.
        if (m_reply.endlessHead != HttpTestServer::Reply::EndlessHead::None) {
            switch (m_reply.endlessHead) {
            case HttpTestServer::Reply::EndlessHead::Line:
                out += "HTTP/1.1 200 OK\r\nX-Long: ";
                // Repeating 16 KiB runs of 'a' make the X-Long value grow without a line end.
                m_headFiller = QByteArray(16 * 1024, 'a');
                break;
            case HttpTestServer::Reply::EndlessHead::Fields:
                out += "HTTP/1.1 200 OK\r\n";
                for (int i = 0; i < 1024; ++i)
                    m_headFiller += "X-Field: value\r\n";
                break;
            // The Interim case has no final status line, only "100 Continue" heads repeated.
            default:
                for (int i = 0; i < 512; ++i)
                    m_headFiller += "HTTP/1.1 100 Continue\r\n\r\n";
                break;
            }
            m_socket->write(out);
            m_path = path;
            m_state = State::Sending;
            pump();
            return;
        }
        // Filler fields and defaults come before the reply's own headers.
        out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (int i = 0; i < m_reply.fillerFields; ++i)
            out += "X-Filler-" + QByteArray::number(i) + ": " + m_reply.fillerValue + "\r\n";
        if (!hasHeaderNamed(headers, "Content-Type"))
            out += "Content-Type: application/octet-stream\r\n";
        if (status == 200 || status == 206)
            out += "Accept-Ranges: bytes\r\n";
        // Without a length, the body's end can only be shown by closing the connection.
        const bool unannounced = m_reply.noContentLength || (endless && m_reply.announcedLength < 0);
        // Chunking applies to neither endless bodies nor HEAD answers. Of the framings, chunked
        // wins over "Connection: close", which wins over Content-Length; codingsUnderChunks "gzip"
        // gives "Transfer-Encoding: gzip, chunked".
        m_chunked = m_reply.chunkSize > 0 && !endless && !headOnly;
        m_chunkLeft = 0;
        if (m_chunked)
            out += "Transfer-Encoding: " + (m_reply.codingsUnderChunks.isEmpty() ? QByteArray() : m_reply.codingsUnderChunks + ", ")
                 + "chunked\r\n";
        else if (unannounced)
            out += "Connection: close\r\n";
        else
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        // The reply's headers come last, together with any Location or Content-Range added above.
        for (const auto& h : headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n";
        m_socket->write(out);

        // m_bodyStart is the offset into the body source, m_bodyEnd the announced body length, and
        // m_limit where sending stops, which may be earlier.
        m_path = path;
        m_bodyStart = first;
        m_bodySent = 0;
        m_bodyEnd = length;
        m_limit = length;
        // A chunked body ends with its zero-length chunk, so the connection can stay alive even
        // without a Content-Length.
        m_endAction = unannounced && !m_chunked ? End::Close : End::KeepAlive;
        m_endless = endless;
        // A chunked body stalled at its length holds back its last chunk.
        if (m_reply.stallAfter >= 0 && (m_reply.stallAfter < length || (m_chunked && m_reply.stallAfter == length))) {
            // For an unchunked body of 1000, a stallAfter of 1000 or more has no effect and the
            // body completes normally.
            m_limit = m_reply.stallAfter;
            m_endAction = End::Stall;
        }
        // Checked after the stall, so the smaller one wins. stallAfter 500 with dropAfter 300
        // closes after 300 bytes; stallAfter 300 with dropAfter 500 stalls at 300.
        if (m_reply.dropAfter >= 0 && m_reply.dropAfter < m_limit) {
            m_limit = m_reply.dropAfter;
            m_endAction = End::Close;
        }
        m_budget = m_reply.throttleBytes;
        if (m_reply.throttleBytes > 0)
            m_throttle.start(std::max(1, m_reply.throttleIntervalMs));
        m_state = State::Sending;
        pump();
    }

    // On TLS, bytes already encrypted but not yet written count as well, so the high-water mark
    // bounds all buffered output.
    qint64 queued() const { return m_socket->bytesToWrite() + (m_tls ? m_tls->encryptedBytesToWrite() : 0); }

    // Body bytes as chunks of the reply's chunk size (the last one shorter).
    QByteArray framed(const QByteArray& data)
    {
        QByteArray out;
        qint64 at = 0;
        while (at < data.size()) {
            if (m_chunkLeft == 0) {
                // The chunk size is capped by what is left of the body. m_chunkLeft survives
                // between calls, so one chunk can span several writes. Example: chunkSize 300 and
                // body 1000 give chunks "12c", "12c", "12c" and "64" (300, 300, 300, 100).
                m_chunkLeft = std::min(m_reply.chunkSize, m_bodyEnd - (m_bodySent + at));
                out += QByteArray::number(m_chunkLeft, 16) + "\r\n";
            }
            const qint64 n = std::min<qint64>(m_chunkLeft, data.size() - at);
            out.append(data.constData() + at, int(n));
            at += n;
            m_chunkLeft -= n;
            if (m_chunkLeft == 0)
                out += "\r\n";
        }
        return out;
    }

    void pump()
    {
        // Reached from send(), from bytesWritten and from throttle ticks; it does nothing unless
        // an answer is being sent.
        if (m_dead || m_state != State::Sending)
            return;
        if (!m_headFiller.isEmpty()) {
            // A head without end, for as long as the client reads it.
            while (queued() < kHighWater)
                m_socket->write(m_headFiller);
            return;
        }
        while (m_bodySent < m_limit && queued() < kHighWater) {
            qint64 n = std::min(kChunk, m_limit - m_bodySent);
            // Once the throttle budget is used up, n becomes 0 and the loop breaks until the next
            // tick refills it.
            if (m_reply.throttleBytes > 0)
                n = std::min(n, m_budget);
            if (n <= 0)
                break;
            QByteArray chunk;
            if (m_file) {
                // The file is read at an absolute offset each time, so a Range start or partial
                // answer is honoured.
                m_file->seek(m_bodyStart + m_bodySent);
                chunk = m_file->read(n);
                if (chunk.isEmpty()) {   // the file shrank under us
                    closeNow();
                    return;
                }
            } else if (m_endless) {
                // The pattern from where the last chunk left it.
                const qint64 at = (m_bodyStart + m_bodySent) % m_body.size();
                // Example: pattern "abc", offset 4 and n 5 give at = 1, then "bc" followed by
                // "abc", which is "bcabc".
                while (chunk.size() < n)
                    chunk += m_body.mid(int(chunk.isEmpty() ? at : 0), int(n - chunk.size()));
            } else {
                // The Range start shifts the window into the in-memory body.
                chunk = m_body.mid(int(m_bodyStart + m_bodySent), int(n));
            }
            m_socket->write(m_chunked ? framed(chunk) : chunk);
            m_bodySent += chunk.size();
            m_budget -= chunk.size();
            // Counts body bytes before chunk framing, per path for bodyBytesSent() and per
            // connection for describeTraffic().
            m_server->addBytesSent(m_path, m_id, chunk.size());
        }
        // More remains, so this waits for the next bytesWritten or throttle tick.
        if (m_bodySent < m_limit)
            return;
        m_throttle.stop();
        // The terminating zero chunk goes only when the whole announced body has gone and no stall
        // applies; a drop closes without it.
        if (m_chunked && m_bodySent == m_bodyEnd && m_endAction != End::Stall)
            m_socket->write("0\r\n\r\n");
        switch (m_endAction) {
        case End::Stall:
            // The connection stays open and unparsed; no further bytes are sent.
            m_state = State::Silent;
            break;
        case End::Close:
            // endTlsStream() may return early while bytes are still queued. The state then stays
            // Sending, so the next bytesWritten re-enters pump(), reaches this point again and
            // retries.
            if (m_tls && m_reply.tlsEnd != HttpTestServer::Reply::TlsEnd::Notify) {
                endTlsStream();
                break;
            }
            m_state = State::Closing;
            m_socket->disconnectFromHost();   // after the queued bytes
            break;
        case End::KeepAlive:
            // Back to reading the next request; the file and body of this answer are released.
            m_state = State::ReadingHead;
            m_file.reset();
            m_body = QByteArray();
            if (m_reply.idleCloseAfterMs >= 0) {
                m_farewell = m_reply.idleFarewell;
                m_idle.start(m_reply.idleCloseAfterMs);
            }
            // Deferred through the event loop instead of called directly, because pump() may
            // itself be running inside processInput(); it picks up pipelined requests already
            // buffered.
            QTimer::singleShot(0, this, [this] { processInput(); });
            break;
        }
    }

    // The TLS connection ends as the reply's tlsEnd says, once every byte
    // queued is in the kernel's hands (pump() comes back when more is written).
    void endTlsStream()
    {
        // Returning without a state change leaves the connection in Sending, so pump() comes back
        // here after the next write.
        if (queued() > 0)
            return;
        const int fd = int(m_socket->socketDescriptor());
        m_state = State::Closing;
        switch (m_reply.tlsEnd) {
        // A FIN with no close_notify; the Qt socket stays open until the client's close.
        case HttpTestServer::Reply::TlsEnd::BareClose:
            ::shutdown(fd, SHUT_WR);   // the client's close ends the rest
            break;
        case HttpTestServer::Reply::TlsEnd::BareReset: {
            // A linger of zero seconds makes the close send a reset instead of a FIN.
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            closeNow();
            break;
        }
        default: {
            // Qt sends the close_notify and closes its descriptor, which is
            // no TCP close while a copy of it stays open.
            const int kept = ::dup(fd);
            // Reached with NotifyThenWait. The server owns the duplicate and closes it when the
            // client closes or the server is destroyed; if dup() fails, the connection simply
            // closes.
            if (kept >= 0)
                m_server->keepOpen(kept);
            m_socket->disconnectFromHost();
            break;
        }
        }
    }

    enum class End { KeepAlive, Close, Stall };

    HttpTestServer* m_server;
    QTcpSocket* m_socket;
    QSslSocket* m_tls = nullptr;
    const int m_id;
    QByteArray m_in;
    State m_state = State::ReadingHead;
    HttpTestServer::Request m_request;
    qint64 m_bodyLength = 0;
    HttpTestServer::Reply m_reply;
    QByteArray m_path;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    // m_budget holds the throttle bytes left for the current tick.
    qint64 m_bodyStart = 0, m_bodySent = 0, m_bodyEnd = 0, m_limit = 0, m_budget = 0;
    End m_endAction = End::KeepAlive;
    bool m_endless = false;
    bool m_chunked = false;
    qint64 m_chunkLeft = 0;      // bytes of the chunk under way still to send
    QByteArray m_headFiller;     // set: the head never ends
    QTimer m_throttle;
    QTimer m_idle;               // runs while a kept-alive connection waits (Reply::idleCloseAfterMs)
    // Copied from the reply when the idle timer starts, because m_reply is replaced by the next
    // request.
    QByteArray m_farewell;
    bool m_dead = false;
    bool m_finished = false;
};

// With duplicate fields, the first one sent wins.
QByteArray HttpTestServer::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return QByteArray();
}

bool HttpTestServer::Request::hasHeader(const QByteArray& name) const
{
    return hasHeaderNamed(headers, name);
}

// Every other field keeps its default: status 200 and no faults.
HttpTestServer::Reply HttpTestServer::Reply::ok(const QByteArray& body)
{
    Reply r;
    r.body = body;
    return r;
}

HttpTestServer::Reply HttpTestServer::Reply::error(int status, const QByteArray& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

HttpTestServer::Reply HttpTestServer::Reply::redirect(const QByteArray& location, int status)
{
    Reply r;
    r.status = status;
    r.redirectTo = location;
    return r;
}

// One byte per tick, as set by a throttle of 1 byte every intervalMs.
HttpTestServer::Reply HttpTestServer::Reply::drip(const QByteArray& body, int intervalMs)
{
    Reply r;
    r.body = body;
    r.throttleBytes = 1;
    r.throttleIntervalMs = intervalMs;
    return r;
}

HttpTestServer::Reply HttpTestServer::Reply::endlessOf(const QByteArray& pattern)
{
    Reply r;
    r.body = pattern;
    r.endless = true;
    return r;
}

HttpTestServer::Reply HttpTestServer::Reply::gzipped(const QByteArray& gzipBody)
{
    Reply r;
    r.body = gzipBody;
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return r;
}

// Port 0 lets the system pick an ephemeral port.
HttpTestServer::HttpTestServer(QObject* parent) : HttpTestServer(0, parent) {}

// The listen result is not checked here; isListening() reports it. Unrouted paths get a 404 until
// setFallback().
HttpTestServer::HttpTestServer(quint16 port, QObject* parent)
    : QObject(parent), m_server(new HttpTestListener(this))
{
    m_fallback = [](const Request&) { return Reply::error(404, "not found"); };
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    m_server->listen(QHostAddress::LocalHost, port);
}

// The notifier reads and discards what the client sends, and closes the descriptor on end of
// stream or a hard error.
void HttpTestServer::keepOpen(int fd)
{
    // Open until the client closes it; what it sends meanwhile is dropped.
    QSocketNotifier* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_leftOpen.insert(fd, notifier);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Data (n > 0) is dropped and transient errors keep the watch; 0 (the client closed) or
        // any other error ends it.
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
            return;
        m_leftOpen.remove(fd);
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    });
}

// Kept descriptors are closed here, since their notifiers alone do not close them.
HttpTestServer::~HttpTestServer()
{
    for (auto it = m_leftOpen.constBegin(); it != m_leftOpen.constEnd(); ++it) {
        delete it.value();
        ::close(it.key());
    }
    m_server->close();
    // Copied and cleared first, so deleting connections walks a list that nothing else changes.
    const auto connections = m_connections;
    m_connections.clear();
    for (HttpTestConnection* c : connections)
        delete c;
}

void HttpTestServer::useTls(const QByteArray& certificatePem, const QByteArray& keyPem)
{
    m_certificatePem = certificatePem;
    m_keyPem = keyPem;
}

// Without a certificate the socket is plain TCP. With one, the socket uses the stored certificate
// and key, does no peer verification, and starts the server handshake at once.
QTcpSocket* HttpTestServer::socketFor(qintptr descriptor)
{
    if (m_certificatePem.isEmpty()) {
        QTcpSocket* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return nullptr;
        }
        return socket;
    }
    QSslSocket* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return nullptr;
    }
    socket->setLocalCertificate(QSslCertificate(m_certificatePem, QSsl::Pem));
    // The key is tried as EC first and then as RSA, so a PEM key of either type works.
    QSslKey key(m_keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(m_keyPem, QSsl::Rsa, QSsl::Pem);
    socket->setPrivateKey(key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    return socket;
}

bool HttpTestServer::isListening() const { return m_server->isListening(); }
quint16 HttpTestServer::port() const { return m_server->serverPort(); }

QString HttpTestServer::baseUrl() const
{
    // The host literal matches the address the listener binds to.
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_certificatePem.isEmpty() ? "http" : "https").arg(port());
}

QUrl HttpTestServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void HttpTestServer::setRoute(const QByteArray& path, const QByteArray& body)
{
    setRoute(path, Reply::ok(body));
}

void HttpTestServer::setRoute(const QByteArray& path, const Reply& reply)
{
    // The lambda holds its own copy of the reply, so changes the caller makes later do not reach
    // the route.
    setHandler(path, [reply](const Request&) { return reply; });
}

void HttpTestServer::setHandler(const QByteArray& path, Handler handler)
{
    // A second handler for the same path replaces the first. Paths match exactly and exclude the
    // query.
    m_handlers.insert(path, std::move(handler));
}

void HttpTestServer::removeRoute(const QByteArray& path) { m_handlers.remove(path); }

void HttpTestServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

QList<HttpTestServer::Request> HttpTestServer::requests(const QByteArray& path) const
{
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

int HttpTestServer::requestCount(const QByteArray& path) const { return requests(path).size(); }

// Resets the per-path seq counters, so the next request to a path has seq 0 again;
// accepted-connection and farewell counts are kept.
void HttpTestServer::clearRequests()
{
    m_requests.clear();
    m_seq.clear();
    m_bytesSent.clear();
    m_connectionBytes.clear();
}

QString HttpTestServer::describeTraffic() const
{
    QString text;
    for (const Request& r : m_requests) {
        text += QStringLiteral("%1 %2 on connection %3")
                    .arg(QString::fromLatin1(r.method), QString::fromLatin1(r.target))
                    .arg(r.connection);
        if (!r.range.isEmpty())
            text += QStringLiteral(" (Range: %1)").arg(QString::fromLatin1(r.range));
        text += QLatin1Char('\n');
    }
    for (auto it = m_connectionBytes.constBegin(); it != m_connectionBytes.constEnd(); ++it)
        text += QStringLiteral("connection %1: %2 body bytes sent\n").arg(it.key()).arg(it.value());
    return text;
}

int HttpTestServer::connectionCount() const { return m_connections.size(); }

int HttpTestServer::releaseHeld()
{
    int released = 0;
    // Iterates a copy, because sending can close a connection (a body file that shrank), which
    // removes it from m_connections.
    const auto connections = m_connections;
    for (HttpTestConnection* c : connections)
        if (c->release())
            ++released;
    return released;
}

void HttpTestServer::closeAllConnections()
{
    // A copy, since each closeNow() removes its connection from m_connections.
    const auto connections = m_connections;
    for (HttpTestConnection* c : connections)
        c->closeNow();
}

bool HttpTestServer::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Events are processed in slices of at most 20 ms, so the deadline is checked often.
    while (m_requests.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= n;
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        m_connections.append(new HttpTestConnection(this, socket, ++m_connectionsAccepted));
}

HttpTestServer::Reply HttpTestServer::replyFor(Request& request)
{
    // seq counts requests per path. The request is recorded before the handler runs, so the
    // handler already sees it in requests(); the signal comes after the reply is built.
    request.seq = m_seq[request.path]++;
    m_requests.append(request);
    const auto it = m_handlers.constFind(request.path);
    Reply reply = it != m_handlers.constEnd() ? (*it)(request) : m_fallback(request);
    emit requestReceived(request.path);
    return reply;
}
