/*
 * Implements the ListBox control over a ListBoxImpl, which holds the Qt table (a ListBoxQt) and
 * the control's state. Most public calls open a ListBoxOperationHold, whose shared pointer keeps
 * the implementation alive while handlers run. The table pointer is fetched again after any step
 * that may run handlers, because they can move or delete rows, or the table itself. Changes run
 * inside a ChangeFlagGuard with Qt's sorting paused by SortPause; RowChange puts a changed row
 * back into sort order afterwards, and RowAfterReports gives a row's place once the reports are
 * passed on. Each row's item data lives in the implementation under an id kept in its cells'
 * Qt::UserRole.
 */
#include "ListBox.h"

#include "AUILibConfig.h"
#include "AUILibUtils.h"
#include "ChangeFlagGuard.h"
#include "EmissionHold.h"
#include "ListBoxImplQt.h"
#include "ListBoxOperationHold.h"
#include "SortPause.h"
#include "WideQt.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace AUILib {

namespace {

using ImplHold = std::shared_ptr<ListBoxImpl>;
using OperationHold = ListBoxOperationHold;

void ApplyCheckRules(ListBoxImpl& impl, QTableWidgetItem* cell)
{
    // The program and selection check modes take the check box away from the user. Every mode but
    // CheckNone starts the cell unchecked, which gives it a check state to show.
    if (impl.checkMode == ListBox::CheckProgram || impl.checkMode == ListBox::CheckSelection)
        cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
    if (impl.checkMode != ListBox::CheckNone)
        cell->setData(Qt::CheckStateRole, Qt::Unchecked);
}

// Adds a row at the end: it may wait for the table (see PendingRows). The
// item data goes on every cell given, the check rules on the first; the
// cells are reported as the table reports cells set in it.
int AppendRow(ListBoxImpl& impl, CustomQTableWidgetItem* const* cells, int count, bool allColumns, const any& data)
{
    // ReportAppended gets the PlaceAppended result and gives the return value. One data id is
    // shared by every cell given, so the row's data can be found from any of them.
    const int placed = impl.PlaceAppended(cells, count, allColumns);
    if (data.has_value()) {
        const int id = impl.AddData(data, 0);
        for (int column = 0; column < count; ++column)
            cells[column]->setData(Qt::UserRole, id);
    }
    // Only the first cell gets the check rules; GetCheck and the checked lists read column 0.
    ApplyCheckRules(impl, cells[0]);
    return impl.ReportAppended(cells, count, placed);
}

// Puts the cells of a row just inserted at row into the table, column by
// column as the plain table does (each is reported once the operation is
// done). Code connected to the table itself may still move or delete the
// row meanwhile. Returns the row the cells are in, -1 when the row went; a
// cell with no place left is freed.
int SetInsertedRow(ListBoxImpl& impl, int row, CustomQTableWidgetItem* const* cells, int count)
{
    ListBoxQt* table = impl.Table();
    // The persistent index follows the row when handlers run by setItem insert or remove rows
    // above it. For example, with a row inserted at 3 and another then added above it, the later
    // cells go to row 4.
    const QPersistentModelIndex at(table ? table->model()->index(row, 0) : QModelIndex());
    for (int column = 0; column < count; ++column) {
        // The table is fetched again for every cell, since a handler of the last setItem may have
        // deleted it.
        table = impl.Table();
        // A cell whose place is gone, because the row was removed or the column is missing, is
        // deleted here; no table took it.
        if (table && at.isValid() && table->model()->index(at.row(), column).isValid())
            table->setItem(at.row(), column, cells[column]);
        else
            delete cells[column];
    }
    return impl.Table() && at.isValid() ? at.row() : -1;
}

// Removes count rows from row (all there). Qt moves the current row and
// the selection from inside the removal, where a handler that changes the
// rows would corrupt the model: the handlers hear of the selection once
// the rows are gone.
bool RemoveRows(ListBoxImpl& impl, int row, int count, bool moveCurrent)
{
    // Precondition: the table exists and rows row to row + count - 1 are all in it; the callers
    // check both.
    ListBoxQt* table = impl.Table();
    // Declared first: the handlers run once sorting is back as well.
    const ListBoxImpl::SelectionReportHold quiet(impl);
    const SortPause pause(table);
    QAbstractItemModel* model = table->model();
    int pinned = 0;
    // Pinned rows in the range are counted from column 0 before the removal, so pinnedCount drops
    // by exactly the pinned rows that go.
    for (int r = row; r < row + count; ++r) {
        const QTableWidgetItem* cell = table->item(r, 0);
        const CustomQTableWidgetItem* custom = cell ? CustomQTableWidgetItem::Of(*cell) : nullptr;
        pinned += custom && custom->IsPinned() ? 1 : 0;
    }
    if (moveCurrent) {
        // The current row moves to the row below, or to the row above when the removed row is the
        // last. Deleting row 9 of 10 finds no row 10 and takes row 8.
        QModelIndex next = model->index(row + 1, 0);
        if (!next.isValid())
            next = model->index(row - 1, 0);
        table->setCurrentIndex(next);
    }
    impl.pinnedCount -= pinned;
    model->removeRows(row, count);
    return true;
}

// Changes cells of one row with the sort paused, then puts the row where the
// sort orders it. Qt's own resort of a changed row takes every row to be in
// order with a cell in the sort column, and reads past the column when they
// are not. The handlers hear of the changes once the operation is done.
class RowChange {
public:
    // The index and the pause are taken only when a table exists; otherwise the destructor does
    // nothing.
    RowChange(ListBoxImpl& impl, int row) : impl_(impl)
    {
        ListBoxQt* table = impl.Table();
        if (!table)
            return;
        at_ = QPersistentModelIndex(table->model()->index(row, 0));
        pause_.emplace(table);
    }
    ~RowChange()
    {
        // Sorting comes back before the row is placed. The persistent index gives the row's
        // current place, or is invalid when the row was removed meanwhile.
        pause_.reset();
        if (at_.isValid() && impl_.Table())
            impl_.PlaceBySort(at_.row());
    }
    RowChange(const RowChange&) = delete;
    RowChange& operator=(const RowChange&) = delete;

private:
    ListBoxImpl& impl_;
    // This is the index of the changed row's column-0 cell, which follows the row while its cells
    // change.
    QPersistentModelIndex at_;
    std::optional<SortPause> pause_;
};

// The row a row of the table has once the changes an operation made are
// reported (their handlers may move or delete it): -1 when it went.
int RowAfterReports(const ListBoxOperationHold& operation, int row)
{
    // A negative row or a missing table gives -1 without passing any reports on.
    ListBoxQt* table = operation.impl->Table();
    if (row < 0 || !table)
        return -1;
    const QPersistentModelIndex at(table->model()->index(row, 0));
    // The reports pass on here, and the index taken before them gives the row's place afterwards.
    // For example, row 5 gives 6 when a handler inserts a row above it.
    operation.reports.PassOn();
    return at.isValid() && operation.impl->Table() ? at.row() : -1;
}

int CellId(const QTableWidgetItem* cell)
{
    // A missing cell, or a cell with no UserRole data, gives -1; the -1 that RemoveItemData writes
    // into cells reads back as -1 as well.
    const QVariant id = cell ? cell->data(Qt::UserRole) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

QPixmap PixmapFromData(const unsigned char* data, int length, ImageTypes format)
{
    QPixmap pixmap;
    // The format name comes from ImageTypeToStr; data that does not decode leaves a null pixmap.
    pixmap.loadFromData(data, static_cast<uint>(length), AUILibUtils::ImageTypeToStr(format).c_str());
    return pixmap;
}

} // namespace

ListBox::ListBox() : impl_(std::make_shared<ListBoxImpl>(*this)) { SetControlType(ControlTypeListBox); }

ListBox::~ListBox()
{
    // The table may live on in its window: it shows every row added.
    impl_->FlushPending();
    // The implementation may outlive the control (a caller holding
    // GetBaseImpl), the table both of them.
    impl_->ForgetOwner();
}

bool ListBox::Create(QWidget* parent)
{
    BaseGUIObject::SetParentWindow(parent);
    return impl_->SetParent(parent);
}

Size ListBox::IdealSize() { return impl_->IdealSize(); }

std::shared_ptr<BaseImpl> ListBox::GetBaseImpl() const { return impl_; }

SkinManager* ListBox::GetSkinManager() { return GetGlobalSkinManager(); }

// Colours and header pictures

void ListBox::SetBackgroundColor(int colour)
{
    // The hold keeps the implementation alive across the call. The colour is stored only when a
    // table exists, and its top byte is forced to opaque, so 0x336699 paints as 0xFF336699.
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return;
    hold->backgroundColour = colour;
    QPalette palette = table->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(QRgb(colour) | 0xFF000000u)));
    table->setPalette(palette);
}

