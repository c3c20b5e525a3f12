// The Qt widget of Slider: made with no parent; Slider::Create places it.
// It paints as QSlider does, but never steps more tick marks than its groove
// has pixels (see SliderTicks.h); for that it follows the part of itself
// under the mouse and the one pressed, as QSlider does for its own painting.
#pragma once

#include <QSlider>
#include <QStyle>

namespace AUILib {

class SliderQt : public QSlider {
    Q_OBJECT

public:
    SliderQt() : QSlider(nullptr) {}

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStyle::SubControl PartAt(const QPoint& position) const;

    QStyle::SubControl hovered_ = QStyle::SC_None;
    QStyle::SubControl pressed_ = QStyle::SC_None;
};

} // namespace AUILib
