/*
 * Rewrites a chunked answer's head line by line: the status line is kept as it is, fields that
 * frame the body or keep the connection are dropped together with their folded continuation lines,
 * and "Connection: close" is added just before the blank line.
 */
#include "UnchunkedHead.h"

namespace UnchunkedHead {

namespace {

bool framesTheBody(const QByteArray& line)
{
    const int colon = line.indexOf(':');
    // With no colon, or one at the start, the line has no field name, so it is kept.
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon).trimmed().toLower();
    return name == "transfer-encoding" || name == "content-length" || name == "connection" || name == "keep-alive"
        || name == "proxy-connection";
}

} // namespace

QByteArray rewrite(const QByteArray& head)
{
    QByteArray out;
    // 19 is the length of the added "Connection: close\r\n".
    out.reserve(head.size() + 19);
    bool dropping = false;   // inside a dropped field, folded lines included
    int at = 0;
    bool first = true;
    while (at < head.size()) {
        int end = head.indexOf('\n', at);
        // A last line with no '\n' runs to the end of the head.
        end = end < 0 ? head.size() : end + 1;
        const QByteArray line = head.mid(at, end - at);
        at = end;
        if (first) {
            out += line;   // the status line
            first = false;
            continue;
        }
        const bool blank = line == "\r\n" || line == "\n";
        if (blank) {
            out += "Connection: close\r\n";
            out += line;
            continue;
        }
        // A folded line belongs to the field above it, so it keeps that field's dropping.
        const bool folded = line.at(0) == ' ' || line.at(0) == '\t';
        if (!folded)
            dropping = framesTheBody(line);
        if (!dropping)
            out += line;
    }
    return out;
}

} // namespace UnchunkedHead
