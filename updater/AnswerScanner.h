#pragma once
// Reads the answers of a host on one connection as Qt's HTTP layer will read
// them, so that the relay can hold back what that layer must never see and
// count exactly the bodies it will take:
// - a head (status line and fields, together with the interim "100 Continue"
//   heads before it) goes on only once it is complete, and only within
//   kHeadBytes and kHeadLines: past them the answer is refused. Qt copies a
//   head into its reply at a cost that grows with the square of its fields,
//   and reads a head byte by byte until it ends;
// - the body is framed as Qt frames it: no body for a 1xx, 204 or 304 answer,
//   an answer to HEAD or a length of 0; else chunked when a
//   Transfer-Encoding names "chunked", else by Content-Length (every one of
//   them the same number in plain digits, or the answer is refused), else up
//   to the end of the connection;
// - a chunked body goes on without its framing (size lines, chunk ends,
//   trailers), under a head rewritten to end it by the connection's close
//   (UnchunkedHead); once it has ended, nothing more goes on the connection
//   (Result::Ended). A size line is bounded;
// - bytes on a connection that owes no answer (an unsolicited "408" before
//   an idle close, say) are no answer: the connection is to end there
//   (Result::Unowed), as the HTTP layer ends it.
// Body bytes are never looked at one by one: they go on in the slices they
// arrived in, counted by the sink first.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <deque>

class AnswerSink
{
public:
    virtual ~AnswerSink() = default;
    // Bytes for the consumer, in order.
    virtual void forward(const char* data, qint64 size) = 0;
    // `size` body bytes of an answer with `status` are next; how many of them
    // may go on (fewer ends the transfer).
    virtual qint64 admitBody(int status, qint64 size) = 0;
};

class AnswerScanner
{
public:
    static constexpr int kHeadBytes = 64 * 1024;   // per answer, interim heads included
    static constexpr int kHeadLines = 256;         // status lines and fields alike
    static constexpr int kChunkLine = 1024;

    // More: go on reading. Refused: the answer is refused (fault()). Cut:
    // the sink admitted fewer body bytes than came. Ended: a body went on
    // flat and ended; only the close of the connection to the consumer tells
    // it so. Unowed: bytes came with no answer owed; nothing of them went on.
    enum class Result { More, Refused, Cut, Ended, Unowed };

    // A request went out; its answer comes after those of the earlier ones.
    void requestSent(bool headRequest) { m_pending.push_back(headRequest); }
    // Reads `size` bytes from the host.
    Result feed(const char* data, qint64 size, AnswerSink& sink);
    // Between answers, with none owed: the connection carries nothing now.
    bool idle() const { return m_state == State::Status && m_head.isEmpty() && m_pending.empty(); }
    // An answer whose body goes on flat has not ended: the close of the
    // host's connection now would cut it, unseen by the consumer.
    bool flatBodyOpen() const
    {
        return m_state == State::ChunkSize || m_state == State::ChunkData || m_state == State::ChunkEnd
            || m_state == State::Trailers;
    }
    // Inside a body that its framing leaves to end with the connection: only
    // the host's own mark of that end makes it whole (over TLS, its
    // close_notify; a bare close of the TCP connection cuts it).
    bool bodyEndsWithClose() const { return m_state == State::UntilClose; }
    // Why feed() refused the answer.
    QString fault() const { return m_fault; }
    // Heads of chunked answers go on as they came, framing and connection
    // fields included: for a reader of the answer itself (a proxy's 407),
    // which must know how its body is framed and whether the connection
    // stays, not for a consumer of the body.
    void keepChunkedHeads() { m_unchunk = false; }
    // Inside a body whose end its framing marks (a length, chunks): the
    // connection's close here cuts the answer short, whatever the HTTP layer
    // makes of that close.
    bool inFramedBody() const
    {
        return m_state == State::Length || m_state == State::ChunkSize || m_state == State::ChunkData
            || m_state == State::ChunkEnd || m_state == State::Trailers;
    }

private:
    enum class State { Status, Fields, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose };

    Result refuse(const QString& why);
    // A line of the head in m_head from m_lineStart on is complete.
    bool headLine(AnswerSink& sink);
    bool headEnded(AnswerSink& sink);
    // Takes bytes up to and including a line end into `line`; false when the
    // line has not ended yet.
    bool takeLine(const char* data, qint64 size, qint64& pos, QByteArray& line, int bound, bool& tooLong);
    Result body(const char* data, qint64 size, qint64& pos, AnswerSink& sink);
    void answerDone();

    std::deque<bool> m_pending;   // one per request sent: whether it was HEAD
    State m_state = State::Status;
    QByteArray m_head;            // the head read so far (status line and fields)
    int m_lineStart = 0;
    int m_headBytes = 0;          // of this answer, interim heads included
    int m_headLines = 0;
    int m_status = 0;
    bool m_headRequest = false;
    QList<QByteArray> m_lengths;  // every Content-Length value
    QByteArray m_transferEncoding;
    int m_lastField = 0;          // 1 Content-Length, 2 Transfer-Encoding, 0 another, -1 none yet
    qint64 m_remaining = 0;       // body (or chunk) bytes still to come
    QByteArray m_line;            // a chunk size line, a chunk's end or a trailer so far
    QString m_fault;
    bool m_unchunk = true;        // a chunked answer's head rewritten for a flat body
};
