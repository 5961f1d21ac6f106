#pragma once

// Labels the film whose rendering matches the open image's camera with
// "(Camera matching)", by display text, in the roles given at construction.

#include <QIdentityProxyModel>
#include <QSet>

class CameraMatchingProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    CameraMatchingProxyModel(const QSet<int>& roles, QObject* parent);
    ~CameraMatchingProxyModel() override;

    QVariant data(const QModelIndex& index, int role) const override;

public slots:
    // Takes effect the next time the rows are read; emits nothing.
    void setCameraMatchingPreset(const QString& cameraMatchingPreset);

private:
    QString m_cameraMatchingPreset;
    const QSet<int> m_roles;
};
