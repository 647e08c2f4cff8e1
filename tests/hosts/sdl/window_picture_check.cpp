// Checks a screenshot of the window against the machine's own pictures: the X server's screen (an XWD file,
// as Xvfb keeps it with -fbdir), the window's place on it, and PNG snapshots of the headless host (640 x 480,
// one for each step that the window may show). Writes the window's part of the screen as a PNG.
//
//   window_picture_check [--place=X,Y,WIDTH,HEIGHT] SCREEN.xwd X Y WIDTH HEIGHT OUT.png REFERENCE.png...
//
// The picture must fill the largest 4:3 area of its place, centred, with black around it in the place; the
// place is the whole window, or the rectangle of --place in the window's coordinates (beside the panel). It
// must be larger than 640 x 480; and at the centre of each framebuffer pixel's block on the screen the colour
// must be that pixel's, within what smoothing the block's edges may leave there, for one of the references.
// Exit code 0 when it is so, 1 with the reason when not, 2 when a file cannot be read.
//
//   window_picture_check --find=RRGGBB --place=X,Y,WIDTH,HEIGHT SCREEN.xwd X Y WIDTH HEIGHT
//
// Whether the colour (within a little of it, as text's smoothing leaves it) is drawn in the place of the
// window at X, Y on the screen: exit code 0 when it is, 1 when not.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

[[noreturn]] void Unreadable(const std::string& what) {
  std::fprintf(stderr, "window_picture_check: %s\n", what.c_str());
  std::exit(2);
}

uint32_t Field(const std::vector<unsigned char>& file, int index) {
  const size_t at = static_cast<size_t>(index) * 4;
  if (file.size() < at + 4) Unreadable("the XWD file is cut short");
  return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 | file[at + 3];
}

int MaskShift(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A 24-bit true-colour screen of 32 bits a pixel, as Xvfb keeps it.
Image ReadXwd(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (file.empty()) Unreadable("cannot read " + path);
  if (Field(file, 11) != 32) Unreadable(path + " is not 32 bits a pixel");
  Image image;
  image.Width = static_cast<int>(Field(file, 4));
  image.Height = static_cast<int>(Field(file, 5));
  const bool lsb_first = Field(file, 7) == 0;
  const size_t line = Field(file, 12);
  const size_t pixels = Field(file, 0) + size_t{Field(file, 19)} * 12;
  const uint32_t masks[3] = {Field(file, 14), Field(file, 15), Field(file, 16)};
  if (file.size() < pixels + line * static_cast<size_t>(image.Height)) Unreadable(path + " is cut short");
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const unsigned char* p = &file[pixels + static_cast<size_t>(y) * line + static_cast<size_t>(x) * 4];
      const uint32_t value =
          lsb_first ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                    : uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
      uint32_t rgb = 0;
      for (const uint32_t mask : masks) rgb = rgb << 8 | ((value & mask) >> MaskShift(mask) & 0xFF);
      image.Pixels[static_cast<size_t>(y) * image.Width + x] = rgb;
    }
  }
  return image;
}

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) Unreadable("cannot read " + path);
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) Unreadable("cannot decode " + path);
  Image image;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    image.Pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return image;
}

void WritePng(const Image& image, const std::string& path) {
  std::vector<unsigned char> rgb;
  for (const uint32_t p : image.Pixels)
    rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                           static_cast<unsigned char>(p)});
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr))
    Unreadable("cannot write " + path);
}

