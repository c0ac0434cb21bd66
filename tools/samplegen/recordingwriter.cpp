#include "recordingwriter.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace samplegen {

namespace {

bool fail(std::string *error, const std::string &what, int status = 0)
{
    if (error) {
        *error = what;
        if (status < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(status, text, sizeof text);
            *error += std::string(": ") + text;
        }
    }
    return false;
}

// TextSampleEntry fields after the data reference index (3GPP TS 26.245):
// display flags, justification, background colour, default text box, default
// style record and a font table with one font.
const uint8_t TimedTextSampleEntry[] = {
    0x00, 0x00, 0x00, 0x00,                          // displayFlags
    0x01, 0xff,                                      // horizontal, vertical justification
    0x00, 0x00, 0x00, 0x00,                          // background RGBA
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // BoxRecord
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12,  // StyleRecord: chars, font 1, face, size
    0xff, 0xff, 0xff, 0xff,                          // text colour RGBA
    0x00, 0x00, 0x00, 0x12, 'f', 't', 'a', 'b',      // FontTableBox
    0x00, 0x01, 0x00, 0x01, 0x05, 'S', 'e', 'r', 'i', 'f',
};

// Time base of both tracks. libavformat's mp4 muxer closes a timed-text
// sample with an empty one whenever a packet of any track has a timestamp
// past the sample's end, comparing the numbers across time bases; with the
// video at a finer one (the muxer raises 1/1000 to 1/16000) every sample got
// a zero-duration empty sample after it, which -c copy remuxes moved later
// or aborted on. With one time base each sample lasts until the next, and a
// remux keeps both tracks at it.
constexpr AVRational TrackTimeBase{1, 90000};

const AVCodec *findEncoder()
{
    if (const AVCodec *x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    if (const AVCodec *h264 = avcodec_find_encoder(AV_CODEC_ID_H264))
        return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

bool endsWith(const std::string &text, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

}  // namespace

RecordingWriter::~RecordingWriter()
{
    cleanUp();
}

void RecordingWriter::cleanUp()
{
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    avcodec_free_context(&m_encoder);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_video = m_metadata = nullptr;
    m_headerWritten = false;
}

bool RecordingWriter::open(const WriterSettings &settings, std::string *error)
{
    cleanUp();
    m_metadataBytes = settings.metadataBytes;
    m_timedMetadata = settings.timedMetadata;
    const char *container = endsWith(settings.path, ".3gp") ? "3gp" : "mp4";
    int status = avformat_alloc_output_context2(&m_format, nullptr, container,
                                                settings.path.c_str());
    if (status < 0)
        return fail(error, "cannot set up the muxer", status);
    // No encoder version strings: the same input gives the same bytes.
    m_format->flags |= AVFMT_FLAG_BITEXACT;
    if (settings.creationTime > 0) {
        // The muxer takes ISO 8601 text; whole seconds are all it stores.
        char stamp[32];
        const time_t t = time_t(settings.creationTime);
        struct tm utc;
        gmtime_r(&t, &utc);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        av_dict_set(&m_format->metadata, "creation_time", stamp, 0);
    }

    const AVCodec *codec = findEncoder();
    if (!codec)
        return fail(error, "no H.264 or MPEG-4 encoder available");
    m_encoder = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_encoder || !m_frame || !m_packet)
        return fail(error, "out of memory");
    m_encoder->width = settings.width;
    m_encoder->height = settings.height;
    m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    m_encoder->time_base = AVRational{1, 1000};
    m_encoder->framerate = AVRational{settings.fps, 1};
    m_encoder->gop_size = 2 * settings.fps;
    m_encoder->max_b_frames = 0;
    m_encoder->thread_count = 1;  // one thread keeps the output identical everywhere
    m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    if (std::strcmp(codec->name, "libx264") == 0) {
        av_opt_set(m_encoder->priv_data, "preset", settings.preset.c_str(), 0);
        if (settings.bitrateKbit > 0) {
            // A camera's encoder holds its bitrate over about a second.
            m_encoder->bit_rate = int64_t(settings.bitrateKbit) * 1000;
            m_encoder->rc_max_rate = m_encoder->bit_rate;
            m_encoder->rc_buffer_size = int(m_encoder->bit_rate);
        } else {
            av_opt_set(m_encoder->priv_data, "crf", "26", 0);
        }
    } else {
        m_encoder->bit_rate = int64_t(settings.width) * settings.height * settings.fps / 8;
    }
    status = avcodec_open2(m_encoder, codec, nullptr);
    if (status < 0)
        return fail(error, "cannot open the video encoder", status);

    m_video = avformat_new_stream(m_format, nullptr);
    m_metadata = avformat_new_stream(m_format, nullptr);
    if (!m_video || !m_metadata)
        return fail(error, "out of memory");
    avcodec_parameters_from_context(m_video->codecpar, m_encoder);
    m_video->time_base = TrackTimeBase;
    m_video->avg_frame_rate = m_encoder->framerate;

    AVCodecParameters *text = m_metadata->codecpar;
    text->codec_type = AVMEDIA_TYPE_SUBTITLE;
    text->codec_id = AV_CODEC_ID_MOV_TEXT;
    text->extradata = static_cast<uint8_t *>(
        av_mallocz(sizeof TimedTextSampleEntry + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!text->extradata)
        return fail(error, "out of memory");
    std::memcpy(text->extradata, TimedTextSampleEntry, sizeof TimedTextSampleEntry);
    text->extradata_size = int(sizeof TimedTextSampleEntry);
    m_metadata->time_base = TrackTimeBase;

    m_frame->format = m_encoder->pix_fmt;
    m_frame->width = settings.width;
    m_frame->height = settings.height;
    status = av_frame_get_buffer(m_frame, 0);
    if (status < 0)
        return fail(error, "cannot allocate a picture", status);

    status = avio_open(&m_format->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
    if (status < 0)
        return fail(error, "cannot create " + settings.path, status);
    status = avformat_write_header(m_format, nullptr);
    if (status < 0)
        return fail(error, "cannot write the file header", status);
    m_headerWritten = true;
    return true;
}

bool RecordingWriter::picture(Yuv420 *picture, std::string *error)
{
    const int status = av_frame_make_writable(m_frame);
    if (status < 0)
        return fail(error, "cannot reuse the picture", status);
    for (int i = 0; i < 3; ++i) {
        picture->planes[i] = m_frame->data[i];
        picture->strides[i] = m_frame->linesize[i];
    }
    picture->width = m_frame->width;
    picture->height = m_frame->height;
    return true;
}

bool RecordingWriter::drainEncoder(std::string *error)
{
    for (;;) {
        int status = avcodec_receive_packet(m_encoder, m_packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            return fail(error, "video encoding failed", status);
        av_packet_rescale_ts(m_packet, m_encoder->time_base, m_video->time_base);
        m_packet->stream_index = m_video->index;
        status = av_interleaved_write_frame(m_format, m_packet);
        if (status < 0)
            return fail(error, "cannot write a video sample", status);
    }
}

bool RecordingWriter::writeVideoFrame(int64_t ptsMs, std::string *error)
{
    m_frame->pts = ptsMs;
    const int status = avcodec_send_frame(m_encoder, m_frame);
    if (status < 0)
        return fail(error, "video encoding failed", status);
    return drainEncoder(error);
}

bool RecordingWriter::writeMetadata(int64_t ptsMs, int64_t durationMs, const std::string &sample,
                                    std::string *error)
{
    std::string json = sample;
    if (json.size() < size_t(m_metadataBytes)) {
        // A JSON object gets a field of filler, so that a reader parses all
        // of it; other text gets trailing spaces.
        const std::string filler(size_t(m_metadataBytes) - json.size(), 'x');
        if (json.size() > 1 && json.front() == '{' && json.back() == '}')
            json.insert(json.size() - 1, ",\"Padding\":\"" + filler + "\"");
        else
            json += std::string(filler.size(), ' ');
    }
    const size_t prefix = m_timedMetadata ? 0 : 2;
    if (!m_timedMetadata && json.size() > 0xffff)
        return fail(error, "metadata sample longer than 65535 bytes");
    AVPacket *pkt = av_packet_alloc();
    if (!pkt || av_new_packet(pkt, int(json.size() + prefix)) < 0) {
        av_packet_free(&pkt);
        return fail(error, "out of memory");
    }
    // Timed-text sample: 16-bit big-endian length, then the UTF-8 text;
    // timed metadata: the text alone.
    if (prefix) {
        pkt->data[0] = uint8_t(json.size() >> 8);
        pkt->data[1] = uint8_t(json.size());
    }
    std::memcpy(pkt->data + prefix, json.data(), json.size());
    pkt->stream_index = m_metadata->index;
    pkt->pts = pkt->dts = ptsMs;
    pkt->duration = durationMs;
    pkt->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(pkt, AVRational{1, 1000}, m_metadata->time_base);
    const int status = av_interleaved_write_frame(m_format, pkt);
    av_packet_free(&pkt);
    if (status < 0)
        return fail(error, "cannot write a metadata sample", status);
    return true;
}

bool RecordingWriter::finish(std::string *error)
{
    if (!m_headerWritten)
        return fail(error, "the recording was not opened");
    int status = avcodec_send_frame(m_encoder, nullptr);
    if (status < 0)
        return fail(error, "video encoding failed", status);
    if (!drainEncoder(error))
        return false;
    status = av_write_trailer(m_format);
    if (status < 0)
        return fail(error, "cannot finish the file", status);
    m_headerWritten = false;
    cleanUp();
    return true;
}

}  // namespace samplegen
