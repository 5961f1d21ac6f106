#pragma once

#include <Qov/QovFrameworkExport.h>

#include <array>

namespace Qov {

class Object;
class ColorSpace;

// A colour of three float components in a colour space. The colour keeps its
// own reference on the space (Retain/Release), so the creator may release
// its reference at once. A colour without a space (default-constructed) has
// three zero components.
class QOVFRAMEWORK_EXPORT Color
{
public:
    static constexpr int kComponentCount = 3;

    Color();
    // colorSpace: the Qov::ColorSpace the components are expressed in (any
    // reference-counted object); may be null.
    Color(const Object* colorSpace, float c0, float c1, float c2);
    Color(const Color& other);
    Color& operator=(const Color& other);
    ~Color();

    // The space of the components, as the given type (Qov::ColorSpace by
    // default). The colour owns a reference; the caller does not.
    template <typename TSpace = ColorSpace>
    const TSpace* GetColorSpace() const
    {
        return static_cast<const TSpace*>(m_colorSpace);
    }
    const Object* GetColorSpaceObject() const { return m_colorSpace; }

    int ComponentCount() const { return kComponentCount; }
    // Out-of-range indexes read 0 and write nothing.
    float GetComponent(int index) const;
    void SetComponent(int index, float value);
    const float* Components() const { return m_components.data(); }

    // Same space object and equal components.
    bool operator==(const Color& other) const;

private:
    const Object* m_colorSpace = nullptr;
    std::array<float, kComponentCount> m_components{};
};

} // namespace Qov
