#pragma once

#include <colorTable/colorData.h>

#include <QList>
#include <QString>

// The user's custom toning colours in "customColors.xml" of the custom
// colours folder:
//   <CustomColors version="2"><Color><Hue>h</Hue><Saturation>s</Saturation></Color>...</CustomColors>
// Only hue (-180..180) and saturation (-100..100) are kept; read colours
// have lightness 100.
namespace CustomColorsFile {

constexpr int kCapacity = 20;
constexpr int kVersion = 2;

struct SReadResult
{
    QList<ColorData> colors;
    // The file exists but could not be read whole: it cannot be opened, its
    // XML is broken, or its version is below 2 or missing.
    bool failed = false;
};

QString filePath();

// Colours with a missing or out-of-range hue or saturation are skipped.
SReadResult read(const QString& path);
// Writes through a temporary file, so a failed write keeps the old file.
bool write(const QString& path, const QList<ColorData>& colors);

// The program's colours file: loaded once, written only when the list
// changed since, and never when what was loaded would be lost (a file that
// failed to load, or one with more colours than fit), which is kept and logged.
class CStore
{
public:
    explicit CStore(QString path);

    // The first 20 colours of the file.
    QList<ColorData> load();
    // False when nothing was written (unchanged, kept, or a failed write).
    bool save(const QList<ColorData>& colors);
    bool isFileKept() const { return m_keepFile; }

private:
    QString m_path;
    QList<ColorData> m_saved;
    bool m_keepFile = false;
};

} // namespace CustomColorsFile
