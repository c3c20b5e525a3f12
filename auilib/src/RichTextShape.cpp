#include "RichTextShape.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace AUILib {

namespace {

struct CellSpans {
    int columns = 1;
    int rows = 1;
};

// Reads markup the way Qt's rich text reader does: every '<' begins a tag,
// a word may be quoted, and an unquoted one ends at a blank, '=', '<', '>'
// or "/>".
class MarkupReader {
public:
    explicit MarkupReader(const QString& text) : text_(text), length_(text.size()) {}

    // Past the next '<'; false when there is none.
    bool ToTag()
    {
        const int found = text_.indexOf(QLatin1Char('<'), at_);
        at_ = found < 0 ? length_ : found + 1;
        return found >= 0;
    }

    bool Next(QChar c) const { return at_ < length_ && text_.at(at_) == c; }
    void Skip() { ++at_; }

    void SkipBlanks()
    {
        while (at_ < length_ && text_.at(at_).isSpace())
            ++at_;
    }

    // To just past the next '>', or to the end.
    void PastClose()
    {
        const int found = text_.indexOf(QLatin1Char('>'), at_);
        at_ = found < 0 ? length_ : found + 1;
    }

    QString Word()
    {
        QString word;
        if (Next(QLatin1Char('"'))) {
            ++at_;
            while (at_ < length_) {
                const QChar c = text_.at(at_);
                if (c == QLatin1Char('&')) {
                    word += Entity();
                    continue;
                }
                ++at_;
                if (c == QLatin1Char('"'))
                    break;
                word += c;
            }
            return word;
        }
        // Single quotes keep their references, and a quote after a
        // backslash does not end them.
        if (Next(QLatin1Char('\''))) {
            ++at_;
            while (at_ < length_) {
                const QChar c = text_.at(at_++);
                if (c == QLatin1Char('\'') && text_.at(at_ - 2) != QLatin1Char('\\'))
                    break;
                word += c;
            }
            return word;
        }
        while (at_ < length_) {
            const QChar c = text_.at(at_);
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace() ||
                (c == QLatin1Char('/') && at_ + 1 < length_ && text_.at(at_ + 1) == QLatin1Char('>')))
                break;
            if (c == QLatin1Char('&')) {
                word += Entity();
                continue;
            }
            word += c;
            ++at_;
        }
        return word;
    }

    // The spans a start tag's attributes give a cell, read as Qt reads them:
    // an attribute without a value has the value 1, an empty value is none,
    // and a value QString::toInt cannot read leaves the span as it was.
    CellSpans Attributes()
    {
        CellSpans spans;
        while (at_ < length_) {
            SkipBlanks();
            if (Next(QLatin1Char('>')) || Next(QLatin1Char('/')))
                break;
            const QString key = Word().toLower();
            if (key.isEmpty())
                break;
            QString value = QStringLiteral("1");
            SkipBlanks();
            if (Next(QLatin1Char('='))) {
                Skip();
                SkipBlanks();
                value = Word();
            }
            int* span = key == QLatin1String("colspan")   ? &spans.columns
                        : key == QLatin1String("rowspan") ? &spans.rows
                                                          : nullptr;
            bool read = false;
            const int number = span != nullptr ? value.toInt(&read) : 0;
            if (read)
                *span = std::max(1, number);
        }
        return spans;
    }

private:
    // A character reference stands for its character in a name or value;
    // any other '&' stands for itself. Qt reads at most eight characters
    // between '&' and ';', takes 128 to 159 as the Windows code page has
    // them, and of the names it knows only blanks matter here (a number and
    // an end tag's name are read past blanks): any other character a name
    // stands for leaves a number as unreadable and a name as unknown as the
    // reference itself does.
    QString Entity()
    {
        int end = at_ + 1;
        while (end < length_ && end - at_ <= 9 && text_.at(end) != QLatin1Char(';') && !text_.at(end).isSpace())
            ++end;
        if (end >= length_ || text_.at(end) != QLatin1Char(';') || end - at_ > 9 || end == at_ + 1) {
            ++at_;
            return QStringLiteral("&");
        }
        const QStringRef reference = text_.midRef(at_ + 1, end - at_ - 1);
        const QChar blank = NamedBlank(reference);
        if (!blank.isNull()) {
            at_ = end + 1;
            return QString(blank);
        }
        if (reference.size() > 1 && reference.at(0) == QLatin1Char('#')) {
            const QStringRef digits = reference.mid(1);
            bool ok = false;
            uint code = digits.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) ? digits.mid(1).toUInt(&ok, 16)
                                                                                 : digits.toUInt(&ok, 10);
            if (ok && code >= 0x80 && code < 0xa0)
                code = kWindowsCodePage[code - 0x80];
            if (ok && code > 0 && code < 0x110000) {
                at_ = end + 1;
                return QString::fromUcs4(&code, 1);
            }
        }
        ++at_;
        return QStringLiteral("&");
    }

    static QChar NamedBlank(const QStringRef& name)
    {
        static const struct {
            const char* name;
            ushort code;
        } kBlanks[] = {{"nbsp", 0xa0}, {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}};
        for (const auto& blank : kBlanks) {
            if (name == QLatin1String(blank.name))
                return QChar(blank.code);
        }
        return QChar();
    }

    static constexpr uint kWindowsCodePage[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

    const QString& text_;
    const int length_;
    int at_ = 0;
};

