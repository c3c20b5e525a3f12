// The shape of a text read as the markup of Qt's rich text: how deep its
// elements and its tables nest and how many elements it has. It reads the
// markup as Qt's reader does where that matters for the counts (every '<'
// begins a tag, names are read with their quotes and character references
// undone, tags inside a style are tags) and where it cannot be sure it counts
// more, never less: an element left open stays open, except that a cell goes
// into the innermost row and a row into the innermost table or table section,
// closing what lies between, a cell or row outside one gets a made-up table,
// and a paragraph or list item is closed by the next of its kind; an end tag
// closes the innermost open element of its name and is ignored when none is
// open; a comment ends at the first '>'.
#pragma once

#include <QString>

namespace AUILib {

struct RichTextShape {
    int depth = 0;      // elements nested in each other, at most
    int tables = 0;     // tables nested in each other, at most
    int elements = 0;   // start tags
};

// The shape of text, read no further than where one of its counts first
// passes the same count of limits (then that count is over its limit and
// the others are those so far).
RichTextShape MeasureRichText(const QString& text, const RichTextShape& limits);

} // namespace AUILib