int ListBox::GetBackgroundColor() { return impl_->backgroundColour; }

void ListBox::SetTextColor(int colour)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return;
    hold->textColour = colour;
    table->setAutoFillBackground(true);
    QPalette palette = table->palette();
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(QColor(QRgb(colour) | 0xFF000000u)));
    table->setPalette(palette);
}

int ListBox::GetTextColor() { return impl_->textColour; }

void ListBox::AddPictureToHeader(int column, const std::wstring& path, int size, BitmapType)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* header = table && column >= 0 ? table->horizontalHeaderItem(column) : nullptr;
    // Without a header item or a header style nothing is set, not even the icon. pictureSize
    // records a square of the given size for the column.
    if (!header || !hold->headerStyle)
        return;
    header->setIcon(QIcon(ToQString(path)));
    hold->headerStyle->pictureSize[column] = QSize(size, size);
}

void ListBox::AddPictureToHeader(int column, const unsigned char* data, int length, ImageTypes format, int size,
                                 BitmapType)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* header = table && column >= 0 ? table->horizontalHeaderItem(column) : nullptr;
    if (!header)
        return;
    // With data and a positive length the picture is decoded and set; null data clears the icon;
    // data with a zero or negative length changes nothing. The header is repainted in every case
    // that reaches this point.
    if (data && length > 0) {
        QIcon icon;
        icon.addPixmap(PixmapFromData(data, length, format), QIcon::Normal, QIcon::Off);
        header->setIcon(icon);
        if (hold->headerStyle)
            hold->headerStyle->pictureSize[column] = QSize(size, size);
    } else if (!data) {
        header->setIcon(QIcon());
    }
    table->horizontalHeader()->viewport()->update();
}

// Rows

int ListBox::AddItem(const std::wstring& text, any data) { return InsertItem(Count(), text, std::move(data)); }

// AddItem, AddItemEx and AddRow all insert at Count(), which takes the append path of the insert
// calls.
int ListBox::AddItemEx(std::list<std::wstring>& texts, any data) { return InsertItemEx(Count(), texts, std::move(data)); }

