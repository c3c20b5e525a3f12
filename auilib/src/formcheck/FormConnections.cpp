/*
 * Reads the signal-slot connections of a Qt Designer form and checks them against the widget tree
 * built from that form. ReadConnections collects each sender, signal, receiver and slot as text.
 * ObjectNamed and Made then resolve both ends by object name and by normalized signature, so
 * spacing in the form does not matter. ConnectionsMade counts the connections that resolve.
 * DropRefusedConnections disconnects every resolved connection except a child widget's signal to
 * one of the root's closing slots, and returns a line for each one it drops; it must get the root
 * built from the same form, after the connections were made.
 */
#include "FormConnections.h"

#include <QMetaObject>
#include <QWidget>
#include <QXmlStreamReader>

#include <vector>

namespace AUILib {

namespace {

struct Connection {
    QString sender;
    QString signal;
    QString receiver;
    QString slot;
};

// The connections as the form reader reads them: each connection element
// of a connections element of the ui element; of a repeated part the last
// counts. Reading ends with the ui element, as the form reader's does.
std::vector<Connection> ReadConnections(const QByteArray& form)
{
    std::vector<Connection> connections;
    QXmlStreamReader reader(form);
    // A document whose first element is not ui yields no connections at all.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("ui"))
        return connections;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("connections")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("connection")) {
                reader.skipCurrentElement();
                continue;
            }
            // A part the form leaves out stays an empty string.
            Connection connection;
            while (reader.readNextStartElement()) {
                const QStringRef part = reader.name();
                if (part == QLatin1String("sender"))
                    connection.sender = reader.readElementText();
                else if (part == QLatin1String("signal"))
                    connection.signal = reader.readElementText();
                else if (part == QLatin1String("receiver"))
                    connection.receiver = reader.readElementText();
                else if (part == QLatin1String("slot"))
                    connection.slot = reader.readElementText();
                else
                    reader.skipCurrentElement();
            }
            connections.push_back(connection);
        }
    }
    return connections;
}

// The object the form builder finds for name.
QObject* ObjectNamed(QWidget* root, const QString& name)
{
    // The root's own name is checked first, because findChild searches only below it, at any
    // depth.
    return root->objectName() == name ? root : root->findChild<QObject*>(name);
}

bool ClosingSlot(const QByteArray& slot)
{
    // Each slot is compared after normalization, so a form's "done( int )" still matches
    // done(int).
    for (const char* closing : {"accept()", "reject()", "done(int)", "close()", "hide()"}) {
        if (slot == closing)
            return true;
    }
    return false;
}

// Whether the builder made c: it needs both ends, the signal and the slot.
bool Made(QObject* sender, const QByteArray& signal, QObject* receiver, const QByteArray& slot)
{
    return sender && receiver && sender->metaObject()->indexOfSignal(signal.constData()) >= 0 &&
           receiver->metaObject()->indexOfSlot(slot.constData()) >= 0;
}

} // namespace

int ConnectionsMade(const QByteArray& form, QWidget* root)
{
    int made = 0;
    if (!root)
        return made;
    for (const Connection& c : ReadConnections(form)) {
        // A made connection adds 1 and any other adds 0.
        made += Made(ObjectNamed(root, c.sender), QMetaObject::normalizedSignature(c.signal.toUtf8().constData()),
                     ObjectNamed(root, c.receiver), QMetaObject::normalizedSignature(c.slot.toUtf8().constData()));
    }
    return made;
}

QStringList DropRefusedConnections(const QByteArray& form, QWidget* root)
{
    QStringList refused;
    if (!root)
        return refused;
    for (const Connection& c : ReadConnections(form)) {
        QObject* sender = ObjectNamed(root, c.sender);
        QObject* receiver = ObjectNamed(root, c.receiver);
        const QByteArray signal = QMetaObject::normalizedSignature(c.signal.toUtf8().constData());
        const QByteArray slot = QMetaObject::normalizedSignature(c.slot.toUtf8().constData());
        if (!Made(sender, signal, receiver, slot))
            continue;
        // The checks run in order and the first one that matches gives the reason. For example, a
        // button's clicked() to the root's accept() passes all of them and is kept. A button's
        // clicked() to a label's clear() fails only the last one and is dropped.
        const char* why = nullptr;
        if (sender == receiver)
            why = "sender and receiver are one object";
        else if (sender == root)
            why = "the dialog's own signals are not connected";
        else if (signal.startsWith("destroyed("))
            why = "a widget's end comes while the dialog is being destroyed";
        else if (receiver != root || !ClosingSlot(slot))
            why = "only the dialog's accept(), reject(), done(int), close() and hide() are connected";
        if (!why)
            continue;
        // The prefixes "2" and "1" are the ones Qt's SIGNAL and SLOT macros add, so this
        // disconnects by the same string signatures that Made resolved.
        QObject::disconnect(sender, ("2" + signal).constData(), receiver, ("1" + slot).constData());
        refused << QStringLiteral("%1 %2 -> %3 %4: %5")
                       .arg(c.sender, QString::fromUtf8(signal), c.receiver, QString::fromUtf8(slot),
                            QLatin1String(why));
    }
    return refused;
}

} // namespace AUILib
