/*
 * Answers as the source model does, except that text equal to the stored name gets the suffix in
 * the chosen roles, and next-header indexes are translated.
 */
#include "CameraMatchingProxyModel.h"

#include "categoryRoles.h"

CameraMatchingProxyModel::CameraMatchingProxyModel(const QSet<int>& roles, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_roles(roles)
{
}

CameraMatchingProxyModel::~CameraMatchingProxyModel() = default;

void CameraMatchingProxyModel::setCameraMatchingPreset(const QString& cameraMatchingPreset)
{
    m_cameraMatchingPreset = cameraMatchingPreset;
}

QVariant CameraMatchingProxyModel::data(const QModelIndex& index, int role) const
{
    const QVariant value = QIdentityProxyModel::data(index, role);
    if (role == CategoryRoles::kNextHeader) {
        if (!value.isValid())
            return {};
        const QModelIndex next = value.toModelIndex();
        // The source answers with an index of its own, while callers navigate in this proxy, so it
        // is mapped. After the last header the answer stays an invalid index.
        return QVariant::fromValue(next.isValid() ? mapFromSource(next) : QModelIndex());
    }
    if (m_cameraMatchingPreset.isEmpty() || !m_roles.contains(role) || !value.canConvert<QString>())
        return value;
    const QString text = value.toString();
    if (text != m_cameraMatchingPreset)
        return value;
    return tr("%1 (Camera matching)").arg(text);
}
