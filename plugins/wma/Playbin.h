#pragma once
// The plug-in's media component: one GStreamer playbin that lives on a thread of the plug-in's
// own running a GLib main loop. Every change of the pipeline's state is handed to that thread;
// the bus is watched there, and what it reports (opened with a duration, tags, end of media,
// error) is kept here under one mutex for the engine's threads to read.
//
// Threads: Start and Shutdown on the engine's building thread. Load, Unload, Seek and Position
// on the user-interface thread; Play, Pause and State on the decode thread. Position and Seek
// talk to the pipeline directly (GStreamer allows queries and seeks from any thread); nothing
// else outside the loop thread touches it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace orrindec {

// What decode reports: the play state of the loaded file.
enum : int32_t { kPlaying = 0, kEnded = 1, kFailed = -1 };

struct MediaTags {
    std::string title, artist, album;  // UTF-8, empty when the file has none
};

class Playbin {
public:
    Playbin() = default;
    ~Playbin();
    Playbin(const Playbin&) = delete;
    Playbin& operator=(const Playbin&) = delete;

    // Starts the loop thread and builds the playbin on it, its audio sink from a gst-launch
    // description (empty: autoaudiosink; one that does not parse falls back to it with a notice
    // on standard error). False when GStreamer or its playbin is missing; nothing runs then.
    bool Start(const std::string& sinkDescription);
    // Stops the pipeline, ends the loop thread and frees everything Start made. Safe to repeat.
    void Shutdown();
    bool Running() const { return running_; }

    // Stops whatever was loaded, loads the URI and waits up to `wait` for the pipeline to have
    // the file ready (prerolled). Returns the duration in ms, 0 when it is not known by then
    // (the load still goes on; an error ends the wait early and makes Play report kFailed).
    int32_t Load(const std::string& uri, std::chrono::milliseconds wait);
    // Forgets the loaded file and releases it (the pipeline goes to NULL).
    void Unload();

    // Plays on from the current position; false when no file is loaded.
    bool Play();
    // Halts, keeping the position. Handed to the loop thread; returns at once.
    void Pause();
    // The play state, waiting up to `wait` for it to leave kPlaying (so a caller that polls does
    // not spin).
    int32_t State(std::chrono::milliseconds wait);

    // Current position in ms (0 when the pipeline cannot tell).
    int32_t PositionMs();
    // Moves to `ms`; false when nothing seekable is loaded or the pipeline refuses.
    bool Seek(int32_t ms);

    MediaTags Tags();

private:
    using Job = std::function<void()>;
    void Invoke(Job job);          // runs job on the loop thread, in the order given
    void LoopThread(std::string sinkDescription);
    bool BuildPipeline(const std::string& sinkDescription);
    static int OnBusMessage(void* bus, GstMessage* message, void* self);
    void HandleMessage(GstMessage* message);
    void MarkOpened(uint64_t generation);
    void MarkFailed(uint64_t generation);
    int32_t QueryDurationMs();

    std::thread thread_;
    GMainContext* context_ = nullptr;   // owned; the loop thread's default context
    GMainLoop* loop_ = nullptr;         // owned
    GstElement* playbin_ = nullptr;     // made and freed on the loop thread
    std::atomic<bool> running_{false};

    // [mutex_] what the bus said about the loaded file. A load bumps `requested_`; the loop
    // thread sets `loaded_` when it carries the load out, so messages of an older file (already
    // flushed by the NULL state) never count for a newer one.
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t requested_ = 0;
    uint64_t loaded_ = 0;
    uint64_t opened_ = 0;     // generation whose preroll finished
    uint64_t failed_ = 0;     // generation that reported an error
    bool hasFile_ = false;    // a load since the last unload
    bool ended_ = false;      // end of media reached and no seek since
    int32_t durationMs_ = 0;
    int32_t playState_ = kPlaying;
    MediaTags tags_;

    // [loop thread] startup handshake
    std::mutex startMutex_;
    std::condition_variable started_;
    int startResult_ = 0;     // 0 waiting, 1 built, -1 failed
};

}  // namespace orrindec
