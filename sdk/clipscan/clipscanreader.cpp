// The MediaReader behind Clipscan_InitialW: a RecordingDemuxer whose packets
// are translated into MediaPacket records.
#include "clipscan.h"
#include "recordingdemuxer.h"
#include "recordingformat.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Pins the field offsets the binary interface promises, so any change to MediaPacket that moves a
// field fails to compile instead of shifting data under callers.
static_assert(sizeof(void *) != 4 || (offsetof(MediaPacket, payloadOffset) == 4
                                      && offsetof(MediaPacket, kind) == 12
                                      && offsetof(MediaPacket, milliSecond) == 28
                                      && offsetof(MediaPacket, dayLightSaving) == 160
                                      && offsetof(MediaPacket, timeZoneOffset) == 164
                                      && offsetof(MediaPacket, seconds) == 168),
              "MediaPacket offsets of 32-bit builds");
static_assert(sizeof(void *) != 8 || (offsetof(MediaPacket, payloadOffset) == 8
                                      && offsetof(MediaPacket, kind) == 16
                                      && offsetof(MediaPacket, milliSecond) == 32
                                      && offsetof(MediaPacket, dayLightSaving) == 164
                                      && offsetof(MediaPacket, timeZoneOffset) == 168
                                      && offsetof(MediaPacket, seconds) == 172),
              "MediaPacket: the same fields laid out naturally on 64-bit builds");

// Zero bytes after a metadata text's NUL (simdjson asks for 64).
constexpr size_t MetadataPadding = 64;

// Longest path accepted, in UTF-16 code units (the Windows extended limit).
constexpr size_t MaxPathUnits = 32767;

