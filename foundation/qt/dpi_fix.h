#pragma once
#include <QRect>
#include <QSize>
#include <string>

class QHeaderView;
class QWidget;

// The arithmetic of the DPI fix-up: forms were designed at 96 pixels per
// inch, with a 20-pixel menu bar and 25-pixel caption buttons; on a system
// with other metrics their client area is scaled by the ratio of the form
// font's text height now (h) to the height it had at the design's pixels
// per inch (r).
struct TCachedSystemMetrics {
    int PixelsPerInch = 96;
    int MenuHeight = 20;
    int CaptionButtonHeight = 25;
};

namespace DpiFix {

// a * b / c rounded to the nearest (halves away from zero), as the
// platform's multiply-divide; -1 when c is 0.
int MulDiv(int a, int b, int c);

// h and r of a font that measures textHeight at pixelsPerInch:
// r = (reference ppi x h + 30) / ppi, except for three fonts at 120 ppi
// whose heights the system rounds its own way (Tahoma 16 and 17: r 13;
// MS Shell Dlg 2 17: r 19 with h taken as 25).
struct TTextScale {
    int h = 1;
    int r = 1;
};
TTextScale TextScale(int pixelsPerInch, int textHeight, const std::string& fontFamily,
                     const TCachedSystemMetrics& reference);

// The client size of a form after the fix-up: a sizeable form's height
// first grows by the difference of the caption buttons' heights; width and
// height are then scaled by h / r, a form with a menu bar its height plus
// the difference of the menu heights.
QSize FixedClientSize(QSize client, TTextScale scale, bool sizeable, bool hasMenu,
                      const TCachedSystemMetrics& reference, const TCachedSystemMetrics& system);

// Left, top, width and height each scaled by h / r.
QRect ScaledRect(const QRect& rect, TTextScale scale);
// One length scaled by h / r.
int Scaled(int length, TTextScale scale);

// The forms' pixel sizes (column widths, buttons, places) were made for a
// form at the reference pixels per inch whose font's text stood 13 pixels
// high (MS Sans Serif 8 pt). With another font they scale as the fix-up
// scales a form for larger fonts: h is the text height of the font now, r
// the design font's text height at the reference pixels per inch.
constexpr int DesignTextHeight = 13;
TTextScale DesignScale(int textHeightNow, const TCachedSystemMetrics& reference = TCachedSystemMetrics());
// The design scale of a control's font, and a designed length for it.
TTextScale DesignScaleOf(const QWidget* control);
int DesignPixels(const QWidget* control, int designLength);
// The scale that makes `designLength` at least `needed`, or `scale` when
// that is larger already: a text wider for its height than the design
// font's still fits.
TTextScale AtLeast(TTextScale scale, int designLength, int needed);

// A list column of a designed width: scaled, never narrower than its
// caption needs (so the caption is never cut).
int DesignColumnWidth(const QHeaderView* header, int logicalIndex, int designWidth);

}  // namespace DpiFix
