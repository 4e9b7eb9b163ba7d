/*
 * Makes Ogg files by running sox and oggenc, decodes them with Tremor, and rewrites or builds
 * streams with libogg. Header changes share one path: the file is split into pages, the three
 * header packets are collected, changed by a callback and framed again, and the audio pages follow
 * with new sequence numbers and checksums. Failed tools and unsuitable headers are reported as
 * test failures with an empty result. A file that cannot be opened for decoding just gives no
 * samples, so callers have to check for that.
 */
#include "OggTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <tremor/ivorbisfile.h>

namespace tl::oggtest {

namespace {

// Holds copies, because an ogg_page only points into libogg's buffer, which is freed when
// SplitPages ends.
struct RawPage {
    Bytes header;
    Bytes body;
};

// The whole input is handed to libogg at once, so a result of 0 from pageout, which asks for more
// data, means the end here.
std::vector<RawPage> SplitPages(const Bytes& in) {
    std::vector<RawPage> pages;
    ogg_sync_state oy;
    ogg_sync_init(&oy);
    char* buf = ogg_sync_buffer(&oy, static_cast<long>(in.size()));
    if (!in.empty()) std::memcpy(buf, in.data(), in.size());
    ogg_sync_wrote(&oy, static_cast<long>(in.size()));
    ogg_page og;
    int r;
    while ((r = ogg_sync_pageout(&oy, &og)) != 0) {
        // A negative result means bytes were skipped to find the next page; the following call
        // carries on from there.
        if (r < 0) continue;
        pages.push_back({Bytes(og.header, og.header + og.header_len), Bytes(og.body, og.body + og.body_len)});
    }
    ogg_sync_clear(&oy);
    return pages;
}

void PutPage(Bytes& out, const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
}

// Re-frames the three header packets after `edit` and renumbers the audio pages behind them.
Bytes EditHeaders(const Bytes& ogg, const std::function<void(std::vector<Bytes>&)>& edit) {
    std::vector<RawPage> pages = SplitPages(ogg);
    if (pages.empty()) {
        ADD_FAILURE() << "no Ogg pages";
        return {};
    }
    ogg_stream_state is;
    ogg_page first{pages[0].header.data(), static_cast<long>(pages[0].header.size()), pages[0].body.data(),
                   static_cast<long>(pages[0].body.size())};
    // The serial number is kept for the new header pages, so they and the old audio pages form one
    // logical stream.
    const int serial = ogg_page_serialno(&first);
    ogg_stream_init(&is, serial);
    std::vector<Bytes> headers;
    // Ends up as the index of the first audio page, since it counts the pages used up by the
    // headers.
    size_t headerPages = 0;
    while (headers.size() < 3 && headerPages < pages.size()) {
        RawPage& p = pages[headerPages++];
        ogg_page og{p.header.data(), static_cast<long>(p.header.size()), p.body.data(), static_cast<long>(p.body.size())};
        ogg_stream_pagein(&is, &og);
        ogg_packet op;
        while (ogg_stream_packetout(&is, &op) == 1) headers.emplace_back(op.packet, op.packet + op.bytes);
    }
    ogg_stream_clear(&is);
    // An audio packet completed on the last header page is collected too and makes the count
    // exceed three. Going on would drop it, as that page is not copied.
    if (headers.size() != 3) {
        ADD_FAILURE() << "the headers do not end on a page of their own";
        return {};
    }
    // The callback may change the packets' contents and sizes but must leave three of them, as the
    // loop below indexes them directly.
    edit(headers);
    Bytes out;
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    // Counts the pages written, so audio numbering continues without a gap. If a longer comment
    // header pushes the headers from two pages to three, the first audio page becomes number 3
    // instead of 2.
    long seq = 0;
    for (size_t i = 0; i < 3; ++i) {
        ogg_packet op{};
        op.packet = headers[i].data();
        op.bytes = static_cast<long>(headers[i].size());
        op.b_o_s = i == 0;
        op.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&os, &op);
        if (i == 1) continue;   // the comment and setup headers share pages
        ogg_page og;
        // Flush forces out even a partly filled page, so the identification header gets its own
        // page and the audio starts on a fresh one.
        while (ogg_stream_flush(&os, &og) != 0) {
            PutPage(out, og);
            ++seq;
        }
    }
    ogg_stream_clear(&os);
    for (size_t i = headerPages; i < pages.size(); ++i) {
        RawPage& p = pages[i];
        const auto n = static_cast<uint32_t>(seq++);
        // The page sequence number is the four bytes at offset 18 of the page header.
        std::memcpy(p.header.data() + 18, &n, 4);   // little-endian hosts only, as the tests run
        ogg_page og{p.header.data(), static_cast<long>(p.header.size()), p.body.data(), static_cast<long>(p.body.size())};
        // The checksum covers the header, so it comes after the renumbering. It is written through
        // og into p.header, which is copied out next.
        ogg_page_checksum_set(&og);
        out.insert(out.end(), p.header.begin(), p.header.end());
        out.insert(out.end(), p.body.begin(), p.body.end());
    }
    return out;
}

// Writes the low byte first on any host: 11 becomes 0B 00 00 00.
void PutLe32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The two must be different vectors, since a vector cannot insert a range of itself.
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// The intermediate WAV stays beside the result as name.src.wav. Paths are put in single quotes for
// the shell, so they must not contain one; synth and oggenc are left unquoted so that they can
// hold several arguments.
std::string Encode(const test::TempDir& dir, const std::string& name, const EncodeSpec& spec) {
    const std::string wav = dir.Path(name + ".src.wav");
    const std::string out = dir.Path(name);
    const std::string sox = "sox -n -b 16 -r " + std::to_string(spec.rate) + " -c " + std::to_string(spec.channels) +
                            " '" + wav + "' synth " + std::to_string(spec.seconds) + " " + spec.synth + " 2>/dev/null";
    if (std::system(sox.c_str()) != 0) {
        ADD_FAILURE() << "sox failed: " << sox;
        return {};
    }
    const std::string enc = "oggenc -Q " + spec.oggenc + " -o '" + out + "' '" + wav + "'";
    if (std::system(enc.c_str()) != 0) {
        ADD_FAILURE() << "oggenc failed: " << enc;
        return {};
    }
    return out;
}

std::vector<int16_t> TremorDecode(const std::string& path, int* channels, long* rate) {
    std::vector<int16_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        // After a failed ov_open the file still belongs to the caller; after success ov_clear
        // closes it.
        std::fclose(f);
        return out;
    }
    if (const vorbis_info* vi = ov_info(&vf, -1)) {
        if (channels) *channels = vi->channels;
        if (rate) *rate = vi->rate;
    }
    char buf[4096];
    int link = 0;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, &link)) != 0) {
        // A hole is a gap in the data, not the end. It is negative as well, so it has to be tested
        // before the general error check.
        if (n == OV_HOLE) continue;
        if (n < 0) break;
        const size_t at = out.size();
        // ov_read counts bytes, so a full buffer of 4096 is 2048 samples.
        out.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(out.data() + at, buf, static_cast<size_t>(n));
    }
    ov_clear(&vf);   // closes f
    return out;
}

