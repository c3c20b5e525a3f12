// Forms that spend one part of the form budget (FormBudget.h) in the
// shapes that cost most: tables, style sheets matched against many widgets,
// long texts at large fonts and many widgets. Each is a dialog the forms'
// table admits.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace budget_shapes {

inline QByteArray Dialog(const QByteArray& body, const QByteArray& sheet = QByteArray())
{
    QByteArray form = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Budget\">";
    if (!sheet.isEmpty())
        form += "<property name=\"styleSheet\"><string>" + sheet + "</string></property>";
    return form + body + "</widget></ui>";
}

inline QByteArray Number(const char* name, long long value)
{
    return QByteArray("<property name=\"") + name + "\"><number>" + QByteArray::number(value) + "</number></property>";
}

// Items of grids perRow to a row, at most 900 to a widget: more go into
// widgets of their own, as a form may hold no more than a thousand children
// in one element.
inline QByteArray Grid(const QByteArray& item, long long count, int perRow = 30)
{
    QByteArray body = "<layout class=\"QVBoxLayout\" name=\"column\">";
    for (long long group = 0; group * 900 < count; ++group) {
        body += "<item><widget class=\"QWidget\" name=\"group" + QByteArray::number(group) +
                "\"><layout class=\"QGridLayout\">";
        const long long inGroup = std::min(900LL, count - group * 900);
        for (long long i = 0; i < inGroup; ++i)
            body += "<item row=\"" + QByteArray::number(i / perRow) + "\" column=\"" +
                    QByteArray::number(i % perRow) + "\">" + item + "</item>";
        body += "</layout></widget></item>";
    }
    return body + "</layout>";
}

// tables tables of rows by columns cells, under the dialog's sheet.
inline QByteArray Tables(long long tables, long long rows, long long columns, const QByteArray& sheet = QByteArray())
{
    const QByteArray table = "<widget class=\"QTableWidget\">" + Number("rowCount", rows) +
                             Number("columnCount", columns) + "</widget>";
    return Dialog(Grid(table, tables, 10), sheet);
}

// depth widgets nested in each other, each with a sheet of rules rules,
// around labels labels.
inline QByteArray NestedSheets(int depth, int rules, long long labels, int chain = 1)
{
    QByteArray sheet;
    for (int i = 0; i < rules; ++i)
        sheet += QByteArray("QDialog QWidget ").repeated(chain) + "QLabel { color: #" + QByteArray::number(100000 + i) + "; border-width: 1px; }\n";
    QByteArray body = Grid("<widget class=\"QLabel\"><property name=\"text\"><string>l</string></property></widget>",
                           labels);
    for (int i = 0; i < depth; ++i)
        body = "<layout class=\"QVBoxLayout\"><item><widget class=\"QWidget\" name=\"sheet" + QByteArray::number(i) +
               "\"><property name=\"styleSheet\"><string>" + sheet + "</string></property>" + body +
               "</widget></item></layout>";
    return Dialog(body);
}

// characters characters of words (UTF-8) with a blank after each, as many
// whole words as fit and then x to fill.
inline QByteArray Words(int characters, const QByteArray& word = "word")
{
    const QString one = QString::fromUtf8(word) + QLatin1Char(' ');
    const int words = characters / one.size();
    return QString(one).repeated(words).toUtf8() + QByteArray(characters - words * one.size(), 'x');
}

// labels word-wrapped labels at points points, each with a text of
// characters characters in words of word.
inline QByteArray Texts(long long labels, int characters, int points, const QByteArray& word = "word")
{
    const QByteArray label = "<widget class=\"QLabel\"><property name=\"font\"><font><pointsize>" +
                             QByteArray::number(points) +
                             "</pointsize></font></property><property name=\"wordWrap\"><bool>true</bool></property>"
                             "<property name=\"text\"><string>" +
                             Words(characters, word) + "</string></property></widget>";
    return Dialog(Grid(label, labels, 10));
}

