/*
 * Lets a test play the part of the player: it sets the public fields, the getters return them
 * unchanged, and the setters and Seek write back to them, so a later getter sees the new value.
 * The vectors keep calls in the order they came and are not cleared here.
 */
#pragma once
// A DisplayModel of plain values that records what the display asks of it.
#include <vector>

#include "skin/DisplayModel.h"

namespace tl::test {

struct FakeDisplayModel : DisplayModel {
    int state = 1;
    int64_t position = 0;
    int64_t duration = 0;
    // TrackCells turns -1 into 0, 0, 0.
    int32_t index = -1;
    bool isUrl = false;
    QString text;
    int kbps = 0;
    int rate = 0;
    int channels = 0;
    int repeat = 0;
    bool shuffle = false;
    int phase = 0;
    int bufferPercent = 0;
    QString streamTitle;
    QString hold;
    int32_t markA = -1;
    int32_t markB = -1;
    // Both 16-bit halves are full, which VolumePercent reads as 100.
    uint32_t volume = 0xFFFFFFFFu;
    bool timeReverse = false;
    bool drawPeek = false;
    bool scrollTitle = true;

    // Logs are kept beside the fields because a repeated call with the same value would not show
    // in the field.
    std::vector<uint16_t> commands;
    std::vector<int64_t> seeks;
    std::vector<uint32_t> volumesSet;
    std::vector<bool> drawPeekSet;

    int State() const override { return state; }
    int64_t PositionMs() const override { return position; }
    int64_t DurationMs() const override { return duration; }
    int32_t CurrentIndex() const override { return index; }
    bool CurrentIsUrl() const override { return isUrl; }
    QString CurrentText() const override { return text; }
    int BitRateKbps() const override { return kbps; }
    int SampleRate() const override { return rate; }
    int Channels() const override { return channels; }
    int RepeatMode() const override { return repeat; }
    bool Shuffle() const override { return shuffle; }
    int StreamPhase() const override { return phase; }
    int StreamBufferPercent() const override { return bufferPercent; }
    QString StreamTitle() const override { return streamTitle; }
    QString HoldMessage() const override { return hold; }
    int32_t MarkA() const override { return markA; }
    int32_t MarkB() const override { return markB; }
    uint32_t Volume() const override { return volume; }
    void SetVolume(uint32_t v) override {
        volume = v;
        volumesSet.push_back(v);
    }
    bool TimeReverse() const override { return timeReverse; }
    // Keeps the value without a log, so a test can check the result but not the number of calls.
    void SetTimeReverse(bool on) override { timeReverse = on; }
    bool DrawPeek() const override { return drawPeek; }
    void SetDrawPeek(bool on) override {
        drawPeek = on;
        drawPeekSet.push_back(on);
    }
    bool ScrollTitle() const override { return scrollTitle; }
    // The position takes ms as given, with no clamp to the duration.
    void Seek(int64_t ms) override {
        seeks.push_back(ms);
        position = ms;
    }
    // A command is only logged; a test that needs its effect must change the fields itself.
    void PostCommand(uint16_t id) override { commands.push_back(id); }
};

}  // namespace tl::test