// Elements that never hold others.
bool Empty(const QString& name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img") ||
           name == QLatin1String("meta");
}

bool Block(const QString& name)
{
    static const char* const kBlocks[] = {"p",     "div", "li",  "ul", "ol",   "dl",         "dt",  "dd",
                                          "table", "tr",  "td",  "th", "body", "html",       "pre", "h1",
                                          "h2",    "h3",  "h4",  "h5", "h6",   "blockquote", "center"};
    return std::any_of(std::begin(kBlocks), std::end(kBlocks),
                       [&](const char* block) { return name == QLatin1String(block); });
}

// Clamps a count to what an int holds.
int Saturated(long long count)
{
    return static_cast<int>(std::min<long long>(count, INT_MAX));
}

// A table read so far, as Qt would size it.
struct TableCount {
    long long rows = 0;       // rows begun
    long long reach = 0;      // rows the cells reach, rowspans included
    long long columns = 0;    // columns of the widest row
    long long latest = 0;     // columns of the latest row
    long long cells = 0;      // rows times columns, as added to the text's cells
    long long spanning = 0;   // columns the rowspans in spans cover
    // The row each rowspan from an earlier row stops before, and its columns.
    std::priority_queue<std::pair<long long, long long>, std::vector<std::pair<long long, long long>>,
                        std::greater<>>
        spans;
};

struct Element {
    QString name;
    // A row: the table it is in (an index of the open tables), its index
    // there and its columns so far.
    std::size_t table = 0;
    long long row = 0;
    long long columns = 0;
};

class OpenElements {
public:
    explicit OpenElements(RichTextShape& shape) : shape_(shape) {}

    void Open(const QString& name)
    {
        open_.push_back(Element{name});
        if (name == QLatin1String("table"))
            tables_.emplace_back();
        else if (name == QLatin1String("tr"))
            BeginRow(open_.back());
        shape_.depth = std::max(shape_.depth, static_cast<int>(open_.size()));
        shape_.tables = std::max(shape_.tables, static_cast<int>(tables_.size()));
    }

    // A cell of the row open innermost.
    void Cell(const CellSpans& spans)
    {
        Element& row = open_.back();
        TableCount& table = tables_[row.table];
        shape_.span = std::max({shape_.span, spans.columns, spans.rows});
        row.columns = std::min<long long>(row.columns + spans.columns, INT_MAX);
        // A cell read back into an earlier row may be Qt's in the latest
        // one: it widens both.
        table.latest = row.row + 1 == table.rows ? row.columns
                                                : std::min<long long>(table.latest + spans.columns, INT_MAX);
        table.columns = std::max({table.columns, row.columns, table.latest});
        table.reach = std::max(table.reach, row.row + spans.rows);
        if (spans.rows > 1) {
            table.spans.emplace(row.row + spans.rows, spans.columns);
            table.spanning += spans.columns;
        }
        Recount(table);
    }

    // The innermost open element named one of names, or -1.
    int Innermost(std::initializer_list<const char*> names) const
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            for (const char* name : names) {
                if (open_[static_cast<std::size_t>(i)].name == QLatin1String(name))
                    return i;
            }
        }
        return -1;
    }

    // Closes every element inside the one at index, that one too when
    // inclusive. A closed table's cells stay counted.
    void CloseTo(int index, bool inclusive)
    {
        const std::size_t keep = static_cast<std::size_t>(inclusive ? index : index + 1);
        while (open_.size() > keep) {
            if (open_.back().name == QLatin1String("table"))
                tables_.pop_back();
            open_.pop_back();
        }
    }

    void CloseNamed(const QString& name)
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            if (open_[static_cast<std::size_t>(i)].name == name) {
                CloseTo(i, true);
                return;
            }
        }
    }

    // A paragraph closes the one it would be in, past inline elements.
    void CloseParagraph()
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            const QString& name = open_[static_cast<std::size_t>(i)].name;
            if (!Block(name))
                continue;
            if (name == QLatin1String("p"))
                CloseTo(i, true);
            return;
        }
    }

    // Closes what lies inside the innermost open element named one of
    // names, or everything when none is open.
    void PlaceIn(std::initializer_list<const char*> names) { CloseTo(Innermost(names), false); }

    bool InnermostIs(const char* name) const { return !open_.empty() && open_.back().name == QLatin1String(name); }
    int Count() const { return static_cast<int>(open_.size()); }

