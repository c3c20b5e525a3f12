// The shape of a text read as the markup of Qt's rich text: how deep its
// elements and its tables nest, how many elements it has and how large the
// tables Qt would build of it are. It reads the markup as Qt's reader does
// where that matters for the counts (every '<' begins a tag, names and values
// are read with their quotes and character references undone, except that
// single quotes keep references and go on past a quote after a backslash;
// tags inside a style are tags) and where it cannot be sure it counts more,
// never less: an element left open stays open, except that an element Qt
// allows only inside certain others goes into the innermost of them open,
// closing what lies between, or to the top when none is (a cell into a row,
// a row into a table or table section, a section or caption into a table, a
// definition into its list, a body out of a head), a td or tr outside any row
// or table first gets a made-up one, and a paragraph or list item is closed
// by the next of its kind; an end tag closes the innermost open element of
// its name and is ignored when none is open; a comment ends at the first '>'.
//
// A cell's colspan and rowspan are read as Qt reads them: the attribute's
// name in any case, the last value QString::toInt can read (blanks around the
// number, a sign, leading zeros; not "5px", not past int range), at least 1;
// a value it cannot read leaves the span as it was, 1 at first. Qt builds a
// table of as many columns as its widest row, where a row's cells begin past
// the columns that cells of the rows above still cover with their rowspans.
// So a table counts here as rows times columns, its rows counted as reaching
// as far as any rowspan does and each row as wide as its own colspans plus
// those of the cells above still spanning into it.
#pragma once

#include <QString>

#include <climits>

namespace AUILib {

struct RichTextShape {
    int depth = 0;      // elements nested in each other, at most
    int tables = 0;     // tables nested in each other, at most
    int elements = 0;   // start tags
    // As counts of a measured text these start at 0, but as limits they
    // start unbounded: limits that name only the counts above bound only
    // those.
    int span = INT_MAX;    // the largest colspan or rowspan of a cell
    int cells = INT_MAX;   // rows times columns of every table, at most
};

// The shape of text, read no further than where one of its counts first
// passes the same count of limits (then that count is over its limit and
// the others are those so far). A limit of INT_MAX bounds nothing; counts
// that would pass it stay at INT_MAX.
RichTextShape MeasureRichText(const QString& text, const RichTextShape& limits);

} // namespace AUILib
