// The relay reads answers as the HTTP layer will: what it forwards, what it
// counts as body and what it refuses, for every framing, fed whole and byte
// by byte (a read may end anywhere).
#include "AnswerScanner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A sink that keeps every byte the scanner forwards and totals the body bytes it admits; with an
// allowance set it admits fewer than offered once the total nears it, which is how a test makes
// the scanner cut an answer.
struct Recording : AnswerSink
{
    QByteArray forwarded;
    qint64 body = 0;
    // The default of -1 sets no bound, so every body byte offered is admitted.
    qint64 allowance = -1;   // >= 0: body bytes admitted in all
    void forward(const char* data, qint64 size) override { forwarded.append(data, int(size)); }
    // The first argument is not used here; only the size offered matters.
    qint64 admitBody(int, qint64 size) override
    {
        qint64 n = size;
        if (allowance >= 0)
            n = qMin(size, allowance - body);
        body += n;
        return n;
    }
};

// What one scan left behind: the last result the scanner gave, all bytes forwarded and the body
// bytes admitted.
struct Outcome
{
    AnswerScanner::Result result;
    QByteArray forwarded;
    qint64 body;
};

// Every request is announced before any byte is fed, all with the same HEAD flag, so the scanner
// knows how many answers are owed and whether they carry bodies.
Outcome scan(const QByteArray& answer, int requests, bool headRequest, bool byteByByte)
{
    AnswerScanner scanner;
    for (int i = 0; i < requests; ++i)
        scanner.requestSent(headRequest);
    Recording sink;
    AnswerScanner::Result result = AnswerScanner::Result::More;
    if (byteByByte) {
        // Feeding stops at the first result other than More, so bytes after a refusal, cut or end
        // are never offered.
        for (int i = 0; i < answer.size() && result == AnswerScanner::Result::More; ++i)
            result = scanner.feed(answer.constData() + i, 1, sink);
    } else {
        // Fed whole, the scanner sees every byte in one call and must stop inside it on its own.
        result = scanner.feed(answer.constData(), answer.size(), sink);
    }
    return {result, sink.forwarded, sink.body};
}

// Field lines numbered from 0, each with a value of `valueSize` bytes; fields(2) gives "X-F0:
// v\r\nX-F1: v\r\n".
QByteArray fields(int count, int valueSize = 1)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-F" + QByteArray::number(i) + ": " + QByteArray(valueSize, 'v') + "\r\n";
    return out;
}

const QByteArray kStatus = "HTTP/1.1 200 OK\r\n";

// A head of exactly `bytes` bytes, status line and blank line included.
QByteArray headOfBytes(int bytes)
{
    const QByteArray start = kStatus + "X-Pad: ";
    // The status line (17 bytes) and "X-Pad: " make 24 bytes and the two line ends 4 more, so the
    // padding fills the rest: headOfBytes(100) pads with 72 bytes, and `bytes` must be at least
    // 28.
    return start + QByteArray(bytes - start.size() - 4, 'p') + "\r\n\r\n";
}

// A head of exactly `lines` lines: the status line, fields, the blank line.
QByteArray headOfLines(int lines)
{
    // The status line and the blank line are two of the lines, so lines - 2 fields fill the rest:
    // headOfLines(5) holds three fields.
    return kStatus + fields(lines - 2) + "\r\n";
}

} // namespace

TEST(AnswerScanner, ForwardsLawfulAnswersAndCountsTheirBodies)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    struct Case
    {
        const char* name;
        QByteArray answer;
        QByteArray forwarded;   // empty: the answer itself
        qint64 body;
        // Answers owed; a case with several answers in a row raises it to match.
        int requests = 1;
        bool headRequest = false;
    };
    // Interim 100 heads are forwarded but a 103 head is kept back; a 204 or 304 carries no body
    // whatever its length field, and the blank bytes between two answers are dropped, so that case
    // counts 2 + 1 = 3 body bytes.
    const std::vector<Case> cases = {
        {"a length", kStatus + "Content-Length: 5\r\n\r\nhello", "", 5},
        {"the same length twice", kStatus + "Content-Length: 5\r\ncontent-length:  5\r\n\r\nhello", "", 5},
        {"a length of 0", kStatus + "Content-Length: 0\r\n\r\n", "", 0},
        {"until the end", kStatus + "\r\nand on and on", "", 13},
        {"a folded field", kStatus + "X-A: 1\r\n  2\r\nContent-Length: 2\r\n\r\nok", "", 2},
        {"LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "", 2},
        {"interim heads before it", interim + interim + kStatus + "Content-Length: 2\r\n\r\nok", "", 2},
        {"an early hint kept back", "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + kStatus + "Content-Length: 2\r\n\r\nok",
         kStatus + "Content-Length: 2\r\n\r\nok", 2},
        {"204, 304 and HEAD have no body",
         "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\nHTTP/1.1 304 Not Modified\r\n\r\n" + kStatus
             + "Content-Length: 2\r\n\r\nok",
         "", 2, 3},
        {"an answer to HEAD", kStatus + "Content-Length: 99\r\n\r\n", "", 0, 1, true},
        {"blank bytes between answers", kStatus + "Content-Length: 2\r\n\r\nok\r\n" + kStatus + "Content-Length: 1\r\n\r\n!",
         kStatus + "Content-Length: 2\r\n\r\nok" + kStatus + "Content-Length: 1\r\n\r\n!", 3, 2},
        {"a head of the most bytes", headOfBytes(AnswerScanner::kHeadBytes), "", 0},
        {"a head of the most lines", headOfLines(AnswerScanner::kHeadLines), "", 0},
    };
    for (const Case& c : cases) {
        // Each case runs twice, whole and one byte per call, since a read may end at any byte and
        // the outcome must not depend on where.
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ""));
            const Outcome out = scan(c.answer, c.requests, c.headRequest, byteByByte);
            // None of these framings ends the connection, so the scanner still waits for more.
            EXPECT_EQ(out.result, AnswerScanner::Result::More);
            EXPECT_EQ(out.forwarded, c.forwarded.isEmpty() ? c.answer : c.forwarded);
            EXPECT_EQ(out.body, c.body);
        }
    }
}

