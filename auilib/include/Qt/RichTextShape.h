// The shape of a text read as the markup of Qt's rich text: how deep its
// elements and its tables nest and how many elements it has. It reads the
// markup as Qt's reader does where that matters for the counts, and where it
// cannot be sure it counts more, never less: an element left open stays
// open (except the ones Qt closes by themselves: a paragraph, list item,
// table row or cell closed by the next of its kind), an end tag closes the
// innermost open element of its name and is ignored when none is open, and
// the content of a style or script element is counted but closes nothing.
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
