#include <cstdio>

int main() {
  std::puts("vortimagnetic: the screens are not there yet.");
  return 0;
}
