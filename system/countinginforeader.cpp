#include "countinginforeader.h"

#include <simdjson.h>

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CameraMetadata {

using namespace std::string_view_literals;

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
// pointing past the last one. A floating zero is a 'd' word followed by the
// bits of +0.0 or -0.0, and no other pair of neighbours looks like that: a
// word after a number's value is a type word, never 0 or 1 << 63. So the
// pairs can be checked without telling words apart, four at a time where the
// processor has AVX2: a busy packet's tape is some 250 words, and a branchy
// walk over them cost a seventh of the parse.
bool floatingZeroAt(const uint64_t *tape, uint64_t i)
{
    return (tape[i] << 1) == 0 && (tape[i - 1] >> 56) == 'd';
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define COUNTPROOF_AVX2_SCAN 1
typedef uint64_t Words4 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) bool hasFloatingZeroAvx2(const uint64_t *tape, uint64_t end)
{
    Words4 found = {0, 0, 0, 0};
    uint64_t i = 2;
    for (; i + 4 <= end; i += 4) {
        Words4 words, before;
        std::memcpy(&words, tape + i, sizeof words);
        std::memcpy(&before, tape + i - 1, sizeof before);
        found |= ((words << 1) == 0) & ((before >> 56) == 'd');
    }
    for (; i < end; ++i) {
        if (floatingZeroAt(tape, i))
            return true;
    }
    return (found[0] | found[1] | found[2] | found[3]) != 0;
}
#endif

bool hasFloatingZero(const simdjson::dom::document &document)
{
    const uint64_t *tape = document.tape.get();
    const uint64_t end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
#ifdef COUNTPROOF_AVX2_SCAN
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return hasFloatingZeroAvx2(tape, end);
#endif
    for (uint64_t i = 2; i < end; ++i) {
        if (floatingZeroAt(tape, i))
            return true;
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
bool lastArray(const simdjson::dom::object &object, std::string_view key,
               simdjson::dom::array *array)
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
    // A camera has a handful of rules: their names are made once and shared
    // by every sample.
    std::vector<std::pair<std::string, QString>> names;

    // False when the text must go to Qt's parser: simdjson refused it, or Qt
    // would refuse what simdjson took (a scalar at the top, an underflow).
    bool parse(const char *text, std::size_t size, std::size_t readable, qint64 packetTime,
               QVector<CountingInfo> *samples);
    void takeSample(const simdjson::dom::element &value, qint64 packetTime,
                    QVector<CountingInfo> *samples);
    QString name(std::string_view utf8);
};

bool CountingInfoReader::Parser::parse(const char *text, std::size_t size, std::size_t readable,
                                       qint64 packetTime, QVector<CountingInfo> *samples)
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
    if (!lastArray(root.get_object().value_unsafe(), "Data"sv, &elements))
        return true;
    for (const simdjson::dom::element element : elements) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            continue;
        simdjson::dom::array list;
        if (!lastArray(object, "CountingInfo"sv, &list))
            continue;
        for (const simdjson::dom::element value : list)
            takeSample(value, packetTime, samples);
    }
    return true;
}

// A sample that is no object still counts, with zeros and an empty name.
void CountingInfoReader::Parser::takeSample(const simdjson::dom::element &value,
                                            qint64 packetTime, QVector<CountingInfo> *samples)
{
    CountingInfo info;  // repeated keys: the last one counts, as in Qt
    std::string_view ruleName;
    std::string_view time;
    simdjson::dom::object sample;
    if (value.get_object().get(sample) == simdjson::SUCCESS) {
        for (const simdjson::dom::key_value_pair field : sample) {
            if (field.key == "In"sv)
                info.in = toInt(field.value);
            else if (field.key == "Out"sv)
                info.out = toInt(field.value);
            else if (field.key == "RuleName"sv)
                ruleName = toStringView(field.value);
            else if (field.key == "Time"sv)
                time = toStringView(field.value);
        }
    }
    info.ruleName = name(ruleName);
    info.time = packetTime > 0 ? packetTime
                               : isoTimeMs(QString::fromUtf8(time.data(), int(time.size())));
    samples->append(info);
}

QString CountingInfoReader::Parser::name(std::string_view utf8)
{
    for (const auto &known : names) {
        if (known.first == utf8)
            return known.second;
    }
    const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
    if (names.size() < 32)
        names.emplace_back(std::string(utf8), text);
    return text;
}

CountingInfoReader::CountingInfoReader() : m_parser(new Parser) {}

CountingInfoReader::~CountingInfoReader() = default;

void CountingInfoReader::read(const char *text, std::size_t size, std::size_t readable,
                              qint64 packetTime, QVector<CountingInfo> *samples)
{
    // The fast parser says no before it takes any sample.
    if (size <= MaxText && m_parser->parse(text, size, readable, packetTime, samples))
        return;
    for (const CountingInfo &info :
         parseCountingInfoWithQt(QByteArray::fromRawData(text, int(size)), packetTime))
        samples->append(info);
}

} // namespace CameraMetadata
