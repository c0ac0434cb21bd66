#include "metadatatrack.h"

#include "elementtree.h"
#include "recordingformat.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

extern "C" {
#include <libavformat/avformat.h>
}

namespace viewcell {

namespace {

MetadataPtr parseSample(qint64 cameraMs, const QByteArray &text)
{
    auto sample = std::make_shared<MetadataSample>();
    sample->cameraMs = cameraMs;
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('<')) {
        sample->element = elementTree(trimmed);
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed);
        if (doc.isObject())
            sample->json = doc.object().toVariantMap();
    }
    return sample;
}

struct RawSample
{
    bool valid = false;
    qint64 cameraMs = 0;
    QByteArray text;
};

}  // namespace

struct MetadataTrack::Private
{
    clipscan::RecordingDemuxer demuxer;
    AVPacket *packet = av_packet_alloc();
    bool atEnd = true;
    RawSample current;  // the sample in force
    RawSample next;     // the one after it
    MetadataPtr parsed; // current, once parsed
    bool positioned = false;  // a query has been answered since open()
    qint64 coveredFrom = std::numeric_limits<qint64>::min();  // earlier queries need a seek

    ~Private() { av_packet_free(&packet); }

    RawSample read()
    {
        RawSample sample;
        while (!atEnd && !sample.valid) {
            if (demuxer.readPacket(packet) < 0) {
                atEnd = true;
                break;
            }
            std::string_view text;
            if (demuxer.kindOf(*packet) == clipscan::PacketKind::Metadata
                && demuxer.metadataText(*packet, &text)) {
                sample.valid = true;
                sample.cameraMs = demuxer.cameraMs(*packet);
                sample.text = QByteArray(text.data(), int(text.size()));
            }
            av_packet_unref(packet);
        }
        return sample;
    }

    // Last query and its answer: a frame asked for twice gets the same sample.
    bool answered = false;
    qint64 answeredMs = 0;
    double answeredHalf = 0;
    MetadataPtr answer;

    void advance()
    {
        current = std::move(next);
        parsed.reset();
        next = read();
    }

    void restart()
    {
        answered = false;
        answer.reset();
        current = RawSample();
        parsed.reset();
        atEnd = false;
        next = read();
    }

    // Positions the reading so that the next sample read is the last one
    // with text at or before cameraMs (or the first of the track when there
    // is none). Empty samples (timed-text gaps) are passed over.
    void seek(qint64 cameraMs)
    {
        AVFormatContext *ctx = demuxer.formatContext();
        const int index = demuxer.metadataStream();
        AVStream *stream = ctx->streams[index];
        const int64_t target = demuxer.streamTimestamp(index, cameraMs);
        const int count = avformat_index_get_entries_count(stream);
        int low = 0, high = count;  // first entry with a timestamp after the target
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (avformat_index_get_entry(stream, mid)->timestamp <= target)
                low = mid + 1;
            else
                high = mid;
        }
        int found = low - 1;
        while (found >= 0
               && avformat_index_get_entry(stream, found)->size
                      <= int(demuxer.metadataPayloadOffset()))
            --found;
        const int64_t at = found >= 0 ? avformat_index_get_entry(stream, found)->timestamp
                                      : (count > 0 ? avformat_index_get_entry(stream, 0)->timestamp
                                                   : 0);
        av_seek_frame(ctx, index, at, AVSEEK_FLAG_BACKWARD);
        restart();
        positioned = true;
        coveredFrom = cameraMs;
    }
};

MetadataTrack::MetadataTrack() : d(new Private) {}

MetadataTrack::~MetadataTrack() = default;

bool MetadataTrack::open(const std::string &utf8Path)
{
    d->atEnd = true;
    if (!d->demuxer.open(utf8Path) || d->demuxer.metadataStream() < 0)
        return false;
    AVFormatContext *ctx = d->demuxer.formatContext();
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (int(i) != d->demuxer.metadataStream())
            ctx->streams[i]->discard = AVDISCARD_ALL;
    }
    d->restart();
    d->positioned = false;
    d->coveredFrom = std::numeric_limits<qint64>::min();
    return true;
}

MetadataPtr MetadataTrack::at(qint64 cameraMs, double halfFrameMs)
{
    if (!d->demuxer.isOpen())
        return nullptr;
    const bool window = halfFrameMs > 0;
    // The frame's window in whole milliseconds: [low, high] holds every time
    // less than half a frame from cameraMs.
    const qint64 reach = window ? qint64(std::ceil(halfFrameMs)) - 1 : 0;
    const qint64 low = cameraMs - reach;
    const qint64 high = cameraMs + reach;
    if (d->answered && d->answeredMs == cameraMs && d->answeredHalf == halfFrameMs)
        return d->answer;
    // Reading forward from the top is fine for the first few seconds.
    constexpr qint64 ReadAheadMs = 10000;
    const bool farAhead =
        !d->positioned && d->next.valid && cameraMs - d->next.cameraMs > ReadAheadMs;
    // Reading starts from the last sample before the window (at or before
    // the time without one). A sample in force that an earlier call took
    // from inside its window may have passed over an earlier one of this
    // window.
    const qint64 before = window ? low - 1 : cameraMs;
    const bool behind = before < d->coveredFrom
                        || (d->current.valid
                            && (d->current.cameraMs > high
                                || (window && d->current.cameraMs >= low)));
    if (farAhead || behind)
        d->seek(before);
    d->positioned = true;
    while (d->next.valid && d->next.cameraMs <= before)
        d->advance();
    if (window && d->next.valid && d->next.cameraMs <= high)
        d->advance();  // the first sample inside the window
    MetadataPtr found;
    if (d->current.valid && d->current.cameraMs <= high) {
        if (!d->parsed)
            d->parsed = parseSample(d->current.cameraMs, d->current.text);
        found = d->parsed;
    }
    d->answered = true;
    d->answeredMs = cameraMs;
    d->answeredHalf = halfFrameMs;
    d->answer = found;
    return found;
}

}  // namespace viewcell
