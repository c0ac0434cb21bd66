#include "recordingdemuxer.h"

#include "boxwalker.h"

#include <limits>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace clipscan {
namespace {

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

int64_t saturatingSub(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// Whether the sample tables list samples beyond the end of the file, as in
// a recording cut short with its movie box first: libavformat then reports
// the end of the file where the data stops.
bool samplesPastEnd(AVFormatContext *ctx)
{
    const int64_t fileSize = ctx->pb ? avio_size(ctx->pb) : -1;
    if (fileSize < 0)
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream *st = ctx->streams[i];
        // Asked once, at the end of reading.
        const int count = avformat_index_get_entries_count(st);
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry *entry = avformat_index_get_entry(st, k);
            if (entry && entry->pos + entry->size > fileSize)
                return true;
        }
    }
    return false;
}

}  // namespace

struct RecordingDemuxer::Private
{
    AVFormatContext *ctx = nullptr;
    RecordingInfo info;
    int video = -1;
    int metadata = -1;
    size_t metadataOffset = 0;  // 2 for timed text (length prefix), 0 for timed metadata
    int64_t baseMs = 0;         // presentation time of the earliest sample, ms
    int64_t startPts = 0;       // ... exactly, in the time base of its stream
    AVRational startTb{0, 1};   // num 0: no stream has a start time

    // Milliseconds from the earliest sample to `pts` of a stream with time
    // base `tb`, the difference rounded down as a whole: with a first sample
    // between two milliseconds, rounding both times first would put most
    // samples a millisecond late. Exact unless the products overflow, which
    // only hostile files reach.
    int64_t elapsedMs(int64_t pts, AVRational tb) const
    {
        const AVRational ms{1, 1000};
        if (startTb.num == 0)
            return av_rescale_q_rnd(pts, tb, ms, AV_ROUND_DOWN);
        // pts * tb - startPts * startTb over the denominator tb.den * startTb.den
        int64_t a, b, difference;
        if (!__builtin_mul_overflow(pts, int64_t(tb.num) * startTb.den, &a)
            && !__builtin_mul_overflow(startPts, int64_t(startTb.num) * tb.den, &b)
            && !__builtin_sub_overflow(a, b, &difference))
            return av_rescale_rnd(difference, 1000, int64_t(tb.den) * startTb.den, AV_ROUND_DOWN);
        return saturatingSub(av_rescale_q_rnd(pts, tb, ms, AV_ROUND_DOWN), baseMs);
    }
};

RecordingDemuxer::RecordingDemuxer() : d(new Private) {}

RecordingDemuxer::~RecordingDemuxer()
{
    close();
}

void RecordingDemuxer::close()
{
    if (d->ctx)
        avformat_close_input(&d->ctx);
    *d = Private();
}

bool RecordingDemuxer::isOpen() const
{
    return d->ctx != nullptr;
}

bool RecordingDemuxer::open(const std::string &utf8Path, std::string *error)
{
    close();
    if (!readRecordingInfo(utf8Path, &d->info, error))
        return false;

    const AVInputFormat *mov = av_find_input_format("mov");
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps names with a colon from selecting a protocol.
    const std::string url = "file:" + utf8Path;
    const int status = avformat_open_input(&d->ctx, url.c_str(), mov, &options);
    av_dict_free(&options);
    if (status < 0) {
        d->ctx = nullptr;
        return fail(error, "libavformat cannot open the file");
    }

    for (unsigned i = 0; i < d->ctx->nb_streams; ++i) {
        const AVStream *st = d->ctx->streams[i];
        const AVCodecParameters *par = st->codecpar;
        const bool timedText = par->codec_id == AV_CODEC_ID_MOV_TEXT;
        const bool timedMetadata = par->codec_tag == MKTAG('m', 'e', 't', 't')
                                   || par->codec_tag == MKTAG('m', 'e', 't', 'x');
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && d->video < 0
            && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            d->video = int(i);
        } else if ((timedText || timedMetadata) && d->metadata < 0) {
            d->metadata = int(i);
            d->metadataOffset = timedText ? 2 : 0;
        } else {
            continue;
        }
        if (st->start_time != AV_NOPTS_VALUE && st->time_base.num > 0 && st->time_base.den > 0
            && (d->startTb.num == 0
                || av_compare_ts(st->start_time, st->time_base, d->startPts, d->startTb) < 0)) {
            d->startPts = st->start_time;
            d->startTb = st->time_base;
        }
    }
    if (d->video < 0) {
        close();
        return fail(error, "no video track");
    }
    if (d->startTb.num != 0)
        d->baseMs = av_rescale_q_rnd(d->startPts, d->startTb, AVRational{1, 1000}, AV_ROUND_DOWN);
    return true;
}

