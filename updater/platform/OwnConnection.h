#pragma once
// Tells whether a TCP connection that a listening socket of this process
// accepted was made by this same process: a loopback port is open to every
// local user and every process, while the relay behind it acts for this
// process alone. The other end of such a connection is a socket whose own
// address is the accepted connection's peer and whose peer is the accepted
// connection's local address; this looks for it among the process's own
// descriptors (/proc/self/fd where there is one, else every descriptor up to
// the table's size). A socket another process holds, a forked child's
// included, is not among them.
namespace Platform {

bool connectionFromThisProcess(int acceptedFd);

} // namespace Platform
