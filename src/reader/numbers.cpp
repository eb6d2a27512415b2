#include "reader/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagnostics/diagnostics.h"
#include "reader/expressions.h"
#include "state/state.h"

namespace velmot {

namespace {

// The value text of the constant that token names (a name begins with a
// capital letter), or nullptr.
inline const Text<KON_LENG>* constant_named(std::string_view token) {
    if (G.KONST_INDEX.empty() || token.empty() || token[0] < 'A' || token[0] > 'Z') return nullptr;
    if (token.size() > NAME_LENG) return nullptr;  // longer than every name in the table
    const auto found = G.KONST_INDEX.find(token);
    return found == G.KONST_INDEX.end() ? nullptr : &G.KONST_WERT[found->second];
}

void substitute_constant() {
    if (const Text<KON_LENG>* value = constant_named(G.ST.view())) G.ST.assign(value->view());
}

inline int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Reads the hexadecimal digits st[from..to) into v.
uint32_t read_hex(int from, int to) {
    uint32_t v = 0;
    for (int i = from; i < to; ++i) {
        const int d = digit_value(G.ST.at(i));
        if (d >= 16)
            G.KONSTANTE = false;
        else
            v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

// A decimal literal: optional sign, digits with an optional point and
// fraction (at least one digit), optional E with optional sign and digits.
bool decimal_literal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && s[i] == 'E') {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        int exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

// Speed: most literals are short, such as 1.5 or 6.5E3, and need no
// general conversion. With at most 15 significant digits the digits form an
// integer m that a double holds exactly, and for an exponent e of at most 22
// so does 10^|e|; one multiplication or division of the two is then rounded
// correctly, as the general conversion rounds. The same holds for a float
// with m at most 2^24 and e of at most 10. Returns false for every other
// literal (s is a valid decimal literal).
bool short_decimal(std::string_view s, bool single, double& r, float& f) {
    static constexpr double DOUBLE_POWER[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    static constexpr float FLOAT_POWER[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    std::size_t i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '+' || s[0] == '-') ++i;
    uint64_t m = 0;
    int significant = 0;  // digits in m from the first one that is not 0
    int exponent = 0;
    bool fraction = false;
    for (; i < s.size() && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            fraction = true;
            continue;
        }
        if (m != 0 || s[i] != '0') {
            if (++significant > 15) return false;
            m = m * 10 + static_cast<uint64_t>(s[i] - '0');
        }
        if (fraction) --exponent;
    }
    if (i < s.size()) {  // E, an optional sign, at least one digit
        ++i;
        const bool minus = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        int written = 0;
        for (; i < s.size(); ++i) {
            written = written * 10 + (s[i] - '0');
            if (written > 99) return false;
        }
        exponent += minus ? -written : written;
    }
    if (exponent < -22 || exponent > 22) return false;
    if (single && (m > (uint64_t{1} << 24) || exponent < -10 || exponent > 10)) return false;
    const double dm = static_cast<double>(m);
    r = exponent >= 0 ? dm * DOUBLE_POWER[exponent] : dm / DOUBLE_POWER[-exponent];
    if (negative) r = -r;
    if (single) {
        const float fm = static_cast<float>(m);
        f = exponent >= 0 ? fm * FLOAT_POWER[exponent] : fm / FLOAT_POWER[-exponent];
        if (negative) f = -f;
    }
    return true;
}

}  // namespace

int32_t SINGLE_INT(float d) {
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return static_cast<int32_t>(bits);
}

void DOUBLE_INT(double d, int32_t& ms, int32_t& ls) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    ms = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    ls = static_cast<int32_t>(static_cast<uint32_t>(bits));
}

namespace {

// Whether a label operand with a constant offset, TAB+4 or TAB-2*SIZE, also
// written with the suffix :D of a four-byte displacement.
bool label_with_offset(std::string_view token) {
    if (token.size() > 2 && token[token.size() - 2] == ':') token.remove_suffix(2);
    std::string label;
    int32_t offset = 0;
    return SPLIT_LABEL_OFFSET(token, label, offset);
}

// A token that is no number form may be a constant expression (COUNT*4+2):
// its value, or a clear error; a label with an offset (TAB+4) stays no
// number, for the caller to judge.
void expression(std::string_view written) {
    const std::string token(written);  // written may be ST itself
    G.ST.assign(token);
    const ExprResult r = EVAL_EXPRESSION(token, 32);
    ErrorNumber error = SYNTAX;
    switch (r.status) {
        case ExprStatus::OK:
            G.KONSTANTE = true;
            G.ZAHL = static_cast<int32_t>(r.value);
            return;
        case ExprStatus::DIV_ZERO: error = E_DIV_ZERO; break;
        case ExprStatus::RANGE: error = E_CONST_RANGE; break;
        case ExprStatus::UNKNOWN_NAME: error = E_UNKNOWN_NAME; break;
        case ExprStatus::SYNTAX: error = SYNTAX; break;
    }
    if (label_with_offset(token)) return;
    if (r.status == ExprStatus::UNKNOWN_NAME && G.DEFER_LABELS && SCAN_EXPRESSION(token, 0).end == token.size()) {
        // Labels, where the caller can wait for their addresses: a value of
        // no quick form and no power of two stands in until then.
        G.ZAHL_DEFERRED = true;
        G.KONSTANTE = true;
        G.ZAHL = INT32_MAX;
        return;
    }
    SHOW_ERROR(error);
    G.KONSTANTE = true;
    G.ZAHL = 0;
}

// Adds a digit to a literal of 32 bits; false when it no longer fits.
inline bool add_digit(uint64_t& v, uint32_t base, uint32_t digit) {
    v = v * base + digit;
    return v <= 0xFFFFFFFFu;
}

// Every form that the one pass of GET_ZAHL does not read.
[[gnu::noinline]] void get_zahl_general() {
    G.KONSTANTE = true;
    if (G.ST.empty()) {
        G.KONSTANTE = false;
        return;
    }
    // The number is read from a view: the token, or the value text of the
    // constant it names. ST itself changes only at the end, as the reader
    // leaves it: the value text of a constant, without its sign.
    const std::string_view token = G.ST.view();
    const Text<KON_LENG>* const value = constant_named(token);
    const bool substituted = value != nullptr;
    std::string_view s = substituted ? value->view() : token;
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    bool negative = false;
    bool signed_ = false;
    if (at(0) == '+' || at(0) == '-') {
        negative = at(0) == '-';
        signed_ = true;
        s.remove_prefix(1);
    }
    uint64_t v = 0;
    bool number = true;
    bool fits = true;  // the literal fits in 32 bits
    const std::size_t len = s.size();
    const char first = at(0);
    if (first == 'B' || first == 'X') {
        if (len > 2 && s[1] == '\'') {
            const uint32_t base = first == 'B' ? 2 : 16;
            for (std::size_t i = 2; i < len; ++i) {
                const int d = digit_value(s[i]);
                if (static_cast<uint32_t>(d) >= base)
                    number = false;
                else
                    fits &= add_digit(v, base, static_cast<uint32_t>(d));
            }
        } else {
            number = false;
        }
    } else if (first == '\'') {
        // Characters between two quotes; one followed by more, as 'A'+1,
        // is an expression.
        const std::size_t close = s.find('\'', 1);
        if (len > 6 || (close != std::string_view::npos && close + 1 < len)) {
            number = false;
        } else {
            for (std::size_t i = 1; i + 1 < len; ++i) v = v * 256 + static_cast<unsigned char>(s[i]);
        }
    } else {
        for (std::size_t i = 0; i < len; ++i) {
            const char c = s[i];
            if (c >= '0' && c <= '9')
                fits &= add_digit(v, 10, static_cast<uint32_t>(c - '0'));
            else
                number = false;
        }
    }
    G.KONSTANTE = number;
    if (number) {
        if (!fits) SHOW_ERROR(E_CONST_RANGE);  // a literal wider than 32 bits
        const uint32_t low = static_cast<uint32_t>(v);
        G.ZAHL = static_cast<int32_t>(negative ? 0u - low : low);
    } else if (IS_EXPRESSION(token) || (substituted && IS_EXPRESSION(value->view())) ||
               (signed_ && !substituted && constant_named(s) != nullptr)) {
        // An expression, a constant whose value is one, or a constant with a
        // sign in front (-SIZE): ST stays the token as written.
        expression(token);
        return;
    }
    if (substituted)
        G.ST.assign(s);
    else if (signed_)
        G.ST.erase_first();
}

}  // namespace

void GET_ZAHL() {
    // Speed: the common token, a plain decimal with or without one sign, in
    // one pass. No constant name begins with a digit or a sign, so there is
    // nothing to substitute; ST loses its sign as with every other form.
    {
        const int n = G.ST.size();
        const char* const p = G.ST.data();
        const int first = n > 0 && (p[0] == '-' || p[0] == '+') ? 1 : 0;
        // At most nine digits: they always fit in 32 bits.
        if (first < n && n - first <= 9 && static_cast<unsigned char>(p[first] - '0') <= 9) {
            uint32_t v = 0;
            int i = first;
            for (; i < n; ++i) {
                const unsigned d = static_cast<unsigned char>(p[i] - '0');
                if (d > 9) break;
                v = v * 10 + d;
            }
            if (i == n) {
                G.KONSTANTE = true;
                if (first == 1) {
                    G.ZAHL = static_cast<int32_t>(p[0] == '-' ? 0u - v : v);
                    G.ST.erase_first();
                } else {
                    G.ZAHL = static_cast<int32_t>(v);
                }
                return;
            }
        }
    }
    get_zahl_general();
}

void GET_FLOAT() {
    G.KONSTANTE = true;
    if (G.ST.empty()) {
        G.KONSTANTE = false;
        G.ZAHL = 0;
        return;
    }
    substitute_constant();
    if (G.ST.at(0) == 'X' && G.ST.at(1) == '\'') {
        // The bit pattern itself, most significant digit first.
        if (G.ST.size() != 2 * G.IMME + 2) {
            SHOW_ERROR(SYNTAX);
            G.ZAHL = 0;
            return;
        }
        uint32_t v = read_hex(2, 10);
        if (G.IMME == 8) {
            G.ZAHL_HIGH = static_cast<int32_t>(v);
            v = read_hex(10, 18);
        }
        G.ZAHL = static_cast<int32_t>(v);
        return;
    }
    if (!decimal_literal(G.ST.view())) {
        G.KONSTANTE = false;
        G.ZAHL = 0;
        return;
    }
    {
        double r;
        float f;
        if (short_decimal(G.ST.view(), G.IMME == 4, r, f)) {
            int32_t low;
            DOUBLE_INT(r, G.ZAHL_HIGH, low);
            G.ZAHL = G.IMME == 4 ? SINGLE_INT(f) : low;
            return;
        }
    }
    const std::string text = G.ST.str();
    // Both conversions round correctly, each directly to its own format.
    const double r = std::strtod(text.c_str(), nullptr);
    int32_t low;
    DOUBLE_INT(r, G.ZAHL_HIGH, low);
    if (G.IMME == 4) {
        const float f = std::strtof(text.c_str(), nullptr);
        if (std::isinf(f)) SHOW_ERROR(E_CONST_RANGE);
        G.ZAHL = SINGLE_INT(f);
    } else {
        if (std::isinf(r)) SHOW_ERROR(E_CONST_RANGE);
        G.ZAHL = low;
    }
}

}  // namespace velmot
