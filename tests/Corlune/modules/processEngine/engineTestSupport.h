#pragma once

// An image task that records what the render path reports, and the helpers
// the output tests share, over the engine session of engineSession.h.

#include <programSession.h>

#include <processEngine/BaseProcessEngineTask.h>
#include <processEngine/job/IQovAgentProvider.h>

#include <Qov/ColorSpace.h>
#include <Qov/PixelData.h>
#include <Qov/Target.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <vector>

namespace EngineTest {

// An image task over an identity dictionary with the given scale and
// sub-rectangle; records its result and failure.
class CRecordingImageTask : public CBaseQovImageTask
{
public:
    CRecordingImageTask(const QRectF& subRect, const QovImageProxyPtr& image, int scale = 0,
                        RenderSideKind side = RenderSideKind::None)
        : CBaseQovImageTask(QStringLiteral("recording"), subRect, image.toWeakRef())
        , m_side(side)
    {
        setScale(scale);
    }

    int type() const override { return side() == RenderSideKind::Before ? LoResBeforeTaskType : LoResAfterTaskType; }
    bool emitsProcessingError() const override { return true; }
    Qov::Dictionary getDictionaryParameters() override { return parameters; }
    int processingOptions() const override { return 0; }
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override { isRaw = isPocketa = isKind2 = false; }
    int imageOrientation() const override { return 1; }
    Qov::Target* createTarget(const Qov::Dictionary& dictionary, IQovAgentProvider* provider) override
    {
        target = provider->addTarget(2, dictionary, this);
        targetName = target ? target->Name() : std::string();
        return target;
    }
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override
    {
        result = pixels;
        fullSize = QSize(int(fullWidth), int(fullHeight));
    }
    void onProcessingFailed(bool cancelled) override
    {
        ++failures;
        failedCancelled = cancelled;
    }
    RenderSideKind renderSide() const override { return m_side; }
    RenderSideKind side() const { return m_side; }

    Qov::Dictionary parameters;
    // Valid only while the provider keeps the target; the name stays.
    Qov::Target* target = nullptr;
    std::string targetName;
    PixelDataPtr result;
    QSize fullSize;
    int failures = 0;
    bool failedCancelled = false;

private:
    RenderSideKind m_side;
};

// Mean of all channels of all pixels.
inline double meanLevel(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width() * 3; ++x)
            sum += line[x];
    }
    return sum / (double(rgb.width()) * rgb.height() * 3);
}

// The after pixmap of the last loResImagesRendered (of a spy on it) that carried one.
inline QPixmap lastAfterImage(const QSignalSpy& spy)
{
    for (qsizetype i = spy.count() - 1; i >= 0; --i) {
        const QPixmap after = spy.at(i).at(2).value<QPixmap>();
        if (!after.isNull())
            return after;
    }
    return QPixmap();
}

// A cancel test that turns true after a number of polls, so a render is
// cancelled while the engine works on it.
class CCancelAfterPolls : public Testable
{
public:
    explicit CCancelAfterPolls(int polls)
        : m_left(polls)
    {
    }
    bool Test() const override { return m_left.fetch_sub(1) <= 0; }

private:
    mutable std::atomic<int> m_left;
};

} // namespace EngineTest
