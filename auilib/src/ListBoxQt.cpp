#include "ListBoxQt.h"

#include "EmissionHold.h"
#include "ListBox.h"
#include "ListBoxImplQt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace AUILib {

namespace {

// Keeps the control's implementation alive while a handler of one of its
// signals runs (the handler may drop the control).
std::shared_ptr<BaseImpl> HoldOwner(ListBox* owner) { return owner ? owner->GetBaseImpl() : nullptr; }

bool CheckBoxesShown(ListBox* owner) { return owner && owner->GetCheckMode() != ListBox::CheckNone; }

// Fires a signal of the control the way its other handlers are called (see
// ListBoxQt::DeferringHandlers).
void NotifyOwner(ListBox* control, Signal<> ListBox::*signal)
{
    if (ListBoxImpl* impl = control ? control->GetImpl() : nullptr)
        impl->Notify([signal](ListBox& owner, ListBoxImpl&) { (owner.*signal).Emit(); });
}

// Events after which nothing of Qt's touches the table, its header, a cell
// editor or the delegate: the handlers that waited for their end run at
// once.
bool EndsWithTheTable(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    // A queued call (the commit an editor's Enter asks for): its slot
    // returned, Qt only frees the call.
    case QEvent::MetaCall:
        return true;
    default:
        return false;
    }
}

} // namespace

class ListBoxQt::ColumnHeader : public QHeaderView {
public:
    // As the table's own header is made.
    explicit ColumnHeader(ListBoxQt* table) : QHeaderView(Qt::Horizontal, table), table_(table)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    bool event(QEvent* event) override
    {
        return Scoped(event, [this, event] { return QHeaderView::event(event); });
    }
    // Clicks, double clicks and the sorts they make.
    bool viewportEvent(QEvent* event) override
    {
        return Scoped(event, [this, event] { return QHeaderView::viewportEvent(event); });
    }

private:
    template <typename Handle>
    bool Scoped(QEvent* event, Handle handle)
    {
        // A table half destroyed (its children go last) reads as gone.
        auto* table = dynamic_cast<ListBoxQt*>(table_.data());
        if (!table)
            return handle();
        const QPointer<QHeaderView> alive(this);
        bool handled = false;
        {
            const EventScope scope(*table, event);
            handled = handle();
        }
        // Gone with its window: Qt is told the event was taken, so that it
        // hands it to no other filter or parent.
        return alive ? handled : true;
    }

    QPointer<QObject> table_;
};

ListBoxQt::EventScope::EventScope(ListBoxQt& table, QEvent* event)
    : queue_(table.handlers_), table_(&table), event_(event)
{
    ++queue_->depth;
}

ListBoxQt::EventScope::~EventScope()
{
    if (--queue_->depth == 0 && !queue_->calls.empty()) {
        if (EndsWithTheTable(event_->type())) {
            RunHandlers(queue_);
        } else if (!queue_->posted) {
            // The queue is the call's own: it runs whether the table lives
            // or not.
            queue_->posted = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [queue = queue_] { RunHandlers(queue); }, Qt::QueuedConnection);
        }
    }
    // The table went with its window: the event is not passed on to the
    // parents, which went too.
    if (!table_)
        event_->accept();
}

void ListBoxQt::RunHandlers(const std::shared_ptr<HandlerQueue>& queue)
{
    queue->posted = false;
    // A handler's own changes are reported to the handlers at once (no
    // event of the table is under way); an event it causes runs those
    // still waiting at its end, in their order.
    while (queue->depth == 0 && !queue->calls.empty()) {
        const std::function<void()> call = std::move(queue->calls.front());
        queue->calls.pop_front();
        call();
    }
}

