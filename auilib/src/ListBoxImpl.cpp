#include "ListBoxImplQt.h"

#include "EmissionHold.h"
#include "PlainRowHeights.h"
#include "WideQt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace AUILib {

ListBoxImpl::ListBoxImpl(ListBox& owner) : table_(new ListBoxQt(&owner), WidgetOwnership::Made, &owner)
{
    itemData = MakeListBoxItemData();
    sortRules = std::make_shared<CustomQTableWidgetItem::SortRules>();
    sortRules->itemData = itemData.get();
    ListBoxQt* table = table_.Get();
    delegate = new ItemDelegate(table, this);
    table->setItemDelegate(delegate);

    table->setShowGrid(false);
    table->setVerticalHeader(new PlainRowHeader(table));
    table->WatchRowHeader();
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setVisible(false);
    table->horizontalHeader()->setMinimumSectionSize(10);
    table->verticalHeader()->setMinimumSectionSize(10);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);

    headerLabels << QString();
    columnWidths.clear();
    SetColumnsCount(1);

    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->setTabKeyNavigation(false);

    // A click reaches the handlers only on a cell that holds an item; they
    // hear of the row the cell has when they are called.
    const auto emitOnItem = [this](Signal<int> ListBox::*signal) {
        return [this, signal](int row, int column) {
            ListBoxQt* t = table_.Get();
            if (!t || !t->item(row, column))
                return;
            NotifyAt(
                QPersistentModelIndex(t->model()->index(row, column)),
                [signal](ListBox& control, ListBoxImpl&, const SubjectRow& at) { at.Emit(control.*signal); }, true);
        };
    };
    table_.Connect(table, &QTableWidget::cellClicked, emitOnItem(&ListBox::OnItemClicked));
    table_.Connect(table, &QTableWidget::cellDoubleClicked, emitOnItem(&ListBox::OnItemDoubleClicked));
    table_.Connect(table, &QTableWidget::itemSelectionChanged, [this] { OnSelectionChangedByTable(); });
    // The last selection is kept as Qt's indexes of its rows, which follow
    // them through inserts, deletes and sorts.
    table_.Connect(table->model(), &QAbstractItemModel::rowsInserted, [this] { NoteTableChange(true); });
    table_.Connect(table->model(), &QAbstractItemModel::rowsRemoved, [this] { NoteTableChange(true); });
    table_.Connect(table->model(), &QAbstractItemModel::layoutChanged, [this] {
        NoteTableChange(true);
        KeepPinnedOnTop();
    });
    table_.Connect(table->model(), &QAbstractItemModel::modelReset, [this] { NoteTableChange(true); });
    // A changed cell is reported once the table has answered the change
    // (resorted its row): a handler may then delete the row or the whole
    // window, which the table's own itemChanged does not survive (it goes on
    // to emit cellChanged). The table's resort comes before the change
    // reaches this handler, and the index the change names still has the
    // row from before it: the cell is taken from the table's cellChanged,
    // which comes first, and followed from there.
    table_.Connect(table, &QTableWidget::cellChanged, [this](int row, int column) {
        if (ListBoxQt* t = table_.Get())
            changing_.push_back({row, column, QPersistentModelIndex(t->model()->index(row, column))});
    });
    table_.Connect(table->model(), &QAbstractItemModel::dataChanged,
                   [this](const QModelIndex& from, const QModelIndex& to) {
                       const int column = pending_.SortedCount() > 0 ? pending_.SortColumn() : -1;
                       NoteTableChange(column >= from.column() && column <= to.column());
                       OnCellChangedByTable(TakeChangedCell(from), from.column(), to.column());
                   });
    // A click on the header may sort: the rows added so far take part.
    table_.Connect(table->horizontalHeader(), &QHeaderView::sectionPressed, [this](int) { FlushPending(); });
    // So may a sort the table is asked for directly. Connected before the
    // table's own handler (sorting is off until now), this runs while the
    // table still has the order the waiting rows were placed by.
    table_.Connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, [this] { FlushPending(); });
    table_.Connect(table->horizontalHeader(), &QHeaderView::sectionClicked, [this](int column) {
        Notify([column](ListBox& control, ListBoxImpl&) { control.OnHeaderClicked.Emit(column); });
    });
    table_.Connect(table->horizontalHeader(), &QHeaderView::sectionResized, [this](int column, int, int newSize) {
        // The widths are rebuilt after the count when the columns change.
        if (column >= 0 && column < columnCount && static_cast<size_t>(column) < columnWidths.size() &&
            (QGuiApplication::mouseButtons() & Qt::LeftButton))
            columnWidths[static_cast<size_t>(column)] = newSize;
    });
    table_.Connect(delegate.data(), &QAbstractItemDelegate::closeEditor, [this] { OnCloseEditor(); });

    table->horizontalHeader()->viewport()->installEventFilter(table);

    headerStyle = std::make_unique<HeaderProxyStyle>();
    table->horizontalHeader()->setStyle(headerStyle.get());

    savedPalette = table->palette();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (delegate) {
        delegate->showSelection = true;
        delegate->CloseEditors();
    }
    table->setPalette(savedPalette);
}

