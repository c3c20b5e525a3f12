/*
 * Reads HTTP answers from a host as they arrive, in pieces of any size, and passes their bytes on
 * to an AnswerSink. feed drives a state machine whose state lasts from one call to the next, so a
 * line or body split between pieces is picked up where it stopped. Head lines gather in m_head.
 * headLine reads each one, and headEnded picks how the body is framed: none, Content-Length,
 * chunked, or until the connection closes. It also takes the answer's entry off m_pending. body
 * hands body bytes to the sink, which may admit fewer than offered. Heads and trailers are held to
 * kHeadBytes and kHeadLines.
 */
#include "AnswerScanner.h"

#include "LogText.h"
#include "UnchunkedHead.h"

#include <QList>
#include <cstring>

namespace {

// Only space and tab count, since a line starting with one is read as folded.
bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The line without its end ("\n" or "\r\n").
QByteArray lineText(const QByteArray& line)
{
    // Drops a final "\n" and then a final "\r", so both "abc\r\n" and "abc\r" give "abc".
    int end = line.size();
    if (end > 0 && line.at(end - 1) == '\n')
        --end;
    if (end > 0 && line.at(end - 1) == '\r')
        --end;
    return line.left(end);
}

// True only for 1 to most ASCII digits, so a sign, spaces or a longer number fail.
bool allDigits(const QByteArray& text, int most)
{
    if (text.isEmpty() || text.size() > most)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Keeps the reason in m_fault and returns Refused, so a caller can write return refuse(...).
AnswerScanner::Result AnswerScanner::refuse(const QString& why)
{
    m_fault = why;
    return Result::Refused;
}

// Appends bytes up to and including the next '\n', or the rest of the piece when there is none,
// and returns true only when the line is whole. When the line would pass bound, nothing is taken
// and pos stays. For example, with 5 bytes held, 4 to take and a bound of 8, 9 > 8 gives tooLong.
bool AnswerScanner::takeLine(const char* data, qint64 size, qint64& pos, QByteArray& line, int bound, bool& tooLong)
{
    const void* nl = std::memchr(data + pos, '\n', size_t(size - pos));
    const qint64 take = nl ? static_cast<const char*>(nl) - (data + pos) + 1 : size - pos;
    tooLong = line.size() + take > bound;
    if (tooLong)
        return false;
    line.append(data + pos, int(take));
    pos += take;
    return nl != nullptr;
}

// Each case uses up some of the piece and goes around the loop, or returns. More means the piece
// is all used and the answer goes on.
AnswerScanner::Result AnswerScanner::feed(const char* data, qint64 size, AnswerSink& sink)
{
    qint64 pos = 0;
    while (pos < size) {
        switch (m_state) {
        case State::Status:
        case State::Fields: {
            if (m_state == State::Status && m_head.isEmpty()) {
                // Blank bytes before a status line are skipped, as the HTTP
                // layer skips them, within the head's bound.
                const char c = data[pos];
                if (c == '\r' || c == '\n' || c == ' ' || c == 11 || c == 31) {
                    // Skipped bytes count against the head's bound too, so endless blank bytes are
                    // refused.
                    if (++m_headBytes > kHeadBytes)
                        return refuse(QStringLiteral("head longer than %1 bytes").arg(kHeadBytes));
                    ++pos;
                    continue;
                }
                // What a host sends with no answer owed is no answer to us.
                if (m_pending.empty())
                    return Result::Unowed;
            }
            // Like takeLine, but the bound is on the whole head so far, not on one line.
            const void* nl = std::memchr(data + pos, '\n', size_t(size - pos));
            const qint64 take = nl ? static_cast<const char*>(nl) - (data + pos) + 1 : size - pos;
            if (m_headBytes + take > kHeadBytes)
                return refuse(QStringLiteral("head longer than %1 bytes").arg(kHeadBytes));
            m_head.append(data + pos, int(take));
            m_headBytes += int(take);
            pos += take;
            // A line without its end waits for the next piece.
            if (!nl)
                break;
            if (++m_headLines > kHeadLines)
                return refuse(QStringLiteral("head of more than %1 lines").arg(kHeadLines));
            if (!headLine(sink))
                return Result::Refused;
            break;
        }
        case State::Length:
        case State::ChunkData:
        case State::UntilClose: {
            const Result r = body(data, size, pos, sink);
            if (r != Result::More)
                return r;
            break;
        }
        case State::ChunkSize: {
            bool tooLong = false;
            if (!takeLine(data, size, pos, m_line, kChunkLine, tooLong)) {
                if (tooLong)
                    return refuse(QStringLiteral("chunk size line longer than %1 bytes").arg(kChunkLine));
                break;
            }
            // The HTTP layer ends a size line only at "\r\n".
            if (!m_line.endsWith("\r\n"))
                return refuse(QStringLiteral("chunk size line without CRLF"));
            // Chunk extensions after ';' are dropped. With at most 15 hex digits (16^15 = 2^60)
            // the size fits qint64. For example, "1a;x=y\r\n" gives 26.
            QByteArray text = lineText(m_line);
            const int semicolon = text.indexOf(';');
            if (semicolon >= 0)
                text.truncate(semicolon);
            text = text.trimmed();
            if (text.isEmpty() || text.size() > 15)
                return refuse(QStringLiteral("bad chunk size"));
            for (const char c : text)
                if (!isHex(c))
                    return refuse(QStringLiteral("bad chunk size"));
            m_line.clear();
            m_remaining = text.toLongLong(nullptr, 16);
            // A zero size is the last chunk; the trailers that follow end the answer.
            if (m_remaining == 0) {
                // Trailers get a head's bound of their own.
                m_headBytes = 0;
                m_headLines = 0;
                m_state = State::Trailers;
            } else {
                m_state = State::ChunkData;
            }
            break;
        }
        case State::ChunkEnd: {
            // Collects exactly two bytes, even when they come in separate pieces.
            while (pos < size && m_line.size() < 2)
                m_line.append(data[pos++]);
            if (m_line.size() < 2)
                break;
            if (m_line != "\r\n")
                return refuse(QStringLiteral("chunk not followed by CRLF"));
            m_line.clear();
            m_state = State::ChunkSize;
            break;
        }
        case State::Trailers: {
            bool tooLong = false;
            // Trailers share what is left of the head's bound, which was reset at the last chunk.
            // Passing before + room as the bound refuses a line that would push the total past
            // kHeadBytes.
            const int room = kHeadBytes - m_headBytes;
            const int before = m_line.size();
            const bool ended = takeLine(data, size, pos, m_line, before + room, tooLong);
            if (tooLong)
                return refuse(QStringLiteral("trailers longer than %1 bytes").arg(kHeadBytes));
            // Counts only the bytes this piece added to the line.
            m_headBytes += m_line.size() - before;
            if (!ended)
                break;
            if (++m_headLines > kHeadLines)
                return refuse(QStringLiteral("more than %1 trailers").arg(kHeadLines));
            const QByteArray text = lineText(m_line);
            m_line.clear();
            if (text.isEmpty()) {
                // The trailers themselves are nobody's business here. The
                // body ended: so must the connection, which tells the
                // consumer so; what the host sends after it goes nowhere.
                answerDone();
                return Result::Ended;
            } else if (text.indexOf(':') <= 0) {
                return refuse(QStringLiteral("bad trailer"));
            }
            break;
        }
        }
    }
    return Result::More;
}

AnswerScanner::Result AnswerScanner::body(const char* data, qint64 size, qint64& pos, AnswerSink& sink)
{
    // For a length or a chunk, n is capped at what is left of it. For example, with a 100-byte
    // piece and 30 left, 30 go here and the other 70 go to the next state.
    qint64 n = size - pos;
    if (m_state != State::UntilClose)
        n = qMin(n, m_remaining);
    const qint64 allowed = sink.admitBody(m_status, n);
    if (allowed > 0)
        sink.forward(data + pos, allowed);
    // When the sink admits fewer bytes, pos stays put and the caller gets Cut.
    if (allowed < n)
        return Result::Cut;
    pos += n;
    if (m_state == State::UntilClose)
        return Result::More;
    m_remaining -= n;
    // A chunk goes on to its CRLF. A Content-Length body returns to Status, ready for the next
    // answer.
    if (m_remaining == 0) {
        if (m_state == State::ChunkData)
            m_state = State::ChunkEnd;
        else
            answerDone();
    }
    return Result::More;
}

bool AnswerScanner::headLine(AnswerSink& sink)
{
    // The whole head is kept to be forwarded, so m_lineStart marks where the newest line begins.
    const QByteArray text = lineText(m_head.mid(m_lineStart));
    m_lineStart = m_head.size();
    if (m_state == State::Status) {
        // "HTTP/d.d SSS reason", read as the HTTP layer reads it.
        if (text.size() < 12 || !text.startsWith("HTTP/") || text.at(6) != '.' || text.at(8) != ' '
            || !allDigits(text.mid(5, 1), 1) || !allDigits(text.mid(7, 1), 1) || !allDigits(text.mid(9, 3), 3)
            || (text.size() > 12 && text.at(12) != ' ')) {
            m_fault = QStringLiteral("bad status line");
            return false;
        }
        m_status = text.mid(9, 3).toInt();
        // Cleared for each head, since interim heads come before the final one.
        m_lengths.clear();
        m_transferEncoding.clear();
        m_lastField = -1;
        m_state = State::Fields;
        return true;
    }
    if (text.isEmpty())
        return headEnded(sink);
    if (isSpace(text.at(0))) {
        // A folded line goes on with the field before it.
        if (m_lastField < 0) {
            m_fault = QStringLiteral("folded line without a field");
            return false;
        }
        // A folded line is added to the Content-Length or Transfer-Encoding before it; after any
        // other field it is dropped.
        if (m_lastField == 1)
            m_lengths.last() += ' ' + text.trimmed();
        else if (m_lastField == 2)
            m_transferEncoding += ' ' + text.trimmed();
        return true;
    }
    const int colon = text.indexOf(':');
    // A line without a colon would run into the next field's name.
    if (colon <= 0 || text.left(colon).trimmed().isEmpty()) {
        m_fault = QStringLiteral("head line without a field name");
        return false;
    }
    const QByteArray name = text.left(colon).trimmed().toLower();
    const QByteArray value = text.mid(colon + 1).trimmed();
    if (name == "content-length") {
        m_lengths.append(value);
        m_lastField = 1;
    } else if (name == "transfer-encoding") {
        // The leading ", " joins repeated fields into one list. The split later skips the empty
        // first entry, and mid(2) drops it for the log.
        m_transferEncoding += ", " + value;
        m_lastField = 2;
    } else {
        m_lastField = 0;
    }
    return true;
}

bool AnswerScanner::headEnded(AnswerSink& sink)
{
    // Back to Status, so that after an interim head the same answer's next head is read.
    const QByteArray head = m_head;
    m_head.clear();
    m_lineStart = 0;
    m_state = State::Status;
    // m_pending and the head counters are left alone, so the final head still belongs to this
    // request and stays within the same bound.
    if (m_status == 100) {
        // Interim: the HTTP layer reads it and waits on; its bytes stay in
        // this answer's bound.
        sink.forward(head.constData(), head.size());
        return true;
    }
    if (m_status == 101) {
        m_fault = QStringLiteral("switching protocols, which no request asked for");
        return false;
    }
    if (m_status < 200) {
        // Other interim heads would end the reply in the HTTP layer: they
        // stay here, within the same bound.
        return true;
    }
    // m_pending is not empty here, since the first byte of a status line returns Unowed when it
    // is.
    m_headRequest = m_pending.front();
    m_pending.pop_front();
    m_headBytes = 0;
    m_headLines = 0;
    // These answers have no body. State stays Status for the next answer.
    if (m_headRequest || m_status == 204 || m_status == 304) {
        sink.forward(head.constData(), head.size());
        return true;
    }
    if (!m_transferEncoding.isEmpty()) {
        // Only chunks are undone on the way: a body in any other transfer
        // coding (gzip under its chunks, say) would reach the consumer still
        // coded, and pass for the file.
        int chunked = 0;
        // "chunked, chunked" and "gzip, chunked" are both refused.
        for (const QByteArray& coding : m_transferEncoding.split(',')) {
            const QByteArray name = coding.trimmed().toLower();
            if (name.isEmpty())
                continue;
            if (name != "chunked" || ++chunked > 1) {
                m_fault = QStringLiteral("transfer coding other than chunked: ")
                        + LogText::peer(m_transferEncoding.mid(2));
                return false;
            }
        }
    }
    if (m_transferEncoding.toLower().contains("chunked")) {
        // The chunk framing itself is never forwarded, only chunk data through body. The head is
        // rewritten by UnchunkedHead::rewrite when m_unchunk is set.
        const QByteArray flat = m_unchunk ? UnchunkedHead::rewrite(head) : head;
        sink.forward(flat.constData(), flat.size());
        m_state = State::ChunkSize;
        return true;
    }
    sink.forward(head.constData(), head.size());
    // Every copy must be the same digit string, so "10" and "010" conflict. A length of 0 leaves
    // the state at Status, so the answer ends at once.
    if (!m_lengths.isEmpty()) {
        bool ok = false;
        m_remaining = m_lengths.first().toLongLong(&ok);
        for (const QByteArray& length : m_lengths) {
            if (!ok || !allDigits(length, 19) || length != m_lengths.first()) {
                m_fault = QStringLiteral("bad or conflicting Content-Length");
                return false;
            }
        }
        if (m_remaining > 0)
            m_state = State::Length;
        return true;
    }
    // With neither field, the body runs until the connection closes.
    m_state = State::UntilClose;
    return true;
}

// Clears the counters so the next answer on the connection gets a bound of its own.
void AnswerScanner::answerDone()
{
    m_state = State::Status;
    m_headBytes = 0;
    m_headLines = 0;
}