// Refused answers forward nothing of a head that is not whole.
TEST(AnswerScanner, RefusesWhatTheHttpLayerWouldMisreadOrWaitOnForEver)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    // Interim heads count toward the limits of the head that follows: one interim head plus
    // kHeadBytes - interim.size() + 1 bytes comes to kHeadBytes + 1, and kHeadLines interim heads
    // of two lines each pass the line limit.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"a head one byte too long", headOfBytes(AnswerScanner::kHeadBytes + 1)},
        {"a head one line too long", headOfLines(AnswerScanner::kHeadLines + 1)},
        {"interim heads and a head past the bytes together",
         interim + headOfBytes(AnswerScanner::kHeadBytes - interim.size() + 1)},
        {"interim heads past the lines", interim.repeated(AnswerScanner::kHeadLines)},
        {"a line that never ends", kStatus + "X-Long: " + QByteArray(AnswerScanner::kHeadBytes, 'a')},
        {"conflicting lengths", kStatus + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"},
        {"a signed length", kStatus + "Content-Length: +5\r\n\r\nhello"},
        {"a list for a length", kStatus + "Content-Length: 5, 5\r\n\r\nhello"},
        {"a length past 2^63", kStatus + "Content-Length: 9223372036854775808\r\n\r\n"},
        {"a line without a name", kStatus + "garbage\r\nContent-Length: 2\r\n\r\nok"},
        {"a bad status line", "HTTP/1.1 2000 OK\r\n\r\n"},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n"},
        {"a size line ended by LF alone", kStatus + "Transfer-Encoding: chunked\r\n\r\n5\nhello\r\n0\r\n\r\n"},
        {"a size that is no number", kStatus + "Transfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n"},
        {"a chunk without its CRLF", kStatus + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello!!0\r\n\r\n"},
        {"a size line one byte too long",
         kStatus + "Transfer-Encoding: chunked\r\n\r\n5;" + QByteArray(AnswerScanner::kChunkLine - 3, 'x')
             + "\r\nhello\r\n0\r\n\r\n"},
        {"a size line without end",
         kStatus + "Transfer-Encoding: chunked\r\n\r\n5;" + QByteArray(AnswerScanner::kChunkLine, 'x')},
        {"trailers without end", kStatus + "Transfer-Encoding: chunked\r\n\r\n0\r\n" + fields(AnswerScanner::kHeadLines + 1)},
        // Only chunks are undone: any other coding would go on still coded.
        {"gzip under chunks", kStatus + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"},
        {"gzip folded under chunks", kStatus + "Transfer-Encoding: gzip,\r\n chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"},
        {"gzip and chunked in two fields",
         kStatus + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"},
        {"gzip alone, with a length", kStatus + "Transfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nok"},
        {"gzip alone, to the close", kStatus + "Transfer-Encoding: gzip\r\n\r\nok"},
        {"chunks twice", kStatus + "Transfer-Encoding: chunked, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"},
        {"identity", kStatus + "Transfer-Encoding: identity\r\nContent-Length: 2\r\n\r\nok"},
    };
    for (const auto& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.first) + (byteByByte ? ", byte by byte" : ""));
            const Outcome out = scan(c.second, 1, false, byteByByte);
            EXPECT_EQ(out.result, AnswerScanner::Result::Refused);
            // Only the never-ending line carries "X-Long", so this shows that no part of its
            // unfinished head was forwarded.
            EXPECT_FALSE(out.forwarded.contains("X-Long")) << "an unfinished head went on";
        }
    }
}

