#pragma once

#include "camerametadata.h"

#include <QVector>

#include <cstddef>
#include <memory>

namespace CameraMetadata {

// Takes the counting samples out of metadata packets, one packet after
// another, with a parser whose memory is kept for the next packet. Each text
// is validated and walked where it lies; nothing but the samples is copied
// out. A text the fast parser refuses goes to Qt's JSON parser
// (parseCountingInfoWithQt), so malformed texts give the same warnings and
// results as they always did. One per import job: not for several threads.
class CountingInfoReader
{
public:
    // Bytes that must be readable after a text for it to be parsed in place.
    static const std::size_t Padding;

    CountingInfoReader();
    ~CountingInfoReader();
    CountingInfoReader(const CountingInfoReader &) = delete;
    CountingInfoReader &operator=(const CountingInfoReader &) = delete;

    // Appends the samples of the UTF-8 text at `text` (`size` bytes, no NUL
    // among them) to `samples`, in document order; the times as in
    // parseCountingInfo. `readable` is how many bytes at `text` may be read:
    // with `Padding` of them to spare after the text it is parsed in place,
    // otherwise it is first copied into a buffer kept for the next text.
    void read(const char *text, std::size_t size, std::size_t readable, qint64 packetTime,
              QVector<CountingInfo> *samples);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

} // namespace CameraMetadata
