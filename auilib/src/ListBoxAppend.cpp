// Rows added at the end of the list box: placed among the waiting rows as
// they come, put into the table together (see PendingRows).
#include "ListBoxImplQt.h"

#include "ChangeFlagGuard.h"
#include "EmissionHold.h"
#include "SortPause.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace AUILib {

namespace {

// Below this many sorted rows (or a 256th of the table) inserting each at
// its place costs less than one sort of the whole table.
constexpr int kFewRows = 16;

} // namespace

int ListBoxImpl::RowCount() const
{
    ListBoxQt* table = table_.Get();
    return table ? table->rowCount() + pending_.Count() : -1;
}

int ListBoxImpl::PlaceAppended(CustomQTableWidgetItem* const* cells, int count, bool allColumns)
{
    ListBoxQt* table = table_.Get();
    bool descending = false;
    const int sortColumn = table->SortColumn(&descending);
    // A row without a cell in the sort column goes last, as the sort
    // leaves such rows.
    const CustomQTableWidgetItem* key =
        sortColumn >= 0 && sortColumn < count ? cells[sortColumn] : nullptr;
    // Waiting rows placed by another order, or in a table that changed
    // since (a handler added them while rows went), go in first.
    if (placesStale_ ||
        (key && pending_.SortedCount() > 0 &&
         (pending_.SortColumn() != sortColumn || pending_.Descending() != descending)))
        FlushPending();
    // Where SortedInsertionRow puts a row asked for at the end: after every
    // table row that sorts equal to it.
    int tableRows = -1;
    if (key && sortRules->functions.count(sortColumn)) {
        // The order is the caller's sort function, which may read the list
        // (and so put the waiting rows in), add to it or change it. None of
        // that may meet the waiting rows half searched: they go into the
        // table first, the place is searched in the table alone, and the
        // search is made again when the function changed the table or added
        // rows meanwhile. The rows of such a list go in one by one.
        for (int round = 0;; ++round) {
            FlushPending();
            const unsigned changes = tableChanges_;
            tableRows = SortedInsertionRow(*key, sortColumn, std::numeric_limits<int>::max());
            if ((pending_.Empty() && tableChanges_ == changes) || round == 3)
                break;
        }
        FlushPending();
        if (!(table = table_.Get())) {
            // The function took the table away: the cells go with the rows.
            pending_.AddLast(cells, count);
            ++rowChanges_;
            return -1;
        }
        tableRows = std::min(tableRows, table->rowCount());
    }
    if (pending_.Empty() && !flushPosted_) {
        // Nothing may find the rows waiting for long: the event loop puts
        // them in as soon as it runs.
        flushPosted_ = true;
        QMetaObject::invokeMethod(
            table,
            [table] {
                ListBox* control = table->owner;
                if (ListBoxImpl* impl = control ? control->GetImpl() : nullptr) {
                    impl->flushPosted_ = false;
                    impl->FlushPending();
                }
            },
            Qt::QueuedConnection);
    }
    int row;
    if (!key) {
        row = table->rowCount() + pending_.Count();
        pending_.AddLast(cells, count);
    } else {
        if (tableRows < 0)
            tableRows = SortedInsertionRow(*key, sortColumn, std::numeric_limits<int>::max());
        PendingRows::Order order;
        order.before = [descending, sortColumn](const QTableWidgetItem& a, const QTableWidgetItem& b) {
            // Every waiting key is a cell of this list box.
            return descending ? static_cast<const CustomQTableWidgetItem&>(b).LessThan(a, sortColumn)
                              : static_cast<const CustomQTableWidgetItem&>(a).LessThan(b, sortColumn);
        };
        // Texts compare unit by unit unless a sort function or the case
        // rule decides.
        order.byText = sortRules->caseSensitive && sortRules->functions.find(sortColumn) == sortRules->functions.end();
        order.descending = descending;
        row = tableRows + pending_.AddSorted(cells, count, *key, key->SortText(), tableRows, sortColumn, order);
    }
    ++rowChanges_;
    (allColumns ? refitAll_ : refitFirst_) = true;
    return row;
}

void ListBoxImpl::NoteTableChange(bool orderMayChange)
{
    ++tableChanges_;
    if (orderMayChange && !flushing_ && pending_.SortedCount() > 0)
        placesStale_ = true;
}

