#pragma once
// Ends a row instead of letting it hang: a modal window that the row does not
// expect (a message box opened by a late outcome, say, inside a wait of the
// test with nobody to answer it) fails the running test and is closed within
// a moment of opening. Windows of the expected classes are left to the row
// (its ModalAnswerer, or the dialog it runs itself).
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

class UnexpectedModalGuard : public QObject
{
public:
    // `expected`: class names (QObject::inherits) the row answers itself.
    explicit UnexpectedModalGuard(const QStringList& expected = QStringList(), QObject* parent = nullptr);
    ~UnexpectedModalGuard() override;

    void expect(const QString& className) { m_expected << className; }

    // "class: title: texts" of every window closed so far.
    const QStringList& closed() const { return m_closed; }

private:
    void poll();

    QStringList m_expected;
    QStringList m_closed;
    QPointer<QWidget> m_seen;   // the unexpected window being given its moment
    int m_seenTicks = 0;
    QTimer m_timer;
};
