// The spans and grid cells of rich text's tables as the markup is measured,
// against the tables Qt's reader builds of the same text: never fewer, the
// same where the markup is plain, and a text with huge spans is read no
// further than where its count passes the limit.
#include "RichTextShape.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

struct Built {
    int cells = 0;   // rows times columns of every table
    int span = 0;    // the largest row or column span of a cell
};

Built BuiltIn(const QTextFrame* frame)
{
    Built built;
    for (QTextFrame* child : frame->childFrames()) {
        const Built inner = BuiltIn(child);
        built.cells += inner.cells;
        built.span = std::max(built.span, inner.span);
    }
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        built.cells += table->rows() * table->columns();
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                built.span = std::max({built.span, cell.rowSpan(), cell.columnSpan()});
            }
        }
    }
    return built;
}

Built QtBuilds(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    return BuiltIn(document.rootFrame());
}

AUILib::RichTextShape Measured(const QString& markup)
{
    return AUILib::MeasureRichText(markup, AUILib::RichTextShape{INT_MAX, INT_MAX, INT_MAX});
}

// Measured against built: never less, and the same when exact.
void ExpectBounds(const QString& markup, bool exact)
{
    SCOPED_TRACE(markup.toStdString());
    const AUILib::RichTextShape shape = Measured(markup);
    const Built built = QtBuilds(markup);
    EXPECT_GE(shape.cells, built.cells);
    EXPECT_GE(shape.span, built.span);
    if (exact) {
        EXPECT_EQ(shape.cells, built.cells);
        EXPECT_EQ(shape.span, built.span);
    }
}

// A cell's span as the reader takes it, spelt every way Qt reads it (the
// number read with QString::toInt, at least 1; unreadable, the span stays).
TEST(RichTextSpans, SpanAttributeReadAsQtReadsIt)
{
    const struct {
        const char* markup;
        int span;
        int cells;
    } cases[] = {
        {"<table><tr><td colspan=3>x", 3, 3},
        {"<table><tr><td COLSPAN=3>x", 3, 3},
        {"<table><tr><td ColSpan = '3'>x", 3, 3},
        {"<table><tr><td colspan=\"3\">x", 3, 3},
        {"<table><tr><td colspan=&#51;>x", 3, 3},
        {"<table><tr><td colspan='&#x33;'>x", 1, 1},           // single quotes keep references
        {"<table><tr><td a='x\\' b='colspan=9 c='>x", 9, 9},   // and go on past a quote after a backslash
        {"<table><tr><td a=\"x\\\" colspan=9 b=\">x", 9, 9},
        {"<table><tr><td colspan=\" 3\">x", 3, 3},
        {"<table><tr><td colspan=\" 3 \">x", 3, 3},
        {"<table><tr><td colspan=\"&nbsp;3&emsp;\">x", 3, 3},
        {"<table><tr><td colspan=\"+3\">x", 3, 3},
        {"<table><tr><td colspan=003>x", 3, 3},
        {"<table><tr><td colspan=3/>x", 3, 3},
        {"<table><tr><th\ncolspan=3>x", 3, 3},
        {"<table><tr><td colspan=3 colspan=4>x", 4, 4},        // the last readable one
        {"<table><tr><td colspan=3 colspan=4px>x", 3, 3},
        {"<table><tr><td colspan=3 colspan=0>x", 1, 1},        // read, then at least 1
        {"<table><tr><td colspan=3px>x", 1, 1},
        {"<table><tr><td colspan=0>x", 1, 1},
        {"<table><tr><td colspan=-3>x", 1, 1},
        {"<table><tr><td colspan=&minus;3>x", 1, 1},
        {"<table><tr><td colspan=2147483648>x", 1, 1},
        {"<table><tr><td colspan=0x3>x", 1, 1},
        {"<table><tr><td colspan=3.0>x", 1, 1},
        {"<table><tr><td colspan=\"3 3\">x", 1, 1},
        {"<table><tr><td colspan=\"\">x", 1, 1},
        {"<table><tr><td colspan>x", 1, 1},
        {"<table><tr><td / colspan=3>x", 1, 1},                // attributes end at '/'
        {"<table><tr><td colspan=&#00000051;>x", 1, 1},        // a reference past eight characters
        {"<table><tr><td colspan=\"&#133;3\">x", 1, 1},        // 133 is no blank in Qt's code page
        {"<table><tr><td rowspan=3>x<tr><td>y<tr><td>z", 3, 6},
        {"<table><tr><td ROWSPAN='3'>x<tr><td>y<tr><td>z", 3, 6},
        {"<table colspan=3><tr colspan=3><td><p colspan=3>x", 1, 1},   // only cells span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const QString markup = QString::fromUtf8(c.markup);
        const AUILib::RichTextShape shape = Measured(markup);
        EXPECT_EQ(shape.span, c.span);
        EXPECT_EQ(shape.cells, c.cells);
        const Built built = QtBuilds(markup);
        EXPECT_EQ(built.span, c.span);
        EXPECT_EQ(built.cells, c.cells);
    }
}