// edits plain text edits at points points, each with lines of text up to
// characters characters.
inline QByteArray PlainEdits(long long edits, int characters, int points)
{
    QByteArray text = QByteArray("line of text\n").repeated(characters / 13);
    text += QByteArray(characters - text.size(), 'x');
    const QByteArray edit = "<widget class=\"QPlainTextEdit\"><property name=\"font\"><font><pointsize>" +
                            QByteArray::number(points) + "</pointsize></font></property><property name=\"plainText\">"
                            "<string>" + text + "</string></property></widget>";
    return Dialog(Grid(edit, edits, 4));
}

// edits text edits, each given its whole document as markup, as the form
// editor writes it: a paragraph of characters characters in words at points
// points.
inline QByteArray RichEdits(long long edits, int characters, int points)
{
    const QByteArray edit = "<widget class=\"QTextEdit\"><property name=\"html\"><string><![CDATA[<html><body>"
                            "<p style=\"font-size:" + QByteArray::number(points) + "pt\">" + Words(characters) +
                            "</p></body></html>]]></string></property></widget>";
    return Dialog(Grid(edit, edits, 4));
}

// A label whose text (or tool tip) is markup, within a layout or placed.
inline QByteArray RichLabel(const QByteArray& markup, const char* property = "text", bool laidOut = true)
{
    const QByteArray label = QByteArray("<widget class=\"QLabel\"><property name=\"") + property +
                             "\"><string><![CDATA[" + markup + "]]></string></property></widget>";
    return Dialog(laidOut ? "<layout class=\"QVBoxLayout\"><item>" + label + "</item></layout>" : label);
}

// A table of rows by columns cells inside around more one-cell tables: one
// row of cells spanning all the rows, as short as a text may be.
inline QByteArray RichTable(int rows, int columns, int around = 0)
{
    const QByteArray cell = "<td rowspan=" + QByteArray::number(rows) + ">x</td>";
    return QByteArray("<table><tr><td>").repeated(around) + "<table><tr>" + cell.repeated(columns) +
           "</tr></table>" + QByteArray("</td></tr></table>").repeated(around);
}

// depth layouts of layoutClass, each in an item of the one around it, a
// label innermost.
inline QByteArray LayoutChain(int depth, const char* layoutClass = "QGridLayout")
{
    const bool form = QByteArray(layoutClass) == "QFormLayout";
    const QByteArray cell = form ? "<item row=\"0\" column=\"1\">" : "<item row=\"0\" column=\"0\">";
    const QByteArray open = QByteArray("<layout class=\"") + layoutClass + "\">";
    QByteArray body = open;
    for (int i = 1; i < depth; ++i)
        body += cell + open;
    body += cell + "<widget class=\"QLabel\"><property name=\"text\"><string>l</string></property></widget></item>";
    for (int i = 1; i < depth; ++i)
        body += "</layout></item>";
    return Dialog(body + "</layout>");
}

// grids grid layouts, each in a widget of its own, with a label in the first
// cell and one in the cell at lastRow, lastColumn.
inline QByteArray SparseGrids(long long grids, int lastRow, int lastColumn)
{
    const QByteArray label = "<widget class=\"QLabel\"/>";
    const QByteArray grid = "<widget class=\"QWidget\"><layout class=\"QGridLayout\"><item row=\"0\" column=\"0\">" +
                            label + "</item><item row=\"" + QByteArray::number(lastRow) + "\" column=\"" +
                            QByteArray::number(lastColumn) + "\">" + label + "</item></layout></widget>";
    return Dialog(Grid(grid, grids, 30));
}

// The dialog's own geometry, as large as a form may make it.
inline QByteArray LargestGeometry()
{
    return "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>4096</width><height>4096</height></rect>"
           "</property>";
}

