#pragma once
// "Any value": what the host library's entries take and give, in the shape its callers expect.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ltsb {

class Value;
struct Function;
using FunctionPtr = std::shared_ptr<const Function>;
using List = std::vector<Value>;

// Text, UTF-8. `kind` names a kind derived from text (empty for plain text); such a value
// must reach its receiver as that same value, never flattened to plain text.
struct Text {
    std::string value;
    std::string kind;
    bool operator==(const Text&) const = default;
};

// A byte string (key codes are byte strings).
struct Bytes {
    std::string value;
    bool operator==(const Bytes&) const = default;
};

class Value {
public:
    using Storage =
        std::variant<std::monostate, Text, std::int64_t, double, bool, Bytes, List, FunctionPtr>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(Text t) : v_(std::move(t)) {}
    Value(const char* s) : v_(Text{s, {}}) {}
    Value(std::string s) : v_(Text{std::move(s), {}}) {}
    Value(std::string_view s) : v_(Text{std::string(s), {}}) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(long i) : v_(std::int64_t{i}) {}
    Value(long long i) : v_(std::int64_t{i}) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(List l) : v_(std::move(l)) {}
    Value(FunctionPtr f) : v_(std::move(f)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_text() const { return std::holds_alternative<Text>(v_); }
    bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
    bool is_bytes() const { return std::holds_alternative<Bytes>(v_); }
    bool is_function() const { return std::holds_alternative<FunctionPtr>(v_); }

    // Typed access; each throws ltsb::TypeError naming the kind found when it is another.
    const Text& text() const;
    const Bytes& bytes() const;
    std::int64_t integer() const;
    double real() const;
    bool truth() const;
    const List& list() const;
    const FunctionPtr& function() const;

    // The kind's name as a user would say it: "None", "str", "int", "float", "bool",
    // "bytes", "list", "function" (a derived text gives its own kind name).
    std::string kind_name() const;

    const Storage& storage() const { return v_; }
    bool operator==(const Value&) const;

private:
    Storage v_;
};

// The text form of a value other than text, as its users know it from the original
// environment: 5 -> "5", 2.5 -> "2.5", 10.0 -> "10.0", 1e16 -> "1e+16", true -> "True",
// null -> "None", Bytes{"\r"} -> "b'\\r'", a list -> "[1, 'a', b'x']". A text gives itself.
std::string to_text(const Value& v);
// The quoted form used inside lists: for text 'a', with line ends, tabs, backslashes and
// control characters escaped (a line feed shows as \n, ESC as \x1b); otherwise as to_text.
std::string repr(const Value& v);

// Arguments of a call: positional first, then named ones.
struct Args {
    std::vector<Value> positional;
    std::vector<std::pair<std::string, Value>> named;

    Args() = default;
    Args(std::initializer_list<Value> values) : positional(values) {}
};

// A function entry of a module object. A wrapper keeps the entry it wraps in `wrapped`.
struct Function {
    std::string name;
    std::string description;
    std::string module;
    std::function<Value(const Args&)> call;
    FunctionPtr wrapped;
};

FunctionPtr make_function(std::string name, std::string description, std::string module,
                          std::function<Value(const Args&)> call, FunctionPtr wrapped = nullptr);

// Errors of calling: wrong arguments, or a value of the wrong kind.
struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace ltsb
