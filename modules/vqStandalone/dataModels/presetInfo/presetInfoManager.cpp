/*
 * Looks up preset texts in an in-memory table and keeps that table current as user presets come
 * and go. A query finds the row by identifier, then takes the text of the store's language or
 * falls back to English. Changes are packed into steps that onOwnThread runs at once or queues, so
 * rows are added, altered and removed on the thread the object lives in.
 */
#include "presetInfoManager.h"

#include "presetInfoUtils.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/language/languageManager.h>

#include <QStandardItemModel>
#include <QThread>

CPresetInfoManager::CPresetInfoManager()
    : CPresetInfoManager(builtInFilePath(), QOV_ztnv7::CLanguageManager::getInstance().currentLanguageAbbrv())
{
    // The public constructor does not register, so a store built from another file leaves the
    // preset readers' receiver alone.
    PresetEnvironment::setPresetInfoReceiver(this);
    m_isReceiver = true;
}

CPresetInfoManager::CPresetInfoManager(const QString& path, const QString& language)
    : m_spTable(PresetInfoUtils::readPresetInfoFile(path))
    , m_language(language)
{
    ASSERT_X(m_spTable, "no preset information table");
}

CPresetInfoManager::~CPresetInfoManager()
{
    // A store that was not registered must not clear the registration of the one that is.
    if (m_isReceiver)
        PresetEnvironment::setPresetInfoReceiver(nullptr);
}

const QString& CPresetInfoManager::builtInFilePath()
{
    static const QString path = QStringLiteral(":/presets/presetInfo.xml");
    return path;
}

QString CPresetInfoManager::localized(const QString& id, int englishRole, int localRole) const
{
    const QStandardItem* item = PresetInfoUtils::findPresetItem(id, m_spTable.get());
    if (!item)
        return {};
    // An empty local text counts as missing. User presets fill just the English roles, so with
    // "fr" their title role kTitleEn + 1 is empty and the English one answers.
    const QString local = item->data(localRole).toString();
    return local.isEmpty() ? item->data(englishRole).toString() : local;
}

QString CPresetInfoManager::presetTitle(const QString& id) const
{
    return localized(id, PresetInfoRoles::kTitleEn, PresetInfoRoles::titleRole(m_language));
}

QString CPresetInfoManager::presetDescription(const QString& id) const
{
    return localized(id, PresetInfoRoles::kDescriptionEn, PresetInfoRoles::descriptionRole(m_language));
}

bool CPresetInfoManager::hasTitle(const QString& id) const
{
    return !presetTitle(id).isEmpty();
}

bool CPresetInfoManager::hasDescription(const QString& id) const
{
    return !presetDescription(id).isEmpty();
}

bool CPresetInfoManager::hasPresetInfo(const QString& id) const
{
    return hasTitle(id) && hasDescription(id);
}

bool CPresetInfoManager::isCustomPreset(const QString& id) const
{
    const QStandardItem* item = PresetInfoUtils::findPresetItem(id, m_spTable.get());
    return item && item->data(PresetInfoRoles::kCustom).toBool();
}

template <class Step>
void CPresetInfoManager::onOwnThread(Step step)
{
    // A queued step runs after the caller has returned, which is why the steps capture their
    // arguments by value.
    if (QThread::currentThread() == thread())
        step();
    else
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
}

void CPresetInfoManager::addPresetInfo(const QString& id, const QString& title, const PresetIdCard& card, bool isCustom)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    onOwnThread([this, id, title, card, isCustom] {
        // Checked inside the step, not before queuing: of two queued additions with one
        // identifier, the second then finds the first one's row and leaves it as it is.
        if (PresetInfoUtils::findPresetItem(id, m_spTable.get()))
            return;
        auto* item = new QStandardItem;
        item->setData(id, PresetInfoRoles::kId);
        item->setData(title, PresetInfoRoles::kTitleEn);
        item->setData(PresetInfoUtils::presetCardSummary(card), PresetInfoRoles::kDescriptionEn);
        item->setData(isCustom, PresetInfoRoles::kCustom);
        m_spTable->appendRow(item);
    });
}

void CPresetInfoManager::updatePresetInfo(const QString& id, const QString& title, const PresetIdCard& card)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    onOwnThread([this, id, title, card] {
        if (QStandardItem* item = PresetInfoUtils::findPresetItem(id, m_spTable.get())) {
            item->setData(title, PresetInfoRoles::kTitleEn);
            item->setData(PresetInfoUtils::presetCardSummary(card), PresetInfoRoles::kDescriptionEn);
        }
        // Emitted even when no row has the identifier, and after both texts are set, so a directly
        // connected slot reads the new ones.
        emit changed(id);
    });
}

void CPresetInfoManager::remove(const QString& id)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    onOwnThread([this, id] { PresetInfoUtils::removePresetInfo(m_spTable.get(), id); });
}
