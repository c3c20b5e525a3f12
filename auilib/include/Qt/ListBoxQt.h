// The Qt widget of ListBox: a table made with no parent (ListBox::Create
// places it), with the list box's own mouse, key, focus, wheel and drop
// handling. owner goes null when the control goes; every handler checks it.
#pragma once

#include "AUILibTypes.h"
#include "PlainRowHeights.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace AUILib {

class ListBox;

class ListBoxQt : public QTableWidget, public PlainRowTable {
    Q_OBJECT
    // What a form gives a list widget that rows of a table show alike: its
    // current row (set again once the form's items are in), and the hints a
    // list takes on how to lay its items out, which change nothing a table
    // of rows draws. A list's icon mode, flow, wrapping, grid, spacing and
    // the like have no rows to show them: the forms' table refuses them.
    Q_PROPERTY(int currentRow READ currentRow WRITE SetCurrentRow)
    Q_PROPERTY(bool uniformItemSizes MEMBER uniformItemSizes_)
    Q_PROPERTY(int batchSize MEMBER batchSize_)
    Q_PROPERTY(QListView::LayoutMode layoutMode MEMBER layoutMode_)
    Q_PROPERTY(QListView::ResizeMode resizeMode MEMBER resizeMode_)

public:
    explicit ListBoxQt(ListBox* control);
    // Frees the cells in the order they lie in memory. Qt frees them in row
    // order, which after a sort is all over the heap: on a large list the
    // allocator's work then grew faster than the list.
    ~ListBoxQt() override;

    // Makes row current (and selected), as a list's setCurrentRow; -1 or a
    // row past the end leaves no row current.
    void SetCurrentRow(int row);

    // The cell at a viewport point, or null; each out-pointer may be null.
    QTableWidgetItem* HitTest(Point point, unsigned* hitFlags, int* column, Size* size);

    // Moves the given rows (each once, in their order) to targetRow with
    // all their cells, then removes the sources. The drop handling calls it;
    // tests call it directly since offscreen cannot drag.
    void MoveRows(QList<int> rows, int targetRow);

    // The view option of the cell at (row, 0) as the style lays out its text,
    // icon and check box; checkBox says whether the list box shows boxes.
    bool TextOption(int row, bool checkBox, QStyleOptionViewItem* option) const;
    // The text rectangle of row's first cell; empty without a cell.
    QRect TextRect(int row) const;

    ListBox* owner;
    bool selectingOnFocus = false;
    bool hadFocus = false;
    bool selectItemOnSetFocus = true;
    bool leftButtonMoved = false;
    bool automaticSearch = true;
    bool pressedOnSelection = false;
    // The sort column and order a SortPause hides while the list box
    // changes rows; -1 when none is hidden.
    int pausedSortColumn = -1;
    Qt::SortOrder pausedSortOrder = Qt::AscendingOrder;
    // The column the table sorts by (hidden or not) and its order; -1 when
    // it does not sort.
    int SortColumn(bool* descending) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void changeEvent(QEvent* event) override;
    // Clicks on the row-button column's header section: they never sort.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Rows the list box added are in the table before it handles anything.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

public:
    void keyboardSearch(const QString& search) override;
    // Rows fit their contents; rows that cannot differ are measured once.
    int sizeHintForRow(int row) const override;
    // The control's handlers wait while the table handles an event: Qt's
    // handling of a click, a key or a focus change goes on with the table
    // after emitting the signals that reach them, and a handler may delete
    // the table's window. They run, in the order they were called, once
    // Qt's part is over: at the end of a mouse, key or wheel event (nothing
    // of Qt touches the table after it), from the event loop after any
    // other event (a focus change is followed by more of Qt's work on the
    // table that gets the focus).
    bool DeferringHandlers() const { return handlers_->depth > 0; }
    void DeferHandler(std::function<void()> call) { handlers_->calls.push_back(std::move(call)); }
    // Scrolls cell into view by the rows' heights, the scroll range and the
    // scroll bars as they are now: Qt brings the range and the bars up to
    // date from the event loop after rows come or change size, and a scroll
    // before it would stop at the old end, so where a list scrolls would
    // depend on when the event loop last ran.
    void ScrollToCell(const QTableWidgetItem* cell);
    // Brings the rows' heights, the scroll range, offset and bars up to
    // date at once.
    void SettleGeometry();
    // Rows fitted to their contents are measured again at once, as Qt's
    // layout of the table measures them.
    void MeasureRows();
    // The row header's pixel offset made to match the scroll bar again.
    void SyncRowOffset();
    // Cells of rows just inserted went in without the model saying so: the
    // rows from first on may have other heights. Those rows are new to the
    // streaming too, which measures them (see CanStream).
    void ForgetRowHeights(int first) { plainRows_.ForgetRowsFrom(first); }
    // Anything but rows added and a scroll to them may change the heights
    // of the rows measured so far: Qt measures them all again.
    void LeaveStreaming();
    // Call once the row header is in place.
    void WatchRowHeader();
    PlainRowHeights& RowHeights() const override { return plainRows_; }
    bool Editing() const override { return state() == EditingState; }
    int ContentHeight(int row) const override { return sizeHintForRow(row); }

private:
    // What a list widget in a form sets that a table of rows only keeps.
    bool uniformItemSizes_ = false;
    int batchSize_ = 100;
    QListView::LayoutMode layoutMode_ = QListView::SinglePass;
    QListView::ResizeMode resizeMode_ = QListView::Fixed;