int ListBox::AddRow(std::list<std::wstring>& texts, std::list<any> datas)
{
    return InsertRow(Count(), texts, std::move(datas));
}

int ListBox::InsertItem(int row, const std::wstring& text, any data)
{
    // Rows added at the end may wait for the table; anywhere else they go
    // in after the waiting ones.
    const OperationHold operation(impl_, false);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return -1;
    hold->ApplyFirstFillHeaderWidth();
    const int count = hold->RowCount();
    // -1 stands for the end; any other row outside 0 to count returns -1.
    if (row == -1)
        row = count;
    if (row < 0 || row > count)
        return -1;
    const ChangeFlagGuard guard(*hold);
    CustomQTableWidgetItem* cell = hold->MakeCell(ToQString(text));
    if (row == count)
        return AppendRow(*hold, &cell, 1, false, data);
    // A null table here means nothing took the cell, so it is freed.
    if (!(table = hold->GetWidget())) {
        delete cell;
        return -1;
    }
    // Pinned rows stay at the top because the search never starts above them: row 0 with two
    // pinned rows starts at 2. SortedInsertionRow may run a user sort function.
    row = hold->SortedInsertionRow(*cell, 0, std::max(row, hold->pinnedCount));
    // A sort function may have changed the table meanwhile.
    if (!(table = hold->Table())) {
        delete cell;
        return -1;
    }
    // The row is clamped to the table's own row count, since count came from the implementation.
    row = std::min(row, table->rowCount());
    int placed;
    {
        // Sorting is paused while the row is still empty and its cell is being set, so Qt does not
        // resort a half-made row. The data id is written before the cell enters the table.
        const SortPause pause(table);
        table->insertRow(row);
        if (data.has_value())
            cell->setData(Qt::UserRole, hold->AddData(data, 0));
        ApplyCheckRules(*hold, cell);
        placed = SetInsertedRow(*hold, row, &cell, 1);
    }
    // Column 0 is refitted once sorting is back on; RowAfterReports then gives the row the cell
    // ended up in, or -1.
    hold->RefitColumn(0);
    return RowAfterReports(operation, placed);
}

int ListBox::InsertItemEx(int row, std::list<std::wstring>& texts, any data)
{
    const OperationHold operation(impl_, false);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return -1;
    const int count = hold->RowCount();
    if (row == -1)
        row = count;
    if (row < 0 || row > count)
        return -1;
    const ChangeFlagGuard guard(*hold);
    std::vector<CustomQTableWidgetItem*> cells;
    auto text = texts.begin();
    // One cell is made per data column: missing texts give empty cells and extra texts are
    // ignored, so with three columns {"a"} gives "a", "", "".
    for (int column = 0; column < hold->columnCount; ++column) {
        cells.push_back(hold->MakeCell(text != texts.end() ? ToQString(*text) : QString()));
        if (text != texts.end())
            ++text;
    }
    if (row == count)
        return AppendRow(*hold, cells.data(), static_cast<int>(cells.size()), true, data);
    if (!(table = hold->GetWidget())) {
        for (CustomQTableWidgetItem* cell : cells)
            delete cell;
        return -1;
    }
    // The row is placed by the cell in the sort column when that is a data column; otherwise it is
    // placed by the first cell, with -1 as the column.
    const int sortColumn = table->SortColumn(nullptr);
    if (sortColumn >= 0 && sortColumn < hold->columnCount)
        row = hold->SortedInsertionRow(*cells[static_cast<size_t>(sortColumn)], sortColumn,
                                       std::max(row, hold->pinnedCount));
    else
        row = hold->SortedInsertionRow(*cells[0], -1, std::max(row, hold->pinnedCount));
    if (!(table = hold->Table())) {
        for (CustomQTableWidgetItem* cell : cells)
            delete cell;
        return -1;
    }
    row = std::min(row, table->rowCount());
    int placed;
    {
        const SortPause pause(table);
        table->insertRow(row);
        // The whole row shares one data id, or -1 when there is no data.
        const int id = data.has_value() ? hold->AddData(data, 0) : -1;
        for (size_t column = 0; column < cells.size(); ++column) {
            if (id != -1)
                cells[column]->setData(Qt::UserRole, id);
            if (column == 0)
                ApplyCheckRules(*hold, cells[column]);
        }
        placed = SetInsertedRow(*hold, row, cells.data(), static_cast<int>(cells.size()));
    }
    // Every column got a cell, so every column is refitted.
    hold->RefitAllColumns();
    return RowAfterReports(operation, placed);
}

void ListBox::Clear()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    const ChangeFlagGuard guard(*hold);
    hold->Clear();
}

int ListBox::Count() { return impl_->RowCount(); }

std::wstring ListBox::GetItem(int row, int column)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* cell = table ? table->item(row, column) : nullptr;
    // A missing cell or table gives an empty text, the same as an empty cell does.
    return cell ? ToWide(cell->text()) : std::wstring();
}

std::list<std::wstring> ListBox::GetItemEx(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    std::list<std::wstring> texts;
    ListBoxQt* table = hold->Table();
    if (!table)
        return texts;
    // Missing cells are skipped rather than given empty texts, so the list can be shorter than the
    // column count.
    for (int column = 0; column < hold->columnCount; ++column) {
        if (QTableWidgetItem* cell = table->item(row, column))
            texts.push_back(ToWide(cell->text()));
    }
    return texts;
}

