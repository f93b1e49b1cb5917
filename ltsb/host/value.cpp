#include "ltsb/host/value.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ltsb {
namespace {

template <class T> const T& as(const Value::Storage& v, const Value& whole, const char* wanted) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw TypeError(std::string("expected ") + wanted + ", got " + whole.kind_name());
}

// Python's repr of a float: shortest text that reads back the same, always with a '.' or 'e'.
std::string real_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string s = buf;
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

std::string bytes_repr(const std::string& b) {
    const bool has_single = b.find('\'') != std::string::npos;
    const bool has_double = b.find('"') != std::string::npos;
    const char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out = "b";
    out += quote;
    for (const unsigned char c : b) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c == static_cast<unsigned char>(quote)) {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c >= 0x7f) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += quote;
    return out;
}

std::string text_repr(const std::string& t) {
    const bool has_single = t.find('\'') != std::string::npos;
    const bool has_double = t.find('"') != std::string::npos;
    const char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out(1, quote);
    for (const char c : t) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c == quote) out += '\\';
            out += c;
        }
    }
    out += quote;
    return out;
}

} // namespace

const Text& Value::text() const { return as<Text>(v_, *this, "str"); }
const Bytes& Value::bytes() const { return as<Bytes>(v_, *this, "bytes"); }
std::int64_t Value::integer() const { return as<std::int64_t>(v_, *this, "int"); }
double Value::real() const { return as<double>(v_, *this, "float"); }
bool Value::truth() const { return as<bool>(v_, *this, "bool"); }
const List& Value::list() const { return as<List>(v_, *this, "list"); }
const FunctionPtr& Value::function() const { return as<FunctionPtr>(v_, *this, "function"); }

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

bool Value::operator==(const Value& other) const { return v_ == other.v_; }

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
                out += repr(l[i]);
            }
            return out + "]";
        }
        std::string operator()(const FunctionPtr& f) const {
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
