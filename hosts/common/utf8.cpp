#include "hosts/common/utf8.h"

#include <cstdint>

namespace vorti {

Utf8Decoded DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {Utf8Result::CutOff, 0, 0};
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {Utf8Result::Character, lead, 1};
  const Utf8Decoded bad{Utf8Result::BadByte, 0, 1};
  size_t length = 0;
  char32_t code = 0;
  // The second byte's range is narrower after some leads: that is where the overlong forms, the surrogates
  // and what lies above U+10FFFF would begin.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return bad;  // a continuation byte, or a lead that only overlong or too large characters have
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Utf8Result::CutOff, 0, 1};
    const auto next = static_cast<uint8_t>(bytes[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return bad;
    code = code << 6 | (next & 0x3F);
  }
  return {Utf8Result::Character, code, length};
}

}  // namespace vorti
