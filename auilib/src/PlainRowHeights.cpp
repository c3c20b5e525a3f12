#include "PlainRowHeights.h"

#include "CustomQTableWidgetItem.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace AUILib {

namespace {

// Visits the logical columns whose cells the table measures in a row, in
// the order it does: those in view from left to right, then alternately
// one more on the right and one on the left of them, until it has measured
// the row header's precision of visible columns (all of them when that is
// at least their number; those in view alone when it is 0). visit returns
// false to stop.
template <typename Visit>
void ForEachMeasuredColumn(const QTableWidget& table, int left, int right, Visit&& visit)
{
    const QHeaderView* header = table.horizontalHeader();
    const int precision = table.verticalHeader()->resizeContentsPrecision();
    const bool anyHidden = header->hiddenSectionCount() > 0;
    const auto shown = [&](int visual, int* logical) {
        *logical = header->logicalIndex(visual);
        return !anyHidden || !header->isSectionHidden(*logical);
    };
    int processed = 0;
    int visual = left;
    int logical = -1;
    for (; visual <= right; ++visual) {
        if (!shown(visual, &logical))
            continue;
        if (!visit(logical))
            return;
        if (++processed == precision)
            break;
    }
    if (precision == 0)
        return;
    const int last = header->count() - 1;
    int idxLeft = left;
    int idxRight = visual - 1;
    while (processed != precision && (idxLeft > 0 || idxRight < last)) {
        logical = -1;
        if ((processed % 2 && idxLeft > 0) || idxRight == last) {
            while (idxLeft > 0) {
                if (shown(--idxLeft, &logical))
                    break;
                logical = -1;
            }
        } else {
            while (idxRight < last) {
                if (shown(++idxRight, &logical))
                    break;
                logical = -1;
            }
        }
        if (logical < 0)
            continue;
        if (!visit(logical))
            return;
        ++processed;
    }
}

} // namespace

bool IsPlainLine(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u > 0xff)
            return false;
    }
    return true;
}

MeasuringLook::MeasuringLook(const QWidget* widget)
{
    if (!widget)
        return;
    font = widget->font();
    style = widget->style();
    sheet = style && style->inherits("QStyleSheetStyle");
}

bool PlainRowHeights::ShapeOf(const QTableWidget& table, int row, int left, int right, std::uint64_t* shape)
{
    // A bit per kind of cell met: its text (none, empty, some) and its
    // check box give the kind.
    std::uint64_t kinds = 0;
    bool plain = true;
    ForEachMeasuredColumn(table, left, right, [&](int column) {
        unsigned kind = 0;
        if (const QTableWidgetItem* cell = table.item(row, column)) {
            if (const CustomQTableWidgetItem* custom = CustomQTableWidgetItem::Of(*cell)) {
                // Kept by the cell as it changes: no lookup of its roles.
                const unsigned cellShape = custom->GetShape();
                const unsigned text = cellShape & CustomQTableWidgetItem::TextMask;
                if (text == CustomQTableWidgetItem::OtherText ||
                    (cellShape & (CustomQTableWidgetItem::HasPicture | CustomQTableWidgetItem::HasFont |
                                  CustomQTableWidgetItem::HasSizeHint)))
                    return plain = false;
                kind = text | ((cellShape & CustomQTableWidgetItem::HasCheck) ? 4u : 0u);
            } else {
                if (cell->data(Qt::DecorationRole).isValid() || cell->data(Qt::FontRole).isValid() ||
                    cell->data(Qt::SizeHintRole).isValid())
                    return plain = false;
                const QVariant display = cell->data(Qt::DisplayRole);
                if (!display.isNull()) {
                    const QString text = display.toString();
                    if (!IsPlainLine(text))
                        return plain = false;
                    kind = text.isEmpty() ? 1 : 2;
                }
                if (cell->data(Qt::CheckStateRole).isValid())
                    kind |= 4;
            }
        }
        kinds |= std::uint64_t(1) << kind;
        return true;
    });
    *shape = kinds;
    return plain;
}

bool PlainRowHeights::Layout::operator==(const Layout& other) const
{
    // A delegate gone compares equal to none: another made at its address
    // is not taken for it.
    return changes == other.changes && look == other.look && headerLook == other.headerLook && delegate &&
           delegate == other.delegate && grid == other.grid && left == other.left && right == other.right &&
           hiddenColumns == other.hiddenColumns && precision == other.precision && rows == other.rows &&
           hidden == other.hidden && minimum == other.minimum && maximum == other.maximum &&
           standard == other.standard && length == other.length && stretch == other.stretch;
}

