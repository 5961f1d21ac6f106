#pragma once

#include <interfaces/serializableInterface.h>

#include <QByteArray>

// The document engine as the undo framework sees it: a state holder whose
// state is the document state blob, and the judge of whether restoring a
// state needs the picture to be rendered again.
class IProcessEngine : public ISerializableInterface
{
public:
    virtual ~IProcessEngine() = default;

    // An image is open.
    virtual bool isPictureLoaded() const = 0;
    // Whether going from the old to the new serialized engine state needs
    // the image to be processed again.
    virtual bool isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const = 0;
};
