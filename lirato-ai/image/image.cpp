#include "image/image.hpp"

namespace PIL {

struct Image::Impl {};

Image Image::open(const std::string&) { throw std::runtime_error("image: not available yet"); }
int Image::width() const { return 0; }
int Image::height() const { return 0; }
Encoded Image::encode() const { throw std::runtime_error("image: not available yet"); }

} // namespace PIL
