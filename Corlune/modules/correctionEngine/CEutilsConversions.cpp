/*
 * Translates engine values into Qt types, turns crops into rectangles and back, and re-expresses
 * crops and light leak sides for an image orientation. Value conversion is recursive:
 * qovValueToQVariant hands arrays and dictionaries to the two container functions, which call it
 * again for each element and pass the same ok pointer down. A crop is x, y, width and height as
 * fractions of the image, so mirroring it along an axis is a subtraction from 1. The statics here
 * are constants, so no call affects a later one.
 */
#include "CEutils.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>

#include <array>

using Qov::Value;
using Qov::ValueArray;

namespace CeUtils {

// An empty array means no crop and quietly gives a null rectangle; a count other than 0 or 4 is
// reported through the assertion.
QRectF qovCropToQRectF(const ValueArray& crop)
{
    if (crop.Count() == 0)
        return {};
    ASSERT_X_RETURN_VALUE(crop.Count() == 4, "A crop needs four values, got " << crop.Count(), QRectF());
    return QRectF(crop[0].AsDouble(), crop[1].AsDouble(), crop[2].AsDouble(), crop[3].AsDouble());
}

ValueArray qRectFToQovCrop(const QRectF& rect)
{
    return ValueArray{Value(rect.x()), Value(rect.y()), Value(rect.width()), Value(rect.height())};
}

ValueArray defaultCropRect()
{
    static const ValueArray crop{Value(0.0), Value(0.0), Value(1.0), Value(1.0)};
    return crop;
}

ValueArray defaultToneCurvePoints()
{
    static const ValueArray points{Value(0.0), Value(0.0), Value(1.0), Value(1.0)};
    return points;
}

// Compares the text forms, with no numeric tolerance, so any difference that StringRepr shows
// makes two crops unequal. With a four-value defaultCrop, a crop of any other length counts as
// that default: an empty a equals a b that holds the default's values. Without one, the arrays are
// compared as they are.
bool cropRectsEqual(const ValueArray& a, const ValueArray& b, const ValueArray& defaultCrop)
{
    if (a.IsEmpty() && b.IsEmpty())
        return true;
    ValueArray first = a;
    ValueArray second = b;
    if (defaultCrop.Count() == 4) {
        if (first.Count() != 4)
            first = defaultCrop;
        if (second.Count() != 4)
            second = defaultCrop;
    }
    return first.StringRepr() == second.StringRepr();
}

QVariant qovValueToQVariant(const Value& value, bool* ok)
{
    // Cleared first, so that an invalid value or a kind the switch does not list leaves it false.
    if (ok)
        *ok = false;
    switch (value.Type()) {
    case Qov::ValueType::kInvalid:
        return {};
    case Qov::ValueType::kBool:
        return QVariant(value.AsBool(ok));
    case Qov::ValueType::kInt:
        return QVariant(static_cast<int>(value.AsInt(ok)));
    case Qov::ValueType::kUnsignedInt:
        return QVariant(static_cast<uint>(value.AsUnsignedInt(ok)));
    case Qov::ValueType::kDouble:
        return QVariant(value.AsDouble(ok));
    case Qov::ValueType::kByteArray: {
        // The local keeps the bytes alive while QByteArray copies them. The explicit length
        // preserves zero bytes, where the string case stops at the first one.
        const Qov::ByteArray bytes = value.AsByteArray(ok);
        return QVariant(
            QByteArray(reinterpret_cast<const char*>(bytes.Bytes()), static_cast<qsizetype>(bytes.Count())));
    }
    case Qov::ValueType::kString: {
        if (ok)
            *ok = true;
        // Values are Latin-1 up to the first zero byte.
        const char* text = value.AsCStr();
        return QVariant(text ? QString::fromLatin1(text) : QString(""));
    }
    case Qov::ValueType::kValueArray:
        return QVariant(qovValueArrayToQVariantList(value.AsValueArray(ok), ok));
    case Qov::ValueType::kDictionary:
        return QVariant(qovDictionaryToQVariantMap(value.AsDictionary(ok), ok));
    }
    // Each case above returns, so only an unlisted kind gets here; the caller still receives its
    // text form.
    ASSERT_X(false, "Unknown value kind " << static_cast<int>(value.Type()));
    return QVariant(QString::fromStdString(value.StringRepr()));
}

// Orientation 6 takes the crop (0.1, 0.2, 0.3, 0.4) forward to (1 - 0.2 - 0.4, 0.1, 0.4, 0.3) =
// (0.4, 0.1, 0.4, 0.3), and backward from there to (0.1, 1 - 0.4 - 0.4, 0.3, 0.4), the start
// again. 6 and 8 undo each other, so forward for one is backward for the other. The half turn and
// the plain mirrors are their own inverse and ignore the flag.
QRectF rotateCropRect(const QRectF& crop, int orientation, bool forward)
{
    const double x = crop.x();
    const double y = crop.y();
    const double w = crop.width();
    const double h = crop.height();
    switch (orientation) {
    case 1:
        return crop;
    case 2:
        return {1 - x - w, y, w, h};
    case 3:
        return {1 - x - w, 1 - y - h, w, h};
    case 4:
        return {x, 1 - y - h, w, h};
    // The mirrored quarter turns swap the axes about a diagonal, which is its
    // own inverse: both directions use the same mapping.
    case 5:
        return {1 - y - h, 1 - x - w, h, w};
    case 7:
        return {y, x, h, w};
    case 6:
        return forward ? QRectF(1 - y - h, x, h, w) : QRectF(y, 1 - x - w, h, w);
    case 8:
        return forward ? QRectF(y, 1 - x - w, h, w) : QRectF(1 - y - h, x, h, w);
    default:
        ASSERT_BARE(false);
        return crop;
    }
}

ValueArray rotateCropRect(const ValueArray& crop, int orientation, bool forward)
{
    if (crop.Count() != 4)
        return {};
    // Returns the stored values themselves; the path below rebuilds all four as doubles.
    if (orientation == 1)
        return crop;
    const QRectF rect(crop[0].AsDouble(), crop[1].AsDouble(), crop[2].AsDouble(), crop[3].AsDouble());
    return qRectFToQovCrop(rotateCropRect(rect, orientation, forward));
}

} // namespace CeUtils