int ListBox::GetItemIndex(const std::wstring& text)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || table->rowCount() == 0)
        return -1;
    // The data columns alone, column 0 first: the row-button column's cells
    // (painting makes them) hold no text of the entry.
    const QString wanted = ToQString(text);
    const QAbstractItemModel* model = table->model();
    const int columns = std::min(hold->columnCount, table->columnCount());
    // A place without a cell matches an empty text but has no item: then
    // every match of the column is looked at.
    const int hits = wanted.isEmpty() ? -1 : 1;
    // Columns are tried in order, and the first match in a column wins: a text at row 7 of column
    // 0 and at row 2 of column 1 gives 7. MatchFixedString compares the whole text without regard
    // to case.
    for (int column = 0; column < columns; ++column) {
        for (const QModelIndex& hit : model->match(model->index(0, column), Qt::DisplayRole, wanted, hits,
                                                   Qt::MatchFixedString)) {
            if (table->item(hit.row(), column))
                return hit.row();
        }
    }
    return -1;
}

int ListBox::FindString(const std::wstring& text, int start)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return -1;
    // From an index that is not there Qt finds nothing: past the last row
    // (or before the first) the search starts at the top.
    int from = start + 1;
    if (from < 0 || from >= table->rowCount())
        from = 0;
    // Only column 0 is searched, for a text that starts with the given one, case-insensitively,
    // wrapping past the last row: start 4 searches rows 5 onward, then rows 0 to 4.
    const QModelIndexList found = table->model()->match(table->model()->index(from, 0), Qt::DisplayRole,
                                                        ToQString(text), 1, Qt::MatchStartsWith | Qt::MatchWrap);
    return found.isEmpty() ? -1 : found.first().row();
}

bool ListBox::EnsureVisible(int row)
{
    const OperationHold operation(impl_, true, true);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
    if (!cell)
        return false;
    table->ScrollToCell(cell);
    return true;
}

bool ListBox::DeleteItem(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table || !table->item(row, 0))
        return false;
    const ChangeFlagGuard guard(*hold);
    // The current row is moved first only in multi-selection mode with no row selected.
    return RemoveRows(*hold, row, 1, !hold->singleSelection && hold->SelectedRows().empty());
}

bool ListBox::DeleteItems(int row, int count)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table || !table->item(row, 0))
        return false;
    // The whole range must exist: a bad range would miscount the pinned rows.
    if (count < 1 || count > table->rowCount() - row)
        return false;
    const ChangeFlagGuard guard(*hold);
    return RemoveRows(*hold, row, count, false);
}

bool ListBox::DeleteSelItems()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (!hold->GetWidget())
        return false;
    const std::list<int> rows = hold->SelectedRows();
    // Selected rows are gathered into runs of neighbouring rows: rows 1, 2, 3 and 7 give the runs
    // 1-3 and 7-7.
    std::vector<std::pair<int, int>> runs;
    for (int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    // Runs are removed starting from the last, so the earlier runs keep their row numbers.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A handler of the removal may drop this control.
        if (hold->Owner() != this)
            break;
        DeleteItems(run->first, run->second - run->first + 1);
    }
    // Returns true even when nothing was selected.
    return true;
}

bool ListBox::SetItemText(int row, const std::wstring& text) { return SetItemText(row, 0, text); }

bool ListBox::SetItemText(int row, int column, const std::wstring& text)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    // A data column: painting puts cells into the row-button column, which
    // hold no text of the entry.
    QTableWidgetItem* cell = table && column < hold->columnCount ? table->item(row, column) : nullptr;
    if (!cell)
        return false;
    const ChangeFlagGuard guard(*hold);
    {
        // RowChange ends with this block, so the row is placed by the sort before the column is
        // refitted.
        const RowChange change(*hold, row);
        cell->setText(ToQString(text));
    }
    hold->RefitColumn(column);
    if ((table = hold->GetWidget()))
        table->viewport()->update();
    return true;
}

bool ListBox::SetItemTextEx(int row, std::list<std::wstring>& texts)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || row < 0 || row >= table->rowCount())
        return false;
    const ChangeFlagGuard guard(*hold);
    // A text in the sort column moves the row once all are set.
    const RowChange change(*hold, row);
    const QPersistentModelIndex at(table->model()->index(row, 0));
    int column = 0;
    // Texts fill the columns from 0. The loop stops after the last data column, or when the table
    // or the row goes.
    for (const std::wstring& text : texts) {
        if (column >= hold->columnCount || !(table = hold->Table()) || !at.isValid())
            break;
        QTableWidgetItem* cell = table->item(at.row(), column);
        if (!cell) {
            // A list-box cell, so sorting and item data treat it as the others.
            table->setItem(at.row(), column, hold->MakeCell(QString()));
            if (!(table = hold->Table()) || !at.isValid())
                break;
            cell = table->item(at.row(), column);
        }
        if (cell)
            cell->setText(ToQString(text));
        // Each column is refitted as soon as its text is set.
        hold->RefitColumn(column);
        ++column;
    }
    if ((table = hold->Table()))
        table->viewport()->update();
    return true;
}

// Item data

any ListBox::GetItemData(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
    // Returns column 0's value, found through the id in the row's first cell.
    return cell ? hold->GetData(CellId(cell), 0) : any();
}

any ListBox::GetItemDataEx(int row, int column)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || row < 0 || row >= table->rowCount())
        return any();
    QTableWidgetItem* cell = table->item(row, 0);
    // The id always comes from column 0; column picks which value of that record is returned.
    return cell ? hold->GetData(CellId(cell), column) : any();
}

