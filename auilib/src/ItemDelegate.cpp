/*
 * Paints list-box cells and places their in-place editors for the table its owner holds. Each
 * event that the delegate or a watched editor gets is handled inside the table's EventScope. If
 * the receiver was deleted meanwhile, the result is turned into "taken", so Qt passes the event
 * nowhere else. Painting runs the styled delegate first, then draws the check outline, the
 * underline, the row-button picture and a selected cell's picture over it. Editors sit on the
 * table rather than its viewport, so their box is shifted down by the header's height.
 */
#include "ItemDelegate.h"

#include "CheckOutline.h"
#include "ListBoxImplQt.h"
#include "WideQt.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>

namespace AUILib {

ItemDelegate::~ItemDelegate() { DeleteEditors(); }

void ItemDelegate::DeleteEditors()
{
    // Editor controls are deleted here; the library's headers for them are
    // only needed in the editor code.
    DeleteEditorControls();
}

// Asks the view to close any editor whose control is still open, then forgets the text the cell
// had when editing began; ListBox::ShowSelection calls this before changing how the selection
// shows.
void ItemDelegate::CloseEditors()
{
    CloseEditorWidgets();
    textBeforeEdit.clear();
}

// Runs handle inside the table's EventScope for event, or unscoped when there is no table.
// receiver is watched through a QPointer because a handler may close the window and delete it; a
// deleted receiver makes the result true whatever handle returned.
template <typename Handle>
bool ItemDelegate::HandleScoped(QObject* receiver, QEvent* event, Handle handle)
{
    ListBoxQt* table = owner ? owner->Table() : nullptr;
    if (!table)
        return handle();
    const QPointer<QObject> alive(receiver);
    bool handled = false;
    {
        const ListBoxQt::EventScope scope(*table, event);
        handled = handle();
    }
    // The editor (or this delegate) went with the window: Qt is told the
    // event was taken, so that it hands it to nothing else.
    if (!alive) {
        event->accept();
        return true;
    }
    return handled;
}

bool ItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // self tells whether the delegate survived the base filter; when it did not, the lambda
    // reports the event as handled.
    const QPointer<ItemDelegate> self(this);
    return HandleScoped(watched, event, [&] {
        const bool handled = QStyledItemDelegate::eventFilter(watched, event);
        return self ? handled : true;
    });
}

bool ItemDelegate::event(QEvent* event)
{
    // The delegate's own events go through the same scope, with the delegate itself as the
    // receiver watched.
    return HandleScoped(this, event, [this, event] { return QStyledItemDelegate::event(event); });
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // opt is filled from the model so that its state, icon, features and decoration size can be
    // read below; the base paint gets the untouched option and fills its own copy.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyledItemDelegate::paint(painter, option, index);
    // Drawn before the owner check, so a delegate without an owner still gets the outline.
    DrawItemCheckOutline(*painter, opt);
    if (!owner)
        return;
    // The pens and fills below are undone by the restore at the end, so the painter leaves as it
    // came.
    painter->save();
    const QRect cell = option.rect;
    const QPalette palette;
    // The underline runs along the cell's bottom edge in the Midlight colour of a
    // default-constructed palette.
    if (owner->underlineItems) {
        painter->setPen(QPen(QBrush(palette.color(QPalette::Midlight)), 1.0, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    ListBoxQt* table = owner->Table();
    // The row-button column is the one just past the data columns: with columnCount 3, column 3
    // holds the button.
    if (!owner->rowButtonImage.isNull() && index.column() == owner->columnCount) {
        if (table && !table->item(index.row(), index.column())) {
            // The cell only makes the button's clicks land on an item:
            // painting changes nothing anyone is told of.
            const QSignalBlocker block(table->model());
            table->setItem(index.row(), index.column(), new QTableWidgetItem(QString(), 0));
        }
        if (opt.state & QStyle::State_Selected)
            painter->fillRect(cell, palette.brush(QPalette::Light));
        const QImage& image = owner->rowButtonImage;
        // Centred in the cell: a cell 30 pixels wide and an image 16 pixels wide give a left
        // offset of (30 - 16) / 2 = 7.
        painter->drawImage(cell.left() + (cell.width() - image.width()) / 2,
                           cell.top() + (cell.height() - image.height()) / 2, image);
    }
    // For a selected cell with a picture, the picture is drawn again in its Normal, Off mode over
    // a Light fill, on top of what the base paint drew there.
    if ((opt.state & QStyle::State_Selected) && !opt.icon.isNull()) {
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // m is the header margin plus one pixel; the fill spans the picture's width plus m on each
        // side.
        const int m = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, widget) + 1;
        const int w = opt.decorationSize.width();
        const int h = opt.decorationSize.height();
        // Vertical centring: a cell from top 0 to bottom 23 is 24 pixels high, so a 16-pixel
        // picture gets dy = (24 - 16) / 2 = 4.
        const int dy = ((cell.bottom() - cell.top() + 1) - h) / 2;
        int x;
        // Without a check box the picture starts m pixels into the cell; with one, it starts m
        // pixels after a position worked out from the check indicator's rect, and the fill begins
        // at that position.
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            painter->fillRect(QRect(QPoint(cell.left(), cell.top()), QPoint(cell.left() + w + 2 * m, cell.bottom())),
                              palette.brush(QPalette::Light));
            x = cell.left() + m;
        } else {
            const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
            x = cell.left() + 2 * check.left() + check.width() + m;
            painter->fillRect(QRect(QPoint(x - m, cell.top()), QPoint(x - m + w + 2 * m, cell.bottom())),
                              palette.brush(QPalette::Light));
        }
        painter->drawPixmap(x, cell.top() + dy, opt.icon.pixmap(opt.decorationSize, QIcon::Normal, QIcon::Off));
    }
    painter->restore();
}

// The editor is a child of the table, not of its viewport, while option.rect is in viewport
// coordinates. A visible header's height is therefore added to the box's top and bottom, and the
// box is inset by one pixel at each.
void ItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const auto* table = qobject_cast<const QTableWidget*>(editor->parentWidget());
    // Example: with a 25-pixel header and a cell from top 50 to bottom 73, the editor spans from
    // 76 to 97.
    const int headerHeight = table && !table->horizontalHeader()->isHidden() ? table->horizontalHeader()->height() : 0;
    int left = 1;
    ListBoxQt* listTable = owner ? owner->Table() : nullptr;
    // The first column's text starts after its check box and picture; the
    // other columns' cells have neither, and the first column's offset
    // would push their editors out of the cell.
    if (table && listTable && index.column() == 0)
        left = listTable->TextRect(index.row()).left() + 1;
    const QRect rect = option.rect;
    editor->setGeometry(QRect(QPoint(rect.left() + left, rect.top() + headerHeight + 1),
                              QPoint(rect.right() + 1, rect.bottom() + headerHeight - 1)));
}

} // namespace AUILib
