/*
 * Collects the facts by asking the engine at the moment of the call, so they describe the image
 * open then; call it before another photo is opened.
 */
#include "savedImageFacts.h"

SSavedImageFacts savedImageFacts(const IProcessEngine& engine, Qov::FileFormat outputFormat, const QString& presetName)
{
    SSavedImageFacts facts;
    facts.inputFormat = SSavedImageFacts::formatLabel(engine.inputFormat());
    facts.outputFormat = SSavedImageFacts::formatLabel(outputFormat);
    facts.sourceSize = engine.getOriginalImageSize();
    facts.presetName = presetName;
    facts.bodyMaker = engine.metadataValueAsText(Qov::Metadata::kTagMake);
    facts.bodyModel = engine.metadataValueAsText(Qov::Metadata::kTagModel);
    facts.lens = engine.metadataValueAsText(Qov::Metadata::kTagLens);
    return facts;
}
