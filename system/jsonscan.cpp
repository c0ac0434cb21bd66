/*
 * Checks that a whole text is one JSON object by a single recursive-descent pass of the cursor `p`
 * towards `end`, without building any values. `document` demands an object at the top, `value`
 * picks a rule from the first character, and `container` serves both objects and arrays, passing
 * the depth down so every kind of nesting counts against one limit. Each rule returns false at the
 * first byte it does not accept and leaves `p` wherever it stopped, so any failure ends the whole
 * scan.
 */
#include "jsonscan.h"

#include <cstring>

namespace {

// Containers opened at depth 64 or more are refused; the top object is depth 0, so at most 64
// levels can be open at once.
constexpr int MaxDepth = 64;

class Scanner
{
public:
    Scanner(const char *text, std::size_t size) : p(text), end(text + size) {}

    bool document()
    {
        space();
        // A top-level array or scalar gives false here, before any scanning.
        if (p == end || *p != '{' || !value(0))
            return false;
        space();
        // Any non-space byte after the closing brace makes the whole text false.
        return p == end;
    }

private:
    const char *p;
    const char *end;

    void space()
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char *word)
    {
        const std::size_t n = std::strlen(word);
        // Length is checked before comparing, so a text that ends in "tru" gives false without
        // reading past `end`.
        if (std::size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    }

    // Number of digits read; 0 when there are none.
    long digits()
    {
        const char *start = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return long(p - start);
    }

    // Qt refuses numbers that overflow or underflow a double, so only
    // magnitudes well inside its range count as plain: at most 200 integer
    // and 200 fraction digits, exponents of at most two digits.
    bool number()
    {
        if (p != end && *p == '-')
            ++p;
        // A leading zero takes no further integer digits: for "012" this reads "0" and returns
        // true, and the caller then finds '1' where a comma or a closing bracket must be, so the
        // scan fails.
        if (p != end && *p == '0') {
            ++p;
        } else {
            const long integerDigits = digits();
            if (integerDigits == 0 || integerDigits > 200)
                return false;
        }
        if (p != end && *p == '.') {
            ++p;
            const long fractionDigits = digits();
            if (fractionDigits == 0 || fractionDigits > 200)
                return false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            const long exponentDigits = digits();
            if (exponentDigits == 0 || exponentDigits > 2)
                return false;
        }
        return true;
    }

    bool string()
    {
        ++p;  // opening quote
        while (p != end) {
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"')
                return true;
            // Refusing backslashes means escapes never need decoding, and refusing bytes of 0x80
            // and above means UTF-8 never needs checking.
            if (c == '\\' || c < 0x20 || c >= 0x80)
                return false;
        }
        return false;
    }

    bool value(int depth)
    {
        space();
        if (p == end)
            return false;
        switch (*p) {
        case '{':
            return container(depth, '}', true);
        case '[':
            return container(depth, ']', false);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            // Any other character goes here: 'x' or a lone '-' leaves zero digits, so the number
            // fails.
            return number();
        }
    }

    bool container(int depth, char close, bool object)
    {
        if (depth >= MaxDepth)
            return false;
        ++p;
        space();
        // An empty object or array closes at once, with no member.
        if (p != end && *p == close) {
            ++p;
            return true;
        }
        for (;;) {
            if (object) {
                space();
                if (p == end || *p != '"' || !string())
                    return false;
                space();
                if (p == end || *p++ != ':')
                    return false;
            }
            if (!value(depth + 1))
                return false;
            space();
            if (p == end)
                return false;
            // A trailing comma such as "[1,]" loops once more, and `value` then meets ']', which
            // `number` refuses.
            const char c = *p++;
            if (c == close)
                return true;
            if (c != ',')
                return false;
        }
    }
};

} // namespace

// Texts over 1 MiB are false at once, without being scanned.
bool isPlainJsonObject(const char *text, std::size_t size)
{
    // Far beyond any metadata packet, far below the parser's own limits.
    if (size > (std::size_t(1) << 20))
        return false;
    return Scanner(text, size).document();
}