void PlainRowHeights::MeasuredColumns(const QTableWidget& table, int* left, int* right, std::vector<int>* hidden)
{
    const QHeaderView* header = table.horizontalHeader();
    const int columns = header->count();
    // A column hidden while the header sizes its sections to the view says
    // so only when it next lays them out: which are hidden is read here.
    hidden->clear();
    if (header->hiddenSectionCount() > 0) {
        for (int column = 0; column < columns; ++column) {
            if (header->isSectionHidden(column))
                hidden->push_back(column);
        }
    }
    *left = std::max(0, header->visualIndexAt(0));
    *right = header->visualIndexAt(table.viewport()->width());
    if (*right == -1)
        *right = columns - 1;
}

int PlainRowHeights::Height(const QTableWidget& table, int row, bool editing, const std::function<int(int)>& measure)
{
    // An open editor's own size counts in its row. Editors live on the
    // viewport: with none there, no row has one.
    ++asked_;
    // The font and style are read here: the table hears of a new one only
    // after its headers, which may lay the rows out by it first. A part of
    // a Layout, like the settings below: no count of its own.
    if (!look_.Is(table)) {
        heights_.clear();
        rows_.clear();
        look_ = MeasuringLook(&table);
    }
    if (!enabled_ || look_.sheet || table.wordWrap() || editing || !table.viewport()->children().isEmpty()) {
        // The height follows what this class does not hear of.
        ++changes_;
        return measure(row);
    }
    int left = 0;
    int right = -1;
    MeasuredColumns(table, &left, &right, &hidden_now_);
    const std::vector<int>& hidden = hidden_now_;
    const int precision = table.verticalHeader()->resizeContentsPrecision();
    // Each of these is part of a Layout too: a change of them needs no
    // count of its own (counted, the first measuring of all rows would
    // change the layout it was measured by, and be made again).
    if (delegate_ != table.itemDelegate() || grid_ != table.showGrid() || left_ != left || right_ != right ||
        precision_ != precision || hidden_ != hidden) {
        heights_.clear();
        rows_.clear();
        delegate_ = table.itemDelegate();
        grid_ = table.showGrid();
        left_ = left;
        right_ = right;
        precision_ = precision;
        hidden_ = hidden;
    }
    const size_t at = static_cast<size_t>(row);
    if (at < rows_.size() && rows_[at] > 0)
        return rows_[at];
    std::uint64_t shape = 0;
    if (!ShapeOf(table, row, left, right, &shape))
        return measure(row);
    auto found = heights_.find(shape);
    if (found == heights_.end())
        found = heights_.emplace(shape, measure(row)).first;
    if (row >= 0 && row < table.rowCount()) {
        if (rows_.size() < static_cast<size_t>(table.rowCount()))
            rows_.resize(static_cast<size_t>(table.rowCount()), 0);
        rows_[at] = found->second;
    }
    return found->second;
}

bool PlainRowHeights::LayoutNow(const QTableWidget& table, const QHeaderView& rowHeader, bool editing,
                                Layout* layout) const
{
    int left = 0;
    int right = -1;
    std::vector<int> hidden;
    if (!enabled_ || table.wordWrap() || editing || !table.viewport()->children().isEmpty())
        return false;
    MeasuredColumns(table, &left, &right, &hidden);
    layout->look = MeasuringLook(&table);
    layout->headerLook = MeasuringLook(&rowHeader);
    if (layout->look.sheet || layout->headerLook.sheet)
        return false;
    layout->changes = changes_;
    layout->hiddenColumns = std::move(hidden);
    layout->delegate = table.itemDelegate();
    layout->grid = table.showGrid();
    layout->left = left;
    layout->right = right;
    layout->precision = rowHeader.resizeContentsPrecision();
    layout->rows = rowHeader.count();
    layout->hidden = rowHeader.hiddenSectionCount();
    layout->minimum = rowHeader.minimumSectionSize();
    layout->maximum = rowHeader.maximumSectionSize();
    layout->standard = rowHeader.defaultSectionSize();
    layout->length = rowHeader.viewport()->height();
    layout->stretch = rowHeader.stretchLastSection();
    return true;
}

PlainRowHeader::PlainRowHeader(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), table_(qobject_cast<QTableWidget*>(parent)),
      rows_(dynamic_cast<PlainRowTable*>(parent))
{
    // A row resized by other means than a measuring of all rows (by hand,
    // shown again) needs no notice here: while rows fit their contents, Qt
    // schedules a measuring of all rows with every such resize, which runs
    // before or at the next layout whether that layout is skipped or not.
}

