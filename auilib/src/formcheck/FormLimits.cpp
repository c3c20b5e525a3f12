// The form check: what a form, read from a file the program does not
// control, may make the library's controls do. A form goes through it in
// this order:
//   1. read (FormReading): the text as Qt's builder will read it, refused
//      where it is not well-formed;
//   2. vocabulary (FormVocabulary, FormEnumProps, FormStyleSheet): only the
//      classes, properties, values and sheets the table admits;
//   3. limits (this file, FormBudget, FormResources, FormConnections): the
//      counts and sizes the form text may reach, the resources it names,
//      the connections it asks for;
//   4. build (KwQUiLoader, SliderTicks): Qt's builder, making the library's
//      controls;
//   5. price (FormPaintPrice, PaintWeights): what the built window will
//      paint, measured laid out as it shows, before it paints;
//   6. hold (WindowGrowthHold): the same price kept on every size the
//      window takes afterwards.
// The dialog (DialogImplQt.cpp) runs the steps; any step refuses a form
// with one logged line saying why.

#include "FormLimits.h"

#include "FormBudget.h"
#include "FormReading.h"
#include "FormResources.h"
#include "FormVocabulary.h"
#include "RichTextShape.h"

#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

namespace AUILib {

namespace {

bool StartsWith(const char* at, const char* end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
}

// Position just past the first terminator at or after from, or end when
// there is none (the rest is unterminated markup the reader will refuse).
const char* PastTerminator(const char* from, const char* end, const char* terminator)
{
    const std::size_t length = std::strlen(terminator);
    for (const char* at = from; static_cast<std::size_t>(end - at) >= length; ++at) {
        if (std::memcmp(at, terminator, length) == 0)
            return at + length;
    }
    return end;
}

// Whether text, read as a number, lies in [low, high]. Text that is no
// number counts as the value unreadable: Qt's form reader takes it as 0.
bool NumberIn(const QStringRef& text, long long low, long long high, long long unreadable = 0)
{
    bool ok = false;
    long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        value = unreadable;
    return value >= low && value <= high;
}

bool GridCellWithin(const QXmlStreamAttributes& attributes)
{
    const QStringRef row = attributes.value(QLatin1String("row"));
    const QStringRef column = attributes.value(QLatin1String("column"));
    const QStringRef rowSpan = attributes.value(QLatin1String("rowspan"));
    const QStringRef columnSpan = attributes.value(QLatin1String("colspan"));
    const long long last = kMaxFormGridLines - 1;
    if (!NumberIn(row, 0, last) || !NumberIn(column, 0, last))
        return false;
    // A span ends within the grid: position and span together.
    const long long rowAt = row.trimmed().toLongLong();
    const long long columnAt = column.trimmed().toLongLong();
    return (rowSpan.isNull() || NumberIn(rowSpan, 1, kMaxFormGridLines - rowAt)) &&
           (columnSpan.isNull() || NumberIn(columnSpan, 1, kMaxFormGridLines - columnAt));
}

// Whether text, read as Qt reads a number of any kind into an int or a
// double property, is at most limit. Text that is no number is 0 to Qt.
bool ValueWithin(const QString& text, long long limit)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = 0;
    return value <= static_cast<double>(limit);   // false for not-a-number too
}

bool CombiningMark(uint point)
{
    const QChar::Category category = QChar::category(point);
    return QChar::combiningClass(point) != 0 || category == QChar::Mark_NonSpacing ||
           category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// The longest run of combining marks (non-starters, or marks of any kind)
// in text as shown: markup skipped, a character reference ("&#769;",
// "&#x301;") read as the character it stands for. Read here without Qt's
// rich-text reader, which would fetch what the markup names before the
// resource rules have looked at it. Qt shapes a cluster's marks against
// each other: "a" and 8,000 acute accents in 48 labels took 12.8 s, shown
// one character wide.
int LongestShownMarkRun(const QString& text)
{
    int longest = 0;
    int run = 0;
    bool inTag = false;
    const QVector<uint> points = text.toUcs4();
    for (int at = 0; at < points.size(); ++at) {
        uint point = points[at];
        if (point == '<')
            inTag = true;
        if (inTag) {
            inTag = point != '>';
            continue;
        }
        if (point == '&' && at + 2 < points.size() && points[at + 1] == '#') {
            const bool hex = points[at + 2] == 'x' || points[at + 2] == 'X';
            uint value = 0;
            int end = at + (hex ? 3 : 2);
            for (; end < points.size() && end < at + 12; ++end) {
                const uint digit = points[end];
                if (digit >= '0' && digit <= '9')
                    value = value * (hex ? 16 : 10) + (digit - '0');
                else if (hex && ((digit | 0x20) >= 'a' && (digit | 0x20) <= 'f'))
                    value = value * 16 + ((digit | 0x20) - 'a' + 10);
                else
                    break;
            }
            if (end > at + (hex ? 3 : 2) && value <= 0x10FFFF) {
                point = value;
                at = end < points.size() && points[end] == ';' ? end : end - 1;
            }
        }
        run = CombiningMark(point) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A rectangle or size: Qt takes either kind, of ints or of doubles, for a
// geometry or a size property.
bool Extent(const QStringRef& name)
{
    return name == QLatin1String("rect") || name == QLatin1String("rectf") || name == QLatin1String("size") ||
           name == QLatin1String("sizef");
}

// The largest value of a number property that sizes storage, or -1 for
// other properties.
long long NumberPropertyLimit(const QStringRef& property)
{
    static const struct {
        const char* name;
        int limit;
    } kLimits[] = {
        {"rowCount", kMaxFormTableLines},   {"columnCount", kMaxFormTableLines},
        {"handleWidth", kMaxFormHandleWidth}, {"margin", kMaxFormExtent},
        {"leftMargin", kMaxFormExtent},     {"topMargin", kMaxFormExtent},
        {"rightMargin", kMaxFormExtent},    {"bottomMargin", kMaxFormExtent},
        {"spacing", kMaxFormExtent},        {"horizontalSpacing", kMaxFormExtent},
        {"verticalSpacing", kMaxFormExtent}, {"lineWidth", kMaxFormFrameWidth},
        {"midLineWidth", kMaxFormFrameWidth},
    };
    for (const auto& entry : kLimits) {
        if (property == QLatin1String(entry.name))
            return entry.limit;
    }
    return -1;
}

// Grid cells, the numbers that size storage, the nesting of widgets and
// layouts and the shape of every text's markup, read with an XML reader from
// the form as the builder gets it: the text has passed the counts, so this
// pass is short. A reader error ends it; the form reader refuses the same
// text.
FormCensus Census(const QByteArray& form)
{
    FormCensus census;
    QXmlStreamReader reader(form);
    QString property;         // name of the innermost open property
    bool inExtent = false;    // inside a rectangle or size whose extent counts
    int nesting = 0;          // widgets and layouts open
    // Per open element: whether it is a layout (its items are the layout's),
    // whether it is a grid, and its text so far.
    struct Open {
        bool layout;
        bool grid;        // a grid or form layout: its items stand in cells
        bool property;
        QString text;
        bool item = false;
        bool gridLayout = false;   // a grid layout, which the census reports
        bool form = false;         // a form layout: each row has a label's place and a field's
        QSet<int> taken = {};      // of a form layout: the places its items took, row * 2 + place
        // Of an item of a form layout: the place it takes (0 the label's,
        // 1 the field's), and whether it holds a widget or a layout (a
        // spacer paints nothing).
        int row = 0;
        int place = -1;
        bool holds = false;
        bool link = false;       // a hyperlink widget
        bool linkText = false;   // a hyperlink's text property
        int chain = 0;         // of a layout: layouts nested directly in layouts, it the last
        int splitters = 0;     // splitters open around and at the element, it included
        long long rows = 0;    // of a grid: the rows and columns its cells reach
        long long columns = 0;
    };
    std::vector<Open> open;
    auto breach = [&](const QString& why) {
        census.breach = why;
        return census;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Every text may be shown as rich text (a label's text, a tool
            // tip, a text edit's html, given as a string or a cstring), so
            // each is measured as markup once its element ends. The builder
            // keeps no piece that is only blanks.
            if (!open.empty() && !reader.isWhitespace())
                open.back().text += reader.text();
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            const QStringRef name = reader.name();
            // Qt's builder cannot put a second item in a place of a form
            // layout's row that an item took: it keeps the item it made for
            // it (a leak for every such item) and leaves its widget standing
            // where it was made, over the layout. No form editor writes one.
            // (A spacer it cannot place costs a few bytes and shows nothing.)
            if (!open.empty() && open.back().item && open.back().place >= 0) {
                const Open& item = open.back();
                Open& form = open[open.size() - 2];
                const int cell = item.row * 2 + item.place;
                if (form.taken.contains(cell) && item.holds)
                    return breach(item.place == 0
                                      ? QStringLiteral("a second item in the label's place of a form layout's row "
                                                       "%1, which Qt's builder cannot place")
                                            .arg(item.row)
                                      : QStringLiteral("a second item in the field's place of a form layout's row "
                                                       "%1 (a field, or an item spanning the row), which Qt's "
                                                       "builder cannot place")
                                            .arg(item.row));
                form.taken.insert(cell);
            }
            if (name == QLatin1String("property"))
                property.clear();
            else if (Extent(name))
                inExtent = false;
            else if (name == QLatin1String("widget") || name == QLatin1String("layout"))
                --nesting;
            const QString text = open.empty() ? QString() : open.back().text;
            if (!open.empty())
                open.pop_back();
            if (text.isEmpty())
                continue;
            // A hyperlink is rich text in a text document, which Qt's label
            // lays out whole twice for every size asked of it (at the width
            // asked, then back at its own): bounded shorter than any text.
            if (!open.empty() && open.back().linkText && text.size() > kMaxFormLinkText)
                return breach(QStringLiteral("a hyperlink's text of %1 characters, over %2")
                                  .arg(text.size())
                                  .arg(kMaxFormLinkText));
            census.texts << text;
            RichTextShape limits;
            limits.depth = kMaxRichTextDepth;
            limits.tables = kMaxRichTextTables;
            limits.elements = kMaxRichTextElements - census.richTextElements;
            limits.span = kMaxRichTextSpan;
            limits.cells = kMaxRichTextCells - census.richTextCells;
            const RichTextShape shape = MeasureRichText(text, limits);
            if (shape.tables > kMaxRichTextTables)
                return breach(QStringLiteral("rich text with tables nested more than %1 deep").arg(kMaxRichTextTables));
            if (shape.depth > kMaxRichTextDepth)
                return breach(QStringLiteral("rich text with elements nested more than %1 deep").arg(kMaxRichTextDepth));
            if (shape.span > kMaxRichTextSpan)
                return breach(QStringLiteral("rich text with a cell spanning more than %1 rows or columns")
                                  .arg(kMaxRichTextSpan));
            census.richTextElements += shape.elements;
            if (census.richTextElements > kMaxRichTextElements)
                return breach(QStringLiteral("more than %1 rich text elements").arg(kMaxRichTextElements));
            census.richTextCells += shape.cells;
            if (census.richTextCells > kMaxRichTextCells)
                return breach(QStringLiteral("more than %1 rich text table cells").arg(kMaxRichTextCells));
            // As Unicode's stream-safe text format bounds them.
            const int marks = LongestShownMarkRun(text);
            if (marks > kMaxFormCombiningRun)
                return breach(QStringLiteral("a text with %1 combining marks in a row, over %2")
                                  .arg(marks)
                                  .arg(kMaxFormCombiningRun));
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        const bool inLayout = !open.empty() && open.back().layout;
        const bool inGrid = !open.empty() && open.back().grid;
        const bool layout = name == QLatin1String("layout");
        const QStringRef layoutClass = reader.attributes().value(QLatin1String("class"));
        Open element{layout,
                     layout && (layoutClass == QLatin1String("QGridLayout") ||
                                layoutClass == QLatin1String("QFormLayout")),
                     name == QLatin1String("property"), QString()};
        element.item = name == QLatin1String("item");
        element.link = name == QLatin1String("widget") &&
                       reader.attributes().value(QLatin1String("class")) == QLatin1String("HyperLinkElement");
        element.linkText = element.property && !open.empty() && open.back().link &&
                           reader.attributes().value(QLatin1String("name")) == QLatin1String("text");
        element.gridLayout = layout && layoutClass == QLatin1String("QGridLayout");
        element.form = layout && layoutClass == QLatin1String("QFormLayout");
        if (layout) {
            // Qt lays out a grid or form layout again for each level of
            // layouts directly around it: each level doubled the time, 20
            // took a second, 31 minutes. Real forms nest a chain of 6.
            const bool inItemOfLayout = open.size() >= 2 && open.back().item && open[open.size() - 2].layout;
            element.chain = inItemOfLayout ? open[open.size() - 2].chain + 1 : 1;
            if (element.chain > kMaxFormLayoutChain)
                return breach(QStringLiteral("layouts nested directly in layouts more than %1 deep")
                                  .arg(kMaxFormLayoutChain));
        }
        if ((name == QLatin1String("widget") || layout) && !open.empty() && open.back().item)
            open.back().holds = true;
        // A splitter is priced at the dearest way its handles can share its
        // room, each pane laid out at its largest and at its least, and the
        // panes of a splitter within it again in each of those: the work
        // doubles with each splitter nested in another. Real forms nest 2.
        element.splitters = open.empty() ? 0 : open.back().splitters;
        if (name == QLatin1String("widget") &&
            reader.attributes().value(QLatin1String("class")) == QLatin1String("QSplitter") &&
            ++element.splitters > kMaxFormSplitterNesting)
            return breach(QStringLiteral("splitters nested in splitters more than %1 deep").arg(kMaxFormSplitterNesting));
        open.push_back(element);
        if (name == QLatin1String("widget") || layout) {
            ++(layout ? census.layouts : census.widgets);
            census.nesting = std::max(census.nesting, ++nesting);
            if (nesting > kMaxFormNesting)
                return breach(QStringLiteral("widgets and layouts nested more than %1 deep").arg(kMaxFormNesting));
        } else if (name == QLatin1String("item")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!GridCellWithin(attributes))
                return breach(QStringLiteral("a grid cell outside %1 rows and columns").arg(kMaxFormGridLines));
            if (inLayout)
                ++census.layoutItems;
            if (inGrid) {
                const QStringRef rowSpan = attributes.value(QLatin1String("rowspan"));
                const QStringRef columnSpan = attributes.value(QLatin1String("colspan"));
                Open& grid = open[open.size() - 2];
                const int column = attributes.value(QLatin1String("column")).toInt();
                const int columnsSpanned = columnSpan.isNull() ? 1 : columnSpan.toInt();
                grid.rows = std::max<long long>(grid.rows, attributes.value(QLatin1String("row")).toInt() +
                                                               (rowSpan.isNull() ? 1 : rowSpan.toInt()));
                // Qt's builder gives a form layout's item the label's role
                // at column 0, the field's at any other, and with a column
                // span over 1 the spanning role, laid out across both
                // columns.
                const bool spanning = columnsSpanned > 1;
                grid.columns = std::max<long long>(
                    grid.columns, grid.form ? (column == 0 && !spanning ? 1 : 2) : column + columnsSpanned);
                // A row holds a spanning item in the field's place: beside a
                // label (both placed, laid over each other and priced by what
                // they paint), not beside a field.
                if (grid.form) {
                    Open& item = open.back();
                    item.row = attributes.value(QLatin1String("row")).toInt();
                    item.place = column == 0 && !spanning ? 0 : 1;
                }
                if (grid.gridLayout) {
                    census.gridRows = std::max<int>(census.gridRows, static_cast<int>(grid.rows));
                    census.gridColumns = std::max<int>(census.gridColumns, static_cast<int>(grid.columns));
                }
                // Qt sizes and lays out every row and column, empty or not.
                if (grid.rows * grid.columns > kMaxFormGridCells)
                    return breach(QStringLiteral("a grid of more than %1 cells (rows times columns)")
                                      .arg(kMaxFormGridCells));
            }
        } else if (name == QLatin1String("property")) {
            property = reader.attributes().value(QLatin1String("name")).toString();
        } else if (Extent(name)) {
            inExtent = property != QLatin1String("maximumSize");
        } else if (inExtent && (name == QLatin1String("width") || name == QLatin1String("height"))) {
            const QString text = reader.readElementText();
            open.pop_back();   // read to its end
            if (!ValueWithin(text, kMaxFormExtent))
                return breach(QStringLiteral("a width or height over %1 pixels").arg(kMaxFormExtent));
            // An icon is drawn at this size.
            if (property == QLatin1String("iconSize") && !ValueWithin(text, kMaxFormIconSize))
                return breach(QStringLiteral("an icon size over %1 pixels").arg(kMaxFormIconSize));
        } else if (open.size() >= 2 && open[open.size() - 2].property && NumberPropertyLimit(QStringRef(&property)) >= 0) {
            // Qt converts a string, a cstring or a number of any kind into
            // the property's number: each is counted as that number.
            const long long limit = NumberPropertyLimit(QStringRef(&property));
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            open.pop_back();   // read to its end
            if (!ValueWithin(text, limit))
                return breach(QStringLiteral("%1 over %2").arg(property).arg(limit));
        }
    }
    return census;
}

// The limits, the resources and the budget of a form as the builder gets
// it.
QString RulesBreached(const QByteArray& built)
{
    QString breach = Census(built).breach;
    if (breach.isNull())
        breach = FormResourceRefused(built);
    if (breach.isNull())
        breach = FormBudgetExceeded(CostOfForm(built));
    return breach;
}

} // namespace

QString FormTextBreached(const QByteArray& form)
{
    if (form.size() > kMaxFormBytes)
        return QStringLiteral("larger than %1 bytes").arg(kMaxFormBytes);
    const char* at = form.constData();
    const char* const end = at + form.size();
    int depth = 0;
    int elements = 0;
    // children[d]: elements so far directly inside the open element at depth
    // d (0: the document).
    std::vector<int> children(kMaxFormDepth + 1, 0);
    // Character data between two tags, which the reader joins into one text
    // across comments, processing instructions and character data sections.
    std::ptrdiff_t text = 0;
    const char* textFrom = at;   // where the character data before at began
    while ((at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)))) != nullptr) {
        text += at - textFrom;
        if (text > kMaxFormText)
            return QStringLiteral("character data longer than %1 bytes in one piece").arg(kMaxFormText);
        if (StartsWith(at, end, "<!--")) {
            at = PastTerminator(at + 4, end, "-->");
        } else if (StartsWith(at, end, "<![CDATA[")) {
            const char* const past = PastTerminator(at + 9, end, "]]>");
            text += past - at - 12;
            if (text > kMaxFormText)
                return QStringLiteral("character data longer than %1 bytes in one piece").arg(kMaxFormText);
            at = past;
        } else if (StartsWith(at, end, "<?")) {
            at = PastTerminator(at + 2, end, "?>");
        } else if (StartsWith(at, end, "<!")) {
            return QStringLiteral("a document type declaration");
        } else if (StartsWith(at, end, "</")) {
            if (depth > 0)
                --depth;
            at = PastTerminator(at + 2, end, ">");
            text = 0;
        } else {
            // A start tag: every attribute has exactly one quoted value, and
            // a quoted value may hold '>'.
            int attributes = 0;
            char quote = 0;
            const char* close = nullptr;
            for (const char* p = at + 1; p < end && !close; ++p) {
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                    if (++attributes > kMaxFormAttributes)
                        return QStringLiteral("more than %1 attributes on one element").arg(kMaxFormAttributes);
                } else if (*p == '>') {
                    close = p;
                }
            }
            if (++elements > kMaxFormElements)
                return QStringLiteral("more than %1 elements").arg(kMaxFormElements);
            if (!close)
                break;   // unterminated: the reader refuses it
            // A leaf is as deep as an element with children.
            if (depth + 1 > kMaxFormDepth)
                return QStringLiteral("elements nested more than %1 deep").arg(kMaxFormDepth);
            if (++children[static_cast<std::size_t>(depth)] > kMaxFormChildren)
                return QStringLiteral("more than %1 elements directly inside one element").arg(kMaxFormChildren);
            if (close[-1] != '/')
                children[static_cast<std::size_t>(++depth)] = 0;
            at = close + 1;
            text = 0;
        }
        textFrom = at;
        if (at >= end)
            break;
    }
    if (text + (end - textFrom) > kMaxFormText)
        return QStringLiteral("character data longer than %1 bytes in one piece").arg(kMaxFormText);
    return QString();
}

