// The loop thread: it owns the playbin, carries out every state change handed to it in order,
// and turns bus messages into the fields the engine's threads read. It never waits for the
// engine; a job that blocks here (a source that hangs in open) delays only later jobs, never a
// caller, because callers wait on the bus's results with their own time limit.
#include "plugins/wma/Playbin.h"

#include <cstdio>
#include <memory>

#include <gst/gst.h>

namespace orrindec {

namespace {

// playbin's flags: audio and its software volume only; no video, subtitles or visualisation.
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;
constexpr GstClockTime kSeekSettle = 1000 * GST_MSECOND;
constexpr guint kStartLimitMs = 4000;

bool InitGStreamer() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error);
        if (!ok) {
            std::fprintf(stderr, "Orrindec: GStreamer did not start: %s\n", error ? error->message : "unknown error");
            g_clear_error(&error);
        }
    });
    return ok;
}

gboolean RunJob(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void DropJob(gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); }

std::string TagString(const GstTagList* list, const char* tag) {
    gchar* value = nullptr;
    if (!gst_tag_list_get_string(list, tag, &value) || value == nullptr) return {};
    std::string out = value;
    g_free(value);
    return out;
}

}  // namespace

Playbin::~Playbin() { Shutdown(); }

bool Playbin::Start(const std::string& sinkDescription) {
    if (running_) return true;
    if (!InitGStreamer()) return false;
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    {
        std::lock_guard lock(startMutex_);
        startResult_ = 0;
    }
    thread_ = std::thread(&Playbin::LoopThread, this, sinkDescription);
    std::unique_lock lock(startMutex_);
    started_.wait(lock, [this] { return startResult_ != 0; });
    if (startResult_ < 0) {
        lock.unlock();
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        loop_ = nullptr;
        context_ = nullptr;
        return false;
    }
    running_ = true;
    return true;
}

void Playbin::Shutdown() {
    if (!running_) return;
    running_ = false;
    // Quit from inside the loop: a quit that came before the loop began to run would be lost.
    Invoke([this] { g_main_loop_quit(loop_); });
    thread_.join();
    // Jobs still queued never ran; dropping the context frees them.
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    loop_ = nullptr;
    context_ = nullptr;
    // GLib keeps idle streaming threads for a while; let them go with the pipeline.
    g_thread_pool_stop_unused_threads();
    std::lock_guard lock(mutex_);
    requested_ = loaded_ = opened_ = failed_ = 0;
    hasFile_ = false;
    ended_ = false;
    durationMs_ = 0;
    playState_ = kPlaying;
    tags_ = {};
}

void Playbin::LoopThread(std::string sinkDescription) {
    g_main_context_push_thread_default(context_);
    const bool built = BuildPipeline(sinkDescription);
    GSource* watch = nullptr;
    if (built) {
        GstBus* bus = gst_element_get_bus(playbin_);
        watch = gst_bus_create_watch(bus);
        g_source_set_callback(watch, G_SOURCE_FUNC(&Playbin::OnBusMessage), this, nullptr);
        g_source_attach(watch, context_);
        gst_object_unref(bus);
    }
    {
        std::lock_guard lock(startMutex_);
        startResult_ = built ? 1 : -1;
    }
    started_.notify_all();
    if (built) {
        g_main_loop_run(loop_);
        gst_element_set_state(playbin_, GST_STATE_NULL);
        g_source_destroy(watch);
        g_source_unref(watch);
        gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    g_main_context_pop_thread_default(context_);
}

bool Playbin::BuildPipeline(const std::string& sinkDescription) {
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (playbin_ == nullptr) {
        std::fprintf(stderr, "Orrindec: GStreamer has no playbin\n");
        return false;
    }
    gst_object_ref_sink(playbin_);
    g_object_set(playbin_, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    GstElement* sink = nullptr;
    if (!sinkDescription.empty()) {
        GError* error = nullptr;
        sink = gst_parse_bin_from_description(sinkDescription.c_str(), TRUE, &error);
        if (sink == nullptr || error != nullptr) {
            std::fprintf(stderr, "Orrindec: audio sink \"%s\" not usable (%s); using autoaudiosink\n",
                         sinkDescription.c_str(), error ? error->message : "no element");
            g_clear_error(&error);
            if (sink != nullptr) gst_object_unref(gst_object_ref_sink(sink));
            sink = nullptr;
        }
    }
    if (sink == nullptr) sink = gst_element_factory_make("autoaudiosink", nullptr);
    // Without a sink of our own playbin picks one itself, which is what autoaudiosink does too.
    if (sink != nullptr) g_object_set(playbin_, "audio-sink", sink, nullptr);
    return true;
}

void Playbin::Invoke(Job job) {
    auto owned = std::make_unique<Job>(std::move(job));
    g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &RunJob, owned.release(), &DropJob);
}

int32_t Playbin::Load(const std::string& uri, std::chrono::milliseconds wait) {
    if (!running_) return 0;
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = ++requested_;
        hasFile_ = true;
    }
    Invoke([this, uri, generation] {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        {
            std::lock_guard lock(mutex_);
            if (generation != requested_) return;  // a newer load or an unload follows
            loaded_ = generation;
            ended_ = false;
            durationMs_ = 0;
            tags_ = {};
        }
        g_object_set(playbin_, "uri", uri.c_str(), nullptr);
        switch (gst_element_set_state(playbin_, GST_STATE_PAUSED)) {
        case GST_STATE_CHANGE_FAILURE:
            MarkFailed(generation);
            break;
        case GST_STATE_CHANGE_SUCCESS:
        case GST_STATE_CHANGE_NO_PREROLL:
            MarkOpened(generation);
            break;
        default:  // async: the bus says when the preroll is done
            break;
        }
    });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return opened_ == generation || failed_ == generation; });
    return opened_ == generation ? durationMs_ : 0;
}

