// The heights of a table's rows whose contents cannot change their height.
//
// A row fitted to its contents is measured by laying out the text of each
// of its cells; at the first layout of a large list that was nearly all of
// its cost, although almost every row has the same height. A row whose
// cells hold at most one line of plain Latin text, with no picture, font or
// size of their own, no wrapping and no open editor, is as tall as the
// tallest of its cells, and such a cell is as tall as every other of its
// kind (no cell, empty text, text; with a check box or not): a row is as
// tall as every other row with the same kinds of cell among the columns
// the table measures, in whatever columns they are. Each such shape is
// measured once, whatever the number of columns. Every other row is
// measured as before.
#pragma once

#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class QAbstractItemDelegate;
class QTableWidget;

namespace AUILib {

// One line the table's own font draws: no line break, nothing a fallback
// font (with its own line height) would draw.
bool IsPlainLine(const QString& text);

// What a widget's measuring of text follows besides the text: its font and
// its style. Read when asked, not taken from the widget's change events: Qt
// tells a widget's children of a new font or style before the widget, and a
// child (a header) may lay the rows out in between.
struct MeasuringLook {
    QFont font;
    QPointer<QStyle> style;
    // A style sheet is in force: its rules may change with neither.
    bool sheet = false;

    explicit MeasuringLook(const QWidget* widget = nullptr);
    // A style gone compares equal to none: another made at its address is
    // not taken for it.
    bool operator==(const MeasuringLook& other) const
    {
        return style && style == other.style && font == other.font;
    }
    bool operator!=(const MeasuringLook& other) const { return !(*this == other); }
    // Cheap when nothing changed: true when the widget's look is this one.
    bool Is(const QWidget& widget) const { return style == widget.style() && font == widget.font(); }
};

class PlainRowHeights {
public:
    // What the heights of a table's rows are worked out from, beside the
    // cells (whose changes count in changes): two equal layouts give every
    // row the same height.
    struct Layout {
        unsigned changes = 0;
        MeasuringLook look;
        MeasuringLook headerLook;
        QPointer<QAbstractItemDelegate> delegate;
        bool grid = false;
        int left = -1;
        int right = -1;
        std::vector<int> hiddenColumns;
        int precision = 0;
        // The row header's sections and settings.
        int rows = 0;
        int hidden = 0;
        int minimum = 0;
        int maximum = 0;
        int standard = 0;
        int length = 0;
        bool stretch = false;
        bool operator==(const Layout& other) const;
    };

    // The height of row: from the shape's stored height, or from measure
    // (the table's own measuring) when the row is not plain or its shape is
    // new. editing: the table has an editor open.
    int Height(const QTableWidget& table, int row, bool editing, const std::function<int(int)>& measure);
    // The font or style changed: every shape is measured again.
    void Clear()
    {
        heights_.clear();
        rows_.clear();
        ++changes_;
    }
    // Rows or cells may have changed: each row's shape is read again. The
    // table lays its rows out several times before its first paint; between
    // changes those passes read each row once.
    void ForgetRows()
    {
        rows_.clear();
        ++changes_;
    }
    // Only the rows from first on may have changed (rows added or removed
    // there): the rows before it keep their places and their heights.
    void ForgetRowsFrom(int first)
    {
        if (first <= 0)
            rows_.clear();
        else if (static_cast<size_t>(first) < rows_.size())
            rows_.resize(static_cast<size_t>(first));
        ++changes_;
    }
    // Something besides the cells may give a row another height (the row
    // header's font or style, which its labels are measured by).
    void NoteChange() { ++changes_; }
    // The layout the rows' heights follow now; false while they may change
    // without a notice this class hears of (wrapped text, an open editor,
    // a row header that measures labels of its own).
    bool LayoutNow(const QTableWidget& table, const QHeaderView& rowHeader, bool editing, Layout* layout) const;
    // Off: every row is measured by the table, and the row header measures
    // all rows whenever the table lays itself out, as a plain table does.
    void SetEnabled(bool enabled)
    {
        enabled_ = enabled;
        Clear();
    }
    bool Enabled() const { return enabled_; }
    // Counts the rows asked for.
    unsigned Asked() const { return asked_; }
    // The height Height gave row since the rows last changed, 0 when none
    // is kept (a row measured each time, or not asked for yet). Height
    // decides whether the kept ones still hold: ask it first.
    int KeptHeight(int row) const
    {
        return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[static_cast<size_t>(row)] : 0;
    }

private:
    // The visual columns in view, from which the table's measuring of a
    // row starts, and the hidden columns (logical, ascending).
    static void MeasuredColumns(const QTableWidget& table, int* left, int* right, std::vector<int>* hidden);
    // False when the row must be measured.
    static bool ShapeOf(const QTableWidget& table, int row, int left, int right, std::uint64_t* shape);

