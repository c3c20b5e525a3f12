#pragma once
// The console user and that user's home folder. They are found with two
// tools (who, then su), which take a noticeable while, so a run looks them up
// once: the lookup starts on a thread of its own as soon as the run knows it
// is the agent that runs, and whoever needs the answer waits for it only then.
// Either tool is ended at its time-out or past its output limit, and the
// lookup then fails as when su refuses.
#include <QByteArray>
#include <QString>

struct ConsoleUser
{
    QString user;    // who's user names, trimmed (several: one text, one per line)
    // su's output, trimmed, when `error` is empty. su runs only for a plain
    // user name (letters, digits, ".", "_" and "-", not first): a text that
    // su could read as an option, or that holds a blank, a line end or
    // several names, fails the lookup.
    QString home;
    QString error;   // why there is no home folder; empty when su gave one
};

// Starts the lookup on a thread of its own, unless it has started already.
void StartConsoleUserLookup();

// The run's answer: waits for the lookup started above, or looks up now. The
// lookup's log lines ("login user: ", "login homePath: " ...) are written
// once, by the first caller.
ConsoleUser GetConsoleUser();

// Forgets the answer, so that the next GetConsoleUser looks again (a run looks
// once; tests stand for several runs).
void ForgetConsoleUser();

// What `who | cut -d' ' -f1 | sort | uniq` makes of who's output: the
// distinct names before each line's first blank, sorted by their bytes (as
// sort does in the C locale), one per line.
QByteArray LoggedInUserNames(const QByteArray& whoOutput);

// "<home>/Library/Preferences/com.velto-software.Velto.PDF.Reader.plist".
QString ReaderPreferencesIn(const QString& home);
