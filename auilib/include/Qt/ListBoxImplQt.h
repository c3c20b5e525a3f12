// The implementation of ListBox: owns the table's settings, item data and
// connections. The table and its delegate may outlive it: its destructor
// drops its connections and clears their back pointers.
#pragma once

#include "BaseImplQt.h"
#include "ControlLifetime.h"
#include "CustomQTableWidgetItem.h"
#include "HeaderProxyStyle.h"
#include "ItemDelegate.h"
#include "ListBox.h"
#include "ListBoxQt.h"
#include "PendingRows.h"

#include <QImage>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace AUILib {

class ItemDataMap;

class ListBoxImpl : public BaseImplQt {
public:
    explicit ListBoxImpl(ListBox& owner);
    ~ListBoxImpl() override;

    Point ScreenToClient(Point point) override;
    Point ClientToScreen(Point point) override;
    void SetAcceptDrops(bool accept) override;
    bool IsAcceptDrops() override;
    bool ShowToolTipAt(Point screenPosition) override;
    // The table with every row added so far in it. Rows added at the end
    // afterwards wait (see PendingRows) until the control reads or changes
    // its rows, or until the event loop runs (the first waiting row posts
    // their flush): only then does a pointer kept from here read them. A
    // caller that keeps it asks for it again, or lets events run, before it
    // reads rows it added since.
    QWidget* GetWndPtr() override;
    FontData GetFont() override;
    virtual void ClearSelection();

    // The table, with every row added so far in it: whatever reads or
    // changes the table goes through here (or flushes first).
    ListBoxQt* GetWidget()
    {
        FlushPending();
        return table_.data();
    }
    // The table as it is, rows added at the end perhaps still waiting: for
    // the adds themselves and the table's own painting.
    ListBoxQt* Table() const { return table_.data(); }
    // Rows of the table and rows waiting to go in; -1 without a table.
    int RowCount() const;

    // Rows added at the end wait (see PendingRows) until this puts them in
    // the table as one change; it reports nothing to the control's handlers
    // (the adds did).
    void FlushPending()
    {
        // Not from inside a sort (a sort function that reads): the rows
        // would go into a table whose order is being worked out.
        if (!pending_.Empty() && sortRules->callingBack == 0)
            FlushRows();
    }
    // Counts every change of the table's rows or cells, by anyone: a search
    // whose comparisons ran the caller's code knows the table held still.
    unsigned TableChanges() const { return tableChanges_; }
    // Takes a new row's cells (every column's, or column 0's alone) and
    // places it after the last row, where sorting puts it; returns its row.
    // The cells may still be set up afterwards (item data, check rules):
    // they are in no table yet.
    int PlaceAppended(CustomQTableWidgetItem* const* cells, int count, bool allColumns);
    // Reports the cells of a row PlaceAppended placed at row the way the
    // table reports a cell set in it; returns the row it has now, -1 when it
    // went (a handler may change the list or drop the control).
    int ReportAppended(CustomQTableWidgetItem* const* cells, int count, int row);
    ListBox* Owner() const { return table_.Owner(); }
    void ForgetOwner();

    // Removes every row without selection notifications; item data stays.
    void Clear();
    void SetColumnsCount(int count);

    // A new cell of this list box.
    CustomQTableWidgetItem* MakeCell(const QString& text) const;
    // Fits a fit-to-content column to its cells again.
    void RefitColumn(int column);
    void RefitAllColumns();
    // The header width the first fill gives when nothing set one yet.
    void ApplyFirstFillHeaderWidth();
    // The selected rows (column-0 cell selected), ascending.
    std::list<int> SelectedRows() const;
    void SetCheck(int row, bool checked, bool repaint);
    // Shows or hides the selection highlight by the palette alone.
    void ApplySelectionDisplay(bool show);
    void AddButtonColumn();
    void RemoveButtonColumn();
    // Where a new row goes so that the table stays sorted: the row a stable
    // resort would give it, pinned rows first. requested is the row asked
    // for (already in 0..Count()). A row of the table that is the one being
    // placed is passed as skip: the search and the result leave it out.
    int SortedInsertionRow(const CustomQTableWidgetItem& cell, int column, int requested, int skip = -1) const;
    // Moves an unpinned row of the table to where the sort orders it now,
    // as Qt's resort of one row would; nothing while the list does not sort.
    void PlaceBySort(int row);
    // Moves a row to another place, the others keeping their order (to in
    // the rows as they are after the move).
    void MoveRow(int from, int to);

    // Pins an unpinned row of the table: it moves to the top, below the rows
    // pinned before, with its selection, the current cell and Qt's indexes,
    // as any move of the list box's own.
    void PinRow(int row);

