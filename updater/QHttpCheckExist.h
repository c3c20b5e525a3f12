#pragma once
// Asks a download address whether the file behind it exists: one GET, and a
// short body (announced length below 150 bytes, or no length at all) that
// carries the service's not-found code "\"code\":1000003" marks the file as
// missing. Anything else, including a network error, counts as present. The
// body is asked for unencoded and read no further than a short answer goes.
// The manager's connections run through a TransferRelay of the probe's own, so
// an answer the network layer keeps to itself (a 401 or 407 whose body goes
// on) is cut as well, and so is a head past its bound. Redirects are followed here, each
// hop through the relay: to http or https, never from https to http, at most
// 50, all within the one wait.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class TransferRelay;

class QHttpCheckExist : public QObject
{
    Q_OBJECT
public:
    QHttpCheckExist(QObject* parent, QString url);
    ~QHttpCheckExist() override;

    // Sends the request and returns when the answer is known, the reply has
    // ended or the wait (90 s, scaled by UPDATER_TIME_SCALE) is over. Always true.
    bool checkExit();
    // Body bytes the relay let through to the network layer for the last check.
    qint64 relayedBodyBytes() const;

    // Set when a short body carried the not-found code; never cleared.
    bool m_bNotFound = false;

public slots:
    void readyRead();

private:
    // Logs the one line of a probe that failed: an error status, a network
    // error, a redirect not followed, an answer the relay refused or no end
    // of the answer within the wait.
    void logFailure(const QNetworkReply& reply, const QUrl& target, bool timedOut) const;

    QNetworkAccessManager* m_pManager = nullptr;
    std::unique_ptr<TransferRelay> m_relay;   // made at the first check
    QNetworkReply* m_pReply = nullptr;
    QUrl m_url;
    QByteArray m_carry;            // end of the previous chunk, for a code split across chunks
    qint64 m_nRead = 0;            // body bytes read so far
    QEventLoop* m_pLoop = nullptr;
};