ListBoxImpl::~ListBoxImpl()
{
    table_.DisconnectAll();
    // The cells stay with the table: they order by text from now on.
    sortRules->functions.clear();
    sortRules->itemData = nullptr;
    if (ListBoxQt* table = table_.Get()) {
        table->owner = nullptr;
        // The header keeps drawing after this object is gone: back to the
        // application's style before the proxy goes.
        table->horizontalHeader()->setStyle(nullptr);
    }
    if (delegate)
        delegate->owner = nullptr;
}

void ListBoxImpl::ForgetOwner()
{
    if (ListBoxQt* table = table_.Get())
        table->owner = nullptr;
    table_.ForgetOwner();
}

QWidget* ListBoxImpl::GetWndPtr()
{
    FlushPending();
    return table_.data();
}

FontData ListBoxImpl::GetFont()
{
    FontData data;
    ListBoxQt* table = table_.Get();
    if (!table)
        return data;
    const QFont font = table->font();
    data.faceName = ToWide(font.family());
    data.pointSize = font.pointSizeF();
    data.bold = font.bold() ? 1 : 0;
    data.italic = font.italic() ? 1 : 0;
    data.underline = font.underline() ? 1 : 0;
    return data;
}

Point ListBoxImpl::ScreenToClient(Point point)
{
    ListBoxQt* table = static_cast<ListBoxQt*>(RequireWidget());
    const QPoint local = table->mapFromGlobal(QPoint(point.x, point.y));
    return Point{local.x() - table->frameWidth(),
                 local.y() - table->horizontalHeader()->height() - GetFrarmeWidth()};
}

Point ListBoxImpl::ClientToScreen(Point point)
{
    ListBoxQt* table = static_cast<ListBoxQt*>(RequireWidget());
    const QPoint global = table->mapToGlobal(QPoint(point.x + table->frameWidth(),
                                                    point.y + table->horizontalHeader()->height() + GetFrarmeWidth()));
    return Point{global.x(), global.y()};
}

void ListBoxImpl::SetAcceptDrops(bool accept)
{
    acceptDrops = accept;
    if (ListBoxQt* table = table_.Get())
        table->setAcceptDrops(rowsDragAndDrop ? true : accept);
}

bool ListBoxImpl::IsAcceptDrops() { return acceptDrops; }

bool ListBoxImpl::ShowToolTipAt(Point screenPosition)
{
    ListBoxQt* table = table_.Get();
    if (!table)
        return false;
    const Point client = ScreenToClient(screenPosition);
    const QPoint at(client.x, client.y);
    const QModelIndex index = table->indexAt(at);
    if (index.isValid()) {
        if (!itemsAutoTooltip)
            return false;
        int column = -1;
        Size needed{0, 0};
        QTableWidgetItem* item = table->HitTest(client, nullptr, &column, &needed);
        if (!item || column < 0 || (column < columnCount && columnWidths[static_cast<size_t>(column)] == -2))
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = table->visualRect(index);
        if (needed.width >= rect.width() && !text.isEmpty()) {
            QToolTip::showText(QPoint(screenPosition.x, screenPosition.y), text, table->viewport(), rect);
            return true;
        }
        return false;
    }
    QHeaderView* header = table->horizontalHeader();
    if (header->isHidden())
        return false;
    const int section = header->logicalIndexAt(at.x());
    QTableWidgetItem* headerItem = section >= 0 ? table->horizontalHeaderItem(section) : nullptr;
    QToolTip::showText(QPoint(screenPosition.x, screenPosition.y),
                       headerItem ? headerItem->data(Qt::ToolTipRole).toString() : QString(), header);
    return true;
}

