/*
 * Clears three title-bar button hints from the caller's flags and lets only the first show event
 * reach QDialog.
 */
#include "baseDialog.h"

namespace QOV_ztnv7 {

CBaseDialog::CBaseDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // Starting from windowFlags() keeps the window type that QDialog has added to the caller's
    // flags.
    setWindowFlags(windowFlags()
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
}

CBaseDialog::~CBaseDialog() = default;

QString CBaseDialog::getObjectName() const
{
    return objectName();
}

void CBaseDialog::sendNotification()
{
}

void CBaseDialog::showEvent(QShowEvent* event)
{
    if (!m_firstShow)
        return;
    m_firstShow = false;
    QDialog::showEvent(event);
}

bool CBaseDialog::canUseInAATSignalService() const
{
    return true;
}

} // namespace QOV_ztnv7