// count widgets of className placed by geometry directly in the dialog (as
// large as it may be), width by height each, in rows of perRow, step pixels
// apart (less than the size: over each other), each with sheet as its own
// style sheet.
inline QByteArray Placed(const char* className, int count, int width, int height, int step, int perRow = 1,
                         const QByteArray& sheet = QByteArray())
{
    QByteArray body = LargestGeometry();
    for (int i = 0; i < count; ++i) {
        body += QByteArray("<widget class=\"") + className + "\"><property name=\"geometry\"><rect><x>" +
                QByteArray::number(i % perRow * step) + "</x><y>" + QByteArray::number(i / perRow * step) +
                "</y><width>" + QByteArray::number(width) + "</width><height>" + QByteArray::number(height) +
                "</height></rect></property>";
        if (!sheet.isEmpty())
            body += "<property name=\"styleSheet\"><string>" + sheet + "</string></property>";
        body += "</widget>";
    }
    return Dialog(body);
}

inline QByteArray Text(const char* name, const QByteArray& text)
{
    return QByteArray("<property name=\"") + name + "\"><string>" + text + "</string></property>";
}

inline QByteArray Enum(const char* name, const char* key)
{
    return QByteArray("<property name=\"") + name + "\"><enum>" + key + "</enum></property>";
}

inline QByteArray Extent(const char* property, int width, int height, const char* kind = "size")
{
    return QByteArray("<property name=\"") + property + "\"><" + kind + ">" +
           (QByteArray(kind) == "rect" ? "<x>0</x><y>0</y>" : "") + "<width>" + QByteArray::number(width) +
           "</width><height>" + QByteArray::number(height) + "</height></" + kind + "></property>";
}

// count widgets of className, each with properties, in a grid of perRow.
inline QByteArray Many(const char* className, long long count, const QByteArray& properties, int perRow = 8)
{
    return Dialog(Grid(QByteArray("<widget class=\"") + className + "\">" + properties + "</widget>", count, perRow));
}

// The width a plain text edit's text costs most at: a character or two to
// a line (4 to 16 pixels cost alike, 40 pixels half as much; narrower, Qt
// lays the text out in one line).
const int kDearestPlainEditWidth = 16;

// count plain text edits width pixels wide, each with text as its plain text.
inline QByteArray NarrowPlainEdits(long long count, const QByteArray& text, int width = kDearestPlainEditWidth)
{
    return Many("QPlainTextEdit", count, Extent("maximumSize", width, 16777215) + Text("plainText", text));
}

// count text edits wrapping text at a fixed column.
inline QByteArray ColumnEdits(long long count, int column, const QByteArray& text)
{
    return Many("QTextEdit", count,
                Enum("lineWrapMode", "QTextEdit::FixedColumnWidth") + Number("lineWrapColumnOrWidth", column) +
                    Text("plainText", text));
}

// Words of run characters, a blank after each, up to characters.
inline QByteArray Runs(int run, int characters)
{
    return QByteArray(QByteArray(run, 'x') + ' ').repeated(characters / (run + 1));
}

// count labels scaling a picture of the program's to width by height: in
// a layout held by their maximum size, or placed by their geometry, each
// in the one before.
inline QByteArray ScaledLabels(int count, int width, int height, bool nested = false)
{
    const QByteArray label = "<widget class=\"QLabel\"><property name=\"scaledContents\"><bool>true</bool>"
                             "</property><property name=\"pixmap\"><pixmap>"
                             ":/qt-project.org/styles/commonstyle/images/file-16.png</pixmap></property>";
    if (!nested)
        return Dialog(Grid(label + Extent("maximumSize", width, height) + "</widget>", count, 2));
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += label + Extent("geometry", width, height, "rect");
    return Dialog(body + QByteArray("</widget>").repeated(count));
}

// tables tables, each given rows rows and columns columns one by one.
inline QByteArray TablesByItems(int tables, int rows, int columns)
{
    const QByteArray table = "<widget class=\"QTableWidget\">" + QByteArray("<row/>").repeated(rows) +
                             QByteArray("<column/>").repeated(columns) + "</widget>";
    return Dialog(Grid(table, tables, 10));
}

// count group boxes in a grid layout of the dialog, each at row, column
// and spanning rows by columns, the i-th moved by step cells.
inline QByteArray GridCells(int count, int rows, int columns, int step)
{
    QByteArray body = "<layout class=\"QGridLayout\">";
    for (int i = 0; i < count; ++i)
        body += "<item row=\"" + QByteArray::number(i * step / 32) + "\" column=\"" +
                QByteArray::number(i * step % 32) + "\" rowspan=\"" + QByteArray::number(rows) +
                "\" colspan=\"" + QByteArray::number(columns) + "\"><widget class=\"QGroupBox\"/></item>";
    return Dialog(body + "</layout>");
}

