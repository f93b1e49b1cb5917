/*
 * Implements Value's typed access, kind names and equality, and its two text forms. to_text visits
 * the stored alternative, and repr differs from it only for text, which it quotes and escapes.
 * Floats go through real_text, which reshapes the shortest round-trip scientific digits into fixed
 * or exponent form. Byte and text literals share quote_for and append_escaped. Text is walked one
 * UTF-8 character at a time, so multi-byte characters pass through whole.
 */
#include "ltsb/host/value.hpp"

#include "ltsb/host/utf8.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ltsb {
namespace {

// Every typed accessor goes through here. The returned reference points into the variant, so it is
// valid only while the Value is unchanged. On a mismatch the message uses kind_name, e.g.
// "expected int, got str".
template <class T> const T& as(const Value::Storage& v, const Value& whole, const char* wanted) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw TypeError(std::string("expected ") + wanted + ", got " + whole.kind_name());
}

// The shortest digits that read back as the same value, written in fixed notation for decimal
// exponents from -4 to 15 and in scientific notation (at least two exponent digits) outside,
// always with a '.' or an 'e': 10.0, 1500.0, 0.0001, 1e-05, 1e+16, 1.5e+16.
std::string real_text(double d) {
    // These are handled first because their to_chars text has no 'e' for the parsing below to
    // find.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    std::array<char, 32> buf{};
    // Scientific format with no precision gives the shortest digits that round-trip, e.g. 1500.0
    // becomes "1.5e+03".
    const auto end =
        std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific).ptr;
    const std::string_view shortest(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const std::size_t e = shortest.find('e');
    const bool negative = shortest.front() == '-';
    std::string digits;
    // Keeps only the mantissa digits, dropping sign and point: "1.5" becomes "15".
    for (const char c : shortest.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped; a '-' is kept and parsed. "e+03"
    // gives 3 and "e-05" gives -5.
    std::from_chars(shortest.data() + e + (shortest[e + 1] == '+' ? 2 : 1),
                    shortest.data() + shortest.size(), exponent);
    std::string out = negative ? "-" : "";
    // 1e16 has digits "1" and exponent 16, giving "1e+16"; 1.5e16 gives "1.5e+16". The %02d pads
    // 1e-05 to two exponent digits.
    if (exponent < -4 || exponent > 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + tail;
    }
    // 0.0001 has digits "1" and exponent -4: "0." plus three zeros plus "1".
    if (exponent < 0)
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // 1500.0 has digits "15", exponent 3 and 4 whole places, giving "15" + "00" + ".0". Zero comes
    // from "0e+00" as "0.0".
    if (digits.size() <= whole)
        return out + digits + std::string(whole - digits.size(), '0') + ".0";
    // 2.5 has digits "25" and exponent 0, so one whole digit: "2.5".
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string hex_escape(unsigned value) {
    char hex[5];
    // Callers pass single bytes, so two hex digits plus "\x" and the terminator fit the five
    // chars.
    std::snprintf(hex, sizeof hex, "\\x%02x", value);
    return hex;
}

// The quote the original environment picks: single, unless the text holds single quotes and no
// double ones.
char quote_for(const std::string& s) {
    const bool has_single = s.find('\'') != std::string::npos;
    const bool has_double = s.find('"') != std::string::npos;
    // "it's" gets double quotes. Text holding both quotes keeps single ones, and append_escaped
    // escapes them.
    return (has_single && !has_double) ? '"' : '\'';
}

// Appends one byte as it stands inside a literal quoted with `quote`: the usual escapes, the
// quote and the backslash escaped, and any other byte as it is when `plain`, else as \xNN.
void append_escaped(std::string& out, unsigned char c, char quote, bool plain) {
    // Tab, line feed, carriage return and backslash take their short escapes before any other
    // test, whether or not the byte is plain.
    switch (c) {
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\\':
        out += "\\\\";
        return;
    default:
        break;
    }
    // Only the chosen quote needs a backslash; the other quote is printable and goes through
    // plain.
    if (c == static_cast<unsigned char>(quote)) {
        out += '\\';
        out += static_cast<char>(c);
    } else if (plain) {
        out += static_cast<char>(c);
    } else {
        out += hex_escape(c);
    }
}

std::string bytes_repr(const std::string& b) {
    const char quote = quote_for(b);
    std::string out = "b";
    out += quote;
    for (const unsigned char c : b)
        append_escaped(out, c, quote, c >= 0x20 && c < 0x7f);
    out += quote;
    return out;
}

// Controls (C0, DEL and the two-byte C1) are escaped as the original environment shows them;
// every other character, and a byte that begins none, is shown as it is.
std::string text_repr(const std::string& t) {
    const char quote = quote_for(t);
    std::string out(1, quote);
    for (std::string_view rest = t; !rest.empty();) {
        std::size_t length = host::utf8::first_char(rest);
        // A malformed or cut-off sequence is taken one byte at a time. A stray high byte is not a
        // control, so it is copied as it is.
        if (length == 0 || length == host::utf8::incomplete) length = 1;
        const std::string_view character = rest.substr(0, length);
        rest.remove_prefix(length);
        const bool control = host::utf8::is_control(character);
        if (length == 1)
            append_escaped(out, static_cast<unsigned char>(character[0]), quote, !control);
        else if (control)
            out += hex_escape(static_cast<unsigned char>(character.back()));
        else
            out += character;
    }
    out += quote;
    return out;
}

} // namespace

const Text& Value::text() const {
    return as<Text>(v_, *this, "str");
}
const Bytes& Value::bytes() const {
    return as<Bytes>(v_, *this, "bytes");
}
std::int64_t Value::integer() const {
    return as<std::int64_t>(v_, *this, "int");
}
double Value::real() const {
    return as<double>(v_, *this, "float");
}
bool Value::truth() const {
    return as<bool>(v_, *this, "bool");
}
const List& Value::list() const {
    return as<List>(v_, *this, "list");
}
const FunctionPtr& Value::function() const {
    return as<FunctionPtr>(v_, *this, "function");
}

std::string Value::kind_name() const {
    struct {
        std::string operator()(std::monostate) const { return "None"; }
        std::string operator()(const Text& t) const { return t.kind.empty() ? "str" : t.kind; }
        std::string operator()(std::int64_t) const { return "int"; }
        std::string operator()(double) const { return "float"; }
        std::string operator()(bool) const { return "bool"; }
        std::string operator()(const Bytes&) const { return "bytes"; }
        std::string operator()(const List&) const { return "list"; }
        std::string operator()(const FunctionPtr&) const { return "function"; }
    } name;
    return std::visit(name, v_);
}

bool Value::operator==(const Value& other) const {
    // Variant equality needs the same alternative and equal contents. So int 1 differs from float
    // 1.0, and a derived text differs from plain text of the same value because Text compares kind
    // too.
    return v_ == other.v_;
}

std::string to_text(const Value& v) {
    struct {
        std::string operator()(std::monostate) const { return "None"; }
        std::string operator()(const Text& t) const { return t.value; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return real_text(d); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const Bytes& b) const { return bytes_repr(b.value); }
        std::string operator()(const List& l) const {
            std::string out = "[";
            for (std::size_t i = 0; i < l.size(); ++i) {
                if (i > 0) out += ", ";
                // Elements use repr, so text inside a list is quoted: a list holding "a" shows as
                // ['a'].
                out += repr(l[i]);
            }
            return out + "]";
        }
        std::string operator()(const FunctionPtr& f) const {
            // An empty function pointer shows as <function ?>.
            return "<function " + (f ? f->name : std::string("?")) + ">";
        }
    } form;
    return std::visit(form, v.storage());
}

std::string repr(const Value& v) {
    if (v.is_text()) return text_repr(v.text().value);
    return to_text(v);
}

FunctionPtr make_function(std::string name, std::string description, std::string module,
                          std::function<Value(const Args&)> call, FunctionPtr wrapped) {
    return std::make_shared<const Function>(Function{std::move(name), std::move(description),
                                                     std::move(module), std::move(call),
                                                     std::move(wrapped)});
}

} // namespace ltsb