    // Pinned rows went below others (a resort of Qt's own): back on top, the
    // rows that went above them to where the sort orders them (bySort) or
    // in the order they stand.
    void KeepPinnedOnTop(bool bySort = true);
    // Counts the pinned rows again and puts them on top.
    void RecountPinned();

    // While one lives, selection changes the table reports are not passed
    // on; the last one to go passes on what changed meanwhile. Qt changes
    // the selection from inside a removal of rows, where a handler that
    // changes the rows would corrupt the model.
    class SelectionReportHold {
    public:
        explicit SelectionReportHold(ListBoxImpl& impl) : impl_(impl) { ++impl_.selectionHeld_; }
        ~SelectionReportHold()
        {
            // Within an operation the change waits for its end (ChangeReportHold).
            if (--impl_.selectionHeld_ == 0 && impl_.changesHeld_ == 0 &&
                std::exchange(impl_.selectionMissed_, false))
                impl_.OnSelectionChangedByTable();
        }
        SelectionReportHold(const SelectionReportHold&) = delete;
        SelectionReportHold& operator=(const SelectionReportHold&) = delete;

    private:
        ListBoxImpl& impl_;
    };

    // Every operation of the control holds one (ListBoxOperationHold).
    // While one lives, the cells the table reports changed are not passed on
    // to OnItemChanged: a handler would find the operation half done (a row
    // without all its cells, the sort paused, the pinned rows miscounted)
    // and change rows under it. The outermost one passes them on, each with
    // the row its cell has then, once the operation has made its changes,
    // and after them a selection change a SelectionReportHold held back.
    class ChangeReportHold {
    public:
        explicit ChangeReportHold(ListBoxImpl& impl) : impl_(impl) { ++impl_.changesHeld_; }
        ~ChangeReportHold()
        {
            if (--impl_.changesHeld_ == 0)
                impl_.PassOnHeldReports();
        }
        // Passes them on now when this is the outermost hold: an operation
        // that returns a row reads it once the handlers have run.
        void PassOn() const
        {
            if (impl_.changesHeld_ != 1)
                return;
            impl_.changesHeld_ = 0;
            impl_.PassOnHeldReports();
            impl_.changesHeld_ = 1;
        }
        ChangeReportHold(const ChangeReportHold&) = delete;
        ChangeReportHold& operator=(const ChangeReportHold&) = delete;

    private:
        ListBoxImpl& impl_;
    };

    // Fires one of the control's signals through fire: at once, or, while
    // the table handles an event, once Qt is done with the table (see
    // ListBoxQt::DeferringHandlers). fire reads what it reports when it
    // runs; it is not called once the control is gone.
    void Notify(std::function<void(ListBox&, ListBoxImpl&)> fire);
    // The row a report's subject, a cell of the table, has at the moment it
    // is asked: every handler of the report asks afresh (a handler before it
    // may have moved the row), also a queued one that runs later. -1 once
    // the cell's row went, or the table or this implementation did.
    class SubjectRow {
    public:
        SubjectRow(std::weak_ptr<ListBoxImpl> impl, QPersistentModelIndex at, bool cellNeeded)
            : impl_(std::move(impl)), at_(std::move(at)), cellNeeded_(cellNeeded)
        {
        }
        int Row() const;
        // Emits signal: each handler is told the row then, followed by rest,
        // and is not called once the row went.
        template <typename... Rest>
        void Emit(Signal<int, Rest...>& signal, std::common_type_t<Rest>... rest) const
        {
            signal.EmitRead([subject = *this, values = std::make_tuple(rest...)](int& row, auto&... out) {
                row = subject.Row();
                std::tie(out...) = values;
                return row >= 0;
            });
        }

    private:
        std::weak_ptr<ListBoxImpl> impl_;
        QPersistentModelIndex at_;
        // Without an item in the cell there is nothing to report (a click).
        bool cellNeeded_;
    };

    // The same for a report about a row of the table: fire gets the row's
    // subject, and is not called when that row went before the report is
    // delivered (a handler of an earlier report may have moved or deleted
    // it).
    void NotifyAt(const QPersistentModelIndex& at, std::function<void(ListBox&, ListBoxImpl&, const SubjectRow&)> fire,
                  bool cellNeeded = false);
    void NotifyRow(int row, int column, std::function<void(ListBox&, ListBoxImpl&, const SubjectRow&)> fire);

    // Item data, through the list box's shared store.
    int AddData(const any& value, int column);
    any GetData(int id, int column) const;
    int SetData(int id, int column, const any& value);
    bool EraseData(int id);

