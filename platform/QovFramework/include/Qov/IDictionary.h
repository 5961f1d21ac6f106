#pragma once

#include <Qov/QovFrameworkExport.h>

#include <string>

namespace Qov {

// What every dictionary can tell: its size and a deterministic text form.
class QOVFRAMEWORK_EXPORT IDictionary
{
public:
    virtual ~IDictionary();

    // Number of entries.
    virtual int Count() const = 0;
    // Deterministic text form: equal dictionaries give equal texts, whatever
    // the order in which their entries were set.
    virtual std::string StringRepr() const = 0;

protected:
    IDictionary() = default;
    IDictionary(const IDictionary&) = default;
    IDictionary& operator=(const IDictionary&) = default;
};

} // namespace Qov