// count widgets of className nested in each other, each placed by a
// geometry of side by side pixels in the one around it, with properties.
inline QByteArray NestedPlaced(const char* className, int count, int side, const QByteArray& properties = QByteArray())
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += QByteArray("<widget class=\"") + className + "\">" + Extent("geometry", side, side, "rect") + properties;
    return Dialog(LargestGeometry() + body + QByteArray("</widget>").repeated(count));
}

// count group boxes in one cell of a form layout, the field's of row 0.
inline QByteArray FormLayoutCell(int count, int row = 0, int rowStep = 0)
{
    QByteArray body = "<layout class=\"QFormLayout\">";
    for (int i = 0; i < count; ++i)
        body += "<item row=\"" + QByteArray::number(row + i * rowStep) +
                "\" column=\"1\"><widget class=\"QGroupBox\"/></item>";
    return Dialog(body + "</layout>");
}

// A widget of className fixed at side by side pixels (its minimum and its
// maximum), with properties.
inline QByteArray Fixed(const char* className, int side, const QByteArray& properties = QByteArray())
{
    return QByteArray("<widget class=\"") + className + "\">" + Extent("minimumSize", side, side) +
           Extent("maximumSize", side, side) + properties + "</widget>";
}

// A widget of className whose maximum size lies under its minimum of
// width by height pixels: Qt shows it at its minimum.
inline QByteArray MaximumUnderMinimum(const char* className, int width, int height,
                                      const QByteArray& properties = QByteArray())
{
    return QByteArray("<widget class=\"") + className + "\">" + Extent("minimumSize", width, height) +
           Extent("maximumSize", 0, 0) + properties + "</widget>";
}

// items, each a widget, in a form layout of the dialog, the i-th at row
// rowOf(i) and column columnOf(i), spanning columns.
inline QByteArray FormLayoutItems(int count, const QByteArray& widget, int (*rowOf)(int), int (*columnOf)(int),
                                  int columns = 1)
{
    QByteArray body = "<layout class=\"QFormLayout\">";
    for (int i = 0; i < count; ++i)
        body += "<item row=\"" + QByteArray::number(rowOf(i)) + "\" column=\"" + QByteArray::number(columnOf(i)) +
                "\"" + (columns > 1 ? " colspan=\"" + QByteArray::number(columns) + "\"" : QByteArray()) + ">" +
                widget + "</item>";
    return Dialog(body + "</layout>");
}

// count widgets of className nested in each other, each in a layout of the
// one around it with no margins, each of its own minimum size about side
// pixels (a pixel less than the one around it).
inline QByteArray NestedByLayouts(const char* className, int count, int side,
                                  const QByteArray& properties = QByteArray())
{
    const QByteArray flush = Number("leftMargin", 0) + Number("topMargin", 0) + Number("rightMargin", 0) +
                             Number("bottomMargin", 0);
    QByteArray inside;
    for (int i = count - 1; i >= 0; --i) {
        QByteArray widget =
            QByteArray("<widget class=\"") + className + "\">" + Extent("minimumSize", side - i, side - i) + properties;
        if (!inside.isEmpty())
            widget += "<layout class=\"QVBoxLayout\">" + flush + "<item>" + inside + "</item></layout>";
        inside = widget + "</widget>";
    }
    return Dialog("<layout class=\"QVBoxLayout\"><item>" + inside + "</item></layout>");
}

// Clusters of a base letter and marks combining marks (U+0301), each a
// word of its own, as many as fit in characters characters.
inline QByteArray Marks(int marks, int characters)
{
    const QByteArray cluster = "a" + QByteArray("\xcc\x81").repeated(marks) + " ";
    return cluster.repeated(std::max(1, characters / (marks + 2))).trimmed();
}

