// A row inserted with its item data. Qt resorts a row the moment a value
// reaches its cell in the sort column, and its one-row resort takes the
// sort column's missing cells to lie after every other cell: a row half in,
// or rows a caller of the table left out of order, and it reads past the
// column. So the waiting rows go in first, the row goes in whole and takes
// its values while nothing sorts, and the list box then puts it where the
// sort orders it.
#include "ListBox.h"

#include "ListBoxImplQt.h"
#include "ListBoxOperationHold.h"
#include "SortPause.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <algorithm>
#include <utility>
#include <vector>

namespace AUILib {

int ListBox::InsertRow(int row, std::list<std::wstring>& texts, std::list<any> datas)
{
    if (texts.empty())
        return -1;
    // The rows waiting go in first: the new row is placed among all of them.
    const ListBoxOperationHold operation(impl_);
    const std::shared_ptr<ListBoxImpl>& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return -1;
    QPersistentModelIndex at;
    {
        const SortPause pause(table);
        const int inserted = InsertItemEx(row, texts, any());
        // A row added at the end may wait: its values go to the table.
        if (inserted < 0 || !(table = hold->GetWidget()))
            return inserted < 0 ? inserted : -1;
        at = QPersistentModelIndex(table->model()->index(inserted, 0));
        // Each value is reported once the row is in its place; the values
        // follow the row while both are there.
        int column = 0;
        for (any& data : datas) {
            if (hold->Owner() != this || !at.isValid())
                break;
            SetItemDataEx(at.row(), column++, data);
        }
    }
    if (at.isValid() && hold->Owner() == this)
        hold->PlaceBySort(at.row());
    operation.reports.PassOn();
    return at.isValid() && hold->Table() ? at.row() : -1;
}

void ListBoxImpl::PlaceBySort(int row)
{
    ListBoxQt* table = table_.Get();
    const int sortColumn = table ? table->SortColumn(nullptr) : -1;
    if (sortColumn < 0 || sortColumn >= columnCount || row < pinnedCount)
        return;
    const QPersistentModelIndex at(table->model()->index(row, 0));
    // A sort function may change the table while the place is searched:
    // the search is then made again (as often as an add does).
    int place = -1;
    for (int round = 0; round < 4; ++round) {
        if (!(table = table_.Get()) || !at.isValid())
            return;
        const QTableWidgetItem* cell = table->item(at.row(), sortColumn);
        const CustomQTableWidgetItem* key = cell ? CustomQTableWidgetItem::Of(*cell) : nullptr;
        if (!key)
            return;
        const unsigned changes = tableChanges_;
        place = SortedInsertionRow(*key, sortColumn, at.row(), at.row());
        if (tableChanges_ == changes)
            break;
    }
    if (!(table = table_.Get()) || !at.isValid() || at.row() < pinnedCount)
        return;
    place = std::clamp(place, pinnedCount, table->rowCount() - 1);
    if (place != at.row())
        MoveRow(at.row(), place);
}

void ListBoxImpl::MoveRow(int from, int to)
{
    ListBoxQt* table = table_.Get();
    const int rows = table ? table->rowCount() : 0;
    if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
        return;
    // Every row keeps its order but the one that moves: the table orders
    // them by rank through column 0, where every row of the list box has a
    // cell, so that the selection and Qt's indexes follow the rows.
    std::vector<CustomQTableWidgetItem*> firsts;
    firsts.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        QTableWidgetItem* cell = table->item(r, 0);
        if (!cell || !CustomQTableWidgetItem::Of(*cell))
            return;  // a row made elsewhere: the rows cannot be ranked
        if (r != from)
            firsts.push_back(static_cast<CustomQTableWidgetItem*>(cell));
    }
    firsts.insert(firsts.begin() + to, static_cast<CustomQTableWidgetItem*>(table->item(from, 0)));
    int rank = 0;
    for (CustomQTableWidgetItem* cell : firsts)
        cell->SetRank(rank++);
    sortRules->byRank = true;
    table->model()->sort(0, Qt::AscendingOrder);
    sortRules->byRank = false;
}

