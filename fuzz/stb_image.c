/* The PNG decoder that the game links from Debian's libstb, built into the image fuzz target so
   that the fuzzer's coverage and the sanitizers reach into it. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
