// The Qt widget of Line: made with no parent; Line::Create places it.
#pragma once

#include <QFrame>

namespace AUILib {

class LineQt : public QFrame {
    Q_OBJECT
    // Designer writes a line's direction as this property; the form builder
    // knows it only on a plain QFrame and warns on every other class.
    Q_PROPERTY(Orientation orientation READ GetOrientation WRITE SetOrientation)

public:
    // Qt::Orientation's values by Qt::Orientation's names, which the form
    // builder looks up without their scope. Its type is int, so that a name
    // it does not know (its -1) is a value too, left alone.
    enum Orientation : int { Horizontal = Qt::Horizontal, Vertical = Qt::Vertical };
    Q_ENUM(Orientation)

    LineQt() : QFrame(nullptr) {}

    Orientation GetOrientation() const { return frameShape() == QFrame::VLine ? Vertical : Horizontal; }

    // As Qt's builder makes a line: horizontal for the key Horizontal and
    // vertical for any other (a key it does not know comes as -1).
    void SetOrientation(Orientation orientation)
    {
        setFrameShape(orientation == Horizontal ? QFrame::HLine : QFrame::VLine);
    }
};

} // namespace AUILib
