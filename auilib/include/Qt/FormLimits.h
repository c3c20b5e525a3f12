// Bounds on a form's text, checked before Qt's form reader sees it. That
// reader descends recursively, one call chain per nesting level, and checks
// an element's attributes against each other pairwise: a form made deep or
// wide on purpose overflows the stack or runs for minutes. Anyone can
// encipher a form, so the text is measured first, in one iterative pass.
//
// Loading is not linear in every count either: Qt's builder applies a
// widget's properties and adds tab pages at a cost that grows with those
// already there, and lays out every text when the dialog shows. So the
// limits are a few times what real dialogs use (a large dialog has a few
// hundred elements nested a dozen deep, a few dozen children per element and
// texts of a few hundred bytes), low enough that a form just within all of
// them loads and shows in well under two seconds:
//   - at most kMaxFormBytes bytes of UTF-8 text;
//   - elements nested at most kMaxFormDepth deep (the root element is 1);
//   - at most kMaxFormElements elements in all;
//   - at most kMaxFormChildren elements directly inside one element (the
//     properties of a widget, the pages of a tab widget, the items of a
//     layout);
//   - at most kMaxFormAttributes attributes on one element;
//   - at most kMaxFormText bytes of character data in one piece;
//   - no document type declaration: real forms have none, and the entities
//     it declares could expand into elements this count never sees;
//   - widgets and layouts nested at most kMaxFormNesting deep (the dialog is
//     1). Qt sizes and lays out each level again for the levels inside it:
//     240 nested splitters took seconds to build only to be refused as too
//     big. A real dialog nests a dozen.
//
// Every text of the form may be shown as rich text (a label's text, a text
// edit's html, a tool tip, whether the form gives it as a string or a
// cstring), and Qt lays out a table nested in a table in twice the time of
// the one inside it: 20 nested tables in 700 bytes took most of a minute.
// A table's cells cost in proportion to its rows times its columns, and one
// cell spanning a million columns took a second. So each text is read as
// markup (RichTextShape.h):
//   - tables nested at most kMaxRichTextTables deep in one text: none in
//     another (a 99 by 100 table inside three one-cell tables took 4 s in a
//     label, 16 s in a layout, 13 s as a tool tip; real forms have no table
//     in any rich text);
//   - elements nested at most kMaxRichTextDepth deep in one text;
//   - at most kMaxRichTextElements elements in all the texts of the form
//     (a rich text as Designer writes it has a dozen or two);
//   - no cell spanning more than kMaxRichTextSpan rows or columns, and at
//     most kMaxRichTextCells table cells in all the texts of the form
//     (which bounds their tables too): a table of 1,000 cells shows in 0.03 s
//     in a label or a tool tip, 660 one-cell tables in 0.17 s.
// A translated form is measured as translated: the translations replace its
// texts before it is read.
//
// A few numbers in a form make Qt allocate in proportion to their value, so
// a short form can ask for gigabytes or crash the layout. They are bounded to
// what a dialog on any screen needs:
//   - grid cells: row and column below kMaxFormGridLines, spans from 1 and
//     ending within kMaxFormGridLines (a negative span would reach to the
//     grid's edge; no real form writes one), and at most
//     kMaxFormGridCells rows times columns in one grid or form layout: Qt
//     sizes and lays out every row and column, empty or not (1,600 grids
//     with cells at 0, 0 and 999, 999 took 5 s; the largest real grid has
//     17 rows and 13 columns). A form layout has the columns its builder
//     gives: an item at column 0 stands in the label's, at any other in
//     the field's, and with a column span over 1 across both. Each row
//     has two places, the label's and the field's, and an item spanning
//     the row takes the field's: a label and a spanning item in one row
//     are both placed, laid over each other. A second item holding a
//     widget or a layout in a taken place (two labels, or two of fields
//     and spanning items) is refused, as the builder places only the
//     first, keeps what it made for the other and leaves its widget
//     standing over the layout (a spacer it cannot place shows nothing).
//     Items laid over each other, in a grid's cell, by a grid's spans or
//     by a form layout's spanning item, are priced by what they paint
//     once built (FormPaintPrice.h);
//   - layouts nested directly in layouts (each in an item of the one around
//     it) at most kMaxFormLayoutChain deep: Qt lays out a grid again for
//     every level around it, so each level doubled the time (20 took a
//     second, 31 minutes); real forms nest a chain of 6. At these bounds
//     1,000 grids of 32 by 32 cells show in 0.14 s, a chain of 12 grids in
//     7 ms;
//   - splitters nested in splitters at most kMaxFormSplitterNesting deep:
//     a splitter is priced at the dearest way its handles share its room,
//     each pane laid out at its largest and at its least, so the work
//     doubles with each level (real forms nest 2);
//   - table row and column counts at most kMaxFormTableLines;
//   - a splitter's handle width at most kMaxFormHandleWidth;
//   - widths and heights of geometries and sizes, layout margins and
//     spacings at most kMaxFormExtent pixels, except a maximum size
//     (Designer writes "no maximum" as 16777215, and a maximum allocates
//     nothing); an icon size at most kMaxFormIconSize (Designer writes 16
//     to 64; an icon, and a tool button's arrow beside a text, is drawn at
//     it); frame line widths at most kMaxFormFrameWidth (Designer writes 1
//     to 3; a frame draws each pixel of its lines as a line of its own: 20
//     frames nested with lines 4096 pixels wide took 15 s);
// Every text holds at most kMaxFormCombiningRun combining marks in a row, as
// Unicode's stream-safe text format bounds them: Qt shapes a cluster's
// marks against each other, and "a" with 8,000 acute accents in 48 labels
// took 12.8 s (a cluster of 30 is as cheap as plain text).
// Reflection admits a property by its type, not by what its value costs, so
// the values that cost in proportion are bounded a few times over what real
// forms use (FormVocabulary.h reads them):
//   - an input mask at most kMaxFormMaskLength characters (real masks are
//     up to 41, an IPv6 address): a line edit matches its text against the
//     mask for every character of it, 12 of 16,000 took 20 s;
//   - a date's display format at most kMaxFormFormatLength characters (real
//     ones up to 26): it is parsed and applied at every step and paint;
//   - a hyperlink's text at most kMaxFormLinkText characters (UTF-16 units,
//     as the form gives it; real links are a few words): a hyperlink is rich
//     text in a text document, which Qt's label lays out whole twice for
//     every size asked of it, so 20 wrapped hyperlinks of 16,000 characters
//     took 0.5 to 1.6 s to show (as many plain labels under half a second),
//     at 2,048 characters 0.2 to 0.4 s;
//   - a scroll bar's range and steps within a million of 0: its style
//     divides by the range plus a page, which wraps to 0 over the whole int
//     range (a division by zero at the first paint);
//   - a text edit's fixed line wrap, in columns or pixels, at most
//     kMaxFormExtent: Qt's layout counts pixels in 26.6 fixed point.
// Each is counted whatever kind of value gives it: Qt converts a string, a
// cstring or a number of another kind into an int property, and takes a
// rectangle or size of doubles for one of ints.
// Once built, a dialog whose layout needs more than kMaxFormExtent pixels
// across is refused as well: widgets each within these limits can add up.
//
// The counts are taken twice: on the text as it stands, before any XML
// reader sees it, and on the form as Qt's form reader takes it
// (FormReading.h), which is what the builder then gets. That form must say
// only what the library's own forms say (FormVocabulary.h); the limits, its
// pictures and the resources its texts name (FormResources.h) and what the
// form costs as a whole (FormBudget.h) are checked on what the table admits.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace AUILib {