    std::unordered_map<std::uint64_t, int> heights_;
    // The height of each plain row read since the last change; 0 unknown.
    std::vector<int> rows_;
    // What the stored heights were measured with.
    MeasuringLook look_;
    QPointer<QAbstractItemDelegate> delegate_;
    bool grid_ = false;
    // The visual columns in view, and the hidden ones.
    int left_ = -1;
    int right_ = -1;
    std::vector<int> hidden_;
    // The row header's precision: how many columns are measured.
    int precision_ = 0;
    // The hidden columns read by the last row asked for (kept to spare an
    // allocation per row).
    std::vector<int> hidden_now_;
    // Counts every change that may give a row another height.
    unsigned changes_ = 0;
    unsigned asked_ = 0;
    bool enabled_ = true;
};

// A table whose rows' heights a PlainRowHeights answers: its row header
// asks it whether anything changed since it last measured the rows.
class PlainRowTable {
public:
    virtual PlainRowHeights& RowHeights() const = 0;
    // An editor is open.
    virtual bool Editing() const = 0;
    // The height the table's measuring gives row (its sizeHintForRow).
    virtual int ContentHeight(int row) const = 0;

protected:
    ~PlainRowTable() = default;
};

// The list's vertical header. Hidden, it still measures each row's label
// (its number) to fit the row, laying out the text of every label: a plain
// label is as tall as any other, so it is measured once.
//
// Hidden too, Qt measures every row again (all of them, each time) whenever
// the table lays itself out: a large list was measured four times before it
// was first painted, as often again on every later layout, whether anything
// changed or not. While the rows' heights follow nothing but what
// PlainRowHeights hears of, a layout after which nothing of that changed
// since the rows were last measured leaves them as they are.
class PlainRowHeader : public QHeaderView {
public:
    // parent: the table, a PlainRowTable when it answers the rows' heights.
    explicit PlainRowHeader(QWidget* parent);
    // The table is going: nothing is asked of it any more.
    void Detach()
    {
        table_ = nullptr;
        rows_ = nullptr;
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent* event) override;
    void updateGeometries() override;

private:
    // False while Qt's measuring is left alone.
    bool LayoutNow(PlainRowHeights::Layout* layout) const;
    // Every row has the size a measuring of them all would give it now.
    bool SizesAreMeasured() const;

    const QTableWidget* table_;
    PlainRowTable* rows_;
    mutable QSize plain_;
    // The font and style plain_ was measured with.
    mutable MeasuringLook plainLook_;
    // The layout the rows were last measured by, from the measuring of the
    // first row on; measuring_ counts the rows measured, passStart_ where
    // that measuring began.
    mutable bool measured_ = false;
    mutable PlainRowHeights::Layout layout_;
    mutable unsigned measuring_ = 0;
    mutable unsigned passStart_ = 0;
    mutable unsigned askedStart_ = 0;
    // SizesAreMeasured asks a label's size: no measuring of the rows.
    mutable bool verifying_ = false;
};

} // namespace AUILib