void ListBoxImpl::ClearSelection()
{
    ListBoxQt* table = table_.Get();
    ListBox* control = Owner();
    if (!table)
        return;
    const EmissionHold hold(control ? control->GetBaseImpl() : nullptr);
    const bool multi = !singleSelection;
    if (multi)
        Notify([](ListBox& owner, ListBoxImpl&) { owner.OnSelectionBegin.Emit(); });
    if ((table = table_.Get()))
        table->clearSelection();
    if (multi && Owner())
        Notify([](ListBox& owner, ListBoxImpl&) { owner.OnSelectionEnd.Emit(); });
}

void ListBoxImpl::Clear()
{
    ListBoxQt* table = table_.Get();
    if (!table)
        return;
    ListBox* control = Owner();
    const bool selectionBlocked = control && control->OnSelectionChanged.IsBlocked();
    const bool rowSelectionBlocked = control && control->OnRowSelectionChanged.IsBlocked();
    if (control) {
        control->OnSelectionChanged.SetBlocked(true);
        control->OnRowSelectionChanged.SetBlocked(true);
    }
    table->clearContents();
    table->setRowCount(0);
    pinnedCount = 0;
    RefitAllColumns();
    if (control) {
        control->OnSelectionChanged.SetBlocked(selectionBlocked);
        control->OnRowSelectionChanged.SetBlocked(rowSelectionBlocked);
    }
}

void ListBoxImpl::SetColumnsCount(int count)
{
    ListBoxQt* table = table_.Get();
    if (!table || count < 1 || count == columnCount)
        return;
    Clear();
    headerLabels.clear();
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem* header = table->horizontalHeaderItem(column))
            header->setIcon(QIcon());
    }
    columnCount = count;
    columnWidths.assign(static_cast<size_t>(count), -1);
    table->setColumnCount(count);
    table->horizontalHeader()->setStretchLastSection(false);
    const int width = table->width() - table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    if (!table->horizontalHeader()->isHidden()) {
        table->horizontalHeader()->setDefaultSectionSize(std::max(1, width / count));
    } else if (count > 1) {
        for (int column = 0; column < count; ++column)
            table->setColumnWidth(column, width / count);
    }
    table->horizontalHeader()->setStretchLastSection(true);
    // Sizes set by the program above are no stored widths.
    columnWidths.assign(static_cast<size_t>(count), -1);
    for (int column = 0; column < count; ++column)
        headerLabels << QStringLiteral("Col %1").arg(column);
    if (!rowButtonImage.isNull()) {
        // The button column follows the new last data column.
        const QImage image = rowButtonImage;
        RemoveButtonColumn();
        rowButtonImage = image;
        AddButtonColumn();
    }
    headerSized = true;
    table->viewport()->update();
}

CustomQTableWidgetItem* ListBoxImpl::MakeCell(const QString& text) const
{
    return new CustomQTableWidgetItem(text, sortRules);
}

void ListBoxImpl::RefitColumn(int column)
{
    ListBoxQt* table = table_.Get();
    if (!table || column < 0 || column >= columnCount || columnWidths[static_cast<size_t>(column)] != -2)
        return;
    // Qt's measuring of a column walks the row header's sections up to the
    // model's last row, and never ends when the header holds more sections
    // than the model has rows, as it can while the header's own layout of
    // rows removed meanwhile waits for the event loop: that layout is made
    // first.
    QHeaderView* rows = table->verticalHeader();
    if (rows->count() != table->model()->rowCount())
        rows->doItemsLayout();
    if (rows->count() != table->model()->rowCount())
        return;
    table->resizeColumnToContents(column);
    wordWrap = false;
    table->setWordWrap(false);
}

void ListBoxImpl::RefitAllColumns()
{
    for (int column = 0; column < columnCount; ++column)
        RefitColumn(column);
}

