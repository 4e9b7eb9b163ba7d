/*
 * Answers the display by forwarding to the PlayerBridge at the time of each call, so nothing read
 * from the player is cached here and two reads are two separate questions. Setters and Seek reach
 * the bridge within the call, while PostCommand goes through the event loop. The hold message is
 * the one value that comes from a callback instead of the bridge.
 */
#include "shell/window/BridgeDisplayModel.h"

#include <QMetaObject>

#include "shell/window/PlayerBridge.h"

namespace tl {

BridgeDisplayModel::BridgeDisplayModel(PlayerBridge& bridge, QObject* commandTarget,
                                       std::function<void(uint16_t)> runCommand)
    : bridge_(bridge), commandTarget_(commandTarget), runCommand_(std::move(runCommand)) {}

int BridgeDisplayModel::State() const { return bridge_.State(); }
int64_t BridgeDisplayModel::PositionMs() const { return bridge_.PositionMs(); }
int64_t BridgeDisplayModel::DurationMs() const { return bridge_.DurationMs(); }
int32_t BridgeDisplayModel::CurrentIndex() const { return bridge_.CurrentIndex(); }
bool BridgeDisplayModel::CurrentIsUrl() const { return bridge_.CurrentIsUrl(); }
QString BridgeDisplayModel::CurrentText() const { return bridge_.CurrentText(); }
int BridgeDisplayModel::BitRateKbps() const { return bridge_.CurrentFormat().kbps; }
int BridgeDisplayModel::SampleRate() const { return bridge_.CurrentFormat().sampleRate; }
int BridgeDisplayModel::Channels() const { return bridge_.CurrentFormat().channels; }
int BridgeDisplayModel::RepeatMode() const { return bridge_.Repeat(); }
bool BridgeDisplayModel::Shuffle() const { return bridge_.Shuffle(); }
int BridgeDisplayModel::StreamPhase() const { return bridge_.StreamPhase(); }
// The engine has no stream buffer to report while it plays files only.
int BridgeDisplayModel::StreamBufferPercent() const { return bridge_.StreamBufferPercent(); }
QString BridgeDisplayModel::StreamTitle() const { return bridge_.StreamTitle(); }
// Calling an empty std::function throws, so it is tested first; until SetHoldMessage gives a
// source, the display gets an empty string.
QString BridgeDisplayModel::HoldMessage() const { return holdMessage_ ? holdMessage_() : QString(); }
int32_t BridgeDisplayModel::MarkA() const { return bridge_.MarkA(); }
int32_t BridgeDisplayModel::MarkB() const { return bridge_.MarkB(); }
uint32_t BridgeDisplayModel::Volume() const { return bridge_.Volume(); }
void BridgeDisplayModel::SetVolume(uint32_t volume) { bridge_.SetVolume(volume); }
bool BridgeDisplayModel::TimeReverse() const { return bridge_.TimeReverse(); }
void BridgeDisplayModel::SetTimeReverse(bool on) { bridge_.SetTimeReverse(on); }
bool BridgeDisplayModel::DrawPeek() const { return bridge_.DrawPeek(); }
void BridgeDisplayModel::SetDrawPeek(bool on) { bridge_.SetDrawPeek(on); }
bool BridgeDisplayModel::ScrollTitle() const { return bridge_.ScrollTitle(); }
void BridgeDisplayModel::Seek(int64_t ms) { bridge_.Seek(ms); }

void BridgeDisplayModel::PostCommand(uint16_t id) {
    // The lambda owns copies of runCommand_ and id, so the queued call no longer needs this
    // object, and Qt drops it if commandTarget_ is destroyed first. Without the explicit queued
    // type, a call on the target's own thread would run at once.
    QMetaObject::invokeMethod(commandTarget_, [run = runCommand_, id] { run(id); }, Qt::QueuedConnection);
}

}  // namespace tl