namespace {

class CCustomApplier final : public Qov::IReadableDictionary::Applier
{
public:
    CCustomApplier(QMap<QString, QVariant>& map, bool* ok)
        : m_map(map)
        , m_ok(ok)
    {
    }

    bool operator()(const std::string& key, const Value& value) override
    {
        m_map.insert(QString::fromStdString(key), CeUtils::qovValueToQVariant(value, m_ok));
        return true;
    }

private:
    // Refers to the caller's map, so the applier must not outlive it.
    QMap<QString, QVariant>& m_map;
    bool* m_ok;
};

} // namespace

QMap<QString, QVariant> qovDictionaryToQVariantMap(const Qov::Dictionary& dictionary, bool* ok)
{
    QMap<QString, QVariant> map;
    // Nothing is written to ok here, so for an empty nested dictionary it keeps what AsDictionary
    // reported.
    if (dictionary.IsEmpty())
        return map;
    CCustomApplier applier(map, ok);
    dictionary.Apply(applier);
    return map;
}

QList<QVariant> qovValueArrayToQVariantList(const ValueArray& array, bool* ok)
{
    QList<QVariant> list;
    list.reserve(array.Count());
    for (const Value& element : array)
        list.append(CeUtils::qovValueToQVariant(element, ok));
    return list;
}

QString lightLeakPositionForRotatedImage(const QString& position, int orientation)
{
    static const QString left = QStringLiteral("Left");
    static const QString top = QStringLiteral("Top");
    static const QString right = QStringLiteral("Right");
    static const QString bottom = QStringLiteral("Bottom");
    // kRandom names no side; without this exit it would run into the unknown-position assertion
    // below.
    if (orientation == 1 || position == CorrectionEngineKeys::kRandom.qString())
        return position;
    // Protects the row index below, which is valid for orientations 2 to 8 only.
    ASSERT_X_RETURN_VALUE(orientation >= 2 && orientation <= 8, "You can not be here", position);

    struct CRow
    {
        const QString* sides[4]; // for Left, Top, Right, Bottom; null: unchanged
        const QString* unknown;  // for any other text; null: unchanged
    };
    const std::array<CRow, 7> rows = {{
        {{&right, nullptr, &left, nullptr}, nullptr},
        {{&right, &bottom, &left, &top}, &top},
        {{nullptr, &bottom, nullptr, &top}, nullptr},
        {{&top, &left, &bottom, &right}, nullptr},
        {{&bottom, &left, &top, &right}, &right},
        {{&bottom, &right, &top, &left}, nullptr},
        {{&top, &right, &bottom, &left}, &left},
    }};
    // Orientation 6 picks rows[4], where Left becomes Bottom and Top becomes Left.
    const CRow& row = rows[static_cast<std::size_t>(orientation - 2)];
    const std::array<const QString*, 4> known = {&left, &top, &right, &bottom};
    for (std::size_t i = 0; i < known.size(); ++i)
        if (position == *known[i])
            return row.sides[i] ? *row.sides[i] : position;
    // Unknown text still gets an answer: orientations 3, 6 and 8 give Top, Right and Left, the
    // same as they give for Bottom, and the others return the text unchanged.
    ASSERT_X(false, "Unknown light leak position " << position);
    return row.unknown ? *row.unknown : position;
}