// A tool button showing an arrow, with properties.
inline QByteArray ArrowButton(const QByteArray& properties)
{
    return "<widget class=\"QToolButton\">" + Enum("arrowType", "Qt::DownArrow") + properties + "</widget>";
}

// labels labels, each showing text.
inline QByteArray LabelsOf(int labels, const QByteArray& text)
{
    return Many("QLabel", labels, Text("text", text) + "<property name=\"wordWrap\"><bool>true</bool></property>");
}

// spin boxes spin boxes, each showing text as its prefix, suffix and
// special text.
inline QByteArray SpinBoxesOf(int spinBoxes, const QByteArray& text)
{
    return Many("QSpinBox", spinBoxes, Text("prefix", text) + Text("suffix", text) + Text("specialValueText", text),
                1);
}

// count widgets of one class.
inline QByteArray Widgets(const char* className, long long count)
{
    return Dialog(Grid(QByteArray("<widget class=\"") + className + "\"/>", count));
}

// A dialog near the edge of every budget at once, each part side by side:
// two tables of 24,000 cells, 19 wrapped 16 KB labels at 15 points, 500
// Thai characters at 72 points, 2,900 more labels, all under the dialog's
// sheet of 21 matching rules. The dialog is held to 2048 pixels square: on
// a large screen it would show at two thirds of it, and what it paints has
// a budget of its own.
inline QByteArray AllBudgetsAtOnce()
{
    QByteArray sheet;
    for (int i = 0; i < 21; ++i)
        sheet += "QWidget QLabel { color: #" + QByteArray::number(100000 + i) + "; }\n";
    const QByteArray table = "<widget class=\"QTableWidget\">" + Number("rowCount", 1000) + Number("columnCount", 24) +
                             "</widget>";
    const QByteArray text = QByteArray("word ").repeated(3200);
    const QByteArray large = "<widget class=\"QLabel\"><property name=\"font\"><font><pointsize>72</pointsize></font>"
                             "</property><property name=\"wordWrap\"><bool>true</bool></property>"
                             "<property name=\"text\"><string>" +
                             Words(500, "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5") +
                             "</string></property></widget>";
    const QByteArray wrapped = "<widget class=\"QLabel\"><property name=\"font\"><font><pointsize>15</pointsize></font>"
                               "</property><property name=\"wordWrap\"><bool>true</bool></property>"
                               "<property name=\"text\"><string>" +
                               text + "</string></property></widget>";
    auto part = [](const QByteArray& layout) { return "<item><widget class=\"QWidget\">" + layout + "</widget></item>"; };
    return Dialog(Extent("maximumSize", 2048, 2048) + "<layout class=\"QHBoxLayout\">" + part(Grid(table, 2, 2)) + part(Grid(wrapped, 19, 8)) + part(Grid(large, 1, 1)) +
                      part(Grid("<widget class=\"QLabel\"/>", 2900, 30)) + "</layout>",
                  sheet);
}

// Shapes that grow after the load: the window's fit, a resize, a drag.

// An expanding size policy both ways.
inline QByteArray ExpandingPolicy()
{
    return "<property name=\"sizePolicy\"><sizepolicy hsizetype=\"Expanding\" vsizetype=\"Expanding\">"
           "<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>";
}

// perNest widgets of className, each expanding and holding the next in a
// layout without margins.
inline QByteArray Nest(const char* className, int perNest, const QByteArray& properties = QByteArray())
{
    const QByteArray flush = Number("leftMargin", 0) + Number("topMargin", 0) + Number("rightMargin", 0) +
                             Number("bottomMargin", 0);
    QByteArray inside;
    for (int i = 0; i < perNest; ++i) {
        QByteArray widget = QByteArray("<widget class=\"") + className + "\">" + ExpandingPolicy() + properties;
        if (!inside.isEmpty())
            widget += "<layout class=\"QVBoxLayout\">" + flush + "<item>" + inside + "</item></layout>";
        inside = widget + "</widget>";
    }
    return inside;
}

inline QByteArray SpinNests(int nests, int perNest)
{
    QByteArray items;
    for (int i = 0; i < nests; ++i)
        items += "<item row=\"0\" column=\"0\">" + Nest("QSpinBox", perNest) + "</item>";
    return items;
}

