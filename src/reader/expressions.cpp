#include "reader/expressions.h"

#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

constexpr int MAX_DEPTH = 16;  // constants defined by constants, at most this deep

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '$'; }
inline bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }
// The characters that are operators, and the opening parenthesis of a
// group, as a table: IS_EXPRESSION asks for each character of many tokens.
struct OperatorTable {
    bool is[256];
    constexpr OperatorTable() : is() {
        for (unsigned char c : {'+', '-', '*', '/', '%', '<', '>', '&', '^', '|', '~', '(', '!', '='}) is[c] = true;
    }
};
constexpr OperatorTable OPERATORS;

inline bool is_operator(char c) { return OPERATORS.is[static_cast<unsigned char>(c)]; }

// A recursive-descent evaluator over one text; the first fault stops it.
class Evaluator {
public:
    Evaluator(std::string_view text, int bits, int depth, NameValue labels)
        : text_(text), bits_(bits), depth_(depth), labels_(labels) {}

    ExprResult run() {
        int64_t v = parse_logical_or();
        if (result_.status == ExprStatus::OK && pos_ != text_.size()) fail(ExprStatus::SYNTAX);
        if (result_.status == ExprStatus::OK) result_.value = v;
        return result_;
    }

private:
    // The value as the width holds it: 32-bit results wrap to 32 bits.
    int64_t norm(uint64_t v) const {
        return bits_ == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)))
                           : static_cast<int64_t>(v);
    }

    void fail(ExprStatus s, std::string name = std::string()) {
        if (result_.status != ExprStatus::OK) return;
        result_.status = s;
        result_.name = std::move(name);
    }

    bool ok() const { return result_.status == ExprStatus::OK; }
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

    // || and &&: 1 or 0. The right side of a decided one is read, but a
    // division by zero in it is none (as C does not evaluate it).
    int64_t parse_logical_or() {
        int64_t v = parse_logical_and();
        while (ok() && peek() == '|' && peek(1) == '|') {
            pos_ += 2;
            if (v != 0) ++skipped_;
            const int64_t r = parse_logical_and();
            if (v != 0) --skipped_;
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }

    int64_t parse_logical_and() {
        int64_t v = parse_or();
        while (ok() && peek() == '&' && peek(1) == '&') {
            pos_ += 2;
            if (v == 0) ++skipped_;
            const int64_t r = parse_or();
            if (v == 0) --skipped_;
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }

    int64_t parse_or() {
        int64_t v = parse_xor();
        while (ok() && peek() == '|' && peek(1) != '|') {
            ++pos_;
            v = norm(static_cast<uint64_t>(v) | static_cast<uint64_t>(parse_xor()));
        }
        return v;
    }

    int64_t parse_xor() {
        int64_t v = parse_and();
        while (ok() && peek() == '^') {
            ++pos_;
            v = norm(static_cast<uint64_t>(v) ^ static_cast<uint64_t>(parse_and()));
        }
        return v;
    }

    int64_t parse_and() {
        int64_t v = parse_equality();
        while (ok() && peek() == '&' && peek(1) != '&') {
            ++pos_;
            v = norm(static_cast<uint64_t>(v) & static_cast<uint64_t>(parse_equality()));
        }
        return v;
    }

    // == and !=, then < <= > >=: 1 or 0, comparing signed values.
    int64_t parse_equality() {
        int64_t v = parse_relational();
        while (ok() && (peek() == '=' || peek() == '!') && peek(1) == '=') {
            const bool equal = peek() == '=';
            pos_ += 2;
            const int64_t r = parse_relational();
            v = (v == r) == equal ? 1 : 0;
        }
        return v;
    }

    int64_t parse_relational() {
        int64_t v = parse_shift();
        for (;;) {
            const char c = peek();
            if (!ok() || (c != '<' && c != '>') || peek(1) == c) break;  // << and >> are shifts
            const bool or_equal = peek(1) == '=';
            pos_ += or_equal ? 2 : 1;
            const int64_t r = parse_shift();
            const bool holds = c == '<' ? (or_equal ? v <= r : v < r) : (or_equal ? v >= r : v > r);
            v = holds ? 1 : 0;
        }
        return v;
    }

    int64_t parse_shift() {
        int64_t v = parse_sum();
        while (ok() && ((peek() == '<' && peek(1) == '<') || (peek() == '>' && peek(1) == '>'))) {
            const bool left = peek() == '<';
            pos_ += 2;
            const int64_t n = parse_sum();
            if (n < 0 || n >= bits_)
                v = left || v >= 0 ? 0 : -1;  // every bit shifted out
            else if (left)
                v = norm(static_cast<uint64_t>(v) << n);
            else
                v = v >> n;  // arithmetic: the sign fills in
        }
        return v;
    }

    int64_t parse_sum() {
        int64_t v = parse_product();
        while (ok() && (peek() == '+' || peek() == '-')) {
            const bool plus = peek() == '+';
            ++pos_;
            const uint64_t r = static_cast<uint64_t>(parse_product());
            v = norm(plus ? static_cast<uint64_t>(v) + r : static_cast<uint64_t>(v) - r);
        }
        return v;
    }

    int64_t parse_product() {
        int64_t v = parse_unary();
        while (ok() && (peek() == '*' || peek() == '/' || peek() == '%')) {
            const char op = peek();
            ++pos_;
            const int64_t r = parse_unary();
            if (!ok()) break;
            if (op == '*') {
                v = norm(static_cast<uint64_t>(v) * static_cast<uint64_t>(r));
            } else if (r == 0) {
                if (skipped_ == 0) fail(ExprStatus::DIV_ZERO);
                v = 0;
            } else if (r == -1) {
                // The one quotient that overflows wraps around, like the rest.
                v = op == '/' ? norm(0 - static_cast<uint64_t>(v)) : 0;
            } else {
                v = op == '/' ? v / r : v % r;
            }
        }
        return v;
    }

    int64_t parse_unary() {
        const char c = peek();
        if (c == '-' || c == '~' || c == '+' || c == '!') {
            ++pos_;
            const uint64_t v = static_cast<uint64_t>(parse_unary());
            if (c == '!') return v == 0 ? 1 : 0;
            return c == '-' ? norm(0 - v) : c == '~' ? norm(~v) : norm(v);
        }
        return parse_term();
    }

    // Adds a digit to a literal; a literal wider than the bits is an error.
    uint64_t add_digit(uint64_t v, uint64_t base, uint64_t digit) {
        const uint64_t limit = bits_ == 32 ? 0xFFFFFFFFu : ~uint64_t{0};
        if (v > (limit - digit) / base) {
            fail(ExprStatus::RANGE);
            return v;
        }
        return v * base + digit;
    }

    int64_t parse_term() {
        const char c = peek();
        if ((c == 'X' || c == 'B') && peek(1) == '\'') {
            const uint64_t base = c == 'X' ? 16 : 2;
            pos_ += 2;
            uint64_t v = 0;
            int digits = 0;
            for (;; ++pos_, ++digits) {
                const char d = peek();
                const uint64_t value = is_digit(d) ? static_cast<uint64_t>(d - '0')
                                       : (d >= 'A' && d <= 'F') ? static_cast<uint64_t>(d - 'A' + 10)
                                                                : 99;
                if (value >= base) break;
                v = add_digit(v, base, value);
            }
            if (digits == 0 || is_name_char(peek())) fail(ExprStatus::SYNTAX);
            return norm(v);
        }
        if (is_digit(c)) {
            // A local label reference, 1B or 1F, is a name.
            std::size_t end = pos_;
            while (is_digit(peek(end - pos_))) ++end;
            const char after = end < text_.size() ? text_[end] : '\0';
            if ((after == 'B' || after == 'F') && !is_name_char(end + 1 < text_.size() ? text_[end + 1] : '\0')) {
                const std::size_t start = pos_;
                pos_ = end + 1;
                return constant(text_.substr(start, pos_ - start));
            }
            uint64_t v = 0;
            while (is_digit(peek())) v = add_digit(v, 10, static_cast<uint64_t>(text_[pos_++] - '0'));
            if (is_name_char(peek())) fail(ExprStatus::SYNTAX);
            return norm(v);
        }
        if (c == '(') {
            ++pos_;
            const int64_t v = parse_logical_or();
            if (ok() && peek() != ')') fail(ExprStatus::SYNTAX);
            ++pos_;
            return v;
        }
        if (c == '\'') {
            // One to four characters in quotes, the first most significant.
            const std::size_t close = text_.find('\'', pos_ + 1);
            if (close == std::string_view::npos || close == pos_ + 1 || close - pos_ > 5) {
                fail(ExprStatus::SYNTAX);
                return 0;
            }
            uint64_t v = 0;
            for (std::size_t i = pos_ + 1; i < close; ++i) v = v * 256 + static_cast<unsigned char>(text_[i]);
            pos_ = close + 1;
            return norm(v);
        }
        if (is_name_start(c)) {
            const std::size_t start = pos_;
            while (is_name_char(peek())) ++pos_;
            return constant(text_.substr(start, pos_ - start));
        }
        fail(ExprStatus::SYNTAX);
        return 0;
    }

    int64_t constant(std::string_view name) {
        const auto found = G.KONST_INDEX.find(name);
        if (found == G.KONST_INDEX.end()) {
            int64_t value = 0;
            if (labels_ != nullptr && labels_(name, value)) return norm(static_cast<uint64_t>(value));
            fail(ExprStatus::UNKNOWN_NAME, std::string(name));
            return 0;
        }
        if (depth_ >= MAX_DEPTH) {
            fail(ExprStatus::SYNTAX);  // a constant defined by itself
            return 0;
        }
        const ExprResult r = Evaluator(G.KONST_WERT[found->second].view(), bits_, depth_ + 1, labels_).run();
        if (r.status != ExprStatus::OK) fail(r.status, r.name);
        return r.value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int bits_;
    int depth_;
    NameValue labels_;
    int skipped_ = 0;  // within the right side of a decided && or ||
    ExprResult result_;
};

}  // namespace

bool IS_EXPRESSION(std::string_view text) {
    if (!text.empty() && text[0] == '$') return false;  // $, $+n, $-n: relative to the instruction
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size(); ++i)
        if (is_operator(text[i])) return true;
    return false;
}