ListBoxQt::ListBoxQt(ListBox* control) : QTableWidget(nullptr), owner(control)
{
    setHorizontalHeader(new ColumnHeader(this));
    // What the model and the headers say reaches this class through
    // rowWatch_, which goes first when the table goes (the model's reset
    // as it is deleted is not for it).
    rowWatch_ = new QObject(this);
    // Whatever changes a row's cells, or the rows, or which columns count,
    // makes the rows' heights be read again.
    const auto forget = [this] {
        if (streaming_)
            LeaveStreaming();
        plainRows_.ForgetRows();
    };
    QAbstractItemModel* rows = model();
    connect(rows, &QAbstractItemModel::dataChanged, rowWatch_,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // The cells of a row just added are set after it came.
                if (streaming_ && !AllNew(topLeft.row(), bottomRight.row()))
                    LeaveStreaming();
                plainRows_.ForgetRows();
            });
    connect(rows, &QAbstractItemModel::headerDataChanged, rowWatch_, [this] {
        if (streaming_)
            LeaveStreaming();
        plainRows_.ForgetRows();
    });
    // Rows added or removed leave the rows above them where they were, and
    // every other row its height: rows added among measured ones (where a
    // sort puts them) are measured alone, as rows added at the end are.
    connect(rows, &QAbstractItemModel::rowsInserted, rowWatch_, [this](const QModelIndex&, int first, int last) {
        if (streaming_)
            NoteNewRows(first, last);
        plainRows_.ForgetRowsFrom(first);
    });
    connect(rows, &QAbstractItemModel::rowsRemoved, rowWatch_, [this](const QModelIndex&, int first, int last) {
        if (streaming_ && !AllNew(first, last))
            LeaveStreaming();
        if (streaming_)
            DropNewRows(first, last);
        plainRows_.ForgetRowsFrom(first);
    });
    connect(rows, &QAbstractItemModel::rowsMoved, rowWatch_, forget);
    connect(rows, &QAbstractItemModel::columnsInserted, rowWatch_, forget);
    connect(rows, &QAbstractItemModel::columnsRemoved, rowWatch_, forget);
    connect(rows, &QAbstractItemModel::columnsMoved, rowWatch_, forget);
    connect(rows, &QAbstractItemModel::layoutChanged, rowWatch_, forget);
    connect(rows, &QAbstractItemModel::modelReset, rowWatch_, forget);
    connect(this, &QAbstractItemView::iconSizeChanged, rowWatch_, forget);
    QHeaderView* columns = horizontalHeader();
    connect(columns, &QHeaderView::sectionMoved, rowWatch_, forget);
    connect(columns, &QHeaderView::sectionCountChanged, rowWatch_, forget);
    connect(columns, &QHeaderView::sectionResized, rowWatch_, [this](int, int oldSize, int newSize) {
        // Hidden or shown again.
        if (oldSize == 0 || newSize == 0) {
            if (streaming_)
                LeaveStreaming();
            plainRows_.ForgetRows();
        }
    });
}

void ListBoxQt::SetCurrentRow(int row)
{
    if (row >= 0 && row < rowCount())
        setCurrentCell(row, 0);
    else
        setCurrentIndex(QModelIndex());
}

ListBoxQt::~ListBoxQt()
{
    if (auto* rowHeader = dynamic_cast<PlainRowHeader*>(verticalHeader()))
        rowHeader->Detach();
    delete rowWatch_;
    struct Place {
        QTableWidgetItem* cell;
        int row;
        int column;
    };
    std::vector<Place> places;
    const int rows = rowCount();
    const int columns = columnCount();
    places.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (QTableWidgetItem* cell = item(row, column))
                places.push_back({cell, row, column});
        }
    }
    const auto byAddress = [](const Place& a, const Place& b) { return std::less<QTableWidgetItem*>()(a.cell, b.cell); };
    // Rows nearly in the order their cells lie in memory (a list filled and
    // never sorted): Qt frees them in that order itself.
    size_t descents = 0;
    for (size_t i = 1; i < places.size(); ++i)
        descents += byAddress(places[i], places[i - 1]) ? 1 : 0;
    if (descents <= places.size() / 16)
        return;
    std::sort(places.begin(), places.end(), byAddress);
    // Taking a cell out says nothing: the table is going.
    const QSignalBlocker block(model());
    for (const Place& place : places)
        delete takeItem(place.row, place.column);
}

