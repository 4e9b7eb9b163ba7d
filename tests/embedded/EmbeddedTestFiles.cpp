/*
 * Prepares tagged audio files for the embedded lyrics tests. A fixture is copied into a test's own
 * folder, TagLib then writes lyrics into the copy, and the raw byte helpers let a test damage the
 * result. Each tagging helper opens, changes and saves the file by itself, so calls can be stacked
 * on one path. Their ASSERT checks leave only the helper, and the calling test runs on.
 */
#include "tests/embedded/EmbeddedTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace tl::test {

namespace fs = std::filesystem;

namespace {

TagLib::String Utf8(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

}  // namespace

std::string EmbeddedFixture(const std::string& name) {
    const std::string path = std::string(EMBEDDED_FIXTURE_DIR) + "/" + name;
    // Records a failure but still returns the path, so a copy of a missing fixture then throws in
    // copy_file.
    if (!fs::exists(path)) ADD_FAILURE() << "missing fixture " << path << " (made by make-embedded-fixtures.sh)";
    return path;
}

std::string CopyFixture(const std::string& name, const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    // Overwriting gives a clean, untagged start even when the path was used before.
    fs::copy_file(EmbeddedFixture(name), path, fs::copy_options::overwrite_existing);
    return path;
}

void AddUslt(const std::string& mp3, const std::string& text, const std::string& description) {
    TagLib::MPEG::File f(mp3.c_str());
    ASSERT_TRUE(f.isValid()) << mp3;
    auto frame = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>(TagLib::String::UTF8);
    frame->setLanguage("eng");
    frame->setDescription(Utf8(description));
    frame->setText(Utf8(text));
    // Passing true creates the tag if the file has none. Frames are added, not replaced, so a
    // second call leaves two USLT frames.
    f.ID3v2Tag(true)->addFrame(frame.release());  // the tag owns its frames
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2)) << mp3;
}

void AddSylt(const std::string& mp3, const std::vector<TimedText>& pieces, int format, int type) {
    TagLib::MPEG::File f(mp3.c_str());
    ASSERT_TRUE(f.isValid()) << mp3;
    auto frame = std::make_unique<TagLib::ID3v2::SynchronizedLyricsFrame>(TagLib::String::UTF8);
    frame->setLanguage("eng");
    // The numbers are ID3v2's own: 1 counts MPEG frames, 2 milliseconds. They decide how each
    // piece's time is read.
    frame->setTimestampFormat(static_cast<TagLib::ID3v2::SynchronizedLyricsFrame::TimestampFormat>(format));
    frame->setType(static_cast<TagLib::ID3v2::SynchronizedLyricsFrame::Type>(type));
    TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList list;
    for (const auto& p : pieces) list.append({p.time, Utf8(p.text)});
    frame->setSynchedText(list);
    f.ID3v2Tag(true)->addFrame(frame.release());
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2)) << mp3;
}

void AddComment(const std::string& file, const std::string& field, const std::string& text) {
    // The suffix alone picks the container; any name not ending in .flac is opened as Ogg Vorbis.
    if (file.ends_with(".flac")) {
        TagLib::FLAC::File f(file.c_str());
        ASSERT_TRUE(f.isValid()) << file;
        // The false keeps earlier values of the same field, so repeated calls add up.
        f.xiphComment(true)->addField(field, Utf8(text), false);
        ASSERT_TRUE(f.save()) << file;
    } else {
        TagLib::Ogg::Vorbis::File f(file.c_str());
        ASSERT_TRUE(f.isValid()) << file;
        f.tag()->addField(field, Utf8(text), false);
        ASSERT_TRUE(f.save()) << file;
    }
}

void SetMp4Lyrics(const std::string& m4a, const std::string& text) {
    TagLib::MP4::File f(m4a.c_str());
    ASSERT_TRUE(f.isValid()) << m4a;
    f.tag()->setItem("\251lyr", TagLib::StringList(Utf8(text)));
    ASSERT_TRUE(f.save()) << m4a;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the caller opens the file again.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tl::test
