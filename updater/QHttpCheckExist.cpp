#include "QHttpCheckExist.h"

#include "CUP_Log.h"
#include "Platform.h"
#include "TransferFailureLine.h"
#include "TransferRelay.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QByteArray kNotFoundCode = "\"code\":1000003";
const qint64 kShortBody = 150;
const int kProbeWaitMs = 90000;
const qint64 kReadBufferSize = 64 * 1024;
// The most of an answer the probe could look at: its read buffer's worth.
const qint64 kProbeBound = kReadBufferSize;
// As many redirects as the network layer itself would follow.
const int kMaxRedirects = 50;

} // namespace

QHttpCheckExist::QHttpCheckExist(QObject* parent, QString url)
    : QObject(parent), m_pManager(new QNetworkAccessManager(this)), m_url(url, QUrl::TolerantMode)
{
}

QHttpCheckExist::~QHttpCheckExist()
{
    delete m_pManager;   // its replies go with it
    m_pManager = nullptr;
    m_pReply = nullptr;
}

bool QHttpCheckExist::checkExit()
{
    if (!m_relay) {
        m_relay.reset(new TransferRelay);
        m_relay->serve(*m_pManager);
    }
    m_relay->beginTransfer(kProbeBound);
    // A server that accepts and never answers must not hold the run, nor
    // one that redirects again and again.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(Platform::scaledWait(kProbeWaitMs));
    QUrl target = m_url;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request = m_relay->requestFor(target);
        // The answer is judged by its raw length; a compressed body would be
        // inflated without limit before we saw a byte of it.
        request.setRawHeader("Accept-Encoding", "identity");
        m_carry.clear();
        m_nRead = 0;
        m_pReply = m_pManager->get(request);
        // Unbounded, the network thread would read an endless body into memory
        // faster than this thread looks at it; the answer is in its first bytes.
        m_pReply->setReadBufferSize(kReadBufferSize);
        connect(m_pReply, SIGNAL(readyRead()), this, SLOT(readyRead()));

        QEventLoop loop;
        connect(m_pReply, SIGNAL(finished()), &loop, SLOT(quit()));
        connect(&limit, SIGNAL(timeout()), &loop, SLOT(quit()));
        m_pLoop = &loop;
        if (!m_pReply->isFinished() && limit.isActive())
            loop.exec();
        m_pLoop = nullptr;

        // The answer is known (or the wait is over): the rest of the body is not needed.
        QNetworkReply* reply = m_pReply;
        m_pReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        QUrl next;
        bool allowed = false;
        const bool hop = reply->isFinished() && reply->error() == QNetworkReply::NoError && limit.isActive()
                      && TransferRelay::redirectFrom(target, *reply, &next, &allowed) && allowed
                      && redirects < kMaxRedirects;
        if (!hop)
            logFailure(*reply, target, !limit.isActive());
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
        if (!hop)
            return true;
        target = next;
    }
}

void QHttpCheckExist::readyRead()
{
    if (!m_pReply)
        return;
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // A redirect's own page says nothing about the file.
        m_pReply->readAll();
        return;
    }
    const qint64 length = m_pReply->rawHeader("Content-Length").trimmed().toLongLong();
    if (length >= kShortBody) {
        // A long body is never the not-found answer: the file is there.
        if (m_pLoop)
            m_pLoop->quit();
        return;
    }
    // Test what arrived together with the end of the previous chunk, so the
    // code is found even when it arrives in two pieces.
    const QByteArray chunk = m_pReply->readAll();
    m_nRead += chunk.size();
    const QByteArray data = m_carry + chunk;
    if (data.contains(kNotFoundCode)) {
        m_bNotFound = true;
        if (m_pLoop)
            m_pLoop->quit();
        return;
    }
    m_carry = data.right(kNotFoundCode.size() - 1);
    // A body without a length that has grown past the short answer's size is
    // not that answer either, however long it would go on.
    if (m_nRead >= kShortBody && m_pLoop)
        m_pLoop->quit();
}

void QHttpCheckExist::logFailure(const QNetworkReply& reply, const QUrl& target, bool timedOut) const
{
    // An answer judged before its end (a long body, the code found) was ended
    // here on purpose; anything else that is not a plain answer failed.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply.isFinished() ? reply.error() : QNetworkReply::NoError;
    const QString relayFailure = m_relay->failure();
    if (!timedOut && status >= 200 && status < 300 && error == QNetworkReply::NoError && relayFailure.isEmpty())
        return;
    TransferFailure f;
    f.target = target;
    f.status = status;
    f.relayFailure = relayFailure;
    f.proxyStatus = m_relay->proxyStatus();
    f.error = error;
    f.received = m_nRead + reply.bytesAvailable();
    f.expected = announcedBodyLength(reply);
    if (timedOut) {
        f.why = QStringLiteral("no end of the answer in time");
        const QString waiting = m_relay->unansweredHandshake();
        if (!waiting.isEmpty())
            f.why += QStringLiteral(": ") + waiting;
    }
    CUP_Log::PrintLog(transferFailureLine(QStringLiteral("probe"), f));
}

qint64 QHttpCheckExist::relayedBodyBytes() const
{
    return m_relay ? m_relay->bodyLetIn() : 0;
}
