/*
 * Stores an error's name and description and prebuilds the joined text "name: description".
 */
#include <Qov/Exception.h>

namespace Qov {

Exception::Exception(std::string name, std::string description)
    : m_name(std::move(name))
    , m_description(std::move(description))
    , m_what(m_name + ": " + m_description)
{
}

Exception::~Exception() = default;

} // namespace Qov