bool ListBoxQt::TextOption(int row, bool checkBox, QStyleOptionViewItem* option) const
{
    QTableWidgetItem* cell = item(row, 0);
    if (!cell)
        return false;
    option->initFrom(this);
    option->font = font();
    option->fontMetrics = fontMetrics();
    const int align = cell->data(Qt::TextAlignmentRole).toInt();
    option->displayAlignment = align ? Qt::Alignment(align) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = cell->text();
    option->rect = visualRect(indexFromItem(cell));
    const QIcon icon = cell->icon();
    if (!icon.isNull()) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = icon;
        option->decorationSize = iconSize();
    }
    if (checkBox)
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
    return true;
}

QRect ListBoxQt::TextRect(int row) const
{
    QStyleOptionViewItem option;
    if (!TextOption(row, CheckBoxesShown(owner), &option))
        return QRect();
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
}

QTableWidgetItem* ListBoxQt::HitTest(Point point, unsigned* hitFlags, int* column, Size* size)
{
    const QPoint at(point.x, point.y);
    QTableWidgetItem* hit = itemAt(at);
    const QModelIndex index = indexAt(at);
    if (!hit) {
        if (column)
            *column = -1;
        if (hitFlags)
            *hitFlags = 1;
        return nullptr;
    }
    int hitColumn = index.column();
    unsigned flags = 0;
    int textExtent = 0;
    const QRect cellRect = visualItemRect(hit);
    ListBoxImpl* impl = owner ? owner->GetImpl() : nullptr;
    if (hitColumn != 0) {
        flags = cellRect.contains(at) ? 4 : 0;
        if (impl && !impl->rowButtonImage.isNull() && hitColumn == impl->columnCount) {
            hitColumn = impl->columnCount - 1;
            flags = 16;
        }
        textExtent = fontMetrics().horizontalAdvance(hit->text());
    } else {
        QStyleOptionViewItem option;
        TextOption(hit->row(), CheckBoxesShown(owner), &option);
        const QRect checkRect = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        QRect iconRect;
        if (!hit->icon().isNull()) {
            iconRect = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
            iconRect.translate(CheckBoxesShown(owner) ? checkRect.left() : 6,
                               ((cellRect.bottom() - cellRect.top()) - (iconRect.bottom() - iconRect.top())) / 2 + 3);
        }
        if (checkRect.contains(at))
            flags |= 8;
        if (iconRect.contains(at))
            flags |= 2;
        if (flags == 0)
            flags = cellRect.contains(at) ? 4 : 0;
        const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
        textExtent = (textRect.right() - textRect.left()) + (iconRect.isNull() ? checkRect.right() : iconRect.right()) + 1;
    }
    if (column)
        *column = hitColumn;
    if (hitFlags)
        *hitFlags = flags;
    if (size)
        *size = Size{textExtent + 11, cellRect.height()};
    return hit;
}

