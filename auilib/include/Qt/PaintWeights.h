// What a widget costs to paint per square pixel of its own area, its
// children apart, against the dearest widget per pixel, a combo box, at
// each one's dearest look the forms admit, or at the look it has where its
// class's looks differ much: a slider by its groove and handle and the tick
// lines it draws, a tool button by whether it draws its arrow alone over
// the whole button. A combo box's bevel and a push button's gradient are
// drawn over the whole widget; a label, a group box or a view's frame draws
// a line or a text and leaves the rest to what lies under it; a view's
// viewport is the view's own contents (items, text, grid lines) and is
// weighed as those. bench_paint_weights measures every row and every look
// weighed apart in processor time and fails when one costs more than its
// weight allows: a weight of the scale is the combo box's cost per square
// pixel where the table was set (77 ns), the painted-area budget's time
// per weighted square pixel, on any machine.
//
// Whatever a style sheet styles (a rule of a sheet that reaches it names
// it, or a part of any widget), and a background filled with anything but
// one colour, is weighed as the combo box at least; a class no row names
// as the combo box.
#pragma once

class QWidget;

namespace AUILib {

// Weights are thousandths of the combo box's cost per square pixel.
constexpr int kPaintWeightScale = 1000;

struct PaintWeightRow {
    const char* className;   // a class exactly, as its meta-object names it
    int own;                 // the widget's own paint
    int viewport;            // a scroll area's viewport: its contents; 0 where the class is none
};

// Every row, dearest class first (for the benchmark and the tests).
const PaintWeightRow* PaintWeightRows(int* count);

// widget's weight: its look's or its row's (a viewport's, its area's
// viewport column), at the dearest at least where a sheet styles it or it
// fills its background with more than one colour; 0 for a plain container
// that fills nothing.
int PaintWeightOf(const QWidget* widget);

// While one stands (a price's walk), the style sheets that reach a widget
// are read once each, whatever the number of widgets under them; one made
// while another stands changes nothing. Sheets are not to change meanwhile.
class SheetReadings {
public:
    SheetReadings();
    ~SheetReadings();
    SheetReadings(const SheetReadings&) = delete;
    SheetReadings& operator=(const SheetReadings&) = delete;

private:
    bool owner_ = false;
};

// Whether widget's paint draws only the part of it being painted (a text,
// a line, a title), not a buffer or a picture of its whole size: within a
// scroll area only what its viewport shows of it costs.
bool PaintsOnlyWhatShows(const QWidget* widget);

} // namespace AUILib
