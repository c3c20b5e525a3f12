// What a form may say: the elements, widget and layout classes, properties
// per class, kinds of value and their bounds that the library's own forms
// use (the agent's dialogs, the gallery, the forms of the tests), and no
// more. Qt's form builder sets any property of any class from any kind of
// value it can convert, and every earlier round of hostile forms found one
// more road in that a list of refusals had not named; so the table names
// what is admitted and everything else is refused, with its reason, before
// Qt sees the form. The rules of FormLimits.h and FormResources.h then run
// on what the table admitted.
//
// The table, as a form may use it:
//   - <ui version="4.0"> holding <class>, the dialog's <widget>,
//     <customwidgets> (the library's own classes over the Qt class they
//     extend), <resources> (<include location=...>) and <connections>
//     (sender, signal, receiver, slot; FormConnections.h keeps only those
//     that close the dialog);
//   - <widget class= name= native=> holding properties, <attribute
//     name="title"> (a tab page's title), widgets, one layout and <zorder>;
//   - <layout class= name=> of a box, grid or form layout, holding its
//     properties and <item row= column= rowspan= colspan= alignment=>, each
//     of a widget, a layout or a <spacer name=>;
//   - per class the properties in kProperties below, each of one kind:
//     a text (<string> or <cstring>, the same text to Qt), a style sheet (a
//     text in the plain subset of FormStyleSheet.h), a bool, a number or a
//     double within its bounds, an enum or a set of the keys listed, a
//     rectangle or size of numbers within the form extent, a size policy, a
//     font (size, weight, bold), an icon or a picture (FormResources.h says
//     whose).
// Numbers that cost storage or painting are bounded: a slider's minimum,
// maximum and value lie in [-5000, 5000], its steps and tick interval in
// [0, 10000], so a slider paints at most 10,001 ticks; the counts of
// FormLimits.h bound a table's rows and columns, a splitter's handle,
// margins, spacings and extents alike.
#pragma once

#include <QByteArray>
#include <QString>

namespace AUILib {

// Why form, as Qt's form reader takes it (FormReading.h), says something the
// table does not admit, for a log; a null text when it says nothing else.
QString FormVocabularyRefused(const QByteArray& form);

} // namespace AUILib