void ListBoxQt::mousePressEvent(QMouseEvent* event)
{
    pressedCell_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->pos()))
                                                     : QPersistentModelIndex();
    pressedRect_ = visualRect(pressedCell_);
    ListBox* control = owner;
    if (!control) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    const EmissionHold hold(HoldOwner(control));
    // The handlers wait for the end of the event (see DeferringHandlers);
    // a sort function the list's own changes call is the caller's code
    // all the same.
    const QPointer<ListBoxQt> alive(this);
    const auto basePress = [&] {
        if (alive)
            QTableWidget::mousePressEvent(event);
    };
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    unsigned flags = 0;
    int column = -1;
    QTableWidgetItem* hit = HitTest(Point{at.x(), at.y()}, &flags, &column, nullptr);
    // A handler may delete the row: the cell is looked up again after it.
    const QPersistentModelIndex hitAt(hit ? indexAt(at) : QModelIndex());
    const bool multi = !control->IsSingleSelection();
    if (multi)
        NotifyOwner(control, &ListBox::OnSelectionBegin);
    if (!(control = owner)) {
        basePress();
        return;
    }
    hit = hitAt.isValid() ? item(hitAt.row(), hitAt.column()) : nullptr;
    const bool leftButton = QGuiApplication::mouseButtons() & Qt::LeftButton;
    if (!hit) {
        if (hadFocus && multi && leftButton && !control->SelectedItemsIndexes().empty()) {
            setUpdatesEnabled(false);
            clearSelection();
            setUpdatesEnabled(true);
        }
        pressedOnSelection = selectItemOnSetFocus;
        hadFocus = true;
        basePress();
        return;
    }
    const int row = hit->row();
    if (selectItemOnSetFocus) {
        const std::list<int> selected = control->SelectedItemsIndexes();
        const bool onSelection = std::find(selected.begin(), selected.end(), row) != selected.end();
        pressedOnSelection = hit->isSelected() && selected.size() >= 2;
        if (hadFocus && onSelection) {
            setUpdatesEnabled(false);
            clearSelection();
            setUpdatesEnabled(true);
            // The selection's handlers may have taken the control away.
            if (!(control = owner)) {
                basePress();
                return;
            }
        }
    }
    switch (control->GetCheckMode()) {
    case ListBox::CheckProgram:
        if (flags & 8)
            control->SetCheck(row, !control->GetCheck(row));
        break;
    case ListBox::CheckSelection:
        if (!multi) {
            control->SetCheck(row, !control->GetCheck(row));
        } else {
            if (flags & 8)
                control->ClearSel();
            if (!(control = owner))
                break;
            if (QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier)
                control->SetCheck(currentRow(), true);
            else
                control->SetCheck(row, !control->GetCheck(row));
        }
        break;
    default:
        break;
    }
    if (!alive)
        return;
    hadFocus = true;
    basePress();
}

void ListBoxQt::mouseMoveEvent(QMouseEvent* event)
{
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        leftButtonMoved = true;
    // A drag that starts on a multiple selection leaves it as it is.
    if (!pressedOnSelection)
        QTableWidget::mouseMoveEvent(event);
}

void ListBoxQt::mouseReleaseEvent(QMouseEvent* event)
{
    ListBox* control = owner;
    const EmissionHold hold(HoldOwner(control));
    const bool multi = control && !control->IsSingleSelection();
    // A check box's item-change handler may delete this table.
    const QPointer<ListBoxQt> alive(this);
    // Qt clicks the cell under the release when the press hit it. When
    // handlers of the press moved the pressed row away from under the
    // cursor, the release where the press was still clicks the pressed cell
    // (its reports name the row it has now); a row they deleted is clicked
    // no more.
    const QPersistentModelIndex pressed = std::exchange(pressedCell_, QPersistentModelIndex());
    const bool movedAway = event->button() == Qt::LeftButton && state() != EditingState && pressed.isValid() &&
                           QModelIndex(pressed) != indexAt(event->pos()) && pressedRect_.contains(event->pos());
    if (multi && selectItemOnSetFocus) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        QTableWidget::mouseReleaseEvent(event);
        if (!alive)
            return;
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        pressedOnSelection = false;
    } else {
        QTableWidget::mouseReleaseEvent(event);
        if (!alive)
            return;
    }
    if (movedAway && pressed.isValid() && item(pressed.row(), pressed.column())) {
        emit cellClicked(pressed.row(), pressed.column());
        if (!alive)
            return;
    }
    if (multi && (control = owner))
        NotifyOwner(control, &ListBox::OnSelectionEnd);
    leftButtonMoved = false;
}

void ListBoxQt::wheelEvent(QWheelEvent* event)
{
    if (ListBoxImpl* impl = owner ? owner->GetImpl() : nullptr) {
        if (impl->delegate)
            impl->delegate->CloseEditors();
    }
    QTableWidget::wheelEvent(event);
}

