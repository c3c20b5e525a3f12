// A radio button's ring, checked and unchecked, on a light and a dark
// palette under Fusion: on the dark one the style's ring was about as dark
// as the background, so an unchecked button showed nothing to click and a
// checked one only its dot.
#include "AppLook.h"
#include "BaseImpl.h"
#include "DarkPalette.h"
#include "OutlineContrast.h"
#include "RadioButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdlib>
#include <cstdio>

namespace {

struct Ring {
    int contrast;   // of the ring against the window
    int centre;     // lightness of the indicator's centre less the view's background
};

Ring Measure(const QPalette& palette, bool checked)
{
    const FusionLook look(palette);
    QWidget host;
    AUILib::RadioButton radio;
    radio.Create(&host);
    radio.SetText(L"Radio button");
    if (checked)
        radio.SetCheck();
    auto* widget = qobject_cast<QRadioButton*>(radio.GetBaseImpl()->GetWndPtr());
    widget->resize(widget->sizeHint());
    const QImage image = widget->grab().toImage();
    QStyleOptionButton option;
    option.initFrom(widget);
    const QRect indicator = widget->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, widget);
    const QPoint centre = indicator.center() + QPoint(1, 1);
    return Ring{OutlineContrast(image, indicator, widget->palette().color(QPalette::Window)),
                QColor(image.pixel(centre)).lightness() - widget->palette().color(QPalette::Base).lightness()};
}

TEST(RadioRing, StandsOutCheckedAndUncheckedOnLightAndDark)
{
    const QPalette light = QApplication::style()->standardPalette();
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        const Ring onLight = Measure(light, checked);
        const Ring onDark = Measure(DarkPalette(), checked);
        std::printf("%s ring: %d levels light, %d dark; centre %+d light, %+d dark\n",
                    checked ? "checked" : "unchecked", onLight.contrast, onDark.contrast, onLight.centre,
                    onDark.centre);
        // The dark ring as clear as the light one.
        EXPECT_GE(onLight.contrast, 40);
        EXPECT_GE(onDark.contrast, onLight.contrast - onLight.contrast / 10);
        // A ring, not a disc: the centre is the background until checked,
        // then the dot.
        for (const Ring& ring : {onLight, onDark}) {
            if (checked)
                EXPECT_GE(std::abs(ring.centre), 60);
            else
                EXPECT_LE(std::abs(ring.centre), 10);
        }
    }
}

} // namespace