inline QByteArray ScalingNests(int nests, int perNest)
{
    const QByteArray scaling = "<property name=\"scaledContents\"><bool>true</bool></property>"
                               "<property name=\"pixmap\"><pixmap>"
                               ":/qt-project.org/styles/commonstyle/images/file-128.png</pixmap></property>";
    QByteArray items;
    for (int i = 0; i < nests; ++i)
        items += "<item row=\"0\" column=\"0\">" + Nest("QLabel", perNest, scaling) + "</item>";
    return items;
}

inline QByteArray Spacer(const char* orientation, int width, int height)
{
    return QByteArray("<spacer>") + Enum("orientation", orientation) +
           "<property name=\"sizeHint\" stdset=\"0\"><size><width>" + QByteArray::number(width) + "</width><height>" +
           QByteArray::number(height) + "</height></size></property></spacer>";
}

inline const QByteArray kOkButton = "<item><widget class=\"QDialogButtonBox\" name=\"buttonBox\">"
                            "<property name=\"standardButtons\"><set>QDialogButtonBox::Ok</set></property>"
                            "</widget></item>";

// A dialog led by a scroll area held to 40 by 40 pixels, whose contents ask
// for 4000 by 4000 through two spacers (needing none of it) in the one cell
// that holds items.
inline QByteArray ScrollAreaLedDialog(const QByteArray& items)
{
    return Dialog(Extent("geometry", 200, 100, "rect") +
                  "<layout class=\"QVBoxLayout\"><item><widget class=\"QScrollArea\" name=\"scrollArea\">" +
                  Extent("maximumSize", 40, 40) + "<property name=\"widgetResizable\"><bool>true</bool></property>"
                  "<widget class=\"QWidget\" name=\"contents\"><layout class=\"QGridLayout\">" + items +
                  "<item row=\"0\" column=\"0\">" + Spacer("Qt::Horizontal", 4000, 0) +
                  "</item><item row=\"0\" column=\"0\">" + Spacer("Qt::Vertical", 0, 4000) +
                  "</item></layout></widget></widget></item>" + kOkButton + "</layout>");
}

// A plain dialog of 200 by 100 pixels whose grid holds items in one cell.
inline QByteArray InOneCell(const QByteArray& items)
{
    return Dialog(Extent("geometry", 200, 100, "rect") + "<layout class=\"QGridLayout\">" + items + "</layout>");
}

// A dialog of a horizontal splitter of at least width by height pixels: a
// narrow pane, held to 40 pixels across, whose grid holds items, and a
// label.
inline QByteArray SplitterWithNarrowPane(int width, int height, const QByteArray& items)
{
    return Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QSplitter\" name=\"splitter\">" +
                  Enum("orientation", "Qt::Horizontal") + Extent("minimumSize", width, height) +
                  "<widget class=\"QWidget\" name=\"narrow\">" + Extent("maximumSize", 40, 16777215) +
                  "<layout class=\"QGridLayout\">" + items +
                  "</layout></widget><widget class=\"QLabel\" name=\"wide\">" + Text("text", "wide") +
                  "</widget></widget></item></layout>");
}

// Shapes a window escapes its first price by: narrowed, or with widgets
// shown after it opened.

// A dialog of width by height pixels: a heading, and under it a scroll
// area that resizes its contents, whose one row is a word-wrapped label of
// characters characters and beside it beside: the narrower the window, the
// taller the label, and the row with it.
inline QByteArray WrappedLabelBeside(int width, int height, int characters, const QByteArray& beside)
{
    return Dialog(Extent("geometry", width, height, "rect") +
                  "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">" + Text("text", "Terms") +
                  "</widget></item><item><widget class=\"QScrollArea\" name=\"scrollArea\">"
                  "<property name=\"widgetResizable\"><bool>true</bool></property>"
                  "<widget class=\"QWidget\" name=\"contents\"><layout class=\"QHBoxLayout\">"
                  "<item><widget class=\"QLabel\" name=\"wrapped\"><property name=\"wordWrap\"><bool>true</bool>"
                  "</property>" + Text("text", Words(characters)) + "</widget></item><item>" + beside +
                  "</item></layout></widget></widget></item></layout>");
}

