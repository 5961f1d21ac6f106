#pragma once

// The real correction engine started through the program's own start
// sequence, a real photo, and the set-up most render tests share.

#include <qovTestSupport.h>

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CorrectionEngineRuntime.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/ColorSpace.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace EngineTest {

// Starts the engine through the program's own start sequence and the
// library's runtime; toggles go into the folder given.
inline bool startEngine(const QString& folder)
{
    CeUtils::releaseQovEngine();
    CeUtils::setCorrectionEngineRuntime(nullptr);
    QFile toggles(folder + QStringLiteral("/HN7.lua"));
    if (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0)
        return false;
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    return CeUtils::initializeQovEngine(paths);
}

inline QovImageProxyPtr loadPhoto(const char* name)
{
    const QString path = QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
    Qov::Image* image = CeUtils::loadQovImage(path, CeUtils::LoadFull, {});
    if (!image)
        return QovImageProxyPtr();
    return QovImageProxyPtr(new CQovImageProxy(image, path));
}

// The set-up most render tests share: a private folder (the engine's toggles
// and the files a test writes), the engine started in it and the small photo
// loaded. start() belongs in initTestCase, stop() in cleanupTestCase.
class CEngineSession
{
public:
    static constexpr const char* kSmallPhoto = "canon_eos_6d_adobergb_small.jpg";

    void start()
    {
        QVERIFY(dir.isValid());
        QVERIFY(startEngine(dir.path()));
        photo = loadPhoto(kSmallPhoto);
        QVERIFY(photo);
    }

    void stop()
    {
        photo.reset();
        CeUtils::releaseQovEngine();
    }

    QTemporaryDir dir;
    QovImageProxyPtr photo;
};

// The description an ICC profile gives of itself; empty for no profile.
inline QString profileDescription(const std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return QString();
    auto* space = new Qov::ColorSpace(icc.data(), icc.size());
    const QString description = QString::fromStdString(space->GetDescription());
    space->Release();
    return description;
}

} // namespace EngineTest