// Low byte first: 34 12 becomes 0x1234, and FF FF becomes -1. An odd last byte is dropped.
std::vector<int16_t> ToSamples(const Bytes& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

Bytes WithComments(const Bytes& ogg, const std::vector<std::string>& comments) {
    return EditHeaders(ogg, [&](std::vector<Bytes>& h) {
        // A comment header starts with packet type 3 and the word vorbis, then come the vendor
        // string and the list, each string after its length. Thanks to the lengths, a comment may
        // hold any bytes, even invalid UTF-8.
        Bytes c = {3, 'v', 'o', 'r', 'b', 'i', 's'};
        const std::string vendor = "test vendor";
        PutLe32(c, static_cast<uint32_t>(vendor.size()));
        c.insert(c.end(), vendor.begin(), vendor.end());
        PutLe32(c, static_cast<uint32_t>(comments.size()));
        for (const std::string& s : comments) {
            PutLe32(c, static_cast<uint32_t>(s.size()));
            c.insert(c.end(), s.begin(), s.end());
        }
        // The framing bit that closes the header; a decoder rejects the packet without it.
        c.push_back(1);
        h[1] = std::move(c);
    });
}

Bytes WithNominalBitrate(const Bytes& ogg, int32_t nominal) {
    return EditHeaders(ogg, [&](std::vector<Bytes>& h) {
        if (h[0].size() < 30) return;
        // The nominal rate follows type and name (7 bytes), version (4), channels (1), sample rate
        // (4) and maximum rate (4), which makes offset 20.
        std::memcpy(h[0].data() + 20, &nominal, 4);
    });
}

Bytes PagesOf(uint32_t serial, const std::vector<Bytes>& packets) {
    Bytes out;
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet op{};
        // libogg wants a pointer to non-const data, so it gets a copy. The copy may go at the end
        // of the round, because packetin takes the bytes into the stream's own buffer.
        Bytes copy = packets[i];
        op.packet = copy.data();
        op.bytes = static_cast<long>(copy.size());
        op.b_o_s = i == 0;
        op.e_o_s = i + 1 == packets.size();
        // Just a rising number; the packets carry no real audio position.
        op.granulepos = static_cast<ogg_int64_t>(i);
        op.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&os, &op);
        ogg_page og;
        while (ogg_stream_flush(&os, &og) != 0) PutPage(out, og);
    }
    ogg_stream_clear(&os);
    return out;
}

}  // namespace tl::oggtest
