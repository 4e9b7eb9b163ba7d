#pragma once
// What the display's readouts show, as plain values: the time and track digits, the format and
// status texts, the volume in percent. Kept apart from painting so each rule is easy to check.
#include <QString>
#include <array>
#include <cstdint>

namespace tl {

// Seconds the time readout shows: the duration while stopped, else the position, or with
// `timeReverse` (never for URLs) the time left. Minutes wrap at 100, so 0..5999.
int DisplayedSeconds(int state, int64_t positionMs, int64_t durationMs, bool isUrl, bool timeReverse);
// Cells of the digit strip for MM:SS (cell 10 is the colon).
std::array<int, 5> TimeCells(int seconds);
// Digits of the 1-based track number modulo 1000; no current entry (-1) shows 000.
std::array<int, 3> TrackCells(int32_t index);
// Cell of the status strip for an engine state: Playing 1, Paused 2, Preparing 3, else 0.
int StatusCell(int state);
// "128 kbps 44 kHz STEREO"; empty when the rate or the channel count is unknown.
QString FormatLineText(int kbps, int sampleRate, int channels);
// What the status line says in a stream phase (2 connecting, 3 buffering, 4 streaming).
QString StatusLineText(int phase, int bufferPercent, const QString& streamTitle);
// Louder channel of a wave-out volume (left low word, right high word) in whole percent.
int VolumePercent(uint32_t volume);

}  // namespace tl
