/*
 * Implements the DPI fix-up arithmetic. MulDiv gives a rounded a*b/c. TextScale and DesignScale
 * derive an h/r pair from a font's text height. FixedClientSize, ScaledRect and Scaled multiply
 * lengths by h/r through MulDiv. AtLeast and DesignColumnWidth then enlarge scaled lengths so that
 * texts and captions still fit.
 */
#include "foundation/qt/dpi_fix.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace DpiFix {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t n = int64_t(a) * b;
    const int64_t d = c;
    // Half the divisor is added to the magnitudes before dividing, and the sign is restored
    // afterwards. So MulDiv(5, 1, 2) gives 3 and MulDiv(-5, 1, 2) gives -3. The 64-bit product
    // keeps a*b from overflowing int.
    const int64_t q = (std::llabs(n) + std::llabs(d) / 2) / std::llabs(d);
    return int((n < 0) != (d < 0) ? -q : q);
}

TTextScale TextScale(int pixelsPerInch, int textHeight, const std::string& fontFamily,
                     const TCachedSystemMetrics& reference)
{
    TTextScale s;
    s.h = textHeight;
    if (pixelsPerInch == 120 && fontFamily == "Tahoma" && (textHeight == 16 || textHeight == 17)) {
        s.r = 13;
    } else if (pixelsPerInch == 120 && fontFamily == "MS Shell Dlg 2" && textHeight == 17) {
        s.r = 19;
        s.h = 25;
    } else {
        // Worked example: text 16 high at 120 ppi against a 96 ppi reference gives r =
        // (96*16+30)/120 = 1566/120 = 13.
        s.r = pixelsPerInch > 0 ? (reference.PixelsPerInch * textHeight + 30) / pixelsPerInch : textHeight;
    }
    if (s.h <= 0 || s.r <= 0)
        s.h = s.r = 1;  // a font that measures nothing scales nothing
    return s;
}

QSize FixedClientSize(QSize client, TTextScale scale, bool sizeable, bool hasMenu,
                      const TCachedSystemMetrics& reference, const TCachedSystemMetrics& system)
{
    int w = client.width();
    int c = client.height();
    if (sizeable)
        c += system.CaptionButtonHeight - reference.CaptionButtonHeight;
    w = MulDiv(w, scale.h, scale.r);
    // The menu-height difference is added before scaling, so it is scaled along with the height.
    if (hasMenu)
        c = MulDiv(c + system.MenuHeight - reference.MenuHeight, scale.h, scale.r);
    else
        c = MulDiv(c, scale.h, scale.r);
    return QSize(w, c);
}

QRect ScaledRect(const QRect& rect, TTextScale scale)
{
    return QRect(MulDiv(rect.left(), scale.h, scale.r), MulDiv(rect.top(), scale.h, scale.r),
                 MulDiv(rect.width(), scale.h, scale.r), MulDiv(rect.height(), scale.h, scale.r));
}

int Scaled(int length, TTextScale scale) { return MulDiv(length, scale.h, scale.r); }

TTextScale DesignScale(int textHeightNow, const TCachedSystemMetrics& reference)
{
    TTextScale s;
    s.h = textHeightNow;
    // The empty family skips the special cases. At the reference 96 ppi, r = (96*13+30)/96 = 13.
    s.r = TextScale(reference.PixelsPerInch, DesignTextHeight, std::string(), reference).r;
    // A font that measures 0 gets h equal to r, a scale of one.
    if (s.h <= 0)
        s.h = s.r;
    return s;
}

TTextScale DesignScaleOf(const QWidget* control)
{
    return DesignScale(QFontMetrics(control->font(), control).height());
}

int DesignPixels(const QWidget* control, int designLength) { return Scaled(designLength, DesignScaleOf(control)); }

TTextScale AtLeast(TTextScale scale, int designLength, int needed)
{
    if (designLength <= 0 || Scaled(designLength, scale) >= needed)
        return scale;
    // With h = needed and r = designLength, Scaled(designLength) becomes MulDiv(d, needed, d),
    // which is exactly needed.
    return TTextScale{needed, designLength};
}

int DesignColumnWidth(const QHeaderView* header, int logicalIndex, int designWidth)
{
    return std::max(DesignPixels(header, designWidth), header->sectionSizeHint(logicalIndex));
}

}  // namespace DpiFix
