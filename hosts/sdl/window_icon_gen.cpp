// Build tool: a PNG as the C++ definition of kWindowIcon (hosts/sdl/window_icon.h).
//   vorti_window_icon_gen ICON.png OUT.cpp
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Ends with 2 for a wrong command line and with 1 where reading or writing fails. OUT.cpp is
// opened only once the whole PNG has been decoded, so a bad input leaves an existing output as it
// was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.png OUT.cpp\n", argv[0]);
    return 2;
  }
  const std::string input = argv[1];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, input.c_str())) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), image.message);
    return 1;
  }
  // Has libpng convert whatever the PNG holds to four 8-bit channels; it must be set before
  // PNG_IMAGE_SIZE, which works from it: 64 x 64 pixels need 16384 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), image.message);
    return 1;
  }
  std::string text = "// Made by vorti_window_icon_gen from " + input +
                     ".\n#include \"hosts/sdl/window_icon.h\"\n\nnamespace vorti {\nnamespace {\nconstexpr "
                     "uint8_t kRgba[] = {";
  for (size_t i = 0; i < pixels.size(); ++i) {
    text += i % 16 == 0 ? "\n   " : "";
    text += " " + std::to_string(pixels[i]) + ",";
  }
  text += "\n};\n}  // namespace\n\nconst WindowIcon kWindowIcon{" + std::to_string(image.width) + ", " +
          std::to_string(image.height) + ", kRgba};\n\n}  // namespace vorti\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the test below catches a failed open, write or flush.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