    // Rows added one by one, each scrolled to (a log following its last
    // line, or a sorted list showing each row where it went): Qt measures
    // every row again at each scroll after a row came, while nothing but
    // the new rows can have another height. Between two such scrolls with
    // nothing else done to the list, the row header leaves its rows as they
    // are and the new rows are measured alone, as Qt's measuring of them
    // all would measure them; anything else done to the list hands the rows
    // back to Qt's measuring first.
    bool CanStream(PlainRowHeights::Layout& now) const;
    void MeasureStreamedRows();
    // The rows inserted since the last measuring, ascending, kept at their
    // places as rows come and go around them.
    void NoteNewRows(int first, int last);
    void DropNewRows(int first, int last);
    bool AllNew(int first, int last) const;
    bool streaming_ = false;
    std::vector<int> newRows_;
    // The layout the rows were measured by.
    PlainRowHeights::Layout streamLayout_;
    bool scrolling_ = false;
    bool leftDuringScroll_ = false;
    bool measuringStreamed_ = false;
    QObject* rowWatch_ = nullptr;
    void LeaveStreamingOnEvent();

    struct HandlerQueue {
        int depth = 0;
        bool posted = false;
        std::deque<std::function<void()>> calls;
    };

public:
    // Counts an event of the table, of its column header or of a cell
    // editor as handled from its start to its end and runs the handlers
    // that waited for it then (see DeferringHandlers). The event is
    // accepted when the table went meanwhile: Qt passes it on to no parent.
    class EventScope {
    public:
        EventScope(ListBoxQt& table, QEvent* event);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        std::shared_ptr<HandlerQueue> queue_;
        QPointer<ListBoxQt> table_;
        QEvent* event_;
    };

private:
    // The column header: a click on it (and the sort it makes) reaches the
    // handlers once Qt's header is done with the event, as the table's own
    // events do.
    class ColumnHeader;
    static void RunHandlers(const std::shared_ptr<HandlerQueue>& queue);
    void FlushOwnerRows();

    // Shared with the calls that run it: it outlives the table when a
    // handler deletes the table.
    std::shared_ptr<HandlerQueue> handlers_ = std::make_shared<HandlerQueue>();

    // The cell a left button press hit, wherever handlers of the press move
    // its row, and the place it had: a release there clicks that cell.
    QPersistentModelIndex pressedCell_;
    QRect pressedRect_;

    mutable PlainRowHeights plainRows_;
};

} // namespace AUILib
