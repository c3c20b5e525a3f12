#pragma once
// Text for the log. Every line of it is one line (oneLine()): no control
// character reaches the file, so that nothing a peer wrote (a reason phrase,
// a header value, a host name, an address, a validator) can end a line,
// forge another or move the cursor of whoever reads the log in a terminal,
// and no line runs on for ever. What a peer wrote goes into a message
// through peer(), which also bounds it and escapes backslashes, so that an
// escape in the log is always ours.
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
// `message` with every control character escaped as above (backslashes as
// they are), cut after kLineMost characters with the count of the rest.
QString oneLine(const QString& message);

} // namespace LogText