void ListBoxQt::keyPressEvent(QKeyEvent* event)
{
    ListBox* control = owner;
    const EmissionHold hold(HoldOwner(control));
    if (control && !control->IsSingleSelection() && event->key() == Qt::Key_A)
        NotifyOwner(control, &ListBox::OnSelectionBegin);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The row a key moves to, and the scroll that shows it, follow the
        // rows' heights, the page and the scroll range: as they are now,
        // not as Qt last worked them out from the event loop.
        SettleGeometry();
        break;
    default:
        break;
    }
    QTableWidget::keyPressEvent(event);
}

void ListBoxQt::keyReleaseEvent(QKeyEvent* event)
{
    ListBox* control = owner;
    const EmissionHold hold(HoldOwner(control));
    if (control && !control->IsSingleSelection() && event->key() == Qt::Key_A)
        NotifyOwner(control, &ListBox::OnSelectionEnd);
    QTableWidget::keyReleaseEvent(event);
}

void ListBoxQt::focusInEvent(QFocusEvent* event)
{
    hadFocus = event->reason() != Qt::MouseFocusReason || !selectItemOnSetFocus;
    ListBox* control = owner;
    const EmissionHold hold(HoldOwner(control));
    ListBoxImpl* impl = control ? control->GetImpl() : nullptr;
    if (impl && impl->delegate)
        impl->ApplySelectionDisplay(impl->delegate->showSelection);
    QTableWidget::focusInEvent(event);
    if (!(control = owner) || !selectItemOnSetFocus || !control->SelectedItemsIndexes().empty())
        return;
    const int row = currentRow();
    if (model()->index(row, 0).isValid()) {
        // The selection's handlers run once Qt is done with the focus
        // change (see DeferringHandlers).
        const QPointer<ListBoxQt> alive(this);
        selectingOnFocus = true;
        control->SetSel(row, true);
        if (alive)
            selectingOnFocus = false;
    }
}

void ListBoxQt::focusOutEvent(QFocusEvent* event)
{
    hadFocus = false;
    QTableWidget::focusOutEvent(event);
}

void ListBoxQt::ScrollToCell(const QTableWidgetItem* cell)
{
    PlainRowHeights::Layout now;
    const bool stream = CanStream(now);
    if (!stream)
        LeaveStreaming();
    const QPointer<ListBoxQt> alive(this);
    scrolling_ = true;
    leftDuringScroll_ = false;
    SettleGeometry();
    scrollToItem(cell, QAbstractItemView::EnsureVisible);
    SyncRowOffset();
    if (!alive)
        return;
    scrolling_ = false;
    if (stream && !streaming_ && !leftDuringScroll_) {
        // Every row was just measured by Qt: from here on the rows keep
        // their heights until the list does anything else.
        verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        streaming_ = true;
        streamLayout_ = now;
    }
    newRows_.clear();
}

bool ListBoxQt::CanStream(PlainRowHeights::Layout& now) const
{
    // Text that does not wrap, in columns the table measures all of: a
    // row's height follows its own cells alone, whatever the columns'
    // widths, the scroll or where the row is (rows a sort moves keep their
    // heights with them; a sort of the rows already there leaves streaming).
    const QHeaderView* rows = verticalHeader();
    const int precision = rows->resizeContentsPrecision();
    if (rowCount() == 0 || (precision >= 0 && precision < columnCount()) || !rows->isHidden() ||
        rows->hiddenSectionCount() > 0 || horizontalHeader()->hiddenSectionCount() > 0 || rows->stretchLastSection() ||
        (!streaming_ && rows->sectionResizeMode(rows->logicalIndex(0)) != QHeaderView::ResizeToContents) ||
        !plainRows_.LayoutNow(*this, *rows, Editing(), &now) || now.look.sheet || now.headerLook.sheet)
        return false;
    if (!streaming_)
        return true;
    // What the rows were measured by besides their cells.
    PlainRowHeights::Layout same = now;
    same.changes = streamLayout_.changes;
    same.rows = streamLayout_.rows;
    same.length = streamLayout_.length;
    same.left = streamLayout_.left;
    same.right = streamLayout_.right;
    return same == streamLayout_;
}