ExprResult EVAL_EXPRESSION(std::string_view text, int bits, NameValue labels) {
    return Evaluator(text, bits, 0, labels).run();
}

bool SPLIT_LABEL_OFFSET(std::string_view text, std::string& name, int32_t& offset) {
    // The label: a name, or a local label reference such as 1B or 1F.
    const bool local = !text.empty() && is_digit(text[0]);
    if (text.empty() || (!is_name_start(text[0]) && !local) || text[0] == '$') return false;
    std::size_t i = 1;
    while (i < text.size() && is_name_char(text[i])) ++i;
    if (local && LOCAL_REFERENCE(text.substr(0, i)) == 0) return false;
    if (i == text.size() || (text[i] != '+' && text[i] != '-')) return false;
    const std::string_view rest = text.substr(i);
    // Operators that bind less than + would apply to the label's address too.
    if (rest.find_first_of("<>&^|=!") != std::string_view::npos) return false;
    const std::string_view head = text.substr(0, i);
    if (G.KONST_INDEX.count(head) > 0) return false;  // a constant: an expression, not a label
    const ExprResult r = EVAL_EXPRESSION(rest, 32);
    if (r.status != ExprStatus::OK) return false;
    name.assign(head);
    offset = static_cast<int32_t>(r.value);
    return true;
}

}  // namespace velmot

