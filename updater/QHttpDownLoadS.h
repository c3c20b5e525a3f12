#pragma once
// One HTTP GET into one local file, resumable through a byte offset that the
// creator owns ("Range: bytes=N-"), with pause and continue. Runs on the GUI
// thread; a waiting start nests an event loop until the reply has ended.
//
// A resume is conditional on the file's first answer (ResumeValidator): to
// the origin that gave it, it carries If-Range with that answer's strong
// ETag, or its Last-Modified when it gave no well-formed ETag (a weak ETag
// goes in no If-Range). A 206 continues the file only when both answers
// carry the same strong validator, every validator field unchanged byte for
// byte (or when neither answer has any validator field: then by byte count
// alone); a 200 to it, or any other 206, starts the file again from zero
// (emptied, not appended to) with one log line saying why, so a file is
// never made of two versions. A 416 with "bytes */N" to a resume from N
// (and no ETag, or the first answer's byte for byte) says that the file was
// whole at the pause: it completes the transfer.
//
// Every start ends in exactly one outcome: oneDownLoadFinish(filePath) after a
// complete 200/206 transfer (or such a 416) whose byte count matches the announced total (a
// 2xx body without a length counts as complete; a 206 counts only when its
// Content-Range runs from the requested offset to the end of the file, and
// names the file's length unless it continues a transfer whose total an
// earlier answer gave), errorfinish(filePath) for everything else (network
// error, error status, short body, a body past the bound, no answer in time,
// stall, file write failure). error_network() comes first when the network
// layer reported an error. A paused transfer has no outcome until it is
// continued.
//
// Bodies are asked for unencoded and a compressed one is refused, so what
// reaches the file (and the bound) is what crossed the network.
//
// Two watchdogs guard a transfer: an answer check (no answer at all within
// 90 s aborts it) and a repeating 90 s stall tick driven by the count of
// progress notifications. Both waits scale with UPDATER_TIME_SCALE.
//
// The target is never written through a symbolic link: a link at its name is
// removed and the file is opened with O_NOFOLLOW. Every step on the target
// (removal, open, lock, size at a pause, removal past the bound) names it
// relative to its folder's descriptor: one the creator walked to and hands
// over, or, for a target given by path only, the folder as its path leads.
//
// The manager's connections run through a TransferRelay of the downloader's
// own, which reads the answer below the network layer: a head past its bound
// or a framing the layer would misread ends as a network error, a 401 or 407
// (whose body the layer keeps to itself) too once its body passes a small
// allowance, and a body past the bound ends as if this class had counted it. Redirects (when followed) are followed here, each hop
// through the relay: to http or https, never from https to http, at most 50.
#include "FolderSteps.h"
#include "ResumeValidator.h"

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QEventLoop;
class QFile;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QTimer;
class QTimerEvent;
class TransferRelay;

class QHttpDownLoadS : public QObject
{
    Q_OBJECT
public:
    // The progress bar and the label are accepted for the callers' sake and not
    // used. `resumeOffset`, when given, is read at every start (seek and Range)
    // and written by a pause (file size) and at the end of a transfer (bytes
    // received including the offset).
    QHttpDownLoadS(QObject* parent = nullptr, QProgressBar* progressBar = nullptr, QLabel* label = nullptr,
                   qint64* resumeOffset = nullptr);
    ~QHttpDownLoadS() override;

    // False for an invalid URL, a URL without path or an empty file path.
    // Removes an existing file at the path (so resuming works only within one
    // downloader, through pause and continue).
    bool setUrlAndFilePath(QUrl url, QString filePath);
    // The same for the file named by the last segment of `filePath` in the
    // open folder `folderFd`, which the downloader keeps (a duplicate) for its
    // whole life; `filePath` is only what the signals and the log carry.
    bool setUrlAndFileAt(QUrl url, int folderFd, QString filePath);
    // True when the request was sent. With `wait`, returns only after the reply
    // has ended and everything its outcome triggered has run.
    bool startDownLoads(bool wait);
    void pauseDownloads();
    void continueDownload();
    // Aborts the current transfer (outcome: errorfinish).
    void stopDownLoads();
    void setProgressBar(QProgressBar* progressBar);
    // True when the last transfer ended because its body went (or was
    // announced to go) past m_nMaxBytes.
    bool overLimit() const;
    // The bound for a package whose size the service announced (0: none
    // announced): that size and a small margin, never more than the fixed
    // ceiling that applies when none is announced.
    static qint64 packageBound(qint64 announcedSize);
    // Body bytes the relay let through to the network layer in the current
    // (or last) transfer: what this downloader bounds, whatever lies in the
    // system's socket buffers on the way.
    qint64 relayedBodyBytes() const;