    int backgroundColour = -1;
    int textColour = -1;
    bool singleSelection = true;
    int editRow = -1;
    int editColumn = -1;
    // The cell being edited, wherever rows moved since the edit began.
    QPersistentModelIndex editCell;
    bool underlineItems = false;
    QPointer<ItemDelegate> delegate;
    QImage rowButtonImage;
    int columnCount = 0;
    std::vector<int> columnWidths{-1};
    std::map<int, ListBox::EditMode> columnEditModes;
    QStringList headerLabels;
    int rowHeight = 14;
    ListBox::CheckMode checkMode = ListBox::CheckNone;
    std::shared_ptr<ItemDataMap> itemData;
    bool headerSized = false;
    int pinnedCount = 0;
    bool rowsDragAndDrop = false;
    bool acceptDrops = false;
    // The rows selected as the last selection change left them (column 0),
    // followed wherever they move; a row deleted since is no longer valid.
    std::vector<QPersistentModelIndex> lastSelection;
    // Shared with the cells; emptied when this object goes.
    std::shared_ptr<CustomQTableWidgetItem::SortRules> sortRules;
    std::unique_ptr<HeaderProxyStyle> headerStyle;
    bool itemsAutoTooltip = false;
    bool wordWrap = false;
    ListBox::Editable editItems = ListBox::EditableOff;
    QPalette savedPalette;

private:
    void OnSelectionChangedByTable();
    // Reports a cell the table says changed, or holds the report back
    // (ChangeReportHold).
    // firstColumn..lastColumn: the columns the table changed (and may have
    // resorted by); -1 for a change the list box reports itself.
    void OnCellChangedByTable(const QPersistentModelIndex& cell, int firstColumn = -1, int lastColumn = -1);
    // The cell a change the model reports is about, where it is now: the
    // table resorted its row before the change reached the list box.
    QPersistentModelIndex TakeChangedCell(const QModelIndex& from);
    // Tells the handlers of OnItemChanged of the cell at cell, when it is
    // still there.
    void ReportCellChanged(const QPersistentModelIndex& cell);
    void PassOnHeldReports();
    void OnCloseEditor();
    // The selected rows as Qt's indexes of their column-0 cells.
    std::vector<QPersistentModelIndex> SelectedCells() const;
    void FlushRows();
    // Puts the sorted rows in one by one at their places (few rows, or a
    // table whose order cannot be ranked).
    void InsertSortedRows(const PendingRows& rows);
    // Appends every waiting row, then moves the sorted ones to their places
    // with one sort by rank; false, changing nothing, where inserting them
    // one by one costs less or the table's order cannot be ranked.
    bool MergeSortedRows(const PendingRows& rows, int sortColumn);
    void SetCells(const PendingRows& rows, const PendingRows::Row& row, int tableRow);
    // The row of a cell in the table, found without touching the cell (it
    // may be freed: a live cell at its address is told apart by serial).
    int FindCell(const QTableWidgetItem* cell, unsigned serial, int column) const;
    // The table changed while rows waited: something else than the list box
    // moved, added, removed or changed its rows.
    void NoteTableChange(bool orderMayChange);

    PendingRows pending_;
    // Bumped by every placed or flushed row: an add that sees it changed
    // while it reported knows other changes came in between.
    unsigned rowChanges_ = 0;
    unsigned tableChanges_ = 0;
    bool flushing_ = false;
    bool flushPosted_ = false;
    // The table's order changed under the waiting sorted rows: the places
    // they were given no longer hold.
    bool placesStale_ = false;
    // Selection reports held back (SelectionReportHold), and whether one
    // came meanwhile.
    int selectionHeld_ = 0;
    bool selectionMissed_ = false;
    // Change reports held back (ChangeReportHold): the cells, which follow
    // their rows.
    int changesHeld_ = 0;
    std::vector<QPersistentModelIndex> heldChanges_;
    // Cells the table said changed (cellChanged), whose change has not
    // reached the model's dataChanged handler yet: innermost last.
    struct ChangingCell {
        int row;
        int column;
        QPersistentModelIndex at;
    };
    std::vector<ChangingCell> changing_;
    // KeepPinnedOnTop's own sort is under way.
    bool pinning_ = false;
    // The columns to refit once the waiting rows are in.
    bool refitFirst_ = false;
    bool refitAll_ = false;

    // Last, so it goes first: the connections end before anything else.
    ControlLifetime<ListBoxQt, ListBox> table_;
};

// The shared item-data store of one list box (defined where the store's
// type is known).
std::shared_ptr<ItemDataMap> MakeListBoxItemData();
any ListBoxItemDataValue(const ItemDataMap* data, int id, int column);

} // namespace AUILib