namespace velmot {

namespace {

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A scan of an expression's characters, as the evaluator would read them;
// names and numbers are not judged, only where they end.
class ExtentScanner {
public:
    ExtentScanner(std::string_view text, std::size_t from) : text_(text), from_(from), pos_(from) {}

    ExprExtent run() {
        if (!expression(0)) return ExprExtent{};
        extent_.end = pos_;
        // One group that spans it all and holds no group or character
        // constant of its own: a token in parentheses, as the reader reads it.
        extent_.lone_group = first_group_end_ == pos_ && !inner_;
        return extent_;
    }

private:
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? capital(text_[pos_ + ahead]) : '\0';
    }

    // The length of the binary operator at the scan position, 0 for none.
    std::size_t binary_operator() const {
        const char c = peek(), d = peek(1);
        if ((c == '<' || c == '>' || c == '&' || c == '|') && d == c) return 2;  // << >> && ||
        if ((c == '<' || c == '>' || c == '=' || c == '!') && d == '=') return 2;  // <= >= == !=
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '&' || c == '^' || c == '|' ||
            c == '<' || c == '>')
            return 1;
        return 0;
    }

    bool expression(int depth) {
        if (!unary(depth)) return false;
        while (std::size_t n = binary_operator()) {
            pos_ += n;
            if (!unary(depth)) return false;
        }
        return true;
    }

    bool unary(int depth) {
        while (peek() == '-' || peek() == '+' || peek() == '~' || peek() == '!') ++pos_;
        return primary(depth);
    }

