/*
 * Creates the Linux platform object and, in the destructor, notifies it while the QApplication
 * base still exists.
 */
#include "StandaloneApplicationPlatform.h"

#include "StandaloneApplicationLinux.h"

#include <loggerSupport/qovLog.h>

StandaloneApplicationPlatform::StandaloneApplicationPlatform(int& argc, char** argv)
    : QtSingleApplication(argc, argv)
    , m_platform(std::make_unique<StandaloneApplicationLinux>())
{
    ASSERT_X(m_platform, "Not supported OS!!!");
}

StandaloneApplicationPlatform::~StandaloneApplicationPlatform()
{
    if (m_platform)
        m_platform->onApplicationAboutToBeDestroyed();
}