void Playbin::Unload() {
    if (!running_) return;
    {
        std::lock_guard lock(mutex_);
        ++requested_;
        hasFile_ = false;
        loaded_ = 0;
        ended_ = false;
        durationMs_ = 0;
        tags_ = {};
    }
    Invoke([this] { gst_element_set_state(playbin_, GST_STATE_NULL); });
}

bool Playbin::Play() {
    if (!running_) return false;
    {
        std::lock_guard lock(mutex_);
        if (!hasFile_) return false;
        if (failed_ == requested_) {
            playState_ = kFailed;
            return true;
        }
        // At the end of the media there is nothing left to play from here.
        playState_ = ended_ ? kEnded : kPlaying;
        if (ended_) return true;
    }
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = requested_;
    }
    Invoke([this, generation] {
        if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            MarkFailed(generation);
            return;
        }
        // A file that has not opened by now gets a last while to do so. Some broken files make
        // GStreamer stall without a word (an element's error swallowed while it is being tried);
        // they end as a failed playback instead of a silent one that never ends.
        std::lock_guard lock(mutex_);
        if (opened_ == generation || failed_ == generation) return;
        GSource* timer = g_timeout_source_new(kStartLimitMs);
        auto check = std::make_unique<Job>([this, generation] {
            bool stalled;
            {
                std::lock_guard lock(mutex_);
                stalled = generation == loaded_ && opened_ != generation && failed_ != generation;
            }
            if (stalled) MarkFailed(generation);
        });
        g_source_set_callback(timer, &RunJob, check.release(), &DropJob);
        g_source_attach(timer, context_);
        g_source_unref(timer);
    });
    return true;
}

void Playbin::Pause() {
    if (!running_) return;
    Invoke([this] {
        // A pipeline that is not playing (unloaded, failed, still loading) is left as it is.
        GstState state = GST_STATE_NULL;
        GstState pending = GST_STATE_VOID_PENDING;
        gst_element_get_state(playbin_, &state, &pending, 0);
        if (state == GST_STATE_PLAYING || pending == GST_STATE_PLAYING)
            gst_element_set_state(playbin_, GST_STATE_PAUSED);
    });
}

int32_t Playbin::State(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return playState_ != kPlaying; });
    return playState_;
}

int32_t Playbin::PositionMs() {
    if (!running_) return 0;
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) || position < 0) return 0;
    const gint64 ms = position / GST_MSECOND;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

bool Playbin::Seek(int32_t ms) {
    if (!running_ || ms < 0) return false;
    {
        std::lock_guard lock(mutex_);
        if (loaded_ == 0 || opened_ != loaded_ || failed_ == loaded_) return false;
    }
    if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 static_cast<gint64>(ms) * GST_MSECOND))
        return false;
    // The pipeline prerolls again at the new place; until then it cannot tell its position.
    // Waiting (briefly) here means the next position read is the new one.
    gst_element_get_state(playbin_, nullptr, nullptr, kSeekSettle);
    std::lock_guard lock(mutex_);
    // A flushing seek leaves the end behind: playing on goes on from the new place.
    ended_ = false;
    if (playState_ == kEnded) playState_ = kPlaying;
    return true;
}

MediaTags Playbin::Tags() {
    std::lock_guard lock(mutex_);
    return tags_;
}

int Playbin::OnBusMessage(void*, GstMessage* message, void* self) {
    static_cast<Playbin*>(self)->HandleMessage(message);
    return G_SOURCE_CONTINUE;
}

int32_t Playbin::QueryDurationMs() {
    gint64 duration = 0;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) || duration <= 0) return 0;
    const gint64 ms = duration / GST_MSECOND;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

void Playbin::MarkOpened(uint64_t generation) {
    const int32_t duration = QueryDurationMs();
    std::lock_guard lock(mutex_);
    if (generation != loaded_) return;
    durationMs_ = duration;
    opened_ = generation;
    changed_.notify_all();
}

void Playbin::MarkFailed(uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation != loaded_) return;
    failed_ = generation;
    playState_ = kFailed;
    changed_.notify_all();
}

void Playbin::HandleMessage(GstMessage* message) {
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = loaded_;
    }
    if (generation == 0) return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(playbin_)) MarkOpened(generation);
        break;
    case GST_MESSAGE_DURATION_CHANGED: {
        const int32_t duration = QueryDurationMs();
        std::lock_guard lock(mutex_);
        if (generation == loaded_ && duration > 0) durationMs_ = duration;
        break;
    }
    case GST_MESSAGE_EOS: {
        std::lock_guard lock(mutex_);
        if (generation != loaded_) break;
        ended_ = true;
        if (playState_ != kFailed) playState_ = kEnded;
        changed_.notify_all();
        break;
    }
    case GST_MESSAGE_ERROR:
        MarkFailed(generation);
        break;
    case GST_MESSAGE_TAG: {
        GstTagList* list = nullptr;
        gst_message_parse_tag(message, &list);
        if (list == nullptr) break;
        MediaTags found{TagString(list, GST_TAG_TITLE), TagString(list, GST_TAG_ARTIST), TagString(list, GST_TAG_ALBUM)};
        gst_tag_list_unref(list);
        std::lock_guard lock(mutex_);
        if (generation != loaded_) break;
        if (!found.title.empty()) tags_.title = found.title;
        if (!found.artist.empty()) tags_.artist = found.artist;
        if (!found.album.empty()) tags_.album = found.album;
        break;
    }
    default:
        break;
    }
}

}  // namespace orrindec
