// Reads one recording through the Clipscan reader and through a plain
// libavformat packet loop, several times each, and reports the medians and
// their ratio.
#include "clipscan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// One timed read of the file: wall seconds from open to close and the packets seen; a failed open
// leaves both at zero.
struct Pass
{
    double seconds = 0;
    long packets = 0;
};

// The baseline: libavformat with the mov demuxer forced reads every packet and drops it unseen,
// and the "file:" prefix selects libavformat's file protocol for the path.
Pass plainLoop(const std::string &path)
{
    const auto start = Clock::now();
    Pass pass;
    AVFormatContext *ctx = nullptr;
    const std::string url = "file:" + path;
    if (avformat_open_input(&ctx, url.c_str(), av_find_input_format("mov"), nullptr) < 0)
        return pass;
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        ++pass.packets;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    pass.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return pass;
}

// The same timing through Clipscan: open, look up the rules user data, then read until readPacket
// returns nonzero.
Pass readerLoop(const std::string &path)
{
    const auto start = Clock::now();
    Pass pass;
    // Each byte becomes one UTF-16 unit, so the path reaches Clipscan as written when it is ASCII.
    const std::u16string path16(path.begin(), path.end());
    MediaReader *reader = nullptr;
    if (Clipscan_InitialW(&reader, path16.c_str(), 0) < 0)
        return pass;
    const uint8_t *rules = nullptr;
    uint32_t size = 0;
    reader->getUserData(ClipscanRulesTag, &rules, &size);
    MediaPacket *packet = nullptr;
    while (reader->readPacket(&packet) == 0)
        pass.packets += packet != nullptr;
    reader->release();
    pass.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return pass;
}

// Sorts a copy; with an even count it returns the upper middle value, e.g. {1, 2, 3, 4} gives 3,
// and an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int usage()
{
    std::fprintf(stderr, "usage: countproof-bench-reader [--runs N] [--generate SAMPLEGEN] FILE\n"
                         "  --generate: write FILE first (one hour, 10 fps) when it is missing\n");
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    int runs = 5;
    std::string generator;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // atoi gives 0 for text that is no number, and the max keeps at least one run.
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--generate" && i + 1 < argc)
            generator = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && path.empty())
            path = arg;
        else
            return usage();
    }
    if (path.empty())
        return usage();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (generator.empty()) {
            std::fprintf(stderr, "%s does not exist; pass --generate SAMPLEGEN\n", path.c_str());
            return 2;
        }
        // Only when stat finds no file is the generator run through the shell, with one hour at 10
        // fps and 720 people; the generator and the path are quoted so that spaces survive.
        const std::string command = "'" + generator + "' --out '" + path
                                    + "' --duration 3600 --fps 10 --size 320x240"
                                      " --people 720 --preset ultrafast --flow-path --seed 1";
        std::printf("generating: %s\n", command.c_str());
        std::fflush(stdout);
        const int status = std::system(command.c_str());
        // system returns -1 when no shell ran, and otherwise only a normal exit with code 0
        // counts; the second stat fills st for the size printed below.
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
        if (stat(path.c_str(), &st) != 0)
            return 1;
    }
    av_log_set_level(AV_LOG_ERROR);

    // One pass of each to warm the page cache, then alternate.
    const Pass warmPlain = plainLoop(path);
    // The warm-up counts are the ones printed; zero from either loop means it could not open or
    // read the file.
    const Pass warmReader = readerLoop(path);
    if (warmPlain.packets == 0 || warmReader.packets == 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<double> plain, reader;
    // Plain and reader alternate in each round, so a change in machine load falls on both lists
    // alike.
    for (int i = 0; i < runs; ++i) {
        plain.push_back(plainLoop(path).seconds);
        reader.push_back(readerLoop(path).seconds);
    }
    const double p = median(plain), r = median(reader);
    std::printf("file: %s (%.1f MB)\n", path.c_str(), double(st.st_size) / 1e6);
    std::printf("packets: plain loop %ld, reader %ld\n", warmPlain.packets, warmReader.packets);
    std::printf("plain libavformat loop: %.3f s (median of %d)\n", p, runs);
    std::printf("Clipscan reader:        %.3f s (median of %d)\n", r, runs);
    // A zero plain median prints 0; otherwise, e.g., 2.000 s plain and 2.300 s reader print 1.15.
    std::printf("ratio reader/plain:     %.2f (target 1.20 or less)\n", p > 0 ? r / p : 0.0);
    return 0;
}
