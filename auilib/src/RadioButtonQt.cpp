#include "RadioButtonQt.h"

#include "CheckOutline.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace AUILib {

void RadioButtonQt::paintEvent(QPaintEvent* e)
{
    QRadioButton::paintEvent(e);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A ring with the keyboard focus keeps the style's highlighted outline.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        return;
    QPainter painter(this);
    DrawRadioOutline(painter, style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this), palette());
}

} // namespace AUILib