int ListBoxImpl::ReportAppended(CustomQTableWidgetItem* const* cells, int count, int row)
{
    const unsigned placed = rowChanges_;
    const unsigned unchanged = tableChanges_;
    ListBox* owner = Owner();
    if (!owner || owner->OnItemChanged.Count() == 0)
        return row;  // no code of the caller's runs here
    // The cells may be freed by a handler: they are known by address and
    // serial, read while they surely live.
    std::vector<unsigned> serials(static_cast<size_t>(count));
    for (int column = 0; column < count; ++column)
        serials[static_cast<size_t>(column)] = cells[column]->Serial();
    if (changesHeld_ > 1) {
        // The add is part of an operation still under way (a row added
        // with its values): its cells are reported with the operation's
        // other changes, once it is done. They are held by their place in
        // the table (not from inside a sort, which keeps the rows waiting).
        FlushPending();
        ListBoxQt* table = table_.Get();
        if (pending_.Empty() && table) {
            for (int column = 0; column < count; ++column) {
                const int found = FindCell(cells[column], serials[static_cast<size_t>(column)], column);
                if (found >= 0)
                    OnCellChangedByTable(table->model()->index(found, column));
            }
            return FindCell(cells[0], serials[0], 0);
        }
    }
    // The add itself is done: its handlers run as after it, nothing held.
    struct Release {
        int& held;
        const int was;
        ~Release() { held = was; }
    } release{changesHeld_, std::exchange(changesHeld_, 0)};
    // A handler may have changed the rows: the row is then looked up.
    const auto rowOf = [&](int column) {
        if (rowChanges_ == placed && tableChanges_ == unchanged)
            return row;
        FlushPending();
        return FindCell(cells[column], serials[static_cast<size_t>(column)], column);
    };
    for (int column = 0; column < count; ++column) {
        ListBox* control = Owner();
        ListBoxQt* table = table_.Get();
        if (!control || !table || table->signalsBlocked() || table->model()->signalsBlocked() ||
            control->OnItemChanged.Count() == 0)
            break;
        const int at = rowOf(column);
        if (at < 0 || !(control = Owner()))
            break;
        const EmissionHold hold(control->GetBaseImpl());
        if (table->DeferringHandlers()) {
            // Delivered later: the report follows the cell's row from its
            // place in the table, as the table's own change reports do.
            FlushPending();
            const int found = pending_.Empty() ? FindCell(cells[column], serials[static_cast<size_t>(column)], column)
                                               : -1;
            if (found >= 0)
                ReportCellChanged(QPersistentModelIndex(table->model()->index(found, column)));
            continue;
        }
        // Each handler is told the row the cell has when it runs: the one
        // before may have moved or deleted it.
        const std::weak_ptr<ListBoxImpl> weak = std::static_pointer_cast<ListBoxImpl>(control->GetBaseImpl());
        const QTableWidgetItem* cell = cells[column];
        const unsigned serial = serials[static_cast<size_t>(column)];
        const unsigned rows = rowChanges_;
        const unsigned changes = tableChanges_;
        Notify([=](ListBox& list, ListBoxImpl&) {
            list.OnItemChanged.EmitRead([=](int& now) {
                std::shared_ptr<ListBoxImpl> impl = weak.lock();
                if (!impl || !impl->Table())
                    return false;
                if (impl->rowChanges_ == rows && impl->tableChanges_ == changes) {
                    now = at;
                } else {
                    impl->FlushPending();
                    now = impl->pending_.Empty() ? impl->FindCell(cell, serial, column) : -1;
                }
                return now >= 0;
            });
        });
    }
    return rowOf(0);
}

int ListBoxImpl::FindCell(const QTableWidgetItem* cell, unsigned serial, int column) const
{
    ListBoxQt* table = table_.Get();
    if (!table)
        return -1;
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* there = table->item(row, column);
        if (there == cell) {
            const CustomQTableWidgetItem* custom = CustomQTableWidgetItem::Of(*there);
            return custom && custom->Serial() == serial ? row : -1;
        }
    }
    return -1;
}

void ListBoxImpl::SetCells(const PendingRows& rows, const PendingRows::Row& row, int tableRow)
{
    ListBoxQt* table = table_.Get();
    for (int column = 0; column < row.cellCount; ++column) {
        CustomQTableWidgetItem* cell = rows.Cell(row, column);
        table->setItem(tableRow, column, cell);
        // A handler of the row count took rows away: a cell the table did
        // not take is nobody's.
        if (cell->tableWidget() != table)
            delete cell;
    }
}

