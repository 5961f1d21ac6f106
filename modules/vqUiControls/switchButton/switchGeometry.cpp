/*
 * Works out, from the widget size, the margin and the image sizes alone, where the parts of the
 * switch go: the track is placed first, and its left and right edges then fix the knob's ends, the
 * spectra and the captions.
 */
#include "switchGeometry.h"

namespace {

constexpr int kTrackTop = 5;
constexpr int kSpectrumTop = 18;
constexpr int kSpectrumGap = 15;
constexpr int kCaptionCenterY = 58;

} // namespace

SSwitchGeometry switchGeometry(const QSize& widgetSize, int margin, const SSwitchImageSizes& images)
{
    const int width = widgetSize.width();
    const int height = widgetSize.height();
    // With a width of 200, no margin and a 43-pixel track this is -1 + 157 / 2 = 77; right is then
    // 119, and a 16-pixel knob travels from 77 to 103.
    const int left = margin - 1 + (width - 2 * margin - images.track.width()) / 2;
    const int right = left + images.track.width() - 1;

    SSwitchGeometry g;
    g.trackRect = QRect(QPoint(left, kTrackTop), QPoint(right, height - 1));
    g.trackImagePos = QPoint(left, (g.trackRect.height() - images.track.height()) / 2);
    g.knobY = (height - images.knob.height() - kTrackTop) / 2;
    g.colorKnobX = left;
    g.bwKnobX = right - images.knob.width();
    const int spectrumWidth = images.spectrum.width();
    g.colorSpectrum = QRect(QPoint(left - spectrumWidth - kSpectrumGap, kSpectrumTop),
                            QPoint(left - kSpectrumGap - 1, images.spectrum.height() + kSpectrumTop - 1));
    g.bwSpectrumPos = QPoint(right + kSpectrumGap + 1, kSpectrumTop);
    g.colorCaptionCenter = QPoint(left - kSpectrumGap - spectrumWidth + spectrumWidth / 2, kCaptionCenterY);
    g.bwCaptionCenter = QPoint(right + kSpectrumGap + 1 + spectrumWidth / 2, kCaptionCenterY);
    return g;
}