void ListBoxQt::MeasureStreamedRows()
{
    // As Qt measures a row fitted to its contents: the taller of its cells
    // and its label, within the header's bounds.
    QHeaderView* rows = verticalHeader();
    const int minimum = rows->minimumSectionSize();
    const int maximum = rows->maximumSectionSize();
    measuringStreamed_ = true;
    for (const int row : newRows_)
        rows->resizeSection(row, qBound(minimum, std::max(sizeHintForRow(row), rows->sectionSizeHint(row)), maximum));
    measuringStreamed_ = false;
    newRows_.clear();
}

void ListBoxQt::NoteNewRows(int first, int last)
{
    const int count = last - first + 1;
    auto at = std::lower_bound(newRows_.begin(), newRows_.end(), first);
    for (auto later = at; later != newRows_.end(); ++later)
        *later += count;
    std::vector<int> added(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        added[static_cast<size_t>(i)] = first + i;
    newRows_.insert(at, added.begin(), added.end());
}

void ListBoxQt::DropNewRows(int first, int last)
{
    const int count = last - first + 1;
    const auto from = std::lower_bound(newRows_.begin(), newRows_.end(), first);
    const auto to = std::upper_bound(from, newRows_.end(), last);
    for (auto later = newRows_.erase(from, to); later != newRows_.end(); ++later)
        *later -= count;
}

bool ListBoxQt::AllNew(int first, int last) const
{
    const auto from = std::lower_bound(newRows_.begin(), newRows_.end(), first);
    return last >= first && newRows_.end() - from > last - first && *(from + (last - first)) == last;
}

void ListBoxQt::WatchRowHeader()
{
    // A row resized by hand (or hidden) while the rows keep their heights:
    // Qt measures it again, as it does with every row.
    connect(verticalHeader(), &QHeaderView::sectionResized, rowWatch_, [this] {
        if (streaming_ && !measuringStreamed_)
            LeaveStreaming();
    });
}

void ListBoxQt::LeaveStreamingOnEvent()
{
    // Anything the table handles may lay it out (a paint of rows added
    // since the last scroll among them); its own events while it scrolls
    // to a streamed row come from the scroll.
    if (streaming_ && !scrolling_)
        LeaveStreaming();
}

void ListBoxQt::LeaveStreaming()
{
    if (scrolling_)
        leftDuringScroll_ = true;
    if (!streaming_)
        return;
    // Qt measures every row again when the table is next laid out.
    streaming_ = false;
    newRows_.clear();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void ListBoxQt::SyncRowOffset()
{
    // A scroll by rows keeps the header's pixel offset of the row it
    // scrolled to until the next scroll: rows that changed height above it
    // (or a sort) leave the view shifted against the scroll bar. At the end
    // of the range Qt puts the last row at the bottom of the row header's
    // own viewport, whose size a hidden header keeps from when it was last
    // laid out: the table's viewport is the one shown.
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem)
        return;
    const QScrollBar* bar = verticalScrollBar();
    QHeaderView* rows = verticalHeader();
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        rows->setOffset(std::max(0, rows->length() - viewport()->height()));
    else
        rows->setOffsetToSectionPosition(bar->value());
}

void ListBoxQt::MeasureRows()
{
    // Qt's own slot: it measures only the rows that fit their contents.
    QMetaObject::invokeMethod(verticalHeader(), "resizeSections", Qt::DirectConnection);
}

void ListBoxQt::SettleGeometry()
{
    if (streaming_)
        MeasureStreamedRows();
    executeDelayedItemsLayout();
    // Twice: a scroll bar shown or hidden changes the viewport, and the
    // stretched last column and so the other bar follow it.
    for (int pass = 0; pass < 2; ++pass) {
        // The rows' heights and the columns' widths (worked out when asked
        // for), and the scroll ranges that follow them.
        (void)verticalHeader()->length();
        (void)horizontalHeader()->length();
        updateGeometries();
        // Qt shows or hides a scroll bar whose range changed from the event
        // loop, and the viewport (the rows a page holds) follows it;
        // setting a policy lays the bars and the viewport out at once.
        const QSize viewportBefore = viewport()->size();
        setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
        // A viewport of the same size leaves the geometry just worked out
        // as it is (with many rows, checking the rows' heights costs).
        if (viewport()->size() != viewportBefore)
            updateGeometries();
    }
    SyncRowOffset();
}

int ListBoxQt::sizeHintForRow(int row) const
{
    return plainRows_.Height(*this, row, state() == EditingState,
                             [this](int measured) { return QTableWidget::sizeHintForRow(measured); });
}

void ListBoxQt::FlushOwnerRows()
{
    if (ListBoxImpl* impl = owner ? owner->GetImpl() : nullptr)
        impl->FlushPending();
}

bool ListBoxQt::event(QEvent* event)
{
    const EventScope scope(*this, event);
    FlushOwnerRows();
    LeaveStreamingOnEvent();
    return QTableWidget::event(event);
}

bool ListBoxQt::viewportEvent(QEvent* event)
{
    const EventScope scope(*this, event);
    FlushOwnerRows();
    LeaveStreamingOnEvent();
    return QTableWidget::viewportEvent(event);
}

void ListBoxQt::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        plainRows_.Clear();
    QTableWidget::changeEvent(event);
}

