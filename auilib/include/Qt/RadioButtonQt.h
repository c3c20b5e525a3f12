// The Qt widget of RadioButton: made with no parent; RadioButton::Create places it.
#pragma once

#include <QRadioButton>

namespace AUILib {

class RadioButtonQt : public QRadioButton {
    Q_OBJECT

public:
    RadioButtonQt() : QRadioButton(nullptr) {}

protected:
    // On a dark palette the ring is drawn again where the style's own
    // vanishes into the background (CheckOutline.h).
    void paintEvent(QPaintEvent* e) override;
};

} // namespace AUILib
