// The text forms of any value the host library's entries can take, built from the bytes: text,
// byte strings, numbers, truth values, none, and lists of them.

#include "ltsb/any_value.hpp"

#include "ltsb/host/value.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() { return size == 0 ? 0 : (--size, *data++); }
    std::string bytes() {
        std::size_t n = byte();
        n = n < size ? n : size;
        std::string out(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return out;
    }
};

// Lists nest no deeper than the entries' callers ever build them.
ltsb::Value value(Reader& in, int depth) {
    switch (in.byte() % 8) {
    case 0:
        return nullptr;
    case 1:
        return ltsb::Value(ltsb::Text{in.bytes(), in.byte() % 2 == 0 ? "" : "Derived"});
    case 2:
        return ltsb::Bytes{in.bytes()};
    case 3: {
        std::int64_t n = 0;
        const std::string raw = in.bytes();
        std::memcpy(&n, raw.data(), raw.size() < sizeof n ? raw.size() : sizeof n);
        return ltsb::Value(static_cast<long long>(n));
    }
    case 4: {
        double d = 0;
        const std::string raw = in.bytes();
        std::memcpy(&d, raw.data(), raw.size() < sizeof d ? raw.size() : sizeof d);
        return d;
    }
    case 5:
        return in.byte() % 2 == 0;
    default: {
        ltsb::List list;
        if (depth < 16)
            for (int n = in.byte() % 8; n > 0; --n)
                list.push_back(value(in, depth + 1));
        return list;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const ltsb::Value v = value(in, 0);
    (void)ltsb::to_text(v);
    (void)ltsb::repr(v);
    (void)ltsb::spoken_text(v);
    return 0;
}
