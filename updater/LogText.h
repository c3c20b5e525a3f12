#pragma once
// Text for the log. What a peer wrote (a reason phrase, a header value, a
// host name, an address, a validator) goes into a line only through peer():
// every control character is escaped, so that it can neither end the line
// nor move the cursor of whoever reads the log in a terminal, and its length
// is bounded. A line itself is bounded by line().
#include <QByteArray>
#include <QString>

namespace LogText {

// The most characters of one peer text a line shows, and of a whole line.
constexpr int kPeerMost = 1024;
constexpr int kLineMost = 4096;

// `text` with C0 and C1 controls, DEL, the Unicode line and paragraph
// separators and the bidirectional overrides written as "\xNN" or
// "\u{NNNN}", a backslash as "\\", and cut after kPeerMost characters with
// the count of the rest.
QString peer(const QString& text);
// The same for bytes, each byte one character (Latin-1): what came on the
// wire, whatever its encoding.
QString peer(const QByteArray& bytes);
// `message` with every control character but the line feed escaped as
// above, cut after kLineMost characters with the count of the rest.
QString line(const QString& message);

} // namespace LogText