void ListBoxImpl::PinRow(int row)
{
    ListBoxQt* table = table_.Get();
    if (!table || row < 0 || row >= table->rowCount())
        return;
    // The selection and the cells' changes are reported once the row is in
    // its place and sorting is back (a handler may add or delete rows, or
    // drop the control).
    const bool missed = selectionMissed_;
    const SelectionReportHold quiet(*this);
    const SortPause pause(table);
    const QPersistentModelIndex source(table->model()->index(row, 0));
    // Every cell of the row becomes a pinned cell of the list box; one made
    // elsewhere gives way to an empty one.
    std::vector<int> replaced;
    for (int column = 0; column < columnCount; ++column) {
        if (!(table = table_.Get()) || !source.isValid())
            return;
        QTableWidgetItem* cell = table->item(source.row(), column);
        auto* custom = cell ? const_cast<CustomQTableWidgetItem*>(CustomQTableWidgetItem::Of(*cell)) : nullptr;
        if (!custom) {
            custom = MakeCell(QString());
            table->setItem(source.row(), column, custom);  // the table reports it
            replaced.push_back(column);
        }
        custom->SetPinned(true);
    }
    if (!(table = table_.Get()) || !source.isValid())
        return;
    const int from = source.row();
    const int to = std::min(pinnedCount, from);
    {
        // The row's place is given here: nothing is to put it back meanwhile.
        const bool wasPinning = std::exchange(pinning_, true);
        struct Done {
            bool& flag;
            const bool was;
            ~Done() { flag = was; }
        } done{pinning_, wasPinning};
        MoveRow(from, to);
    }
    if (!(table = table_.Get()) || !source.isValid())
        return;
    if (source.row() == from && from != to) {
        // The rows could not be ranked (a row made elsewhere): the row's
        // cells go to a new row on top, the selection and current cell after
        // them.
        QItemSelectionModel* selection = table->selectionModel();
        const bool selected = selection && selection->isSelected(table->model()->index(from, 0));
        const bool current = table->currentIndex().isValid() && table->currentIndex().row() == from;
        const int currentColumn = table->currentIndex().column();
        table->insertRow(to);
        const QPersistentModelIndex target(table->model()->index(to, 0));
        for (int column = 0; column < columnCount; ++column) {
            if (!(table = table_.Get()) || !target.isValid() || !source.isValid())
                return;
            QTableWidgetItem* taken = table->takeItem(source.row(), column);
            if (!(table = table_.Get()) || !target.isValid()) {
                delete taken;
                return;
            }
            table->setItem(target.row(), column, taken);
        }
        if (!(table = table_.Get()) || !target.isValid())
            return;
        if (selected && table->selectionModel())
            table->selectionModel()->select(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (current && (table = table_.Get()) && target.isValid() && table->selectionModel())
            table->selectionModel()->setCurrentIndex(table->model()->index(target.row(), std::max(0, currentColumn)),
                                                     QItemSelectionModel::NoUpdate);
        // The row is the same row in a new place: a selection change held
        // back from before the pin is measured from it there.
        for (QPersistentModelIndex& row : lastSelection) {
            if (source.isValid() && row == source)
                row = target;
        }
        if ((table = table_.Get()) && source.isValid())
            table->removeRow(source.row());
        // The same rows are selected: nothing entered or left the selection.
        selectionMissed_ = missed;
        if (!missed && table_.Get())
            lastSelection = SelectedCells();
        return;
    }
    // The cells count as changed, as cells set in their new row would: the
    // pin changes how they sort.
    for (int column = 0; column < columnCount; ++column) {
        if (!(table = table_.Get()) || !source.isValid())
            return;
        if (std::find(replaced.begin(), replaced.end(), column) == replaced.end() && table->item(source.row(), column))
            OnCellChangedByTable(table->model()->index(source.row(), column));
    }
}

} // namespace AUILib
