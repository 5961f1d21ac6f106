#pragma once

// An image task that loads a file itself and renders it, for the file
// browser's thumbnail and full-size loaders. The task carries its own agent
// provider, which decodes the file at most once, on first need, on the
// processing thread, and builds an agent over it. Renders use automatic crop,
// the file's orientation and the display colour profile.

#include "BaseProcessEngineTask.h"

#include <QFileInfo>

#include <memory>

namespace Qov {
class Agent;
class Image;
} // namespace Qov

class CQovImageLoaderTask : public CBaseQovImageTask
{
    Q_OBJECT
public:
    // loadType as CeUtils::loadQovImage takes it (2: the embedded preview).
    // checkSupport: ask the engine whether the file is supported first.
    CQovImageLoaderTask(const QString& filePath, int loadType, bool checkSupport);
    ~CQovImageLoaderTask() override;

    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    // Same file and same load type.
    bool isSameTask(const CBaseTask* other) const override;
    IQovAgentProvider* agentProvider() const override;
    Qov::Dictionary getDictionaryParameters() override;
    int processingOptions() const override;
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override;
    int imageOrientation() const override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    void onProcessingFailed(bool cancelled) override;
    // Just before the render, with the decoded image.
    virtual void onImageLoaded(Qov::Image* image);

    // Before the first load, for a task whose picture is shown at most this
    // long: a full load decodes at reduced scale (never below it), which keeps
    // a thumbnail from decoding every pixel; a small load takes an embedded
    // preview this long. 0, the default: every pixel, and previews of 256.
    void setLoadMinLongSide(int pixels);

    const QFileInfo& fileInfo() const;
    int loadType() const;
    bool isSmallLoad() const { return loadType() == 2; }
    // Decodes on first use (no progress); null when the decode failed.
    Qov::Image* image() const;
    int orientation() const;
    int loadStatus() const;
    const Qov::Dictionary& parameters() const;
    const QString& errorText() const;
    // An empty text is ignored.
    void setErrorText(const QString& text);
    // The provider's agent; null before it is made.
    Qov::Agent* agent() const;

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
