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
#include <vector>

#include "engine/PlaybackCore.h"
#include "engine/PluginSet.h"
#include "engine/SourceFormat.h"
#include "engine/Types.h"
#include "platform/Event.h"
#include "platform/Lock.h"
#include "platform/MessageSink.h"

namespace tl {

class Source;

class PlayerEngine {
public:
    // formats: the kinds of source, in the order a path is offered to them; the table must outlive
    // the engine. factory: makes the audio device at each output open; empty = the TUNELUME_AUDIO
    // choice.
    explicit PlayerEngine(const FormatTable& formats, WaveOutput::DeviceFactory factory = {});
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

    // Equaliser (EngineEqualizer.cpp): the MPEG decoders take the whole record, the other sources
    // its preamp. Takes effect from the next frame or block, also while playing.
    void SetEqualizer(const EqualizerSettings& s);
    void GetEqualizer(EqualizerSettings& out);

    // Tags and probes (EngineTags.cpp). GetTags reads the open source's tags (false for WAV or
    // nothing open); ReadFileTags reads any file's without opening it; GenreName copies the name
    // of an ID3v1 genre 0..147 (room for 23 characters) and leaves text untouched otherwise.
    bool GetTags(TrackTagInfo& out);
    bool ReadFileTags(const std::u16string& path, TrackTagInfo& out);
    bool IsPlayableFile(const std::u16string& path);
    void GenreName(int index, char16_t* text);
    // Internet radio (EngineStream.cpp). OpenUrl takes "http://" and "https://" addresses (exact
    // case); the stream connects when Play starts it. The options are refused while a stream is
    // connected, for a block count below 2 or above 512, and leave everything as it was then.
    bool OpenUrl(const std::u16string& url);
    bool GetStationInfo(std::u16string& name, std::u16string& genre, std::u16string& url);
    // The content's own title (Ogg streams) when it has one, else the station's ICY title.
    bool GetStreamTitle(std::u16string& out);
    bool SetStreamingOptions(const StreamingOptions& o);
    void GetStreamingOptions(StreamingOptions& out);
    StreamPhase GetStreamPhase() const;   // no lock
    int GetStreamBufferFill();            // filled stream blocks while connecting or later
    // Why the last stream failed to play (the connection's or the certificate's reason); false
    // when there is none.
    bool GetStreamError(std::u16string& out);
    // The stream client, for tests that shorten its waits or trust a test authority.
    StreamClient& StreamClientForTests() { return core_.stream; }

    // The table the engine was built with (no lock: it never changes).
    const FormatTable& Formats() const { return formats_; }

    // Decoder plug-ins (EnginePlugins.cpp), loaded once at construction and unloaded at
    // destruction. The user interface reaches them only through these two (no lock: the list
    // never changes); GetPlugin is null outside 0 .. count - 1.
    int GetPluginCount() const;
    const DecoderPlugin* GetPlugin(int index) const;

private:
    struct BuiltinSource {
        const SourceFormat* format;
        std::unique_ptr<Source> source;
    };
    void AddBuiltinSources();                      // the ordered list OpenFile walks
    void DecodeThread();
    bool PrepareOutput();
    bool FinishPlayback(bool drain, bool error);   // true: finished; false: continue (seek)
    void ReapFinishedThread();                     // joins a decode thread that ended by itself

    CountedLock engineLock_;
    const FormatTable formats_;
    PlaybackCore core_;
    EqualizerSettings equalizer_;    // as last set; the sources that run the bands have a copy
    Source* source_ = nullptr;       // the open source, one of builtins_
    std::vector<BuiltinSource> builtins_;
    std::thread decodeThread_;
    ManualResetEvent threadDone_{true};   // set as the decode thread's last act
    // Last member: the plug-ins' library code must outlive every source that may call into it.
    std::unique_ptr<PluginSet> plugins_;
};

// The handheld's names for construction and destruction.
std::unique_ptr<PlayerEngine> CreatePlayer(const FormatTable& formats, WaveOutput::DeviceFactory factory = {});
void DestroyPlayer(std::unique_ptr<PlayerEngine>& engine);

}  // namespace tl
