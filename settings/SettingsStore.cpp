/*
 * Carries the settings between their fields and the registry's main key, and supplies their
 * defaults. One list of names and fields is walked by either a reader or a writer, so both
 * directions use the same names. Reading only overlays what the registry holds, so a caller
 * wanting a full set of values resets to defaults first, as Load does. Bookmarks travel beside the
 * list through their own Load and Save. Comparing two stores reuses the writing path.
 */
#include "settings/SettingsStore.h"

#include <span>

namespace tl {

namespace {

const std::u16string kEqBankNames[10] = {u"EqBank1", u"EqBank2", u"EqBank3", u"EqBank4", u"EqBank5",
                                         u"EqBank6", u"EqBank7", u"EqBank8", u"EqBank9", u"EqBank10"};

// Reads into the field only what is present and of the right type and size.
struct Reader {
    const Registry& r;
    void operator()(std::u16string_view name, int32_t& field) const {
        // A negative number is stored as its unsigned bit pattern, so the cast brings it back:
        // 0xFFFFFFFF becomes -1, the default of resumeTrack.
        if (auto v = r.GetDword(kMainKey, name)) field = static_cast<int32_t>(*v);
    }
    void operator()(std::u16string_view name, uint32_t& field) const {
        if (auto v = r.GetDword(kMainKey, name)) field = *v;
    }
    void operator()(std::u16string_view name, std::u16string& field) const {
        if (auto v = r.GetString(kMainKey, name, SettingsStore::kMaxTextChars)) field = std::move(*v);
    }
    void operator()(std::u16string_view name, LyricsFont& field) const {
        std::optional<LyricsFont> f;
        if (auto bytes = r.GetBinary(kMainKey, name)) f = LyricsFont::FromBytes(*bytes);
        // Unlike the other overloads, this one does not keep the old field: missing or unreadable
        // bytes give the default font.
        field = f ? *f : LyricsFont{};
    }
};

struct Writer {
    Registry& r;
    void operator()(std::u16string_view name, int32_t field) const {
        r.SetDword(kMainKey, name, static_cast<uint32_t>(field));
    }
    void operator()(std::u16string_view name, uint32_t field) const { r.SetDword(kMainKey, name, field); }
    void operator()(std::u16string_view name, const std::u16string& field) const {
        r.SetString(kMainKey, name, field);
    }
    void operator()(std::u16string_view name, const LyricsFont& field) const {
        auto bytes = field.ToBytes();
        r.SetBinary(kMainKey, name, bytes);
    }
};

}  // namespace

// The one list of saved values, in the order they are written.
template <class Store, class Visitor>
void SettingsStore::VisitValues(Store& s, Visitor&& v) {
    // Store is deduced const when called from WriteTo and mutable from ReadFrom, and the field's
    // type picks the visitor's overload. A line added here takes part in reading, writing,
    // SameValues and TakeEdits at once, but its default has to be set separately in
    // ResetToDefaults.
    v(u"SurroundEnable", s.surround.enabled);
    v(u"SurroundRate", s.surround.rate);
    v(u"3DChorusEnable", s.chorus3d.enabled);
    v(u"3DChorusRate", s.chorus3d.rate);
    v(u"ReverbEnable", s.reverb.enabled);
    v(u"ReverbDelay", s.reverb.delay);
    v(u"ReverbRate", s.reverb.rate);
    v(u"EchoEnable", s.echo.enabled);
    v(u"EchoDelay", s.echo.delay);
    v(u"EchoRate", s.echo.rate);
    v(u"EqEnable", s.equalizer.enabled);
    v(u"Preamp", s.equalizer.preamp);
    // The names count from 1 and the bands from 0, so bands[0] is stored as "EqBank1".
    for (int i = 0; i < 10; ++i) v(kEqBankNames[i], s.equalizer.bands[i]);
    v(u"BassBoost", s.bassBoost);
    v(u"Window Top Most", s.windowTopMost);
    v(u"Window Left", s.windowLeft);
    v(u"Window Top", s.windowTop);
    v(u"Repeat", s.repeat);
    v(u"Shuffle", s.shuffle);
    v(u"DrawPeek", s.drawPeek);
    v(u"TimeReverse", s.timeReverse);
    v(u"SaveDefPlayList", s.saveDefPlayList);
    v(u"AddExisting", s.addExisting);
    v(u"Resume", s.resume);
    v(u"ResumeTrack", s.resumeTrack);
    v(u"ResumeTime", s.resumeTime);
    v(u"PlayOnStart", s.playOnStart);
    v(u"TrayIcon", s.trayIcon);
    v(u"ShowBubble", s.showBubble);
    v(u"SearchSubFolders", s.searchSubFolders);
    v(u"ScrollTitle", s.scrollTitle);
    v(u"LastDir", s.lastDir);
    v(u"SkinFile", s.skinFile);
    v(u"SleepMinutes", s.sleepMinutes);
    v(u"SleepPowerOff", s.sleepPowerOff);
    v(u"OutputBufferLen", s.output.bufferMs);
    v(u"OutputPrebuffer", s.output.prebufferPercent);
    v(u"OutputFade", s.output.fade);
    v(u"ScanCompletely", s.output.scanCompletely);
    v(u"SuppressZeroSamples", s.output.suppressZeroSamples);
    v(u"AlwaysOpenDev", s.output.alwaysOpenDevice);
    v(u"StreamingBuffer", s.streamingBuffer);
    v(u"StreamingPreBuffer", s.streamingPreBuffer);
    v(u"StreamingUseProxy", s.streamingUseProxy);
    v(u"StreamingProxy", s.streamingProxy);
    v(u"UseFolder", s.useFolder);
    v(u"LyricsFolder", s.lyricsFolder);
    v(u"LyricsEncode", s.lyricsEncode);
    v(u"LyricsAlign", s.lyricsAlign);
    v(u"LyricsFont", s.lyricsFont);
    v(u"Volume", s.volume);
    v(u"UiScale", s.uiScale);
}

SettingsStore::SettingsStore(int screenWidth, int screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight) {
    // During construction this virtual call runs this class's version, not an override, so a
    // derived class has to set its own defaults in its own constructor.
    ResetToDefaults();
}

SettingsStore::~SettingsStore() = default;

StreamingOptions SettingsStore::StreamingOptionsForEngine() const {
    StreamingOptions o;
    o.blockCount = streamingBuffer;
    o.prebufferCount = streamingPreBuffer;
    o.useProxy = streamingUseProxy;
    o.proxy = streamingProxy;
    o.userAgent = u"Tunelume (Linux)";
    return o;
}

void SettingsStore::ResetToDefaults() {
    surround = EffectParams{0, 0, 25};
    chorus3d = EffectParams{0, 0, 2};
    reverb = EffectParams{0, 100, 20};
    echo = EffectParams{0, 100, 20};
    equalizer = EqualizerSettings{};
    bassBoost = 0;
    windowTopMost = 0;
    // Centres a 238 by 80 window: on the default 240 by 320 screen this gives left 1 and top 120.
    // A screen narrower than 238 gives zero or a negative left.
    windowLeft = (screenWidth_ - 238) / 2;
    windowTop = (screenHeight_ - 80) / 2;
    repeat = 0;
    shuffle = 0;
    drawPeek = 1;
    timeReverse = 0;
    saveDefPlayList = 1;
    addExisting = 0;
    resume = 0;
    resumeTrack = -1;
    resumeTime = 0;
    playOnStart = 0;
    trayIcon = 1;
    showBubble = 0;
    searchSubFolders = 0;
    scrollTitle = 0;
    lastDir.clear();
    skinFile.clear();
    sleepMinutes = 30;
    sleepPowerOff = 1;
    // Load replaces these with the engine's own output options before it reads the registry.
    output = OutputOptions{};
    streamingBuffer = 32;
    streamingPreBuffer = 16;
    streamingUseProxy = 0;
    streamingProxy.clear();
    useFolder = 0;
    lyricsFolder.clear();
    lyricsEncode = 0;
    lyricsAlign = 1;
    lyricsFont = LyricsFont{};
    volume = 0xFFFFFFFF;
    uiScale = 2;
    bookmarks = Bookmarks{};
}

bool SettingsStore::ReadFrom(const Registry& registry) {
    const bool keyOpen = registry.KeyExists(kMainKey);
    // Without the main key the fields keep what they hold and the font generation does not move.
    if (keyOpen) {
        VisitValues(*this, Reader{registry});
        // Runs after the visit so that the new generation stands for the font just read. It counts
        // up on each such read, even if the record is the same.
        RecreateLyricsFont();
    }
    // Outside the condition because bookmarks have their own sub-key; they are read whether or not
    // the main key exists.
    bookmarks.Load(registry);
    return keyOpen;
}

void SettingsStore::WriteTo(Registry& registry) const {
    registry.CreateKey(kMainKey);
    VisitValues(*this, Writer{registry});
    bookmarks.Save(registry);
}

void SettingsStore::RecreateLyricsFont() {
    lyricsFontReady_ = true;
    ++lyricsFontGeneration_;
}

bool SettingsStore::SameValues(const SettingsStore& other) const {
    // Both stores are written into empty registries, so only saved values count: a different
    // screen size, font generation or plug-in list does not make two stores unequal.
    Registry a, b;
    WriteTo(a);
    other.WriteTo(b);
    return a == b;
}

}  // namespace tl
