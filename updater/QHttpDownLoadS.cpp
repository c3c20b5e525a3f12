#include "QHttpDownLoadS.h"

#include "CUP_Log.h"
#include "FolderSteps.h"
#include "LogText.h"
#include "NoFollowFile.h"
#include "Platform.h"
#include "ResumeValidator.h"
#include "SaturatingSum.h"
#include "TransferFailureLine.h"
#include "TransferRelay.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kAnswerCheckMs = 90000;
const int kWatchdogMs = 90000;
const qint64 kReadBufferSize = 512 * 1024;
// What the service may be off by in the size it announces for a package, and
// the most a package may take whatever it announces.
const qint64 kPackageMargin = 1024 * 1024;
const qint64 kMaxPackage = qint64(4) * 1024 * 1024 * 1024;
// An error page is read only to be dropped; a longer one is not waited for.
const qint64 kMaxDiscardedBody = 1024 * 1024;
// As many redirects as the network layer itself would follow.
const int kMaxRedirects = 50;

// Only a body that arrives as it is stored can be bounded by the bytes that
// reach the file: anything else would be inflated in memory first.
bool identityEncoded(const QByteArray& contentEncoding)
{
    const QByteArray value = contentEncoding.trimmed().toLower();
    return value.isEmpty() || value == "identity";
}

// The body length a reply's head announces; 0 when it gives none.
qint64 announcedLength(const QNetworkReply& reply)
{
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length > 0 ? length : 0;
}

// "Content-Range: bytes S-E/T" (T may be "*", then complete = -1).
struct ContentRange
{
    qint64 start = -1;
    qint64 end = -1;
    qint64 complete = -1;
};

bool parseContentRange(const QByteArray& value, ContentRange& out)
{
    QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return false;
    v = v.mid(6).trimmed();
    const int dash = v.indexOf('-');
    const int slash = v.indexOf('/');
    if (dash <= 0 || slash <= dash + 1)
        return false;
    bool okStart = false, okEnd = false, okComplete = true;
    out.start = v.left(dash).trimmed().toLongLong(&okStart);
    out.end = v.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&okEnd);
    const QByteArray complete = v.mid(slash + 1).trimmed();
    out.complete = complete == "*" ? -1 : complete.toLongLong(&okComplete);
    return okStart && okEnd && okComplete && out.start >= 0 && out.end >= out.start
        && (out.complete < 0 || out.end < out.complete);
}

} // namespace

qint64 QHttpDownLoadS::packageBound(qint64 announcedSize)
{
    // An announced size can lower the ceiling, never raise it: the reply is no
    // more trusted than a body that announces nothing.
    if (announcedSize <= 0)
        return kMaxPackage;
    return qMin(saturatingAdd(announcedSize, kPackageMargin), kMaxPackage);
}

QHttpDownLoadS::QHttpDownLoadS(QObject* parent, QProgressBar* progressBar, QLabel* label, qint64* resumeOffset)
    : QObject(parent), m_pManager(new QNetworkAccessManager(this)), m_pResumeOffset(resumeOffset)
{
    Q_UNUSED(progressBar);
    Q_UNUSED(label);
}

QHttpDownLoadS::~QHttpDownLoadS()
{
    if (m_pReply)
        disconnect(m_pReply, nullptr, this, nullptr);
    m_pReply = nullptr;
    delete m_pManager;   // its replies go with it
    m_pManager = nullptr;
    if (m_pFile) {
        m_pFile->close();
        delete m_pFile;
        m_pFile = nullptr;
    }
    releaseLockFile();
    delete m_pCheckTimer;
    m_pCheckTimer = nullptr;
    m_nWatchdog = -1;
    if (m_nTimerId > 0)
        killTimer(m_nTimerId);
    m_nTimerId = -1;
}

bool QHttpDownLoadS::setUrlAndFilePath(QUrl url, QString filePath)
{
    if (!setTarget(url, filePath))
        return false;
    m_bFolderGiven = false;
    reopenPathFolder();
    return removeExistingTarget();
}