bool ListBox::SetItemData(int row, any data)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table || row < 0 || row >= table->rowCount())
        return false;
    QTableWidgetItem* cell = table->item(row, 0);
    if (!cell)
        return false;
    const ChangeFlagGuard guard(*hold);
    // A sort function may order by the data: the row moves once it is set.
    const RowChange change(*hold, row);
    const QPersistentModelIndex at(table->model()->index(row, 0));
    // RemoveItemData clears the old id from the row's cells and erases its record before the new
    // record is added.
    RemoveItemData(row);
    if ((table = hold->Table()) && at.isValid() && (cell = table->item(at.row(), 0)))
        cell->setData(Qt::UserRole, hold->AddData(data, 0));
    return true;
}

bool ListBox::SetItemDataEx(int row, int column, any data)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || row < 0 || row >= table->rowCount() || column < 0 || column >= hold->columnCount)
        return false;
    QTableWidgetItem* first = table->item(row, 0);
    QTableWidgetItem* target = table->item(row, column);
    if (!first || !target)
        return false;
    const ChangeFlagGuard guard(*hold);
    // A row without data first gets a record, which holds data only when column is 0. The id that
    // SetData returns is the one written into the cells.
    int id = CellId(first);
    if (id == -1)
        id = hold->AddData(column == 0 ? data : any(), 0);
    id = hold->SetData(id, column, data);
    // A sort function may order by the data: the row moves once it is set.
    const RowChange change(*hold, row);
    const QPersistentModelIndex at(table->model()->index(row, 0));
    // The id goes into column 0 and into the target column; for column 0 the loop runs once.
    for (const int of : {0, column}) {
        if (!(table = hold->Table()) || !at.isValid())
            break;
        if (QTableWidgetItem* cell = table->item(at.row(), of))
            cell->setData(Qt::UserRole, id);
        if (column == 0)
            break;
    }
    return true;
}

bool ListBox::RemoveItemData(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    QTableWidgetItem* first = table ? table->item(row, 0) : nullptr;
    if (!first)
        return false;
    const ChangeFlagGuard guard(*hold);
    const int id = CellId(first);
    const RowChange change(*hold, row);
    const QPersistentModelIndex at(table->model()->index(row, 0));
    // The data columns: a cell in the row-button column is no value's.
    for (int column = 0; column < hold->columnCount; ++column) {
        if (!(table = hold->Table()) || !at.isValid() || column >= table->columnCount())
            break;
        if (QTableWidgetItem* cell = table->item(at.row(), column))
            cell->setData(Qt::UserRole, -1);
    }
    // Returns false when the row had no data or EraseData fails; the cells are cleared either way.
    return id != -1 && hold->EraseData(id);
}

// Pictures

void ListBox::AddPictureEx(int row, int column, const std::wstring& path, int size, BitmapType)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table)
        return;
    // The icon size is set on the whole table, even when the cell is missing.
    table->setIconSize(QSize(size, size));
    if (QTableWidgetItem* cell = table->item(row, column)) {
        const ChangeFlagGuard guard(*hold);
        const SortPause pause(table);  // the order stays: no resort of the row
        cell->setIcon(QIcon(ToQString(path)));
        hold->RefitColumn(column);
        if ((table = hold->GetWidget()))
            table->viewport()->update();
    }
}

void ListBox::AddPictureEx(int row, int column, const unsigned char* data, int length, ImageTypes format, int size,
                           BitmapType)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    QTableWidgetItem* cell = table ? table->item(row, column) : nullptr;
    if (!cell)
        return;
    // Data with no length does nothing, while null data clears the icon.
    if (data && length <= 0)
        return;
    const ChangeFlagGuard guard(*hold);
    // The pause is optional so it can end before the refit below.
    std::optional<SortPause> pause(std::in_place, table);  // the order stays: no resort of the row
    if (data) {
        QIcon icon;
        icon.addPixmap(PixmapFromData(data, length, format), QIcon::Normal, QIcon::Off);
        table->setIconSize(QSize(size, size));
        cell->setIcon(icon);
    } else {
        cell->setIcon(QIcon());
    }
    // Sorting resumes before the refit and the repaint.
    pause.reset();
    hold->RefitColumn(column);
    if ((table = hold->GetWidget()))
        table->viewport()->update();
}

void ListBox::AddPicture(int row, const std::wstring& path, int size, BitmapType type)
{
    AddPictureEx(row, 0, path, size, type);
}

void ListBox::AddPicture(int row, const unsigned char* data, int length, ImageTypes format, int size, BitmapType type)
{
    AddPictureEx(row, 0, data, length, format, size, type);
}

void ListBox::AddPictureSysIcon(int row, const std::wstring& path) { AddPictureSysIconEx(row, 0, path); }

void ListBox::AddPictureSysIconEx(int row, int column, const std::wstring& path)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    const QString file = ToQString(path);
    // The picture is the system's icon for the file; a file that does not exist changes nothing.
    if (!table || !QFile::exists(file))
        return;
    if (QTableWidgetItem* cell = table->item(row, column)) {
        const ChangeFlagGuard guard(*hold);
        const SortPause pause(table);  // the order stays: no resort of the row
        cell->setIcon(QFileIconProvider().icon(QFileInfo(file)));
        hold->RefitColumn(column);
    }
    if ((table = hold->GetWidget()))
        table->viewport()->update();
}

