#pragma once

#include <Qov/QovFrameworkExport.h>

#include <exception>
#include <string>

namespace Qov {

// The exception that framework and engine calls may throw. Name is a short
// identifier of the failure, Description the detail; both are 8-bit texts.
class QOVFRAMEWORK_EXPORT Exception : public std::exception
{
public:
    Exception(std::string name, std::string description);
    ~Exception() override;

    const std::string& Name() const noexcept { return m_name; }
    const std::string& Description() const noexcept { return m_description; }
    // "Name: Description".
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_name;
    std::string m_description;
    std::string m_what;
};

} // namespace Qov
