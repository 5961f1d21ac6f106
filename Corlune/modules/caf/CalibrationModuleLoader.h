#pragma once

// Finds and loads the calibration module file for an image: the module of a
// given id, or else each installed file whose name starts with an id the
// list matches to the image, the first that fits the image's camera and
// lens winning.

#include <correctionEngine/qovimageproxy.h>

#include <QObject>
#include <QStringList>

namespace Qov {
class CAFList;
class CalibrationModule;
}

class CalibrationModuleLoader : public QObject
{
    Q_OBJECT
public:
    CalibrationModuleLoader() = default;

    void setImage(const QovImageProxyPtr& image) { m_image = image; }
    void setCid(const QString& cid) { m_cid = cid; }
    bool setCafList(const Qov::CAFList* cafList);
    void reset();

    // Loads the module; emits loaded with it (or null) and returns it. The
    // receiver of the signal owns the module's one reference.
    Qov::CalibrationModule* runEx();
    Qov::CalibrationModule* load(const QovImageProxyPtr& image, const QString& cid);

    // The installed module that fits the image's camera and lens, chosen by
    // chooseAmong when several do; null when none does. For a photo saved
    // without the window, as a batch file is. The caller owns the module's
    // one reference.
    static Qov::CalibrationModule* loadOnlyFittingModule(const QovImageProxyPtr& image);

    // Of installed modules that all fit one image, the one applied where no
    // one is asked which lens it is, in every process alike (the window
    // without a network side, the saver): of each family the newest
    // revision, of several families the first id. Empty for none.
    static QString chooseAmong(const QStringList& ids);

    // Ids the list matches to the metadata's camera and lens.
    QStringList modules(const Qov::Metadata::Metadata* metadata) const;

    // Whether the file at path is a module that loads and names exactly this
    // camera body and lens (a downloaded file is kept only then).
    static bool isModuleFor(const QString& path, const QString& cid, const QString& maker, const QString& model,
                            const QString& lens);

signals:
    void loaded(Qov::CalibrationModule* module);

private:
    QStringList candidateModuleFiles() const;
    // The module in the file if it loads and names the image's camera and
    // lens (one reference, the caller's), else null.
    static Qov::CalibrationModule* loadFitting(const QString& path, const QovImageProxyPtr& image);

    QovImageProxyPtr m_image;
    const Qov::CAFList* m_cafList = nullptr;
    QString m_cid;
};
