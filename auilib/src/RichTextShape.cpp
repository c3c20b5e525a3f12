#include "RichTextShape.h"

#include <algorithm>
#include <vector>

namespace AUILib {

namespace {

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
        if (Next(QLatin1Char('"')) || Next(QLatin1Char('\''))) {
            const QChar quote = text_.at(at_++);
            while (at_ < length_) {
                const QChar c = text_.at(at_);
                if (c == QLatin1Char('&')) {
                    word += Entity();
                    continue;
                }
                ++at_;
                if (c == quote)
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

    // The attributes of a start tag, skipped as the reader reads them.
    void SkipAttributes()
    {
        while (at_ < length_) {
            SkipBlanks();
            if (Next(QLatin1Char('>')) || Next(QLatin1Char('/')))
                break;
            if (Word().isEmpty())
                break;
            SkipBlanks();
            if (Next(QLatin1Char('='))) {
                Skip();
                SkipBlanks();
                Word();
            }
        }
    }

private:
    // A character reference stands for its character in a name (a table
    // spelt with one is a table); any other '&' stands for itself.
    QString Entity()
    {
        int end = at_ + 1;
        while (end < length_ && end - at_ < 12 && text_.at(end) != QLatin1Char(';') && !text_.at(end).isSpace())
            ++end;
        if (end < length_ && text_.at(end) == QLatin1Char(';') && end > at_ + 2 &&
            text_.at(at_ + 1) == QLatin1Char('#')) {
            const QStringRef digits = text_.midRef(at_ + 2, end - at_ - 2);
            bool ok = false;
            const uint code = digits.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)
                                  ? digits.mid(1).toUInt(&ok, 16)
                                  : digits.toUInt(&ok, 10);
            if (ok && code > 0 && code < 0x110000) {
                at_ = end + 1;
                return QString::fromUcs4(&code, 1);
            }
        }
        ++at_;
        return QStringLiteral("&");
    }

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

class OpenElements {
public:
    explicit OpenElements(RichTextShape& shape) : shape_(shape) {}

    void Open(const QString& name)
    {
        open_.push_back(name);
        if (name == QLatin1String("table"))
            ++tables_;
        shape_.depth = std::max(shape_.depth, static_cast<int>(open_.size()));
        shape_.tables = std::max(shape_.tables, tables_);
    }

    // The innermost open element named one of names, or -1.
    int Innermost(std::initializer_list<const char*> names) const
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            for (const char* name : names) {
                if (open_[static_cast<std::size_t>(i)] == QLatin1String(name))
                    return i;
            }
        }
        return -1;
    }

    // Closes every element inside the one at index, that one too when
    // inclusive.
    void CloseTo(int index, bool inclusive)
    {
        const std::size_t keep = static_cast<std::size_t>(inclusive ? index : index + 1);
        while (open_.size() > keep) {
            if (open_.back() == QLatin1String("table"))
                --tables_;
            open_.pop_back();
        }
    }

    void CloseNamed(const QString& name)
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            if (open_[static_cast<std::size_t>(i)] == name) {
                CloseTo(i, true);
                return;
            }
        }
    }

    // A paragraph closes the one it would be in, past inline elements.
    void CloseParagraph()
    {
        for (int i = static_cast<int>(open_.size()) - 1; i >= 0; --i) {
            const QString& name = open_[static_cast<std::size_t>(i)];
            if (!Block(name))
                continue;
            if (name == QLatin1String("p"))
                CloseTo(i, true);
            return;
        }
    }

    bool InnermostIs(const char* name) const { return !open_.empty() && open_.back() == QLatin1String(name); }
    int Count() const { return static_cast<int>(open_.size()); }

private:
    RichTextShape& shape_;
    std::vector<QString> open_;
    int tables_ = 0;
};

} // namespace

RichTextShape MeasureRichText(const QString& text, const RichTextShape& limits)
{
    RichTextShape shape;
    if (!text.contains(QLatin1Char('<')))
        return shape;
    OpenElements open(shape);
    MarkupReader reader(text);
    while (shape.depth <= limits.depth && shape.tables <= limits.tables && shape.elements <= limits.elements &&
           reader.ToTag()) {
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
        reader.SkipAttributes();
        reader.PastClose();
        ++shape.elements;
        // A cell goes into the innermost row, a row into the innermost
        // table; without one the reader makes one up.
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            const int row = open.Innermost({"tr"});
            if (row < 0) {
                open.Open(QStringLiteral("table"));
                open.Open(QStringLiteral("tr"));
            } else {
                open.CloseTo(row, false);
            }
        } else if (name == QLatin1String("tr")) {
            // Only a table spares the made-up one; a section inside it
            // takes the row.
            if (open.Innermost({"table"}) < 0)
                open.Open(QStringLiteral("table"));
            else
                open.CloseTo(open.Innermost({"table", "thead", "tbody", "tfoot"}), false);
        } else if (name == QLatin1String("p")) {
            open.CloseParagraph();
        } else if (name == QLatin1String("li") && open.InnermostIs("li")) {
            open.CloseTo(open.Count() - 1, true);
        }
        if (name.isEmpty() || Empty(name))
            shape.depth = std::max(shape.depth, open.Count() + 1);
        else
            open.Open(name);
    }
    return shape;
}

} // namespace AUILib