// The largest difference of the two colours in one channel.
int Deviation(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most,
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint32_t> find;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--find=")) {
    find = static_cast<uint32_t>(std::strtoul(argv[1] + 7, nullptr, 16));
    ++argv;
    --argc;
  }
  int place_x = 0;
  int place_y = 0;
  int place_width = -1;
  int place_height = -1;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--place=")) {
    if (std::sscanf(argv[1] + 8, "%d,%d,%d,%d", &place_x, &place_y, &place_width, &place_height) != 4)
      Unreadable(std::string("not a place: ") + argv[1]);
    ++argv;
    --argc;
  }
  if (find) {
    if (argc != 6 || place_width <= 0) {
      std::fputs(
          "usage: window_picture_check --find=RRGGBB --place=X,Y,WIDTH,HEIGHT SCREEN.xwd X Y WIDTH HEIGHT\n",
          stderr);
      return 2;
    }
    const Image screen = ReadXwd(argv[1]);
    const int left = std::atoi(argv[2]) + place_x;
    const int top = std::atoi(argv[3]) + place_y;
    if (left < 0 || top < 0 || left + place_width > screen.Width || top + place_height > screen.Height)
      Unreadable("the place is not inside the screen");
    long found = 0;
    for (int y = top; y < top + place_height; ++y)
      for (int x = left; x < left + place_width; ++x) found += Deviation(screen.At(x, y), *find) <= 16;
    std::printf("%ld pixels of %06X in %d x %d at (%d, %d)\n", found, *find, place_width, place_height,
                place_x, place_y);
    return found > 0 ? 0 : 1;
  }
  if (argc < 8) {
    std::fputs(
        "usage: window_picture_check [--place=X,Y,WIDTH,HEIGHT] SCREEN.xwd X Y WIDTH HEIGHT OUT.png "
        "REFERENCE.png...\n",
        stderr);
    return 2;
  }
  const Image screen = ReadXwd(argv[1]);
  const int left = std::atoi(argv[2]);
  const int top = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]);
  const int height = std::atoi(argv[5]);
  if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > screen.Width ||
      top + height > screen.Height)
    Unreadable("the window is not inside the screen");
  Image window;
  window.Width = width;
  window.Height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) window.Pixels.push_back(screen.At(left + x, top + y));
  WritePng(window, argv[6]);
  if (place_width < 0) {
    place_width = width;
    place_height = height;
  }
  if (place_width <= 0 || place_height <= 0 || place_x < 0 || place_y < 0 || place_x + place_width > width ||
      place_y + place_height > height)
    Unreadable("the picture's place is not inside the window");

  // Worked out here on its own, not taken from the host.
  const int area_width = std::min(place_width, place_height * 4 / 3);
  const int area_height = area_width == place_width ? place_width * 3 / 4 : place_height;
  const int area_x = place_x + (place_width - area_width) / 2;
  const int area_y = place_y + (place_height - area_height) / 2;
  std::printf("window %d x %d: the picture %d x %d at (%d, %d), %.3f times 640 x 480\n", width, height,
              area_width, area_height, area_x, area_y, area_width / 640.0);
  bool good = true;
  if (area_width <= 640 || area_height <= 480) {
    std::puts("FAILED: the picture is not larger than 640 x 480");
    good = false;
  }
  long lit_outside = 0;
  for (int y = place_y; y < place_y + place_height; ++y)
    for (int x = place_x; x < place_x + place_width; ++x)
      if ((x < area_x || x >= area_x + area_width || y < area_y || y >= area_y + area_height) &&
          window.At(x, y) != 0)
        ++lit_outside;
  if (lit_outside != 0) {
    std::printf("FAILED: %ld pixels around the picture are not black\n", lit_outside);
    good = false;
  }

  // A block's centre pixel is its own colour but for the share of the neighbours that the smoothing of its
  // edges leaves there: at most an eighth across and an eighth down for factors from 1.5 up, so at most
  // 0.234 of the largest difference, 60 of 255.
  constexpr int kTolerance = 64;
  const double scale_x = area_width / 640.0;
  const double scale_y = area_height / 480.0;
  std::string best_name;
  long best_off = std::numeric_limits<long>::max();
  int best_deviation = 0;
  long best_exact = 0;
  for (int i = 7; i < argc; ++i) {
    const Image reference = ReadPng(argv[i]);
    if (reference.Width != 640 || reference.Height != 480)
      Unreadable(std::string(argv[i]) + " is not 640 x 480");
    long off = 0;
    long exact = 0;
    int deviation = 0;
    for (int y = 0; y < 480; ++y) {
      const int sy = area_y + static_cast<int>((y + 0.5) * scale_y);
      for (int x = 0; x < 640; ++x) {
        const int sx = area_x + static_cast<int>((x + 0.5) * scale_x);
        const int d = Deviation(window.At(sx, sy), reference.At(x, y));
        deviation = std::max(deviation, d);
        off += d > kTolerance;
        exact += d == 0;
      }
    }
    if (off < best_off) {
      best_off = off;
      best_name = argv[i];
      best_deviation = deviation;
      best_exact = exact;
    }
  }
  std::printf(
      "closest snapshot %s: %ld of 307200 block centres off by more than %d, the largest difference %d, "
      "%.1f %% exact\n",
      best_name.c_str(), best_off, kTolerance, best_deviation,
      static_cast<double>(best_exact) * 100.0 / 307200);
  if (best_off != 0) {
    std::puts("FAILED: the window does not show any of the snapshots");
    good = false;
  }
  return good ? 0 : 1;
}