void ListBoxImpl::ApplyFirstFillHeaderWidth()
{
    ListBoxQt* table = table_.Get();
    if (!table || headerSized || table->rowCount() != 0)
        return;
    table->horizontalHeader()->setDefaultSectionSize(table->width() -
                                                     table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2);
    headerSized = true;
}

std::list<int> ListBoxImpl::SelectedRows() const
{
    std::list<int> rows;
    ListBoxQt* table = table_.Get();
    if (!table || !table->selectionModel())
        return rows;
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    std::vector<int> found;
    for (const QModelIndex& index : selected) {
        if (index.column() == 0)
            found.push_back(index.row());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    rows.assign(found.begin(), found.end());
    return rows;
}

void ListBoxImpl::SetCheck(int row, bool checked, bool repaint)
{
    ListBoxQt* table = table_.Get();
    if (!table || checkMode == ListBox::CheckNone)
        return;
    QTableWidgetItem* cell = table->item(row, 0);
    if (!cell)
        return;
    cell->setData(Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
    if (repaint && (table = table_.Get()))
        table->viewport()->update();
}

void ListBoxImpl::ApplySelectionDisplay(bool show)
{
    ListBoxQt* table = table_.Get();
    if (!table)
        return;
    if (show) {
        table->setPalette(savedPalette);
        return;
    }
    QPalette hidden = table->palette();
    hidden.setColor(QPalette::All, QPalette::Highlight, hidden.color(QPalette::Base));
    hidden.setColor(QPalette::All, QPalette::HighlightedText, hidden.color(QPalette::Text));
    table->setPalette(hidden);
}

void ListBoxImpl::AddButtonColumn()
{
    ListBoxQt* table = table_.Get();
    if (!table || rowButtonImage.isNull())
        return;
    // Selection changes Qt makes while the column goes in are reported once
    // it is in (see RemoveButtonColumn).
    const SelectionReportHold quiet(*this);
    QHeaderView* header = table->horizontalHeader();
    if (header->sortIndicatorSection() >= columnCount) {
        // The button column never sorts.
        const QSignalBlocker block(header);
        header->setSortIndicator(-1, header->sortIndicatorOrder());
    }
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnCount(columnCount + 1);
    table->setColumnWidth(columnCount, table->rowCount() > 0 ? table->rowHeight(0) : 24);
    for (int column = 0; column < columnCount; ++column) {
        table->horizontalHeader()->setSectionResizeMode(
            column, column == columnCount - 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    table->horizontalHeader()->setSectionResizeMode(columnCount, QHeaderView::Fixed);
    headerLabels << QString();
    table->setHorizontalHeaderLabels(headerLabels);
}

void ListBoxImpl::RemoveButtonColumn()
{
    ListBoxQt* table = table_.Get();
    if (!table || rowButtonImage.isNull())
        return;
    // Qt moves a current cell out of a column it removes from inside the
    // removal, and in single selection selects the cell's row: a handler
    // that changed the rows there would break the table. The current cell
    // goes to the row's first cell beforehand, selecting nothing, and any
    // selection change is reported once the column is gone.
    const SelectionReportHold quiet(*this);
    const QModelIndex current = table->currentIndex();
    if (current.isValid() && current.column() >= columnCount) {
        table->selectionModel()->setCurrentIndex(table->model()->index(current.row(), 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    rowButtonImage = QImage();
    table->setColumnCount(columnCount);
    for (int column = 0; column < columnCount; ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    while (headerLabels.size() > columnCount)
        headerLabels.removeLast();
    table->setHorizontalHeaderLabels(headerLabels);
    table->horizontalHeader()->setStretchLastSection(true);
}

namespace {

bool Less(const QTableWidgetItem& a, const QTableWidgetItem& b, int column)
{
    if (const CustomQTableWidgetItem* cell = CustomQTableWidgetItem::Of(a))
        return cell->LessThan(b, column);
    return a < b;
}

} // namespace

int ListBoxImpl::SortedInsertionRow(const CustomQTableWidgetItem& cell, int column, int requested, int skip) const
{
    ListBoxQt* table = table_.Get();
    bool descending = false;
    const int sortColumn = table ? table->SortColumn(&descending) : -1;
    if (sortColumn < 0)
        return requested;
    const QTableWidgetItem* key = column == sortColumn ? &cell : nullptr;
    // The table's rows without the one skipped.
    if (skip >= table->rowCount())
        skip = -1;
    const auto tableRow = [skip](int row) { return skip >= 0 && row >= skip ? row + 1 : row; };
    // Rows without a cell in the sort column sort to the end.
    int end = table->rowCount() - (skip >= 0 ? 1 : 0);
    while (end > pinnedCount && !table->item(tableRow(end - 1), sortColumn))
        --end;
    if (!key)
        return std::max(requested, end);
    // "a goes before b" as the sort orders them.
    // Every cell compared is in the sort column, which is passed on.
    auto before = [descending, sortColumn](const QTableWidgetItem& a, const QTableWidgetItem& b) {
        return descending ? Less(b, a, sortColumn) : Less(a, b, sortColumn);
    };
    // A sort function may change the table while it is searched: each
    // probe then reads the table again, and a search that finds it changed
    // ends at the probe (the caller searches again). Without one no code
    // but this runs.
    const bool callsBack = sortRules->functions.count(sortColumn) > 0;
    const unsigned changes = tableChanges_;
    const auto probe = [&](int row) -> const QTableWidgetItem* {
        if (!callsBack)
            return table->item(tableRow(row), sortColumn);
        ListBoxQt* now = table_.Get();
        if (!now || tableChanges_ != changes || tableRow(row) >= now->rowCount())
            return nullptr;
        return now->item(tableRow(row), sortColumn);
    };
    // The run of rows equal to the new one: a stable resort keeps the new
    // row where it was asked for within that run. Its end first: a row
    // added at the end goes there, without looking for the run's start.
    int low = pinnedCount, high = end;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const QTableWidgetItem* there = probe(mid);
        if (!there)
            return std::clamp(requested, pinnedCount, mid);
        if (!before(*key, *there))
            low = mid + 1;
        else
            high = mid;
    }
    const int last = low;
    if (requested >= last)
        return last;
    low = pinnedCount;
    high = last;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const QTableWidgetItem* there = probe(mid);
        if (!there)
            return std::clamp(requested, pinnedCount, mid);
        if (before(*there, *key))
            low = mid + 1;
        else
            high = mid;
    }
    const int first = low;
    return std::max(requested, first);
}

void ListBoxImpl::KeepPinnedOnTop(bool bySort)
{
    ListBoxQt* table = table_.Get();
    if (!table || pinnedCount <= 0 || pinning_ || flushing_)
        return;
    // A pinned cell sorts neither before nor after a text, so Qt's sorts
    // may put other rows above it. Its resort of one row (after a change of
    // any of the row's values, a check too) searches the whole column: a
    // search that meets a pinned cell ends among the pinned rows, wherever
    // the row's text belongs. Every row that went above a pinned one goes
    // back below them, where the sort orders it among the rows already
    // there (those are in order); the others keep their order.
    const int rows = table->rowCount();
    std::vector<CustomQTableWidgetItem*> firsts(static_cast<size_t>(rows));
    int lastPinned = -1;
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem* cell = table->item(row, 0);
        if (!cell || !CustomQTableWidgetItem::Of(*cell))
            return;  // a row made elsewhere: the rows cannot be ranked
        auto* custom = static_cast<CustomQTableWidgetItem*>(cell);
        firsts[static_cast<size_t>(row)] = custom;
        if (custom->IsPinned())
            lastPinned = row;
    }
    if (lastPinned < pinnedCount)
        return;  // every pinned row is on top (and the count is right)

    // A row with its cell in the sort column (null: none, sorted last).
    struct Row {
        CustomQTableWidgetItem* first;
        const QTableWidgetItem* key;
    };
    std::vector<Row> strays;
    std::vector<Row> settled;
    bool descending = false;
    const int sortColumn = bySort ? table->SortColumn(&descending) : -1;
    for (int row = 0; row < rows; ++row) {
        CustomQTableWidgetItem* cell = firsts[static_cast<size_t>(row)];
        if (cell->IsPinned())
            continue;
        const QTableWidgetItem* key = sortColumn >= 0 ? table->item(row, sortColumn) : nullptr;
        (row < lastPinned ? strays : settled).push_back({cell, key});
    }
    // A sort function may drop the control (and with it this object) or
    // change the table: the rows found above are then no more.
    std::shared_ptr<BaseImpl> keep;
    if (ListBox* owner = sortColumn >= 0 ? Owner() : nullptr)
        keep = owner->GetBaseImpl();
    const EmissionHold hold(std::move(keep));
    pinning_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{pinning_};
    if (sortColumn >= 0) {
        const unsigned changes = tableChanges_;
        const auto before = [descending, sortColumn](const Row& a, const Row& b) {
            if (!a.key || !b.key)
                return a.key && !b.key;
            return descending ? Less(*b.key, *a.key, sortColumn) : Less(*a.key, *b.key, sortColumn);
        };
        std::stable_sort(strays.begin(), strays.end(), before);
        // Each before the rows that sort equal to it, as Qt's resort puts
        // a row.
        for (const Row& stray : strays)
            settled.insert(std::lower_bound(settled.begin(), settled.end(), stray, before), stray);
        if (table_.Get() != table)
            return;
        if (tableChanges_ != changes || table->rowCount() != rows) {
            // The rows read above may be gone: read again, and put the rows
            // back below the pinned ones as they stand, without a sort
            // function.
            pinning_ = false;
            KeepPinnedOnTop(false);
            return;
        }
    } else {
        settled.insert(settled.begin(), strays.begin(), strays.end());
    }
    int rank = 0;
    for (CustomQTableWidgetItem* cell : firsts) {
        if (cell->IsPinned())
            cell->SetRank(rank++);
    }
    for (const Row& row : settled)
        row.first->SetRank(rank++);
    sortRules->byRank = true;
    table->model()->sort(0, Qt::AscendingOrder);
    sortRules->byRank = false;
}

void ListBoxImpl::RecountPinned()
{
    ListBoxQt* table = table_.Get();
    if (!table)
        return;
    int pinned = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* cell = table->item(row, 0);
        const CustomQTableWidgetItem* custom = cell ? CustomQTableWidgetItem::Of(*cell) : nullptr;
        pinned += custom && custom->IsPinned() ? 1 : 0;
    }
    pinnedCount = pinned;
    KeepPinnedOnTop();
}

std::vector<QPersistentModelIndex> ListBoxImpl::SelectedCells() const
{
    std::vector<QPersistentModelIndex> cells;
    ListBoxQt* table = table_.Get();
    if (!table)
        return cells;
    for (int row : SelectedRows())
        cells.emplace_back(table->model()->index(row, 0));
    return cells;
}

void ListBoxImpl::OnSelectionChangedByTable()
{
    if (selectionHeld_ > 0) {
        selectionMissed_ = true;
        return;
    }
    ListBox* control = Owner();
    ListBoxQt* table = table_.Get();
    if (!control || !table)
        return;
    const EmissionHold hold(control->GetBaseImpl());
    // The rows are told apart by themselves, not by their numbers: rows
    // inserted, deleted or moved since the last change leave the others'
    // selection as it was. What a handler changes below is measured from
    // this selection.
    const std::vector<QPersistentModelIndex> now = SelectedCells();
    const std::vector<QPersistentModelIndex> before = std::exchange(lastSelection, now);
    const auto rowsOf = [](const std::vector<QPersistentModelIndex>& cells) {
        std::vector<int> rows;
        for (const QPersistentModelIndex& cell : cells) {
            if (cell.isValid())
                rows.push_back(cell.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const std::vector<int> nowRows = rowsOf(now);
    const std::vector<int> beforeRows = rowsOf(before);
    const auto in = [](const std::vector<int>& rows, int row) {
        return std::binary_search(rows.begin(), rows.end(), row);
    };
    // A row deleted while selected has no row of its own left: its number
    // would name another row. Its leaving is told by OnSelectionChanged
    // alone, which names no row.
    const auto gone = std::count_if(before.begin(), before.end(),
                                    [](const QPersistentModelIndex& cell) { return !cell.isValid(); });
    for (auto i = gone; i > 0; --i) {
        if (!Owner())
            return;
        Notify([](ListBox& owner, ListBoxImpl&) { owner.OnSelectionChanged.Emit(); });
    }
    std::vector<QPersistentModelIndex> left;
    std::vector<QPersistentModelIndex> entered;
    for (int row : beforeRows) {
        if (!in(nowRows, row))
            left.emplace_back(table->model()->index(row, 0));
    }
    for (int row : nowRows) {
        if (!in(beforeRows, row))
            entered.emplace_back(table->model()->index(row, 0));
    }
    // Each report names the row where its row is when it is delivered: the
    // handlers of an earlier one may move or delete rows.
    for (const std::vector<QPersistentModelIndex>* rows : {&left, &entered}) {
        for (const QPersistentModelIndex& row : *rows) {
            if (!Owner())
                return;
            NotifyAt(row, [](ListBox& owner, ListBoxImpl&, const SubjectRow& at) {
                at.Emit(owner.OnRowSelectionChanged);
            });
            if (!Owner())
                return;
            Notify([](ListBox& owner, ListBoxImpl&) { owner.OnSelectionChanged.Emit(); });
        }
    }
    if (!(table = table_.Get()) || !Owner())
        return;
    if (checkMode == ListBox::CheckSelection && !singleSelection &&
        (QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier || table->leftButtonMoved)) {
        table->setUpdatesEnabled(false);
        // The rows as they are now: the handlers may have moved them.
        for (const QPersistentModelIndex& row : left) {
            if (row.isValid())
                SetCheck(row.row(), false, false);
        }
        for (const QPersistentModelIndex& row : now) {
            if (row.isValid())
                SetCheck(row.row(), true, false);
        }
        if ((table = table_.Get()))
            table->setUpdatesEnabled(true);
    }
}

QPersistentModelIndex ListBoxImpl::TakeChangedCell(const QModelIndex& from)
{
    // Changes made from inside the table's answer to this one (a sort
    // function's) came and went above it.
    if (!changing_.empty() && changing_.back().row == from.row() && changing_.back().column == from.column()) {
        const QPersistentModelIndex at = changing_.back().at;
        changing_.pop_back();
        return at;
    }
    // The table's signals were held: nothing told of the cell first.
    return QPersistentModelIndex(from);
}

void ListBoxImpl::OnCellChangedByTable(const QPersistentModelIndex& cell, int firstColumn, int lastColumn)
{
    ListBox* control = Owner();
    ListBoxQt* table = table_.Get();
    if (!control || !table || table->signalsBlocked() || !cell.isValid() || !table->item(cell.row(), cell.column()))
        return;
    // Qt resorts the changed row by one search of the whole column, which
    // the pinned cells (no order against a text) lead astray: the row goes
    // where the sort orders it below the pinned rows, as one the list box
    // changes does.
    const QHeaderView* header = table->horizontalHeader();
    if (pinnedCount > 0 && firstColumn >= 0 && table->isSortingEnabled() &&
        header->sortIndicatorSection() >= firstColumn && header->sortIndicatorSection() <= lastColumn) {
        // A sort function may drop the control meanwhile.
        const EmissionHold hold(control->GetBaseImpl());
        PlaceBySort(cell.row());
        if (!Owner() || !(table = table_.Get()) || !cell.isValid() || !table->item(cell.row(), cell.column()))
            return;
    }
    if (changesHeld_ > 0) {
        heldChanges_.push_back(cell);
        return;
    }
    ReportCellChanged(cell);
}

void ListBoxImpl::ReportCellChanged(const QPersistentModelIndex& cell)
{
    // A cell whose row went, or that left its place, has no row to report.
    NotifyAt(
        cell,
        [](ListBox& control, ListBoxImpl& impl, const SubjectRow& at) {
            ListBoxQt* table = impl.Table();
            if (table && !table->signalsBlocked())
                at.Emit(control.OnItemChanged);
        },
        true);
}

void ListBoxImpl::Notify(std::function<void(ListBox&, ListBoxImpl&)> fire)
{
    ListBox* control = Owner();
    if (!control)
        return;
    std::shared_ptr<ListBoxImpl> self = std::static_pointer_cast<ListBoxImpl>(control->GetBaseImpl());
    ListBoxQt* table = table_.Get();
    if (table && table->DeferringHandlers()) {
        table->DeferHandler([weak = std::weak_ptr<ListBoxImpl>(self), fire = std::move(fire)] {
            std::shared_ptr<ListBoxImpl> impl = weak.lock();
            ListBox* owner = impl ? impl->Owner() : nullptr;
            if (!owner)
                return;
            ListBoxImpl& held = *impl;
            const EmissionHold hold(std::move(impl));
            fire(*owner, held);
        });
        return;
    }
    const EmissionHold hold(std::move(self));
    fire(*control, *this);
}

int ListBoxImpl::SubjectRow::Row() const
{
    std::shared_ptr<ListBoxImpl> impl = impl_.lock();
    // Rows added meanwhile count in the row reported.
    ListBoxQt* table = impl ? impl->GetWidget() : nullptr;
    if (!table || !at_.isValid() || at_.model() != table->model())
        return -1;
    if (cellNeeded_ && !table->item(at_.row(), at_.column()))
        return -1;
    return at_.row();
}

void ListBoxImpl::NotifyAt(const QPersistentModelIndex& at,
                           std::function<void(ListBox&, ListBoxImpl&, const SubjectRow&)> fire, bool cellNeeded)
{
    if (!at.isValid())
        return;
    Notify([at, cellNeeded, fire = std::move(fire)](ListBox& control, ListBoxImpl& impl) {
        const SubjectRow subject(std::static_pointer_cast<ListBoxImpl>(control.GetBaseImpl()), at, cellNeeded);
        if (subject.Row() >= 0)
            fire(control, impl, subject);
    });
}

void ListBoxImpl::NotifyRow(int row, int column,
                            std::function<void(ListBox&, ListBoxImpl&, const SubjectRow&)> fire)
{
    ListBoxQt* table = table_.Get();
    if (table)
        NotifyAt(QPersistentModelIndex(table->model()->index(row, column)), std::move(fire));
}

void ListBoxImpl::PassOnHeldReports()
{
    // Handlers run with nothing held: what they change is reported at the
    // end of their own operations.
    const std::vector<QPersistentModelIndex> changes = std::exchange(heldChanges_, {});
    ListBox* control = Owner();
    const EmissionHold hold(control ? control->GetBaseImpl() : nullptr);
    for (const QPersistentModelIndex& cell : changes) {
        if (!Owner() || !table_.Get()) {
            selectionMissed_ = false;
            return;
        }
        ReportCellChanged(cell);
    }
    if (!Owner() || !table_.Get()) {
        selectionMissed_ = false;
        return;
    }
    if (selectionHeld_ == 0 && changesHeld_ == 0 && std::exchange(selectionMissed_, false))
        OnSelectionChangedByTable();
}

void ListBoxImpl::OnCloseEditor()
{
    if (editRow < 0)
        return;
    ListBox* control = Owner();
    if (!control)
        return;
    const EmissionHold hold(control->GetBaseImpl());
    // The edited cell, wherever handlers moved its row since the edit
    // began; a row gone meanwhile is reported no more.
    const QPersistentModelIndex edited = editCell;
    const int column = editColumn;
    if (editItems != ListBox::EditableAllColumns)
        NotifyAt(edited, [](ListBox& owner, ListBoxImpl&, const SubjectRow& at) { at.Emit(owner.OnEditFinished); });
    ListBoxQt* table = table_.Get();
    if (!table || !delegate || table->itemDelegate() != delegate.data())
        return;
    const std::wstring before = delegate->textBeforeEdit;
    NotifyAt(edited, [column, before, edited](ListBox& owner, ListBoxImpl& impl, const SubjectRow& at) {
        // The text the edit left, as the report is delivered; every handler
        // is told that one.
        ListBoxQt* now = impl.Table();
        QTableWidgetItem* cell = now ? now->item(at.Row(), edited.column()) : nullptr;
        at.Emit(owner.OnCellEdited, column, before, cell ? ToWide(cell->text()) : std::wstring());
    });
    if (!delegate || !table_.Get())
        return;
    ApplySelectionDisplay(delegate->showSelection);
    delegate->DeleteEditors();
    delegate->textBeforeEdit.clear();
}

} // namespace AUILib
