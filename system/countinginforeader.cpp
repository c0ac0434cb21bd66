#include "countinginforeader.h"

#include <simdjson.h>

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace CameraMetadata {

namespace {

// Qt's parser refuses documents nested deeper than 1024; refusing far earlier
// leaves every deep document to Qt, whatever either limit is.
constexpr std::size_t MaxDepth = 256;
// A text above this is left to Qt rather than grow the parser for it.
constexpr std::size_t MaxText = std::size_t(16) << 20;
// Room for a typical packet; the parser grows on demand up to MaxText.
constexpr std::size_t InitialCapacity = 8192;

// QJsonValue::toInt: an integral number in int range, else 0.
qint32 toInt(const simdjson::dom::element &value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64: {
        const int64_t n = value.get_int64().value_unsafe();
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()
                   ? qint32(n)
                   : 0;
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        if (d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max()
            && d == double(qint32(d)))
            return qint32(d);
        return 0;
    }
    default:  // unsigned 64-bit numbers are all above int range
        return 0;
    }
}

std::string_view toStringView(const simdjson::dom::element &value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::string_view();
    return text;
}

// Whether the document holds a floating-point zero anywhere. The tape is
// simdjson's documented layout: one 64-bit word per value with its type in
// the top byte, a number's value in the word after it, and the root word
// pointing past the last one. A linear pass, far cheaper than a tree walk.
bool hasFloatingZero(const simdjson::dom::document &document)
{
    const uint64_t *tape = document.tape.get();
    const uint64_t end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
    for (uint64_t i = 1; i < end; ++i) {
        const auto type = char(tape[i] >> 56);
        if (type == 'd') {
            double value;
            std::memcpy(&value, &tape[++i], sizeof value);
            if (value == 0)
                return true;
        } else if (type == 'l' || type == 'u') {
            ++i;
        }
    }
    return false;
}

// Qt refuses a number that rounds to zero from non-zero digits (below about
// 2.5e-324); simdjson takes it as zero. Such a number needs an exponent of
// three or more digits or, with at most two, some 220 zeros after the point.
// A text with neither holds floating zeros only where it writes zero. Errs
// towards "may": strings are not told apart from numbers.
bool mayUnderflow(const char *text, std::size_t size)
{
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '0') {
            if (++zeros >= 200)
                return true;
            continue;
        }
        zeros = 0;
        if (c == 'e' || c == 'E') {
            std::size_t j = i + 1;
            if (j < size && (text[j] == '+' || text[j] == '-'))
                ++j;
            std::size_t digits = 0;
            while (j < size && text[j] >= '0' && text[j] <= '9') {
                ++digits;
                ++j;
            }
            if (digits >= 3)
                return true;
        }
    }
    return false;
}

// The array under the last `key` of `object` (Qt keeps the last of repeated
// keys); false when that key is missing or holds something else.
bool lastArray(const simdjson::dom::object &object, const char *key, simdjson::dom::array *array)
{
    bool found = false;
    simdjson::dom::element value;
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key == key) {
            value = field.value;
            found = true;
        }
    }
    return found && value.get_array().get(*array) == simdjson::SUCCESS;
}

} // namespace

const std::size_t CountingInfoReader::Padding = simdjson::SIMDJSON_PADDING;

struct CountingInfoReader::Parser
{
    simdjson::dom::parser json{MaxText};
    bool allocated = false;

    // False when the text must go to Qt's parser: simdjson refused it, or Qt
    // would refuse what simdjson took (a scalar at the top, an underflow).
    bool parse(const char *text, std::size_t size, std::size_t readable, qint64 packetTime,
               QList<CountingInfo> *samples);
    static void takeSample(const simdjson::dom::element &value, qint64 packetTime,
                           QList<CountingInfo> *samples);
};

bool CountingInfoReader::Parser::parse(const char *text, std::size_t size, std::size_t readable,
                                       qint64 packetTime, QList<CountingInfo> *samples)
{
    if (!allocated) {
        if (json.allocate(InitialCapacity, MaxDepth) != simdjson::SUCCESS)
            return false;
        allocated = true;
    }
    // In place when the bytes after the text may be read, else through the
    // parser's own padded buffer, which it keeps for the next text.
    const bool inPlace = readable >= size && readable - size >= simdjson::SIMDJSON_PADDING;
    simdjson::dom::element root;
    const simdjson::error_code error =
        inPlace ? json.parse(simdjson::padded_string_view(text, size, readable)).get(root)
                : json.parse(text, size, true).get(root);
    if (error != simdjson::SUCCESS)
        return false;

    const simdjson::dom::element_type rootType = root.type();
    if (rootType == simdjson::dom::element_type::ARRAY)
        return true;  // well-formed, but no object: nothing to read
    if (rootType != simdjson::dom::element_type::OBJECT)
        return false;
    if (hasFloatingZero(json.doc) && mayUnderflow(text, size))
        return false;

    simdjson::dom::array elements;
    if (!lastArray(root.get_object().value_unsafe(), "Data", &elements))
        return true;
    for (const simdjson::dom::element element : elements) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            continue;
        simdjson::dom::array list;
        if (!lastArray(object, "CountingInfo", &list))
            continue;
        for (const simdjson::dom::element value : list)
            takeSample(value, packetTime, samples);
    }
    return true;
}

// A sample that is no object still counts, with zeros and an empty name.
void CountingInfoReader::Parser::takeSample(const simdjson::dom::element &value,
                                            qint64 packetTime, QList<CountingInfo> *samples)
{
    CountingInfo info;  // repeated keys: the last one counts, as in Qt
    std::string_view ruleName;
    std::string_view time;
    simdjson::dom::object sample;
    if (value.get_object().get(sample) == simdjson::SUCCESS) {
        for (const simdjson::dom::key_value_pair field : sample) {
            if (field.key == "In")
                info.in = toInt(field.value);
            else if (field.key == "Out")
                info.out = toInt(field.value);
            else if (field.key == "RuleName")
                ruleName = toStringView(field.value);
            else if (field.key == "Time")
                time = toStringView(field.value);
        }
    }
    info.ruleName = QString::fromUtf8(ruleName.data(), int(ruleName.size()));
    info.time = packetTime > 0 ? packetTime
                               : isoTimeMs(QString::fromUtf8(time.data(), int(time.size())));
    samples->append(info);
}

CountingInfoReader::CountingInfoReader() : m_parser(new Parser) {}

CountingInfoReader::~CountingInfoReader() = default;

void CountingInfoReader::read(const char *text, std::size_t size, std::size_t readable,
                              qint64 packetTime, QList<CountingInfo> *samples)
{
    // The fast parser says no before it takes any sample.
    if (size <= MaxText && m_parser->parse(text, size, readable, packetTime, samples))
        return;
    samples->append(parseCountingInfoWithQt(QByteArray::fromRawData(text, int(size)), packetTime));
}

} // namespace CameraMetadata
