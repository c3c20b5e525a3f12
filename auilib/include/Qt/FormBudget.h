// What a form costs as a whole. Every value of a form is bounded on its own
// (FormVocabulary.h, FormLimits.h), but admitted values cost together: one
// table of a thousand rows by a thousand columns took four seconds of
// processor time and 60 of them half a gigabyte; every rule of a style sheet
// is matched against every widget below the widget that has it, so 30
// nested sheets over 900 labels took half a minute; a long text is laid out
// again for every width its label is asked about, at a cost that grows with
// its font. So a form, as the table admitted it, is costed before it is
// built, and refused when any part of it is over its budget:
//   - widgets: every widget element, weighted by the widgets Qt makes for
//     it (a table has a viewport, two headers and their scroll bars, a
//     combo box its popup and list, a button box its buttons);
//   - table cells: rows times columns, over all tables, whether given as
//     counts or as the rows and columns the builder makes one by one;
//   - style-sheet work: the selectors and declarations of each widget's
//     sheet, times the weighted widgets it reaches (the widget and every
//     widget below it);
//   - text work: the characters of every text, a widget's items' texts
//     among them, times the point size it is shown at (the widget's font,
//     an item's own, or that of the nearest widget above that sets one; a
//     rich text's own font sizes where larger), at least
//     kBudgetDefaultPoints; a combining mark stacked on a letter past the
//     third counts twice, for its cluster's shaping (24 labels of 8,000
//     characters in clusters of a letter and 30 marks took 0.77 s, three
//     times plain letters). A plain text edit's own text counts
//     kBudgetPlainTextEditWeight times: the edit breaks its lines anywhere,
//     a character or two to a line when it is narrow, and lays a block out
//     whole at every size it is given (25 edits of 16,000 characters 16
//     pixels wide took 4 to 5 s, about eight times as many characters in
//     wrapped labels; Qt's builder alone 1.7 s), and it varies from one
//     run to the next by as much as 1.8 times, with the memory it takes
//     (three of 16,000 took 0.8 to 1.5 s). So a form's plain text edits hold
//     at most about 33,000 characters at 12 points: two edits of 16,000 at
//     their dearest width (0.6 to 1.0 s). A rich
//     text may not ask for a font larger than the table's largest,
//     kBudgetLargestPoints. A text edit breaks a word
//     that does not fit its line anywhere, after looking for the word's end,
//     for each line anew: the text of a text edit may hold no run of more
//     than kMaxTextEditRun characters without a place to break a line (16
//     plain text edits of one 16,000 character word took 19 s, 4 text
//     edits wrapping it at a fixed column of 1 took 9 s), and a text edit
//     wrapping at a fixed column or width wraps at kMinTextEditWrap or more
//     (columns or pixels: a line for every character or two costs as much
//     as a word's end sought);
//   - large text: the characters shown at kBudgetLargePoints or more (a
//     widget's font, a sheet's font size reaching it, a rich text's own
//     sizes), over all texts. Qt draws glyphs above about 64 pixels outside
//     its glyph cache, and a wrapped label lays out and draws its whole text
//     on every paint: six 16,000 character labels at 72 points took 6 s,
//     Thai or Devanagari 9 to 11 s. Real forms show at most 26 characters
//     at 16 points or more in one text.
// What the form paints (the area of its widgets, nested and laid over one
// another, its tool buttons' arrows and its scaled pictures) is not
// forecast from the text: it is measured on the window Qt built, before it
// paints (FormPaintPrice.h).
// The budgets are set from what a form at the edge of each costs, measured
// (release build, processor time to load, show and paint, the form's tool
// tips shown): 50,000 cells take 0.01 s in two tables, 0.3 s in one under a
// header sheet; 200,000 of sheet work over 900 labels 0.17 s; 4.8 million
// of text in 16 KB wrapped labels at 12 points 0.37 s, at 15 points 0.35 s;
// 512 large characters at 72 points 3 ms in Latin, 4 ms in Thai, 7 ms in
// Devanagari; 320 list widgets 0.2 s; 900 placed group boxes side by side
// with the widest sheet borders 0.39 s; none keeps more than 70 MB. A form
// near every budget at once loads, shows and paints in 0.75 to 0.95 s (Qt's
// builder alone 0.35 to 0.45 s), within two seconds and 500 MB with room on
// a loaded machine. Real forms use a
// small part of each: at most 108 widgets and 26 characters at 16 points or
// more in one text; the library's own forms use at most 4% of any budget
// (the forms' tests print their use).
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace AUILib {

constexpr long long kBudgetWidgets = 3200;
constexpr long long kBudgetTableCells = 50000;
constexpr long long kBudgetSheetWork = 200000;
constexpr long long kBudgetTextWork = 4800000;
constexpr int kBudgetDefaultPoints = 12;
constexpr long long kBudgetPlainTextEditWeight = 12;
constexpr int kBudgetLargestPoints = 72;
constexpr int kBudgetLargePoints = 16;
constexpr long long kBudgetLargeCharacters = 512;
constexpr int kMaxTextEditRun = 64;
constexpr int kMinTextEditWrap = 40;

struct FormCost {
    QString breach;            // a rich text over the largest font, a text edit's unbroken run, or null
    long long widgets = 0;     // weighted
    long long tableCells = 0;
    long long sheetWork = 0;
    long long textWork = 0;
    long long largeCharacters = 0;
};

// What a form as the builder gets it (FormReading.h), admitted by the table
// (FormVocabulary.h), costs.
FormCost CostOfForm(const QByteArray& built);

// One part of a budget: what is used of it, the budget, and what it counts.
struct BudgetPart {
    long long used;
    long long budget;
    const char* what;
};

// The first part over its budget, named with both figures for a log, or a
// null text.
QString FirstPartOverBudget(std::initializer_list<BudgetPart> parts);

// Which budget cost is over, named with both figures for a log, or a null
// text when it is within all of them.
QString FormBudgetExceeded(const FormCost& cost);

} // namespace AUILib