// Tables Qt sizes from spans: columns of the widest row, cells shifted past
// the rowspans of the rows above, tables nested in cells and made up for
// cells outside one.
TEST(RichTextSpans, CellsOfEveryTableCounted)
{
    const struct {
        const char* markup;
        int cells;   // as counted
        bool exact;  // as many as Qt builds
    } cases[] = {
        {"plain text", 0, true},
        {"<table></table>", 0, true},
        {"<table><tr></tr></table>", 0, true},
        {"<table><tr><td>a<td colspan=2>b<tr><td colspan=4>c</table>", 8, true},
        {"<table><tr><td>a<tr></table>", 2, true},
        {"<table><thead><tr><th colspan=4>h</thead><tbody><tr><td>x</tbody></table>", 8, true},
        {"<table><tr><td rowspan=2>a<td>b<tr><td>c<td>d</table>", 6, true},
        {"<table><tr><td>a<td colspan=2 rowspan=2>b<tr><td colspan=2>c<td>d</table>", 10, true},
        {"<table><tr><td rowspan=2 colspan=2>a<td rowspan=3>b<tr><td>c<tr><td>d</table>", 12, true},
        {"<table><tr><td rowspan=5>x<tr><td>y</table>", 10, false},   // Qt stops at the last row
        {"<table><tr><td colspan=2><table><tr><td colspan=3>a<tr><td>b</table></table>", 8, true},
        {"<td colspan=3>x", 3, true},
        {"<tr><td colspan=3>x<tr><td>y", 6, true},
        {"<td>a<tr><td>b", 2, true},
        {"<table><tr><td><thead><tr><td colspan=5>x", 10, true},
        {"<table><tr><td><thead><tr><td>a</tr><td colspan=5>b", 7, true},
        {"<table><tr><td><div><tr><td>a</div><td colspan=5>b", 12, true},
        {"<table><tr><td>x</table><table><tr><td colspan=2>y</table>", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(Measured(QString::fromUtf8(c.markup)).cells, c.cells);
        ExpectBounds(QString::fromUtf8(c.markup), c.exact);
    }
}

// Small random texts, against what Qt builds: well-formed tables with
// colspans (nested, sectioned, the attribute spelt in any way) count exactly;
// with rowspans, and as tag soup, never less.
class Texts {
public:
    explicit Texts(quint32 seed) : random_(seed) {}

    int Below(int bound) { return static_cast<int>(random_.bounded(bound)); }

    QString Span(const char* attribute, int value)
    {
        const QString name = QString::fromLatin1(attribute);
        const QString number = QString::number(value);
        switch (Below(12)) {
        case 0: return QStringLiteral(" %1=%2").arg(name.toUpper(), number);
        case 1: return QStringLiteral(" %1='%2'").arg(name, number);
        case 2: return QStringLiteral(" %1=\" %2\"").arg(name, number);
        case 3: return QStringLiteral(" %1=&#%2;").arg(name, QString::number(48 + value % 10));
        case 4: return QStringLiteral(" %1 = \"+%2 \"").arg(name, number);
        case 5: return QStringLiteral(" %1=\"%2px\"").arg(name, number);
        case 6: return QStringLiteral(" %1=-%2").arg(name, number);
        case 7: return QStringLiteral(" %1=&nbsp;%2").arg(name, number);
        case 8: return QStringLiteral(" %1=1 %1=%2").arg(name, number);
        default: return QStringLiteral(" %1=%2").arg(name, number);
        }
    }

    // A table of one to three rows of up to three cells, one nested in a
    // cell now and then while depth lasts.
    QString Table(int depth, bool rowspans)
    {
        QString text = QStringLiteral("<table>");
        const bool sections = Below(3) == 0;
        if (sections)
            text += QStringLiteral("<thead>");
        const int rows = 1 + Below(3);
        for (int row = 0; row < rows; ++row) {
            if (sections && row == 1)
                text += QStringLiteral("</thead><tbody>");
            text += QStringLiteral("<tr>");
            const int cells = Below(4);
            for (int cell = 0; cell < cells; ++cell) {
                const QString name = Below(2) ? QStringLiteral("td") : QStringLiteral("th");
                text += QLatin1Char('<') + name;
                if (Below(2))
                    text += Span("colspan", 1 + Below(4));
                if (rowspans && Below(2))
                    text += Span("rowspan", 1 + Below(4));
                text += QStringLiteral(">x");
                if (depth > 0 && Below(4) == 0)
                    text += Table(depth - 1, rowspans);
                text += QStringLiteral("</%1>").arg(name);
            }
            text += QStringLiteral("</tr>");
        }
        if (sections)
            text += rows > 1 ? QStringLiteral("</tbody>") : QStringLiteral("</thead>");
        return text + QStringLiteral("</table>");
    }

    QString Soup()
    {
        static const char* const kTokens[] = {
            "<table>", "</table>", "<tr>",  "</tr>", "<td>",    "</td>",    "<th>", "<thead>", "</thead>",
            "<tbody>", "</tbody>", "<div>", "</div>", "<p>",     "<ul><li>", "<li>", "x",       "<b>",
            "</b>",    "<br>",     "<TD",   "<tr",   "<!-- -->", "</t&#97;ble>", "</table&nbsp;>", "</'t&#97;ble'>", "<b a='\\'>",
            "<tfoot>", "<caption>", "<dl>", "<dt>", "<dd>", "</dl>", "<head>", "<body>", "</body>", "</th>",
        };
        QString text;
        const int length = 1 + Below(14);
        for (int i = 0; i < length; ++i) {
            const QString token = QString::fromLatin1(kTokens[Below(static_cast<int>(std::size(kTokens)))]);
            if (token == QLatin1String("<td>") || token == QLatin1String("<th>") || token == QLatin1String("<TD") ||
                token == QLatin1String("<tr")) {
                QString cell = token;
                cell.remove(QLatin1Char('>'));
                if (Below(2))
                    cell += Span("colspan", 1 + Below(5));
                if (Below(2))
                    cell += Span("rowspan", 1 + Below(5));
                text += cell + QStringLiteral(">");
            } else {
                text += token;
            }
        }
        return text;
    }

private:
    QRandomGenerator random_;
};

TEST(RichTextSpans, RandomTextsBoundWhatQtBuilds)
{
    Texts texts(20240611);
    for (int i = 0; i < 300; ++i)
        ExpectBounds(texts.Table(2, false), true);
    for (int i = 0; i < 300; ++i)
        ExpectBounds(texts.Table(2, true), false);
    for (int i = 0; i < 1000; ++i)
        ExpectBounds(texts.Soup(), false);
}

// Huge spans are counted, not read cell by cell: reading stops at the cell
// that passes a limit. Qt never sees these.
TEST(RichTextSpans, ReadingStopsOnceSpansPassTheLimits)
{
    const QString rows = QStringLiteral("<tr><td colspan=10000>x</td></tr>").repeated(100);
    const QString wide = QStringLiteral("<table>%1</table>").arg(rows);
    const QString cell = QStringLiteral("<td colspan=1000000>x");
    const QString tall = QStringLiteral("<table><tr><td rowspan=1000000>x</table>");
    const struct {
        const QString* markup;
        AUILib::RichTextShape limits;
        int elements;   // read before stopping
        int span;
        int cells;
    } cases[] = {
        {&wide, {99, 99, 99999}, 201, 10000, 1000000},           // no span or cell limit: all read
        {&wide, {99, 99, 99999, 1000, 100000}, 3, 10000, 10000},  // the first cell's span
        {&wide, {99, 99, 99999, INT_MAX, 100000}, 22, 10000, 110000},
        {&cell, {99, 99, 99999, 1000, 100000}, 1, 1000000, 1000000},
        {&cell, {99, 99, 99999, INT_MAX, 100000}, 1, 1000000, 1000000},
        {&tall, {99, 99, 99999, INT_MAX, 100000}, 3, 1000000, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup->left(60).toStdString());
        const AUILib::RichTextShape shape = AUILib::MeasureRichText(*c.markup, c.limits);
        EXPECT_EQ(shape.elements, c.elements);
        EXPECT_EQ(shape.span, c.span);
        EXPECT_EQ(shape.cells, c.cells);
    }
    // Spans that add up past an int stay at the largest one.
    const QString huge = QStringLiteral("<table><tr><td colspan=2147483647><td colspan=2147483647>"
                                        "<tr><td rowspan=2147483647></table>");
    const AUILib::RichTextShape shape = AUILib::MeasureRichText(huge, {99, 99, 99});
    EXPECT_EQ(shape.span, INT_MAX);
    EXPECT_EQ(shape.cells, INT_MAX);
}

} // namespace
