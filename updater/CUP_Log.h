#pragma once
// The agent's log file, "Update.log" in the product's data folder. Lines are
// written only while the reader's debug setting is 1; the file is opened and
// closed for every line and never truncated.
#include <QString>

class QFile;

class CUP_Log
{
public:
    CUP_Log() = delete;

    // Prepares the log folder and path; called first thing by main. The
    // folder is reached by the same walk as the agent's other folders and
    // kept open: lines are written relative to it, never by path again. Where
    // the walk refuses a level, nothing is logged in this run.
    static void CreateLog();
    // Appends "[CUP_Log][<time>]<message>\n" when logging is on, the message
    // made one bounded line (LogText::oneLine()). Text a peer wrote goes into
    // a message through LogText::peer().
    static void PrintLog(QString message);

private:
    static QFile* m_pFile;
    static int m_nFolderFd;   // the log's folder, -1 until CreateLog succeeded
};