constexpr int kMaxFormBytes = 1024 * 1024;
constexpr int kMaxFormDepth = 256;
constexpr int kMaxFormElements = 10000;
constexpr int kMaxFormChildren = 1000;
constexpr int kMaxFormAttributes = 64;
constexpr int kMaxFormText = 16 * 1024;
constexpr int kMaxFormGridLines = 128;
constexpr int kMaxFormGridCells = 1024;
constexpr int kMaxFormLayoutChain = 12;
constexpr int kMaxFormTableLines = 1000;
constexpr int kMaxFormHandleWidth = 64;
constexpr int kMaxFormExtent = 4096;
constexpr int kMaxFormFrameWidth = 32;
constexpr int kMaxFormIconSize = 256;
constexpr int kMaxFormCombiningRun = 30;
constexpr int kMaxFormNesting = 32;
constexpr int kMaxFormSplitterNesting = 3;
constexpr int kMaxFormMaskLength = 64;
constexpr int kMaxFormFormatLength = 64;
constexpr int kMaxFormLinkText = 2048;
constexpr int kMaxRichTextTables = 1;
constexpr int kMaxRichTextDepth = 32;
constexpr int kMaxRichTextElements = 2000;
constexpr int kMaxRichTextSpan = 100;
constexpr int kMaxRichTextCells = 1000;

// What the rules counted in a form as the builder gets it: for a form within
// the limits, what the builder makes of it.
struct FormCensus {
    QString breach;           // the first limit broken, or null
    int widgets = 0;          // widget elements: each one asked of the loader
    int layouts = 0;          // layout elements
    int layoutItems = 0;      // items of layouts
    int nesting = 0;          // widgets and layouts nested in each other, at most
    int gridRows = 0;         // rows and columns of the largest grid's cells
    int gridColumns = 0;
    int richTextElements = 0; // markup elements in all the texts
    int richTextCells = 0;    // table cells in all the texts
    QStringList texts;        // every text, as the builder gets it
};

// The form as the builder is to get it, saying only what the table of
// FormVocabulary.h admits, within every limit above and naming no resource
// that is not the program's own; or an empty array and why set to the rule
// broken, for a log. Text that is not well-formed is refused. The cosmetic
// properties the library's widgets cannot show go first, each described in
// dropped (when given) for a log (DropCosmeticProperties).
QByteArray CheckedForm(const QByteArray& form, QString* why, QStringList* dropped = nullptr);

// Which count of the text as it stands, before any XML reader sees it, is
// over its limit, or a null text. For well-formed text every count is
// exact; text that is not is left to the reader to refuse.
QString FormTextBreached(const QByteArray& form);

// Which limit or resource rule the form breaks, or a null text: why
// CheckedForm would refuse it once the table admitted it. The limits hold
// on their own, for forms the table would refuse as well.
QString FormLimitBreached(const QByteArray& form);

// The counts of a form as CheckedForm returned it.
FormCensus CountForm(const QByteArray& checkedForm);

inline bool FormWithinLimits(const QByteArray& form) { return FormLimitBreached(form).isNull(); }

} // namespace AUILib
