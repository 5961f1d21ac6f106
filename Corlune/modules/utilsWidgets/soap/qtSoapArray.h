#pragma once

// SOAP arrays: items addressed by position in one to five dimensions, all of
// one value kind.

#include <utilsWidgets/soap/qtSoapType.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QHash>

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT QtSoapArray : public QtSoapType
{
public:
    QtSoapArray();
    // The number of dimensions is that of the last size that is not -1.
    QtSoapArray(const QtSoapQName& name, QtSoapType::Type elementType = Other, int size0 = -1, int size1 = -1,
                int size2 = -1, int size3 = -1, int size4 = -1);
    QtSoapArray(const QtSoapArray& other);
    QtSoapArray& operator=(const QtSoapArray& other);
    ~QtSoapArray() override;

    // Every insert and append takes ownership of the item, also when the item
    // is refused (it is then deleted).
    // One dimension only: stores after the last index (or at 0 when empty).
    void append(QtSoapType* item);
    // Stores at a combined position, replacing an item held there; refused
    // (Qt warning) when the item's kind differs from the element type.
    void insert(int pos, QtSoapType* item);
    void insert(int pos0, int pos1, QtSoapType* item);
    void insert(int pos0, int pos1, int pos2, QtSoapType* item);
    void insert(int pos0, int pos1, int pos2, int pos3, QtSoapType* item);
    void insert(int pos0, int pos1, int pos2, int pos3, int pos4, QtSoapType* item);

    QtSoapType& at(int pos);
    QtSoapType& at(int pos0, int pos1);
    QtSoapType& at(int pos0, int pos1, int pos2);
    QtSoapType& at(int pos0, int pos1, int pos2, int pos3);
    QtSoapType& at(int pos0, int pos1, int pos2, int pos3, int pos4);
    const QtSoapType& at(int pos) const;
    const QtSoapType& at(int pos0, int pos1) const;
    const QtSoapType& at(int pos0, int pos1, int pos2) const;
    const QtSoapType& at(int pos0, int pos1, int pos2, int pos3) const;
    const QtSoapType& at(int pos0, int pos1, int pos2, int pos3, int pos4) const;

    const QtSoapType& operator[](const QString& key) const override;
    const QtSoapType& operator[](const QtSoapQName& key) const override;
    const QtSoapType& operator[](int pos) const override;
    QtSoapType& operator[](const QString& key) override;
    QtSoapType& operator[](const QtSoapQName& key) override;
    QtSoapType& operator[](int pos) override;

    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    qsizetype count() const override;
    QDomElement toDomElement(QDomDocument document) const override;

protected:
    friend class QtSoapArrayIterator;

    QString arraySizeString() const;
    QString arrayTypeString() const;

    // The position an item's position attribute names: a plain number, or
    // "[i]" / "[i,j,...]" (combined with this array's sizes); `runningPos`
    // when the text names no position this array can hold.
    int parsedPosition(const QString& text, int runningPos) const;
    // Row-major position of coordinates / coordinates of a position.
    int combinedPosition(const int* coordinates, int dimensions) const;
    void coordinatesOf(int pos, int* coordinates) const;
    QString positionText(int pos) const;

    QHash<int, QtSmartPtr<QtSoapType>> m_items;
    int m_lastIndex = 0;
    QtSoapType::Type m_elementType = Other;
    int m_dimensions = 1;
    int m_sizes[5] = {0, 0, 0, 0, 0};
};

// Walks an array's items in hash order. The array must outlive it unchanged.
class UTILSWIDGETS_EXPORT QtSoapArrayIterator
{
public:
    explicit QtSoapArrayIterator(QtSoapArray& array);

    int pos() const;
    // Writes the current coordinates into the first `dimensions` non-null pointers.
    void pos(int* pos0, int* pos1 = nullptr, int* pos2 = nullptr, int* pos3 = nullptr, int* pos4 = nullptr) const;
    QtSoapType* data();
    const QtSoapType* current() const;
    void operator++();
    bool atEnd() const;
    bool operator==(const QtSoapArrayIterator& other) const;
    bool operator!=(const QtSoapArrayIterator& other) const;

private:
    QtSoapArray* m_array;
    QHash<int, QtSmartPtr<QtSoapType>>::iterator m_it;
};

} // namespace QOV_ztnv7
