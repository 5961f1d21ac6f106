/*
 * Reads the Lua table "Frames" and keeps one flag per frame id: whether the frame may lie outside
 * the picture. The file and slice of an entry serve only to decide whether it counts and are not
 * stored. One pack is loaded on first use and shared by the whole process.
 */
#include "framePack.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <Qov/Dictionary.h>
#include <Qov/LuaSerializer.h>

#include <QFile>

#include <memory>

bool CFramePack::load(const QString& path)
{
    // Cleared before anything can fail, so a failed reload does not leave the frames of the
    // previous file behind.
    m_canBeOutside.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_W("Cannot open the frame pack " << path);
        return false;
    }
    const QByteArray text = file.readAll();
    Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
    const std::unique_ptr<Qov::Value> frames =
        serializer.Read("Frames", std::string_view(text.constData(), static_cast<size_t>(text.size())));
    bool isDictionary = false;
    // The flag stays false when the parser returned nothing, so the test below covers both a
    // syntax error and a value that is no table.
    const Qov::Dictionary entries = frames ? frames->AsDictionary(&isDictionary) : Qov::Dictionary();
    if (!isDictionary) {
        LOG_W("The frame pack " << path << " cannot be read: " << QString::fromStdString(serializer.LastError()));
        return false;
    }
    for (const std::string& key : entries.GetKeys()) {
        bool ok = false;
        const Qov::Dictionary entry = entries.GetValueForKey(key).AsDictionary(&ok);
        if (!ok || entry.GetValueForKey("file").AsString().empty())
            continue;
        bool isArray = false;
        const Qov::ValueArray slice = entry.GetValueForKey("slice").AsValueArray(&isArray);
        bool sliceOk = isArray && slice.Count() == 4;
        for (int i = 0; sliceOk && i < slice.Count(); ++i) {
            bool number = false;
            // AsDouble sets `number`, so it has to stand to the left of the &&. A slice of 0, 10,
            // 0, 10 passes; one negative or non-numeric item ends the loop and drops the entry.
            sliceOk = slice[i].AsDouble(&number) >= 0.0 && number;
        }
        if (!sliceOk)
            continue;
        m_canBeOutside.insert(QString::fromStdString(key), entry.GetValueForKey("canBeOutside").AsBool());
    }
    return true;
}

const CFramePack& framePack()
{
    static const CFramePack pack = [] {
        // The result of load is not kept: after a failure the pack is empty until exit, and each
        // frame counts as one that must stay inside.
        CFramePack loaded;
        loaded.load(QOV_ztnv7::CStorageLocation::framePackPath(true));
        return loaded;
    }();
    return pack;
}

bool frameCanBeOutside(const QString& frameId)
{
    if (frameId.isEmpty())
        return false;
    return framePack().canBeOutside(frameId);
}
