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
//   - table cells: rows times columns, over all tables;
//   - style-sheet work: the selectors and declarations of each widget's
//     sheet, times the weighted widgets it reaches (the widget and every
//     widget below it);
//   - text work: the characters of every text times the point size it is
//     shown at (the widget's font, or that of the nearest widget above that
//     sets one; a rich text's own font sizes where larger), at least
//     kBudgetDefaultPoints. A rich text may not ask for a font larger than
//     the table's largest, kBudgetLargestPoints.
// The budgets are set so that a form at all four at once loads, shows and
// paints in well under two seconds of processor time and 500 MB; the
// library's own forms use a small fraction of each (see the forms' tests).
#pragma once

#include <QByteArray>
#include <QString>

namespace AUILib {

constexpr long long kBudgetWidgets = 3200;
constexpr long long kBudgetTableCells = 50000;
constexpr long long kBudgetSheetWork = 200000;
constexpr long long kBudgetTextWork = 12000000;
constexpr int kBudgetDefaultPoints = 12;
constexpr int kBudgetLargestPoints = 72;

struct FormCost {
    QString breach;            // a rich text over the largest font, or null
    long long widgets = 0;     // weighted
    long long tableCells = 0;
    long long sheetWork = 0;
    long long textWork = 0;
};

// What a form as the builder gets it (FormReading.h), admitted by the table
// (FormVocabulary.h), costs.
FormCost CostOfForm(const QByteArray& built);

// Which budget cost is over, named with both figures for a log, or a null
// text when it is within all of them.
QString FormBudgetExceeded(const FormCost& cost);

} // namespace AUILib
