// Forms that spend one part of the form budget (FormBudget.h) in the
// shapes that cost most: tables, style sheets matched against many widgets,
// long texts at large fonts and many widgets. Each is a dialog the forms'
// table admits.
#pragma once

#include <QByteArray>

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

// labels word-wrapped labels at points points, each with a text of
// characters characters in words of five.
inline QByteArray Texts(long long labels, int characters, int points)
{
    const QByteArray text = QByteArray("word ").repeated(characters / 5) + QByteArray(characters % 5, 'x');
    const QByteArray label = "<widget class=\"QLabel\"><property name=\"font\"><font><pointsize>" +
                             QByteArray::number(points) +
                             "</pointsize></font></property><property name=\"wordWrap\"><bool>true</bool></property>"
                             "<property name=\"text\"><string>" +
                             text + "</string></property></widget>";
    return Dialog(Grid(label, labels, 10));
}

// count widgets of one class.
inline QByteArray Widgets(const char* className, long long count)
{
    return Dialog(Grid(QByteArray("<widget class=\"") + className + "\"/>", count));
}

// A dialog near the edge of every budget at once, each part side by side:
// two tables of 24,000 cells, 20 wrapped 16 KB labels at 24 points, 2,900
// more labels, all under the dialog's sheet of 21 matching rules.
inline QByteArray AllBudgetsAtOnce()
{
    QByteArray sheet;
    for (int i = 0; i < 21; ++i)
        sheet += "QWidget QLabel { color: #" + QByteArray::number(100000 + i) + "; }\n";
    const QByteArray table = "<widget class=\"QTableWidget\">" + Number("rowCount", 1000) + Number("columnCount", 24) +
                             "</widget>";
    const QByteArray text = QByteArray("word ").repeated(3200);
    const QByteArray wrapped = "<widget class=\"QLabel\"><property name=\"font\"><font><pointsize>24</pointsize></font>"
                               "</property><property name=\"wordWrap\"><bool>true</bool></property>"
                               "<property name=\"text\"><string>" +
                               text + "</string></property></widget>";
    auto part = [](const QByteArray& layout) { return "<item><widget class=\"QWidget\">" + layout + "</widget></item>"; };
    return Dialog("<layout class=\"QHBoxLayout\">" + part(Grid(table, 2, 2)) + part(Grid(wrapped, 20, 8)) +
                      part(Grid("<widget class=\"QLabel\"/>", 2900, 30)) + "</layout>",
                  sheet);
}

} // namespace budget_shapes