void ListBoxImpl::FlushRows()
{
    if (flushing_)
        return;
    // A handler of the model's signals may drop the control: this object
    // lives on until the event loop runs, whoever called (a read, the posted
    // flush, the table's own event handling) and whatever they touch after.
    struct Keep {
        std::shared_ptr<BaseImpl> impl;
        ~Keep()
        {
            QCoreApplication* application = QCoreApplication::instance();
            if (impl && impl.use_count() == 1 && application)
                QMetaObject::invokeMethod(application, [last = std::move(impl)] {}, Qt::QueuedConnection);
        }
    } keep{Owner() ? Owner()->GetBaseImpl() : nullptr};
    PendingRows rows = std::move(pending_);
    ++rowChanges_;
    const bool refitAll = refitAll_;
    const bool refitFirst = refitFirst_;
    const bool stale = std::exchange(placesStale_, false);
    refitAll_ = refitFirst_ = false;
    ListBoxQt* table = table_.Get();
    if (!table)
        return;  // the cells go with the rows
    flushing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{flushing_};
    const ChangeFlagGuard guard(*this);
    // Places searched in an order the table no longer has (its rows were
    // sorted or changed behind the list box) are dropped: the rows go last
    // and the table's own sort, when it sorts, orders them.
    const bool resort = stale && rows.SortedCount() > 0;
    // Rows that only go last leave the table's rows where they were.
    const int keptRows = rows.SortedCount() == 0 ? table->rowCount() : 0;
    {
        const SortPause pause(table);
        const int sortColumn = rows.SortedCount() > 0 && !resort ? rows.SortColumn() : -1;
        if (sortColumn >= 0 && table->rowCount() == 0) {
            // Nothing to merge with: every row goes straight to its place,
            // in the order the rows came (the order their cells lie in
            // memory, which the table's order is not).
            std::vector<int> places(rows.Rows().size());
            int at = 0;
            for (int index : rows.SortedOrder())
                places[static_cast<size_t>(index)] = at++;
            for (size_t index = 0; index < places.size(); ++index) {
                if (rows.Rows()[index].tableRows < 0)
                    places[index] = at++;
            }
            table->setRowCount(rows.Count());
            const QSignalBlocker block(table->model());
            for (size_t index = 0; index < places.size(); ++index)
                SetCells(rows, rows.Rows()[index], places[index]);
        } else if (sortColumn < 0 || !MergeSortedRows(rows, sortColumn)) {
            if (sortColumn >= 0)
                InsertSortedRows(rows);
            // The rows that go last, in the order they came, with one
            // change of the row count. Their cells were reported as they
            // were added: the model says nothing more of them.
            const int base = table->rowCount();
            int count = 0;
            for (const PendingRows::Row& row : rows.Rows())
                count += row.tableRows < 0 || sortColumn < 0 ? 1 : 0;
            if (count > 0) {
                table->setRowCount(base + count);
                const QSignalBlocker block(table->model());
                int at = base;
                for (const PendingRows::Row& row : rows.Rows()) {
                    if (row.tableRows < 0 || sortColumn < 0)
                        SetCells(rows, row, at++);
                }
            }
        }
    }
    rows.ReleaseCells();
    // The cells went in with the model's signals held.
    if ((table = table_.Get()))
        table->ForgetRowHeights(keptRows);
    if (resort && (table = table_.Get()) && table->isSortingEnabled()) {
        const QHeaderView* header = table->horizontalHeader();
        const int column = header->sortIndicatorSection();
        if (column >= 0 && column < table->columnCount())
            table->model()->sort(column, header->sortIndicatorOrder());
    }
    if (refitAll)
        RefitAllColumns();
    else if (refitFirst)
        RefitColumn(0);
    if ((table = table_.Get()))
        table->viewport()->update();
}

void ListBoxImpl::InsertSortedRows(const PendingRows& rows)
{
    ListBoxQt* table = table_.Get();
    const int tableRows = table->rowCount();
    const std::vector<int> order = rows.SortedOrder();
    int after = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const PendingRows::Row& row = rows.Rows()[static_cast<size_t>(order[i])];
        // Each goes in before the table row it was placed before; the
        // sorted rows before it are in already.
        after = std::clamp(row.tableRows, after, tableRows);
        const int at = after + static_cast<int>(i);
        table->insertRow(at);
        const QSignalBlocker block(table->model());
        SetCells(rows, row, at);
    }
}

bool ListBoxImpl::MergeSortedRows(const PendingRows& rows, int sortColumn)
{
    ListBoxQt* table = table_.Get();
    const int tableRows = table->rowCount();
    if (rows.SortedCount() <= std::max(kFewRows, tableRows / 256))
        return false;
    // The rows the sort ranks: every one up to the trailing rows without a
    // cell in the sort column, each with a cell of this list box there.
    int end = tableRows;
    while (end > pinnedCount && !table->item(end - 1, sortColumn))
        --end;
    std::vector<CustomQTableWidgetItem*> keys(static_cast<size_t>(end));
    for (int row = 0; row < end; ++row) {
        QTableWidgetItem* cell = table->item(row, sortColumn);
        if (!cell || !CustomQTableWidgetItem::Of(*cell))
            return false;
        keys[static_cast<size_t>(row)] = static_cast<CustomQTableWidgetItem*>(cell);
    }
    // Ranks: a waiting row goes in before the table row it was placed
    // before, after the waiting rows placed before it.
    const std::vector<int> order = rows.SortedOrder();
    int rank = 0;
    size_t next = 0;
    const auto rankWaiting = [&](int upTo) {
        while (next < order.size()) {
            const PendingRows::Row& row = rows.Rows()[static_cast<size_t>(order[next])];
            if (row.tableRows > upTo)
                break;
            rows.Cell(row, sortColumn)->SetRank(rank++);
            ++next;
        }
    };
    for (int row = 0; row < end; ++row) {
        rankWaiting(row);
        keys[static_cast<size_t>(row)]->SetRank(rank++);
    }
    rankWaiting(std::numeric_limits<int>::max());

    // Every waiting row at the end, in the order they came; the sort keeps
    // the rows without a cell in the sort column last, in that order.
    table->setRowCount(tableRows + rows.Count());
    {
        const QSignalBlocker block(table->model());
        int at = tableRows;
        for (const PendingRows::Row& row : rows.Rows())
            SetCells(rows, row, at++);
    }
    sortRules->byRank = true;
    table->model()->sort(sortColumn, Qt::AscendingOrder);
    sortRules->byRank = false;
    return true;
}

} // namespace AUILib
