// The style sheets a form may give a widget. Qt's style-sheet reader does
// more than colour a widget: a "qproperty-" declaration sets any property
// of every widget its selector reaches (a label's text, rich text and all,
// after every rule on the form has run; a table's row count), url() and
// images read files, and its scanner skips comments, "<!--" and "-->" where
// another reading of the same text would not. The library's own forms give
// at most a plain sheet of colours, so a form's sheet keeps to a plain
// subset that has one reading only:
//   - either declarations alone (a widget's own sheet), or rules of
//     selectors and declarations in braces;
//   - selectors of class names and "*", "#name", ".Class", pseudo-states
//     (":hover", ":!active") and sub-controls ("::item"), joined by blanks,
//     ">" and commas;
//   - declarations only of the properties the library's own sheets set
//     (colours, borders, outline, text alignment, font weight, minimum
//     sizes, margins, an item's height);
//   - values of keywords, numbers with a unit, "#" colours and rgb()/rgba();
//   - every number at most kMaxStyleSheetLength pixels either way, in any
//     unit a sheet may use (none, px, %, pt, em and ex, an em read as the
//     line height of the largest font a form may give). A sheet sizes
//     widgets when they are polished and windows made later (a tool tip, a
//     combo box's popup), where the form's own checks no longer look: one
//     box adds a width, two margins and two borders, five lengths of at most
//     a quarter of the form extent;
//   - border and outline widths and radii at most kMaxStyleSheetBorder
//     pixels, and font sizes at most 72 points (see FormBudget.h);
//   - nothing else: no comments, quoted strings, url(), backslashes,
//     "@" rules, "!important", attribute selectors, "<!--" or "-->".
#pragma once

#include <QString>

namespace AUILib {

constexpr int kMaxStyleSheetLength = 1024;
constexpr int kMaxStyleSheetBorder = 32;

// Why a form may not give sheet as a style sheet, for a log, or a null text
// when it keeps to the plain subset.
QString FormStyleSheetRefused(const QString& sheet);

// The work of matching sheet, as read above, against one widget it reaches
// (FormBudget.h): each simple selector is matched (a selector part by part
// from the right, each descendant part walking up the widget's parents; a
// widget's own sheet of declarations alone has one, the widget itself), and
// each declaration of a matching rule is applied. For a sheet the subset
// admits; of another, what is read up to where it leaves the subset.
long long StyleSheetWork(const QString& sheet);

// The largest font size sheet sets, in points (Qt reads a sheet's font size
// in points or pixels only), or 0.
double StyleSheetFontPoints(const QString& sheet);

} // namespace AUILib
