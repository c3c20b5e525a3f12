// While the list box adds, moves or removes rows the table must not sort
// them: the list box puts each row where a resort would (SortedInsertionRow)
// and the order stays as it was. Qt sorts on its own when a cell of the sort
// column is set and resorts everything when sorting is switched back on;
// hiding the sort column for the change avoids both. The header's signals
// are held so that no resort is triggered by the indicator itself. The
// table keeps the hidden column and order meanwhile: a row added by a
// handler during the change is placed by them all the same.
#pragma once

#include "ListBoxQt.h"

#include <QHeaderView>
#include <QPointer>
#include <QSignalBlocker>

namespace AUILib {

class SortPause {
public:
    explicit SortPause(ListBoxQt* table) : table_(table)
    {
        if (!table_ || !table_->isSortingEnabled())
            return;
        QHeaderView* header = table_->horizontalHeader();
        column_ = header->sortIndicatorSection();
        order_ = header->sortIndicatorOrder();
        if (column_ < 0)
            return;  // nothing sorts, or an outer pause holds the column
        const QSignalBlocker block(header);
        header->setSortIndicator(-1, order_);
        table_->pausedSortColumn = column_;
        table_->pausedSortOrder = order_;
        paused_ = true;
    }
    ~SortPause()
    {
        if (!paused_ || !table_)
            return;
        // A handler may have sorted by a column of its choice, or switched
        // sorting on afresh (no column then), during the change: what it
        // chose stands. Brought back over it, the column would claim an
        // order the rows do not have.
        const bool ownColumn = table_->pausedSortColumn == column_;
        table_->pausedSortColumn = -1;
        QHeaderView* header = table_->horizontalHeader();
        if (!ownColumn || header->sortIndicatorSection() >= 0)
            return;
        const QSignalBlocker block(header);
        header->setSortIndicator(column_, order_);
    }
    SortPause(const SortPause&) = delete;
    SortPause& operator=(const SortPause&) = delete;

private:
    QPointer<ListBoxQt> table_;
    bool paused_ = false;
    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

} // namespace AUILib