bool PlainRowHeader::LayoutNow(PlainRowHeights::Layout* layout) const
{
    // With rows hidden, Qt measures the rows when the event loop next runs
    // or at once, depending on more than it says: they are left to it.
    return rows_ && table_ && isHidden() && count() > 0 && hiddenSectionCount() == 0 &&
           sectionResizeMode(logicalIndex(0)) == ResizeToContents && rows_->RowHeights().Enabled() &&
           rows_->RowHeights().LayoutNow(*table_, *this, rows_->Editing(), layout);
}

void PlainRowHeader::updateGeometries()
{
    // The viewport follows the header's size, whether the rows are measured
    // again or not. Hidden, the header hears of no resize: this is where its
    // viewport takes the table's height, and at the end of the range the
    // table places its last row at the bottom of that viewport.
    viewport()->setGeometry(QRect(0, 0, width(), height()));
    // Every row was measured by the layout the rows follow now: measuring
    // them again would give each the size it has.
    // A measuring of them all asks both the table and this header of every
    // row (the table's question for the first row may come just before).
    PlainRowHeights::Layout now;
    const unsigned rows = static_cast<unsigned>(count());
    if (measured_ && rows >= 2 && measuring_ - passStart_ >= rows && rows_ &&
        rows_->RowHeights().Asked() - askedStart_ >= rows - 1 && LayoutNow(&now) && now == layout_ &&
        SizesAreMeasured())
        return;
    QHeaderView::updateGeometries();
}

bool PlainRowHeader::SizesAreMeasured() const
{
    // The questions above may have come from anyone (a caller reading every
    // row's height and label size looks like a measuring of them all) while
    // the rows kept the sizes of an earlier layout: each row's size is
    // compared with what a measuring now gives it, as Qt works it out. The
    // heights kept for plain rows are read directly (the first row's
    // question decides whether they still hold), other rows are measured;
    // a label as by a measuring.
    const int minimum = minimumSectionSize();
    const int maximum = maximumSectionSize();
    const int sections = count();
    const bool plainLabels = plain_.isValid() && plainLook_.Is(*this);
    const PlainRowHeights& heights = rows_->RowHeights();
    for (int visual = 0; visual < sections; ++visual) {
        const int logical = logicalIndex(visual);
        int label = 0;
        if (plainLabels && !table_->verticalHeaderItem(logical)) {
            label = qBound(minimum, plain_.height(), maximum);
        } else {
            verifying_ = true;
            label = sectionSizeHint(logical);
            verifying_ = false;
        }
        int content = visual == 0 ? 0 : heights.KeptHeight(logical);
        if (content == 0)
            content = rows_->ContentHeight(logical);
        if (qBound(minimum, std::max(content, label), maximum) != sectionSize(logical))
            return false;
    }
    return true;
}

QSize PlainRowHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Qt measures the rows in their order, all at once: the first starts a
    // measuring of them all, by the layout there is then.
    if (!verifying_) {
        if (visualIndex(logicalIndex) == 0) {
            passStart_ = measuring_;
            askedStart_ = rows_ ? rows_->RowHeights().Asked() : 0;
            measured_ = LayoutNow(&layout_);
        }
        ++measuring_;
    }
    // Shown, each label's own width counts; off, as in a plain table.
    const QAbstractItemModel* labels = model();
    if (!isHidden() || !labels || (rows_ && !rows_->RowHeights().Enabled()))
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!plainLook_.Is(*this)) {
        plain_ = QSize();
        plainLook_ = MeasuringLook(this);
    }
    if (plainLook_.sheet)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // A table's row without a header item of its own shows its number.
    const QTableWidget* table = table_ && parentWidget() == table_ ? table_ : nullptr;
    if (table && !table->verticalHeaderItem(logicalIndex)) {
        if (!plain_.isValid())
            plain_ = QHeaderView::sectionSizeFromContents(logicalIndex);
        return plain_;
    }
    const auto role = [&](int r) { return labels->headerData(logicalIndex, Qt::Vertical, r); };
    if (role(Qt::DecorationRole).isValid() || role(Qt::FontRole).isValid() || role(Qt::SizeHintRole).isValid() ||
        !IsPlainLine(role(Qt::DisplayRole).toString()))
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!plain_.isValid())
        plain_ = QHeaderView::sectionSizeFromContents(logicalIndex);
    return plain_;
}

bool PlainRowHeader::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        plain_ = QSize();
        if (rows_)
            rows_->RowHeights().NoteChange();
    }
    return QHeaderView::event(event);
}

} // namespace AUILib
