// The signal connections a form asks for, sorted once Qt's form builder has
// made them and before anything can emit. A form can join a widget's signal
// to a slot that emits that signal again (a button's clicked() to its own
// click(), the dialog's accepted() to its own accept()), which recurses
// until the stack overflows at the first click, or keep the dialog from
// closing (its rejected() to its own show()). Real forms join a widget's
// signal to the dialog's closing slots, as Designer's dialog templates do
// with a button box, and only those are kept: their receiver is the dialog,
// whose slots emit only the dialog's own signals, and no connection of the
// dialog's own signals is kept.
#pragma once

#include <QByteArray>
#include <QStringList>

class QWidget;

namespace AUILib {

// The connections of form are read from the form as the builder gets it
// (FormReading.h): in any other spelling, <CONNECTIONS> among them, the
// builder would make connections this never saw.
//
// How many connections the builder made of form, with root as its root
// widget: those whose ends, signal and slot it found.
int ConnectionsMade(const QByteArray& form, QWidget* root);

// Removes every connection of form, as the form builder made it with root as
// the form's root widget, except those from an object other than root to
// root's accept(), reject(), done(int), close() or hide(); of those, a
// destroyed() goes too, as it comes while root is taken apart. Returns one
// line for each connection removed, saying why, for the log.
QStringList DropRefusedConnections(const QByteArray& form, QWidget* root);

} // namespace AUILib
