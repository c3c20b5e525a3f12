// The Qt widget of Line: made with no parent; Line::Create places it.
#pragma once

#include <QFrame>

namespace AUILib {

class LineQt : public QFrame {
    Q_OBJECT
    // Designer writes a line's direction as this property; the form builder
    // knows it only on a plain QFrame and warns on every other class.
    Q_PROPERTY(Qt::Orientation orientation READ Orientation WRITE SetOrientation)

public:
    LineQt() : QFrame(nullptr) {}

    Qt::Orientation Orientation() const { return frameShape() == QFrame::VLine ? Qt::Vertical : Qt::Horizontal; }

    // Any other value leaves the frame as it is.
    void SetOrientation(Qt::Orientation orientation)
    {
        if (orientation == Qt::Horizontal)
            setFrameShape(QFrame::HLine);
        else if (orientation == Qt::Vertical)
            setFrameShape(QFrame::VLine);
    }
};

} // namespace AUILib
