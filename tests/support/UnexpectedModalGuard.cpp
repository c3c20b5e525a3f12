#include "UnexpectedModalGuard.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const int kPollMs = 50;
// Ticks an unexpected window stays before it is closed: long enough for an
// answer already on its way (queued by an answerer) to land first.
const int kGraceTicks = 6;

} // namespace

UnexpectedModalGuard::UnexpectedModalGuard(const QStringList& expected, QObject* parent)
    : QObject(parent), m_expected(expected)
{
    connect(&m_timer, &QTimer::timeout, this, &UnexpectedModalGuard::poll);
    m_timer.start(kPollMs);
}

UnexpectedModalGuard::~UnexpectedModalGuard() = default;

void UnexpectedModalGuard::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_seen = nullptr;
        return;
    }
    for (const QString& name : qAsConst(m_expected)) {
        if (modal->inherits(name.toLatin1().constData()))
            return;
    }
    if (m_seen != modal) {
        m_seen = modal;
        m_seenTicks = 0;
        return;
    }
    if (++m_seenTicks < kGraceTicks)
        return;
    const ModalAnswerer::Seen seen = ModalAnswerer::describe(modal);
    const QString text = seen.className + QStringLiteral(": ") + seen.title + QStringLiteral(": ")
                         + seen.texts.join(QStringLiteral(" | "));
    m_closed << text;
    ADD_FAILURE() << "a window nobody expected opened and was closed: " << text.toStdString();
    m_seen = nullptr;
    // Closed from a fresh event: the window's own loop returns, and whatever
    // opened it goes on.
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, this, [target] {
        if (!target)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(target.data()))
            dialog->reject();
        else
            target->close();
    });
}