    // Whether text is a register or a base of the addressing modes: then
    // its group is an addressing mode, not a part of an expression.
    static bool mode_name(std::string_view text) {
        std::string t;
        for (const char c : text) t.push_back(capital(c));
        if (t.size() == 2 && (t[0] == 'R' || t[0] == 'F') && t[1] >= '0' && t[1] <= '7') return true;
        return t == "FP" || t == "SP" || t == "SB" || t == "PC" || t == "TOS";
    }

    bool primary(int depth) {
        const char c = peek();
        if (c == '(') {
            if (depth >= 64) return false;
            const std::size_t open = pos_++;
            if (depth > 0) inner_ = true;
            if (!expression(depth + 1) || peek() != ')') return false;
            if (mode_name(text_.substr(open + 1, pos_ - open - 1))) return false;
            ++pos_;
            if (open == from_) first_group_end_ = pos_;
            extent_.group = true;
            return true;
        }
        if (c == '\'') {
            // One to four characters up to the closing quote, on this line.
            std::size_t close = pos_ + 1;
            while (close < text_.size() && text_[close] != '\'' && text_[close] != '\r' && text_[close] != '\n')
                ++close;
            if (close >= text_.size() || text_[close] != '\'' || close == pos_ + 1 || close - pos_ > 5) return false;
            pos_ = close + 1;
            extent_.character = true;
            inner_ = true;
            return true;
        }
        if ((c == 'X' || c == 'B') && peek(1) == '\'')
            pos_ += 2;
        else if (!is_name_char(c))
            return false;
        while (is_name_char(peek())) ++pos_;
        return true;
    }

    std::string_view text_;
    std::size_t from_;
    std::size_t pos_;
    std::size_t first_group_end_ = std::string_view::npos;  // behind a group that opens at from_
    bool inner_ = false;  // a group within a group, or a character constant
    ExprExtent extent_;
};

}  // namespace

ExprExtent SCAN_EXPRESSION(std::string_view text, std::size_t from) { return ExtentScanner(text, from).run(); }

namespace {

inline std::string_view source_text() { return G.INFI.text(); }

// Takes the expression at from..extent.end as the token, where it is no
// shorter than what the reader took as the token (up to token_end).
bool take_expression(std::size_t from, std::size_t token_end, const ExprExtent& extent) {
    if (extent.end == std::string_view::npos || extent.end < token_end) return false;
    READ_TOKEN_TEXT(from, extent.end);
    return true;
}

}  // namespace

bool READ_GROUP_EXPRESSION(bool lone_group) {
    if (G.C != '(' || G.INFI.pos() == 0) return false;
    const std::size_t from = G.INFI.pos() - 1;
    const std::string_view text = source_text();
    if (from >= text.size() || text[from] != '(') return false;
    const ExprExtent extent = SCAN_EXPRESSION(text, from);
    if (extent.lone_group && !lone_group) return false;
    return take_expression(from, from + 1, extent);
}

bool EXTEND_EXPRESSION_TOKEN_AT() {
    const bool quote_inside = G.TOKEN_QUOTE;
    G.TOKEN_QUOTE = false;
    const std::string_view text = source_text();
    std::size_t from;
    std::size_t scan_from;
    std::size_t token_end;
    if (G.ST.empty()) {
        // An empty token before a group: the group was the separator.
        if (G.C != '(' || G.INFI.pos() == 0) return false;
        from = scan_from = G.INFI.pos() - 1;
        token_end = from + 1;
    } else {
        if (G.TOKEN_PLACE.file != G.FILE_INDEX) return false;  // an include file ended behind the token
        const char last = G.ST.back();
        const bool at_group = G.C == '(' && (is_operator(last) || G.ST == "@");
        if (!at_group && G.ST.at(0) != '\'' && !quote_inside) return false;
        from = G.TOKEN_POS;
        scan_from = from + (G.ST.at(0) == '@' ? 1 : 0);
        token_end = from + static_cast<std::size_t>(G.ST.size());
    }
    if (scan_from >= text.size()) return false;
    const ExprExtent extent = SCAN_EXPRESSION(text, scan_from);
    if (!extent.group && !extent.character) return false;
    return take_expression(from, token_end, extent);
}

void GETST_VALUE() {
    if (READ_GROUP_EXPRESSION(true)) return;
    GETST();
    EXTEND_EXPRESSION_TOKEN();
}

}  // namespace velmot