bool ListBox::AddRowButton(const std::wstring& path)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table)
        return false;
    // A picture that does not load keeps the current one (and its column).
    QImage image;
    const bool loaded = image.load(ToQString(path));
    if (loaded) {
        // The button column is removed and then added again around the new picture.
        hold->RemoveButtonColumn();
        hold->rowButtonImage = image;
        hold->AddButtonColumn();
    }
    table->viewport()->update();
    // Returns false when the picture does not load; the table is repainted either way.
    return loaded;
}

bool ListBox::AddRowButton(const unsigned char* data, int length, ImageTypes format)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table)
        return false;
    bool done = true;
    // Null data removes the button column. Data with no length, or data that does not decode,
    // returns false and keeps the current picture.
    if (data && length > 0) {
        const QImage image = PixmapFromData(data, length, format).toImage();
        done = !image.isNull();
        if (done) {
            hold->RemoveButtonColumn();
            hold->rowButtonImage = image;
            hold->AddButtonColumn();
        }
    } else if (!data) {
        hold->RemoveButtonColumn();
    } else {
        done = false;
    }
    table->viewport()->update();
    return done;
}

// Selection and checks

void ListBox::SetSel(int row, bool select)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
    if (!cell)
        return;
    const QModelIndex index = table->model()->index(row, 0);
    if (!index.isValid())
        return;
    QItemSelectionModel* selection = table->selectionModel();
    // The current index moves without touching the selection; the select calls after it decide
    // that.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (select) {
        // In single-selection mode, selecting a row clears every other row; whole rows are
        // selected or deselected.
        selection->select(index, (hold->singleSelection ? QItemSelectionModel::ClearAndSelect
                                                         : QItemSelectionModel::Select) |
                                     QItemSelectionModel::Rows);
    } else {
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (!(table = hold->GetWidget()))
        return;
    // In CheckSelection mode the check follows the selection, except while the table is selecting
    // on focus.
    if (hold->checkMode == CheckSelection && !table->selectingOnFocus)
        hold->SetCheck(row, select, false);
    // The table and cell are fetched again after the check change, whose handlers may remove the
    // row or the table.
    if (!(table = hold->GetWidget()) || !(cell = table->item(row, 0)))
        return;
    table->viewport()->update();
    table->scrollToItem(cell, QAbstractItemView::EnsureVisible);
}

void ListBox::ClearSel()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    hold->ClearSelection();
}

std::list<std::wstring> ListBox::SelectedItems()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    std::list<std::wstring> texts;
    ListBoxQt* table = hold->Table();
    if (!table)
        return texts;
    // A selected row without a cell gives an empty text, so the list matches SelectedRows one for
    // one.
    for (int row : hold->SelectedRows()) {
        const QTableWidgetItem* cell = table->item(row, 0);
        texts.push_back(cell ? ToWide(cell->text()) : std::wstring());
    }
    return texts;
}

std::list<int> ListBox::SelectedItemsIndexes()
{
    const OperationHold operation(impl_);
    return operation.impl->SelectedRows();
}

void ListBox::SetCheckMode(CheckMode mode) { impl_->checkMode = mode; }

ListBox::CheckMode ListBox::GetCheckMode() { return impl_->checkMode; }

void ListBox::SetCheck(int row, bool checked)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    const SortPause pause(hold->Table());  // the order stays: no resort of the row
    hold->SetCheck(row, checked, true);
}

bool ListBox::GetCheck(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
    // CheckNone always reads as unchecked; in the other modes any state but Unchecked counts,
    // partly checked included.
    if (!cell || hold->checkMode == CheckNone)
        return false;
    return cell->checkState() != Qt::Unchecked;
}

std::list<int> ListBox::CheckedItemsIndexes()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    std::list<int> rows;
    ListBoxQt* table = hold->Table();
    if (!table || hold->checkMode == CheckNone)
        return rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* cell = table->item(row, 0);
        // Only cells that carry a check state and are fully Checked are listed.
        if (cell && cell->data(Qt::CheckStateRole).isValid() && cell->checkState() == Qt::Checked)
            rows.push_back(row);
    }
    return rows;
}

std::list<std::wstring> ListBox::CheckedItems()
{
    // The flush may drop this control: the rest reads through the hold.
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    std::list<std::wstring> texts;
    if (hold->Owner() != this)
        return texts;
    const std::list<int> rows = CheckedItemsIndexes();
    ListBoxQt* table = hold->Table();
    // Texts are read through the table fetched after CheckedItemsIndexes; a missing cell gives an
    // empty text.
    for (int row : rows) {
        const QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
        texts.push_back(cell ? ToWide(cell->text()) : std::wstring());
    }
    return texts;
}

bool ListBox::IsSingleSelection()
{
    const OperationHold operation(impl_);
    // Returns false when there is no table, whatever was set.
    return operation.impl->Table() ? operation.impl->singleSelection : false;
}

void ListBox::SetSingleSelection(bool single)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    // The flag is stored even without a table; when there is one, the table's selection mode
    // follows the flag.
    hold->singleSelection = single;
    if (ListBoxQt* table = hold->Table())
        table->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void ListBox::SelectItemOnSetFocus(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (ListBoxQt* table = hold->Table()) {
        table->selectItemOnSetFocus = on;
        // Changing the option also resets the table's pressedOnSelection flag.
        table->pressedOnSelection = false;
    }
}

