#pragma once

#include "QtSingleApplication.h"
#include "StandaloneApplicationPlatformAbstract.h"

#include <memory>

// The application base between the single-instance application and the
// program's application object: owns the platform object.
class StandaloneApplicationPlatform : public QtSingleApplication
{
    Q_OBJECT
public:
    StandaloneApplicationPlatform(int& argc, char** argv);
    ~StandaloneApplicationPlatform() override;

    StandaloneApplicationPlatformAbstract* platform() const { return m_platform.get(); }

private:
    std::unique_ptr<StandaloneApplicationPlatformAbstract> m_platform;
};