bool ListBoxQt::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QHeaderView* header = horizontalHeader();
    if (watched != header->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick))
        return QTableWidget::eventFilter(watched, event);
    ListBoxImpl* impl = owner ? owner->GetImpl() : nullptr;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int section = header->logicalIndexAt(mouse->pos());
    if (!impl || impl->rowButtonImage.isNull() || section != impl->columnCount)
        return QTableWidget::eventFilter(watched, event);
    // The header would make the button column the sort column, and a sort
    // by it moves rows by cells that painting made. It is clicked all the
    // same.
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // This filter runs before the header's own handling: the click's
        // handlers run at the end of it all the same.
        const EventScope scope(*this, event);
        emit header->sectionClicked(section);
    }
    return true;
}

int ListBoxQt::SortColumn(bool* descending) const
{
    if (!isSortingEnabled())
        return -1;
    const QHeaderView* header = horizontalHeader();
    int column = header->sortIndicatorSection();
    Qt::SortOrder order = header->sortIndicatorOrder();
    if (column < 0 && pausedSortColumn >= 0) {
        column = pausedSortColumn;
        order = pausedSortOrder;
    }
    if (column >= columnCount())
        return -1;
    if (descending)
        *descending = order == Qt::DescendingOrder;
    return column;
}

void ListBoxQt::keyboardSearch(const QString& search)
{
    if (automaticSearch)
        QTableWidget::keyboardSearch(search);
}

void ListBoxQt::dropEvent(QDropEvent* event)
{
    if (event->source() != this ||
        (event->dropAction() != Qt::MoveAction && dragDropMode() != QAbstractItemView::InternalMove)) {
        event->ignore();
        return;
    }
    if (isSortingEnabled()) {
        setSortingEnabled(false);
        horizontalHeader()->setSortIndicatorShown(true);
    }
    int target = indexAt(event->pos()).row();
    if (target < 0)
        target = rowCount();
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows(0);
    for (const QModelIndex& index : selected)
        rows << index.row();
    MoveRows(rows, target);
    // The rows are moved already: a move action would make the drag's
    // source remove the selected rows a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListBoxQt::MoveRows(QList<int> rows, int targetRow)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int count = rowCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    if (rows.isEmpty())
        return;
    targetRow = std::clamp(targetRow, 0, count);
    for (int i = 0; i < rows.size(); ++i)
        insertRow(targetRow);
    const int inserted = rows.size();
    QList<int> sources;
    int destination = targetRow;
    for (int row : rows) {
        const int source = row >= targetRow ? row + inserted : row;
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = takeItem(source, column))
                setItem(destination, column, cell);
        }
        sources << source;
        ++destination;
    }
    for (int i = sources.size() - 1; i >= 0; --i)
        removeRow(sources[i]);
}

} // namespace AUILib