private:
    // A row of the innermost table (every row has one: a row outside a
    // table gets a made-up one first), beginning past the columns that
    // rowspans from the rows above still cover.
    void BeginRow(Element& row)
    {
        TableCount& table = tables_.back();
        row.table = tables_.size() - 1;
        row.row = table.rows++;
        while (!table.spans.empty() && table.spans.top().first <= row.row) {
            table.spanning -= table.spans.top().second;
            table.spans.pop();
        }
        row.columns = std::min<long long>(table.spanning, INT_MAX);
        table.latest = row.columns;
        table.columns = std::max(table.columns, row.columns);
        Recount(table);
    }

    void Recount(TableCount& table)
    {
        const long long rows = std::min<long long>(std::max(table.rows, table.reach), INT_MAX);
        const long long cells = std::min<long long>(rows * table.columns, INT_MAX);
        cells_ += cells - table.cells;
        table.cells = cells;
        shape_.cells = Saturated(cells_);
    }

    RichTextShape& shape_;
    std::vector<Element> open_;
    std::vector<TableCount> tables_;
    long long cells_ = 0;   // of every table so far, open or closed
};

} // namespace

RichTextShape MeasureRichText(const QString& text, const RichTextShape& limits)
{
    RichTextShape shape;
    shape.span = 0;
    shape.cells = 0;
    if (!text.contains(QLatin1Char('<')))
        return shape;
    OpenElements open(shape);
    MarkupReader reader(text);
    while (shape.depth <= limits.depth && shape.tables <= limits.tables && shape.elements <= limits.elements &&
           shape.span <= limits.span && shape.cells <= limits.cells && reader.ToTag()) {
        reader.SkipBlanks();
        if (reader.Next(QLatin1Char('!'))) {
            reader.PastClose();   // a comment reaches at least this far
            continue;
        }
        if (reader.Next(QLatin1Char('/'))) {
            reader.Skip();
            const QString name = reader.Word().toLower().trimmed();
            reader.PastClose();
            open.CloseNamed(name);
            continue;
        }
        const QString name = reader.Word().toLower();
        const CellSpans spans = reader.Attributes();
        reader.PastClose();
        ++shape.elements;
        // A td or tr outside any row or table gets a made-up one (a th
        // does not); an element allowed only in some others goes into the
        // innermost of them, or to the top when none is open.
        const bool cell = name == QLatin1String("td") || name == QLatin1String("th");
        if (name == QLatin1String("td") && open.Innermost({"tr"}) < 0) {
            open.Open(QStringLiteral("table"));
            open.Open(QStringLiteral("tr"));
        } else if (name == QLatin1String("tr") && open.Innermost({"table"}) < 0) {
            open.Open(QStringLiteral("table"));
        } else if (name == QLatin1String("p")) {
            open.CloseParagraph();
        } else if (name == QLatin1String("li") && open.InnermostIs("li")) {
            open.CloseTo(open.Count() - 1, true);
        }
        if (cell)
            open.PlaceIn({"tr"});
        else if (name == QLatin1String("tr"))
            open.PlaceIn({"table", "thead", "tbody", "tfoot"});
        else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot") ||
                 name == QLatin1String("caption"))
            open.PlaceIn({"table"});
        else if (name == QLatin1String("dd"))
            open.PlaceIn({"dt", "dl"});
        else if (name == QLatin1String("dt"))
            open.PlaceIn({"dl"});
        else if (name == QLatin1String("body"))
            while (open.InnermostIs("head"))
                open.CloseTo(open.Count() - 1, true);
        if (cell && open.InnermostIs("tr"))
            open.Cell(spans);
        if (name.isEmpty() || Empty(name))
            shape.depth = std::max(shape.depth, open.Count() + 1);
        else
            open.Open(name);
    }
    return shape;
}

} // namespace AUILib
