#pragma once

// Mapping of the one-letter levels to the logging library's numeric levels.
namespace QOV_ztnv7::LogLevels {

// Threshold of the file logger: 'A', unknown letters and no letter admit all.
int thresholdFromLetter(char letter);

// Level at which a line is written: unknown letters (and 'A') write at INFO.
int lineLevelFromLetter(char letter);

} // namespace QOV_ztnv7::LogLevels
