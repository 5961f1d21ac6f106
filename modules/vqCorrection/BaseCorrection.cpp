/*
 * Supplies the parts of a tool that do not depend on its kind: the link to the host, the engine
 * pointer and the wrapping of undo state. writeState and readState mirror each other, nesting an
 * empty base state under its own key and taking it out again.
 */
#include "BaseCorrection.h"

#include "CorrectionHost.h"
#include "CorrectionState.h"

#include <loggerSupport/qovLog.h>

CBaseCorrection::CBaseCorrection() = default;

CBaseCorrection::~CBaseCorrection() = default;

void CBaseCorrection::connectToHost(QObject* host, bool connect)
{
    if (!host)
        return;
    if (connect) {
        auto* correctionHost = qobject_cast<CorrectionHost*>(host);
        ASSERT_X_RETURN(correctionHost, "Not a correction host");
        QObject::connect(this, &CBaseCorrection::requestToReset, correctionHost, &CorrectionHost::onReseted);
    } else
        QObject::disconnect(this, nullptr, host, nullptr);
}

void CBaseCorrection::setProcessEngine(IProcessEngine* engine)
{
    ASSERT(engine);
    m_processEngine = engine;
}

QByteArray CBaseCorrection::writeState(QVariantMap own)
{
    // own is a copy, so the added key does not reach the caller's map.
    own.insert(CorrectionState::kBaseKey, CorrectionState::write(QVariantMap()));
    return CorrectionState::write(own);
}

QVariantMap CBaseCorrection::readState(const QByteArray& bytes)
{
    QVariantMap map = CorrectionState::read(bytes);
    ASSERT(map.contains(CorrectionState::kBaseKey));
    // The base keeps nothing of its own: its state is read and dropped.
    CorrectionState::read(map.take(CorrectionState::kBaseKey).toByteArray());
    return map;
}