void ListBox::SetAutomaticSearch(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (ListBoxQt* table = hold->Table())
        table->automaticSearch = on;
}

// Columns, headers and sorting

bool ListBox::IsSortingEnabled()
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    return table ? table->isSortingEnabled() : false;
}

void ListBox::SortingEnable(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table)
        return;
    if (on && !table->isSortingEnabled()) {
        // No column indicated: enabling sorts nothing yet, and a change
        // under way that paused the sort does not bring its column back.
        const QSignalBlocker block(table->horizontalHeader());
        table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        table->pausedSortColumn = -1;
    }
    table->setSortingEnabled(on);
}

void ListBox::SetColumnsCount(int count)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    const ChangeFlagGuard guard(*hold);
    hold->SetColumnsCount(count);
}

int ListBox::GetColumnsCount() { return impl_->columnCount; }

void ListBox::SetColumnWidth(int column, int width)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || column < 0 || column >= hold->columnCount)
        return;
    // The width is recorded in columnWidths, and headerSized is set.
    hold->columnWidths[static_cast<size_t>(column)] = width;
    table->setColumnWidth(column, width);
    hold->headerSized = true;
    table->viewport()->update();
}

void ListBox::ResizeColumnToContent(int column, bool fit)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || column < 0 || column >= hold->columnCount)
        return;
    // Without fit, the column's mark is set to -1 and the table is left as it is. With fit, the
    // mark is -2, which IsSetResizeColumnToContent reads; the column is fitted at once, and word
    // wrap is turned off for the whole table.
    if (!fit) {
        hold->columnWidths[static_cast<size_t>(column)] = -1;
        return;
    }
    hold->columnWidths[static_cast<size_t>(column)] = -2;
    table->resizeColumnToContents(column);
    hold->wordWrap = false;
    table->setWordWrap(false);
}

bool ListBox::IsSetResizeColumnToContent(int column)
{
    if (column < 0 || column >= impl_->columnCount)
        return false;
    return impl_->columnWidths[static_cast<size_t>(column)] == -2;
}

std::vector<int> ListBox::GetColumnsWidth() { return impl_->columnWidths; }

bool ListBox::SetColumnName(int column, const std::wstring& name)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    // A column past the header labels fails. Naming a column also shows the header.
    if (!table || column < 0 || column >= hold->headerLabels.size())
        return false;
    hold->ApplyFirstFillHeaderWidth();
    hold->headerLabels[column] = ToQString(name);
    table->setHorizontalHeaderLabels(hold->headerLabels);
    table->horizontalHeader()->setVisible(true);
    table->viewport()->update();
    return true;
}

void ListBox::EnableColumnNames(bool show)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (ListBoxQt* table = hold->Table())
        table->horizontalHeader()->setVisible(show);
}

void ListBox::SetHeaderTooltip(int column, const std::wstring& text)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (QTableWidgetItem* header = table && column >= 0 ? table->horizontalHeaderItem(column) : nullptr)
        header->setData(Qt::ToolTipRole, ToQString(text));
}

void ListBox::SetHeaderPictureAlign(int column, HeaderStyle style)
{
    // Only HeaderPictureRight is stored; any other style leaves the column's entry as it was, and
    // without a header style nothing is kept.
    if (style == HeaderPictureRight && impl_->headerStyle)
        impl_->headerStyle->pictureAlign[column] = style;
}

ListBox::HeaderStyle ListBox::GetHeaderPictureAlign(int column)
{
    if (!impl_->headerStyle)
        return HeaderPictureDefault;
    const auto found = impl_->headerStyle->pictureAlign.find(column);
    // A column with no entry reads as HeaderPictureDefault.
    return found == impl_->headerStyle->pictureAlign.end() ? HeaderPictureDefault : found->second;
}

bool ListBox::SortColumn(int column, bool caseSensitive)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    // Only a data column sorts: the row-button column holds no texts.
    if (!table || column >= hold->columnCount)
        return false;
    // Each call flips the order the header shows: ascending becomes descending, and anything else
    // becomes ascending. Sorting is enabled first when it is off, unless the control was dropped.
    const Qt::SortOrder was = table->horizontalHeader()->sortIndicatorOrder();
    hold->sortRules->caseSensitive = caseSensitive;
    if (!table->isSortingEnabled() && hold->Owner() == this)
        SortingEnable(true);
    if ((table = hold->GetWidget()))
        table->sortByColumn(column, was == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

bool ListBox::SortColumn(int column, SortMode mode, bool caseSensitive)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    if (!table || column >= hold->columnCount)
        return false;
    hold->sortRules->caseSensitive = caseSensitive;
    if (!table->isSortingEnabled() && hold->Owner() == this)
        SortingEnable(true);
    if ((table = hold->GetWidget()))
        table->sortByColumn(column, mode == SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

void ListBox::SetColumnSortFunc(int column, const SortFunction& func)
{
    // The rows added so far were placed by the rule before.
    const OperationHold operation(impl_);
    // An empty function is ignored and leaves the column's rule as it was.
    if (func)
        operation.impl->sortRules->functions[column] = func;
}

void ListBox::DisableSortingForRow(int row)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->GetWidget();
    // Only an unpinned row that exists: anything else would pin a phantom
    // row or move a neighbour.
    if (!table || row < hold->pinnedCount || row >= table->rowCount())
        return;
    const ChangeFlagGuard guard(*hold);
    hold->PinRow(row);
    hold->RecountPinned();
}

// Pictures, colours, editing and view options

void ListBox::SetItemTextColor(int row, RGBColor colour)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr) {
        const ChangeFlagGuard guard(*hold);
        const SortPause pause(table);  // the order stays: no resort of the row
        // The colour is made opaque like the other colours; only column 0's cell takes it.
        cell->setData(Qt::ForegroundRole, QBrush(QColor(QRgb(colour) | 0xFF000000u)));
    }
}