// The same row on the second page of a tab widget, whose first holds a
// short label, in a dialog of width by height pixels.
inline QByteArray WrappedLabelOnSecondPage(int width, int height, int characters, const QByteArray& beside)
{
    const QByteArray row = WrappedLabelBeside(width, height, characters, beside);
    const int body = row.indexOf("<layout");
    const int end = row.lastIndexOf("</widget></ui>");
    return Dialog(Extent("geometry", width, height, "rect") +
                  "<layout class=\"QVBoxLayout\"><item><widget class=\"QTabWidget\" name=\"tabs\">"
                  "<widget class=\"QWidget\"><attribute name=\"title\"><string>First</string></attribute>"
                  "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">" +
                  Text("text", "Short") +
                  "</widget></item></layout></widget>"
                  "<widget class=\"QWidget\"><attribute name=\"title\"><string>Second</string></attribute>" +
                  row.mid(body, end - body) + "</widget></widget></item></layout>");
}

// A notes dialog of width by height pixels: a heading, a scroll area
// holding one word-wrapped label named notes, and an OK button.
inline QByteArray NotesDialog(int width, int height)
{
    return Dialog(Extent("geometry", width, height, "rect") +
                  "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">" + Text("text", "Notes") +
                  "</widget></item><item><widget class=\"QScrollArea\">"
                  "<property name=\"widgetResizable\"><bool>true</bool></property>"
                  "<widget class=\"QWidget\" name=\"contents\"><layout class=\"QVBoxLayout\"><item>"
                  "<widget class=\"QLabel\" name=\"notes\"><property name=\"wordWrap\"><bool>true</bool></property>" +
                  Text("text", "none yet") +
                  "</widget></item></layout></widget></widget></item><item><widget class=\"QPushButton\">" +
                  Text("text", "OK") + "</widget></item></layout>");
}

// A widget of className width pixels wide (its minimum and its maximum),
// as tall as its row lets it.
inline QByteArray FixedWidthExpanding(const char* className, int width)
{
    return QByteArray("<widget class=\"") + className + "\">" +
           "<property name=\"sizePolicy\"><sizepolicy hsizetype=\"Fixed\" vsizetype=\"Expanding\">"
           "<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>" +
           Extent("minimumSize", width, 0) + Extent("maximumSize", width, 16777215) + "</widget>";
}

// SpinNests, each nest's outermost spin box named prefix and its number,
// for an application to reach it by name.
inline QByteArray NamedSpinNests(int nests, int perNest, const QByteArray& prefix)
{
    QByteArray items;
    for (int i = 0; i < nests; ++i) {
        QByteArray nest = Nest("QSpinBox", perNest);
        nest.insert(int(sizeof("<widget class=\"QSpinBox\"") - 1), " name=\"" + prefix + QByteArray::number(i) + "\"");
        items += "<item row=\"0\" column=\"0\">" + nest + "</item>";
    }
    return items;
}

// An ordinary dialog: a line of text, a details section named details (a
// group box of a few fields) and an OK button.
inline QByteArray DialogWithDetails()
{
    const QByteArray label = "<widget class=\"QLabel\">" + Text("text", "Name") + "</widget>";
    const QByteArray fields =
        "<layout class=\"QFormLayout\"><item row=\"0\" column=\"0\">" + label +
        "</item><item row=\"0\" column=\"1\"><widget class=\"QLineEdit\"/></item>"
        "<item row=\"1\" column=\"1\"><widget class=\"QCheckBox\">" + Text("text", "Remember") +
        "</widget></item></layout>";
    return Dialog(Extent("geometry", 320, 120, "rect") + "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">" +
                  Text("text", "Summary") + "</widget></item><item><widget class=\"QGroupBox\" name=\"details\">" +
                  Text("title", "Details") + fields + "</widget></item>" + kOkButton + "</layout>");
}

} // namespace budget_shapes