namespace {

// The form written back, or an empty array with breach set: the counts of
// the text first (the XML reader checks an element's attributes pairwise),
// then the written-back form through the table (when asked) and the rules.
QByteArray WrittenBackWithinRules(const QByteArray& form, bool table, QString& breach,
                                  QStringList* dropped = nullptr)
{
    breach = FormTextBreached(form);
    if (!breach.isNull())
        return QByteArray();
    // Written back, the form has no more elements, attributes or depth than
    // as written, and no longer texts than the counts joined across
    // comments; only escapes in place of character data sections can make
    // it longer, which costs the reader nothing.
    QByteArray built = ReadFormAsBuilt(form, &breach);
    if (built.isEmpty())
        return QByteArray();
    if (table)
        built = DropCosmeticProperties(built, dropped);
    // Only what the library's own forms say goes on to the rules, each value
    // in the one spelling Qt's reader reads as the form's.
    breach = table ? FormVocabularyRefused(built, &built) : QString();
    if (breach.isNull())
        breach = RulesBreached(built);
    return breach.isNull() ? built : QByteArray();
}

} // namespace

QByteArray CheckedForm(const QByteArray& form, QString* why, QStringList* dropped)
{
    QString breach;
    const QByteArray built = WrittenBackWithinRules(form, true, breach, dropped);
    if (built.isEmpty() && why)
        *why = breach;
    return built;
}

QString FormLimitBreached(const QByteArray& form)
{
    QString breach;
    WrittenBackWithinRules(form, false, breach);
    return breach;
}

FormCensus CountForm(const QByteArray& form) { return Census(form); }

} // namespace AUILib
