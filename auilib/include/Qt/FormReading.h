// A form as Qt's form reader takes it, written back in one spelling.
//
// That reader is lenient where a plain XML reading is not: it compares
// element names without case (<WIDGET> is a widget), finds the <ui> element
// wherever it first starts and reads nothing after it ends, keeps a text's
// pieces between comments but drops those that are only blanks (so
// "&lt;ta<!----> <!---->ble&gt;" is "<table>"), knows attributes by their
// local names (x:class is class; of two, the last counts) and ignores
// namespace declarations. Every rule that guards the form builder reads the
// document made here, and the builder gets that same document, so nothing
// reaches Qt in a spelling the rules did not see. For any form Qt would
// build, it builds the written-back one the same way.
//
// The written-back form: the <ui> element alone in UTF-8, element names
// folded to lower case, each element's attributes once each by local name,
// no comments, processing instructions or character data sections, and the
// text pieces Qt keeps, in order, those between two tags joined into one
// text, a carriage return among them written as a character reference (as a
// character, the next reading would make it a line feed). A text of blanks
// alone is not written: Qt's reader drops such a text when it reads it as
// written here, so it is an empty text (an empty picture name, not " ") to
// every rule as to the builder, however the form spelt the blanks
// ("&#32;", "&#10;", a character data section).
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace AUILib {

// The form written back, or an empty array with why set to the reason the
// form cannot be read (for a log). A form with a document type declaration,
// an encoding other than UTF-8, no <ui> element or XML that is not
// well-formed up to the end of <ui> is refused.
QByteArray ReadFormAsBuilt(const QByteArray& form, QString* why);

// The written-back form without the elements that start at the given
// indices among all element starts (ascending), each with all it holds;
// the rest as it was. The form as it was when it is not well-formed.
QByteArray WithoutElements(const QByteArray& form, const std::vector<int>& starts);

// The written-back form with the text of each element that starts at a
// given index among all element starts replaced by the text given for it;
// the rest as it was. Only for elements that hold text and no elements (a
// value's text as its one spelling). The form as it was when it is not
// well-formed.
QByteArray WithTexts(const QByteArray& form, const std::map<int, QString>& texts);

// Whether text is only the blanks of XML (space, tab, line feed, carriage
// return), or empty: a text Qt's form reader drops when it reads it as
// characters.
bool BlankText(const QString& text);

// The form with every text marked as one the builder is not to translate
// (notr="true"), else as it was. Qt's builder passes every other text
// through the catalogues installed in Qt, after the rules read it, and again
// whenever the language changes; the library translates a form itself,
// before the rules. An empty array for a form that is not well-formed.
QByteArray MarkedUntranslated(const QByteArray& form);

} // namespace AUILib
