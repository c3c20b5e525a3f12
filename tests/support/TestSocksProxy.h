#pragma once
// A SOCKS5 proxy on 127.0.0.1 for tests, in a thread of its own so that it
// carries bodies as fast as a real one whatever the test's thread does. It
// takes "no authentication", or only user and password once
// requireCredentials() is called, and CONNECT to any name (sent to
// 127.0.0.1 at the port asked for) or IPv4 address. The tunnel reads each
// side only while the other has taken what it was given (at most about
// 1 MiB queued), as a real proxy does. Faults on demand: every method refused,
// a CONNECT refused with a reply code, answers out of shape, an answer
// without end, no answer at all, and the handshake's answers a byte at a
// time. Every
// handshake is recorded.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QtGlobal>

class TestSocksProxy
{
public:
    enum class Fault {
        None,
        RefuseMethods,     // the greeting is answered "no acceptable method"
        WrongVersion,      // the greeting is answered with version 4
        UnofferedMethod,   // the greeting is answered with method 1 (GSSAPI)
        WrongCredentialsVersion,   // the user name and password are answered with version 5
        BadAddressType,    // CONNECT is answered with address type 9
        BytesAfterReply,   // CONNECT is answered, and bytes of the proxy's own follow
        CloseInReply,      // half of CONNECT's answer, then the close
        EndlessAnswer,     // the greeting's answer, then bytes without end
        Silent,            // the greeting is never answered; the connection stays open
    };

    struct Handshake
    {
        QByteArray methods;        // offered in the greeting
        bool credentialsSent = false;
        QByteArray user;           // as sent
        QByteArray password;
        quint8 addressType = 0;    // of CONNECT: 1 IPv4, 3 name, 4 IPv6; 0 none came
        QByteArray host;           // the name, or the address as text
        quint16 port = 0;
    };

    TestSocksProxy();
    ~TestSocksProxy();
    TestSocksProxy(const TestSocksProxy&) = delete;
    TestSocksProxy& operator=(const TestSocksProxy&) = delete;

    quint16 port() const { return m_port; }

    // Set before the connections they are meant for.
    void requireCredentials(const QByteArray& user, const QByteArray& password);   // UTF-8
    void refuseConnect(quint8 replyCode);   // 0: CONNECT is carried out
    void setFault(Fault fault);
    void setDribble(bool byteByByte);

    QList<Handshake> handshakes() const;
    int connectionsAccepted() const;
    int tunnelsOpen() const;
    qint64 endlessBytes() const;   // sent of answers without end

    // Internal to the proxy's connections.
    struct Settings
    {
        QByteArray user, password;
        quint8 connectReply = 0;
        Fault fault = Fault::None;
        bool dribble = false;
    };
    Settings settings() const;
    int record(const Handshake& handshake);   // its index
    void update(int index, const Handshake& handshake);
    void tunnelOpened(int delta);
    void addEndless(qint64 n);
    void accepted();

private:
    QThread m_thread;
    QObject m_anchor;
    QObject* m_server = nullptr;   // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Settings m_settings;
    QList<Handshake> m_handshakes;
    int m_accepted = 0;
    int m_tunnels = 0;
    qint64 m_endless = 0;
};