bool utf16ToUtf8(const char16_t *path, std::string *out)
{
    out->clear();
    for (size_t i = 0; path[i] != 0; ++i) {
        // A path of exactly MaxPathUnits units passes; one more unit fails.
        if (i >= MaxPathUnits)
            return false;
        uint32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate at the end reads the terminating zero here, which fails the range
            // check, so reading never passes the NUL.
            const uint32_t low = path[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        // UTF-8 widths are 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4; 0x1F600
        // becomes F0 9F 98 80.
        if (c < 0x80) {
            out->push_back(char(c));
        } else if (c < 0x800) {
            out->push_back(char(0xC0 | c >> 6));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(char(0xE0 | c >> 12));
            out->push_back(char(0x80 | (c >> 6 & 0x3F)));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else {
            out->push_back(char(0xF0 | c >> 18));
            out->push_back(char(0x80 | (c >> 12 & 0x3F)));
            out->push_back(char(0x80 | (c >> 6 & 0x3F)));
            out->push_back(char(0x80 | (c & 0x3F)));
        }
    }
    // An empty path is refused too.
    return !out->empty();
}

class ClipscanReader final : public MediaReader
{
public:
    // The packet is allocated once and reused for every read; open fails if this allocation did.
    ClipscanReader() : m_packet(av_packet_alloc()) {}
    ~ClipscanReader() { av_packet_free(&m_packet); }

    bool open(const std::string &path)
    {
        return m_packet && m_demuxer.open(path);
    }

    int32_t CLIPSCAN_CALL release() override
    {
        // MediaReader's destructor is protected, and in this code readers are created only with
        // new in Clipscan_InitialW. The caller must not touch the reader afterwards.
        delete this;
        return 0;
    }

    int32_t CLIPSCAN_CALL reserved1() override { return -1; }
    int32_t CLIPSCAN_CALL reserved2() override { return -1; }
    int32_t CLIPSCAN_CALL reserved3() override { return -1; }
    int32_t CLIPSCAN_CALL reserved4() override { return -1; }
    int32_t CLIPSCAN_CALL reserved5() override { return -1; }
    int32_t CLIPSCAN_CALL reserved6() override { return -1; }
    int32_t CLIPSCAN_CALL reserved7() override { return -1; }
    int32_t CLIPSCAN_CALL reserved8() override { return -1; }
    int32_t CLIPSCAN_CALL reserved9() override { return -1; }
    int32_t CLIPSCAN_CALL reserved10() override { return -1; }
    int32_t CLIPSCAN_CALL reserved11() override { return -1; }
    int32_t CLIPSCAN_CALL reserved12() override { return -1; }

    int32_t CLIPSCAN_CALL getUserData(uint32_t tag, const uint8_t **data, uint32_t *size) override
    {
        if (!data || !size)
            return -1;
        // The bytes point into a string held by the demuxer's info, so they belong to the reader;
        // *data and *size are written only on success.
        const std::string *payload = m_demuxer.info().userData(tag);
        if (!payload)
            return -1;
        *data = reinterpret_cast<const uint8_t *>(payload->data());
        *size = uint32_t(payload->size());
        return 0;
    }

    int32_t CLIPSCAN_CALL readPacket(MediaPacket **packet) override
    {
        if (!packet)
            return -1;
        *packet = nullptr;
        // Once reading has ended, later calls return 1, whatever status ended it.
        if (m_finished)
            return 1;
        // Releases the previous packet's data, which ends the previous record's buffer for video
        // and other packets.
        av_packet_unref(m_packet);
        const int status = m_demuxer.readPacket(m_packet);
        if (status < 0) {
            m_finished = true;
            // The demuxer's cut-fragment end maps to 2, AVERROR_EOF to 1, and any other error to
            // -1.
            if (status == clipscan::EndOfCompleteFragments)
                return ClipscanEndOfCompleteFragments;
            return status == AVERROR_EOF ? 1 : -1;
        }
        try {
            // A bad_alloc from growing the metadata buffer ends reading instead of escaping
            // through the C interface.
            if (!fill(m_packet))
                return 0;  // nothing to hand out, e.g. a timed-text gap
        } catch (const std::bad_alloc &) {
            m_finished = true;
            return -1;
        }
        *packet = &m_record;
        return 0;
    }

private:
    bool fill(const AVPacket *pkt)
    {
        // Zeroed each time, so the reserved words and payloadOffset are 0 for non-metadata
        // packets.
        std::memset(&m_record, 0, sizeof m_record);
        switch (m_demuxer.kindOf(*pkt)) {
        case clipscan::PacketKind::Video:
            // Video data is not copied; it stays owned by m_packet until the next readPacket.
            m_record.kind = (pkt->flags & AV_PKT_FLAG_KEY) ? ClipscanKindKeyFrame
                                                           : ClipscanKindFrame;
            m_record.buffer = pkt->data;
            m_record.size = uint32_t(pkt->size);
            break;
        case clipscan::PacketKind::Metadata: {
            std::string_view text;
            if (!m_demuxer.metadataText(*pkt, &text))
                return false;
            // Own copy, so that the text is NUL-terminated whatever follows
            // it in the sample; the sample's prefix is kept before it. Zero
            // bytes after the NUL let a caller's JSON parser, which reads
            // whole words, parse the text where it lies. Sized once and
            // filled with memcpy: inserting the char text into the byte
            // vector element by element copied it a byte at a time.
            const size_t offset = m_demuxer.metadataPayloadOffset();
            // The layout is the sample prefix, then the text, then 65 zero bytes. For example,
            // offset 2 and a 10-byte text give size 77, with the NUL at index 12.
            m_text.resize(offset + text.size() + 1 + MetadataPadding);
            std::memcpy(m_text.data(), pkt->data, offset);
            std::memcpy(m_text.data() + offset, text.data(), text.size());
            std::memset(m_text.data() + offset + text.size(), 0, 1 + MetadataPadding);
            m_record.kind = ClipscanKindMetadata;
            m_record.buffer = m_text.data();
            m_record.payloadOffset = uint32_t(offset);
            m_record.size = uint32_t(m_text.size());
            break;
        }
        case clipscan::PacketKind::Other: {
            // Audio is told apart by the stream's codec parameters; every other media type becomes
            // ClipscanKindOther.
            const AVStream *st = m_demuxer.formatContext()->streams[pkt->stream_index];
            m_record.kind = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? ClipscanKindAudio
                                                                           : ClipscanKindOther;
            m_record.buffer = pkt->data;
            m_record.size = uint32_t(pkt->size);
            break;
        }
        }
        // Every kind gets the camera time and the recording's clock settings; the zone values are
        // the same for all packets.
        setTime(m_demuxer.cameraMs(*pkt));
        m_record.timeZoneOffset = m_demuxer.info().clock.timeZoneOffset;
        m_record.dayLightSaving = m_demuxer.info().clock.dayLightSaving;
        return true;
    }

    // Whole seconds are unsigned 32-bit: times outside that range are clamped.
    void setTime(int64_t ms)
    {
        ms = clipscan::clampCameraMs(ms);
        // Example: 5123 ms gives seconds 5 and milliSecond 123.
        m_record.seconds = uint32_t(ms / 1000);
        m_record.milliSecond = int32_t(ms % 1000);
    }

    clipscan::RecordingDemuxer m_demuxer;
    AVPacket *m_packet;
    // The one record handed out; each readPacket overwrites it.
    MediaPacket m_record{};
    // Reused for each metadata copy; resize keeps its capacity, so it grows to the largest text
    // seen.
    std::vector<uint8_t> m_text;
    bool m_finished = false;
};

}  // namespace

extern "C" CLIPSCAN_API int32_t CLIPSCAN_CALL Clipscan_InitialW(MediaReader **reader,
                                                                const char16_t *path,
                                                                int32_t reserved)
{
    // Returns without writing when reader is null; after this, *reader stays null on every
    // failure.
    if (!reader)
        return -1;
    *reader = nullptr;
    (void)reserved;  // always 0
    if (!path)
        return -1;
    try {
        std::string utf8;
        // Returns -2 for an unconvertible path, -3 when the recording cannot be opened, and -4
        // when allocation fails.
        if (!utf16ToUtf8(path, &utf8))
            return -2;
        auto *opened = new ClipscanReader;
        if (!opened->open(utf8)) {
            // Deletes the half-opened reader and frees its packet.
            opened->release();
            return -3;
        }
        *reader = opened;
        return 0;
    } catch (const std::bad_alloc &) {
        return -4;
    }
}