const RecordingInfo &RecordingDemuxer::info() const
{
    return d->info;
}

AVFormatContext *RecordingDemuxer::formatContext() const
{
    return d->ctx;
}

int RecordingDemuxer::videoStream() const
{
    return d->video;
}

int RecordingDemuxer::metadataStream() const
{
    return d->metadata;
}

int RecordingDemuxer::readPacket(AVPacket *pkt)
{
    if (!d->ctx)
        return AVERROR(EINVAL);
    const int64_t cut = d->info.incompleteFragmentAt;
    for (;;) {
        const int status = av_read_frame(d->ctx, pkt);
        if (status < 0 && cut >= 0)
            return EndOfCompleteFragments;  // whatever stopped reading lay in the cut fragment
        if (status == AVERROR_EOF && samplesPastEnd(d->ctx))
            return AVERROR_INVALIDDATA;
        if (status < 0 || cut < 0 || pkt->pos < 0 || pkt->pos + pkt->size <= cut)
            return status;
        av_packet_unref(pkt);  // a sample of the incomplete fragment
    }
}

PacketKind RecordingDemuxer::kindOf(const AVPacket &pkt) const
{
    if (pkt.stream_index == d->video)
        return PacketKind::Video;
    if (pkt.stream_index == d->metadata)
        return PacketKind::Metadata;
    return PacketKind::Other;
}

int64_t RecordingDemuxer::cameraMs(const AVPacket &pkt) const
{
    return cameraMs(pkt.stream_index, pkt.pts != AV_NOPTS_VALUE ? pkt.pts : pkt.dts);
}

int64_t RecordingDemuxer::cameraMs(int streamIndex, int64_t pts) const
{
    if (!d->ctx || streamIndex < 0 || unsigned(streamIndex) >= d->ctx->nb_streams
        || pts == AV_NOPTS_VALUE)
        return clampCameraMs(d->info.clock.firstSampleMs);
    const AVRational tb = d->ctx->streams[streamIndex]->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return clampCameraMs(d->info.clock.firstSampleMs);
    return clampCameraMs(saturatingAdd(d->info.clock.firstSampleMs, d->elapsedMs(pts, tb)));
}

int64_t RecordingDemuxer::streamTimestamp(int streamIndex, int64_t cameraMs) const
{
    if (!d->ctx || streamIndex < 0 || unsigned(streamIndex) >= d->ctx->nb_streams)
        return 0;
    const AVRational tb = d->ctx->streams[streamIndex]->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return 0;
    // The first timestamp whose camera time is at or after cameraMs. The
    // earliest sample lies in [baseMs, baseMs + 1) ms, so the answer lies in
    // (low, high]; elapsedMs only grows with the timestamp.
    const AVRational ms{1, 1000};
    const int64_t elapsed = saturatingSub(cameraMs, d->info.clock.firstSampleMs);
    const int64_t sinceZero = saturatingAdd(elapsed, d->baseMs);
    int64_t low = saturatingSub(av_rescale_q_rnd(sinceZero, ms, tb, AV_ROUND_DOWN), 1);
    int64_t high = av_rescale_q_rnd(saturatingAdd(sinceZero, 1), ms, tb, AV_ROUND_UP);
    while (low < high && uint64_t(high) - uint64_t(low) > 1) {
        const int64_t mid = low + int64_t((uint64_t(high) - uint64_t(low)) / 2);
        (d->elapsedMs(mid, tb) >= elapsed ? high : low) = mid;
    }
    return high;
}

bool RecordingDemuxer::seek(int64_t cameraMs)
{
    if (!d->ctx)
        return false;
    return av_seek_frame(d->ctx, d->video, streamTimestamp(d->video, cameraMs),
                         AVSEEK_FLAG_BACKWARD)
           >= 0;
}

size_t RecordingDemuxer::metadataPayloadOffset() const
{
    return d->metadataOffset;
}

bool RecordingDemuxer::metadataText(const AVPacket &pkt, std::string_view *text) const
{
    if (pkt.stream_index != d->metadata || !pkt.data || pkt.size <= 0)
        return false;
    const auto *data = reinterpret_cast<const char *>(pkt.data);
    size_t length = size_t(pkt.size);
    if (d->metadataOffset == 2) {
        // Timed text: 16-bit big-endian text length, then the text, then
        // optional modifier boxes that are not part of the text.
        if (length < 2)
            return false;
        const size_t declared = size_t(pkt.data[0]) << 8 | pkt.data[1];
        if (declared > length - 2)
            return false;
        data += 2;
        length = declared;
    }
    while (length > 0 && data[length - 1] == '\0')
        --length;
    if (length == 0)
        return false;
    *text = std::string_view(data, length);
    return true;
}

}  // namespace clipscan