    // Set directly after construction when the address may redirect.
    bool m_bFollowRedirects = false;
    // > 0: a body that would take the file past this many bytes is aborted
    // (errorfinish, the partial file removed, overLimit() true); one that
    // announces such a length is refused before it is read.
    qint64 m_nMaxBytes = 0;
    // When set, setting the target and starting take the lock file
    // filePath + ".tmp" (no creator in the agent sets it).
    bool m_bUseLockFile = false;

signals:
    void oneDownLoadFinish(QString filePath);
    void errorfinish(QString filePath);
    void error_network();
    void signal_updateProgress(qint64 receiveSize, qint64 totalSize);

public slots:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void slotError(QNetworkReply::NetworkError errorCode);
    void readyRead();
    void replyFinished();
    void slotsHasHttpReponse();
    // The stall watchdog's tick.
    void timerEvent(QTimerEvent* event) override;

private:
    // Gives up the ".tmp" lock beside the target, when one is held.
    void releaseLockFile();
    bool setTarget(const QUrl& url, const QString& filePath);
    // Sends the request for m_target through the relay, with this reply's
    // state fresh.
    void sendRequest();
    // A redirect to follow goes on to its target (true); one that may not be
    // followed fails the transfer as a network error.
    bool followRedirect(QNetworkReply* reply);
    // A waiting start's loop ends with this reply.
    void waitFor(QNetworkReply* reply);
    // The folder of a target given by path, opened as the path leads now.
    void reopenPathFolder();
    // Removes whatever but a folder stands at the target's name.
    bool removeExistingTarget();
    bool bodyAccepted();
    // The head of a 2xx answer showed that its body is not the file.
    void refuseBody(const QString& why);
    void takeTotalFromHead();
    // False (and the transfer failed) when `more` bytes would pass the bound.
    bool withinLimit(qint64 more);
    void failTransfer(const QString& why);
    // `why`, and what a proxy has left unanswered of its handshake, if any.
    QString withUnansweredHandshake(const QString& why) const;
    // The file changed on the server since this transfer's first answer (its
    // validator differs): drops the answer, empties the file and asks for
    // the whole file again, within the same start.
    void restartFromZero();
    // Takes the first answer's validator, for the If-Range of a resume.
    void takeValidator();
    // The one log line of a restart from zero, naming why.
    void logRestart(const QString& why);
    // This answer to a resume is a 416 that says the file held is whole.
    bool heldIsWhole() const;
    // Logs the one line that says why this reply failed.
    void logFailure(QNetworkReply* reply);
    // True when the relay cut this transfer; the first call fails it and
    // reports the cut: over the bound for a 200 or 206 (or refused, as its
    // head said), a network error for anything else.
    bool takeRelayCut();
    void stopWatchdogs();
    qint64 offsetValue() const;

    QNetworkAccessManager* m_pManager = nullptr;
    std::unique_ptr<TransferRelay> m_relay;   // made at the first start
    QNetworkReply* m_pReply = nullptr;
    QString m_strFilePath;
    QFile* m_pFile = nullptr;
    QUrl m_url;
    QUrl m_target;                  // m_url or where its redirects led
    int m_nRedirects = 0;
    bool m_bRanged = false;         // requests carry a Range
    QEventLoop* m_pWaitLoop = nullptr;
    qint64 m_nTotal = 0;
    qint64 m_nReceived = 0;
    qint64* m_pResumeOffset = nullptr;
    QTimer* m_pCheckTimer = nullptr;
    bool m_bResponse = false;
    bool m_bRunning = true;
    int m_nWatchdog = -1;
    int m_nTimerId = -1;
    Platform::FolderLock m_lock;
    // The target's folder and its name there.
    Platform::OwnedFd m_folder;
    bool m_bFolderGiven = false;
    QByteArray m_fileName;

    // Per-reply state.
    qint64 m_nRequestedOffset = 0;  // the offset this reply's Range asked for
    qint64 m_nBase = 0;             // bytes already in the file before this reply's body
    int m_nHeadChecked = 0;         // 0 not yet, 1 body accepted, -1 body refused
    bool m_bFailed = false;         // this reply ends in errorfinish whatever the counts
    qint64 m_nRangeEnd = -1;        // a 206's announced end (last byte + 1), -1 for a 200
    qint64 m_nWritten = 0;          // body bytes of this reply written to the file
    qint64 m_nDiscarded = 0;        // body bytes of a refused reply read and dropped
    bool m_bAbortBody = false;      // the body is refused: stop the transfer at once
    bool m_bOverLimit = false;
    bool m_bRelayCutTaken = false;  // the relay's cut of this reply is reported
    bool m_bRestart = false;        // the answer may be another version: start again from zero
    QString m_strRestartWhy;        // why, for the log
    QString m_strWhy;               // why this reply was ended here, for the failure line
    // What the file's first answer said of its version, and the origin
    // (scheme, host, port) it came from: every resume is conditional on it
    // (If-Range, to that origin only) and its answer compared with it.
    ResumeValidator m_first;
    QString m_firstOrigin;
    QByteArray m_piece;             // the buffer a body goes through to the file
    // Resume offset of a downloader created without one, kept across a pause.
    qint64 m_nOwnOffset = 0;
    bool m_bHasOwnOffset = false;
};