// The sink's allowance ends the answer at exactly the byte it names.
TEST(AnswerScanner, ABodyPastTheAllowanceIsCutAtItsLastAdmittedByte)
{
    // The chunks give 5 and then 5 body bytes; with an allowance of 7 the second chunk is admitted
    // as 2, so "wo" is the last byte forwarded and the result is Cut.
    AnswerScanner scanner;
    scanner.requestSent(false);
    Recording sink;
    sink.allowance = 7;
    const QByteArray answer = kStatus + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n5\r\nworld\r\n0\r\n\r\n";
    EXPECT_EQ(scanner.feed(answer.constData(), answer.size(), sink), AnswerScanner::Result::Cut);
    EXPECT_EQ(sink.body, 7);
    // The body goes on without its size lines, right after the blank line of the head.
    EXPECT_TRUE(sink.forwarded.endsWith("\r\n\r\nhellowo"));
}

// A chunked body goes on flat under a head that ends it by the connection's
// close, whatever the chunks and trailers; the scanner says where it ended,
// and bytes after it go nowhere.
TEST(AnswerScanner, AChunkedBodyGoesOnFlatAndEndsTheConnection)
{
    // In each expected head the framing fields (Transfer-Encoding, Content-Length, Connection,
    // Keep-Alive) are gone and "Connection: close" comes before the blank line; with LF line ends
    // that added line still ends in CRLF.
    const QByteArray te = "Transfer-Encoding: chunked\r\n";
    const QByteArray flatHead = kStatus + "X-A: 1\r\nConnection: close\r\n\r\n";
    struct Case
    {
        const char* name;
        QByteArray answer;
        QByteArray head;   // the head that goes on
        QByteArray body;
    };
    // The body is the chunk data joined: "hello" and 0x00A = 10 bytes make 15; the accepted size
    // line is 2 + kChunkLine - 4 bytes plus CRLF, exactly kChunkLine.
    const std::vector<Case> cases = {
        {"an extension, upper-case hex and trailers",
         kStatus + te + "X-A: 1\r\n\r\n5;x=y\r\nhello\r\n00A\r\n0123456789\r\n0\r\nT: 1\r\n\r\n",
         flatHead, "hello0123456789"},
        {"chunks win over a length, keep-alive fields dropped",
         kStatus + "Content-Length: 3\r\nConnection: keep-alive\r\nKeep-Alive: timeout=5\r\n" + te
             + "X-A: 1\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         flatHead, "hello"},
        {"folded framing fields dropped whole",
         kStatus + "Transfer-Encoding:\r\n chunked\r\nX-A: 1\r\n\r\n2\r\nok\r\n0\r\n\r\n", flatHead, "ok"},
        {"a size line of the most bytes",
         kStatus + te + "X-A: 1\r\n\r\n5;" + QByteArray(AnswerScanner::kChunkLine - 4, 'x') + "\r\nhello\r\n0\r\n\r\n",
         flatHead, "hello"},
        {"LF line ends in the head",
         "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\nX-A: 1\n\n2\r\nok\r\n0\r\n\r\n",
         "HTTP/1.1 200 OK\nX-A: 1\nConnection: close\r\n\n", "ok"},
        {"an interim head before it", "HTTP/1.1 100 Continue\r\n\r\n" + kStatus + te + "X-A: 1\r\n\r\n1\r\n!\r\n0\r\n\r\n",
         "HTTP/1.1 100 Continue\r\n\r\n" + flatHead, "!"},
    };
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ""));
            // A second request is owed, and more bytes follow: neither counts
            // once the flat body has ended.
            const Outcome out = scan(c.answer + kStatus + "Content-Length: 2\r\n\r\nno", 2, false, byteByByte);
            // Ended, not More, although a second answer is owed and its bytes were fed.
            EXPECT_EQ(out.result, AnswerScanner::Result::Ended);
            EXPECT_EQ(out.forwarded, c.head + c.body);
            EXPECT_EQ(out.body, c.body.size());
        }
    }
}

// Bytes where no answer is owed, before any request or after the last
// answer, end the connection and nothing of them goes on; blank bytes there
// are what servers send between answers and pass unseen.
TEST(AnswerScanner, BytesNoRequestAskedForEndTheConnection)
{
    // An unasked 408 ends the connection with nothing of it forwarded, while CRLFs after an answer
    // are swallowed and the scanner keeps waiting.
    const QByteArray answer = kStatus + "Content-Length: 2\r\n\r\nok";
    const QByteArray timeout = "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n\r\n";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int requests;
        AnswerScanner::Result result;
        QByteArray forwarded;
    };
    const std::vector<Case> cases = {
        {"a 408 after the answer", answer + timeout, 1, AnswerScanner::Result::Unowed, answer},
        {"a 408 before any request", timeout, 0, AnswerScanner::Result::Unowed, ""},
        {"a 408 after blank bytes", answer + "\r\n" + timeout, 1, AnswerScanner::Result::Unowed, answer},
        {"blank bytes alone", answer + "\r\n\r\n", 1, AnswerScanner::Result::More, answer},
    };
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ""));
            const Outcome out = scan(c.bytes, c.requests, false, byteByByte);
            EXPECT_EQ(out.result, c.result);
            EXPECT_EQ(out.forwarded, c.forwarded);
        }
    }
}
