/*
 * Pairs colour components with a colour space object, on which each Color holds one reference from
 * construction to destruction.
 */
#include <Qov/Color.h>
#include <Qov/Object.h>

namespace Qov {

Color::Color() = default;

Color::Color(const Object* colorSpace, float c0, float c1, float c2)
    : m_colorSpace(colorSpace)
    , m_components{c0, c1, c2}
{
    if (m_colorSpace)
        m_colorSpace->Retain();
}

Color::Color(const Color& other)
    : m_colorSpace(other.m_colorSpace)
    , m_components(other.m_components)
{
    if (m_colorSpace)
        m_colorSpace->Retain();
}

Color& Color::operator=(const Color& other)
{
    // Retained before the old one is released: on self-assignment the release could otherwise
    // delete the object still in use.
    if (other.m_colorSpace)
        other.m_colorSpace->Retain();
    if (m_colorSpace)
        m_colorSpace->Release();
    m_colorSpace = other.m_colorSpace;
    m_components = other.m_components;
    return *this;
}

Color::~Color()
{
    if (m_colorSpace)
        m_colorSpace->Release();
}

float Color::GetComponent(int index) const
{
    // An index out of range reads as 0, and SetComponent ignores it.
    return index >= 0 && index < kComponentCount ? m_components[index] : 0.0f;
}

void Color::SetComponent(int index, float value)
{
    if (index >= 0 && index < kComponentCount)
        m_components[index] = value;
}

bool Color::operator==(const Color& other) const
{
    // Colour spaces compare by address, not by content.
    return m_colorSpace == other.m_colorSpace && m_components == other.m_components;
}

} // namespace Qov