void ListBox::ShowSelection(bool show)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (hold->delegate) {
        hold->delegate->showSelection = show;
        // Open editors are closed before the selection display changes.
        hold->delegate->CloseEditors();
    }
    hold->ApplySelectionDisplay(show);
}

void ListBox::UnderlineItems(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    hold->underlineItems = on;
    if (ListBoxQt* table = hold->Table())
        table->viewport()->update();
}

void ListBox::SetShowGridlines(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    if (ListBoxQt* table = hold->Table()) {
        const bool changed = table->showGrid() != on;
        table->setShowGrid(on);
        // The grid's line counts in each row's height, and Qt's table
        // measures its rows again only when something else lays it out.
        if (changed)
            table->MeasureRows();
        table->viewport()->update();
    }
}

void ListBox::SetEditItems(Editable mode)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table || mode == hold->editItems)
        return;
    // Any mode but EditableOff starts editing on a double click; the mode is stored after the
    // triggers are set.
    table->setEditTriggers(mode != EditableOff ? QAbstractItemView::DoubleClicked
                                               : QAbstractItemView::NoEditTriggers);
    hold->editItems = mode;
}

ListBox::Editable ListBox::IsSetEditItems() { return impl_->editItems; }

void ListBox::SetItemEditMode(int row, int column, EditMode mode)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    // Only list-box cells take a mode; any mode but EditNone makes the cell editable.
    if (!table || row < 0 || row >= table->rowCount() || column < 0 || column > table->columnCount())
        return;
    if (auto* cell = dynamic_cast<CustomQTableWidgetItem*>(table->item(row, column))) {
        const ChangeFlagGuard guard(*hold);
        const SortPause pause(table);  // the order stays: no resort of the row
        cell->SetEditMode(mode);
        cell->setFlags(mode != EditNone ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable);
    }
}

void ListBox::SetColumnEditMode(int column, EditMode mode)
{
    // Columns 0 to columnCount are accepted, the last being the row-button column; createEditor
    // looks modes up with the same bound.
    if (column >= 0 && column <= impl_->columnCount)
        impl_->columnEditModes[column] = mode;
}

void ListBox::EnableWordWrapText(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return;
    hold->wordWrap = on;
    // Turning wrap on sets every column width to -1, which clears any fit-to-content mark.
    if (on)
        std::fill(hold->columnWidths.begin(), hold->columnWidths.end(), -1);
    table->setWordWrap(on);
}

bool ListBox::IsEnableWordWrapText() { return impl_->wordWrap; }

void ListBox::EnableItemsAutoTooltip(bool on) { impl_->itemsAutoTooltip = on; }

void ListBox::EnableRowsDragAndDrop(bool on)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return;
    // On a drop, rows move within the table. Overwrite mode stays off, so a drop inserts rows
    // rather than replacing them.
    table->setDragEnabled(on);
    table->setDropIndicatorShown(on);
    table->setDefaultDropAction(on ? Qt::MoveAction : Qt::IgnoreAction);
    table->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    table->setDragDropOverwriteMode(false);
    hold->rowsDragAndDrop = on;
    // Drops stay accepted when the control accepts them for another reason.
    table->setAcceptDrops(on || hold->IsAcceptDrops());
}

bool ListBox::IsEnableRowsDragAndDrop() { return impl_->rowsDragAndDrop; }

int ListBox::HitTest(Point point, unsigned int* flags, int* column)
{
    const OperationHold operation(impl_);
    const ImplHold& hold = operation.impl;
    ListBoxQt* table = hold->Table();
    if (!table)
        return -1;
    QTableWidgetItem* hit = table->HitTest(point, flags, column, nullptr);
    // Returns the row of the cell under the point, or -1; the table's HitTest fills flags and
    // column.
    return hit ? hit->row() : -1;
}

// The list box has no tree.

ListBoxTreeItem* ListBox::AddRootItem(std::list<std::wstring>&, std::list<any>) { return nullptr; }
ListBoxTreeItem* ListBox::InsertRootItem(int, std::list<std::wstring>&, std::list<any>) { return nullptr; }
ListBoxTreeItem* ListBox::AddSubitem(ListBoxTreeItem*, std::list<std::wstring>&, std::list<any>) { return nullptr; }
ListBoxTreeItem* ListBox::GetTreeItem(int) { return nullptr; }
ListBoxTreeItem* ListBox::GetParentItem(ListBoxTreeItem*) { return nullptr; }
std::list<ListBoxTreeItem*> ListBox::GetRootItems() { return {}; }
std::list<ListBoxTreeItem*> ListBox::GetChildItems(ListBoxTreeItem*) { return {}; }
std::list<std::wstring> ListBox::GetItemTexts(ListBoxTreeItem*) { return {}; }
std::list<any> ListBox::GetItemDatas(ListBoxTreeItem*) { return {}; }
std::list<int> ListBox::GetItemImageIndexes(ListBoxTreeItem*) { return {}; }
int ListBox::SetExpanded(ListBoxTreeItem*, bool) { return -1; }

} // namespace AUILib