bool QHttpDownLoadS::setUrlAndFileAt(QUrl url, int folderFd, QString filePath)
{
    if (folderFd < 0 || !setTarget(url, filePath))
        return false;
    m_folder.reset(Platform::duplicateFd(folderFd));
    m_bFolderGiven = m_folder.valid();
    if (!m_bFolderGiven)
        return false;
    return removeExistingTarget();
}

bool QHttpDownLoadS::setTarget(const QUrl& url, const QString& filePath)
{
    if (!url.isValid() || url.path(QUrl::FullyDecoded).isEmpty())
        return false;
    if (filePath.isEmpty())
        return false;
    m_url = url;
    m_strFilePath = filePath;
    m_fileName = QFile::encodeName(filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1));
    return true;
}

void QHttpDownLoadS::reopenPathFolder()
{
    const int slash = m_strFilePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : m_strFilePath.left(slash);
    m_folder.reset(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool QHttpDownLoadS::removeExistingTarget()
{
    // fstatat without following: a dangling link at the target must go too.
    struct stat st;
    if (m_folder.valid() && ::fstatat(m_folder.get(), m_fileName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (m_bUseLockFile) {
            Platform::FolderLock lock;
            if (!lock.tryLock(m_folder.get(), m_fileName + tr(".tmp").toUtf8()))
                return false;
        }
        // A folder at the name stays (the open fails on it later).
        ::unlinkat(m_folder.get(), m_fileName.constData(), 0);
    }
    return true;
}

qint64 QHttpDownLoadS::offsetValue() const
{
    if (m_pResumeOffset)
        return *m_pResumeOffset;
    return m_bHasOwnOffset ? m_nOwnOffset : 0;
}

bool QHttpDownLoadS::startDownLoads(bool wait)
{
    // A start while a transfer runs replaces it; the old reply must not write
    // into the same file any more.
    if (m_pReply) {
        QNetworkReply* old = m_pReply;
        m_pReply = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    if (m_pFile) {
        if (m_pFile->isOpen())
            m_pFile->close();
        delete m_pFile;
        m_pFile = nullptr;
    }
    // The previous start's watchdogs would otherwise tick on against this one.
    stopWatchdogs();

    // A target given by path is looked up as it leads at each start; one in a
    // folder the creator handed over stays in that folder.
    if (!m_bFolderGiven)
        reopenPathFolder();
    if (m_bUseLockFile) {
        releaseLockFile();
        if (!m_folder.valid() || !m_lock.tryLock(m_folder.get(), m_fileName + tr(".tmp").toUtf8()))
            return false;
    }

    m_pFile = new QFile();
    // Unbuffered: a failed write shows at once, and the file on disk always
    // holds what was received. Never through a link planted at the target.
    if (!Platform::openNoFollowAt(*m_pFile, m_folder.get(), QFile::decodeName(m_fileName), QIODevice::Append | QIODevice::Unbuffered)) {
        qDebug() << "Error:Cannot open file: " << m_strFilePath;
        delete m_pFile;
        m_pFile = nullptr;
        releaseLockFile();
        return false;
    }
    const bool ranged = m_pResumeOffset || m_bHasOwnOffset;
    m_nRequestedOffset = offsetValue();
    if (m_pResumeOffset)
        m_pFile->seek(*m_pResumeOffset);

    m_bRanged = ranged;
    qDebug() << "url:" << m_url;
    m_nBase = m_nRequestedOffset;
    m_bOverLimit = false;
    m_bResponse = false;   // each request has to show by itself that the server answers
    m_target = m_url;
    m_nRedirects = 0;
    if (!m_relay) {
        m_relay.reset(new TransferRelay);
        m_relay->serve(*m_pManager);
    }
    m_relay->beginTransfer(m_nMaxBytes);
    sendRequest();

    // Both watchdogs are armed before a waiting start's nested loop, so a
    // silent or stalled server cannot hold it forever.
    m_nTimerId = startTimer(Platform::scaledWait(kWatchdogMs), Qt::CoarseTimer);
    if (!m_pCheckTimer) {
        m_pCheckTimer = new QTimer(this);
        m_pCheckTimer->setSingleShot(true);
        connect(m_pCheckTimer, SIGNAL(timeout()), this, SLOT(slotsHasHttpReponse()));
    }
    m_nWatchdog = 0;
    m_pCheckTimer->start(Platform::scaledWait(kAnswerCheckMs));

    if (wait && m_pReply && !m_pReply->isFinished()) {
        QEventLoop loop;
        QEventLoop* outer = m_pWaitLoop;
        m_pWaitLoop = &loop;
        waitFor(m_pReply);
        // What the outcome triggered may have deleted this downloader.
        QPointer<QHttpDownLoadS> self(this);
        loop.exec();
        if (self)
            m_pWaitLoop = outer;
    }
    return true;
}

void QHttpDownLoadS::waitFor(QNetworkReply* reply)
{
    // Connected after replyFinished(), so the outcome and everything it
    // triggers run before the loop ends.
    connect(reply, SIGNAL(finished()), m_pWaitLoop, SLOT(quit()));
    connect(reply, SIGNAL(destroyed()), m_pWaitLoop, SLOT(quit()));
}

void QHttpDownLoadS::sendRequest()
{
    QNetworkRequest request = m_relay->requestFor(m_target);
    if (m_bRanged)
        request.setRawHeader("Range", tr("bytes=%1-").arg(m_nRequestedOffset).toLatin1());
    // The rest of the same file or, should it have changed, all of the new
    // one. Asked only of the origin that named the version: another hop of a
    // redirect chain learns nothing of it.
    if (m_bRanged && m_nRequestedOffset > 0 && !m_firstOrigin.isEmpty() && originOf(m_target) == m_firstOrigin) {
        const QByteArray ifRange = m_first.ifRange();
        if (!ifRange.isEmpty())
            request.setRawHeader("If-Range", ifRange);
    }
    // Left to itself the network layer asks for gzip and inflates it without
    // limit before a byte reaches us; the bound on the file would come too late.
    request.setRawHeader("Accept-Encoding", "identity");

    m_nRangeEnd = -1;
    m_nWritten = 0;
    m_nDiscarded = 0;
    m_nHeadChecked = 0;
    m_bFailed = false;
    m_bAbortBody = false;
    m_bRelayCutTaken = false;
    m_bRestart = false;
    m_strWhy.clear();
    m_pReply = m_pManager->get(request);
    // Without a bound the network thread runs ahead of our writes and the
    // whole body piles up in memory; 512 KiB keeps both busy. A larger one
    // costs more than it gains: the reply's buffer frees a body that came in
    // small chunks at a cost that grows with the chunks it holds.
    m_pReply->setReadBufferSize(kReadBufferSize);
    connect(m_pReply, SIGNAL(readyRead()), this, SLOT(readyRead()));
    connect(m_pReply, SIGNAL(downloadProgress(qint64, qint64)), this, SLOT(downloadProgress(qint64, qint64)));
    connect(m_pReply, SIGNAL(error(QNetworkReply::NetworkError)), this,
            SLOT(slotError(QNetworkReply::NetworkError)));
    connect(m_pReply, SIGNAL(finished()), this, SLOT(replyFinished()));
    if (m_pWaitLoop)
        waitFor(m_pReply);
}

bool QHttpDownLoadS::followRedirect(QNetworkReply* reply)
{
    QUrl next;
    bool allowed = false;
    if (!m_bFollowRedirects || reply->error() != QNetworkReply::NoError
        || !TransferRelay::redirectFrom(m_target, *reply, &next, &allowed))
        return false;
    if (!allowed || ++m_nRedirects > kMaxRedirects) {
        CUP_Log::PrintLog(QStringLiteral("redirect refused: ") + LogText::peer(m_target.toString(QUrl::RemoveUserInfo))
                          + QStringLiteral(" to ") + LogText::peer(next.toString(QUrl::RemoveUserInfo)));
        m_bFailed = true;
        emit error_network();
        return false;
    }
    // The next hop is the same transfer: same file, offset and watchdogs.
    disconnect(reply, nullptr, this, nullptr);
    if (m_pWaitLoop)
        disconnect(reply, nullptr, m_pWaitLoop, nullptr);
    reply->deleteLater();
    m_target = next;
    sendRequest();
    return true;
}

bool QHttpDownLoadS::bodyAccepted()
{
    if (m_nHeadChecked != 0)
        return m_nHeadChecked > 0;
    if (!m_pReply)
        return false;
    const QVariant statusAttr = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid()) {
        // Not HTTP (a local file, say): there is no status to judge by.
        m_nHeadChecked = 1;
        return true;
    }
    const int status = statusAttr.toInt();
    if (status == 416 && heldIsWhole()) {
        // Nothing is left to send: the file was whole at the pause. The
        // page that says so is not the file.
        m_nHeadChecked = -1;
        return false;
    }
    if (status != 200 && status != 206) {
        // An error page or an unfollowed redirect is not the file.
        m_bFailed = true;
        m_nHeadChecked = -1;
        return false;
    }
    const QByteArray encoding = m_pReply->rawHeader("Content-Encoding");
    if (!identityEncoded(encoding)) {
        refuseBody(QStringLiteral("body in an encoding that was not asked for: ") + LogText::peer(encoding));
        return false;
    }
    if (status == 200) {
        if (m_nRequestedOffset > 0) {
            // The whole body instead of the rest: the file changed (If-Range
            // did not match), or the server ignores Range. Either way the
            // file starts over instead of taking a second copy.
            const QString why = ResumeValidator::of(*m_pReply).refusalToJoin(m_first);
            if (why.isEmpty())
                CUP_Log::PrintLog(QStringLiteral("Range ignored by the server, restarting ") + LogText::peer(m_strFilePath));
            else
                logRestart(why);
            if (m_pFile && m_pFile->isOpen())
                m_pFile->resize(0);
            m_nBase = 0;
            m_nTotal = 0;
            m_nReceived = 0;
            if (m_pResumeOffset)
                *m_pResumeOffset = 0;
            m_nOwnOffset = 0;
            m_nRequestedOffset = 0;
        }
        takeValidator();
    } else {
        // Partial content counts only when it starts where we asked (0 without
        // a Range) and runs to the end of the file: a slice of it is not the
        // file. Its complete length has to be given, except for a continuation
        // whose end is the total an earlier answer of this transfer announced;
        // a first answer with "*" could be any slice.
        const QByteArray value = m_pReply->rawHeader("Content-Range");
        ContentRange range;
        bool usable = parseContentRange(value, range) && range.start == m_nRequestedOffset;
        if (usable && range.complete < 0)
            usable = m_nRequestedOffset > 0 && m_nTotal > 0 && range.end == m_nTotal - 1;
        else if (usable)
            usable = range.end == range.complete - 1 && (m_nRequestedOffset == 0 || m_nTotal <= 0 || range.complete == m_nTotal);
        if (!usable) {
            refuseBody(QStringLiteral("Content-Range does not cover the file from %1: ").arg(m_nRequestedOffset)
                       + LogText::peer(value));
            return false;
        }
        m_nRangeEnd = range.end + 1;
        if (m_nRequestedOffset == 0) {
            takeValidator();
        } else {
            // A server that ignores If-Range (or was not asked: the version
            // was named by a weak tag, or by nothing well formed) would
            // continue another version here.
            m_strRestartWhy = ResumeValidator::of(*m_pReply).refusalToJoin(m_first);
            if (!m_strRestartWhy.isEmpty()) {
                m_bRestart = true;
                m_nHeadChecked = -1;
                return false;
            }
        }
    }
    m_nHeadChecked = 1;
    takeTotalFromHead();
    // A body announced past the bound is refused before a byte of it is read.
    const qint64 length = announcedLength(*m_pReply);
    const qint64 announcedEnd = saturatingAdd(m_nBase, length);
    if (m_nMaxBytes > 0 && length > 0 && announcedEnd > m_nMaxBytes) {
        m_bOverLimit = true;
        refuseBody(QStringLiteral("announced %1 bytes, more than %2: ").arg(announcedEnd).arg(m_nMaxBytes)
                   + LogText::peer(m_url.toString(QUrl::RemoveUserInfo)));
        return false;
    }
    return true;
}

void QHttpDownLoadS::takeValidator()
{
    m_first = ResumeValidator::of(*m_pReply);
    m_firstOrigin = originOf(m_target);
}

void QHttpDownLoadS::logRestart(const QString& why)
{
    CUP_Log::PrintLog(QStringLiteral("resumed answer refused as the rest of the file (") + why
                      + QStringLiteral("), starting it again from zero: ")
                      + LogText::peer(m_url.toString(QUrl::RemoveUserInfo)));
}

bool QHttpDownLoadS::heldIsWhole() const
{
    // "416, bytes */N" to a resume from N: every byte was in before the
    // pause. Its tag, when it gives one, must still be the file's, byte for
    // byte.
    if (!m_pReply || m_nRequestedOffset <= 0 || m_nBase != m_nRequestedOffset
        || m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 416)
        return false;
    const QByteArray range = m_pReply->rawHeader("Content-Range").trimmed();
    bool ok = false;
    const qint64 length = range.startsWith("bytes */") ? range.mid(8).toLongLong(&ok) : -1;
    if (!ok || length != m_nRequestedOffset || (m_nTotal > 0 && m_nTotal != length))
        return false;
    const ResumeValidator now = ResumeValidator::of(*m_pReply);
    return !now.hasEtagField || (m_first.hasEtagField && now.etagField == m_first.etagField);
}

void QHttpDownLoadS::restartFromZero()
{
    QNetworkReply* reply = m_pReply;
    m_bRestart = false;
    if (!reply)
        return;
    if (!m_pFile || !m_pFile->isOpen() || !m_pFile->resize(0)) {
        failTransfer(QStringLiteral("the file changed on the server and ") + LogText::peer(m_strFilePath)
                     + QStringLiteral(" cannot be emptied to start it again"));
        return;
    }
    logRestart(m_strRestartWhy);
    m_pReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (m_pWaitLoop)
        disconnect(reply, nullptr, m_pWaitLoop, nullptr);
    reply->abort();
    reply->deleteLater();
    m_nRequestedOffset = 0;
    m_nBase = 0;
    m_nTotal = 0;
    m_nReceived = 0;
    if (m_pResumeOffset)
        *m_pResumeOffset = 0;
    m_nOwnOffset = 0;
    m_first = ResumeValidator();
    m_firstOrigin.clear();
    m_target = m_url;
    m_nRedirects = 0;
    m_relay->beginTransfer(m_nMaxBytes);
    sendRequest();
}

void QHttpDownLoadS::refuseBody(const QString& why)
{
    if (m_strWhy.isEmpty())
        m_strWhy = why;
    CUP_Log::PrintLog(QStringLiteral("download refused: ") + why);
    m_bFailed = true;
    m_bAbortBody = true;
    m_nHeadChecked = -1;
}

void QHttpDownLoadS::takeTotalFromHead()
{
    // Qt reports progress at most every 100 ms, so a transfer paused early may
    // have had no notification yet; the announced length is the same total.
    if (m_nTotal == 0 && m_pReply)
        m_nTotal = announcedLength(*m_pReply);
}

bool QHttpDownLoadS::overLimit() const
{
    return m_bOverLimit;
}

bool QHttpDownLoadS::withinLimit(qint64 more)
{
    if (m_nMaxBytes <= 0 || saturatingAdd(saturatingAdd(m_nBase, m_nWritten), more) <= m_nMaxBytes)
        return true;
    m_bOverLimit = true;
    failTransfer(QStringLiteral("more than %1 bytes").arg(m_nMaxBytes));
    return false;
}

void QHttpDownLoadS::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    CUP_Log::PrintLog(QStringLiteral("downloadProgress bytesReceived:%1, bytesTotal:%2").arg(bytesReceived).arg(bytesTotal));
    ++m_nWatchdog;
    m_bResponse = true;
    const bool fromReply = m_pReply && sender() == m_pReply;
    if (fromReply && !bodyAccepted()) {
        if (m_bRestart)
            restartFromZero();
        else if (m_bAbortBody)
            failTransfer(QStringLiteral("body refused"));
        return;
    }
    if (bytesTotal <= 0)
        return;
    if (m_nTotal == 0)
        m_nTotal = bytesTotal;
    m_nReceived = saturatingAdd(m_pReply ? m_nBase : offsetValue(), bytesReceived);
    const QString fileName = m_strFilePath.mid(m_strFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    CUP_Log::PrintLog(QStringLiteral("Downloading ") + LogText::peer(fileName) + QStringLiteral(":")
                      + QStringLiteral("%1 of %2 = %3%")
                            .arg(m_nReceived)
                            .arg(m_nTotal)
                            .arg(QString::number(double(m_nReceived) / double(m_nTotal) * 100.0, 'g', 6)));
    emit signal_updateProgress(m_nReceived, m_nTotal);
}

void QHttpDownLoadS::slotError(QNetworkReply::NetworkError errorCode)
{
    qDebug() << "error:" << errorCode;
    // The status of a whole file's 416, or of an answer that shows the file
    // changed, is no failure: the end of the reply decides.
    if (m_pReply && !bodyAccepted() && (m_bRestart || heldIsWhole()))
        return;
    m_bFailed = true;
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
    releaseLockFile();
    // The relay's cut is the cause, whatever the network layer made of it.
    if (takeRelayCut())
        return;
    // A host the relay could not reach (a TLS handshake that failed, say)
    // only shows here as a connection closed unanswered: the failure line
    // at the end carries the relay's account of it.
    emit error_network();
}

bool QHttpDownLoadS::takeRelayCut()
{
    const TransferRelay::Cut cut = m_relay ? m_relay->cut() : TransferRelay::Cut::None;
    if (cut == TransferRelay::Cut::None)
        return false;
    if (m_bRelayCutTaken)
        return true;
    m_bRelayCutTaken = true;
    m_bFailed = true;
    const qint64 bodies = m_relay->bodyLetIn();
    const int status = m_pReply ? m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (cut == TransferRelay::Cut::PastBound && (status == 200 || status == 206)) {
        // The relay counted ahead of us: a file body past the bound, or one
        // its head refused, ends as if we had counted it.
        if (bodyAccepted())
            m_bOverLimit = true;
        if (m_strWhy.isEmpty())
            m_strWhy = QStringLiteral("more than %1 bytes (%2 let in)").arg(m_nMaxBytes).arg(bodies);
        return true;
    }
    QString why;
    switch (cut) {
    case TransferRelay::Cut::PastBound: why = QStringLiteral("past the bound"); break;
    case TransferRelay::Cut::HeldBack: why = QStringLiteral("an answer the network layer keeps to itself went on too long"); break;
    default: why = m_relay->failure(); break;
    }
    if (m_strWhy.isEmpty())
        m_strWhy = QStringLiteral("answer cut after %1 body bytes, %2").arg(bodies).arg(why);
    emit error_network();
    return true;
}

qint64 QHttpDownLoadS::relayedBodyBytes() const
{
    return m_relay ? m_relay->bodyLetIn() : 0;
}

void QHttpDownLoadS::readyRead()
{
    // Arriving data shows progress as much as a notification does (those come
    // at most every 100 ms, so a transfer that stalls early might have none).
    if (m_nWatchdog >= 0)
        ++m_nWatchdog;
    m_bResponse = true;
    if (!m_pReply)
        return;
    if (!bodyAccepted()) {
        if (m_bRestart) {
            restartFromZero();
            return;
        }
        // Not ours to keep. A refused file body is not read on (it may never
        // end); an error page is read to its end only while it is short.
        m_nDiscarded += m_pReply->readAll().size();
        if (m_bAbortBody)
            failTransfer(QStringLiteral("body refused"));
        else if (m_nDiscarded > kMaxDiscardedBody)
            failTransfer(QStringLiteral("error page longer than %1 bytes").arg(kMaxDiscardedBody));
        return;
    }
    if (!m_pFile || !m_pFile->isOpen()) {
        m_pReply->readAll();
        return;
    }
    // Through one buffer of the reply's read-buffer size, used again and
    // again: no allocation per read, and everything available comes out in
    // one read (the reply's buffer frees what was read chunk by chunk, at a
    // cost that grows with the chunks still held, so many small reads of a
    // body that came in small chunks would cost the square of their count).
    if (m_piece.isEmpty())
        m_piece.resize(int(kReadBufferSize));
    while (m_pReply) {
        const qint64 n = m_pReply->read(m_piece.data(), m_piece.size());
        if (n <= 0 || !withinLimit(n))
            return;
        m_nWritten += n;
        if (m_pFile->write(m_piece.constData(), n) != n) {
            failTransfer(QStringLiteral("cannot write ") + LogText::peer(m_strFilePath) + QStringLiteral(": ")
                         + LogText::peer(m_pFile->errorString()));
            return;
        }
    }
}

void QHttpDownLoadS::failTransfer(const QString& why)
{
    QNetworkReply* reply = m_pReply;
    if (!reply)
        return;
    qDebug() << "download failed:" << why;
    if (m_strWhy.isEmpty())
        m_strWhy = why;
    m_bFailed = true;
    // Our own abort is not a network error: no error_network for it. The
    // nested loop of a waiting start still hears the reply's finished().
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    replyFinished();
}

void QHttpDownLoadS::replyFinished()
{
    qDebug() << "replyFinished()";
    m_bResponse = true;
    QNetworkReply* reply = m_pReply;
    if (!reply)
        return;   // already ended (pause, abort by a watchdog)

    // A redirect's head marks it failed as the file; it may still lead to it.
    if (!takeRelayCut() && followRedirect(reply))
        return;
    if (!m_bRelayCutTaken && !bodyAccepted() && m_bRestart) {
        restartFromZero();
        return;
    }
    // Whole before the pause: complete by its count, as any file (its
    // digest, where it has one, decides the rest).
    const bool wholeAtPause = !m_bRelayCutTaken && heldIsWhole();
    if (wholeAtPause) {
        CUP_Log::PrintLog(QStringLiteral("the file was whole at the pause (%1 bytes): ").arg(m_nRequestedOffset)
                          + LogText::peer(m_url.toString(QUrl::RemoveUserInfo)));
        if (m_nTotal <= 0)
            m_nTotal = m_nRequestedOffset;
        m_nReceived = m_nRequestedOffset;
        emit signal_updateProgress(m_nReceived, m_nTotal);
    }
    bool failed = !wholeAtPause && (m_bFailed || reply->error() != QNetworkReply::NoError);
    if (!failed && m_relay && m_relay->bodyCutByHost()) {
        // The network layer can end a chunked body cut by the host's close
        // as if it were whole; the relay read its framing.
        failed = true;
        if (m_strWhy.isEmpty())
            m_strWhy = QStringLiteral("the host closed the connection before the body's end");
    }
    if (!failed && !wholeAtPause && !bodyAccepted())
        failed = true;
    if (!failed && !wholeAtPause && reply->bytesAvailable() > 0 && m_pFile && m_pFile->isOpen()) {
        const QByteArray rest = reply->readAll();
        if (m_nMaxBytes > 0 && saturatingAdd(saturatingAdd(m_nBase, m_nWritten), rest.size()) > m_nMaxBytes) {
            m_bOverLimit = true;
            failed = true;
        } else {
            m_nWritten += rest.size();
            if (m_pFile->write(rest) != rest.size())
                failed = true;
        }
    }
    // A 206 ends where its Content-Range said it would, or it is not the file.
    if (!failed && m_nRangeEnd >= 0 && saturatingAdd(m_nBase, m_nWritten) != m_nRangeEnd)
        failed = true;
    if (m_pFile && m_pFile->isOpen()) {
        if (!m_pFile->flush())
            failed = true;
        m_pFile->close();
    }
    releaseLockFile();
    disconnect(reply, nullptr, this, nullptr);
    m_pReply = nullptr;
    reply->deleteLater();
    // One outcome per start: nothing of this start may report afterwards.
    stopWatchdogs();
    if (m_pResumeOffset)
        *m_pResumeOffset = m_nReceived;

    if (m_bOverLimit) {
        // A body over the bound is nobody's file: none of it stays. Removed
        // from the folder it was written in, whatever its path leads to now.
        Platform::reachedStep("bound");
        if (m_folder.valid())
            ::unlinkat(m_folder.get(), m_fileName.constData(), 0);
        if (m_pResumeOffset)
            *m_pResumeOffset = 0;
    }
    if (failed || m_bOverLimit || m_nReceived != m_nTotal) {
        logFailure(reply);   // released later: still readable here
        emit errorfinish(m_strFilePath);
    } else {
        emit oneDownLoadFinish(m_strFilePath);
    }
}

void QHttpDownLoadS::logFailure(QNetworkReply* reply)
{
    TransferFailure f;
    f.target = m_target;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.relayFailure = m_relay ? m_relay->failure() : QString();
    f.proxyStatus = m_relay ? m_relay->proxyStatus() : -1;
    f.error = reply->error();
    // A refused answer's body is read only to be dropped; a kept one goes to
    // the file. Either way these are the bytes of this answer that came.
    f.received = saturatingAdd(m_nWritten, m_nDiscarded);
    f.expected = announcedBodyLength(*reply);
    f.why = m_strWhy;
    if (f.why.isEmpty() && f.error == QNetworkReply::NoError && f.expected >= 0 && f.received != f.expected)
        f.why = QStringLiteral("body ended early");
    if (m_nRequestedOffset > 0)
        f.why += (f.why.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("resumed at %1").arg(m_nRequestedOffset);
    CUP_Log::PrintLog(transferFailureLine(QStringLiteral("download"), f));
}

void QHttpDownLoadS::slotsHasHttpReponse()
{
    qDebug() << "slotsHasHttpReponse:" << (m_bResponse ? "true" : "false");
    if (m_pCheckTimer)
        m_pCheckTimer->stop();
    if (!m_bResponse)
        failTransfer(withUnansweredHandshake(QStringLiteral("no answer in time")));
}

QString QHttpDownLoadS::withUnansweredHandshake(const QString& why) const
{
    // Asked before the transfer ends: the relay's connection goes with it.
    const QString waiting = m_relay ? m_relay->unansweredHandshake() : QString();
    return waiting.isEmpty() ? why : why + QStringLiteral(": ") + waiting;
}

void QHttpDownLoadS::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event);
    if (m_nWatchdog < 0)
        return;
    if (m_nWatchdog > 3)
        m_nWatchdog = 2;
    --m_nWatchdog;
    if (m_nWatchdog == 0) {
        // Stalled: report once and end the transfer, keeping what arrived.
        if (m_pReply)
            failTransfer(withUnansweredHandshake(QStringLiteral("stalled")));
        else
            stopWatchdogs();
    }
}

void QHttpDownLoadS::stopWatchdogs()
{
    if (m_nTimerId > 0)
        killTimer(m_nTimerId);
    m_nTimerId = -1;
    if (m_pCheckTimer)
        m_pCheckTimer->stop();
    m_nWatchdog = -1;
}

void QHttpDownLoadS::pauseDownloads()
{
    if (!m_pReply || !m_bRunning)
        return;
    QNetworkReply* reply = m_pReply;
    m_pReply = nullptr;
    disconnect(reply, SIGNAL(downloadProgress(qint64, qint64)), this, SLOT(downloadProgress(qint64, qint64)));
    disconnect(reply, SIGNAL(readyRead()), this, SLOT(readyRead()));
    disconnect(reply, SIGNAL(error(QNetworkReply::NetworkError)), this,
               SLOT(slotError(QNetworkReply::NetworkError)));
    disconnect(reply, SIGNAL(finished()), this, SLOT(replyFinished()));
    reply->abort();
    reply->deleteLater();

    if (m_pFile)
        m_pFile->close();
    releaseLockFile();
    const qint64 size = m_folder.valid() ? qMax<qint64>(0, Platform::regularFileSizeAt(m_folder.get(), m_fileName)) : 0;
    if (m_pResumeOffset) {
        *m_pResumeOffset = size;
    } else {
        m_nOwnOffset = size;
        m_bHasOwnOffset = true;
    }
    m_bRunning = false;
    // A paused transfer is not a stalled one.
    stopWatchdogs();
}

void QHttpDownLoadS::continueDownload()
{
    if (!m_bRunning)
        startDownLoads(false);
    m_bRunning = true;
}

void QHttpDownLoadS::stopDownLoads()
{
    if (m_pManager && m_pReply)
        m_pReply->abort();
}

void QHttpDownLoadS::setProgressBar(QProgressBar* progressBar)
{
    Q_UNUSED(progressBar);
}

void QHttpDownLoadS::releaseLockFile()
{
    m_lock.unlock();
}
