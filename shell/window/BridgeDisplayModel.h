#pragma once
// The display's view of the player, read from the bridge at the moment the display paints. Its
// taps go back the way the menus go: a command id posted to the window, so a tap never runs
// inside the display's own mouse handling.
//
// User-interface thread only.
#include <QObject>
#include <functional>

#include "skin/DisplayModel.h"

namespace tl {

class PlayerBridge;

class BridgeDisplayModel final : public DisplayModel {
public:
    // runCommand: how the window runs a command id (called from the event loop, never nested).
    BridgeDisplayModel(PlayerBridge& bridge, QObject* commandTarget, std::function<void(uint16_t)> runCommand);
    // Where the hold message comes from (the window's key input); unset, there is none.
    void SetHoldMessage(std::function<QString()> text) { holdMessage_ = std::move(text); }

    int State() const override;
    int64_t PositionMs() const override;
    int64_t DurationMs() const override;
    int32_t CurrentIndex() const override;
    bool CurrentIsUrl() const override;
    QString CurrentText() const override;
    int BitRateKbps() const override;
    int SampleRate() const override;
    int Channels() const override;
    int RepeatMode() const override;
    bool Shuffle() const override;
    int StreamPhase() const override;
    int StreamBufferPercent() const override;
    QString StreamTitle() const override;
    QString HoldMessage() const override;
    int32_t MarkA() const override;
    int32_t MarkB() const override;
    uint32_t Volume() const override;
    void SetVolume(uint32_t volume) override;
    bool TimeReverse() const override;
    void SetTimeReverse(bool on) override;
    bool DrawPeek() const override;
    void SetDrawPeek(bool on) override;
    bool ScrollTitle() const override;
    void Seek(int64_t ms) override;
    void PostCommand(uint16_t id) override;

private:
    PlayerBridge& bridge_;
    QObject* commandTarget_;
    std::function<void(uint16_t)> runCommand_;
    std::function<QString()> holdMessage_;
};

}  // namespace tl
