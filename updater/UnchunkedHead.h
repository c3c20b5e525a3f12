#pragma once
// The head of a chunked answer as it goes on to the network manager without
// its chunk framing: the relay hands such a body on flat and ends it by
// closing the connection. Qt 5 reads a chunked body ahead of the reply's
// read buffer and pays per chunk, so a body in many small chunks (or in one
// huge one) costs it hundreds of MiB and seconds; a body that ends with its
// connection is read in bounded steps.
//
// The fields that frame or keep the connection (Transfer-Encoding,
// Content-Length, Connection, Keep-Alive, Proxy-Connection, with their folded
// lines) are dropped and "Connection: close" is added before the blank line;
// every other line stays as it came, line ends included.
#include <QByteArray>

namespace UnchunkedHead {

// `head` runs from the status line to the blank line that ends it.
QByteArray rewrite(const QByteArray& head);

} // namespace UnchunkedHead
