// What a form may say: what the form editor writes for the classes the
// library has, and no more. Qt's form builder sets any property of any
// class from any kind of value it can convert, so everything outside this
// vocabulary is refused, with its reason, before Qt sees the form. The
// rules of FormLimits.h and FormResources.h then run on what it admitted.
//
// The vocabulary, as a form may use it:
//   - <ui> holding <class>, the dialog's <widget>, <customwidgets> (only
//     the library's own classes over the Qt class they extend),
//     <resources>, <connections> (FormConnections.h keeps only those that
//     close the dialog), <buttongroups> (exclusive or not) and the editor's
//     notes, read and passed over: <author>, <comment>, <exportmacro>,
//     <pixmapfunction>, <tabstops>, <slots>, <includes>, <layoutfunction>,
//     a connection's <hints>; <layoutdefault> gives every layout a margin
//     and spacing, bounded as a layout's own;
//   - <widget class= name= native=> of a class the library has (or the few
//     plain Qt classes forms hold that it has no control for, which Qt's
//     builder makes as its own widgets), holding properties,
//     attributes (a page's title, icon and tips, a button's group, a
//     table's or tree's header settings), widgets, one layout, <zorder>,
//     and for a combo box, a list or a table the items, rows and columns
//     Qt's builder fills it with. A class the library has no control for,
//     the application's own classes and actions are refused;
//   - <layout> of a box, grid or form layout, with its stretches and least
//     row and column sizes, holding its properties and items, each of a
//     widget, a layout or a <spacer>;
//   - a property is admitted by Qt's own reflection: one the Qt class
//     declares designable and writable (QMetaProperty), given as a value of
//     its declared type: a text (<string> or <cstring>, with the editor's
//     notes), a bool, a whole number within the type, a double, an enum or
//     a set of the enumerator's keys as Qt's builder reads them (with case
//     and scope), a rectangle or size within the form extent, a size policy
//     (also in its old spelling), a font (family, size, weight, styles), an
//     icon or a picture (FormResources.h says whose), a date, a time, a
//     locale or a cursor. Any other type (a palette, a brush) is refused;
//   - in front of reflection, kProperties reads the values that cost or
//     reach out: style sheets (the plain subset of FormStyleSheet.h), the
//     text formats a label may have (no Markdown), a line's orientation,
//     the margins and spacings the editor writes for layouts, and numbers
//     that size storage or painting. A text edit's html, which the editor
//     writes for any text edit given a text, is read as rich text under the
//     limits of every text (FormLimits.h); its markdown stays refused.
// Numbers that cost storage or painting are bounded: a slider's range,
// value and steps may be any Qt takes (a range alone paints nothing), and
// the ticks it shows, where its tick position shows any, number at most
// 10,001: its range over its tick interval, or with none over its page step
// (SliderTicks.h), whatever order the form gives them in; the counts of
// FormLimits.h bound a table's rows and columns, a splitter's handle,
// margins, spacings, frame lines, icon sizes, indents and extents alike;
// every other number reflection finds has a range of its own, a few times
// what real forms write where its value costs (bench_forms walks every
// one at its dearest, side by side and nested); a table's
// rows and columns given as items have at most as many cells as the
// form budget's (FormBudget.h); a scroll bar's range, an input mask, a
// date's display format and a text edit's wrap column as FormLimits.h says.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct QMetaObject;

namespace AUILib {

// Why form, as Qt's form reader takes it (FormReading.h), says something the
// vocabulary does not admit, for a log; a null text when it says nothing else.
// A value is admitted in every spelling Qt's reader reads, with the meaning
// it gives it: a bool of any text ("true" is true, anything else false), a
// number as QString reads it (blanks around it, a sign, leading zeros), an
// enum's key with any scope or none, a set's keys with blanks around them.
// For an admitted form, spelt (when given) is the form with each such value
// in its one spelling ("false", "12", "RichText", "Qt::AlignLeft|Qt::AlignTop"),
// which every later rule and the builder read: the form itself when it has
// none.
QString FormVocabularyRefused(const QByteArray& form, QByteArray* spelt = nullptr);

// The form, as Qt's form reader takes it, without the cosmetic properties
// the library's widgets cannot show as the form means them (a palette, a
// list's gap between items): each goes whole, described in dropped for a
// log, and the form loads without it. A form with none is returned as it
// was.
QByteArray DropCosmeticProperties(const QByteArray& form, QStringList* dropped);

// Whether a widget of className is made by Qt's form builder as Qt's own
// widget, with no control: a class the vocabulary admits that the library
// has no control for (a frame, a tool button, a main window).
bool FormClassBuiltByQt(const QString& className);

// The widget classes a form may name, each with the Qt class whose
// properties the vocabulary admits for it.
std::vector<std::pair<QString, const QMetaObject*>> FormWidgetClasses();

// A property of a number, a size or a rectangle the vocabulary admits for a
// widget class, with the value element a form gives it in and the range
// admitted (of a rectangle or size: of its width and height).
struct FormNumberProperty {
    QString name;
    QString element;   // "number", "double", "rect" or "size"
    double low;
    double high;
};

// Every such property of className, for the benchmark that walks them.
std::vector<FormNumberProperty> FormNumberProperties(const QString& className);

} // namespace AUILib
