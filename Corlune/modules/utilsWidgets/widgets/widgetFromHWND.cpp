/*
 * Keeps the native handle as a plain value; the widget itself has no parent.
 */
#include "widgetFromHWND.h"

CWidgetFromHWND::CWidgetFromHWND(WId nativeParent)
    : QWidget(nullptr, Qt::WindowFlags())
    , m_nativeParent(nativeParent)
{
}

CWidgetFromHWND::~CWidgetFromHWND() = default;

WId CWidgetFromHWND::nativeParent() const
{
    return m_nativeParent;
}
