/*
 * Defines the tool and snapshot identifiers, each parsed from brace text during static
 * initialisation, so static initialisers in another translation unit may run before they are set.
 */
#include "processingIds.h"

namespace CorrectionToolIds {

const QUuid kLuminosityMaskPanel(QStringLiteral("{B14E3F59-62D0-473C-B742-B044F83FE960}"));
const QUuid kMaskBrush(QStringLiteral("{B15E3C59-12D0-4777-B742-B044F83AE960}"));
const QUuid kCrop(QStringLiteral("{46B4E854-E0A9-4846-BB63-68F0F08231D7}"));
const QUuid kHorizon(QStringLiteral("{607629DB-DDC0-472D-B017-998617845A5B}"));
const QUuid kArtisticVignettingCenter(QStringLiteral("{EA9DB607-3AE0-40E8-8D8A-0B8E1A7B6710}"));
const QUuid kBlurVignettingCenter(QStringLiteral("{E43DD929-F129-40ED-8677-972EDFB466D3}"));
// interfaceConstants.h repeats this text and the next as plain strings, so change both places
// together.
const QUuid kNoCorrectionSnapshot(QStringLiteral("{77A27C3C-BE20-49EA-A3EB-FFA7CD92A0D4}"));
const QUuid kAutoCorrectionSnapshot(QStringLiteral("{4A2623FD-B877-46C4-9AAB-152CA86E2A64}"));

} // namespace CorrectionToolIds
