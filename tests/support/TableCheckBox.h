#pragma once
// Where a user clicks a row's check box in a table: the centre of its first
// cell's check indicator, as the table's style places it.
#include <QPoint>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>

inline QPoint CheckBoxCentreOf(QTableWidget* table, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualRect(table->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = table->item(row, 0)->text();
    return table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table).center();
}
