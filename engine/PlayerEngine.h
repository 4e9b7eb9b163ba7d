#pragma once
// The one object that plays sound. The user interface drives it only through this control
// surface, always from one thread, and hears back only through posted messages
// (WM_PLAYER_STATE, WM_PLAYER_LEVEL, WM_STREAM_TITLE). Unless noted, an operation takes the engine
// lock for its whole run; the getters marked "no lock" do not.
//
// Threads: Play starts one decode thread per playback; it ends by itself (end of data, error) or
// through Stop, which holds the engine lock while it waits, so the decode thread never takes the
// engine lock. Lock order: engine -> decoder -> device -> ring -> effect or file reader.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/PlaybackCore.h"
#include "engine/Types.h"
#include "platform/Lock.h"
#include "platform/MessageSink.h"

namespace tl {

class Source;

class PlayerEngine {
public:
    // factory: makes the audio device at each output open; empty = the TUNELUME_AUDIO choice.
    explicit PlayerEngine(WaveOutput::DeviceFactory factory = {});
    ~PlayerEngine();
    PlayerEngine(const PlayerEngine&) = delete;
    PlayerEngine& operator=(const PlayerEngine&) = delete;

    void SetNotifyWindow(MessageSink* sink);

    bool OpenFile(const std::u16string& path);
    void Close();
    bool Play();
    void Stop();
    void Pause();
    bool Seek(int64_t ms);
    bool SeekForward(int64_t ms);
    bool SeekBackward(int64_t ms);

    int64_t GetPosition();
    int64_t GetDuration();
    PlayState GetState() const;          // no lock
    SourceType GetSourceType() const;    // no lock
    void GetFormatInfo(TrackFormatInfo& out);

    bool SetOutputOptions(const OutputOptions& o);
    void GetOutputOptions(OutputOptions& out);
    void SetLevelMetering(bool on);
    bool GetLevelMetering();
    void CloseOutputDevice();
    void GetBufferInfo(uint32_t& audioTotal, uint32_t& audioUsed, uint32_t& streamTotal, uint32_t& streamUsed);

    // Device volume (low word left, high word right; 0xFFFF = unity).
    void SetVolume(uint32_t volume);
    uint32_t GetVolume();

    // --- operations added by later parts go below, each in its own source file.

    // Effects (EngineEffects.cpp). Kind 0 reverb, 1 echo, 2 surround, 3 3D chorus; other kinds are
    // ignored (Get leaves the record as it was). Takes effect at once, also while playing.
    void SetEffect(int kind, const EffectParams& p);
    void GetEffect(int kind, EffectParams& out);
    void SetBassBoost(int level);        // 0..20
    int GetBassBoost();

private:
    void DecodeThread();
    bool PrepareOutput();
    bool FinishPlayback(bool drain, bool error);   // true: finished; false: continue (seek)

    CountedLock engineLock_;
    PlaybackCore core_;
    Source* source_ = nullptr;       // the open source, one of the owned ones below
    std::unique_ptr<Source> wav_;
    std::thread decodeThread_;
};

// The handheld's names for construction and destruction.
std::unique_ptr<PlayerEngine> CreatePlayer(WaveOutput::DeviceFactory factory = {});
void DestroyPlayer(std::unique_ptr<PlayerEngine>& engine);

}  // namespace tl
